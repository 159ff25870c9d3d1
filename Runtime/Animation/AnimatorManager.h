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

private:
    static void RemoveAt(dynamic_array<Animator*>& list, int32_t& index, int32_t Animator::*listIndex);

    dynamic_array<Animator*> m_Normal;
    dynamic_array<Animator*> m_Fixed;
};

void CreateAnimatorManager();
// Every listed animator is left out of both lists first.
void DestroyAnimatorManager();
// Null before creation and after destruction.
AnimatorManager* GetAnimatorManager();
