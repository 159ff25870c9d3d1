// Web transfers against the loopback server through the libcurl connections, and the platform
// transfer's own refusals.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/TimeManagerClock.h"
#include "Runtime/Platform/iPhoneWWW.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Testing/LoopbackRawPeer.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Web/WWW.h"
#include "Runtime/Web/WebStream.h"
#include "tools/databuilder/WebStreamBuilder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The bundle folder of the file URLs: "<root>/Data" is the data folder.
class TransferTestFolders final : public PlatformFolders
{
public:
    // The value comes from the TransferTestBundle constructor and is empty before it runs. Files
    // for file URLs have to be created below this path.
    FileString GetApplicationBundlePath() const override { return FileString(bundle.c_str()); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(); }

    FileString GetHomePath() const override { return FileString(); }

    std::string bundle;
};

// Registered by raw pointer, so it has static storage and outlives the registration that
// TransferTestBundle makes and withdraws.
TransferTestFolders g_TransferFolders;

// Ties the temporary bundle folder and its registration to one lifetime: the constructor creates
// the folder and then publishes it, the destructor withdraws it and then deletes it. Copying is
// disabled because a second destructor would remove the same folder again.
class TransferTestBundle
{
public:
    TransferTestBundle()
    {
        // mkdtemp writes the unique suffix over the X characters in place, so the template must be
        // a writable array and not a pointer to a literal.
        char pattern[] = "/tmp/vorla-transfer-tests-XXXXXX";
        g_TransferFolders.bundle = mkdtemp(pattern);
        // Data/Raw must exist before the file URL test writes into it, since opening an ofstream
        // creates no folders.
        std::filesystem::create_directories(g_TransferFolders.bundle + "/Data/Raw");
        SetPlatformFolders(&g_TransferFolders);
    }

    ~TransferTestBundle()
    {
        // The registration goes first, so nobody can look up a path in a folder that is already
        // being deleted.
        SetPlatformFolders(nullptr);
        std::filesystem::remove_all(g_TransferFolders.bundle);
    }

    TransferTestBundle(const TransferTestBundle&) = delete;
    TransferTestBundle& operator=(const TransferTestBundle&) = delete;
};
} // namespace

VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::StartupCallbacks, TestSetup::EngineClasses, TransferTestBundle);

namespace
{
using Clock = std::chrono::steady_clock;

// Lets a unique_ptr own a WWW: leaving a scope calls Release() instead of delete. Tests use inner
// scopes and reset() to choose the moment at which a transfer lets go of its connection.
struct ReleaseWWW
{
    void operator()(WWW* www) const { www->Release(); }
};

using WWWPtr = std::unique_ptr<WWW, ReleaseWWW>;

// A clock that moves when Frame() moves it. Fixed, frame and current time all return the same
// value, so delayed calls depend on the number of frames run and not on how fast the machine is.
class TransferFrameClock final : public TimeManagerClock
{
public:
    double GetFixedTime() const override { return time; }

    double GetFrameTime() const override { return time; }

    double GetCurrentTime() const override { return time; }

    int32_t GetFrameCount() const override { return frame; }

    double time = 0.0;
    int32_t frame = 0;
};

// Deterministic test bytes. The i / 251 term keeps the pattern from repeating every 256 bytes:
// byte 0 is 0, while byte 256 is (33536 + 1) & 0xFF = 1. A block delivered twice or at the wrong
// offset therefore shows up in a comparison.
std::vector<uint8_t> PatternBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        bytes[i] = static_cast<uint8_t>((i * 131 + i / 251) & 0xFF);
    }
    return bytes;
}

// Builds a small web stream container with 43000 bytes of file data in two entries. A failed build
// is reported with EXPECT and not ASSERT, because ASSERT needs a function that returns void; the
// caller then goes on with whatever the builder left in the vector.
std::vector<uint8_t> Container(const std::vector<uint32_t>& levelEnds = {}, bool compressed = false)
{
    WebStreamBuildOptions options;
    options.compressed = compressed;
    const std::vector<WebStreamBuildEntry> entries = {{"mainData", PatternBytes(3000)},
                                                      {"sharedassets0.assets", PatternBytes(40000)}};
    options.levelEnds = levelEnds;
    std::vector<uint8_t> container;
    EXPECT_TRUE(BuildWebStreamContainer(entries, options, container));
    return container;
}

// Built from iterators and not from a C string, so zero bytes inside binary bodies survive.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Drives real transfers one frame at a time. A test registers a route, creates a WWW for its URL
// and calls Frame() until a condition holds; nothing in the fixture moves on between frames except
// the server. The server is shared by the suite, while the connections, clock and delayed call
// manager are new for each test.
class WebTransferTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_Server = new LoopbackHttpServer; }

    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }

    void SetUp() override
    {
        // The server outlives single tests, so requests recorded by an earlier one must go before
        // this test counts its own.
        s_Server->ClearRequests();
        // The provider, the clock and the delayed call manager are process-wide pointers to
        // members of this fixture. They are set before the test body creates a transfer and taken
        // back in TearDown().
        SetHttpConnectionProvider(&m_Connections);
        SetTimeManagerClock(&m_Clock);
        m_Manager =
            static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
        SetDelayedCallManager(m_Manager);
    }

    void TearDown() override
    {
        // Locals of the test body, its WWW handles among them, are gone by now. The manager is
        // unregistered first, then emptied and deleted, so the global pointer never refers to a
        // deleted object. m_Connections itself lives until the fixture is destroyed, after this
        // function.
        SetDelayedCallManager(nullptr);
        m_Manager->ClearAll();
        DeleteObjectNow(m_Manager);
        SetTimeManagerClock(nullptr);
        SetHttpConnectionProvider(nullptr);
    }

    // An empty post string is passed on as a null pointer with length -1, meaning no body, so a
    // test cannot ask for a zero-length POST through here. A length taken from the string keeps
    // embedded zero bytes. The transfer starts at once, so the provider and the route must be in
    // place before the call.
    static WWWPtr Create(const std::string& url, const WWWHeaders& headers = {}, const std::string& post = "",
                         uint32_t checksum = 0)
    {
        const auto* data = reinterpret_cast<const uint8_t*>(post.data());
        return WWWPtr(CreateWWW(url.c_str(), post.empty() ? nullptr : data, post.empty() ? -1 : int(post.size()),
                                headers, false, Hash128(), checksum));
    }

    // One frame: the connections, the web streams and the delayed calls move on.
    void Frame(int waitMilliseconds = 5)
    {
        // The order follows the data: received bytes first, then the streams fed from them, then
        // the delayed calls that wait for either. A wait can thus see data that arrived in the
        // same frame. The clock advances before the manager runs, by a fixed 1/60 second however
        // long the pump took.
        m_Connections.Pump(waitMilliseconds);
        UpdateAllWebStreams();
        m_Clock.time += 1.0 / 60.0;
        ++m_Clock.frame;
        m_Manager->Update(kRunDynamicFrameRate);
    }

    // Frames until the condition holds, for at most ten seconds.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        // The limit uses the real steady clock, not m_Clock, because it guards against a hang. The
        // condition is tested before the deadline, so one that already holds returns true without
        // running a frame, and one met in the last frame still counts.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (Clock::now() > deadline)
            {
                return false;
            }
            Frame();
        }
        return true;
    }

    // Waits for readiness as scripts see it. For a container this can come while the stream's
    // thread is still unpacking, so tests that look at a stream call WaitForWebStream()
    // afterwards.
    bool Finish(WWW& www)
    {
        return FramesUntil([&] { return www.IsDoneForScripts(); });
    }

    // Registers the route before handing out its URL, so a transfer created from the result cannot
    // arrive ahead of it. Tests share one server and therefore use different paths.
    static std::string Served(const std::string& path, LoopbackHttpServer::Route route)
    {
        s_Server->Serve(path, std::move(route));
        return s_Server->URL(path);
    }

    static LoopbackHttpServer::Route Body(const std::string& body)
    {
        LoopbackHttpServer::Route route;
        route.body = body;
        return route;
    }

    // Copies the body, so the result stays usable after the WWW is released. A null data pointer,
    // as after an error status, gives an empty vector.
    static std::vector<uint8_t> BytesOf(WWW& www)
    {
        const uint8_t* data = www.GetData();
        return data != nullptr ? std::vector<uint8_t>(data, data + www.GetSize()) : std::vector<uint8_t>();
    }

    // A pointer, so that the server starts and stops with the suite and not with static
    // initialisation.
    static inline LoopbackHttpServer* s_Server = nullptr;
    VorlaWWWConnectionDelegate m_Connections;
    TransferFrameClock m_Clock;
    DelayedCallManager* m_Manager = nullptr;
};

TEST_F(WebTransferTest, HttpRequestsCarryTheEngineVersionInPlaceOfTheCallers)
{
    const std::string url = Served("/version", Body("fine"));
    // The caller supplies its own version field on purpose. The count of one below proves that the
    // engine's value replaces it and is not sent as a second field, while the unrelated X-Game
    // field passes through.
    WWWPtr www = Create(url, {{"X-Vorla-Version", "9.9"}, {"X-Game", "critters"}});
    ASSERT_TRUE(Finish(*www));
    EXPECT_EQ(www->GetError(), nullptr);
    const auto requests = s_Server->GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].HeaderCount("X-Vorla-Version"), 1u);
    EXPECT_EQ(requests[0].Header("X-Vorla-Version"), "5.0.4f1");
    EXPECT_EQ(requests[0].Header("X-Game"), "critters");
    EXPECT_EQ(Text(BytesOf(*www)), "fine");
}

TEST_F(WebTransferTest, OnlyHttpURLsGetTheVersionHeader)
{
    struct Case
    {
        const char* url;
        bool versioned;
    };

    const Case cases[] = {{"http://127.0.0.1:1/a", true},
                          {"https://example.invalid/a", true},
                          {"file:///tmp/a", false},
                          {"ftp://example.invalid/a", false},
                          {"htt", false},
                          {"HTTP://127.0.0.1/a", false}};
    // Static, because the lambda below has to convert to a plain function pointer and so cannot
    // capture a local.
    static WWWHeaders s_Seen;
    const PlatformWWWFactory platform = GetPlatformWWWFactory();
    // Stands in for the platform transfer to record the headers CreateWWW() passes down. It
    // returns null, so no connection is opened for these addresses.
    SetPlatformWWWFactory(
        [](const char*, const uint8_t*, int, const WWWHeaders& headers, bool, const Hash128&, uint32_t) -> WWW*
        {
            s_Seen = headers;
            return nullptr;
        });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Without this, headers left from the case before could satisfy the check when the factory
        // is not called.
        s_Seen.clear();
        CreateWWW(c.url, nullptr, -1, {}, false, Hash128(), 0);
        EXPECT_EQ(s_Seen.count(kWWWVersionHeader), c.versioned ? 1u : 0u);
    }
    // The factory is process-wide. The loop uses EXPECT only, which does not return early, so the
    // real factory is put back even when a case fails.
    SetPlatformWWWFactory(platform);
}

TEST_F(WebTransferTest, RefusedRequestsFailAtOnceAndSendNothing)
{
    const std::string url = Served("/refused", Body("never"));

    struct Case
    {
        const char* what;
        std::string url;
        WWWHeaders headers;
    };

    // A line break or a colon in the wrong place would turn one field into another on the wire,
    // and a zero byte could cut it short. The zero byte case gives its length explicitly, because
    // a plain literal would end at the "a".
    const Case cases[] = {
        {"CR and LF in a value", url, {{"X-Note", "a\r\nX-Injected: 1"}}},
        {"LF in a name", url, {{"X\nName", "a"}}},
        {"NUL in a value", url, {{"X-Note", EngineString("a\0b", 3)}}},
        {"colon in a name", url, {{"X-A: b", "c"}}},
        {"ftp URL", "ftp://127.0.0.1/file", {}},
        {"no scheme", "127.0.0.1/file", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WWWPtr www = Create(c.url, c.headers);
        // Checked before any frame has run, so the refusal must come from the creation itself and
        // not from the connection.
        EXPECT_TRUE(www->IsDone());
        ASSERT_NE(www->GetError(), nullptr);
        EXPECT_STRNE(www->GetError(), "");
        EXPECT_EQ(www->GetSize(), 0u);
    }
    // Gives a request that was queued by mistake time to reach the server; counting straight away
    // would pass even if one were on its way.
    for (int i = 0; i < 5; ++i)
    {
        Frame();
    }
    EXPECT_EQ(s_Server->GetRequestCount(), 0u);
}

TEST_F(WebTransferTest, PostSendsTheBodyAndEmptyPostDataSendsAGet)
{
    const std::string url = Served("/post", Body("ok"));
    // 18 bytes: 16 characters of text, a zero byte and an "x". The body and Content-Length checks
    // below fail if the length is ever taken from a terminator.
    WWWPtr post = Create(url, {}, std::string("critter=3&room=7\0x", 18));
    WWWPtr get = Create(url, {}, "");
    ASSERT_TRUE(Finish(*post));
    ASSERT_TRUE(Finish(*get));
    auto requests = s_Server->GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Both transfers run together, so their arrival order is open. Sorting by method in descending
    // order puts "POST" ahead of "GET" and fixes the indexes used below.
    std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.method > b.method; });
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, std::string("critter=3&room=7\0x", 18));
    EXPECT_EQ(requests[0].Header("Content-Length"), "18");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].body, "");
}

TEST_F(WebTransferTest, ResponseHeaderTextHasTheStatusLineThenTheFieldsInOrder)
{
    LoopbackHttpServer::Route route = Body("headers");
    route.contentType = "text/plain; charset=utf-8";
    route.headers = {{"X-First", "1"}, {"X-Second", "two words"}};
    WWWPtr www = Create(Served("/headers", route));
    ASSERT_TRUE(Finish(*www));
    const std::string text = www->GetResponseHeaders();
    // rfind with position 0 can match at the very start only, which makes this a prefix test that
    // does not search the rest of the text.
    EXPECT_EQ(text.rfind("Status: HTTP/1.1 200 OK\n", 0), 0u) << text;
    // The line breaks on both sides make the match a whole line, so a field with extra characters
    // before or after it does not count.
    const size_t first = text.find("\nX-First: 1\n");
    const size_t second = text.find("\nX-Second: two words\n");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_NE(text.find("\nContent-Type: text/plain; charset=utf-8\n"), std::string::npos) << text;
}

TEST_F(WebTransferTest, AnErrorStatusEndsTheTransferWithTheStatusAsItsError)
{
    LoopbackHttpServer::Route route = Body("missing");
    route.status = 404;
    WWWPtr www = Create(Served("/missing", route));
    ASSERT_TRUE(Finish(*www));
    ASSERT_NE(www->GetError(), nullptr);
    EXPECT_STREQ(www->GetError(), "404: Not Found");
    // A failed transfer is still complete: progress is 1, but the body the server sent with the
    // error is not exposed, neither as size nor as data.
    EXPECT_EQ(www->GetProgress(), 1.0F);
    EXPECT_EQ(www->GetSize(), 0u);
    EXPECT_EQ(www->GetData(), nullptr);
}

TEST_F(WebTransferTest, OnlyStatusesFrom200To299Succeed)
{
    struct Case
    {
        int status;
        const char* error;
    };

    // 200 and 299 are the two ends of the accepted range, and 300 is the first value past it. The
    // errors are compared as prefixes, so the 300 case does not depend on what reason text follows
    // the colon.
    const Case cases[] = {{200, nullptr}, {299, nullptr}, {300, "300: "}, {503, "503: Service Unavailable"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        LoopbackHttpServer::Route route = Body("body");
        route.status = c.status;
        WWWPtr www = Create(Served("/status" + std::to_string(c.status), route));
        ASSERT_TRUE(Finish(*www));
        if (c.error == nullptr)
        {
            EXPECT_EQ(www->GetError(), nullptr);
            EXPECT_EQ(Text(BytesOf(*www)), "body");
        }
        else
        {
            ASSERT_NE(www->GetError(), nullptr);
            EXPECT_EQ(std::string(www->GetError()).rfind(c.error, 0), 0u) << www->GetError();
            EXPECT_EQ(www->GetSize(), 0u);
        }
    }
}

// With no announced length there is nothing to divide by: the expected length reads 0, and
// progress and ETA stay at 0 although bytes are arriving. Only completion moves progress to 1.
TEST_F(WebTransferTest, WithoutAnAnnouncedLengthProgressStaysZeroUntilDone)
{
    LoopbackHttpServer::Route route = Body(std::string(4000, 'u'));
    route.announceLength = false;
    route.chunkSize = 1000;
    // The server stops after 2000 of the 4000 bytes until OpenGate(), which holds the transfer in
    // the middle for as long as the checks need.
    route.gateAt = 2000;
    const std::string path = "/unannounced";
    WWWPtr www = Create(Served(path, route));
    // GetExpectedLength() belongs to the platform class. The cast relies on the platform factory
    // having made this object, so it must not run while another factory is installed.
    auto* platform = static_cast<iPhoneWWW*>(www.get());
    ASSERT_TRUE(FramesUntil([&] { return www->GetPartialSize() >= 2000; }));
    EXPECT_EQ(platform->GetExpectedLength(), 0u);
    EXPECT_EQ(www->GetProgress(), 0.0F);
    EXPECT_EQ(www->GetETA(), 0.0);
    s_Server->OpenGate(path);
    ASSERT_TRUE(Finish(*www));
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_EQ(www->GetProgress(), 1.0F);
    EXPECT_EQ(www->GetSize(), 4000u);
}

TEST_F(WebTransferTest, CredentialsAnswerTheFirstChallengeOnlyAndStayOutOfTheTransfersTexts)
{
    LoopbackHttpServer::Route guarded = Body("welcome");
    guarded.basicCredentials = "u:p";
    guarded.headers = {{"X-Echo", "fine"}};
    const std::string port = std::to_string(s_Server->GetPort());
    s_Server->Serve("/x", guarded);
    // The address carries credentials, a query and a fragment. The query goes to the server, the
    // fragment does not, and GetURL() keeps both but drops the credentials.
    WWWPtr www = Create("http://u:p@127.0.0.1:" + port + "/x?q=1#f");
    ASSERT_TRUE(Finish(*www));
    EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
    EXPECT_EQ(Text(BytesOf(*www)), "welcome");
    const auto requests = s_Server->GetRequests();
    // The first request goes out without credentials; the server's challenge leads to the second
    // one, which carries them. A single request here would mean they were sent unasked.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/x?q=1");
    EXPECT_EQ(requests[0].HeaderCount("Authorization"), 0u);
    EXPECT_EQ(requests[1].target, "/x?q=1");
    EXPECT_EQ(requests[1].Header("Authorization").rfind("Basic ", 0), 0u);
    for (const std::string& text : {std::string(www->GetURL()), std::string(www->GetResponseHeaders())})
    {
        EXPECT_EQ(text.find("u:"), std::string::npos) << text;
        EXPECT_EQ(text.find("p@"), std::string::npos) << text;
    }
    EXPECT_EQ(std::string(www->GetURL()), "http://127.0.0.1:" + port + "/x?q=1#f");
}

TEST_F(WebTransferTest, CredentialsInAnHttpAddressWarnOncePerTransferWithoutThePassword)
{
    struct Case
    {
        const char* what;
        const char* userInfo;
        size_t warnings;
    };

    LoopbackHttpServer::Route guarded = Body("welcome");
    guarded.basicCredentials = "u:secret";
    s_Server->Serve("/warned", guarded);
    const std::string port = std::to_string(s_Server->GetPort());
    // A user without a password gives no warning. That transfer and the one without a user end in
    // a 401, which does not matter here, because Finish() accepts failed transfers too.
    const Case cases[] = {{"user and password", "u:secret@", 1}, {"a user alone", "u@", 0}, {"no user", "", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Run twice, because the warning belongs to each transfer: one issued once per process
        // would be missing in the second round.
        for (int transfer = 0; transfer < 2; ++transfer)
        {
            // Declared outside the lambda so that the transfer outlives the capture. An ASSERT
            // inside the lambda leaves the lambda only, not the test.
            WWWPtr www;
            const std::string reports = CaptureReports(
                [&]
                {
                    www = Create(std::string("http://") + c.userInfo + "127.0.0.1:" + port + "/warned");
                    ASSERT_TRUE(Finish(*www));
                });
            size_t warnings = 0;
            // Counts every occurrence, restarting one character after the last hit, so a doubled
            // warning fails as well as a missing one.
            for (size_t at = reports.find("unencrypted"); at != std::string::npos;
                 at = reports.find("unencrypted", at + 1))
            {
                ++warnings;
            }
            EXPECT_EQ(warnings, c.warnings) << reports;
            EXPECT_EQ(reports.find("secret"), std::string::npos) << reports;
        }
    }
}

TEST_F(WebTransferTest, RefusedOrMissingCredentialsEndWithTheChallengeAsTheError)
{
    struct Case
    {
        const char* what;
        const char* userInfo;
        size_t requests;
    };

    LoopbackHttpServer::Route refusing = Body("no");
    refusing.status = 401;
    refusing.headers = {{"WWW-Authenticate", "Basic realm=\"never\""}};
    s_Server->Serve("/refusing", refusing);
    LoopbackHttpServer::Route guarded = Body("welcome");
    guarded.basicCredentials = "u:p";
    s_Server->Serve("/guarded", guarded);
    const std::string port = std::to_string(s_Server->GetPort());
    // Two requests means one without credentials and one with them; when that is refused too, the
    // transfer gives up instead of trying forever. A user alone or an empty password does not
    // count as credentials, so the first challenge ends those transfers.
    const Case cases[] = {
        {"a challenge that never ends", "u:p@", 2}, {"a user alone", "u@", 1}, {"an empty password", "u:@", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s_Server->ClearRequests();
        // The expected count also selects the route: 2 goes with the path that refuses everybody,
        // 1 with the path that would accept u:p.
        const char* path = c.requests == 2 ? "/refusing" : "/guarded";
        WWWPtr www = Create(std::string("http://") + c.userInfo + "127.0.0.1:" + port + path);
        ASSERT_TRUE(Finish(*www));
        ASSERT_NE(www->GetError(), nullptr);
        EXPECT_STREQ(www->GetError(), "401: Unauthorized");
        EXPECT_EQ(s_Server->GetRequestCount(), c.requests);
        // For the single-request cases, shows that the one request sent had no Authorization
        // field, not even one with an empty password.
        for (const auto& request : s_Server->GetRequests())
        {
            if (c.requests == 1)
            {
                EXPECT_EQ(request.HeaderCount("Authorization"), 0u);
            }
        }
    }
}

TEST_F(WebTransferTest, CredentialsAreNotSentAfterARedirectToAnotherHost)
{
    LoopbackHttpServer other;
    other.Serve("/landing", Body("landed"));
    LoopbackHttpServer::Route redirect = Body("moved");
    redirect.status = 302;
    // The redirecting route asks for the credentials itself, so the transfer has already used them
    // when it follows the Location field. That is the state in which they could leak to the next
    // host.
    redirect.basicCredentials = "u:p";
    redirect.headers = {{"Location", "http://localhost:" + std::to_string(other.GetPort()) + "/landing"}};
    s_Server->Serve("/moving", redirect);
    WWWPtr www = Create("http://u:p@127.0.0.1:" + std::to_string(s_Server->GetPort()) + "/moving");
    ASSERT_TRUE(Finish(*www));
    EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
    EXPECT_EQ(Text(BytesOf(*www)), "landed");
    const auto landed = other.GetRequests();
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(landed[0].HeaderCount("Authorization"), 0u);
}

TEST_F(WebTransferTest, ACutConnectionKeepsWhatArrived)
{
    LoopbackHttpServer::Route route = Body(std::string(5000, 'c'));
    route.chunkSize = 1000;
    // The connection closes after 2000 of 5000 announced bytes. The transfer gets an error but
    // keeps those 2000, unlike an error status, which leaves no body.
    route.closeAt = 2000;
    WWWPtr www = Create(Served("/cut", route));
    ASSERT_TRUE(Finish(*www));
    ASSERT_NE(www->GetError(), nullptr);
    EXPECT_EQ(Text(BytesOf(*www)), std::string(2000, 'c'));

    // Nothing listens on this port once the probe socket is gone: the connection is refused.
    WWWPtr refused = Create("http://127.0.0.1:1/none");
    ASSERT_TRUE(Finish(*refused));
    EXPECT_NE(refused->GetError(), nullptr);
    EXPECT_EQ(refused->GetSize(), 0u);
}

// The connections shut down under live transfers: each is detached, a finished one keeps its body
// and an unfinished one ends failed; neither reaches back into the freed connections.
TEST_F(WebTransferTest, TransfersOutliveTheirConnections)
{
    auto connections = std::make_unique<VorlaWWWConnectionDelegate>();
    // Replaces the fixture's provider with one this test can destroy early. Both transfers below
    // belong to it.
    SetHttpConnectionProvider(connections.get());
    LoopbackHttpServer::Route held = Body(std::string(4000, 'h'));
    held.chunkSize = 1000;
    held.gateAt = 1000;
    const std::string heldURL = Served("/held", held);
    WWWPtr finished = Create(Served("/finished", Body("kept")));
    WWWPtr unfinished = Create(heldURL);
    // FramesUntil() pumps m_Connections, which does not own these transfers, so the loop pumps the
    // local connections itself. It may also end at the deadline; the two ASSERTs after it tell the
    // cases apart.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!(finished->IsDone() && unfinished->GetPartialSize() == 1000u) && Clock::now() < deadline)
    {
        connections->Pump(5);
        UpdateAllWebStreams();
    }
    ASSERT_TRUE(finished->IsDone());
    ASSERT_EQ(unfinished->GetPartialSize(), 1000u);

    // Destroying the connections detaches both transfers and also clears the global provider, as
    // the next check shows. From here on the transfers must answer from their own state.
    connections.reset();
    EXPECT_EQ(GetHttpConnectionProvider(), nullptr);
    EXPECT_EQ(finished->GetError(), nullptr);
    EXPECT_EQ(Text(BytesOf(*finished)), "kept");
    EXPECT_TRUE(unfinished->IsDone());
    ASSERT_NE(unfinished->GetError(), nullptr);
    EXPECT_STREQ(unfinished->GetError(), "The connection was closed.");
    EXPECT_EQ(unfinished->GetURL(), heldURL);
    EXPECT_EQ(unfinished->GetProgress(), 1.0F);
    // Cancelling, waiting and releasing are the calls that would normally reach the connection.
    // They have to work on a detached transfer too.
    unfinished->Cancel();
    unfinished->WaitForWebStream();
    finished.reset();
    unfinished.reset();
    // Lets the server finish the reply it still holds, whose client is gone.
    s_Server->OpenGate("/held");
    SetHttpConnectionProvider(&m_Connections);
}

TEST_F(WebTransferTest, AMegabyteArrivesIntactWithProgressRisingToOne)
{
    const std::vector<uint8_t> body = PatternBytes(1 << 20);
    LoopbackHttpServer::Route route = Body(Text(body));
    route.chunkSize = 64 * 1024;
    // The gate sits at exactly half: 524288 of 1048576 bytes gives a progress of 0.5. Chunks of 64
    // KiB reach it after eight writes.
    route.gateAt = 1 << 19;
    WWWPtr www = Create(Served("/mega", route));
    ASSERT_TRUE(FramesUntil([&] { return www->GetPartialSize() == size_t(1) << 19; }));
    EXPECT_FLOAT_EQ(www->GetProgress(), 0.5F);
    EXPECT_FALSE(www->IsDone());
    EXPECT_GT(www->GetETA(), 0.0);
    s_Server->OpenGate("/mega");
    float last = www->GetProgress();
    // The condition doubles as a check: each evaluation compares progress with the value seen
    // before, so a step back in any frame fails the test.
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            EXPECT_GE(www->GetProgress(), last);
            last = www->GetProgress();
            return www->IsDone();
        }));
    EXPECT_EQ(www->GetProgress(), 1.0F);
    EXPECT_EQ(www->GetETA(), 0.0);
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_EQ(www->GetWebStream(), nullptr);
    EXPECT_TRUE(BytesOf(*www) == body);
}

// Large bodies live in mappings that are kept for the next transfer and grown in place: a body
// after a larger one, and an unannounced one that outgrows the kept mapping, arrive intact, and
// each stays readable while a later transfer runs.
TEST_F(WebTransferTest, LargeBodiesInARowArriveIntact)
{
    struct Case
    {
        size_t size;
        bool announceLength;
    };

    // Shift binds tighter than |, so the last size is 9437184 + 123 = 9437307 bytes, which is no
    // multiple of the chunk size.
    const Case cases[] = {{size_t(6) << 20, true}, {size_t(3) << 20, true}, {size_t(9) << 20 | 123, false}};
    std::vector<WWWPtr> done;
    std::vector<std::vector<uint8_t>> bodies;
    int index = 0;
    for (const Case& c : cases)
    {
        std::vector<uint8_t> body = PatternBytes(c.size);
        for (uint8_t& byte : body)
        {
            byte ^= uint8_t(index + 1); // no body is a prefix of one before it
        }
        LoopbackHttpServer::Route route = Body(Text(body));
        route.chunkSize = 256 * 1024;
        route.announceLength = c.announceLength;
        WWWPtr www = Create(Served("/large" + std::to_string(index++), route));
        ASSERT_TRUE(Finish(*www));
        EXPECT_EQ(www->GetError(), nullptr);
        EXPECT_TRUE(BytesOf(*www) == body) << c.size;
        // index was already raised when the URL was built, so it is 1 in the first round and 2 in
        // the second. The first transfer is released at the end of its round, the other two are
        // kept.
        if (index > 1) // the first is freed here, so the second fills its kept mapping
        {
            done.push_back(std::move(www));
            bodies.push_back(std::move(body));
        }
    }
    // Compares the kept bodies again after all transfers have run. One whose memory had been
    // handed to a later transfer would differ here, although it matched when it finished.
    for (size_t i = 0; i < done.size(); ++i)
    {
        EXPECT_TRUE(BytesOf(*done[i]) == bodies[i]) << i;
    }
}

TEST_F(WebTransferTest, AContainerIsClassifiedOnceItsHeaderArrivesAndFedFromItsStart)
{
    LoopbackHttpServer::Route route = Body(Text(Container({}, true)));
    // Ten bytes are too few to tell a container from a plain body, so no stream exists while the
    // gate is closed.
    route.gateAt = 10;
    WWWPtr www = Create(Served("/container", route));
    ASSERT_TRUE(FramesUntil([&] { return www->GetPartialSize() >= 10; }));
    EXPECT_EQ(www->GetWebStream(), nullptr);
    s_Server->OpenGate("/container");
    ASSERT_TRUE(Finish(*www));
    ASSERT_NE(www->GetWebStream(), nullptr);
    // Ready comes before the stream's thread has finished unpacking.
    www->WaitForWebStream();
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_TRUE(www->GetWebStream()->IsFinished());
    // Every byte reached the stream, the ten before its creation too.
    const WebStream& stream = *www->GetWebStream();
    EXPECT_EQ(stream.GetBytesConsumed() + stream.GetHeader().headerSize, www->GetSize());
}

TEST_F(WebTransferTest, APlainDownloadNeverBecomesAContainer)
{
    // The prefix is 12 characters long, so the gate stops right before a valid container begins.
    // Classification looks at the start of the body; a container further in must not create a
    // stream.
    LoopbackHttpServer::Route route = Body("<html><body>" + Text(Container()));
    route.gateAt = 12;
    WWWPtr www = Create(Served("/page", route));
    ASSERT_TRUE(FramesUntil([&] { return www->GetPartialSize() >= 12; }));
    s_Server->OpenGate("/page");
    ASSERT_TRUE(Finish(*www));
    EXPECT_EQ(www->GetWebStream(), nullptr);
    EXPECT_EQ(www->GetError(), nullptr);
}

TEST_F(WebTransferTest, AShortContainerReportsTheStreamErrorWithTheURL)
{
    std::vector<uint8_t> container = Container();
    // The server announces the shortened length, so the download itself succeeds. The missing 100
    // bytes are noticed by the stream, and its error becomes the transfer's.
    container.resize(container.size() - 100);
    const std::string url = Served("/short", Body(Text(container)));
    WWWPtr www = Create(url);
    ASSERT_TRUE(Finish(*www));
    ASSERT_NE(www->GetWebStream(), nullptr);
    www->WaitForWebStream();
    ASSERT_NE(www->GetError(), nullptr);
    const std::string expected = "Bad file length. URL: " + url;
    EXPECT_EQ(www->GetError(), expected);
    // Read a second time on purpose: the URL is added to the stream's message, and a repeated call
    // must not add it again.
    EXPECT_EQ(www->GetError(), expected);
}

TEST_F(WebTransferTest, AWaitResumesWhenTheStreamIsReadyBeforeTheDownloadEnds)
{
    // Two levels in a raw container of several of the stream's 128 KiB blocks; the first level ends
    // well inside the first block.
    const std::vector<WebStreamBuildEntry> entries = {{"mainData", PatternBytes(100000)},
                                                      {"sharedassets0.assets", PatternBytes(500000)}};
    WebStreamBuildOptions options;
    options.compressed = false;
    // Each entry is the payload offset at which a level ends: the first after 100000 bytes, the
    // last at the full payload size, which the builder supplies because it includes more than the
    // file data.
    options.levelEnds = {100000, uint32_t(BuildWebStreamPayload(entries).size())};
    std::vector<uint8_t> container;
    ASSERT_TRUE(BuildWebStreamContainer(entries, options, container));
    // Three blocks of 128 KiB are 393216 bytes. That covers the first level with room to spare and
    // still leaves a good part of the container behind the gate.
    const size_t firstLevelBytes = 3 * WebStream::kBlockSize;
    // Zero means no checksum. The value 1 is not computed from the container; the test looks at
    // when the wait resumes, not at the transfer's error.
    for (uint32_t checksum : {0u, 1u})
    {
        SCOPED_TRACE(checksum);
        const std::string path = "/levels" + std::to_string(checksum);
        LoopbackHttpServer::Route route = Body(Text(container));
        route.chunkSize = 1000;
        route.gateAt = firstLevelBytes;
        WWWPtr www = Create(Served(path, route), {}, "", checksum);
        bool resumed = false;
        // Starts as the opposite of what the unchecksummed case expects, so a callback that never
        // writes it cannot pass.
        bool downloadDoneAtResume = true;

        // The callbacks are captureless lambdas and get their state through the data pointer. This
        // object must therefore stay alive until the wait has resumed and its cleanup has run,
        // which the loop body ensures by waiting for both.
        struct Wait
        {
            WWW* www;
            bool* resumed;
            bool* downloadDone;
            int cleanups = 0;
        } wait{www.get(), &resumed, &downloadDoneAtResume};

        www->CallWhenDone(
            [](Object*, void* data)
            {
                auto* w = static_cast<Wait*>(data);
                *w->resumed = true;
                *w->downloadDone = w->www->IsDone();
            },
            m_Manager, &wait, [](void* data) { ++static_cast<Wait*>(data)->cleanups; });
        ASSERT_TRUE(FramesUntil([&] { return www->GetPartialSize() >= firstLevelBytes; }));
        if (checksum == 0)
        {
            // The first level's blocks are in: the wait resumes while the gate still holds the rest.
            EXPECT_TRUE(FramesUntil([&] { return resumed; }));
        }
        else
        {
            // A checksummed download resumes only once it is whole.
            for (int i = 0; i < 20; ++i)
            {
                Frame();
            }
            // Everything up to the gate has arrived and twenty frames have passed, the same data
            // that is enough to resume the other case.
            EXPECT_FALSE(resumed);
        }
        s_Server->OpenGate(path);
        ASSERT_TRUE(FramesUntil([&] { return resumed; }));
        // False for checksum 0, where the gate was still closed at the resume, and true for
        // checksum 1, where the whole download had to be in.
        EXPECT_EQ(downloadDoneAtResume, checksum != 0);
        // One more frame, so that a second cleanup would show. The count must be exactly one: zero
        // would leak the wait's data, two would free it twice in real use.
        Frame();
        EXPECT_EQ(wait.cleanups, 1);
        ASSERT_TRUE(FramesUntil([&] { return www->IsDone(); }));
        www->WaitForWebStream();
    }
}

TEST_F(WebTransferTest, FileURLsAreServedOnlyInsideTheDataFolder)
{
    const std::string data = g_TransferFolders.bundle + "/Data";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the URL is opened.
    std::ofstream(data + "/Raw/content.bin", std::ios::binary) << "bundle bytes";
    std::ofstream(g_TransferFolders.bundle + "/outside.bin", std::ios::binary) << "secret";
    // The folder lives for the whole process: a repeated run finds the link of the first.
    std::filesystem::remove(data + "/Raw/link.bin");
    // The link's own path is inside the data folder but its target is not. Comparing path text
    // alone would let it through, so the refusal shows that links are resolved.
    std::filesystem::create_symlink(g_TransferFolders.bundle + "/outside.bin", data + "/Raw/link.bin");

    // "%2E" stands for a dot: the path has to be percent-decoded before it is looked up, or
    // content.bin would not be found.
    WWWPtr inside = Create("file://" + data + "/Raw/content%2Ebin");
    // No frame has run: file URLs are complete as soon as they are created, whether served or
    // refused.
    EXPECT_TRUE(inside->IsDone());
    EXPECT_EQ(inside->GetError(), nullptr);
    EXPECT_EQ(Text(BytesOf(*inside)), "bundle bytes");
    EXPECT_EQ(inside->GetProgress(), 1.0F);
    for (const std::string& url :
         {"file://" + g_TransferFolders.bundle + "/outside.bin", "file://" + data + "/../outside.bin",
          "file://" + data + "/Raw/link.bin", "file://" + data + "/Raw/missing.bin",
          "file://otherhost" + data + "/Raw/content.bin"})
    {
        SCOPED_TRACE(url);
        WWWPtr refused = Create(url);
        EXPECT_TRUE(refused->IsDone());
        EXPECT_NE(refused->GetError(), nullptr);
        EXPECT_EQ(refused->GetSize(), 0u);
    }
}

// A connection the test drives by hand, for sizes no loopback body should reach.
class HandDrivenConnections final : public HttpConnectionProvider, public HttpConnection
{
public:
    // One object is both provider and connection. It keeps the client so that the test can call
    // its events directly, and it has room for one transfer at a time, since a second Begin()
    // replaces the client.
    HttpConnection* Begin(const HttpRequest&, HttpConnectionClient& c) override
    {
        client = &c;
        return this;
    }

    void Pump(int) override {}

    // Abort() and Release() just leave a mark. The object lives on the test's stack, so Release()
    // must not delete it.
    void Abort() override { aborted = true; }

    void Release() override { released = true; }

    void RequestAbort() override {}

    const char* GetURL() const override { return "http://127.0.0.1/hand"; }

    // The size is set apart from the bytes, so a test can claim a huge body without allocating
    // one. With an empty body at most four bytes may be read, which fits transfers expected to
    // refuse by size alone.
    const uint8_t* GetReceivedData() const override { return body.empty() ? bytes : body.data(); }

    size_t GetReceivedSize() const override { return size; }

    HttpConnectionClient* client = nullptr;
    const uint8_t bytes[4] = {'a', 'b', 'c', 'd'};
    // In place of the four bytes when not empty.
    std::vector<uint8_t> body;
    size_t size = 0;
    bool aborted = false;
    bool released = false;
};

TEST_F(WebTransferTest, BodiesPastTwoGibibytesEndTheTransfer)
{
    HandDrivenConnections connections;
    SetHttpConnectionProvider(&connections);
    {
        WWWPtr announced = Create("http://127.0.0.1/big");
        // The length is widened to 64 bits before one is added, so the sum cannot overflow. One
        // byte over the limit must end the transfer on the announcement, before any data comes.
        connections.client->OnHttpResponse(200, "OK", {}, int64_t(kMaxHttpBodySize) + 1);
        EXPECT_TRUE(announced->IsDone());
        ASSERT_NE(announced->GetError(), nullptr);
        EXPECT_TRUE(connections.aborted);
    }
    // The inner scope has released the WWW, which in turn must release its connection even though
    // the transfer was aborted.
    EXPECT_TRUE(connections.released);
    connections.aborted = false;
    WWWPtr received = Create("http://127.0.0.1/big");
    // -1 announces no length, so the response passes and the limit has to be enforced on the
    // received size instead.
    connections.client->OnHttpResponse(200, "OK", {}, -1);
    connections.size = size_t(kMaxHttpBodySize) + 1;
    connections.client->OnHttpDataReceived();
    EXPECT_TRUE(received->IsDone());
    EXPECT_NE(received->GetError(), nullptr);
    EXPECT_TRUE(connections.aborted);
    // Back to a size the four bytes can cover before the transfer is released at the end of the
    // scope.
    connections.size = 0;
}

TEST_F(WebTransferTest, ProgressIsNotClampedWhenMoreArrivesThanWasAnnounced)
{
    HandDrivenConnections connections;
    SetHttpConnectionProvider(&connections);
    WWWPtr www = Create("http://127.0.0.1/hand");
    ASSERT_NE(connections.client, nullptr);
    connections.client->OnHttpResponse(200, "OK", {}, 300);
    // Backed by 400 real bytes, since this transfer is accepted and may read them, unlike the
    // oversized ones.
    connections.body.assign(400, 'd');
    connections.size = connections.body.size();
    connections.client->OnHttpDataReceived();
    EXPECT_FALSE(www->IsDone());
    // 400 received of 300 announced reads as about 1.33 while the transfer runs; finishing brings
    // it to exactly 1.
    EXPECT_NEAR(www->GetProgress(), 400.0F / 300.0F, 1e-5F);
    connections.client->OnHttpFinished();
    EXPECT_EQ(www->GetProgress(), 1.0F);
    // The transfer goes while its connection is still the registered provider, and the fixture's
    // connections are put back after that.
    www.reset();
    SetHttpConnectionProvider(&m_Connections);
}
} // namespace

namespace
{
// A temporary folder for the TLS listeners' files.
class TlsFolder
{
public:
    TlsFolder()
    {
        char pattern[] = "/tmp/vorla-tls-tests-XXXXXX";
        path = mkdtemp(pattern);
    }

    ~TlsFolder() { std::filesystem::remove_all(path); }

    TlsFolder(const TlsFolder&) = delete;
    TlsFolder& operator=(const TlsFolder&) = delete;

    std::string path;
};

// Three steps change one thing at a time: an unknown authority is refused, the same server is
// accepted once its authority is configured, and a certificate from a configured authority is
// still refused when it names another host.
TEST_F(WebTransferTest, HttpsVerifiesTheServerAgainstTheConfiguredAuthorityAndItsName)
{
    TlsFolder folder;
    LoopbackHttpsServer server(folder.path);
    // An empty name means there is no authority file to configure, and the steps below would fail
    // for a reason unrelated to verification.
    ASSERT_FALSE(server.GetAuthorityFile().empty());
    server.Serve("/secure", Body("sealed"));
    TlsFolder otherFolder;
    LoopbackHttpsServer misnamed(otherFolder.path, "other.invalid");
    misnamed.Serve("/secure", Body("sealed"));

    {
        WWWPtr untrusted = Create(server.URL("/secure"));
        ASSERT_TRUE(Finish(*untrusted));
        ASSERT_NE(untrusted->GetError(), nullptr);
        EXPECT_NE(std::string(untrusted->GetError()).find("certificate"), std::string::npos) << untrusted->GetError();
        EXPECT_EQ(untrusted->GetSize(), 0u);
    }
    // Set on connections that already exist and have already run a transfer; the next transfer has
    // to pick it up.
    m_Connections.SetCertificateAuthorityFile(server.GetAuthorityFile().c_str());
    {
        WWWPtr trusted = Create(server.URL("/secure"));
        ASSERT_TRUE(Finish(*trusted));
        EXPECT_EQ(trusted->GetError(), nullptr) << trusted->GetError();
        EXPECT_EQ(Text(BytesOf(*trusted)), "sealed");
    }
    // Now the authority is the right one for the second server, so the name "other.invalid" is the
    // one thing left to object to.
    m_Connections.SetCertificateAuthorityFile(misnamed.GetAuthorityFile().c_str());
    {
        WWWPtr wrongName = Create(misnamed.URL("/secure"));
        ASSERT_TRUE(Finish(*wrongName));
        ASSERT_NE(wrongName->GetError(), nullptr);
        EXPECT_EQ(wrongName->GetSize(), 0u);
        // The handshake fails before HTTP starts, so no request, and no header or body with it,
        // reached the misnamed server.
        EXPECT_EQ(misnamed.GetRequestCount(), 0u);
    }
}
} // namespace

namespace
{
TEST_F(WebTransferTest, RepliesNoHttpServerSendsAreReadAsTheyCome)
{
    {
        // A final-looking reply with a status below 200. It ends as an error and its two body
        // bytes are not exposed.
        LoopbackRawPeer informational("HTTP/1.1 199 Early\r\nContent-Length: 2\r\n\r\nno");
        WWWPtr www = Create(informational.URL("/early"));
        ASSERT_TRUE(Finish(*www));
        EXPECT_NE(www->GetError(), nullptr);
        EXPECT_EQ(www->GetSize(), 0u);
    }
    {
        // The status line has no reason text. The header text must still read "200 OK", so the
        // reason is filled in from the status number.
        LoopbackRawPeer reasonless("HTTP/1.1 200\r\nContent-Length: 2\r\nX-Raw: 1\r\n\r\nok");
        WWWPtr www = Create(reasonless.URL("/plain"));
        ASSERT_TRUE(Finish(*www));
        EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
        EXPECT_EQ(Text(BytesOf(*www)), "ok");
        EXPECT_EQ(
            std::string(www->GetResponseHeaders()).rfind("Status: HTTP/1.1 200 OK\nContent-Length: 2\nX-Raw: 1\n", 0),
            0u)
            << www->GetResponseHeaders();
    }
    {
        // Same for a failure: nothing but the number came over the wire, yet the error has its
        // usual text.
        LoopbackRawPeer missingReason("HTTP/1.1 404\r\nContent-Length: 4\r\n\r\ngone");
        WWWPtr www = Create(missingReason.URL("/gone"));
        ASSERT_TRUE(Finish(*www));
        ASSERT_NE(www->GetError(), nullptr);
        EXPECT_STREQ(www->GetError(), "404: Not Found");
    }
}
} // namespace
