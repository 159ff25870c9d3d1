// The override controller from arbitrary bytes through the binary and byte-swapped reads (also
// with a pending resource image holding the second half of the input) and the checked read, then
// both clip lists against a test base controller of three clips. The pairs it keeps are its own
// copies, whatever the image held.
//
// Input: one mode byte, then the data. Bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked in the
// other byte order. Bit 2 (binary and swapped reads): a resource image is pending. Bit 3: the base
// is the test controller rather than what the bytes name.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

AnimatorController* g_Base = nullptr;
std::vector<AnimationClip*> g_Clips;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<AnimatorOverrideController>("AnimatorOverrideController", kMemBaseObject);
    std::vector<PPtr<AnimationClip>> clips;
    for (int i = 0; i < 3; ++i)
    {
        g_Clips.push_back(
            static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject)));
        clips.push_back(PPtr<AnimationClip>(g_Clips.back()->GetInstanceID()));
    }
    g_Base = static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
    g_Base->SetAnimationClips(std::move(clips));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    const bool pending = (mode & 4) != 0 && (mode & 2) == 0;
    const size_t streamSize = pending ? size / 2 : size;
    ResourceImage image("override.resS", pending ? size - streamSize : 0);
    if (pending && image.GetSize() != 0)
    {
        std::memcpy(image.GetData(), data + streamSize, image.GetSize());
    }
    FuzzRecordStream stream(data, streamSize);
    auto* controller = NewFuzzRecordObject<AnimatorOverrideController>(kMemBaseObject);
    Require(controller != nullptr);
    const auto prepare = [&](CachedReader& reader)
    {
        reader.InitRead(stream.Cacher(), 0, stream.Length());
        if (pending)
        {
            reader.SetResourceImage(kResourceImageStreamed, &image);
            reader.SetActiveResourceImage(kResourceImageStreamed);
        }
    };
    switch (mode & 3)
    {
        case 0:
        {
            BinaryReadTransfer transfer(0, kMemTempAlloc);
            prepare(transfer.GetCachedReader());
            controller->Transfer_BinaryRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        case 1:
        {
            SwappedReadTransfer transfer(kSwapEndianess, kMemTempAlloc);
            prepare(transfer.GetCachedReader());
            controller->Transfer_SwappedRead(transfer);
            transfer.GetCachedReader().End();
            break;
        }
        default:
        {
            FuzzCheckedRead read(FuzzRecordTree<AnimatorOverrideController>(), FuzzCheckedReadFlags(mode), stream);
            controller->Transfer_SafeRead(read.Transfer());
            break;
        }
    }
    // The pairs live in the controller's own storage, never in the image or the input.
    const std::vector<AnimationClipOverride>& pairs = controller->GetClips();
    if (!pairs.empty())
    {
        const uint8_t* first = reinterpret_cast<const uint8_t*>(pairs.data());
        const uint8_t* imageBytes = static_cast<const uint8_t*>(image.GetData());
        Require(image.GetSize() == 0 || first + pairs.size() * sizeof(AnimationClipOverride) <= imageBytes ||
                first >= imageBytes + image.GetSize());
    }
    if ((mode & 8) != 0)
    {
        controller->SetController(PPtr<RuntimeAnimatorController>(g_Base->GetInstanceID()));
    }
    const std::vector<PPtr<AnimationClip>> effective = controller->GetAnimationClips();
    const std::vector<PPtr<AnimationClip>> copy = controller->GetAnimationClipsCopy();
    Require(effective.size() == copy.size());
    if ((mode & 8) != 0)
    {
        Require(effective.size() == g_Clips.size());
    }
    DeleteObjectNow(controller);
    return 0;
}
