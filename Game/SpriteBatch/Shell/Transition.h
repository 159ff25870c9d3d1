#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Game
{
struct Level;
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
    // The level load the menus asked for last, until the transitions issue runs it: a level record
    // (the weekly level), or a file by folder and name; the game state to switch to once it loads.
    Level* RequestedLevel;
    Managed::String* RequestedPath;
    Managed::String* RequestedName;
    bool RequestedResourcePath;
    int32_t RequestedState;

    static Transition* New();

    // Leaves the credits roll; until the transitions issue grows it, this only marks a transition
    // as running.
    void TransitionCredits(bool alreadyInCredits);

    // Covers the screen, loads the level and switches to `state`; until the transitions issue grows
    // them, both only record the request and mark a transition as running.
    void TransitionWaitForLevelLoad(Level* level, int32_t state);
    void TransitionWaitForLevelLoad(Managed::String* path, Managed::String* name, bool isResourcePath, int32_t state);
    // Leaves the level in play for the next screen; until the transitions issue grows it, this only
    // marks a transition as running.
    void TransitionFull();
    // Leaves a custom level back to the given menu; the least form marks a transition as running.
    void TransitionEndCustomLevel(MenuSystem* menu);
    // Reads the level file `name` of the folder `path` (ending in a separator) outside the data
    // folder; null when the name is refused, the file is missing or it does not read. Resource
    // paths are the transitions issue's.
    Level* LoadLevel(Managed::String* path, Managed::String* name, bool isResourcePath);
};
} // namespace Game
