#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstdarg>
#include <cstdint>

template <MemLabelIdentifier Label>
class LabelledString;

// Report mode bits as the reporting pipeline reads them. A mode picks the log type (tested in the
// order: script exception, error, assert, warning, log) and the console level.
enum ReportModeBits : int32_t
{
    kReportError = 0x1,
    kReportAssert = 0x2,
    kReportLog = 0x4,
    kReportFatal = 0x10,
    kReportAssetImportError = 0x40,
    kReportAssetImportWarning = 0x80,
    kReportScriptingError = 0x100,
    kReportWarning = 0x200,
    kReportScriptingLog = 0x400,
    kReportScriptCompileError = 0x800,
    kReportScriptCompileWarning = 0x1000,
    kReportStickyError = 0x2000,
    kReportStackTraceWithoutFileLine = 0x4000, // the pre-format hook leaves file and line out of the trace
    kReportOutOfMemory = 0x8000,
    kReportScriptException = 0x20000,
    kReportNoStackTrace = 0x40000, // the pre-format hook extracts no stack trace
    kReportScriptingAssertion = 0x100000,
};

// The log type handed to the managed log callback.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

LogType GetLogTypeFromMode(int32_t mode);
// 3 for log bits (0x404), 2 for warning bits (0x280), 1 for assert, else 0.
int GetConsoleLevelFromMode(int32_t mode);
constexpr int kLogToConsoleLevel = 5;

// Every engine error, warning, assertion and log line goes through here. Engine code passes an
// empty file name and its own source line; `instanceID` names the object the message concerns.
// A report raised while the same thread is dispatching one is dropped.
void ReportMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                   int32_t instanceID);

// Reports unless the same (instance id, mode, text) was already reported since the last clear.
void ReportMessageOnce(const char* message, int32_t mode, int32_t instanceID);
void ClearReportMessageOnce();

// Plain formatted console text (console level 5).
void LogToConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Each line of a multi-line text as its own console line; runs of "\n" and "\r" separate lines,
// and a longer line is cut into pieces of `maxPieceLength` (-1 means 1023).
void LogLinesToConsole(const char* text, int maxPieceLength = -1);

// The console writer behind every path: offers the line to the console hook, then (unless the hook
// answers false) writes it to the standard output and flushes.
void WriteConsole(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Answers whether the line should still reach the standard output.
using ConsoleHook = bool (*)(int level, const char* format, va_list args);
using ManagedLogCallback = void (*)(const char* message, const char* stackTrace, int32_t logType);
// May fill the traces and change the file and line of the report.
using PreFormatHook = void (*)(const char* message, LabelledString<kMemString>& stackTrace,
                               LabelledString<kMemString>& consoleTrace, int32_t errorNumber,
                               LabelledString<kMemString>& file, int32_t& line, int32_t mode);

// Each replaces the previous hook; null removes it. The managed callback runs on the main thread
// only, unless installed with `anyThread`.
void SetConsoleHook(ConsoleHook hook);
void SetManagedLogCallback(ManagedLogCallback callback, bool anyThread);
void SetPreFormatHook(PreFormatHook hook);

#define ErrorString(message) ReportMessage((message), 0, "", __LINE__, kReportError, 0)
#define ErrorStringObject(message, instanceID) ReportMessage((message), 0, "", __LINE__, kReportError, (instanceID))
#define WarningString(message) ReportMessage((message), 0, "", __LINE__, kReportWarning, 0)
#define WarningStringObject(message, instanceID) ReportMessage((message), 0, "", __LINE__, kReportWarning, (instanceID))
#define LogString(message) ReportMessage((message), 0, "", __LINE__, kReportLog, 0)
