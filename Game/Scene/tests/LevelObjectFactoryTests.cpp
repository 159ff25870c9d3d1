// The level-object factory over a registry of small prefabs, one per field, each a plain object with
// the level-object behaviour (the boss's with its own behaviour too), and records built in code.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Services/MusicManager.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::LevelObjectKind;
using Game::Scene::LevelLoader;
using Game::Scene::LevelObject2;
using Game::Scene::LevelPrefabs;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// How often `text` stands in `log`.
int32_t Count(const std::string& log, const std::string& text)
{
    int32_t n = 0;
    // The search resumes behind the whole match, so overlapping matches count once: "aa" stands
    // once in "aaa". `text` must not be empty, because the position would then not move on.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
    {
        ++n;
    }
    return n;
}

// Gives each test a loader, a container and a registry of prefabs, and points the static fields at
// them that the factory works with. Tests may change the prefabs freely, since SetUp builds new
// ones for the next test.
class LevelObjectFactory : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        // The older layout measures y from the other end of this height, so a record at y 200
        // lands at 720 - 200 = 520. The expected places in the older-layout test rest on this
        // number.
        Game::Scene::CamMobile::Height = 720.0f;
        Vorla::GameObject& level = NewGameObjectWithComponents("Level", true, 0, "Transform", nullptr);
        LevelLoader* loader = AddScript<LevelLoader>(level);
        // The instance, the object list and the container have to stand before a test calls Make:
        // a made object is expected under this container and at the end of this list.
        LevelLoader::Instance = loader;
        LevelLoader::ListAllObjects = Managed::NewList<LevelObject2*>();
        loader->LevelContainer =
            Wrap(NewGameObjectWithComponents("Level Container", true, 0, "Transform", nullptr))->get_transform();

        Vorla::GameObject& holder = NewGameObjectWithComponents("Prefabs", true, 0, "Transform", nullptr);
        m_Prefabs = AddScript<LevelPrefabs>(holder);
        LevelPrefabs::Instance = m_Prefabs;
        LevelPrefabs* p = m_Prefabs;
        // Pairs the address of each registry field with the name its prefab gets. The names equal
        // the field names, so PrefabName can tell from a made object which field the factory
        // picked.
        for (auto [field, name] :
             std::initializer_list<std::pair<GameObject**, const char*>>{{&p->BombStationary, "BombStationary"},
                                                                         {&p->BubbleMaker, "BubbleMaker"},
                                                                         {&p->ButtonLight, "ButtonLight"},
                                                                         {&p->ButtonOneTouch, "ButtonOneTouch"},
                                                                         {&p->ButtonPressure, "ButtonPressure"},
                                                                         {&p->Buzzsaw, "Buzzsaw"},
                                                                         {&p->BuzzsawSmall, "BuzzsawSmall"},
                                                                         {&p->ColoredBlock, "ColoredBlock"},
                                                                         {&p->Elevator, "Elevator"},
                                                                         {&p->Fan, "Fan"},
                                                                         {&p->Fire, "Fire"},
                                                                         {&p->Glass, "Glass"},
                                                                         {&p->InfoPoint, "InfoPoint"},
                                                                         {&p->LightSourceBeam, "LightSourceBeam"},
                                                                         {&p->LightSourceOrb, "LightSourceOrb"},
                                                                         {&p->OilDrum, "OilDrum"},
                                                                         {&p->Spikes, "Spikes"},
                                                                         {&p->Spring, "Spring"},
                                                                         {&p->StopSign, "StopSign"},
                                                                         {&p->UtilityBox, "UtilityBox"},
                                                                         {&p->Zapper, "Zapper"}})
        {
            *field = Prefab(name);
        }
        // Kept out of the table because this prefab carries a second behaviour, the one the boss
        // type is written to.
        p->HateBot = Prefab("HateBot");
        AddScript<Game::Scene::HateBot2>(*Native(p->HateBot));
        p->Critters = Prefabs({"Critter"});
        // The order matters: the palette test expects these five by index, with the breakable
        // block last at index 4. The sizes in the names are what the block cases compare with.
        p->SolidObjects = Prefabs({"Solid64x64", "Solid64x128", "Solid128x64", "Solid128x128", "Breakable"});
        // The palette is static and is filled by the first current record, so it has to start
        // empty for a test to see that filling.
        LevelObject2::Prefabs = nullptr;
    }

    void TearDown() override
    {
        // These statics outlive the fixture and point at objects of this test's scene, so they are
        // cleared before the base class takes the scene down.
        LevelObject2::Prefabs = nullptr;
        LevelPrefabs::Instance = nullptr;
        LevelLoader::Instance = nullptr;
        LevelLoader::ListAllObjects = nullptr;
        Game::Scene::CamMobile::Height = 0.0f;
        // The mixer groups were created straight from their class id and not as scene objects, so
        // the fixture deletes them itself. Tests without audio leave the list empty.
        for (::AudioMixerGroup* group : m_Groups)
        {
            DeleteObjectNow(group);
        }
        SpriteBatchScene::TearDown();
    }

    // Goes from the native object to its managed wrapper. Asking again for the same object gives
    // the same wrapper, which lets the tests compare prefabs and parents by pointer.
    GameObject* Wrap(Vorla::GameObject& object)
    {
        return reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(&object));
    }

    // The way back from wrapper to native object, needed because AddScript takes the native one.
    // The cast yields null for anything but a game object, and the callers dereference the result
    // at once.
    Vorla::GameObject* Native(GameObject* object) { return dynamic_cast<Vorla::GameObject*>(NativeOf(object)); }

    // A prefab with a sprite renderer and the level-object behaviour.
    GameObject* Prefab(const char* name, bool withBehaviour = true)
    {
        // The prefab is an ordinary active object in the test scene, not an asset. It therefore
        // exists beside its copies, and a search by name has to include the "(Clone)" suffix to
        // find a copy.
        Vorla::GameObject& object = NewGameObjectWithComponents(name, true, 0, "Transform", "SpriteRenderer", nullptr);
        if (withBehaviour)
        {
            AddScript<LevelObject2>(object);
        }
        return Wrap(object);
    }

    // Builds a managed array with one new prefab per name, in the order of the names, so an index
    // in the list is the index in the registry's array.
    Managed::ArrayOf<GameObject*>* Prefabs(std::initializer_list<const char*> names)
    {
        auto* array = reinterpret_cast<Managed::ArrayOf<GameObject*>*>(
            Managed::NewArray(Managed::ClassOf<GameObject>(), int32_t(names.size())));
        int32_t i = 0;
        for (const char* name : names)
        {
            (*array)[i++] = Prefab(name);
        }
        return array;
    }

    // A record of the kind its class is named after, placed at (100, 200) in the older layout.
    static Game::LevelObject* Record(const char* kind)
    {
        // The class is looked up by name at run time, so a test can cast the result to the class
        // it named, as the button and light cases do. An unknown name is reported as a failure of
        // the calling test.
        Managed::Class* klass = Managed::FindClassInAnyImage("Game", kind);
        EXPECT_NE(klass, nullptr) << kind;
        Game::LevelObject* record = Game::NewLevelObject(klass);
        record->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, 64.0f, 64.0f);
        record->set_Position(Vector2(100.0f, 200.0f));
        return record;
    }

    // The factory's object for the record, with the log it wrote.
    LevelObject2* Make(Game::LevelObject* record, std::string* log = nullptr)
    {
        // The call runs inside the capture, so what the factory reports lands in a string and can
        // be counted. Without a `log` argument that text is dropped, and the test judges the
        // object alone.
        LevelObject2* made = nullptr;
        const std::string written = CaptureReports([&] { made = LevelObject2::InstantiateMobile(record); });
        if (log != nullptr)
        {
            *log = written;
        }
        return made;
    }

    static std::string PrefabName(LevelObject2* made)
    {
        std::string name = Managed::ToUtf8(made->get_gameObject()->get_name());
        // Copies are named after their prefab with a suffix: "Spikes(Clone)" becomes "Spikes". A
        // name without the suffix comes back whole.
        const size_t clone = name.find("(Clone)");
        return clone == std::string::npos ? name : name.substr(0, clone);
    }

    LevelPrefabs* m_Prefabs = nullptr;
    // Native groups made by the audio test, owned by the fixture until TearDown deletes them.
    std::vector<::AudioMixerGroup*> m_Groups;
};

TEST_F(LevelObjectFactory, EachKindTakesItsPrefabAndTheOthersNone)
{
    struct Case
    {
        // Name of the record's class; `set` then changes the fields that choose between prefabs of
        // the same kind.
        const char* kind;
        std::function<void(Game::LevelObject*)> set;
        const char* prefab; // null: no object
    };

    const auto size = [](float w, float h)
    {
        // The sides are captured by value because the returned setter runs later, in the loop,
        // when the arguments of `size` are gone.
        return [w, h](Game::LevelObject* r)
        {
            r->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, w, h);
        };
    };
    const auto none = [](Game::LevelObject*) {
    };
    // The first and third sizes are slightly off on purpose: 66 x 126 still counts as 64 x 128,
    // and 131 x 61, three units off on both sides, as 128 x 64. A zero side, a side of 5000 and a
    // side that is not a number give no object and one log line.
    const Case cases[] = {
        {"LevelSolidObject", size(66.0f, 126.0f), "Solid64x128"},
        {"LevelSolidObject", size(64.0f, 64.0f), "Solid64x64"},
        {"LevelSolidObject", size(131.0f, 61.0f), "Solid128x64"},
        {"LevelSolidObject", size(128.0f, 128.0f), "Solid128x128"},
        // Other sizes stretch the smallest block, within the sides a level holds.
        {"LevelSolidObject", size(24.0f, 64.0f), "Solid64x64"},
        {"LevelSolidObject", size(0.0f, 64.0f), nullptr},
        {"LevelSolidObject", size(104.0f, 5000.0f), nullptr},
        {"LevelSolidObject", size(std::numeric_limits<float>::quiet_NaN(), 64.0f), nullptr},
        {"LevelBreakableObject", none, "Breakable"},
        {"Buzzsaw", [](Game::LevelObject* r) { r->ScaleLevelEditor = 0.5f; }, "BuzzsawSmall"},
        {"Buzzsaw", [](Game::LevelObject* r) { r->ScaleLevelEditor = 1.0f; }, "Buzzsaw"},
        {"Button", [](Game::LevelObject* r) { static_cast<Game::Button*>(r)->OneTouch = true; }, "ButtonOneTouch"},
        {"Button", [](Game::LevelObject* r) { static_cast<Game::Button*>(r)->OneTouch = false; }, "ButtonPressure"},
        {"LightSource", [](Game::LevelObject* r) { static_cast<Game::LightSource*>(r)->IsOrb = true; },
         "LightSourceOrb"},
        {"LightSource", [](Game::LevelObject* r) { static_cast<Game::LightSource*>(r)->IsOrb = false; },
         "LightSourceBeam"},
        {"Bomb", none, "BombStationary"},
        {"Critter", none, "Critter"},
        {"FireStarter", none, "Fire"},
        {"Oildrum", none, "OilDrum"},
        {"LevelColoredObject", none, "ColoredBlock"},
        {"BossBot", none, "HateBot"},
        {"InfoPoint", none, "InfoPoint"},
        {"Zapper", none, "Zapper"},
    };
    for (const Case& c : cases)
    {
        Game::LevelObject* record = Record(c.kind);
        // Runs after Record, so a size case replaces the 64 x 64 rectangle that Record gives to
        // begin with.
        c.set(record);
        std::string log;
        LevelObject2* made = Make(record, &log);
        if (c.prefab == nullptr)
        {
            EXPECT_EQ(made, nullptr) << c.kind;
            // A refusal has to be reported exactly once; a null result without a line, or with
            // two, fails as well.
            EXPECT_EQ(Count(log, Game::Scene::SceneNames::kNoPrefabLog), 1) << c.kind << ": " << log;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.kind;
        EXPECT_EQ(PrefabName(made), c.prefab) << c.kind;
        EXPECT_EQ(made->get_transform()->get_parent(), LevelLoader::Instance->LevelContainer) << c.kind;
        // Objects of earlier cases stay in the list, so the new one is looked for at the end and
        // not at a fixed index.
        EXPECT_EQ((*LevelLoader::ListAllObjects)[LevelLoader::ListAllObjects->Count() - 1], made) << c.kind;
        EXPECT_EQ(made->Type, record->Type) << c.kind;
    }

    // Kinds that are valid records but have no prefab to copy. They are refused with the same line
    // as a block of an impossible size.
    const char* prefabless[] = {"Target",      "PhysObject", "Livewire",     "Ammo",         "Bullseye",
                                "AmmoCreator", "StopBlock",  "ElevatorRope", "ElevatorDoor", "WaterPipe",
                                "Powerup",     "puBomb",     "BossBotShield"};
    const int32_t before = LevelLoader::ListAllObjects->Count();
    for (const char* kind : prefabless)
    {
        // Record reports a failure for a class it cannot find, so a kind absent from the loaded
        // images is passed over before Record is called.
        if (Managed::FindClassInAnyImage("Game", kind) == nullptr)
        {
            continue;
        }
        std::string log;
        EXPECT_EQ(Make(Record(kind), &log), nullptr) << kind;
        EXPECT_EQ(Count(log, Game::Scene::SceneNames::kNoPrefabLog), 1) << kind << ": " << log;
    }
    // Refused records must leave no entry behind, not even a null one.
    EXPECT_EQ(LevelLoader::ListAllObjects->Count(), before);
}

// A block of a size without a prefab of its own (the desktop levels have 24 x 64 and 104 x 64 ones)
// is the smallest block stretched to its rectangle; the four sizes with a prefab keep theirs.
TEST_F(LevelObjectFactory, ABlockOfAnotherSizeIsTheSmallestBlockStretchedToItsRectangle)
{
    const struct
    {
        // The expected scale is the side divided by the 64 of the smallest block: 24 / 64 = 0.375,
        // 104 / 64 = 1.625 and 40 / 64 = 0.625. The last two rows match a prefab of their own and
        // stay at 1; 66 x 126 is not stretched by the 2 units it is off.
        float width, height, scaleX, scaleY;
    } cases[] = {{24.0f, 64.0f, 0.375f, 1.0f},
                 {104.0f, 64.0f, 1.625f, 1.0f},
                 {64.0f, 40.0f, 1.0f, 0.625f},
                 {128.0f, 64.0f, 1.0f, 1.0f},
                 {66.0f, 126.0f, 1.0f, 1.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Game::LevelObject* record = Record("LevelSolidObject");
        record->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, c.width, c.height);
        LevelObject2* made = Make(record);
        ASSERT_NE(made, nullptr);
        const VorlaEngine::Vector3 scale = made->get_transform()->get_localScale();
        EXPECT_FLOAT_EQ(scale.x, c.scaleX);
        EXPECT_FLOAT_EQ(scale.y, c.scaleY);
        // The stretch is flat: depth keeps its scale whatever the rectangle.
        EXPECT_FLOAT_EQ(scale.z, 1.0f);
    }
}

TEST_F(LevelObjectFactory, TheBossTakesItsTypeAndRecordsThatAreNotNumbersAreRefused)
{
    Game::LevelObject* boss = Record("BossBot");
    static_cast<Game::BossBot*>(boss)->BossType = Game::BossBotType::Flamethrower;
    LevelObject2* made = Make(boss);
    ASSERT_NE(made, nullptr);
    // The type travels from the record to the boss's own behaviour on the copy, not to the
    // level-object behaviour.
    EXPECT_EQ(made->GetComponent<Game::Scene::HateBot2>()->Type, Game::BossBotType::Flamethrower);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each entry spoils one number of an otherwise good record, so a refusal can be traced to that
    // field. Position, rotation and scale are covered, with both NaN and infinity among the
    // values.
    const std::function<void(Game::LevelObject*)> bad[] = {
        [&](Game::LevelObject* r) { r->position.x = nan; },
        [&](Game::LevelObject* r) { r->position.y = -inf; },
        [&](Game::LevelObject* r) { r->Rotation = nan; },
        [&](Game::LevelObject* r) { r->Scale = inf; },
    };
    // Counted before the refused records, to show below that they leave no copy under the
    // container.
    const int32_t before = LevelLoader::Instance->LevelContainer->get_childCount();
    for (const auto& set : bad)
    {
        // The two layouts place an object differently, so each bad number is tried in both, which
        // makes eight refusals.
        for (const bool modern : {false, true})
        {
            Game::LevelObject* record = Record("Spikes");
            record->IsModern = modern;
            set(record);
            std::string log;
            EXPECT_EQ(Make(record, &log), nullptr);
            EXPECT_EQ(Count(log, Game::Scene::SceneNames::kNoPrefabLog), 1) << log;
        }
    }
    // No frame has run since the first count, so this holds straight after the calls and does not
    // wait for a delayed removal.
    EXPECT_EQ(LevelLoader::Instance->LevelContainer->get_childCount(), before);

    Game::LevelObject* huge = Record("Spikes");
    // Still below the largest float, about 3.4e38. Flipping y gives 720 + 3.0e38, which is finite
    // too, so the check must refuse by finiteness and not by size.
    huge->set_Position(Vector2(3.0e38f, -3.0e38f));
    made = Make(huge);
    ASSERT_NE(made, nullptr) << "huge finite places are kept";
    EXPECT_FLOAT_EQ(made->get_transform()->get_position().x, 3.0e38f);
}

TEST_F(LevelObjectFactory, APrefabWithoutTheBehaviourGivesNothingAndItsCopyGoes)
{
    // Replaces the registry's spring with an object that has a renderer but no level-object
    // behaviour. The factory finds a prefab here and fails one step later, hence a different log
    // line from the one for a missing prefab.
    m_Prefabs->Spring = Prefab("BareSpring", false);
    std::string log;
    EXPECT_EQ(Make(Record("Spring"), &log), nullptr);
    EXPECT_EQ(Count(log, Game::Scene::SceneNames::kNoLevelObjectLog), 1) << log;
    EXPECT_NE(log.find("BareSpring"), std::string::npos) << "the line names the object: " << log;
    // The frame gives a delayed removal the time to happen before the scene is searched.
    RunFrames(1);
    // The full name of the copy is used because the prefab "BareSpring" itself is still in the
    // scene.
    EXPECT_EQ(GameObject::Find(Managed::NewString("BareSpring(Clone)")), nullptr);
    EXPECT_EQ(LevelLoader::ListAllObjects->Count(), 0);
}

TEST_F(LevelObjectFactory, TheOlderLayoutFlipsYAndTurnsByItsRadians)
{
    struct Case
    {
        // `reverse` and `adjust` are settings of the prefab, not of the record: the first turns
        // the sign of the angle, the second decides whether the origin moves the object.
        bool reverse;
        bool adjust;
        float expectedAngle;
        Vector2 expectedAt;
    };

    // Origin (10, 20) at scale 2: (20, -40) turned with the object and taken off (100, 720 - 200).
    const Case cases[] = {
        {false, false, 90.0f, Vector2(100.0f, 520.0f)},
        {true, false, -90.0f, Vector2(100.0f, 520.0f)},
        {false, true, 90.0f, Vector2(100.0f - 40.0f, 520.0f - 20.0f)},
        {true, true, -90.0f, Vector2(100.0f + 40.0f, 520.0f + 20.0f)},
    };
    for (const Case& c : cases)
    {
        // Both flags are written in each pass, since the same prefab serves the four cases and
        // would otherwise keep the values of the case before.
        LevelObject2* prefab = m_Prefabs->Spikes->GetComponent<LevelObject2>();
        prefab->Reverse90DegreeRotation = c.reverse;
        prefab->InitAdjustOrigin = c.adjust;
        // A new record for each case, because the factory rewrites its rotation.
        Game::LevelObject* record = Record("Spikes");
        // A quarter turn in radians, as the older layout stores it; the object has to come out at
        // 90 degrees, or -90 when reversed.
        record->Rotation = std::numbers::pi_v<float> / 2.0f;
        record->Scale = 2.0f;
        record->set_Origin(Vector2(10.0f, 20.0f));
        LevelObject2* made = Make(record);
        ASSERT_NE(made, nullptr);
        EXPECT_NEAR(made->Rotation, c.expectedAngle, 1e-3f);
        EXPECT_NEAR(record->Rotation, c.expectedAngle, 1e-3f) << "the record reads degrees afterwards";
        const Vector3 right = made->get_transform()->get_right();
        // The right axis is (cos, sin) of the angle, so its y is 1 at 90 degrees and -1 at -90.
        // This checks the real transform and not just the stored Rotation.
        EXPECT_NEAR(right.y, c.expectedAngle > 0.0f ? 1.0f : -1.0f, 1e-4f);
        const Vector3 at = made->get_transform()->get_position();
        // At 90 degrees the scaled origin (20, -40) turns into (40, 20), which gives (100 - 40,
        // 520 - 20) = (60, 500). At -90 degrees it turns into (-40, -20), which gives (140, 540).
        // Without the adjustment the origin plays no part.
        EXPECT_NEAR(at.x, c.expectedAt.x, 1e-3f) << c.reverse << c.adjust;
        EXPECT_NEAR(at.y, c.expectedAt.y, 1e-3f) << c.reverse << c.adjust;
        EXPECT_FLOAT_EQ(made->get_transform()->get_localScale().x, 2.0f);
    }
}

TEST_F(LevelObjectFactory, TheCurrentLayoutSavesAndLoadsInPlace)
{
    for (const bool subtract : {false, true})
    {
        LevelObject2* prefab = m_Prefabs->Spring->GetComponent<LevelObject2>();
        // With this flag the origin shifts the object; the round trip has to hold both with and
        // without the shift.
        prefab->InitSubtractOrigin = subtract;
        Game::LevelObject* record = Record("Spring");
        record->IsModern = true;
        record->set_Position(Vector2(300.0f, 150.0f));
        record->set_Origin(Vector2(8.0f, 12.0f));
        // The current layout stores degrees, so 30 must come through unchanged and not be
        // converted as radians.
        record->Rotation = 30.0f;
        record->Scale = 1.5f;
        LevelObject2* first = Make(record);
        ASSERT_NE(first, nullptr);
        const Vector3 at = first->get_transform()->get_position();
        // The shift adds the origin's x and takes off its y: 300 + 8 = 308 and 150 - 12 = 138.
        // Neither the scale of 1.5 nor the 30 degrees enters into it; a scaled origin would give
        // 312.
        EXPECT_FLOAT_EQ(at.x, subtract ? 308.0f : 300.0f) << "no y flip in the current layout";
        EXPECT_FLOAT_EQ(at.y, subtract ? 138.0f : 150.0f);

        // Saving has to undo the shift. If the shifted 308 were saved along with the origin, the
        // second load would add 8 again and end at 316.
        Game::LevelObject* saved = first->ToLevelObject();
        ASSERT_NE(saved, nullptr);
        EXPECT_TRUE(saved->IsModern);
        EXPECT_EQ(saved->Kind, LevelObjectKind::Spring);
        LevelObject2* second = Make(saved);
        ASSERT_NE(second, nullptr);
        const Vector3 again = second->get_transform()->get_position();
        EXPECT_NEAR(again.x, at.x, 1e-3f) << subtract;
        EXPECT_NEAR(again.y, at.y, 1e-3f) << subtract;
        EXPECT_NEAR(second->Rotation, 30.0f, 1e-4f);
        EXPECT_FLOAT_EQ(second->get_transform()->get_localScale().y, 1.5f);
        // The y of the right axis is the sine of the angle, 0.5 for 30 degrees, which shows that
        // the loaded turn reached the transform.
        EXPECT_NEAR(second->get_transform()->get_right().y, std::sin(30.0f * std::numbers::pi_v<float> / 180.0f),
                    1e-4f);
    }
}

TEST_F(LevelObjectFactory, ThePrefabKeepsWhatRecordsDoNotCarry)
{
    // The prefab gets values that differ from those of the record below, so each expectation shows
    // which of the two won.
    LevelObject2* fire = m_Prefabs->Fire->GetComponent<LevelObject2>();
    fire->Permanent = true;
    fire->IsExplosive = true;
    fire->Linkable = true;
    fire->Captured = true;
    fire->Alpha = 0.25f;
    Game::LevelObject* record = Record("FireStarter");
    record->IsModern = true;
    record->Permanent = false;
    record->IsExplosive = false;
    record->Captured = false;
    record->Alpha = 1.0f;
    // Comes out as 1, and the -3 of the spring further down as 0: a record's HP outside 0 to 1 is
    // brought back to the nearer end.
    record->HP = 1.7f;
    record->UniqueID = 42;
    LevelObject2* made = Make(record);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Permanent) << "fire keeps the prefab's";
    EXPECT_TRUE(made->IsExplosive);
    EXPECT_TRUE(made->Linkable);
    EXPECT_TRUE(made->Captured);
    EXPECT_FLOAT_EQ(made->Alpha, 0.25f);
    EXPECT_FLOAT_EQ(made->HP, 1.0f);
    EXPECT_EQ(made->UniqueID, 42);
    EXPECT_TRUE(made->get_IsEditable());

    // The counterpart to the fire: here Permanent is set on the record and left alone on the
    // prefab, and the record's value has to arrive.
    Game::LevelObject* spring = Record("Spring");
    spring->Permanent = true;
    spring->HP = -3.0f;
    made = Make(spring);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Permanent) << "other kinds take the record's";
    EXPECT_FLOAT_EQ(made->HP, 0.0f);
}

TEST_F(LevelObjectFactory, PrepDrawsASortingOrderAndTakesTheColourFromTheList)
{
    // The colour list is a static of the game, so the test puts in its own and hands the old one
    // back at the end.
    Managed::List<VorlaEngine::Color>* saved = Game::MKIngame::ColorList;
    Game::MKIngame::ColorList = Managed::NewList<VorlaEngine::Color>();
    // Index 0 is red and index 1 is blue, so the blue channel alone tells the two apart.
    Game::MKIngame::ColorList->Add(VorlaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    Game::MKIngame::ColorList->Add(VorlaEngine::Color(0.0f, 0.0f, 1.0f, 1.0f));

    // The order is drawn for each object, so a range from 0 to 4095 is checked instead of a value,
    // over twenty objects to meet more than one draw.
    for (int32_t i = 0; i < 20; ++i)
    {
        LevelObject2* made = Make(Record("Glass"));
        ASSERT_NE(made, nullptr);
        const int32_t order = made->Renderer->get_sortingOrder();
        EXPECT_GE(order, 0);
        EXPECT_LT(order, 4096);
    }
    // 7777 lies outside the drawn range, so finding it on the copy proves that the lock kept the
    // prefab's order.
    m_Prefabs->Fan->GetComponent<VorlaEngine::SpriteRenderer>()->set_sortingOrder(7777);
    m_Prefabs->Fan->GetComponent<LevelObject2>()->LockRenderOrder = true;
    EXPECT_EQ(Make(Record("Fan"))->Renderer->get_sortingOrder(), 7777);

    struct Case
    {
        int32_t index;
        float blue;
        int32_t lines;
    };

    // The list has two colours, so 2 is one past the end and -1 one before the start. Both still
    // give an object, without blue and with one log line. Index 0 has no blue either, so the line
    // count is what separates it from the bad ones.
    const Case cases[] = {{1, 1.0f, 0}, {0, 0.0f, 0}, {2, 0.0f, 1}, {-1, 0.0f, 1}};
    for (const Case& c : cases)
    {
        Game::LevelObject* record = Record("LevelColoredObject");
        record->Colorable = true;
        record->ColorIndex = c.index;
        std::string log;
        LevelObject2* made = Make(record, &log);
        ASSERT_NE(made, nullptr) << c.index;
        EXPECT_FLOAT_EQ(made->Color.b, c.blue) << c.index;
        // The colour has to reach the renderer as well as the behaviour's own field, since the
        // renderer's is the one drawn.
        EXPECT_FLOAT_EQ(made->Renderer->get_color().b, c.blue) << c.index;
        EXPECT_EQ(Count(log, Game::Scene::SceneNames::kBadIndexLog), c.lines) << c.index << ": " << log;
    }
    Game::MKIngame::ColorList = saved;
}

TEST_F(LevelObjectFactory, ThePaletteIsFilledByTheFirstCurrentRecordInItsOrder)
{
    ASSERT_NE(Make(Record("Spikes")), nullptr);
    // Both a missing and an empty list count as unfilled.
    EXPECT_TRUE(LevelObject2::Prefabs == nullptr || LevelObject2::Prefabs->Count() == 0)
        << "an older record leaves it empty";
    Game::LevelObject* modern = Record("Spikes");
    modern->IsModern = true;
    ASSERT_NE(Make(modern), nullptr);
    ASSERT_NE(LevelObject2::Prefabs, nullptr);
    Managed::List<GameObject*>* list = LevelObject2::Prefabs;
    LevelPrefabs* p = m_Prefabs;
    // The palette order is fixed: the critters, then the solid blocks with the breakable one, then
    // the single prefabs, so ColoredBlock stands at index 6. The entries are the registry's own
    // objects, compared by pointer, and not copies.
    GameObject* const expected[] = {
        (*p->Critters)[0],
        (*p->SolidObjects)[0],
        (*p->SolidObjects)[1],
        (*p->SolidObjects)[2],
        (*p->SolidObjects)[3],
        (*p->SolidObjects)[4],
        p->ColoredBlock,
        p->Elevator,
        p->Spikes,
        p->Buzzsaw,
        p->BuzzsawSmall,
        p->UtilityBox,
        p->Spring,
        p->BubbleMaker,
        p->OilDrum,
        p->Fan,
        p->ButtonOneTouch,
        p->ButtonPressure,
        p->ButtonLight,
        p->BombStationary,
        p->Fire,
        p->Zapper,
        p->HateBot,
        p->StopSign,
        p->InfoPoint,
        p->Glass,
        p->LightSourceBeam,
        p->LightSourceOrb,
    };
    // Stops the test when the lengths differ, so the loop cannot read past the end of `expected`.
    ASSERT_EQ(list->Count(), int32_t(std::size(expected)));
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        EXPECT_EQ((*list)[i], expected[i]) << i;
    }
}
} // namespace

namespace
{
TEST_F(LevelObjectFactory, AnInfoPointShowsItsRecordsMessage)
{
    // SetUp gives this prefab no dialog, so it is added here before the factory copies the prefab.
    AddScript<Game::Scene::InfoDialog>(*Native(m_Prefabs->InfoPoint));
    Game::LevelObject* record = Record("InfoPoint");
    static_cast<Game::InfoPoint*>(record)->Message = Managed::NewString("Flick the box onto the button");
    LevelObject2* made = Make(record);
    ASSERT_NE(made, nullptr);
    Game::Scene::InfoDialog* dialog = made->GetComponent<Game::Scene::InfoDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Managed::ToUtf8(dialog->Text), "Flick the box onto the button");
    EXPECT_EQ(Managed::ToUtf8(m_Prefabs->InfoPoint->GetComponent<Game::Scene::InfoDialog>()->Text), "")
        << "the prefab keeps its own text";
}

TEST_F(LevelObjectFactory, EachAudioSourceFeedsTheGroupOfItsTypeAndPlaysFlat)
{
    // One manager of each kind with a group of its own, as the scene's mixer gives them.
    const auto group = [this](const char* name)
    {
        auto* native =
            static_cast<::AudioMixerGroup*>(CreateObjectByClassID(::AudioMixerGroup::kClassID, 0, kMemBaseObject));
        native->SetName(name);
        // Recorded at once so that TearDown deletes the group even when the test stops early.
        m_Groups.push_back(native);
        return reinterpret_cast<VorlaEngine::Audio::AudioMixerGroup*>(GetOrCreateScriptingWrapper(native));
    };
    Vorla::GameObject& managers = NewGameObjectWithComponents("Managers", true, 0, "Transform", nullptr);
    Game::Scene::SoundManager* sounds = AddScript<Game::Scene::SoundManager>(managers);
    Game::Scene::VoiceManager* voices = AddScript<Game::Scene::VoiceManager>(managers);
    Game::Scene::MusicManager* music = AddScript<Game::Scene::MusicManager>(managers);
    // The instances are set by hand and each manager gets a different group, so a source sent to
    // the wrong manager shows up in the comparison.
    Game::Scene::SoundManager::Instance = sounds;
    Game::Scene::VoiceManager::Instance = voices;
    Game::Scene::MusicManager::Instance = music;
    sounds->AudioMixerGroup = group("Effects");
    voices->AudioMixerGroup = group("Voices");
    music->AudioMixerGroup = group("Music");

    struct Case
    {
        Game::Scene::AudioSourceType type;
        VorlaEngine::Audio::AudioMixerGroup* group;
    };

    const Case cases[] = {{Game::Scene::AudioSourceType::SFX, sounds->AudioMixerGroup},
                          {Game::Scene::AudioSourceType::Voice, voices->AudioMixerGroup},
                          {Game::Scene::AudioSourceType::Music, music->AudioMixerGroup}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.type));
        // A new prefab for each type, so that a source is not added on top of the one from the
        // pass before.
        m_Prefabs->Spring = Prefab("LoudSpring");
        // Starts fully spatial, so the 0 expected on the copy must have been set by the factory.
        m_Prefabs->Spring->AddComponent<VorlaEngine::AudioSource>()->set_spatialBlend(1.0f);
        m_Prefabs->Spring->GetComponent<LevelObject2>()->AudioSourceType = c.type;
        LevelObject2* made = Make(Record("Spring"));
        ASSERT_NE(made, nullptr);
        VorlaEngine::AudioSource* source = made->GetComponent<VorlaEngine::AudioSource>();
        ASSERT_NE(source, nullptr);
        // The behaviour keeps a reference to the source, and it has to be the copy's own and not
        // the prefab's.
        EXPECT_EQ(made->AudioSource, source);
        EXPECT_EQ(source->get_outputAudioMixerGroup(), c.group);
        EXPECT_FLOAT_EQ(source->get_spatialBlend(), 0.0f);
    }

    // Without its manager a source plays straight to the listener.
    Game::Scene::MusicManager::Instance = nullptr;
    // Another new prefab, whose source has no group set, so a group on the copy could come only
    // from the factory.
    m_Prefabs->Spring = Prefab("LoneSpring");
    m_Prefabs->Spring->AddComponent<VorlaEngine::AudioSource>();
    m_Prefabs->Spring->GetComponent<LevelObject2>()->AudioSourceType = Game::Scene::AudioSourceType::Music;
    LevelObject2* made = Make(Record("Spring"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetComponent<VorlaEngine::AudioSource>()->get_outputAudioMixerGroup(), nullptr);
    // TearDown does not reset the manager instances, so the test clears them itself; the music one
    // is already null from above.
    Game::Scene::SoundManager::Instance = nullptr;
    Game::Scene::VoiceManager::Instance = nullptr;
}
} // namespace
