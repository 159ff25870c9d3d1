/*
 * Copies the capture texture to the finishing camera's destination and switches the whole chain
 * between captured and direct drawing. Toggle keeps four things in step: this component, the
 * finishing camera, the PostProcessDraw and the main camera's target. Update can only switch the
 * chain off; switching it on again takes a call to Toggle from elsewhere.
 */
#include "Game/Scene/Camera/PostProcessFinalize.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/CameraPassState.h"
#include "Game/Scene/Camera/PostProcessDraw.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void PostProcessFinalize::Start()
{
    PPDraw = GetComponent<PostProcessDraw>();
    if (!Object::op_Implicit(PPDraw))
    {
        set_enabled(false);
    }
}

void PostProcessFinalize::Update()
{
    // Both conditions are needed: with no editor query registered the second is false, and the
    // chain stays on even when no level is played. Toggle disables this component too, so this
    // check stops running after it has fired.
    if (!CameraPassState::IsLevelPlayed() && CameraPassState::IsEditorWithoutLevel())
    {
        Toggle(false);
    }
}

void PostProcessFinalize::OnRenderImage(VorlaEngine::RenderTexture*, VorlaEngine::RenderTexture* destination)
{
    if (Object::op_Implicit(PPDraw))
    {
        VorlaEngine::Graphics::Blit(PPDraw->RenderTexture, destination);
    }
}

void PostProcessFinalize::Toggle(bool enable)
{
    set_enabled(enable);
    if (Object::op_Implicit(Camera))
    {
        Camera->set_enabled(enable);
    }
    // Toggle may be called before Start has looked the component up, so the lookup is repeated
    // here.
    if (!Object::op_Implicit(PPDraw))
    {
        PPDraw = GetComponent<PostProcessDraw>();
    }
    // Switched off, the chain is bypassed rather than blanked: the main camera goes on drawing the
    // menus' sky and clouds, straight to the screen.
    if (enable && Object::op_Implicit(CamMobile::Instance) && Object::op_Implicit(CamMobile::Instance->Camera))
    {
        CamMobile::Instance->Camera->set_enabled(true);
    }
    if (Object::op_Implicit(PPDraw))
    {
        PPDraw->set_enabled(enable);
        // The screen may have changed size while the chain was off.
        if (enable)
        {
            // This has to come before the target is chosen below, because it may replace
            // RenderTexture. It also makes the texture if PostProcessDraw has not started yet.
            PPDraw->FitScreen();
        }
        if (Object::op_Implicit(PPDraw->CamMobile) && Object::op_Implicit(PPDraw->CamMobile->Camera))
        {
            VorlaEngine::Camera* captured = PPDraw->CamMobile->Camera;
            // A null target makes a camera draw to the screen, which is the bypass.
            VorlaEngine::RenderTexture* target = enable ? PPDraw->RenderTexture : nullptr;
            // Logs only a real change, so repeated calls with the same value stay quiet.
            if (!Object::op_Equality(captured->get_targetTexture(), target))
            {
                VorlaEngine::Debug::Log(
                    Managed::NewString(enable ? CameraNames::kChainOnLog : CameraNames::kChainBypassedLog));
            }
            // While bypassed the camera's target is null, so FitScreen does not move it to a new
            // capture; this line reattaches it.
            captured->set_targetTexture(target);
        }
    }
}

namespace
{
using P = PostProcessFinalize;

// PPDraw is registered as private because the code finds it by itself, while Camera is not looked
// up anywhere here and has to be assigned.
Managed::Class* const s_PostProcessFinalize = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PostProcessFinalize")
                                                  .Parent<VorlaEngine::MonoBehaviour>()
                                                  .Field<&P::Camera>("Camera")
                                                  .Field<&P::PPDraw>("PPDraw", Managed::kFieldPrivate)
                                                  .Method<&P::Start>("Start")
                                                  .Method<&P::Update>("Update")
                                                  .Method<&P::OnRenderImage>("OnRenderImage")
                                                  .Method<&P::Toggle>("Toggle")
                                                  .Register();
} // namespace
} // namespace Game::Scene
