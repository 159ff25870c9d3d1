/*
 * Draws outlines, and darkens creases, as full-screen passes over a camera's picture. Each frame
 * enters at OnRenderImage, which has CheckResources make the materials and falls back to a plain
 * copy when the effect can't run. The outline effect also asks the camera for the depth textures
 * its mode needs, comparing mode with oldMode to notice a change. The crease effect works through
 * temporary targets that it takes and releases itself. Static objects at the end register both
 * classes with the managed side, along with the functions that add them to a camera and give them
 * shaders.
 */
#include "Game/Scene/Effects/EdgeDetectEffectNormals.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector4;

namespace
{
// These are bits, so a camera can hold both at once: 1 | 2 = 3.
constexpr int32_t kDepthFlag = 1;
constexpr int32_t kDepthNormalsFlag = 2;
// Turns spread into a blur offset: a spread of 1 gives about 0.00195, whatever the size of the
// image.
constexpr float kCreaseUnit = 1.0f / 512.0f;

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}
} // namespace

// mode and oldMode start equal, so CheckResources sees no change until mode is set to something
// else; the first request to the camera comes from OnEnable. The shader is left to whoever adds
// the component.
void EdgeDetectEffectNormals::Construct(EdgeDetectEffectNormals* self)
{
    PostEffectsBase::Construct(self);
    self->mode = SobelDepthThin;
    self->sensitivityDepth = 1.0f;
    self->sensitivityNormals = 1.0f;
    self->lumThreshhold = 0.2f;
    self->edgeExp = 1.0f;
    self->sampleDist = 1.0f;
    self->edgesOnlyBgColor = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->oldMode = SobelDepthThin;
}

void EdgeDetectEffectNormals::SetCameraFlag()
{
    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    if (!Object::op_Implicit(camera))
    {
        return;
    }
    // SobelDepthThin (3) is above RobertsCrossDepthNormals (1) and asks for flag 1;
    // TriangleDepthNormals (0) asks for 2. TriangleLuminance (4) falls on the depth side too. A
    // new detector that reads normals must be numbered to suit this test, or the test changed with
    // it.
    const int32_t flag = mode > RobertsCrossDepthNormals ? kDepthFlag : kDepthNormalsFlag;
    camera->set_depthTextureMode(VorlaEngine::DepthTextureMode(int32_t(camera->get_depthTextureMode()) | flag));
}

void EdgeDetectEffectNormals::Start()
{
    oldMode = mode;
}

void EdgeDetectEffectNormals::OnEnable()
{
    SetCameraFlag();
}

bool EdgeDetectEffectNormals::CheckResources()
{
    CheckSupport(true);
    edgeDetectMaterial = CheckShaderAndCreateMaterial(edgeDetectShader, edgeDetectMaterial);
    // Runs once per change, as oldMode catches up just below: going from 3 to 1 adds flag 2 in
    // that frame, and the next frame finds the two equal. The comparison must therefore come
    // before the assignment.
    if (mode != oldMode)
    {
        SetCameraFlag();
    }
    oldMode = mode;
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void EdgeDetectEffectNormals::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // CheckResources is what assigns edgeDetectMaterial, so the material has to be tested after
    // it. The copy keeps the picture reaching the destination when the effect can't draw.
    if (!CheckResources() || !Object::op_Implicit(edgeDetectMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // Depth sensitivity goes in x, normal sensitivity in both y and w, and z is a fixed 1.
    edgeDetectMaterial->SetVector(Name(EffectNames::kSensitivity),
                                  Vector4(sensitivityDepth, sensitivityNormals, 1.0f, sensitivityNormals));
    edgeDetectMaterial->SetFloat(Name(EffectNames::kBgFade), edgesOnly);
    edgeDetectMaterial->SetFloat(Name(EffectNames::kSampleDistance), sampleDist);
    edgeDetectMaterial->SetVector(Name(EffectNames::kBgColor), Vector4(edgesOnlyBgColor.r, edgesOnlyBgColor.g,
                                                                       edgesOnlyBgColor.b, edgesOnlyBgColor.a));
    edgeDetectMaterial->SetFloat(Name(EffectNames::kExponent), edgeExp);
    edgeDetectMaterial->SetFloat(Name(EffectNames::kLuminanceThreshold), lumThreshhold);
    // mode doubles as the pass number, so the values of EdgeDetectMode must follow the order of
    // the shader's passes.
    EffectDraws::Blit(source, destination, edgeDetectMaterial, mode);
}

void Crease::Construct(Crease* self)
{
    PostEffectsBase::Construct(self);
    self->intensity = 0.5f;
    self->softness = 1;
    self->spread = 1.0f;
}

bool Crease::CheckResources()
{
    CheckSupport(true);
    blurMaterial = CheckShaderAndCreateMaterial(blurShader, blurMaterial);
    depthFetchMaterial = CheckShaderAndCreateMaterial(depthFetchShader, depthFetchMaterial);
    creaseApplyMaterial = CheckShaderAndCreateMaterial(creaseApplyShader, creaseApplyMaterial);
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

// Fetches depth at full size into hr, shrinks it into lr, blurs lr, then draws the source with
// both bound. After each blur round one half-size target is held besides hr, so the two releases
// at the end balance the takes.
void Crease::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources() || !Object::op_Implicit(blurMaterial) || !Object::op_Implicit(depthFetchMaterial) ||
        !Object::op_Implicit(creaseApplyMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // The casts matter: 1920 by 1080 gives 1.78, where integer division would give 1.
    const float aspect = float(w) / float(h);
    RenderTexture* hr = EffectDraws::TakeTemporary(w, h);
    RenderTexture* lr = EffectDraws::TakeTemporary(w / 2, h / 2);
    EffectDraws::Blit(source, hr, depthFetchMaterial);
    EffectDraws::Copy(hr, lr);
    Managed::String* offsets = Name(EffectNames::kParameter);
    // With softness at zero or below the loop is skipped, and the apply pass gets the unblurred
    // half-size copy.
    for (int32_t i = 0; i < softness; ++i)
    {
        RenderTexture* t = EffectDraws::TakeTemporary(w / 2, h / 2);
        blurMaterial->SetVector(offsets, Vector4(0.0f, spread * kCreaseUnit, 0.0f, 0.0f));
        EffectDraws::Blit(lr, t, blurMaterial);
        // lr goes back once its contents are in t, and a target is taken afresh for the second
        // pass. No draw reads the texture it writes, and at most two half-size targets are held at
        // a time.
        EffectDraws::ReleaseTemporary(lr);
        lr = EffectDraws::TakeTemporary(w / 2, h / 2);
        // Dividing by the aspect makes both blurs equally long in pixels, taking offsets as
        // fractions of each side. At 960 by 540 and spread 1, 0.00195 * 540 and 0.0011 * 960 are
        // both about 1.05.
        blurMaterial->SetVector(offsets, Vector4(spread * kCreaseUnit / aspect, 0.0f, 0.0f, 0.0f));
        EffectDraws::Blit(t, lr, blurMaterial);
        EffectDraws::ReleaseTemporary(t);
    }
    creaseApplyMaterial->SetTexture(Name(EffectNames::kHrDepthTex), hr);
    creaseApplyMaterial->SetTexture(Name(EffectNames::kLrDepthTex), lr);
    creaseApplyMaterial->SetFloat(Name(EffectNames::kStrength), intensity);
    EffectDraws::Blit(source, destination, creaseApplyMaterial);
    // Both are bound to creaseApplyMaterial and read by the draw above, so they can't be released
    // sooner.
    EffectDraws::ReleaseTemporary(hr);
    EffectDraws::ReleaseTemporary(lr);
}

namespace
{
using E = EdgeDetectEffectNormals;
using C = Crease;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Built during static initialisation. The strings are the names the managed side knows the members
// by, so renaming a C++ member leaves them as they are.
Managed::Class* const s_EdgeDetectEffectNormals =
    Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "EdgeDetectEffectNormals")
        .Parent<PostEffectsBase>()
        .Field<&E::mode>("mode")
        .Field<&E::sensitivityDepth>("sensitivityDepth")
        .Field<&E::sensitivityNormals>("sensitivityNormals")
        .Field<&E::lumThreshhold>("lumThreshhold")
        .Field<&E::edgeExp>("edgeExp")
        .Field<&E::sampleDist>("sampleDist")
        .Field<&E::edgesOnly>("edgesOnly")
        .Field<&E::edgesOnlyBgColor>("edgesOnlyBgColor")
        .Field<&E::edgeDetectShader>("edgeDetectShader")
        .Field<&E::edgeDetectMaterial>("edgeDetectMaterial", Managed::kFieldPrivate)
        .Field<&E::oldMode>("oldMode", Managed::kFieldPrivate)
        .Method<&E::SetCameraFlag>("SetCameraFlag", kVirtual)
        .Method<&E::OnRenderImage>("OnRenderImage", kVirtual)
        .Constructor<&E::Construct>()
        .Register();

Managed::Class* const s_Crease = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "Crease")
                                     .Parent<PostEffectsBase>()
                                     .Field<&C::intensity>("intensity")
                                     .Field<&C::softness>("softness")
                                     .Field<&C::spread>("spread")
                                     .Field<&C::blurShader>("blurShader")
                                     .Field<&C::blurMaterial>("blurMaterial", Managed::kFieldPrivate)
                                     .Field<&C::depthFetchShader>("depthFetchShader")
                                     .Field<&C::depthFetchMaterial>("depthFetchMaterial", Managed::kFieldPrivate)
                                     .Field<&C::creaseApplyShader>("creaseApplyShader")
                                     .Field<&C::creaseApplyMaterial>("creaseApplyMaterial", Managed::kFieldPrivate)
                                     .Method<&C::OnRenderImage>("OnRenderImage", kVirtual)
                                     .Constructor<&C::Construct>()
                                     .Register();

// The shader is set after AddComponent, so it isn't there yet while Construct runs; CheckResources
// picks it up when a frame is drawn. A null component is passed on to the caller.
VorlaEngine::MonoBehaviour* AddEdgeDetectEffectNormals(VorlaEngine::GameObject& camera)
{
    auto* edges = camera.AddComponent<EdgeDetectEffectNormals>();
    if (edges != nullptr)
    {
        edges->edgeDetectShader = MakeSceneShader(EffectNames::kEdgeDetectNormalsShader);
    }
    return edges;
}

const SceneEffectRegistration s_EdgeDetectEffectNormalsEntry("EdgeDetectEffectNormals", &AddEdgeDetectEffectNormals);

VorlaEngine::MonoBehaviour* AddCrease(VorlaEngine::GameObject& camera)
{
    auto* crease = camera.AddComponent<Crease>();
    if (crease != nullptr)
    {
        crease->blurShader = MakeSceneShader(EffectNames::kCreaseBlurShader);
        crease->depthFetchShader = MakeSceneShader(EffectNames::kCreaseDepthFetchShader);
        crease->creaseApplyShader = MakeSceneShader(EffectNames::kCreaseApplyShader);
    }
    return crease;
}

const SceneEffectRegistration s_CreaseEntry("Crease", &AddCrease);
} // namespace
} // namespace Game::Scene
