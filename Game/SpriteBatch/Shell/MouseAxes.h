#pragma once

// The two mouse axes of the engine's input settings that the shell reads while the cursor is locked,
// and the sensitivity the game's data folder gives them: one unit per device pixel of motion, so the
// locked pointer keeps the pace of the unlocked one (a new project's axes give a tenth of that).
#include "Runtime/Input/InputManager.h"

#include <string_view>

namespace Game
{
inline constexpr const char* kMouseAxisX = "Mouse X";
inline constexpr const char* kMouseAxisY = "Mouse Y";
inline constexpr float kMouseAxisSensitivity = 1.0f;

// The game's mouse axes on the engine's input settings; every other axis stays as it is.
inline void ApplyGameMouseAxes(::InputManager& input)
{
    for (InputAxis& axis : input.GetAxes())
    {
        const std::string_view name(axis.m_Name.c_str());
        if (axis.type == InputAxis::kMouseMovement && (name == kMouseAxisX || name == kMouseAxisY))
        {
            axis.sensitivity = kMouseAxisSensitivity;
        }
    }
}
} // namespace Game
