#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Camera;
class RenderTexture;
} // namespace VorlaEngine

namespace Game::Scene
{
// Gives its camera a render texture of Width x truncate(Width / the screen's aspect) pixels placed like
// the main camera, and publishes it to every shader under MaskName, so full-screen passes can read what
// that camera sees. The set-up waits for the mobile camera and its camera.
class RenderToMask : public VorlaEngine::MonoBehaviour
{
public:
    Managed::String* MaskName;
    int32_t Width;
    VorlaEngine::Camera* Camera;
    // None until the set-up has made it.
    VorlaEngine::RenderTexture* Mask;

    static void Construct(RenderToMask* self);
    void Start();

    // Follows the screen's shape: a window resized during play gets a mask of its new aspect.
    void Update();

    // Makes the mask anew, the old one released, when its size no longer fits Width and the screen;
    // the camera draws into the new one and the shaders read it.
    void FitScreen();

    void OnDestroy();
    Managed::Coroutine SetUp();
};
} // namespace Game::Scene
