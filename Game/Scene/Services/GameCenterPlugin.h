#pragma once

#include "Runtime/Core/Containers/EngineString.h"

// The game's own road for achievements: the achievement store reports each saved progress through
// the exported `_ReportAchievement`, straight to the game service, with the completion banner on.
// It signs nobody in; a report while nobody is signed in is dropped with a log line. Every outcome
// goes to the console log only; nothing comes back to the caller.
namespace Game::Scene
{
class GCNative
{
public:
    // The percent is widened unchanged; neither it nor the identifier is checked.
    void ReportAchievement(const EngineString& identifier, float percent);
};

// The road the achievements report by: the plug-in entry below, unless a test has put its own
// recorder in (null puts the entry back).
using AchievementReportEntry = void (*)(const char* identifier, float percent);
void SetAchievementReportEntry(AchievementReportEntry entry);
void ReportAchievementToPlugin(const char* identifier, float percent);
} // namespace Game::Scene

// The store's external function: the identifier in UTF-8 (the caller keeps it), the percent.
// The name is the one the store's script declares, so it stays unmangled and reserved-looking.
extern "C" void _ReportAchievement(const char* identifier, float percent); // NOLINT(bugprone-reserved-identifier)
