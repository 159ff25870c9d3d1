#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
struct MenuSystem;
struct ExitButton;
struct IconButton;
struct ImageButton;

enum class LevelEditorStatus : int32_t
{
    Startup = 0,
    Editing = 1,
    Preview = 2,
};

// The level editor's statics that the storage handler and the custom-level lists use; the editor
// issue grows it.
struct MKLevelEditor
{
    // The level list: the new-level row first, then one row per custom level.
    static MenuSystem* menuLevelEditor;
    // One tag per row of menuLevelEditor: -1 the new-level row, 0 a single-player level, above 0 a
    // multiplayer one.
    static Managed::List<int32_t>* ListSPorMP;
    // One button of each kind per row of menuLevelEditor.
    static Managed::ArrayOf<ExitButton*>* IconButtonDelete;
    static Managed::ArrayOf<IconButton*>* IconButtonShare;
    static Managed::ArrayOf<ImageButton*>* IconButtonWorkshop;
    // One flag per row while the desktop game service runs: the level is shared.
    static Managed::List<bool>* SharedList;
    // Characters no level name may hold, read from the player's illegal-characters file.
    static std::u16string IllegalChars;
    // The menu entry whose delete button was clicked last.
    static int32_t DeleteButtonLastClicked;
    // What the editor is doing; the music stops while it edits.
    static Game::LevelEditorStatus LevelEditorStatus;

    static int32_t get_iSharedLevels() { return iSharedLevels; }

    static void set_iSharedLevels(int32_t value) { iSharedLevels = value; }

    // The row of the level list the player has selected; 0 without a list.
    static int32_t SelectedEntry();
    // Whether row `index` of the level list is a multiplayer level; false for the new-level row and
    // for a row the tags do not reach.
    static bool IsMultiplayerEntry(int32_t index);

private:
    static int32_t iSharedLevels;
};
} // namespace Game
