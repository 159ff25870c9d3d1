/*
 * Blurs motion by keeping a history texture across frames: each frame is drawn into it through the
 * material, and the result is copied to the destination. Start adds a render-texture check to the
 * base class's shader check, and OnDisable drops the history along with the material.
 * OnRenderImage creates or resizes the history when needed, so it must run before anything else
 * there touches accumTexture.
 */
#include "Game/Scene/Effects/MotionBlur.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;

namespace
{
// Half floats a channel.
constexpr auto kHistoryFormat = VorlaEngine::RenderTextureFormat(2);
} // namespace

void MotionBlur::Construct(MotionBlur* self)
{
    self->blurAmount = 0.8f;
}

// The history cannot exist without render textures, so that is tested before the base looks at the
// shader.
void MotionBlur::Start()
{
    if (!VorlaEngine::SystemInfo::get_supportsRenderTextures())
    {
        set_enabled(false);
        return;
    }
    ImageEffectBase::Start();
}

// Dropping the history means a re-enabled effect starts from the current image instead of blending
// in one from before the pause.
void MotionBlur::OnDisable()
{
    ImageEffectBase::OnDisable();
    DestroyEffectObject(accumTexture);
}

void MotionBlur::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // The history must match the source's size, so a resolution change discards it. The new
    // texture is filled with the current frame at the end of this block; otherwise the first blend
    // would use undefined contents.
    if (!Object::op_Implicit(accumTexture) || accumTexture->get_width() != source->get_width() ||
        accumTexture->get_height() != source->get_height())
    {
        DestroyEffectObject(accumTexture);
        accumTexture = reinterpret_cast<RenderTexture*>(Managed::NewObject(Managed::ClassOf<RenderTexture>()));
        // In 8 bits a difference of a few steps never fades (each frame's share of it rounds back to
        // the same step), so a picture the history once held, the load screen's text, would stay as a
        // ghost; in half floats it fades away.
        if (VorlaEngine::SystemInfo::SupportsRenderTextureFormat(kHistoryFormat))
        {
            RenderTexture::Construct(accumTexture, source->get_width(), source->get_height(), 0, kHistoryFormat);
        }
        else
        {
            RenderTexture::Construct(accumTexture, source->get_width(), source->get_height(), 0);
        }
        accumTexture->set_hideFlags(VorlaEngine::HideFlags(kEffectHideFlags));
        EffectDraws::Copy(source, accumTexture);
    }
    // Softens the history by a round trip through a quarter-size texture: 1920x1080 goes down to
    // 480x270 and back. The lower bound of 1 keeps a source under four pixels from asking for an
    // empty texture.
    if (extraBlur)
    {
        RenderTexture* blurbuffer =
            EffectDraws::TakeTemporary(std::max(1, source->get_width() / 4), std::max(1, source->get_height() / 4));
        accumTexture->MarkRestoreExpected();
        EffectDraws::Copy(accumTexture, blurbuffer);
        EffectDraws::Copy(blurbuffer, accumTexture);
        EffectDraws::ReleaseTemporary(blurbuffer);
    }
    // The cap keeps the value sent as kAccumOrig at 0.08 or more, so the new frame keeps a share;
    // the default blurAmount of 0.8 sends 0.2. The clamped amount is stored back in the field.
    blurAmount = VorlaEngine::Mathf::Clamp(blurAmount, 0.0f, 0.92f);
    VorlaEngine::Material* mat = get_material();
    mat->SetTexture(Managed::NewString(EffectNames::kAccumTex), accumTexture);
    mat->SetFloat(Managed::NewString(EffectNames::kAccumOrig), 1.0f - blurAmount);
    // The history still holds the last result and is about to be drawn into again, so it is marked
    // before the blit.
    accumTexture->MarkRestoreExpected();
    // Blending goes into the history first and is then copied out, so the texture carries this
    // frame's result into the next one.
    EffectDraws::Blit(source, accumTexture, mat);
    EffectDraws::Copy(accumTexture, destination);
}

namespace
{
using M = MotionBlur;

// Start and OnDisable are not listed here; the parent class registers them as virtual.
Managed::Class* const s_MotionBlur = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "MotionBlur")
                                         .Parent<ImageEffectBase>()
                                         .Field<&M::blurAmount>("blurAmount")
                                         .Field<&M::extraBlur>("extraBlur")
                                         .Field<&M::accumTexture>("accumTexture", Managed::kFieldPrivate)
                                         .Method<&M::OnRenderImage>("OnRenderImage")
                                         .Constructor<&M::Construct>()
                                         .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddMotionBlur(VorlaEngine::GameObject& camera)
{
    // The base Start disables the effect without a shader, so it is assigned as soon as the
    // component exists.
    auto* motion = camera.AddComponent<MotionBlur>();
    if (motion != nullptr)
    {
        motion->shader = MakeSceneShader(EffectNames::kMotionBlurShader);
    }
    return motion;
}

const SceneEffectRegistration s_MotionBlurEntry("MotionBlur", &AddMotionBlur);
} // namespace
} // namespace Game::Scene
