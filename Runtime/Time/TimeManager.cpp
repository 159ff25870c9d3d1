#include "Runtime/Time/TimeManager.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/TimeSinceStartup.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeReadings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr float kMinimumFixedDeltaTime = 0.0001f;
constexpr float kMaximumFixedDeltaTime = 10.0f;
// Bounds for stored settings beyond the fixed delta's own: a hundredfold speed-up, ten seconds of
// game time per frame, and at most 10000 fixed steps from a full maximum step (the defaults give
// about 17; at time scale 1 every maximum up to one second is left alone). The first frame after a
// load advances by 0.02 x time scale, so it takes at most 0.02 x 100 / 0.0001 = 20000 steps.
constexpr float kMaximumTimeScale = 100.0f;
constexpr float kMaximumMaximumTimestep = 10.0f;
constexpr float kMaximumFixedStepsPerFrame = 10000.0f;
// The step assumed for the first frame after a load, and the smallest step a frame advances by.
constexpr float kFirstFrameAfterLoadStep = 0.02f;
constexpr double kMinimumStep = 0.00001;
constexpr float kSmallestInvertibleDelta = 0.00001f;

// The engine's one start-up clock, which the web transfers' estimates read too.
double ReadStartupClock(void*)
{
    return GetTimeSinceStartup();
}

const bool g_TimeManagerProvided = []
{
    RegisterClassImplementation(
        TimeManager::kClassID,
        ClassImplementation{&ProduceObject<TimeManager>, int32_t(sizeof(TimeManager)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

TimeManager::TimeManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_Clock(&ReadStartupClock)
{
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    m_FixedTime.smoothDeltaTime = kDefaultFixedDeltaTime;
    m_FixedTime.invDeltaTime = 1.0f / kDefaultFixedDeltaTime;
    ResetTime(IsApplicationPlaying());
}

void TimeManager::AfterLoad(int32_t mode)
{
    GlobalGameManager::AfterLoad(mode);
    // The global managers' load runs no consistency check, so stored settings are made
    // consistent here too; a second pass changes nothing.
    MakeSettingsConsistent();
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    MakeSettingsConsistent();
}

void TimeManager::MakeSettingsConsistent()
{
    // A NaN from a file is not ordered by clamp; it takes the default instead.
    if (std::isnan(m_FixedTime.deltaTime))
    {
        m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    }
    m_FixedTime.deltaTime = std::clamp(m_FixedTime.deltaTime, kMinimumFixedDeltaTime, kMaximumFixedDeltaTime);

    // A frame grants about (maximum allowed timestep x time scale) / fixed delta fixed steps, so
    // stored extremes would make one frame run for ever. The time scale and the maximum allowed
    // timestep are bounded so that a frame's steps stay bounded whatever the file holds.
    const float storedScale = m_TimeScale;
    const float storedMaximum = m_MaximumTimestep;
    // A NaN time scale would make the frame time NaN, which no fixed step ever catches up with.
    m_TimeScale = std::isnan(m_TimeScale) ? 1.0f : std::clamp(m_TimeScale, 0.0f, kMaximumTimeScale);
    // A NaN maximum stays NaN here and is raised to the fixed delta below.
    m_MaximumTimestep = std::min(m_MaximumTimestep, kMaximumMaximumTimestep);
    if (m_TimeScale > 0.0f)
    {
        m_MaximumTimestep =
            std::min(m_MaximumTimestep, kMaximumFixedStepsPerFrame * m_FixedTime.deltaTime / m_TimeScale);
    }
    const bool bounded = (!std::isnan(storedScale) && m_TimeScale != storedScale) || m_MaximumTimestep < storedMaximum;
    // Last, so that a frame always has room for one fixed step.
    if (!(m_MaximumTimestep >= m_FixedTime.deltaTime))
    {
        m_MaximumTimestep = m_FixedTime.deltaTime;
    }
    if (bounded)
    {
        WarningString(FormatString("The stored time settings were out of range and are bounded: time scale %g "
                                   "(stored %g), maximum allowed timestep %g (stored %g).",
                                   double(m_TimeScale), double(storedScale), double(m_MaximumTimestep),
                                   double(storedMaximum))
                          .c_str());
    }
}

void TimeManager::SetClock(TimeSourceFunction clock, void* context)
{
    m_Clock = clock != nullptr ? clock : &ReadStartupClock;
    m_ClockContext = clock != nullptr ? context : nullptr;
}

void TimeManager::SetFixedDeltaTime(float fixedDeltaTime)
{
    m_FixedTime.deltaTime = fixedDeltaTime;
    AfterLoad(kAfterLoadPlain);
}

void TimeManager::ResetTime(bool playing)
{
    m_DynamicTime.currentTime = 0.0;
    m_DynamicTime.lastTime = 0.0;
    m_DynamicTime.deltaTime = playing ? kFirstFrameAfterLoadStep : 0.0f;
    m_DynamicTime.invDeltaTime = playing ? 1.0f / kFirstFrameAfterLoadStep : 0.0f;
    m_DynamicTime.smoothDeltaTime = 0.0f;
    m_DynamicTime.smoothingWeight = 0.0f;

    m_FixedTime.currentTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_InFixedStep = false;
    m_FirstFrame = true;
    m_FirstFrameAfterLoad = true;
    m_FirstFixedFrame = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = ReadClock();
    m_StartTime = m_ZeroTime;
    m_RealTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_LevelLoadOffset = 0.0;
}

void TimeManager::UpdateTime()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double now = ReadClock();
    const double realTime = now - m_StartTime;
    m_UnscaledDeltaTime = realTime - m_RealTime;
    m_RealTime = realTime;

    // The first frame after a reset keeps time at 0.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    const double current = m_DynamicTime.currentTime;
    double time;
    if (m_FirstFrameAfterLoad)
    {
        time = current + m_TimeScale * kFirstFrameAfterLoadStep;
    }
    else
    {
        const double elapsed = (now - m_ZeroTime) - current;
        if (elapsed > m_MaximumTimestep)
        {
            time = current + m_MaximumTimestep * m_TimeScale;
        }
        else if (elapsed < kMinimumStep)
        {
            time = current + m_TimeScale * kMinimumStep;
        }
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
        {
            time = now - m_ZeroTime;
        }
        else
        {
            time = current + m_TimeScale * static_cast<float>(elapsed);
        }
    }

    m_DynamicTime.lastTime = current;
    m_DynamicTime.currentTime = time;
    m_DynamicTime.deltaTime = static_cast<float>(time - current);
    m_DynamicTime.invDeltaTime =
        m_DynamicTime.deltaTime > kSmallestInvertibleDelta ? 1.0f / m_DynamicTime.deltaTime : 1.0f;

    // The weight starts at 0 after a reset, so the first smoothed delta is the delta itself.
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - k) * m_DynamicTime.smoothDeltaTime + k * m_DynamicTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_InFixedStep = false;
    m_ZeroTime = now - m_DynamicTime.currentTime;

    if (m_FirstFrameAfterLoad)
    {
        m_FirstFrameAfterLoad = false;
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.currentTime + m_FixedTime.deltaTime;
    if (next > m_DynamicTime.currentTime)
    {
        if (!m_FirstFixedFrame)
        {
            m_ActiveTime = m_DynamicTime;
            m_InFixedStep = false;
            return false;
        }
        m_FixedTime.lastTime = m_FixedTime.currentTime;
    }
    else
    {
        m_FixedTime.lastTime = m_FixedTime.currentTime;
        if (!m_FirstFixedFrame)
        {
            m_FixedTime.currentTime = next;
        }
    }
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedFrame = false;
    return true;
}

void TimeManager::DidLoadLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
    m_FirstFrame = true;
    m_FirstFrameAfterLoad = true;
}

void TimeManager::DidChangePause()
{
    m_FirstFrameAfterLoad = true;
}

double TimeManager::GetRealtime() const
{
    return ReadClock() - m_StartTime;
}

void TimeManager::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void TimeManager::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void TimeManager::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void TimeManager::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "TimeManager", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void TimeManager::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void TimeManager::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "TimeManager");
}

namespace
{
const TimeManager* InstalledTimeManager()
{
    return dynamic_cast<const TimeManager*>(GetManagerBySlot(TimeManager::kManagerSlot));
}
} // namespace

double ReadTimeManagerFixedTime()
{
    const TimeManager* time = InstalledTimeManager();
    return time != nullptr ? time->GetFixedTime().currentTime : 0.0;
}

double ReadTimeManagerFrameTime()
{
    const TimeManager* time = InstalledTimeManager();
    return time != nullptr ? time->GetDynamicTime().currentTime : 0.0;
}

double ReadTimeManagerCurrentTime()
{
    const TimeManager* time = InstalledTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int32_t ReadTimeManagerFrameCount()
{
    const TimeManager* time = InstalledTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}
