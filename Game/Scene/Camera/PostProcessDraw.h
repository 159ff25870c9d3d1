#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class RenderTexture;
}

namespace Game::Scene
{
class CamMobile;

// The start of the play-time camera chain: the main camera renders into this screen-sized capture
// texture, which the finishing pass copies to the screen.
class PostProcessDraw : public VorlaEngine::MonoBehaviour
{
public:
    // The camera whose output is captured.
    Game::Scene::CamMobile* CamMobile;
    VorlaEngine::RenderTexture* RenderTexture;

    void Awake() {}

    // Creates the capture texture (screen size, 24-bit depth, trilinear) and points the camera at it.
    void Start();

    void Update() {}

    void OnPostRender() {}

    void OnDestroy();
};
} // namespace Game::Scene
