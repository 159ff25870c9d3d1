/*
 * Owns the capture texture at the head of the camera chain and keeps it the size of the screen.
 * Start makes it and attaches the camera; after that Update compares sizes and swaps the texture
 * through FitRenderTexture. The pointer in RenderTexture can therefore change from frame to frame,
 * and PostProcessFinalize reads it anew for each copy.
 */
#include "Game/Scene/Camera/PostProcessDraw.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/FitRenderTexture.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
VorlaEngine::RenderTexture* NewCapture(int32_t width, int32_t height)
{
    auto* texture = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    VorlaEngine::RenderTexture::Construct(texture, width, height, 24);
    texture->set_filterMode(VorlaEngine::FilterMode::Trilinear);
    texture->set_anisoLevel(1);
    texture->set_name(Managed::NewString(CameraNames::kCaptureTextureName));
    return texture;
}
} // namespace

void PostProcessDraw::Start()
{
    // The texture has to exist before it is attached. The first fit has no old texture to take the
    // camera over from, so the camera's target must be set here by hand.
    FitScreen();
    CamMobile->Camera->set_targetTexture(RenderTexture);
}

void PostProcessDraw::Update()
{
    FitScreen();
}

void PostProcessDraw::FitScreen()
{
    // Without a live CamMobile the texture is still fitted, just with no camera to move over.
    VorlaEngine::Camera* captured = Object::op_Implicit(CamMobile) ? CamMobile->Camera : nullptr;
    // Going from 1280 x 720 to 1920 x 1080 makes a new capture and destroys the old one. The
    // result must be stored, or the field would keep pointing at the destroyed texture.
    RenderTexture = FitRenderTexture(RenderTexture, VorlaEngine::Screen::get_width(), VorlaEngine::Screen::get_height(),
                                     &NewCapture, captured);
}

void PostProcessDraw::OnDestroy()
{
    if (Object::op_Implicit(RenderTexture))
    {
        RenderTexture->Release();
    }
}

namespace
{
using P = PostProcessDraw;

Managed::Class* const s_PostProcessDraw = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PostProcessDraw")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Field<&P::CamMobile>("CamMobile")
                                              .Field<&P::RenderTexture>("RenderTexture")
                                              .Method<&P::Awake>("Awake")
                                              .Method<&P::Start>("Start")
                                              .Method<&P::Update>("Update")
                                              .Method<&P::OnPostRender>("OnPostRender")
                                              .Method<&P::OnDestroy>("OnDestroy")
                                              .Register();
} // namespace
} // namespace Game::Scene
