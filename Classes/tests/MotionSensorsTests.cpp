// The motion sensors: the orientation corrections, the per-frame readings and the loopback feed's
// samples through the sample thread into the accelerometer store.
#include "Classes/Vorla/MotionSensors.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/SensorStores.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
int g_MotionOrientation = 1;

int MotionTestOrientation()
{
    return g_MotionOrientation;
}

class FixedMotion final : public DeviceMotionSource
{
public:
    DeviceMotionReading reading;

    bool Read(DeviceMotionReading& out) override
    {
        out = reading;
        return true;
    }
};

class MotionSensorsTest : public testing::Test
{
public:
    void SetUp() override
    {
        ResetSensorStores();
        g_MotionOrientation = 1;
        SetSensorOrientationSource(&MotionTestOrientation);
    }

    void TearDown() override
    {
        // Stopped before the sources are dropped and the stores emptied, so that a feed started by
        // the test does not add samples to a store the next test reads.
        StopMotionSensors();
        // The turning test installs the address of a local object that is gone by the time
        // TearDown runs, so the pointer must not stay behind.
        SetDeviceMotionSource(nullptr);
        SetSensorOrientationSource(nullptr);
        GetUserDefaults().Remove("VorlaPlatform.MotionFeedPort");
        ResetSensorStores();
    }
};

// Sends one UDP packet from a socket of its own. ASSERT_GE needs a void function; its failure
// leaves only this helper, and the calling test carries on.
void SendDatagram(uint16_t port, const std::string& text)
{
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(handle, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(sendto(handle, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
              static_cast<ssize_t>(text.size()));
    close(handle);
}

// Samples arrive on another thread, so the store is polled every 2 ms for at most five seconds.
// More than count also passes, which is why callers check the exact size afterwards.
bool WaitForEvents(size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (GetAccelerationEvents().size() >= count)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation; the sign is checked as well.
void ExpectQuaternion(const Quaternionf& actual, const Quaternionf& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}
} // namespace

TEST_F(MotionSensorsTest, VectorsAndAttitudeTurnWithTheContentOrientation)
{
    struct Case
    {
        int orientation;
        Vector3f turned;
        Quaternionf correction;
    };

    // Each row turns the same vector (1, 0, 7) about z, so z stays 7. Orientation 3 takes (1, 0)
    // to (0, 1), orientation 4 to (0, -1), and 0 acts like 1.
    const Case cases[] = {
        {1, Vector3f(1, 0, 7), Quaternionf::identity()},
        {2, Vector3f(-1, 0, 7), Quaternionf(0, 0, 1, 0)},
        {3, Vector3f(0, 1, 7), Quaternionf(0, 0, 0.70710677f, -0.70710677f)},
        {4, Vector3f(0, -1, 7), Quaternionf(0, 0, -0.70710677f, -0.70710677f)},
        {0, Vector3f(1, 0, 7), Quaternionf::identity()},
    };
    FixedMotion motion;
    motion.reading.rotationRate = Vector3f(1, 0, 7);
    motion.reading.userAcceleration = Vector3f(1, 0, 7);
    motion.reading.gravity = Vector3f(1, 0, 7);
    motion.reading.attitude = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        const Vector3f turned = OrientSensorVector(Vector3f(1, 0, 7), c.orientation);
        EXPECT_EQ(turned.x, c.turned.x);
        EXPECT_EQ(turned.y, c.turned.y);
        EXPECT_EQ(turned.z, 7.0f);

        g_MotionOrientation = c.orientation;
        // Without a source the record must fall back to identity and zero. From the second case on
        // this also shows that the previous case's reading was cleared.
        SetDeviceMotionSource(nullptr);
        UpdateMotionSensors();
        ExpectQuaternion(GetMotionRecord().attitude, Quaternionf::identity());
        EXPECT_EQ(GetMotionRecord().gravity.x, 0.0f);

        SetDeviceMotionSource(&motion);
        UpdateMotionSensors();
        const MotionRecord& record = GetMotionRecord();
        ExpectQuaternion(record.attitude, motion.reading.attitude * c.correction);
        EXPECT_EQ(record.gravity.x, c.turned.x);
        EXPECT_EQ(record.userAcceleration.y, c.turned.y);
        EXPECT_EQ(record.rotationRateUnbiased.y, c.turned.y);
        // The gyroscope never starts.
        EXPECT_EQ(record.gyroRotationRate.x, 0.0f);
    }
}

TEST_F(MotionSensorsTest, FeedDatagramsParseOnlyWhenFiniteAndInRange)
{
    struct Case
    {
        const char* text;
        bool parses;
    };

    // A datagram is exactly four numbers, time first, then x, y and z. 64 and -64 pass but 64.5
    // does not, the time may be 0 but not -1, and surrounding blanks and line ends are skipped.
    const Case cases[] = {
        {"1.5 0.25 -1 0.5", true}, {"0 64 -64 0\n", true}, {"  2\t0 0 1\r\n", true}, {"1 2 x 4", false},
        {"nan 0 0 0", false},      {"1 inf 0 0", false},   {"1 0 0 64.5", false},    {"-1 0 0 0", false},
        {"1 0 0", false},          {"1 0 0 0 5", false},   {"1 0 0 0x", false},      {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Vector3f acceleration(9, 9, 9);
        double time = -5.0;
        EXPECT_EQ(ParseMotionFeedDatagram(c.text, acceleration, time), c.parses);
    }
    Vector3f acceleration;
    double time = 0.0;
    ASSERT_TRUE(ParseMotionFeedDatagram("1.5 0.25 -1 0.5", acceleration, time));
    EXPECT_EQ(time, 1.5);
    EXPECT_EQ(acceleration.x, 0.25f);
    EXPECT_EQ(acceleration.y, -1.0f);
    EXPECT_EQ(acceleration.z, 0.5f);
}

TEST_F(MotionSensorsTest, TheLoopbackFeedLandsInTheAccelerometerStoreTurned)
{
    // Port 0 lets the system choose a free port, which is read before the feed goes to
    // StartMotionSensorsWith; the test neither uses nor deletes the feed after that.
    auto* feed = new MotionFeedSource();
    ASSERT_TRUE(feed->Open(0));
    const uint16_t port = feed->Port();
    ASSERT_NE(port, 0);
    g_MotionOrientation = 3;
    StartMotionSensorsWith(50, feed);
    ASSERT_TRUE(AccelerometerRunning());
    // Intervals come from the times in the text, not from the arrival: 10.02 - 10.0 gives 0.02,
    // 10.05 - 10.02 gives 0.03, and the first sample has no predecessor and gets 0.
    SendDatagram(port, "10.0 1 0 0.5");
    SendDatagram(port, "10.02 1 0 0.5");
    SendDatagram(port, "10.05 0 1 0.5");
    ASSERT_TRUE(WaitForEvents(3));
    const std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].interval, 0.0f);
    EXPECT_NEAR(events[1].interval, 0.02f, 1e-5f);
    EXPECT_NEAR(events[2].interval, 0.03f, 1e-5f);
    // Orientation 3 maps (x, y) to (-y, x): the first sample (1, 0) becomes (0, 1) and the third
    // (0, 1) becomes (-1, 0).
    EXPECT_EQ(events[0].acceleration.x, 0.0f);
    EXPECT_EQ(events[0].acceleration.y, 1.0f);
    EXPECT_EQ(events[2].acceleration.x, -1.0f);
    EXPECT_EQ(events[2].acceleration.z, 0.5f);
}

TEST_F(MotionSensorsTest, MalformedDatagramsAreCountedAndNeverStored)
{
    auto* feed = new MotionFeedSource();
    ASSERT_TRUE(feed->Open(0));
    const uint16_t port = feed->Port();
    StartMotionSensorsWith(50, feed);
    const uint64_t before = DroppedMotionFeedDatagrams();
    std::string noise(200, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
    {
        // A fixed formula gives the same bytes in each run: 11, 48, 85 and so on, with a zero byte
        // at i = 145 that is sent like the rest.
        noise[i] = static_cast<char>((i * 37 + 11) & 0xff);
    }
    SendDatagram(port, "1 2 x 4");
    SendDatagram(port, "nan 0 0 0");
    SendDatagram(port, noise);
    // The good sample goes last: once it is in the store, the three bad ones before it have been
    // read and counted.
    SendDatagram(port, "3 0 0 1");
    ASSERT_TRUE(WaitForEvents(1));
    const std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].acceleration.z, 1.0f);
    EXPECT_EQ(DroppedMotionFeedDatagrams(), before + 3);
}

TEST_F(MotionSensorsTest, NoFrequencyOrNoPortLeavesTheAccelerometerOff)
{
    // Take a free port, then let it go again for the setting.
    uint16_t port = 0;
    {
        MotionFeedSource probe;
        ASSERT_TRUE(probe.Open(0));
        port = probe.Port();
    }

    GetUserDefaults().SetString("VorlaPlatform.MotionFeedPort", std::to_string(port).c_str());
    EXPECT_EQ(MotionFeedPortSetting(), port);
    // The port setting is valid here, so the frequency of 0 alone must keep the accelerometer off;
    // the end of the test tries the opposite pair.
    StartMotionSensors(0);
    EXPECT_FALSE(AccelerometerRunning());
    // No socket holds the port.
    MotionFeedSource free;
    EXPECT_TRUE(free.Open(port));
    EXPECT_EQ(GetLastAcceleration().x, 0.0f);
    EXPECT_TRUE(GetAccelerationEvents().empty());

    // Values outside 1 to 65535, or not made of digits alone, read as 0, which means no port; 12x
    // must not be taken as 12.
    for (const char* bad : {"", "0", "65536", "12x", "-5"})
    {
        GetUserDefaults().SetString("VorlaPlatform.MotionFeedPort", bad);
        EXPECT_EQ(MotionFeedPortSetting(), 0) << bad;
    }
    GetUserDefaults().Remove("VorlaPlatform.MotionFeedPort");
    StartMotionSensors(60);
    EXPECT_FALSE(AccelerometerRunning());
}
