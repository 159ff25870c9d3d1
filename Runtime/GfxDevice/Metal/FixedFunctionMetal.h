#pragma once

// The interface has no fixed-function pipeline: the Metal device generates a vertex program and a
// fragment shader for each distinct fixed-function state (material colour, per-vertex lighting,
// texture stages with combiners, fog, alpha test), compiles them once and keeps them while
// the device lives.

#include <cstdint>
#include <string>

class GfxDevice;
class GpuProgramMetal;
class ProgramParamLayout;

constexpr int kMetalMaxTextureStages = 4;

// One texture stage of the fixed-function state.
struct MetalTextureStage
{
    float envColor[4] = {};
    float scaleOffset[4] = {1, 1, 0, 0}; // scale x, scale y, offset x, offset y
    uint32_t colorWord = 0;
    uint32_t alphaWord = 0;
    uint8_t dimension = 2; // 4: a cube map
    uint8_t usesLightmapTransform = 0;
};

// Zero-filled before use; the program caches order keys by the fields each program depends on.
struct FixedFunctionKeyMetal
{
    uint32_t colorWords[kMetalMaxTextureStages];
    uint32_t alphaWords[kMetalMaxTextureStages];
    uint32_t lightTypes; // 4 bits per light: 0 spot, 1 directional, 2 point
    uint8_t stageCount;
    uint8_t lightCount;
    uint8_t cubeStages;
    uint8_t fogMode;
    uint8_t alphaTest;
    uint8_t flags;

    FixedFunctionKeyMetal();
};

enum FixedFunctionKeyFlagsMetal : uint8_t
{
    kFixedFunctionLighting = 1 << 0,
    kFixedFunctionSeparateSpecular = 1 << 1,
    kFixedFunctionAllDirectional = 1 << 2,
    kFixedFunctionNoVertexColor = 1 << 3,
    kFixedFunctionColorMaterialAmbientDiffuse = 1 << 4,
    kFixedFunctionColorMaterialEmission = 1 << 5,
    kFixedFunctionNormals = 1 << 7,
};

// Whether the stage's colour or alpha combiner reads the stage's texture.
bool StageSamplesTextureMetal(const FixedFunctionKeyMetal& key, int stage);

std::string GenerateFixedFunctionSourceMetal(const FixedFunctionKeyMetal& key);
std::string GenerateFixedFunctionVertexSourceMetal(const FixedFunctionKeyMetal& key);
std::string GenerateFixedFunctionFragmentSourceMetal(const FixedFunctionKeyMetal& key);

// The generated programs of a key (made and cached on first request; a failed creation is cached
// as none). `vertex` and `fragment` say which halves are wanted.
void GetFixedFunctionProgramsMetal(const FixedFunctionKeyMetal& key, bool vertex, bool fragment,
                                   GpuProgramMetal** vertexProgram, GpuProgramMetal** fragmentProgram);

// Destroys every cached generated program through the device and empties the caches. The programs
// hold functions of the device they were made on, so the device calls it as it goes: a device made
// later generates its own.
void ClearFixedFunctionProgramsMetal(GfxDevice& device);

// The parameter records of the generated programs' uniform blocks, built on first use.
const ProgramParamLayout& FixedFunctionVertexLayoutMetal();
const ProgramParamLayout& FixedFunctionFragmentLayoutMetal();
