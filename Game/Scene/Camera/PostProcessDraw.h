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

    // Follows the screen's size: a window resized during play gets a capture of its new size.
    void Update();

    // Makes the capture texture anew, the old one released, when its size is not the screen's; a camera
    // that drew into the old one draws into the new one.
    void FitScreen();

    void OnPostRender() {}

    void OnDestroy();
};
} // namespace Game::Scene
