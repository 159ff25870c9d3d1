#pragma once

#include <string>
#include <vector>

namespace ScriptComponentTest
{
// The engine's class registry, messages and the scripting bridge, brought up once as start-up does.
void EnsureEngine();

// What the test scripts' methods did, in order.
std::vector<std::string>& CallLog();
} // namespace ScriptComponentTest
