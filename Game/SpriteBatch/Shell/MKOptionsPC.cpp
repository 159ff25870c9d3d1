/*
 * Builds the PC options screen: a menu of option rows, a second menu of key rows that starts
 * inactive, and the drop-downs, scroll bars and buttons laid beside them. Construct places both
 * menus first, then reads their row positions to place the widgets, and copies the stored player
 * options into the key buttons and some of the drop-downs. Rows and widgets are tied together by
 * fixed row numbers alone, so inserting or reordering a caption means changing the numbers in
 * Construct as well. The key buttons and oldPlayerInfo are static, shared by all instances of the
 * screen.
 */
#include "Game/SpriteBatch/Shell/MKOptionsPC.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/DropDownBox.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MenuButton.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Game/SpriteBatch/Shell/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Message.h"
#include "Game/SpriteBatch/Shell/ScrollBar.h"
#include "Game/SpriteBatch/Shell/WidgetDrawing.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Input/KeyCodes.h"
#include "ScriptAPI/Engine/Debug.h"

#include <string>

namespace Game
{
// Holds the key buttons of the screen built last, as Construct replaces the whole array.
Managed::ArrayOf<MenuButton*>* MKOptionsPC::cmdKeys = nullptr;
// Made once by InitializeClass and kept when further screens are built.
PlayerStoredInfo* MKOptionsPC::oldPlayerInfo = nullptr;
bool MKOptionsPC::MusicVolumeUpdated = false;

namespace
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
namespace T = MenuTexts;

// N is deduced from the array, so the box gets exactly its choices. A choice's index is its place
// in that array, and the player options store such indices, so reordering a list changes what a
// stored number selects.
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

// Passing N as the display limit lets the menu show all its rows without scrolling. The rows have
// no useful positions yet; the caller has to fit the menu to an area before RowY is read.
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

// Reads the position left by the menu's last UpdateEntryPositions, so the menu must be laid out
// first and the row must exist.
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
    // An empty box has a count of 0 and so refuses every index, which keeps set_CurrentSelection
    // from getting a number without a choice.
    if (index < 0 || index >= box->Count())
    {
        VorlaEngine::Debug::Log(Managed::NewString(std::string("MKOptionsPC: the stored ") + what + " " +
                                                   std::to_string(index) + " is not a choice; the first is kept"));
        return;
    }
    box->set_CurrentSelection(index);
}

// Makes a new Message on each call, so the two back captions can be moved separately.
Message* BackCaption()
{
    Message* back = Message::New(Managed::NewString(T::kBack), MKMain::Font24, MKHUD::cDarkGray, 0.0f,
                                 HorizontalPosition::Left, VerticalPosition::Bottom);
    back->MakeClickable(MKHUD::cPink);
    return back;
}
} // namespace

// The null checks make repeated calls harmless: Construct calls this each time, and only the first
// call creates anything.
void MKOptionsPC::InitializeClass()
{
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

// The order matters throughout: menus are fitted before RowY is used, boxes get their width before
// anything is aligned to it, and the aspect ratio is selected before the resolution.
void MKOptionsPC::Construct(MKOptionsPC* self)
{
    InitializeClass();
    const Rect& R = MKMain::TITLESAFEAREA;
    self->dropAspectRatio = Box(T::kAspectRatios);
    // One resolution box per aspect ratio, filled in the loop further down; the slots must not be
    // used before that.
    self->dropResolution =
        reinterpret_cast<Managed::ArrayOf<DropDownBox*>*>(Managed::NewArray(Managed::ClassOf<DropDownBox>(), 3));
    self->dropWindowed = Box(T::kWindowed);
    self->dropCustomCritters = Box(T::kCustomCritters);
    self->dropProfanity = Box(T::kProfanity);
    self->dropFlick = Box(T::kFlick);
    self->msgDisplayChanged = Message::New(Managed::NewString(T::kDisplayChanged), MKMain::Font18, MKHUD::cRed, 0.0f,
                                           HorizontalPosition::Center, VerticalPosition::Bottom);
    self->cmdRemap = MenuButton::New(MKMain::Font18, Managed::NewString(T::kRemapButton), MKHUD::cWhite);
    self->readingKeys = -1;

    MenuSystem* options = CaptionMenu(T::kOptionRows);
    self->menuOptions = options;
    options->TextSpacing = -2.0f;
    options->UpdateEntryPositions();
    // With false as the last argument the row limit stays at the number of captions, and only the
    // vertical offset is worked out.
    options->FitToVerticalArea(R.y() + 128.0f, R.yMax() - 48.0f, false);
    options->UpdateEntryPositions();
    options->StaticList = true;

    MenuSystem* remap = CaptionMenu(T::kRemapRows);
    self->decoyMenu = remap;
    remap->set_Active(false);
    // The row height comes from one reference text, so the spacing of the key rows does not depend
    // on their own captions.
    remap->TextHeight = WidgetDrawing::Measure(MKMain::Font24, Managed::NewString(T::kReferenceText)).y;
    remap->TextSpacing = 24.0f;
    remap->FitToVerticalArea(R.y() + 64.0f, R.yMax(), false);
    remap->UpdateEntryPositions();
    remap->StaticList = true;

    // The back captions are made after the rows, as the screen lists them, with the same look.
    self->msgBack = BackCaption();
    self->msgBack2 = BackCaption();
    // Only msgBack and msgDisplayChanged are handed to the HUD here; msgBack2 is just kept in its
    // field.
    MKHUD::AddMessage(self->msgBack);
    // Both this notice and the back captions are created at the bottom; the lift of 48 sets the
    // notice above their line.
    self->msgDisplayChanged->Position.y -= 48.0f;
    self->msgDisplayChanged->AddOutline(1.0f, MKHUD::cBlack);
    MKHUD::AddMessage(self->msgDisplayChanged);

    DropDownBox* aspect = self->dropAspectRatio;
    aspect->SetWidthToLongestEntry(48);
    aspect->Position = Vector2(0.0f, RowY(options, 0));
    // The three boxes share the place of row 1. The index i is the aspect ratio's index, so the
    // selection in dropAspectRatio tells which of them applies.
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

    // The first resolution box, already fitted to its longest entry, sets the width of the whole
    // column; the widths fitted to the other column boxes are overwritten below.
    const int32_t column = (*self->dropResolution)[0]->Width;
    aspect->Width = column;
    // Leaves 32 between the column and the right edge of the title-safe area. With xMax 1248 and a
    // column of 200, x is 1016 and the boxes end at 1216.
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

    // Lines up the right edges of the button and the flick box. A box at x 1016 with width 200
    // ends at 1216, so a button 192 wide starts at 1024.
    self->cmdRemap->Position =
        Vector2(flick->Position.x + float(flick->Width) - float(self->cmdRemap->Width), RowY(options, 10));

    // A fresh array for this screen; it replaces the one from InitializeClass or from an earlier
    // screen.
    cmdKeys =
        reinterpret_cast<Managed::ArrayOf<MenuButton*>*>(Managed::NewArray(Managed::ClassOf<MenuButton>(), kRemapRows));
    PlayerOptionsInfo* stored = MKMain::PlayerOptions;
    for (int32_t j = 0; j < kRemapRows; ++j)
    {
        MenuButton* key = MenuButton::New(MKMain::Font18, Managed::NewString(""), MKHUD::cWhite);
        // Centres the button on its caption's height. A caption 30 high and a button 64 high put
        // the button's top at the row's y + 15 - 32, which is 17 above the row.
        key->Position = Vector2(R.xMax() - float(key->Width) - 64.0f,
                                RowY(remap, j) + RowHeight(remap, j) * 0.5f - float(key->Height) * 0.5f);
        key->set_Visible(true);
        // With both flags set, a clicked key button stays down until Unstick is called on it.
        key->IsSticky = true;
        key->UnstickManually = true;
        // Row j is also the index of the stored key, so the remap captions must keep the order
        // GetKey uses. Without stored options each caption is the text for code 0.
        const int32_t code = stored != nullptr ? int32_t(stored->GetKey(j)) : 0;
        key->set_Text(Managed::NewString(KeyToString(code).c_str()));
        (*cmdKeys)[j] = key;
    }

    self->msgBack2->Position.y += 64.0f;

    if (stored != nullptr)
    {
        // Resolution holds two list indices, not pixels: x picks the aspect ratio and y the entry
        // in that ratio's box. A stored (1, 2) selects ratio 1 and then entry 2 of
        // dropResolution[1].
        SelectStored(aspect, stored->Resolution.x, "aspect ratio");
        // Read back from the box rather than from the stored x, so a refused x still gives a real
        // choice. It indexes dropResolution directly, so the aspect list may not have more than
        // three choices.
        const int32_t ratio = aspect->get_CurrentSelection();
        SelectStored((*self->dropResolution)[ratio], stored->Resolution.y, "resolution");
        // Choice 0 stands for true and choice 1 for false, here and for full screen, so the order
        // of those two lists is fixed.
        self->dropCustomCritters->set_CurrentSelection(stored->get_CustomCritters() ? 0 : 1);
        self->dropWindowed->set_CurrentSelection(stored->FullScreen ? 0 : 1);
    }

    // The bars sit 4 inside the drop-down column on both sides: a column of 200 at x 1016 gives a
    // bar 192 wide at x 1020.
    const float width = float(aspect->Width) - 8.0f;
    const float height = float(aspect->Height) - 8.0f;
    const float x = float(int32_t(aspect->Position.x) + 4);
    // Centres a bar on its row's caption and cuts y to a whole number. It captures locals by
    // reference, so it can only be used within Construct.
    const auto bar = [&](int32_t row, int32_t max)
    {
        const float y = float(int32_t(RowY(options, row) + RowHeight(options, row) * 0.5f - height * 0.5f));
        return ScrollBar::New(ScrollBarType::Horizontal, 0, max, 1, Rect(x, y, width, height));
    };
    // The first argument is the row in menuOptions. The mouse bar has an upper limit of 8, the
    // three volume bars 10.
    self->barMouse = bar(4, 8);
    self->barSFX = bar(5, 10);
    self->barMusic = bar(6, 10);
    self->barVoice = bar(7, 10);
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

// Registers the class during static initialisation. Construct is named as its constructor, so New
// and the registered constructor share the same set-up.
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
        .Register();
} // namespace
} // namespace Game
