#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <string_view>

// The one key vocabulary of input, axis data, GUI events and scripts: codes 0 to 569, 0 being no
// key. Mouse button i is kMouseButton0 + i; button b of any joystick kJoystickButton0 + b; button b
// of joystick j (1 to 11) kJoystickButton0 + kJoystickButtonCount * j + b.
constexpr int32_t kKeyCodeCount = 570;
constexpr int32_t kMouseButton0 = 323;
constexpr int32_t kMouseButtonCount = 7;
constexpr int32_t kJoystickButton0 = 330;
constexpr int32_t kJoystickButtonCount = 20;
constexpr int32_t kJoystickCount = 11;

constexpr int32_t JoystickButtonKey(int32_t joystick, int32_t button)
{
    return kJoystickButton0 + kJoystickButtonCount * joystick + button;
}

// The lower-case name of a code; empty for codes without one.
EngineString KeyToString(int32_t key);

// The code with exactly this name (byte-wise, so case-sensitive); 0 when none has it.
int32_t StringToKey(std::string_view name);

// The process-wide code-to-name and name-to-code maps. Built by the input manager's class
// initialise hook (later calls return at once) and freed by its clean-up; a look-up before the
// build or after the clean-up builds them first. Main thread only.
void BuildKeyNameTable();
void FreeKeyNameTable();
