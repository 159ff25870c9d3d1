/*
 * Turns a table of looks into settings on live particle systems. DressParticleSystems walks an
 * object's tree and hands each system to Dress, which picks a row by the object's name, lets Shape
 * write the row into the native modules, then sets rotation, material and sorting layer through
 * the script objects. The order matters: systems with a ParticlesArc have some of Shape's settings
 * overridden afterwards. Values are set outright, not multiplied, so dressing a system again gives
 * the same look, though with a new material.
 */
#include "Game/Scene/Front/SceneParticles.h"

#include "Game/Scene/Front/ScenePrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleModules.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Game::Scene
{
namespace
{
using S = SceneSpriteSet;

// Our own values: the systems' owners say only when they play. Bursts are whole plays (blood, pops,
// a death's smoke); the looping ones run until their owner stops them or turns emission off.
const ParticleLook kParticleLooks[] = {
    // The critter's.
    {"DeathSmoke", S::ParticleSmoke, 1.2f, 30.0f, 36.0f, 0x9A9A9AC8, 0.0f, 8, 1.2f, false, 360.0f, 90.0f, true, 0},
    {"DeathShockFlashes", S::ParticleGlow, 0.25f, 0.0f, 72.0f, 0xC8E6FFFF, 8.0f, 0, 1.0f, true, 360.0f, 90.0f, true, 0},
    {"DeathShockSmoke", S::ParticleSmoke, 1.0f, 30.0f, 28.0f, 0x787882B4, 6.0f, 0, 1.0f, true, 60.0f, 90.0f, true, 0},
    {"DeathShockSparks", S::ParticleSpark, 0.4f, 160.0f, 12.0f, 0xFFE678FF, 20.0f, 0, 1.0f, true, 360.0f, 90.0f, true,
     0},
    {"OilEmission", S::ParticleOil, 0.6f, 50.0f, 10.0f, 0x18181CFF, 12.0f, 0, 1.0f, true, 120.0f, 270.0f, false, 0},
    {"SpikeBlood", S::BloodDrop, 0.6f, 140.0f, 10.0f, 0xAA0C18FF, 0.0f, 16, 0.6f, false, 140.0f, 90.0f, false, 0},
    {"BuzzsawBlood", S::BloodDrop, 0.5f, 220.0f, 10.0f, 0xAA0C18FF, 0.0f, 24, 0.5f, false, 360.0f, 90.0f, false, 0},
    {"CapturedFX", S::ParticleSparkle, 0.8f, 60.0f, 20.0f, 0xFFF5A0FF, 0.0f, 12, 0.8f, false, 360.0f, 90.0f, true, 0},
    {"CaughtFire", S::ParticleFlame, 0.5f, 160.0f, 24.0f, 0xFFA040FF, 0.0f, 0, 0.5f, false, 360.0f, 90.0f, true, 0},
    {"BubblePop", S::ParticleRing, 0.3f, 80.0f, 16.0f, 0xC8F0FFFF, 0.0f, 8, 0.3f, false, 360.0f, 90.0f, true, 0},
    // The boss robot's smoke as it takes damage, and its flamethrower.
    {"EmitterSmall", S::ParticleSmoke, 1.5f, 40.0f, 30.0f, 0x808080B4, 6.0f, 0, 1.0f, true, 60.0f, 90.0f, true, 0},
    {"EmitterLarge", S::ParticleSmoke, 1.5f, 50.0f, 50.0f, 0x606060C8, 12.0f, 0, 1.0f, true, 60.0f, 90.0f, true, 0},
    {"Sparks", S::ParticleSpark, 0.3f, 200.0f, 10.0f, 0xFFD040FF, 0.0f, 10, 0.3f, false, 90.0f, 0.0f, true, 0},
    {"FlameJet", S::ParticleFlame, 0.4f, 400.0f, 40.0f, 0xFF9030FF, 40.0f, 0, 1.0f, true, 20.0f, 0.0f, true, 0},
    // The oil drum's leak while it falls and the splash a landing critter makes.
    {"OilStream", S::ParticleOil, 0.5f, 120.0f, 10.0f, 0x18181CFF, 20.0f, 0, 1.0f, true, 20.0f, 270.0f, false, 0},
    {"OilSplash", S::ParticleOil, 0.5f, 120.0f, 10.0f, 0x18181CFF, 0.0f, 12, 0.5f, false, 160.0f, 90.0f, false, 0},
    // The fan's air along its up axis, and the sparks and glow at the end of a zapper's beam.
    {"Streaks", S::ParticleStreak, 1.0f, 300.0f, 24.0f, 0xFFFFFF78, 8.0f, 0, 1.0f, true, 10.0f, 90.0f, true, 0},
    {"BeamEndSparks", S::ParticleSpark, 0.3f, 120.0f, 10.0f, 0xC8E6FFFF, 20.0f, 0, 1.0f, true, 360.0f, 90.0f, true, 0},
    {"BeamEndGlow", S::ParticleGlow, 0.2f, 0.0f, 48.0f, 0xA0C8FFC8, 10.0f, 0, 1.0f, true, 360.0f, 90.0f, true, 0},
    // The exit's sparkle and the splash a blood decal plays.
    {"WireSparks", S::ParticleSpark, 0.5f, 180.0f, 10.0f, 0xFFD040FF, 0.0f, 8, 0.5f, false, 180.0f, 270.0f, true, 0},
    // The pipe pours its drops itself: the system only carries them.
    {"WaterDrops", S::ParticleOil, 1.6f, 0.0f, 12.0f, 0x4AA0F0FF, 0.0f, 0, 1.0f, true, 0.0f, 270.0f, false, 0},
    {"BullseyeBurst", S::ParticleSpark, 0.6f, 200.0f, 14.0f, 0xE03030FF, 0.0f, 16, 0.6f, false, 360.0f, 90.0f, true, 0},
    {"PickupSparkle", S::ParticleSparkle, 0.8f, 80.0f, 20.0f, 0x80FFA0FF, 0.0f, 12, 0.8f, false, 360.0f, 90.0f, true,
     0},
    {"FXSparkleBox", S::ParticleSparkle, 1.0f, 20.0f, 16.0f, 0xFFF080FF, 10.0f, 0, 1.0f, true, 360.0f, 90.0f, true, 0},
    {"FXBloodDecalSplash", S::BloodDrop, 0.45f, 180.0f, 10.0f, 0xAA0C18FF, 0.0f, kBloodSplashDrops, kBloodSplashSeconds,
     false, 360.0f, 90.0f, false, 0},
    // A blast's fireball, smoke and sparks, each sent all round at once by its fan.
    {"Fireball", S::ParticleFlame, 0.5f, 220.0f, 48.0f, 0xFFB050FF, 0.0f, 0, 0.5f, false, 360.0f, 90.0f, true, 12},
    {"BlastSmoke", S::ParticleSmoke, 1.2f, 90.0f, 64.0f, 0x707070C8, 0.0f, 0, 1.2f, false, 360.0f, 90.0f, true, 8},
    {"BlastSparks", S::ParticleSpark, 0.4f, 420.0f, 12.0f, 0xFFE080FF, 0.0f, 0, 0.4f, false, 360.0f, 90.0f, true, 16},
};

// Used for names without a row. It loops and has no burst, so such a system is visible without an
// owner to fire it.
const ParticleLook kUnknownLook = {"",   S::ParticleGlow, 0.5f,  40.0f, 16.0f, 0xFFFFFFC8, 4.0f, 0, 1.0f,
                                   true, 360.0f,          90.0f, true,  0};

// Red sits in the top byte and alpha in the lowest; each cast keeps the low eight bits. 0xAA0C18FF
// gives red 170, green 12, blue 24 and alpha 255.
ColorRGBA32 ColourOf(uint32_t rgba)
{
    return ColorRGBA32(uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba));
}

// Writes one row into the native system's modules. Looping looks keep the playOnAwake the system
// came with; Dress changes it later for fan systems.
void Shape(::ParticleSystem& system, const ParticleLook& look)
{
    ParticleSystemSettings& settings = system.GetSettings();
    settings.lengthInSec = look.duration;
    settings.looping = look.looping;
    // Particles are simulated in world space, so a moving owner does not drag along those already
    // sent out.
    settings.moveWithTransform = false;
    if (!look.looping)
    {
        // A burst waits for its owner; pooled copies would otherwise fire as they are made.
        settings.playOnAwake = false;
    }
    InitialModule& initial = system.GetInitialModule();
    initial.startLifetime.SetScalar(look.lifetime);
    initial.startSpeed.SetScalar(look.speed);
    initial.startSize.SetScalar(look.size);
    initial.startColor.minMaxState = kMinMaxGradientColor;
    initial.startColor.maxColor = ColourOf(look.colour);
    // Room for the burst, twice the number alive at a steady rate, and four full fans, but at
    // least 16. EmitterLarge, with a rate of 12 and a life of 1.5 seconds, gets 36; BlastSparks,
    // with a fan of 16, gets 64. Too low a limit would stop new particles from appearing.
    initial.maxNumParticles =
        std::max(16, int32_t(look.burst) + int32_t(std::ceil(look.rate * look.lifetime)) * 2 + look.arcParticles * 4);
    ShapeModule& shape = system.GetShapeModule();
    shape.SetEnabled(true);
    shape.type = kShapeCircleEdge;
    shape.radius = 4.0f;
    // Keeps the arc at one degree or more: WaterDrops has a spread of 0 and would otherwise give
    // an empty arc.
    shape.arc = std::clamp(look.spread, 1.0f, 360.0f);
    EmissionModule& emission = system.GetEmissionModule();
    emission.SetEnabled(true);
    emission.rate.SetScalar(look.rate);
    // Entry 0 is filled either way; a count of 0 here makes the system ignore it.
    emission.burstCount = look.burst > 0 ? 1 : 0;
    // The target is unsigned, so a negative burst would wrap to a huge count: -1 would become
    // 65535.
    emission.burstCounts[0] = uint16_t(std::max<int16_t>(look.burst, 0));
    emission.burstTimes[0] = 0.0f;
    ColorModule& fade = system.GetColorModule();
    fade.SetEnabled(look.fades);
    if (look.fades)
    {
        // Starts from a fresh Gradient, so that no keys set earlier remain, and clears the alpha
        // of the second key to make the particle fade out.
        fade.gradient.minMaxState = kMinMaxGradientGradient;
        fade.gradient.maxGradient = Gradient();
        fade.gradient.maxGradient.m_Keys[1].a = 0;
    }
}

// Returns null when the art source has no sprite material; Dress then keeps the renderer's own
// material.
VorlaEngine::Material* MaterialOf(const ParticleLook& look, const std::string& name, PrefabArtSource& art)
{
    VorlaEngine::Material* sprites = art.Material();
    if (sprites == nullptr)
    {
        return nullptr;
    }
    // A new material per system: setting the texture on the shared sprite material would change
    // everything else drawn with it.
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, sprites);
    material->set_name(Managed::NewString("Particles " + name));
    const PrefabArt* picture = ArtOfSet(look.picture);
    // A picture without art falls back to plain white. If even that is null, the texture copied
    // from the sprite material stays.
    VorlaEngine::Sprite* sprite = picture != nullptr ? art.SpriteOf(*picture) : art.White();
    if (sprite != nullptr)
    {
        material->set_mainTexture(sprite->get_texture());
    }
    return material;
}

void Dress(VorlaEngine::ParticleSystem& script, PrefabArtSource& art)
{
    VorlaEngine::GameObject* object = script.get_gameObject();
    // The object's name is the key into the table, so renaming an emitter changes its look.
    const std::string name = Managed::ToUtf8(object->get_name());
    const ParticleLook* found = FindParticleLook(name);
    const ParticleLook& look = found != nullptr ? *found : kUnknownLook;
    // Goes from the script object to the native system behind it, since Shape works on native
    // modules. Without a live one, nothing is changed.
    auto* system = dynamic_cast<::ParticleSystem*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(&script)));
    if (system == nullptr)
    {
        return;
    }
    // Must run before the fan branch below, which zeroes the rate that this call sets.
    Shape(*system, look);
    script.set_simulationSpace(VorlaEngine::ParticleSystemSimulationSpace::World);
    // Only one of the two branches turns the object. A narrow spread is centred on its heading:
    // OilEmission, with a spread of 120 about 270, is turned by 210 and covers 210 to 330 degrees.
    // A full circle without a fan needs no turning and keeps its rotation.
    VorlaEngine::Transform* transform = object->get_transform();
    if (auto* fan = object->GetComponent<ParticlesArc>())
    {
        // The fan sends its particles about the system's forward axis, turned here to point up.
        system->GetEmissionModule().rate.SetScalar(0.0f);
        // Needed here too, because Shape leaves this setting alone for looping looks. The burst is
        // not cleared, so the row of a fan system has to carry a burst of 0, as Fireball,
        // BlastSmoke and BlastSparks do.
        system->GetSettings().playOnAwake = false;
        transform->set_localRotation(VorlaEngine::Quaternion::Euler(-90.0f, 0.0f, 0.0f));
        // With a count of 0 the fan keeps its own angle and number of particles.
        if (look.arcParticles > 0)
        {
            fan->ArcDegrees = 360.0f;
            fan->Particles = look.arcParticles;
        }
    }
    else if (look.spread < 360.0f)
    {
        // The circle's arc starts on the system's right: turned so the fan's middle is the heading.
        transform->set_localRotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, look.heading - look.spread * 0.5f));
    }
    if (auto* renderer = script.GetComponent<VorlaEngine::Renderer>())
    {
        if (VorlaEngine::Material* material = MaterialOf(look, name, art))
        {
            renderer->set_material(material);
        }
        // Set even when no material could be made, so that the drawing order holds in either case.
        renderer->set_sortingLayerName(Managed::NewString(SceneNames::kParticleSortingLayer));
    }
}
} // namespace

// Returns a pointer into the static table, which stays valid for the whole run and is not the
// caller's to free.
const ParticleLook* FindParticleLook(std::string_view emitter)
{
    for (const ParticleLook& look : kParticleLooks)
    {
        // Compares the whole name, case included: "Fireball(Clone)" does not match "Fireball". Of
        // two rows with the same name, the first would win.
        if (emitter == look.emitter)
        {
            return &look;
        }
    }
    return nullptr;
}

// A ParticlesArc has to be on its object before this call; added later, it would find a system set
// up to emit by itself. A null object is ignored.
void DressParticleSystems(VorlaEngine::GameObject* object, PrefabArtSource& art)
{
    if (object == nullptr)
    {
        return;
    }
    // Passing true takes in inactive objects, so emitters that are switched on later are dressed
    // already.
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* systems =
        object->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    for (int32_t i = 0; systems != nullptr && i < systems->Length(); ++i)
    {
        if ((*systems)[i] != nullptr)
        {
            Dress(*(*systems)[i], art);
        }
    }
}
} // namespace Game::Scene
