// The animator component from arbitrary bytes through the binary, byte-swapped and checked reads
// (the checked read also against the tree of class version 2), then its stored settings on an
// animator in a scene, given a test avatar and a test controller or references that resolve to
// nothing, bound, driven with random state requests and trigger ids, updated for frames of random
// delta times, queried and unbound. Nothing
// may be left bound or tracked after the unbind, and no call may read outside the records.
//
// Input: a mode byte (bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked in the other byte order;
// bit 2 with the checked reads: the tree declares class version 2; bit 3: the test avatar; bit 4:
// the test controller), a count byte of calls, then per call nine bytes (kind, layer, a 32-bit id,
// a 16-bit time), then the animator's bytes.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "fuzz/FuzzRecordStream.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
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

TypeTree g_VersionTwoTree;
Avatar* g_Avatar = nullptr;
AnimatorController* g_Controller = nullptr;
// The animator of the scene and its game object, made once.
Vorla::GameObject* g_GameObject = nullptr;

AnimatorController* MakeController()
{
    using Description = ControllerDescription;
    AnimatorControllerDescription d;
    d.controller.parameters = {{"Speed", kValueTypeFloat}, {"Jump", kValueTypeTrigger}, {"On", kValueTypeBool}};
    Description::StateMachine base;
    base.name = "Base";
    base.motionSetCount = 2;
    base.states.resize(3);
    base.states[0].name = "Idle";
    base.states[1].name = "Walk";
    base.states[2].name = "Run";
    Description::StateMachine upper;
    upper.name = "Upper";
    upper.states.resize(1);
    upper.states[0].name = "Wave";
    d.controller.stateMachines = {base, upper};
    d.controller.layers.resize(4);
    d.controller.layers[1].motionSet = 1;
    d.controller.layers[2].stateMachine = 1;
    d.controller.layers[3].stateMachine = kLayerWithoutStateMachine;
    auto* controller =
        static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
    std::string error;
    Require(BuildAnimatorController(d, *controller, &error));
    controller->AfterLoad(0);
    return controller;
}

uint32_t Word(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Animator>("Animator", kMemBaseObject);
    g_VersionTwoTree = FuzzRecordTree<Animator>();
    g_VersionTwoTree.GetNode(0).version = 2;
    g_Avatar = static_cast<Avatar*>(CreateObjectByClassID(Avatar::kClassID, 0, kMemBaseObject));
    g_Controller = MakeController();
    g_GameObject = &CreateGameObjectWithComponents("Fuzzed", "Transform", "Animator", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const size_t callCount = data[1];
    constexpr size_t kCallSize = 9;
    if (size < 2 + callCount * kCallSize)
    {
        return 0;
    }
    const uint8_t* calls = data + 2;
    const size_t recordStart = 2 + callCount * kCallSize;

    // The reads, on an animator of its own: they may name any game object.
    Animator* read = NewFuzzRecordObject<Animator>(kMemBaseObject);
    Require(read != nullptr);
    FuzzRecordStream stream(data + recordStart, size - recordStart);
    if ((mode & 3) >= 2 && (mode & 4) != 0)
    {
        FuzzCheckedRead checked(g_VersionTwoTree, FuzzCheckedReadFlags(mode), stream);
        read->Transfer_SafeRead(checked.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*read, mode, FuzzRecordTree<Animator>(), "Animator", stream);
    }

    auto& animator = *static_cast<Animator*>(g_GameObject->FindComponentDerivedFrom(Animator::kClassID));
    // A reference the test objects do not take resolves to whatever the read gave, most likely nothing.
    animator.SetAvatarReference((mode & 8) != 0 ? PPtr<Avatar>(g_Avatar->GetInstanceID()) : read->GetAvatarReference());
    animator.SetControllerReference((mode & 16) != 0 ? PPtr<RuntimeAnimatorController>(g_Controller->GetInstanceID())
                                                     : read->GetControllerReference());
    animator.SetCullingMode(read->GetCullingMode());
    animator.SetUpdateMode(read->GetUpdateMode());
    animator.SetApplyRootMotion(read->GetApplyRootMotion());
    animator.SetHasTransformHierarchy(read->GetHasTransformHierarchy());
    DeleteObjectNow(read);

    animator.AfterLoad(0);
    for (size_t i = 0; i < callCount; ++i)
    {
        const uint8_t* call = calls + i * kCallSize;
        const int32_t layer = int32_t(int8_t(call[1]));
        const uint32_t id = Word(call + 2);
        uint16_t timeBits = 0;
        std::memcpy(&timeBits, call + 6, sizeof(timeBits));
        const float time = call[8] == 0xFF ? -std::numeric_limits<float>::infinity() : float(timeBits) / 1024.0f;
        AnimatorStateInfo info;
        switch (call[0] % 7)
        {
            case 6:
            {
                // A frame of the update with a delta time of up to 64 seconds, either sign.
                Animator* one[] = {&animator};
                const float delta = (call[8] & 1) != 0 ? -time : time;
                Animator::UpdateAnimators(one, 1, (call[8] & 2) == 0, (call[8] & 4) == 0, delta, time);
                break;
            }
            case 0:
                animator.GotoState(layer, id, time, 0.0f, 0.0f);
                break;
            case 1:
                animator.SetTriggerValue(id, (call[8] & 1) != 0);
                break;
            case 2:
                animator.GetAnimatorStateInfo(layer, int32_t(call[8] % 4), info);
                break;
            case 3:
                animator.FindStateInfo(layer, id, info);
                break;
            case 4:
                animator.Unbind();
                break;
            default:
                animator.EnsureBound();
                break;
        }
    }
    animator.Unbind();
    Require(!animator.IsBound());
    Require(animator.GetRecords().m_AvatarMemory == nullptr);
    Require(animator.GetBehaviourInstances().empty());
    return 0;
}
