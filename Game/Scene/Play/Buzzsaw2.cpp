/*
 * Kills critters that touch the blade and shows and sounds the hit. Start fetches the animator
 * that OnTriggerEnter2D later uses, while animator and sound are both optional, so a blade without
 * them still kills. PrepSaw and SawRecord are not called here but handed to LevelObject2 as this
 * class's operations, which is how the shared level object code reaches the blade's own origin and
 * record type.
 */
#include "Game/Scene/Play/Buzzsaw2.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void Buzzsaw2::Construct(Buzzsaw2* self)
{
    LevelObject2::Construct(self);
    self->strBloody = Managed::NewString(SceneNames::kBloodyState);
}

void Buzzsaw2::Start()
{
    Animator = GetComponent<VorlaEngine::Animator>();
    // A random angle from 0 to 360 degrees about z, so that several blades in a level do not all
    // stand alike.
    get_transform()->set_rotation(
        VorlaEngine::Quaternion::Euler(0.0f, 0.0f, VorlaEngine::Random::get_value() * 360.0f));
}

void Buzzsaw2::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    // The enabled test makes a switched-off blade harmless even if a trigger message still reaches
    // it. Nothing is chopped before a level is current.
    if (LevelLoader::LevelCurrent == nullptr || !get_enabled() || !Object::op_Implicit(collider) ||
        collider->get_gameObject()->get_layer() != kCritterLayer)
    {
        return;
    }
    // Looks only on the collider's own object, not on its parents or children. The field is
    // overwritten on each touch that gets this far, with null when the object has no Critter2.
    testCrit = collider->get_gameObject()->GetComponent<Critter2>();
    if (!Object::op_Implicit(testCrit))
    {
        return;
    }
    if (Object::op_Implicit(Animator))
    {
        Animator->Play(strBloody);
    }
    testCrit->Kill(Game::DeathType::Chopped);
    if (Object::op_Implicit(AudioSource))
    {
        AudioSource->Play();
    }
}

namespace
{
using B = Buzzsaw2;

// Places the origin at the centre of the scaled art before the common preparation runs: a Scale of
// 0.5 turns 64 into 32.
void PrepSaw(LevelObject2* self)
{
    self->origin = VorlaEngine::Vector2(B::kOriginUnits, B::kOriginUnits) * self->Scale;
    self->PrepBase();
}

// The blade has no settings of its own to copy, so the source object is not read and the record
// type alone identifies it.
Game::LevelObject* SawRecord(LevelObject2*)
{
    return Game::NewLevelObject(Managed::ClassOf<Game::Buzzsaw>());
}

Managed::Class* const s_Buzzsaw2 = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "Buzzsaw2")
                                       .Parent<LevelObject2>()
                                       .Field<&B::Animator>("Animator")
                                       .Field<&B::testCrit>("testCrit", Managed::kFieldPrivate)
                                       .Field<&B::strBloody>("strBloody", Managed::kFieldPrivate)
                                       .Method<&B::Start>("Start", Managed::kMethodPrivate)
                                       .Method<&B::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                       .Constructor<&B::Construct>()
                                       .Register();

// Depends on s_Buzzsaw2 above being initialised first, so the two must keep this order.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &SawRecord;
    operations.Prep = &PrepSaw;
    LevelObject2::RegisterOperations(s_Buzzsaw2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
