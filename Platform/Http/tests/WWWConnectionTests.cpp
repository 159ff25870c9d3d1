// The plain connection functions against the loopback server through the libcurl connections.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Http/WWWConnection.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Testing/LoopbackRawPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace
{
// Counts the reports it gets.
class RecordingClient final : public HttpConnectionClient
{
public:
    void OnHttpResponse(int status, const char*, const HttpHeaderList&, int64_t) override
    {
        ++responses;
        lastStatus = status;
    }

    void OnHttpDataReceived() override { ++chunks; }

    void OnHttpDataSent(uint64_t, uint64_t) override {}

    void OnHttpFinished() override { ++finished; }

    void OnHttpFailed(const char*) override { ++failed; }

    void OnHttpConnectionClosed() override { ++closed; }

    int Reports() const { return responses + chunks + finished + failed + closed; }

    int responses = 0;
    int chunks = 0;
    int finished = 0;
    int failed = 0;
    int closed = 0;
    int lastStatus = 0;
};

class WWWConnectionTest : public testing::Test
{
protected:
    void SetUp() override { SetHttpConnectionProvider(&m_Connections); }

    void TearDown() override { SetHttpConnectionProvider(nullptr); }

    bool PumpUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            m_Connections.Pump(5);
        }
        return true;
    }

    // Pumps for a while, for what must not happen.
    void PumpFor(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
        {
            m_Connections.Pump(5);
        }
    }

    LoopbackHttpServer m_Server;
    VorlaWWWConnectionDelegate m_Connections;
    RecordingClient m_Client;
};

TEST_F(WWWConnectionTest, AGetDeliversItsBytesInPlaceAndTheURLWithoutCredentials)
{
    LoopbackHttpServer::Route route;
    route.body = "abcdef";
    m_Server.Serve("/get", route);
    const std::string port = std::to_string(m_Server.GetPort());
    WWWConnection* connection =
        WWWConnectionBeginGet(m_Client, {{"X-Game", "critters"}}, ("http://u@127.0.0.1:" + port + "/get").c_str());
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(WWWConnectionBytes(connection), nullptr);
    EXPECT_EQ(WWWConnectionByteCount(connection), 0u);
    EXPECT_EQ(std::string(WWWConnectionURL(connection)), "http://127.0.0.1:" + port + "/get");
    ASSERT_TRUE(PumpUntil([&] { return m_Client.finished + m_Client.failed > 0; }));
    EXPECT_EQ(m_Client.finished, 1);
    ASSERT_EQ(WWWConnectionByteCount(connection), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(WWWConnectionBytes(connection)), 6), "abcdef");
    WWWConnectionRelease(connection);
    ASSERT_EQ(m_Server.GetRequestCount(), 1u);
    EXPECT_EQ(m_Server.GetRequests()[0].Header("X-Game"), "critters");
}

TEST_F(WWWConnectionTest, APostCopiesItsBodyAndAnEmptyOneSendsAGet)
{
    LoopbackHttpServer::Route route;
    route.body = "ok";
    m_Server.Serve("/post", route);
    const std::string url = m_Server.URL("/post");
    std::string body = "name=value";
    WWWConnection* post = WWWConnectionBeginPost(m_Client, {}, url.c_str(),
                                                 reinterpret_cast<const uint8_t*>(body.data()), int(body.size()));
    body.assign(body.size(), 'x');
    WWWConnection* empty =
        WWWConnectionBeginPost(m_Client, {}, url.c_str(), reinterpret_cast<const uint8_t*>(body.data()), 0);
    WWWConnection* null = WWWConnectionBeginPost(m_Client, {}, url.c_str(), nullptr, 5);
    ASSERT_TRUE(PumpUntil([&] { return m_Client.finished == 3; }));
    WWWConnectionRelease(post);
    WWWConnectionRelease(empty);
    WWWConnectionRelease(null);
    auto requests = m_Server.GetRequests();
    ASSERT_EQ(requests.size(), 3u);
    std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.method > b.method; });
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "name=value");
    EXPECT_EQ(requests[0].Header("Content-Length"), "10");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[2].method, "GET");
}

TEST_F(WWWConnectionTest, AnAbortRequestedBeforeTheBodyStopsItWhenTheNextPieceArrives)
{
    LoopbackHttpServer::Route route;
    route.body = std::string(100000, 'g');
    route.gateAt = 0;
    m_Server.Serve("/gated", route);
    WWWConnection* connection = WWWConnectionBeginGet(m_Client, {}, m_Server.URL("/gated").c_str());
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_Server.GetRequestCount() == 1; }));
    WWWConnectionRequestAbort(connection);
    m_Server.OpenGate("/gated");
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(m_Client.finished, 0);
    EXPECT_EQ(m_Client.failed, 0);
    EXPECT_EQ(m_Client.chunks, 0);
    EXPECT_EQ(WWWConnectionByteCount(connection), 0u);
    WWWConnectionRelease(connection);
}

TEST_F(WWWConnectionTest, AnAbortEndsARequestWhoseBodyNeverComes)
{
    LoopbackRawPeer stalling("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", LoopbackRawPeer::AfterReply::Stall);
    WWWConnection* connection = WWWConnectionBeginGet(m_Client, {}, stalling.URL("/stalled").c_str());
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return stalling.GetConnectionCount() == 1; }));
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(stalling.GetEndedConnectionCount(), 0);
    WWWConnectionRequestAbort(connection);
    EXPECT_TRUE(PumpUntil([&] { return stalling.GetEndedConnectionCount() == 1; }))
        << "the abort waited for a body that never comes";
    EXPECT_EQ(m_Client.Reports(), 0);
    WWWConnectionRelease(connection);
}

TEST_F(WWWConnectionTest, AHeaderLargerThanTheTransferTakesFailsWithAReason)
{
    LoopbackRawPeer oversized("HTTP/1.1 200 OK\r\nX-Huge: " + std::string(300 * 1024, 'h') +
                              "\r\nContent-Length: 2\r\n\r\nok");
    WWWConnection* connection = WWWConnectionBeginGet(m_Client, {}, oversized.URL("/huge").c_str());
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_Client.failed + m_Client.finished > 0; }));
    EXPECT_EQ(m_Client.failed, 1);
    EXPECT_EQ(m_Client.finished, 0);
    EXPECT_EQ(WWWConnectionByteCount(connection), 0u);
    WWWConnectionRelease(connection);
}

TEST_F(WWWConnectionTest, AReleaseBeforeTheResponseSendsNoReport)
{
    LoopbackHttpServer::Route route;
    route.body = "late";
    route.gateAt = 0;
    m_Server.Serve("/late", route);
    WWWConnection* connection = WWWConnectionBeginGet(m_Client, {}, m_Server.URL("/late").c_str());
    ASSERT_NE(connection, nullptr);
    m_Connections.Pump(5);
    WWWConnectionRelease(connection);
    m_Server.OpenGate("/late");
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(m_Client.Reports(), 0);
    EXPECT_EQ(m_Connections.GetConnectionCount(), 0);
}

TEST_F(WWWConnectionTest, AnUnparsableURLFailsWithoutARequest)
{
    WWWConnection* connection = WWWConnectionBeginGet(m_Client, {}, "http://secret:pw@[bad/x");
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_Client.failed > 0; }));
    EXPECT_EQ(m_Client.responses, 0);
    EXPECT_EQ(m_Server.GetRequestCount(), 0u);
    WWWConnectionRelease(connection);
}

TEST_F(WWWConnectionTest, NothingStartsWithoutInstalledConnections)
{
    SetHttpConnectionProvider(nullptr);
    EXPECT_EQ(WWWConnectionBeginGet(m_Client, {}, m_Server.URL("/none").c_str()), nullptr);
    WWWConnectionRelease(nullptr);
    EXPECT_EQ(WWWConnectionBytes(nullptr), nullptr);
}
} // namespace

namespace
{
TEST(HttpConnectionSettingsTest, TheAuthorityFileSettingReachesTheDelegate)
{
    VorlaWWWConnectionDelegate delegate;
    GetUserDefaults().SetString(kCertificateAuthorityFileSettingKey, "/tmp/authority.pem");
    ApplyHttpConnectionSettings(delegate);
    EXPECT_EQ(delegate.GetCertificateAuthorityFile(), "/tmp/authority.pem");
    GetUserDefaults().Remove(kCertificateAuthorityFileSettingKey);
    ApplyHttpConnectionSettings(delegate);
    EXPECT_EQ(delegate.GetCertificateAuthorityFile(), "");
}
} // namespace
