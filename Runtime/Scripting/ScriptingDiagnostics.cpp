/*
 * Turns managed exceptions and ordinary log messages into log entries that carry managed stack
 * traces. LogScriptingException extracts the texts of an exception, leaves a pointer to them in a
 * thread-local and reports the message; the pre-format hook then copies the traces from there. For
 * other messages the hook asks managed code for the current trace. Both paths pass the raw trace
 * through PostprocessStackTrace for the readable one. Entries get these traces only while the hook
 * is installed.
 */
#include "Runtime/Scripting/ScriptingDiagnostics.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include <atomic>
#include <cstdio>

namespace
{
constexpr int32_t kScriptExceptionMode = kReportScriptException | kReportScriptingError | kReportLog;

// Set by the first call of PostprocessStackTrace; the atomic exchange lets at most one thread go
// on to the managed call.
std::atomic<bool> g_ProjectFolderSet{false};

// The exception being logged on this thread: the hook hands its traces to the entry instead of the
// trace of the code that logs it.
thread_local const ScriptingExceptionInfo* t_LoggingException = nullptr;

const CommonScriptingClasses* GetCommonClassesIfAny()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager ? &manager->GetCommonClasses() : nullptr;
}
} // namespace

// `out` is written only on success. Without the managed method, or when it throws, the caller's
// text stays as it was, so callers must not take a changed `out` for granted.
void PostprocessStackTrace(const char* text, EngineString& out)
{
    const CommonScriptingClasses* common = GetCommonClassesIfAny();
    if (!g_ProjectFolderSet.exchange(true) && common != nullptr && common->setProjectFolder != nullptr)
    {
        ScriptingInvocation invocation(common->setProjectFolder);
        invocation.AddString("ZINTRATOBEIMPLEMENTED");
        invocation.Invoke();
    }
    if (common == nullptr || common->postprocessStacktrace == nullptr)
    {
        return;
    }
    ScriptingInvocation invocation(common->postprocessStacktrace);
    invocation.logException = false;
    invocation.AddString(text);
    invocation.AddBoolean(true);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        LogToConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = ScriptingStringToEngineString(result);
}

void LogStackTraceHook(const char*, EngineString& stackTrace, EngineString& rawStackTrace, int32_t, EngineString& file,
                       int32_t& line, int32_t mode)
{
    // Tested before the thread and mode checks below: the traces are ready-made, so this branch
    // runs no managed code and works on any thread. File and line are replaced too.
    if (const ScriptingExceptionInfo* info = t_LoggingException)
    {
        stackTrace = info->stackTrace;
        rawStackTrace = info->rawStackTrace;
        file = info->file;
        line = info->line;
        return;
    }
    // Messages come from every thread; only the main thread may run managed code here.
    if (!CurrentThreadIsMainThread() || GetCurrentScriptingThread() == nullptr || (mode & kReportNoStackTrace))
    {
        return;
    }
    ScriptingClassPtr utility = GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine", "StackTraceUtility");
    ScriptingMethodPtr extract = utility ? FindScriptingMethod(utility, "ExtractStackTrace", 0) : nullptr;
    if (extract == nullptr)
    {
        return;
    }
    ScriptingInvocationNoArgs invocation(extract);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        LogToConsole("Failed to extract zintra stacktrace from Log message\n");
        return;
    }
    EngineString raw = ScriptingStringToEngineString(result);
    // Leaves before the suffix is added; otherwise a message with no managed trace would get one
    // made of the suffix alone.
    if (raw.empty())
    {
        return;
    }
    if (!(mode & kReportStackTraceWithoutFileLine))
    {
        char suffix[1024];
        snprintf(suffix, sizeof(suffix), "\n[%s line %d]", file.c_str(), line);
        raw += suffix;
    }
    // Stored before the postprocessing, so the entry keeps its raw trace even if that step fails.
    rawStackTrace = raw;
    PostprocessStackTrace(raw.c_str(), stackTrace);
}

void InstallLogStackTraceHook()
{
    SetPreFormatHook(&LogStackTraceHook);
}

void RemoveLogStackTraceHook()
{
    SetPreFormatHook(nullptr);
}

void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    const CommonScriptingClasses* common = GetCommonClassesIfAny();
    if (common == nullptr || common->extractStringFromExceptionInternal == nullptr)
    {
        return;
    }
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    ScriptingInvocation invocation(common->extractStringFromExceptionInternal);
    invocation.logException = false;
    invocation.AddObject(exception);
    // The managed method gets the addresses of the two locals and fills them in; they are read
    // only after the check for a second exception.
    invocation.AddStruct(&message);
    invocation.AddStruct(&stackTrace);
    ScriptingExceptionPtr second = nullptr;
    invocation.Invoke(&second);
    if (second != nullptr)
    {
        EngineString text("Couldn't extract exception string from exception (another exception of class '");
        text += GetScriptingClassName(GetScriptingObjectClass(second));
        text += "' was thrown while processing the stack trace)";
        ErrorString(text.c_str());
        return;
    }
    info.message = ScriptingStringToEngineString(message);
    info.rawStackTrace = ScriptingStringToEngineString(stackTrace);
    PostprocessStackTrace(info.rawStackTrace.c_str(), info.stackTrace);
    info.errorNumber = 0;
    // Never empty after a successful extraction. LogScriptingException relies on this to tell a
    // failed extraction from an exception whose message is empty.
    info.file = "currently not available on zintra";
    info.line = -1;
}

// The prefix is joined to the message with no separator, so it has to bring its own: "Load: " and
// "bad id" give "Load: bad id".
void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix)
{
    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    if (info.message.empty() && info.file.empty() && exception != nullptr)
    {
        // No managed extraction available: at least name the exception's class.
        info.message = GetScriptingClassName(GetScriptingObjectClass(exception));
    }
    EngineString message;
    if (prefix != nullptr && prefix[0] != '\0')
    {
        message = prefix;
    }
    message += info.message;

    // `info` lives on this stack frame, so the pointer must not outlast the call. The earlier
    // value is put back instead of null, so that an exception logged while another is being
    // reported on this thread leaves the outer one in place. Extraction is finished before the
    // pointer is set.
    const ScriptingExceptionInfo* previous = t_LoggingException;
    t_LoggingException = &info;
    ReportMessage(message.c_str(), info.errorNumber, info.file.c_str(), info.line, kScriptExceptionMode,
                  contextInstanceID);
    t_LoggingException = previous;
}

// An exception from the constructor ends here as a log entry without context or prefix; the caller
// gets no sign that construction failed.
void RunScriptingObjectConstructorLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
    {
        return;
    }
    ScriptingExceptionPtr exception = nullptr;
    RunScriptingObjectConstructor(object, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, 0, "");
    }
}
