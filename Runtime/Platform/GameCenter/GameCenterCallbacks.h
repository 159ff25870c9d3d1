#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <functional>

// Answers to the script side: each calls the named static method of GameCenterPlatform (the common
// scripting classes' `gameCenterPlatform`) at once. Script code runs on the main thread only: a call
// from another thread is logged and dropped. Without the class nothing is called. A managed
// exception of the answer is logged and does not reach the caller.
void InvokeGameCenterCallback(const char* method);
void InvokeGameCenterCallback(const char* method, int32_t argument);
void InvokeGameCenterCallback(const char* method, ScriptingArrayPtr array);
// A record passed by value (its address) or a script object, then an index.
void InvokeGameCenterCallback(const char* method, void* record, int32_t number);
void InvokeGameCenterCallbackWithObject(const char* method, ScriptingObjectPtr object, int32_t number);
// An instance method of a script object (the GcLeaderboard fillers): an array, a record, an integer
// or a text, on the main thread.
void InvokeOnScriptObject(ScriptingObjectPtr target, const char* method, ScriptingArrayPtr array);
void InvokeOnScriptObject(ScriptingObjectPtr target, const char* method, void* record);
void InvokeOnScriptObject(ScriptingObjectPtr target, const char* method, uint32_t value);
void InvokeOnScriptObject(ScriptingObjectPtr target, const char* method, const char* text);
// Runs `work` now on the main thread, else hands it to the next drain.
void RunOnGameCenterMainThread(std::function<void()> work);

// A new script array of `length` zeroed records of the named common class ("GcAchievementData",
// "GcScoreData"); null when the class is missing or the heap is exhausted.
ScriptingArrayPtr NewGameCenterAchievementArray(int32_t length);
ScriptingArrayPtr NewGameCenterScoreArray(int32_t length);

// Opened around every answer to script code: a thread other than the main one is attached to the
// scripting runtime for the scope and detached at its end. Four threads can be attached at once; one
// that gets no slot stays unattached and must not run script code.
class ScopedThreadAttach
{
public:
    ScopedThreadAttach();
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

    // The main thread, or a thread that got a slot.
    bool IsAttached() const { return m_Attached; }

private:
    bool m_Attached = true;
    bool m_Detach = false;
};

// An answer queued for a later frame: the static method's name (a literal) and its argument.
constexpr int32_t kNoGameCenterArgument = -1000;

struct GameCenterCallbackRecord
{
    const char* method;
    // kNoGameCenterArgument: the method is called without an argument.
    int32_t argument;
};

// From any thread: the record goes to the back of the queue.
void QueueGameCenterCallback(const char* method, int32_t argument = kNoGameCenterArgument);
// From any thread: work that must run on the main thread (it makes script objects and calls script
// answers), run by the next drain before its queued record, in the order handed over.
void QueueGameCenterDelivery(std::function<void()> work);
// The player loop's step, once per frame on the main thread: every handed-over delivery in order,
// then at most one queued record. The queue's lock is held throughout; it is recursive, so script
// code run here may queue more.
void ProcessGameCenterCallbackQueue();
// Drops everything queued (tests).
void ClearGameCenterCallbackQueue();
