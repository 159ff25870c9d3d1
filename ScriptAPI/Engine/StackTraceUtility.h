#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <string>
#include <vector>

// VorlaEngine.StackTraceUtility: the text of stack traces and managed exceptions that accompanies
// script log lines. The scripting bridge calls ExtractStackTrace, ExtractStringFromExceptionInternal,
// PostprocessStacktrace and SetProjectFolder by name.
namespace VorlaEngine
{
class StackTraceUtility : public Managed::ScriptObject
{
public:
    // File paths starting with it are shortened; null reads as empty.
    static Managed::String* projectFolder;

    static void SetProjectFolder(Managed::String* folder);
    // The calling thread's trace without this frame.
    static Managed::String* ExtractStackTrace();
    // One line per frame that has a method and a declaring type.
    static std::string ExtractFormattedStackTrace(const std::vector<const Managed::Method*>& frames);
    // A null or non-string name raises System.NullReferenceException.
    static bool IsSystemStacktraceType(Managed::Object* name);
    static Managed::String* ExtractStringFromException(Managed::Object* exception);
    // The innermost exception's type and message, and the chained traces with the current one after them.
    static void ExtractStringFromExceptionInternal(Managed::Object* exceptiono, Managed::String*& message,
                                                   Managed::String*& stackTrace);
    static Managed::String* PostprocessStacktrace(Managed::String* oldString, bool stripEngineInternalInformation);
};
} // namespace VorlaEngine
