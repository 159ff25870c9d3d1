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
constinit Managed::InternalCallSite s_AllCamerasCount("VorlaEngine.Camera::get_allCamerasCount()");
constinit Managed::InternalCallSite s_GetAllCameras("VorlaEngine.Camera::GetAllCameras(VorlaEngine.Camera[])");
constinit Managed::InternalCallSite s_PixelRect("VorlaEngine.Camera::INTERNAL_get_pixelRect(VorlaEngine.Rect&)");
constinit Managed::InternalCallSite s_TargetTexture("VorlaEngine.Camera::get_targetTexture()");
constinit Managed::InternalCallSite s_EventMask("VorlaEngine.Camera::get_eventMask()");
constinit Managed::InternalCallSite s_CullingMask("VorlaEngine.Camera::get_cullingMask()");
constinit Managed::InternalCallSite s_ClearFlags("VorlaEngine.Camera::get_clearFlags()");
constinit Managed::InternalCallSite s_NearClipPlane("VorlaEngine.Camera::get_nearClipPlane()");
constinit Managed::InternalCallSite s_FarClipPlane("VorlaEngine.Camera::get_farClipPlane()");
constinit Managed::InternalCallSite
    s_ScreenPointToRay("VorlaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(VorlaEngine.Camera,VorlaEngine.Vector3&)");
constinit Managed::InternalCallSite s_RaycastTry(
    "VorlaEngine.Camera::INTERNAL_CALL_RaycastTry(VorlaEngine.Camera,VorlaEngine.Ray&,System.Single,System.Int32)");
constinit Managed::InternalCallSite s_RaycastTry2D(
    "VorlaEngine.Camera::INTERNAL_CALL_RaycastTry2D(VorlaEngine.Camera,VorlaEngine.Ray&,System.Single,System.Int32)");
constinit Managed::InternalCallSite
    s_HitTest("VorlaEngine.GUILayer::INTERNAL_CALL_HitTest(VorlaEngine.GUILayer,VorlaEngine.Vector3&)");
} // namespace

GUIElement* GUILayer::HitTest(const Vector3& screenPosition)
{
    return s_HitTest.Get<GUIElement*(GUILayer*, const Vector3*)>()(this, &screenPosition);
}

int32_t Camera::get_allCamerasCount()
{
    return s_AllCamerasCount.Get<int32_t()>()();
}

int32_t Camera::GetAllCameras(Managed::ArrayOf<Camera*>* cameras)
{
    return s_GetAllCameras.Get<int32_t(Managed::ArrayOf<Camera*>*)>()(cameras);
}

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

Ray Camera::ScreenPointToRay(const Vector3& position)
{
    return s_ScreenPointToRay.Get<Ray(Camera*, const Vector3*)>()(this, &position);
}

GameObject* Camera::RaycastTry(const Ray& ray, float distance, int32_t layerMask)
{
    return s_RaycastTry.Get<GameObject*(Camera*, const Ray*, float, int32_t)>()(this, &ray, distance, layerMask);
}

GameObject* Camera::RaycastTry2D(const Ray& ray, float distance, int32_t layerMask)
{
    return s_RaycastTry2D.Get<GameObject*(Camera*, const Ray*, float, int32_t)>()(this, &ray, distance, layerMask);
}

namespace
{
using Detail::EnumMember;

EnumMember<CameraClearFlags> s_ClearFlagMembers[] = {
    {"Skybox", CameraClearFlags::Skybox},
    {"SolidColor", CameraClearFlags::SolidColor},
    {"Depth", CameraClearFlags::Depth},
    {"Nothing", CameraClearFlags::Nothing},
};

Managed::Class* const s_CameraClearFlags = Detail::RegisterEnum("VorlaEngine", "CameraClearFlags", s_ClearFlagMembers);

Managed::Class* const s_GUIElement =
    Managed::ClassBuilder<GUIElement>(kEngineImage, "VorlaEngine", "GUIElement").Parent<Behaviour>().Register();
Managed::Class* const s_GUILayer = Managed::ClassBuilder<GUILayer>(kEngineImage, "VorlaEngine", "GUILayer")
                                       .Parent<Behaviour>()
                                       .Method<&GUILayer::HitTest>("HitTest")
                                       .Register();

using C = Camera;

Managed::Class* const s_Camera = Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "Camera")
                                     .Parent<Behaviour>()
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
