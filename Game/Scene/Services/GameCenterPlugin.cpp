/*
 * Carries one achievement report from the game to the platform's game service. A call to
 * ReportAchievementToPlugin goes to the recorder in s_ReportEntry if one is set, otherwise through
 * _ReportAchievement to a GCNative, which submits only for a signed-in player. The service's
 * answer arrives later in a handler that captures nothing, so it does not depend on the GCNative
 * or the caller still existing.
 */
#include "Game/Scene/Services/GameCenterPlugin.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/GameCenter/GameServiceBackend.h"

namespace Game::Scene
{
namespace
{
// Shared by all reports: a recorder stays in force until the setter replaces it, and null selects
// _ReportAchievement.
AchievementReportEntry s_ReportEntry = nullptr;
} // namespace

void SetAchievementReportEntry(AchievementReportEntry entry)
{
    s_ReportEntry = entry;
}

void ReportAchievementToPlugin(const char* identifier, float percent)
{
    if (s_ReportEntry != nullptr)
    {
        s_ReportEntry(identifier, percent);
        return;
    }
    _ReportAchievement(identifier, percent);
}

void GCNative::ReportAchievement(const EngineString& identifier, float percent)
{
    // The null test comes first, so IsAuthenticated is not called through a null service.
    GameServiceBackend* service = GetGameServiceBackend();
    if (service == nullptr || !service->IsAuthenticated())
    {
        LogToConsole("Please Authenticate before Reporting Achievement\n");
        return;
    }
    LogToConsole("Creating Achievement: %s\n", identifier.c_str());
    GameServiceAchievement achievement;
    achievement.identifier = identifier;
    // Widened without scaling: 50 goes out as 50.0, not 0.5.
    achievement.percentComplete = static_cast<double>(percent);
    // The handler may run on any thread; it only writes its log line.
    service->ReportAchievement(achievement, true,
                               [](GameServiceError error)
                               {
                                   if (error)
                                   {
                                       LogToConsole("Achievement Submission Failed with Error:%s\n", error->c_str());
                                   }
                                   else
                                   {
                                       LogToConsole("Achievement Succesfully Reported.\n");
                                   }
                               });
}
} // namespace Game::Scene

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the achievement store's script declares.
extern "C" void _ReportAchievement(const char* identifier, float percent)
{
    // GCNative has no fields, so a temporary one per call is enough.
    Game::Scene::GCNative native;
    native.ReportAchievement(EngineString(identifier != nullptr ? identifier : ""), percent);
}
