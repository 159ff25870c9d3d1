/*
 * Handles two kinds of bomb: one set off by a level button and one that rolls and explodes on a
 * fuse. Bomb subscribes to button events on activation, and a press of the button whose id matches
 * its Activator schedules its removal and shows the explosion. puBomb joins the current level when
 * it is made, then turns, reddens and counts down in its Update until it creates an Explosion.
 * Both use ScheduleRemoval as the mark that they have already gone off, so that flag has to be
 * tested before a new blast is started.
 */
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <numbers>

namespace Game
{
// Binds the object's own OnButtonClick, looked up by its registered name, to a new delegate. The
// result is null when the class registers no such method.
ButtonEventHandler* NewButtonHandler(LevelObject* self)
{
    for (const Managed::Method* method : Managed::GetObjectClass(self)->methods)
    {
        if (method->name == "OnButtonClick")
        {
            return reinterpret_cast<ButtonEventHandler*>(
                Managed::NewDelegate(Managed::ClassOf<ButtonEventHandler>(), self, method));
        }
    }
    return nullptr;
}

void Bomb::LegacyActivate(Level*)
{
    eBombButton = NewButtonHandler(this);
    GameEvents::add_ButtonHandler(eBombButton);
}

// Takes back the very delegate kept in eBombButton by LegacyActivate.
void Bomb::Unsubcribe()
{
    if (eBombButton != nullptr)
    {
        GameEvents::remove_ButtonHandler(eBombButton);
    }
}

// One-time set-up: the box keeps its corner and becomes 48 by 48. EventSubscribed only marks this
// as done; the subscription itself is made in LegacyActivate.
void Bomb::Update(Level*)
{
    if (EventSubscribed)
    {
        return;
    }
    BoundingRect = VorlaEngine::Rect(BoundingRect.x(), BoundingRect.y(), 48.0f, 48.0f);
    EventSubscribed = true;
    CollisionRules = CollisionRules::Intangible;
}

// Reacts to the press alone, and only to the button whose UniqueID equals Activator. A bomb
// already scheduled for removal ignores further presses.
void Bomb::OnButtonClick(Button* button, ButtonAlert alert)
{
    if (button == nullptr || button->UniqueID != Activator || alert != ButtonAlert::Down || ScheduleRemoval)
    {
        return;
    }
    ScheduleRemoval = true;
    if (MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_Explosion(position);
    }
}

// A bomb set off by its button has ScheduleRemoval set and has shown its explosion, so this adds
// one only for a bomb destroyed in another way.
void Bomb::Destroy()
{
    if (!ScheduleRemoval && MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_Explosion(get_ScreenPosition());
    }
}

namespace
{
// HP a second a bomb loses in single-player levels: all 255 over the fuse.
constexpr float kReddening = 53.68421f;
// Degrees of turn per pixel rolled.
constexpr float kRollDegreesPerPixel = 1.4666667f;
constexpr float kBlastRadius = 128.0f;
// Distance in pixels from the bomb's centre to the burning end of the fuse.
constexpr float kFuseRadius = 24.0f;
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
} // namespace

void puBomb::Construct(puBomb* self)
{
    PhysObject::Construct(self);
    self->SetKind(Managed::ClassOf<puBomb>(), LevelObjectKind::puBomb);
    self->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, 48.0f, 48.0f);
    self->TextureID = 57;
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = MKIngame::sortPhysItems;
    self->origin = VorlaEngine::Vector2(32.0f, 38.0f);
    self->IsPhysical = true;
    self->IsExplosive = true;
    self->IsSolidObject = false;
    self->Rotatable = false;
    self->HP = 255.0f;
}

// The given velocity is a factor of kLaunchSpeed, not a speed. A caller that wants an exact speed
// assigns Velocity after construction, as the boss's volley does.
void puBomb::Construct(puBomb* self, VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity)
{
    Construct(self);
    self->set_Position(position);
    self->Velocity = velocity * kLaunchSpeed;
    if (MKMain::ParticleManager != nullptr)
    {
        self->Emitter = MKMain::ParticleManager->CreateFX_Fuse(position);
    }
}

puBomb* puBomb::New(VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity)
{
    auto* bomb = reinterpret_cast<puBomb*>(Managed::NewObject(Managed::ClassOf<puBomb>()));
    Construct(bomb, position, velocity);
    AppendToCurrentLevel(bomb);
    return bomb;
}

void puBomb::Update(Level* curLevel)
{
    PhysObject::Update(curLevel);
    const float dt = VorlaEngine::Time::get_deltaTime();
    const Level* level = MKIngame::LevelCurrent;
    if (level != nullptr && level->RulesetType == RulesetType::Singleplayer)
    {
        // HP serves as the colour level here: after one second it is about 201.3, so green and
        // blue are at 0.79 and the bomb looks redder.
        HP -= kReddening * dt;
        Color.g = HP / 255.0f;
        Color.b = HP / 255.0f;
    }
    Rotation += Velocity.x * kRollDegreesPerPixel * dt * kDegrees;
    if (Rotation < 0.0f)
    {
        Rotation += 360.0f;
    }
    else if (Rotation > 360.0f)
    {
        Rotation -= 360.0f;
    }
    // A quarter turn back puts the fuse on top: at Rotation 0 the offset is (0, -1), which places
    // the emitter 24 pixels above the centre.
    const float fuseAngle = Rotation - std::numbers::pi_v<float> / 2.0f;
    emitterOffset = VorlaEngine::Vector2(std::cos(fuseAngle), std::sin(fuseAngle));
    if (Emitter != nullptr)
    {
        Emitter->ePosition = position + emitterOffset * kFuseRadius;
        Emitter->eRotation = Rotation / kDegrees - 90.0f;
    }
    // The fuse runs on game-scaled time, while the HP loss above uses plain frame time.
    timer += dt * MKMain::GT;
    // A bomb already on its way out (set off by a blast) does not blow up a second time.
    if ((timer >= kFuseSeconds || HP <= 0.0f) && !ScheduleRemoval)
    {
        ScheduleRemoval = true;
        Explosion::New(position, kBlastRadius);
        if (MKMain::ParticleManager != nullptr)
        {
            MKMain::ParticleManager->CreateFX_Explosion(position);
        }
        // The sparks are an object of their own and would go on burning at the spot without this.
        if (Emitter != nullptr)
        {
            Emitter->ScheduleRemoval = true;
        }
    }
}
} // namespace Game
