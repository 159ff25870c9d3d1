#pragma once

#include <cstdint>

// VorlaEngine.Cursor: the mouse cursor's visibility and lock, which this platform does not have.
namespace VorlaEngine
{
enum class CursorLockMode : int32_t
{
    None = 0,
    Locked = 1,
    Confined = 2,
};

struct Cursor
{
    static void set_visible(bool value);
    static void set_lockState(CursorLockMode value);
};
} // namespace VorlaEngine
