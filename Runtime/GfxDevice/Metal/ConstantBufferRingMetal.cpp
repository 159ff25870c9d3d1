#include "Runtime/GfxDevice/Metal/ConstantBufferRingMetal.h"

#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Metal/BufferMetalImpl.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace MetalApi;

namespace
{
ConstantBufferRingMetal gRing;

constexpr int32_t kBlockAlignment = 64;
constexpr int32_t kMatrixFloats = 16;

bool IsStage(int32_t stage)
{
    return stage >= 0 && stage < 6;
}

// The first constant buffer's size: the stage region the program's constants live in.
int32_t StageRegionSize(const ProgramParamLayout& layout)
{
    const auto& buffers = layout.GetConstantBuffers();
    return buffers.empty() ? 0 : std::max(buffers.front().size, 0);
}

// Whether `bytes` at `offset` stay inside a region of `regionSize` bytes.
bool FitsRegion(int32_t offset, int32_t bytes, int32_t regionSize)
{
    return offset >= 0 && bytes >= 0 && offset <= regionSize && bytes <= regionSize - offset;
}

int32_t VectorComponents(const ProgramParamLayout::ValueParameter& param)
{
    return std::clamp(param.rowCount, 1, 4);
}

int32_t ParamBytes(const ProgramParamLayout::ValueParameter& param)
{
    return param.isMatrix != 0 ? ConstantValueBytesMetal(param.type != 0 ? 3 : 0, kMatrixFloats)
                               : ConstantValueBytesMetal(param.type, VectorComponents(param));
}

// A buffer replaced earlier whose frame has completed, taken out of the retired list; none else.
Buffer* TakeRetiredBuffer(ConstantBufferRingMetal& ring)
{
    for (int32_t i = 0; i < kMetalRetiredConstantBufferCount; ++i)
    {
        Buffer*& retired = ring.retired[i];
        if (retired != nullptr && ring.retiredTags[i] - MetalCompletedFrameIndex() <= 0)
        {
            Buffer* buffer = retired;
            retired = nullptr;
            return buffer;
        }
    }
    return nullptr;
}

// Keeps a replaced buffer for reuse; with the list full the oldest frame's buffer goes.
void RetireBuffer(ConstantBufferRingMetal& ring, Buffer* buffer, int32_t frameTag)
{
    int32_t slot = 0;
    for (int32_t i = 0; i < kMetalRetiredConstantBufferCount; ++i)
    {
        if (ring.retired[i] == nullptr)
        {
            slot = i;
            break;
        }
        if (ring.retiredTags[i] - ring.retiredTags[slot] < 0)
        {
            slot = i;
        }
    }
    ReleaseAndClear(ring.retired[slot]);
    ring.retired[slot] = buffer;
    ring.retiredTags[slot] = frameTag;
}

// Where a new layout starts: at writeOffset unless the block there is bound; the forward copy
// still owed is dropped, as the new block replaces it.
void BeginFreshBlock(ConstantBufferRingMetal& ring)
{
    ring.forwardPending = false;
    if (ring.blockBound)
    {
        ring.blockBound = false;
        ring.writeOffset += ring.blockSize;
    }
}

void CopyPendingBlockForward(ConstantBufferRingMetal& ring)
{
    if (ring.forwardPending)
    {
        ring.forwardPending = false;
        std::memmove(ring.contents + ring.writeOffset, ring.contents + ring.writeOffset - ring.blockSize,
                     size_t(ring.blockSize));
    }
}
} // namespace

ConstantBufferRingMetal& MetalConstantRing()
{
    return gRing;
}

void MetalAdvanceConstantRing()
{
    ConstantBufferRingMetal& ring = gRing;
    // A copy still owed to the buffer left behind is never read: its block starts afresh.
    ring.forwardPending = false;
    ring.current = (ring.current + 1) % kMetalConstantBufferCount;
    Buffer*& slot = ring.buffers[ring.current];
    // The processor may still read a buffer last used by a frame newer than the completed one.
    if (slot == nullptr || ring.frameTags[ring.current] - MetalCompletedFrameIndex() > 0)
    {
        // A reused buffer keeps the bytes its old frame wrote; every block is laid out afresh.
        Buffer* replacement = TakeRetiredBuffer(ring);
        if (replacement == nullptr)
        {
            replacement = CreateMetalBuffer(MetalGetDevice(), nullptr, size_t(kMetalConstantBufferSize));
        }
        if (replacement != nullptr)
        {
            char label[32];
            std::snprintf(label, sizeof(label), "ConstBuffer_%i", int(ring.frameIndex));
            replacement->SetLabel(label);
        }
        if (slot != nullptr)
        {
            RetireBuffer(ring, slot, ring.frameTags[ring.current]);
            slot = nullptr;
        }
        slot = replacement;
    }
    ring.frameTags[ring.current] = ring.frameIndex;
    ring.contents = slot != nullptr ? static_cast<uint8_t*>(slot->GetContents()) : nullptr;
    ring.writeOffset = 0;
    ring.blockBound = false;
}

void MetalBeginConstantFrame(int32_t frameIndex)
{
    gRing.frameIndex = frameIndex;
    MetalAdvanceConstantRing();
    std::fill(std::begin(gRing.stageOffsets), std::end(gRing.stageOffsets), 0);
    gRing.blockSize = 0;
}

void MetalResetConstantBlock()
{
    BeginFreshBlock(gRing);
    gRing.blockSize = 0;
    std::fill(std::begin(gRing.stageOffsets), std::end(gRing.stageOffsets), 0);
}

void MetalReserveStageConstants(int32_t stage, int32_t size)
{
    if (!IsStage(stage) || size < 0)
    {
        return;
    }
    gRing.stageOffsets[stage] = gRing.blockSize;
    gRing.blockSize += size;
}

void MetalAlignConstantBlock()
{
    gRing.blockSize = (gRing.blockSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    if (gRing.writeOffset + gRing.blockSize > kMetalConstantBufferSize)
    {
        MetalAdvanceConstantRing();
    }
}

void MetalLayOutConstantBlock(const int32_t sizes[6])
{
    ConstantBufferRingMetal& ring = gRing;
    BeginFreshBlock(ring);
    // Plain values rather than std::max: a reference to its zero kept the sum going through memory.
    int32_t blockSize = 0;
    for (int32_t stage = 0; stage < 6; ++stage)
    {
        const int32_t size = sizes[stage];
        const bool reserved = size >= 0;
        ring.stageOffsets[stage] = reserved ? blockSize : 0;
        blockSize += reserved ? size : 0;
    }
    ring.blockSize = (blockSize + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    if (ring.writeOffset + ring.blockSize > kMetalConstantBufferSize)
    {
        MetalAdvanceConstantRing();
    }
}

namespace
{
// The run of a stage's values: a run of one to four 64-byte pieces (the common block of vectors)
// as one copy of a known size, which the compiler makes inline; any other through memcpy.
[[gnu::always_inline]] inline void CopyStageRun(uint8_t* destination, const uint8_t* source, int32_t bytes)
{
    switch (bytes)
    {
        case 64:
            std::memcpy(destination, source, 64);
            return;
        case 128:
            std::memcpy(destination, source, 128);
            return;
        case 192:
            std::memcpy(destination, source, 192);
            return;
        case 256:
            std::memcpy(destination, source, 256);
            return;
        default:
            std::memcpy(destination, source, size_t(bytes));
            return;
    }
}
} // namespace

namespace
{
// The common pair: a vertex and a fragment program, nothing in the other stages, and each layout's
// constants one copy (see FirstBufferRun::wholeStage). Lays out and writes their block as the
// general path below would; false, with nothing touched, for any other set of stages.
bool PlaceWholeVertexFragmentPair(const ShaderStageBinding stages[6], MetalStagePlacement& placement)
{
    const ShaderStageBinding& vertex = stages[kShaderVertex];
    const ShaderStageBinding& fragment = stages[kShaderFragment];
    const ProgramParamLayout* vertexLayout = vertex.parameters;
    const ProgramParamLayout* fragmentLayout = fragment.parameters;
    // A stage with a program but no layout is not active; such a set simply takes the general path.
    if (vertex.program == nullptr || fragment.program == nullptr || vertexLayout == nullptr ||
        fragmentLayout == nullptr ||
        (stages[3].program != nullptr) | (stages[4].program != nullptr) | (stages[5].program != nullptr))
    {
        return false;
    }
    const ProgramParamLayout::FirstBufferRun& vertexRun = vertexLayout->GetFirstBufferRun();
    const ProgramParamLayout::FirstBufferRun& fragmentRun = fragmentLayout->GetFirstBufferRun();
    // Each program writes the region of its own type: the pair's must be the stages they sit in.
    if (!vertexRun.wholeStage || !fragmentRun.wholeStage ||
        static_cast<const GpuProgramMetal*>(vertex.program)->GetShaderType() != kShaderVertex ||
        static_cast<const GpuProgramMetal*>(fragment.program)->GetShaderType() != kShaderFragment)
    {
        return false;
    }
    ConstantBufferRingMetal& ring = gRing;
    placement.activeStages = (1u << kShaderVertex) | (1u << kShaderFragment);
    placement.matrixMask = vertexLayout->GetBuiltinMatrixMask() | fragmentLayout->GetBuiltinMatrixMask();
    const int64_t total = int64_t(vertexRun.regionSize) + fragmentRun.regionSize;
    placement.total = total;
    if (total > kMetalConstantBufferSize)
    {
        return true;
    }
    BeginFreshBlock(ring);
    ring.stageOffsets[0] = 0;
    ring.stageOffsets[kShaderVertex] = 0;
    ring.stageOffsets[kShaderFragment] = vertexRun.regionSize;
    ring.stageOffsets[3] = 0;
    ring.stageOffsets[4] = 0;
    ring.stageOffsets[5] = 0;
    // Not negative: a mask rounds it up.
    ring.blockSize = (int32_t(total) + kBlockAlignment - 1) & -kBlockAlignment;
    if (ring.writeOffset + ring.blockSize > kMetalConstantBufferSize)
    {
        MetalAdvanceConstantRing();
    }
    // Without values a program writes nothing, and without a buffer there is nowhere to write.
    if (ring.contents == nullptr)
    {
        return true;
    }
    uint8_t* block = ring.contents + ring.writeOffset;
    if (vertex.values != nullptr)
    {
        CopyStageRun(block + vertexRun.location, vertex.values + vertexRun.source, vertexRun.bytes);
    }
    if (fragment.values != nullptr)
    {
        CopyStageRun(block + vertexRun.regionSize + fragmentRun.location, fragment.values + fragmentRun.source,
                     fragmentRun.bytes);
    }
    return true;
}

// Any set of stages; kept out of line so that the common pair's path needs none of its registers.
[[gnu::noinline]] MetalStagePlacement PlaceAnyStagePrograms(const ShaderStageBinding stages[6])
{
    ConstantBufferRingMetal& ring = gRing;
    int64_t total = 0;
    uint32_t active = 0;
    uint32_t matrices = 0;
    // Each stage with a program, a layout and a constant buffer takes a region, in stage order; the
    // others start at 0 and take nothing.
    const auto reserve = [&](int32_t stage) -> int32_t
    {
        const ProgramParamLayout* layout = stages[stage].parameters;
        if (stages[stage].program == nullptr || layout == nullptr)
        {
            return 0;
        }
        active |= 1u << stage;
        matrices |= layout->GetBuiltinMatrixMask();
        const auto& buffers = layout->GetConstantBuffers();
        if (buffers.empty())
        {
            return 0;
        }
        // Exact whenever the block is placed: no offset exceeds the total.
        const int32_t offset = int32_t(total);
        total += std::max(buffers.front().size, 0);
        return offset;
    };
    // No stage before the vertex stage holds a program. The offsets stay in registers: stored in an
    // array and copied to the ring, the wide load of the fresh narrow stores would wait for them.
    static_assert(kShaderVertex == 1 && kShaderTypeCount == 6, "stages 1 to 5 hold programs");
    const int32_t offset1 = reserve(1);
    const int32_t offset2 = reserve(2);
    const int32_t offset3 = reserve(3);
    const int32_t offset4 = reserve(4);
    const int32_t offset5 = reserve(5);
    const MetalStagePlacement placement{total, active, matrices};
    // A block larger than one ring buffer cannot be placed: the ring is left alone.
    if (total > kMetalConstantBufferSize)
    {
        return placement;
    }
    BeginFreshBlock(ring);
    ring.stageOffsets[0] = 0;
    ring.stageOffsets[1] = offset1;
    ring.stageOffsets[2] = offset2;
    ring.stageOffsets[3] = offset3;
    ring.stageOffsets[4] = offset4;
    ring.stageOffsets[5] = offset5;
    ring.blockSize = (int32_t(total) + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    if (ring.writeOffset + ring.blockSize > kMetalConstantBufferSize)
    {
        MetalAdvanceConstantRing();
    }
    for (uint32_t rest = active; rest != 0; rest &= rest - 1)
    {
        const int32_t slot = std::countr_zero(rest);
        const ShaderStageBinding& stage = stages[slot];
        // The device makes only Metal programs.
        const GpuProgramMetal& program = static_cast<const GpuProgramMetal&>(*stage.program);
        const ProgramParamLayout& layout = *stage.parameters;
        const int32_t shaderType = program.GetShaderType();
        // A program bound to another stage's slot would write its values, sized by its own layout,
        // into the region reserved for its own stage by another layout, past the block when its
        // layout is larger: it writes nothing.
        if (shaderType != slot)
        {
            continue;
        }
        const ProgramParamLayout::FirstBufferRun& run = layout.GetFirstBufferRun();
        // A stage whose values are one run of floats is copied here without the program's general walk.
        if (stage.values != nullptr && ring.contents != nullptr && IsStage(shaderType) &&
            layout.GetState() == ProgramParamLayout::kReady && run.fitsFirstBuffer && layout.GetTextureParams().empty())
        {
            // No forward copy is owed here: the fresh block dropped it.
            uint8_t* region = ring.contents + ring.writeOffset + ring.stageOffsets[shaderType];
            CopyStageRun(region + run.location, stage.values + run.source, run.bytes);
            continue;
        }
        stage.program->ApplyGpuProgram(layout, stage.values);
    }
    return placement;
}
} // namespace

MetalStagePlacement MetalPlaceStagePrograms(const ShaderStageBinding stages[6])
{
    MetalStagePlacement placement;
    if (PlaceWholeVertexFragmentPair(stages, placement))
    {
        return placement;
    }
    return PlaceAnyStagePrograms(stages);
}

void MetalBindStageConstants(int32_t stage, RenderCommandEncoder* encoder)
{
    Buffer* buffer = gRing.buffers[gRing.current];
    if (encoder == nullptr || buffer == nullptr || !IsStage(stage))
    {
        return;
    }
    CopyPendingBlockForward(gRing);
    gRing.blockBound = true;
    if (stage == kShaderVertex)
    {
        encoder->SetVertexBuffer(buffer, size_t(gRing.writeOffset + gRing.stageOffsets[kShaderVertex]), 0);
    }
    else
    {
        encoder->SetFragmentBuffer(buffer, size_t(gRing.writeOffset + gRing.stageOffsets[kShaderFragment]), 0);
    }
}

void MetalCommitConstantBlock()
{
    ConstantBufferRingMetal& ring = gRing;
    if (ring.blockSize < 1 || ring.contents == nullptr)
    {
        return;
    }
    const uint8_t* source = ring.contents + ring.writeOffset;
    ring.writeOffset += ring.blockSize;
    ring.blockBound = false;
    if (ring.writeOffset + ring.blockSize > kMetalConstantBufferSize)
    {
        // The buffer left behind keeps its slot (and the bound block) until the ring comes round.
        MetalAdvanceConstantRing();
        if (ring.contents != nullptr)
        {
            std::memcpy(ring.contents + ring.writeOffset, source, size_t(ring.blockSize));
        }
        return;
    }
    ring.forwardPending = true;
}

void MetalBindStagesAndCommit(uint32_t activeStages, RenderCommandEncoder* encoder)
{
    ConstantBufferRingMetal& ring = gRing;
    Buffer* buffer = ring.buffers[ring.current];
    if (encoder != nullptr && buffer != nullptr && activeStages != 0)
    {
        CopyPendingBlockForward(ring);
        const size_t block = size_t(ring.writeOffset);
        // Stage order: the vertex stage is the first that can hold a program; every other stage
        // binds the fragment region.
        if ((activeStages & (1u << kShaderVertex)) != 0)
        {
            encoder->SetVertexBuffer(buffer, block + size_t(ring.stageOffsets[kShaderVertex]), 0);
        }
        for (uint32_t rest = activeStages & ~(1u << kShaderVertex); rest != 0; rest &= rest - 1)
        {
            encoder->SetFragmentBuffer(buffer, block + size_t(ring.stageOffsets[kShaderFragment]), 0);
        }
    }
    MetalCommitConstantBlock();
}

void MetalBindVertexFragmentAndCommit(RenderCommandEncoder* encoder)
{
    ConstantBufferRingMetal& ring = gRing;
    Buffer* buffer = ring.buffers[ring.current];
    // A copy still owed, no encoder or no buffer: the general binding handles them.
    if (encoder == nullptr || buffer == nullptr || ring.forwardPending)
    {
        MetalBindStagesAndCommit((1u << kShaderVertex) | (1u << kShaderFragment), encoder);
        return;
    }
    // Read before the first call, which could reach the ring.
    const size_t block = size_t(ring.writeOffset);
    const size_t fragment = block + size_t(ring.stageOffsets[kShaderFragment]);
    encoder->SetVertexBuffer(buffer, block + size_t(ring.stageOffsets[kShaderVertex]), 0);
    encoder->SetFragmentBuffer(buffer, fragment, 0);
    MetalCommitConstantBlock();
}

void MetalReleaseConstantRing()
{
    for (Buffer*& buffer : gRing.buffers)
    {
        ReleaseAndClear(buffer);
    }
    for (Buffer*& buffer : gRing.retired)
    {
        ReleaseAndClear(buffer);
    }
    gRing = ConstantBufferRingMetal{};
}

uint8_t* MetalStageConstants(int32_t stage)
{
    if (gRing.contents == nullptr || !IsStage(stage))
    {
        return nullptr;
    }
    CopyPendingBlockForward(gRing);
    return gRing.contents + gRing.writeOffset + gRing.stageOffsets[stage];
}

int32_t ConstantValueBytesMetal(int32_t type, int32_t count)
{
    switch (type)
    {
        case 2:
            return count;
        case 3:
        case 4:
            return count * 2;
        default:
            return count * 4;
    }
}

int32_t WriteConstantValueMetal(uint8_t* destination, int32_t type, const float* components, int32_t count)
{
    count = std::clamp(count, 0, 16);
    if (type == 0)
    {
        std::memcpy(destination, components, size_t(count) * sizeof(float));
        return count * 4;
    }
    uint8_t bytes[64];
    for (int32_t i = 0; i < count; ++i)
    {
        const float value = components[i];
        switch (type)
        {
            case 1:
            {
                const int32_t word = std::isfinite(value) && std::fabs(value) < 2147483520.0f ? int32_t(value) : 0;
                std::memcpy(bytes + i * 4, &word, 4);
                break;
            }
            case 2:
                bytes[i] = value != 0.0f ? 1 : 0;
                break;
            case 3:
            {
                const uint16_t half = GetHalfFloatTable().Convert(value);
                std::memcpy(bytes + i * 2, &half, 2);
                break;
            }
            case 4:
            {
                const int16_t word = std::isfinite(value) && std::fabs(value) < 32768.0f ? int16_t(value) : 0;
                std::memcpy(bytes + i * 2, &word, 2);
                break;
            }
            default:
                std::memcpy(bytes + i * 4, &value, 4);
                break;
        }
    }
    const int32_t size = ConstantValueBytesMetal(type, count);
    std::memcpy(destination, bytes, size_t(size));
    return size;
}

void WriteMatrixParamMetal(uint8_t* destination, int32_t type, const float* matrix)
{
    WriteConstantValueMetal(destination, type != 0 ? 3 : 0, matrix, kMatrixFloats);
}

void WriteVectorParamMetal(uint8_t* destination, int32_t type, int32_t columns, const float* vector)
{
    // Bools are stored as int32 words on this path.
    const int32_t stored = type == 2 ? 1 : type;
    WriteConstantValueMetal(destination, stored, vector, std::clamp(columns, 1, 4));
}

void WriteProgramConstantsMetal(const GpuProgramMetal& program, const ProgramParamLayout& layout,
                                const uint8_t** cursor)
{
    uint8_t* region = MetalStageConstants(program.GetShaderType());
    const int32_t regionSize = StageRegionSize(layout);
    const auto& buffers = layout.GetConstantBuffers();
    // The common program: its values are float vectors, packed in the order of their places.
    const ProgramParamLayout::FirstBufferRun& run = layout.GetFirstBufferRun();
    if (cursor != nullptr && region != nullptr && layout.GetState() == ProgramParamLayout::kReady && run.valid &&
        FitsRegion(run.location, run.bytes, regionSize))
    {
        std::memcpy(region + run.location, *cursor + run.source, size_t(run.bytes));
        *cursor += run.valueBytes;
        return;
    }
    const BuiltinShaderValues* builtins =
        MetalCurrentDevice() != nullptr ? &MetalCurrentDevice()->GetBuiltinValues() : nullptr;

    // The packed values follow the layout's order: the main list, then each constant buffer.
    const auto walk = [&](const std::vector<ProgramParamLayout::ValueParameter>& params, bool written)
    {
        for (const ProgramParamLayout::ValueParameter& param : params)
        {
            // The common value, four floats stored as floats, goes straight from the packed values
            // to its place (what the general path below does through a copy and a call); values of
            // lists that are not written are only stepped over.
            if (cursor != nullptr && (!written || region == nullptr))
            {
                *cursor += param.isMatrix != 0 ? ProgramParamLayout::kMatrixBytes : ProgramParamLayout::kVectorBytes;
                continue;
            }
            if (cursor != nullptr && param.isMatrix == 0 && param.type == 0 && VectorComponents(param) == 4)
            {
                if (FitsRegion(param.location, ProgramParamLayout::kVectorBytes, regionSize))
                {
                    std::memcpy(region + param.location, *cursor, ProgramParamLayout::kVectorBytes);
                }
                *cursor += ProgramParamLayout::kVectorBytes;
                continue;
            }
            float components[kMatrixFloats] = {};
            if (cursor != nullptr)
            {
                if (param.isMatrix != 0)
                {
                    int32_t count = 0;
                    std::memcpy(&count, *cursor, sizeof(count));
                    std::memcpy(components, *cursor + 4, sizeof(components));
                    *cursor += ProgramParamLayout::kMatrixBytes;
                    (void)count; // always the 16 floats of a matrix
                }
                else
                {
                    std::memcpy(components, *cursor, 4 * sizeof(float));
                    *cursor += ProgramParamLayout::kVectorBytes;
                }
            }
            else if (builtins != nullptr)
            {
                // Built-in names carry their table in the top two bits and the index below.
                const uint32_t table = uint32_t(param.nameID) >> 30;
                const int32_t index = int32_t(uint32_t(param.nameID) & 0x3FFFFFFFu);
                if (param.isMatrix != 0 && table == 2 && index < BuiltinShaderValues::kMatrixCount)
                {
                    std::memcpy(components, builtins->matrices[index].m_Data, sizeof(components));
                }
                else if (param.isMatrix == 0 && table == 1 && index < BuiltinShaderValues::kVectorCount)
                {
                    std::memcpy(components, &builtins->vectors[index], 4 * sizeof(float));
                }
            }
            if (!written || region == nullptr || !FitsRegion(param.location, ParamBytes(param), regionSize))
            {
                continue;
            }
            if (param.isMatrix != 0)
            {
                WriteMatrixParamMetal(region + param.location, param.type, components);
            }
            else
            {
                WriteConstantValueMetal(region + param.location, param.type, components, VectorComponents(param));
            }
        }
    };
    walk(layout.GetValueParams(), false);
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        walk(buffers[i].values, i == 0 && regionSize > 0);
    }
}

void ApplyPropertiesToStageMetal(const GpuProgramMetal& program, const ProgramParamLayout& layout,
                                 const ShaderPropertyValues& properties)
{
    GfxDeviceMetal* device = MetalCurrentDevice();
    uint8_t* region = MetalStageConstants(program.GetShaderType());
    const int32_t regionSize = StageRegionSize(layout);
    if (properties.records == nullptr || properties.values == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < properties.recordCount; ++i)
    {
        const ShaderPropertyRecord& record = properties.records[i];
        const int32_t floats = int32_t(record.rows) * int32_t(record.cols) * std::max(record.arraySize, 0);
        if (record.offset < 0 || floats <= 0 || record.offset > properties.valueCount - floats)
        {
            continue;
        }
        const float* data = properties.values + record.offset;
        if (record.textureDimension != 0)
        {
            const ProgramParamLayout::TextureParameter* texture =
                layout.FindTextureParam(record.nameID, record.textureDimension);
            if (texture != nullptr && device != nullptr)
            {
                TextureID id = 0;
                std::memcpy(&id, data, sizeof(id));
                device->SetTexture(program.GetShaderType(), texture->unit, texture->samplerIndex, id,
                                   texture->dimension, 0.0f);
            }
            continue;
        }
        int32_t buffer = -1;
        const ProgramParamLayout::ValueParameter* param = layout.FindParam(record.nameID, &buffer);
        if (param == nullptr || buffer != 0 || region == nullptr)
        {
            continue;
        }
        if (record.rows == 4 && param->isMatrix != 0 && floats >= kMatrixFloats)
        {
            if (FitsRegion(param->location, ParamBytes(*param), regionSize))
            {
                WriteMatrixParamMetal(region + param->location, param->type, data);
            }
            continue;
        }
        if (record.rows == 1 && param->isMatrix == 0)
        {
            // A property of fewer than four columns gives its first component and zeros.
            float vector[4] = {data[0], 0.0f, 0.0f, 0.0f};
            if (record.cols == 4 && floats >= 4)
            {
                std::memcpy(vector, data, sizeof(vector));
            }
            const int32_t columns = VectorComponents(*param);
            const int32_t stored = param->type == 2 ? 1 : param->type;
            if (FitsRegion(param->location, ConstantValueBytesMetal(stored, columns), regionSize))
            {
                WriteVectorParamMetal(region + param->location, param->type, columns, vector);
            }
        }
    }
}
