#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <vector>

// Stores a copy of the arguments (program name included) and derives the three switches from them
// again. Called by the engine's first start-up step before other threads start.
void SetCommandLine(int argc, const char* const* argv);

// True when any argument equals "-" + name, ignoring the case of ASCII letters.
bool HasCommandLineSwitch(const char* name);
// True when the argument is one of the switches SetCommandLine derives ("-batchmode", "-automated",
// "-runUnitTests", in any case), which an entry point's own argument parser passes over.
bool IsEngineCommandLineSwitch(const char* argument);
// The arguments after the first match of the switch, up to the next one that begins with "-".
std::vector<EngineString> GetCommandLineSwitchValues(const char* name);
EngineString GetFirstCommandLineSwitchValue(const char* name);

bool IsBatchMode();
bool IsAutomatedRun();
// "-runUnitTests": kept for the scripts' test runners; nothing in the player acts on it.
bool IsRunUnitTests();
// False in batch mode or an automated run: no render thread, no hardware statistics report.
bool IsInteractiveSession();
