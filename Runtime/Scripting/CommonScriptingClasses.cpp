#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include <cstdio>

namespace
{
ScriptingClassPtr FindOptionalClass(const char* assembly, const char* namespaze, const char* name)
{
    return GetScriptingClassByAssembly(assembly, namespaze, name);
}

ScriptingMethodPtr FindOptionalMethod(const char* assembly, const char* namespaze, const char* className,
                                      const char* methodName)
{
    ScriptingClassPtr klass = GetScriptingClassByAssembly(assembly, namespaze, className);
    return klass ? FindScriptingMethod(klass, methodName, -1) : nullptr;
}
} // namespace

ScriptingClassPtr GetRequiredScriptingClass(const char* assembly, const char* namespaze, const char* name)
{
    ScriptingClassPtr klass = FindOptionalClass(assembly, namespaze, name);
    if (klass == nullptr)
    {
        char text[1024];
        snprintf(text, sizeof(text), "Unable to find type [%s]%s.%s", assembly, namespaze, name);
        ReportMessage(text, 0, "", 32, kReportError, 0);
    }
    return klass;
}

ScriptingMethodPtr GetRequiredScriptingMethod(const char* assembly, const char* namespaze, const char* className,
                                              const char* methodName)
{
    ScriptingMethodPtr method = FindOptionalMethod(assembly, namespaze, className, methodName);
    if (method == nullptr)
    {
        char text[1024];
        snprintf(text, sizeof(text), "Unable to find method %s in [%s]%s.%s", methodName, assembly, namespaze,
                 className);
        ReportMessage(text, 0, "", 18, kReportError, 0);
    }
    return method;
}

void CommonScriptingClasses::Init()
{
#define VORLA_FIND_CLASS(member, assembly, namespaze, name, required)                                                  \
    member = (required) ? GetRequiredScriptingClass(assembly, namespaze, name)                                         \
                        : FindOptionalClass(assembly, namespaze, name);
#define VORLA_FIND_ENGINE_CLASS(member, name, required)                                                                \
    member = (required) ? GetRequiredScriptingClass("VorlaEngine.dll", "VorlaEngine", name)                            \
                        : FindOptionalClass("VorlaEngine.dll", "VorlaEngine", name);
#define VORLA_FIND_METHOD(member, assembly, namespaze, klass, name, required)                                          \
    member = (required) ? GetRequiredScriptingMethod(assembly, namespaze, klass, name)                                 \
                        : FindOptionalMethod(assembly, namespaze, klass, name);
    VORLA_COMMON_SCRIPTING_CLASSES(VORLA_FIND_CLASS)
    VORLA_COMMON_ENGINE_CLASSES(VORLA_FIND_ENGINE_CLASS)
    VORLA_COMMON_SCRIPTING_METHODS(VORLA_FIND_METHOD)
#undef VORLA_FIND_CLASS
#undef VORLA_FIND_ENGINE_CLASS
#undef VORLA_FIND_METHOD

    engineImage = engineObject ? GetScriptingClassImage(engineObject) : nullptr;
    floatSingleArray = floatSingle ? GetScriptingArrayClass(floatSingle, 1) : nullptr;
}
