#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"

namespace TestSetup
{
namespace
{
std::string g_Reports;
} // namespace

// In engine start-up's order: message ids exist before the initialise hooks register handlers,
// and the dispatch is built once every handler is in.
EngineClasses::EngineClasses()
{
    g_Reports = CaptureReports([] { StartEngineClasses(); });
}

EngineClasses::~EngineClasses()
{
    RunClassCleanupHooks();
}

const std::string& EngineClasses::Reports()
{
    return g_Reports;
}
} // namespace TestSetup
