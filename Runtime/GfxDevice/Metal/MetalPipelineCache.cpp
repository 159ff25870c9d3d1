/*
 * Translates engine render state into pipeline, depth-stencil and sampler objects of the interface
 * and keeps them in the maps of MetalStateCaches. The three Get functions follow one path: look up
 * the key, fill a descriptor through the tables and helpers, create the object, and store the
 * result even when it is null. Creation therefore happens on the first use of a key, and later
 * calls cost a map search. The maps own the one reference that creation gives, so callers get a
 * borrowed pointer and must retain it to keep it past the caches. Nothing here takes a lock, so
 * calls sharing one MetalStateCaches must not overlap.
 */
#include "Runtime/GfxDevice/Metal/MetalPipelineCache.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/Metal/BufferMetalImpl.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalTextureEntry.h"

#include <algorithm>
#include <cstdio>
#include <set>

using namespace MetalApi;

// Logical operations (5 to 20) have no interface form and blend as Add.
const uint32_t MetalBlendOperationTable[21] = {0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Indexed by the engine's blend factor. The two numberings agree only in the first two entries;
// engine factor 3, for example, becomes interface factor 2, so a factor must not be passed on
// untranslated.
const uint32_t MetalBlendFactorTable[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};
// Disabled compares as Always.
const uint32_t MetalCompareFunctionTable[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};
// Engine and interface values coincide here; going through the table still gives TableValue a
// bound to check against.
const uint32_t MetalStencilOperationTable[8] = {0, 1, 2, 3, 4, 5, 6, 7};
const uint32_t MetalCullModeTable[3] = {0, 1, 2};
// Quads arrive as indexed triangles.
const PrimitiveType MetalPrimitiveTable[6] = {kPrimitiveTypeTriangle,  kPrimitiveTypeTriangleStrip,
                                              kPrimitiveTypeTriangle,  kPrimitiveTypeLine,
                                              kPrimitiveTypeLineStrip, kPrimitiveTypePoint};

// No row turns mipmapping off: the first two pick the nearest level, and only the third blends
// between levels.
const uint32_t MetalSamplerFilterTable[3][2] = {
    {kSamplerMinMagFilterNearest, kSamplerMipFilterNearest},
    {kSamplerMinMagFilterLinear, kSamplerMipFilterNearest},
    {kSamplerMinMagFilterLinear, kSamplerMipFilterLinear},
};
// The orders differ: engine mode 0 (repeat) becomes 2 and mode 1 (clamp) becomes 0.
const uint32_t MetalAddressModeTable[2] = {kSamplerAddressModeRepeat, kSamplerAddressModeClampToEdge};

// Relies on the interface numbering the sizes of one component type consecutively, so the format
// is a base plus an offset. Three floats give 28 + 3 - 1 = 30, kVertexFormatFloat3. Half and byte
// channels start at two components, so a single one gives Invalid.
VertexFormat MetalVertexFormatTable(uint8_t format, uint8_t dimension)
{
    switch (format)
    {
        case kChannelFormatFloat:
            return dimension >= 1 && dimension <= 4 ? VertexFormat(kVertexFormatFloat + dimension - 1)
                                                    : kVertexFormatInvalid;
        case kChannelFormatHalf:
            return dimension >= 2 && dimension <= 4 ? VertexFormat(kVertexFormatHalf2 + dimension - 2)
                                                    : kVertexFormatInvalid;
        // A colour is four normalized bytes whatever dimension the channel states.
        case kChannelFormatColor:
            return kVertexFormatUChar4Normalized;
        case kChannelFormatByte:
            return dimension >= 2 && dimension <= 4 ? VertexFormat(kVertexFormatUChar2 + dimension - 2)
                                                    : kVertexFormatInvalid;
        default:
            return kVertexFormatInvalid;
    }
}

// Drops the caches' own reference to each object. Entries whose creation failed hold null, which
// ReleaseAndClear skips.
MetalStateCaches::~MetalStateCaches()
{
    for (auto& entry : pipelines)
    {
        ReleaseAndClear(entry.second);
    }
    for (auto& entry : depthStencilStates)
    {
        ReleaseAndClear(entry.second);
    }
    for (auto& entry : samplers)
    {
        ReleaseAndClear(entry.second);
    }
}

namespace
{
// True when blending would write the source unchanged to all four channels. The write mask belongs
// to the test because the caller leaves the descriptor's mask at its default of 15 when this
// holds.
bool IsDefaultBlend(const BlendStateDesc& blend)
{
    return blend.srcBlend == kBlendOne && blend.dstBlend == kBlendZero && blend.srcBlendAlpha == kBlendOne &&
           blend.dstBlendAlpha == kBlendZero && blend.blendOp == kBlendOpAdd && blend.blendOpAlpha == kBlendOpAdd &&
           blend.renderTargetWriteMask == 15;
}

// An index past the end takes the first entry instead of reading outside the table: compare
// function 12 becomes 7 (Always), and blend operation 30 becomes 0. `size` must be the table's
// real entry count, since a bare pointer doesn't carry it.
uint32_t TableValue(const uint32_t* table, size_t size, uint32_t index)
{
    return index < size ? table[index] : table[0];
}

void DescribeColorAttachment(RenderPipelineColorAttachmentDescriptor& color, PixelFormat format,
                             const InternedBlendState* blendState)
{
    color.pixelFormat = format;
    // Without a blend state, or for an attachment without a format, the descriptor keeps its
    // defaults: blending off and all channels written.
    if (blendState == nullptr || format == kPixelFormatInvalid)
    {
        return;
    }
    const BlendStateDesc& blend = blendState->sourceState;
    // A state with plain One/Zero factors but a partial mask, say 7, also counts as blending. The
    // result for the written channels is the same, and the mask gets through to the descriptor.
    color.blendingEnabled = !IsDefaultBlend(blend);
    if (!color.blendingEnabled)
    {
        return;
    }
    color.rgbBlendOperation = TableValue(MetalBlendOperationTable, 21, blend.blendOp);
    color.alphaBlendOperation = TableValue(MetalBlendOperationTable, 21, blend.blendOpAlpha);
    color.sourceRGBBlendFactor = TableValue(MetalBlendFactorTable, 11, blend.srcBlend);
    color.destinationRGBBlendFactor = TableValue(MetalBlendFactorTable, 11, blend.dstBlend);
    color.sourceAlphaBlendFactor = TableValue(MetalBlendFactorTable, 11, blend.srcBlendAlpha);
    color.destinationAlphaBlendFactor = TableValue(MetalBlendFactorTable, 11, blend.dstBlendAlpha);
    color.writeMask = blend.renderTargetWriteMask;
}

// Fixed inputs are numbered consecutively in slot order (as the generated fixed-function programs
// number theirs); generic attributes by their slot minus 12.
void DescribeVertexInputs(const PipelineStateKeyMetal& key, VertexDescriptor& vertex)
{
    // A pipeline reads either the fixed slots or the generic ones. Mask bits in the other range
    // are ignored.
    const bool fixedInputs = key.fixedInputMode != 0;
    const int first = fixedInputs ? 0 : kMetalFixedInputSlots;
    const int last = fixedInputs ? kMetalFixedInputSlots : kShaderInputSlotCount;
    bool streamUsed[4] = {};
    bool defaultUsed = false;
    uint32_t nextFixedAttribute = 0;
    for (int slot = first; slot < last; ++slot)
    {
        if ((key.targetMask & (1u << slot)) == 0)
        {
            continue;
        }
        // Stream 4, offset 0, four floats. It stays in place when the slot has no valid source
        // channel, when there is no declaration, or when the declaration gives that channel
        // dimension 0. A slot the program reads thus still gets an attribute.
        ChannelInfo channel{4, 0, kChannelFormatFloat, 4}; // the default stream
        const uint8_t source = key.sourceChannels[slot];
        if (source < kShaderChannelCount && key.declaration != nullptr &&
            key.declaration->GetLayout().channels[source].dimension != 0)
        {
            channel = key.declaration->GetLayout().channels[source];
        }
        VertexAttributeDescriptor attribute;
        attribute.format = MetalVertexFormatTable(channel.format, channel.dimension);
        attribute.offset = channel.offset;
        // Stream n is read from buffer n + 1, so streams 0 to 3 use buffers 1 to 4 and the default
        // stream 4 lands on 5, which is kMetalDefaultStreamIndex. Code that binds vertex buffers
        // has to use the same shift.
        attribute.bufferIndex = uint32_t(channel.stream) + 1;
        // With fixed inputs in slots 0, 2 and 4 the attributes are 0, 1 and 2; generic slot 14 is
        // attribute 2 whether or not slots 12 and 13 are used.
        const uint32_t index = fixedInputs ? nextFixedAttribute++ : uint32_t(slot - kMetalFixedInputSlots);
        vertex.attributes[index] = attribute;
        if (channel.stream < 4)
        {
            streamUsed[channel.stream] = true;
        }
        else
        {
            defaultUsed = true;
        }
    }
    for (int stream = 0; stream < 4; ++stream)
    {
        if (streamUsed[stream] && key.streamStrides[stream] != 0)
        {
            VertexBufferLayoutDescriptor layout;
            layout.stride = key.streamStrides[stream];
            layout.stepFunction = kVertexStepFunctionPerVertex;
            layout.stepRate = 1;
            vertex.layouts[uint32_t(stream) + 1] = layout;
        }
    }
    if (defaultUsed)
    {
        // One value of 16 bytes (four floats) serves all vertices. The interface requires a step
        // rate of 0 with the constant step function.
        VertexBufferLayoutDescriptor layout;
        layout.stride = 16;
        layout.stepFunction = kVertexStepFunctionConstant;
        layout.stepRate = 0;
        vertex.layouts[kMetalDefaultStreamIndex] = layout;
    }
}

// The four operation arguments share one type, and their order (compare, pass, fail, depth fail)
// differs from the order of the assignments, so a swapped argument would compile unnoticed. Both
// faces take the same read and write masks.
void DescribeStencilFace(StencilDescriptor& face, uint8_t compare, uint8_t pass, uint8_t fail, uint8_t depthFail,
                         const StencilStateDesc& stencil)
{
    face.stencilCompareFunction = TableValue(MetalCompareFunctionTable, 9, compare);
    face.stencilFailureOperation = TableValue(MetalStencilOperationTable, 8, fail);
    face.depthFailureOperation = TableValue(MetalStencilOperationTable, 8, depthFail);
    face.depthStencilPassOperation = TableValue(MetalStencilOperationTable, 8, pass);
    face.readMask = stencil.readMask;
    face.writeMask = stencil.writeMask;
}
} // namespace

// The key must be complete before the call, because it is both the lookup value and the source of
// the descriptor. `colorCount` is not part of it: on a hit the argument has no effect, and the
// pipeline keeps the count it was first made with.
RenderPipelineState* GetPipelineStateMetal(Device* device, MetalStateCaches& caches, const PipelineStateKeyMetal& key,
                                           int32_t colorCount)
{
    const auto found = caches.pipelines.find(key);
    if (found != caches.pipelines.end())
    {
        return found->second;
    }
    RenderPipelineDescriptor desc;
    desc.depthAttachmentPixelFormat = PixelFormat(key.depthFormat);
    desc.stencilAttachmentPixelFormat = PixelFormat(key.stencilFormat);
    desc.sampleCount = uint32_t(key.sampleCount);
    for (int i = 0; i < colorCount && i < kMaxColorAttachments; ++i)
    {
        // All attachments share the key's single blend state; only their formats differ.
        DescribeColorAttachment(desc.colorAttachments[i], PixelFormat(key.colorFormats[i]), key.blendState);
        desc.colorAttachmentSet[i] = true;
    }
    desc.vertexFunction = key.vertexProgram != nullptr ? key.vertexProgram->GetFunction() : nullptr;
    desc.fragmentFunction = key.fragmentProgram != nullptr ? key.fragmentProgram->GetFunction() : nullptr;
    if (key.fragmentProgram != nullptr && key.fragmentProgram->HasLabel())
    {
        desc.label = key.fragmentProgram->GetLabel();
    }
    DescribeVertexInputs(key, desc.vertexDescriptor);

    Error* error = nullptr;
    RenderPipelineState* state =
        device != nullptr ? device->NewRenderPipelineStateWithDescriptor(desc, &error) : nullptr;
    // An error may come along with a usable state, so it is logged without discarding the state.
    // The error arrives as a new reference and is released here, after its texts have been used.
    if (error != nullptr)
    {
        const char* description = error->GetLocalizedDescription();
        const char* reason = error->GetLocalizedFailureReason();
        LogToConsole("Metal: Error creating pipeline state: %s\n%s\n", description != nullptr ? description : "",
                     reason != nullptr ? reason : "");
        error->Release();
    }
    // A null device also stores null, and the key then keeps answering null even if a device is
    // passed later.
    caches.pipelines.emplace(key, state);
    return state;
}

// Builds both stencil faces first and assigns them to the descriptor last, so that they can be
// exchanged as a whole. Without a depth state, depth compares as Always and is not written.
DepthStencilState* GetDepthStencilStateMetal(Device* device, MetalStateCaches& caches, const DepthStencilKeyMetal& key,
                                             bool system81OrLater)
{
    const auto found = caches.depthStencilStates.find(key);
    if (found != caches.depthStencilStates.end())
    {
        return found->second;
    }
    DepthStencilDescriptor desc;
    bool hasFront = false;
    bool hasBack = false;
    StencilDescriptor front;
    StencilDescriptor back;
    if (key.stencilState != nullptr)
    {
        const StencilStateDesc& stencil = key.stencilState->sourceState;
        // A disabled face gets no descriptor, which the interface treats as always passing and
        // keeping the stencil.
        if (stencil.stencilFuncFront != kFuncDisabled)
        {
            hasFront = true;
            DescribeStencilFace(front, stencil.stencilFuncFront, stencil.stencilPassOpFront, stencil.stencilFailOpFront,
                                stencil.stencilZFailOpFront, stencil);
        }
        if (stencil.stencilFuncBack != kFuncDisabled)
        {
            hasBack = true;
            DescribeStencilFace(back, stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack,
                                stencil.stencilZFailOpBack, stencil);
        }
    }
    if (key.depthState != nullptr)
    {
        desc.depthCompareFunction = TableValue(MetalCompareFunctionTable, 9, key.depthState->sourceState.depthFunc);
        desc.depthWriteEnabled = key.depthState->sourceState.depthWrite != 0;
    }
    // Systems before 8.1 take the faces of an inverted projection the other way round.
    const bool exchange = !system81OrLater && key.invertProjection != 0;
    // The flags move together with the descriptions: if only the front face has a stencil and the
    // faces are exchanged, only the back face ends up with one.
    desc.hasFrontFaceStencil = exchange ? hasBack : hasFront;
    desc.frontFaceStencil = exchange ? back : front;
    desc.hasBackFaceStencil = exchange ? hasFront : hasBack;
    desc.backFaceStencil = exchange ? front : back;

    char label[32];
    // Counted before formatting, so the first label is DepthState_#1. The number rises even when
    // creation gives null.
    caches.depthStencilCount += 1;
    std::snprintf(label, sizeof(label), "DepthState_#%i", int(caches.depthStencilCount));
    desc.label = label;
    DepthStencilState* state = device != nullptr ? device->NewDepthStencilStateWithDescriptor(desc) : nullptr;
    caches.depthStencilStates.emplace(key, state);
    return state;
}

SamplerState* GetSamplerStateMetal(Device* device, MetalStateCaches& caches, const MetalSamplingDesc& sampling)
{
    // The key comes from the description as given, before modes are brought into range, so filter
    // 7 and filter 0 can have separate entries that sample alike.
    const uint64_t key = sampling.Key();
    const auto found = caches.samplers.find(key);
    if (found != caches.samplers.end())
    {
        return found->second;
    }
    // Out-of-range modes sample as the first table entry.
    const uint32_t filter = sampling.filter < 3 ? sampling.filter : 0;
    const uint32_t wrap = sampling.wrap < 2 ? sampling.wrap : 0;
    SamplerDescriptor desc;
    desc.minFilter = MetalSamplerFilterTable[filter][0];
    desc.magFilter = MetalSamplerFilterTable[filter][0];
    desc.mipFilter = MetalSamplerFilterTable[filter][1];
    // Zero leaves the descriptor's default of 1, and larger values stop at 16, since the interface
    // accepts 1 to 16.
    if (sampling.anisotropy != 0)
    {
        desc.maxAnisotropy = std::min<uint32_t>(sampling.anisotropy, 16);
    }
    desc.rAddressMode = MetalAddressModeTable[wrap];
    desc.tAddressMode = MetalAddressModeTable[wrap];
    desc.sAddressMode = MetalAddressModeTable[wrap];
    char label[48];
    // The label shows the requested modes, not the ones substituted for out-of-range values.
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", int(sampling.filter), int(sampling.wrap));
    desc.label = label;
    SamplerState* state = device != nullptr ? device->NewSamplerStateWithDescriptor(desc) : nullptr;
    caches.samplers.emplace(key, state);
    return state;
}
