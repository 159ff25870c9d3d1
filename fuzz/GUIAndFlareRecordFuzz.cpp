// The binary, byte-swapped and type-tree-checked reads of the GUITexture, GUILayer, Flare and
// LensFlare records from arbitrary bytes, then one draw of a read element's grid on the recording
// device, or the quads of a read flare's elements.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-3 the record: 0 GUITexture, 2 Flare, 1 LensFlare,
// 3 GUILayer), then the record's bytes. A record the checked read refuses leaves the stored fields as
// they were; whatever borders, inset, layout, image indices and colours were read, the grid and the
// quads stay inside their memory.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
template <class T>
std::vector<uint8_t> Written(T& object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

template <class T>
T* ReadRecord(uint8_t mode, FuzzRecordStream& stream)
{
    T* object = NewFuzzRecordObject<T>(kMemBaseObject);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*object, stream);
            break;
        case 1:
            ReadFuzzSwapped(*object, 0, stream);
            break;
        default:
        {
            const std::vector<uint8_t> before = Written(*object);
            bool corrupt = false;
            {
                FuzzCheckedRead read(FuzzRecordTree<T>(), FuzzCheckedReadFlags(mode), stream);
                object->Transfer_SafeRead(read.Transfer());
                corrupt = read.Transfer().IsCorrupt();
            }
            if (corrupt && Written(*object) != before)
            {
                std::abort();
            }
            break;
        }
    }
    object->CheckConsistency();
    return object;
}

template <class T>
void Release(T* object)
{
    if constexpr (std::is_base_of_v<Vorla::Component, T>)
    {
        if (Vorla::GameObject* owner = object->GetGameObjectPtr())
        {
            const int32_t index = owner->IndexOfComponent(object);
            if (index >= 0)
            {
                owner->RemoveComponentEntry(size_t(index));
            }
        }
    }
    DeleteObjectNow(object);
}
} // namespace

std::unique_ptr<ScopedCurrentTestDevice> g_Device;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<GUITexture>("GUITexture", kMemBaseObject);
    GenerateFuzzRecordTree<GUILayer>("GUILayer", kMemBaseObject);
    GenerateFuzzRecordTree<Flare>("Flare", kMemBaseObject);
    GenerateFuzzRecordTree<LensFlare>("LensFlare", kMemBaseObject);
    g_Device = std::make_unique<ScopedCurrentTestDevice>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    switch ((mode >> 2) & 3)
    {
        case 3:
            Release(ReadRecord<GUILayer>(mode, stream));
            return 0;
        case 1:
            Release(ReadRecord<LensFlare>(mode, stream));
            return 0;
        case 2:
        {
            Flare* flare = ReadRecord<Flare>(mode, stream);
            FlareRecord record;
            record.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
            std::vector<uint8_t> quads(flare->GetElements().size() * 4 * 24);
            flare->WriteElementVertices(quads.data(), Vector3f(1.0f, 2.0f, 10.0f), record, 1.0f);
            Release(flare);
            return 0;
        }
        default:
            break;
    }
    GUITexture* element = ReadRecord<GUITexture>(mode, stream);
    const Rectf cameraRect(0.0f, 0.0f, 64.0f, 64.0f);
    element->DrawSlicedTexture(element->GetScreenRect(cameraRect));
    element->RenderGUIElement(cameraRect);
    Release(element);
    return 0;
}
