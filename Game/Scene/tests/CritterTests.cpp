// Critters on the play fixture's scene: one death per critter, counted and signalled once, each
// death type's own ending, the walk, the skid, the stuck walk, the pause after handling and the
// cries; knock sounds and the collision diary; a campaign level's critters on their animator controller.
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelRecords.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/CritterDeath.h"
#include "Game/Scene/Play/EvalCollision.h"
#include "Game/Scene/Play/ImpactNoise.h"
#include "Game/Scene/Play/PhysFreezeGround.h"
#include "Game/Scene/Play/PhysGround.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Collision2D.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using Game::DeathType;
using SceneTesting::PhysObjectScene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Filled by DeathListener during a test and emptied in SetUp. It is global because the listener is
// a managed object with no link to the fixture.
std::vector<int32_t> g_Deaths;

struct DeathListener : Managed::Object
{
    void Hear(Managed::Object*, Managed::Object* obj)
    {
        // The signal's argument is a boxed enum. Its value follows the 16 bytes of object header,
        // so it is read there as an int32; a signal without an argument is noted as -1.
        g_Deaths.push_back(obj != nullptr ? *reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(obj) + 16) : -1);
    }
};

// Registered during static initialisation, before a test runs. Hear is the single method, so SetUp
// can take it as methods[0].
Managed::Class* const s_Listener = Managed::ClassBuilder<DeathListener>("GameTests.dll", "GameTest", "DeathListener")
                                       .Method<&DeathListener::Hear>("Hear")
                                       .Register();

class Critters : public PhysObjectScene
{
protected:
    // Wraps LevelObject elements in a minimal level text. The xsi namespace has to be declared on
    // the root, because the elements name their kind through xsi:type.
    static std::string CritterLevel(const std::string& objects)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Level "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><RulesetType>Singleplayer</RulesetType>"
               "<Name>Critters</Name><LevelStyle>Desert</LevelStyle><ListAllObjects>" +
               objects + "</ListAllObjects></Level>\n";
    }

    void SetUp() override
    {
        PhysObjectScene::SetUp();
        g_Deaths.clear();
        // LevelCurrent is static and outlives the fixture, so it is kept here and put back in
        // TearDown, even after a test that loads another level.
        m_Previous = LevelLoader::LevelCurrent;
        LevelLoader::LevelCurrent = Game::Level::New();
        rules = NewObject("Rules")->AddComponent<RulesSP>();
        // The rules component must hang on the current level before a critter dies, as the tests
        // read the dead count from this same component.
        LevelLoader::LevelCurrent->Rules = rules->AsObject();
        auto* listener = reinterpret_cast<DeathListener*>(Managed::NewObject(s_Listener));
        InputOutput::Subscribe(Managed::NewString(SceneNames::kCritterDeathSignal),
                               reinterpret_cast<Game::IOResult*>(Managed::NewDelegate(
                                   Managed::ClassOf<Game::IOResult>(), listener, s_Listener->methods[0])));
    }

    void TearDown() override
    {
        if (InputOutput::Subscribers != nullptr)
        {
            // The subscriber list is static too. Left filled, this test's listener would hear the
            // next test's deaths as well and g_Deaths would hold them twice.
            InputOutput::Subscribers->Clear();
        }
        LevelLoader::LevelCurrent = m_Previous;
        PhysObjectScene::TearDown();
    }

    // A critter of 40 x 60 standing on a long floor, settled and walking.
    Critter2* Standing(float x = 300.0f)
    {
        // Positions are centres: the floor is 20 high around y 170, so its top is at 180, and a
        // critter 60 high at y 210 has its feet exactly there. Calling this twice lays a second
        // floor in the same place.
        Floor(640.0f, 170.0f, 1200.0f, 20.0f);
        Critter2* critter = Crate<Critter2>(x, 210.0f, 40.0f, 60.0f);
        critter->get_gameObject()->AddComponent<VorlaEngine::Animator>();
        // Without a fixed angle the box could tip over while walking or when pushed.
        critter->Rigidbody->set_fixedAngle(true);
        // Half a second gives the body time to make ground contact and take up its walk. It moves
        // right meanwhile, so x is where it starts and not where it is on return.
        StepFor(0.5f);
        return critter;
    }

    RulesSP* rules = nullptr;
    Game::Level* m_Previous = nullptr;
};

TEST_F(Critters, ASecondKillDoesNothingAndEmptyHealthBurnsExactlyOnce)
{
    Critter2* critter = Standing();
    critter->Kill(DeathType::Shredded);
    // Uses another type than the first kill, so a second signal would show in the list as a
    // different value and not just as a longer list.
    critter->Kill(DeathType::Exploded);
    EXPECT_EQ(rules->DeadCritters, 1);
    EXPECT_EQ(g_Deaths, std::vector<int32_t>{int32_t(DeathType::Shredded)});
    EXPECT_FALSE(critter->get_enabled());
    EXPECT_FALSE(critter->IsGrabbable);

    Critter2* burning = Standing(700.0f);
    // Kill is not called here: the critter has to notice its empty health in its own update. Three
    // frames pass so that a death repeated per frame would raise the count above 2.
    burning->HP = 0.0f;
    RunFrames(3);
    EXPECT_EQ(rules->DeadCritters, 2);
    EXPECT_EQ(g_Deaths.size(), 2u);
    EXPECT_TRUE(burning->IsOnFire);
}

TEST_F(Critters, EachDeathTypeEndsItsOwnWay)
{
    // The expected ending: destroyed means the whole object is gone, frozen means the body stays
    // and receives a PhysFreezeGround.
    struct Case
    {
        DeathType type;
        bool destroyed;
        bool frozen;
    };

    for (const Case& c : {Case{DeathType::Chopped, true, false}, Case{DeathType::Fell, true, false},
                          Case{DeathType::Impaled, false, true}, Case{DeathType::Shredded, false, false},
                          Case{DeathType::Drowned, false, false}})
    {
        SCOPED_TRACE(int32_t(c.type));
        Critter2* critter = Crate<Critter2>(300.0f, 400.0f, 40.0f, 60.0f);
        RunFrames(1);
        critter->Kill(c.type);
        // Destruction takes effect at the end of a frame, so one has to pass before the critter's
        // existence is tested.
        RunFrames(1);
        EXPECT_EQ(Object::op_Implicit(critter), !c.destroyed);
        // A destroyed critter has no components left to ask, hence the guard.
        if (!c.destroyed)
        {
            EXPECT_EQ(critter->GetComponent<PhysFreezeGround>() != nullptr, c.frozen);
            EXPECT_EQ(critter->FreezeWhenGrounded, c.frozen);
            EXPECT_FALSE(critter->get_enabled()) << "steps 1 to 5 always run";
            // Survivors are removed because the next case places its critter at the same spot.
            Object::Destroy(critter->get_gameObject());
        }
    }
    // One for each of the five cases, so the destroyed critters are counted as well.
    EXPECT_EQ(rules->DeadCritters, 5);
}

TEST_F(Critters, AGroundedCritterWalksAtItsSpeedAndSkidsDownToItWhenPushed)
{
    Critter2* critter = Standing();
    ASSERT_TRUE(critter->IsGrounded);
    // Each step sets the walking speed; the floor's friction takes a little of it within the step.
    EXPECT_NEAR(critter->Rigidbody->get_velocity().x, 60.0f, 4.5f);
    critter->Rigidbody->set_velocity(Vector2(200.0f, 0.0f));
    StepFor(0.02f);
    const float first = critter->Rigidbody->get_velocity().x;
    EXPECT_LT(first, 200.0f);
    // Still above 64 after the first step: the push is worn down gradually, not replaced by the
    // walking speed at once.
    EXPECT_GT(first, 64.0f);
    StepFor(0.02f);
    const float second = critter->Rigidbody->get_velocity().x;
    // One step of 0.02 s takes at least 512 * 0.02 = 10.24 units of speed.
    EXPECT_LE(second, first - 512.0f * 0.02f) << "512 units per second squared, and the floor's friction";
    EXPECT_GT(second, 64.0f);
    // Braking alone would need (200 - 64) / 512, about 0.27 s; with the floor's friction added,
    // the 0.24 s run by now are enough.
    StepFor(0.2f);
    EXPECT_NEAR(critter->Rigidbody->get_velocity().x, 60.0f, 4.5f);
}

TEST_F(Critters, ACritterStuckWithoutGroundContactWalksAgainAfterItsWindow)
{
    Critter2* critter = Crate<Critter2>(300.0f, 400.0f, 40.0f, 60.0f);
    // No floor and no gravity: the critter hangs without contact, so the ordinary grounded walk
    // cannot start and the stuck window alone can set it moving.
    critter->Rigidbody->set_gravityScale(0.0f);
    StepFor(0.5f);
    EXPECT_NEAR(critter->Rigidbody->get_velocity().x, 0.0f, 1e-3f) << "short of 0.67 s";
    // 0.8 s in all, past the 0.67 s window. Nothing rubs against the critter, so the speed is the
    // full 64.
    StepFor(0.3f);
    EXPECT_NEAR(critter->Rigidbody->get_velocity().x, 64.0f, 1e-3f);
}

TEST_F(Critters, AReleasedCritterStandsThreeSecondsUnlessFlicked)
{
    Critter2* critter = Standing();
    Target2* target = Target();
    // Being the target's DragObject is what counts as held, so setting the field stands in for a
    // grab.
    target->DragObject = critter;
    StepFor(0.1f);
    EXPECT_NEAR(critter->Rigidbody->get_velocity().x, 0.0f, 1e-3f);
    target->DragObject = nullptr;
    // 2.8 s after release is inside the three-second pause, and the 0.5 s below carries it to 3.3
    // s, past the end.
    StepFor(2.8f);
    EXPECT_NEAR(critter->Rigidbody->get_velocity().x, 0.0f, 1e-3f) << "still standing";
    StepFor(0.5f);
    EXPECT_NEAR(critter->Rigidbody->get_velocity().x, 60.0f, 4.5f);

    target->DragObject = critter;
    StepFor(0.1f);
    // Flick takes no arguments, so power and direction must be on the target before the call,
    // while the critter is still the dragged object.
    target->FlickPower = 0.1f;
    target->FlickVector = Vector3(0.0f, 1.0f, 0.0f);
    critter->Flick();
    EXPECT_EQ(critter->PauseTimer, 0.0f) << "a flick clears the pause";
}

TEST_F(Critters, CriesWithinAQuarterSecondAreDroppedAndTheWalkStartsAtARandomTime)
{
    Critter2* critter = Standing();
    VoiceManager* voices = NewObject("Voices")->AddComponent<VoiceManager>();
    auto* collision =
        reinterpret_cast<VorlaEngine::Collision2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Collision2D>()));
    // The collision is made by hand with just its relative velocity filled in; 200 is above the
    // cry threshold and the 191 used later is below it.
    collision->m_RelativeVelocity = Vector2(0.0f, 200.0f);
    critter->OnCollisionEnter2D(collision);
    // No time passes between the two calls, so the second falls within the quarter second and is
    // not counted.
    critter->OnCollisionEnter2D(collision);
    EXPECT_EQ(voices->CryCount, 1);
    StepFor(0.3f);
    critter->OnCollisionEnter2D(collision);
    EXPECT_EQ(voices->CryCount, 2);
    collision->m_RelativeVelocity = Vector2(0.0f, 191.0f);
    // Waits out the quarter second first, so the missing cry can be due to the low speed alone.
    StepFor(0.3f);
    critter->OnCollisionEnter2D(collision);
    EXPECT_EQ(voices->CryCount, 2) << "below the threshold";
    EXPECT_TRUE(critter->get_PlayingWalkingAnim());
}

// The level editor turns scene critters back into records at every save and for its palette, and
// every load reads them from a level file; the records' constructor joins the sprite-batch session's
// flick event, and they must leave it, also when the file is refused after a critter was read.
TEST_F(Critters, ItsLevelRecordsLeaveNoHandlerOnTheSessionsFlickEvent)
{
    // Counts the handlers on the flick event: a null delegate has none, one without an invocation
    // list counts as one, and a combined delegate counts the length of its list.
    const auto subscribers = []
    {
        auto* handler = reinterpret_cast<Managed::Delegate*>(Game::MKIngame::FlickHandler);
        return handler == nullptr                  ? 0
               : handler->m_Invocations != nullptr ? Managed::GetArrayLength(handler->m_Invocations)
                                                   : 1;
    };
    Critter2* critter = Standing();
    // Later counts are compared with this one and not with zero, so handlers that were there
    // before do not matter.
    const int32_t before = subscribers();
    // Repeated so that a handler left behind by each record would add up.
    for (int32_t save = 0; save < 3; ++save)
    {
        Game::LevelObject* record = critter->ToLevelObject();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Kind, Game::LevelObjectKind::Critter);
        ASSERT_NE(critter->GenerateType(), nullptr);
    }
    EXPECT_EQ(subscribers(), before);

    // A critter whose stored rule is another kind's is given its own kind's rule, read from a fresh
    // record of its kind.
    const std::string critters =
        "<LevelObject xsi:type=\"Critter\" />"
        "<LevelObject xsi:type=\"Critter\"><CollisionRules>Spring</CollisionRules></LevelObject>";
    // Two loads, because a handler kept by the first level's records would still be counted after
    // the second has replaced it.
    for (int32_t load = 0; load < 2; ++load)
    {
        ASSERT_TRUE(LoadText("Critters", CritterLevel(critters)));
        ASSERT_NE(LevelLoader::LevelCurrent, nullptr);
        EXPECT_EQ(LevelLoader::LevelCurrent->ListAllObjects->Count(), 2);
        EXPECT_EQ(subscribers(), before) << "load " << load;
    }
    // Both texts begin with a valid critter, so its record already exists when reading fails, once
    // on an unknown kind and once on a rotation that is not a number.
    for (const char* refused : {"<LevelObject xsi:type=\"Critter\" /><LevelObject xsi:type=\"NoSuchKind\" />",
                                "<LevelObject xsi:type=\"Critter\" /><LevelObject xsi:type=\"LevelSolidObject\">"
                                "<Rotation>twelve</Rotation></LevelObject>"})
    {
        SCOPED_TRACE(refused);
        EXPECT_THROW(ReadLevelRecords(CritterLevel(refused)), Managed::ManagedException);
        EXPECT_EQ(subscribers(), before);
    }
}

// The facing is read from the transform's right axis: x is 1 when facing right and -1 when facing
// left. A plain turn by 90 degrees would give 0 there, so the rotation acts as a choice of side.
TEST_F(Critters, ARotationOf90Or270FacesLeft)
{
    for (const float rotation : {0.0f, 90.0f, 180.0f, 270.0f})
    {
        SCOPED_TRACE(rotation);
        Critter2* critter = Crate<Critter2>(300.0f, 400.0f, 40.0f, 60.0f);
        critter->Rotation = rotation;
        critter->RotateInEditor();
        const bool left = rotation == 90.0f || rotation == 270.0f;
        EXPECT_NEAR(critter->get_transform()->get_right().x, left ? -1.0f : 1.0f, 1e-4f);
        Object::Destroy(critter->get_gameObject());
    }
}

using Knocks = PhysObjectScene;

TEST_F(Knocks, ACrateKnocksFrom96UnlessHeld)
{
    PhysObject2* crate = Crate(300.0f, 400.0f);
    ImpactNoise* noise = crate->get_gameObject()->AddComponent<ImpactNoise>();
    Target2* target = Target();
    RunFrames(1);
    auto* collision =
        reinterpret_cast<VorlaEngine::Collision2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Collision2D>()));
    // One unit below the threshold stays silent, and 96 itself already knocks, so the bound is
    // inclusive.
    collision->m_RelativeVelocity = Vector2(0.0f, 95.0f);
    noise->OnCollisionEnter2D(collision);
    EXPECT_EQ(noise->Knocks, 0);
    collision->m_RelativeVelocity = Vector2(0.0f, 96.0f);
    noise->OnCollisionEnter2D(collision);
    EXPECT_EQ(noise->Knocks, 1);
    // The speed is raised to 5000 for the held case, so the hold is the one reason left for
    // silence.
    target->DragObject = crate;
    collision->m_RelativeVelocity = Vector2(0.0f, 5000.0f);
    noise->OnCollisionEnter2D(collision);
    EXPECT_EQ(noise->Knocks, 1) << "silent while held";
}

TEST_F(Knocks, TheCollisionDiaryWritesAChangedContactOnce)
{
    Critter2* critter = Crate<Critter2>(300.0f, 400.0f, 40.0f, 60.0f);
    EvalCollision* diary = critter->get_gameObject()->AddComponent<EvalCollision>();
    RunFrames(1);
    auto* collision =
        reinterpret_cast<VorlaEngine::Collision2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Collision2D>()));
    collision->m_RelativeVelocity = Vector2(0.0f, 400.0f);
    diary->OnCollisionEnter2D(collision);
    Managed::String* first = diary->lastOutput;
    diary->OnCollisionEnter2D(collision);
    // Compares the text, so a new string with the same content would pass too. The last check
    // below compares pointers: there the very same string must still be in place.
    EXPECT_TRUE(Managed::StringEquals(first, diary->lastOutput));
    collision->m_RelativeVelocity = Vector2(0.0f, 500.0f);
    diary->OnCollisionEnter2D(collision);
    EXPECT_FALSE(Managed::StringEquals(first, diary->lastOutput)) << "a changed contact is a new report";
    collision->m_RelativeVelocity = Vector2(0.0f, 299.0f);
    // Kept before the call, since the contact at 500 has already replaced the first report.
    Managed::String* kept = diary->lastOutput;
    diary->OnCollisionStay2D(collision);
    EXPECT_EQ(kept, diary->lastOutput) << "below the threshold nothing is written";
}
} // namespace

namespace
{
TEST_F(Critters, ABodysDeathPlaysItsNextStateOnTheAnimator)
{
    Critter2* critter = Crate<Critter2>(300.0f, 400.0f, 40.0f, 60.0f);
    auto* animator = critter->get_gameObject()->AddComponent<VorlaEngine::Animator>();
    auto* death = critter->get_gameObject()->AddComponent<CritterDeath>();
    // Disabled as on a living critter; Kill is what sets it going, and stage 1 below shows that it
    // ran.
    death->set_enabled(false);
    RunFrames(1);
    critter->Kill(DeathType::Exploded);
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName(Managed::NewString(SceneNames::kCritterExplodedState)))
        << "not yet: the death sequencer plays it on its next frame";
    StepFor(0.1f);
    EXPECT_EQ(death->stage, 1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(Managed::NewString(SceneNames::kCritterExplodedState)));
}
} // namespace

namespace
{
// A campaign level's critters on the engine's animator, with the game folder's controller.
class CritterAnimators : public SceneTesting::ScenePlayFixture
{
protected:
    // Recording is stopped here and not at the end of the test, so it also ends when a failed
    // ASSERT leaves the test early.
    void TearDown() override
    {
        SceneTesting::StopRecordingConsoleLines();
        ScenePlayFixture::TearDown();
    }

    // The animator reports its state as a name hash, so the name is hashed the same way. Both
    // sides are cast to unsigned so that their integer types cannot affect the comparison.
    static bool InState(Critter2* critter, const char* state)
    {
        return uint32_t(critter->Animator->GetCurrentAnimatorStateInfo(0).m_Name) ==
               uint32_t(VorlaEngine::Animator::StringToHash(Managed::NewString(state)));
    }

    // The controller has several walking states, and a critter in whichever of them counts as
    // walking.
    static bool Walking(Critter2* critter)
    {
        for (const char* state : SceneNames::kCritterWalkStates)
        {
            if (InState(critter, state))
            {
                return true;
            }
        }
        return false;
    }

    // The blue of the walk clip at `seconds` into its half-second loop: 1, 0.8 at a quarter second and
    // back, each half eased in and out (flat tangents).
    static float WalkBlue(float seconds)
    {
        // Folds whole loops away, then runs s from 0 to 1 within each quarter second. At 0.125 s,
        // s and eased are both 0.5 and the blue is 0.9; at 0.25 s the second branch starts with s
        // = 0 and gives 0.8, so the halves meet.
        const float t = std::fmod(seconds, 0.5f);
        const float s = t < 0.25f ? t / 0.25f : (t - 0.25f) / 0.25f;
        const float eased = s * s * (3.0f - 2.0f * s);
        return t < 0.25f ? 1.0f - 0.2f * eased : 0.8f + 0.2f * eased;
    }
};

// The critters walk through their controller's walking states, each from its own place in the walk,
// and the sprite colour the walk clip animates follows the clip; a held critter plays its grabbed
// state, whose clip turns it yellow. No state a script plays is missing from the controller.
TEST_F(CritterAnimators, WalkingCrittersPlayTheWalkClipAndAHeldOneTurnsYellow)
{
    // Must come before the load, so that animator complaints from loading the level are recorded
    // for the checks at the end.
    SceneTesting::RecordConsoleLines();
    ASSERT_TRUE(LoadCampaignLevel(1));
    // Gives the critters time to land and start walking; the loop below requires ground contact.
    RunFrames(150);
    auto* critters = LevelLoader::Instance->LevelContainer->GetComponentsInChildren<Critter2>();
    ASSERT_NE(critters, nullptr);
    ASSERT_EQ(critters->Length(), 3);
    std::vector<float> times;
    for (int32_t i = 0; i < critters->Length(); ++i)
    {
        Critter2* critter = (*critters)[i];
        SCOPED_TRACE(i);
        ASSERT_NE(critter->Animator, nullptr);
        ASSERT_NE(critter->Animator->get_runtimeAnimatorController(), nullptr);
        ASSERT_TRUE(critter->IsGrounded);
        EXPECT_TRUE(Walking(critter));
        EXPECT_TRUE(critter->get_PlayingWalkingAnim());
        times.push_back(critter->Animator->GetCurrentAnimatorStateInfo(0).m_NormalizedTime);
    }
    // Fails only when all three times are equal, so two critters that happen to share a time do no
    // harm.
    EXPECT_FALSE(times[0] == times[1] && times[1] == times[2]) << "each walk starts from a random time";

    Critter2* critter = (*critters)[0];
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int32_t frame = 0; frame < 30; ++frame)
    {
        RunFrames(1);
        const VorlaEngine::AnimatorStateInfo info = critter->Animator->GetCurrentAnimatorStateInfo(0);
        const float blue = critter->Renderer->get_color().b;
        // The normalized time counts loops, so times the clip length it is seconds. For a
        // half-second clip, 2.5 loops are 1.25 s, which WalkBlue folds to 0.25 s and a blue of
        // 0.8.
        EXPECT_NEAR(blue, WalkBlue(info.m_NormalizedTime * info.m_Length), 0.01f) << "frame " << frame;
        lowest = std::min(lowest, blue);
        highest = std::max(highest, blue);
    }
    // The clip swings between 0.8 and 1, so these limits show that the thirty frames covered
    // nearly the whole swing.
    EXPECT_LT(lowest, 0.83f);
    EXPECT_GT(highest, 0.97f);

    // The input component is off before the grab, so the hold rests on the direct call below.
    m_Scene.input->set_enabled(false);
    static_cast<PhysObject2*>(critter)->SelectionStart(critter);
    ASSERT_EQ(Target2::Instance->DragObject, critter);
    RunFrames(12);
    EXPECT_TRUE(InState(critter, SceneNames::kCritterGrabbedState));
    EXPECT_NEAR(critter->Renderer->get_color().b, 0.6f, 1e-3f);
    // A missing state, layer or parameter would show as a console line and not as a failure, so
    // the recorded lines are searched for such messages.
    EXPECT_EQ(SceneTesting::LinesWith("Animator."), 0u);
    EXPECT_EQ(SceneTesting::LinesWith("Invalid Layer Index"), 0u);
    EXPECT_EQ(SceneTesting::LinesWith("Parameter '"), 0u);
}
} // namespace

namespace
{
// A critter that has walked into a wall and stands pressed against it leaves a flick away from the
// wall as one in open space does: its contacts with the wall and the floor take nothing of the throw.
TEST_F(Critters, AFlickAwayFromTheWallItIsPressedAgainstLeavesAsInOpenSpace)
{
    // Index 0 is the throw in open space and index 1 the one from the wall; the final comparison
    // relies on this order.
    std::vector<Vector2> speeds;
    for (const bool wall : {false, true})
    {
        SCOPED_TRACE(wall ? "against the wall" : "in open space");
        Critter2* critter = Standing(wall ? 800.0f : 300.0f);
        if (wall)
        {
            // The wall's left face is at 880 - 20 = 860 and its foot at 300 - 120 = 180, on the
            // floor's top. The critter's right edge starts at 820 and moves at most 32 during the
            // settling half second, so the wall appears ahead of it and not inside it.
            Floor(880.0f, 300.0f, 40.0f, 240.0f);
        }
        // Time enough to cover what is left to the wall and press against it; the open-space
        // critter simply walks on along the floor.
        StepFor(1.5f);
        if (wall)
        {
            EXPECT_NEAR(critter->Collider->get_bounds().max().x, 860.0f, 1.0f) << "pressed against it";
            EXPECT_NEAR(critter->Rigidbody->get_velocity().x, 0.0f, 1.0f);
        }
        Target2* target = Target();
        static_cast<PhysObject2*>(critter)->SelectionStart(critter);
        StepFor(0.3f);
        target->FlickPower = 1.0f;
        target->FlickVector = Vector3(-0.7071f, 0.7071f, 0.0f);
        critter->Flick();
        // Released after the flick, because the throw is made from the held state.
        target->DragObject = nullptr;
        RunFrames(2);
        speeds.push_back(critter->Rigidbody->get_velocity());
        EXPECT_NEAR(speeds.back().x, -0.7071f * PhysObject2::kFlickImpulse, 2.0f);
        // Less a step or two of gravity, as the frames fall on the fixed steps.
        EXPECT_NEAR(speeds.back().y, 0.7071f * PhysObject2::kFlickImpulse - 22.5f, 16.0f);
        // Target and critter are both removed so that the second round begins with fresh ones, and
        // the short run after it lets the destruction take effect.
        Object::Destroy(target->get_gameObject());
        Object::Destroy(critter->get_gameObject());
        StepFor(0.1f);
    }
    // Tighter than the 2.0 allowed against the ideal value above: the wall may change the sideways
    // speed by no more than 0.5.
    EXPECT_NEAR(speeds[1].x, speeds[0].x, 0.5f);
}
} // namespace
