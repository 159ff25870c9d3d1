/*
 * Draws film grain over a camera image as a grid of quads, each showing a randomly placed patch of
 * a noise texture. OnRenderImage first runs CheckResources, which refreshes the support flags and
 * prepares the materials, and copies the source when something needed is absent. It then loads the
 * grain settings into the DX11 material or the ordinary one and leaves the drawing to
 * DrawNoiseQuadGrid. With softness above zero the grid goes into a reduced temporary target, and a
 * further pass combines that with the source. A factory at the end supplies the shaders and the
 * noise texture.
 */
#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/Scene/Effects/Vignetting.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::GL;
using VorlaEngine::Material;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

// The side of one grid tile in source pixels, shared by all instances. Halving it to 32 gives
// about four times as many quads.
float NoiseAndGrain::TILE_AMOUNT = 64.0f;

namespace
{
constexpr const char* kNoNoiseMessage = "Film grain: no noise texture is assigned; the image is copied";

void SetVector(Material* material, const char* name, const Vector3& v)
{
    material->SetVector(Managed::NewString(name), Vector4(v.x, v.y, v.z, 0.0f));
}

// The soft target: a share of each side, truncated, never under one pixel.
int32_t SoftSide(int32_t side, float softness)
{
    // Softness 0.5 turns a side of 1080 into 540. At 0.99 a side of 50 truncates to 0, and the
    // maximum lifts it to 1 so that the temporary target has a usable size.
    return std::max(1, int32_t(float(side) * (1.0f - softness)));
}
} // namespace

// With these values the channel intensities and tilings come out the same whether monochrome is
// set or not. dx11Grain, softness and monochrome are not assigned here.
void NoiseAndGrain::Construct(NoiseAndGrain* self)
{
    PostEffectsBase::Construct(self);
    self->intensityMultiplier = 0.25f;
    self->generalIntensity = 0.5f;
    self->blackIntensity = 1.0f;
    self->whiteIntensity = 1.0f;
    self->midGrey = 0.2f;
    self->intensities = Vector3(1.0f, 1.0f, 1.0f);
    self->tiling = Vector3(64.0f, 64.0f, 64.0f);
    self->monochromeTiling = 64.0f;
    self->filterMode = int32_t(VorlaEngine::FilterMode::Bilinear);
}

// CheckSupport has to come first: it sets isSupported back to true and works out supportDX11,
// which decides whether the second material is wanted. Run after the shader checks, it would wipe
// out their verdict.
bool NoiseAndGrain::CheckResources()
{
    CheckSupport(false);
    // Passing in the current material lets the base class hand it back while its shader is
    // unchanged, so repeating this check for every image does not build a new material each time.
    noiseMaterial = CheckShaderAndCreateMaterial(noiseShader, noiseMaterial);
    if (dx11Grain && supportDX11)
    {
        dx11NoiseMaterial = CheckShaderAndCreateMaterial(dx11NoiseShader, dx11NoiseMaterial);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void NoiseAndGrain::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A true result from CheckResources is not enough. A missing shader switches the effect off
    // and gives a null material but leaves isSupported set, so the materials are tested too. The
    // DX11 material matters only when its path will be taken.
    if (!CheckResources() || !Object::op_Implicit(noiseTexture) || !Object::op_Implicit(noiseMaterial) ||
        (dx11Grain && supportDX11 && !Object::op_Implicit(dx11NoiseMaterial)))
    {
        EffectDraws::Copy(source, destination);
        // PostEffectsBase logs shader and device failures itself; it knows nothing of the noise
        // texture, so that one is reported here.
        if (!Object::op_Implicit(noiseTexture))
        {
            VorlaEngine::Debug::LogWarning(reinterpret_cast<Managed::Object*>(Managed::NewString(kNoNoiseMessage)),
                                           get_transform());
        }
        return;
    }
    // The clamped value is stored back in the field. The cap leaves about a hundredth of each side
    // for SoftSide: 1920 becomes 19.
    softness = std::clamp(softness, 0.0f, 0.99f);
    const Vector3 channelIntensities = monochrome ? Vector3(1.0f, 1.0f, 1.0f) : intensities;
    // A midGrey of 0.2 gives (0.2, 1.25, -5): the grey point, then the reciprocals of its distance
    // to white and, negated, to black. The vector is finite only while midGrey is neither 0 nor 1.
    const Vector3 midGreyVector(midGrey, 1.0f / (1.0f - midGrey), -1.0f / midGrey);
    // The defaults give (0.5, 1, 1) * 0.25 = (0.125, 0.25, 0.25).
    const Vector3 amount = Vector3(generalIntensity, blackIntensity, whiteIntensity) * intensityMultiplier;
    const bool soft = softness > VorlaEngine::Mathf::Epsilon;
    Managed::String* noiseName = Managed::NewString(EffectNames::kNoiseTex);

    if (dx11Grain && supportDX11)
    {
        Material* m = dx11NoiseMaterial;
        // The frame count gives the shader a value that changes from frame to frame. The tilings
        // and filterMode have no part in this path.
        m->SetFloat(Managed::NewString(EffectNames::kDX11NoiseTime), float(VorlaEngine::Time::get_frameCount()));
        m->SetTexture(noiseName, noiseTexture);
        SetVector(m, EffectNames::kNoisePerChannel, channelIntensities);
        SetVector(m, EffectNames::kMidGrey, midGreyVector);
        SetVector(m, EffectNames::kNoiseAmount, amount);
        if (soft)
        {
            RenderTexture* rt = EffectDraws::TakeTemporary(SoftSide(source->get_width(), softness),
                                                           SoftSide(source->get_height(), softness));
            // Pass 3 (monochrome) or 2 (colour) draws the grid into the temporary target and pass
            // 4 combines it with the source; passes 1 and 0 below draw straight to the
            // destination.
            DrawNoiseQuadGrid(source, rt, m, noiseTexture, monochrome ? 3 : 2);
            // The noise name now refers to the temporary target, which must live until Blit has
            // read it. The SetTexture near the top of this branch puts the real noise texture back
            // on the next call.
            m->SetTexture(noiseName, rt);
            EffectDraws::Blit(source, destination, m, 4);
            EffectDraws::ReleaseTemporary(rt);
        }
        else
        {
            DrawNoiseQuadGrid(source, destination, m, noiseTexture, monochrome ? 1 : 0);
        }
        return;
    }

    // Wrap and filter modes are set on the texture and not on the material, so other users of the
    // same texture see them as well.
    noiseTexture->set_wrapMode(VorlaEngine::TextureWrapMode::Repeat);
    noiseTexture->set_filterMode(VorlaEngine::FilterMode(filterMode));
    Material* m = noiseMaterial;
    m->SetTexture(noiseName, noiseTexture);
    SetVector(m, EffectNames::kNoisePerChannel, channelIntensities);
    // Monochrome repeats one tiling on all three components, so the channels cannot drift apart.
    SetVector(m, EffectNames::kNoiseTilingPerChannel,
              monochrome ? Vector3(1.0f, 1.0f, 1.0f) * monochromeTiling : tiling);
    SetVector(m, EffectNames::kMidGrey, midGreyVector);
    SetVector(m, EffectNames::kNoiseAmount, amount);
    if (soft)
    {
        RenderTexture* rt = EffectDraws::TakeTemporary(SoftSide(source->get_width(), softness),
                                                       SoftSide(source->get_height(), softness));
        // This material has no separate monochrome passes, since the vectors above already settle
        // that choice. Pass 2 fills the temporary target, pass 1 combines it, and pass 0 does the
        // whole job directly.
        DrawNoiseQuadGrid(source, rt, m, noiseTexture, 2);
        m->SetTexture(noiseName, rt);
        EffectDraws::Blit(source, destination, m, 1);
        EffectDraws::ReleaseTemporary(rt);
    }
    else
    {
        DrawNoiseQuadGrid(source, destination, m, noiseTexture, 0);
    }
}

// Covers `dest` column by column with tiles, binding `source` as the main texture. `dest` is made
// the active target and the previous one is not restored here.
void NoiseAndGrain::DrawNoiseQuadGrid(RenderTexture* source, RenderTexture* dest, Material* fxMaterial,
                                      VorlaEngine::Texture2D* noise, int32_t passNr)
{
    RenderTexture::set_active(dest);
    fxMaterial->set_mainTexture(source);
    GL::PushMatrix();
    GL::LoadOrtho();
    const float sourceWidth = float(source->get_width());
    // A 1280 x 720 source gives steps of 0.05 and 0.0889, which is 64 pixels both ways. Its height
    // needs 11.25 tiles, so 12 are drawn and the last reaches past the edge. The steps follow the
    // source even when `dest` is smaller, so soft grain keeps the same tiles with fewer pixels in
    // each.
    const float stepX = 1.0f / (sourceWidth / TILE_AMOUNT);
    const float stepY = stepX * sourceWidth / float(source->get_height());
    const float noiseWidth = float(noise->get_width());
    const float texTile = 1.0f / noiseWidth;
    fxMaterial->SetPass(passNr);
    GL::Begin(GL::QUADS);
    // Takes the starting corner of each quad in drawing order, for TellQuadGrid at the end.
    std::vector<VorlaEngine::Vector2> corners;
    // Each loop runs at least once, so a source narrower than a tile still gets one quad.
    float x1 = 0.0f;
    do
    {
        float y1 = 0.0f;
        do
        {
            float tcXStart = VorlaEngine::Random::Range(0.0f, 1.0f);
            float tcYStart = VorlaEngine::Random::Range(0.0f, 1.0f);
            // Snaps the random start to a texel boundary: with a 64-texel noise texture 0.3
            // becomes 19.2, then 19 / 64 = 0.296875. Adding texTile then spans exactly one texel.
            tcXStart = VorlaEngine::Mathf::Floor(tcXStart * noiseWidth) / noiseWidth;
            tcYStart = VorlaEngine::Mathf::Floor(tcYStart * noiseWidth) / noiseWidth;
            corners.emplace_back(x1, y1);
            // Set 0 selects the patch of noise and set 1 runs from 0 to 1 across the quad. Both
            // must be given before Vertex3, because a vertex takes the coordinates current at that
            // moment.
            GL::MultiTexCoord2(0, tcXStart, tcYStart);
            GL::MultiTexCoord2(1, 0.0f, 0.0f);
            GL::Vertex3(x1, y1, 0.1f);
            GL::MultiTexCoord2(0, tcXStart + texTile, tcYStart);
            GL::MultiTexCoord2(1, 1.0f, 0.0f);
            GL::Vertex3(x1 + stepX, y1, 0.1f);
            GL::MultiTexCoord2(0, tcXStart + texTile, tcYStart + texTile);
            GL::MultiTexCoord2(1, 1.0f, 1.0f);
            GL::Vertex3(x1 + stepX, y1 + stepY, 0.1f);
            GL::MultiTexCoord2(0, tcXStart, tcYStart + texTile);
            GL::MultiTexCoord2(1, 0.0f, 1.0f);
            GL::Vertex3(x1, y1 + stepY, 0.1f);
            y1 += stepY;
        } while (y1 < 1.0f);
        x1 += stepX;
    } while (x1 < 1.0f);
    GL::End();
    GL::PopMatrix();
    EffectDraws::TellQuadGrid(source, dest, fxMaterial, passNr, corners);
}

namespace
{
using N = NoiseAndGrain;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// The quoted names are separate from the C++ members, so renaming a member does not rename the
// registered field.
Managed::Class* const s_NoiseAndGrain = Managed::ClassBuilder<N>(kGameImage, "Game.Scene", "NoiseAndGrain")
                                            .Parent<PostEffectsBase>()
                                            .Field<&N::intensityMultiplier>("intensityMultiplier")
                                            .Field<&N::generalIntensity>("generalIntensity")
                                            .Field<&N::blackIntensity>("blackIntensity")
                                            .Field<&N::whiteIntensity>("whiteIntensity")
                                            .Field<&N::midGrey>("midGrey")
                                            .Field<&N::dx11Grain>("dx11Grain")
                                            .Field<&N::softness>("softness")
                                            .Field<&N::monochrome>("monochrome")
                                            .Field<&N::intensities>("intensities")
                                            .Field<&N::tiling>("tiling")
                                            .Field<&N::monochromeTiling>("monochromeTiling")
                                            .Field<&N::filterMode>("filterMode")
                                            .Field<&N::noiseTexture>("noiseTexture")
                                            .Field<&N::noiseShader>("noiseShader")
                                            .Field<&N::noiseMaterial>("noiseMaterial", kPrivate)
                                            .Field<&N::dx11NoiseShader>("dx11NoiseShader")
                                            .Field<&N::dx11NoiseMaterial>("dx11NoiseMaterial", kPrivate)
                                            .StaticField("TILE_AMOUNT", &N::TILE_AMOUNT)
                                            .Method<&N::OnRenderImage>("OnRenderImage", kVirtual)
                                            .Method<&N::DrawNoiseQuadGrid>("DrawNoiseQuadGrid", Managed::kMethodPublic)
                                            .Constructor<&N::Construct>()
                                            .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders and the generated
// grain noise assigned.
VorlaEngine::MonoBehaviour* AddNoiseAndGrain(VorlaEngine::GameObject& camera)
{
    // The shaders must be in place before CheckResources first runs, since it turns the effect off
    // when noiseShader is missing.
    auto* grain = camera.AddComponent<NoiseAndGrain>();
    if (grain != nullptr)
    {
        grain->noiseShader = MakeSceneShader(EffectNames::kNoiseAndGrainShader);
        grain->dx11NoiseShader = MakeSceneShader(EffectNames::kNoiseAndGrainDX11Shader);
        grain->noiseTexture = MakeGrainTexture();
    }
    return grain;
}

const SceneEffectRegistration s_NoiseAndGrainEntry("NoiseAndGrain", &AddNoiseAndGrain);
} // namespace
} // namespace Game::Scene
