#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.Screen with its Resolution records and orientations, GeometryUtility, and GL's matrix
// stacks, over the camera module's calls.
namespace VorlaEngine
{
enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

struct Resolution
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;

    int32_t get_width() const { return m_Width; }

    void set_width(int32_t value) { m_Width = value; }

    int32_t get_height() const { return m_Height; }

    void set_height(int32_t value) { m_Height = value; }

    int32_t get_refreshRate() const { return m_RefreshRate; }

    void set_refreshRate(int32_t value) { m_RefreshRate = value; }
};

struct Screen
{
    // Empty on this platform.
    static Managed::ArrayOf<Resolution>* get_resolutions();
    // True hides the cursor, then locks it; false unlocks it, then shows it.
    static void set_lockCursor(bool value);
    static Resolution get_currentResolution();
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate);
    static void SetResolution(int32_t width, int32_t height, bool fullscreen);
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static bool get_fullScreen();
    static void set_autorotateToPortrait(bool value);
    static void set_autorotateToPortraitUpsideDown(bool value);
    static void set_autorotateToLandscapeLeft(bool value);
    static void set_autorotateToLandscapeRight(bool value);
    static void set_orientation(ScreenOrientation value);
};

class Camera;
struct Bounds;
struct Color;
struct Matrix4x4;
struct Plane;

// Frustum planes of a world-to-projection matrix, and a box against planes.
struct GeometryUtility
{
    // Left, right, bottom, top, near, far, each normalised.
    static Managed::ArrayOf<Plane>* CalculateFrustumPlanes(const Matrix4x4& worldToProjectionMatrix);
    // Every plane of the array in turn; true for a null or empty array.
    static bool TestPlanesAABB(Managed::ArrayOf<Plane>* planes, const Bounds& bounds);

    // Internal calls.
    static void Internal_ExtractPlanes(Managed::ArrayOf<Plane>* planes, const Matrix4x4& worldToProjectionMatrix);
    static void INTERNAL_CALL_Internal_ExtractPlanes(Managed::ArrayOf<Plane>* planes, Matrix4x4* matrix);
    static bool INTERNAL_CALL_TestPlanesAABB(Managed::ArrayOf<Plane>* planes, Bounds* bounds);
};

// Immediate drawing with the pass Material.SetPass set last, the device's matrices, and clears of the
// current target.
struct GL
{
    static constexpr int32_t LINES = 1;
    static constexpr int32_t TRIANGLES = 4;
    static constexpr int32_t TRIANGLE_STRIP = 5;
    static constexpr int32_t QUADS = 7;

    // Any mode but the four above raises VorlaEngine.VorlaException before touching the device.
    static void Begin(int32_t mode);
    static void Vertex3(float x, float y, float z);
    static void TexCoord2(float x, float y);
    static void MultiTexCoord2(int32_t unit, float x, float y);
    static void End();
    static void LoadOrtho();
    static void LoadProjectionMatrix(const Matrix4x4& mat);
    static void LoadIdentity();
    static void PushMatrix();
    static void PopMatrix();
    // Depth clears stencil too; depth 1.0.
    static void Clear(bool clearDepth, bool clearColor, const Color& backgroundColor);
    static void Clear(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth);
    // Nothing for a null or destroyed camera, or one without a skybox material.
    static void ClearWithSkybox(bool clearDepth, Camera* camera);

    // Internal calls.
    static void INTERNAL_CALL_LoadProjectionMatrix(Matrix4x4* mat);
    static void Internal_Clear(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth);
    static void INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, Color* backgroundColor, float depth);
};
} // namespace VorlaEngine
