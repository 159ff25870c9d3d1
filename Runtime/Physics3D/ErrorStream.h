#pragma once

// The kit's reports into the engine's log: debug and performance warnings are dropped, debug info
// is a plain log line, everything else an error naming the kit's source file and line.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

class ErrorStream : public VorlaPhys::ErrorCallback
{
public:
    ~ErrorStream() override = default;
    void reportError(VorlaPhys::ErrorCode::Enum code, const char* message, const char* file, int line) override;
};
