#pragma once

#include <cstdint>

// Report mode bits as the reporting pipeline reads them.
enum ReportModeBits : int32_t
{
    kReportError = 0x1,
    kReportAssert = 0x2,
    kReportLog = 0x4,
    kReportWarning = 0x200,
    kReportScriptException = 0x20000,
};

// Every engine error, warning, assertion and log line goes through here. Engine code passes an
// empty file name and its own source line; `instanceID` names the object the message concerns.
void ReportMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                   int32_t instanceID);

// Plain formatted console text (console level 5).
void LogToConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define ErrorString(message) ReportMessage((message), 0, "", __LINE__, kReportError, 0)
#define ErrorStringObject(message, instanceID) ReportMessage((message), 0, "", __LINE__, kReportError, (instanceID))
#define WarningString(message) ReportMessage((message), 0, "", __LINE__, kReportWarning, 0)
#define WarningStringObject(message, instanceID) \
    ReportMessage((message), 0, "", __LINE__, kReportWarning, (instanceID))
#define LogString(message) ReportMessage((message), 0, "", __LINE__, kReportLog, 0)
