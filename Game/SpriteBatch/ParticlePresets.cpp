// The effect presets of the particle manager. Every emitter a preset makes is one row of settings
// below, applied by one routine; a preset's own code places the emitters, attaches them, picks the
// textures that depend on its arguments and does its side effects.
#include "Game/SpriteBatch/AudioManager.h"
#include "Game/SpriteBatch/Explosion.h"
#include "Game/SpriteBatch/ExplosionFlash.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/LevelBlocks.h"
#include "Game/SpriteBatch/LevelDevices.h"
#include "Game/SpriteBatch/Particle.h"
#include "Game/SpriteBatch/ParticleEmitter.h"
#include "Game/SpriteBatch/ParticleManager.h"
#include "Game/SpriteBatch/PhysObject.h"
#include "Game/SpriteBatch/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Rumble.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/StorageHandler.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace Game
{
namespace
{
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;
using S = MKIngame;

// One emitter of a preset. The defaults are the emitter's own, so a row names only what it sets.
struct EmitterSettings
{
    // Rows are written with designated initializers, which C++ requires in declaration order, so
    // moving a field in this struct can break the rows that name it. A new field needs a default
    // that suits every row that leaves it out, and an assignment in Configure, or setting it has
    // no effect. The name stays a plain C string because the managed string is created per
    // emitter.
    const char* name;
    // Degrees. Zero points right and, as y grows downwards, 90 points down and -90 up;
    // CreateFX_TargetFlick fills the same setting from atan2(y, x). A row at -135 therefore aims
    // up and to the left.
    float rotation = 0.0f;
    int32_t cone = 0;
    bool even = false;
    // Goes with even. Each full-circle even row uses 0, and each even row with a 60 degree cone
    // keeps 1. A closed circle has as many gaps as particles, while an open fan has one fewer: 5
    // around 360 sit 72 degrees apart, but 3 across 60 sit 30 apart. Keep that pairing when adding
    // a row.
    int32_t coneOffset = 1;
    int32_t perEmission = 4;
    float perSecond = 1.0f;
    // Works beside rate and lifespan. Several rows give a high cap and let a short lifespan do the
    // limiting: at the default 1 emission a second, 0.2 seconds have room for the first burst
    // only. Raising such a row's lifespan above a second therefore adds whole bursts.
    int32_t maxEmissions = 4;
    float lifespan = 5.0f;
    bool noLimit = false;
    // Stored inverted so that leaving it out means an emitter that runs at once; Configure writes
    // its negation to eEmitting. Every preset whose row sets it returns the emitter, because the
    // caller needs the pointer to switch it on. A void preset with such a row would leave its
    // caller no handle to start it with.
    bool off = false;
    float velocity = 0.0f;
    float gravity = 0.0f;
    // Seconds a single particle lasts, as opposed to lifespan, which is the emitter's. Particles
    // can far outlast the time spent emitting them: the blood of DeathBloodSpray is emitted for
    // 0.2 seconds and lasts 12.
    float life = 2.0f;
    float fadeOut = 0.0f;
    // Null where the preset picks the texture from its arguments.
    Texture2D* const* texture = nullptr;
    float scale = 1.0f;
    int32_t scaleVariance = 0;
    bool randomStart = false;
    float spin = 0.0f;
    bool facesMotion = false;
    float rotationOffset = 0.0f;
    float rectScale = 1.0f;
    bool solid = false;
    int32_t solidChance = 25;
    int32_t collisionChance = 100;
    float bounce = 0.0f;
    bool limitBounces = false;
    int32_t maxBouncesX = 0;
    int32_t maxBouncesY = 0;
    bool dies = false;
    // Blood applies unless a row says otherwise, so each solid row names its type, even the ones
    // that want Blood. A new solid row for another material that leaves this out would count as
    // blood.
    ParticleImpactType impact = ParticleImpactType::Blood;
    // Either extent being non-zero makes Configure choose a rectangular spawn area; both at zero
    // mean a point. Presets that size the area at run time leave these at zero and must set the
    // spawn type themselves.
    int32_t spawnX = 0;
    int32_t spawnY = 0;
    Rect customRect = Rect();
    // Works as opacity: the default of 1 is the fully visible case, and lower values such as the
    // rain's 0.5 are fainter.
    float transparency = 1.0f;
    int32_t transparencyVariance = 0;
    Vector2 origin = Vector2(0, 0);
    // Shared depth of the rows that don't name one. The smoke rows SmokePuff, DeathExploded and
    // BossSmoking give a fixed number instead, and CritterGravityGlow has it replaced with a depth
    // taken from its critter.
    float depth = S::sortParticleFX;
    Color color = MKHUD::cWhite;
    float fadeIn = 0.0f;
    FadeStyle fadeInStyle = FadeStyle::Linear;
    FadeStyle fadeOutStyle = FadeStyle::Linear;
    float scaleInitial = 1.0f;
    float scaleInitTime = 0.0f;
    ScaleStyle scaleInitStyle = ScaleStyle::Linear;
    float scaleLast = 1.0f;
    float scaleLastTime = 0.0f;
    ScaleStyle scaleLastStyle = ScaleStyle::Linear;
    float prepTime = 0.0f;
};

using Impact = ParticleImpactType;

// Sprays from a particle, not from an object. The rotation stays at the default 0 because
// CreateFX_BloodGusher makes the emitter inherit the particle's own rotation, with a half turn
// added for right halves.
const EmitterSettings kBloodGusher{.name = "BloodGusher",
                                   .cone = 60,
                                   .perEmission = 4,
                                   .perSecond = 24,
                                   .maxEmissions = 8000,
                                   .lifespan = 6,
                                   .velocity = 800,
                                   .gravity = 900,
                                   .life = 3,
                                   .fadeOut = 1,
                                   .texture = &S::texBloodPart02,
                                   .scale = 0.7f,
                                   .scaleVariance = 30,
                                   .facesMotion = true,
                                   .rectScale = 0.25f,
                                   .solid = true,
                                   .solidChance = 25,
                                   .collisionChance = 66,
                                   .dies = true,
                                   .impact = Impact::Blood};
// A fan of three stars. The preset aims it along the velocity of the object it is given, so the
// rotation left at 0 here is always overwritten.
const EmitterSettings kTargetFlick{.name = "TargetFlick",
                                   .cone = 60,
                                   .even = true,
                                   .perEmission = 3,
                                   .maxEmissions = 3,
                                   .velocity = 1600,
                                   .life = 0.18f,
                                   .texture = &S::texFXstar,
                                   .randomStart = true,
                                   .spin = 180,
                                   .rectScale = 0.5f,
                                   .impact = Impact::None};
// Created switched off and handed back to the caller. Drops start in a 64 by 4 strip, head upwards
// first, are pulled down by gravity and die on contact with an Oil impact. CreateFX_OilLeak lifts
// the strip 48 pixels above the drum's position.
const EmitterSettings kOilLeak{.name = "OilLeak",
                               .rotation = -90,
                               .cone = 60,
                               .perEmission = 1,
                               .perSecond = 32,
                               .noLimit = true,
                               .off = true,
                               .velocity = 200,
                               .gravity = 900,
                               .life = 16,
                               .texture = &S::texOilPart01,
                               .scale = 0.75f,
                               .randomStart = true,
                               .facesMotion = true,
                               .rotationOffset = 90,
                               .solid = true,
                               .solidChance = 100,
                               .dies = true,
                               .impact = Impact::Oil,
                               .spawnX = 64,
                               .spawnY = 4,
                               .customRect = Rect(0, 0, 1, 1)};
// At 8 single drops a second the cap of 16 is reached after about 2 seconds, inside the 3 second
// lifespan. Raising the rate shortens the spray unless the cap grows with it. The direction comes
// from the player's target.
const EmitterSettings kPowerupOilSpray{.name = "PowerupOilSpray",
                                       .cone = 10,
                                       .perEmission = 1,
                                       .perSecond = 8,
                                       .maxEmissions = 16,
                                       .lifespan = 3,
                                       .velocity = 600,
                                       .gravity = 900,
                                       .life = 16,
                                       .texture = &S::texOilPart01,
                                       .scale = 2,
                                       .facesMotion = true,
                                       .rotationOffset = 90,
                                       .rectScale = 0.25f,
                                       .solid = true,
                                       .solidChance = 100,
                                       .dies = true,
                                       .impact = Impact::Oil};
// Close to OilLeak, but it runs from the moment it is made, spreads over 135 degrees at a quarter
// of the speed (50 against 200), and starts its drops across a 48 by 48 area around the critter's
// position.
const EmitterSettings kOilAnimal{.name = "OilAnimal",
                                 .rotation = -90,
                                 .cone = 135,
                                 .perEmission = 1,
                                 .perSecond = 32,
                                 .noLimit = true,
                                 .velocity = 50,
                                 .gravity = 900,
                                 .life = 16,
                                 .texture = &S::texOilPart01,
                                 .scale = 0.75f,
                                 .randomStart = true,
                                 .facesMotion = true,
                                 .rotationOffset = 90,
                                 .solid = true,
                                 .solidChance = 100,
                                 .dies = true,
                                 .impact = Impact::Oil,
                                 .spawnX = 48,
                                 .spawnY = 48,
                                 .customRect = Rect(0, 0, 1, 1)};
// Uses the blood spray texture with a black colour, so no separate oil texture is needed. The
// fade-out time equals the life, 0.2 seconds, so the fade spans a particle's whole life, where
// DeathSpikes with the same fan fades over the second half only.
const EmitterSettings kOilSpray{.name = "OilSpray",
                                .rotation = -90,
                                .cone = 60,
                                .even = true,
                                .perEmission = 3,
                                .maxEmissions = 2048,
                                .lifespan = 0.2f,
                                .velocity = 400,
                                .life = 0.2f,
                                .fadeOut = 0.2f,
                                .texture = &S::texBloodSpray01,
                                .facesMotion = true,
                                .rectScale = 0.5f,
                                .color = MKHUD::cBlack};
// Three puffs at 6 a second take about half a second, within the 1 second lifespan. Each travels
// about 128 pixels, 128 a second for 1 second, and fades during the second half of that.
const EmitterSettings kSmokePuff{.name = "SmokePuff",
                                 .rotation = -90,
                                 .cone = 30,
                                 .perEmission = 1,
                                 .perSecond = 6,
                                 .maxEmissions = 3,
                                 .lifespan = 1,
                                 .velocity = 128,
                                 .life = 1,
                                 .fadeOut = 0.5f,
                                 .texture = &S::texSmokePart01a,
                                 .scale = 0.75f,
                                 .scaleVariance = 50,
                                 .randomStart = true,
                                 .spin = 90,
                                 .rectScale = 0.5f,
                                 .depth = 0.6f};
// Particles cover about 80 pixels, 400 a second for 0.2 seconds, so the fan stays close to the
// point where the critter was.
const EmitterSettings kDeathSpikes{.name = "DeathSpikes",
                                   .rotation = -90,
                                   .cone = 60,
                                   .even = true,
                                   .perEmission = 3,
                                   .maxEmissions = 2048,
                                   .lifespan = 0.2f,
                                   .velocity = 400,
                                   .life = 0.2f,
                                   .fadeOut = 0.1f,
                                   .texture = &S::texBloodSpray01,
                                   .facesMotion = true,
                                   .rectScale = 0.5f};
// Three layers made together at the same spot, with equal lifespans of 2.4 seconds so that they
// stop together; a change to one lifespan belongs in all three. The overlay repeats every 1/16
// second, 0.0625, while each copy lasts 0.1, so consecutive copies overlap and leave no gap.
const EmitterSettings kCritterShock[] = {
    {.name = "CritterShockOverlay",
     .perEmission = 1,
     .perSecond = 16,
     .maxEmissions = 2048,
     .lifespan = 2.4f,
     .life = 0.1f,
     .fadeOut = 0.05f,
     .texture = &S::texCritterShockOverlay,
     .scaleVariance = 25,
     .randomStart = true},
    {.name = "CritterShockSmoke",
     .cone = 360,
     .perEmission = 1,
     .perSecond = 3,
     .maxEmissions = 2048,
     .lifespan = 2.4f,
     .velocity = 64,
     .life = 2,
     .fadeOut = 0.5f,
     .texture = &S::texSmokePartSm,
     .scale = 0.6f,
     .scaleVariance = 50,
     .randomStart = true,
     .spin = 90,
     .fadeIn = 1,
     .fadeInStyle = FadeStyle::SoftToHard},
    {.name = "CritterShockSparks",
     .rotation = 90,
     .cone = 270,
     .perEmission = 1,
     .perSecond = 2,
     .maxEmissions = 2048,
     .lifespan = 2.4f,
     .velocity = 320,
     .gravity = 400,
     .life = 0.2f,
     .fadeOut = 0.1f,
     .texture = &S::texSparkPart01,
     .scale = 1.5f,
     .facesMotion = true,
     .rectScale = 0.2f,
     .impact = Impact::Fire},
};
// The rotations of the two smoke rings are rolled by the preset.
const EmitterSettings kExplosion[] = {
    {.name = "ExplosionSmokeLarge",
     .cone = 360,
     .even = true,
     .coneOffset = 0,
     .perEmission = 5,
     .maxEmissions = 5,
     .velocity = 128,
     .life = 1.5f,
     .fadeOut = 0.75f,
     .texture = &S::texSmokePartLg,
     .randomStart = true,
     .spin = 90,
     .impact = Impact::None},
    {.name = "ExplosionSmokeSmall",
     .cone = 360,
     .even = true,
     .coneOffset = 0,
     .perEmission = 16,
     .maxEmissions = 16,
     .velocity = 800,
     .life = 0.75f,
     .fadeOut = 0.5f,
     .texture = &S::texSmokePartSm,
     .randomStart = true,
     .spin = 180,
     .impact = Impact::None},
    {.name = "ExplosionSparks",
     .cone = 360,
     .even = true,
     .coneOffset = 0,
     .perEmission = 24,
     .maxEmissions = 24,
     .velocity = 1200,
     .life = 0.3f,
     .fadeOut = 0.1f,
     .texture = &S::texFirePart01,
     .scale = 0.75f,
     .facesMotion = true,
     .impact = Impact::Fire},
};
// Same as the small smoke ring of kExplosion except for the count: 8 puffs 45 degrees apart
// instead of 16 at 22.5. Being a row of its own, it lets the non-lethal preset swap in a lighter
// ring while sharing the other two rows.
const EmitterSettings kExplosionSmallSmokeNonLethal{.name = "ExplosionSmokeSmall",
                                                    .cone = 360,
                                                    .even = true,
                                                    .coneOffset = 0,
                                                    .perEmission = 8,
                                                    .maxEmissions = 8,
                                                    .velocity = 800,
                                                    .life = 0.75f,
                                                    .fadeOut = 0.5f,
                                                    .texture = &S::texSmokePartSm,
                                                    .randomStart = true,
                                                    .spin = 180,
                                                    .impact = Impact::None};
// Two sprites on the same point turning against each other. Velocity stays at 0, so neither moves
// away; the spins of 90 and -90 make them counter-rotate. No texture is named, because
// CreateFX_LaserImpact chooses between the laser and the gravity one.
const EmitterSettings kLaserImpact[] = {
    {.name = "LaserImpactUp",
     .rotation = -90,
     .perEmission = 1,
     .maxEmissions = 1,
     .life = 0.4f,
     .fadeOut = 0.12f,
     .randomStart = true,
     .spin = 90},
    {.name = "LaserImpactDown",
     .rotation = 90,
     .perEmission = 1,
     .maxEmissions = 1,
     .lifespan = 4,
     .life = 0.4f,
     .fadeOut = 0.12f,
     .randomStart = true,
     .spin = -90},
};
// Three chunks per emission start within a 64 by 64 area and bounce at half strength, at most
// twice vertically and not at all horizontally. Texture and colour are left out because both
// depend on the level style; CreateFX_BrokenWall fills them in.
const EmitterSettings kBrokenWall{.name = "BrokenWall",
                                  .cone = 360,
                                  .perEmission = 3,
                                  .maxEmissions = 3,
                                  .velocity = 200,
                                  .gravity = 900,
                                  .life = 3,
                                  .fadeOut = 1,
                                  .scale = 0.75f,
                                  .scaleVariance = 50,
                                  .randomStart = true,
                                  .spin = 180,
                                  .rectScale = 0.25f,
                                  .solid = true,
                                  .solidChance = 100,
                                  .bounce = 0.5f,
                                  .limitBounces = true,
                                  .maxBouncesX = 0,
                                  .maxBouncesY = 2,
                                  .impact = Impact::None,
                                  .spawnX = 64,
                                  .spawnY = 64};
// Centred on straight down, a 270 degree cone leaves out only the quarter around straight up, so
// sparks spray sideways and down from the wire.
const EmitterSettings kSparks{.name = "Sparks",
                              .rotation = 90,
                              .cone = 270,
                              .perEmission = 8,
                              .perSecond = 32,
                              .maxEmissions = 8,
                              .lifespan = 1,
                              .velocity = 400,
                              .gravity = 900,
                              .life = 0.5f,
                              .fadeOut = 0.1f,
                              .texture = &S::texSparkPart01,
                              .scale = 0.75f,
                              .facesMotion = true,
                              .solid = true,
                              .solidChance = 100,
                              .bounce = 0.5f,
                              .limitBounces = true,
                              .maxBouncesX = 2,
                              .maxBouncesY = 2,
                              .impact = Impact::Fire,
                              .customRect = Rect(0, 0, 2, 2)};
// The speed is rolled by the preset.
const EmitterSettings kWindZone{.name = "WindZone",
                                .perEmission = 1,
                                .perSecond = 8,
                                .noLimit = true,
                                .off = true,
                                .life = 1,
                                .fadeOut = 0.2f,
                                .texture = &S::texWindPart02,
                                .scale = 0.6f,
                                .scaleVariance = 50,
                                .randomStart = true,
                                .spin = 60,
                                .rotationOffset = 90,
                                .rectScale = 0.5f,
                                .impact = Impact::None,
                                .transparency = 1,
                                .transparencyVariance = 20};
// At 512 emissions a second for 0.2 seconds there is room for about 102 emissions of 4, some 410
// drops, well under the cap of 2048, so the lifespan decides the amount. The drops then stay for
// 12 seconds, fading over the last 4, so frequent deaths pile up live particles.
const EmitterSettings kDeathBloodSpray{.name = "DeathBloodSpray",
                                       .rotation = -90,
                                       .cone = 180,
                                       .perEmission = 4,
                                       .perSecond = 512,
                                       .maxEmissions = 2048,
                                       .lifespan = 0.2f,
                                       .velocity = 600,
                                       .gravity = 2000,
                                       .life = 12,
                                       .fadeOut = 4,
                                       .texture = &S::texBloodPart01,
                                       .scale = 1.5f,
                                       .randomStart = true,
                                       .spin = 45,
                                       .rectScale = 0.5f};
// Five drops leave 72 degrees apart, starting from straight up. Half a second at 256 pixels a
// second gives each about 128 pixels of travel, not counting gravity.
const EmitterSettings kBloodImpact{.name = "BloodImpact",
                                   .rotation = -90,
                                   .cone = 360,
                                   .even = true,
                                   .coneOffset = 0,
                                   .perEmission = 5,
                                   .maxEmissions = 5,
                                   .lifespan = 0.2f,
                                   .velocity = 256,
                                   .gravity = 900,
                                   .life = 0.5f,
                                   .fadeOut = 0.1f,
                                   .texture = &S::texBloodPart03,
                                   .scale = 0.5f,
                                   .scaleVariance = 50,
                                   .facesMotion = true,
                                   .rectScale = 0.5f};
// Ten streaks 36 degrees apart, each reaching about 200 pixels, 800 a second for 0.25 seconds.
// WaterSpray repeats these numbers with another texture, colour and transparency, so the two rings
// keep matching only if both rows are changed.
const EmitterSettings kDeathBloodRadial{.name = "DeathBloodRadial",
                                        .rotation = -90,
                                        .cone = 360,
                                        .even = true,
                                        .coneOffset = 0,
                                        .perEmission = 10,
                                        .maxEmissions = 2048,
                                        .lifespan = 0.2f,
                                        .velocity = 800,
                                        .life = 0.25f,
                                        .fadeOut = 0.1f,
                                        .texture = &S::texBloodSpray01,
                                        .facesMotion = true,
                                        .rectScale = 0.5f};
// Seven pieces, about 51.4 degrees apart. They may bounce once vertically, at a quarter of the
// strength, and not at all sideways.
const EmitterSettings kBrokenBullseye{.name = "BrokenBullseye",
                                      .rotation = -90,
                                      .cone = 360,
                                      .even = true,
                                      .coneOffset = 0,
                                      .perEmission = 7,
                                      .maxEmissions = 7,
                                      .lifespan = 0.2f,
                                      .velocity = 256,
                                      .gravity = 100,
                                      .life = 0.15f,
                                      .fadeOut = 0.25f,
                                      .texture = &S::texBullseyePart01,
                                      .scale = 1.5f,
                                      .scaleVariance = 25,
                                      .facesMotion = true,
                                      .rectScale = 0.5f,
                                      .solid = true,
                                      .solidChance = 100,
                                      .bounce = 0.25f,
                                      .limitBounces = true,
                                      .maxBouncesX = 0,
                                      .maxBouncesY = 1,
                                      .impact = Impact::None};
const EmitterSettings kWaterSpray{.name = "WaterSpray",
                                  .rotation = -90,
                                  .cone = 360,
                                  .even = true,
                                  .coneOffset = 0,
                                  .perEmission = 10,
                                  .maxEmissions = 2048,
                                  .lifespan = 0.2f,
                                  .velocity = 800,
                                  .life = 0.25f,
                                  .fadeOut = 0.1f,
                                  .texture = &S::texWaterSpray01,
                                  .facesMotion = true,
                                  .rectScale = 0.5f,
                                  .transparency = 0.66f,
                                  .color = MKHUD::cGray};
// Twelve drops 30 degrees apart. Their Water impact type is the one the rain also uses, so
// anything that reacts to water impacts reacts to a popped bubble as well.
const EmitterSettings kBubblePop{.name = "BubblePop",
                                 .rotation = -90,
                                 .cone = 360,
                                 .even = true,
                                 .coneOffset = 0,
                                 .perEmission = 12,
                                 .maxEmissions = 12,
                                 .lifespan = 0.2f,
                                 .velocity = 256,
                                 .gravity = 900,
                                 .life = 6,
                                 .fadeOut = 1,
                                 .texture = &S::texWaterPart01,
                                 .scale = 0.8f,
                                 .scaleVariance = 20,
                                 .facesMotion = true,
                                 .rectScale = 0.2f,
                                 .solid = true,
                                 .solidChance = 100,
                                 .bounce = 0.75f,
                                 .dies = true,
                                 .impact = Impact::Water};
const EmitterSettings kPowerupAcquired{.name = "PowerupAcquired",
                                       .rotation = -90,
                                       .cone = 360,
                                       .even = true,
                                       .coneOffset = 0,
                                       .perEmission = 18,
                                       .maxEmissions = 18,
                                       .lifespan = 0.2f,
                                       .velocity = 512,
                                       .gravity = 450,
                                       .life = 0.25f,
                                       .fadeOut = 0.05f,
                                       .texture = &S::texPowerupPart01,
                                       .scale = 1.5f,
                                       .scaleVariance = 100,
                                       .randomStart = true,
                                       .spin = 128,
                                       .rectScale = 0.5f};
// The depth follows the critter; the preset sets it.
const EmitterSettings kCritterGravityGlow{.name = "CritterGravityGlow",
                                          .rotation = 90,
                                          .cone = 180,
                                          .perEmission = 1,
                                          .perSecond = 4,
                                          .maxEmissions = 1024,
                                          .noLimit = true,
                                          .velocity = 128,
                                          .life = 1,
                                          .fadeOut = 0.25f,
                                          .texture = &S::texGravityPart01,
                                          .scaleVariance = 75,
                                          .randomStart = true,
                                          .spin = 64,
                                          .rectScale = 0.5f};
// Asks for 512 particles in one burst, each alive for 10 seconds at a slow 32 pixels a second. The
// load adds up: a second call within those 10 seconds would bring the live count to 1024.
const EmitterSettings kPerformanceTest{.name = "PerformanceTest",
                                       .rotation = -90,
                                       .cone = 360,
                                       .even = true,
                                       .coneOffset = 0,
                                       .perEmission = 512,
                                       .maxEmissions = 512,
                                       .lifespan = 0.2f,
                                       .velocity = 32,
                                       .life = 10,
                                       .fadeOut = 1,
                                       .texture = &S::texBloodSpray01,
                                       .facesMotion = true,
                                       .rectScale = 0.5f};
// Bones first, blood second. The bones are 8 at once, can be solid and bounce. The blood is not
// solid and comes 8 at a time at up to 512 emissions a second, roughly 102 emissions or 819 drops
// in 0.2 seconds.
const EmitterSettings kDeathShredding[] = {
    {.name = "DeathShreddingBones",
     .rotation = -90,
     .cone = 360,
     .perEmission = 8,
     .maxEmissions = 8,
     .lifespan = 0.2f,
     .velocity = 300,
     .gravity = 900,
     .life = 12,
     .fadeOut = 4,
     .texture = &S::texBonePart01,
     .randomStart = true,
     .spin = 180,
     .rectScale = 0.25f,
     .solid = true,
     .solidChance = 25,
     .bounce = 0.75f,
     .limitBounces = true,
     .maxBouncesX = 1,
     .maxBouncesY = 1,
     .impact = Impact::Blood},
    {.name = "DeathShreddingBlood",
     .rotation = -90,
     .cone = 360,
     .perEmission = 8,
     .perSecond = 512,
     .maxEmissions = 2048,
     .lifespan = 0.2f,
     .velocity = 1200,
     .gravity = 2000,
     .life = 12,
     .fadeOut = 4,
     .texture = &S::texBloodPart01,
     .scale = 0.75f,
     .randomStart = true,
     .spin = 360,
     .rectScale = 0.5f},
};
// The lifespan is the critter's time before it fades; the preset sets it.
const EmitterSettings kDeathExploded{.name = "DeathExploded",
                                     .rotation = -90,
                                     .cone = 60,
                                     .perEmission = 1,
                                     .perSecond = 4,
                                     .maxEmissions = 1024,
                                     .velocity = 64,
                                     .life = 1.5f,
                                     .fadeOut = 0.5f,
                                     .texture = &S::texSmokePartSm,
                                     .randomStart = true,
                                     .spin = 90,
                                     .rectScale = 0.25f,
                                     .depth = 0.6f};
// Addressed by index in CreateFX_DeathExplodeyBits: 0 is the pieces, 1 the blood, so the order
// matters. The pieces come one at a time, 8 in about a second. Their lives of 8 and 5 seconds must
// cover the long drop from above the room, or they would vanish before they are seen.
const EmitterSettings kDeathExplodeyBits[] = {
    {.name = "DeathExplodeyGibs",
     .rotation = -90,
     .cone = 180,
     .perEmission = 1,
     .perSecond = 8,
     .maxEmissions = 8,
     .lifespan = 2,
     .velocity = 64,
     .gravity = 900,
     .life = 8,
     .fadeOut = 4,
     .scale = 0.75f,
     .scaleVariance = 50,
     .randomStart = true,
     .spin = 180,
     .rectScale = 0.25f,
     .solid = true,
     .solidChance = 100,
     .collisionChance = 50,
     .bounce = 0.25f,
     .limitBounces = true,
     .maxBouncesX = 1,
     .maxBouncesY = 1,
     .impact = Impact::Blood},
    {.name = "DeathExplodeyBlood",
     .rotation = -90,
     .cone = 360,
     .perEmission = 8,
     .perSecond = 64,
     .maxEmissions = 2048,
     .lifespan = 0.2f,
     .velocity = 128,
     .gravity = 900,
     .life = 5,
     .fadeOut = 4,
     .texture = &S::texBloodPart01,
     .scale = 0.65f,
     .facesMotion = true,
     .rotationOffset = -90,
     .rectScale = 0.5f},
};
// Direction, spin and gravity follow the critter; the preset sets them.
const EmitterSettings kDeathEyeballPop{.name = "DeathEyeballPop",
                                       .cone = 15,
                                       .perEmission = 1,
                                       .perSecond = 3,
                                       .maxEmissions = 1,
                                       .lifespan = 0.2f,
                                       .velocity = 204.8f,
                                       .life = 5,
                                       .fadeOut = 1,
                                       .texture = &S::texCritterEye,
                                       .randomStart = true,
                                       .rectScale = 0.25f,
                                       .solid = true,
                                       .solidChance = 100,
                                       .bounce = 0.75f,
                                       .limitBounces = true,
                                       .maxBouncesX = 0,
                                       .maxBouncesY = 2,
                                       .impact = Impact::None};
// Left half first, right half second, matching the order of the texture array in
// CreateFX_DeathChopped. The rows mirror each other: -135 throws up and to the left with a spin of
// -180, -45 up and to the right with 180. Gravity, texture and colour come from the critter.
const EmitterSettings kDeathChopped[] = {
    {.name = "DeathChoppedLeft",
     .rotation = -135,
     .cone = 45,
     .perEmission = 1,
     .perSecond = 3,
     .maxEmissions = 1,
     .lifespan = 0.2f,
     .velocity = 256,
     .life = 5,
     .fadeOut = 1,
     .randomStart = true,
     .spin = -180,
     .rectScale = 0.25f,
     .solid = true,
     .solidChance = 100,
     .bounce = 0.75f,
     .limitBounces = true,
     .maxBouncesX = 0,
     .maxBouncesY = 2,
     .impact = Impact::Blood},
    {.name = "DeathChoppedRight",
     .rotation = -45,
     .cone = 45,
     .perEmission = 1,
     .perSecond = 3,
     .maxEmissions = 1,
     .lifespan = 0.2f,
     .velocity = 256,
     .life = 5,
     .fadeOut = 1,
     .randomStart = true,
     .spin = 180,
     .rectScale = 0.25f,
     .solid = true,
     .solidChance = 100,
     .bounce = 0.75f,
     .limitBounces = true,
     .maxBouncesX = 0,
     .maxBouncesY = 2,
     .impact = Impact::Blood},
};
const EmitterSettings kTestFadeIn{.name = "TestFadeIn",
                                  .cone = 90,
                                  .perEmission = 1,
                                  .maxEmissions = 1,
                                  .lifespan = 1,
                                  .velocity = 160,
                                  .life = 3,
                                  .texture = &S::texSparkPart01,
                                  .scale = 5,
                                  .facesMotion = true,
                                  .rectScale = 0.25f,
                                  .fadeInStyle = FadeStyle::SoftToHard,
                                  .fadeOutStyle = FadeStyle::HardToSoft,
                                  .scaleLast = 1,
                                  .scaleLastTime = 1,
                                  .scaleLastStyle = ScaleStyle::HardToSoft};
// Has no limit and emits from the start, so the caller needs the returned emitter to move or stop
// it. About 9 sparks are alive at a time: 36 a second, each lasting 0.25 seconds.
const EmitterSettings kFuse{.name = "Fuse",
                            .rotation = -90,
                            .cone = 30,
                            .perEmission = 1,
                            .perSecond = 36,
                            .noLimit = true,
                            .velocity = 400,
                            .gravity = 900,
                            .life = 0.25f,
                            .fadeOut = 0.1f,
                            .texture = &S::texSparkPart01,
                            .scale = 0.75f,
                            .facesMotion = true,
                            .rectScale = 0.25f,
                            .solid = true,
                            .solidChance = 25,
                            .bounce = 0.5f,
                            .impact = Impact::None};
// The weather zones' spawn rectangles follow the screen; the presets set them.
const EmitterSettings kSnowZone{.name = "SnowZone",
                                .rotation = 120,
                                .perEmission = 4,
                                .perSecond = 4,
                                .noLimit = true,
                                .velocity = 128,
                                .life = 12,
                                .fadeOut = 1,
                                .texture = &S::texSnowPart01,
                                .scaleVariance = 66,
                                .randomStart = true,
                                .spin = 90,
                                .rectScale = 0.5f,
                                .transparency = 0.8f,
                                .transparencyVariance = 20,
                                .origin = Vector2(32, 32),
                                .prepTime = 6};
// Colour parts are byte values divided by 255, which brings them into the range 0 to 1: 206
// becomes about 0.81. The default rate of one emission a second gives 2 leaves a second, so with a
// life of 12 seconds about 24 are in the air per zone.
const EmitterSettings kLeafZone1{.name = "LeafZone1",
                                 .rotation = 60,
                                 .perEmission = 2,
                                 .noLimit = true,
                                 .velocity = 128,
                                 .life = 12,
                                 .fadeOut = 1,
                                 .texture = &S::texLeafPart01,
                                 .scaleVariance = 50,
                                 .randomStart = true,
                                 .spin = -90,
                                 .rectScale = 0.5f,
                                 .origin = Vector2(64, 64),
                                 .color = Color(254.0f / 255, 206.0f / 255, 73.0f / 255, 1),
                                 .prepTime = 6};
// The second leaf layer has another texture, a more orange tint and a flatter fall, 45 degrees
// against 60, so the two layers cross instead of moving as one sheet.
const EmitterSettings kLeafZone2{.name = "LeafZone2",
                                 .rotation = 45,
                                 .perEmission = 2,
                                 .noLimit = true,
                                 .velocity = 128,
                                 .life = 12,
                                 .fadeOut = 1,
                                 .texture = &S::texLeafPart02,
                                 .scaleVariance = 50,
                                 .randomStart = true,
                                 .spin = -90,
                                 .rectScale = 0.5f,
                                 .origin = Vector2(64, 64),
                                 .color = Color(255.0f / 255, 156.0f / 255, 53.0f / 255, 1),
                                 .prepTime = 6};
// Direction and rate are picked by the preset.
const EmitterSettings kFireflies{.name = "Fireflies",
                                 .cone = 15,
                                 .perEmission = 1,
                                 .noLimit = true,
                                 .velocity = 96,
                                 .gravity = -25,
                                 .life = 3,
                                 .fadeOut = 1,
                                 .texture = &S::texFirefly01,
                                 .facesMotion = true,
                                 .customRect = Rect(0, 0, 2, 2),
                                 .origin = Vector2(16, 16),
                                 .fadeIn = 1,
                                 .fadeInStyle = FadeStyle::SoftToHard,
                                 .fadeOutStyle = FadeStyle::HardToSoft,
                                 .scaleInitial = 0.5f,
                                 .scaleInitTime = 1.5f,
                                 .scaleInitStyle = ScaleStyle::SoftToHard,
                                 .scaleLast = 0.5f,
                                 .scaleLastTime = 1.5f,
                                 .scaleLastStyle = ScaleStyle::HardToSoft};
// 8 drops 64 times a second is 512 drops a second, and each lasts at most 1 second, so up to about
// 512 are alive. At 3600 pixels a second and 60 degrees a drop can cover about 3118 pixels down
// and 1800 across in that time.
const EmitterSettings kRainZone{.name = "RainZone",
                                .rotation = 60,
                                .cone = 5,
                                .perEmission = 8,
                                .perSecond = 64,
                                .noLimit = true,
                                .velocity = 3600,
                                .life = 1,
                                .fadeOut = 0.1f,
                                .texture = &S::texRainPart01,
                                .scaleVariance = 75,
                                .facesMotion = true,
                                .solid = true,
                                .solidChance = 33,
                                .collisionChance = 40,
                                .dies = true,
                                .impact = Impact::Water,
                                .customRect = Rect(0, 0, 2, 2),
                                .transparency = 0.5f,
                                .transparencyVariance = 25,
                                .origin = Vector2(238, 8)};
// One idle emitter meant for reuse, hence no limit, no velocity and emission switched off. Life
// equals fade-out time, so a splash begins to fade as soon as it appears.
const EmitterSettings kRainSplash{.name = "RainSplash",
                                  .perEmission = 1,
                                  .noLimit = true,
                                  .off = true,
                                  .life = 0.5f,
                                  .fadeOut = 0.5f,
                                  .texture = &S::texWaterSpatter01,
                                  .scaleVariance = 25,
                                  .randomStart = true,
                                  .rectScale = 0.5f,
                                  .transparency = 0.5f,
                                  .transparencyVariance = 25};
// Five flames 72 degrees apart reaching about 160 pixels, 800 a second for 0.2 seconds. The impact
// type is None, so these flames, unlike the sparks of kExplosion, don't carry the Fire type.
const EmitterSettings kFireRadial{.name = "FireRadial",
                                  .rotation = -90,
                                  .cone = 360,
                                  .even = true,
                                  .coneOffset = 0,
                                  .perEmission = 5,
                                  .maxEmissions = 2048,
                                  .lifespan = 0.2f,
                                  .velocity = 800,
                                  .life = 0.2f,
                                  .fadeOut = 0.1f,
                                  .texture = &S::texFirePart01,
                                  .facesMotion = true,
                                  .rectScale = 0.5f,
                                  .impact = Impact::None};
// Eight pieces 45 degrees apart, the first to the right as rotation stays 0. No fade-out is set,
// so they vanish at full strength after 0.25 seconds.
const EmitterSettings kColoredBlockPop{.name = "ColoredBlockPop",
                                       .cone = 360,
                                       .even = true,
                                       .coneOffset = 0,
                                       .perEmission = 8,
                                       .maxEmissions = 8,
                                       .lifespan = 0.2f,
                                       .velocity = 512,
                                       .life = 0.25f,
                                       .texture = &S::texColoredBlockPop,
                                       .facesMotion = true,
                                       .rectScale = 0.5f};
// The flame's reach follows from speed and life: 800 pixels a second for 0.36 seconds is 288
// pixels. At 36 a second about 13 flames are alive at once. Changing speed or life changes how far
// the flame reaches.
const EmitterSettings kBossFlamethrower{.name = "BossFlamethrower",
                                        .rotation = -90,
                                        .cone = 15,
                                        .perEmission = 1,
                                        .perSecond = 36,
                                        .maxEmissions = 99999,
                                        .noLimit = true,
                                        .velocity = 800,
                                        .life = 0.36f,
                                        .fadeOut = 0.05f,
                                        .texture = &S::texFirePart01,
                                        .scale = 0.5f,
                                        .facesMotion = true,
                                        .rectScale = 0.5f,
                                        .impact = Impact::Fireball};
// The boss presets' spawn rectangles follow the boss; the presets set them.
const EmitterSettings kBossSmoking{.name = "BossSmoking",
                                   .rotation = -90,
                                   .cone = 60,
                                   .perEmission = 1,
                                   .perSecond = 4,
                                   .maxEmissions = 1024,
                                   .lifespan = 8,
                                   .noLimit = true,
                                   .off = true,
                                   .velocity = 64,
                                   .life = 4,
                                   .fadeOut = 1,
                                   .texture = &S::texSmokePartSm,
                                   .scale = 0.75f,
                                   .randomStart = true,
                                   .spin = 90,
                                   .rectScale = 0.25f,
                                   .depth = 0.5f};
// Equal to BossDebrisNuts apart from name, texture and scale, so both kinds of debris fall alike;
// a change to motion or bounce belongs in both rows.
const EmitterSettings kBossDebrisScrews{.name = "BossDebrisScrews",
                                        .rotation = 90,
                                        .cone = 180,
                                        .perEmission = 1,
                                        .perSecond = 2,
                                        .maxEmissions = 1024,
                                        .lifespan = 8,
                                        .noLimit = true,
                                        .off = true,
                                        .velocity = 128,
                                        .gravity = 900,
                                        .life = 3,
                                        .fadeOut = 0.5f,
                                        .texture = &S::texMachinePart02,
                                        .randomStart = true,
                                        .spin = 180,
                                        .rectScale = 0.25f,
                                        .solid = true,
                                        .solidChance = 100,
                                        .bounce = 0.5f,
                                        .limitBounces = true,
                                        .maxBouncesX = 2,
                                        .maxBouncesY = 2,
                                        .impact = Impact::None};
const EmitterSettings kBossDebrisNuts{.name = "BossDebrisNuts",
                                      .rotation = 90,
                                      .cone = 180,
                                      .perEmission = 1,
                                      .perSecond = 2,
                                      .maxEmissions = 1024,
                                      .lifespan = 8,
                                      .noLimit = true,
                                      .off = true,
                                      .velocity = 128,
                                      .gravity = 900,
                                      .life = 3,
                                      .fadeOut = 0.5f,
                                      .texture = &S::texMachinePart01,
                                      .scale = 0.75f,
                                      .randomStart = true,
                                      .spin = 180,
                                      .rectScale = 0.25f,
                                      .solid = true,
                                      .solidChance = 100,
                                      .bounce = 0.5f,
                                      .limitBounces = true,
                                      .maxBouncesX = 2,
                                      .maxBouncesY = 2,
                                      .impact = Impact::None};
// One piece thrown almost straight up. At 600 pixels a second against a gravity of 900 it peaks
// about 200 pixels higher after 0.67 seconds (600 squared over twice 900), then falls; the 5
// second life covers that arc, with the last 2 seconds spent fading.
const EmitterSettings kBossBrokenBuzzsaw{.name = "BossBrokenBuzzsaw",
                                         .rotation = -90,
                                         .cone = 15,
                                         .coneOffset = 0,
                                         .perEmission = 1,
                                         .maxEmissions = 1,
                                         .velocity = 600,
                                         .gravity = 900,
                                         .life = 5,
                                         .fadeOut = 2,
                                         .randomStart = true,
                                         .spin = 640,
                                         .rectScale = 0.5f};

// Copies every column of the row, defaults included, so the result doesn't depend on what those
// fields held before. It must run before a preset's own changes, which it would overwrite. Parent,
// parent offset, inherited rotation, bounce sound and the out-of-bounds flag have no column and
// are not touched here; presets set them afterwards.
void Configure(ParticleEmitter* emitter, const EmitterSettings& row)
{
    emitter->aName = Managed::NewString(row.name);
    emitter->eRotation = row.rotation;
    emitter->eEmissionConeDegrees = row.cone;
    emitter->eEqualConeEmissionStep = row.even;
    emitter->coneEmissionOffset = row.coneOffset;
    emitter->ParticlesPerEmission = row.perEmission;
    emitter->EmissionsPerSecond = row.perSecond;
    emitter->MaxEmissions = row.maxEmissions;
    emitter->EmitterLifespanSeconds = row.lifespan;
    emitter->eNoLimit = row.noLimit;
    emitter->eEmitting = !row.off;
    emitter->pVelocity = row.velocity;
    emitter->pGravity = row.gravity;
    emitter->pLifespanSeconds = row.life;
    emitter->pFadeOutTimeSeconds = row.fadeOut;
    // The row holds the address of the MKIngame slot, and the slot is read at each call. Textures
    // loaded after the rows were initialized, or replaced later, are therefore picked up, which
    // would not be so for a texture pointer copied into the row. A null address leaves the texture
    // for the preset to fill.
    emitter->Texture = row.texture != nullptr ? *row.texture : nullptr;
    emitter->pScale = row.scale;
    emitter->pScaleVariance = row.scaleVariance;
    emitter->pRandomizeInitRotation = row.randomStart;
    emitter->pRotationSpeedSeconds = row.spin;
    emitter->pInheritRotationFromDirection = row.facesMotion;
    emitter->pRotationOffset = row.rotationOffset;
    emitter->pBoundingRectScale = row.rectScale;
    emitter->pIsSolid = row.solid;
    emitter->pSolidChance = row.solidChance;
    emitter->pCollisionChance = row.collisionChance;
    emitter->pBounceAmount = row.bounce;
    emitter->pLimitBounces = row.limitBounces;
    emitter->pMaxBouncesX = row.maxBouncesX;
    emitter->pMaxBouncesY = row.maxBouncesY;
    emitter->pKillOnContact = row.dies;
    emitter->pImpactType = row.impact;
    // Decided from the row alone: OilLeak's 64 by 4 gives Rect, SnowZone's 0 by 0 gives Point.
    // Setting pSpawnRectX and pSpawnRectY afterwards doesn't revisit this choice.
    emitter->pSpawnType = (row.spawnX != 0 || row.spawnY != 0) ? ParticleSpawnType::Rect : ParticleSpawnType::Point;
    emitter->pSpawnRectX = row.spawnX;
    emitter->pSpawnRectY = row.spawnY;
    emitter->pCustomBoundingRect = row.customRect;
    emitter->pTransparency = row.transparency;
    emitter->pTransparencyVariance = row.transparencyVariance;
    emitter->pOrigin = row.origin;
    emitter->pDrawSorting = row.depth;
    emitter->pColor = row.color;
    emitter->pFadeInTimeSeconds = row.fadeIn;
    emitter->pFadeInStyle = row.fadeInStyle;
    emitter->pFadeOutStyle = row.fadeOutStyle;
    emitter->pScaleInitial = row.scaleInitial;
    emitter->pScaleInitTime = row.scaleInitTime;
    emitter->pScaleInitStyle = row.scaleInitStyle;
    emitter->pScaleLast = row.scaleLast;
    emitter->pScaleLastTime = row.scaleLastTime;
    emitter->pScaleLastStyle = row.scaleLastStyle;
    emitter->ePrepTime = row.prepTime;
    // The emitter's own motion has no column, so it starts at rest. CreateFX_DeathShredding gives
    // its emitters a gravity after this has run.
    emitter->eVelocity = Vector2::zero();
    emitter->eGravity = 0.0f;
}

// Presets run only while a level is current: the emitters' particles are bounded by its room.
bool LevelIsCurrent(const char* preset)
{
    // Several presets dereference LevelCurrent later on without testing it again, so this check
    // has to stay ahead of those reads.
    if (MKIngame::LevelCurrent != nullptr)
    {
        return true;
    }
    // Remembers the presets already reported, so one that is called every frame logs a single line
    // per run. The set lives until the program ends and isn't locked, so presets have to be called
    // from one thread.
    static std::set<std::string> reported;
    if (reported.insert(preset).second)
    {
        VorlaEngine::Debug::Log(
            Managed::NewString(std::string("ParticleManager: no level in play; ") + preset + " makes no emitter"));
    }
    return false;
}

// The skin's entry of a critter texture set; skins without an entry use the first.
Texture2D* SkinTexture(Managed::ArrayOf<Texture2D*>* textures, const Critter* critter)
{
    // A missing or empty set gives null, which callers store as the emitter's texture as it
    // stands. The check also makes the fallback to entry 0 below valid.
    if (textures == nullptr || textures->Length() == 0)
    {
        return nullptr;
    }
    // Entry 0 belongs to TextureID 30: 32 reads entry 2, while 29 gives -1 and, in a set of 5, 40
    // gives 10, both of which fall back to entry 0.
    const int32_t index = critter->TextureID - 30;
    return (*textures)[index >= 0 && index < textures->Length() ? index : 0];
}

// Tints are byte colours scaled to 0 to 1, so Swamp's 196 becomes about 0.77. Styles without a
// case, Tropics among them, get white; CreateFX_BrokenWall gives Tropics a texture of its own. A
// new style needs a case only if its wall pieces should be tinted.
Color BrokenWallTint(LevelStyle style)
{
    switch (style)
    {
        case LevelStyle::Swamp:
            return Color(196.0f / 255, 164.0f / 255, 116.0f / 255, 1);
        case LevelStyle::Desert:
            return Color(198.0f / 255, 191.0f / 255, 176.0f / 255, 1);
        case LevelStyle::Autumn:
            return Color(217.0f / 255, 176.0f / 255, 159.0f / 255, 1);
        case LevelStyle::Snowy:
            return Color(211.0f / 255, 181.0f / 255, 234.0f / 255, 1);
        case LevelStyle::Storm:
            return Color(165.0f / 255, 167.0f / 255, 169.0f / 255, 1);
        default:
            return MKHUD::cWhite;
    }
}

// Without an audio manager the explosion stays silent and the rest of the preset goes on.
void PlayExplosionSound()
{
    if (MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(SoundType::Explosion);
    }
}

// Adds to the present limit instead of replacing it, so effects in quick succession build up: two
// explosions ask for 6 more than before, not 3.
void RaiseShake(float amount)
{
    MKIngame::set_ShakeLimit(MKIngame::get_ShakeLimit() + amount);
}

// The oil achievement's number and its slot in the stored unlock flags.
constexpr int32_t kOilAchievement = 3;
// Two numbers for one achievement: 9 indexes the saved flags, while 3 picks the picture and is
// what the HUD is given. Mixing them up would set the flag of another entry.
constexpr int32_t kOilAchievementSlot = 9;
} // namespace

namespace
{
// Every preset gets its emitter through here. NewEmitter may return null, and that null is passed
// on, so callers check before changing anything. The row is applied first, which is why presets
// adjust fields only after this returns.
ParticleEmitter* Make(ParticleManager* manager, const EmitterSettings& row, Vector2 at)
{
    ParticleEmitter* emitter = manager->NewEmitter();
    if (emitter != nullptr)
    {
        Configure(emitter, row);
        emitter->ePosition = at;
    }
    return emitter;
}

// Starts at the parent's position and then records the parent, so the emitter belongs to it and
// not to a spot. The parent must not be null: its position is read before anything is checked, and
// presets test their argument first. An offset from the parent isn't handled here; presets that
// want one set both eParentOffset and ePosition.
ParticleEmitter* Follow(ParticleManager* manager, const EmitterSettings& row, PhysObject* parent)
{
    ParticleEmitter* emitter = Make(manager, row, parent->get_Position());
    if (emitter != nullptr)
    {
        emitter->Parent = parent;
    }
    return emitter;
}
} // namespace

// Ties a gusher to a particle. Whether the particle is the right half of a critter is worked out
// by comparing its texture with the set of right halves, and that decides which way the blood
// points.
void ParticleManager::CreateFX_BloodGusher(Particle* particle)
{
    // The argument is tested first, so a null particle returns quietly; only a missing level is
    // logged. The other presets with pointer arguments keep the same order.
    if (particle == nullptr || !LevelIsCurrent("CreateFX_BloodGusher"))
    {
        return;
    }
    ParticleEmitter* emitter = Make(this, kBloodGusher, particle->Position);
    if (emitter == nullptr)
    {
        return;
    }
    emitter->ParentParticle = particle;
    emitter->eInheritRotationFromParent = true;
    float offset = 0.0f;
    Managed::ArrayOf<Texture2D*>* right = Critter::get_texCritterHalfR();
    for (int32_t k = 0; k < right->Length() && k < Critter::kSkinCount; ++k)
    {
        // Null entries are skipped, or a particle without a texture would match an empty entry and
        // count as a right half.
        if ((*right)[k] != nullptr && (*right)[k] == particle->Texture)
        {
            // Half a turn in radians, unlike the degrees used in the rows. A right half gushes the
            // opposite way, relative to its own rotation, from a left one, whose offset stays 0.
            offset = 3.14159274f;
        }
    }
    emitter->eRotationOffset = offset;
    // Set last, once the emitter is known to exist, and makes the link run both ways. A second
    // call for the same particle replaces this link with the newer emitter.
    particle->ChildEmitter = emitter;
}

void ParticleManager::CreateFX_TargetFlick(PhysObject* physObj, Target* target)
{
    if (physObj == nullptr || target == nullptr || !LevelIsCurrent("CreateFX_TargetFlick"))
    {
        return;
    }
    ParticleEmitter* emitter = Make(this, kTargetFlick, target->get_Position());
    if (emitter != nullptr)
    {
        // Points the fan along the object's motion. With y downwards a velocity of (0, -5) gives
        // -90, straight up; (3, 3) gives 45, down and to the right. An object at rest yields
        // atan2(0, 0), which is 0, so the stars go right.
        emitter->eRotation = MathHelper::ToDegrees(std::atan2(physObj->Velocity.y, physObj->Velocity.x));
    }
}

ParticleEmitter* ParticleManager::CreateFX_OilLeak(Oildrum* oildrum)
{
    if (oildrum == nullptr || !LevelIsCurrent("CreateFX_OilLeak"))
    {
        return nullptr;
    }
    ParticleEmitter* emitter = Follow(this, kOilLeak, oildrum);
    if (emitter != nullptr)
    {
        // The offset is stored and also added to the position now, as Follow has placed the
        // emitter at the drum's own position. A drum at (100, 300) leaks from (100, 252).
        emitter->eParentOffset = Vector2(0, -48);
        emitter->ePosition = oildrum->get_Position() + emitter->eParentOffset;
    }
    return emitter;
}

// Sprays from the target of one player, given by index. An index outside the array or a slot
// without a target returns null, as does a call without a current level.
ParticleEmitter* ParticleManager::CreateFX_PowerupOilSpray(int32_t player)
{
    Managed::ArrayOf<Target*>* targets = MKIngame::TargetPlayer;
    // The order counts: the array and the range are checked before the slot is read, and the level
    // check, which may log, comes last.
    if (targets == nullptr || player < 0 || player >= targets->Length() || (*targets)[player] == nullptr ||
        !LevelIsCurrent("CreateFX_PowerupOilSpray"))
    {
        return nullptr;
    }
    Target* target = (*targets)[player];
    ParticleEmitter* emitter = Follow(this, kPowerupOilSpray, target);
    if (emitter != nullptr)
    {
        emitter->eInheritRotationFromParent = true;
        emitter->eRotation = target->Rotation;
    }
    return emitter;
}

// Makes oil drip from a critter and, the first time, grants the oil achievement. The two parts are
// independent: the grant also happens when no emitter could be made, and the emitter is returned
// whether or not there was anything to grant.
ParticleEmitter* ParticleManager::CreateFX_OilAnimal(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_OilAnimal"))
    {
        return nullptr;
    }
    ParticleEmitter* emitter = Follow(this, kOilAnimal, critter);
    // A saved list too short to hold the flag counts as not granted, and is not written past.
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    // The length must exceed 9, so a list of 10 entries is the shortest that can hold the flag.
    // The flag is tested last, since reading it needs the checks before it, and once set it keeps
    // later calls from saving or queueing again.
    if (info != nullptr && info->SpecialUnlocked != nullptr && info->SpecialUnlocked->Length() > kOilAchievementSlot &&
        !(*info->SpecialUnlocked)[kOilAchievementSlot])
    {
        (*info->SpecialUnlocked)[kOilAchievementSlot] = true;
        // Scheduled after the flag is set, so that the progress to be saved already includes it.
        StorageHandler::ScheduleSavePlayerProgress();
        MKHUD::QueueAchievement((*MKHUD::get_texAchievement())[kOilAchievement], kOilAchievement);
    }
    return emitter;
}

void ParticleManager::CreateFX_OilSpray(Vector2 pos)
{
    if (LevelIsCurrent("CreateFX_OilSpray"))
    {
        Make(this, kOilSpray, pos);
    }
}

void ParticleManager::CreateFX_SmokePuff(Vector2 pos)
{
    if (LevelIsCurrent("CreateFX_SmokePuff"))
    {
        Make(this, kSmokePuff, pos);
    }
}

// Placed at the critter's position without a parent, so the fan stays where the critter was at the
// call, even if the body moves on.
void ParticleManager::CreateFX_DeathSpikes(Critter* crit)
{
    if (crit != nullptr && LevelIsCurrent("CreateFX_DeathSpikes"))
    {
        Make(this, kDeathSpikes, crit->get_Position());
    }
}

void ParticleManager::CreateFX_CritterShock(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_CritterShock"))
    {
        return;
    }
    // Raised once per shock, outside the loop; inside it the shake would triple with the three
    // layers.
    RaiseShake(1.0f);
    for (const EmitterSettings& row : kCritterShock)
    {
        Make(this, row, critter->get_Position());
    }
}

// Sets off shake, sound, three particle layers and an Explosion object, all of it skipped without
// a level. Explosion::New is called even when no emitter could be made, so that object doesn't
// hang on the visuals. CreateFX_ExplosionNonLethal makes an ExplosionFlash in its place.
void ParticleManager::CreateFX_Explosion(Vector2 position)
{
    if (!LevelIsCurrent("CreateFX_Explosion"))
    {
        return;
    }
    RaiseShake(3.0f);
    PlayExplosionSound();
    for (const EmitterSettings& row : kExplosion)
    {
        ParticleEmitter* emitter = Make(this, row, position);
        // Rows are told apart by address, so the loop has to take them by reference; a copy would
        // never equal kExplosion[2]. That index is the spark layer, so reordering the table would
        // leave the wrong layer unturned. The sparks keep fixed directions, 24 of them 15 degrees
        // apart.
        if (emitter != nullptr && &row != &kExplosion[2])
        {
            // Turns the evenly spaced ring as a whole, so repeated explosions don't show the same
            // pattern.
            emitter->eRotation = float(VorlaEngine::Random::Range(0, 360));
        }
    }
    Game::Level* level = MKIngame::LevelCurrent;
    // Both names are tested for null before their texts are compared as UTF-8; if either is
    // missing the level counts as ordinary. The one named level gets 128 and the others 160. The
    // level pointer itself needs no test after LevelIsCurrent.
    const bool small =
        level->Name != nullptr && SmallExplosionLevel != nullptr && Managed::ToUtf8(level->Name) == SmallExplosionLevel;
    Explosion::New(position, small ? 128.0f : 160.0f);
}

// A scale of 1 leaves the rows' own sizes unchanged.
void ParticleManager::CreateFX_ExplosionNonLethal(Vector2 position)
{
    CreateFX_ExplosionNonLethal(position, 1.0f);
}

// Shares shake, sound and two particle rows with CreateFX_Explosion, adds rumble and a flash, and
// uses the thinner smoke ring. Only the particle size depends on scale; shake, sound, rumble,
// flash, particle speed and particle life are the same at any scale.
void ParticleManager::CreateFX_ExplosionNonLethal(Vector2 position, float scale)
{
    if (!LevelIsCurrent("CreateFX_ExplosionNonLethal"))
    {
        return;
    }
    RaiseShake(3.0f);
    PlayExplosionSound();
    Rumble::Vibrate(1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    ExplosionFlash::New(position, 1.0f);
    // Holds addresses, not copies, for the comparison with kExplosion[2] below. The middle entry
    // is the ring of 8 puffs in place of the 16 in kExplosion[1].
    const EmitterSettings* rows[] = {&kExplosion[0], &kExplosionSmallSmokeNonLethal, &kExplosion[2]};
    for (const EmitterSettings* row : rows)
    {
        ParticleEmitter* emitter = Make(this, *row, position);
        if (emitter == nullptr)
        {
            // A missing emitter costs only its own layer; the others are still tried.
            continue;
        }
        if (row != &kExplosion[2])
        {
            emitter->eRotation = float(VorlaEngine::Random::Range(0, 360));
        }
        // Multiplied with the row's scale, which keeps the layers in proportion: at scale 2 the
        // sparks go from 0.75 to 1.5 and the smoke from 1 to 2.
        emitter->pScale = row->scale * scale;
    }
}

void ParticleManager::CreateFX_LaserImpact(Vector2 position, bool isActuallyGravity)
{
    if (!LevelIsCurrent("CreateFX_LaserImpact"))
    {
        return;
    }
    for (const EmitterSettings& row : kLaserImpact)
    {
        ParticleEmitter* emitter = Make(this, row, position);
        if (emitter != nullptr)
        {
            // Configure has just written a null texture from the row, so each of the two emitters
            // needs this assignment.
            emitter->Texture = isActuallyGravity ? MKIngame::texGravityImpact01 : MKIngame::texLaserImpact01;
        }
    }
}

void ParticleManager::CreateFX_BrokenWall(Vector2 position, LevelStyle)
{
    if (!LevelIsCurrent("CreateFX_BrokenWall"))
    {
        return;
    }
    // The current level's style is read; the argument carries the same.
    const LevelStyle style = MKIngame::LevelCurrent->LevelStyle;
    ParticleEmitter* emitter = Make(this, kBrokenWall, position);
    if (emitter != nullptr)
    {
        // Tropics has its own pieces and, through the default case of BrokenWallTint, a white
        // colour; the other styles share texBrokenPart01 and differ by tint alone.
        emitter->Texture = style == LevelStyle::Tropics ? MKIngame::texBrokenPart02 : MKIngame::texBrokenPart01;
        emitter->pColor = BrokenWallTint(style);
    }
}

void ParticleManager::CreateFX_Sparks(Livewire* wire)
{
    if (wire != nullptr && LevelIsCurrent("CreateFX_Sparks"))
    {
        // The full height is added to the position, not half: a wire 64 high at y 200 sparks at y
        // 264.
        Make(this, kSparks, wire->get_Position() + Vector2(0, wire->BoundingRect.height()));
    }
}

// Makes an idle emitter that blows the way the fan faces. A fan at rotation 0 blows upwards, hence
// the quarter turn taken off below. The fan's Rotation is in radians while the emitter's is in
// degrees, so the angle is worked out once in each unit.
ParticleEmitter* ParticleManager::CreateFX_WindZone(Fan* fan)
{
    if (fan == nullptr || !LevelIsCurrent("CreateFX_WindZone"))
    {
        return nullptr;
    }
    const float angle = fan->Rotation - MathHelper::ToRadians(90.0f);
    // Truncated, so only the four axis-aligned fans shift their emitter.
    const Vector2 shift(float(int32_t(std::cos(angle))), float(int32_t(std::sin(angle))));
    // A fan at rotation 0 and (100, 300) has a shift of (0, -1), so the emitter sits at (100,
    // 268), 32 pixels out. At 45 degrees both parts are about 0.7 in size and truncate to 0, so
    // the emitter stays at the fan's position.
    ParticleEmitter* emitter = Make(this, kWindZone, fan->get_Position() + shift * 32.0f);
    if (emitter != nullptr)
    {
        emitter->eRotation = MathHelper::ToDegrees(fan->Rotation) - 90.0f;
        // Rolled once per emitter, so the particles of one fan share this value while neighbouring
        // fans may differ.
        emitter->pVelocity = float(VorlaEngine::Random::Range(1300, 1500));
    }
    return emitter;
}

// Attached with Follow, so the spray belongs to the moving body; the radial blood and the spike
// fan, by contrast, are only placed.
void ParticleManager::CreateFX_DeathBloodSpray(Critter* critter)
{
    if (critter != nullptr && LevelIsCurrent("CreateFX_DeathBloodSpray"))
    {
        Follow(this, kDeathBloodSpray, critter);
    }
}

void ParticleManager::CreateFX_BloodImpact(Vector2 position)
{
    if (LevelIsCurrent("CreateFX_BloodImpact"))
    {
        Make(this, kBloodImpact, position);
    }
}

void ParticleManager::CreateFX_DeathBloodRadial(Critter* critter)
{
    if (critter != nullptr && LevelIsCurrent("CreateFX_DeathBloodRadial"))
    {
        Make(this, kDeathBloodRadial, critter->get_Position());
    }
}

void ParticleManager::CreateFX_BrokenBullseye(Vector2 position)
{
    if (LevelIsCurrent("CreateFX_BrokenBullseye"))
    {
        Make(this, kBrokenBullseye, position);
    }
}

void ParticleManager::CreateFX_WaterSpray(Vector2 position)
{
    if (LevelIsCurrent("CreateFX_WaterSpray"))
    {
        Make(this, kWaterSpray, position);
    }
}

void ParticleManager::CreateFX_BubblePop(Vector2 position)
{
    if (LevelIsCurrent("CreateFX_BubblePop"))
    {
        Make(this, kBubblePop, position);
    }
}

void ParticleManager::CreateFX_PowerupAcquired(Vector2 position)
{
    if (LevelIsCurrent("CreateFX_PowerupAcquired"))
    {
        Make(this, kPowerupAcquired, position);
    }
}

void ParticleManager::CreateFX_CritterGravityGlow(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_CritterGravityGlow"))
    {
        return;
    }
    ParticleEmitter* emitter = Follow(this, kCritterGravityGlow, critter);
    if (emitter != nullptr)
    {
        // Sorts the glow right next to the critter, 0.01 from its depth. The value is taken once:
        // if DrawOrder changes later, the glow keeps the old depth. Configure has written the
        // shared depth before, so this must come after Follow.
        emitter->pDrawSorting = critter->DrawOrder + 0.01f;
    }
}

void ParticleManager::CreateFX_PerformanceTest(Critter* critter)
{
    if (critter != nullptr && LevelIsCurrent("CreateFX_PerformanceTest"))
    {
        Make(this, kPerformanceTest, critter->get_Position());
    }
}

void ParticleManager::CreateFX_DeathShredding(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_DeathShredding"))
    {
        return;
    }
    for (const EmitterSettings& row : kDeathShredding)
    {
        ParticleEmitter* emitter = Make(this, row, critter->get_Position());
        if (emitter != nullptr)
        {
            // Unattached, so the emitter falls with the critter's gravity.
            emitter->eGravity = critter->Gravity;
        }
    }
}

void ParticleManager::CreateFX_DeathExploded(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_DeathExploded"))
    {
        return;
    }
    ParticleEmitter* emitter = Follow(this, kDeathExploded, critter);
    if (emitter != nullptr)
    {
        emitter->eParentOffset = Vector2(0, -16);
        // Follow used the critter's bare position, so the offset is added by hand for the first
        // placement. A critter at y 300 smokes from y 284.
        emitter->ePosition = critter->get_Position() + emitter->eParentOffset;
        // Read once, at the call: changing TimeBeginFading later doesn't lengthen or shorten smoke
        // that has already started.
        emitter->EmitterLifespanSeconds = critter->TimeBeginFading;
    }
}

void ParticleManager::CreateFX_DeathExplodeyBits(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_DeathExplodeyBits"))
    {
        return;
    }
    // The pieces rain from above the room.
    const float x = critter->get_Position().x;
    // Only x comes from the critter; y is a fixed level coordinate, and since y grows downwards,
    // -2000 is far up. From near rest under a gravity of 900 a piece needs about 2.1 seconds to
    // reach y 0, and blood from -1500 about 1.8, so the blood tends to arrive first. Both times
    // fit into the rows' lives.
    ParticleEmitter* gibs = Make(this, kDeathExplodeyBits[0], Vector2(x, -2000));
    if (gibs != nullptr)
    {
        gibs->Texture = SkinTexture(Critter::get_texCritterGib(), critter);
        gibs->pColor = critter->Color;
        gibs->pBounceSound = AudioManager::sndSplatSmall;
        gibs->BounceSoundPitchOffset = 0.2f;
        // Needed because particles are otherwise bounded by the room, and these start well above
        // it.
        gibs->pIgnoreOutOfBounds = true;
    }
    ParticleEmitter* blood = Make(this, kDeathExplodeyBits[1], Vector2(x, -1500));
    if (blood != nullptr)
    {
        blood->pIgnoreOutOfBounds = true;
    }
}

void ParticleManager::CreateFX_DeathEyeballPop(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_DeathEyeballPop"))
    {
        return;
    }
    // Any sprite effect other than None counts as mirrored, not only a horizontal flip.
    const bool mirrored = critter->SpriteEffects != SpriteEffects::None;
    // An unmirrored critter at (100, 200) loses its eye at (92, 216), a mirrored one at (108,
    // 216).
    const Vector2 at = critter->get_Position() + Vector2(mirrored ? 8.0f : -8.0f, 16.0f);
    ParticleEmitter* emitter = Make(this, kDeathEyeballPop, at);
    if (emitter != nullptr)
    {
        // Thrown up and across the body: from the left spot at -60, up and right, or from the
        // right spot at -120, up and left. The spin changes sign too, so that the two versions are
        // mirror images.
        emitter->eRotation = mirrored ? -120.0f : -60.0f;
        emitter->pRotationSpeedSeconds = mirrored ? -90.0f : 90.0f;
        // Lighter than the critter: with a critter gravity of 900 the eye gets 594, so it stays in
        // the air a little longer.
        emitter->pGravity = 0.66f * critter->Gravity;
        emitter->pBounceSound = AudioManager::sndSplatSmall;
    }
}

// Throws the two halves of a critter apart. CreateFX_BloodGusher recognises a right half by the
// texture assigned here, so both have to read the same set of right halves.
void ParticleManager::CreateFX_DeathChopped(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_DeathChopped"))
    {
        return;
    }
    // One count for each half, added in one go ahead of the loop.
    AudioManager::set_BloodGushersActive(AudioManager::get_BloodGushersActive() + 2);
    // Index 0 is left and 1 is right, as in kDeathChopped; both arrays are read with the same
    // side, so they must be reordered together.
    Managed::ArrayOf<Texture2D*>* halves[] = {Critter::get_texCritterHalfL(), Critter::get_texCritterHalfR()};
    for (int32_t side = 0; side < 2; ++side)
    {
        ParticleEmitter* emitter = Make(this, kDeathChopped[side], critter->get_Position());
        if (emitter != nullptr)
        {
            // The halves themselves get the critter's gravity through pGravity, whereas
            // CreateFX_DeathShredding sets eGravity, which is the emitter's.
            emitter->pGravity = critter->Gravity;
            emitter->Texture = SkinTexture(halves[side], critter);
            emitter->pColor = critter->Color;
            emitter->pBounceSound = AudioManager::sndSplatBig;
        }
    }
}

// The emitter is returned for the caller to adjust. It is null without a current level and also
// when none could be made, so the result needs a test.
ParticleEmitter* ParticleManager::CreateFX_TestFadeIn(Vector2 position)
{
    return LevelIsCurrent("CreateFX_TestFadeIn") ? Make(this, kTestFadeIn, position) : nullptr;
}

ParticleEmitter* ParticleManager::CreateFX_Fuse(Vector2 position)
{
    return LevelIsCurrent("CreateFX_Fuse") ? Make(this, kFuse, position) : nullptr;
}

void ParticleManager::CreateFX_SnowZone()
{
    if (!LevelIsCurrent("CreateFX_SnowZone"))
    {
        return;
    }
    // Snow falls down and to the left at 120 degrees, so the spawn area is moved 256 pixels right
    // of centre. On a 1920 wide screen centred at 960 the area is 2432 wide; a rectangle centred
    // on 1216 runs from 0 to 2432, which keeps supplying flakes to the right edge as they drift
    // left.
    ParticleEmitter* emitter = Make(this, kSnowZone, Vector2(MKMain::TITLESAFEAREA.center().x + 256.0f, -32.0f));
    if (emitter != nullptr)
    {
        // Configure saw extents of 0 and chose Point, so the type has to be set along with the
        // rectangle.
        emitter->pSpawnType = ParticleSpawnType::Rect;
        emitter->pSpawnRectX = int32_t(MKMain::SCREENAREA.width()) + 512;
        // Around a y of -32, a height of 64 reaches from -64 to 0, so flakes start out of sight
        // above the top edge.
        emitter->pSpawnRectY = 64;
    }
}

namespace
{
// Serves both leaf presets, which have already checked the level; this helper doesn't. It mirrors
// the snow: leaves drift right, so the centre is moved 256 pixels left, and on the same 1920 wide
// screen a rectangle centred on 704 runs from -512 to 1920.
void MakeLeafZone(ParticleManager* manager, const EmitterSettings& row)
{
    ParticleEmitter* emitter = Make(manager, row, Vector2(MKMain::TITLESAFEAREA.center().x - 256.0f, -64.0f));
    if (emitter != nullptr)
    {
        emitter->pSpawnType = ParticleSpawnType::Rect;
        emitter->pSpawnRectX = int32_t(MKMain::SCREENAREA.width() + 512.0f);
        // Twice the snow's height around a centre twice as high, so the lower edge still meets y
        // 0.
        emitter->pSpawnRectY = 128;
    }
}
} // namespace

void ParticleManager::CreateFX_LeafZone1()
{
    if (LevelIsCurrent("CreateFX_LeafZone1"))
    {
        MakeLeafZone(this, kLeafZone1);
    }
}

void ParticleManager::CreateFX_LeafZone2()
{
    if (LevelIsCurrent("CreateFX_LeafZone2"))
    {
        MakeLeafZone(this, kLeafZone2);
    }
}

// The argument only chooses one of four directions; its length and exact angle are ignored. The
// swarm starts in the lower two thirds of the screen.
void ParticleManager::CreateFX_Fireflies(Vector2 vec)
{
    if (!LevelIsCurrent("CreateFX_Fireflies"))
    {
        return;
    }
    const VorlaEngine::Rect& screen = MKMain::SCREENAREA;
    const int32_t w = int32_t(screen.width()) - 256;
    // Divided before multiplying, in whole numbers: a height of 1080 gives 360 and then 720, while
    // 1000 gives 333 and then 666.
    const int32_t h = (int32_t(screen.height()) / 3) * 2;
    // Half the area's height above the bottom edge: with a screen from 0 to 1080 that is 1080 -
    // 360 = 720, and a rectangle centred there spans 360 to 1080.
    ParticleEmitter* emitter = Make(this, kFireflies, Vector2(screen.center().x, screen.yMax() - float(h / 2)));
    if (emitter == nullptr)
    {
        return;
    }
    emitter->pSpawnType = ParticleSpawnType::Rect;
    emitter->pSpawnRectX = w;
    emitter->pSpawnRectY = h;
    // A positive x flies right, 30 degrees above or below level; anything else, 0 included, flies
    // left at 150. A y of 0 counts as downwards. So (1, -1) gives -30 and (0, 0) gives 150.
    if (vec.x > 0.0f)
    {
        emitter->eRotation = vec.y < 0.0f ? -30.0f : 30.0f;
    }
    else
    {
        emitter->eRotation = vec.y < 0.0f ? -150.0f : 150.0f;
    }
    // Hundredths, because the roll is in whole numbers: 40 gives 0.4 emissions a second, one
    // firefly every 2.5 seconds. It replaces the default rate of 1.
    emitter->EmissionsPerSecond = float(VorlaEngine::Random::Range(25, 51)) / 100.0f;
}

void ParticleManager::CreateFX_RainZone()
{
    if (!LevelIsCurrent("CreateFX_RainZone"))
    {
        return;
    }
    // The area is 560 wider than the screen, all of it on the left, since rain drifts right at 60
    // degrees. On a 1920 wide screen w is 2480 and the centre 1240 - 560 = 680; a rectangle
    // centred there runs from -560 to 1920. Both uses of 560 must change together, or the right
    // edge moves. The centre counts from x 0, not from the screen's centre as for snow.
    const int32_t w = int32_t(MKMain::SCREENAREA.width()) + 560;
    ParticleEmitter* emitter = Make(this, kRainZone, Vector2(float(w / 2 - 560), -32.0f));
    if (emitter != nullptr)
    {
        emitter->pSpawnType = ParticleSpawnType::Rect;
        emitter->pSpawnRectX = w;
        emitter->pSpawnRectY = 64;
    }
}

// Null without a current level or when none could be made, so whoever moves the splash has to
// allow for having no emitter.
ParticleEmitter* ParticleManager::CreateFX_RainSplash()
{
    // Not placed: each water impact moves it.
    return LevelIsCurrent("CreateFX_RainSplash") ? Make(this, kRainSplash, Vector2::zero()) : nullptr;
}

// Takes the base type, as it needs nothing but a position; no parent is recorded, so the flames
// don't follow the object.
void ParticleManager::CreateFX_FireRadial(LevelObject* obj)
{
    if (obj != nullptr && LevelIsCurrent("CreateFX_FireRadial"))
    {
        Make(this, kFireRadial, obj->get_Position());
    }
}

void ParticleManager::CreateFX_ColoredBlockPop(LevelObject* obj)
{
    if (obj != nullptr && LevelIsCurrent("CreateFX_ColoredBlockPop"))
    {
        Make(this, kColoredBlockPop, obj->get_Position());
    }
}

// Unlike the boss's smoke and debris, this emitter is already running when it is returned, since
// its row doesn't set off. The row also has no limit, so the caller has to keep the pointer to end
// the flame.
ParticleEmitter* ParticleManager::CreateFX_BossFlamethrower(PhysObject* obj)
{
    if (obj == nullptr || !LevelIsCurrent("CreateFX_BossFlamethrower"))
    {
        return nullptr;
    }
    // Placed, not attached: the boss steers it.
    return Make(this, kBossFlamethrower, obj->get_Position());
}

namespace
{
// Common part of the three effects that follow the boss. Their rows are switched off, so the
// emitters come back idle. The presets check boss and level first; boss is used here without a
// test.
ParticleEmitter* MakeBossEmitter(ParticleManager* manager, const EmitterSettings& row, BossBot* boss)
{
    ParticleEmitter* emitter = Follow(manager, row, boss);
    if (emitter != nullptr)
    {
        emitter->pSpawnType = ParticleSpawnType::Rect;
        // A sixteenth of the boss's size, cut to whole pixels: 400 by 330 gives 25 by 20. Below 16
        // pixels the extent becomes 0. It is measured once, so a boss that changes size keeps the
        // old area.
        emitter->pSpawnRectX = int32_t(boss->BoundingRect.width() / 16.0f);
        emitter->pSpawnRectY = int32_t(boss->BoundingRect.height() / 16.0f);
    }
    return emitter;
}
} // namespace

ParticleEmitter* ParticleManager::CreateFX_BossSmoking(BossBot* boss)
{
    return boss != nullptr && LevelIsCurrent("CreateFX_BossSmoking") ? MakeBossEmitter(this, kBossSmoking, boss)
                                                                     : nullptr;
}

ParticleEmitter* ParticleManager::CreateFX_BossDebrisScrews(BossBot* boss)
{
    return boss != nullptr && LevelIsCurrent("CreateFX_BossDebrisScrews")
               ? MakeBossEmitter(this, kBossDebrisScrews, boss)
               : nullptr;
}

ParticleEmitter* ParticleManager::CreateFX_BossDebrisNuts(BossBot* boss)
{
    return boss != nullptr && LevelIsCurrent("CreateFX_BossDebrisNuts") ? MakeBossEmitter(this, kBossDebrisNuts, boss)
                                                                        : nullptr;
}

void ParticleManager::CreateFX_BossBrokenBuzzsaw(BossBot* boss)
{
    if (boss == nullptr || !LevelIsCurrent("CreateFX_BossBrokenBuzzsaw"))
    {
        return;
    }
    // Starts at the attachment when there is one, otherwise at the boss itself, so the attachment
    // has to be still in place at the call for the piece to leave from there.
    const Vector2 at = boss->Attachment != nullptr ? boss->Attachment->get_Position() : boss->get_Position();
    ParticleEmitter* emitter = Make(this, kBossBrokenBuzzsaw, at);
    if (emitter != nullptr)
    {
        // The row has no texture because it varies with the level style. Reading LevelCurrent here
        // relies on the LevelIsCurrent test above.
        emitter->Texture = MKMain::GetTexture(MKIngame::LevelCurrent->LevelStyle, 10);
    }
}
} // namespace Game
