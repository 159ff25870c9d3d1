// The network sample played by two players on this machine: a server that moves the marker and
// turns it green, then a client that joins and shows it where the server left it.
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace
{
// A UDP port on 127.0.0.1 that nothing holds right now; 0 when none could be found.
int FreeUdpPort()
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0)
    {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one bind was
    // given.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    {
        port = ntohs(address.sin_port);
    }
    ::close(socket);
    // The socket is already closed here, so the number is only a hint: another process can take
    // the port before the caller's player binds it. A failed bind or getsockname leaves it at 0.
    return port;
}

// The server run on its own thread; its output is read while it runs.
class ServerRun
{
public:
    // The thread starts inside the initializer list and captures `this`, so the object must stay
    // at one address; the test holds it through a unique_ptr.
    ServerRun(std::string arguments, std::filesystem::path log)
        : m_Log(std::move(log))
        , m_Thread(
              [this, arguments]
              {
                  // The output goes to a file the test reads while the server runs.
                  m_Result = RunGamePlayer(arguments + " > '" + m_Log.string() + "'", {}, 120);
                  // Set after m_Result is stored, so a reader that sees true knows the run has
                  // ended and the log will not grow any more.
                  m_Done = true;
              })
    {
    }

    // Destroying a joinable std::thread would terminate the process, so an object dropped without
    // Finish waits here for its run to end.
    ~ServerRun()
    {
        if (m_Thread.joinable())
        {
            m_Thread.join();
        }
    }

    bool Done() const { return m_Done; }

    // Opens the log afresh on each call and returns what has been written so far; the result is
    // empty while the file does not exist yet.
    std::string Output() const
    {
        std::ifstream in(m_Log);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Call it once: it blocks until the run ends, and a second join would throw. m_Result is read
    // only after the join, so it needs no lock. The log goes in front of whatever RunGamePlayer
    // itself returned.
    CommandResult Finish()
    {
        m_Thread.join();
        m_Result.output = Output() + m_Result.output;
        return m_Result;
    }

private:
    std::filesystem::path m_Log;
    CommandResult m_Result;
    std::atomic<bool> m_Done{false};
    // Declared last because members are initialised in declaration order: the thread's body uses
    // the three above as soon as it starts.
    std::thread m_Thread;
};

// Polls the log until `line` shows up, the run ends or the time is over. A false result does not
// tell the last two apart; the caller asks Done for that.
bool WaitFor(const ServerRun& server, const std::string& line, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (server.Output().find(line) != std::string::npos)
        {
            return true;
        }
        if (server.Done())
        {
            // Read once more, because the server may have written the line and ended between the
            // read above and the Done check.
            return server.Output().find(line) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Pixels are 0xRRGGBB: 0x20E040 gives a green of 0xE0 = 224 and, from Red below, 0x20 = 32.
uint32_t Green(uint32_t rgb)
{
    return (rgb >> 8) & 0xFF;
}

uint32_t Red(uint32_t rgb)
{
    // No mask, so the top byte has to be zero.
    return rgb >> 16;
}
} // namespace

TEST(NetSamplePair, AClientJoiningLateShowsTheMarkerWhereTheServerLeftItAndTurnedItGreen)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("net-sample-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--net-sample '" + (root / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(NoisyLines(built.output), "");
    {
        std::ofstream script(root / "client.txt");
        script << "0 capture " << (root / "client.png").string() << "\n1 quit\n";
    }

    // A port taken between the look-up and the server's start is tried again with another.
    std::unique_ptr<ServerRun> server;
    int port = 0;
    for (int attempt = 0; attempt < 3 && server == nullptr; ++attempt)
    {
        port = FreeUdpPort();
        ASSERT_NE(port, 0);
        auto run = std::make_unique<ServerRun>("--headless --frames 100000 --net-server " + std::to_string(port) +
                                                   " '" + root.string() + "'",
                                               root / "server.log");
        // Waiting for this line means the marker has already arrived before the client is started,
        // which is what makes the client a late one.
        if (WaitFor(*run, "net-sample: Arrive", 120))
        {
            server = std::move(run);
        }
        else if (!run->Done() || run->Output().find("could not listen") == std::string::npos)
        {
            // Reached when the server is still running without the line, or ended for a reason
            // other than the port. Only "could not listen" falls through to the next attempt.
            const CommandResult failed = run->Finish();
            FAIL() << "the server never called Arrive:\n" << failed.output;
        }
    }
    ASSERT_NE(server, nullptr);

    const CommandResult client =
        RunGamePlayer("--headless --net-connect 127.0.0.1:" + std::to_string(port) + " --input-script '" +
                          (root / "client.txt").string() + "' '" + root.string() + "'",
                      {}, 120);
    // The client has already quit, so the server's log now also holds its leaving, checked below.
    const CommandResult hosted = server->Finish();
    ASSERT_EQ(client.status, 0) << client.output;
    ASSERT_EQ(hosted.status, 0) << hosted.output;
    EXPECT_NE(client.output.find("net-sample: Arrive 2 \"arrived\" from player 0"), std::string::npos) << client.output;
    EXPECT_NE(hosted.output.find("net-sample: player 1 joined"), std::string::npos) << hosted.output;
    EXPECT_NE(hosted.output.find("net-sample: player 1 left"), std::string::npos) << hosted.output;
    EXPECT_NE(hosted.output.find("its last player left"), std::string::npos) << hosted.output;
    EXPECT_EQ(NoisyLines(client.output), "");
    EXPECT_EQ(NoisyLines(hosted.output), "");

    // 640 x 480 over an orthographic height of 8 units: 60 pixels a unit, x = 0 at column 320.
    const std::vector<uint32_t> pixels = ReadCapture(root / "client.png");
    ASSERT_EQ(pixels.size(), 640u * 480u);
    const auto at = [&](int x, int y)
    {
        return pixels[size_t(y) * 640 + x];
    };
    // World x = 3 is column 320 + 180 = 500 in the middle row; the start, x = -3, is column 140.
    const uint32_t arrived = at(320 + 3 * 60, 240);
    EXPECT_GT(Green(arrived), 200u) << std::hex << arrived;
    EXPECT_LT(Red(arrived), 60u) << std::hex << arrived;
    const uint32_t start = at(320 - 3 * 60, 240);
    EXPECT_LT(Green(start), 60u) << "background where the marker started, " << std::hex << start;
    std::filesystem::remove_all(root);
}

// A client with no server gives up after its wait, naming what is missing; the switches are checked
// before anything starts.
TEST(NetSamplePair, AClientWithoutAServerGivesUpNamingWhatIsMissingAndBadSwitchesStopAtOnce)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("net-sample-alone-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--net-sample '" + (root / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;
    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    const CommandResult alone = RunGamePlayer(
        "--headless --net-connect 127.0.0.1:" + std::to_string(port) + " '" + root.string() + "'", {}, 120);
    EXPECT_EQ(alone.status, 1) << alone.output;
    EXPECT_NE(alone.output.find("--net-connect: no player index from the server within 10 s"), std::string::npos)
        << alone.output;

    // In turn: both roles at once, the server role twice, a name in place of a numeric address, an
    // address without a port, and port 0. Each has to exit with 2, unlike the 1 of a connection
    // that timed out.
    for (const char* switches :
         {"--net-server 25000 --net-connect 127.0.0.1:25000", "--net-server 25000 --net-server 25001",
          "--net-connect localhost:25000", "--net-connect 127.0.0.1", "--net-server 0"})
    {
        SCOPED_TRACE(switches);
        const CommandResult refused = RunGamePlayer("--headless " + std::string(switches) + " '" + root.string() + "'");
        EXPECT_EQ(refused.status, 2) << refused.output;
    }
    std::filesystem::remove_all(root);
}
