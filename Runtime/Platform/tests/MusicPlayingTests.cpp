/*
 * Checks that the music answer is false with no query installed, follows the installed query's
 * current value, and is false again after a null query.
 */
#include "Runtime/Platform/MusicPlaying.h"

#include <gtest/gtest.h>

namespace
{
bool g_OtherAudio = false;
} // namespace

TEST(MusicPlaying, NoSystemPlayerPlaysUnlessAQueryIsInstalled)
{
    EXPECT_FALSE(IsMusicPlaying());
    SetMusicPlayingQuery([] { return g_OtherAudio; });
    g_OtherAudio = true;
    EXPECT_TRUE(IsMusicPlaying());
    g_OtherAudio = false;
    EXPECT_FALSE(IsMusicPlaying());
    g_OtherAudio = true;
    SetMusicPlayingQuery(nullptr);
    EXPECT_FALSE(IsMusicPlaying());
}
