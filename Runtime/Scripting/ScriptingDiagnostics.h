#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The message reporter's pre-format hook while the runtime runs: gives messages reported on the
// main thread (attached to the runtime, without kReportNoStackTrace) the managed stack trace.
void LogStackTraceHook(const char* message, EngineString& stackTrace, EngineString& rawStackTrace, int32_t errorNumber,
                       EngineString& file, int32_t& line, int32_t mode);
void InstallLogStackTraceHook();
void RemoveLogStackTraceHook();

// Runs the managed post-processing of a stack trace into `out`; leaves it untouched when the managed
// side lacks it or fails.
void PostprocessStackTrace(const char* text, EngineString& out);

// Message and stack trace of a managed exception; `info` is left as it was when the managed side
// fails.
void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);

// One log entry (mode kReportScriptException | kReportScriptingError | kReportLog) for a managed
// exception, pointing at the context object; a non-empty prefix goes before the message.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix);

// Runs the parameterless constructor of a non-null object and logs what it throws.
void RunScriptingObjectConstructorLogged(ScriptingObjectPtr object);
