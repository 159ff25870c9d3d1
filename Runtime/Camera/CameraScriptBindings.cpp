// The native side of the VorlaEngine.Camera calls: properties, conversions, rendering and the
// mouse messages' ray casts.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Modules/IPhysics2D.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// clang-format off
constexpr const char* kArrayTooSmall = "Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the needed size.";

// clang-format on

Camera& CameraOf(ScriptingObjectPtr self)
{
    // The wrapper functions below reach their camera through this one lookup. It returns a
    // reference, so callers use the result without a null test, and a self that cannot be resolved
    // has to be dealt with inside ResolveSelfAs.
    return ResolveSelfAs<Camera>(self);
}

// Uses the same render manager query as Camera_GetAllCameras, so the result is the smallest array
// length that call accepts. A camera added between the two calls makes an array of exactly this
// size too short.
int32_t Camera_get_allCamerasCount()
{
    std::vector<Camera*> onscreen;
    std::vector<Camera*> offscreen;
    GetRenderManagerCameras(onscreen, offscreen);
    return int32_t(onscreen.size() + offscreen.size());
}

// The on-screen cameras in depth order from index 0 with the rest null, then the off-screen ones.
int32_t Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    // Has to come before the length is read, because everything below takes the array as present.
    RaiseIfNull(cameras);
    std::vector<Camera*> onscreen;
    std::vector<Camera*> offscreen;
    GetRenderManagerCameras(onscreen, offscreen);
    const int32_t count = int32_t(onscreen.size() + offscreen.size());
    const int32_t length = GetScriptingArrayLength(cameras);
    // Tested before the first write, so a short array is refused with its contents untouched. The
    // second loop has no bounds test of its own and relies on this one: its last index is count -
    // 1.
    if (length < count)
    {
        // The text goes in as an argument of "%s" and not as the format itself, so a percent sign
        // added to the message later would not be read as a format code.
        RaiseArgumentException("%s", kArrayTooSmall);
    }
    // Runs over the whole array and not just to count, so entries left from an earlier call do not
    // survive past the end. With 2 on-screen cameras, 1 off-screen camera and a length of 5, this
    // pass writes A, B, null, null, null.
    for (int32_t i = 0; i < length; ++i)
    {
        SetScriptingArrayElement(cameras, i,
                                 i < int32_t(onscreen.size()) ? ScriptObjectOf(onscreen[size_t(i)]) : nullptr);
    }
    // Overwrites the nulls directly after the on-screen cameras. In the example above C lands at
    // index 2 + 0 = 2, the array ends as A, B, C, null, null, and 3 is returned, which tells the
    // script how many entries to read.
    for (size_t i = 0; i < offscreen.size(); ++i)
    {
        SetScriptingArrayElement(cameras, int32_t(onscreen.size() + i), ScriptObjectOf(offscreen[i]));
    }
    return count;
}

// The rectangle goes back through the pointer, not as a return value, so rect must point to
// storage for a whole Rectf. The matrix getters below work the same way.
void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* rect)
{
    *rect = CameraOf(self).GetPixelRect(true);
}

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return ScriptObjectOf(CameraOf(self).GetTargetTexture());
}

// Scripts see the mask as a signed int with the same 32 bits: a mask with all layers set,
// 0xFFFFFFFF, arrives as -1. Test single bits on the script side and do not compare the value by
// size.
int32_t Camera_get_eventMask(ScriptingObjectPtr self)
{
    return int32_t(CameraOf(self).GetEventMask());
}

int32_t Camera_get_cullingMask(ScriptingObjectPtr self)
{
    return int32_t(CameraOf(self).GetCullingMask());
}

int32_t Camera_get_clearFlags(ScriptingObjectPtr self)
{
    return int32_t(CameraOf(self).GetClearFlags());
}

float Camera_get_nearClipPlane(ScriptingObjectPtr self)
{
    return CameraOf(self).GetNear();
}

float Camera_get_farClipPlane(ScriptingObjectPtr self)
{
    return CameraOf(self).GetFar();
}

float Camera_get_fieldOfView(ScriptingObjectPtr self)
{
    return CameraOf(self).GetFieldOfView();
}

bool Camera_get_hdr(ScriptingObjectPtr self)
{
    return CameraOf(self).GetUsesHDR();
}

float Camera_get_orthographicSize(ScriptingObjectPtr self)
{
    return CameraOf(self).GetOrthographicSize();
}

// The value is handed on as given, zero, negative or NaN included. Any limit on it has to be
// applied by the camera's own setter.
void Camera_set_orthographicSize(ScriptingObjectPtr self, float value)
{
    CameraOf(self).SetOrthographicSize(value);
}

float Camera_get_depth(ScriptingObjectPtr self)
{
    return CameraOf(self).GetDepth();
}

void Camera_set_depth(ScriptingObjectPtr self, float value)
{
    CameraOf(self).SetDepth(value);
}

float Camera_get_aspect(ScriptingObjectPtr self)
{
    return CameraOf(self).GetAspect();
}

// The cast undoes the one in the getter: -1 from a script becomes 0xFFFFFFFF, every layer. The
// conversion is defined for negative values, so bit 31 survives the round trip.
void Camera_set_cullingMask(ScriptingObjectPtr self, int32_t value)
{
    CameraOf(self).SetCullingMask(uint32_t(value));
}

// The colour is read through the pointer without a test, so the caller must pass the address of a
// real value.
void Camera_INTERNAL_set_backgroundColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    CameraOf(self).SetBackgroundColor(*color);
}

// A null or destroyed texture renders to the back buffer.
void Camera_set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    // The camera is resolved before the texture, so a bad self is met first whatever the texture
    // argument holds.
    Camera& camera = CameraOf(self);
    camera.SetTargetTexture(ResolveOrNullAs<RenderTexture>(texture));
}

void Camera_INTERNAL_get_worldToCameraMatrix(ScriptingObjectPtr self, Matrix4x4f* matrix)
{
    *matrix = CameraOf(self).GetWorldToCameraMatrix();
}

void Camera_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* matrix)
{
    *matrix = CameraOf(self).GetProjectionMatrix();
}

// Any value is stored; rendering treats unknown modes as clearing nothing.
void Camera_set_clearFlags(ScriptingObjectPtr self, int32_t flags)
{
    // The signed value keeps its bit pattern, so reading the property back gives the script the
    // same number it set, provided the camera stores it unchanged.
    CameraOf(self).SetClearFlags(uint32_t(flags));
}

// In this and the other point conversions the input comes by pointer and the result goes back by
// value, unlike the INTERNAL_get_ calls with their output pointer. The registered managed
// declaration has to keep the same shape.
Vector3f Camera_INTERNAL_CALL_WorldToScreenPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return CameraOf(self).WorldToScreenPoint(*point);
}

Vector3f Camera_INTERNAL_CALL_WorldToViewportPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return CameraOf(self).WorldToViewportPoint(*point);
}

Vector3f Camera_INTERNAL_CALL_ViewportToWorldPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return CameraOf(self).ViewportToWorldPoint(*point);
}

Vector3f Camera_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return CameraOf(self).ScreenToWorldPoint(*point);
}

Vector3f Camera_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return CameraOf(self).ScreenToViewportPoint(*point);
}

// Scripts render with the camera's target set up, no replacement shader.
void Camera_Render(ScriptingObjectPtr self)
{
    CameraOf(self).StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
}

void Camera_CopyFrom(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Camera& camera = CameraOf(self);
    Camera* source = ResolveOrNullAs<Camera>(other);
    // A null source is logged as an error and the call returns with the target camera unchanged.
    // No exception is raised here, unlike the null array in Camera_GetAllCameras, so the calling
    // script carries on.
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    camera.CopyFrom(*source);
}

// The mode passes through as a plain int in both directions, with no cast and no check against
// known values.
int32_t Camera_get_depthTextureMode(ScriptingObjectPtr self)
{
    return CameraOf(self).GetDepthTextureMode();
}

void Camera_set_depthTextureMode(ScriptingObjectPtr self, int32_t mode)
{
    CameraOf(self).SetDepthTextureMode(mode);
}

Ray Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position)
{
    // Only x and y choose the ray; z is dropped. A position of (100, 50, 7) gives the same ray as
    // (100, 50, 0).
    return CameraOf(self).ScreenPointToRay(Vector2f(position->x, position->y));
}

// The ray of a mouse-message cast: none below the float epsilon or for a direction too short to turn.
bool PrepareMouseRay(const Ray& ray, float distance, Ray& unit)
{
    // Written as a negated comparison so that NaN is refused too: each ordered comparison with NaN
    // is false, and a plain "distance < epsilon" would let it through.
    if (!(distance >= std::numeric_limits<float>::epsilon()))
    {
        return false;
    }
    const float length = Magnitude(ray.direction);
    // The same negated form stops a NaN length, and the lower bound keeps the division below away
    // from zero. On either early return unit is not written, so callers must not use it after
    // false.
    if (!(length > 0.00001f))
    {
        return false;
    }
    // Only the direction is scaled, so distance counts world units along the ray however long the
    // script's direction was. A direction of (0, 0, 2) with distance 10 becomes (0, 0, 1) and
    // still reaches 10 units, not 20.
    unit = Ray(ray.origin, ray.direction / length);
    return true;
}

// The layers a camera's mouse messages reach: its culling and event masks without layer 2.
uint32_t MouseRayMask(const Camera& camera)
{
    // A layer has to be in both masks to be hit. 4 is 1 << 2, so a culling mask of 0xFFFFFFFF with
    // an event mask of 0x25 gives 0x25 & ~0x4 = 0x21, which is layers 0 and 5.
    return camera.GetCullingMask() & camera.GetEventMask() & ~4u;
}

// The trailing int parameter is unnamed because it is not used: the layers come from the camera
// through MouseRayMask. It stays in the signature so that the argument list matches the registered
// call.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    Camera& camera = CameraOf(self);
    IRaycast* raycast = GetIPhysXRaycast();
    Ray unit;
    // Without a physics module, or with a ray that PrepareMouseRay refuses, the script gets null,
    // the same answer as for no object. The module test comes first, so unit is prepared only when
    // there is something to cast with.
    if (raycast == nullptr || !PrepareMouseRay(*ray, distance, unit))
    {
        return nullptr;
    }
    return ScriptObjectOf(raycast->RaycastFirstHitObject(unit, distance, MouseRayMask(camera)));
}

// Follows the 3D version step by step but asks the 2D physics module. The two modules are looked
// up separately, so one kind of cast can work while the other returns null.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry2D(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    Camera& camera = CameraOf(self);
    IPhysics2D* physics = GetIPhysics2D();
    Ray unit;
    if (physics == nullptr || !PrepareMouseRay(*ray, distance, unit))
    {
        return nullptr;
    }
    return ScriptObjectOf(physics->RaycastFirstHitObject(unit, distance, MouseRayMask(camera)));
}

// These objects do their work in their constructors, during static initialisation, so nothing else
// refers to them. The functions above have internal linkage and are reachable by name only through
// an entry here. The string has to match the managed class and method exactly, INTERNAL_ prefix
// included, and the function's parameters must fit the managed declaration; a new binding needs
// both the function and its entry.
InternalCallRegistration s_CameraCount("VorlaEngine.Camera::get_allCamerasCount", &Camera_get_allCamerasCount);
InternalCallRegistration s_CameraAll("VorlaEngine.Camera::GetAllCameras", &Camera_GetAllCameras);
InternalCallRegistration s_CameraPixelRect("VorlaEngine.Camera::INTERNAL_get_pixelRect",
                                           &Camera_INTERNAL_get_pixelRect);
InternalCallRegistration s_CameraTarget("VorlaEngine.Camera::get_targetTexture", &Camera_get_targetTexture);
InternalCallRegistration s_CameraEventMask("VorlaEngine.Camera::get_eventMask", &Camera_get_eventMask);
InternalCallRegistration s_CameraCullingMask("VorlaEngine.Camera::get_cullingMask", &Camera_get_cullingMask);
InternalCallRegistration s_CameraClearFlags("VorlaEngine.Camera::get_clearFlags", &Camera_get_clearFlags);
InternalCallRegistration s_CameraNear("VorlaEngine.Camera::get_nearClipPlane", &Camera_get_nearClipPlane);
InternalCallRegistration s_CameraFar("VorlaEngine.Camera::get_farClipPlane", &Camera_get_farClipPlane);
InternalCallRegistration s_CameraFieldOfView("VorlaEngine.Camera::get_fieldOfView", &Camera_get_fieldOfView);
InternalCallRegistration s_CameraHdr("VorlaEngine.Camera::get_hdr", &Camera_get_hdr);
InternalCallRegistration s_CameraOrthoSize("VorlaEngine.Camera::get_orthographicSize", &Camera_get_orthographicSize);
InternalCallRegistration s_CameraSetOrthoSize("VorlaEngine.Camera::set_orthographicSize", &Camera_set_orthographicSize);
InternalCallRegistration s_CameraDepth("VorlaEngine.Camera::get_depth", &Camera_get_depth);
InternalCallRegistration s_CameraSetDepth("VorlaEngine.Camera::set_depth", &Camera_set_depth);
InternalCallRegistration s_CameraAspect("VorlaEngine.Camera::get_aspect", &Camera_get_aspect);
InternalCallRegistration s_CameraSetCullingMask("VorlaEngine.Camera::set_cullingMask", &Camera_set_cullingMask);
InternalCallRegistration s_CameraSetBackground("VorlaEngine.Camera::INTERNAL_set_backgroundColor",
                                               &Camera_INTERNAL_set_backgroundColor);
InternalCallRegistration s_CameraSetTarget("VorlaEngine.Camera::set_targetTexture", &Camera_set_targetTexture);
InternalCallRegistration s_CameraWorldToCamera("VorlaEngine.Camera::INTERNAL_get_worldToCameraMatrix",
                                               &Camera_INTERNAL_get_worldToCameraMatrix);
InternalCallRegistration s_CameraProjection("VorlaEngine.Camera::INTERNAL_get_projectionMatrix",
                                            &Camera_INTERNAL_get_projectionMatrix);
InternalCallRegistration s_CameraSetClearFlags("VorlaEngine.Camera::set_clearFlags", &Camera_set_clearFlags);
InternalCallRegistration s_CameraWorldToScreen("VorlaEngine.Camera::INTERNAL_CALL_WorldToScreenPoint",
                                               &Camera_INTERNAL_CALL_WorldToScreenPoint);
InternalCallRegistration s_CameraWorldToViewport("VorlaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint",
                                                 &Camera_INTERNAL_CALL_WorldToViewportPoint);
InternalCallRegistration s_CameraViewportToWorld("VorlaEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint",
                                                 &Camera_INTERNAL_CALL_ViewportToWorldPoint);
InternalCallRegistration s_CameraScreenToWorld("VorlaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint",
                                               &Camera_INTERNAL_CALL_ScreenToWorldPoint);
InternalCallRegistration s_CameraScreenToViewport("VorlaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
                                                  &Camera_INTERNAL_CALL_ScreenToViewportPoint);
InternalCallRegistration s_CameraRender("VorlaEngine.Camera::Render", &Camera_Render);
InternalCallRegistration s_CameraCopyFrom("VorlaEngine.Camera::CopyFrom", &Camera_CopyFrom);
InternalCallRegistration s_CameraDepthTextureMode("VorlaEngine.Camera::get_depthTextureMode",
                                                  &Camera_get_depthTextureMode);
InternalCallRegistration s_CameraSetDepthTextureMode("VorlaEngine.Camera::set_depthTextureMode",
                                                     &Camera_set_depthTextureMode);
InternalCallRegistration s_CameraRay("VorlaEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
                                     &Camera_INTERNAL_CALL_ScreenPointToRay);
InternalCallRegistration s_CameraRaycast("VorlaEngine.Camera::INTERNAL_CALL_RaycastTry",
                                         &Camera_INTERNAL_CALL_RaycastTry);
InternalCallRegistration s_CameraRaycast2D("VorlaEngine.Camera::INTERNAL_CALL_RaycastTry2D",
                                           &Camera_INTERNAL_CALL_RaycastTry2D);
} // namespace
