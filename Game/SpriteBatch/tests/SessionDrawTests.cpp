// The play session's frame as the draw log sees it: the world pass's runs in their order with their
// sort modes and materials, what each run takes from a fixture level, the off-screen passes around
// it, and the small placement helpers.
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/GameShaders.h"
#include "Game/SpriteBatch/Drawing/SelectionGlow.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/Particle.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Simulation/BossBot.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/LevelLights.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::DrawRecord;
using Game::LevelObject;
using Game::MKIngame;
using Game::MKMain;

// One sprite-batch run of a frame: its sort mode, the material instance in force at its Begin and
// what it drew.
struct BatchRun
{
    int32_t sortMode = 0;
    std::string material;
    // These point into the record vector given to RunsOf and own nothing, so a run has to be read
    // before the log clears or refills those records.
    std::vector<const DrawRecord*> draws;

    // Takes one name per record in draw order, whatever the record's kind. Comparing the whole
    // list therefore also shows that nothing extra was drawn in the run and that nothing came out
    // of order.
    std::vector<std::string> Textures() const
    {
        std::vector<std::string> names;
        for (const DrawRecord* r : draws)
        {
            names.push_back(r->texture);
        }
        return names;
    }
};

// Each Begin opens a run, and later draws go to the newest one. Draws logged before the first
// Begin are dropped. A run that draws nothing is still kept, so the indexes in the tests count
// empty runs too.
std::vector<BatchRun> RunsOf(const std::vector<DrawRecord>& records)
{
    std::vector<BatchRun> runs;
    for (const DrawRecord& r : records)
    {
        if (r.kind == DrawRecord::Kind::Begin)
        {
            runs.push_back(BatchRun{r.sortMode, r.material, {}});
        }
        else if (r.kind != DrawRecord::Kind::End && !runs.empty())
        {
            // An End record is skipped but does not close the run, so a draw logged between an End
            // and the next Begin would be counted with the run before it.
            runs.back().draws.push_back(&r);
        }
    }
    return runs;
}

// The log stores the sort mode as a plain integer, so the enumerators are converted once here to
// compare with it directly.
constexpr int32_t kImmediate = int32_t(SpriteSortMode::Immediate);
constexpr int32_t kDeferred = int32_t(SpriteSortMode::Deferred);
constexpr int32_t kBackToFront = int32_t(SpriteSortMode::BackToFront);
constexpr int32_t kVorlaDeferred = int32_t(SpriteSortMode::VorlaDeferred);

// Builds a session with a debug-style level whose textures all carry readable names, so the tests
// can tell draws apart by name. Much of the state is static in the game classes, which is why both
// SetUp and TearDown reset it.
class SessionDraw : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the camera, configuration, materials and draw log
        // used below belong to it.
        SpriteBatchScene::SetUp();
        m_MainCamera->Start();
        Game::MKHUD::cWhite = Color(1, 1, 1, 1);
        // The table has 64 slots, of which 1 to 10 and 63 get a texture. Slot 63 is the backdrop
        // seen in the first run of the world pass. The unfilled slots matter as well: the
        // placeholder test uses id 40 as a missing texture.
        MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 64));
        // The 32 by 16 size is relied on later: the default-origin test expects half of it, (16,
        // 8).
        for (int32_t id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        {
            (*MKMain::texDebug)[id] = Registered(32, 16, ("tex" + std::to_string(id)).c_str());
        }
        (*MKMain::texDebug)[63] = Registered(64, 64, "background");
        level = Game::Level::New();
        level->LevelStyle = Game::LevelStyle::Debug;
        MKIngame::LevelCurrent = level;
        session = MKIngame::New();
        MKMain::MKIngame = session;
        session->texButtonLightOverlay = Registered(8, 8, "light overlay");
        session->texButtonSheathe = Registered(8, 8, "sheath");
        session->texElevatorMask = Registered(8, 8, "elevator mask");
        MKIngame::texFire = Registered(8, 8, "fire");
        MKIngame::texHeat = Registered(8, 8, "heat");
        MKIngame::texSmokePart01a = Registered(8, 8, "smoke a");
        MKIngame::texSmokePart01b = Registered(8, 8, "smoke b");
        MKIngame::texHateLogo = Registered(8, 8, "hate logo");
        m_Configuration->DecalMaterial = NamedMaterial("decal material");
        m_Configuration->DecalMaterialInvert = NamedMaterial("inverted decal material");
        // Decals and fires are held by static managers rather than by the level, so leftovers from
        // an earlier test would show up in this one's runs.
        Game::DecalManager::Clear();
        Game::FireManager::Clear();
        // Drops anything logged during set-up, so a test that reads the log without calling
        // NextFrame first sees just its own draws.
        m_DrawLog.NextFrame();
    }

    // Clears the static pointers to this test's level, session and particle manager before the
    // base fixture is torn down, so the next test does not start with objects from this one.
    void TearDown() override
    {
        MKIngame::LevelCurrent = nullptr;
        MKMain::MKIngame = nullptr;
        MKMain::ParticleManager = nullptr;
        Game::DecalManager::Clear();
        Game::FireManager::Clear();
        SpriteBatchScene::TearDown();
    }

    // Copies the first fixture material and gives the copy its own name. The name is what a draw
    // record reports as its material, so it lets a test check which configured material was in
    // force.
    VorlaEngine::Material* NamedMaterial(const char* name)
    {
        auto* material = NewScript<VorlaEngine::Material>();
        VorlaEngine::Material::Construct(material, (*m_Materials)[0]);
        material->set_name(Managed::NewString(name));
        return material;
    }

    // Creates an object by its runtime class and appends it to the level's list. Draws inside a
    // run are expected in list order, so the order of the Place calls in a test is part of what it
    // checks.
    template <class T>
    T* Place(int32_t texture, Vector2 at, float order)
    {
        auto* obj = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
        obj->TextureID = texture;
        obj->position = at;
        obj->DrawOrder = order;
        // With a zero modifier the object's layer comes from the order argument alone, until a
        // test sets a modifier itself.
        obj->DrawOrderModifier = 0.0f;
        // A non-zero origin keeps get_Origin from filling in half the texture's size; the
        // default-origin test sets x to 0 to bring that about.
        obj->origin = Vector2(1, 1);
        level->ListAllObjects->Add(obj);
        return obj;
    }

    // The world pass alone, on a fresh log.
    std::vector<BatchRun> WorldPass()
    {
        // Starting a new log frame makes the run indexes count from this pass. Finish reading the
        // runs of an earlier call before calling again, since they refer to the log's records.
        m_DrawLog.NextFrame();
        // The false argument asks for the full world pass; true gives the single-run mask pass.
        session->DrawRoutine(false);
        return RunsOf(m_DrawLog.Current());
    }

    Game::Level* level = nullptr;
    MKIngame* session = nullptr;
};

// With an elevator the runs are: 0 background, 1 elevators, 2 captured objects, 3 doors, 4 blocks,
// 5 blood overlay, 6 lights, signs and decals, 7 buttons, 8 particles behind, 9 general objects,
// 10 fires and front particles. Without elevators the door run is not begun, so everything from
// the blocks on moves down by one, which is why other tests find the blocks at 3 and the general
// objects at 8.
TEST_F(SessionDraw, TheWorldPassRunsItsPassesInOrderWithTheirModesAndMaterials)
{
    // The fractions are chosen to tell the passes apart: blocks and general objects are drawn at
    // whole pixels, while elevators, captured objects, lights, signs and buttons keep theirs.
    auto* block = Place<Game::LevelSolidObject>(1, Vector2(100.7f, 200.3f), 0.9f);
    Place<Game::LevelSolidObject>(1, Vector2(300, 300), 0.9f)->CollisionRules = Game::CollisionRules::Prison;
    Place<Game::LevelColoredObject>(2, Vector2(10, 10), 0.9f);
    Place<Game::LevelColoredObject>(2, Vector2(20, 20), 0.9f)->Enabled = false;
    auto* light = Place<Game::ButtonLight>(3, Vector2(50.5f, 60.25f), 0.7f);
    auto* sign = Place<Game::StopSign>(4, Vector2(70.5f, 80.5f), 0.7f);
    auto* button = Place<Game::Button>(5, Vector2(90.5f, 90.5f), 0.6f);
    button->CollisionRules = Game::CollisionRules::Prison; // passes D to H do not look at the rules
    // Differs from the button's own position (90.5, 90.5), so the checks can show that the sheath
    // stays at the original place while the button itself is drawn where it is now.
    button->vecOriginalPosition = Vector2(91, 92);
    auto* elevator = Place<Game::Elevator>(6, Vector2(400.5f, 400.5f), 0.55f);
    // The doors are placed at order 0.5 but are expected at layer 1.0, so their run does not take
    // the layer from the object's draw order.
    elevator->DoorL = Place<Game::ElevatorDoor>(7, Vector2(380, 400), 0.5f);
    elevator->DoorR = Place<Game::ElevatorDoor>(7, Vector2(420, 400), 0.5f);
    level->Elevator1 = elevator;
    auto* caught = Place<Game::PhysObject>(9, Vector2(401.5f, 399.5f), 0.2f);
    // Being captured moves the object out of the general run and into the masked run between the
    // elevator and its doors.
    caught->Captured = true;
    auto* general = Place<Game::PhysObject>(8, Vector2(600.6f, 500.4f), 0.2f);
    general->DrawOrderModifier = 0.01f;
    general->Alpha = 0.5f;
    Place<Game::PhysObject>(8, Vector2(0, 0), 0.2f)->CollisionRules = Game::CollisionRules::Prison;
    Place<Game::PhysObject>(8, Vector2(0, 0), 0.2f)->Visible = false;
    Place<Game::Target>(10, Vector2(0, 0), 0.2f);
    Game::Decal::New(Vector2(5, 5), Registered(8, 8, "oil"), Game::DecalType::Oil);

    const std::vector<BatchRun> runs = WorldPass();
    // A fatal check, because the indexes below would read past the end if a run were missing.
    ASSERT_EQ(runs.size(), 11u) << "A to L, with no smoke emitters";

    EXPECT_EQ(runs[0].sortMode, kBackToFront);
    EXPECT_EQ(runs[0].Textures(), std::vector<std::string>{"background"});
    EXPECT_EQ(runs[0].draws[0]->materialType, int32_t(MaterialType::Opaque));
    EXPECT_FLOAT_EQ(runs[0].draws[0]->layer, 1.0f);

    // The exit, its rope, what it holds and its doors lie under the blocks, so a cabin lifting off
    // goes up behind a ceiling.
    EXPECT_EQ(runs[1].sortMode, kDeferred);
    EXPECT_EQ(runs[1].Textures(), std::vector<std::string>{"tex6"});
    EXPECT_EQ(runs[1].draws[0]->position[0], 400.5f);

    EXPECT_EQ(runs[2].sortMode, kImmediate);
    EXPECT_EQ(runs[2].Textures(), std::vector<std::string>{"tex9"});
    EXPECT_EQ(runs[2].draws[0]->materialType, int32_t(MaterialType::Mask));
    EXPECT_EQ(runs[2].draws[0]->position[0], 401.5f);

    EXPECT_EQ(runs[3].sortMode, kImmediate);
    EXPECT_EQ(runs[3].Textures(), (std::vector<std::string>{"tex7", "tex7"}));
    EXPECT_EQ(runs[3].draws[0]->materialType, int32_t(MaterialType::Mask));
    EXPECT_EQ(runs[3].draws[0]->layer, 1.0f);

    EXPECT_EQ(runs[4].sortMode, kVorlaDeferred);
    EXPECT_EQ(runs[4].Textures(), (std::vector<std::string>{"tex1", "tex2", "tex2"}))
        << "the prison block is left out; a disabled coloured block is in the world";
    // 100.7 becomes 100 and 200.3 becomes 200, and the rounded point is also stored in the block's
    // screenPosition. The fraction .7 shows that the value is cut down, not rounded to the nearest
    // pixel.
    EXPECT_EQ(runs[4].draws[0]->position[0], 100.0f);
    EXPECT_EQ(runs[4].draws[0]->position[1], 200.0f);
    EXPECT_EQ(block->screenPosition, Vector2(100, 200));

    // The overlay is logged as its own kind of record rather than as a sprite, and it is drawn
    // after the blocks so that the blood lies over them.
    ASSERT_EQ(runs[5].draws.size(), 1u);
    EXPECT_EQ(runs[5].draws[0]->kind, DrawRecord::Kind::Blood);

    EXPECT_EQ(runs[6].sortMode, kDeferred);
    EXPECT_EQ(runs[6].Textures(), (std::vector<std::string>{"tex3", "light overlay", "tex4", "oil"}));
    EXPECT_EQ(runs[6].draws[0]->materialType, int32_t(MaterialType::AlphaBlend));
    // The overlay is drawn 0.1 nearer than its light, at 0.6, right after the light and before the
    // next object.
    EXPECT_FLOAT_EQ(runs[6].draws[1]->layer, 0.7f - 0.1f);
    EXPECT_EQ(runs[6].draws[0]->position[0], light->position.x) << "button lights keep fractions";
    EXPECT_EQ(runs[6].draws[2]->position[1], sign->position.y);
    // The decals share the run with the lights and signs but are drawn with their own material, so
    // the material is checked on the draw and not on the run.
    EXPECT_EQ(runs[6].draws[3]->material, "decal material");

    EXPECT_EQ(runs[7].sortMode, kBackToFront);
    // Here the inverted decal material is already in force when the run begins, so the run itself
    // carries the name.
    EXPECT_EQ(runs[7].material, "inverted decal material");
    EXPECT_EQ(runs[7].Textures(), (std::vector<std::string>{"tex5", "sheath"}));
    EXPECT_EQ(runs[7].draws[0]->position[0], 90.5f);
    EXPECT_EQ(runs[7].draws[1]->position[0], 91.0f);
    EXPECT_EQ(runs[7].draws[1]->origin[0], 64.0f);
    EXPECT_EQ(runs[7].draws[1]->layer, 0.0f);

    // This is the pass for particles behind the general objects. The fixture sets no particle
    // manager, so the run is begun and ended with nothing in it, yet it still takes up an index.
    EXPECT_EQ(runs[8].sortMode, kBackToFront);
    EXPECT_TRUE(runs[8].draws.empty());

    EXPECT_EQ(runs[9].sortMode, kVorlaDeferred);
    EXPECT_EQ(runs[9].Textures(), std::vector<std::string>{"tex8"})
        << "captured, prison, hidden objects and targets are not general objects";
    EXPECT_EQ(runs[9].draws[0]->position[0], 600.0f);
    // The layer is the order plus the modifier: 0.2 + 0.01 = 0.21.
    EXPECT_FLOAT_EQ(runs[9].draws[0]->layer, 0.21f);
    EXPECT_FLOAT_EQ(runs[9].draws[0]->color[3], 0.5f);

    EXPECT_EQ(runs[10].sortMode, kBackToFront);
}

// The boss's logo lies in front of it inside the general pass, never below layer 0, where it would
// cover the level-end texts; the info signs make way while the big texts of the level's end, failure
// or restart stand where they hang.
TEST_F(SessionDraw, TheBossLogoStaysInTheWorldAndSignsMakeWayForTheBigTexts)
{
    // Order 0 is the hard case, because a logo placed in front of it could fall below layer 0. The
    // checks want the logo above 0 and below the boss, so the boss itself must be recorded deeper
    // than its order of 0.
    auto* boss = Place<Game::BossBot>(4, Vector2(640, 400), 0.0f);
    // A disabled boss is still drawn, and its logo with it.
    boss->Enabled = false;
    Place<Game::InfoPoint>(5, Vector2(640, 300), MKIngame::sortInfoPoints);
    // The general objects' run comes just before the fires'.
    const auto general = [&](const std::vector<BatchRun>& runs)
    {
        EXPECT_GE(runs.size(), 2u);
        // The size check above does not stop the test, so a log that is too short gives an empty
        // run here instead of an index out of range. Counting from the end keeps the helper
        // independent of which earlier passes ran.
        return runs.size() >= 2 ? runs[runs.size() - 2] : BatchRun{};
    };

    BatchRun world = general(WorldPass());
    ASSERT_EQ(world.Textures(), (std::vector<std::string>{"tex4", "hate logo", "tex5"}));
    EXPECT_GT(world.draws[1]->layer, 0.0f) << "the logo stays behind the texts over the world";
    EXPECT_LT(world.draws[1]->layer, world.draws[0]->layer) << "and in front of its boss";

    session->msgResetLevel = Game::Message::New();
    session->msgResetLevel->Visible = true;
    world = general(WorldPass());
    EXPECT_EQ(world.Textures(), (std::vector<std::string>{"tex4", "hate logo"})) << "the sign waits";
    // Hiding the message must bring the sign back on the next pass, which shows that the sign was
    // skipped for the frame and not removed or hidden for good.
    session->msgResetLevel->Visible = false;
    EXPECT_EQ(general(WorldPass()).Textures(), (std::vector<std::string>{"tex4", "hate logo", "tex5"}));
}

// The bubble belongs to the icon object but is drawn under its own conditions, so hiding the icon
// or putting it under the prison rules takes away the icon's sprite and leaves the bubble.
TEST_F(SessionDraw, APowerupIconCarriesItsBubbleInTheGeneralPassEvenWhenTheIconIsLeftOut)
{
    MKIngame::texPowerupBubble = Registered(8, 8, "power-up bubble");

    struct Case
    {
        const char* what;
        float order;
        bool visible;
        Game::CollisionRules rules;
        float bubbleLayer;
    };

    // The bubble takes the icon's layer, except very near the front: order 0.005 is within 0.01 of
    // zero and gives layer 0, while 0.3 stays 0.3.
    const Case cases[] = {
        {"within 0.01 of the front", 0.005f, true, Game::CollisionRules::Intangible, 0.0f},
        {"deeper, on its own layer", 0.3f, true, Game::CollisionRules::Intangible, 0.3f},
        {"hidden icon", 0.3f, false, Game::CollisionRules::Intangible, 0.3f},
        {"prisoner icon", 0.3f, true, Game::CollisionRules::Prison, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The level is shared by the cases and Place appends to its list, so without this each
        // case would also draw the icons of those before it.
        level->ListAllObjects->Clear();
        auto* icon = Place<Game::PowerupChild>(8, Vector2(10.5f, 20.25f), c.order);
        icon->Visible = c.visible;
        icon->CollisionRules = c.rules;
        // Half alpha makes the tint visible: white times 0.5 is 0.5 in red, green, blue and alpha
        // alike, not just in alpha.
        icon->Alpha = 0.5f;
        icon->origin = Vector2(64, 64);

        const std::vector<BatchRun> runs = WorldPass();
        ASSERT_EQ(runs.size(), 10u) << "A to L, with no elevators and no smoke";
        const BatchRun& general = runs[8];
        ASSERT_EQ(general.sortMode, kVorlaDeferred);
        const bool iconDrawn = c.visible && c.rules != Game::CollisionRules::Prison;
        const std::vector<std::string> expected = iconDrawn ? std::vector<std::string>{"tex8", "power-up bubble"}
                                                            : std::vector<std::string>{"power-up bubble"};
        ASSERT_EQ(general.Textures(), expected);
        // The bubble comes last whether or not the icon is drawn before it, so the last record is
        // the bubble in either case.
        const DrawRecord* bubble = general.draws.back();
        EXPECT_FLOAT_EQ(bubble->layer, c.bubbleLayer);
        EXPECT_EQ(bubble->position[0], 10.5f) << "the bubble keeps the icon's fractional position";
        EXPECT_EQ(bubble->position[1], 20.25f);
        for (float component : bubble->color)
        {
            EXPECT_FLOAT_EQ(component, 0.5f) << "white scaled in all four components";
        }
        EXPECT_EQ(bubble->origin[0], 64.0f);
        EXPECT_EQ(bubble->scale[0], 1.0f);
    }
}

// The same five blocks are put through two other views. The mask pass leaves out the disabled
// coloured block, and the lit view leaves out both coloured blocks, whereas the ordinary world
// pass draws a disabled one too.
TEST_F(SessionDraw, TheMaskPassesAndTheLitViewLeaveBlocksOut)
{
    Place<Game::LevelSolidObject>(1, Vector2(0, 0), 0.9f);
    Place<Game::LevelColoredObject>(2, Vector2(0, 0), 0.9f);
    Place<Game::LevelColoredObject>(2, Vector2(0, 0), 0.9f)->Enabled = false;
    Place<Game::Spikes>(3, Vector2(0, 0), 0.9f);
    Place<Game::LevelBreakableObject>(4, Vector2(0, 0), 0.9f);

    m_DrawLog.NextFrame();
    // The mask pass has no background, objects or decals, just one run of blocks.
    session->DrawRoutine(true);
    std::vector<BatchRun> runs = RunsOf(m_DrawLog.Current());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].sortMode, kDeferred) << "a plain Begin";
    EXPECT_EQ(runs[0].Textures(), (std::vector<std::string>{"tex1", "tex2", "tex3", "tex4"}));

    // The flag stays set on the session, so the WorldPass call that follows draws the lit view.
    // The background run is gone there, which moves the blocks from index 3 to 2.
    session->LightPass = true;
    runs = WorldPass();
    ASSERT_EQ(runs.size(), 9u) << "no background run, and no door runs without elevators";
    EXPECT_EQ(runs[2].sortMode, kVorlaDeferred) << "after the elevators' and the captured objects' runs";
    EXPECT_EQ(runs[2].Textures(), (std::vector<std::string>{"tex1", "tex3", "tex4"}));
}

TEST_F(SessionDraw, DecalsBeyondTheSpritePoolAreNotDrawnAndBloodGoesToTheOverlay)
{
    // Limits the decals that may be drawn to 300, below the 500 created next, so the cut-off falls
    // inside the data.
    m_MainCamera->TotalSprites = 300;
    VorlaEngine::Texture2D* mark = Registered(8, 8, "mark");
    // The x position is the decal's number, so a draw record tells which decal it came from. Every
    // tenth decal, those ending in 3, is blood: 50 of the 500, with 30 among the first 300.
    for (int32_t k = 0; k < 500; ++k)
    {
        const Game::DecalType type = k % 10 == 3 ? Game::DecalType::Blood : Game::DecalType::Oil;
        Game::Decal::New(Vector2(float(k), 0), mark, type);
    }
    const std::vector<BatchRun> runs = WorldPass();
    ASSERT_GE(runs.size(), 6u);
    std::vector<int32_t> drawn;
    for (const DrawRecord* r : runs[5].draws)
    {
        drawn.push_back(int32_t(r->position[0]));
    }
    std::vector<int32_t> expected;
    // Decals are expected from number 299 down to 0, and 300 to 499 do not appear. Leaving out the
    // 30 blood decals gives 270 draws, since blood is not drawn among the ordinary decals.
    for (int32_t k = 299; k >= 0; --k)
    {
        if (k % 10 != 3)
        {
            expected.push_back(k);
        }
    }
    EXPECT_EQ(drawn, expected);

    // The blood pass takes only the blood decals of those 300, after the solid blocks.
    session->RenderBloodDecals(); // the level's first call makes the textures and paints nothing
    m_DrawLog.NextFrame();
    session->RenderBloodDecals();
    int32_t blood = 0;
    for (const DrawRecord& r : m_DrawLog.Current())
    {
        // Counts sprites alone, so other kinds of record in the blood pass do not affect the
        // total.
        if (r.kind == DrawRecord::Kind::Sprite)
        {
            EXPECT_LT(r.position[0], 300.0f);
            EXPECT_EQ(int32_t(r.position[0]) % 10, 3);
            ++blood;
        }
    }
    EXPECT_EQ(blood, 30);
}

// Two emitters that differ just in depth show how particles are split: one at 0.3 goes into the
// run before the general objects, and one at sortParticleFX goes into the last run after the
// fires.
TEST_F(SessionDraw, ParticlesDrawInTheirDepthPassAndSmokeAFollowsWithItsSecondSprite)
{
    auto* manager = NewScript<Game::ParticleManager>();
    manager->ParticleEmitterList = Managed::NewList<Game::ParticleEmitter*>();
    MKMain::ParticleManager = manager;
    VorlaEngine::Texture2D* puff = Registered(8, 8, "puff");
    const float depths[] = {0.3f, MKIngame::sortParticleFX};
    for (float depth : depths)
    {
        Game::ParticleEmitter* emitter = Game::ParticleEmitter::New();
        emitter->Texture = puff;
        emitter->pDrawSorting = depth;
        emitter->ParticleList = Managed::NewList<Game::Particle*>();
        Game::Particle* p = Game::Particle::New(emitter);
        p->ParentEmitter = emitter;
        // The particle carries the first smoke texture while the emitter carries the puff. The
        // sprite drawn is the emitter's puff, and the particle's texture is what adds the second
        // smoke sprite after it.
        p->Texture = MKIngame::texSmokePart01a;
        p->UniqueSort = 0.001f;
        p->Transparency = 0.5f;
        p->Color = Color(1, 0, 0, 1);
        emitter->ParticleList->Add(p);
        manager->ParticleEmitterList->Add(emitter);
    }
    manager->ActiveEmitters = 2;
    // The flame is not added to any list here; creating it is enough for it to be drawn.
    Game::Fire* flame = Game::Fire::New(level, Vector2(10, 20));
    flame->Scale = 1.0f;

    const std::vector<BatchRun> runs = WorldPass();
    ASSERT_EQ(runs.size(), 10u);
    const BatchRun& behind = runs[7];
    const BatchRun& front = runs[9];
    ASSERT_EQ(behind.Textures(), (std::vector<std::string>{"puff", "smoke b"}));
    // The first sprite's layer is the emitter's depth plus the particle's UniqueSort, 0.3 + 0.001
    // = 0.301. The second sprite lies 0.1 deeper, at 0.401.
    EXPECT_FLOAT_EQ(behind.draws[0]->layer, 0.301f);
    EXPECT_FLOAT_EQ(behind.draws[1]->layer, 0.401f);
    EXPECT_FLOAT_EQ(behind.draws[0]->color[3], 0.5f) << "alpha x transparency";
    ASSERT_EQ(front.Textures(), (std::vector<std::string>{"fire", "puff", "smoke b"}));
    EXPECT_FLOAT_EQ(front.draws[0]->layer, flame->DrawOrderModifier + MKIngame::sortParticleFX);
    EXPECT_FLOAT_EQ(front.draws[2]->layer, MKIngame::sortParticleFX + 0.001f + 0.1f);
    EXPECT_EQ(session->a, 2);
    EXPECT_EQ(session->b, 1);
}

// The two smoke runs go on either side of the general objects and the fires, so the run indexes
// are what prove the placement. Neither emitter is placed in the level by hand.
TEST_F(SessionDraw, SmokeOfADisabledEmitterComesBeforeTheObjectsAndOfAnEnabledOneAfterTheFires)
{
    auto* manager = NewScript<Game::ParticleManager>();
    manager->ParticleEmitterList = Managed::NewList<Game::ParticleEmitter*>();
    MKMain::ParticleManager = manager;
    for (bool enabled : {false, true})
    {
        Game::ParticleEmitter* emitter = Game::ParticleEmitter::New();
        emitter->ParticleList = Managed::NewList<Game::Particle*>();
        emitter->ParticleList->Add(Game::Particle::New(emitter));
        auto* smoke = Game::SmokeEmitter::New(emitter, nullptr, Registered(8, 8, enabled ? "front" : "back"), enabled);
        smoke->Enabled = enabled;
        smoke->TextureID = 8;
        smoke->DrawOrderModifier = 0.0f;
    }
    const std::vector<BatchRun> runs = WorldPass();
    // Ten runs without elevators plus one for each of the two emitters. The disabled one's run
    // comes at 8, which moves the general objects to 9 and the fires to 10; the enabled one's run
    // is last.
    ASSERT_EQ(runs.size(), 12u) << "one matte run for each emitter";
    EXPECT_EQ(runs[8].Textures(), std::vector<std::string>{"back"});
    EXPECT_EQ(runs[8].sortMode, kImmediate);
    EXPECT_EQ(runs[8].draws[0]->layer, 0.0f);
    EXPECT_EQ(runs[9].sortMode, kVorlaDeferred);
    EXPECT_EQ(runs[10].sortMode, kBackToFront) << "the fires";
    EXPECT_EQ(runs[11].Textures(), std::vector<std::string>{"front"});

    // Anything else handed to the smoke draw is skipped with one report.
    m_DrawLog.NextFrame();
    LevelObject* notSmoke = Place<Game::PhysObject>(8, Vector2(0, 0), 0.2f);
    // Two wrong arguments, an object of another class and a null, must together give a single
    // report and no draws.
    const std::string reports = CaptureReports(
        [&]
        {
            MKIngame::DrawSmoke(notSmoke);
            MKIngame::DrawSmoke(nullptr);
        });
    EXPECT_EQ(CountOccurrences(reports, "not a smoke emitter"), 1u) << reports;
    EXPECT_TRUE(m_DrawLog.Current().empty());
}

TEST_F(SessionDraw, TheFramePaintsNoBloodOnALevelsFirstFrameAndKeepsItsTexturesForTheNextLevel)
{
    Place<Game::LevelSolidObject>(1, Vector2(0, 0), 0.9f);
    Game::Decal::New(Vector2(3, 4), Registered(8, 8, "blood"), Game::DecalType::Blood);
    // Draw runs the whole frame, with the blood textures as well as the world pass, unlike the
    // WorldPass helper.
    session->Draw();
    EXPECT_FALSE(MKIngame::IsDrawing);
    ASSERT_NE(session->texBloodDecals, nullptr);
    VorlaEngine::RenderTexture* first = (*session->texBloodDecals)[0];
    VorlaEngine::RenderTexture* second = (*session->texBloodDecals)[1];
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->get_name(), nullptr);
    int32_t bloodDraws = 0;
    for (const DrawRecord& r : m_DrawLog.Current())
    {
        // The name is counted over the whole frame, so the zero below also shows that a blood
        // decal does not slip into the ordinary decal run.
        bloodDraws += r.texture == "blood" ? 1 : 0;
    }
    EXPECT_EQ(bloodDraws, 0) << "the first frame only makes the textures";

    m_DrawLog.NextFrame();
    session->Draw();
    bloodDraws = 0;
    for (const DrawRecord& r : m_DrawLog.Current())
    {
        bloodDraws += r.texture == "blood" ? 1 : 0;
    }
    EXPECT_EQ(bloodDraws, 1);

    // The next level reuses the pair.
    MKIngame::UpdateFirstBlood = true;
    session->Draw();
    EXPECT_EQ((*session->texBloodDecals)[0], first);
    EXPECT_EQ((*session->texBloodDecals)[1], second);

    // Leaving the game lets them go; a later level would make them again.
    session->ReleaseRenderTargets();
    EXPECT_EQ((*session->texBloodDecals)[0], nullptr);
    EXPECT_EQ((*session->texBloodDecals)[1], nullptr);
    EXPECT_TRUE(MKIngame::UpdateFirstBlood);
}

TEST_F(SessionDraw, TheFrameNeedsALevelAndItsSingletonsAndEndsWithTheButtons)
{
    // Without a level the frame must end before anything is logged.
    MKIngame::LevelCurrent = nullptr;
    session->Draw();
    EXPECT_TRUE(m_DrawLog.Current().empty());

    MKIngame::LevelCurrent = level;
    session->btnQuit = Game::MenuButton::New(nullptr, Managed::NewString("Quit"), Color(1, 1, 1, 1));
    session->Draw();
    const std::vector<BatchRun> runs = RunsOf(m_DrawLog.Current());
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().sortMode, kDeferred) << "the buttons' plain run comes last";

    // Clears the buttons' frame from the log, so the emptiness checked at the end speaks for the
    // two refused frames alone.
    m_DrawLog.NextFrame();
    Game::MainCamera::Instance->rtBlood = nullptr;
    const std::string reports = CaptureReports(
        [&]
        {
            // Two frames without the blood target give one report between them, so a lasting fault
            // does not fill the output at frame rate. The drawing flag must also be down after a
            // refused frame.
            session->Draw();
            session->Draw();
        });
    EXPECT_EQ(CountOccurrences(reports, "render target"), 1u) << reports;
    EXPECT_TRUE(m_DrawLog.Current().empty());
    EXPECT_FALSE(MKIngame::IsDrawing);
}

TEST_F(SessionDraw, AMissingTextureDrawsThePlaceholderWithOneReportPerId)
{
    Place<Game::LevelSolidObject>(40, Vector2(0, 0), 0.9f);
    Place<Game::LevelSolidObject>(40, Vector2(0, 0), 0.9f);
    std::vector<BatchRun> runs;
    const std::string reports = CaptureReports(
        [&]
        {
            // Two blocks over two passes ask for texture 40 four times, yet one report is
            // expected. The runs kept are those of the second pass, so they also show that the
            // placeholder is still drawn once the report has been made.
            WorldPass();
            runs = WorldPass();
        });
    EXPECT_EQ(CountOccurrences(reports, "texture 40"), 1u) << reports;
    ASSERT_GE(runs.size(), 4u);
    ASSERT_EQ(runs[3].draws.size(), 2u) << "both blocks are drawn";
    EXPECT_EQ(runs[3].draws[0]->texture, runs[3].draws[1]->texture) << "over the one placeholder";
}

// These helpers work on the objects alone, so the test needs neither the session fixture nor the
// draw log.
TEST(SessionDrawingHelpers, ZapRectanglesHeatRectanglesOriginsAndDepthOrder)
{
    struct ZapCase
    {
        Vector2 direction;
        Rect expected;
    };

    // A beam across the screen grows in height, one down or up the screen in width.
    const ZapCase zaps[] = {
        {Vector2(0, 1), Rect(84, 200, 64, 300)},
        {Vector2(0, -1), Rect(84, 200, 64, 300)},
        {Vector2(-1, 0), Rect(100, 184, 32, 332)},
        {Vector2(1, 0), Rect(100, 184, 32, 332)},
    };
    // The beam's rectangle grows by 16 on each side across its direction: for (0, 1), x goes from
    // 100 to 84 and the width from 32 to 64; for (1, 0), y goes from 200 to 184 and the height
    // from 300 to 332. The sign of the direction makes no difference.
    for (const ZapCase& c : zaps)
    {
        auto* zapper = static_cast<Game::Zapper*>(Game::NewLevelObject(Managed::ClassOf<Game::Zapper>()));
        zapper->Direction = c.direction;
        auto* zone = static_cast<Game::ZapZone*>(Game::NewLevelObject(Managed::ClassOf<Game::ZapZone>()));
        zone->Parent = zapper;
        zone->BoundingRect = Rect(100, 200, 32, 300);
        EXPECT_EQ(zone->get_DrawRect(), c.expected);
        // The getter also stores its result in drawRect, and it must leave BoundingRect as it was,
        // or repeated calls would keep growing the rectangle.
        EXPECT_EQ(zone->drawRect, c.expected);
        EXPECT_EQ(zone->BoundingRect, Rect(100, 200, 32, 300));
    }

    struct HeatCase
    {
        float scale;
        float width;
        Vector2 position;
        Rect expected;
    };

    // The width is HeatEffectWidth times Scale, 100 x 2 = 200, and the height is 128 times Scale,
    // 256. The left edge lies half the scaled width times Scale to the left: 500 - 100 x 2 = 300
    // in the first case and 100 - 32 = 68 in the second. At scale 1 this centres the rectangle on
    // the flame.
    const HeatCase heats[] = {
        {2.0f, 100.0f, Vector2(500, 400), Rect(300, -112, 200, 256)},
        {1.0f, 64.0f, Vector2(100, 300), Rect(68, 108, 64, 128)},
    };
    for (const HeatCase& c : heats)
    {
        Game::Fire* flame = Game::Fire::New(nullptr, c.position);
        flame->Scale = c.scale;
        flame->HeatEffectWidth = c.width;
        EXPECT_EQ(flame->get_HeatEffectRect(), c.expected);
        EXPECT_EQ(flame->heatEffectRect, c.expected);
    }

    auto* a = LevelObject::New();
    auto* b = LevelObject::New();
    // Equal orders leave the modifiers to decide: a sums to 0.3 and b to 0.1, so a positive result
    // means that a sorts after b.
    a->DrawOrder = b->DrawOrder = 0.2f;
    a->DrawOrderModifier = 0.1f;
    b->DrawOrderModifier = -0.1f;
    EXPECT_GT(LevelObject::CompareDrawOrder(a, b), 0) << "0.1 sorts before 0.3";
}

// The property names live in the session and the uniforms in the shader text, and nothing in the
// language ties the two together. Renaming one side alone fails here.
TEST_F(SessionDraw, ThePropertiesTheSessionPublishesAreOnesItsShadersRead)
{
    struct Case
    {
        const char* what;
        Managed::String* property;
        const char* shader;
    };

    const Case cases[] = {
        {"elevator mask", session->strMask, Game::DrawingNames::kElevatorMaskedShader},
        {"solid-object mask", session->strMaskTex, Game::DrawingNames::kMaskedShader},
        {"scene behind the bubbles", session->strSceneTex, Game::DrawingNames::kBubbleShader},
        {"bubble size", session->strRelativeSize, Game::DrawingNames::kBubbleShader},
        {"beam turn", session->strRotate90, Game::DrawingNames::kZapperBeamShader},
        {"beam repeat", session->strVMod, Game::DrawingNames::kZapperBeamShader},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.property, nullptr);
        const char* text = Game::FindGameShaderText(c.shader);
        ASSERT_NE(text, nullptr) << c.shader;
        // The leading space and the closing semicolon make the search match the whole name, so a
        // longer uniform that merely contains it does not count. The declaration therefore has to
        // end right after the name.
        const std::string uniform = " " + Managed::ToUtf8(c.property) + ";";
        EXPECT_NE(std::string(text).find(uniform), std::string::npos)
            << c.shader << " declares no uniform named " << Managed::ToUtf8(c.property);
    }
}

TEST_F(SessionDraw, TheDefaultOriginIsHalfTheSharedTexturesSizeAndIsKept)
{
    auto* obj = Place<Game::PhysObject>(1, Vector2(0, 0), 0.2f);
    // A zero x is enough for the origin to count as unset, and the y of 5 is then replaced as
    // well. The result is half of 32 by 16, which is (16, 8).
    obj->origin = Vector2(0, 5);
    EXPECT_EQ(obj->get_Origin(), Vector2(16, 8));
    (*MKMain::texDebug)[1] = Registered(64, 64, "bigger");
    EXPECT_EQ(obj->get_Origin(), Vector2(16, 8)) << "filled once";
}

} // namespace

namespace
{
// The flag is set in the constructor because the test framework runs SetUp after it, so the
// session is already created under the mobile setting.
class SessionDrawMobile : public SessionDraw
{
public:
    SessionDrawMobile() { m_Settings.isMobile = true; }
};

TEST_F(SessionDrawMobile, NoOverlayOrGlowAndTheSolidMaskIsTakenOncePerLevel)
{
    Place<Game::LevelSolidObject>(1, Vector2(0, 0), 0.9f);
    std::vector<BatchRun> runs = WorldPass();
    ASSERT_EQ(runs.size(), 9u) << "the blood overlay's run is missing";
    EXPECT_EQ(runs[4].sortMode, kDeferred);
    // With the overlay's run gone, index 4 is the run for lights, signs and decals, and it is
    // empty because the level holds a single block.
    EXPECT_EQ(runs[4].Textures(), std::vector<std::string>{});

    // The mask camera's read-back takes the first render; later frames keep it.
    m_DrawLog.NextFrame();
    // The captured text is not checked here; the call is wrapped just to collect what it reports.
    CaptureReports([&] { session->RenderSolidObjectMask(); });
    EXPECT_EQ(RunsOf(m_DrawLog.Current()).size(), 1u);
    VorlaEngine::Texture2D* first = MKIngame::texNonProLSOMask;
    ASSERT_NE(first, nullptr) << "read back after the mask camera rendered";
    m_DrawLog.NextFrame();
    // The capture already exists, so the second call must return without drawing.
    session->RenderSolidObjectMask();
    EXPECT_TRUE(m_DrawLog.Current().empty());

    // A new level's first blood pass drops the last level's capture so its own blocks are taken.
    MKIngame::UpdateFirstBlood = true;
    session->RenderBloodDecals();
    EXPECT_EQ(MKIngame::texNonProLSOMask, nullptr);
    CaptureReports([&] { session->RenderSolidObjectMask(); });
    EXPECT_NE(MKIngame::texNonProLSOMask, nullptr);
    // Shows that a new texture was taken rather than the old one put back. The old pointer is
    // compared and not read.
    EXPECT_NE(MKIngame::texNonProLSOMask, first);

    // No glow is prepared on mobile.
    MKIngame::lvlHighlightObject[0] = (*level->ListAllObjects)[0];
    m_DrawLog.NextFrame();
    session->RenderSelectedObject();
    EXPECT_TRUE(m_DrawLog.Current().empty());
    EXPECT_EQ(session->texHighlightedObj, nullptr);
}
} // namespace

namespace
{
TEST_F(SessionDraw, TheHighlightedObjectGetsItsGlowQuadAtItsOwnLayer)
{
    auto* general = Place<Game::PhysObject>(8, Vector2(10, 10), 0.2f);
    general->DrawOrderModifier = 0.05f;
    MKIngame::lvlHighlightObject[0] = general;
    // With no glow installed yet, the call still prepares the highlight texture and remembers the
    // object, so neither depends on the glow.
    session->RenderSelectedObject();
    ASSERT_NE(session->texHighlightedObj, nullptr);
    EXPECT_EQ(session->tempObject, general);

    auto* cameraObject = dynamic_cast<Vorla::GameObject*>(NativeOf(m_MainCamera->get_gameObject()));
    ASSERT_NE(cameraObject, nullptr);
    Game::SelectionGlow* glow = AddScript<Game::SelectionGlow>(*cameraObject);
    // The test device has no blur shader, so the glow does not install itself: it is installed here.
    Game::SelectionGlow::Instance = glow;
    session->RenderSelectedObject();
    EXPECT_TRUE(glow->get_enabled());
    EXPECT_EQ(glow->GlowColor, Game::MKHUD::cYellow);
    EXPECT_EQ(glow->texTemporary, session->texHighlightedObj);
    (*MKIngame::get_lvlDragObject())[0] = general;
    session->RenderSelectedObject();
    EXPECT_EQ(glow->GlowColor, Game::MKHUD::cOrange) << "while the object is dragged";
    (*MKIngame::get_lvlDragObject())[0] = nullptr;
    session->RenderSelectedObject();
    EXPECT_EQ(glow->GlowColor, Game::MKHUD::cYellow) << "released, still highlighted";

    const std::vector<BatchRun> runs = WorldPass();
    ASSERT_EQ(runs.size(), 10u);
    ASSERT_EQ(runs[8].draws.size(), 2u);
    // The glow quad is drawn just before its object in the general run and at the same depth, 0.2
    // + 0.05 = 0.25, so the object covers the middle of its glow.
    EXPECT_EQ(runs[8].draws[0]->kind, DrawRecord::Kind::FullScreenQuad);
    EXPECT_FLOAT_EQ(runs[8].draws[0]->layer, 0.25f);
    EXPECT_EQ(runs[8].draws[1]->texture, "tex8");

    // With nothing highlighted, the next call has to switch the glow component off.
    MKIngame::lvlHighlightObject[0] = nullptr;
    session->RenderSelectedObject();
    EXPECT_FALSE(glow->get_enabled());
}

TEST_F(SessionDraw, TheNameCardShowsTheCaptionAndLinesOnlyWhenAsked)
{
    Vorla::GameObject& card = CreateGameObjectWithComponents("Card", "Transform", "MeshRenderer", nullptr);
    auto* object = ScriptOf<VorlaEngine::GameObject>(&card);
    auto* renderer = object->GetComponent<VorlaEngine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    renderer->set_material(NamedMaterial("card"));
    Game::Transition::Instance = Game::Transition::New();
    Game::Transition::Instance->TransitionRenderer = renderer;
    MKMain::texInterlevelBackground = Registered(8, 8, "interlevel");
    MKMain::strComingUpNext = Managed::NewString("Coming up next");
    // Two caption lines and two matching positions are set up by hand, as the card reads them from
    // static fields.
    MKMain::strLevelNameTransition = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 2));
    (*MKMain::strLevelNameTransition)[0] = Managed::NewString("First line");
    (*MKMain::strLevelNameTransition)[1] = Managed::NewString("Second line");
    MKMain::vecLevelNameTransition =
        reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), 2));

    // Reads the log at the moment it is called, so the same helper serves both frames. The strings
    // are copied out and stay valid after the log moves on.
    const auto texts = [&]
    {
        std::vector<std::string> shown;
        for (const DrawRecord& r : m_DrawLog.Current())
        {
            if (r.kind == DrawRecord::Kind::Text)
            {
                shown.push_back(r.text);
            }
        }
        return shown;
    };
    // With the flag off the card still draws its background and shows its quad; just the texts are
    // held back.
    MKMain::ShowLevelNameTransition = false;
    MKIngame::RenderComingUpNext();
    std::vector<BatchRun> runs = RunsOf(m_DrawLog.Current());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Textures(), std::vector<std::string>{"interlevel"});
    EXPECT_EQ(runs[0].draws[0]->layer, 650.0f);
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(renderer->get_enabled()) << "the quad shows again with the card";

    m_DrawLog.NextFrame();
    MKMain::ShowLevelNameTransition = true;
    MKIngame::RenderComingUpNext();
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "Coming up next", "First line", "Second line"}));
    // The instance is static and the fixture's TearDown does not reset it, so the test clears it
    // itself.
    Game::Transition::Instance = nullptr;
}
} // namespace
