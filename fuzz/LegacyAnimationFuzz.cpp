// The legacy Animation component from arbitrary bytes through the binary, byte-swapped and checked
// reads, its clip references resolved to a few fixed clips (looping, ping-pong, play-once with
// events, zero-length, not legacy, missing), then its states built, the default clip played and ten
// updates with time steps from the input. No state's time or weight may become NaN, and every
// event fired must be one of its clip's.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 checked, 3 checked in the other byte
// order), ten step bytes (each byte / 32 - 2 seconds, so steps run backwards too), then the
// component's bytes.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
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

std::vector<AnimationClip*> g_Clips;

AnimationClip* MakeClip(const char* name, float start, float stop, int32_t wrapMode, bool legacy,
                        std::vector<float> events)
{
    AnimationClip* clip = NewFuzzRecordObject<AnimationClip>(kMemBaseObject);
    clip->SetName(name);
    clip->SetLegacy(legacy);
    clip->SetWrapMode(wrapMode);
    FloatCurve curve;
    curve.attribute = "value";
    curve.curve.InsertKey(Keyframe(start, 0.0f));
    curve.curve.InsertKey(Keyframe(stop, 1.0f));
    clip->GetFloatCurves().push_back(curve);
    for (float time : events)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = "Step";
        clip->GetEvents().push_back(event);
    }
    clip->AfterLoad(0);
    return clip;
}

bool CheckEvent(const AnimationEvent& event, Vorla::Component&, AnimationState& state)
{
    const AnimationClip* clip = state.GetClip();
    Require(clip != nullptr);
    const AnimationClip::List<AnimationEvent>& events = clip->GetEvents();
    Require(&event >= events.data() && &event < events.data() + events.size());
    return true;
}

// Any stored id names one of the fixed clips, or none.
PPtr<AnimationClip> Resolve(PPtr<AnimationClip> reference)
{
    const uint32_t pick = uint32_t(reference.GetInstanceID()) % uint32_t(g_Clips.size() + 1);
    return PPtr<AnimationClip>(pick < g_Clips.size() ? g_Clips[pick]->GetInstanceID() : 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Animation>("Animation", kMemBaseObject);
    InstallLegacyClipHook();
    SetLegacyEventFirer(&CheckEvent);
    g_Clips = {
        MakeClip("loop", 0.0f, 1.0f, LegacyWrapMode::Loop, true, {0.0f, 0.5f, 1.0f}),
        MakeClip("pingpong", 0.5f, 2.0f, LegacyWrapMode::PingPong, true, {0.5f, 1.0f, 2.0f}),
        MakeClip("once", 0.0f, 0.75f, LegacyWrapMode::Once, true, {0.25f}),
        MakeClip("flat", 1.0f, 1.0f, 0, true, {1.0f}),
        MakeClip("generic", 0.0f, 1.0f, 0, false, {}),
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kSteps = 10;
    if (size < 1 + kSteps)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const uint8_t* steps = data + 1;
    FuzzRecordStream stream(data + 1 + kSteps, size - 1 - kSteps);
    Animation* animation = NewFuzzRecordObject<Animation>(kMemBaseObject);
    Require(animation != nullptr);
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(FuzzRecordTree<Animation>(), FuzzCheckedReadFlags(mode), stream);
        read.Transfer().TransferRoot(*animation, "Animation");
    }
    else if ((mode & 3) == 1)
    {
        ReadFuzzSwapped(*animation, 0, stream);
    }
    else
    {
        ReadFuzzBinary(*animation, stream);
    }
    Require(animation->GetCullingType() != 2 && animation->GetCullingType() != 3);
    std::vector<PPtr<AnimationClip>> clips = animation->GetClips();
    for (PPtr<AnimationClip>& clip : clips)
    {
        clip = Resolve(clip);
    }
    animation->SetClips(clips);
    animation->SetClip(Resolve(animation->GetClip()));
    animation->BuildAnimationStates();
    animation->PlayDefaultClip(Animation::kStopAll);
    if (!animation->GetStates().empty())
    {
        // Some company for the default clip: a queued play and a cross-fade on another layer.
        AnimationState& last = *animation->GetStates().back();
        last.SetLayer(steps[0] & 1);
        animation->QueueCrossFade(last, steps[1] & 1, steps[2] & 4, float(steps[3]) / 64.0f);
        animation->CrossFade(*animation->GetStates()[0], steps[4] & 4, (steps[5] & 1) != 0, float(steps[6]) / 128.0f);
        if ((steps[7] & 1) != 0)
        {
            animation->AddSynchronizedLayer(0);
        }
    }
    double now = 0.0;
    for (size_t i = 0; i < kSteps; ++i)
    {
        now += steps[i] / 32.0 - 2.0;
        animation->UpdateAnimation(now);
        for (const AnimationState* state : animation->GetStates())
        {
            Require(!std::isnan(state->GetTime()) && !std::isnan(state->GetWrappedTime()));
            Require(!std::isnan(state->GetWeight()));
        }
    }
    DeleteObjectNow(animation);
    return 0;
}
