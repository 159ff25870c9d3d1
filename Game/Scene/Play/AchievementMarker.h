#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace Game::Scene
{
class LevelObject2;

// Per-level state for the achievement checks, on an object of its own in the level container: a
// timer the marker runs, and free slots the achievement routines read and write.
class AchievementMarker : public VorlaEngine::MonoBehaviour
{
public:
    float Timer;
    bool isTimer;
    int32_t Int;
    float Float;
    bool Bool;
    Game::Scene::LevelObject2* LevelObject2;
    // The critter the check follows.
    VorlaEngine::MonoBehaviour* Critter2;
    Managed::Object* Generic;

    // A new object of that name in the level, so it goes with the level, carrying a new marker.
    static AchievementMarker* Create(Managed::String* name, bool isTimer);

    void SetTimer(bool enable) { isTimer = enable; }

    // Adds the frame time to Timer while the timer runs.
    void Update();
};
} // namespace Game::Scene
