/*
 * Takes a scaled copy of the camera's image into a pooled texture and passes the full image on.
 * OnRenderImage takes the texture and OnPostRender gives it back, so RenderTexture is null between
 * the two uses and other code must not hold on to the pointer.
 */
#include "Game/Scene/Camera/PostProcessGrab.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;

void PostProcessGrab::Construct(PostProcessGrab* self)
{
    // The factor multiplies the screen's size, so 1 keeps it and smaller values shrink the copy.
    self->DownScale = 1.0f;
    self->FilterMode = int32_t(VorlaEngine::FilterMode::Trilinear);
}

void PostProcessGrab::OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination)
{
    // Covers a pass that was not followed by OnPostRender; overwriting the pointer would keep that
    // texture out of the pool.
    if (Object::op_Implicit(RenderTexture))
    {
        VorlaEngine::RenderTexture::ReleaseTemporary(RenderTexture);
        RenderTexture = nullptr;
    }
    // A scale that leaves no pixel still gives a one-pixel copy: the pool has no empty textures.
    const int32_t width = std::max(1, int32_t(float(VorlaEngine::Screen::get_width()) * DownScale));
    // Each side is scaled and cut to a whole number separately: 1920 x 1080 at 0.5 gives 960 x
    // 540, while at 0.0005 both sides come to 0 and are raised to 1.
    const int32_t height = std::max(1, int32_t(float(VorlaEngine::Screen::get_height()) * DownScale));
    RenderTexture = VorlaEngine::RenderTexture::GetTemporary(width, height, 16);
    VorlaEngine::Graphics::Blit(source, RenderTexture);
    // The destination is filled from the source, not from the copy, so DownScale does not coarsen
    // the visible image.
    VorlaEngine::Graphics::Blit(source, destination);
}

void PostProcessGrab::OnPostRender()
{
    // Release and reset belong together: a pointer left behind would be returned to the pool a
    // second time by the next pass.
    if (Object::op_Implicit(RenderTexture))
    {
        VorlaEngine::RenderTexture::ReleaseTemporary(RenderTexture);
        RenderTexture = nullptr;
    }
}

namespace
{
using P = PostProcessGrab;

Managed::Class* const s_PostProcessGrab = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PostProcessGrab")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Field<&P::RenderTexture>("RenderTexture")
                                              .Field<&P::DownScale>("DownScale")
                                              .Field<&P::FilterMode>("FilterMode")
                                              .Field<&P::RTSource>("RTSource")
                                              .Method<&P::Awake>("Awake")
                                              .Method<&P::Reset>("Reset")
                                              .Method<&P::Update>("Update")
                                              .Method<&P::OnRenderImage>("OnRenderImage")
                                              .Method<&P::OnPostRender>("OnPostRender")
                                              .Constructor<&P::Construct>()
                                              .Register();
} // namespace
} // namespace Game::Scene
