#pragma once

#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

// VorlaEngine.Input with its records: keys, mouse buttons, axes, the pointer, the frame's touches,
// the device location and the input-method composition members.
namespace VorlaEngine
{
// VorlaEngine.KeyCode: the engine's key codes, passed on unchanged. Only the members C++ code uses
// are named here; the script side sees every member.
enum class KeyCode : int32_t
{
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    A = 97,
    C = 99,
    Q = 113,
    V = 118,
    X = 120,
    Delete = 127,
    KeypadEnter = 271,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Home = 278,
    End = 279,
    Mouse0 = 323,
};

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class LocationServiceStatus : int32_t
{
    Stopped = 0,
    Initializing = 1,
    Running = 2,
    Failed = 3,
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

// One touch of the frame, copied field by field to and from native code.
struct Touch
{
    int32_t m_FingerId = 0;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta = 0.0f;
    int32_t m_TapCount = 0;
    TouchPhase m_Phase = TouchPhase::Began;

    int32_t get_fingerId() const { return m_FingerId; }

    Vector2 get_position() const { return m_Position; }

    TouchPhase get_phase() const { return m_Phase; }
};

struct LocationInfo
{
    double m_Timestamp = 0.0;
    float m_Latitude = 0.0f;
    float m_Longitude = 0.0f;
    float m_Altitude = 0.0f;
    float m_HorizontalAccuracy = 0.0f;
    float m_VerticalAccuracy = 0.0f;

    float get_latitude() const { return m_Latitude; }

    float get_longitude() const { return m_Longitude; }
};

// The object Input.location answers; it has no state of its own.
struct LocationService : Managed::Object
{
    // Internal calls.
    bool get_isEnabledByUser();
    LocationServiceStatus get_status();
    LocationInfo get_lastData();
    void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
};

struct Input
{
    // Internal calls. Key codes outside the engine's raise System.ArgumentException; code 0 is false.
    static bool GetKeyInt(int32_t key);
    static bool GetKeyUpInt(int32_t key);
    static bool GetKeyDownInt(int32_t key);
    static float GetAxis(Managed::String* axisName);
    static float GetAxisRaw(Managed::String* axisName);
    static bool GetButtonDown(Managed::String* buttonName);
    // Buttons 0 to 6; others raise System.ArgumentException.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static void ResetInputAxes();
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_anyKeyDown();
    static int32_t get_touchCount();
    static Touch GetTouch(int32_t index);
    static void set_imeCompositionMode(IMECompositionMode value);
    static Managed::String* get_compositionString();
    static void INTERNAL_set_compositionCursorPos(Vector2* value);

    static bool GetKey(KeyCode key) { return GetKeyInt(static_cast<int32_t>(key)); }

    static bool GetKeyDown(KeyCode key) { return GetKeyDownInt(static_cast<int32_t>(key)); }

    static bool GetKeyUp(KeyCode key) { return GetKeyUpInt(static_cast<int32_t>(key)); }

    static bool get_mousePresent() { return false; }

    static bool get_touchSupported() { return true; }

    static Managed::ArrayOf<Touch>* get_touches();
    // One object for the process, made on first use.
    static LocationService* get_location();

    static void set_compositionCursorPos(Vector2 value) { INTERNAL_set_compositionCursorPos(&value); }

    static LocationService* locationServiceInstance;
};
} // namespace VorlaEngine
