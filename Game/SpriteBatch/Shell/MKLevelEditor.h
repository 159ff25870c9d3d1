#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
struct MenuSystem;

enum class LevelEditorStatus : int32_t
{
    Startup = 0,
    Editing = 1,
    Preview = 2,
};

// The level editor's statics that the storage handler reads; the editor issue grows it.
struct MKLevelEditor
{
    // Per entry of the editor's level menu, which custom folder it lists: 0 single-player, anything
    // else multiplayer.
    static std::vector<int32_t> ListSPorMP;
    // The editor's level menu; null until the editor makes it.
    static MenuSystem* menuLevelEditor;
    // The menu entry whose delete button was clicked last.
    static int32_t DeleteButtonLastClicked;
    // What the editor is doing; the music stops while it edits.
    static Game::LevelEditorStatus LevelEditorStatus;
    // Characters no level name may hold, read from the player's illegal-characters file.
    static std::u16string IllegalChars;
    // A white picture that widgets stretch to fill rectangles; null until the content is loaded.
    static VorlaEngine::Texture2D* texWhite;

    // Whether the menu entry lists the multiplayer folder; an entry outside the list lists the
    // single-player one.
    static bool ListsMultiplayer(int32_t entry);
    // The entry at the level menu's current selection (entry 0 without a menu).
    static int32_t SelectedEntry();
};
} // namespace Game
