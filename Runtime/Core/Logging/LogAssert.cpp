/*
 * Carries reports to the managed callback and the console. ReportMessage lets the pre-format hook
 * fill in the traces, then DispatchMessage calls the callback and picks a console layout, and
 * WriteConsoleVA offers the text to the console hook before it prints. ReportMessageOnce puts a
 * locked set of earlier reports in front of this path. Per-thread flags stop reports that are
 * raised while another is being handled from recursing.
 */
#include "Runtime/Core/Logging/LogAssert.h"

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>

namespace
{
// Plain process-wide pointers in the pipeline's contract; atomics so that a hook changed at
// shutdown is read cleanly by threads still reporting.
std::atomic<ConsoleHook> g_ConsoleHook{nullptr};
std::atomic<ManagedLogCallback> g_ManagedLogCallback{nullptr};
// While this is false, reports from other threads skip the managed callback and reach only the
// console.
std::atomic<bool> g_ManagedLogAnyThread{false};
std::atomic<PreFormatHook> g_PreFormatHook{nullptr};

// Being per thread, this drops a report raised by the callback or the console hook on the same
// thread, while other threads go on reporting.
thread_local bool t_DispatchingMessage = false;
// A report raised inside the pre-format hook skips the hook instead of recursing into it.
thread_local bool t_InPreFormatHook = false;

using OnceKey = std::tuple<int32_t, int32_t, EngineString>;
using OnceSet = std::set<OnceKey>;

// Reports come from many threads, so the once-set is locked.
std::unique_ptr<OnceSet> g_OnceSet;

// A local static is built on first use, so the mutex is ready however early the init callbacks
// run.
Mutex& OnceSetMutex()
{
    static Mutex mutex;
    return mutex;
}

void CreateOnceSet()
{
    ScopedMutexLock lock(OnceSetMutex());
    if (g_OnceSet == nullptr)
    {
        g_OnceSet = std::make_unique<OnceSet>();
    }
}

void DestroyOnceSet()
{
    ScopedMutexLock lock(OnceSetMutex());
    g_OnceSet.reset();
}

RegisterInitCallbacksOnLoad g_RegisterOnceSet(CreateOnceSet, DestroyOnceSet, 0);

void WriteConsoleVA(int level, const char* format, va_list args)
{
    ConsoleHook hook = g_ConsoleHook.load(std::memory_order_acquire);
    if (hook != nullptr)
    {
        va_list hookArgs;
        // A va_list that the hook has read from cannot be used again, so the hook gets a copy and
        // vfprintf below keeps the original.
        va_copy(hookArgs, args);
        bool keepGoing = hook(level, format, hookArgs);
        va_end(hookArgs);
        // A hook that returns false has the last word: nothing goes to stdout.
        if (!keepGoing)
        {
            return;
        }
    }
    vfprintf(stdout, format, args);
    // Flushed each time, so the text has left the buffer if the process ends abruptly afterwards.
    fflush(stdout);
}

void DispatchMessage(const char* message, const EngineString& stackTrace, const EngineString& consoleTrace,
                     int32_t errorNumber, const char* file, int32_t line, int32_t mode)
{
    if (t_DispatchingMessage)
    {
        return;
    }
    t_DispatchingMessage = true;

    LogType logType = GetLogTypeFromMode(mode);
    ManagedLogCallback callback = g_ManagedLogCallback.load(std::memory_order_acquire);
    // The callback is loaded before its flag, the reverse of the order in which
    // SetManagedLogCallback stores them. A thread that sees a new callback therefore also sees its
    // flag.
    if (callback != nullptr && (g_ManagedLogAnyThread.load(std::memory_order_acquire) || CurrentThreadIsMainThread()))
    {
        callback(message, stackTrace.c_str(), logType);
    }

    // The message and its trace go to the console as two arguments, with no joined copy made of them.
    // A report without a file name (engine code passes none) names no place: a line number without its
    // file tells a reader nothing, so neither is written.
    int level = GetConsoleLevelFromMode(mode);
    // The name can be read without a null check because ReportMessage has turned null into an
    // empty text.
    const bool named = *file != '\0';
    if (errorNumber != 0 && named)
    {
        WriteConsole(level, "%s\n%s \n(Error: %i Filename: %s Line: %i)\n\n", message, consoleTrace.c_str(),
                     errorNumber, file, line);
    }
    else if (errorNumber != 0)
    {
        WriteConsole(level, "%s\n%s(Error: %i)\n\n", message, consoleTrace.c_str(), errorNumber);
    }
    else if (named)
    {
        WriteConsole(level, "%s\n%s \n(Filename: %s Line: %i)\n\n", message, consoleTrace.c_str(), file, line);
    }
    else
    {
        WriteConsole(level, "%s\n%s\n", message, consoleTrace.c_str());
    }

    t_DispatchingMessage = false;
}
} // namespace

// The first matching group wins, so the order of the tests matters: 0x201 holds an error bit (0x1)
// and a warning bit (0x200) and gives kLogTypeError.
LogType GetLogTypeFromMode(int32_t mode)
{
    if (mode & kReportScriptException)
    {
        return kLogTypeException;
    }
    if (mode & (0x100000 | 0x2000 | 0x800 | 0x100 | 0x40 | 0x10 | 0x1))
    {
        return kLogTypeError;
    }
    if (mode & kReportAssert)
    {
        return kLogTypeAssert;
    }
    if (mode & (0x1000 | 0x200 | 0x80))
    {
        return kLogTypeWarning;
    }
    return kLogTypeLog;
}

// Levels group the bits differently from the log types: 0x1000 is a warning there but level 0
// here. The first match wins again, so 0x204 gives 3 and not 2.
int GetConsoleLevelFromMode(int32_t mode)
{
    if (mode & 0x404)
    {
        return 3;
    }
    if (mode & 0x280)
    {
        return 2;
    }
    if (mode & 0x2)
    {
        return 1;
    }
    return 0;
}

void ReportMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode, int32_t)
{
    if (message == nullptr)
    {
        message = "";
    }
    if (file == nullptr)
    {
        file = "";
    }
    EngineString stackTrace;
    EngineString consoleTrace;
    EngineString fileText;
    PreFormatHook hook = g_PreFormatHook.load(std::memory_order_acquire);
    // While this thread is dispatching, DispatchMessage will drop the report, so the hook is not
    // run for it.
    if (hook != nullptr && !t_DispatchingMessage && !t_InPreFormatHook)
    {
        // The hook works on a copy that it may change. "file" then points into that copy, so
        // fileText is declared outside this block to live until the dispatch is done.
        fileText = file;
        t_InPreFormatHook = true;
        hook(message, stackTrace, consoleTrace, errorNumber, fileText, line, mode);
        t_InPreFormatHook = false;
        file = fileText.c_str();
    }
    DispatchMessage(message, stackTrace, consoleTrace, errorNumber, file, line, mode);
}

void ReportMessageOnce(const char* message, int32_t mode, int32_t instanceID)
{
    if (message == nullptr)
    {
        message = "";
    }
    {
        // The lock covers only the lookup; it is released before the report goes out, so no hook
        // or callback runs while it is held.
        ScopedMutexLock lock(OnceSetMutex());
        // emplace reports false for a key already present. The key joins instance, mode and text,
        // so the same text from another instance is reported again. While there is no set, nothing
        // is held back.
        if (g_OnceSet != nullptr && !g_OnceSet->emplace(instanceID, mode, EngineString(message)).second)
        {
            return;
        }
    }
    ReportMessage(message, 0, "", 0, mode, instanceID);
}

void ClearReportMessageOnce()
{
    ScopedMutexLock lock(OnceSetMutex());
    if (g_OnceSet != nullptr)
    {
        g_OnceSet->clear();
    }
}

void WriteConsole(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteConsoleVA(level, format, args);
    va_end(args);
}

void LogToConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteConsoleVA(kLogToConsoleLevel, format, args);
    va_end(args);
}

void LogLinesToConsole(const char* text, int maxPieceLength)
{
    if (text == nullptr)
    {
        return;
    }
    size_t maxPiece = maxPieceLength <= 0 ? 1023 : static_cast<size_t>(maxPieceLength);
    const char* p = text;
    while (*p != '\0')
    {
        // Skips a whole run of line ends, so "\r\n" is one break and empty lines print nothing.
        while (*p == '\n' || *p == '\r')
        {
            ++p;
        }
        const char* lineEnd = p + strcspn(p, "\n\r");
        while (p < lineEnd)
        {
            size_t length = static_cast<size_t>(lineEnd - p);
            // A line of 2500 characters goes out as 1023, 1023 and 454 with the default limit. The
            // piece has no terminating null, so its length is passed as the precision, which
            // printf takes as an int.
            int piece = static_cast<int>(length < maxPiece ? length : maxPiece);
            WriteConsole(kLogToConsoleLevel, "%.*s\n", piece, p);
            p += piece;
        }
    }
}

void SetConsoleHook(ConsoleHook hook)
{
    g_ConsoleHook.store(hook, std::memory_order_release);
}

void SetManagedLogCallback(ManagedLogCallback callback, bool anyThread)
{
    // The flag is stored first, so a thread that picks up the new callback cannot pair it with the
    // earlier flag.
    g_ManagedLogAnyThread.store(anyThread, std::memory_order_release);
    g_ManagedLogCallback.store(callback, std::memory_order_release);
}

void SetPreFormatHook(PreFormatHook hook)
{
    g_PreFormatHook.store(hook, std::memory_order_release);
}
