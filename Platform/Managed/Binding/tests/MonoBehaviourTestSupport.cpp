/*
 * Holds the one call log that test scripts append to in order.
 */
#include "Platform/Managed/Binding/tests/MonoBehaviourTestSupport.h"

namespace ScriptComponentTest
{
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}
} // namespace ScriptComponentTest
