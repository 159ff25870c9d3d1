#pragma once

#include "Platform/Managed/Corlib.h"

// VorlaEngine.Debug: script log lines, warnings, errors and exceptions into the engine's reporting.
// A context names the engine object the line is about.
namespace VorlaEngine
{
class Object;

struct Debug
{
    // A null message logs the null-message placeholder.
    static void Log(Managed::Object* message);
    static void LogError(Managed::Object* message);
    // These raise System.NullReferenceException for a null message before anything is logged.
    static void LogError(Managed::Object* message, Object* context);
    static void LogWarning(Managed::Object* message);
    static void LogWarning(Managed::Object* message, Object* context);
    static void LogException(Managed::ExceptionObject* exception);
    static void LogException(Managed::ExceptionObject* exception, Object* context);

    // Level 0 log, 1 warning, any other value error.
    static void Internal_Log(int32_t level, Managed::String* msg, Object* obj);
    static void Internal_LogException(Managed::ExceptionObject* exception, Object* obj);
};
} // namespace VorlaEngine
