/*
 * Answers through one replaceable function pointer; with none installed, the answer is false.
 */
#include "Runtime/Platform/MusicPlaying.h"

namespace
{
MusicPlayingQuery g_Query = nullptr;
} // namespace

bool IsMusicPlaying()
{
    return g_Query != nullptr && g_Query();
}

void SetMusicPlayingQuery(MusicPlayingQuery query)
{
    g_Query = query;
}
