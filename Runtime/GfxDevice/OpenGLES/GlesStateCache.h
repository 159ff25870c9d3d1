#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <cstring>
#include <map>

// The device's state objects: the description followed by the GL values applying it needs.
struct DeviceBlendStateGLES : InternedBlendState
{
    uint16_t srcColor = 0;
    uint16_t dstColor = 0;
    uint16_t srcAlpha = 0;
    uint16_t dstAlpha = 0;
    uint16_t colorOp = 0;
    uint16_t alphaOp = 0;
    uint16_t alphaFunc = 0;

    // Unless the factors are (one, zero, one, zero).
    bool Blends() const;
};

struct DeviceDepthStateGLES : InternedDepthState
{
    uint16_t depthFunc = 0;
};

struct DeviceStencilStateGLES : InternedStencilState
{
    uint16_t funcFront = 0;
    uint16_t passFront = 0;
    uint16_t failFront = 0;
    uint16_t zFailFront = 0;
    uint16_t funcBack = 0;
    uint16_t passBack = 0;
    uint16_t failBack = 0;
    uint16_t zFailBack = 0;
};

struct DeviceRasterStateGLES : InternedRasterState
{
};

// Orders descriptions by their bytes; equal bytes intern to one state object.
template <class Desc>
struct DescBytesLessGLES
{
    bool operator()(const Desc& a, const Desc& b) const { return std::memcmp(&a, &b, sizeof(Desc)) < 0; }
};

// The fixed-function state the emulation programs stand in for, at its reset values.
struct FixedFunctionStateGLES
{
    static constexpr int kMaxLights = 8;

    bool lighting = false;
    bool separateSpecular = false;
    // 0 none, 1 emission from the vertex colour, 2 ambient and diffuse from it; 255 unknown.
    uint8_t colorMaterial = 255;
    // Whether the draw's channel bindings feed the colour input; set by every draw.
    bool vertexColor = true;
    int32_t lightCount = 0;
    int32_t lightTypes[kMaxLights] = {1, 1, 1, 1, 1, 1, 1, 1};
    float ambient[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float diffuse[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float specular[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float emissive[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float shininess = -1.0f;
    float color[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

// What the device believes GL holds, so that only differences reach GL. Valid while nothing else
// changes GL state; InvalidateState resets it and sends the initial state again.
struct GlesStateCache
{
    static constexpr int kTextureUnitCount = 32;

    // No GL texture known on a unit: the next bind of any name reaches GL.
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;

    // One texture unit as the device last set it, with the fixed-function stage values it feeds.
    struct TextureUnit
    {
        float envColor[4] = {};
        float scaleOffset[4] = {};
        uint32_t texture = kNoTexture;
        uint32_t colorCombiner = 0xFFFFFFFFu;
        uint32_t alphaCombiner = 0xFFFFFFFFu;
        int32_t dimension = 0;
        uint32_t target = 0;
    };

    // Bits of kGlesTransformDirty*: world, view, projection changed since the matrices were sent.
    uint32_t transformDirty = 0;
    TextureUnit textureUnits[kTextureUnitCount];
    int32_t activeTextureUnit = -1;
    int32_t unitsInUse = 0;
    // The texture stages of the last fixed-function combiners set: the emulation's stages. Units bound
    // later for other reasons (global textures, lightmaps) raise `unitsInUse` but add no stage.
    int32_t combinerStages = 0;
    FixedFunctionStateGLES fixedFunction;
    uint32_t program = 0;

    const DeviceDepthStateGLES* depth = nullptr;
    const DeviceStencilStateGLES* stencil = nullptr;
    const DeviceBlendStateGLES* blend = nullptr;
    const DeviceRasterStateGLES* raster = nullptr;
    int32_t stencilRef = -1;
    float alphaRef = -1.0f;

    // Map nodes keep their addresses, so the state objects live as long as the maps.
    std::map<BlendStateDesc, DeviceBlendStateGLES, DescBytesLessGLES<BlendStateDesc>> blendStates;
    // Description and GL function.
    std::map<uint32_t, DeviceDepthStateGLES> depthStates;
    std::map<StencilStateDesc, DeviceStencilStateGLES, DescBytesLessGLES<StencilStateDesc>> stencilStates;
    std::map<RasterStateDesc, DeviceRasterStateGLES, DescBytesLessGLES<RasterStateDesc>> rasterStates;

    const DeviceDepthStateGLES* depthOff = nullptr;
    const DeviceBlendStateGLES* noColor = nullptr;

    bool scissorEnabled = false;
    bool oddNegativeScale = false;
};

// The one OpenGL ES device's cache, for the buffer-binding filter and program binding; null while
// no device exists.
extern GlesStateCache* gGlesStateCache;

// The GL values of the engine's enumerations; out-of-range values give 0xFFFF.
uint16_t GetGLCompareFunction(int32_t function);
uint16_t GetGLBlendFactor(int32_t factor);
uint16_t GetGLBlendOp(int32_t op);
uint16_t GetGLStencilOp(int32_t op);
