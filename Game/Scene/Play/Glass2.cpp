/*
 * Shakes a glass pane for a short while and swaps it for particles when it is blown up. Jitter
 * only fills timer; Update turns what is left of it into a random tilt each frame until it runs
 * out. Start must have stored the transform before Update can use it. Shatter and GlassRecord are
 * not methods of the class: they are reached through the operations registered for it at the end.
 */
#include "Game/Scene/Play/Glass2.h"

#include "Game/Scene/Play/HandicapZone.h"
#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Random;

void Glass2::Construct(Glass2* self)
{
    LevelObject2::Construct(self);
    self->JitterDegrees = 10.0f;
    self->JitterMultiplier = VorlaEngine::Vector3(1.0f, 1.0f, 1.0f);
    self->JitterTime = 1.0f;
}

void Glass2::Start()
{
    transform = get_transform();
    HandicapZone::Create(transform);
}

// The random factors stay within half a unit, so the tilt runs to half of the weight either way.
// With 10 degrees, a JitterTime of 1 and 0.5 seconds left, the weight is 5 and each axis gets at
// most 2.5 degrees.
void Glass2::Update()
{
    if (timer <= 0.0f)
    {
        return;
    }
    const float r1 = Random::Range(-0.5f, 0.5f);
    const float r2 = Random::Range(-0.5f, 0.5f);
    const float r3 = Random::Range(-0.5f, 0.5f);
    const float weight = JitterDegrees * (timer / JitterTime);
    transform->set_rotation(VorlaEngine::Quaternion::Euler(
        JitterMultiplier.x * r1 * weight, JitterMultiplier.y * r2 * weight, JitterMultiplier.z * r3 * weight));
    timer -= VorlaEngine::Time::get_deltaTime();
    // The frame that uses up the time also puts the pane upright; later frames return at the top
    // and would leave the last tilt standing.
    if (timer <= 0.0f)
    {
        timer = 0.0f;
        transform->set_rotation(VorlaEngine::Quaternion::identity());
    }
}

void Glass2::Jitter()
{
    // A tap during a wobble sets the time back to full and does not add to it.
    timer = JitterTime;
    if (Object::op_Implicit(AudioSource))
    {
        AudioSource->set_pitch(Random::Range(0.75f, 1.05f));
        AudioSource->Play();
    }
}

namespace
{
Game::LevelObject* GlassRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Game::Glass*>(Managed::NewObject(Managed::ClassOf<Game::Glass>()));
    Game::Glass::Construct(record);
    return record;
}

// The cast holds because this function is registered for the Glass2 class alone. The particles are
// fired first, while the pane still exists.
void Shatter(LevelObject2* self)
{
    auto* glass = static_cast<Glass2*>(self);
    if (Object::op_Implicit(glass->ParticleCreator))
    {
        glass->ParticleCreator->Fire();
    }
    Object::Destroy(glass->get_gameObject());
}

using G = Glass2;

Managed::Class* const s_Glass2 = Managed::ClassBuilder<G>(kGameImage, "Game.Scene", "Glass2")
                                     .Parent<LevelObject2>()
                                     .Constructor<&G::Construct>()
                                     .Field<&G::JitterDegrees>("JitterDegrees")
                                     .Field<&G::JitterMultiplier>("JitterMultiplier")
                                     .Field<&G::JitterTime>("JitterTime")
                                     .Field<&G::timer>("timer", Managed::kFieldPrivate)
                                     .Field<&G::transform>("transform", Managed::kFieldPrivate)
                                     .Field<&G::ParticleCreator>("ParticleCreator")
                                     .Method<&G::Start>("Start", Managed::kMethodPrivate)
                                     .Method<&G::Update>("Update", Managed::kMethodPrivate)
                                     .Method<&G::Jitter>("Jitter")
                                     .Register();

// Must stay below s_Glass2: statics of one source file are initialised in order, and above it the
// class pointer would still be null.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &GlassRecord;
    operations.HandleExplosion = &Shatter;
    LevelObject2::RegisterOperations(s_Glass2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
