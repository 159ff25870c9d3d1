// MKMain's custom-level lists: the level files in storage become the rows of the level editor's
// list (with one delete, share and workshop button per row), of the main menu's custom-level list,
// and the emptied multiplayer list; and the text the player typed into the text field.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"
#include "Game/SpriteBatch/Shell/Menus/CustomLevelLists.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/IconButton.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Debug.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
namespace
{
void Log(const std::string& text)
{
    VorlaEngine::Debug::Log(Managed::NewString(text));
}

// A null string reads as empty, so comparisons need no test of their own. Nothing is copied: the
// view is good only while the string lives, and its length counts UTF-16 units.
std::u16string_view View(const Managed::String* text)
{
    return text != nullptr ? std::u16string_view(text->Chars(), size_t(text->m_Length)) : std::u16string_view();
}

// Fitting a list to the band between the title and the buttons below it.
void Fit(MenuSystem* menu)
{
    // The band starts 128 below the top of the title-safe area and ends 96 above its bottom: an
    // area from 36 to 684 leaves 164 to 588. Callers set the font, text height and spacing first.
    const VorlaEngine::Rect& tsa = MKMain::TITLESAFEAREA;
    menu->FitToVerticalArea(tsa.y() + 128.0f, tsa.yMax() - 96.0f, true);
    menu->CheckBoundaries();
    menu->UpdateEntryPositions();
}

// Selections count from zero, so with five entries 4 stays and 5 is reset. An empty list is always
// reset when its selection is 0 or more.
void ResetIfBeyond(MenuSystem* menu)
{
    if (menu->get_CurrentSelection() >= menu->MenuEntryList->Count())
    {
        menu->ResetPosition();
    }
}

// A font that did not load (reported where it was loaded) measures nothing.
float SampleHeight(SpriteFont* font, const char* sample)
{
    if (font == nullptr)
    {
        return 0.0f;
    }
    // Only the height is used. One sample text sets the row height for the whole list, whatever
    // the rows say.
    return font->Measurestring(Managed::NewString(sample)).y;
}

// Row 0 is the entry for a new level and has -1 in ListSPorMP. The two lists run side by side, so
// every row added later needs a value there as well.
void StartEditorList(MenuSystem* menu)
{
    menu->OffsetX = MKMain::TITLESAFEAREA.x() + 64.0f;
    menu->MenuEntryList->Clear();
    menu->MenuEntryList->Add(MenuEntry(Managed::NewString(CustomLevelLists::kNewLevelEntry)));
    MKLevelEditor::ListSPorMP = Managed::NewList<int32_t>();
    MKLevelEditor::ListSPorMP->Add(-1);
}

template <class T>
Managed::ArrayOf<T*>* NewArrayOf(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T*>*>(Managed::NewArray(Managed::ClassOf<T>(), length));
}

// Gives each editor row, row 0 included, a flag at the same index. When Steam is not running or
// nothing is shared, SharedList stays empty, so readers must check its length. The counter is only
// raised here; UpdateCustomLevels sets it to zero beforehand.
void MarkSharedLevels()
{
    Log("MKMain: marking the shared levels");
    MKLevelEditor::SharedList = Managed::NewList<bool>();
    Managed::ArrayOf<Managed::String*>* shared = SteamMgr::get_IsRunning() ? SteamMgr::GetSharedLevels() : nullptr;
    if (shared == nullptr || shared->Length() < 1)
    {
        return;
    }
    Managed::List<MenuEntry>* entries = MKLevelEditor::menuLevelEditor->MenuEntryList;
    for (int32_t k = 0; k < entries->Count(); ++k)
    {
        // The row's text is compared in lower case, so a row "Cave" matches the shared name
        // "cave".
        const Managed::String* lower = Managed::StringToLowerInvariant((*entries)[k].Text);
        bool found = false;
        // Stops at the first match, so a name that appears twice among the shared levels counts
        // once for the row.
        for (int32_t s = 0; s < shared->Length() && !found; ++s)
        {
            found = View(lower) == View((*shared)[s]);
        }
        if (found)
        {
            Log("MKMain: level " + Managed::ToUtf8(lower) + " is shared");
            MKLevelEditor::set_iSharedLevels(MKLevelEditor::get_iSharedLevels() + 1);
        }
        MKLevelEditor::SharedList->Add(found);
    }
}
} // namespace

// Turns file names into sorted level names. The array itself must not be null; UpdateCustomLevels
// puts the fallback files in its place when storage returns none.
std::vector<std::u16string> CustomLevelLists::LevelNames(Managed::ArrayOf<Managed::String*>* files)
{
    const std::u16string extension(StorageNames::kLevelExtension,
                                   StorageNames::kLevelExtension +
                                       std::char_traits<char>::length(StorageNames::kLevelExtension));
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < files->Length(); ++i)
    {
        std::u16string name(View((*files)[i]));
        // A name no longer than the extension has nothing left to show and is dropped. With a
        // four-character extension, a file name of ten characters gives a level name of six, and
        // one of four gives no row.
        if (name.size() <= extension.size())
        {
            continue;
        }
        // The comparison is exact, including case. A name with another ending is kept whole.
        if (name.ends_with(extension))
        {
            name.resize(name.size() - extension.size());
        }
        names.push_back(std::move(name));
    }
    // Sorted by code unit, not by the rules of a language: "Zoo" comes before "ant", because
    // capitals have lower codes.
    std::sort(names.begin(), names.end());
    return names;
}

// Must run after each change to the editor's rows, because the three button arrays are made anew
// with one button per row and share the row's index.
void MKMain::UpdateLevelEditorButtons()
{
    MenuSystem* menu = MKLevelEditor::menuLevelEditor;
    // The list may have become shorter since the last time, so the selection is checked before the
    // list is laid out again.
    ResetIfBeyond(menu);
    menu->set_SpriteFont(Font24b);
    menu->TextHeight = SampleHeight(Font24b, CustomLevelLists::kEditorSampleText);
    menu->TextSpacing = 4.0f;
    Fit(menu);

    const int32_t n = menu->MenuEntryList->Count();
    MKLevelEditor::IconButtonDelete = NewArrayOf<ExitButton>(n);
    MKLevelEditor::IconButtonShare = NewArrayOf<IconButton>(n);
    MKLevelEditor::IconButtonWorkshop = NewArrayOf<ImageButton>(n);
    for (int32_t k = 0; k < n; ++k)
    {
        ExitButton* erase = ExitButton::New();
        erase->Scale = 0.5f;
        erase->Width = 64;
        erase->Height = 64;
        // The buttons are placed from the right edge inwards, each from the one before it. With
        // the edge at 1248, delete lies at 1184, share at 1184 - 16 - 32 = 1136 and workshop at
        // 1136 - 16 - 96 = 1024. Only x is set here.
        erase->Position.x = TITLESAFEAREA.xMax() - 32.0f - 64.0f * 0.5f;
        IconButton* share = IconButton::New(MKHUD::texIconButtonUp, MKHUD::texIconButtonDown,
                                            MKHUD::texIconButtonHighlight, MKHUD::texIconButtonShare, 1.0f);
        share->Scale = 1.0f;
        share->Position.x = erase->Position.x - 16.0f - 64.0f * erase->Scale;
        share->IsSticky = false;
        ImageButton* workshop = ImageButton::New(MKHUD::texWorkshopButtonUp, MKHUD::texWorkshopButtonDown,
                                                 MKHUD::texWorkshopButtonHighlight, 1.0f);
        workshop->Position.x = share->Position.x - 16.0f - 96.0f;
        (*MKLevelEditor::IconButtonDelete)[k] = erase;
        (*MKLevelEditor::IconButtonShare)[k] = share;
        (*MKLevelEditor::IconButtonWorkshop)[k] = workshop;
    }
}

// Rebuilds all the lists from storage, so it can be called whenever level files have changed. Rows
// are cleared before they are added, and repeated calls do not pile them up.
void MKMain::UpdateCustomLevels()
{
    // Until the screens have made their lists there is nothing to rebuild (start-up's migration asks
    // before the bulk load has built the menus).
    if (MKLevelEditor::menuLevelEditor == nullptr || MKMainMenu == nullptr || MKMainMenu->menuCustomLevels == nullptr ||
        MKMultiplayerMenu::menuCustomLevels == nullptr)
    {
        return;
    }
    Log("MKMain: rebuilding the custom-level lists");
    // MarkSharedLevels adds to this counter, so without the reset each rebuild would count the
    // shared levels again.
    MKLevelEditor::set_iSharedLevels(0);
    // In the web player the editor gets only its row for a new level. Storage is not read, and the
    // main and multiplayer lists stay as they are.
    if (isWebPlayer)
    {
        StartEditorList(MKLevelEditor::menuLevelEditor);
        UpdateLevelEditorButtons();
        return;
    }

    Managed::ArrayOf<Managed::String*>* files = StorageHandler::RefreshCustomLevelList();
    // Without a list from storage the built-in file names are used. They take the same way through
    // LevelNames as real files.
    if (files == nullptr)
    {
        const int32_t count = int32_t(std::size(CustomLevelLists::kFallbackLevelFiles));
        files = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
            Managed::NewArray(Managed::GetCorlib().string, count));
        for (int32_t i = 0; i < count; ++i)
        {
            (*files)[i] = Managed::NewString(CustomLevelLists::kFallbackLevelFiles[i]);
        }
    }
    StartEditorList(MKLevelEditor::menuLevelEditor);
    const std::vector<std::u16string> names = CustomLevelLists::LevelNames(files);

    MenuSystem* mainList = MKMainMenu->menuCustomLevels;
    MenuSystem* multiplayerList = MKMultiplayerMenu::menuCustomLevels;
    mainList->MenuEntryList->Clear();
    multiplayerList->MenuEntryList->Clear();
    // The placeholder's text is reserved, so a level file of exactly that name gets no row.
    const std::u16string_view reserved = View(Managed::InternString(StorageNames::kNoLevelsPlaceholder));
    for (const std::u16string& name : names)
    {
        if (name == reserved)
        {
            continue;
        }
        Managed::String* text = Managed::NewStringUtf16(name.data(), int32_t(name.size()));
        mainList->MenuEntryList->Add(MenuEntry(text));
        MKLevelEditor::menuLevelEditor->MenuEntryList->Add(MenuEntry(text));
        // Added together with the row above, which keeps ListSPorMP as long as the editor's list.
        // The multiplayer list is cleared but receives no rows here.
        MKLevelEditor::ListSPorMP->Add(0);
    }

    UpdateLevelEditorButtons();
    MarkSharedLevels();

    mainList->set_SpriteFont(Font30b);
    mainList->OffsetX = TITLESAFEAREA.x() + 64.0f;
    mainList->TextHeight = SampleHeight(mainList->get_SpriteFont(), CustomLevelLists::kMenuSampleText);
    mainList->TextSpacing = 0.0f;
    mainList->ContainsUnlockables = false;
    Fit(mainList);
    mainList->ContainsUnlockables = false;
    ResetIfBeyond(mainList);
    // Sized by the rows that fit on the screen, not by the number of levels, so it has to come
    // after Fit. A negative count is taken as 0. The buttons themselves are not made here.
    MKMainMenu->IconButtonDelete = NewArrayOf<ExitButton>(std::max(mainList->MaxDisplayEntries, 0));

    multiplayerList->OffsetX = TITLESAFEAREA.x() + 64.0f;
    multiplayerList->set_SpriteFont(Font36b);
    multiplayerList->TextHeight = SampleHeight(Font36b, CustomLevelLists::kMenuSampleText);
    multiplayerList->TextSpacing = 0.0f;
    multiplayerList->set_Active(false);
    multiplayerList->ContainsUnlockables = false;
    Fit(multiplayerList);
    multiplayerList->ContainsUnlockables = false;
    ResetIfBeyond(multiplayerList);
    // The multiplayer list has just been emptied, so an earlier choice would point at a row that
    // is gone.
    MKMultiplayerMenu::selectedSource = 0;
    MKMultiplayerMenu::selectedLevel = 0;

    // Comes last, when the lists hold the levels from storage and have been laid out.
    if (SteamMgr::get_IsRunning())
    {
        SteamMgr::IncorporateSteamWorkshopLevels();
    }
}

// Takes the text before the input is closed and returns an empty string when there is none, so the
// caller does not get null.
Managed::String* MKMain::UIRetrieveText()
{
    GUIWrapper::RetrieveTextWithReturn = false;
    Managed::String* text = GUIWrapper::TextEntry != nullptr ? GUIWrapper::TextEntry : Managed::NewString("");
    GUIWrapper::CloseTextInput();
    return text;
}
} // namespace Game
