// The title screen's news item through the real player: a game folder played headless with the news
// settings pointing at a TLS listener on the loopback interface, and once without them.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/NetworkReachability.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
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

TEST(NewsFeedPlayer, TheTitleScreenShowsTheFoundNewsWithItsPictureAndAsksNothingWithoutSettings)
{
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("vorla-news-player-" + std::to_string(::getpid()));
    std::filesystem::remove_all(bundle);
    const CommandResult built = RunTool("VORLA_BUILD_DATA", "--quiet --game '" + (bundle / "Data").string() + "'");
    ASSERT_EQ(built.status, 0) << built.output;

    std::filesystem::create_directories(bundle / "tls");
    LoopbackHttpsServer server((bundle / "tls").string());
    ASSERT_GT(server.GetPort(), 0);
    const std::string picture = server.URL("/avatar.png");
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
    server.Serve("/search", search);
    LoopbackHttpServer::Route avatar;
    avatar.contentType = "image/png";
    avatar.body = kNewsPicture;
    server.Serve("/avatar.png", avatar);

    const std::filesystem::path credentials = bundle / "news-credentials";
    std::ofstream(credentials) << "ck\ncs\ntk\nts\n";
    ::chmod(credentials.c_str(), 0600);

    // The player's preferences, in the persistent data folder of its data home.
    const auto play = [&](const std::filesystem::path& home, bool configured)
    {
        std::map<EngineString, EngineString> values;
        values[kInternetReachabilitySettingKey] = "2";
        if (configured)
        {
            values["VorlaGame.NewsSearchAddress"] = server.URL("/search").c_str();
            values["VorlaGame.NewsCredentialsFile"] = credentials.c_str();
            values[kCertificateAuthorityFileSettingKey] = server.GetAuthorityFile().c_str();
        }
        std::filesystem::create_directories(home / "vorla3d");
        std::ofstream(home / "vorla3d" / PlayerPrefs::kStoreFileName) << SettingsStore::Serialize(values).c_str();
        return RunGamePlayer("--frames 600 --headless --size 128x72 '" + bundle.string() + "'", home);
    };

    const CommandResult run = play(bundle / "home-configured", true);
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("MKMain: game state MainMenu"), std::string::npos);
    EXPECT_NE(run.output.find("TwitterAPI: search results"), std::string::npos) << run.output.substr(0, 8000);
    EXPECT_NE(run.output.find("TwitterAPI: showing vorlagames: New levels https://ex.am/ple"), std::string::npos);
    EXPECT_EQ(run.output.find("the news picture is not shown"), std::string::npos);
    EXPECT_EQ(run.output.find("the news prefab has no"), std::string::npos);
    EXPECT_EQ(NewsRequestsFor(server, "/search"), 1u);
    EXPECT_EQ(NewsRequestsFor(server, "/avatar.png"), 1u);

    server.ClearRequests();
    const CommandResult quiet = play(bundle / "home-plain", false);
    EXPECT_EQ(quiet.status, 0) << quiet.output.substr(0, 4000);
    EXPECT_NE(quiet.output.find("TwitterAPI: the news search is not configured"), std::string::npos);
    EXPECT_EQ(server.GetRequestCount(), 0u);
    std::filesystem::remove_all(bundle);
}
} // namespace
