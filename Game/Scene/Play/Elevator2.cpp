/*
 * Drives an elevator whose two doors slide apart or together and which takes in critters that
 * touch its trigger. Start works out the open door places and subscribes OpenClose to the
 * activator signal. OpenClose then only changes the Enabled state, and Update moves the doors a
 * little each frame toward the places that state selects. The trigger callbacks read the same
 * state before passing a collider to CheckCapture, which marks the critter, redraws it inside the
 * cabin and reports it to the rules. Start has to run before Update, because it caches the
 * transform and door targets used there. The static objects at the end register the class and its
 * editor operations.
 */
#include "Game/Scene/Play/Elevator2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector4.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

namespace
{
const Vector3 kRight(1.0f, 0.0f, 0.0f);

// Finds OpenClose among the registered methods by name and binds it to this elevator. Each call
// builds a new delegate, so Subscribe and Unsubscribe receive different objects with the same
// target and method, and removal cannot depend on pointer identity.
Game::IOResult* OpenCloseHandler(Elevator2* self)
{
    for (const Managed::Method* method : Managed::ClassOf<Elevator2>()->methods)
    {
        // This text must stay equal to the name given to the class builder below; if they differ,
        // the loop finds nothing and the handler is null.
        if (method->name == "OpenClose")
        {
            return reinterpret_cast<Game::IOResult*>(
                Managed::NewDelegate(Managed::ClassOf<Game::IOResult>(), self->AsObject(), method));
        }
    }
    return nullptr;
}

Managed::String* ActivatorKey()
{
    return Managed::NewString(SceneNames::kActivatorSignal);
}

// A door draws on the layer its captured critters move to, ordered above them, so that closing it
// covers them.
void SetDoorOrder(VorlaEngine::GameObject* object, Managed::String* layer, int32_t order)
{
    if (!Object::op_Implicit(object))
    {
        return;
    }
    if (auto* renderer = object->GetComponent<VorlaEngine::SpriteRenderer>())
    {
        renderer->set_sortingLayerName(layer);
        renderer->set_sortingOrder(order);
    }
}

void Place(VorlaEngine::GameObject* object, const Vector3& at)
{
    if (Object::op_Implicit(object))
    {
        object->get_transform()->set_position(at);
    }
}

// MoveTowards stops on the goal instead of passing it, which is what lets get_AreDoorsClosed
// compare positions directly. A missing door is skipped.
void Slide(VorlaEngine::GameObject* door, const Vector3& goal, float step)
{
    if (Object::op_Implicit(door))
    {
        VorlaEngine::Transform* t = door->get_transform();
        t->set_position(Vector3::MoveTowards(t->get_position(), goal, step));
    }
}

// The base for door and critter orders; an elevator without a renderer counts as order 0.
int32_t CabinOrder(Elevator2* self)
{
    return Object::op_Implicit(self->Renderer) ? self->Renderer->get_sortingOrder() : 0;
}

// Gives the marker's place in screen pixels, or the zero point when the marker is missing, so the
// caller still gets a value to publish.
Vector3 ScreenPoint(VorlaEngine::Camera* camera, VorlaEngine::GameObject* marker)
{
    return Object::op_Implicit(marker) ? camera->WorldToScreenPoint(marker->get_transform()->get_position())
                                       : Vector3(0.0f, 0.0f, 0.0f);
}

// Where the closed doors meet: the middle of the doorway, the capture trigger's centre. The cabin's
// picture hangs from its top-left corner, so its place is not the doorway's.
Vector3 Doorway(Elevator2* self, VorlaEngine::Transform* transform)
{
    Vector3 at = transform->get_position();
    if (Object::op_Implicit(self->IngameCollider))
    {
        // The offset is added without the transform's scale or rotation, so the result is the
        // trigger's centre for an unscaled, unrotated cabin. With the cabin at (100, 200) and an
        // offset of (32, -32), the doorway is at (132, 168); z stays the cabin's.
        const VorlaEngine::Vector2 offset = self->IngameCollider->get_offset();
        at.x += offset.x;
        at.y += offset.y;
    }
    return at;
}

Game::LevelObject* ElevatorRecord(LevelObject2*)
{
    // The record is allocated first and constructed in a second step, then handed out through its
    // base type. The level object passed in contributes nothing to it.
    auto* record = reinterpret_cast<Game::Elevator*>(Managed::NewObject(Managed::ClassOf<Game::Elevator>()));
    Game::Elevator::Construct(record);
    return record;
}

// Puts the doors straight at their end places, with no sliding. It fetches the transform and
// computes the places itself instead of using the values Start caches, so it works on an elevator
// that has not started. With the doorway's middle at x 132, open doors stand at 84 and 180, and
// closed ones both at 132.
void ToggleElevatorInEditor(LevelObject2* object)
{
    // The cast is unchecked; it holds because this function is registered for the Elevator2 class
    // alone.
    auto* self = static_cast<Elevator2*>(object);
    self->transform = self->get_transform();
    const Vector3 at = Doorway(self, self->transform);
    Place(self->DoorL, self->Enabled ? at - kRight * Elevator2::kDoorTravel : at);
    Place(self->DoorR, self->Enabled ? at + kRight * Elevator2::kDoorTravel : at);
    if (Object::op_Implicit(self->Renderer))
    {
        self->Renderer->set_sortingOrder(0);
    }
}
} // namespace

void Elevator2::Construct(Elevator2* self)
{
    LevelObject2::Construct(self);
    // A place far from the level, so that the first Update sees the cabin as moved and publishes
    // the shader values.
    self->vecLastPos = Vector3(-9999.0f, -9999.0f, 0.0f);
    self->strSortingLayerName = Managed::NewString(SceneNames::kElevatorSortingLayer);
}

void Elevator2::Start()
{
    transform = get_transform();
    // Read before the renderer's order is set to 0 at the end of this method, so the doors build
    // on the order the cabin came with. CheckCapture reads the order again at each capture.
    const int32_t order = CabinOrder(this);
    SetDoorOrder(DoorL, strSortingLayerName, order + kDoorLOrder);
    SetDoorOrder(DoorR, strSortingLayerName, order + kDoorROrder);
    const Vector3 at = Doorway(this, transform);
    // The open places are fixed once here, in world coordinates, while Update works out the closed
    // place afresh each frame. Code that moves the cabin with its doors open must set these two
    // again.
    vecDoorL = at - kRight * kDoorTravel;
    vecDoorR = at + kRight * kDoorTravel;
    InputOutput::Subscribe(ActivatorKey(), OpenCloseHandler(this));
    // The editor's collider gives way to the doorway trigger, from which Doorway, KeepInside and
    // the captures all work.
    if (Object::op_Implicit(LevelEditorCollider))
    {
        LevelEditorCollider->set_enabled(false);
    }
    if (Object::op_Implicit(IngameCollider))
    {
        IngameCollider->set_enabled(true);
    }
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_sortingOrder(0);
    }
}

void Elevator2::Update()
{
    const Vector3 at = transform->get_position();
    // The test looks at the cabin's position alone, so a standing elevator leaves the shader
    // globals as they are.
    if (at != vecLastPos)
    {
        VorlaEngine::Shader::SetGlobalFloat(Managed::NewString(SceneNames::kElevatorScreenWidthGlobal),
                                            float(VorlaEngine::Screen::get_width()));
        VorlaEngine::Shader::SetGlobalFloat(Managed::NewString(SceneNames::kElevatorScreenHeightGlobal),
                                            float(VorlaEngine::Screen::get_height()));
        CamMobile* mobile = CamMobile::Instance;
        if (Object::op_Implicit(mobile) && Object::op_Implicit(mobile->Camera))
        {
            const Vector3 nw = ScreenPoint(mobile->Camera, NW);
            const Vector3 se = ScreenPoint(mobile->Camera, SE);
            // The upper-left corner is packed in x and y and the lower-right one in z and w, both
            // in pixels, to go with the screen size published above.
            VorlaEngine::Shader::SetGlobalVector(Managed::NewString(SceneNames::kElevatorRectGlobal),
                                                 VorlaEngine::Vector4(nw.x, nw.y, se.x, se.y));
        }
    }
    // Scaling by the frame time keeps the speed the same at any frame rate: a frame of 0.02 s
    // moves a door 1.28 units, and the full travel of 48 takes 0.75 s.
    const float step = kDoorSpeed * VorlaEngine::Time::get_deltaTime();
    const Vector3 doorway = Doorway(this, transform);
    // The goal is chosen anew each frame, so a signal that arrives in mid-slide turns the doors
    // round from where they are.
    Slide(DoorL, Enabled ? vecDoorL : doorway, step);
    Slide(DoorR, Enabled ? vecDoorR : doorway, step);
    vecLastPos = at;
}

void Elevator2::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    // Two separate switches: Enabled is the open state that OpenClose writes, get_enabled the
    // component's own. A capture needs both.
    if (Enabled && get_enabled())
    {
        CheckCapture(collider);
    }
}

void Elevator2::OnTriggerStay2D(VorlaEngine::Collider2D* collider)
{
    // Runs whether the doors are open or not, so critters already inside keep turning at the edges
    // while the doors close.
    KeepInside(collider);
    // Repeats the enter check for a critter that was already standing in the trigger when the
    // doors opened, since no new enter event comes for it.
    if (Enabled && get_enabled())
    {
        CheckCapture(collider);
    }
}

void Elevator2::KeepInside(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider) || !Object::op_Implicit(IngameCollider))
    {
        return;
    }
    auto* critter = collider->get_gameObject()->GetComponent<Critter2>();
    if (critter == nullptr || !critter->Captured || critter->Dead)
    {
        return;
    }
    const VorlaEngine::Bounds own = collider->get_bounds();
    const VorlaEngine::Bounds doorway = IngameCollider->get_bounds();
    // A critter turns only if it has passed an edge and is still walking outward. In a doorway
    // from 100 to 160, one whose right side is at 161 turns when walking right; once it walks left
    // it is left alone, though still at 161. Without the direction test it would turn again at
    // each step until back inside.
    if ((critter->vecWalk.x > 0.0f && own.max().x > doorway.max().x) ||
        (critter->vecWalk.x < 0.0f && own.min().x < doorway.min().x))
    {
        critter->TurnAround();
    }
}

void Elevator2::OpenClose(LevelObject2* sender, Managed::Object* /*args*/)
{
    // All elevators listen under the same key, so each one picks out its own activator by id. A
    // null sender is ignored.
    if (sender == nullptr || sender->UniqueID != Activator)
    {
        return;
    }
    // Compares the old state with the new one, so it must come before the assignment below. The
    // sound plays on a change from closed to open, not on closing or on a repeated open signal.
    if (!Enabled && sender->Enabled && Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::NewString(SceneNames::kElevatorDoorSound), 1.0f);
    }
    Enabled = sender->Enabled;
}

void Elevator2::Unsubscribe()
{
    // Key and handler must be made the same way as in Start, or the subscription would stay and
    // keep calling this elevator.
    InputOutput::Unsubscribe(ActivatorKey(), OpenCloseHandler(this));
}

// Fetches the transform itself, so it can be asked before Start has run. A missing door counts as
// closed.
bool Elevator2::get_AreDoorsClosed()
{
    const Vector3 at = Doorway(this, get_transform());
    const bool left = !Object::op_Implicit(DoorL) || DoorL->get_transform()->get_position() == at;
    const bool right = !Object::op_Implicit(DoorR) || DoorR->get_transform()->get_position() == at;
    return left && right;
}

void Elevator2::CheckCapture(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider))
    {
        return;
    }
    VorlaEngine::GameObject* object = collider->get_gameObject();
    if (object->get_layer() != kCaptureLayer)
    {
        return;
    }
    auto* critter = object->GetComponent<Critter2>();
    // OnTriggerStay2D brings the same critter here again and again; the Captured test makes the
    // steps below, saving included, happen once per critter.
    if (critter == nullptr || critter->Dead || critter->Captured)
    {
        return;
    }
    critter->Captured = true;
    critter->IsGrabbable = false;
    // The new layer also fails the layer test above, so a captured critter is turned away before
    // its component is looked up.
    object->set_layer(kCapturedLayer);
    if (auto* renderer = object->GetComponent<VorlaEngine::SpriteRenderer>())
    {
        if (Object::op_Implicit(DefaultMaskMaterial))
        {
            renderer->set_material(Object::Instantiate<VorlaEngine::Material>(DefaultMaskMaterial));
        }
        const int32_t order = CabinOrder(this);
        // The upper bound of the integer Range is exclusive: for a cabin order of 0 the critter
        // gets 0 to 97, below the doors' offsets of 99 and 100. The random spread gives critters
        // in the same cabin differing depths.
        renderer->set_sortingOrder(VorlaEngine::Random::Range(order, order + kCapturedOrderSpan));
        renderer->set_sortingLayerName(strSortingLayerName);
    }
    if (Object::op_Implicit(critter->CapturedFX))
    {
        critter->CapturedFX->Play();
    }
    critter->DisableMisc();
    Game::Level* level = LevelLoader::LevelCurrent;
    Managed::Object* rules = level != nullptr ? level->Rules : nullptr;
    // The type is checked first because reinterpret_cast checks nothing. Under other rules, or
    // with no current level, the critter is still captured but not reported as saved.
    if (rules != nullptr && Managed::IsInstanceOf(rules, Managed::ClassOf<RulesSP>()))
    {
        reinterpret_cast<RulesSP*>(rules)->SaveCritter(critter);
    }
    if (Object::op_Implicit(AudioSource))
    {
        // The prefab's source carries no clip: the capture sound is the sound manager's, and a
        // source without one would only report that it has nothing to play.
        if (!Object::op_Implicit(AudioSource->get_clip()))
        {
            // The clip found is kept on the source, so later captures skip the lookup. If none is
            // found, the capture stays silent.
            AudioSource->set_clip(SoundManager::FindClip(Managed::InternString(SceneNames::kElevatorCaptureSound)));
        }
        if (Object::op_Implicit(AudioSource->get_clip()))
        {
            AudioSource->Play();
        }
    }
}

namespace
{
using E = Elevator2;

// CheckCapture and KeepInside are not registered, as they are called directly from the trigger
// callbacks.
Managed::Class* const s_Elevator2 = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "Elevator2")
                                        .Parent<LevelObject2>()
                                        .Constructor<&E::Construct>()
                                        .Field<&E::DefaultMaskMaterial>("DefaultMaskMaterial")
                                        .Field<&E::transform>("transform")
                                        .Field<&E::vecLastPos>("vecLastPos")
                                        .Field<&E::NW>("NW")
                                        .Field<&E::SE>("SE")
                                        .Field<&E::DoorL>("DoorL")
                                        .Field<&E::DoorR>("DoorR")
                                        .Field<&E::IngameCollider>("IngameCollider")
                                        .Field<&E::LevelEditorCollider>("LevelEditorCollider")
                                        .Field<&E::vecDoorL>("vecDoorL")
                                        .Field<&E::vecDoorR>("vecDoorR")
                                        .Field<&E::strSortingLayerName>("strSortingLayerName")
                                        .Method<&E::Start>("Start", Managed::kMethodPrivate)
                                        .Method<&E::Update>("Update", Managed::kMethodPrivate)
                                        .Method<&E::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                        .Method<&E::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
                                        .Method<&E::OpenClose>("OpenClose")
                                        .Method<&E::Unsubscribe>("Unsubscribe")
                                        .Method<&E::get_AreDoorsClosed>("get_AreDoorsClosed")
                                        .Register();

// The bool exists only to run this code during static initialisation. It must stay below
// s_Elevator2: within one source file such objects are initialised in order of definition, and the
// registration needs the finished class.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &ElevatorRecord;
    operations.ToggleInEditor = &ToggleElevatorInEditor;
    LevelObject2::RegisterOperations(s_Elevator2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
