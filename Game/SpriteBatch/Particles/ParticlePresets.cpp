// The effect presets of the particle manager. Every emitter a preset makes is one row of
// EmitterSettings; a preset's own code places the emitters, attaches them, picks the textures that
// depend on its arguments and does its side effects.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Rumble.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Particles/EmitterSettings.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Particles/Particle.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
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
using namespace PresetRows;

// Presets run only while a level is current: the emitters' particles are bounded by its room.
bool LevelIsCurrent(const char* preset)
{
    // An existing level is the usual case, so that path costs one pointer comparison and leaves
    // the set below alone.
    if (MKIngame::LevelCurrent != nullptr)
    {
        return true;
    }
    // Static, so one set serves all presets until the program ends. It holds names of presets that
    // have already logged, which keeps a preset called frame after frame without a level from
    // flooding the log.
    static std::set<std::string> reported;
    // The second member of insert's result is true when the name was new. The first refused
    // CreateFX_OilSpray logs and the next is silent, even after a level has come and gone in
    // between, because names stay in the set.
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
    // An empty set has to leave here, since the fallback below reads entry 0. The caller then
    // stores a null texture in its emitter.
    if (textures == nullptr || textures->Length() == 0)
    {
        return nullptr;
    }
    // TextureID 30 is entry 0 and 33 is entry 3. With eight textures, 29 gives -1 and 38 gives 8,
    // both out of range, so both end at entry 0. The critter is read unchecked: callers rule out
    // null first.
    const int32_t index = critter->TextureID - 30;
    return (*textures)[index >= 0 && index < textures->Length() ? index : 0];
}

// Channels are byte values divided by 255, so Swamp's red of 196 becomes about 0.77. The divisor
// is a float or the division would truncate to 0. Styles without a case, Tropics among them, take
// the HUD's white.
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

// Without an audio manager the explosion goes on silently; the rest of the preset does not depend
// on the sound.
void PlayExplosionSound()
{
    if (MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(SoundType::Explosion);
    }
}

// Adds to the limit as it stands instead of replacing it, so effects in quick succession build on
// each other: a critter shock asks for 1 more on top of what an explosion's 3 has left.
void RaiseShake(float amount)
{
    MKIngame::set_ShakeLimit(MKIngame::get_ShakeLimit() + amount);
}

// The oil achievement's number and its slot in the stored unlock flags.
constexpr int32_t kOilAchievement = 3;
// Not interchangeable with the number above: 9 indexes SpecialUnlocked, while 3 indexes the
// achievement textures and is what the HUD queue receives.
constexpr int32_t kOilAchievementSlot = 9;
} // namespace

namespace
{
// The path by which presets here get their emitters. The row is applied before the position, so
// the given place stands, and whatever a preset sets on the result overrides the row. The level is
// not checked here, so a preset must call LevelIsCurrent first. A null from NewEmitter is passed
// on for the caller to test.
ParticleEmitter* Make(ParticleManager* manager, const EmitterSettings& row, Vector2 at)
{
    ParticleEmitter* emitter = manager->NewEmitter();
    if (emitter != nullptr)
    {
        row.ApplyTo(emitter);
        emitter->ePosition = at;
    }
    return emitter;
}

// Reads the parent's position at once, so the caller must have excluded null. The emitter starts
// exactly on the parent; a preset that wants an offset has to set eParentOffset and correct
// ePosition as well.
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

void ParticleManager::CreateFX_BloodGusher(Particle* particle)
{
    // The argument is tested first, so a null particle returns without logging and without using
    // up this preset's one log line. The other presets keep the same order.
    if (particle == nullptr || !LevelIsCurrent("CreateFX_BloodGusher"))
    {
        return;
    }
    ParticleEmitter* emitter = Make(this, kBloodGusher, particle->Position);
    if (emitter == nullptr)
    {
        return;
    }
    // Half of a two-way link: the emitter knows its particle here, and the particle gets its
    // emitter at the end of the preset.
    emitter->ParentParticle = particle;
    emitter->eInheritRotationFromParent = true;
    float offset = 0.0f;
    Managed::ArrayOf<Texture2D*>* right = Critter::get_texCritterHalfR();
    // Finds out whether the particle is a right half by looking its texture up among the
    // right-half skins, the ones CreateFX_DeathChopped gives to its second emitter. Both bounds
    // apply, so a shorter array is not read past its end.
    for (int32_t k = 0; k < right->Length() && k < Critter::kSkinCount; ++k)
    {
        // The null test matters: a particle without a texture would otherwise match an empty skin
        // entry and count as a right half.
        if ((*right)[k] != nullptr && (*right)[k] == particle->Texture)
        {
            // Half a turn in radians, so blood from a right half leaves in the opposite direction
            // to that from a left half, whose offset stays 0.
            offset = 3.14159274f;
        }
    }
    emitter->eRotationOffset = offset;
    // Set after the early return above, so a failed emitter does not overwrite ChildEmitter with
    // null.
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
        // The emitter sits on the target but points along the object's velocity. atan2 covers the
        // full circle without dividing: (0, 5) gives 90 degrees, (-5, 0) gives 180, and an object
        // at rest gives 0.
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
        // Follow has already put the emitter on the drum itself, so the offset is stored and also
        // added to the position. A drum at (100, 300) starts its leak at (100, 252); y grows
        // downwards, so that is above it.
        emitter->eParentOffset = Vector2(0, -48);
        emitter->ePosition = oildrum->get_Position() + emitter->eParentOffset;
    }
    return emitter;
}

ParticleEmitter* ParticleManager::CreateFX_PowerupOilSpray(int32_t player)
{
    Managed::ArrayOf<Target*>* targets = MKIngame::TargetPlayer;
    // The order guards the indexing: array, range, then the slot itself. The level comes last, so
    // a bad player number returns none without logging.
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

ParticleEmitter* ParticleManager::CreateFX_OilAnimal(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_OilAnimal"))
    {
        return nullptr;
    }
    ParticleEmitter* emitter = Follow(this, kOilAnimal, critter);
    // A saved list too short to hold the flag counts as not granted, and is not written past.
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    // Separate from the emitter: the achievement is granted even if none could be made. Slot 9
    // needs a list of at least 10 flags, and once the flag is set later oiled critters skip the
    // block.
    if (info != nullptr && info->SpecialUnlocked != nullptr && info->SpecialUnlocked->Length() > kOilAchievementSlot &&
        !(*info->SpecialUnlocked)[kOilAchievementSlot])
    {
        (*info->SpecialUnlocked)[kOilAchievementSlot] = true;
        // The flag is set before this call, so it is in place whenever the scheduled save runs.
        StorageHandler::ScheduleSavePlayerProgress();
        MKHUD::QueueAchievement((*MKHUD::get_texAchievement())[kOilAchievement], kOilAchievement);
    }
    return emitter;
}

void ParticleManager::CreateFX_OilSpray(Vector2 pos)
{
    if (LevelIsCurrent("CreateFX_OilSpray"))
    {
        // The result can be dropped because NewEmitter has already added it to the manager's live
        // emitters.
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
    // Raised once, outside the loop, so the number of rows in the table does not change the
    // strength of the shake.
    RaiseShake(1.0f);
    for (const EmitterSettings& row : kCritterShock)
    {
        Make(this, row, critter->get_Position());
    }
}

void ParticleManager::CreateFX_Explosion(Vector2 position)
{
    if (!LevelIsCurrent("CreateFX_Explosion"))
    {
        return;
    }
    // Shake and sound come before the emitters and do not depend on them.
    RaiseShake(3.0f);
    PlayExplosionSound();
    for (const EmitterSettings& row : kExplosion)
    {
        ParticleEmitter* emitter = Make(this, row, position);
        // Row 2 keeps the rotation from its table entry; the others get a random whole angle. The
        // row is recognised by its address, so the loop must take rows by reference: a copy would
        // never match, and row 2 would be turned too.
        if (emitter != nullptr && &row != &kExplosion[2])
        {
            emitter->eRotation = float(VorlaEngine::Random::Range(0, 360));
        }
    }
    Game::Level* level = MKIngame::LevelCurrent;
    // A missing name on either side counts as no match and gives the larger reach of 160. The null
    // tests must come before the conversion and comparison.
    const bool small =
        level->Name != nullptr && SmallExplosionLevel != nullptr && Managed::ToUtf8(level->Name) == SmallExplosionLevel;
    Explosion::New(position, small ? 128.0f : 160.0f);
}

// A scale of 1 leaves the particle sizes as the rows give them.
void ParticleManager::CreateFX_ExplosionNonLethal(Vector2 position)
{
    CreateFX_ExplosionNonLethal(position, 1.0f);
}

void ParticleManager::CreateFX_ExplosionNonLethal(Vector2 position, float scale)
{
    if (!LevelIsCurrent("CreateFX_ExplosionNonLethal"))
    {
        return;
    }
    RaiseShake(3.0f);
    PlayExplosionSound();
    Rumble::Vibrate(1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    // The scale does not reach the flash, shake, sound or vibration; it changes the emitters'
    // particles alone.
    ExplosionFlash::New(position, 1.0f);
    // Shares rows 0 and 2 with CreateFX_Explosion and swaps in a smoke row of its own between
    // them. Pointers keep the rows' addresses, which the rotation test below relies on. Editing a
    // shared row changes both kinds of explosion.
    const EmitterSettings* rows[] = {&kExplosion[0], &kExplosionSmallSmokeNonLethal, &kExplosion[2]};
    for (const EmitterSettings* row : rows)
    {
        ParticleEmitter* emitter = Make(this, *row, position);
        if (emitter == nullptr)
        {
            continue;
        }
        if (row != &kExplosion[2])
        {
            emitter->eRotation = float(VorlaEngine::Random::Range(0, 360));
        }
        // Starts from the row's scale: 0.5 in the row and an argument of 2 give 1.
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
            // Replaces the row's texture, so it has to follow Make. One table serves both beams,
            // and its emitters differ between them in this texture alone.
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
        // Tropics has a texture of its own and gets the white default tint; the other styles share
        // one texture and are told apart by tint.
        emitter->Texture = style == LevelStyle::Tropics ? MKIngame::texBrokenPart02 : MKIngame::texBrokenPart01;
        emitter->pColor = BrokenWallTint(style);
    }
}

void ParticleManager::CreateFX_Sparks(Livewire* wire)
{
    if (wire != nullptr && LevelIsCurrent("CreateFX_Sparks"))
    {
        // Moves the sparks down by the wire's full height: position (200, 100) and height 64 give
        // (200, 164).
        Make(this, kSparks, wire->get_Position() + Vector2(0, wire->BoundingRect.height()));
    }
}

ParticleEmitter* ParticleManager::CreateFX_WindZone(Fan* fan)
{
    if (fan == nullptr || !LevelIsCurrent("CreateFX_WindZone"))
    {
        return nullptr;
    }
    // Rotation is in radians, and an unrotated fan blows upwards. Rotation 0 gives -90 degrees,
    // whose cosine truncates to 0 and sine to -1, so the emitter sits 32 above the fan. At 45
    // degrees both truncate to 0 and it stays on the fan.
    const float angle = fan->Rotation - MathHelper::ToRadians(90.0f);
    // Truncated, so only the four axis-aligned fans shift their emitter.
    const Vector2 shift(float(int32_t(std::cos(angle))), float(int32_t(std::sin(angle))));
    ParticleEmitter* emitter = Make(this, kWindZone, fan->get_Position() + shift * 32.0f);
    if (emitter != nullptr)
    {
        // The same direction as the shift above, this time in degrees.
        emitter->eRotation = MathHelper::ToDegrees(fan->Rotation) - 90.0f;
        // Drawn once, when the emitter is made, so two fans can blow at different speeds.
        emitter->pVelocity = float(VorlaEngine::Random::Range(1300, 1500));
    }
    return emitter;
}

void ParticleManager::CreateFX_DeathBloodSpray(Critter* critter)
{
    if (critter != nullptr && LevelIsCurrent("CreateFX_DeathBloodSpray"))
    {
        // Attached to the critter, whereas CreateFX_DeathBloodRadial reads the position once and
        // stays there.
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
        // A small step away from the critter's own order, so the two do not tie in sorting.
        // DrawOrder is read once; a later change to it does not reach the glow.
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
        emitter->ePosition = critter->get_Position() + emitter->eParentOffset;
        // Overrides the row's lifespan with a time taken from this critter, so the emitter's
        // length can differ from one critter to the next.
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
    // Only the critter's x is used, so the pieces come down over the place where it died.
    ParticleEmitter* gibs = Make(this, kDeathExplodeyBits[0], Vector2(x, -2000));
    if (gibs != nullptr)
    {
        gibs->Texture = SkinTexture(Critter::get_texCritterGib(), critter);
        gibs->pColor = critter->Color;
        gibs->pBounceSound = AudioManager::sndSplatSmall;
        gibs->BounceSoundPitchOffset = 0.2f;
        // The pieces start far outside the room, where being out of bounds would otherwise count
        // against them. The blood below needs the same setting.
        gibs->pIgnoreOutOfBounds = true;
    }
    // Starts 500 lower than the pieces, and so nearer to the room, and keeps the row's texture and
    // colour.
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
    // Any sprite effect other than None counts as mirrored.
    const bool mirrored = critter->SpriteEffects != SpriteEffects::None;
    // The eye's place flips with the sprite: a critter at (100, 200) pops it from (92, 216), a
    // mirrored one from (108, 216).
    const Vector2 at = critter->get_Position() + Vector2(mirrored ? 8.0f : -8.0f, 16.0f);
    ParticleEmitter* emitter = Make(this, kDeathEyeballPop, at);
    if (emitter != nullptr)
    {
        // The two angles are mirror images about -90, which is straight up, each leaning 30
        // degrees to its side. The spin below changes sign in the same way.
        emitter->eRotation = mirrored ? -120.0f : -60.0f;
        emitter->pRotationSpeedSeconds = mirrored ? -90.0f : 90.0f;
        // About two thirds of the critter's gravity: 900 becomes 594, so the eyeball falls more
        // slowly than the halves of a chopped critter.
        emitter->pGravity = 0.66f * critter->Gravity;
        emitter->pBounceSound = AudioManager::sndSplatSmall;
    }
}

void ParticleManager::CreateFX_DeathChopped(Critter* critter)
{
    if (critter == nullptr || !LevelIsCurrent("CreateFX_DeathChopped"))
    {
        return;
    }
    // One for each half made below, counted before either exists.
    AudioManager::set_BloodGushersActive(AudioManager::get_BloodGushersActive() + 2);
    // The order must match the rows of kDeathChopped, since one index picks both.
    // CreateFX_BloodGusher also tells the halves apart by these textures.
    Managed::ArrayOf<Texture2D*>* halves[] = {Critter::get_texCritterHalfL(), Critter::get_texCritterHalfR()};
    for (int32_t side = 0; side < 2; ++side)
    {
        ParticleEmitter* emitter = Make(this, kDeathChopped[side], critter->get_Position());
        if (emitter != nullptr)
        {
            emitter->pGravity = critter->Gravity;
            emitter->Texture = SkinTexture(halves[side], critter);
            emitter->pColor = critter->Color;
            emitter->pBounceSound = AudioManager::sndSplatBig;
        }
    }
}

ParticleEmitter* ParticleManager::CreateFX_TestFadeIn(Vector2 position)
{
    // None means either that no level is current or that no emitter could be made; the caller
    // cannot tell which.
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
    ParticleEmitter* emitter = Make(this, kSnowZone, Vector2(MKMain::TITLESAFEAREA.center().x + 256.0f, -32.0f));
    if (emitter != nullptr)
    {
        emitter->pSpawnType = ParticleSpawnType::Rect;
        // Wider than the screen by 512, while the emitter sits 256 right of centre. A width of
        // 1280 gives 1792. These fields are set after Make so that they replace the row's values.
        emitter->pSpawnRectX = int32_t(MKMain::SCREENAREA.width()) + 512;
        emitter->pSpawnRectY = 64;
    }
}

namespace
{
// Both leaf zones differ in their row alone. The level must have been checked by the caller. The
// shift is 256 to the left, the opposite side from CreateFX_SnowZone.
void MakeLeafZone(ParticleManager* manager, const EmitterSettings& row)
{
    ParticleEmitter* emitter = Make(manager, row, Vector2(MKMain::TITLESAFEAREA.center().x - 256.0f, -64.0f));
    if (emitter != nullptr)
    {
        emitter->pSpawnType = ParticleSpawnType::Rect;
        emitter->pSpawnRectX = int32_t(MKMain::SCREENAREA.width() + 512.0f);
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

void ParticleManager::CreateFX_Fireflies(Vector2 vec)
{
    if (!LevelIsCurrent("CreateFX_Fireflies"))
    {
        return;
    }
    const VorlaEngine::Rect& screen = MKMain::SCREENAREA;
    const int32_t w = int32_t(screen.width()) - 256;
    // The lower two thirds of the screen, in whole numbers: a height of 720 gives 480. The emitter
    // is placed half of that, 240, above the bottom edge, which is the middle of that area.
    const int32_t h = (int32_t(screen.height()) / 3) * 2;
    ParticleEmitter* emitter = Make(this, kFireflies, Vector2(screen.center().x, screen.yMax() - float(h / 2)));
    if (emitter == nullptr)
    {
        return;
    }
    emitter->pSpawnType = ParticleSpawnType::Rect;
    emitter->pSpawnRectX = w;
    emitter->pSpawnRectY = h;
    // Only the signs of the vector count, giving one of four directions: (5, -2) gives -30 and
    // (-5, 2) gives 150. An x of 0 goes with the left, and a y of 0 takes the positive angle.
    if (vec.x > 0.0f)
    {
        emitter->eRotation = vec.y < 0.0f ? -30.0f : 30.0f;
    }
    else
    {
        emitter->eRotation = vec.y < 0.0f ? -150.0f : 150.0f;
    }
    // Between 0.25 and about 0.5 a second, or one firefly every two to four seconds. The
    // conversion to float comes before the division, which in whole numbers would give 0.
    emitter->EmissionsPerSecond = float(VorlaEngine::Random::Range(25, 51)) / 100.0f;
}

void ParticleManager::CreateFX_RainZone()
{
    if (!LevelIsCurrent("CreateFX_RainZone"))
    {
        return;
    }
    const int32_t w = int32_t(MKMain::SCREENAREA.width()) + 560;
    // The middle of a strip running from -560 to the screen's width: a width of 1280 gives w =
    // 1840 and x = 360. The extra length all lies to the left.
    ParticleEmitter* emitter = Make(this, kRainZone, Vector2(float(w / 2 - 560), -32.0f));
    if (emitter != nullptr)
    {
        emitter->pSpawnType = ParticleSpawnType::Rect;
        emitter->pSpawnRectX = w;
        emitter->pSpawnRectY = 64;
    }
}

ParticleEmitter* ParticleManager::CreateFX_RainSplash()
{
    // Not placed: each water impact moves it.
    return LevelIsCurrent("CreateFX_RainSplash") ? Make(this, kRainSplash, Vector2::zero()) : nullptr;
}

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
        // The object's position is read and the object itself is not kept, so the pop does not
        // depend on the block staying in the level.
        Make(this, kColoredBlockPop, obj->get_Position());
    }
}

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
// The caller must have excluded a null boss. The spawn area is a sixteenth of the bounding box
// each way, truncated: a width of 200 gives 12, and a side under 16 gives 0.
ParticleEmitter* MakeBossEmitter(ParticleManager* manager, const EmitterSettings& row, BossBot* boss)
{
    ParticleEmitter* emitter = Follow(manager, row, boss);
    if (emitter != nullptr)
    {
        emitter->pSpawnType = ParticleSpawnType::Rect;
        emitter->pSpawnRectX = int32_t(boss->BoundingRect.width() / 16.0f);
        emitter->pSpawnRectY = int32_t(boss->BoundingRect.height() / 16.0f);
    }
    return emitter;
}
} // namespace

ParticleEmitter* ParticleManager::CreateFX_BossSmoking(BossBot* boss)
{
    // The conjunction binds tighter than the conditional, so both tests must pass before
    // MakeBossEmitter runs. A null boss ends the test before the level is asked about.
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
    // The effect belongs where the attachment is; a boss without one uses its own position. The
    // emitter is not attached, so it stays there if the boss moves on.
    const Vector2 at = boss->Attachment != nullptr ? boss->Attachment->get_Position() : boss->get_Position();
    ParticleEmitter* emitter = Make(this, kBossBrokenBuzzsaw, at);
    if (emitter != nullptr)
    {
        // The texture depends on the level's style, so it cannot be fixed in the row. LevelCurrent
        // can be read here because the check at the top has passed.
        emitter->Texture = MKMain::GetTexture(MKIngame::LevelCurrent->LevelStyle, 10);
    }
}
} // namespace Game
