#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Camera;
class RenderTexture;
} // namespace VorlaEngine

namespace Game::Scene
{
class PostProcessDraw;

// The end of the play-time camera chain: the finishing camera copies the capture texture of the
// PostProcessDraw beside it to the screen. The chain is switched on and off as a whole by Toggle,
// and off by Update once neither a played level nor an editor level exists; off, it is bypassed and
// the main camera draws to the screen.
class PostProcessFinalize : public VorlaEngine::MonoBehaviour
{
public:
    // The finishing camera.
    VorlaEngine::Camera* Camera;
    Game::Scene::PostProcessDraw* PPDraw;

    // Without a PostProcessDraw beside it the pass switches itself off.
    void Start();
    void Update();
    // The source is ignored: the capture texture is what goes to the screen.
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    void Toggle(bool enable);
};
} // namespace Game::Scene
