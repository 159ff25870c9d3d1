#pragma once

// Whether other audio (a system music player) is playing, for the game's music manager to stay
// quiet. This platform has no system music player, so the answer is false unless a query is
// installed (tests, or a shell that knows better). Main thread.
bool IsMusicPlaying();

using MusicPlayingQuery = bool (*)();
// Null restores the platform's answer.
void SetMusicPlayingQuery(MusicPlayingQuery query);
