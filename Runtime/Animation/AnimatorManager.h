#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

class Animator;

// The animators to advance: those that animate physics (once per fixed step) and all others (once
// per frame). An animator keeps its position in each list, -1 when absent. One instance, made and
// destroyed by the animator class's hooks. Main thread.
class AnimatorManager
{
public:
    AnimatorManager();
    AnimatorManager(const AnimatorManager&) = delete;
    AnimatorManager& operator=(const AnimatorManager&) = delete;

    // Only an enabled animator, active in the hierarchy, with a controller reference: appended to the
    // list of its update mode.
    void AddAnimator(Animator& animator);
    // From each list it is in: the last entry takes its place.
    void RemoveAnimator(Animator& animator);

    const dynamic_array<Animator*>& GetNormalList() const { return m_Normal; }

    const dynamic_array<Animator*>& GetFixedList() const { return m_Fixed; }

    // Empties both lists, leaving every animator listed nowhere.
    void Clear();

    // The player loop's four animator hooks. The animate-physics list runs with the fixed time step
    // (not 0) and no unscaled time; the normal list runs when the frame's delta time is positive, or
    // when time is stopped (time scale within 1e-6 of 0) but unscaled time went on.
    static void UpdateFixedStateMachines();
    static void UpdateFixedEvaluation();
    static void UpdateStateMachines();
    static void UpdateEvaluation();

private:
    // A copy of the list, so animators may join or leave while it runs.
    static void Run(const dynamic_array<Animator*>& list, bool doStateMachines, bool doEvaluation, float deltaTime,
                    float unscaledDeltaTime);
    static bool NormalListRuns(float& deltaTime, float& unscaledDeltaTime);
    static void RemoveAt(dynamic_array<Animator*>& list, int32_t& index, int32_t Animator::*listIndex);

    dynamic_array<Animator*> m_Normal;
    dynamic_array<Animator*> m_Fixed;
};

// Makes the manager and fills the player loop's four animator slots with its hooks.
void CreateAnimatorManager();
// Every listed animator is left out of both lists first; the slots that hold the hooks are emptied.
void DestroyAnimatorManager();
// Null before creation and after destruction.
AnimatorManager* GetAnimatorManager();
