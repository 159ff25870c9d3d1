#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace Game
{
struct Level;
struct PhysObject;

// The in-game screen, as far as the drawing layer and the level objects read it.
struct MKIngame : Managed::Object
{
    // The current screen-shake offset in world pixels, added to the main camera while a level plays.
    static VorlaEngine::Vector2 ShakeOffset;
    // The origin of 64-pixel icons drawn about their centre.
    static VorlaEngine::Vector2 vec32;
    // The level in play (or in preview); none outside a session.
    static Level* LevelCurrent;
    // The aim-preview body, stepped in fixed 0.016 s steps; null while there is none.
    static PhysObject* lvlGhostObject;
    // Writes two log lines for every solid contact a body resolves.
    static bool LoggingCollisions;
    // The palette that coloured objects index; empty until the session loads its content.
    static Managed::List<VorlaEngine::Color>* ColorList;

    // Draw-layer depths, 1 at the back to 0 at the front.
    static constexpr float sortBackgroundDeep = 1.0f;
    static constexpr float sortBackgroundNear = 0.95f;
    static constexpr float sortSolidObjectsBackground = 0.92f;
    static constexpr float sortSolidObjects = 0.9f;
    static constexpr float sortStopBlocks = 0.8f;
    static constexpr float sortInfoPoints = 0.7f;
    static constexpr float sortDecalsBack = 0.65f;
    static constexpr float sortDecalsFront = 0.6f;
    static constexpr float sortElevators = 0.55f;
    static constexpr float sortElevatorDoors = 0.5f;
    static constexpr float sortSolidItems = 0.4f;
    static constexpr float sortDeadCritters = 0.3f;
    // In front of the critters on purpose.
    static constexpr float sortPhysItems = 0.17f;
    static constexpr float sortCritters = 0.2f;
    static constexpr float sortSprings = 0.15f;
    static constexpr float sortParticleFX = 0.1f;
    static constexpr float sortSubHUD = 0.05f;
    static constexpr float sortHUD = 0.0f;

    // Console-toggled: steer with the mouse; skip the pointer movement of the last frame.
    static bool UseMouseToMove;
    static bool IgnoreRecentMouseMovement;

    static MKIngame* New();
};
} // namespace Game
