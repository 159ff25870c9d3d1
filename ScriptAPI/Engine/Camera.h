#pragma once

#include "Platform/Managed/Delegates.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Ray.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

// VorlaEngine.Camera over the camera module's internal calls, its render events, and the GUI layer and
// GUI elements the mouse messages hit-test.
namespace VorlaEngine
{
class GameObject;

// What a camera clears to: 1 the skybox, 2 a solid colour; 3 depth only, 4 nothing.
enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

// Which extra textures a camera renders: bit 1 depth, bit 2 depth and normals.
enum class DepthTextureMode : int32_t
{
    None = 0,
    Depth = 1,
    DepthNormals = 2,
};

class Camera;

// A listener of a camera event: static, or an instance method on its target. A combined callback
// runs its listeners in the order they were combined.
struct CameraCallback : Managed::Delegate
{
    // The callback of `method` (taking one Camera) on `target` (null for a static method).
    static CameraCallback* New(Managed::Object* target, const Managed::Method* method);
    void Invoke(Camera* cam);
    // The listeners run at once on the calling thread; the returned System.IAsyncResult keeps what
    // they threw for EndInvoke, and `callback` (may be null) is told of it first.
    Managed::Object* BeginInvoke(Camera* cam, Managed::Delegate* callback, Managed::Object* object);
    void EndInvoke(Managed::Object* result);
};

class GUIElement : public Behaviour
{
};

class GUILayer : public Behaviour
{
public:
    // The GUI element under the screen point, or null.
    GUIElement* HitTest(const Vector3& screenPosition);
};

class Camera : public Behaviour
{
public:
    // Set by script code; the engine calls them through the Fire methods during each camera's cull
    // and render.
    static CameraCallback* onPreCull;
    static CameraCallback* onPreRender;
    static CameraCallback* onPostRender;

    static void FireOnPreCull(Camera* cam);
    static void FireOnPreRender(Camera* cam);
    static void FireOnPostRender(Camera* cam);

    float get_fieldOfView();
    // Whether this camera really renders in HDR, not the stored flag.
    bool get_hdr();
    float get_orthographicSize();
    void set_orthographicSize(float value);
    float get_depth();
    // Re-sorts the render manager's cameras when this one is listed.
    void set_depth(float value);
    float get_aspect();
    void set_cullingMask(int32_t value);
    void set_backgroundColor(const Color& value);
    // Null renders to the screen.
    void set_targetTexture(RenderTexture* value);
    Matrix4x4 get_worldToCameraMatrix();
    Matrix4x4 get_projectionMatrix();
    void set_clearFlags(CameraClearFlags value);
    Vector3 WorldToScreenPoint(const Vector3& position);
    Vector3 WorldToViewportPoint(const Vector3& position);
    Vector3 ViewportToWorldPoint(const Vector3& position);
    Vector3 ScreenToWorldPoint(const Vector3& position);
    Vector3 ScreenToViewportPoint(const Vector3& position);
    // The first enabled camera tagged "MainCamera", or null.
    static Camera* get_main();
    // Culls and renders now into the camera's target.
    void Render();
    // A null or destroyed other reports an error and changes nothing.
    void CopyFrom(Camera* other);
    DepthTextureMode get_depthTextureMode();
    void set_depthTextureMode(DepthTextureMode value);

    static int32_t get_allCamerasCount();
    // Fills cameras with the on-screen cameras by depth, then those rendering into a texture; the
    // rest of the array becomes null. Answers the count.
    static int32_t GetAllCameras(Managed::ArrayOf<Camera*>* cameras);

    Rect get_pixelRect();
    RenderTexture* get_targetTexture();
    int32_t get_eventMask();
    int32_t get_cullingMask();
    CameraClearFlags get_clearFlags();
    float get_nearClipPlane();
    float get_farClipPlane();
    Ray ScreenPointToRay(const Vector3& position);
    // The game object the ray hits within distance on the layers of mask, or null.
    GameObject* RaycastTry(const Ray& ray, float distance, int32_t layerMask);
    GameObject* RaycastTry2D(const Ray& ray, float distance, int32_t layerMask);
};
} // namespace VorlaEngine
