/*
 * Runs the level editor's update and draw for a frame, choosing between the level list and the
 * editing view by levelEditorStatus. Update lets an open message box hold back the later steps,
 * and turns a finished name entry into a new level through StartNewLevel, which moves the status
 * on to Editing.
 */
#include "Game/SpriteBatch/InputManager.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Message.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Input.h"

#include <string>

// The level editor's frame: the steps that run in every status around the level list and the
// editing view.
namespace Game
{
namespace
{
constexpr int32_t kEscape = 27;
constexpr const char* kCounterOpen = " (";
constexpr const char* kCounterClose = ")";

bool NameListed(MenuSystem* menu, std::u16string_view name)
{
    for (int32_t i = 0; menu != nullptr && i < menu->Count(); ++i)
    {
        Managed::String* text = (*menu->MenuEntryList)[i].Text;
        if (text != nullptr && Managed::StringView(text) == name)
        {
            return true;
        }
    }
    return false;
}

void Show(Message* message, bool visible)
{
    if (message != nullptr)
    {
        message->Visible = visible;
    }
}
} // namespace

void MKLevelEditor::Update()
{
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    // A visible Okay box other than the info box stops the whole frame, so neither the list nor a
    // pending new level advances until it is gone.
    if (box != nullptr && box != mboxLevelEditorInfo && box->get_Visible() && box->Prompt == MessageBoxPrompt::Okay)
    {
        return;
    }
    const bool listing = levelEditorStatus == LevelEditorStatus::Startup;
    for (Message* message : {msgBack, msgShare, msgDelete, msgLoad})
    {
        Show(message, listing);
    }
    if (listing)
    {
        UpdateLevelList();
    }
    // StartNewLevel clears this flag, so one request makes one level. The status is read again
    // further down instead of reusing listing, which was taken before these steps.
    if (NLstartingNewLevel && !NLwaitingOnText)
    {
        StartNewLevel();
    }
    if (MKHUD::MessageBoxOpen)
    {
        if (mboxLevelEditorInfo != nullptr && mboxLevelEditorInfo->get_Visible() &&
            VorlaEngine::Input::GetKeyDownInt(kEscape))
        {
            MKHUD::set_CurrentMessageBox(nullptr);
        }
        return;
    }
    if (levelEditorStatus != LevelEditorStatus::Editing)
    {
        return;
    }
    UpdateEditing();
}

void MKLevelEditor::StartNewLevel()
{
    NLstartingNewLevel = false;
    NLwaitingOnText = false;
    const std::u16string base = retval != nullptr ? std::u16string(Managed::StringView(retval)) : std::u16string();
    std::u16string name = base;
    // The counter is added to the base name, not to the last try: with "Maze" and "Maze (1)"
    // listed, the result is "Maze (2)".
    for (int32_t n = 1; NameListed(menuLevelEditor, name); ++n)
    {
        const std::string counter = kCounterOpen + std::to_string(n) + kCounterClose;
        // Widening char by char works because the counter is plain ASCII.
        name = base + std::u16string(counter.begin(), counter.end());
    }
    auto* level = reinterpret_cast<Level*>(Managed::NewObject(Managed::ClassOf<Level>()));
    Level::Construct(level, RulesetType::Singleplayer);
    level->Name = Managed::NewString(std::u16string_view(name));
    LevelCurrent = level;
    set_LevelEditorStatus(LevelEditorStatus::Editing);
}

void MKLevelEditor::Draw()
{
    if (levelEditorStatus == LevelEditorStatus::Startup)
    {
        DrawLevelList();
    }
    else
    {
        // Preview is drawn here too, though Update calls UpdateEditing in Editing alone.
        DrawEditing();
    }
}
} // namespace Game
