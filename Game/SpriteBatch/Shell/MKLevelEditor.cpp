/*
 * Defines the level editor's shared statics and answers two questions about its level menu: which
 * entry is selected, and which custom folder an entry lists. Without a menu or a matching list
 * element, the answers fall back to 0 and to single-player instead of failing.
 */
#include "Game/SpriteBatch/Shell/MKLevelEditor.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
std::vector<int32_t> MKLevelEditor::ListSPorMP;
MenuSystem* MKLevelEditor::menuLevelEditor = nullptr;
int32_t MKLevelEditor::DeleteButtonLastClicked = 0;
LevelEditorStatus MKLevelEditor::LevelEditorStatus = LevelEditorStatus::Startup;
std::u16string MKLevelEditor::IllegalChars;
VorlaEngine::Texture2D* MKLevelEditor::texWhite = nullptr;

namespace
{
// The editor's managed statics, registered so that the collector keeps what they hold.
struct MKLevelEditorStatics : Managed::Object
{
};

Managed::Class* const s_MKLevelEditor =
    Managed::ClassBuilder<MKLevelEditorStatics>(kGameImage, "Game", "MKLevelEditor")
        .StaticField<MenuSystem*>("menuLevelEditor", &MKLevelEditor::menuLevelEditor)
        .StaticField<int32_t>("DeleteButtonLastClicked", &MKLevelEditor::DeleteButtonLastClicked)
        .StaticField<VorlaEngine::Texture2D*>("texWhite", &MKLevelEditor::texWhite)
        .Register();
} // namespace

bool MKLevelEditor::ListsMultiplayer(int32_t entry)
{
    // The range tests come before the subscript. With the list {0, 1}, entry 1 gives true, while
    // 0, 2 and -1 give false.
    return entry >= 0 && static_cast<size_t>(entry) < ListSPorMP.size() && ListSPorMP[static_cast<size_t>(entry)] != 0;
}

int32_t MKLevelEditor::SelectedEntry()
{
    return menuLevelEditor != nullptr ? menuLevelEditor->get_CurrentSelection() : 0;
}
} // namespace Game
