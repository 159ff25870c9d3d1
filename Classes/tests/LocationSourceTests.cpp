// The location service over its source: a line server on the loopback interface speaks the position
// daemon's protocol to it.
#include "Classes/Vorla/LocationSource.h"
#include "Classes/Vorla/MotionSensors.h"
#include "Runtime/Platform/SensorStores.h"
#include "Runtime/Testing/TestReports.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace
{
// Plain global because the orientation source is passed as a bare function pointer, which can
// carry no state. SetUp puts it back to 1, the value that leaves a heading as the daemon sent it.
int g_Orientation = 1;

int TestOrientation()
{
    return g_Orientation;
}

// Listens on 127.0.0.1, takes one connection at a time and reads its first line.
class LineServer
{
public:
    // The port stays zero in the value-initialised address, so the kernel picks a free one.
    // getsockname then reads it back for Port, which keeps test runs from fighting over a fixed
    // number.
    LineServer()
    {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        // Once the socket listens, the kernel completes connects on its own. A test can therefore
        // start the service and call Accept afterwards on the same thread.
        listen(m_Listener, 4);
        socklen_t length = sizeof(address);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }

    ~LineServer()
    {
        Disconnect();
        close(m_Listener);
    }

    uint16_t Port() const { return m_Port; }

    // Waits for the client and answers its request line.
    std::string Accept()
    {
        // Blocks until a client connects. The old descriptor is overwritten here, so Disconnect
        // has to come before a second Accept.
        m_Client = accept(m_Listener, nullptr, nullptr);
        std::string request;
        char c = 0;
        // Reading one byte at a time leaves whatever follows the newline in the socket. A close or
        // an error also ends the loop, and the text gathered so far is returned.
        while (m_Client >= 0 && recv(m_Client, &c, 1, 0) == 1 && c != '\n')
        {
            request.push_back(c);
        }
        return request;
    }

    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test process. A failed ASSERT leaves only Send, not the calling test.
        ASSERT_EQ(send(m_Client, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }

    void Disconnect()
    {
        if (m_Client >= 0)
        {
            close(m_Client);
            // The reset to -1 makes a second call do nothing, which the destructor relies on after
            // a test has disconnected by itself.
            m_Client = -1;
        }
    }

private:
    int m_Listener = -1;
    int m_Client = -1;
    uint16_t m_Port = 0;
};

// Drives the service from the test thread, since lines arrive over a socket at no fixed moment.
// The condition is checked after each Update, and false after five seconds turns a hang into a
// failed assertion.
bool UpdateUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        LocationService::Update();
        if (done())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Builds one full position line. The two horizontal errors differ, 4.0 and 6.0, so a test can tell
// which one the parser reports.
std::string Fix(double latitude, double track, const char* time)
{
    return std::string("{\"class\":\"TPV\",\"mode\":3,\"time\":\"") + time + "\",\"lat\":" + std::to_string(latitude) +
           ",\"lon\":13.5,\"alt\":120.25,\"epx\":4.0,\"epy\":6.0,\"epv\":9.5,\"track\":" + std::to_string(track) + "}";
}

class LocationSourceTest : public testing::Test
{
public:
    void SetUp() override
    {
        ResetSensorStores();
        g_Orientation = 1;
        SetSensorOrientationSource(&TestOrientation);
    }

    void TearDown() override
    {
        LocationService::SetSource(nullptr);
        SetSensorOrientationSource(nullptr);
        ResetSensorStores();
    }
};
} // namespace

TEST_F(LocationSourceTest, OnlyLoopbackAddressesAreTaken)
{
    struct Case
    {
        const char* text;
        bool taken;
        uint16_t port;
    };

    // Any 127.x.x.x address passes, as does the name localhost, while other hosts do not. The port
    // must be present, nonzero, at most 65535 and free of trailing characters, so 70000 and 29x
    // both fail.
    const Case cases[] = {
        {"127.0.0.1:2947", true, 2947}, {"127.1.2.3:80", true, 80},    {"localhost:2947", true, 2947},
        {"192.0.2.1:2947", false, 0},   {"10.0.0.1:2947", false, 0},   {"127.0.0.1", false, 0},
        {"127.0.0.1:0", false, 0},      {"127.0.0.1:70000", false, 0}, {"127.0.0.1:29x", false, 0},
        {"example.org:2947", false, 0}, {":2947", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        uint32_t host = 0;
        uint16_t port = 0;
        EXPECT_EQ(ParseLoopbackAddress(c.text, host, port), c.taken);
        // The port is compared only for accepted text; what a refusal leaves in the outputs is not
        // part of the check.
        if (c.taken)
        {
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST_F(LocationSourceTest, PositionLinesParseCheckedAndInRange)
{
    PositionReport report;
    ASSERT_TRUE(ParsePositionLine(Fix(52.5, 10.0, "2026-12-18T09:30:00.500Z"), report));
    ASSERT_TRUE(report.hasLocation);
    // 18 December 2026 is day 20805 after the epoch: 20805 * 86400 = 1797552000, plus 34200 for
    // 09:30 and the half second. The coordinates below are exact in binary, so plain equality
    // works for them too.
    EXPECT_EQ(report.location.timestamp, 1797586200.5);
    EXPECT_EQ(report.location.latitude, 52.5f);
    EXPECT_EQ(report.location.longitude, 13.5f);
    EXPECT_EQ(report.location.altitude, 120.25f);
    // The larger of epx 4.0 and epy 6.0 is taken.
    EXPECT_EQ(report.location.horizontalAccuracy, 6.0f);
    EXPECT_EQ(report.location.verticalAccuracy, 9.5f);
    ASSERT_TRUE(report.hasHeading);
    EXPECT_EQ(report.trueHeading, 10.0f);
    // The line carries a track and no separate magnetic value, so both headings come out as 10.
    EXPECT_EQ(report.magneticHeading, 10.0f);

    struct Case
    {
        const char* line;
        bool parses;
        bool location;
    };

    // Three outcomes are told apart: a good line without a position (another class, or mode 1), a
    // good line with one, and a refused line. One bad field refuses the whole line, as with track
    // 361 beside a valid latitude and longitude.
    const Case cases[] = {
        {R"({"class":"VERSION","release":"3.25"})", true, false},
        {R"({"class":"TPV","mode":1,"lat":1,"lon":2})", true, false},
        {R"({"class":"TPV","mode":2,"lat":1,"lon":2,"eph":3})", true, true},
        {R"({"class":"TPV","mode":3,"lat":90.5,"lon":2})", false, false},
        {R"({"class":"TPV","mode":3,"lat":1,"lon":-181})", false, false},
        {R"({"class":"TPV","mode":3,"lat":NaN,"lon":2})", false, false},
        {R"({"class":"TPV","mode":3,"lat":"1","lon":2})", false, false},
        {R"({"class":"TPV","mode":3,"lat":1,"lon":2,"track":361})", false, false},
        {R"({"class":"TPV","mode":3,"lat":1,"lon":2,"alt":1e400})", false, false},
        {R"({"class":"TPV","mode":3,"time":"yesterday","lat":1,"lon":2})", false, false},
        {R"({"class":"TPV","mode":3,"time":"2026-13-01T00:00:00Z","lat":1,"lon":2})", false, false},
        {R"({"class":"TPV")", false, false},
        {R"([1,2,3])", false, false},
        {"", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The same report serves all cases, so hasLocation must be cleared by each parse. The
        // refused latitude 90.5 follows a line that had set it to true.
        EXPECT_EQ(ParsePositionLine(c.line, report), c.parses);
        EXPECT_EQ(report.hasLocation, c.location);
    }
}

TEST_F(LocationSourceTest, TimesAndHeadingsConvert)
{
    // Starts at -1 so that the epoch's result of 0 can only come from the parser.
    double seconds = -1.0;
    EXPECT_TRUE(ParseUtcTime("1970-01-01T00:00:00Z", seconds));
    EXPECT_EQ(seconds, 0.0);
    EXPECT_TRUE(ParseUtcTime("2000-03-01T12:00:01.25Z", seconds));
    // 11017 days lie before 1 March 2000, counting that year's 29 February: 11017 * 86400 + 43200
    // + 1.25 = 951912001.25.
    EXPECT_EQ(seconds, 951912001.25);
    // In turn: no closing Z, a space in place of the T, a decimal point without digits, and a
    // month of one digit.
    for (const char* bad :
         {"2000-03-01T12:00:01", "2000-03-01 12:00:01Z", "2000-03-01T12:00:01.Z", "2000-3-01T12:00:01Z"})
    {
        EXPECT_FALSE(ParseUtcTime(bad, seconds)) << bad;
    }

    // Orientation 2 adds 180 degrees, 3 adds 90 and 4 adds 270; 1 and 0 add nothing.
    const std::pair<int, float> headings[] = {{2, 190.0f}, {3, 100.0f}, {4, 280.0f}, {1, 10.0f}, {0, 10.0f}};
    for (const auto& [orientation, expected] : headings)
    {
        EXPECT_EQ(OrientHeading(10.0f, orientation), expected) << orientation;
    }
}

TEST_F(LocationSourceTest, OverlongLinesAreDroppedUpToTheirEnd)
{
    PositionLineReader reader;
    std::vector<std::string> lines;
    int overlong = 0;
    const std::string longLine(PositionLineReader::kMaximumLine + 10, 'a');
    // The carriage return is stripped from "first", the long line is reported once and skipped to
    // its newline, and "thi" is kept until the next Feed completes it as "third".
    reader.Feed(
        "first\r\n" + longLine + "\nsecond\nthi", [&](std::string_view line) { lines.emplace_back(line); },
        [&] { ++overlong; });
    reader.Feed(
        "rd\n", [&](std::string_view line) { lines.emplace_back(line); }, [&] { ++overlong; });
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(overlong, 1);
}

TEST_F(LocationSourceTest, TheServiceRunsOverTheDaemonAndFailsWhenItCloses)
{
    LineServer server;
    LocationSource source("127.0.0.1:" + std::to_string(server.Port()));
    LocationService::SetSource(&source);
    EXPECT_TRUE(LocationService::IsEnabledByUser());

    LocationService::Start(10.0f, 5.0f);
    EXPECT_EQ(LocationService::GetStatus(), LocationService::kInitializing);
    // rfind with position 0 tests for a prefix. No Update has run since Start, so the source
    // connects and sends its request without one.
    EXPECT_EQ(server.Accept().rfind("?WATCH={", 0), 0u);
    LocationService::Update();
    // A connection alone does not make the service run; it stays initialising until a fix arrives.
    EXPECT_EQ(LocationService::GetStatus(), LocationService::kInitializing);
    EXPECT_EQ(LocationService::GetLastData().latitude, 0.0f);

    server.Send(R"({"class":"VERSION","release":"3.25"})");
    // Counted as dropped without ending the connection. The VERSION line before it is valid and is
    // not counted, hence the single dropped line below.
    server.Send("not json");
    server.Send(Fix(52.5, 10.0, "2026-12-18T09:30:00Z"));
    ASSERT_TRUE(UpdateUntil([] { return LocationService::GetStatus() == LocationService::kRunning; }));
    EXPECT_EQ(LocationService::GetLastData().latitude, 52.5f);
    EXPECT_EQ(LocationService::GetLastData().timestamp, 1797586200.0);
    EXPECT_EQ(LocationService::GetHeadingStatus(), LocationService::kRunning);
    EXPECT_EQ(GetLastHeading().trueHeading, 10.0f);
    EXPECT_EQ(source.DroppedLines(), 1u);

    const std::pair<int, float> turns[] = {{2, 190.0f}, {3, 100.0f}, {4, 280.0f}, {1, 10.0f}};
    // Each turn gets its own second, 09:30:01 to 09:30:04, so the wait below cannot be satisfied
    // by the previous heading.
    double time = 1797586201.0;
    for (const auto& [orientation, expected] : turns)
    {
        // Set before the line is sent, so the new heading cannot be handled under the old
        // orientation.
        g_Orientation = orientation;
        const std::string stamp = "2026-12-18T09:30:0" + std::to_string(static_cast<int>(time - 1797586200.0)) + "Z";
        server.Send(Fix(52.5, 10.0, stamp.c_str()));
        ASSERT_TRUE(UpdateUntil([&] { return GetLastHeading().timestamp == time; }));
        EXPECT_EQ(GetLastHeading().trueHeading, expected) << orientation;
        time += 1.0;
    }

    server.Disconnect();
    ASSERT_TRUE(UpdateUntil([] { return LocationService::GetStatus() == LocationService::kFailed; }));
    EXPECT_EQ(LocationService::GetHeadingStatus(), LocationService::kFailed);
    // The failure keeps the last position readable.
    EXPECT_EQ(LocationService::GetLastData().latitude, 52.5f);

    // A failed service can be started again with the same source, which makes a second connection
    // to the listener that is still open.
    LocationService::Start(10.0f, 5.0f);
    EXPECT_EQ(LocationService::GetStatus(), LocationService::kInitializing);
    EXPECT_EQ(server.Accept().rfind("?WATCH={", 0), 0u);
    server.Send(Fix(48.0, 0.0, "2026-12-18T09:31:00Z"));
    ASSERT_TRUE(UpdateUntil([] { return LocationService::GetStatus() == LocationService::kRunning; }));
    EXPECT_EQ(LocationService::GetLastData().latitude, 48.0f);
    source.Stop();
}

TEST_F(LocationSourceTest, ARefusedAddressIsNeverConnected)
{
    std::unique_ptr<LocationSource> source;
    // The refusal is reported by the constructor, so the source has to be made inside the capture.
    const std::string reports = CaptureReports([&] { source = std::make_unique<LocationSource>("192.0.2.1:2947"); });
    EXPECT_NE(reports.find("\"192.0.2.1:2947\" is refused"), std::string::npos);
    LocationService::SetSource(source.get());
    EXPECT_FALSE(LocationService::IsEnabledByUser());
    LocationService::Start(10.0f, 5.0f);
    // Even with a refused address Start only reaches initialising; the failure shows at the next
    // Update.
    EXPECT_EQ(LocationService::GetStatus(), LocationService::kInitializing);
    LocationService::Update();
    EXPECT_EQ(LocationService::GetStatus(), LocationService::kFailed);
}

TEST_F(LocationSourceTest, AClosedPortFailsTheStart)
{
    uint16_t port = 0;
    {
        // Borrows a free port from the kernel and closes its listener at the end of the block, so
        // a connect to that number finds nobody listening.
        LineServer probe;
        port = probe.Port();
    }
    LocationSource source("127.0.0.1:" + std::to_string(port));
    LocationService::SetSource(&source);
    LocationService::Start(10.0f, 5.0f);
    ASSERT_TRUE(UpdateUntil([] { return LocationService::GetStatus() == LocationService::kFailed; }));
    EXPECT_EQ(LocationService::GetHeadingStatus(), LocationService::kFailed);
}
