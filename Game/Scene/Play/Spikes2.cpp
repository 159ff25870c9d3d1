/*
 * Polls the trigger above the spikes each frame and kills a critter that is moving down when its
 * turn comes. Start must have found the TopCollide on the same object, or Update does nothing. The
 * static initialisers at the end register the class and the function that creates its simulation
 * record.
 */
#include "Game/Scene/Play/Spikes2.h"

#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Physics2D.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void Spikes2::Start()
{
    TopCollider = GetComponent<TopCollide>();
}

void Spikes2::Update()
{
    if (!Object::op_Implicit(TopCollider) || !TopCollider->FoundCollidingObject)
    {
        return;
    }
    PhysObject2* po = TopCollider->GrabObject();
    // The trigger hands over a general physics object, so its managed class is checked before the
    // cast; other kinds become null and are ignored.
    auto* critter = Object::op_Implicit(po) &&
                            Managed::IsInstanceOf(reinterpret_cast<Managed::Object*>(po), Managed::ClassOf<Critter2>())
                        ? static_cast<Critter2*>(po)
                        : nullptr;
    // The velocity is the current one, and the comparison is strict: -3 kills, while 0 or an
    // upward speed spares the critter.
    if (critter != nullptr && Object::op_Implicit(critter->Rigidbody) && critter->Rigidbody->get_velocity().y < 0.0f)
    {
        critter->Kill(Game::DeathType::Impaled);
    }
}

namespace
{
using T = Spikes2;

Game::LevelObject* SpikesRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Game::Spikes*>(Managed::NewObject(Managed::ClassOf<Game::Spikes>()));
    Game::Spikes::Construct(record);
    return record;
}

Managed::Class* const s_Spikes2 = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "Spikes2")
                                      .Parent<LevelObject2>()
                                      .Field<&T::TopCollider>("TopCollider")
                                      .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                      .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                      .Register();

// Exists to run the registration at start-up. It must stay below s_Spikes2, because objects in one
// source file are initialised from top to bottom and the class pointer is needed here.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &SpikesRecord;
    LevelObject2::RegisterOperations(s_Spikes2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
