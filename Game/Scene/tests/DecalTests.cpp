// The decal manager on an object of the code-built scene: its two pools, the oil grid with its
// border cells and given-back puddles, the bounds check, the spent blood pool, the blood signal
// with the sprite's size, the droplets that stick to solid ground, and the decal a particle's
// collision leaves.
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/BloodSpackle.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/ReceiveDecals.h"
#include "Game/Scene/tests/CameraSceneFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace SceneCameraTesting;
using Game::Scene::DecalManager2;
using Game::Scene::DecalType;
using Game::Scene::InputOutput;
using Game::Scene::LevelLoader;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// The payload of each blood signal heard, oldest first. It is global because the receiver is a
// managed object with no link to the running test; SetUp clears it, so no test sees another's
// signals.
std::vector<Vector3> g_Signals;

struct DecalSignalReceiver : Managed::Object
{
    // Unboxes the payload as a Vector3: the decal's x and y, with its size in z. A signal without
    // a payload is kept as (-1, -1, -1), so it still counts and fails a comparison with a real
    // place instead of crashing here.
    void Hear(Managed::Object*, Managed::Object* obj)
    {
        g_Signals.push_back(obj != nullptr ? *static_cast<Vector3*>(Managed::Unbox(obj)) : Vector3(-1, -1, -1));
    }
};

// Registered while statics are initialised, before a test runs. Hear is the sole method, and SetUp
// binds its delegate to methods[0]; a method added ahead of it would shift that index.
Managed::Class* const s_Receiver =
    Managed::ClassBuilder<DecalSignalReceiver>("GameTests.dll", "GameTest", "DecalSignalReceiver")
        .Method<&DecalSignalReceiver::Hear>("Hear")
        .Register();

// Fixture for a decal manager without a loaded level: it supplies a bare level record, a listener
// for the blood signal and sprites of known size, and leaves each test to start the manager with
// NewManager.
class Decals : public CameraScene
{
protected:
    void SetUp() override
    {
        CameraScene::SetUp();
        g_Signals.clear();
        LevelLoader::LevelCurrent = Game::Level::New();
        // The subscriber table is static and may still be null before the first subscription. It
        // is emptied before subscribing, since a receiver left from an earlier test would record
        // every signal a second time.
        if (InputOutput::Subscribers != nullptr)
        {
            InputOutput::Subscribers->Clear();
        }
        auto* receiver = reinterpret_cast<DecalSignalReceiver*>(Managed::NewObject(s_Receiver));
        // Ties Hear to the new receiver through a delegate, so that a signal sent under the blood
        // decal's name ends in g_Signals.
        InputOutput::Subscribe(Managed::NewString(Game::Scene::SceneNames::kBloodDecalSignal),
                               reinterpret_cast<Game::IOResult*>(Managed::NewDelegate(
                                   Managed::ClassOf<Game::IOResult>(), receiver, s_Receiver->methods[0])));
    }

    // Clears the static subscribers and the current level before the base class takes the scene
    // down, so neither keeps pointing at objects of a finished test.
    void TearDown() override
    {
        if (InputOutput::Subscribers != nullptr)
        {
            InputOutput::Subscribers->Clear();
        }
        LevelLoader::LevelCurrent = nullptr;
        CameraScene::TearDown();
    }

    // An array of one sprite that covers a whole texture of the given size. With one element there
    // is one possible pick, so the tests know which sprite a decal shows; at one pixel per unit
    // its size in the world equals its size in pixels.
    Managed::ArrayOf<VorlaEngine::Sprite*>* Sprites(int32_t width, int32_t height)
    {
        auto* array = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Sprite*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Sprite>(), 1));
        VorlaEngine::Texture2D* texture = NewTexture(width, height, "Decal Art");
        (*array)[0] = VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0, 0, float(width), float(height)),
                                                  Vector2(0.5f, 0.5f), 1.0f, 1, VorlaEngine::SpriteMeshType::FullRect);
        return array;
    }

    // A started manager whose blood sprites are 24 x 40 pixels.
    DecalManager2* NewManager(int32_t density = 16)
    {
        // The object stays inactive until the sprites and the density are set, because the manager
        // builds its pools and its oil grid when it starts, in the one frame run below. Each
        // sprite set has a size of its own, so the size in a signal tells which set was used: 40
        // for small blood, 64 for large.
        Vorla::GameObject& object = NewGameObjectWithComponents("Decal Manager", false, 0, "Transform", nullptr);
        DecalManager2* manager = AddScript<DecalManager2>(object);
        manager->BloodSpatterSmall = Sprites(24, 40);
        manager->BloodSpatterLarge = Sprites(64, 48);
        manager->OilSpatter = Sprites(32, 32);
        manager->CharMarks = Sprites(16, 16);
        manager->OilGridDensity = density;
        manager->get_gameObject()->SetActive(true);
        RunFrames(1);
        EXPECT_EQ(DecalManager2::Instance, manager);
        return manager;
    }

    static Vector3 At(float x, float y) { return Vector3(x, y, 0.0f); }
};

TEST_F(Decals, StartMakesTwoParkedPoolsOnTheDecalLayerAndAnEmptyOilGrid)
{
    DecalManager2* manager = NewManager();
    ASSERT_EQ(manager->PoolNoColliders->Count(), 256);
    ASSERT_EQ(manager->PoolWColliders->Count(), 256);
    // The grid covers a design area of 1280 x 960 in cells of OilGridDensity: 1280 / 16 = 80
    // columns and 960 / 16 = 60 rows.
    EXPECT_EQ(manager->OilGridColumns, 80);
    EXPECT_EQ(manager->OilGridRows, 60);
    // Samples the first 256 of the 80 x 60 = 4800 cells.
    for (int32_t i = 0; i < 256; ++i)
    {
        EXPECT_EQ((*manager->OilGridOccupied)[i], false);
    }
    VorlaEngine::SpriteRenderer* oil = manager->PoolWColliders->Dequeue();
    VorlaEngine::SpriteRenderer* plain = manager->PoolNoColliders->Dequeue();
    for (VorlaEngine::SpriteRenderer* renderer : {oil, plain})
    {
        EXPECT_EQ(renderer->get_gameObject()->get_layer(), 18);
        // Unused decals wait far outside the design area with their renderer off, so they neither
        // show nor lie where something could touch them.
        EXPECT_EQ(renderer->get_transform()->get_position(), Vector3(-2048.0f, -2048.0f, 0.0f));
        EXPECT_EQ(renderer->get_transform()->get_parent(), manager->get_transform());
        EXPECT_FALSE(renderer->get_enabled());
        EXPECT_GE(renderer->get_sortingOrder(), 0);
        EXPECT_LE(renderer->get_sortingOrder(), 4097);
    }
    // The circle collider is what tells the two pools apart: oil puddles carry one, while blood
    // and scorch marks come from the pool without.
    EXPECT_NE(oil->GetComponent<VorlaEngine::CircleCollider2D>(), nullptr);
    EXPECT_EQ(plain->GetComponent<VorlaEngine::CircleCollider2D>(), nullptr);
}

TEST_F(Decals, OilTakesOnePuddlePerCellAndAGivenBackPuddleFreesItsCell)
{
    NewManager();
    // With cells of 16 units, (10, 10) and (15, 12) both fall in cell (0, 0), and (17, 12) falls
    // in cell (1, 0). The last argument becomes the radius of the puddle's collider, as checked
    // below.
    GameObject* first = DecalManager2::AddDecal(DecalType::Oil, At(10.0f, 10.0f), 0.0f, 1.0f, 5.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DecalManager2::AddDecal(DecalType::Oil, At(15.0f, 12.0f), 0.0f, 1.0f, 5.0f), nullptr) << "the same cell";
    EXPECT_NE(DecalManager2::AddDecal(DecalType::Oil, At(17.0f, 12.0f), 0.0f, 1.0f, 5.0f), nullptr) << "the next cell";
    auto* circle = first->GetComponent<VorlaEngine::CircleCollider2D>();
    EXPECT_TRUE(circle->get_enabled());
    EXPECT_FLOAT_EQ(circle->get_radius(), 5.0f);
    EXPECT_TRUE(first->GetComponent<VorlaEngine::SpriteRenderer>()->get_enabled());

    // Positions outside the design area take the border cells.
    struct Case
    {
        Vector3 at;
        Vector2 cell;
    };

    // Cells are found by dividing by 16, dropping the fraction and clamping to the grid. -50
    // becomes column 0 and 2000 / 16 = 125 becomes row 59; 5000 / 16 = 312 becomes column 79 and
    // -3 row 0; inside the area, 31.9 gives 1 and 47 gives 2.
    for (const Case& c : {Case{At(-50.0f, 2000.0f), Vector2(0.0f, 59.0f)},
                          Case{At(5000.0f, -3.0f), Vector2(79.0f, 0.0f)}, Case{At(31.9f, 47.0f), Vector2(1.0f, 2.0f)}})
    {
        EXPECT_EQ(DecalManager2::CheckCell(c.at, Vector2()), c.cell) << c.at.x << ", " << c.at.y;
    }

    // Fire gives a burnt puddle back the way the manager's pools expect it.
    DecalManager2* manager = DecalManager2::Instance;
    const int32_t free = manager->PoolWColliders->Count();
    auto* renderer = first->GetComponent<VorlaEngine::SpriteRenderer>();
    // A puddle is given back in four steps: hide it, turn its collider off, free its grid cell,
    // and queue its renderer. The cell is found from the puddle's position, so it has to be freed
    // while the puddle still lies where it was placed.
    renderer->set_enabled(false);
    circle->set_enabled(false);
    DecalManager2::SetOilDensity(first->get_transform()->get_position(), false);
    manager->PoolWColliders->Enqueue(renderer);
    EXPECT_EQ(manager->PoolWColliders->Count(), free + 1);
    // The same spot was refused earlier in the test; it is taken now because SetOilDensity cleared
    // its cell.
    EXPECT_NE(DecalManager2::AddDecal(DecalType::Oil, At(15.0f, 12.0f), 0.0f, 1.0f, 5.0f), nullptr);
}

TEST_F(Decals, AnOilPuddleMissingItsCheckColliderGoesBackToItsPoolAndLeavesTheCellFree)
{
    DecalManager2* manager = NewManager();
    // The drum has a 3D box collider and stands at (600, 400), well away from the first puddle's
    // place and under the second's.
    Vorla::GameObject& object = NewGameObjectWithComponents("Drum", true, 0, "Transform", "BoxCollider", nullptr);
    auto* drum = ScriptOf<VorlaEngine::GameObject>(&object)->GetComponent<VorlaEngine::Collider>();
    ASSERT_NE(drum, nullptr);
    drum->get_transform()->set_position(Vector3(600.0f, 400.0f, 0.0f));
    RunFrames(1);

    const int32_t free = manager->PoolWColliders->Count();
    // With a check collider given, a puddle is kept only if it meets that collider. At (100, 100)
    // it misses the drum, so AddDecal must undo its work: the decal returns to the pool and the
    // cell stays free.
    EXPECT_EQ(DecalManager2::AddDecal(DecalType::Oil, At(100.0f, 100.0f), 0.0f, 1.0f, 4.0f, drum), nullptr);
    EXPECT_EQ(manager->PoolWColliders->Count(), free) << "the decal is back in its pool";
    // Passing false only asks about the cell: it is not marked by the question, as the last
    // placement of this test still finds it free.
    EXPECT_FALSE(DecalManager2::CheckOilDensity(At(100.0f, 100.0f), false)) << "the cell is free";
    GameObject* placed = DecalManager2::AddDecal(DecalType::Oil, At(600.0f, 400.0f), 0.0f, 1.0f, 4.0f, drum);
    ASSERT_NE(placed, nullptr) << "a puddle under the drum";
    EXPECT_TRUE(DecalManager2::CheckOilDensity(At(600.0f, 400.0f), false));
    EXPECT_NE(DecalManager2::AddDecal(DecalType::Oil, At(100.0f, 100.0f), 0.0f, 1.0f, 4.0f), nullptr)
        << "the cell of the failed placement takes oil";
}

TEST_F(Decals, BloodSignalsItsPlaceAndSizeUntilThePlainPoolIsSpent)
{
    DecalManager2* manager = NewManager();
    // The arguments after the position are the angle in degrees, the scale and the collider
    // radius. The position's z of 2 is not dropped: the decal must keep it, though the signal uses
    // its own z for the size.
    GameObject* blood = DecalManager2::AddDecal(DecalType::Blood, Vector3(30.0f, 70.0f, 2.0f), 90.0f, 0.5f, 0.0f);
    ASSERT_NE(blood, nullptr) << "no splash pool in this scene: the decal is still placed";
    EXPECT_EQ(blood->get_transform()->get_position(), Vector3(30.0f, 70.0f, 2.0f));
    EXPECT_EQ(blood->get_transform()->get_localScale(), Vector3(0.5f, 0.5f, 0.5f));
    // A turn of 90 degrees about z carries the x axis onto the y axis, so the y of the turned
    // vector is 1.
    EXPECT_NEAR((blood->get_transform()->get_rotation() * Vector3(1.0f, 0.0f, 0.0f)).y, 1.0f, 1e-5f);
    auto* renderer = blood->GetComponent<VorlaEngine::SpriteRenderer>();
    EXPECT_TRUE(renderer->get_enabled());
    EXPECT_EQ(renderer->get_sprite(), (*manager->BloodSpatterSmall)[0]);
    ASSERT_EQ(g_Signals.size(), 1u);
    // The size is that of the unscaled sprite: a 24 x 40 sprite gives 40, even though the decal is
    // drawn at half scale.
    EXPECT_EQ(g_Signals[0], Vector3(30.0f, 70.0f, 40.0f)) << "the larger side of the sprite's rectangle";

    ASSERT_NE(DecalManager2::AddDecal(DecalType::BloodLarge, At(1.0f, 2.0f)), nullptr);
    EXPECT_EQ(g_Signals.back(), Vector3(1.0f, 2.0f, 64.0f));
    ASSERT_NE(DecalManager2::AddDecal(DecalType::Explosion, At(1.0f, 2.0f)), nullptr);
    EXPECT_EQ(g_Signals.size(), 2u) << "scorch marks send no signal";

    // Blood, large blood and the scorch mark have taken three of the 256 plain decals; the loop
    // takes the other 253. That leaves the pool empty, so the next request gets null.
    for (int32_t i = 3; i < 256; ++i)
    {
        ASSERT_NE(DecalManager2::AddDecal(DecalType::Blood, At(float(i), 5.0f)), nullptr) << i;
    }
    const size_t signals = g_Signals.size();
    EXPECT_EQ(DecalManager2::AddDecal(DecalType::Blood, At(9.0f, 9.0f)), nullptr);
    EXPECT_EQ(DecalManager2::AddDecal(DecalType::Explosion, At(9.0f, 9.0f)), nullptr);
    EXPECT_EQ(g_Signals.size(), signals) << "a spent pool sends nothing";
    // Oil draws on the pool with colliders, which these placements have not touched.
    EXPECT_NE(DecalManager2::AddDecal(DecalType::Oil, At(9.0f, 9.0f)), nullptr) << "oil has its own pool";
    // A type outside the known kinds gets no sprite, and asking for it must not fail.
    EXPECT_EQ(manager->PickSprite(DecalType(7)), nullptr);
}

TEST_F(Decals, ADensityOfZeroIsRaisedToOneWithAWarning)
{
    std::string log;
    DecalManager2* manager = nullptr;
    // The manager is made inside the capture because the warning comes while it starts.
    log = CaptureReports([&] { manager = NewManager(0); });
    EXPECT_NE(log.find(Game::Scene::SceneNames::kOilGridDensityLog), std::string::npos) << log;
    EXPECT_EQ(manager->OilGridDensity, 1);
    EXPECT_EQ(manager->OilGridColumns, 1280);
    EXPECT_EQ(manager->OilGridRows, 960);
    // With cells one unit wide the grid is 1280 x 960 and a cell is simply the whole part of the
    // position: 100.5 gives 100, and 959.9 gives 959, the last row.
    EXPECT_EQ(DecalManager2::CheckCell(At(100.5f, 959.9f), Vector2()), Vector2(100.0f, 959.0f));
}

TEST_F(Decals, ADropletFliesUnderGravityAndSticksOnlyToSolidGround)
{
    NewManager();
    VorlaEngine::Physics2D::set_gravity(Vector2(0.0f, -10.0f));
    Vorla::GameObject& object = NewGameObjectWithComponents("Droplet", true, 0, "Transform", nullptr);
    auto* droplet = AddScript<Game::Scene::BloodSpackle>(object);
    VorlaEngine::Transform* transform = droplet->get_transform();
    // StartUp reads the droplet's speed from the position's z, here 30, and then sets z to 1. The
    // caller must therefore write the speed there before StartUp runs.
    transform->set_position(Vector3(100.0f, 200.0f, 30.0f));
    // Points the forward axis up, so the speed of 30 shows up entirely in Velocity.y.
    transform->set_rotation(VorlaEngine::Quaternion::Euler(-90.0f, 0.0f, 0.0f));
    droplet->StartUp();
    EXPECT_EQ(transform->get_position(), Vector3(100.0f, 200.0f, 1.0f));
    EXPECT_NEAR(droplet->Velocity.y, 30.0f, 1e-4f) << "the speed handed over in z, along the forward direction";
    EXPECT_NEAR(droplet->Velocity.x, 0.0f, 1e-4f);
    // Update is called by hand, without a frame, to look at a single step: the droplet has risen,
    // and gravity has already taken some of its upward speed.
    droplet->Update();
    EXPECT_GT(transform->get_position().y, 200.0f);
    EXPECT_LT(droplet->Velocity.y, 30.0f);

    Vorla::GameObject& wall = NewGameObjectWithComponents("Wall", true, 0, "Transform", "BoxCollider2D", nullptr);
    auto* wallCollider = ScriptOf<VorlaEngine::GameObject>(&wall)->GetComponent<VorlaEngine::Collider2D>();
    Vorla::GameObject& ground = NewGameObjectWithComponents("Ground", true, 0, "Transform", "BoxCollider2D", nullptr);
    auto* groundCollider = ScriptOf<VorlaEngine::GameObject>(&ground)->GetComponent<VorlaEngine::Collider2D>();
    // Layer 16 is what makes a collider solid ground for a droplet; the wall keeps its default
    // layer and so is ignored.
    groundCollider->get_gameObject()->set_layer(16);
    // At a chance of 1 the strike on the ground must leave a decal, which rules out chance as the
    // reason the wall leaves none.
    droplet->CollideChance = 1.0f;
    const int32_t free = DecalManager2::Instance->PoolNoColliders->Count();
    droplet->OnTriggerEnter2D(wallCollider);
    EXPECT_EQ(DecalManager2::Instance->PoolNoColliders->Count(), free) << "a collider off layer 16 changes nothing";
    droplet->OnTriggerEnter2D(groundCollider);
    EXPECT_EQ(DecalManager2::Instance->PoolNoColliders->Count(), free - 1) << "one blood decal where it struck";
    // A negative chance makes the droplet miss even on solid ground.
    droplet->CollideChance = -1.0f;
    droplet->OnTriggerEnter2D(groundCollider);
    EXPECT_EQ(DecalManager2::Instance->PoolNoColliders->Count(), free - 1) << "a droplet that misses flies on";
}
} // namespace

// A particle that hits two colliders of one object in one step reports both; the behaviour leaves a
// single decal, at the first event that names a collider.
TEST_F(Decals, AParticleHittingTwoCollidersInOneStepLeavesOneDecal)
{
    NewManager();
    // Two box colliders on a single object let one particle report two collisions with the same
    // wall.
    Vorla::GameObject& wall =
        NewGameObjectWithComponents("Wall", true, 0, "Transform", "BoxCollider", "BoxCollider", nullptr);
    std::vector<int32_t> colliders;
    // Picks out the instance IDs of the two boxes; the transform is passed over by its class.
    for (size_t i = 0; i < wall.GetComponentCount(); ++i)
    {
        if (wall.GetComponentAtIndex(i)->ClassIDOfInstance() == BoxCollider::kClassID)
        {
            colliders.push_back(wall.GetComponentAtIndex(i)->GetInstanceID());
        }
    }
    ASSERT_EQ(colliders.size(), 2u);
    Vorla::GameObject& emitter =
        NewGameObjectWithComponents("Emitter", true, 0, "Transform", "ParticleSystem", nullptr);
    auto* receiver = AddScript<Game::Scene::ReceiveDecals>(emitter);
    receiver->Type = DecalType::Blood;
    auto* system = static_cast<ParticleSystem*>(emitter.FindComponentOfExactClass(ParticleSystem::kClassID));
    ASSERT_NE(system, nullptr);
    ParticleArrays& particles = system->GetParticles();
    // Collision events are kept in two buffers: one is written while the other is read. The events
    // are put in the one not being written, index 1 - collisionWriteIndex, where the handler looks
    // for them.
    dynamic_array<CollisionEventEntry>& readable = particles.collisionEvents[1 - particles.collisionWriteIndex];
    // The first event names no collider and is passed over.
    const Vector3f places[] = {{5, 5, 0}, {10, 20, 0}, {50, 60, 0}};
    // An instance ID of 0 stands for no collider, so the first event must be skipped in favour of
    // the second.
    const int32_t named[] = {0, colliders[0], colliders[1]};
    for (size_t i = 0; i < 3; ++i)
    {
        CollisionEventEntry entry{};
        entry.intersection = places[i];
        entry.colliderInstanceID = named[i];
        // All three events name a component of the wall as their owner, so they count as hits on
        // the wall even where the collider is missing.
        entry.ownerInstanceID = colliders[0];
        readable.push_back(entry);
    }
    receiver->OnParticleCollision(ScriptOf<GameObject>(&wall));
    // Three events end in one signal. Its place is that of the second event, the first with a
    // collider, and its size of 40 is the longer side of the small blood sprite.
    ASSERT_EQ(g_Signals.size(), 1u);
    EXPECT_EQ(g_Signals[0], Vector3(10.0f, 20.0f, 40.0f));

    g_Signals.clear();
    Vorla::GameObject& other = NewGameObjectWithComponents("Other", true, 0, "Transform", nullptr);
    // The events still sit in the buffer, but none belongs to this object, so no decal may follow.
    receiver->OnParticleCollision(ScriptOf<GameObject>(&other));
    EXPECT_TRUE(g_Signals.empty()) << "no event of that object";
}
