// The binary and swapped reads of the object-model records (game object, transform, rect
// transform) from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: the record; bit 2: swapped byte order; bit 3: file references;
// bit 4: the cloning flag; bit 5: a resource image is pending; bits 6-7: block size), then, with
// a resource image, its length byte and its bytes, then the record's bytes, each stream block in
// its own allocation so that a read past any block shows. References resolve against a small live
// scene: a file reference (m_FileID, m_PathID) names the instance id m_FileID.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/SerializedReference.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
class DirectTranslator final : public SerializedReferenceTranslator
{
public:
    void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = instanceID;
        pathID = 0;
    }

    int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t) override { return fileID; }
};

DirectTranslator g_Translator;

void IgnoreReport(const char*, int32_t, void*) {}

template <class T>
T* Make(int32_t classID)
{
    return static_cast<T*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
}

// A root with a transform, a child and a rect transform, so that stored references can hit live
// objects of every kind the records name.
void BuildScene()
{
    auto* root = Make<Vorla::GameObject>(Vorla::GameObject::kClassID);
    auto* rootTransform = Make<Transform>(Transform::kClassID);
    root->AttachComponent(*rootTransform);
    auto* child = Make<Vorla::GameObject>(Vorla::GameObject::kClassID);
    auto* childTransform = Make<UI::RectTransform>(UI::RectTransform::kClassID);
    child->AttachComponent(*childTransform);
    childTransform->SetParent(rootTransform, false);
}

// Drops what a read linked into the object, then deletes it.
void Discard(Object& object)
{
    if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(&object))
    {
        gameObject->GetComponentEntriesInternal().clear();
    }
    if (auto* component = dynamic_cast<Vorla::Component*>(&object))
    {
        component->SetGameObjectInternal(nullptr);
    }
    if (auto* transform = dynamic_cast<Transform*>(&object))
    {
        transform->GetChildrenInternal().clear();
        transform->SetLoadedStateInternal(transform->GetLocalRotation(), transform->GetLocalPosition(),
                                          transform->GetLocalScale(), nullptr);
    }
    DeleteObjectNow(&object);
}

template <class TransferT>
void ReadRecord(Object& object, uint32_t flags, CacheReaderBase& cacher, uint64_t length, ResourceImage* image)
{
    TransferT transfer(flags, kMemTempAlloc);
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(cacher, 0, length);
    if (image != nullptr)
    {
        reader.SetResourceImage(kResourceImageDefault, image);
        reader.SetActiveResourceImage(kResourceImageDefault);
    }
    if constexpr (std::is_same_v<TransferT, BinaryReadTransfer>)
    {
        object.Transfer_BinaryRead(transfer);
    }
    else
    {
        object.Transfer_SwappedRead(transfer);
    }
    reader.End();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    StartEngineClasses();
    SetSerializedReferenceTranslator(&g_Translator);
    SetSerializeReportObserver(&IgnoreReport, nullptr);
    BuildScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    uint8_t mode = data[0];
    size_t offset = 1;

    std::unique_ptr<ResourceImage> image;
    if ((mode & 0x20) != 0 && offset < size)
    {
        size_t stated = data[offset];
        ++offset;
        size_t imageSize = std::min(stated, size - offset);
        image = std::make_unique<ResourceImage>("fuzz.res", imageSize);
        if (imageSize != 0)
        {
            std::memcpy(image->GetData(), data + offset, imageSize);
        }
        offset += imageSize;
    }

    // At least the widest value (8 bytes), which the reader takes whole from one block.
    const size_t blockSize = size_t(8) << ((mode >> 6) & 3);
    const size_t length = size - offset;
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<uint8_t*> blocks;
    for (size_t start = 0; start < length || blocks.empty(); start += blockSize)
    {
        storage.push_back(std::make_unique<uint8_t[]>(blockSize));
        size_t piece = start < length ? std::min(blockSize, length - start) : 0;
        if (piece != 0)
        {
            std::memcpy(storage.back().get(), data + offset + start, piece);
        }
        blocks.push_back(storage.back().get());
    }
    MemoryCacherReadBlocks cacher(blocks.data(), static_cast<int32_t>(length), blockSize);

    static const int32_t kClasses[] = {Vorla::GameObject::kClassID, Transform::kClassID, UI::RectTransform::kClassID,
                                       Vorla::GameObject::kClassID};
    Object* object = CreateObjectByClassID(kClasses[mode & 3], 0, kMemBaseObject);
    if (object == nullptr)
    {
        return 0;
    }
    uint32_t flags =
        ((mode & 0x08) != 0 ? kReadWriteFromSerializedFile : 0u) | ((mode & 0x10) != 0 ? kSkipComponentGameObject : 0u);
    if ((mode & 0x04) != 0)
    {
        ReadRecord<SwappedReadTransfer>(*object, flags, cacher, length, image.get());
    }
    else
    {
        ReadRecord<BinaryReadTransfer>(*object, flags, cacher, length, image.get());
    }
    Discard(*object);
    return 0;
}
