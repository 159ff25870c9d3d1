// The sensor value stores as the shell's motion, location and heading readings fill them.
#include "Runtime/Platform/SensorStores.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Platform/tests/PlatformInputTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class SensorStoresTest : public PlatformInputTest
{
public:
    void SetUp() override
    {
        PlatformInputTest::SetUp();
        ResetSensorStores();
    }

    void TearDown() override
    {
        ResetSensorStores();
        PlatformInputTest::TearDown();
    }

    static std::vector<float> Intervals()
    {
        std::vector<float> intervals;
        for (const AccelerationEvent& event : GetAccelerationEvents())
        {
            intervals.push_back(event.interval);
        }
        return intervals;
    }
};

void ExpectVector(const Vector3f& actual, float x, float y, float z)
{
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
    EXPECT_EQ(actual.z, z);
}
} // namespace

TEST_F(SensorStoresTest, AccelerometerReadingsAreKeptForTheirInputFrame)
{
    PlatformEventSink& shell = GetPlatformEventSink();
    EXPECT_EQ(GetPreviousAccelerationTime(), -1.0);
    shell.QueueAcceleration(0.1f, 0.2f, -1.0f, 10.00);
    shell.QueueAcceleration(0.2f, 0.3f, -1.0f, 10.02);
    shell.QueueAcceleration(0.3f, 0.4f, -0.9f, 10.05);
    const std::vector<float> intervals = Intervals();
    ASSERT_EQ(intervals.size(), 3u);
    EXPECT_EQ(intervals[0], 0.0f); // the first reading of the run
    EXPECT_FLOAT_EQ(intervals[1], 0.02f);
    EXPECT_FLOAT_EQ(intervals[2], 0.03f);
    ExpectVector(GetLastAcceleration(), 0.3f, 0.4f, -0.9f);

    // The first reading of the next frame replaces the list, measured from the last one before it.
    Close();
    shell.QueueAcceleration(0.5f, 0.0f, -1.0f, 10.10);
    ASSERT_EQ(Intervals().size(), 1u);
    EXPECT_FLOAT_EQ(Intervals()[0], 0.05f);

    // A reset empties the list and the last acceleration but keeps the previous reading's time, and
    // so does the shutdown.
    ResetInput();
    EXPECT_TRUE(GetAccelerationEvents().empty());
    ExpectVector(GetLastAcceleration(), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(GetPreviousAccelerationTime(), 10.10);
    shell.QueueAcceleration(0.0f, 0.0f, -1.0f, 10.11);
    ASSERT_EQ(Intervals().size(), 1u);
    EXPECT_FLOAT_EQ(Intervals()[0], 0.01f);
    ShutdownInput();
    EXPECT_TRUE(GetAccelerationEvents().empty());
    EXPECT_EQ(GetPreviousAccelerationTime(), 10.11);

    // A timeless accelerometer value is the last acceleration only.
    shell.SetSensorValue(kSensorAcceleration, 0.0f, -1.0f, 0.0f, 0.0f);
    ExpectVector(GetLastAcceleration(), 0.0f, -1.0f, 0.0f);
    EXPECT_TRUE(GetAccelerationEvents().empty());
}

// The motion queue pushes while the main thread clears the store and closes input frames: every
// reading the list shows follows the one before it without a gap, and each interval is measured
// from the reading pushed just before, so no push was lost or torn by a clear or a new frame.
TEST_F(SensorStoresTest, PushesFromAnotherThreadSurviveClearsOnTheMainThread)
{
    constexpr int kPushes = 20000;
    constexpr double kStep = 1.0 / 1024.0; // exact in binary, so intervals compare exactly
    std::atomic<bool> done{false};
    std::thread motion(
        [&]
        {
            for (int i = 0; i < kPushes; ++i)
            {
                GetPlatformEventSink().QueueAcceleration(float(i), 0.0f, 0.0f, 1.0 + i * kStep);
            }
            done = true;
        });
    int clears = 0;
    int gaps = 0;
    int badIntervals = 0;
    while (!done)
    {
        const std::vector<AccelerationEvent> events = GetAccelerationEvents();
        for (size_t i = 0; i < events.size(); ++i)
        {
            gaps += i > 0 && events[i].acceleration.x != events[i - 1].acceleration.x + 1.0f ? 1 : 0;
            const float expected = events[i].acceleration.x == 0.0f ? 0.0f : float(kStep);
            badIntervals += events[i].interval != expected ? 1 : 0;
        }
        if (clears % 2 == 0)
        {
            ClearAccelerationEvents();
        }
        else
        {
            EndInputFrame();
        }
        ++clears;
    }
    motion.join();
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(badIntervals, 0);
    EXPECT_GT(clears, 0);
    EXPECT_EQ(GetPreviousAccelerationTime(), 1.0 + (kPushes - 1) * kStep);
}

TEST_F(SensorStoresTest, EachSensorKindLandsInItsStore)
{
    const MotionRecord& motion = GetMotionRecord();
    EXPECT_EQ(motion.attitude.x, 0.0f);
    EXPECT_EQ(motion.attitude.y, 0.0f);
    EXPECT_EQ(motion.attitude.z, 0.0f);
    EXPECT_EQ(motion.attitude.w, 1.0f);

    PlatformEventSink& shell = GetPlatformEventSink();
    shell.SetSensorValue(kSensorRotationRate, 1, 2, 3, 0);
    shell.SetSensorValue(kSensorUserAcceleration, 4, 5, 6, 0);
    shell.SetSensorValue(kSensorGravity, 7, 8, 9, 0);
    shell.SetSensorValue(kSensorAttitude, 0.5f, 0.5f, 0.5f, 0.5f);
    shell.SetSensorValue(kSensorRotationRateUnbiased, 10, 11, 12, 0);
    ExpectVector(motion.gyroRotationRate, 1, 2, 3);
    ExpectVector(motion.userAcceleration, 4, 5, 6);
    ExpectVector(motion.gravity, 7, 8, 9);
    ExpectVector(motion.rotationRateUnbiased, 10, 11, 12);
    EXPECT_EQ(motion.attitude.x, 0.5f);
    EXPECT_EQ(motion.attitude.w, 0.5f);
    ExpectVector(GetLastAcceleration(), 0, 0, 0);
    EXPECT_TRUE(GetAccelerationEvents().empty());
}

TEST_F(SensorStoresTest, AStoredLocationRunsTheServiceAndHeadingsAreKept)
{
    EXPECT_EQ(GetLocationStatus(), LocationService::kStopped);
    SetLastLocation(1.7e9, 52.5f, 13.4f, 34.0f, 5.0f, 8.0f);
    EXPECT_EQ(GetLocationStatus(), LocationService::kRunning);
    const LocationRecord& location = GetLastLocation();
    EXPECT_EQ(location.timestamp, 1.7e9);
    EXPECT_EQ(location.latitude, 52.5f);
    EXPECT_EQ(location.longitude, 13.4f);
    EXPECT_EQ(location.altitude, 34.0f);
    EXPECT_EQ(location.horizontalAccuracy, 5.0f);
    EXPECT_EQ(location.verticalAccuracy, 8.0f);
    EXPECT_EQ(&location, &LocationService::GetLastData());

    SetLastHeading(90.0f, 92.5f, 20.0f, -5.0f, 40.0f, 1.7e9 + 1);
    EXPECT_EQ(GetLastHeading().magneticHeading, 90.0f);
    EXPECT_EQ(GetLastHeading().trueHeading, 92.5f);
    ExpectVector(GetLastHeading().raw, 20.0f, -5.0f, 40.0f);
    EXPECT_EQ(GetLastHeading().timestamp, 1.7e9 + 1);
}
