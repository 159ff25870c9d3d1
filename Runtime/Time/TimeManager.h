#pragma once

#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>

// Seconds as a 64-bit float from a monotonic source; injectable so that tests drive time exactly.
using TimeSourceFunction = double (*)(void* context);

// The engine's clocks: the per-frame (dynamic) time with its delta and smoothed delta, the
// fixed-step time, real time, frame counts, the time scale and the largest step one frame may take.
// The player loop calls UpdateTime once per frame, then StepFixedTime until it refuses.
// The manager table holds it in project-manager slot kManagerSlot.
class TimeManager final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 5;
    static constexpr int32_t kManagerSlot = 7;

    // One clock: two times, then delta, smoothed delta, smoothing weight and 1 / delta.
    struct TimeHolder
    {
        double currentTime = 0.0;
        double lastTime = 0.0;
        float deltaTime = 0.0f;
        float smoothDeltaTime = 0.0f;
        float smoothingWeight = 0.0f;
        float invDeltaTime = 0.0f;
    };

    explicit TimeManager(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The settings are made consistent as CheckConsistency does; then fixed inverse and fixed
    // smoothed delta follow the loaded fixed delta.
    void AfterLoad(int32_t mode) override;

    // Fixed delta clamped to [0.0001, 10]; maximum allowed timestep raised to at least the fixed delta;
    // not-a-number settings replaced. Time scale (to [0, 100]) and maximum allowed timestep (to 10 s
    // and to 10000 fixed steps at the time scale) are bounded with a warning, so that one frame's
    // fixed steps stay bounded whatever a file holds.
    void CheckConsistency() override;

    // Run the templated Transfer; the type tree and the checked read enter the root "Base".
    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The clock every later reading uses; the default reads the monotonic machine time. Takes
    // effect from the next reading, so callers usually ResetTime after it.
    void SetClock(TimeSourceFunction clock, void* context);

    TimeSourceFunction GetClock() const { return m_Clock; }

    void* GetClockContext() const { return m_ClockContext; }

    void ResetTime(bool playing);
    void UpdateTime();
    // True when one more fixed step is due; the active clock is then the fixed one. False restores
    // the dynamic clock.
    bool StepFixedTime();
    void DidLoadLevel();
    void DidChangePause();
    // Clock reading minus the start time of the last reset.
    double GetRealtime() const;

    // Queries read the active clock: the fixed one while a fixed step runs, else the dynamic one.
    double GetCurTime() const { return m_ActiveTime.currentTime; }

    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }

    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }

    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }

    // Real time at the last update.
    double GetUnscaledTime() const { return m_RealTime; }

    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }

    double GetTimeSinceLevelLoad() const { return m_ActiveTime.currentTime + m_LevelLoadOffset; }

    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }

    void SetFixedDeltaTime(float fixedDeltaTime);

    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }

    void SetMaximumDeltaTime(float maximumTimestep) { m_MaximumTimestep = maximumTimestep; }

    float GetTimeScale() const { return m_TimeScale; }

    void SetTimeScale(float timeScale) { m_TimeScale = timeScale; }

    int32_t GetFrameCount() const { return m_FrameCount; }

    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }

    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }

    // Written by the player loop's frame-rate step: the rate vSync implies, 0 without vSync.
    int32_t GetVSyncFrameRate() const { return m_VSyncFrameRate; }

    void SetVSyncFrameRate(int32_t rate) { m_VSyncFrameRate = rate; }

    const TimeHolder& GetFixedTime() const { return m_FixedTime; }

    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }

protected:
    ~TimeManager() override = default;

private:
    double ReadClock() const { return m_Clock(m_ClockContext); }

    void MakeSettingsConsistent();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;

    bool m_FirstFrame = true;
    bool m_FirstFrameAfterLoad = true;
    bool m_FirstFixedFrame = true;
    int32_t m_FrameCount = 0;
    int32_t m_RenderFrameCount = 0;
    double m_ZeroTime = 0.0;        // clock reading minus current time
    double m_StartTime = 0.0;       // clock reading at the last reset
    double m_LevelLoadOffset = 0.0; // minus the current time at the last level load
    double m_RealTime = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    bool m_InFixedStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumTimestep = 1.0f / 3.0f;
    int32_t m_VSyncFrameRate = -1;

    TimeSourceFunction m_Clock;
    void* m_ClockContext = nullptr;
};

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}
