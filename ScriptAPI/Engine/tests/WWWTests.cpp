// The script-side web transfer over its internal calls, against the loopback server.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Encoding.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Web/WWW.h"
#include "Runtime/Web/WebStream.h"
#include "ScriptAPI/Engine/CacheIndex.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/WWW.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace EngineAPITest
{
namespace
{
using Managed::String;
using ScriptWWW = VorlaEngine::WWW;

String* S(const std::string& text)
{
    return Managed::NewString(text);
}

// A null array gives a marker text, so a failed check can tell it from an empty body. The length
// is passed explicitly because a body may contain zero bytes.
std::string Bytes(Managed::ArrayOf<uint8_t>* bytes)
{
    return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->Length()))
                            : std::string("<null>");
}

// One loopback server serves the whole suite, while each test has its own connection delegate.
// Nothing runs in the background on the client side: a transfer moves on when a test pumps it,
// usually through Finish.
class ScriptWWWTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_Server = new LoopbackHttpServer; }

    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }

    // Requests of earlier tests are dropped, so a test can index the recorded list from 0.
    void SetUp() override
    {
        s_Server->ClearRequests();
        SetHttpConnectionProvider(&m_Connections);
    }

    void TearDown() override
    {
        // Releases queued by a finalizer are carried out while this test's delegate is still the
        // provider and still alive.
        DrainMainThreadReleases();
        SetHttpConnectionProvider(nullptr);
    }

    // Constructing the object already starts the transfer, so the route has to be served before
    // this is called.
    static ScriptWWW* New(const std::string& url)
    {
        auto* www = reinterpret_cast<ScriptWWW*>(Managed::NewObject(Managed::ClassOf<ScriptWWW>()));
        ScriptWWW::Construct(www, S(url));
        return www;
    }

    // Drives one transfer to its end on this thread. True means that it is done, not that it
    // succeeded: a broken or refused transfer is done as well, and get_error tells the difference.
    bool Finish(ScriptWWW* www)
    {
        // The limit turns a transfer that hangs into a failed test; the steady clock is not
        // affected by changes of the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!www->get_isDone())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            // The connections take in data first, and the streams are updated afterwards with what
            // has arrived.
            m_Connections.Pump(5);
            UpdateAllWebStreams();
        }
        return true;
    }

    // The route is registered before the address is handed out, so a request cannot arrive ahead
    // of it.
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

    static inline LoopbackHttpServer* s_Server = nullptr;
    VorlaWWWConnectionDelegate m_Connections;
};

TEST_F(ScriptWWWTest, EveryCallOnADisposedTransferRaises)
{
    ScriptWWW* www = New(Served("/disposed", Body("gone")));
    www->Dispose();
    // Disposing twice is allowed; only the calls below raise, and they share one message.
    www->Dispose();
    EXPECT_EQ(www->m_Ptr, nullptr);
    const std::string expected = "System.NullReferenceException: WWW class has already been disposed.";
    const std::function<void()> calls[] = {
        [&] { www->get_isDone(); },
        [&] { www->get_bytes(); },
        [&] { www->get_error(); },
        [&] { www->get_progress(); },
        [&] { www->get_responseHeadersString(); },
        [&] { www->get_text(); },
        [&] { www->get_responseHeaders(); },
    };
    for (const auto& call : calls)
    {
        EXPECT_EQ(RaisedBy(call), expected);
    }
}

TEST_F(ScriptWWWTest, HeadersGoOutAsPairsAndAnOddLastNameIsDropped)
{
    const std::string url = Served("/pairs", Body("ok"));
    // Three entries make one full name and value pair and a name with no value after it.
    auto* array = reinterpret_cast<Managed::ArrayOf<String*>*>(Managed::NewArray(Managed::GetCorlib().string, 3));
    (*array)[0] = S("X-Critter");
    (*array)[1] = S("flick");
    (*array)[2] = S("X-Lonely");
    auto* www = reinterpret_cast<ScriptWWW*>(Managed::NewObject(Managed::ClassOf<ScriptWWW>()));
    // Starts the transfer from the raw array, without the constructor that takes a dictionary and
    // is used for the second request.
    www->InitWWW(S(url), nullptr, array);
    ASSERT_TRUE(Finish(www));

    auto* headers = Managed::NewDictionary<String*, String*>();
    headers->Set(S("X-Room"), S("7"));
    headers->Set(S("X-Level"), S("2"));
    auto* post = reinterpret_cast<Managed::ArrayOf<uint8_t>*>(Managed::NewArray(Managed::GetCorlib().byte, 0));
    auto* withDictionary = reinterpret_cast<ScriptWWW*>(Managed::NewObject(Managed::ClassOf<ScriptWWW>()));
    ScriptWWW::Construct(withDictionary, S(url), post, headers);
    ASSERT_TRUE(Finish(withDictionary));

    // The server lists requests in order of arrival. The first transfer was finished before the
    // second began, so index 0 is the array form and index 1 the dictionary form.
    const auto requests = s_Server->GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("X-Critter"), "flick");
    EXPECT_EQ(requests[0].HeaderCount("X-Lonely"), 0u);
    // An empty post body sends a GET.
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].Header("X-Room"), "7");
    EXPECT_EQ(requests[1].Header("X-Level"), "2");
    www->Dispose();
    withDictionary->Dispose();
}

TEST_F(ScriptWWWTest, BytesAreEmptyWhileRunningAndTextAndHeadersRaise)
{
    LoopbackHttpServer::Route route = Body("hello critters");
    // The server stops after the first five bytes, "hello", until the gate is opened, which keeps
    // the transfer running for as long as the checks need.
    route.gateAt = 5;
    ScriptWWW* www = New(Served("/running", route));
    // Gives those first bytes up to 20 pumps to arrive, so the empty result below is not just a
    // matter of asking too early. The loop ends early if bytes do become visible, and the check
    // then fails.
    for (int i = 0; i < 20 && Bytes(www->get_bytes()).empty(); ++i)
    {
        m_Connections.Pump(5);
    }
    EXPECT_FALSE(www->get_isDone());
    EXPECT_EQ(Bytes(www->get_bytes()), "");
    EXPECT_EQ(www->get_error(), nullptr);
    // While the transfer runs, text and headers raise, whereas bytes come back empty and the error
    // is null.
    EXPECT_EQ(RaisedBy([&] { www->get_text(); }).rfind("VorlaEngine.VorlaException: ", 0), 0u);
    EXPECT_EQ(RaisedBy([&] { www->get_responseHeaders(); }).rfind("VorlaEngine.VorlaException: ", 0), 0u);
    s_Server->OpenGate("/running");
    ASSERT_TRUE(Finish(www));
    EXPECT_EQ(Bytes(www->get_bytes()), "hello critters");
    EXPECT_EQ(Text(www->get_text()), "hello critters");
    EXPECT_FLOAT_EQ(www->get_progress(), 1.0F);
    www->Dispose();
}

// The size and format of the native texture behind a script object, which is destroyed.
std::string WWWTextureShape(VorlaEngine::Object* object)
{
    if (object == nullptr)
    {
        return "<null>";
    }
    // Goes from the script object to its native texture by instance id; the cast gives null when
    // the object is gone or is not a 2D texture.
    auto* texture = dynamic_cast<Texture2D*>(InstanceIDToObject(object->GetInstanceID(), false));
    if (texture == nullptr || texture->GetPixelStore() == nullptr)
    {
        return "<no texture>";
    }
    const std::string shape = std::to_string(texture->GetDataWidth()) + "x" + std::to_string(texture->GetDataHeight()) +
                              " format " + std::to_string(texture->GetPixelStore()->GetFormat()) +
                              (texture->IsReadable() ? "" : " non-readable");
    // The caller is left with a script object that has no texture behind it. Each get_texture call
    // in these tests goes through here once, so none of the textures outlives its check.
    DeleteObjectNow(texture);
    return shape;
}

TEST_F(ScriptWWWTest, TheTextureIsTheDownloadedImageOrTheErrorImage)
{
    // A 1 x 1 grey PNG (colour type 0, 8 bits).
    const std::string png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
        "\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41\x54\x78\x9c\x63\x68\x00\x00\x00"
        "\x82\x00\x81\x77\xcd\x72\xb6\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        67);
    LoopbackHttpServer::Route route = Body(png);
    // Five bytes are fewer than the eight of a PNG signature, so the first get_texture call cannot
    // decode anything and gives the 8 x 8 error image.
    route.gateAt = 5;
    ScriptWWW* www = New(Served("/texture", route));
    EXPECT_EQ(WWWTextureShape(www->get_texture()), "8x8 format 3");
    s_Server->OpenGate("/texture");
    ASSERT_TRUE(Finish(www));
    EXPECT_EQ(WWWTextureShape(www->get_texture()), "1x1 format 5");
    // The texture of the call before is already destroyed, so this one is decoded from the
    // downloaded bytes again, this time without a readable copy.
    EXPECT_EQ(WWWTextureShape(www->GetTexture(true)), "1x1 format 5 non-readable");

    // A finished transfer whose body is no image gives the same error image and raises nothing.
    ScriptWWW* text = New(Served("/not-an-image", Body("hello critters")));
    ASSERT_TRUE(Finish(text));
    EXPECT_EQ(WWWTextureShape(text->get_texture()), "8x8 format 3");
    text->Dispose();
    www->Dispose();
    EXPECT_EQ(RaisedBy([&] { www->get_texture(); }),
              "System.NullReferenceException: WWW class has already been disposed.");
}

TEST_F(ScriptWWWTest, AFailedTransferKeepsWhatArrived)
{
    LoopbackHttpServer::Route route = Body(std::string(4000, 'x'));
    route.chunkSize = 1000;
    // The connection is closed after the first of four chunks, so 1000 of the 4000 bytes arrive.
    // The error is set, yet those bytes can still be read.
    route.closeAt = 1000;
    ScriptWWW* www = New(Served("/failing", route));
    ASSERT_TRUE(Finish(www));
    EXPECT_NE(www->get_error(), nullptr);
    EXPECT_EQ(Bytes(www->get_bytes()), std::string(1000, 'x'));

    LoopbackHttpServer::Route missing = Body("no such page");
    // An HTTP error status counts as a failed transfer too, and its error text starts with the
    // status code.
    missing.status = 404;
    ScriptWWW* notFound = New(Served("/notfound", missing));
    ASSERT_TRUE(Finish(notFound));
    EXPECT_EQ(Text(notFound->get_error()).rfind("404", 0), 0u);
    www->Dispose();
    notFound->Dispose();
}

TEST_F(ScriptWWWTest, ResponseHeadersComeOutUpperCaseWithTheLastOfARepeat)
{
    LoopbackHttpServer::Route route = Body("h");
    // The two repeated lines check which value wins, and the lower-case name checks that names are
    // converted to upper case.
    route.headers = {{"X-Repeat", "first"}, {"X-Repeat", "last"}, {"x-lower", "kept"}};
    ScriptWWW* www = New(Served("/headers", route));
    ASSERT_TRUE(Finish(www));
    ScriptWWW::HeaderDictionary* headers = www->get_responseHeaders();
    ASSERT_NE(headers->Find(S("X-REPEAT")), nullptr);
    EXPECT_EQ(Text(*headers->Find(S("X-REPEAT"))), "last");
    ASSERT_NE(headers->Find(S("X-LOWER")), nullptr);
    EXPECT_EQ(Text(*headers->Find(S("X-LOWER"))), "kept");
    ASSERT_NE(headers->Find(S("STATUS")), nullptr);
    // The status line is stored whole, with its "Status: " prefix, because it is the first line of
    // the header text.
    EXPECT_EQ(Text(*headers->Find(S("STATUS"))), "Status: HTTP/1.1 200 OK");
    // The lookup is case-sensitive, so the spelling the server sent finds nothing.
    EXPECT_EQ(headers->Find(S("X-Repeat")), nullptr);
    www->Dispose();
}

TEST_F(ScriptWWWTest, ParseHTTPHeaderStringReadsLinesAndRefusesNull)
{
    // Mixes all three line endings and adds a line without a colon, which is skipped. Date and
    // date fall on the same key and the later value wins, which leaves three entries.
    ScriptWWW::HeaderDictionary* headers = ScriptWWW::ParseHTTPHeaderString(
        S("Date: today\r\nno separator here\nContent-Type: text/plain\rX-Empty: \ndate: tomorrow"));
    EXPECT_EQ(headers->Count(), 3);
    EXPECT_EQ(Text(*headers->Find(S("DATE"))), "tomorrow");
    EXPECT_EQ(Text(*headers->Find(S("CONTENT-TYPE"))), "text/plain");
    EXPECT_EQ(Text(*headers->Find(S("X-EMPTY"))), "");
    // The status prefix counts only on the first line.
    EXPECT_EQ(ScriptWWW::ParseHTTPHeaderString(S("A: 1\nStatus: HTTP/1.1 200 OK"))->Find(S("STATUS")) != nullptr, true);
    // On a later line the same text is split at its first colon like any other header, so the
    // value has no prefix here.
    EXPECT_EQ(Text(*ScriptWWW::ParseHTTPHeaderString(S("A: 1\nStatus: HTTP/1.1 200 OK"))->Find(S("STATUS"))),
              "HTTP/1.1 200 OK");
    EXPECT_EQ(RaisedBy([] { ScriptWWW::ParseHTTPHeaderString(nullptr); }).rfind("System.ArgumentException", 0), 0u);
}

// The body ends in the single byte E9. That is é in ISO-8859-1, but it is outside ASCII and an
// incomplete sequence in UTF-8, so the other decodings end in U+FFFD.
TEST_F(ScriptWWWTest, TheCharsetOfTheContentTypeDecodesTheText)
{
    struct Case
    {
        const char* contentType;
        std::u16string expected;
        // True when get_text is expected to name the charset in the log, which happens just for
        // the one it does not know.
        bool logged;
    };

    // The rows also vary the syntax: double and single quotes, an upper-case name, spaces around
    // the equals sign and a further parameter after the charset.
    const Case cases[] = {
        {"text/plain; charset=\"ISO-8859-1\"; format=flowed", u"caf\u00E9", false},
        {"text/plain; CHARSET = 'us-ascii'", u"caf\uFFFD", false},
        {"text/plain", u"caf\uFFFD", false},
        {"text/plain; charset=x-klingon", u"caf\uFFFD", true},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.contentType);
        LoopbackHttpServer::Route route = Body("caf\xE9");
        route.contentType = c.contentType;
        // The running index gives each case a path of its own, so no case can be answered with the
        // content type of another.
        ScriptWWW* www = New(Served("/charset" + std::to_string(index++), route));
        ASSERT_TRUE(Finish(www));
        // The capture surrounds get_text alone, because the charset is looked up there and not
        // during the transfer.
        testing::internal::CaptureStdout();
        String* text = www->get_text();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Managed::StringView(text), c.expected);
        EXPECT_EQ(log.find("x-klingon") != std::string::npos, c.logged) << log;
        www->Dispose();
    }
    // The encoding lookup itself raises for an unknown name; get_text turns that into a log line
    // and a fallback decoding.
    EXPECT_EQ(
        RaisedBy([] { Managed::EncodingObject::GetEncoding(S("x-klingon")); }).rfind("System.ArgumentException", 0),
        0u);
}

// A finalizer runs on another thread, so it must not release the connection there. It gives up the
// pointer at once and queues the release, which the next drain on the main thread carries out.
TEST_F(ScriptWWWTest, TheFinalizerLeavesTheReleaseToTheMainThread)
{
    ScriptWWW* www = New(Served("/finalized", Body("f")));
    ASSERT_TRUE(Finish(www));
    EXPECT_EQ(m_Connections.GetConnectionCount(), 1);
    // The join makes sure the finalizer has ended before the pointer and the queue are looked at.
    std::thread([www] { www->Finalize(); }).join();
    EXPECT_EQ(www->m_Ptr, nullptr);
    // The connection still counts here: clearing the pointer has not released it yet, and the
    // drain below brings the count from 1 to 0.
    EXPECT_EQ(m_Connections.GetConnectionCount(), 1);
    EXPECT_EQ(DrainMainThreadReleases(), 1U);
    EXPECT_EQ(m_Connections.GetConnectionCount(), 0);
}

TEST(ScriptCacheIndex, TheNativeFormCarriesTheNameAsUtf8)
{
    VorlaEngine::CacheIndex managed{S("critters\u00E9"), 1234, 99};
    VorlaEngine::CacheIndexNative native{};
    // The native form gets its own copy of the name as a zero-terminated string, which
    // CleanUpCacheIndexNative has to free. The accented letter takes two bytes in UTF-8, so a copy
    // made byte by character would not match.
    VorlaEngine::CacheIndexToNative(managed, native);
    ASSERT_NE(native.name, nullptr);
    EXPECT_STREQ(native.name, "critters\u00E9");
    EXPECT_EQ(native.bytesUsed, 1234);
    EXPECT_EQ(native.expires, 99);
    VorlaEngine::CacheIndex back{};
    VorlaEngine::CacheIndexFromNative(native, back);
    EXPECT_EQ(Text(back.name), "critters\u00E9");
    EXPECT_EQ(back.bytesUsed, 1234);
    VorlaEngine::CleanUpCacheIndexNative(native);
    EXPECT_EQ(native.name, nullptr);
    // The first cleanup left the name null, so a second one finds nothing to free and must do no
    // harm.
    VorlaEngine::CleanUpCacheIndexNative(native);
}
} // namespace
} // namespace EngineAPITest
