#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
struct MenuSystem;

// The screen transitions, as far as the storage handler and the menu widgets reach them: whether a
// level transition runs and whether the level it waits for has been collected; the transitions
// issue grows it.
struct Transition : Managed::Object
{
    static Transition* Instance;
    // A cover transition is running.
    static bool IsTransitioning;

    // Set by StorageHandler::RetrieveLevelSP once the loaded level is handed out.
    bool bLevelRetrieved;

    static Transition* New();

    // Leaves the credits roll; until the transitions issue grows it, this only marks a transition
    // as running.
    void TransitionCredits(bool alreadyInCredits);

    // The full transition back to the menus, and the one that ends a custom or weekly level toward
    // `menu`; the caller starts the coroutine. Both do nothing until the transitions issue grows them.
    Managed::Coroutine TransitionFull();
    Managed::Coroutine TransitionEndCustomLevel(MenuSystem* menu);
};
} // namespace Game
