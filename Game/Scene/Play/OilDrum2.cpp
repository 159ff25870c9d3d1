/*
 * Runs an oil drum: its leak, the critters that land on its lid, and its end. Start finds the
 * lid's TopCollide, which holds a flag and the object that landed; Update takes that contact over,
 * passes critters to Land and then checks the health. Spent health, a burning critter and the
 * registered explosion handler all lead to Explode, which uses the component's enabled flag to run
 * once.
 */
#include "Game/Scene/Play/OilDrum2.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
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

// The base constructor comes first so that the values set here are the ones that stand.
void OilDrum2::Construct(OilDrum2* self)
{
    PhysObject2::Construct(self);
    self->IsGrabbable = true;
    // Intact until a record or a flame says otherwise.
    self->HP = 1.0f;
}

void OilDrum2::Start()
{
    TopCollider = GetComponentInChildren<TopCollide>();
}

void OilDrum2::Update()
{
    VorlaEngine::Rigidbody2D* body = Rigidbody;
    if (Object::op_Implicit(Emitter) && Object::op_Implicit(body))
    {
        const bool streaming = Emitter->get_isPlaying();
        const float gravity = body->get_gravityScale();
        // Landing stops the leak. In the air it starts above 20 units a second in any direction:
        // (0, -21) gives 441, over 400. Once started it goes on even if the drum slows down, until
        // it lands or its gravity scale is exactly 0.
        if (IsGrounded)
        {
            if (streaming)
            {
                Emitter->Stop();
            }
        }
        else if (!streaming && gravity > 0.0f && body->get_velocity().sqrMagnitude() > kLeakSpeedSquared)
        {
            Emitter->Play();
        }
        else if (gravity == 0.0f && streaming)
        {
            Emitter->Stop();
        }
    }
    if (Object::op_Implicit(TopCollider) && TopCollider->FoundCollidingObject)
    {
        // The contact is copied and cleared before use, so one landing is handled once; a flag
        // left set would bounce the same critter again in the next frame.
        PhysObject2* landed = TopCollider->CollidedObject;
        TopCollider->FoundCollidingObject = false;
        TopCollider->CollidedObject = nullptr;
        Critter2* critter = Object::op_Implicit(landed) ? landed->GetComponent<Critter2>() : nullptr;
        if (Object::op_Implicit(critter) && Land(critter))
        {
            // Land has already called Explode, so the health test below is not needed.
            return;
        }
    }
    if (HP <= 0.0f)
    {
        Explode();
    }
}

bool OilDrum2::Land(Critter2* critter)
{
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::InternString(SceneNames::kOilSplashSound), 1.0f);
    }
    if (Object::op_Implicit(SplashEmitter))
    {
        SplashEmitter->Play();
    }
    if (VorlaEngine::Rigidbody2D* body = critter->Rigidbody; Object::op_Implicit(body))
    {
        // Reflected off the lid, and never straight up: it slides off the way it faces.
        VorlaEngine::Vector2 velocity = body->get_velocity();
        // A critter falling at (0, -100) leaves at (64, 100) when it faces right and at (-64, 100)
        // when it faces left; one at (80, -100) keeps its 80.
        velocity.y = -velocity.y;
        if (std::fabs(velocity.x) < kSlideSpeed)
        {
            velocity.x = critter->get_transform()->get_right().x < 0.0f ? -kSlideSpeed : kSlideSpeed;
        }
        body->set_velocity(velocity);
    }
    if (critter->IsOnFire)
    {
        // A burning critter is destroyed outright, without going through its Kill.
        Object::Destroy(critter->get_gameObject());
        Explode();
        return true;
    }
    // Sound, splash and bounce above also happen for a dead critter; only a living one gets oiled.
    if (!critter->Dead)
    {
        if (Object::op_Implicit(critter->Renderer))
        {
            critter->Renderer->set_color(VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        }
        // One touch of fire now kills it.
        critter->HP = kOiledHealth;
        if (Object::op_Implicit(critter->OilEmission))
        {
            critter->OilEmission->Play();
        }
        critter->IsOiled = true;
    }
    return false;
}

void OilDrum2::Explode()
{
    // Once: a second blast in the same step finds the drum already going.
    if (!get_enabled())
    {
        return;
    }
    // Cleared before the blast is made, so a call that comes back through DrumExplosion returns at
    // the test above. A drum disabled for some other reason does not explode either.
    set_enabled(false);
    const VorlaEngine::Vector3 at =
        Object::op_Implicit(Collider) ? Collider->get_bounds().center() : get_transform()->get_position();
    Explosion2::Create(at, false, 1.0f);
    Object::Destroy(get_gameObject());
}

namespace
{
using D = OilDrum2;

// The object passed in is not read: the result is a fresh record of the drum's kind.
Game::LevelObject* DrumRecord(LevelObject2*)
{
    return Game::NewLevelObject(Managed::ClassOf<Game::Oildrum>());
}

// The cast is unchecked and holds because this handler is registered for the OilDrum2 class alone.
void DrumExplosion(LevelObject2* self)
{
    static_cast<OilDrum2*>(self)->Explode();
}

const bool s_Registered = []
{
    Managed::Class* klass = Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "OilDrum2")
                                .Parent<PhysObject2>()
                                .Constructor<&D::Construct>()
                                .Field<&D::Emitter>("Emitter")
                                .Field<&D::SplashEmitter>("SplashEmitter")
                                .Field<&D::TopCollider>("TopCollider")
                                .Method<&D::Start>("Start", Managed::kMethodPrivate)
                                .Method<&D::Update>("Update", Managed::kMethodPrivate)
                                .Method<&D::Land>("Land", Managed::kMethodPrivate)
                                .Register();
    // Filled in after the class is registered, since the operations are stored against its handle.
    LevelObject2::Operations operations;
    operations.GenerateType = &DrumRecord;
    operations.HandleExplosion = &DrumExplosion;
    LevelObject2::RegisterOperations(klass, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
