// The shell's small services: the tall-screen offset snap and opening web addresses.
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/PCOperations.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Debug.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using VorlaEngine::Vector2;

TEST(TallScreenOffset, SnapsYToTheSixteenPixelGridWithHalvesAwayFromZero)
{
    struct Case
    {
        float y;
        float snapped;
    };

    for (const Case& c : {Case{120.0f, 128.0f}, Case{24.0f, 32.0f}, Case{8.0f, 16.0f}, Case{7.9f, 0.0f},
                          Case{-8.0f, -16.0f}, Case{0.0f, 0.0f}, Case{-7.9f, 0.0f}})
    {
        SCOPED_TRACE(c.y);
        Vector2 offset(3.5f, c.y);
        Game::MKMain::CorrectScreenOffset(offset);
        EXPECT_FLOAT_EQ(offset.y, c.snapped);
        EXPECT_FLOAT_EQ(offset.x, 3.5f) << "x is never changed";
    }
}

TEST(OpenWebpage, LogsTheAddressAndOpensOnlyANonEmptyOne)
{
    const std::string opened =
        CaptureReports([] { Game::PCOperations::OpenWebpage(Managed::NewString("https://example.org/about?x=1")); });
    EXPECT_NE(opened.find("PCOperations: opening https://example.org/about?x=1"), std::string::npos) << opened;
    EXPECT_GE(CountOccurrences(opened, "https://example.org/about"), 2u) << "the engine's opener logged it too";
    const std::string empty = CaptureReports([] { Game::PCOperations::OpenWebpage(Managed::NewString("")); });
    const std::string logOnly =
        CaptureReports([] { VorlaEngine::Debug::Log(Managed::NewString("PCOperations: opening ")); });
    EXPECT_EQ(empty, logOnly) << "an empty address only writes the log line";
}
} // namespace
