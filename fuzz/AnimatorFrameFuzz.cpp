// An animator in a scene over an avatar, a controller and two clips, each read from arbitrary bytes
// through the binary, byte-swapped or checked read (or the humanoid test avatar in place of the
// avatar's bytes), then 30 frames of the animator manager's four update operations under a clock
// that moves by random delta times, with the script side's calls between them (play by name or
// hash, triggers set and reset by name, speed, state information of random layers, stop playback),
// culling and visibility changes, and the animation module's bone binding with random hashes and
// skin matrices for random bone indices into buffers sized exactly. No call may read or write
// outside the records, the pose or the output buffers, bound bone indices must name skeleton nodes
// or be the missing mark, and nothing may be left bound or listed once the scene is gone.
//
// Input: see fuzz/AnimatorFrameInput.h.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/AnimationBinding.h"
#include "Runtime/Renderers/Mesh/SharedMeshData.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/AnimatorFrameInput.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace AnimatorFrameInput;

void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

uint32_t Word(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t Half(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// A small generator for the hashes and indices of one call.
uint32_t Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

double g_Seconds = 0.0;

double VirtualSeconds(void*)
{
    return g_Seconds;
}

TimeManager* g_Time = nullptr;
Avatar* g_TestHuman = nullptr;
KinovoAnimation g_Module;

// Reads one record of class T from the section, as the mode's bits 0-1 choose.
template <class T>
T* ReadRecord(uint8_t mode, const char* className, const uint8_t* bytes, size_t length)
{
    T* object = NewFuzzRecordObject<T>(kMemBaseObject);
    Require(object != nullptr);
    FuzzRecordStream stream(bytes, length);
    ReadFuzzRecordEitherOrder(*object, mode, FuzzRecordTree<T>(), className, stream);
    object->CheckConsistency();
    return object;
}

uint32_t NameOrWordHash(uint8_t argument, uint32_t word)
{
    return (argument & 0x40) != 0 ? Animator::StringToHash(kNames[word % kNameCount]) : word;
}

// Bone hashes: mostly the ids of the avatar skeleton's nodes (a skinned mesh names its bones so),
// some the humanoid test rig's, some any word.
void BindBones(Animator& animator, uint8_t argument, uint32_t word)
{
    const size_t count = argument % 48;
    const AvatarConstant* avatar = animator.GetRecords().m_AvatarConstant;
    const kinovo::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const uint32_t nodes = skeleton != nullptr ? skeleton->m_Count : 0;
    uint32_t state = word;
    std::unique_ptr<uint32_t[]> hashes(new uint32_t[count == 0 ? 1 : count]);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t r = Next(state);
        if ((r & 15) != 0 && nodes > 0)
        {
            hashes[i] = skeleton->m_ID[(r >> 4) % nodes];
        }
        else
        {
            hashes[i] = (r & 1) != 0 ? kRigFirstNodeID + (r >> 4) % 80 : r;
        }
    }
    std::unique_ptr<uint16_t[]> indices(new uint16_t[count == 0 ? 1 : count]);
    for (size_t i = 0; i < count; ++i)
    {
        indices[i] = 0xABCD;
    }
    const bool all = g_Module.BindSkeletonBones(animator, hashes.get(), int32_t(count), indices.get());
    // Binding may have bound the animator and so made its avatar constant.
    avatar = animator.GetRecords().m_AvatarConstant;
    skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr || skeleton->m_Count >= 0xABCD)
    {
        Require(!all || count == 0 || skeleton != nullptr);
        return;
    }
    // Found nodes up to the first missing one, which is marked; nothing after it is written.
    size_t i = 0;
    while (i < count && indices[i] < skeleton->m_Count)
    {
        ++i;
    }
    Require(count == 0 || all == (i == count));
    if (i < count && indices[i] == 0xFFFF)
    {
        ++i;
    }
    for (; i < count; ++i)
    {
        Require(indices[i] == 0xABCD);
    }
}

// Indices mostly inside the pose, some past it; the buffers hold exactly the bone count.
void SkinMatrices(Animator& animator, uint8_t argument, uint32_t word, uint16_t half)
{
    const AvatarConstant* avatar = animator.GetRecords().m_AvatarConstant;
    const kinovo::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const uint32_t nodes = skeleton != nullptr ? skeleton->m_Count : 0;
    const size_t count = argument % 40;
    uint32_t state = word;
    std::vector<uint16_t> indices(count);
    for (uint16_t& index : indices)
    {
        const uint32_t r = Next(state);
        index = (r & 7) != 0 ? uint16_t((r >> 3) % (nodes + 2)) : uint16_t(r);
    }
    std::vector<Matrix4x4f> out(count);
    SharedMeshData* mesh = nullptr;
    if ((argument & 0x80) != 0)
    {
        mesh = SharedMeshData::Create(kMemBaseObject);
        // A bind-pose list that may fall one short of the bones.
        const size_t poses = (word & 1) != 0 && count > 0 ? count - 1 : count;
        mesh->m_BindPose.resize_uninitialized(poses);
        for (size_t i = 0; i < poses; ++i)
        {
            mesh->m_BindPose[i].SetIdentity();
            mesh->m_BindPose[i].Get(0, 3) = float(i);
        }
    }
    SkinMatrixRequest request;
    request.animator = &animator;
    request.skeletonIndices = indices.empty() ? nullptr : indices.data();
    request.rootSkeletonIndex = (half & 0x8000) != 0 ? uint16_t(half & 0x7FFF) : uint16_t(half % (nodes + 1));
    request.boneCount = int32_t(count);
    request.sharedMeshData = mesh;
    request.outputMatrices = out.empty() ? nullptr : out.data();
    g_Module.SkinMatrixCallback(request);
    if (mesh != nullptr)
    {
        mesh->Release();
    }
}

void Call(Animator& animator, const uint8_t* call, uint8_t mode)
{
    const uint8_t argument = call[1];
    const uint32_t word = Word(call + 2);
    const uint16_t half = Half(call + 6);
    const int32_t layer = (argument & 0x80) != 0 ? -1 : int32_t(argument % 8) - 1;
    AnimatorStateInfo info;
    switch (call[0] % kCallKindCount)
    {
        case kCallPlay:
        {
            const float time =
                half == 0xFFFF ? -std::numeric_limits<float>::infinity() : float(int16_t(half)) / 4096.0f;
            animator.GotoState(layer, NameOrWordHash(argument, word), time, 0.0f, 0.0f);
            break;
        }
        case kCallSetTrigger:
            animator.SetTrigger(NameOrWordHash(argument, word));
            break;
        case kCallResetTrigger:
            animator.ResetTrigger(NameOrWordHash(argument, word));
            break;
        case kCallSpeed:
        {
            float speed = float(int16_t(half)) / 4096.0f;
            if ((mode & kModeRawSpeedBits) != 0)
            {
                std::memcpy(&speed, &word, sizeof(speed));
            }
            animator.SetSpeed(speed);
            break;
        }
        case kCallStateInfo:
            if (animator.GetAnimatorStateInfo(int32_t(int8_t(argument)), int32_t(half % 4), info))
            {
                AnimatorStateInfo found;
                animator.FindStateInfo(int32_t(int8_t(argument)), uint32_t(info.m_FullPath), found);
            }
            animator.GetRecordedStateInfo(int32_t(int8_t(argument)), info);
            break;
        case kCallStopPlayback:
            // The script call has nothing to stop; the controller query stands in for the rest.
            animator.GetController();
            break;
        case kCallBindBones:
            BindBones(animator, argument, word);
            break;
        case kCallSkinMatrices:
            SkinMatrices(animator, argument, word, half);
            break;
        case kCallRebind:
            if ((argument & 1) != 0)
            {
                animator.Unbind();
            }
            else
            {
                animator.EnsureBound();
            }
            Require(g_Module.GetAnimatorFence(animator) != nullptr);
            break;
        default:
            if ((mode & kModeNoCullingChange) == 0)
            {
                animator.SetCullingMode(int32_t(argument % 3));
                animator.CollectRenderers();
            }
            animator.SetApplyRootMotion((argument & 4) != 0);
            animator.SetSpeed(animator.GetSpeed());
            break;
    }
}

// `passes` false runs the frame's clock without the manager's passes.
void Frame(Animator& animator, uint8_t frame, bool passes)
{
    if ((frame & kFrameToggleVisible) != 0)
    {
        animator.SetVisible(!animator.IsVisible());
    }
    g_Seconds += double(frame & kFrameDeltaMask) / 256.0;
    g_Time->SetTimeScale((frame & kFrameStopTime) != 0 ? 0.0f : 1.0f);
    g_Time->UpdateTime();
    int32_t steps = 0;
    while (g_Time->StepFixedTime() && steps++ < 16)
    {
        if (passes)
        {
            AnimatorManager::UpdateFixedStateMachines();
            AnimatorManager::UpdateFixedEvaluation();
        }
    }
    if (passes)
    {
        AnimatorManager::UpdateStateMachines();
        AnimatorManager::UpdateEvaluation();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Avatar>("Avatar", kMemBaseObject);
    GenerateFuzzRecordTree<AnimatorController>("AnimatorController", kMemBaseObject);
    GenerateFuzzRecordTree<AnimationClip>("AnimationClip", kMemBaseObject);
    GenerateFuzzRecordTree<Animator>("Animator", kMemBaseObject);
    g_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kTimeManagerSlot, g_Time);
    g_Time->SetClock(&VirtualSeconds, nullptr);
    // Fixed steps of 0.05 s: a frame of up to a quarter second runs at most five. At the default
    // 0.02 s an animator updated with physics evaluated the same frame's pose up to twelve times,
    // a third of the run, for no path the fewer steps miss.
    g_Time->SetFixedDeltaTime(0.05f);
    g_TestHuman = NewTestHumanAvatar();
    Require(g_TestHuman != nullptr && g_TestHuman->IsHuman());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const size_t callCount = data[1];
    const uint8_t* frames = data + 2;
    const uint8_t* calls = data + kHeaderSize;
    size_t at = kHeaderSize + callCount * kCallSize;
    if (size < at + 2 * kSectionCount)
    {
        return 0;
    }
    size_t lengths[kSectionCount];
    for (size_t i = 0; i < kSectionCount; ++i)
    {
        lengths[i] = Half(data + at + 2 * i);
    }
    at += 2 * kSectionCount;
    const uint8_t* sections[kSectionCount];
    for (size_t i = 0; i < kSectionCount; ++i)
    {
        if (size - at < lengths[i])
        {
            return 0;
        }
        sections[i] = data + at;
        at += lengths[i];
    }

    g_Seconds = 0.0;
    g_Time->ResetTime(true);
    Avatar* avatar =
        (mode & kModeTestHuman) != 0 ? g_TestHuman : ReadRecord<Avatar>(mode, "Avatar", sections[0], lengths[0]);
    AnimationClip* clips[2] = {ReadRecord<AnimationClip>(mode, "AnimationClip", sections[2], lengths[2]),
                               ReadRecord<AnimationClip>(mode, "AnimationClip", sections[3], lengths[3])};
    for (AnimationClip* clip : clips)
    {
        clip->AfterLoad(0);
    }
    AnimatorController* controller =
        ReadRecord<AnimatorController>(mode, "AnimatorController", sections[1], lengths[1]);
    // The clips the asset names are the two read ones, in turn.
    std::vector<PPtr<AnimationClip>> clipList;
    for (size_t i = 0; i < controller->GetAnimationClips().size(); ++i)
    {
        clipList.push_back(PPtr<AnimationClip>(clips[i % 2]->GetInstanceID()));
    }
    controller->SetAnimationClips(std::move(clipList));
    controller->AfterLoad(0);

    Animator* read = ReadRecord<Animator>(mode, "Animator", data + at, size - at);
    Vorla::GameObject& root = CreateGameObjectWithComponents("Fuzzed", "Transform", "Animator", nullptr);
    Vorla::GameObject& body = CreateGameObjectWithComponents("Body", "Transform", nullptr);
    GetTransformOf(body)->SetParent(GetTransformOf(root), false);
    auto& animator = *static_cast<Animator*>(root.FindComponentDerivedFrom(Animator::kClassID));
    if ((mode & kModeReadReferences) != 0)
    {
        animator.SetAvatarReference(read->GetAvatarReference());
        animator.SetControllerReference(read->GetControllerReference());
    }
    else
    {
        animator.SetAvatarReference(PPtr<Avatar>(avatar->GetInstanceID()));
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
    }
    animator.SetCullingMode(read->GetCullingMode());
    animator.SetUpdateMode((mode & kModeAnimatePhysics) != 0 ? int32_t(Animator::kUpdateAnimatePhysics)
                                                             : read->GetUpdateMode());
    animator.SetApplyRootMotion(read->GetApplyRootMotion());
    animator.SetHasTransformHierarchy((mode & kModeKeepHierarchy) != 0);
    DeleteObjectNow(read);
    animator.AfterLoad(0);

    // The calls spread over the frames, in order.
    size_t next = 0;
    bool binds = true;
    for (size_t frame = 0; frame < kFrameCount; ++frame)
    {
        const size_t until = (frame + 1) * callCount / kFrameCount;
        for (; next < until; ++next)
        {
            Call(animator, calls + next * kCallSize, mode);
        }
        // An animator without a usable controller never binds, whatever the calls do (its game
        // object, avatar and controller stay as they are): every pass of every frame and fixed step
        // built its avatar records again and skipped it, which took most of such an input. Past the
        // first two frames the passes run while it binds, and once it has failed to, no more.
        if (frame >= 2 && binds)
        {
            binds = animator.EnsureBound();
        }
        Frame(animator, frames[frame], frame < 2 || binds);
    }

    const InstanceID animatorID = animator.GetInstanceID();
    DestroyGameObject(root);
    Require(FindLoadedObject(animatorID) == nullptr);
    if (const AnimatorManager* manager = GetAnimatorManager())
    {
        Require(manager->GetNormalList().empty() && manager->GetFixedList().empty());
    }
    DeleteObjectNow(controller);
    DeleteObjectNow(clips[0]);
    DeleteObjectNow(clips[1]);
    if (avatar != g_TestHuman)
    {
        DeleteObjectNow(avatar);
    }
    return 0;
}
