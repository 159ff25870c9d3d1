#pragma once

// The kit's test seam: counts and logs calls by name and answers forced results, so engine tests
// run their start-up fallbacks and "no kit call" checks against the real kit. Off by default;
// when off, a call costs one relaxed atomic load.
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

#include <atomic>
#include <string>
#include <vector>

namespace VorlaMix
{
class Sound;
class System;

namespace Seam
{
// Turns counting, logging and forced results on or off; turning it on clears all of them.
void Enable(bool enabled);
bool IsEnabled();
// Calls of `name` (for example "System::init") since the seam was enabled.
int CallCount(const char* name);
// Calls of every name.
int TotalCalls();
// The names of the calls in order, when logging was asked for.
void SetLogging(bool logging);
std::vector<std::string> Log();
// `name` answers `result` without doing anything: once, or until the seam is disabled.
void ForceResult(const char* name, VORLAMIX_RESULT result, bool always);
// The system's device-list callback runs at its next update, as when the device list changes.
void RaiseDeviceListChanged(System* system);
// Blocks of the mix the SDL output's device callback has taken from the ring.
uint64_t OutputBlocksTaken(System* system);
// Waits until the loader thread has finished opening `sound`, at most `seconds`; false on the
// time running out.
bool AwaitOpened(Sound* sound, double seconds);

namespace Detail
{
extern std::atomic<bool> g_Enabled;
VORLAMIX_RESULT Enter(const char* name);
// Wakes the waiters of AwaitOpened; the loader calls it after each open.
void NoteOpenFinished();
} // namespace Detail
} // namespace Seam
} // namespace VorlaMix

// The first line of every kit entry point.
#define VORLAMIX_SEAM(name)                                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        if (::VorlaMix::Seam::Detail::g_Enabled.load(std::memory_order_relaxed))                                       \
        {                                                                                                              \
            const VORLAMIX_RESULT forcedResult = ::VorlaMix::Seam::Detail::Enter(name);                                \
            if (forcedResult != VORLAMIX_OK)                                                                           \
            {                                                                                                          \
                return forcedResult;                                                                                   \
            }                                                                                                          \
        }                                                                                                              \
    } while (false)
