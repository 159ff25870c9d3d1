#pragma once

#include <cstdint>
#include <string>

namespace Game
{
enum class LevelEditorStatus : int32_t
{
    Startup = 0,
    Editing = 1,
    Preview = 2,
};

// The level editor's statics that the storage handler reads; the editor issue grows it.
struct MKLevelEditor
{
    // Which custom folder the editor's lists show: 0 single-player, anything else multiplayer.
    static int32_t ListSPorMP;
    // What the editor is doing; the music stops while it edits.
    static Game::LevelEditorStatus LevelEditorStatus;
    // Characters no level name may hold, read from the player's illegal-characters file.
    static std::u16string IllegalChars;
};
} // namespace Game
