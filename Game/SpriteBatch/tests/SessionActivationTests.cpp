// The play session put to work: its content loading (textures, palette, exit zones, the end texts and
// their layout), the background placement of each style, and putting fixture levels into play and
// taking them down again.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/LevelLights.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/tests/ParticleTestFixture.h"
#include "Game/SpriteBatch/tests/TextDrawingFixture.h"
#include "Platform/Managed/StringOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using Game::Level;
using Game::LevelObject;
using Game::LevelObjectKind;
using Game::LevelStyle;
using Game::MKHUD;
using Game::MKIngame;
using Game::MKMain;
using Game::RulesetType;
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// A null string becomes visible text, so a failed comparison prints "(null)" instead of ending the
// test run.
std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string("(null)");
}

// Searching backwards from position 0 can match only at the very start, so a prefix that occurs
// later in the text does not count. A null text is compared as "(null)".
bool StartsWith(Managed::String* text, const char* prefix)
{
    return Utf8(text).rfind(prefix, 0) == 0;
}

// ---- Putting levels into play ----

class Activation : public ParticleTesting::Particles
{
protected:
    void SetUp() override
    {
        Particles::SetUp();
        // The event handlers are static; any left by another test would answer the buttons and
        // elevators raised here.
        Game::GameEvents::Reset();
        session = MKIngame::New();
        MKMain::MKIngame = session;
        MKIngame::vecCenterScreen = Vector2(640, 360);
        MKIngame::ColorList = Managed::NewList<Color>();
        // Red is a tenth of the index, so every entry is a different colour: index 3 has 0.3 and
        // index 7 has 0.7. A test can thus tell from the colour which index was used.
        for (int32_t i = 0; i < 10; ++i)
        {
            MKIngame::ColorList->Add(Color(0.1f * float(i), 0.5f, 0.5f, 1.0f));
        }
        // These two messages are static and normally come with the content, which this fixture
        // does not load. Activation hides them, so they have to exist first.
        MKIngame::msgFailureQuit = Game::Message::New();
        MKIngame::msgFailureRestart = Game::Message::New();
    }

    // The session is still needed to remove its fluid walls, so that comes before the base class
    // tears its world down; the session's statics are reset last.
    void TearDown() override
    {
        Game::GameEvents::Reset();
        MKMain::MKMainMenu = nullptr;
        Game::Campaign::Instance = nullptr;
        Game::MKMainMenu::menuLastActive = 0;
        Game::MKMainMenu::IsLevelOfTheWeek = false;
        // Activation builds the level's fluid walls; the next tear-down would take them, this one does.
        session->RemoveFluidPhysics();
        Particles::TearDown();
        MKIngame::ResetStatics();
    }

    // Builds an object of the level's own list as loading would leave it, before activation. `box`
    // is given by its corner, but the position is the centre and the bounding rectangle keeps only
    // the size: a box of (200, 400, 128, 192) sits at (264, 496).
    template <class T>
    T* Add(Rect box, int32_t id)
    {
        auto* obj = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
        obj->BoundingRect = Rect(0, 0, box.width(), box.height());
        obj->set_Position(Vector2(box.x() + box.width() * 0.5f, box.y() + box.height() * 0.5f));
        // The id is how a level refers to its targets and elevators and how a device names its
        // button, so it must be set before Activate resolves them.
        obj->UniqueID = id;
        level->ListAllObjects->Add(obj);
        // The count is a separate field and has to be raised by hand with each entry added to the
        // list.
        ++level->TotalObjects;
        return obj;
    }

    // Searches the list afresh on each call, so objects that activation added itself, such as
    // targets, glows and lamps, are found too. Null entries are skipped.
    std::vector<LevelObject*> OfKind(LevelObjectKind kind) const
    {
        std::vector<LevelObject*> found;
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            LevelObject* obj = (*level->ListAllObjects)[k];
            if (obj != nullptr && obj->Kind == kind)
            {
                found.push_back(obj);
            }
        }
        return found;
    }

    MKIngame* session = nullptr;
};

TEST_F(Activation, PicksTheTargetsAndElevatorsOrMakesTheTargets)
{
    struct Case
    {
        const char* what;
        RulesetType type;
        int32_t elevators;
        bool nameElevators;
    };

    const Case cases[] = {
        {"one player, no target", RulesetType::Singleplayer, 0, false},
        {"two players, no targets", RulesetType::Multiplayer, 0, false},
        {"two elevators with default ids", RulesetType::Singleplayer, 2, false},
        {"two elevators named for the players", RulesetType::Multiplayer, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level = Level::New();
        level->RulesetType = c.type;
        MKIngame::LevelCurrent = level;
        std::vector<Game::Elevator*> elevators;
        // The elevators stand at x 200 and 600 with the ids 10 and 11, in list order; the later
        // checks depend on both the order and the ids.
        for (int32_t e = 0; e < c.elevators; ++e)
        {
            elevators.push_back(Add<Game::Elevator>(Rect(200.0f + 400.0f * float(e), 400, 128, 192), 10 + e));
        }
        // This elevator is set only in the level's field and never joins the object list. If it is
        // still there after activation, the field was left alone; when the elevators are named, it
        // must give way to the second one.
        auto* earlier = static_cast<Game::Elevator*>(Game::NewLevelObject(Managed::ClassOf<Game::Elevator>()));
        level->Elevator2 = earlier;
        if (c.nameElevators)
        {
            // The ids given in the loop above. Without them the level keeps its default ids, which
            // match neither elevator.
            level->MP_Elevator1 = 10;
            level->MP_Elevator2 = 11;
        }

        MKIngame::Activate();

        const std::vector<LevelObject*> targets = OfKind(LevelObjectKind::Target);
        ASSERT_EQ(targets.size(), c.type == RulesetType::Multiplayer ? 2u : 1u);
        auto* first = static_cast<LevelObject*>(level->TargetPlayer1);
        ASSERT_NE(first, nullptr);
        // The session's array and the level's field must hold the same object, not two targets of
        // the same kind.
        EXPECT_EQ((*MKIngame::TargetPlayer)[0], level->TargetPlayer1);
        EXPECT_EQ(first->TextureID, 6);
        EXPECT_EQ(first->BoundingRect.width(), 16.0f) << "the made target is shrunk to 16 x 16";
        EXPECT_EQ(first->BoundingRect.height(), 16.0f);
        if (c.type == RulesetType::Multiplayer)
        {
            auto* second = static_cast<LevelObject*>(level->TargetPlayer2);
            ASSERT_NE(second, nullptr);
            // With two players the made targets stand 128 to each side of the screen centre: 640 -
            // 128 = 512 and 640 + 128 = 768.
            EXPECT_EQ(first->get_Position(), Vector2(512, 360));
            EXPECT_EQ(second->get_Position(), Vector2(768, 360));
            EXPECT_EQ((*MKIngame::TargetPlayer)[1], level->TargetPlayer2);
        }
        else
        {
            EXPECT_EQ(first->get_Position(), Vector2(640, 360));
            // For a single player the target's place is also stored here, which held another value
            // since construction.
            EXPECT_EQ(session->wtfvec, Vector2(640, 360));
        }
        if (c.elevators == 0)
        {
            EXPECT_EQ(level->Elevator1, nullptr);
        }
        else if (c.nameElevators)
        {
            EXPECT_EQ(level->Elevator1, elevators[0]);
            EXPECT_EQ(level->Elevator2, elevators[1]);
        }
        else
        {
            EXPECT_EQ(level->Elevator1, elevators[1]) << "the later elevator is the exit";
            EXPECT_EQ(level->Elevator2, earlier) << "no elevator is named for the second player";
        }
        // Each pass makes a new level, so the old one is taken down first; otherwise its objects
        // would stay joined to the events during the next pass.
        MKIngame::JunkExistingLevelItems();
        Game::GameEvents::Reset();
    }
}

// Neither branch leaves a debug line: the HUD would draw it at the top left of the first play frame.
TEST_F(Activation, TallScreensMoveObjectsDownOnlyInPlayAndNoDebugLineIsLeft)
{
    struct Case
    {
        float height;
        Game::GameState state;
        float shift;
    };

    // The two shifts equal half of what the height has above 704: (960 - 704) / 2 = 128 and (768 -
    // 704) / 2 = 32. A height of 720 moves nothing, though the same sum would give 8, and a
    // preview moves nothing at any height.
    const Case cases[] = {
        {960, Game::GameState::Ingame, 128},
        {768, Game::GameState::Ingame, 32},
        {960, Game::GameState::Preview, 0},
        {720, Game::GameState::Ingame, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        SCOPED_TRACE(int(c.state));
        level = Level::New();
        MKIngame::LevelCurrent = level;
        // Both the screen area and the state are read during activation, so they are set before
        // it.
        MKMain::SCREENAREA = Rect(0, 0, 1280, c.height);
        MKMain::GameState = c.state;
        LevelObject* block = Add<Game::LevelSolidObject>(Rect(100, 100, 64, 64), 5);
        LevelObject* target = Add<Game::Target>(Rect(600, 300, 64, 64), 6);
        // Matches the id of the target added above, so activation finds an existing target and
        // makes none of its own.
        level->MP_TargetPlayer1 = 6;
        MKHUD::DebugLine(nullptr); // sets the HUD's texts up
        // Setting up the HUD may leave text here, so it is emptied first; anything found after
        // activation was then written by activation.
        MKHUD::strDebugText = MKHUD::strEmpty;

        MKIngame::Activate();

        EXPECT_TRUE(Managed::StringEquals(MKHUD::strDebugText, MKHUD::strEmpty)) << Utf8(MKHUD::strDebugText);
        // The centre of a 64 wide box at 100 is 132, and the shift is added to y alone. The target
        // moves by the same amount, from 332 to 460 on a 960 high screen.
        EXPECT_EQ(block->get_Position(), Vector2(132, 132 + c.shift));
        EXPECT_EQ(target->get_Position(), Vector2(632, 332 + c.shift));
        EXPECT_EQ(level->TargetPlayer1, target) << "the level's own target is kept";
        MKIngame::JunkExistingLevelItems();
    }
}

TEST_F(Activation, CountsCrittersAndKeepsTheLevelsRuleSet)
{
    // The first activation has no critters and no rule set, which shows the zero counts and the
    // rule set made by default. It is junked before the critters join the same level.
    MKIngame::Activate();
    EXPECT_EQ(MKIngame::OriginalCritterCount, 0);
    EXPECT_EQ(MKIngame::TotalSaveableCritters, 0);
    auto* rules = reinterpret_cast<Game::Ruleset*>(level->Ruleset);
    ASSERT_NE(rules, nullptr) << "a level without a rule set gets one";
    EXPECT_EQ(rules->get_NumPlayers(), 1);
    MKIngame::JunkExistingLevelItems();

    for (int32_t k = 0; k < 3; ++k)
    {
        // Only the middle one of three is enabled, so the total is 3 and the saveable count 2.
        Add<Game::Critter>(Rect(200.0f + 100.0f * float(k), 300, 64, 64), 20 + k)->Enabled = k == 1;
    }
    // A count left from an earlier play; activation has to set it back to zero.
    MKIngame::TotalDeadCritters = 4;
    MKIngame::Activate();
    EXPECT_EQ(MKIngame::OriginalCritterCount, 3);
    EXPECT_EQ(MKIngame::TotalSaveableCritters, 2) << "an enabled critter cannot be saved";
    EXPECT_EQ(MKIngame::TotalDeadCritters, 0);
    // Compares with the rule set made by the first activation: the second one must find it and not
    // put another in its place.
    EXPECT_EQ(level->Ruleset, rules) << "an existing rule set is kept";
}

// The switched kinds join the button event through their own activation when the level is put into
// play, as the session calls it for every object, and leave it when the level is junked.
TEST_F(Activation, SwitchedKindsHearTheirButtonOnceInPlayAndNoLongerOnceJunked)
{
    auto* bomb = Add<Game::Bomb>(Rect(600, 300, 64, 64), 31);
    auto* pipe = Add<Game::WaterPipe>(Rect(700, 100, 64, 64), 32);
    auto* zapper = Add<Game::Zapper>(Rect(800, 100, 64, 64), 33);
    for (LevelObject* device : std::initializer_list<LevelObject*>{bomb, pipe, zapper})
    {
        // Each device names its button by id, and 3 is the id given to the button below. All three
        // start from the same button event.
        device->Activator = 3;
    }
    // The button is not part of the level's list. It serves only as the sender, and the devices
    // recognise it by its id.
    auto* button = static_cast<Game::Button*>(Game::NewLevelObject(Managed::ClassOf<Game::Button>()));
    button->UniqueID = 3;
    MKIngame::Activate();
    Game::GameEvents::RaiseButton(button, Game::ButtonAlert::Down);
    EXPECT_TRUE(bomb->ScheduleRemoval) << "the bomb goes off";
    EXPECT_TRUE(pipe->Enabled) << "the pipe is switched on";
    EXPECT_TRUE(zapper->Enabled) << "the zapper is switched on";

    MKIngame::JunkExistingLevelItems();
    // The objects still exist after the junking, so they can be looked at: both must keep the
    // state they had before this event. The bomb is left out, as it was already spent by the first
    // press.
    Game::GameEvents::RaiseButton(button, Game::ButtonAlert::Up);
    EXPECT_TRUE(pipe->Enabled) << "a junked pipe no longer hears the button";
    EXPECT_TRUE(zapper->Enabled) << "a junked zapper no longer hears the button";
}

TEST_F(Activation, ObjectsAreColouredGlowingSortedAndListedForParticles)
{
    // One coloured light is enough to show what activation adds for it: a glow that takes its
    // palette colour and two halos.
    Game::ButtonLight* light = Add<Game::ButtonLight>(Rect(300, 300, 64, 64), 30);
    light->ColorIndex = 3;
    LevelObject* solid = Add<Game::LevelSolidObject>(Rect(0, 600, 256, 64), 31);
    solid->IsSolidObject = true;
    solid->Colorable = true;
    solid->ColorIndex = 7;
    // An override set in the level replaces the draw order that activation would otherwise give
    // the object, which the check on DrawOrder confirms.
    solid->DrawOrderOverride = 0.99f;
    LevelObject* saw = Add<Game::Buzzsaw>(Rect(500, 500, 64, 64), 32);
    // The saw and the bullseye are marked solid as well, so the kind, and not the flag alone,
    // decides what becomes a wall for particles.
    saw->IsSolidObject = true;
    Add<Game::Bullseye>(Rect(700, 500, 64, 64), 33)->IsSolidObject = true;

    MKIngame::Activate();

    const std::vector<LevelObject*> glows = OfKind(LevelObjectKind::LightGlow);
    ASSERT_EQ(glows.size(), 1u);
    auto* glow = static_cast<Game::LightGlow*>(glows[0]);
    EXPECT_EQ(glow->Parent, light);
    EXPECT_EQ(glow->Alpha, 0.25f);
    EXPECT_EQ(glow->Scale, 2.0f);
    EXPECT_EQ(glow->Color, (*MKIngame::ColorList)[3]);
    const std::vector<LevelObject*> halos = OfKind(LevelObjectKind::ButtonLightGlow);
    ASSERT_EQ(halos.size(), 2u);
    std::vector<int32_t> modifiers;
    for (LevelObject* halo : halos)
    {
        EXPECT_EQ(static_cast<Game::ButtonLightGlow*>(halo)->Parent, light);
        modifiers.push_back(static_cast<Game::ButtonLightGlow*>(halo)->Modifier);
    }
    // Activation sorts the object list by draw order, so the two halos may be found in either
    // order; sorting the modifiers makes the comparison independent of it.
    std::sort(modifiers.begin(), modifiers.end());
    EXPECT_EQ(modifiers, (std::vector<int32_t>{-1, 1}));

    EXPECT_EQ(solid->Color, (*MKIngame::ColorList)[7]);
    EXPECT_EQ(solid->DrawOrder, 0.99f);

    // The count is asserted before the first entry is read, and a count of one also proves that
    // the remaining solid object is the plain block.
    ASSERT_EQ(manager->CountOfSolidObjects, 1) << "saws and bullseyes are no particle walls";
    EXPECT_EQ((*manager->ListOfSolidObjects)[0], solid);
    EXPECT_NE(MKIngame::Quadtree, nullptr);
    // Comparing each neighbouring pair is enough to show the whole list sorted. Equal draw orders
    // are allowed, and the glows added by activation are included.
    for (int32_t k = 1; k < level->ListAllObjects->Count(); ++k)
    {
        EXPECT_LE(LevelObject::CompareDrawOrder((*level->ListAllObjects)[k - 1], (*level->ListAllObjects)[k]), 0);
    }
    for (LevelObject* obj : {static_cast<LevelObject*>(light), solid, saw})
    {
        EXPECT_EQ(obj->InitOffsetAmount, 1024.0f);
    }
}

TEST_F(Activation, ResetsTheSessionAndEmptiesTheEffects)
{
    // Fills the session with leftovers of an earlier play. Each value differs from the one
    // expected after activation, so a field that is not reset shows up in the checks below.
    MKIngame::set_EndLevelCheck(true);
    MKIngame::EndLevelWait = 2.0f;
    MKIngame::deadCheck = 3;
    MKIngame::QuitLevelFromMenu = true;
    MKIngame::GhostDots = 2;
    MKIngame::ShakeOffset = Vector2(3, 3);
    MKIngame::set_ShakeLimit(9.0f);
    MKIngame::JunkList->Add(Managed::NewString("junk"));
    Game::ExplosionFlash::New(Vector2(1, 1), 1.0f);
    Game::DecalManager::TotalDecals = 5;
    MKIngame::PowerupSlot1[0] = Game::PowerupType(3);
    (*MKIngame::get_lvlDragObject())[1] = static_cast<Game::PhysObject*>(Add<Game::Target>(Rect(0, 0, 8, 8), 40));
    session->btnNext->set_Visible(true);
    MKIngame::msgFailureQuit->Visible = true;

    MKIngame::Activate();

    EXPECT_FALSE(MKIngame::get_EndLevelCheck());
    EXPECT_EQ(MKIngame::EndLevelWait, 0.0f);
    EXPECT_EQ(MKIngame::deadCheck, 0);
    EXPECT_FALSE(MKIngame::QuitLevelFromMenu);
    EXPECT_TRUE(MKIngame::IgnoreRecentMouseMovement);
    // Not zero but a start value of its own; the 2 set above must not survive.
    EXPECT_EQ(MKIngame::GhostDots, 8);
    EXPECT_EQ(MKIngame::GhostLastTargetAngle, -999.0f);
    EXPECT_EQ(MKIngame::ShakeOffset, Vector2(0, 0));
    EXPECT_EQ(MKIngame::get_ShakeLimit(), 0.0f);
    EXPECT_EQ(MKIngame::JunkList->Count(), 0);
    EXPECT_EQ(Game::ExplosionManager::get_Flashes()->Count(), 0);
    EXPECT_EQ(Game::DecalManager::TotalDecals, 0);
    EXPECT_EQ(Game::ExplosionManager::LevelCurrent, level);
    EXPECT_EQ(MKIngame::PowerupSlot1[0], Game::PowerupType::None);
    // Slot 1 held a target before activation. A pointer kept here would let the player go on
    // dragging an object from the earlier play.
    EXPECT_EQ((*MKIngame::get_lvlDragObject())[1], nullptr);
    EXPECT_FALSE(session->btnNext->get_Visible());
    EXPECT_FALSE(MKIngame::msgFailureQuit->Visible);
    EXPECT_EQ(MKIngame::InitOffset, -1);
    EXPECT_EQ(level->rectOutOfBounds, Level::DefaultOutOfBounds());
}

TEST_F(Activation, StyleFollowsTheStageTheMenuPlayedFrom)
{
    auto* menu = Game::MKMainMenu::New();
    menu->SPCampaignMenu = Game::MenuSystem::New(8);
    menu->menuSpecialLevels = Game::MenuSystem::New(8);
    // With four levels to a stage, 24 rows make six stages, which is what the highest selection,
    // 23, needs. The special levels get as many rows because both menus are given the same
    // selection below.
    for (int32_t i = 0; i < 24; ++i)
    {
        menu->SPCampaignMenu->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("level")));
        menu->menuSpecialLevels->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("special")));
    }
    MKMain::MKMainMenu = menu;
    auto* campaign = reinterpret_cast<Game::Campaign*>(Managed::NewObject(Managed::ClassOf<Game::Campaign>()));
    // The stage is the selected row divided by this number, fraction dropped, so it must be set
    // before any activation from the campaign menu.
    campaign->LevelsPerStage = 4;
    Game::Campaign::Instance = campaign;

    struct Case
    {
        const char* what;
        int32_t lastActive;
        bool weekly;
        int32_t selection;
        Game::GameState state;
        LevelStyle style;
    };

    // A last active menu of 0 is the campaign, 1 the special levels and 2 a custom level. Rows
    // count from zero: 9 / 4 gives stage 2 and 23 / 4 gives stage 5. Special row 4 has a style of
    // its own, row 6 does not. The weekly level and the preview use the same row 9 as the first
    // case, so only the flag or the state keeps their style.
    const Case cases[] = {
        {"campaign level 9 is in stage 2", 0, false, 9, Game::GameState::Ingame, LevelStyle::Swamp},
        {"campaign level 23 is in stage 5", 0, false, 23, Game::GameState::Ingame, LevelStyle::Storm},
        {"the fifth special level", 1, false, 4, Game::GameState::Ingame, LevelStyle::Snowy},
        {"a seventh special level keeps its style", 1, false, 6, Game::GameState::Ingame, LevelStyle::Forest},
        {"the level of the week keeps its style", 0, true, 9, Game::GameState::Ingame, LevelStyle::Forest},
        {"a custom level keeps its style", 2, false, 0, Game::GameState::Ingame, LevelStyle::Forest},
        {"a preview keeps its style", 0, false, 9, Game::GameState::Preview, LevelStyle::Forest},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level = Level::New();
        // Every level starts as Forest, so a case that expects Forest shows that activation did
        // not write the style.
        level->LevelStyle = LevelStyle::Forest;
        MKIngame::LevelCurrent = level;
        Game::MKMainMenu::menuLastActive = c.lastActive;
        Game::MKMainMenu::IsLevelOfTheWeek = c.weekly;
        MKMain::GameState = c.state;
        // Both menus get the same row, so a wrong result cannot be hidden by the other menu
        // standing elsewhere; only the last active menu decides which one counts.
        menu->SPCampaignMenu->set_CurrentSelection(c.selection);
        menu->menuSpecialLevels->set_CurrentSelection(c.selection);
        MKIngame::Activate();
        EXPECT_EQ(level->LevelStyle, c.style);
        MKIngame::JunkExistingLevelItems();
        Game::GameEvents::Reset();
    }
}

TEST_F(Activation, SnowyLevelsGetFiveHiddenLampsScaledForTheBloom)
{
    level->LevelStyle = LevelStyle::Snowy;
    // The lamps' scales depend on this value, so it is fixed before activation.
    session->BloomFraction = 4.0f;
    MKIngame::Activate();
    const std::vector<LevelObject*> lamps = OfKind(LevelObjectKind::LightGlow);
    ASSERT_EQ(lamps.size(), 5u);
    std::vector<float> scales;
    for (LevelObject* lamp : lamps)
    {
        EXPECT_FALSE(lamp->Visible);
        scales.push_back(lamp->Scale);
    }
    // The lamps come in draw order, not by size, so the scales are sorted and only the smallest,
    // about 1.80, and the largest, about 2.09, are checked.
    std::sort(scales.begin(), scales.end());
    EXPECT_FLOAT_EQ(scales.front(), 1.33f * 1.35f);
    EXPECT_FLOAT_EQ(scales.back(), 1.25f * 1.67f);
    // A 16:9 screen puts the snowy background's origin at 458 and its position at the screen centre,
    // so the lamps rise by 98.
    const auto lowest =
        std::max_element(lamps.begin(), lamps.end(),
                         [](LevelObject* a, LevelObject* b) { return a->get_Position().y < b->get_Position().y; });
    // Y grows downwards, so the largest y is the lowest lamp. The rise is 458 - 360 = 98, which
    // puts it at 712 - 98 = 614.
    EXPECT_EQ((*lowest)->get_Position(), Vector2(631, 712 - 98));
}

// The rule set and the objects leave the events at tear-down; the same level played again joins
// them again, once however often it is activated, and its exit elevator still ends it.
TEST_F(Activation, TheSameLevelActivatedAgainStillEndsAndLeavesNoOldHandlers)
{
    // The elevator is the level's only one and so becomes its exit; the light stands for the
    // objects that join the button event.
    Game::Elevator* exit = Add<Game::Elevator>(Rect(900, 400, 128, 192), 50);
    Game::ButtonLight* light = Add<Game::ButtonLight>(Rect(300, 300, 64, 64), 51);
    MKIngame::Activate();
    auto* rules = reinterpret_cast<Game::Ruleset*>(level->Ruleset);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(Game::GameEvents::ElevatorHandlersOf(rules), 1);
    EXPECT_EQ(Game::GameEvents::ButtonHandlersOf(light), 1);

    MKIngame::JunkExistingLevelItems();
    EXPECT_EQ(Game::GameEvents::ElevatorHandlersOf(rules), 0);
    // The list now also holds the glows made by activation, so this covers the made objects along
    // with the placed ones.
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        EXPECT_EQ(Game::GameEvents::ButtonHandlersOf((*level->ListAllObjects)[k]), 0) << k;
    }

    // Two activations in a row without a junk between them: joining must not add a second handler,
    // or each event would be handled twice.
    MKIngame::Activate();
    MKIngame::Activate();
    EXPECT_EQ(Game::GameEvents::ElevatorHandlersOf(rules), 1) << "joined once, however often activated";
    EXPECT_EQ(level->Ruleset, rules);
    // The counts above only show that a handler is registered; raising the event shows that it
    // still works for the rule set kept from the first play.
    Game::GameEvents::RaiseElevator(exit);
    EXPECT_TRUE(rules->Tracker_ElevatorDeparted) << "the exit elevator still ends the level";
}

// ---- Content ----

class SessionContent : public SpriteBatchTesting::TextDrawing
{
protected:
    void SetUp() override
    {
        TextDrawing::SetUp();
        // The screen areas and fonts come before any session is made, because its constructor
        // already measures and places texts with them. A session made first would have no fonts to
        // hand to its buttons and notices.
        MKMain::SetScreenAreas(1280, 720);
        MKMain::Font18 = FontOfSize(18);
        MKMain::Font24 = FontOfSize(24);
        MKMain::Font36 = FontOfSize(36);
        MKMain::Font48 = FontOfSize(48);
        // Loading stores textures in this array at indices up to 43, so 44 entries are the least
        // that will do.
        MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 44));
    }

    // Loads with a texture per name (none for `missing`), recording the names asked for.
    MKIngame* Loaded(const char* missing = "")
    {
        MKIngame* session = MKIngame::New();
        session->LoadContent(
            [&](Managed::String* name) -> VorlaEngine::Texture2D*
            {
                // The name is recorded before the texture is decided, so a missing texture still
                // counts as asked for. The list grows over several loads in the same test; it
                // equals the load order only after a single one.
                asked.push_back(Utf8(name));
                return asked.back() == missing ? nullptr : NewTexture(4, 4, asked.back().c_str());
            });
        return session;
    }

    // Measured with the message's own font, so it stays right whichever size the loading chose.
    float Height(Game::Message* msg) { return msg->Font->Measurestring(msg->Text).y; }

    std::vector<std::string> asked;
};

TEST_F(SessionContent, LoadsTexturesPaletteZonesAndBloomSettings)
{
    // Replaces the 720 height from SetUp before loading, since the zones and the screen centre are
    // worked out during the load.
    MKMain::SetScreenAreas(1280, 960);
    MKIngame* session = Loaded("texBomb");
    EXPECT_EQ(asked, MKIngame::ContentNamesInLoadOrder());
    EXPECT_EQ(MKIngame::texBomb, nullptr) << "a name the data lacks leaves its field empty";
    EXPECT_EQ(Utf8(MKIngame::texFire->get_name()), "texFire");
    EXPECT_EQ(Utf8(session->texDebugVert->get_name()), "texDebugVert");
    // The debug array shares the texture with the static field; it must be the same object and not
    // a second load of the same name.
    EXPECT_EQ((*MKMain::texDebug)[41], MKIngame::texFirePart01);
    EXPECT_EQ((*MKMain::texDebug)[43], MKIngame::texShockwave);

    ASSERT_EQ(MKIngame::ColorList->Count(), 10);
    for (int32_t i = 0; i < 10; ++i)
    {
        // Five palette entries carry an alpha of 2, beyond the usual range of 1. The list is
        // spelled out because the doubled indices follow no regular step.
        const bool doubled = i == 0 || i == 1 || i == 3 || i == 5 || i == 6;
        EXPECT_EQ((*MKIngame::ColorList)[i].a, doubled ? 2.0f : 1.0f) << i;
    }
    EXPECT_EQ((*MKIngame::ColorList)[2], Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ((*MKIngame::ColorList)[9], Color(0.25f, 0.25f, 0.25f, 1.0f));

    // Each side zone leaves a margin of 64: the left one ends at -576 + 512 = -64 and the right
    // one begins at 1344. The lower zone starts 128 under the screen and spans x from -64 to 1344;
    // the upper one ends exactly at y 0.
    EXPECT_EQ(MKIngame::BoundLeft, Rect(-576, 0, 512, 2048));
    EXPECT_EQ(MKIngame::BoundRight, Rect(1280 + 64, 0, 512, 2048));
    EXPECT_EQ(MKIngame::BoundDown, Rect(-64, 960 + 128, 1280 + 128, 1024));
    EXPECT_EQ(MKIngame::BoundUp, Rect(-1024, -1024, 1280 + 1024, 1024));
    EXPECT_EQ(MKIngame::vecCenterScreen, Vector2(640, 480));
    EXPECT_EQ(session->BloomFraction, 4.0f);
    EXPECT_EQ((*session->BloomRatios)[3], 0.3f);
    ASSERT_NE(session->TargetAimList[1], nullptr);

    // Registered after the pause box's own texts, in the HUD's order: the end text first, the
    // insufficient row last.
    Managed::List<Game::Message*>* list = MKHUD::get_MessageList();
    ASSERT_GE(list->Count(), 15);
    // Counted back from the end, because how many texts the pause box registered before is not
    // fixed here. The session's fifteen then have the offsets 0 to 14.
    const int32_t before = list->Count() - 15;
    EXPECT_EQ((*list)[before], session->msgEndLevel);
    EXPECT_EQ((*list)[before + 6], session->msgSensitivity0);
    EXPECT_EQ((*list)[before + 14], session->msgVictoryIns);
    EXPECT_TRUE(session->msgSensitivity2->OutlineEnabled);
    EXPECT_EQ(session->msgEverythingDied->DisplayTime, 3.0f);
    EXPECT_FALSE(session->get_EndLevelMessageVisible());
}

TEST_F(SessionContent, EndRowsSitUnderTheBigTextWithTouchMarksOnPhones)
{
    for (const bool desktop : {false, true})
    {
        SCOPED_TRACE(desktop ? "desktop" : "touch");
        // Set before the session is loaded, as the loading picks the texts and the spacing by it.
        // Changing it afterwards would not move the rows.
        MKMain::IsOnPC = desktop;
        MKIngame* session = Loaded();
        Game::Message* died = session->msgEverythingDied;
        // The first row sits this far below the bottom edge of the big text, that is its y plus
        // its measured height. The gap differs between the two kinds of device.
        const float gap = desktop ? 64.0f : 24.0f;
        EXPECT_FLOAT_EQ(MKIngame::msgFailureRestart->Position.y, died->Position.y + Height(died) + gap);
        EXPECT_FLOAT_EQ(session->msgVictoryNext->Position.y, died->Position.y + Height(died) + gap);
        EXPECT_FLOAT_EQ(session->msgVictoryIns->Position.y, session->msgVictoryNext->Position.y);
        EXPECT_EQ(session->msgVictoryNext->Position.x, session->msgVictoryMenu->Position.x);
        EXPECT_EQ(MKIngame::msgFailureRestart->Position.x, MKIngame::msgFailureQuit->Position.x);
        // Restart comes first and quit below it, more than 16 apart, so that the two click areas
        // do not start at the same height.
        EXPECT_GT(MKIngame::msgFailureQuit->Position.y, MKIngame::msgFailureRestart->Position.y + 16.0f);
        EXPECT_GT(session->msgVictoryNext->Dimensions.x, 0.0f) << "click areas are measured";
        // Comparing with !desktop tests both directions at once: the mark must be there on touch
        // screens and must be missing on a desktop.
        EXPECT_EQ(StartsWith(MKIngame::msgFailureQuit->Text, Game::SessionTexts::kTouchPrefixQuit), !desktop);
        EXPECT_EQ(StartsWith(session->msgVictoryMenu->Text, Game::SessionTexts::kTouchPrefixQuit), !desktop);
        EXPECT_EQ(StartsWith(session->msgSpecialRetry->Text, Game::SessionTexts::kTouchPrefixGoOn), !desktop);
        EXPECT_EQ(Utf8(session->msgReadMessage->Text),
                  desktop ? Game::SessionTexts::kReadMessagePC : Game::SessionTexts::kReadMessageTouch);
        EXPECT_TRUE(MKIngame::msgFailureRestart->OutlineEnabled);
    }
}

TEST_F(SessionContent, ConstructionBuildsTheButtonsNoticesAndGhostBody)
{
    // Only constructed, with no content loaded, so everything checked up to Initialize has to come
    // from the constructor.
    MKIngame* session = MKIngame::New();
    ASSERT_NE(session->btnInsufficient, nullptr);
    EXPECT_EQ(session->btnNext->Font, MKMain::Font18);
    EXPECT_EQ(session->btnNext->ColorText, MKHUD::cWhite);
    EXPECT_EQ(Utf8(session->btnQuit->text), Game::SessionTexts::kButtonQuit);
    for (Game::Message* notice : {session->msgSensitivity0, session->msgSensitivity1, session->msgSensitivity2})
    {
        EXPECT_EQ(notice->Font, MKMain::Font36);
        EXPECT_EQ(notice->DisplayTime, 2.0f);
        // The text is measured again here, so the check holds for any wording: half the width is
        // taken off the screen centre at 640.
        const float width = MKMain::Font36->Measurestring(notice->Text).x;
        EXPECT_FLOAT_EQ(notice->Position.x, 640.0f - width * 0.5f) << "centred";
    }
    EXPECT_NE(MKIngame::lvlGhostObject, nullptr);
    EXPECT_EQ(session->doubleClickTimer, -1.0f);
    EXPECT_EQ(session->wtfvec, Vector2(-64, -64));
    EXPECT_EQ(session->get_vecMoveAmount(), Vector2(384, 0));
    EXPECT_EQ(MKIngame::shakeBoundaries, Rect(-4, -4, 8, 8));
    (*MKIngame::Sensitivity)[1] = 3.0f;
    // The sensitivity was just moved to 3, so finding 1 afterwards shows that Initialize restores
    // it.
    session->Initialize();
    EXPECT_EQ((*MKIngame::Sensitivity)[1], 1.0f);
}

TEST_F(SessionContent, TheFirstAimingAidOfALevelCostsOnePenalty)
{
    MKIngame* session = MKIngame::New();
    Level* level = Level::New();
    // The penalty text is written into the level's rule set, so a level with one has to be in play
    // before the aiming tools are used.
    level->Ruleset = Game::Ruleset::New(RulesetType::Singleplayer);
    MKIngame::LevelCurrent = level;
    auto* rules = reinterpret_cast<Game::Ruleset*>(level->Ruleset);
    Managed::List<Game::ExplosionFlash*>* flashes = Game::ExplosionManager::get_Flashes();
    // The flash list is shared by all sessions; emptied first, its count is exactly the number of
    // flashes made here.
    flashes->Clear();
    session->set_UsedAimingTools(true);
    // The repeated call is the point of the test: the property is already true, so it must neither
    // add a flash nor charge again.
    session->set_UsedAimingTools(true);
    EXPECT_TRUE(session->get_UsedAimingTools());
    EXPECT_EQ(Utf8(rules->Tracker_strToolUsePenalty), Game::SessionTexts::kToolUsePenalty);
    ASSERT_EQ(flashes->Count(), 1) << "only the first use flashes";
    EXPECT_EQ((*flashes)[0]->get_Color(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ((*flashes)[0]->Scale, 0.4f);
    // Switching the tools off is free as well; the count stays at the one flash of the first use.
    session->set_UsedAimingTools(false);
    EXPECT_EQ(flashes->Count(), 1);
    // The level is held by a static field, which would otherwise keep it in play after this test.
    MKIngame::LevelCurrent = nullptr;
}

TEST(SessionContentNames, EveryTextureIsAMainBundlePlaceholderOfWorkingSize)
{
    const std::vector<std::string> names = MKIngame::ContentNamesInLoadOrder();
    ASSERT_EQ(names.size(), 82u);
    for (const std::string& name : names)
    {
        // Looks the name up in the asset table by text, one entry after another. A name the table
        // lacks gives the end position, which must not be read; the ASSERT below stops the test
        // before that.
        const auto entry = std::find_if(std::begin(Game::kGameAssets), std::end(Game::kGameAssets),
                                        [&](const Game::GameAssetEntry& e) { return name == e.name; });
        ASSERT_NE(entry, std::end(Game::kGameAssets)) << name;
        EXPECT_EQ(entry->kind, Game::GameAssetKind::Texture) << name;
        EXPECT_EQ(entry->bundle, Game::GameAssetBundle::Main) << name;
        if (name == "texFire")
        {
            // Strips of frames lie side by side, so the width has to be the frame count times the
            // frame width: 8 * 128 = 1024 here and 8 * 64 = 512 for the electricity.
            EXPECT_EQ(entry->width, 8 * 128) << "eight 128 x 128 frames";
            EXPECT_EQ(entry->height, 128);
        }
        else if (name == "texElectricity")
        {
            EXPECT_EQ(entry->width, 8 * 64) << "eight 64 x 512 frames";
            EXPECT_EQ(entry->height, 512);
        }
        else if (name == "texTargetFillColor" || name == "texBossShieldSpectrum")
        {
            // These two only need a minimum width of 256; their exact size is left open.
            EXPECT_GE(entry->width, 256) << name;
        }
    }
}

// ---- Style backgrounds ----

class SessionBackgrounds : public SpriteBatchTesting::SpriteBatchScene
{
protected:
    // The screen size belongs to the harness and not to the fixture, so the last case's size is
    // put back to 1280 x 720 before the base class tears down.
    void TearDown() override
    {
        GameTesting::HarnessScreen::width = 1280;
        GameTesting::HarnessScreen::height = 720;
        SpriteBatchScene::TearDown();
    }
};

TEST_F(SessionBackgrounds, OriginFollowsTheAspectRatioAndZonesTheStyle)
{
    // The class's static data is set up before the first manager is made from it, as no fixture
    // does it here.
    Game::ParticleManager::InitializeClass();
    Game::ParticleManager* particles = Game::ParticleManager::New();
    MKMain::ParticleManager = particles;

    struct Case
    {
        int32_t width;
        int32_t height;
        LevelStyle style;
        float originY;
        int32_t zones;
    };

    // The first three cases share one screen and differ only in style, which gives three origins:
    // 507, 600 and 480. On the narrower screens of 4:3 and 3:2 all the styles tried stay at 480,
    // while Tropics at 1024 x 640, a ratio of 1.6, has 537. The zone count follows the style
    // alone: Storm has one on both of its screens.
    const Case cases[] = {
        {1136, 640, LevelStyle::Storm, 507, 1},  {1136, 640, LevelStyle::Desert, 600, 0},
        {1136, 640, LevelStyle::Forest, 480, 0}, {1024, 640, LevelStyle::Tropics, 537, 0},
        {2048, 1536, LevelStyle::Storm, 480, 1}, {2048, 1536, LevelStyle::Swamp, 480, 4},
        {960, 640, LevelStyle::Autumn, 480, 2},  {960, 640, LevelStyle::Snowy, 480, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " style " +
                     std::to_string(int(c.style)));
        // The screen size is read when the backgrounds are prepared, so it changes before the
        // level is put in place.
        GameTesting::HarnessScreen::width = c.width;
        GameTesting::HarnessScreen::height = c.height;
        Level* level = Level::New();
        level->LevelStyle = c.style;
        MKIngame::LevelCurrent = level;
        particles->Activate(level);
        // Emptied after the particle manager's own activation, so a splash found below was made by
        // the call under test.
        particles->peRainSplash = nullptr;
        // The background's position is expected at this centre for every screen size, while the
        // origin alone moves with the aspect ratio.
        MKIngame::vecCenterScreen = Vector2(640, 360);

        MKIngame::PrepSpecialLevelBackgrounds();

        EXPECT_EQ(MKIngame::vecBackgroundOrigin, Vector2(640, c.originY));
        EXPECT_EQ(MKIngame::vecBackgroundPos, Vector2(640, 360));
        // Asserted first because the zone count subtracts one emitter for the splash: a Swamp
        // level with its 4 zones has 5 emitters in the list.
        ASSERT_NE(particles->peRainSplash, nullptr) << "the rain splash is made at every activation";
        // Every emitter the call made beyond the splash is one ambient zone.
        EXPECT_EQ(particles->ParticleEmitterList->Count() - 1, c.zones);
    }
    // Both are static and point at objects of this test, so they are cleared before the scene goes
    // away.
    MKIngame::LevelCurrent = nullptr;
    MKMain::ParticleManager = nullptr;
}
} // namespace
