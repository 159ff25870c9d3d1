#pragma once

// The pipeline and depth-stencil caches of the Metal device, their keys and the tables that turn
// engine state values into interface values. The interface bakes blending, attachment formats,
// functions and the vertex layout into one immutable pipeline, so everything that goes into one is
// in its key. Keys are zero-filled and compared byte by byte; interned states compare by pointer,
// which equals comparing their descriptions.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Metal/MetalApi.h"

#include <cstdint>
#include <cstring>
#include <map>

class GpuProgramMetal;
class VertexDeclarationMetal;
struct InternedBlendState;
struct InternedDepthState;
struct InternedStencilState;

extern const uint32_t MetalBlendOperationTable[21];
extern const uint32_t MetalBlendFactorTable[11];
extern const uint32_t MetalCompareFunctionTable[9];
extern const uint32_t MetalStencilOperationTable[8];
extern const uint32_t MetalCullModeTable[3];
extern const MetalApi::PrimitiveType MetalPrimitiveTable[6];
// By filter mode (point, bilinear, trilinear): the min and mag filter, and the mip filter.
extern const uint32_t MetalSamplerFilterTable[3][2];
// By wrap mode (repeat, clamp), for the r, s and t address modes alike.
extern const uint32_t MetalAddressModeTable[2];

// By a channel's format and dimension; Invalid for what the interface cannot read.
MetalApi::VertexFormat MetalVertexFormatTable(uint8_t format, uint8_t dimension);

// Vertex input slots 0 to 11 are the fixed inputs (position, colour, normal, the unspecified
// texture coordinate, texture coordinates 0 to 7), 12 to 27 the generic attributes.
constexpr int kMetalFixedInputSlots = 12;
// The buffer index of the constant stream that stands in for channels a mesh lacks.
constexpr uint32_t kMetalDefaultStreamIndex = 5;

struct PipelineStateKeyMetal
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const VertexDeclarationMetal* declaration;
    const InternedBlendState* blendState;
    uint32_t targetMask;
    uint32_t sourceMask;
    uint8_t sourceChannels[kShaderInputSlotCount];
    uint8_t streamStrides[4];
    uint64_t colorFormats[MetalApi::kMaxColorAttachments];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencilTexture;
    uint8_t fixedInputMode;
    uint8_t needsDefaultStream;

    PipelineStateKeyMetal() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    bool operator<(const PipelineStateKeyMetal& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
};

static_assert(sizeof(PipelineStateKeyMetal) == 160, "the key has no padding, so byte comparison is sound");

struct DepthStencilKeyMetal
{
    const InternedDepthState* depthState;
    const InternedStencilState* stencilState;
    uint8_t invertProjection;

    DepthStencilKeyMetal() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    bool operator<(const DepthStencilKeyMetal& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
};

// Both caches grow for the device's lifetime; failed pipelines are kept as none and not retried.
class MetalStateCaches
{
public:
    MetalStateCaches() = default;
    MetalStateCaches(const MetalStateCaches&) = delete;
    MetalStateCaches& operator=(const MetalStateCaches&) = delete;
    ~MetalStateCaches();

    std::map<PipelineStateKeyMetal, MetalApi::RenderPipelineState*> pipelines;
    std::map<DepthStencilKeyMetal, MetalApi::DepthStencilState*> depthStencilStates;
    int32_t depthStencilCount = 0;
    // Keyed by the eight bytes of a texture's sampling description.
    std::map<uint64_t, MetalApi::SamplerState*> samplers;
};

// `colorCount` is the number of active colour attachments the pipeline describes.
MetalApi::RenderPipelineState* GetPipelineStateMetal(MetalApi::Device* device, MetalStateCaches& caches,
                                                     const PipelineStateKeyMetal& key, int32_t colorCount);
struct MetalSamplingDesc;
MetalApi::SamplerState* GetSamplerStateMetal(MetalApi::Device* device, MetalStateCaches& caches,
                                             const MetalSamplingDesc& sampling);
// `system81OrLater` keeps the faces as given; earlier systems exchange them under an inverted
// projection.
MetalApi::DepthStencilState* GetDepthStencilStateMetal(MetalApi::Device* device, MetalStateCaches& caches,
                                                       const DepthStencilKeyMetal& key, bool system81OrLater);
