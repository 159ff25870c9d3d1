/*
 * Advances legacy animation components that are linked into two circular lists, and ties that work
 * to the player loop. Each head is a sentinel: a component joins at the head's next side, so the
 * oldest one sits at its previous side, where an update starts. Creation points the player loop's
 * hooks at a static function that looks the manager up in a global at each call. Destruction
 * empties the lists before it frees the manager, then takes down the network state provider made
 * beside it.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"

#include <new>

namespace
{
AnimationManager* g_AnimationManager = nullptr;
AnimationStateNetworkProvider* g_NetworkProvider = nullptr;

void UnlinkAll(ListNode& head)
{
    while (!head.IsEmptySentinel())
    {
        head.next->Unlink();
    }
}
} // namespace

AnimationManager::AnimationManager()
{
    m_FrameList.MakeSentinel();
    m_FixedStepList.MakeSentinel();
}

// Unlinks first, so a node standing in either list can be moved without leaving its old neighbours
// pointing at it.
void AnimationManager::Join(ListNode& list, ListNode& node)
{
    node.Unlink();
    node.InsertBefore(*list.next);
}

void AnimationManager::Update()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the time is 0.0 and the frame list is taken.
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    ListNode& list = time != nullptr && time->IsUsingFixedTimeStep() ? m_FixedStepList : m_FrameList;
    if (list.IsEmptySentinel())
    {
        return;
    }
    // The pending ones move to a local head; each is put back at the joining end before it advances,
    // so whatever joins or leaves meanwhile is settled by the nodes' own links.
    ListNode pending;
    pending.next = list.next;
    pending.previous = list.previous;
    pending.next->previous = &pending;
    pending.previous->next = &pending;
    list.MakeSentinel();
    while (pending.next != &pending)
    {
        // Oldest first: joined as A, B, C, the list is walked A, B, C and, rejoined one by one,
        // ends in the same order.
        ListNode& node = *pending.previous;
        node.Unlink();
        Join(list, node);
        static_cast<Animation*>(node.owner)->UpdateAnimation(now);
    }
}

void AnimationManager::UpdateHook()
{
    // The hooks stay set after the manager is destroyed, so a later call must find null here and
    // do nothing.
    if (g_AnimationManager != nullptr)
    {
        g_AnimationManager->Update();
    }
}

void CreateAnimationManager()
{
    void* memory = VORLA_MALLOC_ALIGNED(kMemAnimation, sizeof(AnimationManager), 16);
    g_AnimationManager = new (memory) AnimationManager();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.legacyAnimationReserved = &AnimationManager::UpdateHook;
    hooks.legacyAnimationUpdate = &AnimationManager::UpdateHook;
    void* provider = VORLA_MALLOC_ALIGNED(kMemAnimation, sizeof(AnimationStateNetworkProvider),
                                          alignof(AnimationStateNetworkProvider));
    g_NetworkProvider = new (provider) AnimationStateNetworkProvider();
    SetAnimationStateNetworkProvider(g_NetworkProvider);
}

void DestroyAnimationManager()
{
    if (g_AnimationManager == nullptr)
    {
        return;
    }
    // Listed components keep their nodes: unlinked, they never point at the freed heads.
    UnlinkAll(g_AnimationManager->GetFrameList());
    UnlinkAll(g_AnimationManager->GetFixedStepList());
    g_AnimationManager->~AnimationManager();
    VORLA_FREE(kMemAnimation, g_AnimationManager);
    g_AnimationManager = nullptr;
    // A provider installed by someone else in the meantime stays in place.
    if (GetAnimationStateNetworkProvider() == g_NetworkProvider)
    {
        SetAnimationStateNetworkProvider(nullptr);
    }
    g_NetworkProvider->~AnimationStateNetworkProvider();
    VORLA_FREE(kMemAnimation, g_NetworkProvider);
    g_NetworkProvider = nullptr;
}

AnimationManager* GetAnimationManager()
{
    return g_AnimationManager;
}
