#include "Game/SpriteBatch/Shell/MKLevelEditor.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/CommandButton.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"

namespace Game
{
MenuSystem* MKLevelEditor::menuLevelEditor = nullptr;
Managed::List<int32_t>* MKLevelEditor::ListSPorMP = nullptr;
Managed::ArrayOf<ExitButton*>* MKLevelEditor::IconButtonDelete = nullptr;
Managed::ArrayOf<IconButton*>* MKLevelEditor::IconButtonShare = nullptr;
Managed::ArrayOf<ImageButton*>* MKLevelEditor::IconButtonWorkshop = nullptr;
Managed::List<bool>* MKLevelEditor::SharedList = nullptr;
std::u16string MKLevelEditor::IllegalChars;
int32_t MKLevelEditor::iSharedLevels = 0;
int32_t MKLevelEditor::DeleteButtonLastClicked = 0;
LevelEditorStatus MKLevelEditor::LevelEditorStatus = LevelEditorStatus::Startup;

int32_t MKLevelEditor::SelectedEntry()
{
    return menuLevelEditor != nullptr ? menuLevelEditor->get_CurrentSelection() : 0;
}

bool MKLevelEditor::IsMultiplayerEntry(int32_t index)
{
    return ListSPorMP != nullptr && index >= 0 && index < ListSPorMP->Count() && (*ListSPorMP)[index] > 0;
}

namespace
{
using E = MKLevelEditor;

Managed::Class* const s_MKLevelEditor =
    Managed::ClassBuilder<E>(kGameImage, "Game", "MKLevelEditor")
        .StaticClass()
        .StaticField<MenuSystem*>("menuLevelEditor", &E::menuLevelEditor)
        .StaticField<Managed::List<int32_t>*>("ListSPorMP", &E::ListSPorMP)
        .StaticField<Managed::ArrayOf<ExitButton*>*>("IconButtonDelete", &E::IconButtonDelete)
        .StaticField<Managed::ArrayOf<IconButton*>*>("IconButtonShare", &E::IconButtonShare)
        .StaticField<Managed::ArrayOf<ImageButton*>*>("IconButtonWorkshop", &E::IconButtonWorkshop)
        .StaticField<Managed::List<bool>*>("SharedList", &E::SharedList)
        .StaticField<int32_t>("DeleteButtonLastClicked", &E::DeleteButtonLastClicked)
        .Method<&E::get_iSharedLevels>("get_iSharedLevels")
        .Method<&E::set_iSharedLevels>("set_iSharedLevels")
        .Register();
} // namespace
} // namespace Game
