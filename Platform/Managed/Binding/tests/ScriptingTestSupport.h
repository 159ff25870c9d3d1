#pragma once

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <map>
#include <string>
#include <vector>

namespace ScriptingTest
{
// An engine class registry the tests fill: id -> (name, base id).
class TestClassRegistry : public ScriptingClassRegistry
{
public:
    struct Entry
    {
        std::string name;
        int32_t baseID;
    };

    std::map<int32_t, Entry> classes;

    void CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& classIDs) const override;
    const char* ClassIDToName(int32_t classID) const override;
    int32_t GetBaseClassID(int32_t classID) const override;
};

TestClassRegistry& GetTestClassRegistry();

// Every report the scripting tests see: console text, log type, stack trace.
struct CapturedLog
{
    std::string message;
    std::string stackTrace;
    int32_t logType;
};

// Captures reports for its lifetime and keeps them from the standard output.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<CapturedLog>& Entries() const;
    const std::vector<std::string>& ConsoleLines() const;
    bool ConsoleContains(const std::string& text) const;
};

// The report lines CommonScriptingClasses::Init wrote at start-up.
std::vector<std::string> GetCommonClassesInitLines();

inline ScriptingClassPtr ToScripting(void* klass)
{
    return static_cast<ScriptingClassPtr>(klass);
}
} // namespace ScriptingTest
