#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Testing/TestReports.h"

// A stand-in for a managed wrapper object: big enough for the fields the engine writes.
struct alignas(16) FakeScriptingObject
{
    unsigned char bytes[32] = {};
};
