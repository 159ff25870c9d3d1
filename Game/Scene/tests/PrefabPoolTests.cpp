// Prefab pools on real engine objects: a prefab with a component of its own, pooled under the level
// loader's container, taken out with and without a position and given back.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PoolMarker.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Scripting/DelayedInvoke.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::Scene::LevelPrefabs;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

// The pooled component: counts the calls of its start method.
class Spark : public VorlaEngine::MonoBehaviour
{
public:
    // Static, so the instances made from the prefab all add to one total. It outlives a test,
    // which is why SetUp sets it back to zero.
    static inline int32_t s_Ignitions = 0;

    void Ignite() { ++s_Ignitions; }
};

// Runs at static initialisation, before any test. The text "Ignite" is the same name the tests
// hand to PoolCreate, and the delayed call finds the method by it, so the two must change
// together.
Managed::Class* const s_Spark = Managed::ClassBuilder<Spark>("GameTests.dll", "GameTest", "Spark")
                                    .Parent<VorlaEngine::MonoBehaviour>()
                                    .Method<&Spark::Ignite>("Ignite")
                                    .Register();

// Keeps each delayed call with its delay and fires them when the test says the frame has come.
class QueuedCalls final : public DelayedCallScheduler
{
public:
    // All that is needed to fire one call later. The same userData goes first to callback and then
    // to cleanup.
    struct Call
    {
        int32_t object;
        DelayedInvokeCallback callback;
        void* userData;
        DelayedInvokeCleanup cleanup;
        float delay;
    };

    // The two unnamed parameters are dropped, so a queued call fires once per RunAll that finds it
    // and is not queued again by this class.
    void Schedule(int32_t objectInstanceID, DelayedInvokeCallback callback, void* userData,
                  DelayedInvokeCleanup cleanup, int32_t, float delay, float) override
    {
        calls.push_back(Call{objectInstanceID, callback, userData, cleanup, delay});
    }

    // Cancelling leaves the queue as it is: a call once scheduled still fires at the next RunAll.
    void Cancel(int32_t, DelayedInvokeCallback, DelayedInvokeMatch, const void*) override {}

    void RunAll()
    {
        std::vector<Call> due;
        // The queue is emptied before anything fires. A callback may schedule again, which would
        // grow calls during the loop and invalidate its iterators; with the swap, such a call
        // waits for the next RunAll.
        due.swap(calls);
        for (const Call& call : due)
        {
            call.callback(call.object, call.userData);
            call.cleanup(call.userData);
        }
    }

    std::vector<Call> calls;
};

// An object without a native counterpart counts as inactive, the same answer as for one that is
// switched off.
bool ActiveSelf(VorlaEngine::GameObject* object)
{
    auto* native = dynamic_cast<Vorla::GameObject*>(NativeOf(object));
    return native != nullptr && native->IsActive();
}

// Each test starts with a published loader, a container and a prefab, but without a pool: the
// tests call PoolCreate themselves. Delayed calls stay in m_Calls until a test runs them.
class PrefabPools : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        Spark::s_Ignitions = 0;
        // Invoke reaches the script method by name through the delayed calls.
        InstallScriptBehaviourCallServices();
        // Remembered before the swap, so that TearDown can put it back. The replacement is a
        // member of this fixture and must not stay installed once the fixture is gone.
        m_EngineCalls = GetDelayedCallScheduler();
        SetDelayedCallScheduler(&m_Calls);
        Vorla::GameObject& level = NewGameObjectWithComponents("Level", true, 0, "Transform", nullptr);
        Game::Scene::LevelLoader* loader = AddScript<Game::Scene::LevelLoader>(level);
        // The loader publishes itself when it starts; the pools only need it published.
        Game::Scene::LevelLoader::Instance = loader;
        Vorla::GameObject& container = NewGameObjectWithComponents("Level Container", true, 0, "Transform", nullptr);
        loader->LevelContainer =
            reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&container))->get_transform();

        // The prefab is an ordinary active object of the scene. Its name matters: the tests expect
        // "Spark" at the start of the pool holder's name and in the refusal log.
        Vorla::GameObject& prefab = NewGameObjectWithComponents("Spark", true, 0, "Transform", nullptr);
        AddScript<Spark>(prefab);
        m_Prefab = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&prefab));
    }

    void TearDown() override
    {
        // The pools and the loader are reached through statics, which would otherwise carry
        // pointers to this test's objects into the next one.
        LevelPrefabs::PoolParent = nullptr;
        LevelPrefabs::PoolDictionary = nullptr;
        Game::Scene::LevelLoader::Instance = nullptr;
        // A test may end with calls still queued. Running them here also runs their cleanup, while
        // the scene's objects still exist.
        m_Calls.RunAll();
        SetDelayedCallScheduler(m_EngineCalls);
        SpriteBatchScene::TearDown();
    }

    // Needs a dictionary and an entry for m_Prefab, as both are dereferenced unchecked; call it
    // only after PoolCreate.
    Game::Scene::PoolMarker* Pool() { return *LevelPrefabs::PoolDictionary->Find(m_Prefab); }

    void RunDelayedCalls() { m_Calls.RunAll(); }

    QueuedCalls m_Calls;
    DelayedCallScheduler* m_EngineCalls = nullptr;
    VorlaEngine::GameObject* m_Prefab = nullptr;
};

TEST_F(PrefabPools, APoolOfThreeHandsOutThreeThenNothing)
{
    // Spark registers no method named "Douse". The test only reads the name back from EndMethod
    // and never gives an instance back, so nothing has to find it.
    LevelPrefabs::PoolCreate<Spark>(m_Prefab, 3, Managed::NewString("Ignite"), Managed::NewString("Douse"));
    ASSERT_NE(LevelPrefabs::PoolParent, nullptr);
    EXPECT_EQ(LevelPrefabs::PoolParent->get_transform()->get_parent(),
              Game::Scene::LevelLoader::Instance->LevelContainer)
        << "the pools hang in the level";
    Game::Scene::PoolMarker* pool = Pool();
    VorlaEngine::Transform* holder = pool->get_transform();
    EXPECT_EQ(Managed::ToUtf8(pool->get_gameObject()->get_name()),
              std::string("Spark") + Game::Scene::SceneNames::kPoolHolderSuffix);
    EXPECT_EQ(holder->get_parent(), LevelPrefabs::PoolParent->get_transform());
    EXPECT_EQ(pool->Prefab, m_Prefab);
    EXPECT_EQ(Managed::ToUtf8(pool->EndMethod), "Douse");
    ASSERT_EQ(holder->get_childCount(), 3);
    ASSERT_EQ(pool->Instances->Count(), 3);
    // The list and the hierarchy agree in order: entry i of Instances sits on child i of the
    // holder, and each waits inactive.
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(ActiveSelf(holder->GetChild(i)->get_gameObject()));
        EXPECT_EQ((*pool->Instances)[i]->get_gameObject(), holder->GetChild(i)->get_gameObject());
    }
    // Waiting instances are also parked far off to the left, at x = -1024.
    const Vector3 far = holder->GetChild(0)->get_position();
    EXPECT_FLOAT_EQ(far.x, -1024.0f);

    // Each dequeue switches its instance on at once but only queues the start method, so three
    // dequeues leave three calls and a count of 0.
    for (int32_t i = 0; i < 3; ++i)
    {
        Spark* spark = LevelPrefabs::PoolDequeue<Spark>(m_Prefab);
        ASSERT_NE(spark, nullptr);
        EXPECT_TRUE(ActiveSelf(spark->get_gameObject()));
    }
    EXPECT_EQ(Spark::s_Ignitions, 0) << "the start method waits for the delayed calls";
    // An assertion rather than an expectation, because the next line reads the first entry.
    ASSERT_EQ(m_Calls.calls.size(), 3u);
    EXPECT_EQ(m_Calls.calls[0].delay, 0.0f);
    RunDelayedCalls();
    EXPECT_EQ(Spark::s_Ignitions, 3);
    // A non-null start value, so that finding nullptr afterwards proves the call returned it. The
    // pointer is only compared, never followed.
    Spark* none = reinterpret_cast<Spark*>(1);
    const std::string log = CaptureReports([&] { none = LevelPrefabs::PoolDequeue<Spark>(m_Prefab); });
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(log.find(Game::Scene::SceneNames::kPoolEmptyLog), std::string::npos) << log;
}

TEST_F(PrefabPools, RepeatsAndUnknownPrefabsAreRefusedAsTheyShouldBe)
{
    LevelPrefabs::PoolCreate<Spark>(m_Prefab, 1, Managed::NewString(""), nullptr);
    // The second request, for five instances, must change nothing: the count below is still 1, not
    // 5 or 6.
    const std::string again =
        CaptureReports([&] { LevelPrefabs::PoolCreate<Spark>(m_Prefab, 5, Managed::NewString("Ignite"), nullptr); });
    const size_t refused = again.find(Game::Scene::SceneNames::kPoolExistsLog);
    ASSERT_NE(refused, std::string::npos) << again;
    // The search starts at the refusal itself, so a "Spark" printed earlier in the captured text
    // cannot satisfy it.
    EXPECT_NE(again.find("Spark", refused), std::string::npos) << "the log names the prefab";
    EXPECT_EQ(Pool()->Instances->Count(), 1);

    Vorla::GameObject& other = NewGameObjectWithComponents("Other", true, 0, "Transform", nullptr);
    auto* unpooled = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&other));
    Spark* none = reinterpret_cast<Spark*>(1);
    // A prefab that never had a pool gives nullptr silently, whereas an exhausted pool also writes
    // a log line.
    EXPECT_EQ(CaptureReports([&] { none = LevelPrefabs::PoolDequeue<Spark>(unpooled); }), "");
    EXPECT_EQ(none, nullptr);

    // Takes the pool's only instance. The last dequeue of this test can therefore succeed only
    // with the one given back in between.
    Spark* spark = LevelPrefabs::PoolDequeue<Spark>(m_Prefab);
    ASSERT_NE(spark, nullptr);
    RunDelayedCalls();
    EXPECT_EQ(Spark::s_Ignitions, 0) << "an empty start method invokes nothing";

    LevelPrefabs::PoolEnqueue(m_Prefab, spark);
    EXPECT_FALSE(ActiveSelf(spark->get_gameObject()));
    EXPECT_EQ(LevelPrefabs::PoolDequeue<Spark>(m_Prefab), spark) << "given back, it is handed out again";
}

TEST_F(PrefabPools, APlacedDequeueMovesAndTurnsAndStartsNothing)
{
    LevelPrefabs::PoolCreate<Spark>(m_Prefab, 2, Managed::NewString("Ignite"), nullptr);
    // A quarter turn about z carries the right axis from (1, 0, 0) to (0, 1, 0). That is why
    // right.y is compared with 1, within a small tolerance for rounding; unturned it would be 0.
    const Quaternion turned = Quaternion::Euler(0.0f, 0.0f, 90.0f);
    Spark* spark = LevelPrefabs::PoolDequeue<Spark>(m_Prefab, Vector3(3.0f, 4.0f, 5.0f), turned);
    ASSERT_NE(spark, nullptr);
    const Vector3 at = spark->get_transform()->get_position();
    EXPECT_FLOAT_EQ(at.x, 3.0f);
    EXPECT_FLOAT_EQ(at.y, 4.0f);
    EXPECT_FLOAT_EQ(at.z, 5.0f);
    const Vector3 right = spark->get_transform()->get_right();
    EXPECT_NEAR(right.y, 1.0f, 1e-5f);
    // Without running the queue the count would be 0 in any case. The pool was created with
    // "Ignite", so a zero after the run shows that the placed dequeue queued no start call.
    RunDelayedCalls();
    EXPECT_EQ(Spark::s_Ignitions, 0);
}

TEST_F(PrefabPools, GivingBackWithoutAPoolLeavesTheInstanceAndAnUnloadStartsAfresh)
{
    Vorla::GameObject& loose = NewGameObjectWithComponents("Loose", true, 0, "Transform", nullptr);
    Spark* stray = AddScript<Spark>(loose);
    // No pool has been created yet, so there is nowhere to put the instance and it stays active.
    LevelPrefabs::PoolEnqueue(m_Prefab, stray);
    EXPECT_TRUE(ActiveSelf(stray->get_gameObject())) << "no pool at all";
    LevelPrefabs::PoolCreate<Spark>(m_Prefab, 2, nullptr, nullptr);
    Vorla::GameObject& otherPrefab = NewGameObjectWithComponents("Other", true, 0, "Transform", nullptr);
    auto* unpooled = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&otherPrefab));
    // Now a pool exists, but for m_Prefab and not for this key. The stray stays active and the
    // existing pool keeps its two instances.
    LevelPrefabs::PoolEnqueue(unpooled, stray);
    EXPECT_TRUE(ActiveSelf(stray->get_gameObject())) << "a pool of another prefab only";
    EXPECT_EQ(Pool()->Instances->Count(), 2);

    // The level goes, and its pools with it.
    Game::Scene::LevelLoader* loader = Game::Scene::LevelLoader::Instance;
    // PoolParent hangs under this container and goes with it. The frame run next lets the
    // destruction take effect before new pools are made.
    VorlaEngine::Object::Destroy(loader->LevelContainer->get_gameObject());
    RunFrames(1);
    Vorla::GameObject& container = NewGameObjectWithComponents("Next Level", true, 0, "Transform", nullptr);
    loader->LevelContainer =
        reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&container))->get_transform();
    LevelPrefabs::PoolCreate<Spark>(m_Prefab, 1, nullptr, nullptr);
    // Asks whether the engine object is alive, which a plain null check would not: a wrapper can
    // outlast the native object it stood for.
    ASSERT_TRUE(VorlaEngine::Object::op_Implicit(LevelPrefabs::PoolParent));
    EXPECT_EQ(LevelPrefabs::PoolParent->get_transform()->get_parent(), loader->LevelContainer);
    EXPECT_EQ(LevelPrefabs::PoolDictionary->Count(), 1);
    // The old pool held two instances under the same prefab key. A count of 1 means that the old
    // entry was dropped, neither kept nor added to.
    EXPECT_EQ(Pool()->Instances->Count(), 1) << "none of the old level's instances";
    EXPECT_NE(LevelPrefabs::PoolDequeue<Spark>(m_Prefab), nullptr);
    EXPECT_EQ(LevelPrefabs::PoolDequeue<Spark>(m_Prefab), nullptr);
}
} // namespace
