#pragma once

#include <string>
#include <vector>

namespace ScriptComponentTest
{
// What the test scripts' methods did, in order.
std::vector<std::string>& CallLog();
} // namespace ScriptComponentTest
