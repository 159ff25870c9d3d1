// The news item through the real player, on the sprite-batch title screen and on the scene
// generation's main menu: a game folder played headless with the news settings pointing at a TLS
// listener on the loopback interface, and once without them.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/NetworkReachability.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Testing/SharedGameFolder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace
{
// A 2 x 3 PNG picture.
const std::string kNewsPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x03\x08\x06\x00"
    "\x00\x00\xb9\xea\xde\x81\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x19\x30\x18\x00"
    "\xa1\x79\x0b\xf5\x4d\xc4\x9a\x07\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

size_t NewsRequestsFor(const LoopbackHttpServer& server, const std::string& path)
{
    size_t count = 0;
    for (const LoopbackHttpServer::Request& request : server.GetRequests())
    {
        count += request.path == path ? 1 : 0;
    }
    return count;
}

// One data folder for the suite; each test has its own TLS listener serving a search answer with one
// message and the author's picture, and a credentials file only its owner may read.
class NewsFeedPlayer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Bundle = std::filesystem::temp_directory_path() / ("vorla-news-player-" + std::to_string(::getpid()));
        std::filesystem::remove_all(s_Bundle);
        if (TestGameFolder::LinkSharedData(s_Bundle / "Data"))
        {
            s_Built = true;
            return;
        }
        const CommandResult built =
            RunTool("VORLA_BUILD_DATA", "--quiet --game '" + (s_Bundle / "Data").string() + "'");
        s_Built = built.status == 0;
        s_BuildOutput = built.output;
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_Bundle, ignored);
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_Built) << s_BuildOutput;
        m_Folder = s_Bundle / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_Folder / "tls");
        m_Server = std::make_unique<LoopbackHttpsServer>((m_Folder / "tls").string());
        ASSERT_GT(m_Server->GetPort(), 0);
        const std::string picture = m_Server->URL("/avatar.png");
        std::string escaped;
        for (char c : picture)
        {
            escaped += c == '/' ? std::string("\\/") : std::string(1, c);
        }
        LoopbackHttpServer::Route search;
        search.contentType = "application/json";
        search.body =
            R"({"statuses":[{"created_at":"Thu Mar 05 10:00:00 +0000 2015","text":"New levels https:\/\/ex.am\/ple",)"
            R"("retweet_count":1,"entities":{"urls":[{"display_url":"https:\/\/ex.am\/ple"}]},)"
            R"("user":{"name":"Vorla Games","screen_name":"vorlagames","profile_image_url":")" +
            escaped + R"("}}]})";
        m_Server->Serve("/search", search);
        LoopbackHttpServer::Route avatar;
        avatar.contentType = "image/png";
        avatar.body = kNewsPicture;
        m_Server->Serve("/avatar.png", avatar);

        m_Credentials = m_Folder / "news-credentials";
        std::ofstream(m_Credentials) << "ck\ncs\ntk\nts\n";
        ::chmod(m_Credentials.c_str(), 0600);
    }

    // The player on the suite's folder with its preferences (in the persistent data folder of the
    // data home `home`), with or without the news settings.
    CommandResult Play(const std::string& arguments, const std::string& home, bool configured)
    {
        std::map<EngineString, EngineString> values;
        values[kInternetReachabilitySettingKey] = "2";
        if (configured)
        {
            values["VorlaGame.NewsSearchAddress"] = m_Server->URL("/search").c_str();
            values["VorlaGame.NewsCredentialsFile"] = m_Credentials.c_str();
            values[kCertificateAuthorityFileSettingKey] = m_Server->GetAuthorityFile().c_str();
        }
        const std::filesystem::path data = m_Folder / home;
        std::filesystem::create_directories(data / "vorla3d");
        std::ofstream(data / "vorla3d" / PlayerPrefs::kStoreFileName) << SettingsStore::Serialize(values).c_str();
        return RunGamePlayer(arguments + " '" + s_Bundle.string() + "'", data);
    }

    static inline std::filesystem::path s_Bundle;
    static inline bool s_Built = false;
    static inline std::string s_BuildOutput;
    std::filesystem::path m_Folder;
    std::filesystem::path m_Credentials;
    std::unique_ptr<LoopbackHttpsServer> m_Server;
};

TEST_F(NewsFeedPlayer, TheTitleScreenShowsTheFoundNewsWithItsPictureAndAsksNothingWithoutSettings)
{
    const CommandResult run = Play("--frames 600 --headless --size 128x72", "home-configured", true);
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("MKMain: game state MainMenu"), std::string::npos);
    EXPECT_NE(run.output.find("TwitterAPI: search results"), std::string::npos) << run.output.substr(0, 8000);
    EXPECT_NE(run.output.find("TwitterAPI: showing vorlagames: New levels https://ex.am/ple"), std::string::npos);
    EXPECT_EQ(run.output.find("the news picture is not shown"), std::string::npos);
    EXPECT_EQ(run.output.find("the news prefab has no"), std::string::npos);
    EXPECT_EQ(NewsRequestsFor(*m_Server, "/search"), 1u);
    EXPECT_EQ(NewsRequestsFor(*m_Server, "/avatar.png"), 1u);

    m_Server->ClearRequests();
    const CommandResult quiet = Play("--frames 600 --headless --size 128x72", "home-plain", false);
    EXPECT_EQ(quiet.status, 0) << quiet.output.substr(0, 4000);
    EXPECT_NE(quiet.output.find("TwitterAPI: the news search is not configured"), std::string::npos);
    EXPECT_EQ(m_Server->GetRequestCount(), 0u);
}

// The scene generation's menu left alone for 320 s (the session the source tree keeps) at a small
// screen, so the long run stays cheap: the news strip slides in with its message and bracketed link,
// no picture is fetched for it, and the rate prompt comes after its delay.
TEST_F(NewsFeedPlayer, TheSceneMenuSlidesInTheNewsStripAndPromptsForARatingAfterItsDelay)
{
    std::ifstream session(std::string(VORLA_SOURCE_DIR) + "/Data/Scene/Sessions/IdleOnMenu.txt");
    ASSERT_TRUE(session.good());
    const std::filesystem::path shot = m_Folder / "menu.png";
    const std::filesystem::path script = m_Folder / "idle.txt";
    std::ofstream(script) << "600 capture " << shot.string() << "\n" << session.rdbuf();

    const CommandResult run =
        Play("--headless --size 128x72 --scene --input-script '" + script.string() + "'", "home-configured", true);
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("TwitterAPI: search results"), std::string::npos) << run.output.substr(0, 8000);
    // The player is a phone, so the message carries the mobile prefix.
    EXPECT_NE(run.output.find("TwitterAPI: the news panel shows: News: New levels [https://ex.am/ple]"),
              std::string::npos);
    EXPECT_NE(run.output.find("scene: canvas Rate Dialog, level 0"), std::string::npos) << run.output.substr(0, 8000);
    EXPECT_EQ(NewsRequestsFor(*m_Server, "/search"), 1u);
    EXPECT_EQ(NewsRequestsFor(*m_Server, "/avatar.png"), 0u) << "the strip shows no picture";

    // The strip stands flush with the right edge, 8 % above the bottom and about 114 of the 720 design
    // pixels high: at (1200, 600) of them.
    const std::vector<uint32_t> pixels = ReadCapture(shot);
    ASSERT_EQ(pixels.size(), 128u * 72u);
    const auto blue = [&](int x, int y)
    {
        return int(pixels[size_t(y) * 128 + size_t(x)] & 0xFF);
    };
    EXPECT_GT(blue(120, 60), 90) << "the strip";

    // Without the settings the same session asks nothing and still ends with the prompt.
    m_Server->ClearRequests();
    const CommandResult quiet = Play("--headless --size 128x72 --scene --input-script '" +
                                         std::string(VORLA_SOURCE_DIR) + "/Data/Scene/Sessions/IdleOnMenu.txt'",
                                     "home-plain", false);
    EXPECT_EQ(quiet.status, 0) << quiet.output.substr(0, 4000);
    EXPECT_NE(quiet.output.find("TwitterAPI: the news search is not configured"), std::string::npos);
    EXPECT_NE(quiet.output.find("scene: canvas Rate Dialog, level 0"), std::string::npos);
    EXPECT_EQ(m_Server->GetRequestCount(), 0u);
}
} // namespace
