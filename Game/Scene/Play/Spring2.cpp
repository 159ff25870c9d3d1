/*
 * Bounces the object its trigger caught by rewriting that object's velocity, then plays the
 * animation and the sound. Update takes one object a frame from TopCollide and lets
 * HasAlreadyBounced compare its present vertical direction with the recorded one, so an object
 * that has already turned is left alone. A fast-rising spring also passes on part of its own
 * speed.
 */
#include "Game/Scene/Play/Spring2.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Physics2D.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;

void Spring2::Construct(Spring2* self)
{
    // Construct is a plain static function, so the base part is not set up unless it is called
    // here.
    PhysObject2::Construct(self);
}

void Spring2::Start()
{
    Animator = GetComponent<VorlaEngine::Animator>();
    TopCollider = GetComponentInChildren<TopCollide>();
}

bool Spring2::HasAlreadyBounced(PhysObject2* po)
{
    // Missing parts are reported as already bounced, which makes Update stop; that is why Update
    // can use the object's Rigidbody without testing it again.
    if (!Object::op_Implicit(po) || !Object::op_Implicit(po->Rigidbody) || !Object::op_Implicit(TopCollider))
    {
        return true;
    }
    // Only direction matters: recorded at -8 and still falling at -6 gives equal signs and a
    // bounce, while +6 now means that it has turned.
    return VorlaEngine::Mathf::Sign(po->Rigidbody->get_velocity().y) !=
           VorlaEngine::Mathf::Sign(TopCollider->LastColliderVelocity.y);
}

void Spring2::Update()
{
    if (!Object::op_Implicit(TopCollider))
    {
        return;
    }
    poCheckCollider = TopCollider->GrabObject();
    if (poCheckCollider == nullptr || HasAlreadyBounced(poCheckCollider))
    {
        return;
    }
    Vector2 v = poCheckCollider->Rigidbody->get_velocity();
    if (v.y < 0.0f)
    {
        // The factor applies to both axes, so sideways speed grows too: (2, -10) becomes (2.1,
        // 10.5).
        v = Vector2(v.x, -v.y) * 1.05f;
    }
    if (Object::op_Implicit(Rigidbody))
    {
        const Vector2 own = Rigidbody->get_velocity();
        // Only a spring rising faster than 10 pushes. At 20 it adds 10 to the object's upward
        // speed, and its own velocity becomes (0, -10), which also drops its sideways motion.
        if (own.y > 10.0f)
        {
            v.y += 0.5f * own.y;
            Rigidbody->set_velocity(Vector2(0.0f, -0.5f * own.y));
        }
    }
    poCheckCollider->Rigidbody->set_velocity(v);
    // The bounce is already applied, so a spring without an animator or a sound source still
    // works.
    if (Object::op_Implicit(Animator))
    {
        Animator->StopPlayback();
        Animator->Play(Managed::NewString(SceneNames::kSpringBounceState));
    }
    if (Object::op_Implicit(AudioSource))
    {
        AudioSource->Play();
    }
}

namespace
{
using T = Spring2;

Game::LevelObject* SpringRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Game::Spring*>(Managed::NewObject(Managed::ClassOf<Game::Spring>()));
    Game::Spring::Construct(record);
    return record;
}

Managed::Class* const s_Spring2 = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "Spring2")
                                      .Parent<PhysObject2>()
                                      .Field<&T::Animator>("Animator")
                                      .Field<&T::TopCollider>("TopCollider")
                                      .Field<&T::poCheckCollider>("poCheckCollider")
                                      .Constructor<&T::Construct>()
                                      .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                      .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                      .Method<&T::HasAlreadyBounced>("HasAlreadyBounced")
                                      .Register();

// Runs after s_Spring2 is initialised, since it stands below it in the same file; the registration
// needs that class pointer.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &SpringRecord;
    LevelObject2::RegisterOperations(s_Spring2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
