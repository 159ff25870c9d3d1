/*
 * Looks up script classes and methods by name and turns misses into error reports. The two free
 * functions report a miss at once, while Init goes through the header's lists, collects the
 * required misses and reports them in one message at the end. Both ways share the same quiet
 * lookups, so a miss leaves the same result in either: a null handle. The text of the last Init
 * report is kept between calls, which is why a refill with unchanged gaps is silent.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include <cstdio>
#include <string>

namespace
{
ScriptingClassPtr FindOptionalClass(const char* assembly, const char* namespaze, const char* name)
{
    return GetScriptingClassByAssembly(assembly, namespaze, name);
}

// Null stands for a missing class as well as a missing method, so callers can't tell the two apart
// and report both as a missing method.
ScriptingMethodPtr FindOptionalMethod(const char* assembly, const char* namespaze, const char* className,
                                      const char* methodName)
{
    ScriptingClassPtr klass = GetScriptingClassByAssembly(assembly, namespaze, className);
    return klass ? FindScriptingMethod(klass, methodName, -1) : nullptr;
}
} // namespace

// The report doesn't stop the caller: null still comes back and has to be checked.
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

namespace
{
// The required members Init did not find, reported together once the table is filled.
struct MissingCommonMembers
{
    std::string names;
    int types = 0;
    int methods = 0;
    std::string single; // the one member's own report while only one is missing

    // Builds two texts for one miss: the bare name for the joined list and the full sentence for
    // single, which a later miss overwrites. single is therefore meaningful while the two counts
    // add up to one.
    void AddType(const char* assembly, const char* namespaze, const char* name)
    {
        char text[512];
        snprintf(text, sizeof(text), "[%s]%s.%s", assembly, namespaze, name);
        Add(text);
        snprintf(text, sizeof(text), "Unable to find type [%s]%s.%s", assembly, namespaze, name);
        single = text;
        ++types;
    }

    void AddMethod(const char* assembly, const char* namespaze, const char* className, const char* methodName)
    {
        char text[512];
        snprintf(text, sizeof(text), "%s in [%s]%s.%s", methodName, assembly, namespaze, className);
        Add(text);
        snprintf(text, sizeof(text), "Unable to find method %s in [%s]%s.%s", methodName, assembly, namespaze,
                 className);
        single = text;
        ++methods;
    }

    void Add(const char* text)
    {
        // The separator goes in front from the second entry on, so the list has no trailing comma.
        names += names.empty() ? "" : ", ";
        names += text;
    }
};

// The text of the last report, so that refilling the table with the same gaps says nothing new.
std::string g_LastMissingReport;
} // namespace

void CommonScriptingClasses::Init()
{
    // Until the script side has all its classes many required members are missing: they are
    // reported in one line rather than one report each. A single missing member gets its own report.
    MissingCommonMembers missing;
    // The result is assigned even when it is null, so a refill doesn't leave an old handle behind
    // for a class that is no longer found.
    auto findClass = [&](const char* assembly, const char* namespaze, const char* name, bool required)
    {
        ScriptingClassPtr klass = FindOptionalClass(assembly, namespaze, name);
        if (klass == nullptr && required)
        {
            missing.AddType(assembly, namespaze, name);
        }
        return klass;
    };
    auto findMethod =
        [&](const char* assembly, const char* namespaze, const char* klass, const char* name, bool required)
    {
        ScriptingMethodPtr method = FindOptionalMethod(assembly, namespaze, klass, name);
        if (method == nullptr && required)
        {
            missing.AddMethod(assembly, namespaze, klass, name);
        }
        return method;
    };
#define VORLA_FIND_CLASS(member, assembly, namespaze, name, required)                                                  \
    member = findClass(assembly, namespaze, name, required);
#define VORLA_FIND_ENGINE_CLASS(member, name, required)                                                                \
    member = findClass("VorlaEngine.dll", "VorlaEngine", name, required);
#define VORLA_FIND_METHOD(member, assembly, namespaze, klass, name, required)                                          \
    member = findMethod(assembly, namespaze, klass, name, required);
    VORLA_COMMON_SCRIPTING_CLASSES(VORLA_FIND_CLASS)
    VORLA_COMMON_ENGINE_CLASSES(VORLA_FIND_ENGINE_CLASS)
    VORLA_COMMON_SCRIPTING_METHODS(VORLA_FIND_METHOD)
#undef VORLA_FIND_CLASS
#undef VORLA_FIND_ENGINE_CLASS
#undef VORLA_FIND_METHOD

    engineImage = engineObject ? GetScriptingClassImage(engineObject) : nullptr;
    // The derived handles come after the expansions above, which set engineObject and floatSingle.
    floatSingleArray = floatSingle ? GetScriptingArrayClass(floatSingle, 1) : nullptr;

    std::string report;
    // The number passed on matches the free functions' reports, 32 for a type and 18 for a method;
    // the summary keeps 32.
    int line = 32;
    if (missing.types + missing.methods == 1)
    {
        report = missing.single;
        line = missing.methods == 1 ? 18 : 32;
    }
    else if (missing.types + missing.methods > 1)
    {
        char counts[160];
        snprintf(counts, sizeof(counts),
                 "Unable to find %d types and %d methods of the script side; they stay null: ", missing.types,
                 missing.methods);
        // Joined as strings, because the name list can be far longer than the counts buffer. Two
        // types and one method missing begin with "Unable to find 2 types and 1 methods".
        report = counts + missing.names;
    }
    if (report != g_LastMissingReport)
    {
        if (!report.empty())
        {
            ReportMessage(report.c_str(), 0, "", line, kReportError, 0);
        }
        // An empty report is stored too, so a gap that was closed and opens again later is
        // reported again.
        g_LastMissingReport = report;
    }
}
