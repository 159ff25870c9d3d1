#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class RenderTexture;
}

namespace Game::Scene
{
// Keeps a copy of its camera's image from the image pass to the end of the camera's render, at
// DownScale of the screen's size; the image itself passes through unchanged.
class PostProcessGrab : public VorlaEngine::MonoBehaviour
{
public:
    // The frame's copy, a temporary texture.
    VorlaEngine::RenderTexture* RenderTexture;
    float DownScale;
    // Trilinear by default; kept with the component, not applied here.
    int32_t FilterMode;
    VorlaEngine::RenderTexture* RTSource;

    static void Construct(PostProcessGrab* self);

    void Awake() {}

    void Reset() {}

    void Update() {}

    // A copy still held from an earlier pass goes back to the pool before a new one is taken.
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    void OnPostRender();
};
} // namespace Game::Scene
