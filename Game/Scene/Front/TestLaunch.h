#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace Game::Scene
{
// The first scene's one behaviour: loads the front end at once, scene 2 on the phone players and 1
// elsewhere. Q held at the start holds the load back until another key goes down.
class TestLaunch : public VorlaEngine::MonoBehaviour
{
public:
    // Stand-ins for the engine's platform code, its loading flag and its scene load; null ones use
    // the engine's. Tests stand in a platform and a scene table here.
    static int32_t (*PlatformForTests)();
    static bool (*LoadingForTests)();
    static void (*LoadForTests)(int32_t index);

    bool bDelayLoad;

    void Start() {}

    void Update();
};
} // namespace Game::Scene
