#pragma once

#include "Runtime/GameCode/Behaviour.h"

// The two lists of legacy animation components to advance: once per frame, and once per fixed step
// (those that animate physics). Components link and unlink their own nodes at the joining end (the
// head's next side); seen from the other end they stand in the order they joined.
class AnimationManager
{
public:
    AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    // Advances every component of the list the moment calls for (the fixed-step list inside a fixed
    // step), earliest joined first, each at most once; components that join meanwhile wait for the
    // next update. Allocates nothing.
    void Update();
    // The player loop's hook: updates the manager; nothing without one.
    static void UpdateHook();

    ListNode& GetFrameList() { return m_FrameList; }

    ListNode& GetFixedStepList() { return m_FixedStepList; }

    // Links a node at the joining end of a list.
    static void Join(ListNode& list, ListNode& node);

private:
    ListNode m_FrameList;
    ListNode m_FixedStepList;
};

// Makes the manager, fills both legacy animation slots of the player loop with its hook, then
// makes and installs the network state provider.
void CreateAnimationManager();
// Unlinks every listed component, frees the manager, then uninstalls and frees the provider.
void DestroyAnimationManager();
// Null before creation and after destruction.
AnimationManager* GetAnimationManager();
