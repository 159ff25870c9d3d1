// Network animation-state records of arbitrary bytes, with a count and a buffer size taken from the
// input, applied to and read from a legacy Animation component with three states. The buffer is a
// heap copy of exactly the given size, so the sanitizer sees any access past it; no state may take
// a time or weight that is not finite, and a read may write nothing past the records that fit.
//
// Input: the count (int8), the buffer size (uint8), then the record bytes.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "fuzz/FuzzRecordStream.h"

#include <algorithm>
#include <cmath>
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

Animation* g_Animation = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    std::vector<PPtr<AnimationClip>> clips;
    for (int32_t mode : {LegacyWrapMode::Loop, LegacyWrapMode::Once, LegacyWrapMode::PingPong})
    {
        AnimationClip* clip = NewFuzzRecordObject<AnimationClip>(kMemBaseObject);
        clip->SetName("clip");
        clip->SetLegacy(true);
        clip->SetWrapMode(mode);
        FloatCurve curve;
        curve.curve.InsertKey(Keyframe(0.0f, 0.0f));
        curve.curve.InsertKey(Keyframe(1.5f, 1.0f));
        clip->GetFloatCurves().push_back(curve);
        clip->AfterLoad(0);
        clips.emplace_back(clip->GetInstanceID());
    }
    g_Animation = NewFuzzRecordObject<Animation>(kMemBaseObject);
    g_Animation->SetClips(clips);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    Require(provider != nullptr);
    const int32_t count = int8_t(data[0]);
    const size_t byteSize = std::min<size_t>(data[1], size - 2);
    std::vector<uint8_t> buffer(data + 2, data + 2 + byteSize);
    Require(provider->GetNetworkAnimationStateCount(*g_Animation) == 3);
    provider->SetNetworkAnimationState(*g_Animation, buffer.data(), count, buffer.size());
    double now = 0.0;
    for (int step = 0; step < 3; ++step)
    {
        now += 0.25;
        g_Animation->UpdateAnimation(now);
    }
    for (const AnimationState* state : g_Animation->GetStates())
    {
        Require(std::isfinite(state->GetTime()) && std::isfinite(state->GetWeight()));
    }
    std::vector<uint8_t> written(byteSize + 12, 0x5A);
    provider->GetNetworkAnimationState(*g_Animation, written.data(), count, byteSize);
    const size_t whole = count <= 0 ? 0 : std::min<size_t>({size_t(count), 3, byteSize / 12});
    for (size_t i = whole * 12; i < written.size(); ++i)
    {
        Require(written[i] == 0x5A);
    }
    return 0;
}
