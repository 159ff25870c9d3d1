/*
 * Handles two kinds of trigger contact: a pick-up taken by a live critter or flicked ammunition,
 * and a block that turns walking critters round. Both handlers find the component through the
 * collider's parents, then insist that the touching collider is that object's own body. Powerup2
 * latches Taken so that it fires once, while StopBlock2 keeps no state and judges the critter
 * afresh on enter and on stay.
 */
#include "Game/Scene/Play/Powerup2.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Ammo2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/LevelRecordKind.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;

void Powerup2::Start()
{
    // The sparkle is optional. One that is present is silenced until the pick-up is taken.
    Sparkle = GetComponentInChildren<VorlaEngine::ParticleSystem>();
    if (Object::op_Implicit(Sparkle))
    {
        Sparkle->Stop();
    }
}

void Powerup2::OnTriggerEnter2D(VorlaEngine::Collider2D* other)
{
    if (Taken || !Object::op_Implicit(other))
    {
        return;
    }
    Critter2* critter = other->GetComponentInParent<Critter2>();
    Ammo2* ammo = other->GetComponentInParent<Ammo2>();
    // Bodies only: a critter's wider touch zone is a collider of its own.
    const bool takes =
        (Object::op_Implicit(critter) && !critter->Dead && Object::op_Equality(other, critter->Collider)) ||
        (Object::op_Implicit(ammo) && ammo->Flicked && Object::op_Equality(other, ammo->Collider));
    if (!takes)
    {
        return;
    }
    // Set before Vanish, so a further contact returns at the top instead of taking the pick-up
    // twice.
    Taken = true;
    Vanish(Sparkle, SceneNames::kClickSound);
}

void StopBlock2::Start()
{
    // Its picture is the editor's alone.
    if (LevelLoader::CheckState(this) == ObjectState::Ingame)
    {
        if (auto* renderer = get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>())
        {
            renderer->set_enabled(false);
        }
    }
}

void StopBlock2::OnTriggerEnter2D(VorlaEngine::Collider2D* other)
{
    if (!Object::op_Implicit(other))
    {
        return;
    }
    Critter2* critter = other->GetComponentInParent<Critter2>();
    if (!Object::op_Implicit(critter) || critter->Dead || !Object::op_Implicit(critter->Rigidbody) ||
        !Object::op_Equality(other, critter->Collider))
    {
        return;
    }
    const VorlaEngine::Vector2 velocity = critter->Rigidbody->get_velocity();
    // Walking means grounded and at most 1 faster than Speed: with Speed 30, a critter at 31 is
    // still turned and one at 32 passes.
    if (!critter->IsGrounded || std::fabs(velocity.x) > critter->Speed + 1.0f)
    {
        return;
    }
    // Positive when the block lies to the right. Block at 100 and critter at 90 give 10, so
    // velocity 5 turns it and -5 does not; otherwise the stay handler could turn a critter that is
    // already leaving.
    const float towards = get_transform()->get_position().x - critter->Collider->get_bounds().center().x;
    if ((towards > 0.0f && velocity.x > 0.0f) || (towards < 0.0f && velocity.x < 0.0f))
    {
        critter->TurnAround();
    }
}

void StopBlock2::OnTriggerStay2D(VorlaEngine::Collider2D* other)
{
    // A critter that drops into the zone fails the grounded test on entry; testing again while it
    // stays catches it once it walks.
    OnTriggerEnter2D(other);
}

namespace
{
using P = Powerup2;
using S = StopBlock2;

Managed::Class* const s_Powerup2 = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "Powerup2")
                                       .Parent<LevelObject2>()
                                       .Field<&P::Taken>("Taken")
                                       .Field<&P::Sparkle>("Sparkle", Managed::kFieldPrivate)
                                       .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                       .Method<&P::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                       .Register();

Managed::Class* const s_StopBlock2 = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "StopBlock2")
                                         .Parent<LevelObject2>()
                                         .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&S::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                         .Method<&S::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
                                         .Register();

// Initialisers in one source file run in order of definition, so this must stay below both
// registrations; above them it would read null class pointers.
const bool s_Operations = []
{
    RegisterRecordKind<Game::Powerup>(s_Powerup2);
    RegisterRecordKind<Game::StopBlock>(s_StopBlock2);
    return true;
}();
} // namespace
} // namespace Game::Scene
