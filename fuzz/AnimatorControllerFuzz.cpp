// The animator controller asset from arbitrary bytes through the binary, byte-swapped and checked
// reads (the checked read also against the tree of class version 4), then after-load over test
// clips and clean-up. A constant the asset keeps must pass validation with its clip count and lie
// in its blocks, whose total may not pass a bound of the input.
//
// Input: one mode byte, then the asset's bytes. Bits 0-1: 0 binary, 1 swapped, 2 checked, 3
// checked in the other byte order. Bit 2 (checked reads): the tree declares class version 4.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/ControllerConstantValidation.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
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

TypeTree g_VersionFourTree;
std::vector<AnimationClip*> g_Clips;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<AnimatorController>("AnimatorController", kMemBaseObject);
    g_VersionFourTree = FuzzRecordTree<AnimatorController>();
    g_VersionFourTree.GetNode(0).version = 4;
    for (int i = 0; i < 3; ++i)
    {
        g_Clips.push_back(
            static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject)));
    }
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
    AnimatorController* controller = NewFuzzRecordObject<AnimatorController>(kMemBaseObject);
    Require(controller != nullptr);
    if ((mode & 3) >= 2 && (mode & 4) != 0)
    {
        FuzzCheckedRead read(g_VersionFourTree, FuzzCheckedReadFlags(mode), stream);
        controller->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*controller, mode, FuzzRecordTree<AnimatorController>(), "AnimatorController",
                                  stream);
    }
    const uint32_t clipCount = uint32_t(controller->GetAnimationClips().size());
    if (const ControllerConstant* constant = controller->GetControllerConstant())
    {
        Require(controller->GetAllocator().Contains(constant, sizeof(ControllerConstant)));
        Require(ValidateControllerConstant(*constant, clipCount) == ControllerConstantRule::kValid);
    }
    // The clips the asset names become test clips, so after-load binds over real ones.
    std::vector<PPtr<AnimationClip>> clips;
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        clips.push_back(PPtr<AnimationClip>(g_Clips[i % g_Clips.size()]->GetInstanceID()));
    }
    controller->SetAnimationClips(std::move(clips));
    controller->AfterLoad(0);
    Require(controller->GetControllerConstant() != nullptr || controller->GetBindingSet() == nullptr);
    volatile size_t text = controller->StringFromID(uint32_t(size)).size();
    (void)text;
    // The first block is at most four times the bytes left; records and arrays add their stored
    // bytes a few times over, each big one in a block of its own.
    const kinovo::memory::ChainedAllocator& blocks = controller->GetAllocator();
    size_t total = 0;
    for (size_t i = 0; i < blocks.GetBlockCount(); ++i)
    {
        total += blocks.GetBlockCapacity(i);
    }
    Require(total <= 64 * (AnimatorController::kBlockSize + 64) + 64 * size);
    DeleteObjectNow(controller);
    return 0;
}
