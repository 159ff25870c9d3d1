// The play session's composite effects, its level end and the aiming-tools penalty, over the draw log
// and the records they write.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::DrawRecord;
using Game::GameState;
using Game::MKIngame;
using Game::MKMain;
using Game::MKMainMenu;

// Checks what a play session draws in DrawCompositeEffects and what it records when
// AdvanceLevelEnd closes a level. A test puts the level, the session and the game's statics in a
// known state, runs one of those calls, and then reads either the draw log, by texture name, or
// the player's records. Much of the state is static and outlives a test, so SetUp builds it afresh
// and TearDown drops it. Tests about menus and results call Campaign first and then EndLevel,
// which steps the end pass until the session clears its own flag.
class SessionEnd : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        m_MainCamera->Start();
        Game::MKHUD::cWhite = Color(1, 1, 1, 1);
        level = Game::Level::New();
        level->Name = Managed::NewString("A Level");
        level->Ruleset = Game::Ruleset::New(Game::RulesetType::Singleplayer);
        MKIngame::LevelCurrent = level;
        session = MKIngame::New();
        MKMain::MKIngame = session;
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        // The last argument is the name that the draw records carry, and Sprites finds a texture
        // by it. The match is exact, so "arrow" and "arrow head" are counted apart although one
        // name begins with the other.
        MKIngame::texTarget = Registered(8, 8, "target");
        MKIngame::texTargetArrow = Registered(8, 8, "arrow");
        MKIngame::texTargetFillBar = Registered(8, 8, "fill bar");
        MKIngame::texExplosionFlash = Registered(8, 8, "flash");
        MKIngame::texElectricity = Registered(64, 512, "electricity");
        session->texTargetShadow = Registered(8, 8, "shadow");
        session->texPreviewDot = Registered(8, 8, "dot");
        session->texPreviewArrow = Registered(8, 8, "arrow head");
        Game::ExplosionManager::get_Flashes()->Clear();
        // Starts a new frame in the log as the last step, so that anything logged during the
        // set-up is not counted by a test that looks at the current frame.
        m_DrawLog.NextFrame();
    }

    // Drops the statics that the tests and the session set, since a leftover level, flash or
    // bubble would be drawn or counted by the next test. The base fixture is taken down last, in
    // the reverse order of SetUp.
    void TearDown() override
    {
        Game::ExplosionManager::get_Flashes()->Clear();
        Game::BubbleManager::Clear();
        Game::AudioManager::playZapperBuzz = false;
        Game::PhysObject::GhostVisible = false;
        MKIngame::LevelCurrent = nullptr;
        MKMain::MKIngame = nullptr;
        MKMain::MKMainMenu = nullptr;
        MKMain::PlayerInfo = nullptr;
        MKMain::PlayerBestResults = nullptr;
        MKMainMenu::menuLastActive = 0;
        Game::Transition::Instance = nullptr;
        Game::Transition::IsTransitioning = false;
        SpriteBatchScene::TearDown();
    }

    // The cast is unchecked and holds because SetUp stores a Ruleset in this field; a test that
    // puts another kind of object there must not call this.
    Game::Ruleset* Rules() { return reinterpret_cast<Game::Ruleset*>(level->Ruleset); }

    // Returns a target that belongs to nothing yet: the caller sets the level's TargetPlayer1 or
    // TargetPlayer2, the TargetPlayer array and the level's object list as its case needs. The
    // rotation is in radians.
    Game::Target* AddTarget(Vector2 at, float rotation)
    {
        auto* target = static_cast<Game::Target*>(Game::NewLevelObject(Managed::ClassOf<Game::Target>()));
        target->position = at;
        target->Rotation = rotation;
        return target;
    }

    // Keeps the order of the log, which the tests rely on when they index the result, as in
    // slots[0] to slots[3]. The pointers lead into the log's current frame, so the sprites have to
    // be fetched again after NextFrame.
    std::vector<const DrawRecord*> Sprites(const char* texture) const
    {
        std::vector<const DrawRecord*> found;
        for (const DrawRecord& r : m_DrawLog.Current())
        {
            if (r.kind == DrawRecord::Kind::Sprite && r.texture == texture)
            {
                found.push_back(&r);
            }
        }
        return found;
    }

    // A campaign of `levels` entries with the selection on `selected` and the best results all 0.
    void Campaign(int32_t levels, int32_t selected)
    {
        auto* menu = reinterpret_cast<MKMainMenu*>(Managed::NewObject(Managed::ClassOf<MKMainMenu>()));
        menu->SPCampaignMenu = Game::MenuSystem::New(10);
        menu->menuSpecialLevels = Game::MenuSystem::New(10);
        MKMainMenu::SPCampaignShadowList = Managed::NewList<Managed::String*>();
        MKMain::PlayerBestResults = Managed::NewList<int32_t>();
        // The menu entries, the shadow list and the best results grow together, so one index means
        // the same level in all three. With 10 levels the valid selections are 0 to 9.
        for (int32_t k = 0; k < levels; ++k)
        {
            menu->SPCampaignMenu->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("level")));
            MKMainMenu::SPCampaignShadowList->Add(Managed::NewString(("Level " + std::to_string(k)).c_str()));
            MKMain::PlayerBestResults->Add(0);
        }
        // Comes after the loop, so that the selection names an entry that already exists.
        menu->SPCampaignMenu->set_CurrentSelection(selected);
        MKMain::MKMainMenu = menu;
        MKMainMenu::menuLastActive = 0;
        MKMain::set_GameState(GameState::Ingame);
    }

    // Ends the level and runs the end pass until it has settled.
    void EndLevel()
    {
        MKIngame::set_EndLevelCheck(true);
        // The session clears the flag itself once its end wait is over. Sixty frames of 1/30
        // second allow two seconds, well above the half second that the closing circle takes, so a
        // pass that never settles fails the test and does not hang it.
        for (int32_t frame = 0; frame < 60 && MKIngame::get_EndLevelCheck(); ++frame)
        {
            session->AdvanceLevelEnd(1.0f / 30.0f);
        }
        // A fatal assertion inside a helper returns from the helper alone; the calling test goes
        // on with its own checks.
        ASSERT_FALSE(MKIngame::get_EndLevelCheck());
    }

    Game::Level* level = nullptr;
    MKIngame* session = nullptr;
};

TEST_F(SessionEnd, AZapperBeamIsTurnedOnlyOffTheVertical)
{
    struct Case
    {
        float degrees;
        bool turned;
    };

    // The tolerance around the vertical is not symmetric: 1.9 degrees still counts as upright and
    // 2 does not, yet -1 is already turned. A beam at 180 degrees is as vertical as one at 0.
    const Case cases[] = {{-90.0f, true}, {2.0f, true}, {-1.0f, true}, {0.0f, false}, {180.0f, false}, {1.9f, false}};
    Game::AudioManager::playZapperBuzz = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        level->ListAllObjects->Clear();
        auto* zapper = static_cast<Game::Zapper*>(Game::NewLevelObject(Managed::ClassOf<Game::Zapper>()));
        zapper->Enabled = true;
        zapper->Rotation = c.degrees * std::numbers::pi_v<float> / 180.0f;
        zapper->Direction = Vector2(0, 1);
        // Built anew for each case, so that a window value written for the previous angle cannot
        // pass for this one's.
        zapper->Material = NewScript<VorlaEngine::Material>();
        VorlaEngine::Material::Construct(zapper->Material, (*m_Materials)[0]);
        auto* zone = static_cast<Game::ZapZone*>(Game::NewLevelObject(Managed::ClassOf<Game::ZapZone>()));
        zone->Parent = zapper;
        // Sized so that the two outcomes differ clearly. Upright, the length is the height, 1024 /
        // 512 = 2 repeats of the sheet; turned, it is the widened width, (224 + 32) / 512 = 0.5.
        zone->BoundingRect = Rect(0, 0, 224, 1024);
        zapper->Child = zone;
        // Only the zapper joins the level's list; the zone is tied to it through Child and Parent.
        // The list was cleared at the start of the case, which is why exactly one beam sprite is
        // expected.
        level->ListAllObjects->Add(zapper);

        m_DrawLog.NextFrame();
        session->DrawCompositeEffects();
        EXPECT_EQ(WindowValue(zapper->Material, Game::DrawingNames::kRotate90), c.turned ? 1.0f : 0.0f);
        // The draw rectangle is 32 wider than the zone: 256 x 1024 over a 512-high beam sheet.
        EXPECT_FLOAT_EQ(WindowValue(zapper->Material, Game::DrawingNames::kVMod), c.turned ? 0.5f : 2.0f);
        EXPECT_EQ(Sprites("electricity").size(), 1u);
    }
}

TEST_F(SessionEnd, FlashesFadeOverTheirLifeAndAnEmptyListStillOpensItsRun)
{
    session->DrawCompositeEffects();
    // Counts the opened sprite runs, not the sprites: with no flash in the list and no target on
    // the level, both runs must still begin.
    int32_t emptyRuns = 0;
    for (const DrawRecord& r : m_DrawLog.Current())
    {
        emptyRuns += r.kind == DrawRecord::Kind::Begin ? 1 : 0;
    }
    EXPECT_GE(emptyRuns, 2) << "the flash run and the target run";

    // The test adds the flash to no list itself; creating it is enough for the next composite pass
    // to draw it.
    Game::ExplosionFlash* flash = Game::ExplosionFlash::New(Vector2(100, 100), 1.0f);
    // Half of the life gives half of the opacity. The flash keeps its alpha on a 0 to 255 scale,
    // so 255 * 0.5 = 127.5, while the sprite's colour runs from 0 to 1 and gets 127.5 / 255 = 0.5.
    flash->Timer = flash->TimeThreshold * 0.5f;
    m_DrawLog.NextFrame();
    session->DrawCompositeEffects();
    EXPECT_FLOAT_EQ(flash->alpha, 127.5f);
    ASSERT_EQ(Sprites("flash").size(), 1u);
    EXPECT_FLOAT_EQ(Sprites("flash")[0]->color[3], 0.5f);
    EXPECT_FLOAT_EQ(Sprites("flash")[0]->scale[0], 2.0f);
}

TEST_F(SessionEnd, ArrowsTargetsAndPreviews)
{
    level->TargetPlayer1 = AddTarget(Vector2(640, 300), 0.25f);
    level->TargetPlayer2 = AddTarget(Vector2(900, 300), 0.5f);
    // The second entry stays null on purpose of the case below: two arrows and two targets are
    // still expected, so those follow the level's own target fields and not this array.
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
    (*MKIngame::TargetPlayer)[0] = level->TargetPlayer1;
    MKIngame::posTargetPlayer[0] = Vector2(640, 300);
    MKIngame::posTargetPlayer[1] = Vector2(900, 300);
    // With this setting player 2's arrow gets an extra half turn, 0.5 - fFillBarRotation - pi,
    // while player 1's keeps the plain 0.25 - fFillBarRotation.
    MKMain::PlayerInfo->Invert = 3;

    struct RampCase
    {
        float scale;
        float column;
    };

    // A fuller arrow takes its colour from a lower column of the ramp: column = (1 - scale) * 255.
    // The middle case tells rounding from truncation, since 0.5 gives 127.5 and the expected
    // column is 128.
    for (const RampCase& c : {RampCase{1.0f, 0.0f}, RampCase{0.0f, 255.0f}, RampCase{0.5f, 128.0f}})
    {
        MKIngame::fArrowScale[0] = c.scale;
        session->DrawCompositeEffects();
        EXPECT_EQ(session->rectTargetFillColor.x(), c.column) << c.scale;
    }

    // The loop above drew the scene three times into the same frame. Without a new frame those
    // sprites would be added to the counts below.
    m_DrawLog.NextFrame();
    session->DrawCompositeEffects();
    const auto arrows = Sprites("arrow");
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_FLOAT_EQ(arrows[0]->rotation, 0.25f - session->fFillBarRotation) << "player 1's arrow is never inverted";
    EXPECT_FLOAT_EQ(arrows[1]->rotation, 0.5f - session->fFillBarRotation - std::numbers::pi_v<float>);
    EXPECT_EQ(Sprites("target").size(), 2u);
    ASSERT_EQ(Sprites("shadow").size(), 2u);
    // The shadow lies 8 below its target, 300 + 8 = 308. testVector ends up with the position of
    // the shadow drawn last, which is player 2's.
    EXPECT_FLOAT_EQ(Sprites("shadow")[0]->position[1], 308.0f);
    EXPECT_EQ(session->testVector, Vector2(Sprites("shadow")[1]->position[0], 308.0f));

    // The lit view keeps the bounding boxes and the previews but no target, arrow or shadow.
    session->LightPass = true;
    session->ShowBoundingBoxes = true;
    // Of the two targets only this one is in the object list, hence a single box, drawn with the
    // fill bar texture, in the lit view.
    level->ListAllObjects->Add(level->TargetPlayer1);
    MKIngame::GhostVisible = true;
    MKIngame::GhostDots = 1;
    session->GhostPosition[0] = Vector2(7, 8);
    m_DrawLog.NextFrame();
    session->DrawCompositeEffects();
    EXPECT_TRUE(Sprites("arrow").empty());
    EXPECT_TRUE(Sprites("target").empty());
    EXPECT_TRUE(Sprites("shadow").empty());
    EXPECT_EQ(Sprites("fill bar").size(), 1u);
    EXPECT_TRUE(Sprites("dot").empty()) << "one dot is the arrow head alone";
    ASSERT_EQ(Sprites("arrow head").size(), 1u);
    EXPECT_EQ(Sprites("arrow head")[0]->position[0], 7.0f);
}

TEST_F(SessionEnd, PowerupSlotsSitBesideTheTargetsOfTwoPlayerLevelsAndOfTheLaserLevel)
{
    using Game::PowerupType;
    // Entry 56 is the sheet that the power-up icons are cut from; the other entries stay null
    // because this test draws nothing from them.
    MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 64));
    (*MKMain::texDebug)[56] = Registered(512, 256, "icons");
    session->texPowerupSlot = Registered(64, 64, "slot");
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    (*MKIngame::TargetPlayer)[0] = level->TargetPlayer1 = AddTarget(Vector2(300, 400), 0.0f);
    (*MKIngame::TargetPlayer)[1] = level->TargetPlayer2 = AddTarget(Vector2(900, 400), quarter);
    MKIngame::posTargetPlayer[0] = Vector2(300, 400);
    MKIngame::posTargetPlayer[1] = Vector2(900, 400);
    // Each slot is described twice, by its kind and by its cell on the sheet, and both have to be
    // set together. Player 1 gets one filled slot and player 2 gets two, so two players show 4
    // frames with 3 icons, and player 1 alone shows 2 frames with 1 icon.
    MKIngame::PowerupSlot1[0] = PowerupType::Bomb;
    MKIngame::PowerupSlot1Frame[0] = MKIngame::rectPU_Bomb;
    MKIngame::PowerupSlot1[1] = PowerupType::Laser;
    MKIngame::PowerupSlot1Frame[1] = MKIngame::rectPU_Laser;
    MKIngame::PowerupSlot2[1] = PowerupType::Gravity;
    MKIngame::PowerupSlot2Frame[1] = MKIngame::rectPU_Gravity;

    struct Case
    {
        const char* what;
        Game::RulesetType rules;
        const char* name;
        size_t slots;
        size_t icons;
    };

    const Case cases[] = {
        {"two-player level", Game::RulesetType::Multiplayer, "A Level", 4, 3},
        {"laser level", Game::RulesetType::Singleplayer, Game::SessionTexts::kNameLaser, 2, 1},
        {"other single-player level", Game::RulesetType::Singleplayer, "A Level", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the level's own field changes here; the Ruleset object made in SetUp stays
        // single-player throughout, so the number of slots drawn follows this field. The laser
        // level is single-player too and is told apart by its name.
        level->RulesetType = c.rules;
        level->Name = Managed::NewString(c.name);
        m_DrawLog.NextFrame();
        session->DrawCompositeEffects();
        EXPECT_EQ(Sprites("slot").size(), c.slots);
        EXPECT_EQ(Sprites("icons").size(), c.icons);
    }

    level->RulesetType = Game::RulesetType::Multiplayer;
    m_DrawLog.NextFrame();
    session->DrawCompositeEffects();
    EXPECT_EQ(session->a, 2);
    const auto slots = Sprites("slot");
    const auto icons = Sprites("icons");
    ASSERT_EQ(slots.size(), 4u);
    ASSERT_EQ(icons.size(), 3u);
    // Unturned, player 1's slots lie 48 out along -225 and 45 degrees: down-left and down-right.
    const float d = 48.0f * std::sqrt(0.5f);
    EXPECT_NEAR(slots[0]->position[0], 300.0f - d, 1e-3f);
    EXPECT_NEAR(slots[0]->position[1], 400.0f + d, 1e-3f);
    EXPECT_NEAR(slots[1]->position[0], 300.0f + d, 1e-3f);
    EXPECT_NEAR(slots[1]->position[1], 400.0f + d, 1e-3f);
    // Player 2's target is turned a quarter: its slots turn with it.
    EXPECT_NEAR(slots[2]->position[0], 900.0f - d, 1e-3f);
    // A quarter turn moves -225 degrees to -135, where cosine and sine are both -0.707. The left
    // slot therefore rises above the target, to about y = 366.06.
    EXPECT_NEAR(slots[2]->position[1], 400.0f - d, 1e-3f);
    // The session keeps the bare direction, without the distance of 48. The right slot goes from
    // 45 to 135 degrees, whose cosine is -0.707.
    EXPECT_NEAR((*session->vecPowerupRight)[1].x, -std::sqrt(0.5f), 1e-5f);
    // An empty slot's frame is at half grey, a filled one at full grey.
    const Color gray = Game::MKHUD::cGray;
    EXPECT_FLOAT_EQ(slots[0]->color[0], gray.r);
    EXPECT_FLOAT_EQ(slots[1]->color[0], gray.r * 0.5f);
    EXPECT_FLOAT_EQ(slots[1]->color[3], gray.a * 0.5f);
    EXPECT_FLOAT_EQ(slots[3]->color[0], gray.r);
    // Each icon is its kind's cell of the sheet, at half size, centred on its slot.
    EXPECT_EQ(icons[0]->frame[0], MKIngame::rectPU_Bomb.x());
    EXPECT_EQ(icons[0]->position[0], slots[0]->position[0]);
    EXPECT_EQ(icons[2]->frame[0], MKIngame::rectPU_Gravity.x());
    EXPECT_EQ(icons[2]->frame[1], MKIngame::rectPU_Gravity.y());
    EXPECT_EQ(icons[2]->position[0], slots[3]->position[0]);
    EXPECT_FLOAT_EQ(icons[0]->scale[0], 0.5f);
    // The origin is counted in texture pixels before scaling. 64 is the middle of a cell 128 wide,
    // which at half size covers 64, as wide as the slot texture; the slot's own middle is 32.
    EXPECT_EQ(icons[0]->origin[0], 64.0f);
    for (const DrawRecord* r : slots)
    {
        EXPECT_EQ(r->layer, MKIngame::sortHUD);
        EXPECT_EQ(r->origin[0], 32.0f);
    }

    // A player without a target on the level has no slots drawn or placed.
    (*MKIngame::TargetPlayer)[1] = nullptr;
    (*session->vecPowerupLeft)[1] = Vector2(7, 7);
    m_DrawLog.NextFrame();
    session->DrawCompositeEffects();
    EXPECT_EQ(Sprites("slot").size(), 2u);
    // The value (7, 7) was planted before the draw and is no unit direction, so finding it
    // unchanged shows that the pass skipped this player and did not merely leave the sprites out.
    EXPECT_EQ((*session->vecPowerupLeft)[1], Vector2(7, 7));
    MKMain::texDebug = nullptr;
}

TEST_F(SessionEnd, ALevelWithoutTargetsDrawsAndEndsWithoutThem)
{
    // A full scale rules out that the arrow is missing only because there was nothing to show of
    // it.
    MKIngame::fArrowScale[0] = 1.0f;
    m_DrawLog.NextFrame();
    session->DrawCompositeEffects();
    EXPECT_TRUE(Sprites("target").empty());
    EXPECT_TRUE(Sprites("arrow").empty());
    MKMain::set_GameState(GameState::Ingame);
    // Neither SetUp nor this test builds a main menu or a target, so the end pass has to settle
    // without either.
    EndLevel();
}

TEST_F(SessionEnd, EachBubbleRefractsThroughItsOwnMaterial)
{
    MKIngame::texFXbubbleEffect = Registered(64, 64, "refraction");
    MKIngame::texFXbubble = Registered(64, 64, "bubble");
    // Three different sizes make a shared material visible: if the bubbles wrote to the same one,
    // all three checks would read the last bubble's value.
    for (float scale : {1.0f, 0.5f, 0.25f})
    {
        Game::Bubble* bubble = NewScript<Game::Bubble>();
        bubble->Scale = scale;
        bubble->ScaleModifier = 1.0f;
        Game::BubbleManager::get_Bubbles()->Add(bubble);
    }
    // This is the index of the next unused bubble material. The pass takes one for each bubble in
    // list order, so bubble i is drawn with material before + i, and the counter ends 3 higher.
    const int32_t before = (*m_Configuration->iAvailableMaterial)[int32_t(MaterialType::Bubble)];
    session->DrawCompositeEffects();
    EXPECT_EQ((*m_Configuration->iAvailableMaterial)[int32_t(MaterialType::Bubble)], before + 3);
    const float k = MKMain::get_ScreenMatrixMultiplier().x;
    const float scales[] = {1.0f, 0.5f, 0.25f};
    for (int32_t i = 0; i < 3; ++i)
    {
        VorlaEngine::Material* material = m_Configuration->QueueMaterial(MaterialType::Bubble, before + i);
        auto* native = dynamic_cast<::Material*>(NativeOf(material));
        ASSERT_NE(native, nullptr);
        const ColorRGBAf size = native->GetColor(FastPropertyName(Game::DrawingNames::kRelativeSize));
        // The size is a share of the screen's width. Before the screen factor k, the three bubbles
        // come to 16, 8 and 4 pixels: 0.25 * 64 times 1, 0.5 and 0.25.
        EXPECT_FLOAT_EQ(size.r, k * 0.25f * 64.0f * scales[i] / float(g_ScreenWidth)) << i;
    }
    EXPECT_EQ(Sprites("refraction").size(), 3u);
    EXPECT_EQ(Sprites("bubble").size(), 3u);
}

TEST_F(SessionEnd, TheAimingPenaltyFlashesOncePerLevelAndNeedsALevel)
{
    session->set_UsedAimingTools(true);
    // Setting the flag again changes nothing, so only the step from false to true adds a flash.
    session->set_UsedAimingTools(true);
    Managed::List<Game::ExplosionFlash*>* flashes = Game::ExplosionManager::get_Flashes();
    ASSERT_EQ(flashes->Count(), 1);
    EXPECT_EQ((*flashes)[0]->color, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ((*flashes)[0]->Scale, 0.4f);
    EXPECT_FLOAT_EQ((*flashes)[0]->TimeThreshold, 0.37f);
    EXPECT_EQ(Managed::ToUtf8(Rules()->Tracker_strToolUsePenalty), Game::SessionTexts::kToolUsePenalty);

    session->set_UsedAimingTools(false);
    session->set_UsedAimingTools(true);
    EXPECT_EQ(flashes->Count(), 2) << "cleared and used again in the same level";

    // The flag is cleared first so that the next call is a real change. If it were still true, the
    // unchanged count would say nothing about the null level. The flag itself must be kept even
    // then.
    session->set_UsedAimingTools(false);
    MKIngame::LevelCurrent = nullptr;
    session->set_UsedAimingTools(true);
    EXPECT_TRUE(session->get_UsedAimingTools());
    EXPECT_EQ(flashes->Count(), 2);
}

TEST_F(SessionEnd, TheNextLevelOpensAfterHalfASecondOfRealTimeInHalfASecondOfGameTime)
{
    MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
    MKMain::bTransitioning = true;
    MKMain::ShowLevelNameTransition = true;
    // Frames of an eighth of a second add up exactly; the frame that ends the wait starts the growth.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        session->AdvanceLevelEnd(0.125f);
        EXPECT_EQ(session->fTransitionScale, 0.0f) << frame;
    }
    // The fourth frame completes the wait, 4 * 0.125 = 0.5, and already adds its own step to the
    // growth. Frames four to six bring the growth to 0.375, so the transition is still on, and the
    // seventh reaches 0.5 and ends it.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        session->AdvanceLevelEnd(0.125f);
        EXPECT_EQ(session->fDelay, 0.0f);
        EXPECT_TRUE(MKMain::bTransitioning) << frame;
    }
    session->AdvanceLevelEnd(0.125f);
    EXPECT_FALSE(MKMain::bTransitioning) << "half a second of growth";
    EXPECT_FALSE(MKMain::ShowLevelNameTransition);
    EXPECT_EQ(MKMain::TransitionStage, Game::TransitionType::FadeOut);
    EXPECT_EQ(session->fTransitionScaleGoal, 0.0f);

    // The closing circle falls from covering the screen to nothing over the end wait.
    MKIngame::texLightCircle512 = Registered(8, 8, "light circle");
    MKIngame::set_EndLevelCheck(true);
    std::vector<float> scales;
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        m_DrawLog.NextFrame();
        session->AdvanceLevelEnd(0.125f);
        ASSERT_EQ(Sprites("light circle").size(), 1u);
        scales.push_back(Sprites("light circle")[0]->scale[0]);
    }
    // Half the diagonal of the 1280 x 720 screen, about 734.3, over a fixed 256, so about 2.87.
    // The divisor does not depend on the 8 x 8 texture registered here. Each frame takes a quarter
    // off: 0.75, 0.5, 0.25 and 0 of this value.
    const float cover = std::sqrt(640.0f * 640.0f + 360.0f * 360.0f) / 256.0f;
    EXPECT_NEAR(scales[0], cover * 0.75f, 1e-4f);
    EXPECT_NEAR(scales[3], 0.0f, 1e-4f);
    // Sorted when read backwards, which means that the scale never grows from one frame to the
    // next.
    EXPECT_TRUE(std::is_sorted(scales.rbegin(), scales.rend()));
}

TEST_F(SessionEnd, TheCampaignKeepsTheBestResultAfterThePenalty)
{
    struct Case
    {
        const char* what;
        int32_t best;
        int32_t saved;
        bool aimed;
        int32_t expectedBest;
    };

    // The penalty costs one critter. Three saved with the aiming tools count as 2, which replaces
    // a best of 1 but only equals a best of 2.
    const Case cases[] = {
        {"a better run", 1, 3, false, 3},
        {"the penalty still beats the best", 1, 3, true, 2},
        {"the penalty falls to the best", 2, 3, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Campaign(10, 4);
        (*MKMain::PlayerBestResults)[4] = c.best;
        // The other levels' results are all 0, so the total starts out equal to this level's best.
        // An improvement from 1 to 3 must then raise the total by 2, to 3, and not by the full 3.
        MKMain::set_PlayerCrittersSaved(c.best);
        Rules()->Tracker_ElevatorDeparted = true;
        Rules()->set_Tracker_CrittersSaved(c.saved);
        // Written straight to the field: going through set_UsedAimingTools would also add the
        // penalty's flash, which this test is not about.
        session->usedAimingTools = c.aimed;
        EndLevel();
        EXPECT_EQ((*MKMain::PlayerBestResults)[4], c.expectedBest);
        EXPECT_EQ(MKMain::get_PlayerCrittersSaved(), c.expectedBest) << "the total follows the best";
        EXPECT_FALSE(session->usedAimingTools);
        EXPECT_EQ(MKMain::get_GameState(), GameState::MainMenu) << "without the next level the menu returns";
        EXPECT_TRUE(MKMain::MKMainMenu->SPCampaignMenu->get_Active());
        EXPECT_EQ(MKMain::MKMainMenu->SPCampaignMenu->get_CurrentSelection(), 4) << "on the level just played";
        EXPECT_TRUE(MKMain::bTransitioning);
        // The return to the menu leaves the transition on, and the same AdvanceLevelEnd also
        // advances a transition, so it is switched off before the next case.
        MKMain::bTransitioning = false;
    }
    EXPECT_TRUE(MKMain::PlayerInfo->PatchNotice_AimingToolsFirstUseIngame);
    EXPECT_TRUE(MKMainMenu::NotifyUsedAimingTools);
}

TEST_F(SessionEnd, ACampaignLevelBeyondTheStoredResultsIsReportedAndNotKept)
{
    Campaign(10, 9);
    // Leaves ten menu entries but only nine results, 0 to 8, so the selected level 9 has no place
    // to store its result. The list must not grow to make one.
    MKMain::PlayerBestResults->RemoveAt(9);
    Rules()->Tracker_ElevatorDeparted = true;
    Rules()->set_Tracker_CrittersSaved(3);
    const std::string reports = CaptureReports([&] { EndLevel(); });
    EXPECT_EQ(CountOccurrences(reports, "outside the stored results"), 1u) << reports;
    EXPECT_EQ(MKMain::PlayerBestResults->Count(), 9);
}

TEST_F(SessionEnd, TheFinalLevelRollsTheCreditsAndAPreviewGoesBackToTheEditor)
{
    // The credits run through this instance, which SetUp does not create.
    Game::Transition::Instance = Game::Transition::New();
    Campaign(10, 9);
    level->Name = Managed::NewString(Game::SessionTexts::kFinalLevelName);
    Rules()->Tracker_ElevatorDeparted = true;
    EndLevel();
    EXPECT_TRUE(Game::Transition::IsTransitioning) << "the credits";
    EXPECT_EQ(MKMain::get_GameState(), GameState::Ingame) << "no menu after the final level";
    EXPECT_EQ(MKMain::MKMainMenu->SPCampaignMenu->get_CurrentSelection(), 9);
    EXPECT_FALSE(Game::StorageHandler::get_SaveInProcess()) << "no save after the final level";

    Game::Transition::IsTransitioning = false;
    // The level still bears the final level's name, so it is the preview state alone that sends
    // the session back to the editor.
    MKMain::set_GameState(GameState::Preview);
    EndLevel();
    EXPECT_EQ(MKMain::get_GameState(), GameState::LevelEditor);
}

TEST_F(SessionEnd, SpecialLevelRecordsFollowTheirOwnRules)
{
    struct Case
    {
        const char* what;
        const char* level;
        bool voluntary;
        bool quit;
        int32_t score;
        int32_t minutes;
        int32_t seconds;
        int32_t tenths;
        float timer;
        bool stored;
    };

    // The stored records are 10 points, 5.5 seconds for the saws and 2:00 for the rain. Scores and
    // rain must be strictly higher, so 2:01 is kept and 1:59 is not. The saws want less time: at 5
    // seconds, 0.4 lies below the stored 500 thousandths and 0.6 above. A time of zero is no
    // record, although it is the lowest.
    const Case cases[] = {
        {"a higher score", Game::SessionTexts::kNamePigeons, true, false, 12, 0, 0, 0, 0.0f, true},
        {"an equal score", Game::SessionTexts::kNamePigeons, true, false, 10, 0, 0, 0, 0.0f, false},
        {"ended by the rules", Game::SessionTexts::kNameBoss, false, false, 99, 0, 0, 0, 0.0f, false},
        {"quit from the menu", Game::SessionTexts::kNameBoss, true, true, 99, 0, 0, 0, 0.0f, false},
        {"fewer saw seconds", Game::SessionTexts::kNameSaws, true, false, 0, 0, 4, 1, 4.1f, true},
        {"equal seconds, fewer thousandths", Game::SessionTexts::kNameSaws, true, false, 0, 0, 5, 1, 0.4f, true},
        {"equal seconds, more thousandths", Game::SessionTexts::kNameSaws, true, false, 0, 0, 5, 6, 0.6f, false},
        {"a run of nothing", Game::SessionTexts::kNameSaws, true, false, 0, 0, 0, 0, 0.0f, false},
        {"a longer rain", Game::SessionTexts::kNameArena, true, false, 0, 2, 1, 0, 0.0f, true},
        {"a shorter rain", Game::SessionTexts::kNameArena, true, false, 0, 1, 59, 0, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::PlayerStoredInfo* info = MKMain::PlayerInfo;
        // The records are put back for every case, because a case that stores its run would
        // otherwise move the mark for the ones after it.
        info->Special_FlayPigeonsScore = 10;
        info->Special_BossScore = 10;
        info->Special_SawsSeconds = 5;
        info->Special_SawsTenths = 500;
        info->Special_RainMinutes = 2;
        info->Special_RainSeconds = 0;
        Campaign(1, 0);
        // Has to follow Campaign, which sets this to 0. With 1 the session counts as started from
        // the special levels, so the end leads back to that menu.
        MKMainMenu::menuLastActive = 1;
        level->Name = Managed::NewString(c.level);
        Game::Ruleset* rules = Rules();
        rules->set_Special_Score(c.score);
        rules->Special_TimerMinutes = c.minutes;
        rules->Special_TimerSeconds = c.seconds;
        rules->Special_TimerTenths = c.tenths;
        rules->Special_Timer = c.timer;
        session->bVoluntarilyEndedLevel = c.voluntary;
        MKIngame::QuitLevelFromMenu = c.quit;
        // One sum stands for all the records, so the check tells that something was stored but not
        // which field. A rain of 2:01 over 2:00 moves the rain's share from 120 to 121.
        const int32_t before = info->Special_FlayPigeonsScore + info->Special_BossScore + info->Special_SawsSeconds +
                               info->Special_SawsTenths + info->Special_RainMinutes * 60 + info->Special_RainSeconds;
        EndLevel();
        const int32_t after = info->Special_FlayPigeonsScore + info->Special_BossScore + info->Special_SawsSeconds +
                              info->Special_SawsTenths + info->Special_RainMinutes * 60 + info->Special_RainSeconds;
        EXPECT_EQ(after != before, c.stored);
        EXPECT_EQ(MKMain::get_GameState(), GameState::MainMenu) << "back to the special levels";
        EXPECT_TRUE(MKMain::MKMainMenu->menuSpecialLevels->get_Active());
        MKMain::bTransitioning = false;
    }
    MKIngame::QuitLevelFromMenu = false;
}

struct FlickListener : Managed::Object
{
    int32_t Player;

    void OnFlick(Game::PhysObject*, int32_t player);
};

std::vector<std::pair<FlickListener*, int32_t>> g_Flicks;

// Defined after g_Flicks, whose element type needs the struct to be declared first. The order of
// the entries is the order in which the handlers ran.
void FlickListener::OnFlick(Game::PhysObject*, int32_t player)
{
    g_Flicks.emplace_back(this, player);
}

// Gives the listener a managed class, which a delegate needs for its target. OnFlick is the only
// method registered, and the test takes it as methods[0], so a method registered ahead of it would
// shift that index.
Managed::Class* const s_FlickListener =
    Managed::ClassBuilder<FlickListener>("Assembly-SessionEndTest.dll", "SessionEndTest", "FlickListener")
        .Field<&FlickListener::Player>("Player")
        .Method<&FlickListener::OnFlick>("OnFlick")
        .Register();

TEST_F(SessionEnd, FlickHandlersRunInTheOrderAddedAndARepeatedOneOnceAfterOneRemoval)
{
    MKIngame::FlickHandler = nullptr;
    EXPECT_EQ(MKIngame::FlickHandler, nullptr) << "no handler: raising does nothing";
    std::vector<FlickListener*> listeners;
    std::vector<Game::FlickEventHandler*> handlers;
    for (int32_t k = 0; k < 3; ++k)
    {
        listeners.push_back(reinterpret_cast<FlickListener*>(Managed::NewObject(s_FlickListener)));
        handlers.push_back(reinterpret_cast<Game::FlickEventHandler*>(Managed::NewDelegate(
            Managed::ClassOf<Game::FlickEventHandler>(), listeners.back(), s_FlickListener->methods[0])));
        MKIngame::add_FlickHandler(handlers.back());
    }
    g_Flicks.clear();
    MKIngame::FlickHandler->Invoke(nullptr, 1);
    ASSERT_EQ(g_Flicks.size(), 3u);
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(g_Flicks[k].first, listeners[k]);
        EXPECT_EQ(g_Flicks[k].second, 1);
    }

    // The handlers are now 0, 1, 2, 0. One removal takes out a single entry of handler 0, and
    // taking out 1 and 2 leaves exactly one call, to listener 0.
    MKIngame::add_FlickHandler(handlers[0]);
    MKIngame::remove_FlickHandler(handlers[0]);
    MKIngame::remove_FlickHandler(handlers[1]);
    MKIngame::remove_FlickHandler(handlers[2]);
    g_Flicks.clear();
    MKIngame::FlickHandler->Invoke(nullptr, 0);
    ASSERT_EQ(g_Flicks.size(), 1u);
    EXPECT_EQ(g_Flicks[0].first, listeners[0]);
    // TearDown does not reset this static, so the test clears it to keep its listeners from being
    // called by later flicks.
    MKIngame::FlickHandler = nullptr;
}
} // namespace
