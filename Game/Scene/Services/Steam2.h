#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Canvas;
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
// The scene generation's desktop game-service component. Outside the engine's editor (and inside it
// unless DisableInEditor is cleared) it switches itself off at start, so in a built game it never
// works; callers test Instance and its enabled flag before any desktop-service work.
class Steam2 : public VorlaEngine::MonoBehaviour
{
public:
    static Steam2* Instance;

    bool DisableInEditor;
    VorlaEngine::Canvas* DefaultCanvas;
    VorlaEngine::GameObject* PublisherTemplate;
    bool SteamFailed;
    bool bStatsReceived;

    static void Construct(Steam2* self);

    void Start();
    // Instance exists and is enabled.
    static bool IsActive();
};
} // namespace Game::Scene
