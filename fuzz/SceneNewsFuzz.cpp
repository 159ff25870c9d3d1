// Arbitrary bytes on the play fixture's scene, split at 0xFF bytes: the first part is a news file
// for the news line's parser (kept lines, date, links) and every link it gives goes through
// OpenWebpage with an allow-list of one host; the other parts are log messages, each of the kind its
// first byte picks, through the console's capture, with the panel drawn between them. Nothing may
// crash, the console's counters stay within their caps and the lists agree with them, and no link
// reaches the recording opener unless it is an https link to the allowed host.
#include "Game/Scene/Front/InGameLog.h"
#include "Game/Scene/Front/NewsFile.h"
#include "Game/Scene/Front/OpenWebpage.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/UrlOpener.h"
#include "Runtime/Testing/TestReports.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using Game::Scene::InGameLog;
namespace NewsFile = Game::Scene::NewsFile;

constexpr const char* kAllowedHost = "news.example";

class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    void Frame() { RunFrames(1); }

    InGameLog* Console() const { return m_Scene.console; }
};

GameTesting::BootedGame* g_Boot = nullptr;
Scene* g_Scene = nullptr;
std::vector<std::string> g_Opened;

bool RecordOpened(const char* address)
{
    g_Opened.emplace_back(address);
    return true;
}

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "SceneNewsFuzz: %s\n", what);
        std::abort();
    }
}

// Bytes as UTF-16 units, one unit a byte above 0x7F too: the checks need no valid UTF-8.
std::u16string Units(std::string_view bytes)
{
    std::u16string units;
    for (unsigned char c : bytes)
    {
        units += char16_t(c < 0x80 ? c : 0x100 + c);
    }
    return units;
}

bool OpensAllowedHost(const std::string& link)
{
    const std::string lower = [&]
    {
        std::string text = link;
        for (char& c : text)
        {
            c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
        }
        return text;
    }();
    const std::string start = std::string("https://") + kAllowedHost;
    return lower.rfind(start, 0) == 0 &&
           (lower.size() == start.size() || std::string_view("/?#:").find(lower[start.size()]) != std::string::npos);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Boot = new GameTesting::BootedGame();
    g_Scene = new Scene();
    g_Scene->Start();
    std::atexit(
        []
        {
            SetUrlOpener(nullptr);
            g_Scene->Stop();
            delete g_Scene;
            delete g_Boot;
        });
    SetUrlOpener(&RecordOpened);
    SetStringSetting(NewsFile::kAllowedHostsSetting, kAllowedHost);
    g_Scene->Frame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
    {
        return 0;
    }
    InGameLog* console = g_Scene->Console();
    Check(console != nullptr, "the scene has no console");
    std::vector<std::string_view> parts;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= bytes.size())
    {
        size_t end = bytes.find('\xFF', start);
        if (end == std::string_view::npos)
        {
            end = bytes.size();
        }
        parts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }

    g_Opened.clear();
    const std::u16string body = Units(parts[0]);
    const std::vector<std::u16string> lines = NewsFile::KeptLines(body, u"\n", NewsFile::kPermissible);
    for (const std::u16string& line : lines)
    {
        Check(!NewsFile::OnlyWhiteSpace(line, NewsFile::kPermissible), "a kept line is blank");
    }
    CaptureReports(
        [&]
        {
            for (size_t i = 5; i < lines.size() && i < 7; ++i)
            {
                Game::Scene::OpenWebpage::RemoteOpen(Managed::NewString(std::u16string_view(lines[i])));
            }
            for (size_t i = 1; i < parts.size(); ++i)
            {
                const std::string_view part = parts[i];
                const auto type = VorlaEngine::LogType(part.empty() ? 3 : uint8_t(part[0]) % 5);
                const std::u16string text = Units(part.empty() ? part : part.substr(1));
                console->CaptureLog(Managed::NewString(std::u16string_view(text)), Managed::NewString(""), type);
            }
            console->show = parts.size() > 2;
            g_Scene->Frame();
        });
    for (const std::string& opened : g_Opened)
    {
        Check(OpensAllowedHost(opened), "a link outside the allow-list reached the opener");
    }
    for (int32_t count :
         {console->numOfLogs, console->numOfLogsWarning, console->numOfLogsError, console->numOfCollapsedLogs,
          console->numOfCollapsedLogsWarning, console->numOfCollapsedLogsError})
    {
        Check(count >= 0 && count <= console->maxAllowedLog, "a counter passed its cap");
    }
    Check(console->logs->Count() == console->numOfLogs + console->numOfLogsWarning + console->numOfLogsError,
          "the arrival list and its counters disagree");
    Check(console->collapsedLogs->Count() ==
              console->numOfCollapsedLogs + console->numOfCollapsedLogsWarning + console->numOfCollapsedLogsError,
          "the collapsed list and its counters disagree");
    console->clear();
    return 0;
}
