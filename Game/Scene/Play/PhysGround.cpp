/*
 * Decides whether a physics object stands on something. Trigger callbacks add and remove colliders
 * in CollidingWith, and FixedUpdate turns that list into the parent's IsGrounded and GroundTime,
 * with confirmTimer holding back the change to grounded. A flick empties the list and disables the
 * strip's collider, so the next physics step finds no contacts and lifts the grounded mark. Each
 * change to the list is followed by UpdateCollidingWidth, which mirrors it in Colliding as an
 * array of game objects.
 */
#include "Game/Scene/Play/PhysGround.h"

#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

namespace Game::Scene
{
using VorlaEngine::Collider2D;
using VorlaEngine::GameObject;
using VorlaEngine::Object;

namespace
{
// Drop tops are told apart by their game object's name and count neither as a contact nor as a
// lost one.
bool NamedDropTop(Collider2D* c, Managed::String* dropTop)
{
    return Managed::StringEquals(c->get_gameObject()->get_name(), dropTop);
}

int32_t IndexOf(Managed::List<Collider2D*>* list, Collider2D* c)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i] == c)
        {
            return i;
        }
    }
    return -1;
}
} // namespace

void PhysGround::Construct(PhysGround* self)
{
    self->CollidingWith = Managed::NewList<Collider2D*>();
    self->TrackColliders = true;
    self->ConfirmGroundingTime = 0.15f;
    self->strDropTop = Managed::InternString(SceneNames::kDropTopName);
}

void PhysGround::Awake()
{
    Collider = GetComponent<VorlaEngine::BoxCollider2D>();
    // The search goes up from the strip, so the strip must already be a child of its object when
    // this runs. Storing itself in GroundDetector is what lets the object's flick reach
    // RegisterFlick.
    Parent = get_gameObject()->GetComponentInParent<PhysObject2>();
    if (Object::op_Implicit(Parent))
    {
        Parent->GroundDetector = this;
    }
}

void PhysGround::OnTriggerEnter2D(Collider2D* c)
{
    Contact(c);
}

void PhysGround::OnTriggerStay2D(Collider2D* c)
{
    Contact(c);
}

void PhysGround::Contact(Collider2D* c)
{
    if (!Object::op_Implicit(c) || NamedDropTop(c, strDropTop) || !Object::op_Implicit(Parent))
    {
        return;
    }
    // The object's own colliders are never its ground.
    if (c->get_gameObject() == Parent->get_gameObject())
    {
        return;
    }
    VorlaEngine::Rigidbody2D* body = Parent->Rigidbody;
    if (!Object::op_Implicit(body))
    {
        return;
    }
    const VorlaEngine::Vector2 velocity = body->get_velocity();
    // A flicked object does not ground on what it leaves.
    if (velocity.y > PhysObject2::kRisingSpeed)
    {
        return;
    }
    // Falling stops at the first touch, before ConfirmGroundingTime has passed, and sideways speed
    // is cleared with it.
    if (Parent->FreezeWhenGrounded && velocity.y < 0.0f)
    {
        body->set_velocity(VorlaEngine::Vector2(0.0f, 0.0f));
    }
    // Enter and stay both come here, so a collider is added only if it is missing. One entry per
    // collider lets LoseContact drop it with a single removal; a duplicate would keep the object
    // grounded after the contact ended.
    if (IndexOf(CollidingWith, c) < 0)
    {
        CollidingWith->Add(c);
    }
    UpdateCollidingWidth();
}

void PhysGround::OnTriggerExit2D(Collider2D* c)
{
    // With the strip's collider off, exits are ignored: RegisterFlick has already emptied the
    // list. A destroyed collider cannot be asked for its name and is left to the sweep in
    // FixedUpdate.
    if (!Object::op_Implicit(Collider) || !Collider->get_enabled() || !Object::op_Implicit(c) ||
        !Object::op_Implicit(c->get_gameObject()))
    {
        return;
    }
    if (NamedDropTop(c, strDropTop))
    {
        return;
    }
    LoseContact(c);
}

void PhysGround::LoseContact(Collider2D* c)
{
    const int32_t index = IndexOf(CollidingWith, c);
    if (index >= 0)
    {
        CollidingWith->RemoveAt(index);
    }
    UpdateCollidingWidth();
}

void PhysGround::FixedUpdate()
{
    if (!Object::op_Implicit(Parent))
    {
        return;
    }
    GameObject* strip = get_gameObject();
    if (Parent->get_gameObject()->get_layer() == PhysObject2::kElevatorLayer &&
        strip->get_layer() != PhysObject2::kElevatorLayer)
    {
        strip->set_layer(PhysObject2::kElevatorLayer);
    }
    const float step = VorlaEngine::Time::get_fixedDeltaTime();
    // Uses the mark from the previous step, so the step that confirms grounding still leaves
    // GroundTime at 0 and counting begins with the next.
    Parent->GroundTime = Parent->IsGrounded ? Parent->GroundTime + step : 0.0f;

    if (Parent->IsGrounded && CollidingWith->Count() > 0)
    {
        // Runs backwards because entries are removed on the way: removing index 2 shifts only
        // entries already visited.
        for (int32_t i = CollidingWith->Count() - 1; i >= 0; --i)
        {
            Collider2D* c = (*CollidingWith)[i];
            // A destroyed collider converts to false although its pointer is still in the list. A
            // disabled or inactive one still exists and goes through the exit handler.
            if (!Object::op_Implicit(c))
            {
                CollidingWith->RemoveAt(i);
                UpdateCollidingWidth();
            }
            else if (!c->get_enabled() || !c->get_gameObject()->get_activeInHierarchy())
            {
                OnTriggerExit2D(c);
            }
        }
    }
    if (CollidingWith->Count() > 0 && !Parent->IsGrounded)
    {
        confirmTimer += step;
        // With a step of 0.02 and the default 0.15, the timer reads about 0.14 after seven steps
        // and passes the limit on the eighth. Losing contact before that does not clear it; that
        // happens only when a grounded object loses its last contact.
        if (confirmTimer >= ConfirmGroundingTime)
        {
            Parent->IsGrounded = true;
        }
        return;
    }
    if (CollidingWith->Count() == 0 && Parent->IsGrounded)
    {
        Parent->IsGrounded = false;
        confirmTimer = 0.0f;
    }
}

void PhysGround::RegisterFlick()
{
    // IsGrounded is not touched here; FixedUpdate clears it once it finds the list empty.
    Present(Collider)->set_enabled(false);
    CollidingWith->Clear();
    UpdateCollidingWidth();
    if (get_gameObject()->get_activeInHierarchy())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(registerFlick().ToObject()));
    }
}

Managed::Coroutine PhysGround::registerFlick()
{
    co_yield VorlaEngine::WaitForSeconds::New(ConfirmGroundingTime);
    if (Object::op_Implicit(Collider))
    {
        Collider->set_enabled(true);
    }
}

void PhysGround::UpdateCollidingWidth()
{
    if (!TrackColliders)
    {
        return;
    }
    // Every stay callback lands here: while the array already holds the live colliders' objects, in
    // order, with as many slots as the list, it stands and nothing is allocated.
    const int32_t count = CollidingWith->Count();
    if (Colliding != nullptr && Colliding->Length() == count)
    {
        int32_t next = 0;
        bool same = true;
        for (int32_t i = 0; same && i < count; ++i)
        {
            Collider2D* c = (*CollidingWith)[i];
            if (Object::op_Implicit(c))
            {
                same = (*Colliding)[next++] == c->get_gameObject();
            }
        }
        for (int32_t i = next; same && i < count; ++i)
        {
            same = (*Colliding)[i] == nullptr;
        }
        if (same)
        {
            return;
        }
    }
    // Live objects are packed to the front and unused slots stay null: a list of A, a destroyed
    // collider and C gives A, C, null. A new array replaces the old one, so code still holding the
    // old one sees it unchanged.
    auto* colliding = reinterpret_cast<Managed::ArrayOf<GameObject*>*>(
        Managed::NewArray(Managed::ClassOf<GameObject>(), CollidingWith->Count()));
    int32_t next = 0;
    for (int32_t i = 0; i < CollidingWith->Count(); ++i)
    {
        Collider2D* c = (*CollidingWith)[i];
        if (Object::op_Implicit(c))
        {
            (*colliding)[next++] = c->get_gameObject();
        }
    }
    Colliding = colliding;
}

namespace
{
using G = PhysGround;

Managed::Class* const s_PhysGround = Managed::ClassBuilder<G>(kGameImage, "Game.Scene", "PhysGround")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&G::Collider>("Collider")
                                         .Field<&G::Parent>("Parent")
                                         .Field<&G::CollidingWith>("CollidingWith")
                                         .Field<&G::TrackColliders>("TrackColliders")
                                         .Field<&G::Colliding>("Colliding")
                                         .Field<&G::ConfirmGroundingTime>("ConfirmGroundingTime")
                                         .Field<&G::confirmTimer>("confirmTimer", Managed::kFieldPrivate)
                                         .Field<&G::strDropTop>("strDropTop")
                                         .Constructor<&G::Construct>()
                                         .Method<&G::Awake>("Awake", Managed::kMethodPrivate)
                                         .Method<&G::FixedUpdate>("FixedUpdate", Managed::kMethodPrivate)
                                         .Method<&G::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                         .Method<&G::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
                                         .Method<&G::OnTriggerExit2D>("OnTriggerExit2D", Managed::kMethodPrivate)
                                         .Method<&G::RegisterFlick>("RegisterFlick")
                                         .Method<&G::UpdateCollidingWidth>("UpdateCollidingWidth")
                                         .Register();
} // namespace
} // namespace Game::Scene
