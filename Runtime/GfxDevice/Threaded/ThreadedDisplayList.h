#pragma once

#include "Runtime/Core/Allocator/ThreadSharedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxPatchInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ThreadedStreamBuffer;
class ThreadedDisplayList;

namespace Prismark
{
struct GlobalShaderState;
class PropertySheet;
} // namespace Prismark

// A recorded sequence of device commands that is replayed many times. Created with one reference
// for its owner; every queued or running play holds one more.
class GfxDisplayList : public ThreadSharedObject
{
public:
    // Replays the list with the values of its shader properties taken from `state`. Main thread
    // only, with the threaded client as the current device.
    virtual void Call(Prismark::GlobalShaderState& state) = 0;
};

// Recorded command bytes and where in them the values that come from shader properties lie.
// A stream on the graphics-thread label: the recording streams and the worker's playback streams.
struct GfxThreadStreamDeleter
{
    void operator()(ThreadedStreamBuffer* stream) const;
};

using GfxThreadStream = std::unique_ptr<ThreadedStreamBuffer, GfxThreadStreamDeleter>;
GfxThreadStream NewGfxThreadStream(size_t alignment);

struct DisplayListBlock
{
    DisplayListBlock();

    dynamic_array<uint8_t> m_Bytes;
    GfxPatchInfo m_Patches;
};

// What one recording level of the client collects while a list is recorded.
class DisplayListRecordingContext
{
public:
    DisplayListRecordingContext();
    ~DisplayListRecordingContext();
    DisplayListRecordingContext(const DisplayListRecordingContext&) = delete;
    DisplayListRecordingContext& operator=(const DisplayListRecordingContext&) = delete;

    // After a recording has been packaged: the flags and positions as at construction, the stream
    // empty again and the patch lists empty with their storage kept.
    void Reset();

    GfxThreadStream m_Stream;
    GfxPatchInfo m_Patches;
    // An operation that must not be replayed was recorded.
    bool m_RecordFailed = false;
    bool m_ShadersSet = false;
    bool m_ShaderTypeActive[kShaderTypeCount] = {};
    // Where the last recorded fog command's parameters start in the stream; -2 after a recorded
    // DisableFog, -1 when neither was recorded.
    int32_t m_FogPosition = -1;
    int32_t m_StencilRefBits = 0;
    // The lists this recording calls, one reference each, taken when the call was recorded; the
    // list made from the recording keeps them.
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};

// The threaded client's display list: its bytes end with Cmd_DisplayListEnd.
class ThreadedDisplayList : public GfxDisplayList
{
public:
    // The recorded `size` bytes and the context's patch lists and flags; the fog parameters of
    // the last fog command are copied out with the patches that fall inside them.
    // The context's called lists move to the new list, which drops their references when it goes.
    ThreadedDisplayList(const void* bytes, uint32_t size, DisplayListRecordingContext& context);
    ~ThreadedDisplayList() override;

    // Through the current device, which must be the threaded client; reported and not played
    // otherwise.
    void Call(Prismark::GlobalShaderState& state) override;

    static constexpr uint32_t kFogParametersSize = 32;

    DisplayListBlock m_Commands;
    DisplayListBlock m_FogBlock;
    bool m_ShadersSet = false;
    bool m_ShaderTypeActive[kShaderTypeCount] = {};
    // -1: no fog command was recorded; -2: the last one disabled fog; otherwise where the fog
    // parameters lie in m_FogBlock's bytes.
    int32_t m_FogOffset = -1;
    int32_t m_StencilRefBits = 0;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};

// Writes each patch's current value into the block's bytes: its source when it has one, else the
// global sheet's value of its name (0, zero vector, identity or null buffer when absent); textures
// through their slot's binding writer. Kinds in the order float, vector, matrix, texture, buffer.
void PatchDisplayListBlock(DisplayListBlock& block, const Prismark::PropertySheet* globalSheet);
// The same values, in the same order, into a command stream after a Cmd_CallDisplayList.
void WriteDisplayListPatchValues(ThreadedStreamBuffer& stream, const DisplayListBlock& block,
                                 const Prismark::PropertySheet* globalSheet);
// Reads what WriteDisplayListPatchValues wrote and stores each value at its patch's place.
void ReadDisplayListPatchValues(ThreadedStreamBuffer& stream, DisplayListBlock& block);
