/*
 * Forwards input and location queries to the engine through internal call sites and registers the
 * types involved with the script runtime. A typical wrapper asks its site for a function of a
 * given signature and calls it at once, so that signature has to agree with the site's text. Two
 * members do more: get_touches gathers single touches into an array, and get_location creates a
 * shared object on first use. The registrations run during static initialisation, enums first; the
 * KeyCode enum is assembled from a table and several counted series.
 */
#include "ScriptAPI/Engine/Input.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EnumSupport.h"

#include <deque>
#include <string>

namespace VorlaEngine
{
namespace
{
// Each text names the managed type, the method and its parameter types. constinit makes the sites
// ready at compile time, so they are usable before any dynamic initialiser has run, including
// those of other source files.
constinit Managed::InternalCallSite s_GetKeyInt("VorlaEngine.Input::GetKeyInt(System.Int32)");
constinit Managed::InternalCallSite s_GetKeyUpInt("VorlaEngine.Input::GetKeyUpInt(System.Int32)");
constinit Managed::InternalCallSite s_GetKeyDownInt("VorlaEngine.Input::GetKeyDownInt(System.Int32)");
constinit Managed::InternalCallSite s_GetAxis("VorlaEngine.Input::GetAxis(System.String)");
constinit Managed::InternalCallSite s_GetAxisRaw("VorlaEngine.Input::GetAxisRaw(System.String)");
constinit Managed::InternalCallSite s_GetButtonDown("VorlaEngine.Input::GetButtonDown(System.String)");
constinit Managed::InternalCallSite s_GetMouseButton("VorlaEngine.Input::GetMouseButton(System.Int32)");
constinit Managed::InternalCallSite s_GetMouseButtonDown("VorlaEngine.Input::GetMouseButtonDown(System.Int32)");
constinit Managed::InternalCallSite s_GetMouseButtonUp("VorlaEngine.Input::GetMouseButtonUp(System.Int32)");
constinit Managed::InternalCallSite s_ResetInputAxes("VorlaEngine.Input::ResetInputAxes()");
constinit Managed::InternalCallSite s_MousePosition("VorlaEngine.Input::get_mousePosition()");
constinit Managed::InternalCallSite s_MouseScrollDelta("VorlaEngine.Input::get_mouseScrollDelta()");
constinit Managed::InternalCallSite s_AnyKeyDown("VorlaEngine.Input::get_anyKeyDown()");
constinit Managed::InternalCallSite s_TouchCount("VorlaEngine.Input::get_touchCount()");
constinit Managed::InternalCallSite s_GetTouch("VorlaEngine.Input::GetTouch(System.Int32)");
constinit Managed::InternalCallSite
    s_SetCompositionMode("VorlaEngine.Input::set_imeCompositionMode(VorlaEngine.IMECompositionMode)");
constinit Managed::InternalCallSite s_CompositionString("VorlaEngine.Input::get_compositionString()");
// The ampersand in the text marks a by-reference parameter, which the wrapper passes as a Vector2
// pointer.
constinit Managed::InternalCallSite
    s_SetCompositionCursor("VorlaEngine.Input::INTERNAL_set_compositionCursorPos(VorlaEngine.Vector2&)");
// The LocationService members are instance methods, yet their wrappers pass only the listed
// arguments on and leave the object out; it has no state the engine could need.
constinit Managed::InternalCallSite s_IsEnabledByUser("VorlaEngine.LocationService::get_isEnabledByUser()");
constinit Managed::InternalCallSite s_Status("VorlaEngine.LocationService::get_status()");
constinit Managed::InternalCallSite s_LastData("VorlaEngine.LocationService::get_lastData()");
constinit Managed::InternalCallSite s_Start("VorlaEngine.LocationService::Start(System.Single,System.Single)");
} // namespace

// Null until get_location runs for the first time. The registration of Input exposes this same
// variable as a static field, so scripts and C++ code share one slot.
LocationService* Input::locationServiceInstance = nullptr;

// Takes the bare integer because the internal call is declared that way. GetKey in the header
// casts its KeyCode and comes here, so KeyCode::A arrives as 97; GetKeyDown and GetKeyUp reach
// their own calls likewise.
bool Input::GetKeyInt(int32_t key)
{
    return s_GetKeyInt.Get<bool(int32_t)>()(key);
}

bool Input::GetKeyUpInt(int32_t key)
{
    return s_GetKeyUpInt.Get<bool(int32_t)>()(key);
}

bool Input::GetKeyDownInt(int32_t key)
{
    return s_GetKeyDownInt.Get<bool(int32_t)>()(key);
}

float Input::GetAxis(Managed::String* axisName)
{
    return s_GetAxis.Get<float(Managed::String*)>()(axisName);
}

float Input::GetAxisRaw(Managed::String* axisName)
{
    return s_GetAxisRaw.Get<float(Managed::String*)>()(axisName);
}

bool Input::GetButtonDown(Managed::String* buttonName)
{
    return s_GetButtonDown.Get<bool(Managed::String*)>()(buttonName);
}

bool Input::GetMouseButton(int32_t button)
{
    return s_GetMouseButton.Get<bool(int32_t)>()(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return s_GetMouseButtonDown.Get<bool(int32_t)>()(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return s_GetMouseButtonUp.Get<bool(int32_t)>()(button);
}

void Input::ResetInputAxes()
{
    s_ResetInputAxes.Get<void()>()();
}

Vector3 Input::get_mousePosition()
{
    return s_MousePosition.Get<Vector3()>()();
}

Vector2 Input::get_mouseScrollDelta()
{
    return s_MouseScrollDelta.Get<Vector2()>()();
}

bool Input::get_anyKeyDown()
{
    return s_AnyKeyDown.Get<bool()>()();
}

int32_t Input::get_touchCount()
{
    return s_TouchCount.Get<int32_t()>()();
}

// Indices count from 0 up to get_touchCount() - 1, which is the range get_touches walks through.
Touch Input::GetTouch(int32_t index)
{
    return s_GetTouch.Get<Touch(int32_t)>()(index);
}

// The enum crosses as its integer value, so IMECompositionMode::Off is sent as 2; the enum's
// numbers are part of the contract with the engine.
void Input::set_imeCompositionMode(IMECompositionMode value)
{
    s_SetCompositionMode.Get<void(int32_t)>()(static_cast<int32_t>(value));
}

Managed::String* Input::get_compositionString()
{
    return s_CompositionString.Get<Managed::String*()>()();
}

// When the call comes from set_compositionCursorPos, value points at that function's own parameter
// and is valid only until the call returns.
void Input::INTERNAL_set_compositionCursorPos(Vector2* value)
{
    s_SetCompositionCursor.Get<void(Vector2*)>()(value);
}

// Every call allocates a new array and makes one internal call per touch plus one for the count,
// so a caller that loops over the touches does better to keep the result than to ask again for
// each element.
Managed::ArrayOf<Touch>* Input::get_touches()
{
    // The count is read once and used for both the array length and the loop, so the index cannot
    // run past the array. With 2 touches the loop stores GetTouch(0) and GetTouch(1); with none it
    // is skipped.
    const int32_t count = get_touchCount();
    auto* touches = reinterpret_cast<Managed::ArrayOf<Touch>*>(Managed::NewArray(Managed::ClassOf<Touch>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Touch is a value type, so the record is written into the array's own storage instead of
        // being stored as a reference.
        Managed::ArrayAt<Touch>(touches, i) = GetTouch(i);
    }
    return touches;
}

// Later calls return the object made by the first one, so callers may compare or keep the pointer;
// nothing here ever resets it.
LocationService* Input::get_location()
{
    if (!locationServiceInstance)
    {
        locationServiceInstance =
            reinterpret_cast<LocationService*>(Managed::NewObject(Managed::ClassOf<LocationService>()));
    }
    return locationServiceInstance;
}

bool LocationService::get_isEnabledByUser()
{
    return s_IsEnabledByUser.Get<bool()>()();
}

// The engine answers with a bare integer that is cast without a range check, so the enum's values
// 0 to 3 have to stay equal to the engine's codes.
LocationServiceStatus LocationService::get_status()
{
    return static_cast<LocationServiceStatus>(s_Status.Get<int32_t()>()());
}

LocationInfo LocationService::get_lastData()
{
    return s_LastData.Get<LocationInfo()>()();
}

// Both arguments are floats, so swapping them would still compile; accuracy comes first and
// distance second.
void LocationService::Start(float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    s_Start.Get<void(float, float)>()(desiredAccuracyInMeters, updateDistanceInMeters);
}

namespace
{
// The key code members: the named keys, then the counted series.
struct NamedKeyCode
{
    const char* name;
    int32_t code;
};

// Codes up to 127 follow ASCII, such as Space at 32. The gaps at 48 to 57, 97 to 122, 256 to 265
// and 282 to 296 belong to the counted series added in RegisterKeyCode. Two names may share a
// code: RightCommand and RightApple are both 309, and LeftCommand and LeftApple both 310.
constexpr NamedKeyCode kNamedKeyCodes[] = {
    {"None", 0},
    {"Backspace", 8},
    {"Tab", 9},
    {"Clear", 12},
    {"Return", 13},
    {"Pause", 19},
    {"Escape", 27},
    {"Space", 32},
    {"Exclaim", 33},
    {"DoubleQuote", 34},
    {"Hash", 35},
    {"Dollar", 36},
    {"Ampersand", 38},
    {"Quote", 39},
    {"LeftParen", 40},
    {"RightParen", 41},
    {"Asterisk", 42},
    {"Plus", 43},
    {"Comma", 44},
    {"Minus", 45},
    {"Period", 46},
    {"Slash", 47},
    {"Colon", 58},
    {"Semicolon", 59},
    {"Less", 60},
    {"Equals", 61},
    {"Greater", 62},
    {"Question", 63},
    {"At", 64},
    {"LeftBracket", 91},
    {"Backslash", 92},
    {"RightBracket", 93},
    {"Caret", 94},
    {"Underscore", 95},
    {"BackQuote", 96},
    {"Delete", 127},
    {"KeypadPeriod", 266},
    {"KeypadDivide", 267},
    {"KeypadMultiply", 268},
    {"KeypadMinus", 269},
    {"KeypadPlus", 270},
    {"KeypadEnter", 271},
    {"KeypadEquals", 272},
    {"UpArrow", 273},
    {"DownArrow", 274},
    {"RightArrow", 275},
    {"LeftArrow", 276},
    {"Insert", 277},
    {"Home", 278},
    {"End", 279},
    {"PageUp", 280},
    {"PageDown", 281},
    {"Numlock", 300},
    {"CapsLock", 301},
    {"ScrollLock", 302},
    {"RightShift", 303},
    {"LeftShift", 304},
    {"RightControl", 305},
    {"LeftControl", 306},
    {"RightAlt", 307},
    {"LeftAlt", 308},
    {"RightCommand", 309},
    {"RightApple", 309},
    {"LeftCommand", 310},
    {"LeftApple", 310},
    {"LeftWindows", 311},
    {"RightWindows", 312},
    {"AltGr", 313},
    {"Help", 315},
    {"Print", 316},
    {"SysReq", 317},
    {"Break", 318},
    {"Menu", 319},
};

// Owns its name because the counted names are put together at run time, unlike the literals in the
// table above. The value is stored beside it so that the registered field has an address to refer
// to.
struct KeyCodeMember
{
    std::string name;
    KeyCode value;
};

// Fills the member list first and then registers one literal field per entry. It is meant to run
// once, for s_KeyCode: the list is static, so a second call would append every member again.
Managed::Class* RegisterKeyCode()
{
    // The names and values live for the process: the runtime keeps their addresses.
    static std::deque<KeyCodeMember> members;
    // Appending to a deque never moves the elements already in it. A vector would relocate them as
    // it grows, and with them the values and the characters of short names that are stored inside
    // the string objects.
    const auto add = [](std::string name, int32_t code)
    {
        members.push_back({std::move(name), static_cast<KeyCode>(code)});
    };
    for (const NamedKeyCode& key : kNamedKeyCodes)
    {
        add(key.name, key.code);
    }
    // Both digit series run side by side: i = 7 gives Alpha7 = 55, the ASCII code of the digit,
    // and Keypad7 = 263. The keypad series ends at 265, just before KeypadPeriod at 266.
    for (int32_t i = 0; i < 10; ++i)
    {
        add("Alpha" + std::to_string(i), 48 + i);
        add("Keypad" + std::to_string(i), 256 + i);
    }
    // The member is named by the capital letter but carries the code of the small one: C gives 97
    // + 2 = 99, the same value as KeyCode::C in the header.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
    {
        add(std::string(1, letter), 97 + (letter - 'A'));
    }
    // The count starts at 1, so the base is one below the first code: F1 is 282 and F15 is 296,
    // while 281 itself is PageDown.
    for (int32_t i = 1; i <= 15; ++i)
    {
        add("F" + std::to_string(i), 281 + i);
    }
    // Gives Mouse0 = 323 to Mouse6 = 329, the seven buttons GetMouseButton accepts, and ends right
    // before the joystick codes.
    for (int32_t i = 0; i < 7; ++i)
    {
        add("Mouse" + std::to_string(i), 323 + i);
    }
    // Joysticks 9 to 11 have codes but no members.
    for (int32_t joystick = 0; joystick <= 8; ++joystick)
    {
        // Number 0 stands for the series without a number, so its names read JoystickButton0,
        // while the next series starts with Joystick1Button0.
        const std::string prefix = joystick == 0 ? "Joystick" : "Joystick" + std::to_string(joystick);
        for (int32_t button = 0; button < 20; ++button)
        {
            // Each joystick takes a block of 20 codes. JoystickButton0 is 330, Joystick3Button5 is
            // 330 + 60 + 5 = 395, and the last one, Joystick8Button19, is 330 + 160 + 19 = 509.
            add(prefix + "Button" + std::to_string(button), 330 + 20 * joystick + button);
        }
    }
    Managed::ClassBuilder<KeyCode> builder(kEngineImage, "VorlaEngine", "KeyCode");
    // The loop variable has to be a reference: the addresses handed to the builder must be those
    // of the stored members, and a copy would be gone after each round.
    for (KeyCodeMember& member : members)
    {
        builder.StaticField<KeyCode>(member.name.c_str(), &member.value,
                                     Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}

using Detail::EnumMember;

// Pairs each script name with the header's enumerator, so the number scripts see cannot drift from
// the one C++ uses. A new enumerator needs an entry here to be visible to scripts.
EnumMember<TouchPhase> s_TouchPhaseMembers[] = {
    {"Began", TouchPhase::Began}, {"Moved", TouchPhase::Moved},       {"Stationary", TouchPhase::Stationary},
    {"Ended", TouchPhase::Ended}, {"Canceled", TouchPhase::Canceled},
};

EnumMember<LocationServiceStatus> s_LocationStatusMembers[] = {
    {"Stopped", LocationServiceStatus::Stopped},
    {"Initializing", LocationServiceStatus::Initializing},
    {"Running", LocationServiceStatus::Running},
    {"Failed", LocationServiceStatus::Failed},
};

EnumMember<IMECompositionMode> s_CompositionModeMembers[] = {
    {"Auto", IMECompositionMode::Auto},
    {"On", IMECompositionMode::On},
    {"Off", IMECompositionMode::Off},
};

// Within this source file these initialisers run in the order written, so the enums are registered
// before Touch and Input, whose fields and methods use them.
Managed::Class* const s_KeyCode = RegisterKeyCode();
Managed::Class* const s_TouchPhase = Detail::RegisterEnum("VorlaEngine", "TouchPhase", s_TouchPhaseMembers);
Managed::Class* const s_LocationServiceStatus =
    Detail::RegisterEnum("VorlaEngine", "LocationServiceStatus", s_LocationStatusMembers);
Managed::Class* const s_IMECompositionMode =
    Detail::RegisterEnum("VorlaEngine", "IMECompositionMode", s_CompositionModeMembers);

constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// All seven fields are registered as private, but only finger id, position and phase have
// accessors; the others are known to the runtime as fields alone.
Managed::Class* const s_Touch = Managed::ClassBuilder<Touch>(kEngineImage, "VorlaEngine", "Touch")
                                    .Field<&Touch::m_FingerId>("m_FingerId", kPrivate)
                                    .Field<&Touch::m_Position>("m_Position", kPrivate)
                                    .Field<&Touch::m_RawPosition>("m_RawPosition", kPrivate)
                                    .Field<&Touch::m_PositionDelta>("m_PositionDelta", kPrivate)
                                    .Field<&Touch::m_TimeDelta>("m_TimeDelta", kPrivate)
                                    .Field<&Touch::m_TapCount>("m_TapCount", kPrivate)
                                    .Field<&Touch::m_Phase>("m_Phase", kPrivate)
                                    .Method<&Touch::get_fingerId>("get_fingerId")
                                    .Method<&Touch::get_position>("get_position")
                                    .Method<&Touch::get_phase>("get_phase")
                                    .Register();

// As with Touch, the fields are private; latitude and longitude are the values with a registered
// getter.
Managed::Class* const s_LocationInfo = Managed::ClassBuilder<LocationInfo>(kEngineImage, "VorlaEngine", "LocationInfo")
                                           .Field<&LocationInfo::m_Timestamp>("m_Timestamp", kPrivate)
                                           .Field<&LocationInfo::m_Latitude>("m_Latitude", kPrivate)
                                           .Field<&LocationInfo::m_Longitude>("m_Longitude", kPrivate)
                                           .Field<&LocationInfo::m_Altitude>("m_Altitude", kPrivate)
                                           .Field<&LocationInfo::m_HorizontalAccuracy>("m_HorizontalAccuracy", kPrivate)
                                           .Field<&LocationInfo::m_VerticalAccuracy>("m_VerticalAccuracy", kPrivate)
                                           .Method<&LocationInfo::get_latitude>("get_latitude")
                                           .Method<&LocationInfo::get_longitude>("get_longitude")
                                           .Register();

using L = LocationService;

Managed::Class* const s_LocationService = Managed::ClassBuilder<L>(kEngineImage, "VorlaEngine", "LocationService")
                                              .Method<&L::get_isEnabledByUser>("get_isEnabledByUser")
                                              .Method<&L::get_status>("get_status")
                                              .Method<&L::get_lastData>("get_lastData")
                                              .Method<&L::Start>("Start")
                                              .Register();

using I = Input;

// The integer key queries are private, so scripts go through the KeyCode forms. The location field
// is private too, which leaves get_location as the public way in and ensures the object exists
// before it is handed out.
Managed::Class* const s_Input =
    Managed::ClassBuilder<I>(kEngineImage, "VorlaEngine", "Input")
        .StaticClass()
        .StaticField<LocationService*>("locationServiceInstance", &I::locationServiceInstance, kPrivate)
        .Method<&I::GetKeyInt>("GetKeyInt", Managed::kMethodPrivate)
        .Method<&I::GetKeyUpInt>("GetKeyUpInt", Managed::kMethodPrivate)
        .Method<&I::GetKeyDownInt>("GetKeyDownInt", Managed::kMethodPrivate)
        .Method<&I::GetKey>("GetKey")
        .Method<&I::GetKeyDown>("GetKeyDown")
        .Method<&I::GetKeyUp>("GetKeyUp")
        .Method<&I::GetAxis>("GetAxis")
        .Method<&I::GetAxisRaw>("GetAxisRaw")
        .Method<&I::GetButtonDown>("GetButtonDown")
        .Method<&I::GetMouseButton>("GetMouseButton")
        .Method<&I::GetMouseButtonDown>("GetMouseButtonDown")
        .Method<&I::GetMouseButtonUp>("GetMouseButtonUp")
        .Method<&I::ResetInputAxes>("ResetInputAxes")
        .Method<&I::get_mousePosition>("get_mousePosition")
        .Method<&I::get_mouseScrollDelta>("get_mouseScrollDelta")
        .Method<&I::get_anyKeyDown>("get_anyKeyDown")
        .Method<&I::get_mousePresent>("get_mousePresent")
        .Method<&I::get_touchSupported>("get_touchSupported")
        .Method<&I::get_touchCount>("get_touchCount")
        .Method<&I::GetTouch>("GetTouch")
        .Method<&I::get_touches>("get_touches")
        .Method<&I::get_location>("get_location")
        .Method<&I::set_imeCompositionMode>("set_imeCompositionMode")
        .Method<&I::get_compositionString>("get_compositionString")
        .Method<&I::set_compositionCursorPos>("set_compositionCursorPos")
        .Method<&I::INTERNAL_set_compositionCursorPos>("INTERNAL_set_compositionCursorPos", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
