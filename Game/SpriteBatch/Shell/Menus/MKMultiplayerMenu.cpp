/*
 * Runs the multiplayer setup menu: a row list for the match options, two level lists and a
 * power-up list, each a MenuSystem held in a static. Update advances the active lists, refreshes
 * label visibility and then hands key presses to KeyBlock, which leaves a list, changes a value or
 * makes a choice. Draw reads the same statics and paints every active list, so two lists can show
 * at once while one slides out and another slides in. Construct must run first, because it builds
 * the setup and power-up lists and the captions that the other methods use.
 */
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"

#include <algorithm>

namespace Game
{
MenuSystem* MKMultiplayerMenu::menuMultiplayer = nullptr;
MenuSystem* MKMultiplayerMenu::menuOfficialLevels = nullptr;
MenuSystem* MKMultiplayerMenu::menuCustomLevels = nullptr;
MenuSystem* MKMultiplayerMenu::menuPowerups = nullptr;
bool MKMultiplayerMenu::customLevelsUpdated = false;
// Which list the chosen level came from: 0 for the official list, 1 for the custom one. Choose
// writes it together with selectedLevel, and the row index means nothing without it.
int32_t MKMultiplayerMenu::selectedSource = 0;
int32_t MKMultiplayerMenu::selectedLevel = 0;
Message* MKMultiplayerMenu::msgPlayer1Name = nullptr;
Message* MKMultiplayerMenu::msgPlayer2Name = nullptr;
// False plays to a score limit, true to a time limit. The flag also decides which selection the
// shared limit row edits and which captions show on it.
bool MKMultiplayerMenu::bTimerNotScore = false;
// Index of the chosen score caption, 0 to 3. It is kept apart from TimerSelection, so switching
// the game type back and forth loses neither choice.
int32_t MKMultiplayerMenu::ScoreSelection = 0;
int32_t MKMultiplayerMenu::TimerSelection = 0;
int32_t MKMultiplayerMenu::SpeedSelection = 0;

namespace
{
// A caption of one of the option groups: placed by the drawing, the group's first one maroon.
Message* OptionCaption(const char* text, bool first)
{
    return Message::New(Managed::NewString(text), MKMain::Font36, first ? MKHUD::cMaroon : MKHUD::cBlack, 0.0f,
                        VorlaEngine::Vector2(0.0f, 0.0f));
}

Message* Hint(const char* text)
{
    return Message::New(Managed::NewString(text), MKMain::Font24, MKHUD::cDarkGray, 0.0f, HorizontalPosition::Left,
                        VerticalPosition::Bottom);
}

// Taking a reference to an array of exactly four makes a table of any other length fail to
// compile. The four slots correspond to the values 0 to 3 that PowerupValue returns.
Managed::ArrayOf<Managed::String*>* FourTexts(const char* const (&texts)[4])
{
    auto* array = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 4));
    for (int32_t i = 0; i < 4; ++i)
    {
        (*array)[i] = Managed::NewString(texts[i]);
    }
    return array;
}

// N is deduced from the caption table, so the capacity and the number of rows added cannot drift
// apart. The row order of the table must agree with the kRow constants that ChangeValues and
// Choose compare against.
template <size_t N>
MenuSystem* RowMenu(const char* const (&captions)[N])
{
    MenuSystem* menu = MenuSystem::New(int32_t(N));
    if (MKMain::Font36 != nullptr)
    {
        menu->set_SpriteFont(MKMain::Font36);
    }
    for (const char* caption : captions)
    {
        menu->MenuEntryList->Add(MenuEntry(Managed::NewString(caption)));
    }
    // The rows are fitted into a band that leaves 160 above for the title and 48 below for the
    // hints. With a title-safe area from y 40 to 680 the band runs from 200 to 632. Positions are
    // updated last, after the offset and the fit are in place.
    menu->OffsetX = MKMain::TITLESAFEAREA.x() + 64.0f;
    menu->FitToVerticalArea(MKMain::TITLESAFEAREA.y() + 160.0f, MKMain::TITLESAFEAREA.yMax() - 48.0f, false);
    menu->UpdateEntryPositions();
    return menu;
}

Message* PlayerLabel(const char* name)
{
    Message* label =
        Message::New(Managed::NewString(name), MKMain::Font36, MKHUD::cMaroon, 0.0f, VorlaEngine::Vector2(0.0f, 0.0f));
    // Hidden from the start; UpdateLabels turns it on while the setup list is active.
    label->Visible = false;
    MKHUD::AddMessage(label);
    return label;
}
} // namespace

// Can be called repeatedly: each part is created only when its static is still null, so existing
// level lists survive the construction of another menu object.
void MKMultiplayerMenu::InitializeClass()
{
    if (menuOfficialLevels == nullptr)
    {
        menuOfficialLevels = MenuSystem::New(8);
    }
    if (menuCustomLevels == nullptr)
    {
        menuCustomLevels = MenuSystem::New(8);
    }
    // The two labels are made together, so testing the first covers both. Without the font they
    // stay null, and a later call tries again; the code that uses them therefore checks for null.
    if (msgPlayer1Name == nullptr && MKMain::Font36 != nullptr)
    {
        msgPlayer1Name = PlayerLabel(MenuTexts::kPlayerNames[0]);
        msgPlayer2Name = PlayerLabel(MenuTexts::kPlayerNames[1]);
    }
}

// Fills a new instance and also replaces the static setup and power-up lists, whereas the level
// lists are kept if they exist. Fonts are read here once, when each caption is made.
void MKMultiplayerMenu::Construct(MKMultiplayerMenu* self)
{
    InitializeClass();
    namespace T = MenuTexts;
    self->mboxInMP = MessageBox::New(Managed::NewString(""), MKMain::Font18, MessageBoxPrompt::Instructions, 800, 600);
    self->msgGametype1 = OptionCaption(T::kGameTypes[0], true);
    self->msgGametype2 = OptionCaption(T::kGameTypes[1], false);
    self->msgScoretype1 = OptionCaption(T::kScoreTypes[0], true);
    self->msgScoretype2 = OptionCaption(T::kScoreTypes[1], false);
    self->msgScoretype3 = OptionCaption(T::kScoreTypes[2], false);
    self->msgScoretype4 = OptionCaption(T::kScoreTypes[3], false);
    self->msgTimetype1 = OptionCaption(T::kTimeTypes[0], true);
    self->msgTimetype2 = OptionCaption(T::kTimeTypes[1], false);
    self->msgTimetype3 = OptionCaption(T::kTimeTypes[2], false);
    self->msgGamespeed1 = OptionCaption(T::kGameSpeeds[0], true);
    self->msgGamespeed2 = OptionCaption(T::kGameSpeeds[1], false);
    self->msgGamespeed3 = OptionCaption(T::kGameSpeeds[2], false);
    self->msgBack = Message::New(Managed::NewString(T::kBack), MKMain::Font24, MKHUD::cDarkGray, 0.0f,
                                 HorizontalPosition::Right, VerticalPosition::Bottom);
    // Both hints carry the same text but are separate messages, one for each level list, so that
    // UpdateLabels can switch them independently.
    self->msgChangeLevelViewCL = Hint(T::kChangeLevelView);
    self->msgChangeLevelViewOL = Hint(T::kChangeLevelView);
    self->strPUfrequency = FourTexts(T::kPowerupFrequencies);
    self->strPUrarity = FourTexts(T::kPowerupRarities);
    MKHUD::AddMessage(self->msgChangeLevelViewCL);
    MKHUD::AddMessage(self->msgChangeLevelViewOL);
    menuMultiplayer = RowMenu(T::kSetupRows);
    menuPowerups = RowMenu(T::kPowerupRows);
    // The power-up list starts inactive, which keeps it out of Update and Draw until the player
    // opens it from its setup row.
    menuPowerups->set_Active(false);
}

namespace
{
constexpr int32_t kEscape = 27;
constexpr int32_t kRightValueKey = 309;
constexpr int32_t kLeftValueKey = 310;
constexpr int32_t kPageDown = 281;

// The list the player is on: active and not on its way out.
bool Current(MenuSystem* menu)
{
    return menu != nullptr && menu->get_Active() && !menu->TransitionOut;
}

// Unlike Current, this stays true while the menu slides out. Updating and drawing use it so that
// the slide is carried through to its end, while key handling uses Current.
bool Active(MenuSystem* menu)
{
    return menu != nullptr && menu->get_Active();
}

// Together with Current this splits the active state in two: an active menu is either current or
// sliding out. Drawing uses it to hold back a new title while another list is still leaving.
bool SlidingOut(MenuSystem* menu)
{
    return menu != nullptr && menu->get_Active() && menu->TransitionOut;
}

void Show(Message* message, bool visible)
{
    if (message != nullptr)
    {
        message->Visible = visible;
    }
}

// The group's label at `selected` in maroon, the others black.
template <size_t N>
void Recolour(Message* const (&labels)[N], int32_t selected)
{
    // Every label must be non-null, which Construct sees to. An index outside the group would
    // leave all labels black.
    for (size_t i = 0; i < N; ++i)
    {
        labels[i]->Color = int32_t(i) == selected ? MKHUD::cMaroon : MKHUD::cBlack;
    }
}

int32_t Wrap(int32_t value, int32_t count)
{
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder. Wrap(-1, 4) gives -1, then 3, then 3; Wrap(4, 4) gives 0. The count must be above
    // zero.
    return ((value % count) + count) % count;
}

// Returns null for an absent menu or an index outside its rows, so callers can pass a stored
// selection without checking it against the list first.
Managed::String* EntryText(MenuSystem* menu, int32_t index)
{
    if (menu == nullptr || index < 0 || index >= menu->Count())
    {
        return nullptr;
    }
    return (*menu->MenuEntryList)[index].Text;
}

bool IsPlaceholder(Managed::String* text)
{
    // Null counts as a placeholder too, so one test covers both a missing row and the entry that
    // stands in an empty list. The null test comes first so that ToUtf8 is not given a null
    // pointer.
    return text == nullptr || Managed::ToUtf8(text) == StorageNames::kNoLevelsPlaceholder;
}

// The source frame of a power-up list row's icon (rows 1 to 7).
VorlaEngine::Rect PowerupFrame(int32_t row)
{
    // The order must follow the power-up rows: row 1 takes the first entry, row 7 the last. Row 0
    // is the frequency setting and has no icon, and passing it would index before the table, so
    // DrawPowerups skips it.
    const VorlaEngine::Rect* const frames[] = {
        &MKIngame::rectPU_Fireball, &MKIngame::rectPU_Laser,     &MKIngame::rectPU_Gravity, &MKIngame::rectPU_Bomb,
        &MKIngame::rectPU_Oil,      &MKIngame::rectPU_Shockwave, &MKIngame::rectPU_Water};
    return *frames[row - 1];
}

void DrawPicture(VorlaEngine::Texture2D* texture, VorlaEngine::Vector2 at)
{
    if (texture != nullptr)
    {
        MKMain::SpriteBatch->Draw(texture, at, MKHUD::cWhite);
    }
}
} // namespace

// Reads a stored setting as a number that can index the four caption texts. Missing data or a bad
// row gives 0, and a stored 7 reads as 3. Nothing is written back here; ChangeValues corrects the
// stored value when it edits it.
int32_t MKMultiplayerMenu::PowerupValue(int32_t row)
{
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    if (info == nullptr || info->MP_Powerups == nullptr || row < 0 || row >= info->MP_Powerups->Length())
    {
        return 0;
    }
    return std::clamp((*info->MP_Powerups)[row], 0, 3);
}

void MKMultiplayerMenu::Update()
{
    // Lists that are sliding out are still active and get updated as well. Entries may be null,
    // which Active filters out.
    for (MenuSystem* list : {menuMultiplayer, menuOfficialLevels, menuCustomLevels, menuPowerups})
    {
        if (Active(list))
        {
            list->Update();
        }
    }
    // Labels are refreshed before the early return below, so they keep following the lists while a
    // message box is open or a level is being loaded.
    UpdateLabels();

    MessageBox* box = MKHUD::get_CurrentMessageBox();
    // A visible message box takes the keys away from this menu, except for the level editor's info
    // box, which does not block it. bTransitioning blocks keys too; Choose sets it once a level
    // load is scheduled.
    if ((box != nullptr && box->get_Visible() && box != MKLevelEditor::mboxLevelEditorInfo) || MKMain::bTransitioning)
    {
        return;
    }
    const int32_t passes = MKMain::IsOnPC ? 1 : 2;
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        KeyBlock();
    }
}

// Visibility is worked out afresh from the active lists on every call, so code that opens or
// closes a list need not hide any label itself.
void MKMultiplayerMenu::UpdateLabels()
{
    // Each hint belongs to the list it leads to, so the one for the official levels shows while
    // the custom list is active. During a switch both lists can be active; the custom one then
    // takes precedence and only one hint is visible.
    Show(msgChangeLevelViewOL, Active(menuCustomLevels));
    Show(msgChangeLevelViewCL, !Active(menuCustomLevels) && Active(menuOfficialLevels));
    const bool setup = Active(menuMultiplayer);
    Show(msgPlayer1Name, setup);
    Show(msgPlayer2Name, setup);
    Show(msgBack, setup || Active(menuPowerups));
    for (Message* label : {msgGametype1, msgGametype2, msgGamespeed1, msgGamespeed2, msgGamespeed3})
    {
        Show(label, setup);
    }
    // Score and time captions share the limit row. The opposite tests on bTimerNotScore in this
    // loop and the next keep the two groups from showing together.
    for (Message* label : {msgScoretype1, msgScoretype2, msgScoretype3, msgScoretype4})
    {
        Show(label, setup && !bTimerNotScore);
    }
    for (Message* label : {msgTimetype1, msgTimetype2, msgTimetype3})
    {
        Show(label, setup && bTimerNotScore);
    }
}

// Escape is handled first and ends the pass, so leaving a list cannot also change a value or
// choose a row. Branches test Current, so a list already on its way out ignores further presses.
void MKMultiplayerMenu::KeyBlock()
{
    if (VorlaEngine::Input::GetKeyDownInt(kEscape))
    {
        if (Current(menuMultiplayer))
        {
            Game::MKMainMenu* mainMenu = MKMain::MKMainMenu;
            if (mainMenu != nullptr && mainMenu->MainMenu != nullptr)
            {
                // The main menu's position is reset before its transition begins, and this is the
                // one transition here that also passes a game state, since it leaves the
                // multiplayer menu altogether.
                mainMenu->MainMenu->ResetPosition();
                MKMain::StartMenuTransition(menuMultiplayer, mainMenu->MainMenu, GameState::MainMenu);
            }
            MenuSounds::Play(AudioManager::sndMenuClick);
        }
        else if (Current(menuCustomLevels))
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            MKMain::StartMenuTransition(menuCustomLevels, menuMultiplayer);
        }
        else if (Current(menuOfficialLevels))
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            MKMain::StartMenuTransition(menuOfficialLevels, menuMultiplayer);
        }
        else if (Current(menuPowerups))
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            menuPowerups->ResetPosition();
            MKMain::StartMenuTransition(menuPowerups, menuMultiplayer);
            // ChangeValues edits the power-up settings only in memory; the save is scheduled here,
            // once, when the player leaves the list.
            StorageHandler::ScheduleSavePlayerProgress();
        }
        InputManager::StoreInputStates();
        return;
    }

    // Kept in members because ChangeValues takes no arguments and reads the direction from them.
    bLeftPressed = VorlaEngine::Input::GetKeyDownInt(kLeftValueKey);
    bRightPressed = VorlaEngine::Input::GetKeyDownInt(kRightValueKey);
    if (bLeftPressed || bRightPressed)
    {
        ChangeValues();
    }

    // Switches between the two level lists. It only changes the view: selectedSource stays as it
    // was until Choose accepts a row. The else branch ensures that one press makes one switch and
    // cannot go there and back.
    if (VorlaEngine::Input::GetKeyDownInt(kPageDown))
    {
        if (Current(menuOfficialLevels))
        {
            MKMain::StartMenuTransition(menuOfficialLevels, menuCustomLevels);
            InputManager::StoreInputStates();
        }
        else if (Current(menuCustomLevels))
        {
            MKMain::StartMenuTransition(menuCustomLevels, menuOfficialLevels);
            InputManager::StoreInputStates();
        }
    }

    if (InputManager::EnterDown())
    {
        Choose();
    }
}

// Applies the left and right keys to the selected row of the setup list or the power-up list.
// Setup choices wrap around at their ends, while power-up values stop at 0 and 3.
void MKMultiplayerMenu::ChangeValues()
{
    // Right gives 1, left gives -1, and both together cancel out to 0.
    const int32_t step = (bRightPressed ? 1 : 0) - (bLeftPressed ? 1 : 0);
    if (Current(menuMultiplayer))
    {
        const int32_t row = menuMultiplayer->get_CurrentSelection();
        // These rows open something on Enter and have no value to change, so they make no sound
        // here.
        if (row != kRowHowToPlay && row != kRowLevel && row != kRowPowerups)
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
        }
        if (row == kRowGameType)
        {
            // With only two game types, left and right both amount to a toggle, so step is not
            // used.
            bTimerNotScore = !bTimerNotScore;
            if (menuMultiplayer->Count() > kRowLimit)
            {
                // The entry is a copy, so the new caption reaches the list only when the whole
                // entry is stored back at the same index.
                MenuEntry entry = (*menuMultiplayer->MenuEntryList)[kRowLimit];
                entry.Text = Managed::NewString(bTimerNotScore ? MenuTexts::kTimeLimitRow : MenuTexts::kScoreLimitRow);
                (*menuMultiplayer->MenuEntryList)[kRowLimit] = entry;
            }
            msgGametype1->Color = bTimerNotScore ? MKHUD::cBlack : MKHUD::cMaroon;
            msgGametype2->Color = bTimerNotScore ? MKHUD::cMaroon : MKHUD::cBlack;
        }
        else if (row == kRowLimit && !bTimerNotScore)
        {
            ScoreSelection = Wrap(ScoreSelection + step, 4);
            Recolour({msgScoretype1, msgScoretype2, msgScoretype3, msgScoretype4}, ScoreSelection);
        }
        else if (row == kRowLimit)
        {
            // With three time limits, right from index 2 wraps to 0 and left from 0 wraps to 2.
            TimerSelection = Wrap(TimerSelection + step, 3);
            Recolour({msgTimetype1, msgTimetype2, msgTimetype3}, TimerSelection);
        }
        else if (row == kRowSpeed)
        {
            SpeedSelection = Wrap(SpeedSelection + step, 3);
            Recolour({msgGamespeed1, msgGamespeed2, msgGamespeed3}, SpeedSelection);
        }
        return;
    }
    if (!Current(menuPowerups))
    {
        return;
    }
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    const int32_t row = menuPowerups->get_CurrentSelection();
    if (info == nullptr || info->MP_Powerups == nullptr || row < 0 || row >= info->MP_Powerups->Length())
    {
        return;
    }
    // A reference into the player's stored array, so the steps below change the saved settings
    // directly. The bounds test above must come before it.
    int32_t& value = (*info->MP_Powerups)[row];
    // Brings an out-of-range value back before stepping: a stored 9 becomes 3, and a left press
    // then gives 2.
    value = std::clamp(value, 0, 3);
    // The sound plays only when the value really moves, so pressing against either end is silent.
    if (bLeftPressed && value >= 1)
    {
        --value;
        MenuSounds::Play(AudioManager::sndMenuClick);
    }
    if (bRightPressed && value <= 2)
    {
        ++value;
        MenuSounds::Play(AudioManager::sndMenuClick);
    }
}

// Acts on Enter according to the current list. In the setup list a row opens another list, shows
// the instructions or starts the match; in a level list it records the chosen level without
// leaving the list.
void MKMultiplayerMenu::Choose()
{
    if (Current(menuMultiplayer))
    {
        const int32_t row = menuMultiplayer->get_CurrentSelection();
        if (row == kRowLevel)
        {
            // Opens whichever list holds the present choice, so the player lands where the mark is
            // drawn.
            MKMain::StartMenuTransition(menuMultiplayer, selectedSource == 1 ? menuCustomLevels : menuOfficialLevels);
        }
        else if (row == kRowPowerups)
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            MKMain::StartMenuTransition(menuMultiplayer, menuPowerups);
        }
        else if (row == kRowHowToPlay)
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            MKHUD::set_CurrentMessageBox(mboxInMP);
        }
        else if (row == kRowStart && (*menuMultiplayer->MenuEntryList)[kRowStart].Enabled)
        {
            MenuSounds::Play(AudioManager::sndMenuClick);
            const bool custom = selectedSource == 1;
            // The level is stored as an index, so its name is looked up again at the start. For
            // the official list, any source other than 0 falls back to the first row.
            Managed::String* name = custom ? EntryText(menuCustomLevels, selectedLevel)
                                           : EntryText(menuOfficialLevels, selectedSource == 0 ? selectedLevel : 0);
            // A custom level must also exist as a file, since a row in the list alone does not
            // prove that it is still there. On failure the menu stays open and only a log line is
            // written.
            if (IsPlaceholder(name) || (custom && !StorageHandler::FileExists(name, true)))
            {
                VorlaEngine::Debug::Log(Managed::NewString("MKMultiplayerMenu: the chosen level is not there"));
                return;
            }
            StorageHandler::ScheduleLoadLevel(name, custom ? LoadLevelType::Custom : LoadLevelType::Campaign, true);
            // From here Update returns before KeyBlock, so a second Enter cannot schedule another
            // load.
            MKMain::bTransitioning = true;
        }
        return;
    }
    const bool custom = Current(menuCustomLevels);
    MenuSystem* list = custom ? menuCustomLevels : (Current(menuOfficialLevels) ? menuOfficialLevels : nullptr);
    if (list == nullptr)
    {
        return;
    }
    const int32_t selected = list->get_CurrentSelection();
    // An empty list or its placeholder row cannot be chosen, and the earlier choice stays in
    // force.
    if (IsPlaceholder(EntryText(list, selected)))
    {
        return;
    }
    MenuSounds::Play(AudioManager::sndMenuClick);
    selectedSource = custom ? 1 : 0;
    selectedLevel = selected;
    InputManager::StoreInputStates();
}

void MKMultiplayerMenu::Draw()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    if (batch == nullptr)
    {
        return;
    }
    // Paired with End at the bottom. The null check comes before it, and a return placed between
    // the two would leave the batch open.
    MKMain::BeginSpritebatch(SpriteSortMode::Immediate);
    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    if (Active(menuMultiplayer))
    {
        menuMultiplayer->Draw();
        Game::MKMainMenu* mainMenu = MKMain::MKMainMenu;
        // While any other list is sliding out, its title may still be on screen, so this one waits
        // to avoid two titles overlapping.
        const bool othersLeaving = (mainMenu != nullptr && SlidingOut(mainMenu->MainMenu)) ||
                                   SlidingOut(menuOfficialLevels) || SlidingOut(menuCustomLevels) ||
                                   SlidingOut(menuPowerups);
        if (!othersLeaving)
        {
            WidgetDrawing::DrawTitle(MKHUD::texTitleMultiplayer);
        }
        if (!menuMultiplayer->get_Transitioning())
        {
            // Player icons and names are placed only once the list is at rest. With a safe area
            // starting at (64, 36), the first icon is at (80, 148), the second 56 lower at (80,
            // 204), and the first name at (176, 156).
            const VorlaEngine::Vector2 p1(safe.x() + 16.0f, safe.y() + 112.0f);
            const VorlaEngine::Vector2 p2(p1.x, p1.y + 56.0f);
            DrawPicture(MKHUD::texIconP1mp, p1);
            DrawPicture(MKHUD::texIconP2mp, p2);
            if (msgPlayer1Name != nullptr)
            {
                msgPlayer1Name->Position = VorlaEngine::Vector2(p1.x + 96.0f, p1.y + 8.0f);
                msgPlayer2Name->Position = VorlaEngine::Vector2(p2.x + 96.0f, p2.y + 8.0f);
            }
        }
    }
    // Separate tests rather than an else chain, because during a switch both level lists are
    // active and both must be drawn.
    if (Active(menuCustomLevels))
    {
        DrawLevelList(menuCustomLevels, MKHUD::texTitleMPcustom, 1, menuOfficialLevels);
    }
    if (Active(menuOfficialLevels))
    {
        DrawLevelList(menuOfficialLevels, MKHUD::texTitleMPofficial, 0, menuCustomLevels);
    }
    if (Active(menuPowerups))
    {
        DrawPowerups();
    }
    batch->End();
}

// Shared by both level lists. Source is the selectedSource value that stands for this list, and
// other is the opposite level list, whose departure delays the title.
void MKMultiplayerMenu::DrawLevelList(MenuSystem* list, VorlaEngine::Texture2D* title, int32_t source,
                                      MenuSystem* other)
{
    if (!SlidingOut(other) && !SlidingOut(menuMultiplayer))
    {
        WidgetDrawing::DrawTitle(title);
    }
    list->Draw();
    // The mark appears only in the list the choice came from, and only when the list is still. The
    // range check matters because selectedLevel is a remembered index and the list may hold fewer
    // rows than that.
    if (selectedSource == source && !list->get_Transitioning() && selectedLevel >= 0 && selectedLevel < list->Count())
    {
        const float y = (*list->MenuEntryList)[selectedLevel].Position.y;
        DrawPicture(MKHUD::texGood, VorlaEngine::Vector2(MKMain::TITLESAFEAREA.xMax() - 64.0f, y));
    }
}

// Draws the list itself even while it slides, but leaves out arrows, values and icons until it
// rests, since they are placed from the row positions.
void MKMultiplayerMenu::DrawPowerups()
{
    if (!SlidingOut(menuMultiplayer))
    {
        WidgetDrawing::DrawTitle(MKHUD::texTitlePowerups);
    }
    menuPowerups->Draw();
    if (menuPowerups->get_Transitioning())
    {
        return;
    }
    const VorlaEngine::Rect& safe = MKMain::TITLESAFEAREA;
    VorlaEngine::Texture2D* sheet = MKMain::GetTexture(static_cast<LevelStyle>(kPowerupSheetStyle), kPowerupSheet);
    const int32_t selected = menuPowerups->get_CurrentSelection();
    // The smaller of the two counts is used, so a shorter list is not read past its end.
    const int32_t rows = std::min(kPowerupRows, menuPowerups->Count());
    for (int32_t r = 0; r < rows; ++r)
    {
        const float rowY = (*menuPowerups->MenuEntryList)[r].Position.y;
        const int32_t value = PowerupValue(r);
        tempVec = VorlaEngine::Vector2(0.0f, rowY + 8.0f);
        // The arrows mirror the steps ChangeValues allows: value 0 shows only the right one, 3
        // only the left one, and 1 or 2 both.
        if (value < 3)
        {
            DrawPicture(MKHUD::texArrowRight, VorlaEngine::Vector2(safe.xMax() - 64.0f, tempVec.y));
        }
        if (value >= 1)
        {
            DrawPicture(MKHUD::texArrowLeft, VorlaEngine::Vector2(safe.xMax() - 336.0f, tempVec.y));
        }
        // Row 0 sets how often power-ups appear and has its own wording; every other row uses the
        // rarity texts.
        Managed::ArrayOf<Managed::String*>* texts = r == 0 ? strPUfrequency : strPUrarity;
        if (MKMain::Font24 != nullptr && texts != nullptr && value < texts->Length())
        {
            MKMain::SpriteBatch->Drawstring(MKMain::Font24, (*texts)[value],
                                            VorlaEngine::Vector2(safe.xMax() - 272.0f, tempVec.y),
                                            r == selected ? MKHUD::cMaroon : MKHUD::cBlack);
        }
        if (r >= 1 && sheet != nullptr)
        {
            rectPowerupFrame = PowerupFrame(r);
            // Drawn at half scale with MKIngame::vec64 as the origin, so the given position is
            // where that origin point lands rather than the frame's corner.
            MKMain::SpriteBatch->Draw(sheet, VorlaEngine::Vector2(safe.x() + 16.0f, rowY + 24.0f), rectPowerupFrame,
                                      MKHUD::cWhite, 0.0f, MKIngame::vec64, 0.5f, SpriteEffects::None, 0.0f);
        }
    }
}

// NewObject supplies the instance and Construct then fills it, the same function that is
// registered as the constructor below.
MKMultiplayerMenu* MKMultiplayerMenu::New()
{
    auto* menu = reinterpret_cast<MKMultiplayerMenu*>(Managed::NewObject(Managed::ClassOf<MKMultiplayerMenu>()));
    Construct(menu);
    return menu;
}

namespace
{
using M = MKMultiplayerMenu;

// Registration happens during static initialisation. Statics are bound by address and fields by
// member pointer, while the names are plain text, so renaming a C++ member does not change its
// registered name. Of the instance methods only Update and Draw are registered; the helpers are
// reached through them.
Managed::Class* const s_MKMultiplayerMenu = Managed::ClassBuilder<M>(kGameImage, "Game", "MKMultiplayerMenu")
                                                .StaticField<MenuSystem*>("menuMultiplayer", &M::menuMultiplayer)
                                                .StaticField<MenuSystem*>("menuOfficialLevels", &M::menuOfficialLevels)
                                                .StaticField<MenuSystem*>("menuCustomLevels", &M::menuCustomLevels)
                                                .StaticField<MenuSystem*>("menuPowerups", &M::menuPowerups)
                                                .StaticField<bool>("customLevelsUpdated", &M::customLevelsUpdated)
                                                .StaticField<int32_t>("selectedSource", &M::selectedSource)
                                                .StaticField<int32_t>("selectedLevel", &M::selectedLevel)
                                                .StaticField<Message*>("msgPlayer1Name", &M::msgPlayer1Name)
                                                .StaticField<Message*>("msgPlayer2Name", &M::msgPlayer2Name)
                                                .StaticField<bool>("bTimerNotScore", &M::bTimerNotScore)
                                                .StaticField<int32_t>("ScoreSelection", &M::ScoreSelection)
                                                .StaticField<int32_t>("TimerSelection", &M::TimerSelection)
                                                .StaticField<int32_t>("SpeedSelection", &M::SpeedSelection)
                                                .Field<&M::mboxInMP>("mboxInMP")
                                                .Field<&M::msgGametype1>("msgGametype1")
                                                .Field<&M::msgGametype2>("msgGametype2")
                                                .Field<&M::msgScoretype1>("msgScoretype1")
                                                .Field<&M::msgScoretype2>("msgScoretype2")
                                                .Field<&M::msgScoretype3>("msgScoretype3")
                                                .Field<&M::msgScoretype4>("msgScoretype4")
                                                .Field<&M::msgTimetype1>("msgTimetype1")
                                                .Field<&M::msgTimetype2>("msgTimetype2")
                                                .Field<&M::msgTimetype3>("msgTimetype3")
                                                .Field<&M::msgGamespeed1>("msgGamespeed1")
                                                .Field<&M::msgGamespeed2>("msgGamespeed2")
                                                .Field<&M::msgGamespeed3>("msgGamespeed3")
                                                .Field<&M::msgBack>("msgBack")
                                                .Field<&M::msgChangeLevelViewCL>("msgChangeLevelViewCL")
                                                .Field<&M::msgChangeLevelViewOL>("msgChangeLevelViewOL")
                                                .Field<&M::strPUfrequency>("strPUfrequency")
                                                .Field<&M::strPUrarity>("strPUrarity")
                                                .Field<&M::bLeftPressed>("bLeftPressed")
                                                .Field<&M::bRightPressed>("bRightPressed")
                                                .Field<&M::rectPowerupFrame>("rectPowerupFrame")
                                                .Field<&M::tempVec>("tempVec")
                                                .Field<&M::me>("me")
                                                .Constructor<&M::Construct>()
                                                .Method<&M::Update>("Update")
                                                .Method<&M::Draw>("Draw")
                                                .Register();
} // namespace
} // namespace Game

namespace Game
{
namespace
{
// Back at their start values for the next game started in the process.
void ResetMKMultiplayerMenuStatics()
{
    // The pointers are only dropped here, not destroyed. InitializeClass creates lists and labels
    // just when it finds null, so without this a new game would go on using the old objects.
    MKMultiplayerMenu::menuMultiplayer = nullptr;
    MKMultiplayerMenu::menuOfficialLevels = nullptr;
    MKMultiplayerMenu::menuCustomLevels = nullptr;
    MKMultiplayerMenu::menuPowerups = nullptr;
    MKMultiplayerMenu::customLevelsUpdated = false;
    // Zero for both means the first row of the official list, so a match can be started without
    // visiting a level list first.
    MKMultiplayerMenu::selectedSource = 0;
    MKMultiplayerMenu::selectedLevel = 0;
    MKMultiplayerMenu::msgPlayer1Name = nullptr;
    MKMultiplayerMenu::msgPlayer2Name = nullptr;
    MKMultiplayerMenu::bTimerNotScore = false;
    MKMultiplayerMenu::ScoreSelection = 0;
    MKMultiplayerMenu::TimerSelection = 0;
    MKMultiplayerMenu::SpeedSelection = 0;
}

// Hands the reset function over during static initialisation, so nothing in the menu has to call
// it. A static added to the class needs its own line in that function.
const GameStaticsReset s_MKMultiplayerMenuReset(&ResetMKMultiplayerMenuStatics);
} // namespace
} // namespace Game
