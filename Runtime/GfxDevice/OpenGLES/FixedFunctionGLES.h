#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ConstantBufferSetGLES;
class ProgramParamLayout;
struct BuiltinShaderValues;
struct FogSettings;
struct GlesStateCache;

namespace Prismark
{
struct TextureStageDesc;
} // namespace Prismark

// The fixed-function state a draw without a GPU program needs, reduced to 44 bytes. Every byte is
// 0xFF before the key is filled, so unused combiner words and light nibbles compare equal.
struct FixedFunctionKeyGLES
{
    static constexpr int kMaxStages = 4;

    uint32_t colorCombiners[kMaxStages];
    uint32_t alphaCombiners[kMaxStages];
    // Four bits per light, light i in bits 4i to 4i+3 (0 spot, 1 directional, other values point).
    uint32_t lightTypes;
    uint8_t stageCount;
    uint8_t lightCount;
    // Bit i: stage i samples a cube map.
    uint8_t cubeStages;
    uint8_t fogMode;
    // The engine's compare-function code; 0 when GL tests alpha itself or nothing is tested.
    uint8_t alphaTest;
    uint8_t flags;
    uint8_t padding[2];
};

static_assert(sizeof(FixedFunctionKeyGLES) == 44, "the key is 44 bytes");

enum FixedFunctionFlagGLES : uint8_t
{
    kFFLighting = 1u << 0,
    kFFSeparateSpecular = 1u << 1,
    kFFDirectionalLightsOnly = 1u << 2,
    kFFNoVertexColor = 1u << 3,
    kFFColorMaterialAmbientDiffuse = 1u << 4,
    kFFColorMaterialEmission = 1u << 5,
};

// The three orders of the caches: a program per whole key, a vertex shader per key without the
// alpha test, a fragment shader per key without lights and flags.
struct FixedFunctionProgramKeyLessGLES
{
    bool operator()(const FixedFunctionKeyGLES& a, const FixedFunctionKeyGLES& b) const;
};

struct FixedFunctionVertexKeyLessGLES
{
    bool operator()(const FixedFunctionKeyGLES& a, const FixedFunctionKeyGLES& b) const;
};

struct FixedFunctionFragmentKeyLessGLES
{
    bool operator()(const FixedFunctionKeyGLES& a, const FixedFunctionKeyGLES& b) const;
};

// The texture stages of a fixed-function pass: the caller's stage records, not copied or owned.
class TextureCombinersGLES : public TextureCombiners
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* memory);

    int32_t stageCount = 0;
    const Prismark::TextureStageDesc* stages = nullptr;
};

// The key of the state cache's fixed-function state with the base's fog record; the alpha test is
// taken from the current blend state.
FixedFunctionKeyGLES BuildFixedFunctionKeyGLES(const GlesStateCache& state, const FogSettings& fog);

// One emulation program: its GL objects, its reflected parameters and its uniform cache.
struct FixedFunctionProgramGLES
{
    FixedFunctionProgramGLES();
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    std::unique_ptr<ProgramParamLayout> layout;
    GlesUniformCache uniformCache;
};

// The emulation program of a key, generating, compiling and linking what the caches lack; none when
// that failed. A failed key stays cached as none until the caches are emptied.
FixedFunctionProgramGLES* GetFixedFunctionProgramGLES(const FixedFunctionKeyGLES& key);
// Makes the program current and sends its values from the built-in block, written through `scratch`.
void BindFixedFunctionProgramGLES(FixedFunctionProgramGLES& program, const BuiltinShaderValues& values,
                                  ConstantBufferSetGLES* constantBuffers, std::vector<uint8_t>& scratch);
// Destroys every emulation program and empties the three caches; shader names are not deleted.
void ClearFixedFunctionCachesGLES();
size_t GetFixedFunctionProgramCacheSizeGLES();

// The emulation's GLSL for a key, version 200 (GLSL ES 1.00 style) or 300 and above (GLSL ES 3.00).
std::string GenerateFFPVertexGLSL(const FixedFunctionKeyGLES& key, int32_t glslVersion);
std::string GenerateFFPFragmentGLSL(const FixedFunctionKeyGLES& key, int32_t glslVersion);
// Mode 0 all four channels, 1 colour, 2 alpha.
void WriteCombinerStatement(std::string& text, int32_t stage, uint32_t word, int32_t mode);
void WriteCombinerSource(std::string& text, int32_t stage, int32_t mode, int32_t modifier, int32_t kind);
