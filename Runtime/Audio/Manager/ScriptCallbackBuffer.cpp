/*
 * Allocates two managed float arrays at construction and holds each through a collector handle
 * until destruction. Both getters share one helper, which compares the requested count with the
 * kept length. The kit's format is read only in the constructor, so if the format changes later,
 * requests of the new size get a new array on each call.
 */
#include "Runtime/Audio/Manager/ScriptCallbackBuffer.h"

#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>

namespace
{
ScriptingArrayPtr NewFloatArray(int32_t length)
{
    return NewScriptingArray(GetScriptingManager().GetCommonClasses().floatSingle, int32_t(sizeof(float)), length);
}

// A zero handle, as with audio disabled, takes the allocating path even when `count` equals the
// kept length of 0.
ScriptingArrayPtr KeptOrNew(ScriptingGCHandle handle, int32_t length, int32_t count)
{
    if (handle != 0 && length == count)
    {
        return reinterpret_cast<ScriptingArrayPtr>(GetScriptingGCHandleTarget(handle));
    }
    return NewFloatArray(count);
}
} // namespace

ScriptCallbackBuffer::ScriptCallbackBuffer(const AudioManager& manager)
{
    if (manager.GetDisableAudio())
    {
        return;
    }
    unsigned int blockLength = 0;
    int outputChannels = 0;
    int inputChannels = 0;
    if (VorlaMix::System* system = manager.GetVorlaMixSystem())
    {
        int blocks = 0;
        system->getDSPBufferSize(&blockLength, &blocks);
        system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &inputChannels, nullptr, nullptr);
    }
    ScopedMutexLock filterLock(m_FilterMutex);
    ScopedMutexLock pcmLock(m_PCMMutex);
    m_PCMLength = kPCMArrayLength;
    m_PCMHandle = NewScriptingGCHandle(reinterpret_cast<ScriptingObjectPtr>(NewFloatArray(m_PCMLength)));
    // Sized for the wider side: 1024 frames with 2 outputs and 6 inputs give 6144 floats. Without
    // a kit system the length is 0.
    m_FilterLength = int32_t(blockLength) * std::max(outputChannels, inputChannels);
    m_FilterHandle = NewScriptingGCHandle(reinterpret_cast<ScriptingObjectPtr>(NewFloatArray(m_FilterLength)));
}

ScriptCallbackBuffer::~ScriptCallbackBuffer()
{
    if (m_PCMHandle != 0)
    {
        FreeScriptingGCHandle(m_PCMHandle);
    }
    if (m_FilterHandle != 0)
    {
        FreeScriptingGCHandle(m_FilterHandle);
    }
}

ScriptingArrayPtr ScriptCallbackBuffer::GetFilterArray(int32_t count) const
{
    return KeptOrNew(m_FilterHandle, m_FilterLength, count);
}

ScriptingArrayPtr ScriptCallbackBuffer::GetPCMArray(int32_t count) const
{
    return KeptOrNew(m_PCMHandle, m_PCMLength, count);
}
