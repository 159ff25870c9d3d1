// The main menu's news line, its web links and the start-up logo on the scene generation's game
// scene: the news file served over TLS from the loopback listener, links through a recording opener.
#include "Game/Scene/Front/LatestNews.h"
#include "Game/Scene/Front/Logo.h"
#include "Game/Scene/Front/NewsFile.h"
#include "Game/Scene/Front/OpenWebpage.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/HttpConnection.h"
#include "Runtime/Platform/UrlOpener.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Web/WebStream.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Game::Scene::LatestNews;
using Game::Scene::OpenWebpage;
namespace NewsFile = Game::Scene::NewsFile;

// A null string comes back as "<null>", so an expectation on a text that was never set fails with
// a readable value and ToUtf8 is not handed a null.
std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("<null>");
}

// Global because the opener is a plain function pointer and can carry no state of its own; SetUp
// empties it before each test.
std::vector<std::string> g_Opened;

bool RecordOpened(const char* address)
{
    g_Opened.emplace_back(address);
    return true;
}

// Dropping the empty and blank lines leaves eight: 3, 5, 2015, the desktop text, the phone text,
// the desktop link, the phone link and one line more than the seven needed. The first number is
// the month, so the date is 5 March 2015.
const char* const kGoodFile = "3\n\n5\n   \n2015\nNews for the desktop\nNews for the phone\n"
                              "https://ex.am/desktop\n \n\nhttps://ex.am/phone\nan eighth line\n";

// One HTTPS server lives for the whole suite, while the connections and the recorded links start
// afresh for each test. A test puts a file on the server, runs Fetch to bring it into the news
// line, then reads m_News and, after Click, g_Opened.
class NewsLine : public SceneTesting::ScenePlayFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        s_Folder = std::filesystem::temp_directory_path() / ("vorla-news-feed-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_Folder);
        s_Server = new LoopbackHttpsServer(s_Folder.string());
    }

    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
        // With an error code given, a folder that cannot be removed does not throw out of the
        // suite's teardown.
        std::error_code ignored;
        std::filesystem::remove_all(s_Folder, ignored);
    }

    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        // The server is shared by the suite, so its count has to restart here for the tests that
        // expect exactly one request or none.
        s_Server->ClearRequests();
        // The loopback server brings its own certificate authority, and the delegate needs that
        // file to accept the server's certificate.
        m_Connections.SetCertificateAuthorityFile(s_Server->GetAuthorityFile().c_str());
        SetHttpConnectionProvider(&m_Connections);
        g_Opened.clear();
        SetUrlOpener(&RecordOpened);
        m_News = m_Scene.newsLine;
        ASSERT_NE(m_News, nullptr);
        // A known text to start from: the tests of refused files and addresses pass when it is
        // still there afterwards.
        m_News->Text->set_text(Managed::NewString("Menu text"));
    }

    void TearDown() override
    {
        SetUrlOpener(nullptr);
        // The settings live in the user defaults and not in the scene, so they would carry over
        // into the next test.
        GetUserDefaults().Remove(NewsFile::kAddressSetting);
        GetUserDefaults().Remove(NewsFile::kAllowedHostsSetting);
        ScenePlayFixture::TearDown();
        // Cleared last, so the scene is torn down with its connections still in place, but before
        // m_Connections, a member of the fixture, is destroyed.
        SetHttpConnectionProvider(nullptr);
    }

    // Starts the news line again with the address set, then runs frames with the transfer moving
    // on for `seconds`.
    void Fetch(const std::string& address, double seconds = 1.0)
    {
        SetStringSetting(NewsFile::kAddressSetting, address.c_str());
        m_News->Start();
        // Counted at 60 frames a second: the default gives 60 frames, 0.2 s gives 12 and 3.5 s
        // gives 210.
        for (int32_t frame = 0; frame < int32_t(seconds * 60.0); ++frame)
        {
            // The transfer moves first, then the web streams take in what arrived, then the frame
            // runs, so the news line can see new data in the same pass.
            m_Connections.Pump(2);
            UpdateAllWebStreams();
            RunFrames(1);
        }
    }

    std::string Serve(const std::string& path, const std::string& body, int status = 200)
    {
        LoopbackHttpServer::Route route;
        route.status = status;
        route.body = body;
        route.contentType = "text/plain";
        s_Server->Serve(path, route);
        return s_Server->URL(path);
    }

    // Calls the click handler directly with no event data, so no raycast or canvas order decides
    // whether the click arrives.
    void Click()
    {
        reinterpret_cast<VorlaEngine::EventSystems::IPointerClickHandler*>(m_News)->OnPointerClick(nullptr);
    }

    static inline std::filesystem::path s_Folder;
    static inline LoopbackHttpsServer* s_Server = nullptr;
    VorlaWWWConnectionDelegate m_Connections;
    LatestNews* m_News = nullptr;
};

TEST_F(NewsLine, AValidFileShowsThePhoneLineWithRichTextOffAndIgnoresBlankLines)
{
    // Needed for the click at the end: with no allowed host a link does not reach the opener.
    SetStringSetting(NewsFile::kAllowedHostsSetting, "ex.am");
    std::string log;
    log = CaptureReports([&] { Fetch(Serve("/news.txt", kGoodFile)); });
    EXPECT_EQ(s_Server->GetRequestCount(), 1u);
    EXPECT_EQ(Utf8(m_News->Text->get_text()), "News for the phone");
    EXPECT_FALSE(m_News->Text->get_supportRichText());
    EXPECT_EQ(Utf8(m_News->Date), "3/5/2015 12:00:00 AM");
    EXPECT_NE(log.find("https://ex.am/desktop | https://ex.am/phone"), std::string::npos) << log;
    EXPECT_NE(log.find("an eighth line"), std::string::npos) << "further lines only reach the log";
    EXPECT_EQ(Utf8(m_News->get_gameObject()->GetComponent<OpenWebpage>()->webpage), "httpsexamphone")
        << "the page's own link is stripped to level-name characters";

    // On the phone the pointer's coming and going change nothing; a click opens the phone's link.
    reinterpret_cast<VorlaEngine::EventSystems::IPointerEnterHandler*>(m_News)->OnPointerEnter(nullptr);
    EXPECT_EQ(m_News->scaleMod, 0.0f);
    // Read just before the click, so sounds played earlier in the scene do not count.
    const int32_t sounds = Game::Scene::SoundManager::Instance->OnceCount;
    Click();
    EXPECT_EQ(g_Opened, std::vector<std::string>{"https://ex.am/phone"});
    EXPECT_EQ(Game::Scene::SoundManager::Instance->OnceCount, sounds + 1) << "the click sound";
}

TEST_F(NewsLine, AnyBadAnswerLeavesTheMenuTextAndTheItemInert)
{
    std::string huge(65 * 1024, 'x');

    struct Case
    {
        const char* what;
        std::string body;
        int status;
        bool gated;
    };

    // Where the status, the delay or the size is at fault, the seven lines themselves are good, so
    // nothing else can cause the refusal. Six lines are one short, and 30 February fails even in
    // the leap year 2016.
    const Case cases[] = {
        {"six lines", "3\n5\n2015\ndesktop\nphone\nhttps://ex.am/d\n", 200, false},
        {"a server error", kGoodFile, 500, false},
        {"an answer past 3 s", kGoodFile, 200, true},
        {"month 13", "13\n5\n2015\nd\np\nhttps://ex.am/d\nhttps://ex.am/p\n", 200, false},
        {"a day that is no number", "3\nfifth\n2015\nd\np\nhttps://ex.am/d\nhttps://ex.am/p\n", 200, false},
        {"30 February", "2\n30\n2016\nd\np\nhttps://ex.am/d\nhttps://ex.am/p\n", 200, false},
        {"a 65 KiB body", "3\n5\n2015\nd\np\nhttps://ex.am/d\nhttps://ex.am/p\n" + huge, 200, false},
    };
    SetStringSetting(NewsFile::kAllowedHostsSetting, "ex.am");
    int32_t n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A path of its own for each case keeps a late answer to one from being taken for the
        // next.
        const std::string path = "/bad" + std::to_string(n++) + ".txt";
        LoopbackHttpServer::Route route;
        route.status = c.status;
        route.body = c.body;
        if (c.gated)
        {
            // Holds the answer back from its first byte until OpenGate, so the 3.5 s of frames run
            // past the 3 s limit with nothing received.
            route.gateAt = 0;
        }
        s_Server->Serve(path, route);
        CaptureReports([&] { Fetch(s_Server->URL(path), c.gated ? 3.5 : 1.0); });
        EXPECT_EQ(Utf8(m_News->Text->get_text()), "Menu text");
        EXPECT_EQ(m_News->URL, nullptr);
        GameTesting::UsePlatformCode(2);
        reinterpret_cast<VorlaEngine::EventSystems::IPointerEnterHandler*>(m_News)->OnPointerEnter(nullptr);
        EXPECT_EQ(m_News->scaleMod, 0.0f) << "no hover";
        Click();
        // The click is tried under both platform codes, since the desktop and the phone use
        // different links. The code stays at 8 for the next case's fetch.
        GameTesting::UsePlatformCode(8);
        Click();
        EXPECT_TRUE(g_Opened.empty());
        if (c.gated)
        {
            s_Server->OpenGate(path);
        }
    }
}

TEST_F(NewsLine, OnlyAnHttpsAddressIsEverRequested)
{
    const std::string plain = Serve("/plain.txt", kGoodFile);
    // The second address is the server's own with "https" cut to "http", same host and port. The
    // count is not cleared between addresses, so zero holds for all tried so far.
    for (const std::string& address : {std::string("http://127.0.0.1:1/news.txt"), "http" + plain.substr(5),
                                       std::string("ftp://ex.am/news.txt"), std::string("")})
    {
        SCOPED_TRACE(address);
        CaptureReports([&] { Fetch(address, 0.2); });
        EXPECT_EQ(s_Server->GetRequestCount(), 0u);
        EXPECT_EQ(Utf8(m_News->Text->get_text()), "Menu text");
    }
}

TEST_F(NewsLine, OnTheDesktopTheItemGrowsUnderThePointerAndShrinksAfter)
{
    // Set before the fetch, because the platform decides which of the two texts and links is
    // taken.
    GameTesting::UsePlatformCode(2);
    SetStringSetting(NewsFile::kAllowedHostsSetting, "ex.am");
    CaptureReports([&] { Fetch(Serve("/desk.txt", kGoodFile)); });
    EXPECT_EQ(Utf8(m_News->Text->get_text()), "News for the desktop");
    reinterpret_cast<VorlaEngine::EventSystems::IPointerEnterHandler*>(m_News)->OnPointerEnter(nullptr);
    RunFrames(30);
    EXPECT_NEAR(m_News->get_transform()->get_localScale().x, 1.1f, 1e-4f);
    // Ten more frames under the pointer show that the growth stops at 1.1 and does not run on with
    // time.
    RunFrames(10);
    EXPECT_FLOAT_EQ(m_News->get_transform()->get_localScale().x, 1.1f) << "no further";
    reinterpret_cast<VorlaEngine::EventSystems::IPointerExitHandler*>(m_News)->OnPointerExit(nullptr);
    RunFrames(30);
    EXPECT_NEAR(m_News->get_transform()->get_localScale().x, 1.0f, 1e-4f);
    Click();
    EXPECT_EQ(g_Opened, std::vector<std::string>{"https://ex.am/desktop"});
}

TEST_F(NewsLine, OnlyAllowedHttpsLinksReachTheOpenerFiltered)
{
    struct Case
    {
        const char* link;
        const char* allowed;
        const char* opened;
    };

    // The first link loses its angle brackets and quote but keeps the query, escape and fragment.
    // The second shows that the allowed hosts are separated by spaces and compared without regard
    // to case, and that a port may follow. The host must match whole: ex.am at the start of a
    // longer name, or before an @, does not count, and an empty list allows nothing.
    const Case cases[] = {
        {"https://ex.am/le<v>el\"s?id=4&x=%20#top", "ex.am", "https://ex.am/levels?id=4&x=%20#top"},
        {"HTTPS://EX.AM:443/a~b+c", "other.host ex.am", "HTTPS://EX.AM:443/a~b+c"},
        {"http://ex.am/", "ex.am", nullptr},
        {"https://other.host/", "ex.am", nullptr},
        {"https://ex.am.evil.example/", "ex.am", nullptr},
        {"https://ex.am@evil.example/", "ex.am", nullptr},
        {"https://ex.am/", "", nullptr},
        {"javascript:alert(1)", "ex.am", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.link);
        g_Opened.clear();
        SetStringSetting(NewsFile::kAllowedHostsSetting, c.allowed);
        CaptureReports([&] { OpenWebpage::RemoteOpen(Managed::NewString(c.link)); });
        EXPECT_EQ(g_Opened, c.opened != nullptr ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    }
    g_Opened.clear();
    SetStringSetting(NewsFile::kAllowedHostsSetting, "ex.am");
    // The host is allowed here, yet this call just logs the address, stripped to
    // httpsexamlevelpng, and opens nothing.
    const std::string log =
        CaptureReports([] { OpenWebpage::OpenWorkshopLevelIcon(Managed::NewString("https://ex.am/level.png")); });
    EXPECT_TRUE(g_Opened.empty());
    EXPECT_NE(log.find(std::string(OpenWebpage::kWorkshopLog) + "httpsexamlevelpng"), std::string::npos) << log;
}

TEST(NewsFileText, KeptLinesSkipEmptyAndBlankLines)
{
    // Of the six pieces, the empty one, the two spaces and the tab are dropped; "b " keeps its
    // trailing space, so kept lines are not trimmed.
    const auto lines = NewsFile::KeptLines(u"a\n\n  \nb \n\t\nc", u"\n", NewsFile::kPermissible);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"b ", u"c"}));
    EXPECT_TRUE(NewsFile::OnlyWhiteSpace(u"", NewsFile::kPermissible));
    EXPECT_TRUE(NewsFile::OnlyWhiteSpace(u" \t\r", NewsFile::kPermissible));
    EXPECT_FALSE(NewsFile::OnlyWhiteSpace(u"  .", NewsFile::kPermissible));
    EXPECT_TRUE(NewsFile::IsValidDate(2016, 2, 29));
    EXPECT_FALSE(NewsFile::IsValidDate(2015, 2, 29));
    // 1900 divides by 100 but not by 400, so it has no 29 February, unlike 2016.
    EXPECT_FALSE(NewsFile::IsValidDate(1900, 2, 29));
    EXPECT_FALSE(NewsFile::IsValidDate(0, 1, 1));
}

class StartupLogo : public SceneTesting::ScenePlayFixture
{
protected:
    // Set in the constructor because the base SetUp builds the scene and has to know by then that
    // the logo stays.
    StartupLogo() { m_KeepLogo = true; }

    bool LogoShown() const { return m_Scene.logo->Canvas->get_enabled(); }

    bool MenuTakesClicks() const { return m_Scene.logo->MainMenuRC->get_enabled(); }
};

TEST_F(StartupLogo, ATouchHidesItOnTheNextFrameAndTheMenuTakesClicksAFrameLater)
{
    ASSERT_NE(m_Scene.logo, nullptr);
    EXPECT_TRUE(LogoShown());
    EXPECT_FALSE(MenuTakesClicks());
    Finger(1, Phase::Began, 640.0f, 360.0f);
    RunFrames(1);
    EXPECT_TRUE(LogoShown()) << "the touch is seen this frame";
    // The finger is already up in the frame that hides the logo, so one frame of touch is enough.
    Finger(1, Phase::Ended, 640.0f, 360.0f);
    RunFrames(1);
    EXPECT_FALSE(LogoShown());
    EXPECT_FALSE(MenuTakesClicks());
    RunFrames(1);
    EXPECT_TRUE(MenuTakesClicks());
}

// The cover and the logo's text fade together, so the menu shows through them well before the end.
TEST_F(StartupLogo, TheFadesEndHidesItWithoutInput)
{
    auto* fade = m_Scene.logo->GetComponent<Game::Scene::LogoFade>();
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->Label, nullptr);
    // Counted from the start: by frame 36 the label is under 0.6 opaque, at frame 60 the logo is
    // still shown, by frame 130 it is hidden, and one frame later the menu takes clicks.
    RunFrames(36);
    EXPECT_LT(fade->Label->get_color().a, 0.6f);
    EXPECT_FLOAT_EQ(fade->Label->get_color().a, fade->Image->get_color().a);
    RunFrames(24);
    EXPECT_TRUE(LogoShown());
    RunFrames(70);
    EXPECT_FALSE(LogoShown());
    RunFrames(1);
    EXPECT_TRUE(MenuTakesClicks());
}
} // namespace
