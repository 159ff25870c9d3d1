#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class AudioManager;

// The two reusable managed float arrays sample blocks pass through to scripts: one for script
// filters, one for clip PCM reads, each kept alive by a collector handle and guarded by its own
// recursive mutex. With audio disabled only the mutexes exist.
class ScriptCallbackBuffer
{
public:
    static constexpr int32_t kPCMArrayLength = 4096;

    explicit ScriptCallbackBuffer(const AudioManager& manager);
    ~ScriptCallbackBuffer();
    ScriptCallbackBuffer(const ScriptCallbackBuffer&) = delete;
    ScriptCallbackBuffer& operator=(const ScriptCallbackBuffer&) = delete;

    // The kept array when its length is `count`, else a new one for this call; hold the matching
    // mutex.
    ScriptingArrayPtr GetFilterArray(int32_t count) const;
    ScriptingArrayPtr GetPCMArray(int32_t count) const;

    Mutex& GetFilterMutex() { return m_FilterMutex; }

    Mutex& GetPCMMutex() { return m_PCMMutex; }

    int32_t GetFilterArrayLength() const { return m_FilterLength; }

    int32_t GetPCMArrayLength() const { return m_PCMLength; }

private:
    ScriptingGCHandle m_PCMHandle = 0;
    int32_t m_PCMLength = 0;
    ScriptingGCHandle m_FilterHandle = 0;
    int32_t m_FilterLength = 0;
    mutable Mutex m_FilterMutex;
    mutable Mutex m_PCMMutex;
};
