/*
 * Draws textured quads straight through GL for other effects, once for each pass of the given
 * material. The drawing methods share one sequence: make the target active, save the matrices,
 * load a projection, draw the passes and restore the matrices. No state is kept between calls, and
 * the active target is left as set.
 */
#include "Game/Scene/Effects/PostEffectsHelper.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::GL;
using VorlaEngine::RenderTexture;

namespace
{
constexpr const char* kMainTexture = "_MainTex";

// The texture coordinate goes first because a vertex takes the one current when it is issued.
void Corner(float u, float v, float x, float y, float z)
{
    GL::TexCoord2(u, v);
    GL::Vertex3(x, y, z);
}
} // namespace

// Only logs: nothing is written to the destination.
void PostEffectsHelper::OnRenderImage(RenderTexture*, RenderTexture*)
{
    VorlaEngine::Debug::Log(reinterpret_cast<Managed::Object*>(
        Managed::NewString("Post effects helper: it draws only for other effects, never as an effect itself")));
}

// Fills the camera's view with `source`, on a plane `dist` in front of the camera.
void PostEffectsHelper::DrawLowLevelPlaneAlignedWithCamera(float dist, RenderTexture* source, RenderTexture* dest,
                                                           VorlaEngine::Material* material,
                                                           VorlaEngine::Camera* cameraForProjectionMatrix)
{
    RenderTexture::set_active(dest);
    material->SetTexture(Managed::NewString(kMainTexture), source);
    GL::PushMatrix();
    // With an identity view the corners below are in camera space, where forward is negative z;
    // hence -dist.
    GL::LoadIdentity();
    GL::LoadProjectionMatrix(cameraForProjectionMatrix->get_projectionMatrix());
    const float fovYHalfRad = cameraForProjectionMatrix->get_fieldOfView() * 0.5f * 3.14159265f / 180.0f;
    const float cotangent = std::cos(fovYHalfRad) / std::sin(fovYHalfRad);
    const float aspect = cameraForProjectionMatrix->get_aspect();
    // Dividing by the cotangent multiplies by the tangent of half the vertical field of view. At
    // 90 degrees and a distance of 2 the cotangent is 1, so y is 2, and an aspect of 1.5 makes x
    // 3.
    const float x = aspect * dist / cotangent;
    const float y = dist / cotangent;
    for (int32_t pass = 0; pass < material->get_passCount(); ++pass)
    {
        material->SetPass(pass);
        GL::Begin(GL::QUADS);
        // v is 1 along the lower edge and 0 along the upper, so it runs against y. The other quads
        // here use the same layout.
        Corner(0.0f, 1.0f, -x, -y, -dist);
        Corner(1.0f, 1.0f, x, -y, -dist);
        Corner(1.0f, 0.0f, x, y, -dist);
        Corner(0.0f, 0.0f, -x, y, -dist);
        GL::End();
    }
    GL::PopMatrix();
}

// The size of `dest` is read for the strip widths, so it must be a real texture. No source is
// bound; the material draws with the textures it already has.
void PostEffectsHelper::DrawBorder(RenderTexture* dest, VorlaEngine::Material* material)
{
    RenderTexture::set_active(dest);
    GL::PushMatrix();
    GL::LoadOrtho();
    // Texture coordinates (0, 1), (1, 1), (1, 0), (0, 0) on the corners in the order given.
    const auto strip = [](float x1, float y1, float x2, float y2)
    {
        Corner(0.0f, 1.0f, x1, y1, 0.1f);
        Corner(1.0f, 1.0f, x2, y1, 0.1f);
        Corner(1.0f, 0.0f, x2, y2, 0.1f);
        Corner(0.0f, 0.0f, x1, y2, 0.1f);
    };
    for (int32_t pass = 0; pass < material->get_passCount(); ++pass)
    {
        material->SetPass(pass);
        GL::Begin(GL::QUADS);
        // Left, right, bottom and top strips, each one pixel thick: 1 / 1920 of the width on a
        // 1920-pixel target. They run the full length of their sides, so the corner pixels are
        // drawn twice in each pass, which shows if the material blends.
        strip(0.0f, 0.0f, 1.0f / float(dest->get_width()), 1.0f);
        strip(1.0f - 1.0f / float(dest->get_width()), 0.0f, 1.0f, 1.0f);
        strip(0.0f, 0.0f, 1.0f, 1.0f / float(dest->get_height()));
        strip(0.0f, 1.0f - 1.0f / float(dest->get_height()), 1.0f, 1.0f);
        GL::End();
    }
    GL::PopMatrix();
}

// Takes both x values before the y values, unlike the strips in DrawBorder. The texture
// coordinates cover the whole source whatever the rectangle, so (0, 0.5, 0, 0.5) squeezes the full
// picture into the lower left quarter.
void PostEffectsHelper::DrawLowLevelQuad(float x1, float x2, float y1, float y2, RenderTexture* source,
                                         RenderTexture* dest, VorlaEngine::Material* material)
{
    RenderTexture::set_active(dest);
    material->SetTexture(Managed::NewString(kMainTexture), source);
    GL::PushMatrix();
    GL::LoadOrtho();
    for (int32_t pass = 0; pass < material->get_passCount(); ++pass)
    {
        material->SetPass(pass);
        GL::Begin(GL::QUADS);
        Corner(0.0f, 1.0f, x1, y1, 0.1f);
        Corner(1.0f, 1.0f, x2, y1, 0.1f);
        Corner(1.0f, 0.0f, x2, y2, 0.1f);
        Corner(0.0f, 0.0f, x1, y2, 0.1f);
        GL::End();
    }
    GL::PopMatrix();
}

namespace
{
using H = PostEffectsHelper;

Managed::Class* const s_PostEffectsHelper =
    Managed::ClassBuilder<H>(kGameImage, "Game.Scene", "PostEffectsHelper")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&H::Start>("Start")
        .Method<&H::OnRenderImage>("OnRenderImage")
        .Method<&H::DrawLowLevelPlaneAlignedWithCamera>("DrawLowLevelPlaneAlignedWithCamera")
        .Method<&H::DrawBorder>("DrawBorder")
        .Method<&H::DrawLowLevelQuad>("DrawLowLevelQuad")
        .Method<&H::Main>("Main")
        .Register();
} // namespace
} // namespace Game::Scene
