/*
 * Builds and maintains an enlarged trigger box on a child object that stands in for its parent.
 * Create makes the child, links it to the parent's physics object or sprite and sizes the box;
 * Awake fills in a missing collider when the physics object is already known. From then on Update
 * switches the collider along with the physics object's IsGrabbable, and get_SpriteRenderer tells
 * callers which sprite the zone represents.
 */
#include "Game/Scene/Play/HandicapZone.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::BoxCollider2D;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// The trigger box of a zone around a physics object's own box, `space` larger each way.
BoxCollider2D* BoxAround(GameObject* zone, BoxCollider2D* box, float space)
{
    auto* trigger = zone->AddComponent<BoxCollider2D>();
    trigger->set_offset(box->get_offset());
    // The space is added to the whole width and height, so half of it lies on each side: a 40 x 40
    // box with a space of 96 becomes 136 x 136, reaching 48 further out all round.
    trigger->set_size(box->get_size() + Vector2(space, space));
    trigger->set_isTrigger(true);
    return trigger;
}
} // namespace

void HandicapZone::Construct(HandicapZone* self)
{
    // Awake sizes its box from this field, while Create uses the constant directly.
    self->HandicapSpace = kSpace;
}

HandicapZone* HandicapZone::Create(VorlaEngine::Transform* parent)
{
    if (!Object::op_Implicit(parent))
    {
        return nullptr;
    }
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::InternString(SceneNames::kHandicapZoneName));
    object->set_layer(kLayer);
    VorlaEngine::Transform* own = object->get_transform();
    // Placed on the parent before being attached to it, so that an offset measured from the parent
    // also fits the zone.
    own->set_position(parent->get_position());
    own->set_parent(parent);

    auto* zone = object->AddComponent<HandicapZone>();
    GameObject* owner = parent->get_gameObject();
    // The link is made only after AddComponent has returned, so the box is built below instead of
    // being left to Awake.
    zone->po2 = owner->GetComponent<PhysObject2>();
    auto* box = owner->GetComponent<BoxCollider2D>();
    if (Object::op_Implicit(zone->po2) && Object::op_Implicit(box))
    {
        zone->Collider = BoxAround(object, box, kSpace);
        return zone;
    }
    // A physics object of another shape is sized like any other object and keeps its po2.
    auto* trigger = object->AddComponent<BoxCollider2D>();
    trigger->set_offset(Vector2(0.0f, 0.0f));
    auto* collider = owner->GetComponent<VorlaEngine::Collider2D>();
    Vector2 size(0.0f, 0.0f);
    if (Object::op_Implicit(collider) && collider != trigger)
    {
        // World bounds are upright even for a turned collider, so the zone covers its full extent:
        // bounds of 30 x 10 give a zone of 126 x 106.
        const Vector3 bounds = collider->get_bounds().size();
        size = Vector2(bounds.x, bounds.y);
    }
    trigger->set_size(size + Vector2(kSpace, kSpace));
    trigger->set_isTrigger(true);
    // Renderer takes precedence in get_SpriteRenderer, so it is filled only when there is no
    // physics object to supply the sprite.
    if (!Object::op_Implicit(zone->po2))
    {
        zone->Renderer = owner->GetComponent<VorlaEngine::SpriteRenderer>();
    }
    zone->Collider = trigger;
    return zone;
}

void HandicapZone::Awake()
{
    GameObject* object = get_gameObject();
    if (object->get_layer() != kLayer)
    {
        object->set_layer(kLayer);
    }
    // A box is added only where the object has no collider yet, which keeps a zone from getting a
    // second one.
    if (!Object::op_Implicit(GetComponent<VorlaEngine::Collider2D>()) && Object::op_Implicit(po2) &&
        Object::op_Implicit(po2->BoxCollider))
    {
        Collider = BoxAround(object, po2->BoxCollider, HandicapSpace);
    }
    if (!Object::op_Implicit(Collider))
    {
        Collider = GetComponent<VorlaEngine::Collider2D>();
    }
}

void HandicapZone::Update()
{
    if (Object::op_Implicit(Collider) && Object::op_Implicit(po2))
    {
        // The collider is switched and not the component, so Update goes on running and can turn
        // the zone on again. A zone without a physics object keeps its collider as it is.
        Collider->set_enabled(po2->IsGrabbable);
    }
}

VorlaEngine::SpriteRenderer* HandicapZone::get_SpriteRenderer()
{
    if (Object::op_Implicit(Renderer))
    {
        return Renderer;
    }
    return Object::op_Implicit(po2) ? po2->Renderer : nullptr;
}

namespace
{
using H = HandicapZone;

Managed::Class* const s_HandicapZone = Managed::ClassBuilder<H>(kGameImage, "Game.Scene", "HandicapZone")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Constructor<&H::Construct>()
                                           .Field<&H::po2>("po2")
                                           .Field<&H::Renderer>("Renderer")
                                           .Field<&H::HandicapSpace>("HandicapSpace")
                                           .Field<&H::Collider>("Collider")
                                           .Method<&H::Create>("Create")
                                           .Method<&H::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&H::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&H::get_SpriteRenderer>("get_SpriteRenderer")
                                           .Register();
} // namespace
} // namespace Game::Scene
