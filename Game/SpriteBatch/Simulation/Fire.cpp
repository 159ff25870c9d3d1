/*
 * Burns the level's flames: each fire ages, recomputes its hot rectangle, lights nearby oil decals
 * and heats the objects it touches. A new fire joins the shared list in FireManager, where
 * UpdateFires steps it and RemoveScheduled later takes it out, so finishing a fire only means
 * setting ScheduleRemoval. Fires and oil decals are linked both ways, which keeps a decal from
 * being lit twice and lets the oil fade with its flame. Explosives and critters keep their heat
 * damage in HP and show it in their colour. A FireStarter places one permanent fire and then
 * retires.
 */
#include "Game/SpriteBatch/Simulation/Fire.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <numbers>

namespace Game
{
using Extensions::MyExtensions;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

Managed::List<Fire*>* FireManager::Fires = nullptr;
int32_t FireManager::i = 0;

namespace
{
constexpr const char* kFlameKey = "Flame";
// 30 degrees, about 0.52 radians, for each second of scaled time.
constexpr float kHeatTurnRadians = 30.0f * std::numbers::pi_v<float> / 180.0f;
// How far a full-size fire's hot area reaches below its foot.
constexpr float kHotAreaBelowFoot = 24.0f;

// Ageing, heat damage and the heat sprite's turn use this step, so they slow down or stop together
// with MKMain::GT.
float ScaledStep()
{
    return VorlaEngine::Time::get_deltaTime() * MKMain::GT;
}
} // namespace

Managed::List<Fire*>* FireManager::get_Fires()
{
    if (Fires == nullptr)
    {
        Fires = Managed::NewList<Fire*>();
    }
    return Fires;
}

// Returns null when the object can't be made, and then nothing is added to the list. Fields not
// set here, such as life, Permanent and decal, keep the values NewObject gives them.
Fire* Fire::New(Level* lvl, Vector2 position)
{
    auto* fire = reinterpret_cast<Fire*>(Managed::NewObject(Managed::ClassOf<Fire>()));
    if (fire == nullptr)
    {
        return nullptr;
    }
    fire->Position = position;
    fire->Scale = 0.0f;
    fire->DrawOrderModifier = float(VorlaEngine::Random::Range(1, 128)) * 0.0001f;
    // The point (64, 96) in the 128 by 128 frame is centred across and three quarters down,
    // matching the 96 that the hot area rises above Position at full size.
    fire->Origin = Vector2(64, 96);
    fire->HeatRotation = float(VorlaEngine::Random::Range(0, 360)) * std::numbers::pi_v<float> / 180.0f;
    fire->HeatRotationDir = VorlaEngine::Random::Range(0, 2) == 1 ? 1 : -1;
    fire->HeatEnabled = true;
    fire->lifeSpan = kLifeSpan;
    fire->level = lvl;
    fire->AnimationFrame = Rect(0, 0, 128, 128);
    fire->HeatEffectWidth = 128.0f;
    fire->Drawable = true;
    fire->Texture = MKIngame::texFire;
    fire->AnimationList = Managed::NewDictionary<Managed::String*, Animation*>();
    Animation* flame = Animation::New(fire->AnimationFrame, fire->Texture, 12, 8, 0);
    // Without both the dictionary and the animation the fire still joins the list and burns;
    // AnimationCurrent is not set, which is why Update tests it.
    if (fire->AnimationList != nullptr && flame != nullptr)
    {
        fire->AnimationList->Set(Managed::NewString(kFlameKey), flame);
        fire->AnimationCurrent = flame;
        flame->Play(true);
    }
    FireManager::get_Fires()->Add(fire);
    return fire;
}

// The link from the decal makes Spread skip oil that already burns, and the link from the fire
// lets Age fade the decal. If no fire could be made, the decal stays unlinked and can catch later.
Fire* Fire::OnDecal(Level* lvl, Decal* decal)
{
    Fire* fire = New(lvl, decal->Position);
    if (fire != nullptr)
    {
        fire->decal = decal;
        decal->Fire = fire;
    }
    return fire;
}

void Fire::Update()
{
    const float step = ScaledStep();
    HeatRotation += kHeatTurnRadians * step * float(HeatRotationDir);
    if (AnimationCurrent != nullptr)
    {
        AnimationCurrent->Update();
    }
    // Ageing comes before the hot area so that the rectangle, the spreading and the heat use this
    // frame's Scale. A permanent fire keeps the Scale it was given.
    if (!Permanent)
    {
        Age(step);
    }
    // Cut to whole pixels. A full-size fire at (200, 300) gets x 152, y 204, width 96 and height
    // 120, so it ends at 324, 24 below the foot; at scale 0.5 the same fire gets 176, 252, 48 and
    // 60.
    BoundingRect = Rect(float(int32_t(Position.x - 48.0f * Scale)), float(int32_t(Position.y - 96.0f * Scale)),
                        float(int32_t(96.0f * Scale)), float(int32_t(120.0f * Scale)));
    Spread();
    Heat(step);
}

// With the default constants a fire grows for about 2 seconds, stays full until life passes 10,
// then shrinks for about 4 more. Only the shrinking phase touches the decal.
void Fire::Age(float step)
{
    life += step;
    if (life <= lifeSpan)
    {
        if (Scale < 1.0f)
        {
            Scale += kGrowthRate * step;
        }
        else if (Scale > 1.0f)
        {
            // Growth can overshoot: 0.995 plus 0.5 * 0.016 gives 1.003, and the next frame brings
            // it back to 1.
            Scale = 1.0f;
        }
        return;
    }
    if (Scale > 0.01f)
    {
        Scale -= kShrinkRate * step;
        if (decal != nullptr)
        {
            decal->Alpha = Scale;
        }
    }
    // Tested separately from the shrinking above, so the fire ends in the same frame in which its
    // Scale drops under the limit. The subtraction may have gone below zero, hence the reset, and
    // the oil is removed together with the flame.
    if (Scale < 0.01f)
    {
        Scale = 0.0f;
        ScheduleRemoval = true;
        if (decal != nullptr)
        {
            decal->Alpha = 0.0f;
            decal->ScheduleRemoval = true;
        }
    }
}

void Fire::Spread()
{
    Managed::List<Decal*>* decals = DecalManager::get_Decals();
    // New fires join the list's end and wait for the next frame; the decal list does not grow here.
    for (int32_t k = std::min(DecalManager::TotalDecals, decals->Count()) - 1; k >= 0; --k)
    {
        // Held in a member during the scan and cleared after the loop, so the fire does not keep a
        // reference to the last decal tested.
        d = (*decals)[k];
        if (d->DecalType != DecalType::Oil || d->Fire != nullptr)
        {
            continue;
        }
        // The reach grows with the flame: 32 pixels at scale 0.5, 64 at full size. A newly lit
        // fire starts with almost no reach, so flames creep along an oil trail instead of lighting
        // it at once. The rectangle test adds oil higher up, as the hot area rises 96 above the
        // foot.
        const bool near = Vector2::Distance(d->Position, Position) <= kSpreadReach * Scale;
        if (near || MyExtensions::Contains2(BoundingRect, d->get_Point()))
        {
            OnDecal(level, d);
        }
    }
    d = nullptr;
}

void Fire::Heat(float step)
{
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || obj->ScheduleRemoval || !MyExtensions::Intersects(obj->BoundingRect, BoundingRect))
        {
            continue;
        }
        if (obj->IsExplosive && obj->Kind != LevelObjectKind::Critter)
        {
            // The blast is triggered by the green channel, not by HP directly, so it comes on the
            // next heated frame after HP has run out. From 255 HP that takes about 16 seconds, or
            // about 5.3 under a fireball's fire, which takes 48 a second.
            if (obj->Color.g <= 0.0f)
            {
                ExplosionManager::SetOff(obj, obj->position);
                continue;
            }
            obj->HP -= kExplosiveHeat * step;
            if (BossFireballs)
            {
                obj->HP -= kFireballHeat * step;
            }
            obj->Color.g = obj->HP / 255.0f;
            obj->Color.b = obj->HP / 255.0f;
            continue;
        }
        if (obj->Kind != LevelObjectKind::Critter)
        {
            continue;
        }
        auto* critter = static_cast<Critter*>(obj);
        if (critter->Dead || critter->Captured)
        {
            continue;
        }
        // A dry critter loses 64 HP a second, so 255 HP last about 4 seconds, and it reddens as
        // green and blue fall. An oiled critter skips this and burns at first touch.
        if (critter->HP > 0.0f && !critter->IsOiled)
        {
            critter->HP -= kCritterHeat * step;
            critter->Color.g = critter->HP / 255.0f;
            critter->Color.b = critter->HP / 255.0f;
            continue;
        }
        // Both players' drag slots let go of the critter before it dies, so neither keeps dragging
        // the burned body.
        Managed::ArrayOf<PhysObject*>* dragged = MKIngame::get_lvlDragObject();
        for (int32_t player = 0; player < 2 && player < dragged->Length(); ++player)
        {
            if ((*dragged)[player] == critter)
            {
                (*dragged)[player] = nullptr;
            }
        }
        // The frame size, origin and colour are set after Kill so that these values stand. The
        // frame keeps its corner but becomes 128 by 128, the origin is its middle, and white
        // replaces the heat tint.
        critter->Kill(DeathType::Burned, nullptr);
        critter->AnimationFrame = Rect(critter->AnimationFrame.x(), critter->AnimationFrame.y(), 128, 128);
        critter->origin = Vector2(64, 64);
        critter->Color = MKHUD::cWhite;
        if (critter->OilEmitter != nullptr)
        {
            critter->OilEmitter->ScheduleRemoval = true;
        }
    }
}

void FireManager::Update()
{
    Managed::List<Fire*>* fires = get_Fires();
    // The sort takes the address of the first element, which an empty list does not have, and a
    // single fire needs no sorting.
    if (fires->Count() < 2)
    {
        return;
    }
    Fire** first = &(*fires)[0];
    std::sort(first, first + fires->Count(),
              [](const Fire* a, const Fire* b) { return a->lifeSpan - a->life < b->lifeSpan - b->life; });
}

void FireManager::AdjustVolume()
{
    // Counted even when there is no sound source, and fires scheduled but not yet swept are
    // included.
    i = std::min(get_Fires()->Count(), kLoudestCount);
    VorlaEngine::AudioSource* crackle = AudioManager::sndFireCrackleSE;
    if (crackle == nullptr)
    {
        return;
    }
    if (i == 0)
    {
        if (crackle->get_isPlaying())
        {
            crackle->Pause();
        }
        return;
    }
    if (!crackle->get_isPlaying())
    {
        crackle->Play();
    }
    // 0.0625 is one sixteenth: 4 fires play at a quarter of the sound volume, 16 or more at the
    // whole of it.
    crackle->set_volume(float(i) * 0.0625f * float(AudioManager::get_VolumeSound()));
}

// Pass the object that is about to go: it may still be in the level's list, so it is left out as a
// support. With null every solid object counts. Permanent fires are tested too.
void FireManager::CheckForSolidObjects(LevelObject* obj)
{
    Level* current = MKIngame::LevelCurrent;
    if (current == nullptr || current->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<Fire*>* fires = get_Fires();
    Managed::List<LevelObject*>* objects = current->ListAllObjects;
    for (int32_t f = 0; f < fires->Count(); ++f)
    {
        Fire* fire = (*fires)[f];
        // A 32 pixel square centred on the foot; touching one solid object is enough, and the
        // inner loop stops there.
        const Rect foot(fire->Position.x - 16.0f, fire->Position.y - 16.0f, 32.0f, 32.0f);
        bool grounded = false;
        for (int32_t k = 0; k < objects->Count() && !grounded; ++k)
        {
            LevelObject* other = (*objects)[k];
            grounded = other != nullptr && other != obj && other->IsSolidObject &&
                       MyExtensions::Intersects(other->BoundingRect, foot);
        }
        if (!grounded)
        {
            fire->ScheduleRemoval = true;
        }
    }
}

void FireManager::UpdateFires()
{
    Managed::List<Fire*>* fires = get_Fires();
    // Fires lit during the pass are appended behind the index, so they are not stepped until the
    // next one.
    for (int32_t k = fires->Count() - 1; k >= 0; --k)
    {
        (*fires)[k]->Update();
    }
}

void FireManager::RemoveScheduled()
{
    Managed::List<Fire*>* fires = get_Fires();
    // Going from the end, RemoveAt shifts only entries that were already checked.
    for (int32_t k = fires->Count() - 1; k >= 0; --k)
    {
        if ((*fires)[k]->ScheduleRemoval)
        {
            fires->RemoveAt(k);
        }
    }
}

void FireManager::Clear()
{
    get_Fires()->Clear();
}

void FireStarter::ShowMarker(FireStarter* self)
{
    const Rect frame(0, 0, 128, 128);
    Animation* marker = Animation::New(frame, MKMain::GetTexture(LevelStyle::Debug, kMarkerTexture), 1, 1, 0);
    if (marker != nullptr)
    {
        marker->animationFrame = frame;
    }
    // Assigned even when no marker could be made, which leaves the starter without a current
    // animation.
    self->AnimationCurrent = marker;
}

void FireStarter::Update(Level* level)
{
    if (HasRun)
    {
        return;
    }
    // A level's record stands its rectangle on the floor, its position in the rectangle's middle; the
    // fire's hot area reaches 24 below the flames' foot, so the foot goes 24 above the rectangle's
    // bottom and the fire stands where the record does rather than hanging half its height above.
    const bool placed = BoundingRect.height() > 0.0f;
    // With the rectangle's bottom at 480 the foot goes to 456, and the full-size hot area then
    // ends at 480.
    const Vector2 foot = placed ? Vector2(position.x, BoundingRect.yMax() - kHotAreaBelowFoot) : position;
    Fire* fire = Fire::New(level, foot);
    if (fire != nullptr)
    {
        // Set to full size at once because a permanent fire skips Age, the only place here where a
        // fire grows.
        fire->Scale = 1.0f;
        fire->Permanent = true;
    }
    // Set even if no fire could be made, so the starter does not try again.
    HasRun = true;
    ScheduleRemoval = true;
}

namespace
{
// Registers the class during static initialisation, before Fire::New asks for it. The names are
// separate strings, so renaming a C++ member does not rename the registered field.
Managed::Class* const s_Fire = Managed::ClassBuilder<Fire>(kGameImage, "Game", "Fire")
                                   .Field<&Fire::Position>("Position")
                                   .Field<&Fire::Scale>("Scale")
                                   .Field<&Fire::DrawOrderModifier>("DrawOrderModifier")
                                   .Field<&Fire::Origin>("Origin")
                                   .Field<&Fire::ScheduleRemoval>("ScheduleRemoval")
                                   .Field<&Fire::BoundingRect>("BoundingRect")
                                   .Field<&Fire::HeatRotation>("HeatRotation")
                                   .Field<&Fire::HeatRotationDir>("HeatRotationDir")
                                   .Field<&Fire::HeatEnabled>("HeatEnabled")
                                   .Field<&Fire::life>("life")
                                   .Field<&Fire::lifeSpan>("lifeSpan")
                                   .Field<&Fire::level>("level")
                                   .Field<&Fire::AnimationList>("AnimationList")
                                   .Field<&Fire::AnimationCurrent>("AnimationCurrent")
                                   .Field<&Fire::AnimationFrame>("AnimationFrame")
                                   .Field<&Fire::heatEffectRect>("heatEffectRect", Managed::kFieldPrivate)
                                   .Field<&Fire::HeatEffectWidth>("HeatEffectWidth")
                                   .Field<&Fire::Permanent>("Permanent")
                                   .Field<&Fire::Drawable>("Drawable")
                                   .Field<&Fire::BossFireballs>("BossFireballs")
                                   .Field<&Fire::decal>("decal")
                                   .Field<&Fire::Texture>("Texture")
                                   .Field<&Fire::d>("d", Managed::kFieldPrivate)
                                   .Method<&Fire::Update>("Update")
                                   .Method<&Fire::get_HeatEffectRect>("get_HeatEffectRect")
                                   .Register();
} // namespace
} // namespace Game
