// Animator::UpdateAnimators over 1,000 generic animators, both passes, each with 2 layers playing a
// 1D blend tree of 4 clips (30 float curves driving parameters and 30 position curves on bound child
// transforms per clip), on a job queue of no workers, of one, of four and of every worker; against the
// same 1,000 evaluations (state machines, controller, transform and float write-back) called directly
// in a loop on one thread.
//
// The thread that calls the pass runs jobs too while it waits for a group, so a queue of N workers
// runs the pass on N + 1 threads: the case of 0 workers is the pass on the calling thread alone,
// the one-thread time that the scaling ratios divide. Speed-ups are read as t(0 workers) / t(N
// workers) against N + 1 threads; t(1 worker) / t(N workers) compares two threads with N + 1.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorWriteBack.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/kinovo/ControllerEvaluation.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kAnimators = 1000;
constexpr int kCurves = 30;
constexpr float kDeltaTime = 1.0f / 60.0f;

std::string ClipText(int clip)
{
    std::string text;
    for (int i = 0; i < kCurves; ++i)
    {
        const std::string end = std::to_string(1 + clip + i % 3);
        text += "float . P" + std::to_string(i) + " 95\nkey 0 0 0 0\nkey 1 " + end + " 0 0\n";
        text += "position B" + std::to_string(i) + "\nkey 0 0 0 0 0 0 0 0 0 0\nkey 1 " + end + " 1 0 0 0 0 0 0 0\n";
    }
    return text;
}

AnimatorController& MakeController()
{
    using Description = ControllerDescription;
    AnimatorControllerDescription d;
    d.controller.parameters.push_back({"Blend", kValueTypeFloat, 0.4f});
    for (int i = 0; i < kCurves; ++i)
    {
        d.controller.parameters.push_back({"P" + std::to_string(i), kValueTypeFloat});
    }
    std::vector<Description::BlendChild> children;
    for (int clip = 0; clip < 4; ++clip)
    {
        Description::BlendChild child;
        child.motion = Description::Motion::Clip(uint32_t(clip + 1));
        child.threshold = float(clip) / 3.0f;
        children.push_back(child);
        auto* asset = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        std::string error;
        BuildAnimationClip(ClipText(clip), *asset, &error);
        d.clips[uint32_t(clip + 1)] = PPtr<AnimationClip>(asset->GetInstanceID());
    }
    for (const char* name : {"Base", "Second"})
    {
        Description::StateMachine machine;
        machine.name = name;
        Description::State state;
        state.name = "Move";
        state.loop = true;
        state.motions = {Description::Motion::Blend(kBlendTreeSimple1D, "Blend", "", children)};
        machine.states = {state};
        d.controller.stateMachines.push_back(machine);
    }
    d.controller.layers.resize(2);
    d.controller.layers[1].stateMachine = 1;
    d.controller.layers[1].defaultWeight = 0.5f;
    auto* controller =
        static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
    std::string error;
    BuildAnimatorController(d, *controller, &error);
    controller->AfterLoad(0);
    return *controller;
}

struct Scene
{
    Scene()
    {
        AnimatorController& controller = MakeController();
        for (int a = 0; a < kAnimators; ++a)
        {
            Vorla::GameObject& root = CreateGameObjectWithComponents("Root", "Transform", "Animator", nullptr);
            for (int i = 0; i < kCurves; ++i)
            {
                Vorla::GameObject& child =
                    CreateGameObjectWithComponents(("B" + std::to_string(i)).c_str(), "Transform", nullptr);
                GetTransformOf(child)->SetParent(GetTransformOf(root), false);
            }
            auto* animator = static_cast<Animator*>(root.FindComponentDerivedFrom(Animator::kClassID));
            animator->SetControllerReference(PPtr<RuntimeAnimatorController>(controller.GetInstanceID()));
            animator->AfterLoad(0);
            animators.push_back(animator);
        }
    }

    std::vector<Animator*> animators;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_UpdateAnimators(benchmark::State& state)
{
    Scene& scene = GetScene();
    CreateJobQueue(uint32_t(state.range(0)));
    for (auto _ : state)
    {
        Animator::UpdateAnimators(scene.animators.data(), scene.animators.size(), true, true, kDeltaTime, kDeltaTime);
    }
    DestroyJobQueue();
    state.SetItemsProcessed(state.iterations() * kAnimators);
}

void BM_DirectEvaluationLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        for (Animator* animator : scene.animators)
        {
            auto& records = const_cast<kinovo::EvaluationRecords&>(animator->GetRecords());
            const AnimatorGenericBindings& bindings = *animator->GetControllerBindings();
            records.m_AvatarInput->m_DeltaTime = kDeltaTime;
            kinovo::EvaluateStateMachines(*records.m_AvatarConstant, *records.m_AvatarInput, *records.m_AvatarOutput,
                                          *records.m_AvatarMemory, *records.m_AvatarWorkspace,
                                          animator->GetControllerConstant(), *bindings.inputBindings->animationSet);
            kinovo::EvaluateController(*bindings.inputBindings, *records.m_AvatarInput, *records.m_AvatarOutput,
                                       *records.m_AvatarMemory, *records.m_AvatarWorkspace, *records.m_ClipMemories);
            WriteTransformBindings(bindings, *records.m_AvatarOutput->m_Values,
                                   GetTransformOf(*animator->GetGameObjectPtr()));
            WriteBoundFloats(bindings, *records.m_AvatarOutput->m_Values);
            SendAnimatedTransformChanges(*GetTransformOf(*animator->GetGameObjectPtr()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
} // namespace

BENCHMARK(BM_DirectEvaluationLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
// "Every worker" is the queue the engine makes for the processors this run may use: counting the
// machine's processors instead put more threads than cores under a narrower affinity mask.
BENCHMARK(BM_UpdateAnimators)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Arg(int(JobQueueWorkerCountFor(GetProcessorCount())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    RunInitCallbacks();
    StartEngineClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
