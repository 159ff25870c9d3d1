/*
 * Sets up a physics object that can be grabbed and flicked, and carries out its default reactions.
 * Awake caches the body and colliders and builds a ground strip whose PhysGround reports back
 * through IsGrounded and GroundDetector. Selection and flick calls go first to an override in the
 * object's managed class and otherwise fall back to the Base methods here. Those share Target2's
 * state: DragObject is the held object, and FlickVector and FlickPower shape the throw, which
 * needs the detector and body to be in place.
 */
#include "Game/Scene/Play/PhysObject2.h"

#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/HandicapZone.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Game/Scene/Play/PhysGround.h"
#include "Game/Scene/Play/PhysObjSelect.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/TrackPos.h"
#include "Game/Scene/Services/PlayState.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Collision2D.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>
#include <string_view>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

VorlaEngine::Rigidbody2D* PhysObject2::DummySquare = nullptr;
VorlaEngine::Rigidbody2D* PhysObject2::DummyCircle = nullptr;

namespace
{
const Managed::Method* BaseMethod(std::string_view name)
{
    // The name alone is not enough: SelectionStart is also registered with a PhysObject2
    // parameter, so only the virtual entry without parameters may match. A null result makes
    // RunOverride return false, and the Base method runs.
    for (const Managed::Method* method : Managed::ClassOf<PhysObject2>()->methods)
    {
        if (method->name == name && method->GetParamCount() == 0 && (method->flags & Managed::kMethodVirtual) != 0)
        {
            return method;
        }
    }
    return nullptr;
}

// True when the object's class overrides `base`; the override has then run.
bool RunOverride(PhysObject2* self, const Managed::Method* base)
{
    // The lookup uses the object's actual class. Getting base back means that nothing overrides
    // it, and the caller then runs the Base method directly.
    const Managed::Method* method = base != nullptr ? Managed::GetVirtualMethod(self->AsObject(), base) : nullptr;
    if (method == nullptr || method == base)
    {
        return false;
    }
    Managed::CallMethod(method, self, nullptr);
    return true;
}

bool Finite(Vector3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

void PhysObject2::Construct(PhysObject2* self)
{
    LevelObject2::Construct(self);
    self->IsGrabbable = true;
}

void PhysObject2::Awake()
{
    Rigidbody = GetComponent<VorlaEngine::Rigidbody2D>();
    transform = get_transform();
    Collider = GetComponent<VorlaEngine::Collider2D>();
    BoxCollider = GetComponent<VorlaEngine::BoxCollider2D>();
    CircleCollider = GetComponent<VorlaEngine::CircleCollider2D>();

    if (Object::op_Implicit(Collider))
    {
        const VorlaEngine::Bounds bounds = Collider->get_bounds();
        auto* strip = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(strip, Managed::InternString(SceneNames::kGroundStripName));
        strip->set_layer(kGroundStripLayer);
        VorlaEngine::Transform* stripTransform = strip->get_transform();
        // The parent and the box collider must be in place before PhysGround is added, since its
        // Awake looks up both.
        stripTransform->set_parent(transform);
        stripTransform->set_position(bounds.center());
        auto* box = strip->AddComponent<VorlaEngine::BoxCollider2D>();
        box->set_isTrigger(true);
        // At unit scale, a collider 20 wide and 30 high gets a strip 16 by 4, centred 2 + 15 = 17
        // below the middle, so its top edge meets the collider's bottom edge. Being 2 short on
        // each side, it does not touch a wall the object stands against.
        const Vector3 size = bounds.size();
        box->set_size(Vector2(size.x - 4.0f, 4.0f));
        box->set_offset(Vector2(0.0f, -2.0f - bounds.extents().y));
        // The strip's collider joins the object's own body: the 2D library makes no contacts between
        // a kinematic body and static colliders, so a strip on a kinematic body of its own would
        // never find the level's ground.
        strip->AddComponent<PhysGround>();
    }

    // A mark already present on the object or one of its children is kept, and no second one is
    // added.
    if (IsGrabbable && get_gameObject()->GetComponentInChildren<PhysObjSelect>() == nullptr)
    {
        get_gameObject()->AddComponent<PhysObjSelect>();
    }
    PosTracker = get_gameObject()->AddComponent<TrackPos>();
    CreateHandicapZone();
}

void PhysObject2::CreateHandicapZone()
{
    if (!Game::XNAGame::get_IsMobile() || !IsGrabbable)
    {
        return;
    }
    if (get_gameObject()->GetComponentInChildren<HandicapZone>() != nullptr)
    {
        return;
    }
    HandicapZone::Create(get_transform());
}

void PhysObject2::SelectionStart(PhysObject2* po2)
{
    Target2* target = Present(Target2::Instance);
    // The old object is released before the new one is stored. If po2 is already held, its default
    // end clears DragObject, so the other order would leave nothing held.
    if (Object::op_Implicit(target->DragObject))
    {
        target->DragObject->SelectionEnd();
    }
    target->DragObject = po2;
    SelectionStart();
}

void PhysObject2::SelectionStart()
{
    // Looked up on the first call and kept for all objects, as the base method is the same
    // whatever the object's class.
    static const Managed::Method* const base = BaseMethod("SelectionStart");
    if (!RunOverride(this, base))
    {
        BaseSelectionStart();
    }
}

void PhysObject2::SelectionEnd()
{
    static const Managed::Method* const base = BaseMethod("SelectionEnd");
    if (!RunOverride(this, base))
    {
        BaseSelectionEnd();
    }
}

void PhysObject2::Flick()
{
    static const Managed::Method* const base = BaseMethod("Flick");
    if (!RunOverride(this, base))
    {
        BaseFlick();
    }
}

void PhysObject2::FlickCancel()
{
    static const Managed::Method* const base = BaseMethod("FlickCancel");
    if (!RunOverride(this, base))
    {
        BaseFlickCancel();
    }
}

void PhysObject2::BaseSelectionStart()
{
    Present(Rigidbody)->set_velocity(Vector2(0.0f, 0.0f));
    PlayState::SetDragHeight(get_transform()->get_position().y);
}

void PhysObject2::BaseSelectionEnd()
{
    Target2* target = Present(Target2::Instance);
    // Only the held object clears the slot, so an end that arrives after another object was
    // grabbed does not drop that one.
    if (target->DragObject == this)
    {
        target->DragObject = nullptr;
    }
}

void PhysObject2::BaseFlick()
{
    Target2* t = Present(Target2::Instance);
    // A vector that is not finite (a degenerate finger offset) throws nothing: the body's pose would
    // turn NaN.
    if (t->FlickPower == 0.0f || !Finite(t->FlickVector) || !std::isfinite(t->FlickPower))
    {
        t->PopDown();
        return;
    }
    SoundManager::PlayExisting(t->AudioSource, 1.0f);
    if (Object::op_Implicit(t->Emitter))
    {
        VorlaEngine::Transform* emitter = t->Emitter->get_transform();
        PhysObject2* dragged = Object::op_Implicit(t->DragObject) ? t->DragObject : this;
        emitter->set_position(dragged->get_transform()->get_position());
        // Points the emitter's forward axis along the flick; the second argument only settles the
        // roll about that axis.
        emitter->set_rotation(VorlaEngine::Quaternion::LookRotation(t->FlickVector, -Vector3::forward()));
    }
    if (Object::op_Implicit(t->EmitterArc))
    {
        t->EmitterArc->Emit();
    }
    PhysGround* detector = Present(GroundDetector);
    // The strip is switched off first, so the ground being left cannot count as a contact while
    // the object lifts off.
    detector->RegisterFlick();
    const float lift = Present(detector->Collider)->get_bounds().size().y * 1.1f;
    const Vector3 position = get_transform()->get_position();
    VorlaEngine::Rigidbody2D* body = Present(Rigidbody);
    body->MovePosition(Vector2(position.x, position.y + lift));
    const Vector3 impulse = t->FlickVector * (kFlickImpulse * t->FlickPower);
    // Impulse mode divides by the body's mass, so a heavier object gains less speed from the same
    // flick.
    body->AddForce(Vector2(impulse.x, impulse.y), VorlaEngine::ForceMode2D::Impulse);
    // PopDown comes last, after FlickVector and FlickPower have been read; the refused flick above
    // calls it as well.
    t->PopDown();
}

void PhysObject2::OnCollisionEnter2D(VorlaEngine::Collision2D* collision)
{
    if (!FreezeWhenGrounded || collision == nullptr || collision->get_relativeVelocity().y >= 0.0f)
    {
        return;
    }
    Managed::ArrayOf<VorlaEngine::ContactPoint2D>* contacts = collision->get_contacts();
    for (int32_t i = 0; contacts != nullptr && i < contacts->Length(); ++i)
    {
        // A normal straight up means flat ground below; walls and slopes have other normals and
        // leave the velocity alone.
        if ((*contacts)[i].normal() == Vector2(0.0f, 1.0f))
        {
            Present(Rigidbody)->set_velocity(Vector2(0.0f, 0.0f));
        }
    }
}

float PhysObject2::Range(Managed::List<float>* list)
{
    // The list needs at least one item, as the first seeds both ends. The else is enough because a
    // new lowest value cannot also be the highest: 3, 1, 7 gives 7 - 1 = 6.
    Managed::List<float>& items = *list;
    float lowest = items[0];
    float highest = items[0];
    for (int32_t i = 1; i < items.Count(); ++i)
    {
        if (items[i] < lowest)
        {
            lowest = items[i];
        }
        else if (items[i] > highest)
        {
            highest = items[i];
        }
    }
    return highest - lowest;
}

float PhysObject2::Average(Managed::List<float>* list)
{
    Managed::List<float>& items = *list;
    float sum = 0.0f;
    for (int32_t i = 0; i < items.Count(); ++i)
    {
        sum += items[i];
    }
    // An empty list gives 0 / 0, which is NaN in float, so callers need at least one item.
    return sum / float(items.Count());
}

namespace
{
using P = PhysObject2;

// The virtual entries point at the Base methods, not at the dispatching ones. An override that
// calls its base then reaches the plain body; through the dispatcher it would find the override
// again and never end.
Managed::Class* const s_PhysObject2 =
    Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PhysObject2")
        .Parent<LevelObject2>()
        .Field<&P::Rigidbody>("Rigidbody")
        .Field<&P::Collider>("Collider")
        .Field<&P::BoxCollider>("BoxCollider")
        .Field<&P::CircleCollider>("CircleCollider")
        .Field<&P::transform>("transform")
        .Field<&P::IsGrabbable>("IsGrabbable")
        .Field<&P::IsGrounded>("IsGrounded")
        .Field<&P::GroundTime>("GroundTime")
        .Field<&P::FreezeWhenGrounded>("FreezeWhenGrounded")
        .Field<&P::GroundDetector>("GroundDetector")
        .Field<&P::PosTracker>("PosTracker")
        .StaticField<VorlaEngine::Rigidbody2D*>("DummySquare", &P::DummySquare)
        .StaticField<VorlaEngine::Rigidbody2D*>("DummyCircle", &P::DummyCircle)
        .Constructor<&P::Construct>()
        .VirtualMethod<&P::BaseSelectionStart>("SelectionStart")
        .VirtualMethod<&P::BaseSelectionEnd>("SelectionEnd")
        .VirtualMethod<&P::BaseFlick>("Flick")
        .VirtualMethod<&P::BaseFlickCancel>("FlickCancel")
        .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&P::CreateHandicapZone>("CreateHandicapZone")
        .Method<static_cast<void (P::*)(PhysObject2*)>(&P::SelectionStart)>("SelectionStart")
        .Method<&P::LateSelectionEnd>("LateSelectionEnd")
        .Method<&P::ScaleMaterial>("ScaleMaterial")
        .Method<&P::OnCollisionEnter2D>("OnCollisionEnter2D", Managed::kMethodPrivate)
        .Method<&P::Range>("Range")
        .Method<&P::Average>("Average")
        .Register();
} // namespace
} // namespace Game::Scene
