#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "tools/databuilder/DataBuilder.h"

#include <cstdint>
#include <vector>

namespace Vorla
{
class GameObject;
}

// The lit sample's first scene, drawn through the light pre-pass unless another rendering path is
// asked for: a grey "Standard" plane of 10 x 10 at the origin facing up with a box above it, seen by
// a camera 6 up and 6 back looking down at 45 degrees, with a flare layer. No ambient; three lights: a point light, a
// spot light behind the box whose hard shadow falls towards the camera, cut to a disc cookie, and a directional light
// shining up towards the camera from below the plane, which lights only the box's +x face and whose flare sits in the
// view's upper right. A realtime cube probe beside the box sees nothing but its solid background, refreshed every
// frame, and a sphere inside the probe's box shows the probe's cube. The objects are made live and stored through
// `BuildDataFolder`.
struct LitSampleContent
{
    static constexpr float kAlbedo = 0.5f;
    static inline const Vector3f kCameraPosition{0.0f, 6.0f, -6.0f};
    static constexpr float kCameraPitch = 45.0f;
    // The box's centre and half size.
    static inline const Vector3f kBoxCentre{-1.5f, 1.0f, 1.5f};
    static constexpr float kBoxHalf = 0.75f;
    static inline const Vector3f kLightPosition{1.0f, 2.0f, 0.0f};
    static constexpr float kLightRange = 6.0f;
    // The spot light looks along (0, -1, -1) / sqrt 2 from its position, at the plane's point
    // (-1.5, 0, 0); its cookie is white inside the disc of radius kSpotCookieRadius about its centre.
    static inline const Vector3f kSpotPosition{-1.5f, 4.5f, 4.5f};
    static inline const Vector3f kSpotEuler{45.0f, 180.0f, 0.0f};
    static constexpr float kSpotAngle = 70.0f;
    static constexpr float kSpotRange = 16.0f;
    static constexpr float kSpotIntensity = 3.0f;
    static constexpr float kSpotCookieRadius = 0.4f;
    static inline const Vector3f kSunEuler{-30.0f, 200.0f, 0.0f};
    static constexpr float kSunIntensity = 0.5f;
    // The flare's one element and the side of its generated texture.
    static constexpr float kFlareSize = 12.0f;
    static constexpr int kFlareTextureSide = 32;
    // The probe's background and the sphere it lights, inside the probe's box.
    static inline const ColorRGBAf kProbeBackground{0.2f, 0.4f, 0.8f, 1.0f};
    static inline const Vector3f kSphereCentre{2.5f, 0.5f, -1.5f};
    static constexpr float kSphereRadius = 0.5f;

    LitSampleContent() = default;
    LitSampleContent(const LitSampleContent&) = delete;
    LitSampleContent& operator=(const LitSampleContent&) = delete;
    // Destroys the game objects and the assets.
    ~LitSampleContent();

    FirstScene scene;
    std::vector<Vorla::GameObject*> objects;
    std::vector<Object*> assets;
};

// The camera's rendering path, as the camera stores it.
enum class LitSamplePath : int32_t
{
    kVertexLit = 0,
    kForward = 1,
    kPrePass = 2,
};

// The path named "vertex", "forward" or "prepass"; false for any other name.
bool ParseLitSamplePath(const char* name, LitSamplePath& path);

// False (reported) when a class or built-in shader it needs is missing.
bool MakeLitSampleContent(LitSampleContent& content, LitSamplePath path = LitSamplePath::kPrePass);
