#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Camera;
}

namespace Game::Scene
{
// Gives its camera a render texture of Width x truncate(Width / aspect) pixels placed like the main
// camera, and publishes it to every shader under MaskName, so full-screen passes can read what that
// camera sees. The set-up waits for the mobile camera and its camera.
class RenderToMask : public VorlaEngine::MonoBehaviour
{
public:
    Managed::String* MaskName;
    int32_t Width;
    VorlaEngine::Camera* Camera;

    static void Construct(RenderToMask* self);
    void Start();

    void Update() {}

    void OnDestroy();
    Managed::Coroutine SetUp();
};
} // namespace Game::Scene
