#pragma once

// What the script-side API tests share: the environment brings the managed runtime, the engine's
// classes, the scripting manager and the core internal calls up once, as start-up does.
#include "Platform/Managed/ManagedTypes.h"

#include <functional>
#include <string>

namespace EngineAPITest
{
// What the scripting manager's common-class lookup reported at start-up.
const std::string& CommonClassesReport();

// "ClassName: message" of the managed exception the action raised, or "" when none.
std::string RaisedBy(const std::function<void()>& action);

std::string Text(const Managed::String* string);
} // namespace EngineAPITest
