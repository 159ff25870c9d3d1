#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"

#include <cstddef>
#include <functional>
#include <string>

// The console text that `action`'s reports wrote.
std::string CaptureReports(const std::function<void()>& action);
// What engine start-up in the test environment reported.
const std::string& StartupReports();
size_t CountOccurrences(const std::string& text, const std::string& needle);

// A stand-in for a managed wrapper object: big enough for the fields the engine writes.
struct alignas(16) FakeScriptingObject
{
    unsigned char bytes[32] = {};
};
