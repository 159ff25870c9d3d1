/*
 * Four camera components that hook into the engine's render callbacks or its per-frame update.
 * CaptureLSO and CaptureScreen take images of what was drawn: one reads pixels into a texture once
 * and hands it to MKIngame, the other blits each image into a texture of its own. GodRays and
 * HeatDistortion follow the state of the level through LevelInPlay, the first to toggle another
 * component, the second to choose between a distorting and a plain blit. The builders at the end
 * register the classes and their methods under managed names.
 */
#include "Game/SpriteBatch/Drawing/ImageEffects.h"

#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

namespace Game
{
using VorlaEngine::RenderTexture;

namespace
{
constexpr auto kARGB32Texture = VorlaEngine::TextureFormat::ARGB32;
// The engine's first render texture format: eight bits for each of alpha, red, green and blue.
constexpr auto kARGB32Target = VorlaEngine::RenderTextureFormat(0);

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}

// A preview counts as play too, so the sun shafts and the heat pass treat both states alike.
bool LevelInPlay()
{
    return MKMain::GameState == GameState::Ingame || MKMain::GameState == GameState::Preview;
}
} // namespace

// RenderResult doubles as the done flag, so the body runs once per component and later renders
// return at the first test. A run that is not on mobile returns there as well and leaves the
// global shader value untouched.
void CaptureLSO::OnPostRender()
{
    if (!XNAGame::get_IsMobile() || RenderResult != nullptr)
    {
        return;
    }
    const int32_t width = VorlaEngine::Screen::get_width();
    const int32_t height = VorlaEngine::Screen::get_height();
    auto* capture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(capture, width, height, kARGB32Texture, true);
    // Copies the whole screen-sized rectangle from the current render target to the texture's
    // origin. The last argument has the mip levels rebuilt, which the texture was created with.
    capture->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, float(width), float(height)), 0, 0, true);
    // ReadPixels fills the pixels on the CPU side; Apply uploads them, so it has to run before the
    // texture is drawn with.
    capture->Apply();
    RenderResult = capture;
    // The session shares this texture object, it gets no copy. The global shader value is set
    // last, when the pixels are already in place.
    MKIngame::texNonProLSOMask = capture;
    VorlaEngine::Shader::SetGlobalInt(Name(DrawingNames::kGlobalCapturedScreen), 1);
}

void CaptureScreen::OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination)
{
    // The copy is created for the first image and keeps that screen size; a later image of another
    // size is scaled into it by the blit.
    if (RenderTexture == nullptr)
    {
        // Inside this struct the plain name RenderTexture means the field, so the type has to be
        // written with its namespace.
        RenderTexture = reinterpret_cast<VorlaEngine::RenderTexture*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
        VorlaEngine::RenderTexture::Construct(RenderTexture, VorlaEngine::Screen::get_width(),
                                              VorlaEngine::Screen::get_height(), 0, kARGB32Target);
    }
    VorlaEngine::Graphics::Blit(source, RenderTexture);
    // Reads the copy, not source, so the blit above must come first.
    VorlaEngine::Graphics::Blit(RenderTexture, destination);
}

// Starting with the effect off makes the first Update in a level take the switch-on path, which is
// also the path that places the sun.
void GodRays::Awake()
{
    mbSunShafts = static_cast<VorlaEngine::MonoBehaviour*>(GetComponent(Name(DrawingNames::kSunShaftsType)));
    if (mbSunShafts != nullptr)
    {
        mbSunShafts->set_enabled(false);
    }
}

void GodRays::Update()
{
    // Without a session the effect keeps whatever state it had; it is switched off only when a
    // session exists and the level is not in play.
    if (MKMain::MKIngame == nullptr || mbSunShafts == nullptr)
    {
        return;
    }
    if (!LevelInPlay())
    {
        mbSunShafts->set_enabled(false);
        return;
    }
    // The sun is placed once per switch-on, not every frame. A changed SunViewportPos or
    // goSunLocation therefore shows only after the effect has gone off and on again.
    if (mbSunShafts->get_enabled())
    {
        return;
    }
    mbSunShafts->set_enabled(true);
    const MainCamera* main = MainCamera::Instance;
    if (goSunLocation != nullptr && main != nullptr && main->Camera != nullptr && SunViewportPos != nullptr &&
        SunViewportPos->Length() > 0)
    {
        const VorlaEngine::Vector2 sun = (*SunViewportPos)[0];
        VorlaEngine::Camera* camera = main->Camera;
        // Viewport positions run from (0, 0) at the bottom-left to (1, 1) at the top-right, so
        // (0.5, 0.5) is the middle of the view. The far clip distance as depth puts the sun as far
        // away as the camera can see.
        goSunLocation->get_transform()->set_position(
            camera->ViewportToWorldPoint(VorlaEngine::Vector3(sun.x, sun.y, camera->get_farClipPlane())));
    }
}

void HeatDistortion::Start()
{
    if (HeatDistortionMaterial == nullptr)
    {
        return;
    }
    // The shared asset stays untouched.
    auto* copy =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(copy, HeatDistortionMaterial);
    HeatDistortionMaterial = copy;
    HeatDistortionMaterial->SetFloat(Name(DrawingNames::kPropScreenWidth), float(VorlaEngine::Screen::get_width()));
    HeatDistortionMaterial->SetFloat(Name(DrawingNames::kPropScreenHeight), float(VorlaEngine::Screen::get_height()));
    // Started last, because SetTiling works through the field, which must already hold the copy.
    // Without a material the early return above means it never starts.
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(SetTiling().ToObject()));
}

Managed::Coroutine HeatDistortion::SetTiling()
{
    // The multiplier is the divisor below, so the coroutine waits a frame at a time until it is no
    // longer 0.
    while (MKMain::get_ScreenMatrixMultiplier().x == 0.0f)
    {
        co_yield reinterpret_cast<VorlaEngine::WaitForEndOfFrame*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>()));
    }
    if (HeatDistortionMaterial != nullptr)
    {
        Managed::String* tiling = Name(DrawingNames::kPropTiling);
        // A tiling of 3 with a multiplier of 1.5 becomes 2. The result overwrites the value it was
        // read from, so this must run once per copy: a second run would divide the 2 again.
        HeatDistortionMaterial->SetFloat(tiling, HeatDistortionMaterial->GetFloat(tiling) /
                                                     MKMain::get_ScreenMatrixMultiplier().x);
    }
}

// The order of the tests matters, since the material and then its shader are checked for null
// before they are used. A missing session does not block the pass; it only means there is no end
// message to ask about.
bool HeatDistortion::PassRuns()
{
    const MKIngame* session = MKMain::MKIngame;
    return LevelInPlay() && (session == nullptr || !session->get_EndLevelMessageVisible()) && !MKHUD::MessageBoxOpen &&
           HeatDistortionMaterial != nullptr && HeatDistortionMaterial->get_shader() != nullptr &&
           HeatDistortionMaterial->get_shader()->get_isSupported() && FireManager::get_Fires()->Count() > 0;
}

void HeatDistortion::OnRenderImage(RenderTexture* src, RenderTexture* dest)
{
    // Both branches write dest, so the image reaches the next stage whether or not the distortion
    // applies.
    if (PassRuns())
    {
        VorlaEngine::Graphics::Blit(src, dest, HeatDistortionMaterial);
    }
    else
    {
        VorlaEngine::Graphics::Blit(src, dest);
    }
}

namespace
{
// These builders run during static initialisation. Start and Update are registered even where
// their bodies are empty.
Managed::Class* const s_CaptureLSO = Managed::ClassBuilder<CaptureLSO>(kGameImage, "Game", "CaptureLSO")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&CaptureLSO::RenderResult>("RenderResult")
                                         .Method<&CaptureLSO::Start>("Start")
                                         .Method<&CaptureLSO::Update>("Update")
                                         .Method<&CaptureLSO::OnPostRender>("OnPostRender")
                                         .Register();
Managed::Class* const s_CaptureScreen = Managed::ClassBuilder<CaptureScreen>(kGameImage, "Game", "CaptureScreen")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&CaptureScreen::RenderTexture>("RenderTexture")
                                            .Method<&CaptureScreen::Start>("Start")
                                            .Method<&CaptureScreen::Update>("Update")
                                            .Method<&CaptureScreen::OnRenderImage>("OnRenderImage")
                                            .Register();
Managed::Class* const s_GodRays = Managed::ClassBuilder<GodRays>(kGameImage, "Game", "GodRays")
                                      .Parent<VorlaEngine::MonoBehaviour>()
                                      .Field<&GodRays::mbSunShafts>("mbSunShafts")
                                      .Field<&GodRays::SunViewportPos>("SunViewportPos")
                                      .Field<&GodRays::goSunLocation>("goSunLocation")
                                      .Method<&GodRays::Awake>("Awake")
                                      .Method<&GodRays::Update>("Update")
                                      .Register();
Managed::Class* const s_HeatDistortion = Managed::ClassBuilder<HeatDistortion>(kGameImage, "Game", "HeatDistortion")
                                             .Parent<VorlaEngine::MonoBehaviour>()
                                             .Field<&HeatDistortion::HeatDistortionMaterial>("HeatDistortionMaterial")
                                             .Method<&HeatDistortion::Start>("Start")
                                             .Method<&HeatDistortion::Update>("Update")
                                             .Method<&HeatDistortion::SetTiling>("SetTiling")
                                             .Method<&HeatDistortion::OnRenderImage>("OnRenderImage")
                                             .Register();
} // namespace
} // namespace Game
