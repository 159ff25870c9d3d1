/*
 * Finds a managed method by name, parameter count and flags, testing each class's own methods
 * before moving to its base, so the first match nearest to the starting class wins.
 */
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include "Runtime/Scripting/ScriptingAPI.h"

#include <cstring>
#include <vector>

namespace
{
bool Matches(ScriptingMethodPtr method, const char* name, int32_t paramCount, int32_t searchFlags)
{
    if (strcmp(GetScriptingMethodName(method), name) != 0 || IsScriptingMethodGenericDefinition(method))
    {
        return false;
    }
    int32_t params = GetScriptingMethodParamCount(method);
    if (paramCount != -1 && paramCount != params)
    {
        return false;
    }
    bool isInstance = IsScriptingMethodInstance(method);
    if ((searchFlags & kSearchStaticOnly) && isInstance)
    {
        return false;
    }
    if ((searchFlags & kSearchInstanceOnly) && !isInstance)
    {
        return false;
    }
    // This filter adds to paramCount rather than replacing it: -1 with the flag accepts methods of
    // 0 parameters, while 2 with the flag matches nothing.
    if ((searchFlags & kSearchParameterlessOnly) && params != 0)
    {
        return false;
    }
    return true;
}
} // namespace

ScriptingMethodPtr FindScriptingMethodEx(ScriptingClassPtr klass, const char* name, int32_t paramCount,
                                         int32_t searchFlags)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    std::vector<ScriptingMethodPtr> methods;
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
    {
        // One buffer serves the whole walk, emptied so that only the current class's methods are
        // tested.
        methods.clear();
        GetScriptingClassMethods(current, methods);
        for (ScriptingMethodPtr method : methods)
        {
            if (Matches(method, name, paramCount, searchFlags))
            {
                return method;
            }
        }
        // Tested after the scan, so the starting class itself is searched even with the flag set.
        if (searchFlags & kSearchDeclaredOnly)
        {
            break;
        }
    }
    return nullptr;
}
