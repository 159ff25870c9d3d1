#pragma once

// The constants of every draw live in a region of one of four shared buffers, which must stay
// untouched until the processor has read them. Each draw lays out one block (a region per shader
// stage, 64-byte aligned), fills it, binds it as buffer 0 and commits it; the commit copies the
// block forward, so the next draw starts from the previous constants and rewrites only what
// changed (the copy is made when that draw first touches the block, and not at all when new
// programs lay out a fresh one, which then takes the place the copy would have had: only a bound
// block is stepped over). A buffer the processor may still read is never waited for: it is
// replaced, by a buffer an older frame left behind once that frame has completed, else a new one.

#include <cstdint>

class GpuProgramMetal;
class ProgramParamLayout;
struct ShaderPropertyValues;
struct ShaderStageBinding;

namespace MetalApi
{
class Buffer;
class RenderCommandEncoder;
} // namespace MetalApi

constexpr int32_t kMetalConstantBufferSize = 524288;
constexpr int32_t kMetalConstantBufferCount = 4;
// Replaced buffers kept for reuse once their frame completes.
constexpr int32_t kMetalRetiredConstantBufferCount = 8;

struct ConstantBufferRingMetal
{
    int32_t writeOffset = 0;
    int32_t stageOffsets[6] = {};
    int32_t blockSize = 0;
    MetalApi::Buffer* buffers[kMetalConstantBufferCount] = {};
    uint8_t* contents = nullptr;
    int32_t current = 0;
    int32_t frameIndex = 0;
    // The frame that last started using each buffer.
    int32_t frameTags[kMetalConstantBufferCount] = {};
    // The committed block still to be copied forward to writeOffset.
    bool forwardPending = false;
    // The block at writeOffset is bound to an encoder, so a new layout must start behind it.
    bool blockBound = false;
    MetalApi::Buffer* retired[kMetalRetiredConstantBufferCount] = {};
    int32_t retiredTags[kMetalRetiredConstantBufferCount] = {};
};

// The ring of the Metal device (one per process, as the device is).
ConstantBufferRingMetal& MetalConstantRing();
void MetalBeginConstantFrame(int32_t frameIndex);
void MetalAdvanceConstantRing();
void MetalResetConstantBlock();
void MetalReserveStageConstants(int32_t stage, int32_t size);
void MetalAlignConstantBlock();
// The reset, the reservations and the alignment at once: a region of sizes[s] bytes for each
// stage with sizes[s] >= 0, in stage order.
void MetalLayOutConstantBlock(const int32_t sizes[6]);

// What MetalPlaceStagePrograms found: the block's bytes, bit s of `activeStages` set for each stage s
// with a program and a layout (the stages written), and the built-in matrices their layouts read.
struct MetalStagePlacement
{
    int64_t total = 0;
    uint32_t activeStages = 0;
    uint32_t matrixMask = 0;
};

// Lays out the block of the given stages and writes each stage's values as its program's
// ApplyGpuProgram writes them. Above kMetalConstantBufferSize bytes nothing is placed or written.
MetalStagePlacement MetalPlaceStagePrograms(const ShaderStageBinding stages[6]);
void MetalBindStageConstants(int32_t stage, MetalApi::RenderCommandEncoder* encoder);
void MetalCommitConstantBlock();
// MetalBindStageConstants for each stage whose bit is set in `activeStages`, in stage order, then the
// commit.
void MetalBindStagesAndCommit(uint32_t activeStages, MetalApi::RenderCommandEncoder* encoder);
// The same for the vertex and the fragment stage alone.
void MetalBindVertexFragmentAndCommit(MetalApi::RenderCommandEncoder* encoder);
// Releases the four buffers (at device destruction).
void MetalReleaseConstantRing();
// The bytes of the given stage's region in the current block; none without a buffer.
uint8_t* MetalStageConstants(int32_t stage);

// Stores `count` components at `destination` in the constant type's form (0 float, 1 int
// truncated, 2 bool one byte each, 3 half, 4 short truncated); answers the bytes written.
int32_t WriteConstantValueMetal(uint8_t* destination, int32_t type, const float* components, int32_t count);
// Bytes `count` components of that type take.
int32_t ConstantValueBytesMetal(int32_t type, int32_t count);
// A matrix as 16 floats, or 16 halves for any other type.
void WriteMatrixParamMetal(uint8_t* destination, int32_t type, const float* matrix);
// The first `columns` components (types 1 and 2 as int32 words).
void WriteVectorParamMetal(uint8_t* destination, int32_t type, int32_t columns, const float* vector);

// The program's constants into its stage region: from the packed values when `cursor` is given
// (advanced past every value of the layout), else from the built-in values. A constant whose
// bytes would leave its constant buffer is skipped.
void WriteProgramConstantsMetal(const GpuProgramMetal& program, const ProgramParamLayout& layout,
                                const uint8_t** cursor);
// The packed properties that name constants or textures of the program.
void ApplyPropertiesToStageMetal(const GpuProgramMetal& program, const ProgramParamLayout& layout,
                                 const ShaderPropertyValues& properties);
