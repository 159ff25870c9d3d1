#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <new>

namespace
{
AnimatorManager* g_AnimatorManager = nullptr;
} // namespace

void AnimatorManager::RemoveAt(dynamic_array<Animator*>& list, int32_t& index, int32_t Animator::*listIndex)
{
    if (index < 0 || size_t(index) >= list.size())
    {
        index = -1;
        return;
    }
    Animator* last = list.back();
    list[size_t(index)] = last;
    last->*listIndex = index;
    list.pop_back();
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

void CreateAnimatorManager()
{
    if (g_AnimatorManager != nullptr)
    {
        return;
    }
    void* memory = VORLA_MALLOC_ALIGNED(kMemAnimation, sizeof(AnimatorManager), alignof(AnimatorManager));
    g_AnimatorManager = new (memory) AnimatorManager();
}

void DestroyAnimatorManager()
{
    if (g_AnimatorManager == nullptr)
    {
        return;
    }
    g_AnimatorManager->Clear();
    g_AnimatorManager->~AnimatorManager();
    VORLA_FREE(kMemAnimation, g_AnimatorManager);
    g_AnimatorManager = nullptr;
}

AnimatorManager* GetAnimatorManager()
{
    return g_AnimatorManager;
}
