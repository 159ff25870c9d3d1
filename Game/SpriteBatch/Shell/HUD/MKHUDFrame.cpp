// The HUD's frame: the update of its timers and of the shared box buttons, and its drawing.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/SelectionGlow.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Drawing/TextSize.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/ControlsPage.h"
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/HUD/OutlineTexture.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"
#include "Game/SpriteBatch/Shell/Menus/CreditsText.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/PCOperations.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

namespace Game
{
namespace
{
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// Escape as the engine's integer key code. Update polls it to cut the credits short and, next to
// kPauseButton, to toggle the pause box.
constexpr int32_t kKeyEscape = 27;
// The engine's input button that also pauses (escape or the pad's second button).
constexpr const char* kPauseButton = "Cancel";
// The credits roll scrolls up this many design pixels per second.
constexpr float kCreditsSpeed = 48.0f;

// A missing box counts as not shown, so callers pass CurrentMessageBox without testing it first.
bool Shown(const MessageBox* box)
{
    return box != nullptr && box->visible;
}

// Reads the click flag without clearing it, so several blocks of one Update can see the same
// click. A block that has to consume the click calls ResetClick, or closes the box and sets its
// local pointer to null so that later blocks pass it by.
bool Clicked(const CommandButton* button)
{
    return button != nullptr && button->WasClicked;
}

void Hide(CommandButton* button)
{
    if (button != nullptr)
    {
        button->set_Visible(false);
    }
}

void ResetClick(CommandButton* button)
{
    if (button != nullptr)
    {
        button->ResetWasClicked();
    }
}

// Only spaces and tabs count as blank. Null and empty text are blank too, as the loop then has
// nothing to visit: " \t" gives true, " a" gives false.
bool IsBlank(Managed::String* text)
{
    for (const char16_t c : text != nullptr ? Managed::StringView(text) : std::u16string_view())
    {
        if (c != u' ' && c != u'\t')
        {
            return false;
        }
    }
    return true;
}

// The refusal of a blank level name takes the place of the box's question until the box opens again.
void RefuseBlankName(const MessageBox* box)
{
    VorlaEngine::Debug::Log(Managed::NewString("MKHUD: a new level needs a name; the name box stays"));
    if (box->Message != nullptr)
    {
        box->Message->Text = Managed::NewString(HudTexts::kBlankLevelName);
    }
}

void PlayMenuClick()
{
    if (MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndMenuClick);
    }
}

void StoreInputStates()
{
    if (MKMain::InputManager != nullptr)
    {
        MKMain::InputManager->StoreInputStates();
    }
}

// Preview is the editor's trial run of the edited level. It counts as play here, but a restart
// there is built from the editor's level and waits for no storage load.
bool InPlay()
{
    const GameState state = MKMain::get_GameState();
    return state == GameState::Ingame || state == GameState::Preview;
}

bool MessageShown(const Message* msg)
{
    return msg != nullptr && msg->Visible;
}

// The Visible flag of this message doubles as the state of a running restart: the restart click
// sets it, UpdateResetBar works only while it is set, and RebuildRestartedLevel clears it. The
// result is null as long as there is no MKIngame, so callers test it or go through MessageShown.
Message* ResetLevelMessage()
{
    return MKMain::MKIngame != nullptr ? MKMain::MKIngame->msgResetLevel : nullptr;
}

// Null entries are allowed, since Hide skips them.
void HideBoxButtons(std::initializer_list<CommandButton*> buttons)
{
    for (CommandButton* button : buttons)
    {
        Hide(button);
    }
}

// Shows the button as well as moving it. Callers that want it hidden again, such as the
// Instructions prompt, must do so afterwards.
void ShowAt(CommandButton* button, float x, float y)
{
    if (button != nullptr)
    {
        button->set_Visible(true);
        button->Position = Vector2(x, y);
    }
}

// Needs a box that is not null. A box without a page array has 0 pages, which makes any page index
// out of range in the tests that use this count.
int32_t PageCount(const MessageBox* box)
{
    return box->TexInstructionsHeader != nullptr ? box->TexInstructionsHeader->Length() : 0;
}

// Places the box buttons of the shown box's prompt around its panel.
void LayOutBoxButtons(MessageBox* box)
{
    const Rect R = box->DrawRectFront;
    // This runs on each Draw with a shown box, but a button is placed only on the change from
    // hidden to visible. One that is already visible keeps its position.
    if (MKHUD::CloseButton != nullptr && !MKHUD::CloseButton->get_Visible())
    {
        ShowAt(MKHUD::CloseButton, R.xMax() - 40.0f, R.yMin() + 8.0f);
    }
    // Top edge for a button standing 32 pixels above the panel's lower edge: with the panel ending
    // at 600 and a button 40 high, the row starts at 528. A missing button counts as 0 high.
    auto bottomRow = [&](CommandButton* left)
    {
        return R.yMax() - 32.0f - float(left != nullptr ? left->Height : 0);
    };
    auto rightX = [&](CommandButton* right)
    {
        return R.xMax() - 32.0f - float(right != nullptr ? right->Width : 0);
    };
    // Both buttons share the row worked out from the left one's height, so their top edges line up
    // even when their heights differ.
    auto pair = [&](CommandButton* left, CommandButton* right)
    {
        const float y = bottomRow(left);
        ShowAt(left, R.xMin() + 32.0f, y);
        ShowAt(right, rightX(right), y);
    };
    // OkayButton stands for its whole group: while it is visible, its partners are not placed
    // again either. The value is also false when there is no OkayButton, and the cases below rely
    // on that when they read its Width and Position.
    const bool okayHidden = MKHUD::OkayButton != nullptr && !MKHUD::OkayButton->get_Visible();
    switch (box->Prompt)
    {
        case MessageBoxPrompt::Okay:
            if (okayHidden)
            {
                ShowAt(MKHUD::OkayButton, R.center().x - float(MKHUD::OkayButton->Width) / 2.0f,
                       bottomRow(MKHUD::OkayButton));
            }
            break;
        case MessageBoxPrompt::OkayAndCancel:
            if (okayHidden)
            {
                pair(MKHUD::OkayButton, MKHUD::CancelButton);
            }
            break;
        case MessageBoxPrompt::OkayAndQuit:
            if (okayHidden)
            {
                pair(MKHUD::OkayButton, MKHUD::QuitSaveButton);
                if (MKHUD::QuitSaveButton != nullptr)
                {
                    // The midpoint of the two left edges, not of the gap between the buttons: with
                    // OkayButton at x 100 and QuitSaveButton at x 500, TutorialButton's left edge
                    // lands on 300. It has to follow pair, which sets both positions.
                    const float mid = (MKHUD::OkayButton->Position.x + MKHUD::QuitSaveButton->Position.x) / 2.0f;
                    ShowAt(MKHUD::TutorialButton, mid, MKHUD::OkayButton->Position.y);
                }
            }
            break;
        case MessageBoxPrompt::OkayAndDelete:
            if (okayHidden)
            {
                pair(MKHUD::OkayButton, MKHUD::DeleteButton);
            }
            break;
        case MessageBoxPrompt::Paused:
            if (MKHUD::RestartButton != nullptr && !MKHUD::RestartButton->get_Visible())
            {
                pair(MKHUD::RestartButton, MKHUD::QuitButton);
                if (MKHUD::ControlsButton != nullptr)
                {
                    // Centred on the title-safe area rather than on the panel, though its row is
                    // still that of RestartButton, which pair has just placed.
                    ShowAt(MKHUD::ControlsButton,
                           MKMain::TITLESAFEAREA.center().x - float(MKHUD::ControlsButton->Width) / 2.0f,
                           MKHUD::RestartButton->Position.y);
                }
            }
            break;
        // This prompt gets no buttons here beyond the CloseButton placed above.
        case MessageBoxPrompt::YesAndNo:
            break;
        case MessageBoxPrompt::Instructions:
        {
            // Unlike the other prompts this one is laid out on every Draw, because the visible
            // arrows depend on the current page. ShowAt turns both on first, and the two tests
            // below then hide those with nowhere to go.
            const float y = bottomRow(MKHUD::PrevButton);
            ShowAt(MKHUD::PrevButton, R.xMin() + 32.0f, y);
            ShowAt(MKHUD::NextButton, rightX(MKHUD::NextButton), y);
            if (MKHUD::PrevButton != nullptr)
            {
                MKHUD::PrevButton->set_Visible(box->TexCurrentImage != 0);
            }
            if (MKHUD::NextButton != nullptr)
            {
                // With 3 pages the arrow shows on pages 0 and 1 and is hidden on page 2. With no
                // pages the test is 0 < -1, so it stays hidden.
                MKHUD::NextButton->set_Visible(box->TexCurrentImage < PageCount(box) - 1);
            }
            break;
        }
    }
}

// The body texts of a box: its column of texts, or its one text.
template <typename F>
void ForEachBody(MessageBox* box, F&& f)
{
    // Entries of the column are handed on as they are, null ones included, so each callback has to
    // test its argument. A box flagged for several messages but without the array falls back to
    // its single Message.
    if (box->MultipleMessages && box->Messages != nullptr)
    {
        for (int32_t i = 0; i < box->Messages->Length(); ++i)
        {
            f((*box->Messages)[i]);
        }
    }
    else if (box->Message != nullptr)
    {
        f(box->Message);
    }
}

void DrawButtonIcons(Message* msg)
{
    if (msg->ButtonList == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < msg->ButtonList->Count(); ++i)
    {
        const ButtonMsgInfo info = (*msg->ButtonList)[i];
        if (info.Texture != nullptr)
        {
            MKMain::SpriteBatch->Draw(info.Texture, info.Position, MKHUD::cWhite);
        }
    }
}

// Every offset of an outline of `offset` pixels around `position`, row by row, the centre left out.
template <typename F>
void ForEachOutlineCopy(Vector2 position, float offset, F&& draw)
{
    // The fraction is cut off, so 1.9 draws as 1. An offset of 1 gives 8 copies, 2 gives 24, and
    // zero or a negative one gives none. The finite test comes first because converting NaN or
    // infinity to an integer is undefined in C++.
    const int32_t n = std::isfinite(offset) ? int32_t(offset) : 0;
    for (int32_t i = -n; i <= n; ++i)
    {
        for (int32_t j = -n; j <= n; ++j)
        {
            if (i != 0 || j != 0)
            {
                draw(Vector2(position.x + float(j), position.y + float(i)));
            }
        }
    }
}

// The pooled text objects still free this frame; plenty when there is no pool.
int32_t TextSlotsLeft()
{
    DynamicTexter* texter = DynamicTexter::Instance;
    if (texter == nullptr || texter->TextMeshes == nullptr)
    {
        // Half the maximum leaves room for the sums the caller does with this number, which could
        // otherwise overflow.
        return std::numeric_limits<int32_t>::max() / 2;
    }
    // get_AvailableText is taken as the number of slots already used: a pool of 100 with 30 handed
    // out leaves 70.
    return texter->TextMeshes->Count() - texter->get_AvailableText();
}

// The texts one after another; a missing one adds nothing.
Managed::String* Joined(std::initializer_list<const Managed::String*> parts)
{
    // The parts are gathered in a native string, so only one managed string is made for the
    // result. If all parts are null, the result is an empty string and not null.
    std::u16string text;
    for (const Managed::String* part : parts)
    {
        if (part != nullptr)
        {
            text += Managed::StringView(part);
        }
    }
    return Managed::NewString(text);
}

Vector2 Plus(Vector2 a, Vector2 b)
{
    return Vector2(a.x + b.x, a.y + b.y);
}

// Runs `act` on the threat voice of the boss set up last, when there is one.
template <typename F>
void ThreatVoice(F&& act)
{
    BossBot* boss = BossBot::ActiveBot;
    if (boss != nullptr && boss->vocThreat != nullptr)
    {
        act(boss->vocThreat);
    }
}

// The restarted custom level read again from its folder. The stored name must pass the level-name
// rule and the file must lie in the folder: null otherwise, which sends the player to the main menu.
Level* LoadCustomLevelAgain(const Level* level)
{
    // All of these are needed to build the path and to run the load. Leaving here writes no log
    // line, unlike a load that was tried and failed.
    if (level == nullptr || level->Name == nullptr || Transition::Instance == nullptr || MKMain::Instance == nullptr ||
        MKMain::Instance->ApplicationCustomPath == nullptr)
    {
        return nullptr;
    }
    // The subscribed folder's constant is used as it stands, while the single-level folder gets
    // its slash added here. Changing either constant means checking the separator in this
    // expression.
    const std::string folder = Managed::ToUtf8(MKMain::Instance->ApplicationCustomPath) +
                               (level->WorkshopItem ? std::string(StorageNames::kSubscribedFolder)
                                                    : std::string(StorageNames::kSingleFolder) + "/");
    Level* loaded = Transition::Instance->LoadLevel(Managed::NewString(folder), level->Name, false);
    VorlaEngine::Debug::Log(Managed::NewString(std::string("MKHUD: custom level read again ") +
                                               (loaded != nullptr ? "from its folder" : "failed")));
    return loaded;
}

// A restarted level that could not be had again leaves play for the main menu's main list.
void BackToMainMenu()
{
    // The level lists are switched off before the state changes and the main list is switched on
    // last, so no two of these lists are active together. The state moves to MainMenu even when
    // there is no title object.
    Game::MKMainMenu* title = MKMain::MKMainMenu;
    if (title != nullptr)
    {
        for (MenuSystem* list : {title->menuCustomLevels, title->menuSpecialLevels, title->SPCampaignMenu})
        {
            if (list != nullptr)
            {
                list->set_Active(false);
            }
        }
    }
    MKMain::set_GameState(GameState::MainMenu);
    if (title != nullptr && title->MainMenu != nullptr)
    {
        title->MainMenu->set_Active(true);
    }
}
} // namespace

// The one way to open, swap or close the current box. It hides the old box, shows the new one and
// keeps MessageBoxOpen in step; null closes. Setting CurrentMessageBox directly would leave the
// old box's visible flag set.
void MKHUD::set_CurrentMessageBox(MessageBox* box)
{
    if (CurrentMessageBox != nullptr)
    {
        // Hiding comes before showing, so passing the box that is already current ends with it
        // visible.
        CurrentMessageBox->set_Visible(false);
    }
    CurrentMessageBox = box;
    if (box == nullptr)
    {
        MessageBoxOpen = false;
        return;
    }
    MessageBoxOpen = true;
    box->set_Visible(true);
    if (box->Input != nullptr)
    {
        for (int32_t i = 0; i < box->Input->Length(); ++i)
        {
            if (Message* caption = (*box->Input)[i])
            {
                // Runs at every opening of the box, whereas Draw guards the same call for listed
                // messages with ButtonsAdded.
                caption->AddButtons();
            }
        }
    }
    // Moves the pointer to the button taken as the prompt's default. For OkayAndCancel that is
    // CancelButton, so a hasty click declines. YesAndNo and OkayAndDelete leave the pointer where
    // it is.
    switch (box->Prompt)
    {
        case MessageBoxPrompt::Okay:
            MoveMouseToButton(OkayButton);
            break;
        case MessageBoxPrompt::OkayAndQuit:
            MoveMouseToButton(QuitSaveButton);
            break;
        case MessageBoxPrompt::Instructions:
            MoveMouseToButton(NextButton);
            break;
        case MessageBoxPrompt::OkayAndCancel:
            MoveMouseToButton(CancelButton);
            break;
        case MessageBoxPrompt::Paused:
            MoveMouseToButton(RestartButton);
            break;
        case MessageBoxPrompt::YesAndNo:
        case MessageBoxPrompt::OkayAndDelete:
            break;
    }
}

// Steps one notice through four stages: 0 picks it, 1 grows it, 2 holds it, and the default stage
// shrinks it. The entry stays at the front of the queue until it has shrunk away, because Draw
// takes its texture from there and its size from AchieveScale. Time here is real time, so the
// game's time scale does not slow a notice.
void MKHUD::UpdateAchievementQueue()
{
    if (AchievementQueue == nullptr || AchievementQueue->Count() == 0)
    {
        texCurrentAchievement = nullptr;
        return;
    }
    const float dt = VorlaEngine::Time::get_deltaTime();
    switch (stage)
    {
        case 0:
            texCurrentAchievement = (*AchievementQueue)[0];
            stage = 1;
            break;
        case 1:
            timer += dt;
            // The scale is the share of appearTime that has passed: 0.25 s of 0.5 s gives 0.5. The
            // last step may overshoot 1, which the block below corrects in the same frame.
            AchieveScale = timer / appearTime;
            if (timer >= appearTime)
            {
                // The same timer serves all stages, so it goes back to zero for the hold to last
                // the full displayTime.
                timer = 0.0f;
                AchieveScale = 1.0f;
                if (MKMain::Audio != nullptr)
                {
                    MKMain::Audio->PlaySound(AudioManager::sndAchievemint);
                }
                stage = 2;
            }
            break;
        case 2:
            timer += dt;
            if (timer >= displayTime)
            {
                // The shrinking stage counts down, so it starts from appearTime, which is a scale
                // of 1 and continues from the hold without a jump.
                timer = appearTime;
                stage = 3;
            }
            break;
        default:
            timer -= dt;
            AchieveScale = timer / appearTime;
            if (timer <= 0.0f)
            {
                timer = 0.0f;
                AchieveScale = 0.0f;
                texCurrentAchievement = nullptr;
                // Only now does the notice leave the queue. With stage back at 0, the next one
                // waiting is picked up on the following frame.
                AchievementQueue->RemoveAt(0);
                stage = 0;
            }
            break;
    }
}

// Runs the HUD's frame in a fixed order: timers, then the buttons' own updates, then the blocks
// that answer clicks, then the pause toggle and the restart bar. The click blocks share the local
// box pointer, and each one that closes the box sets it to null so that later blocks do not act on
// a closed box. Several paths return early and skip all that follows.
void MKHUD::Update()
{
    const float dt = VorlaEngine::Time::get_deltaTime();
    // Game time, scaled by GT, drives the message timers, the plus-one notices and the restart
    // bar. The credits and achievement notices use the unscaled dt.
    const float gameDt = dt * MKMain::GT;
    const GameState state = MKMain::get_GameState();
    MessageBox* box = CurrentMessageBox;

    MKIngame::AtDOL = true;
    if (state != GameState::Setup)
    {
        MKMain::AdvanceGrain(gameDt);
    }

    // Remembers that a storage warning was the current box, so that a later detection on the
    // options screen can be reported.
    if (box != nullptr && (box == StorageHandler::mboxDeviceNotDetected || box == StorageHandler::mboxDeviceRemoved))
    {
        StorageHandler::DidntDetectStorage = true;
    }
    if (state != GameState::Options)
    {
        // Cleared on each frame outside the options screen, so only an attempt made while that
        // screen is up can trigger the late-detection box.
        StorageHandler::TriedNewDetectStorage = false;
    }
    else if (StorageHandler::DidntDetectStorage && StorageHandler::TriedNewDetectStorage && !Shown(box))
    {
        set_CurrentMessageBox(StorageHandler::mboxLateStorageDetect);
        // Clearing both flags makes the late-detection box appear once per warning rather than on
        // each following frame.
        StorageHandler::DidntDetectStorage = false;
        StorageHandler::TriedNewDetectStorage = false;
    }

    UpdateAchievementQueue();

    if (state == GameState::Credits)
    {
        CreditsPos.y -= kCreditsSpeed * dt;
        const int32_t rows = CreditsText::CreditsList != nullptr ? CreditsText::CreditsList->Count() : 0;
        // The roll ends when the position one step beyond the last row has passed the top edge.
        // With 10 rows spaced 40 apart that is when CreditsPos.y falls below -440. Escape ends it
        // at once.
        if (CreditsPos.y + CreditsOffset.y * float(rows + 1) < 0.0f || VorlaEngine::Input::GetKeyDownInt(kKeyEscape))
        {
            // The end condition stays true while the roll fades out, so this test keeps a second
            // transition from being started on each of those frames.
            if (!Transition::IsTransitioning && Transition::Instance != nullptr)
            {
                Transition::Instance->Run(Transition::Instance->TransitionCredits(true));
            }
            // Leaves Update even when no transition could start; no buttons, boxes or pause
            // handling run on these frames.
            return;
        }
    }

    Level* playing = MKIngame::LevelCurrent;
    if (playing != nullptr && playing->RulesetType == RulesetType::Multiplayer && InPlay())
    {
        // An unchecked cast, here and in the other places that read the level's Ruleset; it relies
        // on the field holding a Ruleset or null.
        const auto* rules = static_cast<const Ruleset*>(playing->Ruleset);
        vecMPScore1.x = vecUpperLeft.x + vecMPIcon1.x + 96.0f;
        const std::string p2 = std::to_string(rules != nullptr ? rules->get_Tracker_P2Saves() : 0);
        // Player 2's score is aligned by its right edge, so its width has to be measured again as
        // the digits change. Its height also centres both scores. Without the font the size is
        // zero.
        vecCheckSize =
            MKMain::Font36 != nullptr ? MKMain::Font36->Measurestring(Managed::NewString(p2)) : Vector2(0.0f, 0.0f);
        vecMPScore1.y = vecMPScore2.y = vecUpperLeft.y + vecMPIcon1.y + 32.0f - vecCheckSize.y * 0.5f;
        // Player 2's score ends 32 pixels left of its icon.
        vecMPScore2.x = vecUpperRight.x + vecMPIcon2.x - 32.0f - vecCheckSize.x;
    }

    if (msgSavingTimer > 0.0f)
    {
        // Counted in game time, so the caption stays up longer when GT is below 1.
        msgSavingTimer -= gameDt;
        if (msgSavingTimer < 0.0f)
        {
            msgSavingTimer = 0.0f;
            if (msgSaving != nullptr)
            {
                msgSaving->Visible = false;
            }
        }
    }
    if (msgLoadingTimer > 0.0f)
    {
        msgLoadingTimer -= gameDt;
        if (msgLoadingTimer < 0.0f)
        {
            msgLoadingTimer = 0.0f;
            if (msgLoading != nullptr)
            {
                msgLoading->Visible = false;
            }
        }
    }

    Message* reset = ResetLevelMessage();
    // The notices stand still while a box is shown or a restart is running, and go on from the
    // same place afterwards.
    if (MKMain::MKIngame != nullptr && !Shown(box) && reset != nullptr && !reset->Visible && PlusOneList != nullptr)
    {
        // Walks backwards, because RemoveAt shifts the later entries down and a forward loop would
        // skip the one after each removal.
        for (int32_t i = PlusOneList->Count() - 1; i >= 0; --i)
        {
            PlusOneNotice* notice = (*PlusOneList)[i];
            // MovementAmount is a speed per second of game time.
            notice->Position = Plus(notice->Position, notice->MovementAmount * gameDt);
            notice->Timer += gameDt;
            if (notice->Timer > 1.0f)
            {
                // A notice is left at its own alpha for the first second and fades over the next:
                // at 1.5 s the alpha is 127.5 out of 255, at 2 s it is 0 and the entry is removed.
                notice->set_Alpha((2.0f - notice->Timer) * 255.0f);
            }
            if (notice->Timer >= 2.0f)
            {
                PlusOneList->RemoveAt(i);
            }
        }
    }

    // Only ever lowers the flag; set_CurrentMessageBox raises it. Draw reads it to keep plus-one
    // notices from appearing over an open box.
    if (!Shown(box) || MessageShown(reset))
    {
        MessageBoxOpen = false;
    }
    if (!InPlay())
    {
        PeakParticles = 0;
    }
    // A change of game state hides the messages left over from the former screen, so each screen
    // has to turn on its own again.
    if (state != OldState && MessageList != nullptr)
    {
        for (int32_t i = 0; i < MessageList->Count(); ++i)
        {
            (*MessageList)[i]->Visible = false;
        }
    }

    // All shared buttons are updated before any click is tested, because the blocks below read the
    // WasClicked flags that belong to this frame.
    for (CommandButton* button : std::initializer_list<CommandButton*>{
             CloseButton, OkayButton, CancelButton, DeleteButton, RestartButton, QuitButton, ControlsButton, NextButton,
             PrevButton, QuitSaveButton, TutorialButton})
    {
        if (button != nullptr)
        {
            button->Update();
        }
    }

    MessageBox* const command = InputManager::mboxCommand;
    if (Shown(box) && MKMain::InputManager != nullptr && box == command)
    {
        // Hides the two buttons at once rather than leaving that to the next Draw.
        auto closeCommand = []
        {
            set_CurrentMessageBox(nullptr);
            Hide(CancelButton);
            Hide(OkayButton);
        };
        if (Clicked(OkayButton))
        {
            // The typed text becomes DebugCommand before the box is closed.
            InputManager::DebugCommand = MKMain::UIRetrieveText();
            closeCommand();
            // Consumes the click so that no later block of this frame takes it as an answer to
            // another box.
            ResetClick(OkayButton);
        }
        if (Clicked(CancelButton) || Clicked(CloseButton))
        {
            // The entry is fetched and dropped, so DebugCommand keeps its former value after a
            // cancel.
            MKMain::UIRetrieveText();
            closeCommand();
            ResetClick(CloseButton);
            ResetClick(CancelButton);
        }
        if (InputManager::EnterDown())
        {
            InputManager::DebugCommand = MKMain::UIRetrieveText();
            closeCommand();
            StoreInputStates();
            PlayMenuClick();
        }
        // The box may have been closed just above, so the local pointer is read again before the
        // next blocks use it.
        box = CurrentMessageBox;
    }

    MessageBox* const levelName = MKLevelEditor::mboxInputLevelName;
    MessageBox* const textEntry = MKLevelEditor::mboxInputText;
    // The general way to close a box. OkayButton is left out for OkayAndCancel prompts, because
    // there it is an answer that a block further down has to carry out first. The two text boxes
    // are left out altogether, since closing them must also settle the editor's waiting flags.
    if ((Clicked(CloseButton) ||
         (Clicked(OkayButton) && box != nullptr && box->Prompt != MessageBoxPrompt::OkayAndCancel)) &&
        box != nullptr && box != levelName && box != textEntry)
    {
        // Goes back to the first page, so an instructions box opened again does not start where it
        // was left.
        box->TexCurrentImage = 0;
        set_CurrentMessageBox(nullptr);
        box = nullptr;
    }

    // Only the editor's own delete box deletes, and only a real level row: a stale index must never
    // turn an unrelated confirmation into a file deletion.
    MessageBox* const deleteBox = MKMain::MKLevelEditor != nullptr ? MKMain::MKLevelEditor->mboxDeleteLevel : nullptr;
    if (box != nullptr && deleteBox != nullptr && box == deleteBox && box->Prompt == MessageBoxPrompt::OkayAndCancel)
    {
        MenuSystem* menu = MKLevelEditor::menuLevelEditor;
        const int32_t row = MKLevelEditor::DeleteButtonLastClicked;
        if (Clicked(OkayButton))
        {
            // Without a menu the count is 0, so any row that passes the test below also proves
            // that menu is not null.
            const int32_t entries =
                menu != nullptr && menu->MenuEntryList != nullptr ? menu->MenuEntryList->Count() : 0;
            // Row 0 is never deleted: with 4 entries, rows 1 to 3 are accepted. Any other value
            // only closes the box.
            if (row >= 1 && row < entries)
            {
                // The file name is the row's caption plus the level extension, so the caption has
                // to match the name the level was stored under.
                Managed::String* name = (*menu->MenuEntryList)[row].Text;
                const std::string file =
                    (name != nullptr ? Managed::ToUtf8(name) : std::string()) + StorageNames::kLevelExtension;
                StorageHandler::DeleteFiles(Managed::NewString(file.c_str()));
                // Taken before UpdateCustomLevels rebuilds the list, which may then be shorter.
                // With 5 entries and the last one, 4, selected, a rebuilt list of 4 no longer
                // holds index 4, and the position is reset.
                const int32_t selection = menu->get_CurrentSelection();
                MKMain::UpdateCustomLevels();
                if (menu->MenuEntryList != nullptr && selection >= menu->MenuEntryList->Count())
                {
                    menu->ResetPosition();
                }
            }
            // Zero is the value the row test refuses, so a later confirmation cannot reuse this
            // row.
            MKLevelEditor::DeleteButtonLastClicked = 0;
            box->TexCurrentImage = 0;
            set_CurrentMessageBox(nullptr);
            box = nullptr;
        }
        else if (Clicked(CancelButton))
        {
            MKLevelEditor::DeleteButtonLastClicked = 0;
            box->TexCurrentImage = 0;
            set_CurrentMessageBox(nullptr);
            box = nullptr;
        }
    }

    // The title screen's workshop delete acts on the caption its button recorded, so a custom list
    // rebuilt while the box was up cannot turn the answer into another level's removal.
    Game::MKMainMenu* const title = MKMain::MKMainMenu;
    // Entered only on an answer. Okay deletes and Cancel does not, and both then close the box
    // along the same path.
    if (box != nullptr && title != nullptr && box == title->mboxDeleteLevel &&
        (Clicked(OkayButton) || Clicked(CancelButton)))
    {
        if (Clicked(OkayButton) && title->strSubscribedFileDelete != nullptr)
        {
            SteamMgr::DeleteSubscribedFile(title->strSubscribedFileDelete);
        }
        // Forgotten after either answer, so the next confirmation depends on a caption recorded
        // anew.
        title->strSubscribedFileDelete = nullptr;
        box->TexCurrentImage = 0;
        set_CurrentMessageBox(nullptr);
        box = nullptr;
    }

    if (box != nullptr && (box == levelName || box == textEntry) && box->Prompt == MessageBoxPrompt::OkayAndCancel)
    {
        // Picks the editor field by the box being answered. It reads box by reference, so it has
        // to run before box is set to null.
        auto store = [&]
        {
            if (box == levelName)
            {
                MKLevelEditor::strLevelName = MKMain::UIRetrieveText();
            }
            else
            {
                MKLevelEditor::strTextEntry = MKMain::UIRetrieveText();
                // Ends the editor's wait for the text. The level name has no such flag to clear on
                // this path.
                MKLevelEditor::NLwaitingOnText = false;
            }
        };
        // A new level needs a name: Okay or Return on a blank field keeps the box and says so.
        const bool confirming = Clicked(OkayButton) || GUIWrapper::RetrieveTextWithReturn;
        // Only the level name is checked for blanks; the other text box accepts an empty entry.
        // This test has to stand ahead of the two confirming branches, or a blank name would be
        // stored.
        if (confirming && box == levelName && IsBlank(GUIWrapper::TextEntry))
        {
            // Both ways of confirming are cleared. A flag left set would repeat the refusal and
            // its sound on the next frame.
            GUIWrapper::RetrieveTextWithReturn = false;
            ResetClick(OkayButton);
            RefuseBlankName(box);
            PlayMenuClick();
        }
        else if (Clicked(OkayButton))
        {
            store();
            set_CurrentMessageBox(nullptr);
            HideBoxButtons({CancelButton, OkayButton});
            GUIWrapper::ShowTextInput(false);
            box = nullptr;
        }
        else if (Clicked(CancelButton) || Clicked(CloseButton))
        {
            // Drops what was typed; neither strLevelName nor strTextEntry changes on this path.
            MKMain::UIRetrieveText();
            MKLevelEditor::NLwaitingOnText = false;
            if (box == levelName)
            {
                // Cancelling the name also calls off the new level, while cancelling the other box
                // lets go of the info point the text was meant for.
                MKLevelEditor::NLstartingNewLevel = false;
            }
            else
            {
                MKLevelEditor::NLinfoPoint = nullptr;
            }
            set_CurrentMessageBox(nullptr);
            GUIWrapper::CloseTextInput();
            HideBoxButtons({CancelButton, OkayButton});
            // Skips the rest of the frame, so the escape or button press that cancelled the entry
            // is not also tested for the pause box.
            return;
        }
        else if (GUIWrapper::RetrieveTextWithReturn)
        {
            // Return in the text field confirms as the okay button does.
            store();
            set_CurrentMessageBox(nullptr);
            StoreInputStates();
            HideBoxButtons({CancelButton, OkayButton});
            PlayMenuClick();
            box = nullptr;
        }
    }

    // MessageBoxIndex holds the object whose box is open. The stored object is looked up by
    // UniqueID and not by pointer, so a different instance with the same id is found as well.
    if (Clicked(DeleteButton) && MessageBoxIndex != nullptr)
    {
        Level* playing = MKIngame::LevelCurrent;
        Managed::List<LevelObject*>* objects = playing != nullptr ? playing->ListAllObjects : nullptr;
        // Starts at -1 when there is no list, so the loop does not run. The break after the
        // removal means one object is removed at most, the last one with that id.
        for (int32_t i = objects != nullptr ? objects->Count() - 1 : -1; i >= 0; --i)
        {
            LevelObject* object = (*objects)[i];
            if (object != nullptr && object->UniqueID == MessageBoxIndex->UniqueID)
            {
                objects->RemoveAt(i);
                break;
            }
        }
        MessageBoxIndex->Open = false;
        if (playing != nullptr)
        {
            playing->TotalObjects -= 1;
        }
        set_CurrentMessageBox(nullptr);
        box = nullptr;
        // Cleared so that a DeleteButton flag seen later has no object to act on.
        MessageBoxIndex = nullptr;
    }

    // Being one if/else chain, the click that opens the controls page cannot also count as the key
    // press that closes it in the same frame.
    if (Clicked(ControlsButton) && !showControls)
    {
        set_ShowControls(true);
    }
    else if (VorlaEngine::Input::get_anyKeyDown() && showControls)
    {
        set_ShowControls(false);
        if (ControlsButton != nullptr)
        {
            ControlsButton->Unstick();
        }
        StoreInputStates();
    }

    // Starts a restart without rebuilding anything yet: it asks for the level, shows the message
    // and prepares the bar. UpdateResetBar then fills the bar over the following frames, and
    // RebuildRestartedLevel does the work. The test on reset->Visible keeps a second click from
    // starting over.
    if (Clicked(RestartButton) && !showControls && reset != nullptr && !reset->Visible)
    {
        Level* playing = MKIngame::LevelCurrent;
        // A preview asks storage for nothing, because it is rebuilt from the editor's level in
        // memory.
        if (playing != nullptr && state == GameState::Ingame)
        {
            if (playing->RulesetType == RulesetType::Multiplayer)
            {
                StorageHandler::ScheduleLoadLevel(
                    playing->Name,
                    MKMultiplayerMenu::selectedSource != 0 ? LoadLevelType::Custom : LoadLevelType::Campaign, true);
            }
            else if (MKMainMenu::menuLastActive == 0)
            {
                StorageHandler::ScheduleLoadLevel(playing->Name);
            }
            else if (MKMainMenu::menuLastActive == 1 || MKMainMenu::menuLastActive == 2)
            {
                StorageHandler::ScheduleLoadLevel(
                    playing->Name, MKMainMenu::menuLastActive == 1 ? LoadLevelType::Special : LoadLevelType::Custom,
                    false);
            }
        }
        // The bar lies directly under the message and grows to the width of its text, so the text
        // is measured once here.
        const Vector2 size = reset->Font != nullptr ? reset->Font->Measurestring(reset->Text) : Vector2(0.0f, 0.0f);
        rectReset = Rect(std::trunc(reset->Position.x), std::trunc(reset->Position.y + size.y), 0.0f, 32.0f);
        // The width of the full bar, with the fraction cut off: a text 200.7 wide gives 200.
        ResetWidth = int32_t(size.x);
        reset->Visible = true;
        // The pause box is hidden explicitly as well, which covers the case where it is visible
        // without being the current box.
        if (MKMain::MKIngame->mboxPause != nullptr)
        {
            MKMain::MKIngame->mboxPause->set_Visible(false);
        }
        MessageBoxOpen = false;
        set_CurrentMessageBox(nullptr);
        box = nullptr;
    }

    if (Clicked(QuitButton) && !showControls)
    {
        set_CurrentMessageBox(nullptr);
        box = nullptr;
        // Marks this end of the level as a choice from the menu; it is set before any of the
        // transitions starts.
        MKIngame::QuitLevelFromMenu = true;
        Game::MKMainMenu* title = MKMain::MKMainMenu;
        if (Transition::Instance != nullptr)
        {
            // A weekly level goes back to the main list and a custom one to the custom list. Both
            // return early, so EndLevelCheck is set only on the common path below.
            if (MKMainMenu::IsLevelOfTheWeek && title != nullptr)
            {
                Transition::Instance->Run(Transition::Instance->TransitionEndCustomLevel(title->MainMenu));
                return;
            }
            if (MKMainMenu::menuLastActive == 2 && title != nullptr)
            {
                Transition::Instance->Run(Transition::Instance->TransitionEndCustomLevel(title->menuCustomLevels));
                return;
            }
            // Besides its use in the transition's surroundings, this flag blocks the pause toggle
            // in this class and, in play, stops Draw from showing messages and buttons.
            MKIngame::EndLevelCheck = true;
            Transition::Instance->Run(Transition::Instance->TransitionFull());
        }
    }

    if (Clicked(QuitSaveButton))
    {
        Level* edited = MKLevelEditor::LevelCurrent;
        if (edited != nullptr && edited->ListAllObjects != nullptr)
        {
            // Each object's bounding rectangle is prepared before the save is scheduled, so that
            // the level is handed over with the rectangles up to date.
            for (int32_t i = 0; i < edited->ListAllObjects->Count(); ++i)
            {
                if (LevelObject* object = (*edited->ListAllObjects)[i])
                {
                    object->PrepBoundingRectangle();
                }
            }
            StorageHandler::ScheduleSaveLevel(edited);
        }
        VorlaEngine::Debug::Log(Managed::NewString("MKHUD: saving the edited level and leaving the editor"));
        // The editor goes back to its startup state even when there was no level to save.
        MKLevelEditor::set_LevelEditorStatus(LevelEditorStatus::Startup);
        if (MKLevelEditor::mboxLevelEditorInfo != nullptr)
        {
            MKLevelEditor::mboxLevelEditorInfo->set_Visible(false);
        }
        set_CurrentMessageBox(nullptr);
        box = nullptr;
        StoreInputStates();
    }
    if (Clicked(TutorialButton))
    {
        PCOperations::OpenWebpage(Managed::NewString(HudTexts::kTutorialAddress));
    }

    if (box != nullptr && Clicked(NextButton))
    {
        // The click is consumed before the page turns, so one press moves one page.
        ResetClick(NextButton);
        box->TexCurrentImage += 1;
        // Going past the last page closes the box: with 3 pages, index 2 becomes 3 and the box
        // closes with its page set back to 0. A box without pages closes at the first step.
        if (box->TexCurrentImage >= PageCount(box))
        {
            box->TexCurrentImage = 0;
            set_CurrentMessageBox(nullptr);
            box = nullptr;
        }
    }
    if (box != nullptr && Clicked(PrevButton))
    {
        ResetClick(PrevButton);
        box->TexCurrentImage -= 1;
        // The mirror case: stepping back from page 0 closes the box too.
        if (box->TexCurrentImage < 0)
        {
            box->TexCurrentImage = 0;
            set_CurrentMessageBox(nullptr);
            box = nullptr;
        }
    }

    // Tests the member and not the local pointer, so it holds whichever block closed the box. This
    // is also where PrevButton and NextButton get hidden, as the list Draw uses when no box is
    // shown does not name them.
    if (CurrentMessageBox == nullptr)
    {
        HideBoxButtons(
            {PrevButton, NextButton, ControlsButton, QuitButton, RestartButton, DeleteButton, OkayButton, CloseButton});
    }

    Level* level = MKIngame::LevelCurrent;
    const bool versusMenu =
        MKMultiplayerMenu::menuMultiplayer != nullptr && MKMultiplayerMenu::menuMultiplayer->get_Active();
    // The open multiplayer menu already counts as two players, before any level is loaded.
    players = (level != nullptr && level->RulesetType == RulesetType::Multiplayer) || versusMenu ? 2 : 1;

    // Every player shares the same keys, so the toggle is checked once per frame, not per player:
    // a second check would close the box the first one opened.
    Game::MKIngame* session = MKMain::MKIngame;
    MessageBox* pause = session != nullptr ? session->mboxPause : nullptr;
    // Read again, because the blocks above may have closed or replaced the box.
    box = CurrentMessageBox;
    // A box other than the pause box keeps the key from opening pause over it. The pause box
    // itself does not count, so the same key can close it.
    const bool otherBoxShown = Shown(box) && box != pause;
    // A won level's panel has buttons of its own; the pause box would stand over them.
    const auto* levelRules = level != nullptr ? static_cast<const Ruleset*>(level->Ruleset) : nullptr;
    const bool won = levelRules != nullptr && levelRules->Tracker_ElevatorDeparted;
    // Pausing is refused once the level is won, ending or in transition, and while the messages
    // for a lost or completed level are up. Several of these tests rely on session, which is not
    // null whenever pause is not.
    if (pause != nullptr && !otherBoxShown && !won && InPlay() && !MKIngame::EndLevelCheck && !MKMain::bTransitioning &&
        !MessageShown(session->msgEverythingDied) && !MessageShown(session->msgSpecialComplete) &&
        (VorlaEngine::Input::GetKeyDownInt(kKeyEscape) ||
         VorlaEngine::Input::GetButtonDown(Managed::InternString(kPauseButton))))
    {
        StoreInputStates();
        if (!pause->get_Visible())
        {
            // No pausing during a restart: the box would come up over the bar while the level is
            // being replaced.
            if (!MessageShown(ResetLevelMessage()))
            {
                PlayMenuClick();
                set_CurrentMessageBox(pause);
                if (level != nullptr && level->BossLevel)
                {
                    ThreatVoice([](VorlaEngine::AudioSource* voice) { voice->Pause(); });
                }
            }
        }
        else
        {
            PlayMenuClick();
            set_CurrentMessageBox(nullptr);
            // Closing the current box does not reach a pause box that is visible but not current,
            // so it is hidden by name too.
            pause->set_Visible(false);
        }
    }

    // UpdateResetBar returns false both when no restart is running and when the bar is done. The
    // second test tells the two apart, so the rebuild runs only for a finished bar.
    if (UpdateResetBar(gameDt, state) || !MessageShown(ResetLevelMessage()))
    {
        return;
    }
    RebuildRestartedLevel(state);
}

// Replaces the running level once the bar is full and any needed load is ready. Update calls it
// only with the restart message shown, so MKIngame and the message are known to exist. The order
// is to end the restart state, count and save the restart, clear the old level's items, then
// choose the new level's source and activate it.
void MKHUD::RebuildRestartedLevel(GameState state)
{
    VorlaEngine::Debug::Log(
        Managed::NewString("MKHUD: restarting the level at " + std::to_string(VorlaEngine::Time::get_time()) + " s"));
    rectReset.set_width(0.0f);
    set_CurrentMessageBox(nullptr);
    Game::MKIngame* session = MKMain::MKIngame;
    // Ends the restart state; left visible, the message would let UpdateResetBar start another
    // round on the next frame.
    ResetLevelMessage()->Visible = false;
    if (session->mboxPause != nullptr)
    {
        session->mboxPause->set_Visible(false);
    }
    ResetTimer = 0.0f;
    // The new attempt starts without the mark that makes the score display show the tool penalty.
    session->set_UsedAimingTools(false);
    AchievementManager::CheckResetAchievements();
    // Kept because LevelCurrent is replaced below, while a custom level is read again by this
    // level's name and workshop flag.
    Level* restarted = MKIngame::LevelCurrent;
    if (restarted != nullptr && restarted->BossLevel)
    {
        ThreatVoice([](VorlaEngine::AudioSource* voice) { voice->Stop(); });
    }

    PlayerStoredInfo* info = MKMain::PlayerInfo;
    // Trial runs in the editor and restarts of custom levels, menu 2, do not add to the stored
    // count.
    if (state != GameState::Preview && MKMainMenu::menuLastActive != 2 && info != nullptr)
    {
        info->LevelRestarts += 1;
        if (SteamMgr::get_IsRunning())
        {
            SteamMgr::SetStat(Managed::NewString(HudTexts::kRestartStat), info->LevelRestarts, false);
            // Progress is announced at exactly 10 and 20 restarts out of 30; the stat itself is
            // sent on each counted restart.
            if (info->LevelRestarts == 10 || info->LevelRestarts == 20)
            {
                SteamMgr::IndicateStat(Managed::NewString(HudTexts::kRestartAchievementStat), info->LevelRestarts, 30);
            }
        }
    }
    // Saved on each rebuild, also when the restart was not counted.
    StorageHandler::ScheduleSavePlayerProgress();
    MKIngame::texLight_Mask = nullptr;
    // The old level's items are cleared while LevelCurrent still points to that level, so this
    // must stay ahead of the branches that replace it.
    MKIngame::JunkExistingLevelItems();

    if (state == GameState::Preview)
    {
        // The empty level serves when the editor has none. Otherwise a clone is played, so that
        // what happens in the trial run does not change the level being edited.
        MKIngame::LevelCurrent = Level::New();
        if (MKLevelEditor::LevelCurrent != nullptr)
        {
            MKIngame::LevelCurrent = MKLevelEditor::LevelCurrent->Clone();
        }
        MKIngame::Activate();
    }
    else if (MKMainMenu::IsLevelOfTheWeek)
    {
        // The weekly level plays from its own record: the copy the restart had the storage handler read
        // is taken and let go, or its critters would stay on the flick event restart after restart.
        if (StorageHandler::get_ReadyToRetrieveLevel())
        {
            Level* unused = nullptr;
            StorageHandler::RetrieveLevelSP(unused);
            MKIngame::ReleaseUnplayedLevel(unused);
        }
        // A clone is played here too, which leaves the weekly record as it was for the next
        // restart. Without a record, LevelCurrent stays as it is.
        if (MKMainMenu::LevelOfTheWeek != nullptr)
        {
            MKIngame::LevelCurrent = MKMainMenu::LevelOfTheWeek->Clone();
        }
        MKIngame::Activate();
    }
    else if (state == GameState::Ingame)
    {
        Level* rebuilt = nullptr;
        if (MKMainMenu::menuLastActive == 2)
        {
            // A custom level is read directly from its folder below, so the result of the load
            // scheduled at the restart click is turned down by clearing its flag.
            StorageHandler::set_ReadyToRetrieveLevel(false);
            rebuilt = LoadCustomLevelAgain(restarted);
        }
        else
        {
            rebuilt = Level::New();
            StorageHandler::RetrieveLevelSP(rebuilt);
        }
        // Stored even when it is null or unnamed, so on the failure path LevelCurrent no longer
        // points to the old level.
        MKIngame::LevelCurrent = rebuilt;
        // A level without a name counts as a failed load, since Level::New is passed in first and
        // the pointer alone would not show it.
        if (rebuilt == nullptr || rebuilt->Name == nullptr || rebuilt->Name->m_Length == 0)
        {
            BackToMainMenu();
        }
        else
        {
            MKIngame::Activate();
        }
    }
    MKIngame::texLight_Mask = nullptr;
}

// Returns true while the restart has to wait, because the bar is still filling or the level has
// not arrived. False means either that no restart is running or that it can go ahead.
bool MKHUD::UpdateResetBar(float gameDt, GameState state)
{
    Message* reset = ResetLevelMessage();
    if (!MessageShown(reset))
    {
        return false;
    }
    ResetTimer += gameDt;
    // The bar takes one second of game time. With a ResetWidth of 200, a ResetTimer of 0.5 gives
    // 100 pixels; the minimum stops it at 200 while the load is awaited. A width of 0 passes the
    // next test at once.
    rectReset.set_width(std::min(float(ResetWidth), std::trunc(float(ResetWidth) * ResetTimer)));
    if (rectReset.width() < float(ResetWidth))
    {
        return true;
    }
    // The level asked for at the restart click may still be on its way.
    if (!StorageHandler::get_ReadyToRetrieveLevel() && state != GameState::Preview)
    {
        return true;
    }
    return false;
}

// Draws the saved count, and the penalty for aiming tools, only in ordinary single-player levels;
// special levels have DrawSpecialScore.
void MKHUD::DrawSinglePlayerScore(Level* level)
{
    if (level == nullptr || level->RulesetType != RulesetType::Singleplayer || level->SpecialLevel || !InPlay() ||
        MKMain::Font36 == nullptr)
    {
        return;
    }
    SpriteBatch* batch = MKMain::SpriteBatch;
    const auto* rules = static_cast<const Ruleset*>(level->Ruleset);
    // The fade runs from 0 to 255, while colours use 0 to 1: 127.5 becomes 0.5.
    const float a = Ruleset::sp_IconFade / 255.0f;
    const auto withAlpha = [&](Color c)
    {
        // Only the alpha is replaced, so the icon and text fade without changing colour.
        return Color(c.r, c.g, c.b, a);
    };
    if (texIconSP != nullptr)
    {
        batch->Draw(texIconSP, Plus(vecUpperLeft, vecMPIcon1), withAlpha(cWhite));
    }
    // The icon needs no rules and is already drawn; only the numbers depend on them.
    if (rules == nullptr)
    {
        return;
    }
    if (Managed::String* saved = rules->get_Tracker_strCrittersSaved())
    {
        DrawOutline(MKMain::Font36, saved, vecSPScore, withAlpha(cBlack), 1.0f);
        batch->Drawstring(MKMain::Font36, saved, vecSPScore, withAlpha(cWhite));
    }
    Game::MKIngame* session = MKMain::MKIngame;
    if (session != nullptr && session->get_UsedAimingTools() && rules->Tracker_strToolUsePenalty != nullptr)
    {
        // The penalty's position is an offset from the score, so the two move together.
        const Vector2 at = Plus(vecSPScore, rules->vecToolUsePenalty);
        DrawOutline(MKMain::Font36, rules->Tracker_strToolUsePenalty, at, withAlpha(cBlack), 1.0f);
        batch->Drawstring(MKMain::Font36, rules->Tracker_strToolUsePenalty, at, withAlpha(cMaroon));
    }
}

void MKHUD::DrawMultiplayerScore(Level* level)
{
    if (level == nullptr || level->RulesetType != RulesetType::Multiplayer || !InPlay() || MKMain::Font36 == nullptr)
    {
        return;
    }
    SpriteBatch* batch = MKMain::SpriteBatch;
    // Each player has a fade of its own, applied to that player's icon and score alike. The score
    // positions come from Update, which measures player 2's text.
    const float a1 = Ruleset::mp_P1IconFade / 255.0f;
    const float a2 = Ruleset::mp_P2IconFade / 255.0f;
    if (texIconP1mp != nullptr)
    {
        batch->Draw(texIconP1mp, Plus(vecUpperLeft, vecMPIcon1), cWhite * a1);
    }
    if (texIconP2 != nullptr)
    {
        batch->Draw(texIconP2, Plus(vecUpperRight, vecMPIcon2), cWhite * a2);
    }
    const auto* rules = static_cast<const Ruleset*>(level->Ruleset);
    if (rules == nullptr)
    {
        return;
    }
    const auto outlined = [&](SpriteFont* font, Managed::String* text, Vector2 at, Color outline, Color fill)
    {
        // The fonts and texts are tested here, because only Font36 was checked at the top and the
        // timer uses Font48.
        if (text != nullptr && font != nullptr)
        {
            DrawOutline(font, text, at, outline, 1.0f);
            batch->Drawstring(font, text, at, fill);
        }
    };
    outlined(MKMain::Font36, rules->Tracker_strP1Saves, vecMPScore1, cBlack * a1, cWhite * a1);
    outlined(MKMain::Font36, rules->Tracker_strP2Saves, vecMPScore2, cBlack * a2, cWhite * a2);
    // The timer belongs to neither player, so it is drawn without either fade.
    if (rules->mp_TimerNotScore)
    {
        outlined(MKMain::Font48, rules->mp_strTotalTime, rules->mp_TimerPosition, cBlack, cWhite);
    }
}

// Unlike the other two score methods this one does not test InPlay; a special level that is still
// current shows its score in any state.
void MKHUD::DrawSpecialScore(Level* level)
{
    if (level == nullptr || !level->SpecialLevel || level->Ruleset == nullptr || MKMain::Font48 == nullptr)
    {
        return;
    }
    SpriteBatch* batch = MKMain::SpriteBatch;
    const auto* rules = static_cast<const Ruleset*>(level->Ruleset);
    const auto outlined = [&](Managed::String* text, Vector2 at)
    {
        if (text != nullptr)
        {
            DrawOutline(MKMain::Font48, text, at, cBlack, 1.0f);
            batch->Drawstring(MKMain::Font48, text, at, cWhite);
        }
    };
    if (rules->Special_ScoreEnable)
    {
        outlined(rules->Special_strScore, rules->Special_vecScore);
    }
    // The long form joins minutes and seconds, the short one below seconds and tenths. Both use
    // the same position, Special_vecTimer.
    if (rules->Special_TimerLongEnabled)
    {
        outlined(Joined({rules->Special_strMinutes, rules->mp_strColon, rules->Special_strSeconds}),
                 rules->Special_vecTimer);
    }
    if (MKMain::MKIngame != nullptr && rules->Special_TimerShortEnabled)
    {
        outlined(Joined({rules->Special_strSeconds, rules->mp_strColon, rules->Special_strTenths}),
                 rules->Special_vecTimer);
    }
}

void MKHUD::DrawTimingOverlay()
{
    ShowFPSframes += 1;
    ShowFPStimer += VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    // The figures change once per second of game time, so at a GT of 0.5 they are two real seconds
    // apart.
    if (ShowFPStimer > 1.0f)
    {
        ShowFPSframesDisplay = ShowFPSframes;
        ShowFPSframes = 0;
        ShowFPStimer = 0.0f;
        // Despite its name, this string holds the milliseconds on the particle manager's watch.
        // The frame count goes to ShowFPSframesDisplay and is not part of the line drawn below.
        ShowFPSframesstring = Managed::NewString(std::to_string(ParticleManager::Watch.get_ElapsedMilliseconds()));
        strParticlesActive = Managed::NewString(std::to_string(ParticleManager::TotalParticlesActive));
    }
    if (MKMain::Font36 == nullptr)
    {
        return;
    }
    MKMain::SpriteBatch->Drawstring(MKMain::Font36,
                                    Joined({strFPS, ShowFPSframesstring, strParticlesMsg, strParticlesActive}),
                                    MKIngame::vec64, cWhite);
}

// Builds an outline by drawing the text once for each offset, so the caller has to draw the real
// text afterwards, on top. The number of draws grows with the square of the offset, and tempVec is
// a scratch member that is overwritten each time.
void MKHUD::DrawOutline(SpriteFont* font, Managed::String* str, Vector2 position, Color color, float offset)
{
    ForEachOutlineCopy(position, offset,
                       [&](Vector2 at)
                       {
                           tempVec = at;
                           MKMain::SpriteBatch->Drawstring(font, str, tempVec, color);
                       });
}

void MKHUD::DrawOutline(Message* msg)
{
    ForEachOutlineCopy(msg->Position, msg->OutlineOffset,
                       [&](Vector2 at)
                       {
                           tempVec = at;
                           // Rich text is requested for one draw only, so it is set again before
                           // each copy.
                           MKMain::SpriteBatch->SetRichText(msg->RichText, DrawPersistence::Once);
                           MKMain::SpriteBatch->Drawstring(msg->Font, msg->Text, tempVec, msg->OutlineColor);
                       });
}

// Draws the outline as one ready-made texture, for messages whose copies would take too many text
// slots. A false result means that nothing was drawn; Draw then still draws the text, without an
// outline.
bool MKHUD::DrawCachedOutline(Message* msg)
{
    OutlineTexture* cached = OutlineTexture::For(OutlineTextures, msg);
    // The costly Render runs only when the stored texture no longer matches the message.
    if (!cached->Matches(msg) && !cached->Render(msg))
    {
        return false;
    }
    cached->LastDrawnFrame = VorlaEngine::Time::get_frameCount();
    // A full-screen quad, so the outline has to sit in the texture at the message's own place on
    // the screen.
    MKMain::SpriteBatch->DrawFullScreenQuad(cached->Texture, cWhite, 0.0f);
    return true;
}

// Chooses the contrast by distance: black when the message colour, scaled to 0 to 255, lies nearer
// vecOne than vecZero, and white otherwise, also on a tie.
Color MKHUD::DetermineOutlineColor(Message* msg)
{
    const VorlaEngine::Vector3 c(msg->Color.r * 255.0f, msg->Color.g * 255.0f, msg->Color.b * 255.0f);
    auto distance = [&](const VorlaEngine::Vector3& to)
    {
        const float dx = c.x - to.x;
        const float dy = c.y - to.y;
        const float dz = c.z - to.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    return distance(vecOne) < distance(vecZero) ? cBlack : cWhite;
}

float MKHUD::DetermineOutlineSize(Message* msg)
{
    Managed::List<SpriteFont*>* fonts = MKMain::FontList;
    if (fonts == nullptr)
    {
        return 2.0f;
    }
    for (int32_t i = 0; i < fonts->Count(); ++i)
    {
        if ((*fonts)[i] == msg->Font)
        {
            // Fonts in the first half of the list get a thin outline, the others a thick one. With
            // 7 fonts the half is 3, so indices 0 to 2 give 1 and the rest give 2. A font not in
            // the list also gets 2.
            return i < fonts->Count() / 2 ? 1.0f : 2.0f;
        }
    }
    return 2.0f;
}

// Draws the HUD in layers, each batch closed before the next is opened: scores and notices, then
// the box, messages and buttons, then the grain, and over it the debug overlays, the storage
// captions and the achievement. It also changes state: it places the buttons, runs down message
// timers and clears one-shot flags, so it has to run once per frame.
void MKHUD::Draw()
{
    SpriteBatch* batch = MKMain::SpriteBatch;
    if (batch == nullptr)
    {
        return;
    }
    const GameState state = MKMain::get_GameState();
    MessageBox* box = CurrentMessageBox;
    const bool boxShown = Shown(box);

    MKMain::BeginSpritebatch(SpriteSortMode::Immediate);
    if (boxShown)
    {
        // Placing comes before the drawing of buttons further down, so a box opened in this
        // frame's Update already has its buttons on its first drawn frame.
        LayOutBoxButtons(box);
    }
    else
    {
        HideBoxButtons({TutorialButton, ControlsButton, CancelButton, QuitSaveButton, QuitButton, RestartButton,
                        DeleteButton, OkayButton, CloseButton});
    }
    if (showControls)
    {
        // Has to follow the layout step, which shows these hidden buttons again on each frame
        // while the box stays open behind the controls page.
        HideBoxButtons({RestartButton, QuitButton, ControlsButton, CloseButton});
    }

    Level* level = MKIngame::LevelCurrent;
    DrawSinglePlayerScore(level);
    DrawMultiplayerScore(level);
    DrawSpecialScore(level);
    if (level != nullptr && InPlay() && !MessageBoxOpen && PlusOneList != nullptr && MKMain::Font48b != nullptr)
    {
        for (int32_t i = 0; i < PlusOneList->Count(); ++i)
        {
            PlusOneNotice* notice = (*PlusOneList)[i];
            // The notice fades out, its colours kept: scaling them too would darken it towards black.
            const float b = std::clamp(notice->alpha / 255.0f, 0.0f, 1.0f);
            DrawOutline(MKMain::Font48b, strPlusOne, notice->Position, Color(cBlack.r, cBlack.g, cBlack.b, b), 2.0f);
            batch->Drawstring(MKMain::Font48b, strPlusOne, notice->Position, Color(cWhite.r, cWhite.g, cWhite.b, b));
        }
    }

    // The immediate batch ends here; the rest up to the grain goes into a second one, which is
    // deferred during a transition.
    batch->End();
    if (MKMain::bTransitioning)
    {
        MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
    }
    else
    {
        MKMain::BeginSpritebatch();
    }

    if (boxShown && !showControls)
    {
        // Instructions darken the whole screen behind the panel. This comes first, so the panel
        // itself stays bright.
        if (box->Prompt == MessageBoxPrompt::Instructions && MKLevelEditor::texWhite != nullptr)
        {
            batch->Draw(MKLevelEditor::texWhite, MKMain::SCREENAREA, cObscure);
        }
        const Rect R = box->DrawRectFront;
        if (texMboxBackShadow != nullptr)
        {
            batch->Draw(texMboxBackShadow, box->get_DrawRectBack(), cTranslucent);
        }
        if (texMboxBackground != nullptr)
        {
            batch->Draw(texMboxBackground, R, cWhite);
        }
        if (rectBorderPlacement != nullptr && rectBorderPlacement->Length() >= 8)
        {
            const float l = R.xMin();
            const float t = R.yMin();
            const float r = R.xMax();
            const float b = R.yMax();
            const float W = R.width();
            const float H = R.height();
            // Eight pieces, clockwise from the top left corner. Each is 24 thick, with 16 outside
            // the panel and 8 over it: for a left edge at 100, the corner covers 84 to 108. The
            // order has to match the source rectangles in rectBorder, as both are read with the
            // same index.
            const Rect placements[8] = {
                Rect(l - 16, t - 16, 24, 24), Rect(l, t - 16, W - 8, 24), Rect(r - 8, t - 16, 24, 24),
                Rect(r - 8, t, 24, H),        Rect(r - 8, b - 8, 24, 24), Rect(l, b - 8, W - 8, 24),
                Rect(l - 16, b - 8, 24, 24),  Rect(l - 16, t, 24, H),
            };
            for (int32_t i = 0; i < 8; ++i)
            {
                (*rectBorderPlacement)[i] = placements[i];
                if (texMboxBackgroundBorder != nullptr && rectBorder != nullptr && i < rectBorder->Length())
                {
                    batch->Draw(texMboxBackgroundBorder, placements[i], (*rectBorder)[i], cWhite);
                }
            }
        }
        const int32_t pages = PageCount(box);
        // Draws a page only for an index within the array, and a null page is skipped too.
        if (pages > 0 && box->TexCurrentImage >= 0 && box->TexCurrentImage < pages)
        {
            if (VorlaEngine::Texture2D* page = (*box->TexInstructionsHeader)[box->TexCurrentImage])
            {
                batch->Draw(page, R.position(), cWhite);
            }
        }
        ForEachBody(box,
                    [](Message* msg)
                    {
                        if (msg != nullptr)
                        {
                            msg->Visible = true;
                        }
                    });
        if (box->Input != nullptr)
        {
            for (int32_t i = 0; i < box->Input->Length(); ++i)
            {
                if (Message* caption = (*box->Input)[i])
                {
                    caption->Visible = true;
                }
            }
        }
    }

    // During play, messages and buttons vanish as soon as a transition or the end of the level
    // begins. Outside play they stay up through transitions.
    if (!InPlay() || (!MKMain::bTransitioning && !MKIngame::EndLevelCheck))
    {
        const bool outlines = MKMain::DrawOutlines;
        // Texts over a level, played or being edited, get a black shadow; on other screens they
        // use ColorDropShadow.
        const bool playShadow = InPlay() || (state == GameState::LevelEditor &&
                                             MKLevelEditor::get_LevelEditorStatus() == LevelEditorStatus::Editing);
        const Color shadow = playShadow ? cBlack : ColorDropShadow;
        // The free messages give way to a shown box, a menu change or the controls page. Their
        // timers further down still run.
        if (!boxShown && !MKMain::MenuTransitioning && !showControls && MessageList != nullptr)
        {
            // The text pool wraps when it runs out, and a wrapped slot moves a text already placed
            // this frame; outline copies are dropped before any message's own text would be. A
            // deferred batch takes its slots only at its end, so the budget is counted here.
            int32_t slotsLeft = TextSlotsLeft();
            const bool shadows = MessageDropShadowsEnabled && !outlines;
            // Slots that the messages' own texts will need: two where a shadow is drawn, one
            // otherwise. They are set aside before any outline may take slots.
            int32_t textsToCome = 0;
            for (int32_t i = 0; i < MessageList->Count(); ++i)
            {
                const Message* msg = (*MessageList)[i];
                if (msg->Visible && !msg->ResetVisibility && msg->Font != nullptr)
                {
                    textsToCome += shadows && !msg->OutlineEnabled ? 2 : 1;
                }
            }
            auto outlineFits = [&](const Message* msg)
            {
                const int32_t n = std::isfinite(msg->OutlineOffset) ? std::max(0, int32_t(msg->OutlineOffset)) : 0;
                const int32_t copies = (2 * n + 1) * (2 * n + 1) - 1;
                // Outlines may use only what is left after that reserve. With 100 slots and 10
                // plain texts there are 90 to spare: three outlines of offset 2 take 72, and a
                // fourth needing 24 does not fit the remaining 18.
                if (copies > slotsLeft - textsToCome)
                {
                    return false;
                }
                slotsLeft -= copies;
                return true;
            };
            for (int32_t i = 0; i < MessageList->Count(); ++i)
            {
                Message* msg = (*MessageList)[i];
                // A one-shot request: the message is hidden and skipped once, and the flag is
                // cleared so it can be shown again later.
                if (msg->ResetVisibility)
                {
                    msg->ResetVisibility = false;
                    msg->Visible = false;
                    continue;
                }
                if (!msg->Visible || msg->Font == nullptr)
                {
                    continue;
                }
                // Done at the first drawing with a font, and then not again while the flag stays
                // set.
                if (!msg->ButtonsAdded)
                {
                    msg->AddButtons();
                    msg->ButtonsAdded = true;
                }
                // The blur goes under the text, and only while the pointer is over the one message
                // rtMsgBlur is kept for.
                if (msg->isClickable && msg == msgOldBlur && rtMsgBlur != nullptr &&
                    msg->get_ClickZone().Contains(Vector2(float(MKMain::MousePoint.x), float(MKMain::MousePoint.y))))
                {
                    batch->DrawFullScreenQuad(rtMsgBlur, cWhite, 0.0f);
                }
                if (MessageDropShadowsEnabled && !msg->OutlineEnabled && !outlines)
                {
                    batch->SetRichText(msg->RichText, DrawPersistence::Once);
                    batch->Drawstring(msg->Font, msg->Text, Plus(msg->Position, vec2), shadow);
                }
                if (MessageDropShadowsEnabled && !msg->OutlineEnabled && !outlines)
                {
                    // The shadow has used its reserved slot. Both counts fall together, so the
                    // room left for outlines does not change.
                    --textsToCome;
                    --slotsLeft;
                }
                // An offset of 0 means no outline has been chosen yet. Once set, the colour and
                // size are kept, so a later change of the message colour does not update them
                // until the offset is 0 again.
                if (!msg->OutlineEnabled && MessageDropShadowsEnabled && outlines && msg->OutlineOffset == 0.0f)
                {
                    msg->OutlineColor = DetermineOutlineColor(msg);
                    msg->OutlineOffset = DetermineOutlineSize(msg);
                }
                if (msg->OutlineEnabled || (MessageDropShadowsEnabled && outlines))
                {
                    // Copies are used where they fit, and otherwise the cached texture. Either way
                    // the outline comes before the text, or it would cover it.
                    if (outlineFits(msg))
                    {
                        DrawOutline(msg);
                    }
                    else
                    {
                        DrawCachedOutline(msg);
                    }
                }
                DrawMessageText(msg);
                --textsToCome;
                --slotsLeft;
                DrawButtonIcons(msg);
            }
        }

        if (boxShown && !showControls)
        {
            // The box's texts are drawn here apart from the list above, with a black shadow and
            // without outlines.
            ForEachBody(box,
                        [&](Message* msg)
                        {
                            if (msg == nullptr || msg->Font == nullptr)
                            {
                                return;
                            }
                            if (MessageDropShadowsEnabled)
                            {
                                batch->SetRichText(msg->RichText, DrawPersistence::Once);
                                batch->Drawstring(msg->Font, msg->Text, Plus(msg->Position, vec2), cBlack);
                            }
                            DrawMessageText(msg);
                            DrawButtonIcons(msg);
                        });
        }

        if (showControls)
        {
            if (MKLevelEditor::texWhite != nullptr)
            {
                batch->Draw(MKLevelEditor::texWhite, MKMain::SCREENAREA, cObscure);
            }
            if (texControls != nullptr)
            {
                // The origin pins the texture's point (384, 384) to the middle of the screen.
                batch->Draw(texControls, MKMain::SCREENAREA.center(), static_cast<SpriteBatch2*>(nullptr), cWhite, 0.0f,
                            Vector2(384.0f, 384.0f), 1.0f, SpriteEffects::None, 0.0f);
            }
            ControlsPage::Draw();
        }
        if (boxShown)
        {
            // Drawn after the panel, its texts and the controls page, so the buttons lie on top.
            for (CommandButton* button : std::initializer_list<CommandButton*>{
                     CloseButton, OkayButton, CancelButton, DeleteButton, RestartButton, QuitButton, ControlsButton,
                     NextButton, PrevButton, QuitSaveButton, TutorialButton})
            {
                if (button != nullptr)
                {
                    button->Draw();
                }
            }
        }
    }

    if (MessageList != nullptr)
    {
        const float gameDt = VorlaEngine::Time::get_deltaTime() * MKMain::GT;
        for (int32_t i = 0; i < MessageList->Count(); ++i)
        {
            Message* msg = (*MessageList)[i];
            if (msg->Visible && msg->TimerActive)
            {
                // Counted down after the messages were drawn, so one whose time runs out now was
                // still on screen this frame. The time also runs while a box keeps the list from
                // being drawn.
                msg->DisplayTime -= gameDt;
                if (msg->DisplayTime <= 0.0f)
                {
                    msg->Visible = false;
                }
            }
        }
    }

    if (state == GameState::Credits && CreditsText::CreditsList != nullptr && MKMain::Font24 != nullptr)
    {
        for (int32_t i = 0; i < CreditsText::CreditsList->Count(); ++i)
        {
            const CreditsText& row = (*CreditsText::CreditsList)[i];
            // PosMod shifts a row by whole steps of CreditsOffset: with a step of 40, row 3 and a
            // PosMod of 1 give 4 steps, 160 below the roll's start.
            const float k = float(i + row.PosMod);
            const Vector2 at(CreditsPos.x + row.Position.x + CreditsOffset.x * k,
                             CreditsPos.y + row.Position.y + CreditsOffset.y * k);
            batch->Drawstring(MKMain::Font24, row.Text, at, cWhite);
        }
    }

    if (MessageShown(ResetLevelMessage()) && MKLevelEditor::texWhite != nullptr)
    {
        // rectReset holds the width that UpdateResetBar last set, so the bar is as long as the
        // restart has progressed.
        batch->Draw(MKLevelEditor::texWhite, rectReset, cMaroon);
    }

    if (ShowFPS)
    {
        DrawTimingOverlay();
    }

    if (strDebugText != nullptr && strEmpty != nullptr && MKMain::Font18 != nullptr &&
        Managed::StringView(strDebugText) != Managed::StringView(strEmpty))
    {
        batch->SetRichText(false, DrawPersistence::Once);
        batch->Drawstring(MKMain::Font18, strDebugText, Vector2(0.0f, 0.0f), cWhite);
        // The debug text lasts one frame; code that wants it to stay has to set it again each
        // time.
        strDebugText = strEmpty;
    }

    // The batch is closed before the grain is drawn, so the grain lies over the whole HUD up to
    // this point but not over the parts drawn below.
    batch->End();
    MKMain::DrawGrainOverlay();
    // The debug overlays draw over the grain in a batch of their own.
    const bool overlays = (ShowTitleSafeArea || ShowBoundingBoxes) && MKMain::texTitleSafeArea != nullptr;
    if (overlays)
    {
        MKMain::BeginSpritebatch();
    }
    if (ShowTitleSafeArea && MKMain::texTitleSafeArea != nullptr)
    {
        batch->Draw(MKMain::texTitleSafeArea, MKMain::TITLESAFEAREA, cTranslucent);
    }
    if (ShowBoundingBoxes && MKMain::texTitleSafeArea != nullptr && level != nullptr &&
        level->ListAllObjects != nullptr)
    {
        for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
        {
            if (const LevelObject* object = (*level->ListAllObjects)[i])
            {
                batch->Draw(MKMain::texTitleSafeArea, object->BoundingRect, cPink);
            }
        }
        batch->Draw(MKMain::texTitleSafeArea, MKIngame::MouseMovementTargetCollider, cBlack);
    }
    if (overlays)
    {
        batch->End();
    }

    const float dt = VorlaEngine::Time::get_deltaTime();
    if (!MKMain::isWebPlayer)
    {
        // Holds the timer at half a second while the work runs and lets it run out afterwards. A
        // save that is over within one frame therefore still shows its caption for about 0.5 s, in
        // real time.
        auto tick = [&](float& t, bool running)
        {
            if (running)
            {
                t = 0.5f;
            }
            else if (t > 0.0f)
            {
                t = std::max(0.0f, t - dt);
            }
        };
        tick(StorageHandler::SaveMsgTimer, StorageHandler::get_SaveInProcess());
        tick(StorageHandler::LoadMsgTimer, StorageHandler::LoadInProcess);
        Message* indicator = nullptr;
        // Saving takes precedence when both timers run. The loading caption is held back during a
        // restart, where the bar already shows the wait.
        if (StorageHandler::SaveMsgTimer > 0.0f)
        {
            indicator = msgSaving;
        }
        else if (StorageHandler::LoadMsgTimer > 0.0f && !MessageShown(ResetLevelMessage()))
        {
            indicator = msgLoading;
        }
        if (indicator != nullptr && indicator->Font != nullptr)
        {
            MKMain::BeginSpritebatch();
            // A dark rim two pixels wide keeps the red caption readable over light and dark screens.
            DrawOutline(indicator->Font, indicator->Text, indicator->Position, cBlack, 2.0f);
            batch->Drawstring(indicator->Font, indicator->Text, indicator->Position, indicator->Color);
            batch->End();
        }
    }
    else if (MKMain::Font18 != nullptr)
    {
        Managed::String* caption = Managed::NewString(HudTexts::kWebPlayerCaption);
        MKMain::BeginSpritebatch();
        DrawOutline(MKMain::Font18, caption, Vector2(32.0f, 32.0f), cBlack, 1.0f);
        batch->Drawstring(MKMain::Font18, caption, Vector2(32.0f, 32.0f), cWhite);
        batch->End();
    }

    if (AchievementQueue != nullptr && AchievementQueue->Count() > 0 && (*AchievementQueue)[0] != nullptr)
    {
        MKMain::BeginSpritebatch(SpriteSortMode::Deferred);
        // The image grows and shrinks around vecAchievementOrigin with the scale from
        // UpdateAchievementQueue. Coming last, it lies over everything else the HUD draws.
        batch->Draw((*AchievementQueue)[0], vecDisplayPos, static_cast<SpriteBatch2*>(nullptr), cWhite, 0.0f,
                    vecAchievementOrigin, AchieveScale, SpriteEffects::None, 0.0f);
        batch->End();
    }

    // The glow runs only when a caller renders through it; the HUD's blur is done for this frame.
    if (SelectionGlow::Instance != nullptr)
    {
        SelectionGlow::Instance->set_enabled(false);
    }
}
} // namespace Game
