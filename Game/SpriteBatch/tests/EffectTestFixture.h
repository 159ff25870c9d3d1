/*
 * Each test gets a fresh Deaths object, bound through a delegate to the critters' static death
 * event, so a test reads how many deaths were reported and the last type. Helpers put objects, oil
 * decals and fires into the scene, and EffectFrame moves the clock and runs the managers by hand.
 * Managers, drag slots and event are static state, so SetUp empties them before a test and
 * TearDown unhooks the listener and clears the effects before the base fixture goes.
 */
#pragma once

// The effect tests' shared scene: the particle tests' level in play, the effect managers emptied, the
// drag slots cleared and a listener on the critters' death event.
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/tests/ParticleTestFixture.h"

namespace EffectTesting
{
using namespace ParticleTesting;
using Game::Decal;
using Game::DecalManager;
using Game::DecalType;
using Game::ExplosionManager;
using Game::Fire;
using Game::FireManager;

// Records the deaths the class-wide event reports.
struct Deaths : Managed::Object
{
    int32_t Calls;
    Game::DeathType LastType;

    void OnDeath(Game::Critter*, Game::DeathType type)
    {
        ++Calls;
        LastType = type;
    }
};

// OnDeath must stay the first registered method, because SetUp binds the delegate through
// methods[0].
inline Managed::Class* const s_Deaths =
    Managed::ClassBuilder<Deaths>("Assembly-EffectsTest.dll", "EffectsTest", "Deaths")
        .Field<&Deaths::Calls>("Calls")
        .Method<&Deaths::OnDeath>("OnDeath")
        .Register();

class EffectManagers : public Particles
{
protected:
    void SetUp() override
    {
        Particles::SetUp();
        ExplosionManager::Clear(level);
        Game::BubbleManager::Clear();
        MKIngame::get_lvlDragObject();
        (*MKIngame::lvlDragObject)[0] = nullptr;
        (*MKIngame::lvlDragObject)[1] = nullptr;
        deaths = reinterpret_cast<Deaths*>(Managed::NewObject(s_Deaths));
        handler = reinterpret_cast<Game::DeathEventHandler*>(
            Managed::NewDelegate(Managed::ClassOf<Game::DeathEventHandler>(), deaths, s_Deaths->methods[0]));
        Game::Critter::add_DeathHandler(handler);
    }

    void TearDown() override
    {
        // Removal needs the same delegate that was added, which is why the fixture keeps it; left
        // subscribed, it would go on counting deaths in later tests.
        Game::Critter::remove_DeathHandler(handler);
        ExplosionManager::Clear(nullptr);
        FireManager::Clear();
        DecalManager::Clear();
        Particles::TearDown();
    }

    // One frame of the effect managers as the session steps them, with the sweep of fires and decals.
    void EffectFrame(double seconds)
    {
        // The clock moves before UpdateTime, and both removal sweeps come after both updates, so
        // whatever an update schedules is gone by the end of the same frame.
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
        FireManager::UpdateFires();
        ExplosionManager::Update();
        FireManager::RemoveScheduled();
        DecalManager::RemoveScheduled();
    }

    template <class T>
    T* Place(Rect r)
    {
        auto* obj = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
        obj->BoundingRect = r;
        // The position is the centre of the rectangle: Rect(32, 0, 16, 16) gives (40, 8).
        obj->position = Vector2(r.x() + r.width() * 0.5f, r.y() + r.height() * 0.5f);
        level->ListAllObjects->Add(obj);
        return obj;
    }

    Decal* Oil(Vector2 at)
    {
        DecalManager::AddDecal(at, MKIngame::texOilSpatter01, DecalType::Oil);
        // Takes the last counted decal as the new one, so the add must have raised TotalDecals; at
        // zero the index would be -1.
        return (*DecalManager::Decals)[DecalManager::TotalDecals - 1];
    }

    void Second()
    {
        for (int32_t frame = 0; frame < 60; ++frame)
        {
            EffectFrame(1.0 / 60.0);
        }
    }

    Fire* FullFire(Vector2 at)
    {
        Fire* fire = Fire::New(level, at);
        fire->Scale = 1.0f;
        return fire;
    }

    Deaths* deaths = nullptr;
    Game::DeathEventHandler* handler = nullptr;
};

} // namespace EffectTesting
