/*
 * Collects reset functions in one process-wide list and runs them on request.
 */
#include "ScriptAPI/UI/UIStatics.h"

#include <vector>

namespace VorlaEngine::UI
{
namespace
{
std::vector<void (*)()>& Resets()
{
    // Built on first call, so static registrars may run in any order.
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

UIStaticsReset::UIStaticsReset(void (*reset)())
{
    Resets().push_back(reset);
}

void ResetUIStatics()
{
    for (void (*reset)() : Resets())
    {
        reset();
    }
}
} // namespace VorlaEngine::UI
