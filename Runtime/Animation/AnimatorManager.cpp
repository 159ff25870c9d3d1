/*
 * Keeps the animators to advance in two lists and steps them from the player loop, with one pass
 * for state machines and another for evaluation. Each animator stores its own index per list, so
 * adding and removing need no search, but removal does not keep the list's order. The static hooks
 * reach the lists through g_AnimatorManager and do nothing while it is null. Creation installs the
 * hooks, and destruction takes them out before the manager is freed.
 */
#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"

#include <cmath>
#include <new>

namespace
{
AnimatorManager* g_AnimatorManager = nullptr;
} // namespace

void AnimatorManager::RemoveAt(dynamic_array<Animator*>& list, int32_t& index, int32_t Animator::*listIndex)
{
    // An index outside the list only becomes -1; the list stays as it was.
    if (index < 0 || size_t(index) >= list.size())
    {
        index = -1;
        return;
    }
    // In a list of three, removing index 1 moves the entry from index 2 into slot 1, gives it
    // index 1 and shortens the list to two.
    Animator* last = list.back();
    list[size_t(index)] = last;
    last->*listIndex = index;
    list.pop_back();
    // `index` refers to the removed animator's own field. When that animator is the last entry,
    // the line that updates the moved entry has just written to the same field, so -1 must be
    // stored last.
    index = -1;
}

AnimatorManager::AnimatorManager()
    : m_Normal(kMemAnimation)
    , m_Fixed(kMemAnimation)
{
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    Vorla::GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy() ||
        animator.m_Controller.GetInstanceID() == 0)
    {
        return;
    }
    // Never twice in a list: a second add keeps the first place.
    if (animator.m_UpdateMode == Animator::kUpdateAnimatePhysics)
    {
        // Only the index for the current mode is tested. After a change of m_UpdateMode the
        // animator has to be removed before it is added again, or it would stand in both lists.
        if (animator.m_FixedUpdateListIndex < 0)
        {
            animator.m_FixedUpdateListIndex = int32_t(m_Fixed.size());
            m_Fixed.push_back(&animator);
        }
    }
    else if (animator.m_UpdateListIndex < 0)
    {
        animator.m_UpdateListIndex = int32_t(m_Normal.size());
        m_Normal.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    // Both indices are checked without looking at m_UpdateMode, so removal also works after the
    // mode has changed.
    if (animator.m_UpdateListIndex >= 0)
    {
        RemoveAt(m_Normal, animator.m_UpdateListIndex, &Animator::m_UpdateListIndex);
    }
    if (animator.m_FixedUpdateListIndex >= 0)
    {
        RemoveAt(m_Fixed, animator.m_FixedUpdateListIndex, &Animator::m_FixedUpdateListIndex);
    }
}

void AnimatorManager::Clear()
{
    // The indices are reset while the lists can still reach the animators. A leftover index of 0
    // or more would make a later AddAnimator skip the animator.
    for (Animator* animator : m_Normal)
    {
        animator->m_UpdateListIndex = -1;
    }
    for (Animator* animator : m_Fixed)
    {
        animator->m_FixedUpdateListIndex = -1;
    }
    m_Normal.clear();
    m_Fixed.clear();
}

void AnimatorManager::Run(const dynamic_array<Animator*>& list, bool doStateMachines, bool doEvaluation,
                          float deltaTime, float unscaledDeltaTime)
{
    if (list.empty())
    {
        return;
    }
    // An animator that joins during this pass is first stepped in the next one.
    dynamic_array<Animator*> animators(kMemTempAlloc);
    animators.reserve(list.size());
    for (Animator* animator : list)
    {
        animators.push_back(animator);
    }
    Animator::UpdateAnimators(animators.data(), animators.size(), doStateMachines, doEvaluation, deltaTime,
                              unscaledDeltaTime);
}

bool AnimatorManager::NormalListRuns(float& deltaTime, float& unscaledDeltaTime)
{
    const TimeManager* time = GetTimeManager();
    if (time == nullptr)
    {
        return false;
    }
    deltaTime = time->GetDeltaTime();
    unscaledDeltaTime = float(time->GetUnscaledDeltaTime());
    // With a time scale of 0, a delta of 0 and an unscaled delta of 0.016 the list runs; with a
    // time scale of 1 and a delta of 0 it does not.
    return deltaTime > 0.0f || (std::fabs(time->GetTimeScale()) <= 1e-6f && unscaledDeltaTime > 0.0f);
}

void AnimatorManager::UpdateFixedStateMachines()
{
    const TimeManager* time = GetTimeManager();
    if (g_AnimatorManager != nullptr && time != nullptr && time->GetFixedDeltaTime() != 0.0f)
    {
        Run(g_AnimatorManager->m_Fixed, true, false, time->GetFixedDeltaTime(), 0.0f);
    }
}

void AnimatorManager::UpdateFixedEvaluation()
{
    const TimeManager* time = GetTimeManager();
    if (g_AnimatorManager != nullptr && time != nullptr && time->GetFixedDeltaTime() != 0.0f)
    {
        Run(g_AnimatorManager->m_Fixed, false, true, time->GetFixedDeltaTime(), 0.0f);
    }
}

void AnimatorManager::UpdateStateMachines()
{
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    if (g_AnimatorManager != nullptr && NormalListRuns(deltaTime, unscaledDeltaTime))
    {
        Run(g_AnimatorManager->m_Normal, true, false, deltaTime, unscaledDeltaTime);
    }
}

void AnimatorManager::UpdateEvaluation()
{
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    if (g_AnimatorManager != nullptr && NormalListRuns(deltaTime, unscaledDeltaTime))
    {
        Run(g_AnimatorManager->m_Normal, false, true, deltaTime, unscaledDeltaTime);
    }
}

void CreateAnimatorManager()
{
    if (g_AnimatorManager != nullptr)
    {
        return;
    }
    void* memory = VORLA_MALLOC_ALIGNED(kMemAnimation, sizeof(AnimatorManager), alignof(AnimatorManager));
    g_AnimatorManager = new (memory) AnimatorManager();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // The slot names differ from the pass names: the evaluate slots get the state-machine passes,
    // the apply slots the evaluation passes.
    hooks.animatorFixedEvaluate = &AnimatorManager::UpdateFixedStateMachines;
    hooks.animatorFixedApply = &AnimatorManager::UpdateFixedEvaluation;
    hooks.animatorEvaluate = &AnimatorManager::UpdateStateMachines;
    hooks.animatorApply = &AnimatorManager::UpdateEvaluation;
}

void DestroyAnimatorManager()
{
    if (g_AnimatorManager == nullptr)
    {
        return;
    }
    g_AnimatorManager->Clear();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // One slot is tested on behalf of all four, as they are filled together. If it holds another
    // function, none of the four is emptied.
    if (hooks.animatorEvaluate == &AnimatorManager::UpdateStateMachines)
    {
        hooks.animatorFixedEvaluate = nullptr;
        hooks.animatorFixedApply = nullptr;
        hooks.animatorEvaluate = nullptr;
        hooks.animatorApply = nullptr;
    }
    // The manager was built by placement new in memory from VORLA_MALLOC_ALIGNED, so the
    // destructor call and the free are separate steps.
    g_AnimatorManager->~AnimatorManager();
    VORLA_FREE(kMemAnimation, g_AnimatorManager);
    g_AnimatorManager = nullptr;
}

AnimatorManager* GetAnimatorManager()
{
    return g_AnimatorManager;
}
