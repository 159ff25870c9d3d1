/*
 * Switches coloured blocks and button lights over when a button signal arrives. Both classes
 * subscribe their MsgEvalButton to the activator signal; the handler works out which level object
 * sent it, compares colours, flips Enabled and then pushes the new value into the components
 * through SetState or SetEnabled. Enabled is the one source of truth, and animator, collider,
 * alpha and glows are derived from it. The end of the file registers both classes and the
 * operations through which the level editor previews and saves them.
 */
#include "Game/Scene/Play/ColoredObject2.h"

#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelEmulation.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
// The level object that sent a signal, or null.
LevelObject2* SenderOf(Managed::Object* sender)
{
    // The class test has to come before the cast, because a signal's sender may be an object of
    // another kind. The second test, op_Implicit, turns away an engine object that was destroyed
    // although its pointer is not null.
    if (sender == nullptr || !Managed::IsInstanceOf(sender, Managed::ClassOf<LevelObject2>()))
    {
        return nullptr;
    }
    auto* o2 = reinterpret_cast<LevelObject2*>(sender);
    return Object::op_Implicit(o2) ? o2 : nullptr;
}

// The handler is looked up by name, so the text must stay equal to the name under which both
// classes register the method below. Without a receiver nothing is subscribed.
void Listen(Managed::Object* target)
{
    if (Game::IOResult* receiver = InputOutput::Receiver(target, "MsgEvalButton"))
    {
        InputOutput::Subscribe(Managed::NewString(SceneNames::kActivatorSignal), receiver);
    }
}

// Valid indices run from 0 to the child count less one: with a single child, index 1 gives null
// instead of reaching GetChild. The result is also null when the child has no sprite renderer, so
// callers test it.
VorlaEngine::SpriteRenderer* ChildRenderer(VorlaEngine::Transform* own, int32_t index)
{
    if (own->get_childCount() <= index)
    {
        return nullptr;
    }
    return own->GetChild(index)->get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>();
}
} // namespace

namespace
{
// How faint a switched-off block is drawn.
constexpr float kOffAlpha = 0.35f;

// A switched-off block, which lets critters through, is drawn faint rather than like a shut wall. The
// animator's two state clips draw the same alpha; this shows the state at once, before the animator has
// taken the new state.
void ShowState(ColoredObject2* self)
{
    // Only alpha is replaced; red, green and blue stay as the renderer had them, so the block
    // keeps its list colour in both states.
    if (Object::op_Implicit(self->Renderer))
    {
        VorlaEngine::Color color = self->Renderer->get_color();
        color.a = self->Enabled ? 1.0f : kOffAlpha;
        self->Renderer->set_color(color);
    }
}
} // namespace

// The components are fetched here because Start calls SetState, which needs them. Either may be
// absent; SetState then skips that part.
void ColoredObject2::Awake()
{
    Listen(AsObject());
    Animator = GetComponent<VorlaEngine::Animator>();
    Collider = GetComponent<VorlaEngine::BoxCollider2D>();
}

// The closing ShowState is no repeat of the one inside SetState: Prep writes the renderer's colour
// in between, so a block that starts switched off needs its faint alpha applied again.
void ColoredObject2::Start()
{
    SetState();
    Prep();
    // Prep gives the renderer its list colour.
    ShowState(this);
}

void ColoredObject2::SetState()
{
    if (Object::op_Implicit(Animator))
    {
        Animator->Play(Managed::NewString(Enabled ? SceneNames::kColoredOnState : SceneNames::kColoredOffState));
    }
    if (Object::op_Implicit(Collider))
    {
        Collider->set_enabled(Enabled);
    }
    ShowState(this);
}

// Messages that reach a destroyed block, or whose sender is not a live level object, are dropped
// before a field is read.
void ColoredObject2::MsgEvalButton(Managed::Object* sender, Managed::Object*)
{
    LevelObject2* from = SenderOf(sender);
    if (from == nullptr || !Object::op_Implicit(this))
    {
        return;
    }
    // One test joined by "or", so a sender that matches both ways still flips the block once. With
    // ColorIndex 2 and Activator 7, a sender of colour 2 and UniqueID 7 toggles it a single time,
    // not twice back to where it was.
    if (from->ColorIndex == ColorIndex || from->UniqueID == Activator)
    {
        Enabled = !Enabled;
        SetState();
    }
}

// Enables the animator, waits about one frame and only then picks the state. Enabled is read after
// the wait, so a further toggle in the meantime shows its latest value, and the animator is tested
// again because it may be gone by then.
Managed::Coroutine ColoredObject2::toggleInEditor()
{
    if (Object::op_Implicit(Animator))
    {
        Animator->set_enabled(true);
    }
    co_yield VorlaEngine::WaitForSeconds::New(VorlaEngine::Time::get_deltaTime());
    if (Object::op_Implicit(Animator))
    {
        Animator->Play(Managed::NewString(Enabled ? SceneNames::kColoredOnState : SceneNames::kColoredOffState));
    }
}

// The base part is constructed first. Both arrays need exactly the two slots made here, since
// Start, Update and SetEnabled index 0 and 1 without checking the length.
void ButtonLight2::Construct(ButtonLight2* self)
{
    LevelObject2::Construct(self);
    self->GlowTransform = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Transform*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Transform>(), 2));
    self->GlowRenderer = reinterpret_cast<Managed::ArrayOf<VorlaEngine::SpriteRenderer*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::SpriteRenderer>(), 2));
}

// Relies on the order of the children: 0 is the lamp sprite, 1 the indicator that the editor
// shows. It must look up both before the glows are parented, or at least keep the glows behind
// them in the child list.
void ButtonLight2::Start()
{
    VorlaEngine::Transform* own = get_transform();
    VorlaEngine::SpriteRenderer* lamp = ChildRenderer(own, 0);
    if (Object::op_Implicit(lamp) && Object::op_Implicit(Renderer))
    {
        // One above the button light's own sprite, so the lamp is drawn over it.
        lamp->set_sortingOrder(Renderer->get_sortingOrder() + 1);
    }
    Listen(AsObject());
    const VorlaEngine::Vector3 at = own->get_position();
    VorlaEngine::Color tint = Object::op_Implicit(Renderer) ? Renderer->get_color() : VorlaEngine::Color(1, 1, 1, 1);
    tint.a = 0.5f;
    // Without a prefab the loop body never runs and the array slots stay null, which the later
    // loops allow for.
    for (int32_t i = 0; i < 2 && Object::op_Implicit(LightGlowPrefab); ++i)
    {
        auto* glow = static_cast<VorlaEngine::GameObject*>(
            Object::Instantiate(LightGlowPrefab, at, VorlaEngine::Quaternion::identity()));
        (*GlowTransform)[i] = glow->get_transform();
        (*GlowRenderer)[i] = glow->GetComponent<VorlaEngine::SpriteRenderer>();
        // A random start angle for each glow keeps the two from lying exactly over one another.
        glow->get_transform()->set_rotation(
            VorlaEngine::Quaternion::Euler(0.0f, 0.0f, VorlaEngine::Random::get_value() * 360.0f));
        glow->get_transform()->set_position(at);
        // Parenting comes after the world position is set; SetParent with one argument keeps that
        // world position.
        glow->get_transform()->SetParent(own);
        if (Object::op_Implicit((*GlowRenderer)[i]))
        {
            (*GlowRenderer)[i]->set_color(tint);
            (*GlowRenderer)[i]->set_enabled(false);
        }
    }
    // The indicator belongs to the editor preview, where ToggleLightInEditor shows it; in play the
    // glows take its place.
    if (VorlaEngine::SpriteRenderer* indicator = ChildRenderer(own, 1))
    {
        indicator->set_enabled(false);
    }
    // Must come last: the glows were created hidden, and this shows them if the light starts
    // switched on.
    SetEnabled();
}

// Turns the glows in opposite directions at unequal speeds, in degrees per second. At a frame time
// of 0.02 the first turns by 2.4 degrees and the second by -2 degrees.
void ButtonLight2::Update()
{
    const float dt = VorlaEngine::Time::get_deltaTime();
    const float turns[2] = {120.0f, -100.0f};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (Object::op_Implicit((*GlowTransform)[i]))
        {
            (*GlowTransform)[i]->Rotate(VorlaEngine::Vector3(0.0f, 0.0f, turns[i] * dt));
        }
    }
}

// Unlike the block, a light goes by colour alone; its Activator is not consulted.
void ButtonLight2::MsgEvalButton(Managed::Object* sender, Managed::Object*)
{
    LevelObject2* from = SenderOf(sender);
    if (from == nullptr || !Object::op_Implicit(this) || from->ColorIndex != ColorIndex)
    {
        return;
    }
    Enabled = !Enabled;
    SetEnabled();
}

void ButtonLight2::SetEnabled()
{
    for (int32_t i = 0; i < 2; ++i)
    {
        if (Object::op_Implicit((*GlowRenderer)[i]))
        {
            (*GlowRenderer)[i]->set_enabled(Enabled);
        }
    }
}

namespace
{
using C = ColoredObject2;
using L = ButtonLight2;

// Serves as both the toggle and the colour operation of the editor. A ColorIndex outside the
// emulation's list leaves the light's earlier Color in place, and the indicator is then refreshed
// from whichever colour holds, at half alpha.
void ToggleLightInEditor(LevelObject2* self)
{
    auto* light = static_cast<ButtonLight2*>(self);
    LevelEmulation* emulation = LevelEmulation::Instance;
    if (Object::op_Implicit(emulation) && emulation->Colors != nullptr && light->ColorIndex >= 0 &&
        light->ColorIndex < emulation->Colors->Length())
    {
        light->Color = (*emulation->Colors)[light->ColorIndex];
    }
    if (VorlaEngine::SpriteRenderer* indicator = ChildRenderer(light->get_transform(), 1))
    {
        indicator->set_enabled(light->Enabled);
        VorlaEngine::Color shown = light->Color;
        shown.a = 0.5f;
        indicator->set_color(shown);
    }
}

// A coroutine cannot be started on an inactive game object, so a hidden block is left alone.
void ToggleBlockInEditor(LevelObject2* self)
{
    auto* block = static_cast<ColoredObject2*>(self);
    if (block->get_gameObject()->get_activeInHierarchy())
    {
        block->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(block->toggleInEditor().ToObject()));
    }
}

// Allocation and construction are separate steps here: R::Construct has to run before the record
// is handed out.
template <class R>
Game::LevelObject* NewRecord()
{
    auto* record = reinterpret_cast<R*>(Managed::NewObject(Managed::ClassOf<R>()));
    R::Construct(record);
    return record;
}

Managed::Class* const s_ColoredObject2 = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "ColoredObject2")
                                             .Parent<LevelObject2>()
                                             .Field<&C::Animator>("Animator")
                                             .Field<&C::Collider>("Collider")
                                             .Field<&C::Colliders>("Colliders")
                                             .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                             .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                             .Method<&C::SetState>("SetState")
                                             .Method<&C::MsgEvalButton>("MsgEvalButton")
                                             .Register();

Managed::Class* const s_ButtonLight2 = Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "ButtonLight2")
                                           .Parent<LevelObject2>()
                                           .Field<&L::LightGlowPrefab>("LightGlowPrefab")
                                           .Field<&L::GlowTransform>("GlowTransform")
                                           .Field<&L::GlowRenderer>("GlowRenderer")
                                           .Constructor<&L::Construct>()
                                           .Method<&L::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&L::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&L::MsgEvalButton>("MsgEvalButton")
                                           .Method<&L::SetEnabled>("SetEnabled")
                                           .Register();

// Runs during static initialisation and has to stay below the two class handles, because variables
// of one source file are initialised in the order they are written. The returned true only gives
// the lambda something to initialise.
const bool s_Operations = []
{
    LevelObject2::Operations block;
    block.GenerateType = [](LevelObject2*)
    {
        return NewRecord<Game::LevelColoredObject>();
    };
    block.ToggleInEditor = &ToggleBlockInEditor;
    LevelObject2::RegisterOperations(s_ColoredObject2, block);
    LevelObject2::Operations light;
    light.GenerateType = [](LevelObject2*)
    {
        return NewRecord<Game::ButtonLight>();
    };
    light.ToggleInEditor = &ToggleLightInEditor;
    light.ColorInEditor = &ToggleLightInEditor;
    LevelObject2::RegisterOperations(s_ButtonLight2, light);
    return true;
}();
} // namespace
} // namespace Game::Scene
