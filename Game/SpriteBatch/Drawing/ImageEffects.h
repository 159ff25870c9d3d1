#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class GameObject;
class Material;
class RenderTexture;
class Texture2D;
} // namespace VorlaEngine

// The small camera scripts that do screen-space work the sprite batch cannot: a one-time capture of
// the screen, a per-frame copy of the image, the sun-shafts switch and the heat distortion over fires.
namespace Game
{
// Reads the screen once after its camera has rendered, on the phones only, for the session's drawing.
struct CaptureLSO : VorlaEngine::MonoBehaviour
{
    VorlaEngine::Texture2D* RenderResult;

    void Start() {}

    void Update() {}

    void OnPostRender();
};

// Keeps a copy of the last rendered image; the image itself passes through unchanged.
struct CaptureScreen : VorlaEngine::MonoBehaviour
{
    VorlaEngine::RenderTexture* RenderTexture;

    void Start() {}

    void Update() {}

    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Switches the sun-shafts effect of its game object on while a level is played and places its sun.
struct GodRays : VorlaEngine::MonoBehaviour
{
    VorlaEngine::MonoBehaviour* mbSunShafts;
    // Viewport positions of the sun; only the first is used.
    Managed::ArrayOf<VorlaEngine::Vector2>* SunViewportPos;
    VorlaEngine::GameObject* goSunLocation;

    void Awake();
    void Update();
};

// A full-screen distortion pass while fires burn in a level being played.
struct HeatDistortion : VorlaEngine::MonoBehaviour
{
    VorlaEngine::Material* HeatDistortionMaterial;

    // Works on a copy of the material, sized for the screen, the tiling fixed once the screen scale is known.
    void Start();

    void Update() {}

    Managed::Coroutine SetTiling();
    // The pass runs while a level is played with fires burning, no end text shown, no box open and a
    // supported shader; otherwise a plain copy.
    bool PassRuns();
    void OnRenderImage(VorlaEngine::RenderTexture* src, VorlaEngine::RenderTexture* dest);
};
} // namespace Game
