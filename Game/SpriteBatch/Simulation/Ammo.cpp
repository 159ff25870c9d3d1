// The two-player projectile and its creator: the flick that starts a piece's lifespan, the bullseye
// hit that releases a critter for the creator's player, and the creator's first piece.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>

namespace Game
{
namespace
{
// A new critter at the bullseye, owned by the creator's player and walking toward that player's elevator.
void ReleaseCritter(Level* level, const Bullseye* bullseye, bool secondPlayer)
{
    // The box is made at the origin and moved afterwards. Player_MP takes 2 for the second player
    // and 1 for the first, the same choice that picks the elevator below.
    Critter* critter = Critter::New(VorlaEngine::Rect(0.0f, 0.0f, 50.0f, 60.0f), 30);
    critter->set_Position(bullseye->get_Position());
    critter->Player_MP = secondPlayer ? 2 : 1;
    // Without an elevator exitX falls back to the critter's own x, so neither comparison holds and
    // the critter stands still. With the critter at 300 and the exit at 100 it walks at -8 and is
    // mirrored.
    const Elevator* exit = secondPlayer ? level->Elevator2 : level->Elevator1;
    const float x = critter->get_Position().x;
    const float exitX = exit != nullptr ? exit->get_Position().x : x;
    if (x < exitX)
    {
        critter->Velocity.x = 8.0f;
    }
    else if (x > exitX)
    {
        critter->Velocity.x = -8.0f;
        critter->SpriteEffects = SpriteEffects::FlipHorizontally;
    }
    else
    {
        critter->Velocity.x = 0.0f;
    }
    level->ListAllObjects->Add(critter);
}
} // namespace

// The first call subscribes to flicks and settles the piece's id. Later calls turn the piece, look
// for a bullseye in reach and, once it has been flicked, run down its lifespan.
void Ammo::Update(Level* curLevel)
{
    if (curLevel == nullptr || curLevel->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = curLevel->ListAllObjects;
    if (!hasSubscribed)
    {
        // The handler is found by its registered method name, so renaming WasFlicked in the class
        // registration would leave eAmmoFlick unset here.
        for (const Managed::Method* method : Managed::GetObjectClass(this)->methods)
        {
            if (method->name == "WasFlicked")
            {
                eAmmoFlick = reinterpret_cast<FlickEventHandler*>(
                    Managed::NewDelegate(Managed::ClassOf<FlickEventHandler>(), this, method));
            }
        }
        MKIngame::add_FlickHandler(eAmmoFlick);
        hasSubscribed = true;
        // WasFlicked tells pieces apart by UniqueID alone, so two pieces sharing an id would both
        // react to one flick. A result of 0 keeps the present id.
        const int32_t id = LevelObject::FreeUniqueId(objects, this);
        if (id != 0)
        {
            UniqueID = id;
        }
    }
    PhysObject::Update(curLevel);
    const float step = VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    Rotation += Velocity.x * 1.4666667f * step;
    // ReleaseCritter appends to this same list during the walk. The break after the first hit ends
    // the walk there, so a piece breaks one bullseye at most.
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        // A broken bullseye waits for the removal pass; it breaks once.
        if (obj == nullptr || obj->Kind != LevelObjectKind::Bullseye || obj->ScheduleRemoval ||
            VorlaEngine::Vector2::Distance(obj->get_Position(), get_Position()) > kBullseyeReach)
        {
            continue;
        }
        auto* bullseye = static_cast<Bullseye*>(obj);
        // The creator's Enabled flag tells the players apart: set means the second player, clear
        // or no parent means the first.
        const bool secondPlayer = Parent != nullptr && Parent->Enabled;
        ReleaseCritter(curLevel, bullseye, secondPlayer);
        if (curLevel->Ruleset != nullptr)
        {
            reinterpret_cast<Ruleset*>(curLevel->Ruleset)->mp_HandOverBullseye(bullseye);
        }
        if (MKMain::ParticleManager != nullptr)
        {
            MKMain::ParticleManager->CreateFX_BrokenBullseye(get_Position());
        }
        if (MKMain::Audio != nullptr)
        {
            MKMain::Audio->PlaySound(SoundType::BullseyeBreak);
        }
        ScheduleRemoval = true;
        break;
    }
    // WasFlicked sets Bounce to 0.5, which starts this clock. It runs on game-scaled time, and the
    // piece goes once Timer exceeds Lifespan.
    if (Bounce > 0.1f)
    {
        Timer += step;
        if (Timer > Lifespan)
        {
            ScheduleRemoval = true;
        }
    }
}

// Flicks of other objects arrive here as well; the id comparison drops them.
void Ammo::WasFlicked(PhysObject* p, int32_t i)
{
    if (p != nullptr && p->UniqueID == UniqueID)
    {
        Bounce = 0.5f;
        PlayerLastFlicked = i;
    }
}

// A piece that was removed before its first Update has no handler to take back.
void Ammo::Unsubcribe()
{
    if (eAmmoFlick != nullptr)
    {
        MKIngame::remove_FlickHandler(eAmmoFlick);
    }
}

// Runs once: StartUp is cleared after the first piece is made, and later calls return at once.
void AmmoCreator::Update(Level* level)
{
    if (!StartUp)
    {
        return;
    }
    TextureID = 58;
    CreateChild(level);
    StartUp = false;
}
} // namespace Game
