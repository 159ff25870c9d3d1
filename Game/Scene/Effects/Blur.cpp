/*
 * Blurs the camera image at a reduced size and copies the result to the destination. OnRenderImage
 * first calls CheckResources, which creates the material and checks its passes, then shrinks the
 * source into a temporary target and alternates two blur passes between short-lived targets.
 * blurType selects which pair of passes is used, and CheckResources must agree with that choice.
 * OnDisable destroys the material, and the static objects at the end register the class and a
 * function that adds it to a camera.
 */
#include "Game/Scene/Effects/Blur.h"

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
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector4;

// By default the image is halved once and blurred in two rounds. The shader is not set here;
// AddBlur assigns it after the component exists.
void Blur::Construct(Blur* self)
{
    PostEffectsBase::Construct(self);
    self->downsample = 1;
    self->blurSize = 3.0f;
    self->blurIterations = 2;
    self->blurType = StandardGauss;
}

bool Blur::CheckResources()
{
    CheckSupport(false);
    blurMaterial = CheckShaderAndCreateMaterial(blurShader, blurMaterial);
    if (isSupported && blurMaterial != nullptr)
    {
        // The number is the highest pass index OnRenderImage will use: 2 for StandardGauss, 4 for
        // SgxGauss. The result is not used directly; isSupported is read again below.
        CheckPasses(blurMaterial, blurType == SgxGauss ? 4 : 2);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

// Destroys the material but leaves the shader, from which CheckResources can get a material again
// on a later draw.
void Blur::OnDisable()
{
    DestroyEffectObject(blurMaterial);
}

void Blur::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A missing shader switches the effect off but leaves it supported, with no material to draw with.
    if (!CheckResources() || blurMaterial == nullptr)
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // A shift outside 0 to 30 is undefined, and an empty target cannot be drawn: both are kept in range.
    const int32_t shift = downsample < 0 ? 0 : downsample > 30 ? 30 : downsample;
    // Scales the blur offsets by the same factor as the image. With the defaults, shift 1 gives
    // 0.5, so a blurSize of 3 is sent as 1.5 and -1.5.
    const float widthMod = 1.0f / float(1 << shift);
    Managed::String* offsets = Managed::NewString(EffectNames::kParameter);
    blurMaterial->SetVector(offsets, Vector4(blurSize * widthMod, -blurSize * widthMod, 0.0f, 0.0f));
    // Lets the shrinking draw blend neighbouring texels. This changes the caller's texture, and
    // the setting remains after the call.
    source->set_filterMode(VorlaEngine::FilterMode::Bilinear);
    const int32_t w = std::max(1, source->get_width() >> shift);
    const int32_t h = std::max(1, source->get_height() >> shift);
    const VorlaEngine::RenderTextureFormat format = source->get_format();
    RenderTexture* rt = EffectDraws::TakeBilinearTemporary(w, h, format);
    // Pass 0 does the shrinking for both blur types, for example from 1920x1080 to 960x540 at
    // shift 1.
    EffectDraws::Blit(source, rt, blurMaterial, 0);
    // StandardGauss uses passes 1 and 2, SgxGauss passes 3 and 4.
    const int32_t passOffset = blurType == StandardGauss ? 0 : 2;
    // With zero or negative iterations the loop is skipped and the output is just the shrunken
    // image.
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        const float iterationOffset = float(i);
        // The offset grows by 1 each round: with the defaults, 1.5 in the first and 2.5 in the
        // second.
        blurMaterial->SetVector(offsets, Vector4(blurSize * widthMod + iterationOffset,
                                                 -blurSize * widthMod - iterationOffset, 0.0f, 0.0f));
        RenderTexture* rt2 = EffectDraws::TakeBilinearTemporary(w, h, format);
        EffectDraws::Blit(rt, rt2, blurMaterial, 1 + passOffset);
        EffectDraws::ReleaseTemporary(rt);
        // `rt` was released after its last read and is now replaced, so at most two temporaries
        // are held at once and `rt` owns the newest result when the loop ends.
        rt = EffectDraws::TakeBilinearTemporary(w, h, format);
        EffectDraws::Blit(rt2, rt, blurMaterial, 2 + passOffset);
        EffectDraws::ReleaseTemporary(rt2);
    }
    EffectDraws::Copy(rt, destination);
    EffectDraws::ReleaseTemporary(rt);
}

namespace
{
using B = Blur;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_Blur = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "Blur")
                                   .Parent<PostEffectsBase>()
                                   .Field<&B::downsample>("downsample")
                                   .Field<&B::blurSize>("blurSize")
                                   .Field<&B::blurIterations>("blurIterations")
                                   .Field<&B::blurType>("blurType")
                                   .Field<&B::blurShader>("blurShader")
                                   .Field<&B::blurMaterial>("blurMaterial", Managed::kFieldPrivate)
                                   .Method<&B::OnDisable>("OnDisable", kVirtual)
                                   .Method<&B::OnRenderImage>("OnRenderImage", kVirtual)
                                   .Constructor<&B::Construct>()
                                   .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddBlur(VorlaEngine::GameObject& camera)
{
    auto* blur = camera.AddComponent<Blur>();
    if (blur != nullptr)
    {
        blur->blurShader = MakeSceneShader(EffectNames::kSeparableBlurShader);
    }
    return blur;
}

const SceneEffectRegistration s_BlurEntry("Blur", &AddBlur);
} // namespace
} // namespace Game::Scene
