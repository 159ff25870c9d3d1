#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Renderer;
} // namespace VorlaEngine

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
    // The quad that shows the next level's name card; its first material takes the card's texture.
    VorlaEngine::Renderer* TransitionRenderer;
    // How far the name card's background is moved from the screen's centre.
    static VorlaEngine::Vector2 vecInterLevelOffset;

    static Transition* New();

    // Leaves the credits roll; until the transitions issue grows it, this only marks a transition
    // as running.
    void TransitionCredits(bool alreadyInCredits);
    // Leaves a custom level (or the level of the week) for the menu; until the transitions are
    // built, this only marks a transition as running.
    void TransitionEndCustomLevel(MenuSystem* menuToActivate);
};
} // namespace Game
