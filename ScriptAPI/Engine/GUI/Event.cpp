#include "ScriptAPI/Engine/GUI/Event.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"

#include <bit>
#include <string>

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_Init("VorlaEngine.Event::Init()");
constinit Managed::InternalCallSite s_Cleanup("VorlaEngine.Event::Cleanup()");
constinit Managed::InternalCallSite s_GetRawType("VorlaEngine.Event::get_rawType()");
constinit Managed::InternalCallSite s_GetType("VorlaEngine.Event::get_type()");
constinit Managed::InternalCallSite s_GetTypeForControl("VorlaEngine.Event::GetTypeForControl(System.Int32)");
constinit Managed::InternalCallSite
    s_GetMousePosition("VorlaEngine.Event::Internal_GetMousePosition(VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite s_GetMouseDelta("VorlaEngine.Event::Internal_GetMouseDelta(VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite s_GetModifiers("VorlaEngine.Event::get_modifiers()");
constinit Managed::InternalCallSite s_GetCharacter("VorlaEngine.Event::get_character()");
constinit Managed::InternalCallSite s_GetCommandName("VorlaEngine.Event::get_commandName()");
constinit Managed::InternalCallSite s_GetKeyCode("VorlaEngine.Event::get_keyCode()");
constinit Managed::InternalCallSite s_SetNativeEvent("VorlaEngine.Event::Internal_SetNativeEvent(System.IntPtr)");
constinit Managed::InternalCallSite s_Use("VorlaEngine.Event::Use()");
constinit Managed::InternalCallSite s_PopEvent("VorlaEngine.Event::PopEvent(VorlaEngine.Event)");

constexpr int32_t kCapsLock = static_cast<int32_t>(EventModifiers::CapsLock);
// Squared distances below this count as the same mouse position.
constexpr float kSamePositionSquared = 9.99999944e-11F;

const char* TypeName(EventType type)
{
    static const char* const kNames[] = {"MouseDown",   "MouseUp",     "MouseMove", "MouseDrag",       "KeyDown",
                                         "KeyUp",       "ScrollWheel", "Repaint",   "Layout",          "DragUpdated",
                                         "DragPerform", "Ignore",      "Used",      "ValidateCommand", "ExecuteCommand",
                                         "DragExited",  "ContextClick"};
    const auto index = static_cast<uint32_t>(type);
    return index < std::size(kNames) ? kNames[index] : "Unknown";
}

std::string ModifierNames(EventModifiers modifiers)
{
    static const char* const kNames[] = {"Shift", "Control", "Alt", "Command", "Numeric", "CapsLock", "FunctionKey"};
    std::string text;
    for (int bit = 0; bit < static_cast<int>(std::size(kNames)); ++bit)
    {
        if ((static_cast<int32_t>(modifiers) & (1 << bit)) != 0)
        {
            text += text.empty() ? "" : ", ";
            text += kNames[bit];
        }
    }
    return text.empty() ? "None" : text;
}

std::string FloatText(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.1f", static_cast<double>(value));
    return buffer;
}
} // namespace

void Event::Construct(Event* self)
{
    s_Init.Get<void(Event*)>()(self);
}

void Event::Finalize(Managed::Object* self)
{
    // Frees only the record the event owns; the internal call hands the free to the main thread
    // when it runs on the collector's thread.
    try
    {
        s_Cleanup.Get<void(Event*)>()(reinterpret_cast<Event*>(self));
    }
    catch (const Managed::ManagedException&)
    {
    }
}

Event* Event::New()
{
    auto* event = reinterpret_cast<Event*>(Managed::NewObject(Managed::ClassOf<Event>()));
    Construct(event);
    return event;
}

namespace
{
// The master event lives for the program; its record is freed when the program ends, through the
// free call resolved while the runtime was up.
struct MasterEventOwner
{
    using Free = void(Event*);
    Free* free = nullptr;

    ~MasterEventOwner()
    {
        if (free != nullptr && Event::s_MasterEvent != nullptr)
        {
            free(Event::s_MasterEvent);
        }
    }
};

MasterEventOwner g_MasterEventOwner;
} // namespace

void Event::Internal_MakeMasterEventCurrent()
{
    if (s_MasterEvent == nullptr)
    {
        g_MasterEventOwner.free = s_Cleanup.Get<void(Event*)>();
        s_MasterEvent = New();
    }
    s_Current = s_MasterEvent;
    Internal_SetNativeEvent(s_MasterEvent->m_Ptr);
}

void Event::Internal_SetNativeEvent(void* record)
{
    s_SetNativeEvent.Get<void(void*)>()(record);
}

EventType Event::get_rawType()
{
    return static_cast<EventType>(s_GetRawType.Get<int32_t(Event*)>()(this));
}

EventType Event::get_type()
{
    return static_cast<EventType>(s_GetType.Get<int32_t(Event*)>()(this));
}

EventType Event::GetTypeForControl(int32_t controlID)
{
    return static_cast<EventType>(s_GetTypeForControl.Get<int32_t(Event*, int32_t)>()(this, controlID));
}

Vector2 Event::get_mousePosition()
{
    Vector2 value;
    s_GetMousePosition.Get<void(Event*, Vector2*)>()(this, &value);
    return value;
}

Vector2 Event::get_delta()
{
    Vector2 value;
    s_GetMouseDelta.Get<void(Event*, Vector2*)>()(this, &value);
    return value;
}

EventModifiers Event::get_modifiers()
{
    return static_cast<EventModifiers>(s_GetModifiers.Get<int32_t(Event*)>()(this));
}

char16_t Event::get_character()
{
    return static_cast<char16_t>(s_GetCharacter.Get<uint16_t(Event*)>()(this));
}

Managed::String* Event::get_commandName()
{
    return s_GetCommandName.Get<Managed::String*(Event*)>()(this);
}

KeyCode Event::get_keyCode()
{
    return static_cast<KeyCode>(s_GetKeyCode.Get<uint16_t(Event*)>()(this));
}

bool Event::get_isKey()
{
    const EventType type = get_type();
    return type == EventType::KeyDown || type == EventType::KeyUp;
}

bool Event::get_isMouse()
{
    const auto type = static_cast<int32_t>(get_type());
    return type >= static_cast<int32_t>(EventType::MouseDown) && type <= static_cast<int32_t>(EventType::MouseDrag);
}

void Event::Use()
{
    s_Use.Get<void(Event*)>()(this);
}

bool Event::PopEvent(Event* outEvent)
{
    return s_PopEvent.Get<bool(Event*)>()(outEvent);
}

int32_t Event::GetHashCode()
{
    int32_t start = 1;
    if (get_isKey())
    {
        start = static_cast<uint16_t>(get_keyCode());
    }
    if (get_isMouse())
    {
        const Vector2 position = get_mousePosition();
        start = std::bit_cast<int32_t>(position.x) ^ static_cast<int32_t>(std::bit_cast<uint32_t>(position.y) << 2);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(start) * 37u) | static_cast<int32_t>(get_modifiers());
}

bool Event::Equals(Managed::Object* other)
{
    if (other == nullptr)
    {
        return false;
    }
    if (other == reinterpret_cast<Managed::Object*>(this))
    {
        return true;
    }
    if (Managed::GetObjectClass(other) != Managed::GetObjectClass(reinterpret_cast<Managed::Object*>(this)))
    {
        return false;
    }
    // Equals never throws: an event without its record is unequal to any other.
    try
    {
        auto* event = reinterpret_cast<Event*>(other);
        if (get_type() != event->get_type())
        {
            return false;
        }
        if (((static_cast<int32_t>(get_modifiers()) ^ static_cast<int32_t>(event->get_modifiers())) & ~kCapsLock) != 0)
        {
            return false;
        }
        if (get_isKey())
        {
            return get_keyCode() == event->get_keyCode();
        }
        if (get_isMouse())
        {
            const Vector2 a = get_mousePosition();
            const Vector2 b = event->get_mousePosition();
            const float dx = a.x - b.x;
            const float dy = a.y - b.y;
            return dx * dx + dy * dy < kSamePositionSquared;
        }
    }
    catch (const Managed::ManagedException&)
    {
    }
    return false;
}

Managed::String* Event::ToString()
{
    const EventType type = get_type();
    std::string text;
    if (get_isKey())
    {
        const auto key = std::to_string(static_cast<int32_t>(get_keyCode()));
        const char16_t character = get_character();
        text = std::string("Event:") + TypeName(type);
        if (character != 0)
        {
            text += " Character:\\" + std::to_string(static_cast<int32_t>(character));
        }
        text += " Modifiers:" + ModifierNames(get_modifiers()) + " KeyCode:" + key;
    }
    else if (get_isMouse())
    {
        const Vector2 position = get_mousePosition();
        text = std::string("Event:") + TypeName(type) + " (" + FloatText(position.x) + ", " + FloatText(position.y) +
               ") Modifiers:" + ModifierNames(get_modifiers());
    }
    else if (type == EventType::ValidateCommand || type == EventType::ExecuteCommand)
    {
        Managed::String* command = get_commandName();
        text = std::string("Event:") + TypeName(type) + " \"" +
               (command != nullptr ? Managed::ToUtf8(command) : std::string()) + "\"";
    }
    else
    {
        text = TypeName(type);
    }
    return Managed::NewString(text);
}

namespace
{
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kOverride = Managed::kMethodPublic | Managed::kMethodVirtual;

Detail::EnumMember<EventType> s_EventTypeMembers[] = {
    {"MouseDown", EventType::MouseDown},
    {"MouseUp", EventType::MouseUp},
    {"MouseMove", EventType::MouseMove},
    {"MouseDrag", EventType::MouseDrag},
    {"KeyDown", EventType::KeyDown},
    {"KeyUp", EventType::KeyUp},
    {"ScrollWheel", EventType::ScrollWheel},
    {"Repaint", EventType::Repaint},
    {"Layout", EventType::Layout},
    {"DragUpdated", EventType::DragUpdated},
    {"DragPerform", EventType::DragPerform},
    {"Ignore", EventType::Ignore},
    {"Used", EventType::Used},
    {"ValidateCommand", EventType::ValidateCommand},
    {"ExecuteCommand", EventType::ExecuteCommand},
    {"DragExited", EventType::DragExited},
    {"ContextClick", EventType::ContextClick},
};

Detail::EnumMember<EventModifiers> s_EventModifiersMembers[] = {
    {"None", EventModifiers::None},         {"Shift", EventModifiers::Shift},
    {"Control", EventModifiers::Control},   {"Alt", EventModifiers::Alt},
    {"Command", EventModifiers::Command},   {"Numeric", EventModifiers::Numeric},
    {"CapsLock", EventModifiers::CapsLock}, {"FunctionKey", EventModifiers::FunctionKey},
};

Managed::Class* const s_EventType = Detail::RegisterEnum("VorlaEngine", "EventType", s_EventTypeMembers);
Managed::Class* const s_EventModifiers = Detail::RegisterEnum("VorlaEngine", "EventModifiers", s_EventModifiersMembers);

using E = Event;

Managed::Class* const s_Event =
    Managed::ClassBuilder<E>(kEngineImage, "VorlaEngine", "Event")
        .Field<&E::m_Ptr>("m_Ptr", kPrivate)
        .StaticField<Event*>("s_Current", &E::s_Current, kPrivate)
        .StaticField<Event*>("s_MasterEvent", &E::s_MasterEvent, kPrivate)
        .Finalizer(&E::Finalize)
        .Constructor<&E::Construct>()
        .Method<&E::get_current>("get_current")
        .Method<&E::Internal_MakeMasterEventCurrent>("Internal_MakeMasterEventCurrent", Managed::kMethodPrivate)
        .Method<&E::get_rawType>("get_rawType")
        .Method<&E::get_type>("get_type")
        .Method<&E::GetTypeForControl>("GetTypeForControl")
        .Method<&E::get_mousePosition>("get_mousePosition")
        .Method<&E::get_delta>("get_delta")
        .Method<&E::get_modifiers>("get_modifiers")
        .Method<&E::get_character>("get_character")
        .Method<&E::get_commandName>("get_commandName")
        .Method<&E::get_keyCode>("get_keyCode")
        .Method<&E::get_isKey>("get_isKey")
        .Method<&E::get_isMouse>("get_isMouse")
        .Method<&E::Use>("Use")
        .Method<&E::PopEvent>("PopEvent")
        .Method<&E::GetHashCode>("GetHashCode", kOverride)
        .Method<&E::Equals>("Equals", kOverride)
        .Method<&E::ToString>("ToString", kOverride)
        .Register();
} // namespace
} // namespace VorlaEngine
