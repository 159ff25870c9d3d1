#include "Game/Scene/Play/TopCollide.h"

#include "Game/Scene/Play/PhysObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void TopCollide::Awake()
{
    if (!Object::op_Implicit(Collider))
    {
        Collider = GetComponent<VorlaEngine::BoxCollider2D>();
    }
    Parent = GetComponentInParent<PhysObject2>();
}

float TopCollide::ReferenceTop()
{
    if (Object::op_Implicit(Parent) && Object::op_Implicit(Parent->Rigidbody) && Object::op_Implicit(Parent->Collider))
    {
        return Parent->Collider->get_bounds().center().y +
               Parent->Rigidbody->get_velocity().y * VorlaEngine::Time::get_deltaTime() * -2.0f;
    }
    return Collider->get_bounds().center().y;
}

void TopCollide::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider) || !Object::op_Implicit(collider->GetComponent<VorlaEngine::Rigidbody2D>()))
    {
        return;
    }
    auto* po = collider->get_gameObject()->GetComponent<PhysObject2>();
    if (!Object::op_Implicit(po))
    {
        return;
    }
    if (!AboveOnly)
    {
        CollidedObject = po;
        FoundCollidingObject = true;
        return;
    }
    if (!Object::op_Implicit(po->Collider) || !Object::op_Implicit(po->Rigidbody) || !Object::op_Implicit(Collider))
    {
        return;
    }
    const VorlaEngine::Bounds bounds = po->Collider->get_bounds();
    const VorlaEngine::Vector2 velocity = po->Rigidbody->get_velocity();
    const float bottom =
        bounds.center().y + velocity.y * VorlaEngine::Time::get_deltaTime() * -2.0f - bounds.extents().y;
    if (bottom >= ReferenceTop() + Collider->get_bounds().extents().y)
    {
        CollidedObject = po;
        FoundCollidingObject = true;
        LastColliderVelocity = velocity;
    }
}

PhysObject2* TopCollide::GrabObject()
{
    if (!Object::op_Implicit(CollidedObject))
    {
        return nullptr;
    }
    PhysObject2* po = CollidedObject;
    CollidedObject = nullptr;
    FoundCollidingObject = false;
    return po;
}

bool TopCollide::Simulate(VorlaEngine::Bounds obj1, VorlaEngine::Vector3 obj1velocity)
{
    if (!AboveOnly)
    {
        // Only a moving owner's trigger is asked with AboveOnly off; without one there is nothing to touch.
        if (!Object::op_Implicit(Parent) || !Object::op_Implicit(Parent->Collider))
        {
            return false;
        }
        if (obj1.Intersects(Parent->Collider->get_bounds()))
        {
            return true;
        }
    }
    if (!Object::op_Implicit(Collider))
    {
        return false;
    }
    const float bottom =
        obj1.center().y + obj1velocity.y * VorlaEngine::Time::get_deltaTime() * -2.0f - obj1.extents().y;
    return bottom >= ReferenceTop() + Collider->get_bounds().extents().y;
}

void PredictionObstacle::Construct(PredictionObstacle* self)
{
    self->ManualBounce = -1.0f;
    self->Bounce = 1.0f;
}

void PredictionObstacle::Awake()
{
    if (!Object::op_Implicit(Collider))
    {
        Collider = GetComponent<VorlaEngine::Collider2D>();
    }
    CircleCollider = GetComponent<VorlaEngine::CircleCollider2D>();
    if (Object::op_Implicit(Collider))
    {
        VorlaEngine::PhysicsMaterial2D* material = Collider->get_sharedMaterial();
        if (Object::op_Implicit(material))
        {
            Bounce = material->get_bounciness();
            Friction = material->get_friction();
        }
    }
    if (ManualBounce >= 0.0f)
    {
        Bounce = ManualBounce;
    }
    if (Type == PredictionType::Dynamic && !Object::op_Implicit(Rigidbody))
    {
        Rigidbody = GetComponent<VorlaEngine::Rigidbody2D>();
    }
    if (!Object::op_Implicit(TopCollider))
    {
        TopCollider = GetComponent<TopCollide>();
    }
}

namespace
{
using T = TopCollide;
using P = PredictionObstacle;

PredictionType s_Types[] = {PredictionType::Static, PredictionType::Dynamic, PredictionType::StaticTrigger};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_PredictionType =
    Managed::ClassBuilder<PredictionType>(kGameImage, "Game.Scene", "PredictionType")
        .StaticField<PredictionType>("Static", &s_Types[0], kMember)
        .StaticField<PredictionType>("Dynamic", &s_Types[1], kMember)
        .StaticField<PredictionType>("StaticTrigger", &s_Types[2], kMember)
        .Register();

Managed::Class* const s_TopCollide = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TopCollide")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&T::AboveOnly>("AboveOnly")
                                         .Field<&T::FoundCollidingObject>("FoundCollidingObject")
                                         .Field<&T::CollidedObject>("CollidedObject")
                                         .Field<&T::Collider>("Collider")
                                         .Field<&T::Parent>("Parent")
                                         .Field<&T::LastColliderVelocity>("LastColliderVelocity")
                                         .Method<&T::Awake>("Awake", Managed::kMethodPrivate)
                                         .Method<&T::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                         .Method<&T::GrabObject>("GrabObject")
                                         .Method<&T::Simulate>("Simulate")
                                         .Register();

Managed::Class* const s_PredictionObstacle = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PredictionObstacle")
                                                 .Parent<VorlaEngine::MonoBehaviour>()
                                                 .Field<&P::Type>("Type")
                                                 .Field<&P::Collider>("Collider")
                                                 .Field<&P::Rigidbody>("Rigidbody")
                                                 .Field<&P::CircleCollider>("CircleCollider")
                                                 .Field<&P::ManualBounce>("ManualBounce")
                                                 .Field<&P::Bounce>("Bounce")
                                                 .Field<&P::Friction>("Friction")
                                                 .Field<&P::Instakill>("Instakill")
                                                 .Field<&P::TopCollider>("TopCollider")
                                                 .Constructor<&P::Construct>()
                                                 .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                                 .Register();
} // namespace
} // namespace Game::Scene
