#pragma once

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <cstddef>
#include <cstdint>

// Process-wide names of textures and compute buffers (see CreateTextureID, CreateComputeBufferID).
using TextureID = int32_t;
using ComputeBufferID = int32_t;

enum GfxRendererType : int32_t
{
    kGfxRendererNone = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16,
};

enum GfxCreationFlags : uint32_t
{
    kGfxCreateThreaded = 1,
    kGfxCreateFactoryFlag = 2,
    kGfxCreateDirect = 4,
    kGfxCreateClientOnly = 8,
    kGfxCreateNoRenderThread = 16,
};

enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

enum ClearFlags : uint32_t
{
    kClearColor = 1,
    kClearDepth = 2,
    kClearStencil = 4,
    kClearAll = 7,
};

enum CompareFunction : uint8_t
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLessEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGreaterEqual = 7,
    kFuncAlways = 8,
};

enum BlendMode : uint8_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
};

// 5 to 20 are logical operations, which no device here supports.
enum BlendOp : uint8_t
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpLogicalFirst = 5,
    kBlendOpLogicalLast = 20,
};

enum StencilOp : uint8_t
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
};

enum CullMode : int32_t
{
    kCullUnknown = -1,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Bit set describing the world matrix; bit 2: the matrix mirrors.
using TransformType = uint32_t;
constexpr TransformType kOddNegativeScaleTransform = 4;

// Description records: plain values that a device interns into state objects it owns.
// Bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha.
struct BlendStateDesc
{
    uint32_t renderTargetWriteMask = 15;
    uint8_t srcBlend = kBlendOne;
    uint8_t dstBlend = kBlendZero;
    uint8_t srcBlendAlpha = kBlendOne;
    uint8_t dstBlendAlpha = kBlendZero;
    uint8_t blendOp = kBlendOpAdd;
    uint8_t blendOpAlpha = kBlendOpAdd;
    int8_t alphaTest = int8_t(kFuncDisabled);
    uint8_t alphaToMask = 0;
};

struct DepthStateDesc
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = kFuncLessEqual;
};

struct StencilStateDesc
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t padding = 0;
    uint8_t stencilFuncFront = kFuncAlways;
    uint8_t stencilPassOpFront = kStencilOpKeep;
    uint8_t stencilFailOpFront = kStencilOpKeep;
    uint8_t stencilZFailOpFront = kStencilOpKeep;
    uint8_t stencilFuncBack = kFuncAlways;
    uint8_t stencilPassOpBack = kStencilOpKeep;
    uint8_t stencilFailOpBack = kStencilOpKeep;
    uint8_t stencilZFailOpBack = kStencilOpKeep;
};

struct RasterStateDesc
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

static_assert(sizeof(BlendStateDesc) == 12 && sizeof(DepthStateDesc) == 2 && sizeof(StencilStateDesc) == 12 &&
                  sizeof(RasterStateDesc) == 12,
              "descriptions are compared byte for byte");

// The interned states: one object per distinct description, owned by the device.
struct InternedBlendState
{
    BlendStateDesc sourceState;
};

struct InternedDepthState
{
    DepthStateDesc sourceState;
};

struct InternedStencilState
{
    StencilStateDesc sourceState;
};

struct InternedRasterState
{
    RasterStateDesc sourceState;
};

struct FogSettings
{
    int32_t mode = 0; // 0 off
    Vector4f color;
    float start = 0.0f;
    float end = 0.0f;
    float density = 0.0f;
};

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
};

// The fixed-function light given to SetLight; its last word is the light type.
struct GfxLight
{
    Vector4f position; // the direction for a directional light
    Vector4f spotDirection;
    Vector4f color;
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = 0.0f; // degrees; 0 or less: not a spot
    int32_t type = kLightPoint;
};

// A device-owned colour or depth surface; created and destroyed only through the device.
struct RenderSurfaceBase
{
    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    int32_t dimension = 2;
    int32_t format = 0;
    uint32_t flags = 0;
    bool colorSurface = true;
    bool backBuffer = false;
    // 2: the previous contents need not be kept.
    uint8_t loadAction = 0;
    uint8_t storeAction = 0;
};

using RenderSurfaceRef = RenderSurfaceBase*;

constexpr int kMaxColorRenderTargets = 8;

struct RenderTargetBinding
{
    RenderSurfaceRef color[kMaxColorRenderTargets] = {};
    RenderSurfaceRef depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;
    int32_t flags = 0;
    int32_t reserved = 0;
    uint8_t colorLoadAction[kMaxColorRenderTargets] = {};
    uint8_t colorDiscard[kMaxColorRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthDiscard = 0;

    // Compares the fields up to and including the flags.
    bool SameTargets(const RenderTargetBinding& other) const;
};

class VertexBuffer;
class IndexBuffer;

struct VertexStreamSource
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    int32_t firstIndexByte = 0;
    int32_t indexCount = 0;
    int32_t baseVertex = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
};

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;
};

// The layout of the eight shader channels; keys of declaration caches compare its 32 bytes.
struct VertexChannelLayout
{
    ChannelInfo channels[kShaderChannelCount];
};

static_assert(sizeof(VertexChannelLayout) == 32);

// An RGBA image of 8 bits per channel (or the destination's own format for texture read-backs)
// that a device reads pixels into. Rows are `rowBytes` apart, the first row at the bottom.
struct GfxReadbackImage
{
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t bytesPerPixel = 4;
    // The image's texture format (RGBA32 by default), which a texture read-back converts into.
    int32_t format = 4;
};

// A value that a recording keeps as a reference into the property sheets: the value itself and
// its property name id (-1 for none).
struct ShaderFloatParam
{
    float value = 0.0f;
    int32_t nameID = -1;
};

struct ShaderVectorParam
{
    Vector4f value;
    int32_t nameID = -1;
    // Used when the vector has no name: each component is its own float parameter.
    ShaderFloatParam components[4];
};

struct ShaderFogParams
{
    int32_t mode = 0;
    ShaderVectorParam color;
    ShaderFloatParam start;
    ShaderFloatParam end;
    ShaderFloatParam density;
};

// One asynchronous vertex write: the caller's handle (its low 24 bits index the pending-write
// table), the slot that receives the mapped pointer, the buffer and the range.
struct VertexWriteRequest
{
    uint32_t handle = 0;
    void** mappedSlot = nullptr;
    void* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t byteCount = 0;
};

static_assert(sizeof(void*) != 8 || sizeof(VertexWriteRequest) == 32);

struct ComputeProgramHandle
{
    void* object = nullptr;
};

struct ConstantBufferHandle
{
    void* object = nullptr;
};

// The resources a compute dispatch binds, in the order UpdateComputeResources takes them: textures
// with their units, sampler units, read buffers with their units, and written buffers with their
// counter buffers and units. At most kMaxEntries of each kind.
struct ComputeResources
{
    static constexpr int kMaxEntries = 16;

    int32_t textureCount = 0;
    uint64_t textures[kMaxEntries] = {};
    int32_t textureUnits[kMaxEntries] = {};
    int32_t samplerCount = 0;
    int32_t samplers[kMaxEntries] = {};
    int32_t bufferCount = 0;
    uint64_t buffers[kMaxEntries] = {};
    int32_t bufferUnits[kMaxEntries] = {};
    int32_t writeBufferCount = 0;
    uint64_t writeBuffers[kMaxEntries] = {};
    uint64_t writeCounters[kMaxEntries] = {};
    int32_t writeBufferUnits[kMaxEntries] = {};
};

class GpuProgram;
class ProgramParamLayout;

// What one shader stage binds: the program, its parameter description and its values. The device
// may run the description's finishing step when it is still pending, so it is not const.
struct ShaderStageBinding
{
    GpuProgram* program = nullptr;
    ProgramParamLayout* parameters = nullptr;
    const uint8_t* values = nullptr;
};
