/*
 * Builds the multiplayer menu's captions, message box and menu lists, and registers the class with
 * the managed runtime. New allocates an object and hands it to Construct, which first has
 * InitializeClass make the two level lists and then fills the object's own fields. The menus,
 * selections and player name messages are static, so they are shared by all instances and outlive
 * any one of them. MKMain's fonts and MKHUD's colours are read while Construct runs.
 */
#include "Game/SpriteBatch/Shell/MKMultiplayerMenu.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Message.h"
#include "Game/SpriteBatch/Shell/MessageBox.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
// Null until the first Construct, which makes a new one each time it runs.
MenuSystem* MKMultiplayerMenu::menuMultiplayer = nullptr;
// This list and menuCustomLevels are made once by InitializeClass and then kept for every later
// instance.
MenuSystem* MKMultiplayerMenu::menuOfficialLevels = nullptr;
MenuSystem* MKMultiplayerMenu::menuCustomLevels = nullptr;
MenuSystem* MKMultiplayerMenu::menuPowerups = nullptr;
bool MKMultiplayerMenu::customLevelsUpdated = false;
int32_t MKMultiplayerMenu::selectedSource = 0;
int32_t MKMultiplayerMenu::selectedLevel = 0;
Message* MKMultiplayerMenu::msgPlayer1Name = nullptr;
Message* MKMultiplayerMenu::msgPlayer2Name = nullptr;
bool MKMultiplayerMenu::bTimerNotScore = false;
int32_t MKMultiplayerMenu::ScoreSelection = 0;
int32_t MKMultiplayerMenu::TimerSelection = 0;
int32_t MKMultiplayerMenu::SpeedSelection = 0;

namespace
{
// A caption of one of the option groups: placed by the drawing, the group's first one maroon.
Message* OptionCaption(const char* text, bool first)
{
    // The flag only picks the colour at creation; nothing in this function ties a caption to the
    // selection statics, so a later change of selection has to recolour the captions itself. The
    // zero position is a start value until the drawing sets one.
    return Message::New(Managed::NewString(text), MKMain::Font36, first ? MKHUD::cMaroon : MKHUD::cBlack, 0.0f,
                        VorlaEngine::Vector2(0.0f, 0.0f));
}

// Unlike an option caption, a hint is anchored to the bottom left corner through the alignment
// overload of Message::New, so it needs no position from the drawing.
Message* Hint(const char* text)
{
    return Message::New(Managed::NewString(text), MKMain::Font24, MKHUD::cDarkGray, 0.0f, HorizontalPosition::Left,
                        VerticalPosition::Bottom);
}

// Makes room for four string references and creates no strings. NewArray returns an untyped array,
// hence the cast, which is right only while the element class passed in matches the pointer type.
Managed::ArrayOf<Managed::String*>* FourEmptyTexts()
{
    return reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 4));
}
} // namespace

// The null checks make repeated calls harmless: a list that already exists is kept, along with
// every pointer to it. It can therefore run at the start of each Construct, or earlier if the
// lists are needed before any instance exists.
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
}

// Expects an object that is already allocated and fills it in place. It is also registered as the
// class's constructor below, so a change here affects objects made through the runtime as well as
// those from New. The pressed flags, rectPowerupFrame, tempVec and me are not set here and keep
// what the allocation gave them.
void MKMultiplayerMenu::Construct(MKMultiplayerMenu* self)
{
    InitializeClass();
    namespace T = MenuTexts;
    self->mboxInMP = MessageBox::New(Managed::NewString(""), MKMain::Font18, MessageBoxPrompt::Instructions, 800, 600);
    // In each of the four groups the caption with index 0 is the maroon one, and the selection
    // statics start at 0 too. An option added to a group needs its own text in the MenuTexts
    // table, a field, and false as its second argument.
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
    // Sits bottom right, opposite the hints, so the two can be on screen together without sharing
    // a corner.
    self->msgBack = Message::New(Managed::NewString(T::kBack), MKMain::Font24, MKHUD::cDarkGray, 0.0f,
                                 HorizontalPosition::Right, VerticalPosition::Bottom);
    // Two messages with the same text and the same corner, one field each, so that either can be
    // changed without touching the other.
    self->msgChangeLevelViewCL = Hint(T::kChangeLevelView);
    self->msgChangeLevelViewOL = Hint(T::kChangeLevelView);
    // Each field gets an array of its own; sharing one would make a text written for the frequency
    // show up as a rarity.
    self->strPUfrequency = FourEmptyTexts();
    self->strPUrarity = FourEmptyTexts();
    // Only the two hints are handed to MKHUD here; the other captions are reached through their
    // fields. Each construction adds a further pair, so building a second menu is not free of side
    // effects.
    MKHUD::AddMessage(self->msgChangeLevelViewCL);
    MKHUD::AddMessage(self->msgChangeLevelViewOL);
    // Made without a null check, unlike the level lists: a second construction puts a new menu
    // here, and a pointer taken earlier still refers to the previous one. Read the static again
    // after constructing.
    menuMultiplayer = MenuSystem::New(7);
}

MKMultiplayerMenu* MKMultiplayerMenu::New()
{
    // Allocation and construction are separate steps, and the object is returned only after
    // Construct has filled its fields.
    auto* menu = reinterpret_cast<MKMultiplayerMenu*>(Managed::NewObject(Managed::ClassOf<MKMultiplayerMenu>()));
    Construct(menu);
    return menu;
}

namespace
{
using M = MKMultiplayerMenu;

// Runs during static initialisation, when no menu exists yet; it records addresses and member
// pointers and does not call Construct. Each quoted name is tied to the member beside it by hand,
// so a pair that doesn't match would still compile if the types agree. A new static or field needs
// its own line here to be known to the runtime by name.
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
                                                .Register();
} // namespace
} // namespace Game
