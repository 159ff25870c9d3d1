/*
 * Turns a finished recording of device commands into a list that can be replayed, and refreshes
 * the bytes in it that depend on shader properties. A recording context gathers command bytes,
 * patches and references to called lists; the list's constructor copies the first two and takes
 * over the references. For a queued play, one function writes the current values into a command
 * stream and its counterpart reads them back into the block's bytes, while a third patches a block
 * directly. The stream carries no tags or counts, so writer and reader must walk the same patches
 * in the same order.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <cstring>
#include <new>

namespace
{
// How one kind of patch value travels: its bytes in the recording and its alignment in a stream.
struct PatchKindLayout
{
    GfxPatchInfo::Kind kind;
    uint32_t size;
    uint32_t alignment;
};

// The one order used by the in-place patching, the writer and the reader alike.
constexpr PatchKindLayout kPatchOrder[] = {
    {GfxPatchInfo::kFloat, 4, 4},    {GfxPatchInfo::kVector, 16, 4}, {GfxPatchInfo::kMatrix, 64, 4},
    {GfxPatchInfo::kTexture, 16, 8}, {GfxPatchInfo::kBuffer, 8, 8},
};

// The bytes of a texture binding that a play hands on; the rest of its 16 belong to the recording.
constexpr uint32_t kTextureBindingUsedBytes = 13;

// Returns a pointer into the map, so it holds only while the entry stays there. Null means the
// name is absent, which lets the caller choose its own default.
template <class Map>
const typename Map::mapped_type* FindInSheet(const Map& map, int32_t nameID)
{
    const auto found = map.find(FastPropertyName::FromIndex(nameID));
    return found != map.end() ? &found->second : nullptr;
}

// The patch's value now, in `out` (the kind's size). A texture binding starts from `out` as given,
// since its writer leaves the destination's own bits alone.
void CurrentPatchValue(GfxPatchInfo::Kind kind, const GfxPatch& patch, const Prismark::PropertySheet* globalSheet,
                       uint8_t* out)
{
    // For all kinds but textures, a patch's own source wins over the sheet, and a missing sheet
    // counts the same as a missing name. Values go out through memcpy because a patch's place in
    // the byte array need not be aligned for its type.
    switch (kind)
    {
        case GfxPatchInfo::kFloat:
        {
            const float* value = static_cast<const float*>(patch.source);
            if (value == nullptr && globalSheet != nullptr)
            {
                value = FindInSheet(globalSheet->GetFloats(), patch.nameID);
            }
            const float result = value != nullptr ? *value : 0.0f;
            std::memcpy(out, &result, 4);
            return;
        }
        case GfxPatchInfo::kVector:
        {
            const Vector4f* value = static_cast<const Vector4f*>(patch.source);
            if (value == nullptr && globalSheet != nullptr)
            {
                value = FindInSheet(globalSheet->GetVectors(), patch.nameID);
            }
            const Vector4f result = value != nullptr ? *value : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
            std::memcpy(out, &result, 16);
            return;
        }
        case GfxPatchInfo::kMatrix:
        {
            const Matrix4x4f* value = static_cast<const Matrix4x4f*>(patch.source);
            if (value == nullptr && globalSheet != nullptr)
            {
                value = FindInSheet(globalSheet->GetMatrices(), patch.nameID);
            }
            Matrix4x4f result;
            if (value != nullptr)
            {
                result = *value;
            }
            else
            {
                // A missing matrix becomes identity rather than zero, so a transform by it leaves
                // positions unchanged instead of collapsing them.
                result.SetIdentity();
            }
            std::memcpy(out, static_cast<const void*>(&result), 64);
            return;
        }
        case GfxPatchInfo::kBuffer:
        {
            const uint64_t* value = static_cast<const uint64_t*>(patch.source);
            if (value == nullptr && globalSheet != nullptr)
            {
                value = FindInSheet(globalSheet->GetComputeBuffers(), patch.nameID);
            }
            const uint64_t result = value != nullptr ? *value : 0;
            std::memcpy(out, &result, 8);
            return;
        }
        case GfxPatchInfo::kTexture:
        {
            // Texture patches always name their slot; the slot's writer may resolve its default texture.
            if (patch.source != nullptr)
            {
                // The binding is built in an aligned local that starts with the bytes already in
                // `out`, so whatever PrepareBinding leaves alone survives the copy back.
                Prismark::TexEnvBindingValue binding;
                std::memcpy(&binding, out, sizeof(binding));
                Prismark::TexEnv::PrepareBinding(*static_cast<Prismark::TexEnv*>(const_cast<void*>(patch.source)),
                                                 binding);
                std::memcpy(out, &binding, sizeof(binding));
            }
            // Without a source nothing is written: the binding already in `out` stands, and the
            // global sheet is not searched.
            return;
        }
        case GfxPatchInfo::kKindCount:
            break;
    }
}

// A patch whose value would not lie wholly inside the bytes is left out.
bool PatchFits(const GfxPatch& patch, uint32_t size, size_t byteCount)
{
    // The sign is tested first because a negative offset cast to size_t could wrap: -4 plus 16
    // would come out as 12 and seem to fit. With 100 bytes, a 16-byte vector at offset 84 just
    // fits (84 + 16 = 100), and one at 85 does not.
    return patch.destinationOffset >= 0 && size_t(patch.destinationOffset) + size <= byteCount;
}
} // namespace

DisplayListBlock::DisplayListBlock()
    : m_Bytes(kMemDynamicArray)
    , m_Patches(kMemDynamicArray)
{
}

// The stream was built by placement new in labelled memory, so plain delete would not match: the
// destructor is run by hand, then the memory goes back under the label it was allocated with.
void GfxThreadStreamDeleter::operator()(ThreadedStreamBuffer* stream) const
{
    stream->~ThreadedStreamBuffer();
    MemFreeLabelled(stream, kMemGfxThread);
}

// The alignment must be at least that of ThreadedStreamBuffer, since the object is constructed
// directly at the returned address.
GfxThreadStream NewGfxThreadStream(size_t alignment)
{
    void* memory = MemAllocLabelled(sizeof(ThreadedStreamBuffer), kMemGfxThread, alignment, __FILE__, __LINE__);
    return GfxThreadStream(new (memory) ThreadedStreamBuffer());
}

DisplayListRecordingContext::DisplayListRecordingContext()
    : m_Stream(NewGfxThreadStream(alignof(ThreadedStreamBuffer)))
    , m_Patches(kMemDynamicArray)
    , m_CalledLists(kMemDynamicArray)
{
}

DisplayListRecordingContext::~DisplayListRecordingContext()
{
    // A recording dropped before it was packaged still holds its called lists.
    for (ThreadedDisplayList* list : m_CalledLists)
    {
        ThreadSharedObject::Release(list, kMemNewDelete);
    }
}

void DisplayListRecordingContext::Reset()
{
    m_RecordFailed = false;
    m_ShadersSet = false;
    for (bool& active : m_ShaderTypeActive)
    {
        active = false;
    }
    m_FogPosition = -1;
    m_StencilRefBits = 0;
    m_Stream->ResetGrowable();
    m_Patches.Clear();
    for (ThreadedDisplayList* list : m_CalledLists)
    {
        ThreadSharedObject::Release(list, kMemNewDelete);
    }
    // The entries must go once their references are dropped, or the next Reset or the destructor
    // would release them again.
    m_CalledLists.clear_dont_free();
}

// m_RecordFailed is not looked at here, so whether a recording may be packaged has to be decided
// before this call.
ThreadedDisplayList::ThreadedDisplayList(const void* bytes, uint32_t size, DisplayListRecordingContext& context)
    : m_ShadersSet(context.m_ShadersSet)
    , m_StencilRefBits(context.m_StencilRefBits)
    , m_CalledLists(kMemDynamicArray)
{
    // The references taken while recording the calls now belong to this list.
    m_CalledLists = context.m_CalledLists;
    // Emptying the array without releasing anything completes the handover. If the pointers
    // stayed, the context would later drop references that this list also drops.
    context.m_CalledLists.clear_dont_free();
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    m_Commands.m_Bytes.assign(first, first + size);
    for (const PatchKindLayout& layout : kPatchOrder)
    {
        for (const GfxPatch& patch : context.m_Patches.Get(layout.kind))
        {
            m_Commands.m_Patches.Add(layout.kind, patch);
        }
    }
    std::memcpy(m_ShaderTypeActive, context.m_ShaderTypeActive, sizeof(m_ShaderTypeActive));

    const int32_t position = context.m_FogPosition;
    // The sum is made in 64 bits so that it cannot wrap. A position of 100 needs a size of at
    // least 132.
    if (position < 0 || uint64_t(position) + kFogParametersSize > size)
    {
        // A fog position outside the bytes cannot be a recorded fog command: as if none were.
        m_FogOffset = position < 0 ? position : -1;
        // The fog block stays empty on this path, and -2 is kept so that a recorded disable
        // remains distinct from no fog command.
        return;
    }
    const int32_t landing = int32_t(m_FogBlock.m_Bytes.size());
    m_FogBlock.m_Bytes.assign(first + position, first + position + kFogParametersSize);
    m_FogOffset = landing;
    for (const PatchKindLayout& layout : kPatchOrder)
    {
        if (layout.kind == GfxPatchInfo::kTexture)
        {
            continue;
        }
        for (const GfxPatch& patch : m_Commands.m_Patches.Get(layout.kind))
        {
            // Only the start of the value is tested. One that begins inside but runs past the 32
            // bytes is still added, and PatchFits leaves it out when the block is patched.
            if (patch.destinationOffset >= position && patch.destinationOffset < position + int32_t(kFogParametersSize))
            {
                GfxPatch moved = patch;
                // Rebases the offset from the whole recording to the fog block. With position 100
                // and landing 0, a patch at 116 moves to 16. The original stays in m_Commands, so
                // each block can be patched by itself.
                moved.destinationOffset += landing - position;
                m_FogBlock.m_Patches.Add(layout.kind, moved);
            }
        }
    }
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
    {
        ThreadSharedObject::Release(list, kMemNewDelete);
    }
}

// Needs no stream, so it changes the bytes at once and must not run while another thread reads the
// block. An empty block is harmless: every kind has a size above zero, so PatchFits rejects each
// patch before the pointer is used.
void PatchDisplayListBlock(DisplayListBlock& block, const Prismark::PropertySheet* globalSheet)
{
    uint8_t* bytes = block.m_Bytes.data();
    for (const PatchKindLayout& layout : kPatchOrder)
    {
        for (const GfxPatch& patch : block.m_Patches.Get(layout.kind))
        {
            if (PatchFits(patch, layout.size, block.m_Bytes.size()))
            {
                CurrentPatchValue(layout.kind, patch, globalSheet, bytes + patch.destinationOffset);
            }
        }
    }
}

// The block is only read here; its bytes change when the values are read back.
void WriteDisplayListPatchValues(ThreadedStreamBuffer& stream, const DisplayListBlock& block,
                                 const Prismark::PropertySheet* globalSheet)
{
    for (const PatchKindLayout& layout : kPatchOrder)
    {
        for (const GfxPatch& patch : block.m_Patches.Get(layout.kind))
        {
            // Large enough for the biggest kind, a 64-byte matrix, and zeroed so that no stray
            // stack bytes enter the stream.
            uint8_t value[64] = {};
            if (layout.kind == GfxPatchInfo::kTexture && PatchFits(patch, layout.size, block.m_Bytes.size()))
            {
                std::memcpy(value, block.m_Bytes.data() + patch.destinationOffset, layout.size);
            }
            CurrentPatchValue(layout.kind, patch, globalSheet, value);
            // Written even for a patch that does not fit the block, because the reader consumes
            // one value per patch regardless.
            stream.WriteData(value, layout.size, layout.alignment);
        }
    }
}

void ReadDisplayListPatchValues(ThreadedStreamBuffer& stream, DisplayListBlock& block)
{
    uint8_t* bytes = block.m_Bytes.data();
    for (const PatchKindLayout& layout : kPatchOrder)
    {
        const uint32_t used = layout.kind == GfxPatchInfo::kTexture ? kTextureBindingUsedBytes : layout.size;
        for (const GfxPatch& patch : block.m_Patches.Get(layout.kind))
        {
            // The value is taken from the stream before the fit is checked. Skipping the read for
            // a patch that does not fit would shift every later value and the commands after them.
            const void* value = stream.GetReadDataPointer(layout.size, layout.alignment);
            if (value != nullptr && PatchFits(patch, layout.size, block.m_Bytes.size()))
            {
                // For a texture this stores 13 bytes and leaves the last 3 of the recorded binding
                // as they were, though the stream moved on by all 16.
                std::memcpy(bytes + patch.destinationOffset, value, used);
            }
        }
    }
}

void ThreadedDisplayList::Call(Prismark::GlobalShaderState& state)
{
    // The pointer form of dynamic_cast yields null for any other kind of device, which makes the
    // check below possible.
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&GetGfxDevice());
    if (client == nullptr)
    {
        ErrorString("A display list can only be played through the threaded device client");
        return;
    }
    client->CallDisplayList(this, state.sheet);
}
