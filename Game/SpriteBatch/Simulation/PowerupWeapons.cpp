/*
 * Launches the fireball, shockwave and oil spray, and handles the water balloon's burst and the
 * splashes it leaves. The New method of each of the first three allocates a managed object, runs
 * Construct on it, sets its launch values and appends it to the current level; Update then moves,
 * ages or steers it. Nothing is freed here: objects set ScheduleRemoval, and partners such as a
 * fireball's fire are marked the same way. The fireball's collision handler is a delegate found by
 * registered method name, so the class tables at the end are part of how the weapons work.
 */
#include "Game/SpriteBatch/Simulation/PowerupWeapons.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Particles/Splash.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <numbers>
#include <string_view>

namespace Game
{
using Extensions::MyExtensions;
using VorlaEngine::Vector2;

bool puShockwave::ShockwaveActive = false;

namespace
{
// Frame time scaled by MKMain::GT, so whatever is stepped with it speeds up, slows down or halts
// with that factor.
float GameStep()
{
    return VorlaEngine::Time::get_deltaTime() * MKMain::GT;
}

// Either the audio manager or the clip may be null; the request is then dropped and the launch
// goes on silently.
void Play(AudioManager::Clip* clip)
{
    if (MKMain::Audio != nullptr && clip != nullptr)
    {
        MKMain::Audio->PlaySound(clip);
    }
}

// Builds a delegate bound to self by searching its class's methods for the name. The text must
// match the one given to ClassBuilder, or the result is null and no handler is made. Callers keep
// the pointer because unsubscribing needs it again.
CollisionEventHandler* CollisionHandlerOn(LevelObject* self, std::string_view name)
{
    for (const Managed::Method* method : Managed::GetObjectClass(self)->methods)
    {
        if (method->name == name)
        {
            return reinterpret_cast<CollisionEventHandler*>(
                Managed::NewDelegate(Managed::ClassOf<CollisionEventHandler>(), self, method));
        }
    }
    return nullptr;
}

void JoinLevel(LevelObject* obj)
{
    AppendToCurrentLevel(obj);
}

// Compares pointers one by one, so two different objects never match, however alike they are.
bool InList(Managed::List<LevelObject*>* list, const LevelObject* obj)
{
    for (int32_t k = 0; k < list->Count(); ++k)
    {
        if ((*list)[k] == obj)
        {
            return true;
        }
    }
    return false;
}

// T needs a registered class. The caller must then run Construct or fill in the fields itself, as
// Splash::New does.
template <class T>
T* Allocate()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}
} // namespace

void puFireball::Construct(puFireball* self)
{
    PhysObject::Construct(self);
    self->SetKind(Managed::ClassOf<puFireball>(), LevelObjectKind::puFireball);
    self->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, 32.0f, 32.0f);
    self->TextureID = 41;
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = MKIngame::sortPhysItems;
    self->origin = Vector2(64.0f, 64.0f);
    // A shockwave picks its targets by this flag and not by collision rules, so it can fling a
    // fireball although that is intangible.
    self->IsPhysical = true;
    self->IsNotFlickable = true;
}

puFireball* puFireball::New(Vector2 position, Vector2 velocity)
{
    auto* self = Allocate<puFireball>();
    Construct(self);
    self->set_Position(position);
    // The argument is direction times strength and is not normalised: (0.5, 0) launches at 550,
    // (1, 0) at 1100.
    self->Velocity = velocity * kLaunchSpeed;
    Game::Fire* fire = Fire::New(MKIngame::LevelCurrent, position);
    // A null fire is tolerated: the fireball then flies without one, and each later use of the
    // field tests for null.
    if (fire != nullptr)
    {
        fire->Drawable = false;
        fire->Permanent = true;
        fire->Scale = 1.0f;
        fire->BossFireballs = true;
        fire->BoundingRect = self->BoundingRect;
    }
    self->fire = fire;
    // Kept in the field so that Unsubcribe can take off the very delegate added here.
    self->eFireballCollision = CollisionHandlerOn(self, "EvaluateCollision");
    self->add_CollisionHandler(self->eFireballCollision);
    Play(AudioManager::sndFireball);
    JoinLevel(self);
    return self;
}

void puFireball::Update(Level* curLevel)
{
    // Runs before the fire is placed, so the fire copies the position this update leaves and does
    // not trail by a frame.
    PhysObject::Update(curLevel);
    if (fire != nullptr)
    {
        fire->Position = position;
    }
    // Turns the sprite to face its flight: velocity (0, 5) normalises to (0, 1) and gives a
    // Rotation of about 1.571 radians.
    const Vector2 heading = Helper::NormVec2(Velocity);
    Rotation = std::atan2(heading.y, heading.x);
    if (curLevel == nullptr || curLevel->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = curLevel->ListAllObjects;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        // The kind test has to come before the static_cast below, which makes no check of its own.
        if (obj == nullptr || obj->Kind != LevelObjectKind::Critter ||
            !MyExtensions::Intersects(obj->BoundingRect, BoundingRect))
        {
            continue;
        }
        auto* critter = static_cast<Critter*>(obj);
        // Dead critters are passed over so that a fireball overlapping one for several frames does
        // not kill it again.
        if (critter->Captured || critter->Dead)
        {
            continue;
        }
        critter->Kill(DeathType::Burned, this);
        // A 1 sends the burning critter left with its sprite flipped, anything else sends it
        // right. Only x is written, so its vertical speed is kept.
        if (VorlaEngine::Random::RandomRangeInt(0, 2) == 1)
        {
            critter->SpriteEffects = SpriteEffects::FlipHorizontally;
            critter->Velocity.x = -64.0f;
        }
        else
        {
            critter->SpriteEffects = SpriteEffects::None;
            critter->Velocity.x = 64.0f;
        }
    }
}

// Acts only when this fireball is the collider and the other object is solid. Removal is merely
// scheduled, so the fireball still exists when the call returns.
void puFireball::EvaluateCollision(PhysObject* collider, LevelObject* collidee, Vector2)
{
    if (collider != this || collidee == nullptr || !collidee->IsSolidObject)
    {
        return;
    }
    ScheduleRemoval = true;
    if (fire != nullptr)
    {
        fire->ScheduleRemoval = true;
    }
}

void puFireball::Unsubcribe()
{
    // A null field means the name lookup in New found nothing, so there is no handler to take off.
    if (eFireballCollision != nullptr)
    {
        remove_CollisionHandler(eFireballCollision);
    }
}

void puFireball::Destroy()
{
    if (MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_FireRadial(this);
    }
    // Covers a fireball removed by something other than a solid hit, which would otherwise leave
    // its permanent fire behind. After a hit this only sets the flag again.
    if (fire != nullptr)
    {
        fire->ScheduleRemoval = true;
    }
}

void puShockwave::Construct(puShockwave* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<puShockwave>(), LevelObjectKind::puShockwave);
    self->TextureID = 43;
    self->DrawOrder = MKIngame::sortParticleFX;
    self->origin = Vector2(0.0f, 256.0f);
    // The reach is derived from Scale, so a new wave touches nothing beyond its own position until
    // Update grows it.
    self->Scale = 0.0f;
    self->ImpactList = Managed::NewList<LevelObject*>();
    // At this speed the centre drifts only about 24 pixels in a life of 0.37; the growing scale
    // covers most of the ground.
    self->TravelSpeed = 64.0f;
    self->MaxScale = 1.25f;
    self->CurrentLife = 0.0f;
    self->Lifespan = 0.37f;
    // With a Lifespan of 0.37 the fade starts at 0.32. Update divides by both values, so neither
    // may be 0.
    self->FadeTime = 0.05f;
    self->ColorAlpha = 255.0f;
    self->FlingSpeed = 800.0f;
}

puShockwave* puShockwave::New(Vector2 position, Vector2 velocity)
{
    auto* self = Allocate<puShockwave>();
    Construct(self);
    self->set_Position(position);
    self->StartPosition = position;
    // Corrected before it is normalised, because a zero vector has no direction to give the wave.
    InputManager::CorrectVelocityInput(velocity);
    self->Angle = Helper::NormVec2(velocity);
    self->Rotation = std::atan2(self->Angle.y, self->Angle.x);
    Play(AudioManager::sndShockwave);
    JoinLevel(self);
    return self;
}

void puShockwave::Update(Level* curLevel)
{
    ShockwaveActive = true;
    const float step = GameStep();
    set_Position(position + Angle * (TravelSpeed * step));
    CurrentLife += step;
    if (CurrentLife >= Lifespan)
    {
        ScheduleRemoval = true;
    }
    // When 0.345 of the 0.37 has passed, 0.025 is left, ColorAlpha is 127.5 and Alpha is 0.5. The
    // last frame can overshoot Lifespan, and the clamp at 0 keeps its alpha from going negative.
    if (CurrentLife >= Lifespan - FadeTime)
    {
        // Over the fade itself, so the wave goes from opaque to clear instead of jumping.
        const float left = Lifespan - CurrentLife;
        ColorAlpha = (left > 0.0f ? left : 0.0f) / FadeTime * 255.0f;
    }
    Alpha = ColorAlpha / 255.0f;
    // Grows evenly with age: at 0.185, half of the life, Scale is 0.625 and the reach 160 pixels;
    // at 0.37 they are 1.25 and 320.
    Scale = MaxScale * CurrentLife / Lifespan;
    if (curLevel == nullptr || curLevel->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = curLevel->ListAllObjects;
    const float reach = Scale * kReach;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        // Distance is taken to the object's position and not to the edge of its rectangle, so a
        // large body is reached only when the wave gets to that point.
        if (obj == nullptr || !obj->IsPhysical || obj->Kind == LevelObjectKind::Target ||
            VorlaEngine::Vector2::Distance(obj->get_Position(), position) > reach)
        {
            continue;
        }
        const Vector2 dir = Helper::NormVec2(obj->get_Position() - position);
        // Both vectors have unit length, so the dot product is the cosine of the angle between
        // them, and the limit lies about 59 degrees to either side. A body 45 degrees off gives
        // 0.707 and stays in the running; one 60 degrees off gives 0.5 and is skipped.
        if (Angle.x * dir.x + Angle.y * dir.y < kConeDot || InList(ImpactList, obj))
        {
            continue;
        }
        if (obj->Kind == LevelObjectKind::Critter && static_cast<Critter*>(obj)->Dead)
        {
            break;
        }
        // Replaces the body's velocity instead of adding to it. The cast is unchecked, so
        // IsPhysical must be set only on objects that derive from PhysObject.
        static_cast<PhysObject*>(obj)->Velocity = dir * FlingSpeed;
        // Stops later frames of this wave from resetting the body's velocity. Another wave has its
        // own list and can fling the same body again.
        ImpactList->Add(obj);
    }
}

void puOilspray::Construct(puOilspray* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<puOilspray>(), LevelObjectKind::puOilspray);
    self->CollisionRules = CollisionRules::Intangible;
    // The object itself draws nothing; it steers the emitter that makes the visible spray.
    self->Visible = false;
}

namespace
{
// Turns the player's arrow scale into a particle speed, so 0.5 gives 550. The range test guards
// the array index; a player other than 0 or 1 gets 0.
float AimSpeed(int32_t player)
{
    return player >= 0 && player < 2 ? MKIngame::fArrowScale[player] * 1100.0f : 0.0f;
}
} // namespace

puOilspray* puOilspray::New(int32_t p)
{
    auto* self = Allocate<puOilspray>();
    Construct(self);
    self->player = p;
    if (MKMain::ParticleManager != nullptr)
    {
        self->Emitter = MKMain::ParticleManager->CreateFX_PowerupOilSpray(p);
    }
    if (self->Emitter != nullptr)
    {
        self->Emitter->pVelocity = AimSpeed(p);
    }
    if (MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(SoundType::OilBubbles);
    }
    JoinLevel(self);
    return self;
}

void puOilspray::Update(Level*)
{
    // Without an emitter there is nothing to steer and no end to wait for, so the object leaves at
    // once. This happens when New found no particle manager.
    if (Emitter == nullptr)
    {
        ScheduleRemoval = true;
        return;
    }
    Emitter->pVelocity = AimSpeed(player);
    if (Emitter->ScheduleRemoval)
    {
        ScheduleRemoval = true;
    }
}

void puWaterBalloon::Update(Level* curLevel)
{
    PhysObject::Update(curLevel);
}

// The balloon takes its handler off here, where the fireball does so in Unsubcribe.
void puWaterBalloon::Destroy()
{
    if (eBalloonCollision != nullptr)
    {
        remove_CollisionHandler(eBalloonCollision);
    }
}

void puWaterBalloon::EvaluateCollision(PhysObject* collider, LevelObject* collidee, Vector2)
{
    // Testing ScheduleRemoval lets the balloon burst only once: a second contact before it is
    // removed finds the flag set and does nothing.
    if (collider != this || collidee == nullptr || ScheduleRemoval)
    {
        return;
    }
    // Judged by CollisionRules and not, as for the fireball, by IsSolidObject. Contact with an
    // object under any other rule leaves the balloon whole.
    const Game::CollisionRules rules = collidee->CollisionRules;
    if (rules != CollisionRules::Solid && rules != CollisionRules::Spikes && rules != CollisionRules::Buzzsaw)
    {
        return;
    }
    ScheduleRemoval = true;
    Managed::List<Splash*>* splashes = ExplosionManager::get_Splashes();
    // Two splashes share one spot, but Splash::New gives each its own random rotation, so the pair
    // rarely lines up.
    splashes->Add(Splash::New(position, 2.0f));
    splashes->Add(Splash::New(position, 2.0f));
    if (MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_WaterSpray(position);
    }
    Play(AudioManager::sndWaterSplashLg);
    // Remembers whether a fire was in reach, so one hiss plays however many are put out, and none
    // plays when there were none.
    bool putOut = false;
    Managed::List<Fire*>* fires = FireManager::get_Fires();
    for (int32_t k = 0; k < fires->Count(); ++k)
    {
        Fire* fire = (*fires)[k];
        // A fire exactly kWashReach away is still put out, since only a greater distance is
        // skipped. The decal test below draws the same limit with <=.
        if (fire == nullptr || VorlaEngine::Vector2::Distance(fire->Position, position) > kWashReach)
        {
            continue;
        }
        if (MKMain::ParticleManager != nullptr)
        {
            MKMain::ParticleManager->CreateFX_SmokePuff(fire->Position);
        }
        fire->ScheduleRemoval = true;
        putOut = true;
    }
    if (putOut)
    {
        Play(AudioManager::sndHiss);
    }
    Managed::List<Decal*>* decals = DecalManager::get_Decals();
    for (int32_t k = decals->Count() - 1; k >= 0; --k)
    {
        Decal* decal = (*decals)[k];
        // Only oil is washed away; other decals in reach stay.
        if (decal != nullptr && decal->DecalType == DecalType::Oil &&
            VorlaEngine::Vector2::Distance(decal->Position, position) <= kWashReach)
        {
            decal->ScheduleRemoval = true;
        }
    }
}

// Fills in a splash but puts it in no list. The caller must add it, as the balloon does with the
// list from ExplosionManager.
Splash* Splash::New(Vector2 position, float scale)
{
    auto* self = Allocate<Splash>();
    self->LifeSpan = kLifeSpan;
    self->Color = MKHUD::cWhite;
    self->Alpha = 255.0f;
    self->SplashTexture = MKIngame::texSplash01;
    self->SplashNormal = MKIngame::texSplash01Normal;
    self->Position = position;
    self->Scale = scale;
    // The pivot is the middle of the normal map, not of the colour texture: a 256 by 128 map gives
    // (128, 64). Converting to float before halving keeps the half pixel of an odd size.
    if (self->SplashNormal != nullptr)
    {
        self->Origin =
            Vector2(float(self->SplashNormal->get_width()) / 2.0f, float(self->SplashNormal->get_height()) / 2.0f);
    }
    // A random whole number of degrees, turned into radians: 90 becomes about 1.571.
    self->Rotation = float(VorlaEngine::Random::RandomRangeInt(0, 360)) * std::numbers::pi_v<float> / 180.0f;
    return self;
}

namespace
{
using Managed::ClassBuilder;
using Managed::XmlIgnoreAttribute;

void ResetWeaponStatics()
{
    puShockwave::ShockwaveActive = false;
}

// Static initialisation hands the function to GameStaticsReset, so nothing here has to call it.
const GameStaticsReset s_WeaponsReset(&ResetWeaponStatics);

// Initialising the constant is what registers the class. An Attribute belongs to the Field named
// just before it, so Emitter, fire and the handler stay out of XML while emitterOffset does not.
// New looks up the "EvaluateCollision" entry by that text, so the two must change together.
Managed::Class* const s_puFireball = ClassBuilder<puFireball>(kGameImage, "Game", "puFireball")
                                         .Parent<PhysObject>()
                                         .Field<&puFireball::Emitter>("Emitter")
                                         .Attribute<XmlIgnoreAttribute>()
                                         .Field<&puFireball::emitterOffset>("emitterOffset")
                                         .Field<&puFireball::fire>("fire")
                                         .Attribute<XmlIgnoreAttribute>()
                                         .Field<&puFireball::eFireballCollision>("eFireballCollision")
                                         .Attribute<XmlIgnoreAttribute>()
                                         .Constructor<&puFireball::Construct>()
                                         .VirtualMethod<&puFireball::Update>("Update")
                                         .VirtualMethod<&puFireball::Unsubcribe>("Unsubcribe")
                                         .VirtualMethod<&puFireball::Destroy>("Destroy")
                                         .Method<&puFireball::EvaluateCollision>("EvaluateCollision")
                                         .Register();

// Only ImpactList is kept out of XML, as it points at live level objects; the timing, speed and
// scale values are ordinary fields.
Managed::Class* const s_puShockwave = ClassBuilder<puShockwave>(kGameImage, "Game", "puShockwave")
                                          .Parent<LevelObject>()
                                          .Field<&puShockwave::ImpactList>("ImpactList")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&puShockwave::Angle>("Angle")
                                          .Field<&puShockwave::TravelSpeed>("TravelSpeed")
                                          .Field<&puShockwave::MaxScale>("MaxScale")
                                          .Field<&puShockwave::CurrentLife>("CurrentLife")
                                          .Field<&puShockwave::Lifespan>("Lifespan")
                                          .Field<&puShockwave::FadeTime>("FadeTime")
                                          .Field<&puShockwave::ColorAlpha>("ColorAlpha")
                                          .Field<&puShockwave::StartPosition>("StartPosition")
                                          .Field<&puShockwave::FlingSpeed>("FlingSpeed")
                                          .StaticField<bool>("ShockwaveActive", &puShockwave::ShockwaveActive)
                                          .Constructor<&puShockwave::Construct>()
                                          .VirtualMethod<&puShockwave::Update>("Update")
                                          .Register();

// Of the spray's own two fields only player is open to XML, since Emitter points at a live object.
Managed::Class* const s_puOilspray = ClassBuilder<puOilspray>(kGameImage, "Game", "puOilspray")
                                         .Parent<LevelObject>()
                                         .Field<&puOilspray::Emitter>("Emitter")
                                         .Attribute<XmlIgnoreAttribute>()
                                         .Field<&puOilspray::player>("player")
                                         .Constructor<&puOilspray::Construct>()
                                         .VirtualMethod<&puOilspray::Update>("Update")
                                         .Register();
} // namespace
} // namespace Game
