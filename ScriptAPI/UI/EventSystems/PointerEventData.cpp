/*
 * Builds, updates and prints the state of one pointer, then registers the class with the managed
 * runtime. New allocates the object and hands it to Construct, which sets the starting values.
 * After that the input module drives it through the accessors. The one setter with logic is
 * set_pointerPress, which keeps the previous press in m_LastPress for click counting. The
 * registration at the end runs during static initialisation and ties each managed name to its C++
 * field or method.
 */
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UITexts.h"

#include <cstdio>
#include <string>

namespace VorlaEngine::EventSystems
{
namespace
{
// The liveness test comes first, so the virtual get_eventCamera is not called on a missing or
// destroyed raycaster. Both camera getters below go through here and differ only in the raycast
// they pass.
Camera* CameraOf(const RaycastResult& raycast)
{
    return Object::op_Implicit(raycast.module) ? raycast.module->get_eventCamera() : nullptr;
}

// Game object pointers reach this overload because a derived-to-base conversion ranks above a
// pointer-to-bool one. That needs the full GameObject type: with only a forward declaration the
// bool overload would be picked and print True or False. Only a null pointer prints as null; a
// non-null one is asked for its own text.
std::string TextOf(Object* object)
{
    return object != nullptr ? Managed::ToUtf8(object->ToString()) : std::string("null");
}

// One decimal for each part, so (12.34, -5) gives "(12.3, -5.0)".
std::string TextOf(Vector2 value)
{
    char text[64];
    // snprintf cuts the text at the buffer's end, so huge coordinates give a shortened string
    // instead of writing past it. The casts to double spell out what a variadic call does to
    // floats in any case.
    std::snprintf(text, sizeof(text), "(%.1f, %.1f)", double(value.x), double(value.y));
    return text;
}

// Returns a C string, not a std::string, which is why ToString wraps the label on its two bool
// lines.
const char* TextOf(bool value)
{
    return value ? "True" : "False";
}
} // namespace

// The base part is built first, then the pointer's own values. The game object fields and the two
// raycast results are not written here, so they keep whatever the object already held.
void PointerEventData::Construct(PointerEventData* self, EventSystem* eventSystem)
{
    BaseEventData::Construct(self, eventSystem);
    self->m_EligibleForClick = false;
    // The same value as the left mouse button's id. GetPointerData in the input module overwrites
    // it with the real id before it files the object in its table.
    self->m_PointerId = -1;
    self->m_Position = Vector2(0.0f, 0.0f);
    self->m_Delta = Vector2(0.0f, 0.0f);
    self->m_PressPosition = Vector2(0.0f, 0.0f);
    self->m_WorldPosition = Vector3(0.0f, 0.0f, 0.0f);
    self->m_WorldNormal = Vector3(0.0f, 0.0f, 0.0f);
    self->m_ClickTime = 0.0f;
    self->m_ClickCount = 0;
    self->m_ScrollDelta = Vector2(0.0f, 0.0f);
    self->m_UseDragThreshold = true;
    self->m_Dragging = false;
    self->m_Button = InputButton::Left;
}

PointerEventData* PointerEventData::New(EventSystem* eventSystem)
{
    // NewObject returns an untyped managed object of the registered class, hence the cast. The C++
    // side runs no constructor here, so Construct has to follow before the object is used.
    auto* data = reinterpret_cast<PointerEventData*>(Managed::NewObject(Managed::ClassOf<PointerEventData>()));
    Construct(data, eventSystem);
    return data;
}

// Clearing the press is also a change. With A pressed, a release sets null and moves A into
// m_LastPress; pressing A again then moves null there. PressOn must therefore read lastPress
// before it calls this setter.
void PointerEventData::set_pointerPress(GameObject* value)
{
    // Without this early return, setting null twice in a row would overwrite m_LastPress with
    // null, and a second quick press would no longer count as a double click.
    if (VorlaEngine::Object::op_Equality(m_PointerPress, value))
    {
        return;
    }
    m_LastPress = m_PointerPress;
    m_PointerPress = value;
}

Camera* PointerEventData::get_enterEventCamera() const
{
    return CameraOf(m_PointerCurrentRaycast);
}

// Uses the raycast stored at the press, so the camera stays the same while the pointer moves over
// objects of other raycasters.
Camera* PointerEventData::get_pressEventCamera() const
{
    return CameraOf(m_PointerPressRaycast);
}

// One label and value on each line, every line ending in a newline. PointerInputModule::ToString
// puts this text under each pointer's id.
Managed::String* PointerEventData::ToString()
{
    std::string text;
    text += UI::Texts::kPositionLabel + TextOf(m_Position) + "\n";
    text += UI::Texts::kDeltaLabel + TextOf(m_Delta) + "\n";
    // A label and a bool's text are both C strings, which cannot be added, so one side has to
    // become a std::string first.
    text += std::string(UI::Texts::kEligibleForClickLabel) + TextOf(m_EligibleForClick) + "\n";
    text += UI::Texts::kPointerEnterLabel + TextOf(m_PointerEnter) + "\n";
    text += UI::Texts::kPointerPressLabel + TextOf(m_PointerPress) + "\n";
    text += UI::Texts::kLastPressLabel + TextOf(m_LastPress) + "\n";
    text += UI::Texts::kPointerDragLabel + TextOf(m_PointerDrag) + "\n";
    text += std::string(UI::Texts::kUseDragThresholdLabel) + TextOf(m_UseDragThreshold) + "\n";
    return Managed::NewString(text);
}

namespace
{
using P = PointerEventData;
using Button = PointerEventData::InputButton;
using Press = PointerEventData::FramePressState;
constexpr const char* kNamespace = "VorlaEngine.EventSystems";
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// The table stands above its RegisterEnum call because statics in one file are initialised from
// top to bottom. The slash in the registered name marks an enum nested in PointerEventData.
UI::Detail::EnumMember<Button> s_Buttons[] = {
    {"Left", Button::Left}, {"Right", Button::Right}, {"Middle", Button::Middle}};
Managed::Class* const s_InputButton = UI::Detail::RegisterEnum(kNamespace, "PointerEventData/InputButton", s_Buttons);

UI::Detail::EnumMember<Press> s_PressStates[] = {{"Pressed", Press::Pressed},
                                                 {"Released", Press::Released},
                                                 {"PressedAndReleased", Press::PressedAndReleased},
                                                 {"NotChanged", Press::NotChanged}};
Managed::Class* const s_FramePressState =
    UI::Detail::RegisterEnum(kNamespace, "PointerEventData/FramePressState", s_PressStates);

// The bracketed names follow the C# pattern for the storage behind automatic properties;
// m_PointerPress has a plain name because its setter holds logic. The strings are independent of
// the C++ names, so renaming a member here does not rename it for managed code.
Managed::Class* const s_PointerEventData =
    Managed::ClassBuilder<P>(UI::kUIImage, kNamespace, "PointerEventData")
        .Parent<BaseEventData>()
        .Field<&P::m_PointerPress>("m_PointerPress", kPrivate)
        .Field<&P::m_PointerEnter>("<pointerEnter>k__BackingField", kPrivate)
        .Field<&P::m_LastPress>("<lastPress>k__BackingField", kPrivate)
        .Field<&P::m_RawPointerPress>("<rawPointerPress>k__BackingField", kPrivate)
        .Field<&P::m_PointerDrag>("<pointerDrag>k__BackingField", kPrivate)
        .Field<&P::m_PointerCurrentRaycast>("<pointerCurrentRaycast>k__BackingField", kPrivate)
        .Field<&P::m_PointerPressRaycast>("<pointerPressRaycast>k__BackingField", kPrivate)
        .Field<&P::m_EligibleForClick>("<eligibleForClick>k__BackingField", kPrivate)
        .Field<&P::m_PointerId>("<pointerId>k__BackingField", kPrivate)
        .Field<&P::m_Position>("<position>k__BackingField", kPrivate)
        .Field<&P::m_Delta>("<delta>k__BackingField", kPrivate)
        .Field<&P::m_PressPosition>("<pressPosition>k__BackingField", kPrivate)
        .Field<&P::m_WorldPosition>("<worldPosition>k__BackingField", kPrivate)
        .Field<&P::m_WorldNormal>("<worldNormal>k__BackingField", kPrivate)
        .Field<&P::m_ClickTime>("<clickTime>k__BackingField", kPrivate)
        .Field<&P::m_ClickCount>("<clickCount>k__BackingField", kPrivate)
        .Field<&P::m_ScrollDelta>("<scrollDelta>k__BackingField", kPrivate)
        .Field<&P::m_UseDragThreshold>("<useDragThreshold>k__BackingField", kPrivate)
        .Field<&P::m_Dragging>("<dragging>k__BackingField", kPrivate)
        .Field<&P::m_Button>("<button>k__BackingField", kPrivate)
        .Constructor<&P::Construct>()
        .Method<&P::get_pointerPress>("get_pointerPress")
        .Method<&P::set_pointerPress>("set_pointerPress")
        .Method<&P::get_pointerEnter>("get_pointerEnter")
        .Method<&P::set_pointerEnter>("set_pointerEnter")
        .Method<&P::get_lastPress>("get_lastPress")
        .Method<&P::set_lastPress>("set_lastPress")
        .Method<&P::get_rawPointerPress>("get_rawPointerPress")
        .Method<&P::set_rawPointerPress>("set_rawPointerPress")
        .Method<&P::get_pointerDrag>("get_pointerDrag")
        .Method<&P::set_pointerDrag>("set_pointerDrag")
        .Method<&P::get_pointerCurrentRaycast>("get_pointerCurrentRaycast")
        .Method<&P::set_pointerCurrentRaycast>("set_pointerCurrentRaycast")
        .Method<&P::get_pointerPressRaycast>("get_pointerPressRaycast")
        .Method<&P::set_pointerPressRaycast>("set_pointerPressRaycast")
        .Method<&P::get_eligibleForClick>("get_eligibleForClick")
        .Method<&P::set_eligibleForClick>("set_eligibleForClick")
        .Method<&P::get_pointerId>("get_pointerId")
        .Method<&P::set_pointerId>("set_pointerId")
        .Method<&P::get_position>("get_position")
        .Method<&P::set_position>("set_position")
        .Method<&P::get_delta>("get_delta")
        .Method<&P::set_delta>("set_delta")
        .Method<&P::get_pressPosition>("get_pressPosition")
        .Method<&P::set_pressPosition>("set_pressPosition")
        .Method<&P::get_worldPosition>("get_worldPosition")
        .Method<&P::set_worldPosition>("set_worldPosition")
        .Method<&P::get_worldNormal>("get_worldNormal")
        .Method<&P::set_worldNormal>("set_worldNormal")
        .Method<&P::get_clickTime>("get_clickTime")
        .Method<&P::set_clickTime>("set_clickTime")
        .Method<&P::get_clickCount>("get_clickCount")
        .Method<&P::set_clickCount>("set_clickCount")
        .Method<&P::get_scrollDelta>("get_scrollDelta")
        .Method<&P::set_scrollDelta>("set_scrollDelta")
        .Method<&P::get_useDragThreshold>("get_useDragThreshold")
        .Method<&P::set_useDragThreshold>("set_useDragThreshold")
        .Method<&P::get_dragging>("get_dragging")
        .Method<&P::set_dragging>("set_dragging")
        .Method<&P::get_button>("get_button")
        .Method<&P::set_button>("set_button")
        .Method<&P::IsPointerMoving>("IsPointerMoving")
        .Method<&P::IsScrolling>("IsScrolling")
        .Method<&P::get_enterEventCamera>("get_enterEventCamera")
        .Method<&P::get_pressEventCamera>("get_pressEventCamera")
        .Method<&P::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Register();
} // namespace
} // namespace VorlaEngine::EventSystems
