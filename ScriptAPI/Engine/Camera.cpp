/*
 * Gives scripts the camera: its properties, point conversions, picking rays and render callbacks.
 * Properties and conversions go straight to native functions through call sites, with structs
 * passed by address. The three Fire methods run in the other direction, calling whichever delegate
 * a script has stored in the matching static field. Those fields live in C++ and are shared by all
 * cameras, so the delegate learns which one is meant from its argument. GUILayer's hit test, two
 * enums and the callback's delegate type are registered here as well.
 */
#include "ScriptAPI/Engine/Camera.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace VorlaEngine
{
namespace
{
// Each text must match the native function's managed signature exactly, and the type given to Get
// further down must match it too. Nothing checks the pair at compile time. Static members such as
// this one take no Camera in their Get type, though the text looks the same as for an instance
// property.
constinit Managed::InternalCallSite s_AllCamerasCount("VorlaEngine.Camera::get_allCamerasCount()");
constinit Managed::InternalCallSite s_GetAllCameras("VorlaEngine.Camera::GetAllCameras(VorlaEngine.Camera[])");
// The INTERNAL_get_ form returns nothing and writes the struct through a reference, seen in the
// trailing &. Its C++ type therefore ends in a pointer and returns void.
constinit Managed::InternalCallSite s_PixelRect("VorlaEngine.Camera::INTERNAL_get_pixelRect(VorlaEngine.Rect&)");
constinit Managed::InternalCallSite s_TargetTexture("VorlaEngine.Camera::get_targetTexture()");
constinit Managed::InternalCallSite s_EventMask("VorlaEngine.Camera::get_eventMask()");
constinit Managed::InternalCallSite s_CullingMask("VorlaEngine.Camera::get_cullingMask()");
constinit Managed::InternalCallSite s_ClearFlags("VorlaEngine.Camera::get_clearFlags()");
constinit Managed::InternalCallSite s_NearClipPlane("VorlaEngine.Camera::get_nearClipPlane()");
constinit Managed::InternalCallSite s_FarClipPlane("VorlaEngine.Camera::get_farClipPlane()");
// With INTERNAL_CALL_ the camera is spelt out as the first parameter, and the struct argument
// follows by reference.
constinit Managed::InternalCallSite
    s_ScreenPointToRay("VorlaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(VorlaEngine.Camera,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_RaycastTry(
    "VorlaEngine.Camera::INTERNAL_CALL_RaycastTry(VorlaEngine.Camera,VorlaEngine.Ray&,System.Single,System.Int32)");
constinit Managed::InternalCallSite s_RaycastTry2D(
    "VorlaEngine.Camera::INTERNAL_CALL_RaycastTry2D(VorlaEngine.Camera,VorlaEngine.Ray&,System.Single,System.Int32)");
// Belongs to GUILayer, so its first argument is a GUILayer and not a Camera.
constinit Managed::InternalCallSite
    s_HitTest("VorlaEngine.GUILayer::INTERNAL_CALL_HitTest(VorlaEngine.GUILayer,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_FieldOfView("VorlaEngine.Camera::get_fieldOfView()");
constinit Managed::InternalCallSite s_Hdr("VorlaEngine.Camera::get_hdr()");
constinit Managed::InternalCallSite s_OrthographicSize("VorlaEngine.Camera::get_orthographicSize()");
constinit Managed::InternalCallSite s_SetOrthographicSize("VorlaEngine.Camera::set_orthographicSize(System.Single)");
constinit Managed::InternalCallSite s_Depth("VorlaEngine.Camera::get_depth()");
constinit Managed::InternalCallSite s_SetDepth("VorlaEngine.Camera::set_depth(System.Single)");
constinit Managed::InternalCallSite s_Aspect("VorlaEngine.Camera::get_aspect()");
constinit Managed::InternalCallSite s_SetCullingMask("VorlaEngine.Camera::set_cullingMask(System.Int32)");
constinit Managed::InternalCallSite
    s_SetBackgroundColor("VorlaEngine.Camera::INTERNAL_set_backgroundColor(VorlaEngine.Color&)");
constinit Managed::InternalCallSite
    s_SetTargetTexture("VorlaEngine.Camera::set_targetTexture(VorlaEngine.RenderTexture)");
constinit Managed::InternalCallSite
    s_WorldToCameraMatrix("VorlaEngine.Camera::INTERNAL_get_worldToCameraMatrix(VorlaEngine.Matrix4x4&)");
constinit Managed::InternalCallSite
    s_ProjectionMatrix("VorlaEngine.Camera::INTERNAL_get_projectionMatrix(VorlaEngine.Matrix4x4&)");
constinit Managed::InternalCallSite s_SetClearFlags("VorlaEngine.Camera::set_clearFlags(VorlaEngine.CameraClearFlags)");
constinit Managed::InternalCallSite s_WorldToScreenPoint(
    "VorlaEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(VorlaEngine.Camera,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_WorldToViewportPoint(
    "VorlaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(VorlaEngine.Camera,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_ViewportToWorldPoint(
    "VorlaEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint(VorlaEngine.Camera,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_ScreenToWorldPoint(
    "VorlaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(VorlaEngine.Camera,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_ScreenToViewportPoint(
    "VorlaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(VorlaEngine.Camera,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_Main("VorlaEngine.Camera::get_main()");
constinit Managed::InternalCallSite s_Render("VorlaEngine.Camera::Render()");
constinit Managed::InternalCallSite s_CopyFrom("VorlaEngine.Camera::CopyFrom(VorlaEngine.Camera)");
constinit Managed::InternalCallSite s_DepthTextureMode("VorlaEngine.Camera::get_depthTextureMode()");
constinit Managed::InternalCallSite
    s_SetDepthTextureMode("VorlaEngine.Camera::set_depthTextureMode(VorlaEngine.DepthTextureMode)");

// The three Fire methods share this. A null field means no script has subscribed, and the event is
// skipped.
void InvokeCameraCallback(CameraCallback* callback, Camera* cam)
{
    if (callback != nullptr)
    {
        callback->Invoke(cam);
    }
}

// Shared by the five point conversions, which differ only in the site they pass. A site given here
// must accept a Camera* and a Vector3* and return a Vector3 by value, since that type is fixed
// below.
Vector3 ConvertPoint(Managed::InternalCallSite& site, Camera* self, const Vector3& position)
{
    // The site takes a mutable Vector3*, so the const input is copied and the caller's point
    // cannot change.
    Vector3 copy = position;
    return site.Get<Vector3(Camera*, Vector3*)>()(self, &copy);
}
} // namespace

// Storage for the static fields that s_Camera registers by address. A script assigning
// Camera.onPreCull writes this very variable, and FireOnPreCull reads it at the next event, so
// there is no second copy to keep in step.
CameraCallback* Camera::onPreCull = nullptr;
CameraCallback* Camera::onPreRender = nullptr;
CameraCallback* Camera::onPostRender = nullptr;

// The delegate is created with the class registered by s_CameraCallback, so that initialiser must
// have run first. The downcast holds because the object is made from exactly that class.
CameraCallback* CameraCallback::New(Managed::Object* target, const Managed::Method* method)
{
    return static_cast<CameraCallback*>(Managed::NewDelegate(Managed::ClassOf<CameraCallback>(), target, method));
}

void CameraCallback::Invoke(Camera* cam)
{
    // A reference argument is passed as the object pointer itself, so the entry is cam and not
    // &cam. The 1 in the call must equal the array's length.
    void* args[] = {cam};
    Managed::InvokeDelegate(this, args, 1);
}

// Follows the usual .NET asynchronous delegate pattern: the returned object is what EndInvoke
// later takes as result, while callback and object are handed on unchanged.
Managed::Object* CameraCallback::BeginInvoke(Camera* cam, Managed::Delegate* callback, Managed::Object* object)
{
    void* args[] = {cam};
    return reinterpret_cast<Managed::Object*>(Managed::BeginInvokeDelegate(this, args, 1, callback, object));
}

// Returns nothing, because the delegate itself has no return value.
void CameraCallback::EndInvoke(Managed::Object* result)
{
    Managed::EndInvokeDelegate(this, result);
}

// Takes the camera as a parameter because the method is static. It is registered as private, as
// are the other two Fire methods, so it is no part of the public script interface.
void Camera::FireOnPreCull(Camera* cam)
{
    InvokeCameraCallback(onPreCull, cam);
}

void Camera::FireOnPreRender(Camera* cam)
{
    InvokeCameraCallback(onPreRender, cam);
}

// Differs from its two siblings only in the field it reads; a script that sets one callback gets
// no calls for the other events.
void Camera::FireOnPostRender(Camera* cam)
{
    InvokeCameraCallback(onPostRender, cam);
}

float Camera::get_fieldOfView()
{
    return s_FieldOfView.Get<float(Camera*)>()(this);
}

bool Camera::get_hdr()
{
    return s_Hdr.Get<bool(Camera*)>()(this);
}

float Camera::get_orthographicSize()
{
    return s_OrthographicSize.Get<float(Camera*)>()(this);
}

void Camera::set_orthographicSize(float value)
{
    s_SetOrthographicSize.Get<void(Camera*, float)>()(this, value);
}

float Camera::get_depth()
{
    return s_Depth.Get<float(Camera*)>()(this);
}

void Camera::set_depth(float value)
{
    s_SetDepth.Get<void(Camera*, float)>()(this, value);
}

float Camera::get_aspect()
{
    return s_Aspect.Get<float(Camera*)>()(this);
}

void Camera::set_cullingMask(int32_t value)
{
    s_SetCullingMask.Get<void(Camera*, int32_t)>()(this, value);
}

// Color is a struct and goes by address, unlike the float and integer setters, which pass their
// value directly. The copy supplies the mutable Color* that the site's type asks for.
void Camera::set_backgroundColor(const Color& value)
{
    Color copy = value;
    s_SetBackgroundColor.Get<void(Camera*, Color*)>()(this, &copy);
}

void Camera::set_targetTexture(RenderTexture* value)
{
    s_SetTargetTexture.Get<void(Camera*, RenderTexture*)>()(this, value);
}

// The native function fills a local matrix through the pointer, which is then returned by value.
// The caller gets a snapshot: changing it does not alter the camera.
Matrix4x4 Camera::get_worldToCameraMatrix()
{
    Matrix4x4 matrix;
    s_WorldToCameraMatrix.Get<void(Camera*, Matrix4x4*)>()(this, &matrix);
    return matrix;
}

Matrix4x4 Camera::get_projectionMatrix()
{
    Matrix4x4 matrix;
    s_ProjectionMatrix.Get<void(Camera*, Matrix4x4*)>()(this, &matrix);
    return matrix;
}

// The enum is passed as itself, without a cast to an integer, so the width of its underlying type
// is part of the native call's contract.
void Camera::set_clearFlags(CameraClearFlags value)
{
    s_SetClearFlags.Get<void(Camera*, CameraClearFlags)>()(this, value);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position)
{
    return ConvertPoint(s_WorldToScreenPoint, this, position);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position)
{
    return ConvertPoint(s_WorldToViewportPoint, this, position);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& position)
{
    return ConvertPoint(s_ViewportToWorldPoint, this, position);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position)
{
    return ConvertPoint(s_ScreenToWorldPoint, this, position);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& position)
{
    return ConvertPoint(s_ScreenToViewportPoint, this, position);
}

// Static, hence the empty argument list. The pointer is returned as received, with no null check.
Camera* Camera::get_main()
{
    return s_Main.Get<Camera*()>()();
}

void Camera::Render()
{
    s_Render.Get<void(Camera*)>()(this);
}

// The receiver goes first and the source second. Both are Camera*, so swapping them would still
// compile and would reverse the copy.
void Camera::CopyFrom(Camera* other)
{
    s_CopyFrom.Get<void(Camera*, Camera*)>()(this, other);
}

DepthTextureMode Camera::get_depthTextureMode()
{
    return s_DepthTextureMode.Get<DepthTextureMode(Camera*)>()(this);
}

void Camera::set_depthTextureMode(DepthTextureMode value)
{
    s_SetDepthTextureMode.Get<void(Camera*, DepthTextureMode)>()(this, value);
}

// The address of the caller's vector is passed without a copy, which the const Vector3* in the
// site's type permits. ScreenPointToRay and the two raycasts do the same.
GUIElement* GUILayer::HitTest(const Vector3& screenPosition)
{
    return s_HitTest.Get<GUIElement*(GUILayer*, const Vector3*)>()(this, &screenPosition);
}

int32_t Camera::get_allCamerasCount()
{
    return s_AllCamerasCount.Get<int32_t()>()();
}

// No array is created here. The caller supplies it, and neither null nor its length is checked
// before the native call.
int32_t Camera::GetAllCameras(Managed::ArrayOf<Camera*>* cameras)
{
    return s_GetAllCameras.Get<int32_t(Managed::ArrayOf<Camera*>*)>()(cameras);
}

// Uses the same out-parameter scheme as the matrices: a local is filled by the native call and
// returned by value.
Rect Camera::get_pixelRect()
{
    Rect rect;
    s_PixelRect.Get<void(Camera*, Rect*)>()(this, &rect);
    return rect;
}

RenderTexture* Camera::get_targetTexture()
{
    return s_TargetTexture.Get<RenderTexture*(Camera*)>()(this);
}

int32_t Camera::get_eventMask()
{
    return s_EventMask.Get<int32_t(Camera*)>()(this);
}

int32_t Camera::get_cullingMask()
{
    return s_CullingMask.Get<int32_t(Camera*)>()(this);
}

CameraClearFlags Camera::get_clearFlags()
{
    return s_ClearFlags.Get<CameraClearFlags(Camera*)>()(this);
}

float Camera::get_nearClipPlane()
{
    return s_NearClipPlane.Get<float(Camera*)>()(this);
}

float Camera::get_farClipPlane()
{
    return s_FarClipPlane.Get<float(Camera*)>()(this);
}

// Unlike the rect and matrix getters, the Ray is declared as a direct return value, so the site's
// function type must keep it that way.
Ray Camera::ScreenPointToRay(const Vector3& position)
{
    return s_ScreenPointToRay.Get<Ray(Camera*, const Vector3*)>()(this, &position);
}

// Ray goes by address, while distance and layerMask go by value in the order of the signature.
// Neither number is checked or adjusted here.
GameObject* Camera::RaycastTry(const Ray& ray, float distance, int32_t layerMask)
{
    return s_RaycastTry.Get<GameObject*(Camera*, const Ray*, float, int32_t)>()(this, &ray, distance, layerMask);
}

// Same arguments as RaycastTry but another native function, so a change to the parameter list has
// to be made in both signatures and both Get types.
GameObject* Camera::RaycastTry2D(const Ray& ray, float distance, int32_t layerMask)
{
    return s_RaycastTry2D.Get<GameObject*(Camera*, const Ray*, float, int32_t)>()(this, &ray, distance, layerMask);
}

namespace
{
using Detail::EnumMember;

// Pairs the names scripts see with the C++ enumerators. The numbers are taken from the enum and
// not repeated here, so they cannot drift apart; a new enumerator, however, needs its own row to
// be visible to scripts.
EnumMember<CameraClearFlags> s_ClearFlagMembers[] = {
    {"Skybox", CameraClearFlags::Skybox},
    {"SolidColor", CameraClearFlags::SolidColor},
    {"Depth", CameraClearFlags::Depth},
    {"Nothing", CameraClearFlags::Nothing},
};

Managed::Class* const s_CameraClearFlags = Detail::RegisterEnum("VorlaEngine", "CameraClearFlags", s_ClearFlagMembers);

EnumMember<DepthTextureMode> s_DepthTextureModeMembers[] = {
    {"None", DepthTextureMode::None},
    {"Depth", DepthTextureMode::Depth},
    {"DepthNormals", DepthTextureMode::DepthNormals},
};

// The variable carries the suffix Enum because s_DepthTextureMode is already the call site of the
// getter above.
Managed::Class* const s_DepthTextureModeEnum =
    Detail::RegisterEnum("VorlaEngine", "DepthTextureMode", s_DepthTextureModeMembers);

// Parent<Behaviour>() refers to a class registered in another source file. C++ leaves the order of
// initialisers between source files open, so nothing here may assume that s_Behaviour has already
// been set.
Managed::Class* const s_GUIElement =
    Managed::ClassBuilder<GUIElement>(kEngineImage, "VorlaEngine", "GUIElement").Parent<Behaviour>().Register();
Managed::Class* const s_GUILayer = Managed::ClassBuilder<GUILayer>(kEngineImage, "VorlaEngine", "GUILayer")
                                       .Parent<Behaviour>()
                                       .Method<&GUILayer::HitTest>("HitTest")
                                       .Register();

using C = Camera;

// RegisterDelegate is not told the C++ type, so its result is also stored in
// ClassHolder<CameraCallback> by hand, tying the managed class to CameraCallback. The slash in the
// name marks a type nested in Camera. This stands before s_Camera, whose static fields have this
// delegate type.
Managed::Class* const s_CameraCallback = Managed::ClassHolder<CameraCallback>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "Camera/CameraCallback", {Managed::TypeSlot<Camera*>()});

// The static fields are bound to C++ variables by address, the methods by member pointer. The two
// RaycastTry methods are private to scripts, like the Fire methods. A mistyped name in this table
// still compiles, as the strings are not checked against the member pointers beside them.
Managed::Class* const s_Camera = Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "Camera")
                                     .Parent<Behaviour>()
                                     .StaticField<CameraCallback*>("onPreCull", &C::onPreCull)
                                     .StaticField<CameraCallback*>("onPreRender", &C::onPreRender)
                                     .StaticField<CameraCallback*>("onPostRender", &C::onPostRender)
                                     .Method<&C::FireOnPreCull>("FireOnPreCull", Managed::kMethodPrivate)
                                     .Method<&C::FireOnPreRender>("FireOnPreRender", Managed::kMethodPrivate)
                                     .Method<&C::FireOnPostRender>("FireOnPostRender", Managed::kMethodPrivate)
                                     .Method<&C::get_fieldOfView>("get_fieldOfView")
                                     .Method<&C::get_hdr>("get_hdr")
                                     .Method<&C::get_orthographicSize>("get_orthographicSize")
                                     .Method<&C::set_orthographicSize>("set_orthographicSize")
                                     .Method<&C::get_depth>("get_depth")
                                     .Method<&C::set_depth>("set_depth")
                                     .Method<&C::get_aspect>("get_aspect")
                                     .Method<&C::set_cullingMask>("set_cullingMask")
                                     .Method<&C::set_backgroundColor>("set_backgroundColor")
                                     .Method<&C::set_targetTexture>("set_targetTexture")
                                     .Method<&C::get_worldToCameraMatrix>("get_worldToCameraMatrix")
                                     .Method<&C::get_projectionMatrix>("get_projectionMatrix")
                                     .Method<&C::set_clearFlags>("set_clearFlags")
                                     .Method<&C::WorldToScreenPoint>("WorldToScreenPoint")
                                     .Method<&C::WorldToViewportPoint>("WorldToViewportPoint")
                                     .Method<&C::ViewportToWorldPoint>("ViewportToWorldPoint")
                                     .Method<&C::ScreenToWorldPoint>("ScreenToWorldPoint")
                                     .Method<&C::ScreenToViewportPoint>("ScreenToViewportPoint")
                                     .Method<&C::get_main>("get_main")
                                     .Method<&C::Render>("Render")
                                     .Method<&C::CopyFrom>("CopyFrom")
                                     .Method<&C::get_depthTextureMode>("get_depthTextureMode")
                                     .Method<&C::set_depthTextureMode>("set_depthTextureMode")
                                     .Method<&C::get_allCamerasCount>("get_allCamerasCount")
                                     .Method<&C::GetAllCameras>("GetAllCameras")
                                     .Method<&C::get_pixelRect>("get_pixelRect")
                                     .Method<&C::get_targetTexture>("get_targetTexture")
                                     .Method<&C::get_eventMask>("get_eventMask")
                                     .Method<&C::get_cullingMask>("get_cullingMask")
                                     .Method<&C::get_clearFlags>("get_clearFlags")
                                     .Method<&C::get_nearClipPlane>("get_nearClipPlane")
                                     .Method<&C::get_farClipPlane>("get_farClipPlane")
                                     .Method<&C::ScreenPointToRay>("ScreenPointToRay")
                                     .Method<&C::RaycastTry>("RaycastTry", Managed::kMethodPrivate)
                                     .Method<&C::RaycastTry2D>("RaycastTry2D", Managed::kMethodPrivate)
                                     .Register();
} // namespace
} // namespace VorlaEngine
