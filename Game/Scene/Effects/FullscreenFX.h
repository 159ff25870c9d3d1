#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Camera;
class Material;
class RenderTexture;
} // namespace VorlaEngine

namespace Game::Scene
{
class PostProcessDraw;
class PostProcessGrab;

// The base of the full-screen passes of play: a material pass between the camera's image and its
// destination, switched off outside play unless OnlyIngame is cleared.
class FullscreenFX : public VorlaEngine::MonoBehaviour
{
public:
    // Depth, Scale, rtInterim, isFirstPP and isLastPP are kept with the component; nothing here reads them.
    float Depth;
    float Scale;
    // The first one is the pass material.
    Managed::ArrayOf<VorlaEngine::Material*>* Materials;
    bool OnlyIngame;
    bool IgnorePPGrab;
    PostProcessGrab* PPGrab;
    PostProcessDraw* PPDraw;
    VorlaEngine::RenderTexture* rtInterim;
    VorlaEngine::Camera* Camera;
    bool isFirstPP;
    bool isLastPP;
    VorlaEngine::RenderTexture* tempRT;

    static void Construct(FullscreenFX* self);
    void Awake();
    void LateUpdate();
    void OnDestroy();

    void Reset() {}

    // The source through the first material into the destination. Without a material the image is
    // copied unchanged rather than the pass failing every frame.
    void RenderPass(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Makes `pass`'s material array one material over the compiled-in shader of that name; a shader that
// cannot be made leaves the array empty, so the pass copies.
void UseScenePassShader(FullscreenFX& pass, const char* shaderName);

// The fog over dark levels.
class FSFX_FogScreen : public FullscreenFX
{
public:
    void Update();
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// The heat ripple over fires; off while the level view is flung out at the level's end.
class FSFX_HeatDistortion : public FullscreenFX
{
public:
    void Update();
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene
