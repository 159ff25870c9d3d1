#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <vector>

// Stores the arguments (program name included) and computes the batch-mode and automated flags.
// Called once by the shell before other threads start.
void SetCommandLine(int argc, const char* const* argv);

// True when any argument equals "-" + name, ignoring the case of ASCII letters.
bool HasCommandLineSwitch(const char* name);
// The arguments after the first match of the switch, up to the next one that begins with "-".
std::vector<EngineString> GetCommandLineSwitchValues(const char* name);
EngineString GetFirstCommandLineSwitchValue(const char* name);

bool IsBatchMode();
bool IsAutomatedRun();
// False in batch mode or an automated run: no render thread, no hardware statistics report.
bool IsInteractiveSession();
