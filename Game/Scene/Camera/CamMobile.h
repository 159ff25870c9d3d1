#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/LayerMask.h"

#include <cstdint>

namespace VorlaEngine
{
class Camera;
}

namespace Game::Scene
{
// The editor's stand-in for a mobile screen; outside the editor always Off.
enum class SimMobileMode : int32_t
{
    Off = 0,
    Small = 1,
    Large = 2,
};

// The main camera of the scene generation. At wake-up it chooses the design width for the device
// (1280, or 960 on screens under 5.9 inches), sizes the orthographic camera to show that width with
// the world origin at the lower-left corner of the view, scales gravity to the width and publishes
// the view's size.
class CamMobile : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr float kSmallScreenInches = 5.9f;

    static CamMobile* Instance;
    SimMobileMode SimulateMobileMode;
    float TargetWidthLarge;
    float TargetWidthSmall;
    float TargetWidth;
    // The width for which physics values are authored.
    float ReferenceWidth;
    // World units across and up the view of the last camera woken.
    static float Width;
    static float Height;
    float width;
    float height;
    VorlaEngine::LayerMask SolidObjectMask;
    VorlaEngine::Camera* Camera;

    static void Construct(CamMobile* self);
    void Awake();

    void Update() {}

    // TargetWidth over ReferenceWidth of the instance: 1 on large screens, 0.75 on small ones; 1
    // without a mobile camera.
    static float get_SizeMultiplier();
    // The screen diagonal in inches from the pixel sizes and the dots per inch.
    static float CalculateScreenInches();
    // Switches the post-processing chain below the instance's object, when it has one.
    static void TogglePostProcess(bool enable);
    // False without a mobile camera in the scene.
    static bool IsSmallScreen();
    static void ResetStatics();

private:
    void ChooseTargetWidth();
    void ScaleGravity();
    void SizeCameras();
};
} // namespace Game::Scene
