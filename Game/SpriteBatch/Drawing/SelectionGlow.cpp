/*
 * Turns an image into a soft glow by shrinking it to a quarter of its width and height, blurring
 * it several times and stretching the result over the destination. Start publishes Instance only
 * if the blur can run on this machine, then disables the component, so the work happens only when
 * RenderImage is called. The blur steps share one static material that get_material creates on
 * first use, and ResetStatics clears it together with Instance.
 */
#include "Game/SpriteBatch/Drawing/SelectionGlow.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game
{
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector2;

SelectionGlow* SelectionGlow::Instance = nullptr;
// Shared by all instances: the first one that has a blur shader decides which shader the material
// uses.
VorlaEngine::Material* SelectionGlow::m_Material = nullptr;

namespace
{
// The engine's first render texture format: eight bits for each of alpha, red, green and blue.
constexpr auto kARGB32 = VorlaEngine::RenderTextureFormat(0);
constexpr int32_t kDontSave = 52;

// Draws source into dest with four samples, one on each diagonal at distance o. A larger o spreads
// the samples and widens the blur. The offset array is allocated anew on each call.
void MultiTap(RenderTexture* source, RenderTexture* dest, VorlaEngine::Material* material, float o)
{
    auto* offsets = reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), 4));
    (*offsets)[0] = Vector2(-o, -o);
    (*offsets)[1] = Vector2(-o, o);
    (*offsets)[2] = Vector2(o, o);
    (*offsets)[3] = Vector2(o, -o);
    VorlaEngine::Graphics::BlitMultiTap(source, dest, material, offsets);
}
} // namespace

void SelectionGlow::Construct(SelectionGlow* self)
{
    self->iterations = 3;
    self->blurSpread = 0.6f;
    self->Multiplier = 4.0f;
    // The strings are made once here, so that rendering does not have to create them again on each
    // call.
    self->strAddTex = Managed::NewString(DrawingNames::kPropAddTex);
    self->strMainTex = Managed::NewString(DrawingNames::kMainTex);
    self->strMult = Managed::NewString(DrawingNames::kMult);
    self->strColor = Managed::NewString(DrawingNames::kPropColor);
}

// Creates the material lazily. With no shader and no material made before, it returns null, which
// Start tests for.
VorlaEngine::Material* SelectionGlow::get_material()
{
    if (m_Material == nullptr && blurShader != nullptr)
    {
        m_Material =
            reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
        VorlaEngine::Material::Construct(m_Material, blurShader);
        m_Material->set_hideFlags(VorlaEngine::HideFlags(kDontSave));
    }
    return m_Material;
}

void SelectionGlow::Start()
{
    // The tests run from left to right, each guarding the next: the material is asked for its
    // shader only once it is known to exist. Calling get_material here also creates the material,
    // ahead of the first glow.
    if (VorlaEngine::SystemInfo::get_supportsImageEffects() && blurShader != nullptr && get_material() != nullptr &&
        get_material()->get_shader() != nullptr && get_material()->get_shader()->get_isSupported())
    {
        // If a test fails, Instance is not set, so a null Instance tells callers that no glow is
        // available.
        Instance = this;
    }
    // Its callers run RenderImage when they need a glow.
    set_enabled(false);
}

void SelectionGlow::DownSample4x(RenderTexture* source, RenderTexture* dest)
{
    MultiTap(source, dest, get_material(), 1.0f);
}

// The offset comes from the iteration number, so each pass can sample at its own distance.
void SelectionGlow::FourTapCone(RenderTexture* source, RenderTexture* dest, int32_t iteration)
{
    MultiTap(source, dest, get_material(), ConeOffset(iteration));
}

// Destination is a reference to the caller's pointer. A null one is replaced by a new screen-sized
// texture, which the caller can pass in again next time; a null source returns before that and
// changes nothing.
void SelectionGlow::RenderImage(RenderTexture* source, RenderTexture*& destination)
{
    if (source == nullptr)
    {
        return;
    }
    if (destination == nullptr)
    {
        destination = reinterpret_cast<RenderTexture*>(Managed::NewObject(Managed::ClassOf<RenderTexture>()));
        RenderTexture::Construct(destination, VorlaEngine::Screen::get_width(), VorlaEngine::Screen::get_height(), 16,
                                 kARGB32);
        destination->Create();
    }
    // A 1280 x 720 source is blurred at 320 x 180, a sixteenth of the pixels, which makes each
    // pass cheaper and its blur wider on screen.
    const int32_t w = source->get_width() / 4;
    const int32_t h = source->get_height() / 4;
    RenderTexture* blurred = RenderTexture::GetTemporary(w, h, 0);
    DownSample4x(source, blurred);
    // Each pass reads one temporary texture and writes another, as a texture cannot be read and
    // written in the same blit. With 0 iterations the shrunken image is used as it is.
    for (int32_t i = 0; i < iterations; ++i)
    {
        RenderTexture* next = RenderTexture::GetTemporary(w, h, 0);
        FourTapCone(blurred, next, i);
        // Released as soon as it has been read, so no more than two temporaries are held at a
        // time, however many iterations run.
        RenderTexture::ReleaseTemporary(blurred);
        blurred = next;
    }
    if (GlowMaterial != nullptr)
    {
        // Written on every call, so a change of GlowColor reaches the material with the next glow.
        GlowMaterial->SetColor(strColor, GlowColor);
    }
    // The blit stretches the small image to the destination's size. It must come before the
    // release below, which gives up the last temporary.
    VorlaEngine::Graphics::Blit(blurred, destination);
    RenderTexture::ReleaseTemporary(blurred);
}

// With m_Material null again, the next get_material call builds a new material in place of one
// from an earlier run.
void SelectionGlow::ResetStatics()
{
    Instance = nullptr;
    m_Material = nullptr;
}

namespace
{
// Hands ResetStatics to the shared reset mechanism during static initialisation, so this class
// needs no explicit call of its own here.
const GameStaticsReset s_SelectionGlowReset(&SelectionGlow::ResetStatics);
using G = SelectionGlow;
Managed::Class* const s_SelectionGlow = Managed::ClassBuilder<G>(kGameImage, "Game", "SelectionGlow")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<G*>("Instance", &G::Instance)
                                            .Field<&G::GlowColor>("GlowColor")
                                            .Field<&G::GlowMaterial>("GlowMaterial")
                                            .Field<&G::texFinalGlow>("texFinalGlow")
                                            .Field<&G::texTemporary>("texTemporary")
                                            .Field<&G::iterations>("iterations")
                                            .Field<&G::blurSpread>("blurSpread")
                                            .Field<&G::Multiplier>("Multiplier")
                                            .Field<&G::blurShader>("blurShader")
                                            .StaticField<VorlaEngine::Material*>("m_Material", &G::m_Material)
                                            .Field<&G::rtTemp>("rtTemp")
                                            .Method<&G::Start>("Start")
                                            .Method<&G::get_material>("get_material")
                                            .Constructor<&G::Construct>()
                                            .Register();
} // namespace
} // namespace Game
