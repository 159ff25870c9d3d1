#pragma once

#include "Platform/Managed/ManagedTypes.h"

namespace Game
{
struct Level;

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
    // Test-plays the editor's level; until the transitions issue grows it, the level is put into
    // the play session's slot and the game switches to the preview state at once.
    void TransitionLevelEditorPreview(Level* level);
};
} // namespace Game
