/*
 * Fogs the camera image by sending the fog material four world-space rays to the far-plane
 * corners, the camera position and the fog settings, then drawing one full-screen quad.
 * OnRenderImage drives it in a fixed order: resource check, flat-camera check, rays, material
 * values, quad. Both early exits copy the source, so the destination still gets an image. The
 * camera fields are rewritten from the live camera on each frame that passes those exits. Static
 * objects at the end register the class and its factory, which supplies the shader that the
 * resource check turns into a material.
 */
#include "Game/Scene/Effects/GlobalFog.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::GL;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

namespace
{
Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}

// A ray is a direction, so its fourth component is 0.
Vector4 Row(const Vector3& v)
{
    return Vector4(v.x, v.y, v.z, 0.0f);
}

// The texture coordinate doubles as the position because LoadOrtho maps the screen to 0..1. It
// must be set before the vertex, since a vertex takes the coordinate current when it is issued.
void Corner(float u, float v, float row)
{
    GL::MultiTexCoord2(0, u, v);
    GL::Vertex3(u, v, row);
}
} // namespace

// The CAMERA_ values are placeholders: OnRenderImage overwrites them from the camera before it
// reads them.
void GlobalFog::Construct(GlobalFog* self)
{
    PostEffectsBase::Construct(self);
    self->fogMode = AbsoluteYAndDistance;
    self->CAMERA_NEAR = 0.5f;
    self->CAMERA_FAR = 50.0f;
    self->CAMERA_FOV = 60.0f;
    self->CAMERA_ASPECT_RATIO = 1.333333f;
    self->startDistance = 200.0f;
    self->globalDensity = 1.0f;
    self->heightScale = 100.0f;
    self->globalFogColor = VorlaEngine::Color(0.5f, 0.5f, 0.5f, 1.0f);
}

// Called at the start of each OnRenderImage. The present material goes in and the result is stored
// back, and isSupported is read only after both calls, so the verdict reflects the state they
// leave.
bool GlobalFog::CheckResources()
{
    CheckSupport(true);
    fogMaterial = CheckShaderAndCreateMaterial(fogShader, fogMaterial);
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void GlobalFog::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // The material is tested as well as the support result, because everything below writes to it.
    if (!CheckResources() || !Object::op_Implicit(fogMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    // The rays below are a perspective camera's; a flat camera's depth gives no distance to fog by.
    if (ProjectsFlat(camera))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    VorlaEngine::Transform* transform = camera->get_transform();
    CAMERA_NEAR = camera->get_nearClipPlane();
    CAMERA_FAR = camera->get_farClipPlane();
    CAMERA_FOV = camera->get_fieldOfView();
    CAMERA_ASPECT_RATIO = camera->get_aspect();

    // The field of view is the full vertical angle in degrees, so it is halved and turned into
    // radians. At 60 degrees t is 0.577; with a near plane of 0.5 and an aspect of 1.333, toTop is
    // 0.289 long and toRight 0.385.
    const float t = std::tan(CAMERA_FOV * 0.5f * 3.14159265f / 180.0f);
    const Vector3 toRight = transform->get_right() * (CAMERA_NEAR * t * CAMERA_ASPECT_RATIO);
    const Vector3 toTop = transform->get_up() * (CAMERA_NEAR * t);
    const Vector3 n = transform->get_forward() * CAMERA_NEAR;
    Vector3 topLeft = n - toRight + toTop;
    // Length of a ray from the camera to a far-plane corner, found by stretching the near-plane
    // ray by far/near. With the figures above and a far plane of 50, 0.694 * 50 / 0.5 gives 69.4.
    // It must be taken before topLeft is normalized. The view is symmetric, so one length serves
    // all four corners.
    const float scale = Vector3::Magnitude(topLeft) * CAMERA_FAR / CAMERA_NEAR;
    topLeft = Vector3::Normalize(topLeft) * scale;
    const Vector3 topRight = Vector3::Normalize(n + toRight + toTop) * scale;
    const Vector3 bottomRight = Vector3::Normalize(n + toRight - toTop) * scale;
    const Vector3 bottomLeft = Vector3::Normalize(n - toRight - toTop) * scale;

    // The row order is a contract with CustomGraphicsBlit, whose corners carry these row numbers
    // in z. Changing one without the other pairs corners with the wrong rays.
    VorlaEngine::Matrix4x4 corners = VorlaEngine::Matrix4x4::identity();
    corners.SetRow(0, Row(topLeft));
    corners.SetRow(1, Row(topRight));
    corners.SetRow(2, Row(bottomRight));
    corners.SetRow(3, Row(bottomLeft));
    fogMaterial->SetMatrix(Name(EffectNames::kFrustumCornersWS), corners);
    const Vector3 position = transform->get_position();
    fogMaterial->SetVector(Name(EffectNames::kCameraWS), Vector4(position.x, position.y, position.z, 0.0f));
    // startDistance must not be 0, as its reciprocal is sent. With 200 and a scale of 1388 the
    // pair is 0.005 and 1188.
    fogMaterial->SetVector(Name(EffectNames::kStartDistance),
                           Vector4(1.0f / startDistance, scale - startDistance, 0.0f, 0.0f));
    // heightScale is sent as a reciprocal too, 100 becoming 0.01, so it must also be nonzero.
    fogMaterial->SetVector(Name(EffectNames::kY), Vector4(height, 1.0f / heightScale, 0.0f, 0.0f));
    fogMaterial->SetFloat(Name(EffectNames::kGlobalDensity), globalDensity * 0.01f);
    fogMaterial->SetColor(Name(EffectNames::kFogColor), globalFogColor);
    // The mode is used directly as the pass index, so Distance draws pass 2; the enum values must
    // stay in step with the shader's pass order.
    CustomGraphicsBlit(source, destination, fogMaterial, fogMode);
}

// Draws the quad by hand because each corner needs its own ray row in z. The target is bound
// first, and the texture is set before SetPass so that the pass is applied with it. SetPass in
// turn has to precede Begin. The push and pop keep the orthographic matrices from leaking into
// later drawing.
void GlobalFog::CustomGraphicsBlit(RenderTexture* source, RenderTexture* dest, VorlaEngine::Material* fxMaterial,
                                   int32_t passNr)
{
    RenderTexture::set_active(dest);
    fxMaterial->SetTexture(Name(EffectNames::kMainTex), source);
    GL::PushMatrix();
    GL::LoadOrtho();
    EffectDraws::NoteQuad(source, dest, fxMaterial, passNr);
    fxMaterial->SetPass(passNr);
    GL::Begin(GL::QUADS);
    Corner(0.0f, 0.0f, 3.0f);
    Corner(1.0f, 0.0f, 2.0f);
    Corner(1.0f, 1.0f, 1.0f);
    Corner(0.0f, 1.0f, 0.0f);
    GL::End();
    GL::PopMatrix();
}

namespace
{
using G = GlobalFog;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Runs during static initialization. The strings are the names the managed side sees, so renaming
// a C++ member does not change them.
Managed::Class* const s_GlobalFog = Managed::ClassBuilder<G>(kGameImage, "Game.Scene", "GlobalFog")
                                        .Parent<PostEffectsBase>()
                                        .Field<&G::fogMode>("fogMode")
                                        .Field<&G::CAMERA_NEAR>("CAMERA_NEAR", Managed::kFieldPrivate)
                                        .Field<&G::CAMERA_FAR>("CAMERA_FAR", Managed::kFieldPrivate)
                                        .Field<&G::CAMERA_FOV>("CAMERA_FOV", Managed::kFieldPrivate)
                                        .Field<&G::CAMERA_ASPECT_RATIO>("CAMERA_ASPECT_RATIO", Managed::kFieldPrivate)
                                        .Field<&G::startDistance>("startDistance")
                                        .Field<&G::globalDensity>("globalDensity")
                                        .Field<&G::heightScale>("heightScale")
                                        .Field<&G::height>("height")
                                        .Field<&G::globalFogColor>("globalFogColor")
                                        .Field<&G::fogShader>("fogShader")
                                        .Field<&G::fogMaterial>("fogMaterial", Managed::kFieldPrivate)
                                        .Method<&G::OnRenderImage>("OnRenderImage", kVirtual)
                                        .Method<&G::CustomGraphicsBlit>("CustomGraphicsBlit", Managed::kMethodPublic)
                                        .Constructor<&G::Construct>()
                                        .Register();

// The shader is assigned here because CheckResources builds the material from it. If the component
// cannot be added, null goes back to the caller.
VorlaEngine::MonoBehaviour* AddGlobalFog(VorlaEngine::GameObject& camera)
{
    auto* fog = camera.AddComponent<GlobalFog>();
    if (fog != nullptr)
    {
        fog->fogShader = MakeSceneShader(EffectNames::kGlobalFogShader);
    }
    return fog;
}

const SceneEffectRegistration s_GlobalFogEntry("GlobalFog", &AddGlobalFog);
} // namespace
} // namespace Game::Scene
