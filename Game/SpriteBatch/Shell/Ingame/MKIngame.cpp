/*
 * Holds the state of the level being played and some of the rules that work on it: whether the
 * campaign's next level is open, how far the screen may shake, what colour a flick's strength
 * gives and how far the pointer aim may move along its row. Most of that state is static, so it is
 * shared by the whole process, and the methods that read the current level test it for null first.
 * A registration chain publishes the fields and methods under string names, giving scripts the
 * same storage the C++ code uses. SessionStateHash folds the changing state into one number for
 * comparing frames.
 */
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"

#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Quadtree.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>

namespace Game
{
VorlaEngine::Vector2 MKIngame::ShakeOffset{0.0f, 0.0f};
VorlaEngine::Vector2 MKIngame::vec32(32.0f, 32.0f);
// IsNextLevelAvailable, SessionStateHash and UpdateTargetCollisions each copy this pointer once
// and work on the copy, so one call stays on one level.
Level* MKIngame::LevelCurrent = nullptr;
PhysObject* MKIngame::lvlGhostObject = nullptr;
bool MKIngame::LoggingCollisions = false;
Managed::List<VorlaEngine::Color>* MKIngame::ColorList = nullptr;
bool MKIngame::UseMouseToMove = true;
bool MKIngame::SwitchToNextLevel = false;
bool MKIngame::IgnoreRecentMouseMovement = false;
// Registered under two spellings that share this one address, so a write through either name is
// seen through the other.
bool MKIngame::EndLevelCheck = false;
bool MKIngame::HasFluids = false;
VorlaEngine::Texture2D* MKIngame::texLight_Mask = nullptr;
Game::Quadtree* MKIngame::Quadtree = nullptr;
Managed::ArrayOf<Target*>* MKIngame::TargetPlayer = nullptr;
// Null until get_lvlDragObject first runs; code that reads the field directly has to allow for
// that, while the getter does not return the initial null.
Managed::ArrayOf<PhysObject*>* MKIngame::lvlDragObject = nullptr;
int32_t MKIngame::OriginalCritterCount = 0;
int32_t MKIngame::TotalDeadCritters = 0;
float MKIngame::CritterFadeTime = 2.5f;
// Starts with no subscribers. It is registered as private, so scripts subscribe through
// add_FlickHandler and remove_FlickHandler.
FlickEventHandler* MKIngame::FlickHandler = nullptr;
int32_t MKIngame::TotalSaveableCritters = 0;
bool MKIngame::QuitLevelFromMenu = false;
Message* MKIngame::msgFailureRestart = nullptr;
Message* MKIngame::msgFailureQuit = nullptr;

// Scans eleven notices and stops at the first visible one. The two failure notices are static and
// the other nine belong to the instance, which is why the method needs an object. msgReadMessage
// and the sensitivity notices are not in the list, so showing one of those does not count as the
// level's end. A new end-of-level text must be added to this array to be noticed.
bool MKIngame::get_EndLevelMessageVisible() const
{
    const Message* const messages[] = {msgEndLevel,   msgEverythingDied,  msgFailureQuit, msgFailureRestart,
                                       msgResetLevel, msgSpecialComplete, msgSpecialQuit, msgSpecialRetry,
                                       msgVictoryIns, msgVictoryMenu,     msgVictoryNext};
    for (const Message* msg : messages)
    {
        if (msg != nullptr && msg->Visible)
        {
            return true;
        }
    }
    return false;
}

// Adds this run to the stored results of the other levels and compares the sum with the cost of
// the next entry; an entry marked Special also needs a saved critter on the levels of its stage.
// Nothing is stored here, so the answer can be asked for repeatedly.
bool MKIngame::IsNextLevelAvailable() const
{
    // These two cases are settled before any campaign data is read, so they answer false even when
    // the menu or the campaign does not exist.
    if (QuitLevelFromMenu || MKMainMenu::IsLevelOfTheWeek)
    {
        return false;
    }
    const Campaign* campaign = Campaign::Instance;
    const MKMainMenu* menu = MKMain::MKMainMenu;
    const Level* level = LevelCurrent;
    // After this test the code below can use the menu, the level and the cost list without
    // checking them again.
    if (campaign == nullptr || menu == nullptr || menu->SPCampaignMenu == nullptr || level == nullptr ||
        MKMainMenu::SPCampaignCostList == nullptr)
    {
        return false;
    }
    const int32_t perStage = campaign->LevelsPerStage;
    const int32_t sel = menu->SPCampaignMenu->get_CurrentSelection();
    // The campaign's limits come from its list; a full list has six stages.
    const int32_t lastLevel = campaign->LevelList != nullptr ? campaign->LevelList->Length() - 1 : 6 * perStage - 1;
    // The selection is a zero-based index. With 60 levels lastLevel is 59, so selection 59 has no
    // successor and selection 58 goes on. Without a list, ten levels per stage give the same 6 *
    // 10 - 1 = 59.
    if (sel >= lastLevel)
    {
        return false;
    }
    Managed::List<MenuEntry>* entries = menu->SPCampaignMenu->MenuEntryList;
    // Both the menu entries and the cost list are indexed with sel + 1 further down, so both
    // lengths have to be checked here. They are separate lists and may be shorter than the
    // campaign's own limit.
    if (entries == nullptr || sel + 1 >= entries->Count() || sel + 1 >= MKMainMenu::SPCampaignCostList->Count())
    {
        return false;
    }
    // The level's rule set may be null; the run then counts as 0 saved critters.
    const auto* rules = reinterpret_cast<const Ruleset*>(level->Ruleset);
    // Using an aiming aid costs one critter: 5 saved with an aid count as 4 towards the total.
    const int32_t justPlayed = rules != nullptr ? rules->crittersSaved - (usedAimingTools ? 1 : 0) : 0;
    Managed::List<int32_t>* best = MKMain::PlayerInfo != nullptr ? MKMain::PlayerInfo->PlayerBestResults : nullptr;
    const int32_t stored = best != nullptr ? best->Count() : 0;
    // A level missing from the stored list counts as 0; the run just finished always counts.
    const auto bestOf = [&](int32_t i)
    {
        // The range test lets callers ask for levels beyond the end of the stored list, or for a
        // negative index, without reading outside it.
        return i >= 0 && i < stored ? (*best)[i] : 0;
    };
    int32_t total = justPlayed;
    // The stored result of the level just played is left out because justPlayed already stands for
    // it. With stored results 5, 3 and 4, selection 2 and a run of 6 saved with an aid, the total
    // is 5 + 3 + 5 = 13.
    for (int32_t i = 0; i < stored; ++i)
    {
        if (i != sel)
        {
            total += bestOf(i);
        }
    }
    // Reaching the cost exactly is enough: a total of 13 opens an entry that costs 13.
    const bool ok = total >= (*MKMainMenu::SPCampaignCostList)[sel + 1];
    // An ordinary next level depends on the total alone. For a Special one the total is still
    // required, and the stage check below can only turn the answer into false.
    if (!(*entries)[sel + 1].Special)
    {
        return ok;
    }
    // The next level closes a stage: every level of this stage needs one saved critter.
    for (int32_t j = sel + 2 - perStage; j <= sel; ++j)
    {
        // With ten levels per stage and selection 8, the next level is 9 and j runs from 0 to 8.
        // The level just played is judged by its live count without the aid penalty, so one
        // critter saved with an aid passes here although it adds 0 to the total. The other levels
        // need a stored result above 0.
        const bool saved = j == sel ? rules != nullptr && rules->crittersSaved >= 1 : bestOf(j) > 0;
        // Negative indices can come up when the selection lies less than a full stage from the
        // start; they name no level and are passed over.
        if (j >= 0 && !saved)
        {
            return false;
        }
    }
    return ok;
}

// Creates the two-entry array on the first call and returns that same array afterwards, so a
// caller may write an entry and later callers see it.
Managed::ArrayOf<PhysObject*>* MKIngame::get_lvlDragObject()
{
    if (lvlDragObject == nullptr)
    {
        // The element class is passed at run time because the managed array is made untyped; the
        // cast then has to name the same class, PhysObject.
        lvlDragObject =
            reinterpret_cast<Managed::ArrayOf<PhysObject*>*>(Managed::NewArray(Managed::ClassOf<PhysObject>(), 2));
    }
    return lvlDragObject;
}

// The combined delegate is the return value, so it has to be stored back; dropping it would lose
// the new subscriber.
void MKIngame::add_FlickHandler(FlickEventHandler* value)
{
    FlickHandler = reinterpret_cast<FlickEventHandler*>(Managed::CombineDelegates(FlickHandler, value));
}

// Works like add_FlickHandler: what remains after the removal is returned and must replace the
// field.
void MKIngame::remove_FlickHandler(FlickEventHandler* value)
{
    FlickHandler = reinterpret_cast<FlickEventHandler*>(Managed::RemoveDelegate(FlickHandler, value));
}

bool MKIngame::UpdateBloodFX = false;
// set_ShakeLimit keeps this value and shakeBoundaries in step, so changing the field directly
// would leave the old box in place.
float MKIngame::shakeLimit = 0.0f;
// The box that a limit of 4 gives. The limit itself starts at 0, so the two agree only once
// set_ShakeLimit has run.
VorlaEngine::Rect MKIngame::shakeBoundaries(-4.0f, -4.0f, 8.0f, 8.0f);
// The effect textures start null and need a test before use until content is loaded. Adding one
// takes a declaration in the class, a definition here and, if scripts must find it by name, a
// StaticField line in the registration chain.
VorlaEngine::Texture2D* MKIngame::texBloodPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBloodPart02 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBloodPart03 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBloodSpray01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBloodSpatter01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBloodSpatter02 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBloodSpatter03 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBloodSpatter04 = nullptr;
VorlaEngine::Texture2D* MKIngame::texOilPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texOilSpatter01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texFXstar = nullptr;
VorlaEngine::Texture2D* MKIngame::texSmokePart01a = nullptr;
VorlaEngine::Texture2D* MKIngame::texSmokePartSm = nullptr;
VorlaEngine::Texture2D* MKIngame::texSmokePartLg = nullptr;
VorlaEngine::Texture2D* MKIngame::texSparkPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texFirePart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texCritterShockOverlay = nullptr;
VorlaEngine::Texture2D* MKIngame::texGravityImpact01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texLaserImpact01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBrokenPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBrokenPart02 = nullptr;
VorlaEngine::Texture2D* MKIngame::texWindPart02 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBullseyePart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texWaterSpray01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texWaterPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texPowerupPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texGravityPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBonePart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texCritterEye = nullptr;
VorlaEngine::Texture2D* MKIngame::texSnowPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texLeafPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texLeafPart02 = nullptr;
VorlaEngine::Texture2D* MKIngame::texFirefly01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texRainPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texWaterSpatter01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texColoredBlockPop = nullptr;
VorlaEngine::Texture2D* MKIngame::texMachinePart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texMachinePart02 = nullptr;
VorlaEngine::Texture2D* MKIngame::texHeat = nullptr;
VorlaEngine::Texture2D* MKIngame::texBossShieldSpectrum = nullptr;
VorlaEngine::Texture2D* MKIngame::texFire = nullptr;
VorlaEngine::Texture2D* MKIngame::texCharMark01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texElectricity = nullptr;

void MKIngame::set_ShakeLimit(float value)
{
    // Only the upper end is capped: 20.7 is stored as 16, while 4.8 is kept with its fraction.
    shakeLimit = value > kMaxShake ? kMaxShake : value;
    // The box uses whole pixels although shakeLimit does not. A limit of 4.8 truncates to 4 and
    // gives the box (-4, -4, 8, 8); a limit of 0.9 gives an empty box at the origin.
    const float limit = float(int32_t(shakeLimit));
    shakeBoundaries = VorlaEngine::Rect(-limit, -limit, 2.0f * limit, 2.0f * limit);
}

namespace
{
// The variable exists for its initialiser, which registers the class during static initialisation.
// The strings are the names scripts look members up by, so renaming a C++ member is harmless while
// changing its string breaks the lookup. The chain takes addresses, not values, so later writes to
// a static are visible through the registered name. LoadContent is overloaded, and the cast picks
// the version without arguments.
Managed::Class* const s_MKIngame =
    Managed::ClassBuilder<MKIngame>(kGameImage, "Game", "MKIngame")
        .StaticField<VorlaEngine::Vector2>("ShakeOffset", &MKIngame::ShakeOffset)
        .StaticField<Level*>("LevelCurrent", &MKIngame::LevelCurrent)
        .StaticField<PhysObject*>("lvlGhostObject", &MKIngame::lvlGhostObject)
        .StaticField<bool>("LoggingCollisions", &MKIngame::LoggingCollisions)
        .StaticField<Managed::List<VorlaEngine::Color>*>("ColorList", &MKIngame::ColorList)
        .StaticField<bool>("UseMouseToMove", &MKIngame::UseMouseToMove)
        .StaticField<bool>("IgnoreRecentMouseMovement", &MKIngame::IgnoreRecentMouseMovement)
        .StaticField<bool>("EndLevelCheck", &MKIngame::EndLevelCheck)
        // Scripts name the level-end flag either way; both names reach the one flag.
        .StaticField<bool>("endLevelCheck", &MKIngame::EndLevelCheck)
        .StaticField<bool>("HasFluids", &MKIngame::HasFluids)
        .StaticField<VorlaEngine::Texture2D*>("texLight_Mask", &MKIngame::texLight_Mask)
        .Field<&MKIngame::msgResetLevel>("msgResetLevel")
        .StaticField<Game::Quadtree*>("Quadtree", &MKIngame::Quadtree)
        .StaticField<Managed::ArrayOf<Target*>*>("TargetPlayer", &MKIngame::TargetPlayer)
        .StaticField<Managed::ArrayOf<PhysObject*>*>("lvlDragObject", &MKIngame::lvlDragObject)
        .StaticField<int32_t>("OriginalCritterCount", &MKIngame::OriginalCritterCount)
        .StaticField<int32_t>("TotalDeadCritters", &MKIngame::TotalDeadCritters)
        .StaticField<float>("CritterFadeTime", &MKIngame::CritterFadeTime)
        .StaticField<FlickEventHandler*>("FlickHandler", &MKIngame::FlickHandler, Managed::kFieldPrivate)
        .Method<&MKIngame::add_FlickHandler>("add_FlickHandler")
        .Method<&MKIngame::remove_FlickHandler>("remove_FlickHandler")
        .StaticField<bool>("UpdateBloodFX", &MKIngame::UpdateBloodFX)
        .StaticField<float>("shakeLimit", &MKIngame::shakeLimit, Managed::kFieldPrivate)
        .StaticField<VorlaEngine::Rect>("shakeBoundaries", &MKIngame::shakeBoundaries)
        .StaticField<VorlaEngine::Texture2D*>("texSplash01", &MKIngame::texSplash01)
        .StaticField<VorlaEngine::Texture2D*>("texSplash01Normal", &MKIngame::texSplash01Normal)
        .StaticField<bool>("AtDOL", &MKIngame::AtDOL)
        .StaticField<VorlaEngine::Texture2D*>("texBloodPart01", &MKIngame::texBloodPart01)
        .StaticField<VorlaEngine::Texture2D*>("texBloodPart02", &MKIngame::texBloodPart02)
        .StaticField<VorlaEngine::Texture2D*>("texBloodPart03", &MKIngame::texBloodPart03)
        .StaticField<VorlaEngine::Texture2D*>("texBloodSpray01", &MKIngame::texBloodSpray01)
        .StaticField<VorlaEngine::Texture2D*>("texBloodSpatter01", &MKIngame::texBloodSpatter01)
        .StaticField<VorlaEngine::Texture2D*>("texBloodSpatter02", &MKIngame::texBloodSpatter02)
        .StaticField<VorlaEngine::Texture2D*>("texBloodSpatter03", &MKIngame::texBloodSpatter03)
        .StaticField<VorlaEngine::Texture2D*>("texBloodSpatter04", &MKIngame::texBloodSpatter04)
        .StaticField<VorlaEngine::Texture2D*>("texOilPart01", &MKIngame::texOilPart01)
        .StaticField<VorlaEngine::Texture2D*>("texOilSpatter01", &MKIngame::texOilSpatter01)
        .StaticField<VorlaEngine::Texture2D*>("texFXstar", &MKIngame::texFXstar)
        .StaticField<VorlaEngine::Texture2D*>("texSmokePart01a", &MKIngame::texSmokePart01a)
        .StaticField<VorlaEngine::Texture2D*>("texSmokePartSm", &MKIngame::texSmokePartSm)
        .StaticField<VorlaEngine::Texture2D*>("texSmokePartLg", &MKIngame::texSmokePartLg)
        .StaticField<VorlaEngine::Texture2D*>("texSparkPart01", &MKIngame::texSparkPart01)
        .StaticField<VorlaEngine::Texture2D*>("texFirePart01", &MKIngame::texFirePart01)
        .StaticField<VorlaEngine::Texture2D*>("texCritterShockOverlay", &MKIngame::texCritterShockOverlay)
        .StaticField<VorlaEngine::Texture2D*>("texGravityImpact01", &MKIngame::texGravityImpact01)
        .StaticField<VorlaEngine::Texture2D*>("texLaserImpact01", &MKIngame::texLaserImpact01)
        .StaticField<VorlaEngine::Texture2D*>("texBrokenPart01", &MKIngame::texBrokenPart01)
        .StaticField<VorlaEngine::Texture2D*>("texBrokenPart02", &MKIngame::texBrokenPart02)
        .StaticField<VorlaEngine::Texture2D*>("texWindPart02", &MKIngame::texWindPart02)
        .StaticField<VorlaEngine::Texture2D*>("texBullseyePart01", &MKIngame::texBullseyePart01)
        .StaticField<VorlaEngine::Texture2D*>("texWaterSpray01", &MKIngame::texWaterSpray01)
        .StaticField<VorlaEngine::Texture2D*>("texWaterPart01", &MKIngame::texWaterPart01)
        .StaticField<VorlaEngine::Texture2D*>("texPowerupPart01", &MKIngame::texPowerupPart01)
        .StaticField<VorlaEngine::Texture2D*>("texGravityPart01", &MKIngame::texGravityPart01)
        .StaticField<VorlaEngine::Texture2D*>("texBonePart01", &MKIngame::texBonePart01)
        .StaticField<VorlaEngine::Texture2D*>("texCritterEye", &MKIngame::texCritterEye)
        .StaticField<VorlaEngine::Texture2D*>("texSnowPart01", &MKIngame::texSnowPart01)
        .StaticField<VorlaEngine::Texture2D*>("texLeafPart01", &MKIngame::texLeafPart01)
        .StaticField<VorlaEngine::Texture2D*>("texLeafPart02", &MKIngame::texLeafPart02)
        .StaticField<VorlaEngine::Texture2D*>("texFirefly01", &MKIngame::texFirefly01)
        .StaticField<VorlaEngine::Texture2D*>("texRainPart01", &MKIngame::texRainPart01)
        .StaticField<VorlaEngine::Texture2D*>("texWaterSpatter01", &MKIngame::texWaterSpatter01)
        .StaticField<VorlaEngine::Texture2D*>("texColoredBlockPop", &MKIngame::texColoredBlockPop)
        .StaticField<VorlaEngine::Texture2D*>("texMachinePart01", &MKIngame::texMachinePart01)
        .StaticField<VorlaEngine::Texture2D*>("texMachinePart02", &MKIngame::texMachinePart02)
        .StaticField<VorlaEngine::Texture2D*>("texHeat", &MKIngame::texHeat)
        .StaticField<VorlaEngine::Texture2D*>("texBossShieldSpectrum", &MKIngame::texBossShieldSpectrum)
        .StaticField<VorlaEngine::Texture2D*>("texFire", &MKIngame::texFire)
        .StaticField<VorlaEngine::Texture2D*>("texCharMark01", &MKIngame::texCharMark01)
        .StaticField<VorlaEngine::Texture2D*>("texElectricity", &MKIngame::texElectricity)
        .Method<&MKIngame::get_ShakeLimit>("get_ShakeLimit")
        .Method<&MKIngame::set_ShakeLimit>("set_ShakeLimit")
        .StaticField<bool>("SwitchToNextLevel", &MKIngame::SwitchToNextLevel)
        .Field<&MKIngame::msgEverythingDied>("msgEverythingDied")
        .Field<&MKIngame::msgSpecialComplete>("msgSpecialComplete")
        .Field<&MKIngame::msgEndLevel>("msgEndLevel")
        .Field<&MKIngame::msgReadMessage>("msgReadMessage")
        .Field<&MKIngame::msgVictoryNext>("msgVictoryNext")
        .Field<&MKIngame::msgVictoryMenu>("msgVictoryMenu")
        .Field<&MKIngame::msgVictoryIns>("msgVictoryIns")
        .Field<&MKIngame::msgSpecialRetry>("msgSpecialRetry")
        .Field<&MKIngame::msgSpecialQuit>("msgSpecialQuit")
        .StaticField<Message*>("msgFailureRestart", &MKIngame::msgFailureRestart)
        .StaticField<Message*>("msgFailureQuit", &MKIngame::msgFailureQuit)
        .Field<&MKIngame::btnRestart>("btnRestart")
        .Field<&MKIngame::btnQuit>("btnQuit")
        .Field<&MKIngame::btnNext>("btnNext")
        .Field<&MKIngame::btnMenu>("btnMenu")
        .Field<&MKIngame::btnInsufficient>("btnInsufficient")
        .Field<&MKIngame::usedAimingTools>("usedAimingTools")
        .Field<&MKIngame::arrowColor>("arrowColor")
        .Field<&MKIngame::rectTargetFillColor>("rectTargetFillColor")
        .Field<&MKIngame::texTargetFillColor>("texTargetFillColor")
        .Method<&MKIngame::StoreGhostColorAndScale>("StoreGhostColorAndScale")
        .StaticField<int32_t>("TotalSaveableCritters", &MKIngame::TotalSaveableCritters)
        .StaticField<bool>("QuitLevelFromMenu", &MKIngame::QuitLevelFromMenu)
        .Method<&MKIngame::IsNextLevelAvailable>("IsNextLevelAvailable")
        .Field<&MKIngame::msgSensitivity0>("msgSensitivity0")
        .Field<&MKIngame::msgSensitivity1>("msgSensitivity1")
        .Field<&MKIngame::msgSensitivity2>("msgSensitivity2")
        .Field<&MKIngame::BloomFraction>("BloomFraction")
        .Field<&MKIngame::wtfvec>("wtfvec")
        .StaticField<VorlaEngine::Vector2>("vecCenterScreen", &MKIngame::vecCenterScreen)
        .StaticField<VorlaEngine::Vector2>("vecBackgroundOrigin", &MKIngame::vecBackgroundOrigin)
        .StaticField<VorlaEngine::Vector2>("vecBackgroundPos", &MKIngame::vecBackgroundPos)
        .StaticField<int32_t>("InitOffset", &MKIngame::InitOffset)
        .Method<&MKIngame::Activate>("Activate")
        .Method<&MKIngame::JunkExistingLevelItems>("JunkExistingLevelItems")
        .Method<static_cast<void (MKIngame::*)()>(&MKIngame::LoadContent)>("LoadContent")
        .Method<&MKIngame::Initialize>("Initialize")
        .Method<&MKIngame::get_UsedAimingTools>("get_UsedAimingTools")
        .Method<&MKIngame::set_UsedAimingTools>("set_UsedAimingTools")
        .Constructor<&MKIngame::Construct>()
        .Field<&MKIngame::ShowBoundingBoxes>("ShowBoundingBoxes")
        .Register();
} // namespace

// Runs the chosen fields through a 64-bit FNV-1a hash, one byte at a time. The result depends on
// the order of the fields as well as their values, so adding, removing or moving a mix call
// changes every digest, and digests taken before and after such a change cannot be compared.
uint64_t MKIngame::SessionStateHash()
{
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            // FNV-1a xors the byte in first and multiplies afterwards; swapping the two steps
            // would give a different hash.
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    };
    // Hashes the raw bytes of a value, so floats are compared by bit pattern: 0.0 and -0.0 give
    // different digests though they compare equal. Vectors are passed one component at a time.
    const auto mixValue = [&mix](const auto& value)
    {
        mix(&value, sizeof(value));
    };
    const Level* level = LevelCurrent;
    Managed::List<LevelObject*>* objects = level != nullptr ? level->ListAllObjects : nullptr;
    // A missing level or list gives -1 and an empty list gives 0, so the two states hash
    // differently. With -1 the loop below does not run.
    const int32_t count = objects != nullptr ? objects->Count() : -1;
    mixValue(count);
    for (int32_t k = 0; k < count; ++k)
    {
        const LevelObject* obj = (*objects)[k];
        if (obj == nullptr)
        {
            // A null entry still leaves its index in the hash, so a gap at position 1 differs from
            // a gap at position 2.
            mixValue(k);
            continue;
        }
        const VorlaEngine::Vector2 at = obj->get_Position();
        // The flags are copied into one array so they can be mixed in a single call; their order
        // in it is part of the digest.
        const bool flags[] = {obj->Captured,        obj->Permanent, obj->CritterDeadCheck,
                              obj->ScheduleRemoval, obj->Enabled,   obj->Visible};
        mixValue(obj->Kind);
        mixValue(at.x);
        mixValue(at.y);
        mixValue(obj->Rotation);
        mix(flags, sizeof(flags));
        // The runtime class is checked before the cast, since Velocity and IsBeingDragged exist
        // only on physics bodies.
        if (Managed::IsInstanceOf(obj, Managed::ClassOf<PhysObject>()))
        {
            const auto* body = reinterpret_cast<const PhysObject*>(obj);
            mixValue(body->Velocity.x);
            mixValue(body->Velocity.y);
            mixValue(body->IsBeingDragged);
        }
        // From here on Kind alone decides the cast, so an object's Kind has to match its real type
        // or the wrong memory would be read.
        if (obj->Kind == LevelObjectKind::Critter)
        {
            const auto* critter = reinterpret_cast<const Critter*>(obj);
            mixValue(critter->Dead);
            mixValue(critter->isGrounded);
        }
        else if (obj->Kind == LevelObjectKind::Elevator)
        {
            mixValue(reinterpret_cast<const Elevator*>(obj)->levelEnding);
        }
    }
    // With no level these fields are simply left out; the -1 mixed in above already marks that
    // case.
    if (level != nullptr)
    {
        mixValue(level->InternalTimer);
        if (const auto* rules = reinterpret_cast<const Ruleset*>(level->Ruleset))
        {
            mixValue(rules->crittersSaved);
            mixValue(rules->sp_IconFadeTimer);
            mixValue(rules->Tracker_ElevatorDeparted);
        }
    }
    // The booleans are widened to 0 or 1 so that the array holds one type and can be hashed as a
    // single block.
    const int32_t counters[] = {OriginalCritterCount, TotalDeadCritters,     deadCheck,
                                InitOffset,           EndLevelCheck ? 1 : 0, waitForDeadMessage ? 1 : 0};
    mix(counters, sizeof(counters));
    // Shake, aim and target positions are class-wide, so they are hashed even when no level is
    // loaded.
    const float values[] = {ShakeOffset.x,        ShakeOffset.y,       shakeLimit,           AutoLevelEndDelay,
                            fArrowScale[0],       fArrowScale[1],      posTargetPlayer[0].x, posTargetPlayer[0].y,
                            posTargetPlayer[1].x, posTargetPlayer[1].y};
    mix(values, sizeof(values));
    return hash;
}

// Turns the aim vector into polar form for the ghost and uses its length to choose a column of the
// colour strip. The position, length and angle are stored before the strip is needed, so they are
// up to date even when no colour can be read.
void MKIngame::StoreGhostColorAndScale(VorlaEngine::Vector2 tempVec)
{
    // Cleared on every call and not set again here, so the ghost stays unavailable until other
    // code enables it.
    PhysObject::GhostAvailable = false;
    // Without a first target the earlier GhostTargetPosition stays, while the length and angle
    // below still change.
    if (TargetPlayer != nullptr && TargetPlayer->Length() > 0 && (*TargetPlayer)[0] != nullptr)
    {
        PhysObject::GhostTargetPosition = reinterpret_cast<LevelObject*>((*TargetPlayer)[0])->get_Position();
    }
    // For the vector (0.3, 0.4) the length is 0.5 and the angle about 0.93 radians. A zero vector
    // gives 0 for both.
    PhysObject::GhostTargetArrowScale = std::sqrt(tempVec.x * tempVec.x + tempVec.y * tempVec.y);
    PhysObject::GhostTargetArrowAngle = std::atan2(tempVec.y, tempVec.x);
    // Strong flicks read the left end of the strip and weak ones the right. A length of 0.5 gives
    // 127.5, truncated to 127, so column 128; length 1 gives column 0 and length 0 column 255. A
    // length above 1 would make the column negative, hence the limit on the argument.
    rectTargetFillColor.m_XMin = 255.0f - float(int32_t(PhysObject::GhostTargetArrowScale * 255.0f));
    if (texTargetFillColor == nullptr)
    {
        return;
    }
    // The column was just computed; the row comes from rectTargetFillColor as it was set up
    // elsewhere and is not changed here.
    const VorlaEngine::Color picked =
        texTargetFillColor->GetPixel(int32_t(rectTargetFillColor.m_XMin), int32_t(rectTargetFillColor.m_YMin));
    // Only entry 0, the first player's arrow, takes the new colour. The ghost gets it even when
    // the array is missing or empty.
    if (arrowColor != nullptr && arrowColor->Length() > 0)
    {
        (*arrowColor)[0] = picked;
    }
    PhysObject::GhostColor = picked;
}

// Null is the signal for UpdateTargetCollisions to gather the row again. While the list exists,
// objects that join the level later are not part of it.
Managed::List<LevelObject*>* MKIngame::TargetCollisionList = nullptr;
VorlaEngine::Rect MKIngame::MouseMovementTargetCollider;

namespace
{
// The first solid block of the row that the probe overlaps; null when none.
const LevelObject* BlockInProbe(const VorlaEngine::Rect& probe)
{
    // The list is used without a null test, so the caller must have created it first, as
    // UpdateTargetCollisions does.
    Managed::List<LevelObject*>* row = MKIngame::TargetCollisionList;
    for (int32_t k = 0; k < row->Count(); ++k)
    {
        const LevelObject* obj = (*row)[k];
        // The collision rule and rectangle are read on each call, not when the row was gathered. A
        // block that stops being Solid therefore stops blocking the aim at once, although it stays
        // in the list.
        if (obj != nullptr && obj->CollisionRules == CollisionRules::Solid &&
            Extensions::MyExtensions::Intersects(obj->BoundingRect, probe))
        {
            return obj;
        }
    }
    return nullptr;
}
} // namespace

// Works in two passes after the row has been gathered: the first walks left from the target to
// find the stretch's left end, the second widens the stretch rightwards from there. The right pass
// measures from the left end, so the order cannot be swapped. When the level or the first target
// is missing, the previous collider is kept.
void MKIngame::UpdateTargetCollisions()
{
    const Level* level = LevelCurrent;
    if (level == nullptr || TargetPlayer == nullptr || TargetPlayer->Length() < 1 || (*TargetPlayer)[0] == nullptr)
    {
        return;
    }
    const VorlaEngine::Rect target = static_cast<LevelObject*>((*TargetPlayer)[0])->BoundingRect;
    const float screenWidth = MKMain::SCREENAREA.m_Width;
    // A reference to the static collider, so it changes throughout the search and holds the
    // finished stretch only when the method returns.
    VorlaEngine::Rect& c = MouseMovementTargetCollider;
    if (TargetCollisionList == nullptr)
    {
        TargetCollisionList = Managed::NewList<LevelObject*>();
        // The collider serves for a moment as a strip across the whole screen at the target's
        // height. Solid objects touching that strip make up the row, so membership depends on
        // where the target stands at this first call.
        c = VorlaEngine::Rect(0.0f, target.m_YMin, screenWidth, target.m_Height);
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
        {
            LevelObject* obj = (*objects)[k];
            if (obj != nullptr && obj->IsSolidObject && Extensions::MyExtensions::Intersects(obj->BoundingRect, c))
            {
                TargetCollisionList->Add(obj);
            }
        }
    }
    // Restarts from the target's present position. The probe is 16 wide, the same as the step, so
    // the left walk leaves no gap between one probe and the next.
    c = VorlaEngine::Rect(target.m_XMin, target.m_YMin, 16.0f, target.m_Height);
    // A screen's width in 16-pixel steps reaches either edge from anywhere on it; the bound keeps a NaN
    // position, which no comparison stops, from holding the frame.
    const int32_t maxSteps = screenWidth > 0.0f ? int32_t(screenWidth / 16.0f) + 2 : 2;
    // A 1280-pixel screen allows 80 + 2 = 82 steps; a width of zero or less leaves 2.
    for (int32_t step = 0; step < maxSteps; ++step)
    {
        // The probe moves before it is tested, so the first test covers the 16 pixels directly
        // left of the target.
        c.m_XMin -= 16.0f;
        bool found = false;
        if (const LevelObject* block = BlockInProbe(c))
        {
            // Snaps to the block's right edge instead of the step grid. With the target at 200 and
            // a block from 100 to 132, the probe moves through 184, 168, 152 and 136 to 120,
            // overlaps there and is set to 132.
            c.m_XMin = block->BoundingRect.m_XMin + block->BoundingRect.m_Width;
            found = true;
        }
        // Tested after the snap as well, so a block lying partly beyond the left edge cannot leave
        // a negative start.
        if (c.m_XMin < 0.0f)
        {
            c.m_XMin = 0.0f;
            found = true;
        }
        if (found)
        {
            break;
        }
    }
    // The left end now stays put and only the width grows, starting from 16. Each test covers the
    // whole stretch so far, not just the newest 16 pixels.
    for (int32_t step = 0; step < maxSteps; ++step)
    {
        c.m_Width += 16.0f;
        bool found = false;
        if (const LevelObject* block = BlockInProbe(c))
        {
            // Ends the stretch exactly at the block's left edge. With the left end at 132 and a
            // block starting at 400, the overlap shows at width 272 and the width is cut back to
            // 268.
            c.m_Width = block->BoundingRect.m_XMin - c.m_XMin;
            found = true;
        }
        // The screen edge has the last word, even after a block was found, so the stretch never
        // reaches past the right side: from 132 on a 1280-pixel screen the width is at most 1148.
        if (c.m_XMin + c.m_Width > screenWidth)
        {
            c.m_Width = screenWidth - c.m_XMin;
            break;
        }
        if (found)
        {
            break;
        }
    }
}
} // namespace Game
