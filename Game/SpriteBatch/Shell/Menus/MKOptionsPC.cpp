/*
 * Runs the two pages of one settings screen: a list of option rows with drop-downs and scroll bars
 * beside them, and a list of key bindings. The constructor lays out the rows first and then hangs
 * the controls on the row positions, so the layout calls there depend on their order. Each frame
 * the active flag of a page's menu decides whether it is updated and drawn. Most changes go
 * straight into the shared option and player records, while the display choices wait until the
 * screen is left. The key buttons are static and belong to the screen constructed last.
 */
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/DropDownBox.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/ScrollBar.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Input/KeyCodes.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"

#include <algorithm>
#include <string>

namespace Game
{
Managed::ArrayOf<MenuButton*>* MKOptionsPC::cmdKeys = nullptr;
PlayerStoredInfo* MKOptionsPC::oldPlayerInfo = nullptr;
bool MKOptionsPC::MusicVolumeUpdated = false;

namespace
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
namespace T = MenuTexts;

// Compared both with the input system's key-down test and with the polled key code, so it has to
// stay an engine key code.
constexpr int32_t kEscape = 27;

// Entries go in array order, and that position is the index the option records store. Reordering a
// caption array therefore changes what existing saves mean.
template <size_t N>
DropDownBox* Box(const char* const (&choices)[N])
{
    DropDownBox* box = DropDownBox::New(MKMain::Font18);
    for (const char* choice : choices)
    {
        box->AddEntry(Managed::NewString(choice));
    }
    return box;
}

// N comes from the caption array, so a row added there reaches the menu without a count to change
// here. The constructor still addresses rows by fixed number, so inserting one in the middle moves
// controls onto the wrong captions.
template <size_t N>
MenuSystem* CaptionMenu(const char* const (&captions)[N])
{
    MenuSystem* menu = MenuSystem::New(int32_t(N));
    menu->set_SpriteFont(MKMain::Font24);
    for (const char* caption : captions)
    {
        menu->MenuEntryList->Add(MenuEntry(Managed::NewString(caption)));
    }
    menu->OffsetX = MKMain::TITLESAFEAREA.x() + 32.0f;
    return menu;
}

// Gives a useful value only after the menu has been laid out, and the row must exist, since the
// index isn't checked here.
float RowY(MenuSystem* menu, int32_t row)
{
    return (*menu->MenuEntryList)[row].Position.y;
}

// The measured height of a row's caption in its menu's font.
float RowHeight(MenuSystem* menu, int32_t row)
{
    return WidgetDrawing::Measure(menu->get_SpriteFont(), (*menu->MenuEntryList)[row].Text).y;
}

// A stored index outside its box's choices keeps the box's first choice.
void SelectStored(DropDownBox* box, int32_t index, const char* what)
{
    // Valid indices run from 0 to Count() - 1: with three choices 2 is selected, while 3 or -1 is
    // logged and leaves the box untouched.
    if (index < 0 || index >= box->Count())
    {
        VorlaEngine::Debug::Log(Managed::NewString(std::string("MKOptionsPC: the stored ") + what + " " +
                                                   std::to_string(index) + " is not a choice; the first is kept"));
        return;
    }
    box->set_CurrentSelection(index);
}

// A binding whose stored code names no engine key goes back to its default, so every caption and
// key test reads a real key.
void RepairStoredKeys(PlayerOptionsInfo* stored)
{
    // Made only when the first bad binding turns up, so a sound record costs no extra object.
    PlayerOptionsInfo* defaults = nullptr;
    for (int32_t j = 0; j < MKOptionsPC::kRemapRows; ++j)
    {
        const int32_t code = int32_t(stored->GetKey(j));
        // The range test comes first, so KeyToString is asked only about codes inside the engine's
        // range. Code 0 stands for no key and counts as bad.
        if (code > 0 && code < kKeyCodeCount && !KeyToString(code).empty())
        {
            continue;
        }
        if (defaults == nullptr)
        {
            defaults = PlayerOptionsInfo::New();
        }
        VorlaEngine::Debug::Log(Managed::NewString("MKOptionsPC: the stored key " + std::to_string(code) +
                                                   " of binding " + std::to_string(j) +
                                                   " is no key; the default is kept"));
        // Changes the live record in place. Nothing is saved here; the repaired key reaches
        // storage with the next options save.
        stored->SetKey(j, defaults->GetKey(j));
    }
}

Managed::String* KeyName(VorlaEngine::KeyCode key)
{
    return Managed::NewString(KeyToString(int32_t(key)).c_str());
}

Message* BackCaption()
{
    Message* back = Message::New(Managed::NewString(T::kBack), MKMain::Font24, MKHUD::cDarkGray, 0.0f,
                                 HorizontalPosition::Left, VerticalPosition::Bottom);
    back->MakeClickable(MKHUD::cPink);
    return back;
}
} // namespace

void MKOptionsPC::InitializeClass()
{
    // Each static is made only while it is null, so the constructor can call this for every screen
    // without replacing an existing record.
    if (cmdKeys == nullptr)
    {
        cmdKeys = reinterpret_cast<Managed::ArrayOf<MenuButton*>*>(
            Managed::NewArray(Managed::ClassOf<MenuButton>(), kRemapRows));
    }
    if (oldPlayerInfo == nullptr)
    {
        oldPlayerInfo = PlayerStoredInfo::New();
    }
}

// Everything below relies on MKMain's fonts and title-safe area and on MKHUD's colours being set
// already, because they are read once here and the positions are not worked out again in this
// class.
void MKOptionsPC::Construct(MKOptionsPC* self)
{
    InitializeClass();
    const Rect& R = MKMain::TITLESAFEAREA;
    self->dropAspectRatio = Box(T::kAspectRatios);
    // Three slots, indexed by the aspect ratio's selection; each is filled further down, once the
    // option rows have positions.
    self->dropResolution =
        reinterpret_cast<Managed::ArrayOf<DropDownBox*>*>(Managed::NewArray(Managed::ClassOf<DropDownBox>(), 3));
    self->dropWindowed = Box(T::kWindowed);
    self->dropCustomCritters = Box(T::kCustomCritters);
    self->dropProfanity = Box(T::kProfanity);
    self->dropFlick = Box(T::kFlick);
    self->mboxDisplayChanged =
        MessageBox::New(Managed::NewString(T::kDisplayChanged), MKMain::Font18, MessageBoxPrompt::Okay, 600, 200);
    self->msgDisplayChanged = Message::New(Managed::NewString(T::kDisplayChanged), MKMain::Font18, MKHUD::cRed, 0.0f,
                                           HorizontalPosition::Center, VerticalPosition::Bottom);
    self->cmdRemap = MenuButton::New(MKMain::Font18, Managed::NewString(T::kRemapButton), MKHUD::cWhite);
    // Row 0 is a real binding, so zero can't mean that no key is awaited.
    self->readingKeys = -1;

    MenuSystem* options = CaptionMenu(T::kOptionRows);
    self->menuOptions = options;
    options->TextSpacing = -2.0f;
    // The positions are updated before and after the fit, and all of it happens before the first
    // RowY call on this menu. Controls placed earlier would miss the final rows.
    options->UpdateEntryPositions();
    options->FitToVerticalArea(R.y() + 128.0f, R.yMax() - 48.0f, false);
    options->UpdateEntryPositions();
    options->StaticList = true;

    MenuSystem* remap = CaptionMenu(T::kRemapRows);
    self->decoyMenu = remap;
    // Update and Draw pick pages by this flag, so the screen starts on the options page alone.
    remap->set_Active(false);
    // The row height is measured from one reference text, so it doesn't depend on the letters in a
    // particular caption.
    remap->TextHeight = WidgetDrawing::Measure(MKMain::Font24, Managed::NewString(T::kReferenceText)).y;
    remap->TextSpacing = 24.0f;
    remap->FitToVerticalArea(R.y() + 64.0f, R.yMax(), false);
    remap->UpdateEntryPositions();
    remap->StaticList = true;

    // The back captions are made after the rows, as the screen lists them, with the same look.
    self->msgBack = BackCaption();
    self->msgBack2 = BackCaption();
    MKHUD::AddMessage(self->msgBack);
    // Lifts the notice 48 units off the bottom, the same margin the option rows were fitted to.
    self->msgDisplayChanged->Position.y -= 48.0f;
    self->msgDisplayChanged->AddOutline(1.0f, MKHUD::cBlack);
    MKHUD::AddMessage(self->msgDisplayChanged);

    DropDownBox* aspect = self->dropAspectRatio;
    aspect->SetWidthToLongestEntry(48);
    aspect->Position = Vector2(0.0f, RowY(options, 0));
    for (int32_t i = 0; i < 3; ++i)
    {
        DropDownBox* resolution = Box(T::kResolutions[i]);
        resolution->SetWidthToLongestEntry(48);
        resolution->Position = Vector2(0.0f, RowY(options, 1));
        (*self->dropResolution)[i] = resolution;
    }
    self->dropWindowed->SetWidthToLongestEntry(64);
    self->dropWindowed->Position = Vector2(0.0f, RowY(options, 2));
    self->dropCustomCritters->Position = Vector2(0.0f, RowY(options, 3));
    self->dropCustomCritters->SetWidthToLongestEntry(48);

    // The first resolution box, measured with its longest entry, sets the width for the column,
    // replacing the widths the other boxes measured for themselves. With a right edge of 1248 and
    // a width of 200, the boxes start at 1248 - 200 - 32 = 1016.
    const int32_t column = (*self->dropResolution)[0]->Width;
    aspect->Width = column;
    aspect->Position.x = R.xMax() - float(column) - 32.0f;
    DropDownBox* const columnBoxes[] = {(*self->dropResolution)[0], (*self->dropResolution)[1],
                                        (*self->dropResolution)[2], self->dropWindowed, self->dropCustomCritters};
    for (DropDownBox* box : columnBoxes)
    {
        box->Width = column;
        box->Position.x = aspect->Position.x;
    }

    DropDownBox* profanity = self->dropProfanity;
    profanity->SetWidthToLongestEntry(48);
    profanity->Position = Vector2(R.xMax() - float(profanity->Width) - 32.0f,
                                  RowY(options, 8) + RowHeight(options, 7) * 0.5f - float(profanity->Height) * 0.5f);
    DropDownBox* flick = self->dropFlick;
    flick->Width = aspect->Width;
    flick->Position =
        Vector2(aspect->Position.x, RowY(options, 9) + RowHeight(options, 8) * 0.5f - float(profanity->Height) * 0.5f);

    // Centred on its row like the boxes and bars above it, as tall as it is.
    self->cmdRemap->Position = Vector2(
        flick->Position.x + float(flick->Width) - float(self->cmdRemap->Width),
        float(int32_t(RowY(options, 10) + RowHeight(options, 10) * 0.5f - float(self->cmdRemap->Height) * 0.5f)));

    // Each new screen gets its own array, so the buttons of a screen built earlier are dropped
    // from the static rather than overwritten in place.
    cmdKeys =
        reinterpret_cast<Managed::ArrayOf<MenuButton*>*>(Managed::NewArray(Managed::ClassOf<MenuButton>(), kRemapRows));
    PlayerOptionsInfo* stored = MKMain::PlayerOptions;
    if (stored != nullptr)
    {
        // Has to run before the buttons are captioned below, or a bad code would leave a button
        // without a name.
        RepairStoredKeys(stored);
    }
    for (int32_t j = 0; j < kRemapRows; ++j)
    {
        MenuButton* key = MenuButton::New(MKMain::Font18, Managed::NewString(""), MKHUD::cWhite);
        key->Position = Vector2(R.xMax() - float(key->Width) - 64.0f,
                                RowY(remap, j) + RowHeight(remap, j) * 0.5f - float(key->Height) * 0.5f);
        key->set_Visible(true);
        // A clicked button stays down while its key is awaited; UpdateRemapping releases it with
        // Unstick once a key has been taken or the wait cancelled.
        key->IsSticky = true;
        key->UnstickManually = true;
        // Without an options record the code is 0, and the page is still built with its full set
        // of buttons.
        const int32_t code = stored != nullptr ? int32_t(stored->GetKey(j)) : 0;
        key->set_Text(Managed::NewString(KeyToString(code).c_str()));
        (*cmdKeys)[j] = key;
    }

    self->msgBack2->Position.y += 64.0f;

    if (stored != nullptr)
    {
        // Resolution holds two list indices, not pixels: x is the aspect ratio and y the entry in
        // that ratio's own box. The ratio is read back from the box, so a rejected x still leads
        // to an existing slot. A stored (1, 2) selects ratio 1 and then entry 2 of the second
        // resolution box.
        SelectStored(aspect, stored->Resolution.x, "aspect ratio");
        const int32_t ratio = aspect->get_CurrentSelection();
        SelectStored((*self->dropResolution)[ratio], stored->Resolution.y, "resolution");
        // The first choice means on for both of these boxes, so true maps to 0 and false to 1.
        // UpdateOptions and LeaveOptions apply the same mapping in reverse.
        self->dropCustomCritters->set_CurrentSelection(stored->get_CustomCritters() ? 0 : 1);
        self->dropWindowed->set_CurrentSelection(stored->FullScreen ? 0 : 1);
    }

    // The bars sit 4 units inside the column's box outline on each side: a box from 1000 to 1200
    // gives a bar from 1004 to 1196.
    const float width = float(aspect->Width) - 8.0f;
    const float height = float(aspect->Height) - 8.0f;
    const float x = float(int32_t(aspect->Position.x) + 4);
    const auto bar = [&](int32_t row, int32_t max)
    {
        // Centres the bar on its row and cuts the result to a whole number. A row at 300 that is
        // 30 tall, with a bar 32 tall, gives 300 + 15 - 16 = 299.
        const float y = float(int32_t(RowY(options, row) + RowHeight(options, row) * 0.5f - height * 0.5f));
        return ScrollBar::New(ScrollBarType::Horizontal, 0, max, 1, Rect(x, y, width, height));
    };
    // The upper limits are part of the stored meaning: UpdateOptions writes the bar's value
    // unscaled, so sensitivity goes up to 8 and the volumes up to 10.
    self->barMouse = bar(4, 8);
    self->barSFX = bar(5, 10);
    self->barMusic = bar(6, 10);
    self->barVoice = bar(7, 10);
}

DropDownBox* MKOptionsPC::VisibleResolutionBox() const
{
    // The clamp keeps the index inside the array even when nothing is selected: -1 becomes 0, and
    // anything past the end becomes the last box.
    const int32_t ratio = std::clamp(dropAspectRatio->get_CurrentSelection(), 0, dropResolution->Length() - 1);
    return (*dropResolution)[ratio];
}

void MKOptionsPC::Update()
{
    // Polling is switched off first and back on only for the key page, so it can't stay on after
    // that page closes. The two tests are independent, which lets both pages run in one frame if
    // both menus are active.
    GUIWrapper::SetKeyPolling(false);
    if (menuOptions->get_Active())
    {
        UpdateOptions();
    }
    if (decoyMenu->get_Active())
    {
        GUIWrapper::SetKeyPolling(true);
        UpdateRemapping();
    }
}

void MKOptionsPC::UpdateOptions()
{
    msgBack->Visible = true;
    msgBack2->Visible = false;
    cmdRemap->set_Visible(true);
    if (menuOptions->get_Transitioning())
    {
        menuOptions->Update();
    }

    // Taken before the aspect box is updated. If the ratio changes in this frame, the old ratio's
    // box is still the one updated and tested below, and the new one shows from the next frame.
    DropDownBox* resolution = VisibleResolutionBox();
    for (int32_t i = 0; i < dropResolution->Length(); ++i)
    {
        (*dropResolution)[i]->Visible = (*dropResolution)[i] == resolution;
    }

    // A box open at the start of the frame keeps the click that closes it from the controls below it,
    // and a box opened by an earlier update of this frame keeps its click as well.
    const bool boxWasOpen = DropDownBox::OpenBox != nullptr;
    if (!boxWasOpen)
    {
        cmdRemap->Update();
    }
    dropFlick->Update();
    dropProfanity->Update();
    // Tested again because the two boxes just updated may have opened a list. The bars then skip
    // this frame, so one click can't both open a list and drag a bar.
    if (!boxWasOpen && DropDownBox::OpenBox == nullptr)
    {
        barVoice->Update();
        barMusic->Update();
        barSFX->Update();
        barMouse->Update();
    }
    dropCustomCritters->Update();
    dropWindowed->Update();
    resolution->Update();
    dropAspectRatio->Update();

    const bool displayChanged =
        resolution->get_ValueChanged() || dropAspectRatio->get_ValueChanged() || dropWindowed->get_ValueChanged();
    // The flag latches: nothing in this class clears it, so only the first display change turns
    // the notice on.
    if (displayChanged && !DisplaySettingsChanged)
    {
        msgDisplayChanged->Visible = true;
        DisplaySettingsChanged = true;
    }

    PlayerOptionsInfo* options = MKMain::PlayerOptions;
    PlayerStoredInfo* info = MKMain::PlayerInfo;
    // Without a record the controls still move, but their values go nowhere.
    if (options != nullptr)
    {
        if (dropCustomCritters->get_ValueChanged())
        {
            options->set_CustomCritters(dropCustomCritters->get_CurrentSelection() == 0);
        }
        if (barMouse->ValueChanged)
        {
            options->MouseSensitivity = float(barMouse->get_CurrentValue());
        }
    }
    if (info != nullptr)
    {
        if (barSFX->ValueChanged)
        {
            info->VolumeSoundFX = barSFX->get_CurrentValue();
        }
        if (barMusic->ValueChanged)
        {
            info->VolumeMusic = barMusic->get_CurrentValue();
            // The flag tells whoever plays the music that the volume has changed; the other two
            // volumes are just stored.
            MusicVolumeUpdated = true;
        }
        if (barVoice->ValueChanged)
        {
            info->VolumeVoice = barVoice->get_CurrentValue();
        }
        if (dropProfanity->get_ValueChanged())
        {
            info->Profanity = dropProfanity->get_CurrentSelection();
        }
        if (dropFlick->get_ValueChanged())
        {
            info->Invert = dropFlick->get_CurrentSelection();
        }
    }

    // Escape closes an open list first; only on a screen without one does it leave.
    if (VorlaEngine::Input::GetKeyDownInt(kEscape) && DropDownBox::OpenBox != nullptr)
    {
        DropDownBox::CloseOpenBox();
        MenuSounds::Play(AudioManager::sndMenuClick);
    }
    else if (msgBack->WasClicked || VorlaEngine::Input::GetKeyDownInt(kEscape))
    {
        // Cleared before leaving, or the same click would count again the next time this page is
        // updated. The return keeps a remap click in the same frame from starting a second
        // transition.
        msgBack->WasClicked = false;
        LeaveOptions();
        return;
    }
    if (cmdRemap->WasClicked)
    {
        cmdRemap->WasClicked = false;
        MKMain::StartMenuTransition(menuOptions, decoyMenu);
    }
}

// The records are filled before the saves are requested, so the saves can include the display
// choices. If there is no main menu, the saves are still requested but no transition starts.
void MKOptionsPC::LeaveOptions()
{
    DropDownBox::CloseOpenBox();
    if (PlayerOptionsInfo* options = MKMain::PlayerOptions)
    {
        options->FullScreen = dropWindowed->get_CurrentSelection() == 0;
        options->Resolution =
            Point(dropAspectRatio->get_CurrentSelection(), VisibleResolutionBox()->get_CurrentSelection());
    }
    // The storage handler writes queued saves one after the other, so the progress save is asked for
    // at once instead of waiting here for the options save to end.
    StorageHandler::ScheduleSavePlayerOptions();
    StorageHandler::ScheduleSavePlayerProgress();
    MenuSounds::Play(AudioManager::sndMenuClick);
    Game::MKMainMenu* mainMenu = MKMain::MKMainMenu;
    if (mainMenu != nullptr && mainMenu->MainMenu != nullptr)
    {
        mainMenu->MainMenu->ResetPosition();
    }
    menuOptions->ResetPosition();
    InputManager::StoreInputStates();
    if (MKMain::Instance != nullptr && MKMain::PlayerOptions != nullptr)
    {
        // The critter art is switched once on leaving, not each time the box changes.
        MKMain::Instance->SetCustomCritterArt(MKMain::PlayerOptions->get_CustomCritters());
    }
    if (mainMenu != nullptr && mainMenu->MainMenu != nullptr)
    {
        MKMain::StartMenuTransition(menuOptions, mainMenu->MainMenu, GameState::MainMenu);
    }
}

void MKOptionsPC::UpdateRemapping()
{
    msgDisplayChanged->Visible = false;
    msgBack2->Visible = true;
    cmdRemap->set_Visible(false);
    PlayerOptionsInfo* options = MKMain::PlayerOptions;

    // Only a named keyboard key may be bound; anything else leaves the wait open.
    const int32_t pressed = int32_t(GUIWrapper::LastKeyPressed);
    const bool bindable =
        pressed > 0 && pressed < kKeyCodeCount && !IsAMouseKey(pressed) && !KeyToString(pressed).empty();
    if (readingKeys >= 0 && readingKeys < kRemapRows && bindable)
    {
        MenuButton* button = (*cmdKeys)[readingKeys];
        // Escape, or a missing record, cancels the wait: the binding is untouched and only the
        // caption goes back from the prompt to the old key.
        if (pressed == kEscape || options == nullptr)
        {
            button->set_Text(KeyName(oldKey));
        }
        else
        {
            const auto key = static_cast<VorlaEngine::KeyCode>(pressed);
            options->SetKey(readingKeys, key);
            button->set_Text(KeyName(key));
            // A key already used elsewhere is swapped, not shared. If row 0 has W and row 3 has S,
            // pressing S for row 0 gives row 0 S and row 3 W. Stopping at the first match is
            // enough while no key is bound twice.
            for (int32_t i = 0; i < kRemapRows; ++i)
            {
                if (i != readingKeys && options->GetKey(i) == key)
                {
                    options->SetKey(i, oldKey);
                    (*cmdKeys)[i]->set_Text(KeyName(oldKey));
                    break;
                }
            }
        }
        button->Unstick();
        readingKeys = -1;
        // Forgets the key so that it can't answer the next wait. The return matters too: the
        // Escape that cancels a wait would otherwise reach the test below and leave the page.
        GUIWrapper::LastKeyPressed = VorlaEngine::KeyCode::None;
        return;
    }

    if (decoyMenu->get_Transitioning())
    {
        decoyMenu->Update();
    }
    // While a binding waits, escape is the key it may get (cancelling the wait), not a way out.
    if (readingKeys >= 0)
    {
        return;
    }
    for (int32_t j = 0; j < kRemapRows; ++j)
    {
        MenuButton* button = (*cmdKeys)[j];
        button->Update();
        if (button->WasClicked)
        {
            // Remembered before the caption changes, because both the cancel and the swap above
            // need the previous key.
            oldKey = options != nullptr ? options->GetKey(j) : VorlaEngine::KeyCode::None;
            button->WasClicked = false;
            button->set_Text(Managed::NewString(T::kPressAKey));
            readingKeys = j;
            // Drops any key polled before the click, which would otherwise be bound on the next
            // frame without the player pressing anything.
            GUIWrapper::LastKeyPressed = VorlaEngine::KeyCode::None;
            return;
        }
    }

    if (msgBack->WasClicked || msgBack2->WasClicked || VorlaEngine::Input::GetKeyDownInt(kEscape))
    {
        // Both captions are cleared whichever one was clicked, so no leftover click makes the
        // options page leave as soon as it returns.
        msgBack->WasClicked = false;
        msgBack2->WasClicked = false;
        MenuSounds::Play(AudioManager::sndMenuClick);
        StorageHandler::ScheduleSavePlayerOptions();
        MKMain::StartMenuTransition(decoyMenu, menuOptions);
    }
}

void MKOptionsPC::Draw()
{
    if (menuOptions->get_Active())
    {
        DrawOptionMenu();
    }
    if (decoyMenu->get_Active())
    {
        DrawRemapping();
    }
}

void MKOptionsPC::DrawOptionMenu()
{
    // Returns before the batch is begun, so Begin and End stay paired.
    if (MKMain::SpriteBatch == nullptr)
    {
        return;
    }
    MKMain::BeginSpritebatch();
    menuOptions->Draw();
    if (!decoyMenu->TransitionOut)
    {
        WidgetDrawing::DrawTitle(MKHUD::texTitleOptions);
    }
    // The controls keep the fixed positions given by the constructor and wouldn't follow a moving
    // menu, so they are drawn only when no transition is running.
    if (!MKMain::MenuTransitioning)
    {
        barMouse->Draw();
        barSFX->Draw();
        barVoice->Draw();
        barMusic->Draw();
        dropAspectRatio->Draw();
        VisibleResolutionBox()->Draw();
        dropWindowed->Draw();
        dropProfanity->Draw();
        dropFlick->Draw();
        dropCustomCritters->Draw();
        cmdRemap->Draw();
        // Drawn again last so that its open list lies over the controls below it.
        if (DropDownBox::OpenBox != nullptr)
        {
            DropDownBox::OpenBox->Draw();
        }
    }
    MKMain::SpriteBatch->End();
}

void MKOptionsPC::DrawRemapping()
{
    if (MKMain::SpriteBatch == nullptr)
    {
        return;
    }
    MKMain::BeginSpritebatch();
    decoyMenu->Draw();
    if (!menuOptions->TransitionOut)
    {
        WidgetDrawing::DrawTitle(MKHUD::texTitleRemappingControls);
    }
    if (!MKMain::MenuTransitioning)
    {
        for (int32_t j = 0; j < kRemapRows; ++j)
        {
            (*cmdKeys)[j]->Draw();
        }
    }
    MKMain::SpriteBatch->End();
}

MKOptionsPC* MKOptionsPC::New()
{
    auto* screen = reinterpret_cast<MKOptionsPC*>(Managed::NewObject(Managed::ClassOf<MKOptionsPC>()));
    Construct(screen);
    return screen;
}

namespace
{
using O = MKOptionsPC;

// Registration happens during static initialisation. The quoted names are how managed code finds
// the members, so renaming a C++ field must not change its string. InitializeClass isn't
// registered here; the constructor calls it.
Managed::Class* const s_MKOptionsPC =
    Managed::ClassBuilder<O>(kGameImage, "Game", "MKOptionsPC")
        .Field<&O::menuOptions>("menuOptions")
        .Field<&O::decoyMenu>("decoyMenu")
        .Field<&O::dropAspectRatio>("dropAspectRatio")
        .Field<&O::dropResolution>("dropResolution")
        .Field<&O::dropWindowed>("dropWindowed")
        .Field<&O::dropCustomCritters>("dropCustomCritters")
        .Field<&O::dropProfanity>("dropProfanity")
        .Field<&O::dropFlick>("dropFlick")
        .Field<&O::DisplaySettingsChanged>("DisplaySettingsChanged", Managed::kFieldPrivate)
        .Field<&O::mboxDisplayChanged>("mboxDisplayChanged")
        .Field<&O::msgDisplayChanged>("msgDisplayChanged")
        .Field<&O::barMouse>("barMouse")
        .Field<&O::barSFX>("barSFX")
        .Field<&O::barMusic>("barMusic")
        .Field<&O::barVoice>("barVoice")
        .Field<&O::cmdRemap>("cmdRemap")
        .StaticField<Managed::ArrayOf<MenuButton*>*>("cmdKeys", &O::cmdKeys)
        .StaticField<PlayerStoredInfo*>("oldPlayerInfo", &O::oldPlayerInfo)
        .StaticField<bool>("MusicVolumeUpdated", &O::MusicVolumeUpdated)
        .Field<&O::msgBack>("msgBack")
        .Field<&O::msgBack2>("msgBack2")
        .Field<&O::readingKeys>("readingKeys")
        .Field<&O::oldKey>("oldKey")
        .Constructor<&O::Construct>()
        .Method<&O::Update>("Update")
        .Method<&O::Draw>("Draw")
        .Method<&O::IsAMouseKey>("IsAMouseKey")
        .Register();
} // namespace
} // namespace Game

namespace Game
{
namespace
{
// Back at their start values for the next game started in the process.
void ResetMKOptionsPCStatics()
{
    // Null makes InitializeClass build new objects for the next game instead of keeping ones from
    // the last.
    MKOptionsPC::cmdKeys = nullptr;
    MKOptionsPC::oldPlayerInfo = nullptr;
    MKOptionsPC::MusicVolumeUpdated = false;
}

const GameStaticsReset s_MKOptionsPCReset(&ResetMKOptionsPCStatics);
} // namespace
} // namespace Game
