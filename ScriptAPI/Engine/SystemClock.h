#pragma once

#include "Platform/Managed/DateTime.h"

// VorlaEngine.SystemClock: the current local date and time.
namespace VorlaEngine
{
struct SystemClock
{
    static Managed::DateTime get_now() { return Managed::DateTime::get_Now(); }
};
} // namespace VorlaEngine
