/*
 * Prepares lamps for play, picks a background colour by level style, and ends a drag once the
 * dragged object has left the lit areas. A lamp's operations reach it through the table registered
 * for its class, with PrepLamp adding to the base form. Separately, each LightSourceInteraction
 * keeps the physics objects inside its own trigger in Tracking, and all started areas share the
 * static LightSources list. Trigger stays fill Tracking; an exit empties it and then consults the
 * other areas before the drag is ended.
 */
#include "Game/Scene/Play/LightSource2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;

// Holds the lamp whose Start ran last, as each one overwrites it.
LightSource2* LightSource2::Active = nullptr;
Managed::List<LightSourceInteraction*>* LightSourceInteraction::LightSources = nullptr;

// The parent's Construct runs first, then the default style table is built. Its order matters: the
// index of a style here is the index of its colour in BackgroundColor.
void LightSource2::Construct(LightSource2* self)
{
    LevelObject2::Construct(self);
    using S = Game::LevelStyle;
    const S styles[] = {S::Tropics, S::Desert, S::Swamp, S::Autumn, S::Snowy, S::Storm};
    self->LevelStyles = reinterpret_cast<Managed::ArrayOf<S>*>(Managed::NewArray(Managed::ClassOf<S>(), 6));
    for (int32_t i = 0; i < 6; ++i)
    {
        (*self->LevelStyles)[i] = styles[i];
    }
}

void LightSource2::Start()
{
    Active = this;
}

// Returns a colour and changes nothing itself. The style's index in LevelStyles selects the
// colour: with the default table Swamp is at 2 and yields BackgroundColor[2]. A style not in the
// table, or an index past the end of a shorter colour array, yields the first colour. With no
// colours at all the result is a default-built Color.
VorlaEngine::Color LightSource2::SetBackgroundColor(Game::LevelStyle style)
{
    if (BackgroundColor == nullptr || BackgroundColor->Length() == 0)
    {
        return VorlaEngine::Color();
    }
    for (int32_t i = 0; LevelStyles != nullptr && i < LevelStyles->Length(); ++i)
    {
        if ((*LevelStyles)[i] == style)
        {
            return i < BackgroundColor->Length() ? (*BackgroundColor)[i] : (*BackgroundColor)[0];
        }
    }
    return (*BackgroundColor)[0];
}

namespace
{
// In play the light effect goes on, just before the camera's far plane, keeping its x and y.
void PrepLamp(LevelObject2* self)
{
    auto* lamp = static_cast<LightSource2*>(self);
    CamMobile* cam = CamMobile::Instance;
    // Without a current level the child keeps its active state and place, and only the base
    // preparation below runs.
    if (LevelLoader::LevelCurrent != nullptr && Object::op_Implicit(lamp->IngameChild))
    {
        lamp->IngameChild->SetActive(true);
        if (Object::op_Implicit(cam) && Object::op_Implicit(cam->Camera))
        {
            VorlaEngine::Transform* child = lamp->IngameChild->get_transform();
            const VorlaEngine::Vector3 at = child->get_position();
            // A camera at z -10 with a far plane distance of 1000 puts the effect at z 890. The
            // depth is worked out once, so a later change of the camera's z or far plane does not
            // move the effect.
            const float depth = cam->get_transform()->get_position().z + cam->Camera->get_farClipPlane() - 100.0f;
            child->set_position(VorlaEngine::Vector3(at.x, at.y, depth));
        }
    }
    // This form replaces the parent's in the table, so the base work on sorting order, colour and
    // audio happens only through this call.
    lamp->PrepBase();
}

Game::LevelObject* LampRecord(LevelObject2* self)
{
    auto* record = reinterpret_cast<Game::LightSource*>(Managed::NewObject(Managed::ClassOf<Game::LightSource>()));
    Game::LightSource::Construct(record);
    // IsOrb is the one lamp property carried over at this point; the rest of the record stays as
    // Construct left it.
    record->IsOrb = static_cast<LightSource2*>(self)->IsOrb;
    return record;
}

// Compares by pointer and returns the first match. A null list counts as empty and gives -1.
int32_t IndexOf(Managed::List<PhysObject2*>* list, PhysObject2* po)
{
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
    {
        if ((*list)[i] == po)
        {
            return i;
        }
    }
    return -1;
}

// The physics object of a collider: on its object, else below it, else above it.
PhysObject2* PhysicsObjectOf(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider))
    {
        return nullptr;
    }
    VorlaEngine::GameObject* object = collider->get_gameObject();
    PhysObject2* po = object->GetComponent<PhysObject2>();
    if (!Object::op_Implicit(po))
    {
        po = object->GetComponentInChildren<PhysObject2>();
    }
    if (!Object::op_Implicit(po))
    {
        po = object->GetComponentInParent<PhysObject2>();
    }
    // Turns a reference that fails the engine's object check into a plain null, so callers can
    // test the result with nullptr alone.
    return Object::op_Implicit(po) ? po : nullptr;
}
} // namespace

void LightSourceInteraction::Construct(LightSourceInteraction* self)
{
    self->Tracking = Managed::NewList<PhysObject2*>();
}

void LightSourceInteraction::Start()
{
    // The list is static and can outlast the areas in it. A first entry that fails the object
    // check marks the whole list as stale, so a new one is started instead of adding to it.
    if (LightSources == nullptr || (LightSources->Count() > 0 && !Object::op_Implicit((*LightSources)[0])))
    {
        LightSources = Managed::NewList<LightSourceInteraction*>();
    }
    LightSources->Add(this);
}

void LightSourceInteraction::OnTriggerStay2D(VorlaEngine::Collider2D* collider)
{
    if (LevelLoader::CheckState(this) != ObjectState::Ingame)
    {
        return;
    }
    PhysObject2* po = PhysicsObjectOf(collider);
    // A stay is reported again and again while the colliders overlap, so the index check keeps
    // each object in the list once. The exit handler relies on this, as it removes a single entry.
    if (po != nullptr && IndexOf(Tracking, po) < 0)
    {
        Tracking->Add(po);
    }
}

void LightSourceInteraction::OnTriggerExit2D(VorlaEngine::Collider2D* collider)
{
    if (LevelLoader::CheckState(this) != ObjectState::Ingame)
    {
        return;
    }
    PhysObject2* po = PhysicsObjectOf(collider);
    const int32_t at = po != nullptr ? IndexOf(Tracking, po) : -1;
    if (at < 0)
    {
        return;
    }
    // Has to come before the search below: this area is in LightSources too, and would otherwise
    // find the object in its own list and return every time.
    Tracking->RemoveAt(at);
    for (int32_t i = 0; LightSources != nullptr && i < LightSources->Count(); ++i)
    {
        LightSourceInteraction* area = (*LightSources)[i];
        // With overlapping areas A and B, leaving A while B still tracks the object returns here
        // and the drag goes on; leaving B afterwards finds no holder and falls through. Areas are
        // not taken off the list when they go, hence the object check.
        if (Object::op_Implicit(area) && IndexOf(area->Tracking, po) >= 0)
        {
            return;
        }
    }
    // Only the object being dragged at this moment is let go; any other object just drops out of
    // Tracking.
    if (Object::op_Implicit(Target2::Instance) && Target2::Instance->DragObject == po)
    {
        po->SelectionEnd();
    }
}

namespace
{
using L = LightSource2;
using I = LightSourceInteraction;

// Clears both statics together, so no pointers to earlier objects remain; the next area to start
// finds null and makes a new list.
const GameStaticsReset s_Reset(
    []
    {
        LightSource2::Active = nullptr;
        LightSourceInteraction::LightSources = nullptr;
    });

Managed::Class* const s_LightSource2 = Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "LightSource2")
                                           .Parent<LevelObject2>()
                                           .Field<&L::EditorChild>("EditorChild")
                                           .Field<&L::IngameChild>("IngameChild")
                                           .Field<&L::IsOrb>("IsOrb")
                                           .Field<&L::Darken>("Darken")
                                           .Field<&L::BackgroundColor>("BackgroundColor")
                                           .Field<&L::LevelStyles>("LevelStyles")
                                           .StaticField<LightSource2*>("Active", &L::Active)
                                           .Constructor<&L::Construct>()
                                           .Method<&L::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&L::SetBackgroundColor>("SetBackgroundColor")
                                           .Register();

// Operations left null here, such as RotateInEditor, keep the parent's form. The class pointer
// used must already be set, so this stays below s_LightSource2.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &LampRecord;
    operations.Prep = &PrepLamp;
    LevelObject2::RegisterOperations(s_LightSource2, operations);
    return true;
}();

// The parent is MonoBehaviour, not LevelObject2, so an area has no record and no operations of its
// own.
Managed::Class* const s_LightSourceInteraction =
    Managed::ClassBuilder<I>(kGameImage, "Game.Scene", "LightSourceInteraction")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&I::Tracking>("Tracking")
        .StaticField<Managed::List<LightSourceInteraction*>*>("LightSources", &I::LightSources)
        .Constructor<&I::Construct>()
        .Method<&I::Start>("Start", Managed::kMethodPrivate)
        .Method<&I::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
        .Method<&I::OnTriggerExit2D>("OnTriggerExit2D", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
