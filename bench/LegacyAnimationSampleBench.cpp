// The sampling of legacy Animation components: 200 components, each over a 20-transform hierarchy,
// with 8 enabled states whose clips animate 60 properties (15 rotations, 15 positions, 15 scales
// and 15 game-object activity curves on the same bones), advanced once per iteration. The masked
// blend path against the general one, forced by the test hook, on the same components.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kComponents = 200;
// Counts the root, so there are kBones - 1 named children.
constexpr int kBones = 20;
constexpr int kStates = 8;
constexpr int kCurvesPerKind = 15;

// Builds one looping clip whose curve values depend on the variant, so that blended states pull
// the same bones to different values.
AnimationClip* MakeClip(int variant)
{
    auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    clip->SetName(("clip" + std::to_string(variant)).c_str());
    clip->SetLegacy(true);
    clip->SetWrapMode(LegacyWrapMode::Loop);
    for (int c = 0; c < kCurvesPerKind; ++c)
    {
        // With 15 curves and 19 children the modulo never wraps: b0 to b14 are animated and b15 to
        // b18 are left alone.
        const std::string path = "b" + std::to_string(c % (kBones - 1));
        QuaternionCurve rotation;
        Vector3Curve position;
        Vector3Curve scale;
        FloatCurve active;
        rotation.path = path.c_str();
        position.path = path.c_str();
        scale.path = path.c_str();
        active.path = path.c_str();
        active.classID = 1;
        active.attribute = "m_IsActive";
        for (int k = 0; k < 8; ++k)
        {
            // Eight keys spaced evenly from 0 to 1 s, both ends included.
            const float t = float(k) / 7.0f;
            const float a = 0.3f * float(variant + 1) * t + 0.01f * float(c);
            // Sine and cosine of the same angle keep the key a unit quaternion, a turn of 2a about
            // y.
            rotation.curve.InsertKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0.0f, std::sin(a), 0.0f, std::cos(a))));
            position.curve.InsertKey(KeyframeTpl<Vector3f>(t, Vector3f(a, 2.0f * a, float(variant))));
            scale.curve.InsertKey(KeyframeTpl<Vector3f>(t, Vector3f(1.0f + a, 1.0f, 1.0f)));
            // Constant at 1, so the activity curve is sampled and blended without ever asking for
            // a bone to be switched off.
            active.curve.InsertKey(Keyframe(t, 1.0f));
        }
        clip->GetRotationCurves().push_back(rotation);
        clip->GetPositionCurves().push_back(position);
        clip->GetScaleCurves().push_back(scale);
        clip->GetFloatCurves().push_back(active);
    }
    clip->AfterLoad(0);
    return clip;
}

// Built on the first call and then shared by both benchmarks, so the two paths run on the same
// objects. Engine start-up sits in the initialiser because it must come before the first object is
// created, and the static makes it run once.
std::vector<Animation*>& Components()
{
    static std::vector<Animation*> components = []
    {
        RunInitCallbacks();
        StartEngineClasses();
        Animation::SetSampleFunction(nullptr);
        SetLegacyEventFirer(nullptr);
        std::vector<PPtr<AnimationClip>> clips;
        for (int s = 0; s < kStates; ++s)
        {
            // The clips are made once and referred to by instance ID, so all 200 components share
            // the same eight.
            clips.emplace_back(MakeClip(s)->GetInstanceID());
        }
        std::vector<Animation*> made;
        for (int i = 0; i < kComponents; ++i)
        {
            Vorla::GameObject& root = CreateGameObjectWithComponents("root", "Transform", "Animation", nullptr);
            for (int b = 0; b < kBones - 1; ++b)
            {
                Vorla::GameObject& bone =
                    CreateGameObjectWithComponents(("b" + std::to_string(b)).c_str(), "Transform", nullptr);
                // Every bone hangs directly under the root, which is why a curve path is just the
                // bone's name.
                GetTransformOf(bone)->SetParent(GetTransformOf(root));
            }
            Animation* animation = nullptr;
            for (size_t c = 0; c < root.GetComponentCount() && animation == nullptr; ++c)
            {
                animation = dynamic_cast<Animation*>(root.GetComponentAtIndex(c));
            }
            animation->SetClips(clips);
            // The states come from the clips set above, so this has to precede the loop that
            // configures them.
            animation->BuildAnimationStates();
            for (size_t s = 0; s < animation->GetStates().size(); ++s)
            {
                AnimationState& state = *animation->GetStates()[s];
                state.SetEnabled(true);
                // Weights run from 0.1 to 0.8 over the eight states.
                state.SetWeightImmediate(0.1f + 0.1f * float(s), false);
                // Integer division puts states 0-2 in layer 0, 3-5 in layer 1 and 6-7 in layer 2,
                // so the sampling has to blend both within and across layers.
                state.SetLayer(int32_t(s / 3));
            }
            made.push_back(animation);
        }
        return made;
    }();
    return components;
}

// The path switch is static and affects every component, so it is set before the first update and
// put back to false at the end. The components outlive the call and carry their state into the
// next run.
void Run(benchmark::State& state, bool general)
{
    std::vector<Animation*>& components = Components();
    Animation::SetForceGeneralBlendPath(general);
    double now = 0.0;
    for (Animation* animation : components)
    {
        animation->UpdateAnimation(now); // binds outside the timing
    }
    for (auto _ : state)
    {
        // Advances one 60 Hz frame per iteration, so each update has a new time to sample.
        now += 1.0 / 60.0;
        for (Animation* animation : components)
        {
            animation->UpdateAnimation(now);
        }
    }
    Animation::SetForceGeneralBlendPath(false);
    // An item is one component update, 200 per iteration.
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_LegacySampleMasked(benchmark::State& state)
{
    Run(state, false);
}

void BM_LegacySampleGeneral(benchmark::State& state)
{
    Run(state, true);
}
} // namespace

BENCHMARK(BM_LegacySampleMasked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacySampleGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
