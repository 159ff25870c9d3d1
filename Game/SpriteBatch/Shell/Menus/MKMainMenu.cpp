/*
 * Builds the title screen's menus, texts and messages, and registers the class with the managed
 * runtime. Construct runs three steps that depend on one another: BuildMessages creates the lists
 * and captions, BuildBlurbs fills the descriptions it left room for, and RegisterAndPlace moves
 * the finished messages and hands them to the HUD. FillCostTable, called from the last step,
 * writes the campaign's prices into a static list and keeps their text form in the object. The
 * static members outlive a single menu object, so a second construction finds them already filled.
 * Fonts and colours are read from MKMain and MKHUD during construction.
 */
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"

#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/Tutorial.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/CommandButton.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MenuTexts.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/Menus/WidgetDrawing.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"

#include <string>

namespace Game
{
bool MKMainMenu::customLevelsUpdated = false;
bool MKMainMenu::SetSpecialRules = false;
int32_t MKMainMenu::menuLastActive = 0;
int32_t MKMainMenu::PendingCampaignSelection = -1;
// The three campaign lists start null and are created on first use: this one in BuildCampaignList,
// the costs in FillCostTable and the levels in Construct. Code that may run before then has to
// test for null.
Managed::List<Managed::String*>* MKMainMenu::SPCampaignShadowList = nullptr;
Managed::List<int32_t>* MKMainMenu::SPCampaignCostList = nullptr;
Managed::List<Level*>* MKMainMenu::SPCampaignLevelList = nullptr;
bool MKMainMenu::NotifySpecialLevelUnlock = false;
bool MKMainMenu::NotifyUsedAimingTools = false;
Level* MKMainMenu::LevelOfTheWeek = nullptr;
bool MKMainMenu::IsLevelOfTheWeek = false;
// Outside every list until DrawCampaignList copies the campaign selection in; the drawing tests
// the range before it uses the value as a row.
int32_t MKMainMenu::currentMenuNumber = -1;

namespace
{
namespace T = MenuTexts;
using VorlaEngine::Vector2;

Managed::String* Text(const char* text)
{
    return Managed::NewString(text);
}

// Every message made here starts at the bottom of the screen, and only the horizontal side varies.
// RegisterAndPlace later shifts many of them relative to that start.
Message* Aligned(const char* text, SpriteFont* font, VorlaEngine::Color color, HorizontalPosition h)
{
    return Message::New(Text(text), font, color, 0.0f, h, VerticalPosition::Bottom);
}

// The runtime array carries its element class, while the C++ type is only a view of it; the cast
// holds because both are taken from the same T.
template <class T>
Managed::ArrayOf<T*>* NewArrayOf(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T*>*>(Managed::NewArray(Managed::ClassOf<T>(), length));
}

std::string ServiceCaption(const char* tail)
{
    return std::string(WorkshopNames::kDisplayName) + tail;
}

// Without a campaign this gives 0, so the loop over a stage's levels in FillCostTable adds
// nothing. BuildMessages and FillCostTable both ask, so a missing campaign is logged twice per
// construction.
int32_t LevelsPerStage()
{
    if (Campaign::Instance == nullptr)
    {
        VorlaEngine::Debug::Log(Text("MKMainMenu: no campaign is loaded; the unlock costs stay empty"));
        return 0;
    }
    return Campaign::Instance->LevelsPerStage;
}
} // namespace

MenuSystem* MKMainMenu::LastActiveMenu() const
{
    switch (menuLastActive)
    {
        case 0:
            return SPCampaignMenu;
        case 1:
            return menuSpecialLevels;
        case 2:
            return menuCustomLevels;
        default:
            return nullptr;
    }
}

Managed::String* MKMainMenu::strGreenlight()
{
    return Text(ServiceCaption(T::kGreenlightTail).c_str());
}

Managed::String* MKMainMenu::strWorkshop()
{
    return Text(ServiceCaption(T::kWorkshopTail).c_str());
}

int32_t MKMainMenu::MainCaptionCount()
{
    return T::kBlurbCount;
}

Managed::String* MKMainMenu::MainCaption(int32_t index)
{
    // Positions must agree with MenuTexts' blurb table, because captions and descriptions are
    // paired by index alone. Entries 5 and 8 are null here since their text contains the service's
    // display name and is put together at run time by the two branches below.
    const char* const fixed[T::kBlurbCount] = {strSingleplayer, strMultiplayer, strLevelEditor,   strOptions,
                                               strUpdates,      nullptr,        strExit,          strAchievements,
                                               nullptr,         T::kCredits,    strLevelOfTheWeek};
    if (index == 5)
    {
        return strGreenlight();
    }
    if (index == 8)
    {
        return strWorkshop();
    }
    return index >= 0 && index < T::kBlurbCount ? Text(fixed[index]) : nullptr;
}

bool MKMainMenu::AnnouncedSunday(Managed::DateTime modified, Managed::DateTime& sunday)
{
    const int32_t weekday = int32_t(modified.get_DayOfWeek());
    // Sunday counts as 0, so Wednesday (3) gives -3 and Thursday (4) gives -4, both back to the
    // Sunday before; Friday (5) gives 7 - 5 = 2 and Saturday (6) gives 1, forward to the next.
    const int32_t shift = weekday <= int32_t(Managed::DayOfWeek::Thursday) ? -weekday : 7 - weekday;
    // AddDays throws when the result leaves the range a DateTime can hold. Turning that into false
    // lets BuildBlurbs keep its default weekly text instead of failing the whole construction.
    try
    {
        sunday = modified.AddDays(double(shift));
    }
    catch (const Managed::ManagedException&)
    {
        return false;
    }
    return true;
}

// First step of the construction. It allocates msgBlurb without filling it and fills Months, both
// of which BuildBlurbs reads, so it cannot be moved behind that step.
void MKMainMenu::BuildMessages()
{
    MainMenu = MenuSystem::New(8);
    SPCampaignMenu = MenuSystem::New(8);
    menuCustomLevels = MenuSystem::New(8);
    menuSpecialLevels = MenuSystem::New(6);
    msgBlurb = NewArrayOf<Message>(T::kBlurbCount);

    // The next-page and previous-page hints of a pair are created at the same left-hand place;
    // RegisterAndPlace pulls them apart.
    const auto hint = [](const char* text)
    {
        return Aligned(text, MKMain::Font24, MKHUD::cDarkGray, HorizontalPosition::Left);
    };
    msgCampaignRT = hint(T::kNextPage);
    msgCampaignLT = hint(T::kPreviousPage);
    msgSpecialRT = hint(T::kNextPage);
    msgSpecialLT = hint(T::kPreviousPage);
    msgCustomRT = hint(T::kNextPage);
    msgCustomLT = hint(T::kPreviousPage);
    msgFastL = Aligned("", MKMain::Font18, MKHUD::cDarkGray, HorizontalPosition::Left);
    msgFastR = Aligned("", MKMain::Font18, MKHUD::cDarkGray, HorizontalPosition::Left);
    msgLinkBlog = Aligned(T::kLinkBlog, MKMain::Font18, MKHUD::cDarkGray, HorizontalPosition::Right);
    msgLinkTwitter = Aligned(T::kLinkTwitter, MKMain::Font18, MKHUD::cDarkGray, HorizontalPosition::Right);
    msgLinkFacebook = Aligned(T::kLinkFacebook, MKMain::Font18, MKHUD::cDarkGray, HorizontalPosition::Right);
    msgBack = Aligned(T::kBack, MKMain::Font24, MKHUD::cDarkGray, HorizontalPosition::Right);

    // Status lines share one centred place, so they overlap if several are visible at once.
    // ShowCampaignNotices picks which to show and replaces the text of msgUnlockNeeded, msgPerfect
    // and msgSomeSaved with the selected level's numbers.
    const auto status = [](const std::string& text)
    {
        return Aligned(text.c_str(), MKMain::Font18, MKHUD::cMaroon, HorizontalPosition::Center);
    };
    msgNotBeaten = status(T::kNotBeaten);
    msgUnlockNeeded = status(T::kUnlockNeeded);
    // One less than the stage's length, because the stage-end level opens once all the others are
    // beaten: a stage of ten levels asks for 9.
    msgBeatSpecial =
        status(std::string(T::kBeatSpecialLead) + std::to_string(LevelsPerStage() - 1) + T::kBeatSpecialTail);
    msgBeatStage = status(T::kBeatStage);
    msgPerfect = status(T::kPerfect);
    msgSomeSaved = status(T::kSomeSaved);

    msgSpecialLock = NewArrayOf<Message>(3);
    // Runs parallel to the lock texts: entry i colours text i.
    const VorlaEngine::Color lockColours[3] = {MKHUD::cMaroon, MKHUD::cDarkGray, MKHUD::cMaroon};
    for (int32_t i = 0; i < 3; ++i)
    {
        (*msgSpecialLock)[i] = Aligned(T::kSpecialLocks[i], MKMain::Font24, lockColours[i], HorizontalPosition::Center);
    }

    mboxInAbout = MessageBox::New(Text(""), MKMain::Font18, MessageBoxPrompt::Instructions, 800, 600);
    vec2 = Vector2(2.0f, 2.0f);
    vec32 = Vector2(32.0f, 32.0f);
    tempstring = Text("");
    vecUnlockOffset = Vector2(0.0f, 8.0f);
    Months = NewArrayOf<Managed::String>(12);
    for (int32_t m = 0; m < 12; ++m)
    {
        (*Months)[m] = Text(T::kMonths[m]);
    }
    str0 = Text(T::kStatusZero);
    strSlash = Text(T::kStatusSlash);
    str10Slash = Text(T::kStatusTenSlash);
    strSomeSave1 = Text(T::kSomeSave1);
    strSomeSave2 = Text(T::kSomeSave2);
    strSomeSave3 = Text(T::kSomeSave3);
    strPerfect1 = Text(T::kPerfect1);
    strPerfect2 = Text(T::kPerfect2);
    strNeed1 = Text(T::kNeed1);
    strNeed2 = Text(T::kNeed2);
    // Text copies of the number lists, so that drawing need not format a number for each row in
    // each frame. They start empty here and are filled by FillCostTable.
    strPlayerBestPossible = Managed::NewList<Managed::String*>();
    strCampaignCostList = Managed::NewList<Managed::String*>();
    laststring = Text("");
}

// Makes new message objects and a new dictionary on each call, and does not register the messages
// with the HUD; during construction RegisterAndPlace does that afterwards. Needs msgBlurb and
// Months from BuildMessages.
void MKMainMenu::BuildBlurbs()
{
    std::string weekly = T::kWeeklyDefault;
    Managed::DateTime sunday;
    // The default text stays when there is no weekly level, when its date was never set (the ticks
    // of a default DateTime), or when the Sunday cannot be represented. The null test has to come
    // first, as the others read the level.
    if (LevelOfTheWeek != nullptr && LevelOfTheWeek->DateModified.ticks != Managed::DateTime().ticks &&
        AnnouncedSunday(LevelOfTheWeek->DateModified, sunday))
    {
        const std::string name = LevelOfTheWeek->Name != nullptr ? Managed::ToUtf8(LevelOfTheWeek->Name) : "";
        // Day and month are both taken from the shifted date, not from the level's own. A level
        // dated Friday the 30th of a 31-day month is announced for the 1st of the next month.
        // Months count from 1 and the array from 0, hence the subtraction.
        weekly = std::string(T::kWeeklyLead) + std::to_string(sunday.get_Day()) + T::kDaySeparator +
                 Managed::ToUtf8((*Months)[sunday.get_Month() - 1]) + T::kWeeklyMiddle + name + T::kWeeklyTail;
    }
    for (int32_t i = 0; i < T::kBlurbCount; ++i)
    {
        // The last description is the weekly one built above; the others come straight from the
        // table.
        const std::string text = i < T::kBlurbCount - 1 ? T::kBlurbs[i] : weekly;
        (*msgBlurb)[i] = Aligned(text.c_str(), MKMain::Font24, MKHUD::cMaroon, HorizontalPosition::Center);
    }
    // The weekly level's name comes from outside; its markup is shown as written.
    (*msgBlurb)[T::kBlurbCount - 1]->RichText = false;

    dictBlurb = Managed::NewDictionary<Managed::String*, Message*>();
    for (int32_t i = 0; i < T::kBlurbCount; ++i)
    {
        // Joins caption i to description i, so a new main-list entry needs the same position in
        // both tables.
        dictBlurb->Set(MainCaption(i), (*msgBlurb)[i]);
    }
}

// Last step of the construction. Most places are changed by adding to the position a message
// already has, so running this twice on the same messages would shift them twice and register them
// twice.
void MKMainMenu::RegisterAndPlace()
{
    for (int32_t i = 0; i < T::kBlurbCount; ++i)
    {
        MKHUD::AddMessage((*msgBlurb)[i]);
    }
    msgBack->MakeClickable(MKHUD::cPink);
    MKHUD::AddMessage(msgBack);

    for (Message* right : {msgCampaignRT, msgCustomRT, msgSpecialRT})
    {
        // Moves the next-page hints 320 to the right of their previous-page partners, which keep
        // the starting place.
        right->Position.x += 320.0f;
    }
    msgFastL->Position.y += 40.0f;
    msgFastR->Position.y += 40.0f;
    // Puts the right part directly behind the left one, using the width of the left text at this
    // moment.
    msgFastR->Position.x = msgFastL->Position.x + WidgetDrawing::Measure(msgFastL->Font, msgFastL->Text).x;

    Message* const hints[] = {msgCampaignLT, msgCampaignRT, msgSpecialLT, msgSpecialRT, msgCustomLT, msgCustomRT};
    for (Message* hint : hints)
    {
        hint->MakeClickable(MKHUD::cPink);
    }
    MKHUD::AddMessage(msgFastL);
    MKHUD::AddMessage(msgFastR);
    for (Message* hint : hints)
    {
        MKHUD::AddMessage(hint);
    }

    // The line height is read from Dimensions directly afterwards, so the measuring has to be done
    // first.
    msgLinkBlog->StoreDimensions();
    const float L = msgLinkBlog->Dimensions.y;
    // The three links are stacked with the first one's height as the step. With L = 20 and a
    // starting y of 700 they land at 620, 640 and 660, in the order blog, Twitter, Facebook.
    msgLinkBlog->Position.y -= 4.0f * L;
    msgLinkTwitter->Position.y = msgLinkBlog->Position.y + L;
    msgLinkFacebook->Position.y = msgLinkBlog->Position.y + 2.0f * L;
    for (Message* link : {msgLinkBlog, msgLinkFacebook, msgLinkTwitter})
    {
        link->MakeClickable(MKHUD::cWhite);
        MKHUD::AddMessage(link);
    }

    FillCostTable();

    for (Message* line : {msgNotBeaten, msgUnlockNeeded, msgBeatSpecial, msgBeatStage, msgPerfect, msgSomeSaved})
    {
        line->Position.y -= 64.0f;
        MKHUD::AddMessage(line);
    }
    vecUnlockOffset = Vector2(0.0f, 8.0f);
    mboxInAbout->AddInstructionTextures(MKHUD::texInAbout);
}

// Appends to the static list without clearing it. A later construction adds the same pattern
// behind the first, so lookups by level index keep finding the same prices as long as the stage
// length is unchanged.
void MKMainMenu::FillCostTable()
{
    if (SPCampaignCostList == nullptr)
    {
        SPCampaignCostList = Managed::NewList<int32_t>();
    }
    const int32_t perStage = LevelsPerStage();
    for (int32_t stage = 0; stage < kStages; ++stage)
    {
        for (int32_t k = 0; k < perStage; ++k)
        {
            // Prices for stages of ten: the first stage gets 0, 1, then seven times 2, then 0;
            // every later stage gets nine times 2, then 0. The closing 0 leaves the stage-end
            // level to its other condition, that the rest of the stage is beaten.
            int32_t cost = k == perStage - 1 ? 0 : 2;
            if (stage == 0 && k <= 1)
            {
                cost = k;
            }
            SPCampaignCostList->Add(cost);
        }
    }
    // Walks the complete static list, including entries from earlier constructions, so the text
    // list of this object has the same length and indices.
    for (int32_t i = 0; i < SPCampaignCostList->Count(); ++i)
    {
        strCampaignCostList->Add(Text(std::to_string((*SPCampaignCostList)[i]).c_str()));
    }
    Managed::List<int32_t>* best = MKMain::PlayerBestPossible;
    // A missing list leaves the texts empty, and the campaign drawing then shows "0" for each
    // level. The texts are a snapshot; numbers changed later are not followed here.
    for (int32_t i = 0; best != nullptr && i < best->Count(); ++i)
    {
        strPlayerBestPossible->Add(Text(std::to_string((*best)[i]).c_str()));
    }
}

// The order of the three calls matters: the blurbs need the array and month names from the first,
// and the registration needs every message to exist. The level list is created only when null, so
// one filled earlier survives a new menu.
void MKMainMenu::Construct(MKMainMenu* self)
{
    if (SPCampaignLevelList == nullptr)
    {
        SPCampaignLevelList = Managed::NewList<Level*>();
    }
    self->BuildMessages();
    self->BuildBlurbs();
    self->RegisterAndPlace();
}

MKMainMenu* MKMainMenu::New()
{
    auto* menu = reinterpret_cast<MKMainMenu*>(Managed::NewObject(Managed::ClassOf<MKMainMenu>()));
    Construct(menu);
    return menu;
}

bool MKMainMenu::get_DrawOutlines()
{
    return MKMain::DrawOutlines;
}

bool MKMainMenu::get_IsFirstLevel()
{
    // Tested before the selection, since the campaign list may still stand on row 0 while a
    // preview or the weekly level is played.
    if (MKMain::GameState == GameState::Preview || IsLevelOfTheWeek)
    {
        return false;
    }
    const MKMainMenu* menu = MKMain::MKMainMenu;
    // The method is static, so it looks up the menu through MKMain and checks each pointer,
    // because it can be asked before the menu exists. Any other selection or list falls through to
    // the tutorial's flag.
    if (menuLastActive == 0 && menu != nullptr && menu->SPCampaignMenu != nullptr &&
        menu->SPCampaignMenu->get_CurrentSelection() == 0)
    {
        return true;
    }
    return Tutorial::DisallowPreview;
}

namespace
{
using M = MKMainMenu;

// Runs during static initialisation and ties each C++ member to the name the managed side knows it
// by, so renaming a string here breaks lookups by that name. PendingCampaignSelection is left out
// and can be reached from C++ only.
Managed::Class* const s_MKMainMenu =
    Managed::ClassBuilder<M>(kGameImage, "Game", "MKMainMenu")
        .StaticField<bool>("customLevelsUpdated", &M::customLevelsUpdated)
        .StaticField<bool>("SetSpecialRules", &M::SetSpecialRules)
        .StaticField<int32_t>("menuLastActive", &M::menuLastActive)
        .StaticField<Managed::List<Managed::String*>*>("SPCampaignShadowList", &M::SPCampaignShadowList)
        .StaticField<Managed::List<int32_t>*>("SPCampaignCostList", &M::SPCampaignCostList)
        .StaticField<Managed::List<Level*>*>("SPCampaignLevelList", &M::SPCampaignLevelList)
        .StaticField<bool>("NotifySpecialLevelUnlock", &M::NotifySpecialLevelUnlock)
        .StaticField<bool>("NotifyUsedAimingTools", &M::NotifyUsedAimingTools)
        .StaticField<Level*>("LevelOfTheWeek", &M::LevelOfTheWeek)
        .StaticField<bool>("IsLevelOfTheWeek", &M::IsLevelOfTheWeek)
        .StaticField<int32_t>("currentMenuNumber", &M::currentMenuNumber)
        .Field<&M::MainMenu>("MainMenu")
        .Field<&M::SPCampaignMenu>("SPCampaignMenu")
        .Field<&M::menuCustomLevels>("menuCustomLevels")
        .Field<&M::menuSpecialLevels>("menuSpecialLevels")
        .Field<&M::msgIndex>("msgIndex")
        .Field<&M::msgBlurb>("msgBlurb")
        .Field<&M::msgCampaignRT>("msgCampaignRT")
        .Field<&M::msgCampaignLT>("msgCampaignLT")
        .Field<&M::msgSpecialRT>("msgSpecialRT")
        .Field<&M::msgSpecialLT>("msgSpecialLT")
        .Field<&M::msgCustomRT>("msgCustomRT")
        .Field<&M::msgCustomLT>("msgCustomLT")
        .Field<&M::msgFastL>("msgFastL")
        .Field<&M::msgFastR>("msgFastR")
        .Field<&M::msgLinkBlog>("msgLinkBlog")
        .Field<&M::msgLinkTwitter>("msgLinkTwitter")
        .Field<&M::msgLinkFacebook>("msgLinkFacebook")
        .Field<&M::msgBack>("msgBack")
        .Field<&M::msgNotBeaten>("msgNotBeaten")
        .Field<&M::msgUnlockNeeded>("msgUnlockNeeded")
        .Field<&M::msgBeatSpecial>("msgBeatSpecial")
        .Field<&M::msgBeatStage>("msgBeatStage")
        .Field<&M::msgPerfect>("msgPerfect")
        .Field<&M::msgSomeSaved>("msgSomeSaved")
        .Field<&M::msgSpecialLock>("msgSpecialLock")
        .Field<&M::mboxInAbout>("mboxInAbout")
        .Field<&M::mboxAchievemint>("mboxAchievemint")
        .Field<&M::progress>("progress")
        .Field<&M::vec2>("vec2")
        .Field<&M::vec32>("vec32")
        .Field<&M::vecCritterCount>("vecCritterCount")
        .Field<&M::tempVec>("tempVec")
        .Field<&M::tempstring>("tempstring")
        .Field<&M::tempHeight>("tempHeight")
        .Field<&M::UpdateBounceTimer>("UpdateBounceTimer")
        .Field<&M::reachedDisabledBoss>("reachedDisabledBoss")
        .Field<&M::vecUnlockOffset>("vecUnlockOffset")
        .Field<&M::dictBlurb>("dictBlurb")
        .Field<&M::Months>("Months")
        .Field<&M::bDebugUnlocked>("bDebugUnlocked")
        .Field<&M::IconButtonDelete>("IconButtonDelete")
        .Field<&M::mboxDeleteLevel>("mboxDeleteLevel")
        .Field<&M::iSubscribedFileDeleteIndex>("iSubscribedFileDeleteIndex")
        .Field<&M::strSubscribedFileDelete>("strSubscribedFileDelete")
        .Field<&M::t>("t")
        .Field<&M::vecMainTitlePos>("vecMainTitlePos")
        .Field<&M::str0>("str0")
        .Field<&M::strSlash>("strSlash")
        .Field<&M::str10Slash>("str10Slash")
        .Field<&M::strSomeSave1>("strSomeSave1")
        .Field<&M::strSomeSave2>("strSomeSave2")
        .Field<&M::strSomeSave3>("strSomeSave3")
        .Field<&M::strPerfect1>("strPerfect1")
        .Field<&M::strPerfect2>("strPerfect2")
        .Field<&M::strNeed1>("strNeed1")
        .Field<&M::strNeed2>("strNeed2")
        .Field<&M::lastMenuNumber>("lastMenuNumber")
        .Field<&M::strPlayerBestPossible>("strPlayerBestPossible")
        .Field<&M::strCampaignCostList>("strCampaignCostList")
        .Field<&M::laststring>("laststring")
        .Constructor<&M::Construct>()
        .Method<&M::get_DrawOutlines>("get_DrawOutlines")
        .Method<&M::get_IsFirstLevel>("get_IsFirstLevel")
        .Register();

// Also runs during static initialisation and hands over the function that restores the static
// members. A static added to this class needs its default restored there too, or its value would
// outlast a reset.
const GameStaticsReset s_MKMainMenuReset(&MKMainMenu::ResetStatics);
} // namespace
} // namespace Game
