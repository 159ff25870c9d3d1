/*
 * Puts the game's global state into a known shape before each test and takes it apart afterwards,
 * so that particle code which reads static fields can run without the game. The time manager reads
 * a plain variable through a callback, and one frame helper moves that variable, updates the time
 * and then updates the particle manager, in that order. Helpers build emitters and solid blocks in
 * the current level with defaults that a test then overrides. Blocks go in before the quadtree is
 * built. Textures made here are listed by the fixture, which destroys them once the static slots
 * are empty.
 */
#pragma once

// The particle tests' shared scene: a level in play on a clock the test steps, a fresh particle
// manager, and a small texture of its own for every texture the effects name.
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Particles/Particle.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ParticleTesting
{
using Game::CollisionRules;
using Game::LevelObject;
using Game::LevelObjectKind;
using Game::MKIngame;
using Game::MKMain;
using Game::Particle;
using Game::ParticleEmitter;
using Game::ParticleImpactType;
using Game::ParticleManager;
using VorlaEngine::Rect;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;

// Current time in seconds as the time manager sees it. Being an inline variable, it is a single
// object however many source files include this header.
inline double g_Seconds = 0.0;

// The void pointer is the context given to SetClock. It is null here because the time lives in
// g_Seconds.
inline double SteppedClock(void*)
{
    return g_Seconds;
}

// Every texture the presets name, each given a small texture of its own.
inline Texture2D** const kParticleTextures[] = {
    &MKIngame::texBloodPart01,
    &MKIngame::texBloodPart02,
    &MKIngame::texBloodPart03,
    &MKIngame::texBloodSpray01,
    &MKIngame::texBloodSpatter01,
    &MKIngame::texBloodSpatter02,
    &MKIngame::texBloodSpatter03,
    &MKIngame::texBloodSpatter04,
    &MKIngame::texOilPart01,
    &MKIngame::texOilSpatter01,
    &MKIngame::texFXstar,
    &MKIngame::texSmokePart01a,
    &MKIngame::texSmokePartSm,
    &MKIngame::texSmokePartLg,
    &MKIngame::texSparkPart01,
    &MKIngame::texFirePart01,
    &MKIngame::texCritterShockOverlay,
    &MKIngame::texGravityImpact01,
    &MKIngame::texLaserImpact01,
    &MKIngame::texBrokenPart01,
    &MKIngame::texBrokenPart02,
    &MKIngame::texWindPart02,
    &MKIngame::texBullseyePart01,
    &MKIngame::texWaterSpray01,
    &MKIngame::texWaterPart01,
    &MKIngame::texPowerupPart01,
    &MKIngame::texGravityPart01,
    &MKIngame::texBonePart01,
    &MKIngame::texCritterEye,
    &MKIngame::texSnowPart01,
    &MKIngame::texLeafPart01,
    &MKIngame::texLeafPart02,
    &MKIngame::texFirefly01,
    &MKIngame::texRainPart01,
    &MKIngame::texWaterSpatter01,
    &MKIngame::texColoredBlockPop,
    &MKIngame::texMachinePart01,
    &MKIngame::texMachinePart02,
    &MKIngame::texHeat,
};

// GoogleTest builds a new fixture object for each test, so the members below start fresh, while
// the static fields of the game classes carry over and must be reset by SetUp and TearDown.
class Particles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown leaves the time manager in its slot, so it is created only when the slot is
        // still empty and later tests in the same process reuse it.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        // The time goes back to zero before the clock is installed and reset, and one update is
        // then run at zero, so the first Frame measures only its own step.
        g_Seconds = 0.0;
        // The tests step up to 0.5 s in one frame. A cap below that would shorten the frame and
        // break the expected ages.
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        GetTimeManager()->UpdateTime();

        MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
        MKMain::TITLESAFEAREA = Rect(64, 36, 1152, 648);
        MKMain::GameState = Game::GameState::Ingame;
        // One test sets GT to 0 for a while and TearDown does not touch it, so each test relies on
        // this line for its starting value.
        MKMain::GT = 1.0f;
        // The table holds addresses of the static fields, so writing through the slot changes the
        // field that the effects read.
        for (Texture2D** slot : kParticleTextures)
        {
            *slot = NewTexture(8, 8);
        }
        for (auto* skins : {Game::Critter::get_texCritterHalfL(), Game::Critter::get_texCritterHalfR(),
                            Game::Critter::get_texCritterGib()})
        {
            for (int32_t k = 0; k < skins->Length(); ++k)
            {
                (*skins)[k] = NewTexture(16, 16);
            }
        }
        level = Game::Level::New();
        // The 1280 x 720 screen widened by one screen on each side: x runs from -1280 to 2560 and
        // y from -720 to 1440. Particles near the screen are not removed for leaving the room
        // unless a test narrows this.
        level->rectOutOfBounds = Rect(-1280, -720, 3840, 2160);
        MKIngame::LevelCurrent = level;
        MKIngame::set_ShakeLimit(0.0f);
        ParticleManager::InitializeClass();
        manager = ParticleManager::New();
        MKMain::ParticleManager = manager;
        manager->Activate(level);
        manager->RefreshGlobalParticleList();
        // These collections are static and outlive the manager made above. Tests compare absolute
        // counts and index decals from 0, so leftovers would shift them. TotalDecals is a separate
        // counter and has to be reset together with the list.
        Game::DecalManager::get_Decals()->Clear();
        Game::DecalManager::TotalDecals = 0;
        Game::ExplosionManager::get_Explosions()->Clear();
        Game::ExplosionManager::get_Flashes()->Clear();
        Game::FireManager::get_Fires()->Clear();
        Game::MKHUD::get_AchievementQueue()->Clear();
    }

    void TearDown() override
    {
        Game::MKHUD::set_CurrentMessageBox(nullptr);
        MKMain::MKIngame = nullptr;
        MKIngame::Quadtree = nullptr;
        MKIngame::LevelCurrent = nullptr;
        MKIngame::TargetPlayer = nullptr;
        MKMain::ParticleManager = nullptr;
        MKMain::PlayerInfo = nullptr;
        MKMain::GameState = Game::GameState::Setup;
        for (Texture2D** slot : kParticleTextures)
        {
            *slot = nullptr;
        }
        for (auto* skins : {Game::Critter::get_texCritterHalfL(), Game::Critter::get_texCritterHalfR(),
                            Game::Critter::get_texCritterGib()})
        {
            for (int32_t k = 0; k < skins->Length(); ++k)
            {
                (*skins)[k] = nullptr;
            }
        }
        // Destroyed only after every slot above has been set to null, so no static field is left
        // pointing at a destroyed texture.
        for (Texture2D* texture : textures)
        {
            VorlaEngine::Object::DestroyImmediate(texture);
        }
        textures.clear();
    }

    // Allocates the managed object and then runs its constructor as a separate step. The texture
    // is added to the list that TearDown destroys, so callers must not destroy it themselves.
    Texture2D* NewTexture(int32_t width, int32_t height)
    {
        auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
        Texture2D::Construct(texture, width, height);
        textures.push_back(texture);
        return texture;
    }

    // Advances the clock by one frame and runs the manager's frame.
    void Frame(double seconds)
    {
        // The clock has to move before UpdateTime reads it, and the manager runs last so that it
        // sees this frame's step and not the previous one.
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
        manager->Update();
    }

    // A named emitter of one particle per burst at the position, living until told otherwise.
    ParticleEmitter* Emitter(Vector2 at)
    {
        ParticleEmitter* emitter = manager->NewEmitter();
        emitter->aName = Managed::NewString("Test");
        emitter->Texture = MKIngame::texSparkPart01;
        emitter->ePosition = at;
        emitter->ParticlesPerEmission = 1;
        // With no limit the emitter keeps bursting. Tests that want a single particle set
        // MaxEmissions to 1 and turn this off.
        emitter->eNoLimit = true;
        emitter->pImpactType = ParticleImpactType::None;
        return emitter;
    }

    // Adds the block only to the level's object list. Tests call this for each block before
    // BuildQuadtree.
    LevelObject* Block(Rect r)
    {
        LevelObject* block = LevelObject::New();
        block->BoundingRect = r;
        block->Kind = LevelObjectKind::LevelSolidObject;
        block->CollisionRules = CollisionRules::Solid;
        block->IsSolidObject = true;
        level->ListAllObjects->Add(block);
        return block;
    }

    void BuildQuadtree() { MKIngame::Quadtree = Game::Quadtree::New(); }

    int32_t EmitterCount() const { return manager->ParticleEmitterList->Count(); }

    ParticleEmitter* EmitterAt(int32_t index) const { return (*manager->ParticleEmitterList)[index]; }

    // Does no check, so the emitter must hold at least one particle.
    Particle* First(ParticleEmitter* emitter) const { return (*emitter->ParticleList)[0]; }

    std::vector<Texture2D*> textures;
    // The same object as MKIngame::LevelCurrent after SetUp. Keeping it here lets a test clear the
    // static field and put the level back.
    Game::Level* level = nullptr;
    ParticleManager* manager = nullptr;
};
} // namespace ParticleTesting
