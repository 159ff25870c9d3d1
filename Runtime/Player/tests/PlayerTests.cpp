#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Net/VorlaNetKit.h"
#include "Platform/Net/VorlaNetTestSetup.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/TimeManagerClock.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/IAudio.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Player/PendingRequest.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/SendMessageQueue.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/ADBannerView.h"
#include "ScriptAPI/Engine/ADInterstitialAd.h"
#include "ScriptAPI/Engine/AsyncOperation.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Display.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<std::string> g_Steps;
// Statuses passed to the exit hook, in order. The booted suite asserts that it is empty after
// start-up, so an earlier test that provokes an exit must clear it.
std::vector<int> g_ExitStatuses;
int g_ScriptUpdates = 0;
std::vector<std::string> g_Messages;

// Notes the status and returns, so the test process lives on after the engine asks to exit and the
// caller can check what was left behind.
void RecordExit(int status)
{
    g_ExitStatuses.push_back(status);
}

// The scene's script. Update goes into both the counter and the step list, so one test can count
// updates and another can place them among the engine's steps; application messages go to a list
// of their own and don't disturb the step order.
class CountingBehaviour : public VorlaEngine::MonoBehaviour
{
public:
    void Update()
    {
        ++g_ScriptUpdates;
        g_Steps.push_back("Update");
    }

    void OnApplicationFocus(bool focus) { g_Messages.push_back(focus ? "focus true" : "focus false"); }

    void OnApplicationPause(bool paused) { g_Messages.push_back(paused ? "pause true" : "pause false"); }

    void OnApplicationQuit() { g_Messages.push_back("quit"); }
};

int g_DisplayListUpdates = 0;

struct DisplayListListener
{
    static void Updated()
    {
        ++g_DisplayListUpdates;
        g_Steps.push_back("Display.onDisplaysUpdated");
    }
};

// Listeners on the advertising classes' static events.
struct AdvertisingListener
{
    // The event is raised again while it is being told. The ordering test expects one entry in
    // that frame, none in the next and the flag down afterwards, which requires the flag to be
    // cleared after the listeners were called.
    static void BannerClicked()
    {
        g_Steps.push_back("ADBannerView.onBannerWasClicked");
        // A listener that raises the event again is not told again on the next step.
        VorlaADBannerClicked();
    }

    static void BannerLoaded() { g_Steps.push_back("ADBannerView.onBannerWasLoaded"); }

    static void InterstitialLoaded() { g_Steps.push_back("ADInterstitialAd.onInterstitialWasLoaded"); }
};

// The order of registration is the order of the class's methods, which the tests use as indices: 0
// is the click, 1 the banner's load, 2 the interstitial's load. A method added in front would
// shift all three.
Managed::Class* const s_AdvertisingListener =
    Managed::ClassBuilder<AdvertisingListener>("Assembly-CSharp.dll", "", "AdvertisingListener")
        .StaticClass()
        .Method<&AdvertisingListener::BannerClicked>("BannerClicked")
        .Method<&AdvertisingListener::BannerLoaded>("BannerLoaded")
        .Method<&AdvertisingListener::InterstitialLoaded>("InterstitialLoaded")
        .Register();

// Builds a delegate of type D without a target object, as the methods are static. An index out of
// range throws from at(), but nothing here checks that D is the delegate type belonging to that
// method, so the caller must pair them.
template <class D>
D* AdvertisingDelegate(size_t index)
{
    return static_cast<D*>(
        Managed::NewDelegate(Managed::ClassOf<D>(), nullptr, s_AdvertisingListener->methods.at(index)));
}

// A script that waits on the operation of a platform request.
class RequestWaiter : public VorlaEngine::MonoBehaviour
{
public:
    // Suspends at the yield until the operation lets the coroutine go on. The entry is written
    // only after that, so its place in the step list shows when in the frame the wait ended.
    Managed::Coroutine WaitsFor(VorlaEngine::AsyncOperation* operation)
    {
        co_yield operation;
        g_Steps.push_back("request coroutine resumed");
    }
};

// WaitsFor is not registered because the test calls it directly on the native instance and starts
// the coroutine itself; the class is only needed to create the component.
Managed::Class* const s_RequestWaiter = Managed::ClassBuilder<RequestWaiter>("Assembly-CSharp.dll", "", "RequestWaiter")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Register();

// Counts runs of the callback registered below during static initialisation, before any test. It
// must stay at 1 however many early start-ups the process goes through.
int g_InitCallbackRuns = 0;

const RegisterInitCallbacksOnLoad g_CountingInitCallback([] { ++g_InitCallbackRuns; }, nullptr, 0);

Managed::Class* const s_DisplayListListener =
    Managed::ClassBuilder<DisplayListListener>("Assembly-CSharp.dll", "", "DisplayListListener")
        .StaticClass()
        .Method<&DisplayListListener::Updated>("Updated")
        .Register();

// Methods are registered under the names the engine looks for when it sends updates and
// application messages. The class is handed to the engine as a script class pointer when the
// fixture adds the component.
Managed::Class* const s_CountingBehaviour =
    Managed::ClassBuilder<CountingBehaviour>("Assembly-CSharp.dll", "", "CountingBehaviour")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&CountingBehaviour::Update>("Update")
        .Method<&CountingBehaviour::OnApplicationFocus>("OnApplicationFocus")
        .Method<&CountingBehaviour::OnApplicationPause>("OnApplicationPause")
        .Method<&CountingBehaviour::OnApplicationQuit>("OnApplicationQuit")
        .Register();

class RecordingAudio final : public IAudio
{
public:
    void FixedUpdate() override { g_Steps.push_back("audio.FixedUpdate"); }

    void Update() override { g_Steps.push_back("audio.Update"); }

    void UpdateVideoTextures() override { g_Steps.push_back("audio.UpdateVideoTextures"); }

    void SetPause(bool) override {}

    // Only pauses coming from the player loop are kept; those through SetPause are ignored. A
    // repeated pause would therefore appear as an extra element.
    void SetPausedByPlayerLoop(bool pause) override { pauses.push_back(pause); }

    // Counted as a sign of the quit: the last test expects exactly one more call than before its
    // frame.
    void StopVideoTextures() override { ++quits; }

    void PauseVideoTextures() override {}

    void NotifyVideoTexturesFirst() override {}

    void NotifyVideoTexturesSecond() override {}

    AudioClip* CreateClipFromDownload(void*, bool, bool, int) override { return nullptr; }

    bool IsStreamableURL(const char*) override { return false; }

    void* GetOrCreateFilterDSP(void*) override { return nullptr; }

    void* CreateCustomFilter(MonoBehaviour&) override { return nullptr; }

    void DestroyCustomFilter(void*) override {}

    void* GetFilterDSP(void*) override { return nullptr; }

    int SetDSPBypass(void*, bool) override { return 0; }

    void ApplySettings(int) override {}

    std::vector<bool> pauses;
    int quits = 0;
};

// Has static lifetime because the engine keeps using it from the suite's set-up until the last
// test takes it out again.
RecordingAudio g_Audio;

// One recording function per name, for the hook table and the service entries.
template <const char* Name>
void Record()
{
    // Name is a template argument, so each name gets a function of its own. That makes a plain
    // function pointer enough for the tables, which leave no room for a captured name.
    g_Steps.push_back(Name);
}

// The characters need a named array with static storage, as a string literal can't be a template
// argument. RECORDER(windUpdate) gives k_windUpdate holding "windUpdate" and rec_windUpdate, a
// function that appends that text.
#define RECORDER(name)                                                                                                 \
    constexpr char k_##name[] = #name;                                                                                 \
    void (*const rec_##name)() = &Record<k_##name>;

// Recorders exist for steps the ordered frame doesn't expect too: physicsPausedStep and
// legacyAnimationReserved are absent from its list, so calling either there would show up as an
// extra entry.
RECORDER(navigationPreUpdate)
RECORDER(navigationPostUpdate)
RECORDER(animatorFixedApply)
RECORDER(animatorApply)
RECORDER(animatorEvaluate)
RECORDER(animatorFixedEvaluate)
RECORDER(physicsFixedStep)
RECORDER(physicsFrameStep)
RECORDER(physicsPausedStep)
RECORDER(physicsLateStep)
RECORDER(physicsFirstFixedStep)
RECORDER(physics2DFrameStep)
RECORDER(physics2DFixedStep)
RECORDER(legacyAnimationReserved)
RECORDER(legacyAnimationUpdate)
RECORDER(canvasWorldPass)
RECORDER(canvasCameraPass)
RECORDER(canvasOverlay)
RECORDER(canvasEarlyPass)
RECORDER(canvasPreRenderPass)
RECORDER(canvasWillRender)
RECORDER(textRenderingUpdate)
RECORDER(particlesUpdate)
RECORDER(particlesFinish)
RECORDER(legacyParticlesUpdate)
RECORDER(windUpdate)
RECORDER(globalIlluminationUpdate)
RECORDER(proceduralTextures)
RECORDER(webStreams)
RECORDER(rendererScene)
RECORDER(renderBuffers)
RECORDER(guiInput)
RECORDER(particleRenderers)
RECORDER(deferredRenderers)
RECORDER(skinnedMeshes)
RECORDER(cameras)
RECORDER(guiRepaint)
RECORDER(rendererFrameList)
RECORDER(discardEvents)
RECORDER(shaders)

void InstallRecorders()
{
    // Replaces the whole hook table, including whatever the engine's start put there, so it has to
    // run after the boot.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Filled by position, so the order must follow the members of PlayerLoopHooks. The recorders
    // share one type: two swapped entries still compile and would only show as wrong names in the
    // step list.
    hooks = PlayerLoopHooks{rec_navigationPreUpdate,     rec_navigationPostUpdate,
                            rec_animatorFixedApply,      rec_animatorApply,
                            rec_animatorEvaluate,        rec_animatorFixedEvaluate,
                            rec_physicsFixedStep,        rec_physicsFrameStep,
                            rec_physicsPausedStep,       rec_physicsLateStep,
                            rec_physicsFirstFixedStep,   rec_physics2DFrameStep,
                            rec_physics2DFixedStep,      rec_legacyAnimationReserved,
                            rec_legacyAnimationUpdate,   rec_canvasWorldPass,
                            rec_canvasCameraPass,        rec_canvasOverlay,
                            rec_canvasEarlyPass,         rec_canvasPreRenderPass,
                            rec_canvasWillRender,        rec_textRenderingUpdate,
                            rec_particlesUpdate,         rec_particlesFinish,
                            rec_legacyParticlesUpdate,   rec_windUpdate,
                            rec_globalIlluminationUpdate};
    // The services are set one by one, unlike the hooks, so entries not named here keep what the
    // engine gave them.
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.integrateProceduralTextures = rec_proceduralTextures;
    services.updateWebStreams = rec_webStreams;
    services.updateRendererScene = rec_rendererScene;
    services.ageTemporaryRenderBuffers = rec_renderBuffers;
    services.guiProcessInputEvents = rec_guiInput;
    services.prepareParticleRenderers = rec_particleRenderers;
    services.updateDeferredRenderers = rec_deferredRenderers;
    services.updateSkinnedMeshes = rec_skinnedMeshes;
    services.renderCameras = rec_cameras;
    services.guiRepaint = rec_guiRepaint;
    services.clearRendererFrameList = rec_rendererFrameList;
    services.discardInputEvents = rec_discardEvents;
    services.checkQueuedShaders = rec_shaders;
}

// Virtual time: each frame advances the clock by a fixed amount.
double g_VirtualTime = 0.0;

// Time stands still inside a frame and moves only when a test adds to g_VirtualTime, which makes
// the number of fixed steps repeatable.
double VirtualClock(void*)
{
    return g_VirtualTime;
}

// Captures from construction until Take. The test library allows one capture per stream at a time,
// so a second console may be made only after the first was taken, and Take is called once.
struct ScopedConsole
{
    ScopedConsole()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }

    std::string Take()
    {
        // Standard output comes first and standard error after it, so the result doesn't tell how
        // lines of the two streams were interleaved.
        std::string out = testing::internal::GetCapturedStdout();
        return out + testing::internal::GetCapturedStderr();
    }
};

// The cast is unchecked and relies on the recording-device set-up step below. A device has to
// exist, so this can't be used after the quit has destroyed it.
TestGfxDevice& CurrentTestDevice()
{
    return static_cast<TestGfxDevice&>(GetGfxDevice());
}

// The network step shows in the frame as the handler of a packet queued for it.
void RecordNetworkPacket(NetworkManager&, VorlaNet::Packet&, uint8_t)
{
    g_Steps.push_back("networkManager");
}

int g_NetworkDisconnects = 0;

// The handler goes in before the packet, and both are used when the next frame handles the
// network. The handler stays until the caller resets the hooks. A failed assertion leaves only
// this helper; the caller goes on and then lacks the "networkManager" entry.
void QueueNetworkPacket()
{
    NetworkManager* network = GetNetworkManagerPtr();
    ASSERT_NE(network, nullptr);
    ASSERT_NE(network->GetPeer(), nullptr);
    NetworkManager::GetHooks().handlers[NetworkManager::kConnectionEventsSlot] = &RecordNetworkPacket;
    static_cast<VorlaNet::CountingPeer&>(*network->GetPeer()).Inject({14}, VorlaNet::PeerAddress{0x0100007Fu, 1, 0});
}

// Scratch space of this process: the process id in the name keeps test runs going on side by side
// apart. The booted engine reads its data elsewhere, from the folder named by the environment
// variable.
const std::filesystem::path& BundleFolder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorla-player-test-" + std::to_string(::getpid()));
    return folder;
}
} // namespace

// Graphics start-up in the booted player makes the recording test device; the network manager's
// peer is the kit's socketless counting peer.
VORLA_TEST_SETUP(TestSetup::RecordingGfxDevice, VorlaNet::CountingKitSetup);

// A start without main data must report both lines, ask to exit exactly once with status 1 and
// leave no player settings behind.
TEST(PlayerStartup, MissingMainDataEndsWithTheEngineFailureAndStatusOne)
{
    g_ExitStatuses.clear();
    // Set before the start, as otherwise the failing start would not reach the recorder.
    SetProcessExitHook(&RecordExit);
    RuntimeInitialize();
    const std::filesystem::path empty = BundleFolder() / "empty";
    // The Data folder exists but is empty, so what fails is the search for the mainData file and
    // not that for the folder.
    std::filesystem::create_directories(empty / "Data");
    ScopedConsole console;
    VorlaStartEngineNoGraphics(empty.c_str());
    const std::string text = console.Take();
    EXPECT_NE(text.find("No mainData file was found, quitting player!\n   engine intialization failed\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(g_ExitStatuses, std::vector<int>{1});
    EXPECT_FALSE(IsManagerSlotFilled(kPlayerSettingsSlot));
    // The status 1 is expected here; left in the list it would make the booted suite's set-up
    // assertion fail.
    g_ExitStatuses.clear();
}

TEST(PlayerStartup, EachEarlyStartupStoresItsCommandLineAndInitialisesOnce)
{
    const char* batch[] = {"vorla-player", "-BatchMode", "bundle"};
    // The switches are matched without regard to case, shown by "-BatchMode" here and "-AUTOMATED"
    // below.
    PlayerEarlyStartup(3, batch);
    EXPECT_TRUE(IsRuntimeInitialized());
    EXPECT_TRUE(IsBatchMode());
    EXPECT_FALSE(IsAutomatedRun());
    EXPECT_FALSE(IsRunUnitTests());

    const char* automated[] = {"vorla-player", "-runUnitTests", "-AUTOMATED"};
    // The new command line replaces the old one instead of adding to it: batch mode, set by the
    // call before, is off again.
    PlayerEarlyStartup(3, automated);
    EXPECT_FALSE(IsBatchMode());
    EXPECT_TRUE(IsAutomatedRun());
    EXPECT_TRUE(IsRunUnitTests());
    EXPECT_EQ(g_InitCallbackRuns, 1);

    // The later tests run an interactive session.
    const char* plain[] = {"vorla-player"};
    PlayerEarlyStartup(1, plain);
    EXPECT_TRUE(IsInteractiveSession());
    EXPECT_FALSE(IsRunUnitTests());
    EXPECT_EQ(g_InitCallbackRuns, 1);
}

TEST(PlayerLoopFrameRate, TargetRateFromVSyncOrTheApplication)
{
    struct Case
    {
        int vSync;
        int refresh;
        int application;
        float expected;
    };

    // With vertical sync the rate is refresh / vSync and the application's wish is ignored: 60 / 2
    // = 30 and 120 / 3 = 40. A refresh of 0 counts as 60. Without vertical sync the wish counts:
    // 30 stays 30, 5000 is cut to 1000, and 0 or -1 means no wish and gives 1000.
    const Case cases[] = {
        {0, 60, -1, 1000.0f}, {0, 60, 0, 1000.0f}, {0, 60, 30, 30.0f}, {0, 60, 5000, 1000.0f},
        {1, 60, 30, 60.0f},   {2, 60, -1, 30.0f},  {1, 0, -1, 60.0f},  {3, 120, 30, 40.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vSync << " " << c.refresh << " " << c.application);
        EXPECT_FLOAT_EQ(ComputeTargetFrameRate(c.vSync, c.refresh, c.application), c.expected);
    }
}

// One engine started from a data folder written by the data builder; the tests run in order and
// the last one quits.
class BootedPlayer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The engine boots once per process and its last test quits it.
        if (std::exchange(s_Booted, true))
        {
            return;
        }
        // Set only on the run that boots. A repeated run returns above and leaves it false, which
        // makes SetUp skip every test.
        s_FirstRun = true;
        SetProcessExitHook(&RecordExit);
        // Written by the data builder's command before this test runs.
        const char* bundle = std::getenv("VORLA_PLAYER_TEST_BUNDLE");
        ASSERT_NE(bundle, nullptr);
        ScopedConsole console;
        // Graphics start-up creates the recording test device (see the set-up steps above).
        RuntimeInitialize();
        // The three start steps build on each other: data and managers first, then the device,
        // then the scene. The console stays captured over all of them because later checks read
        // the whole report.
        VorlaStartEngineNoGraphics(bundle);
        VorlaStartEngineGraphics();
        VorlaLoadFirstScene();
        const std::string text = console.Take();
        // Checked first among the results: any recorded exit means a start step gave up, and the
        // captured text is printed to tell why.
        ASSERT_TRUE(g_ExitStatuses.empty()) << text;
        ASSERT_NE(text.find("Initialize engine version: 5.0.4f1 (1d75c08f1c9c)"), std::string::npos) << text;
        s_BootText = text;

        SetIAudio(&g_Audio);
        TimeManager* time = GetTimeManager();
        ASSERT_NE(time, nullptr);
        // The source is changed before the reset, so the time manager starts over on virtual time
        // and keeps nothing measured on its former clock.
        time->SetClock(&VirtualClock, nullptr);
        time->ResetTime(true);
        InstallRecorders();

        // The scene's script behaviour.
        Vorla::GameObject& holder = CreateGameObjectWithComponents("Counter", "Transform", nullptr);
        EngineString error;
        // Fails with a null component and the reason in error. The object's name, "Counter", is
        // used again by the message test.
        ASSERT_NE(AddComponentWithRequirements(holder, MonoBehaviour::kClassID,
                                               reinterpret_cast<ScriptingClassPtr>(s_CountingBehaviour), error),
                  nullptr)
            << error.c_str();
    }

    static void RunFrame(double seconds)
    {
        // The clock moves first, so the frame that follows sees the elapsed time as its own.
        g_VirtualTime += seconds;
        VorlaRunFrame();
    }

    // A repeated run finds the engine quit by the first one.
    void SetUp() override
    {
        if (!s_FirstRun)
        {
            GTEST_SKIP() << "the engine boots once per process, on the first run";
        }
    }

    // Ends the first run for SetUp's check. s_Booted is left set, so no later run in this process
    // boots again.
    static void TearDownTestSuite() { s_FirstRun = false; }

    static inline std::string s_BootText;
    static inline bool s_Booted = false;
    static inline bool s_FirstRun = false;
};

TEST_F(BootedPlayer, TheScriptSideFindsItsCoreClassesAndTheBuiltinMeshesAreRealMeshes)
{
    // Classes the engine looks up by name and the script side defines (the report lists the
    // missing types as "[assembly]name, " first), and classes whose looked-up methods all exist.
    for (const char* name : {"VorlaEngine.Camera", "VorlaEngine.RenderTexture", "VorlaEngine.ResourceRequest",
                             "VorlaEngine.AssemblyIsEditorAssembly", "VorlaEngine.SharedBetweenAnimatorsAttribute",
                             "VorlaEngine.StateMachineBehaviour", "VorlaEngine.SerializePrivateVariables",
                             "VorlaEngine.MonoBehaviour", "VorlaEngine.Coroutine", "VorlaEngine.AsyncOperation"})
    {
        // The bracket before the name and the comma after it make this match a whole entry of the
        // list: "VorlaEngine.Camera" isn't found inside a longer class name or in a report about
        // its methods.
        EXPECT_EQ(s_BootText.find(std::string("]") + name + ", ["), std::string::npos) << name << "\n" << s_BootText;
    }
    for (const char* name :
         {"VorlaEngine.AttributeHelperEngine", "VorlaEngine.Application", "VorlaEngine.SendMouseEvents"})
    {
        // Stricter than the loop above: these names may not occur anywhere in the boot text, so a
        // report about one of their methods fails as well.
        EXPECT_EQ(s_BootText.find(name), std::string::npos) << name << "\n" << s_BootText;
    }
    // The checked cast gives null for an object that isn't a real mesh. The 24 vertices are those
    // of a cube whose six faces have four corners each of their own.
    auto* cube = dynamic_cast<Mesh*>(GetBuiltinResourceManager().GetResource(Mesh::kClassID, "Cube.fbx"));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetVertexCount(), 24u);
}

// The engine's start installed the animation module: its interface holds the five binding
// handlers in the binding cache, and the legacy component's class made the network state provider.
TEST_F(BootedPlayer, TheAnimationModuleIsInstalledWithItsHandlersAndProvider)
{
    // The checked cast proves which implementation is installed; a plain null check would accept
    // any object behind the interface.
    ASSERT_NE(dynamic_cast<KinovoAnimation*>(GetIAnimation()), nullptr);
    AnimationBindingCache* cache = AnimationBindingCache::Get();
    ASSERT_NE(cache, nullptr);
    for (uint32_t slot = 20; slot <= 24; ++slot)
    {
        EXPECT_NE(cache->GetHandler(slot), nullptr) << slot;
    }
    EXPECT_NE(GetAnimationStateNetworkProvider(), nullptr);
    EXPECT_FALSE(IsPlaceholderClass(Animation::kClassID));
}

TEST_F(BootedPlayer, RunsOneHundredFramesWithTheBehavioursUpdateEachFrame)
{
    // A few frames pass uncounted first, among them the two after the reset with time steps of
    // their own. The counter and the present count are taken only then, so both must rise by
    // exactly 100.
    for (int i = 0; i < 3; ++i)
    {
        RunFrame(0.01);
    }
    g_ScriptUpdates = 0;
    ASSERT_TRUE(HasGfxDevice());
    ASSERT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES30);
    const int presentsBefore = CurrentTestDevice().GetPresentCount();
    for (int i = 0; i < 100; ++i)
    {
        RunFrame(0.01);
    }
    EXPECT_EQ(g_ScriptUpdates, 100);
    EXPECT_EQ(CurrentTestDevice().GetPresentCount(), presentsBefore + 100);
    EXPECT_TRUE(g_ExitStatuses.empty());
}

// Game code's clock interface and the time manager's clock source are two types, both at hand here:
// the installed interface answers what the time manager running on the virtual source holds.
TEST_F(BootedPlayer, GameCodeReadsTheTimeManagersClocks)
{
    RunFrame(0.02);
    const TimeManager& time = *GetTimeManager();
    const TimeSourceFunction source = time.GetClock();
    EXPECT_EQ(source, &VirtualClock);
    const TimeManagerClock& clock = GetTimeManagerClock();
    EXPECT_EQ(clock.GetFrameCount(), time.GetFrameCount());
    // Compared exactly, without a tolerance: the interface has to hand on the time manager's own
    // value, not work out a similar one.
    EXPECT_EQ(clock.GetFrameTime(), time.GetDynamicTime().currentTime);
    EXPECT_EQ(clock.GetCurrentTime(), time.GetCurTime());
    EXPECT_GT(clock.GetFrameTime(), 0.0);
}

TEST_F(BootedPlayer, OneFrameRunsItsStepsInOrder)
{
    // The two frames after a reset take fixed time steps of their own; after them time follows the clock.
    GetTimeManager()->ResetTime(true);
    RunFrame(0.0);
    RunFrame(0.01);
    using VorlaEngine::Display;
    // The pointer is kept because removing the listener later needs the same delegate that was
    // added.
    auto* listener = static_cast<Display::DisplaysUpdatedDelegate*>(Managed::NewDelegate(
        Managed::ClassOf<Display::DisplaysUpdatedDelegate>(), nullptr, s_DisplayListListener->methods.front()));
    Display::add_onDisplaysUpdated(listener);
    using VorlaEngine::iOS::ADBannerView;
    using VorlaEngine::iOS::ADInterstitialAd;
    auto* clicked = AdvertisingDelegate<ADBannerView::BannerWasClickedDelegate>(0);
    auto* loaded = AdvertisingDelegate<ADBannerView::BannerWasLoadedDelegate>(1);
    auto* interstitialLoaded = AdvertisingDelegate<ADInterstitialAd::InterstitialWasLoadedDelegate>(2);
    ADBannerView::add_onBannerWasClicked(clicked);
    ADBannerView::add_onBannerWasLoaded(loaded);
    ADInterstitialAd::add_onInterstitialWasLoaded(interstitialLoaded);
    // Raised in another order than they are told, the banner's load twice.
    VorlaADInterstitialLoaded();
    VorlaADBannerLoaded();
    VorlaMarkDisplayListChanged();
    VorlaADBannerLoaded();
    VorlaADBannerClicked();
    // The two warm-up frames have written their steps too; clearing here leaves only the examined
    // frame in the list.
    g_Steps.clear();
    QueueNetworkPacket();
    // Two fixed steps of 0.02 s fall into the frame; only the first gets the first-step hook.
    ScopedConsole console;
    RunFrame(0.055);
    // Put back right after the frame, so the recording packet handler doesn't reach later frames.
    NetworkManager::GetHooks() = NetworkManager::Hooks();
    const std::string reports = console.Take();
    // Platform events are told before the first fixed step, in a set order and once each, whatever
    // the order or number of raises. The block from audio.FixedUpdate to animatorFixedApply then
    // stands twice, once per fixed step, with physicsFirstFixedStep only before the first.
    // legacyAnimationUpdate occurs three times, as it runs in both fixed steps and once more after
    // Update.
    const std::vector<std::string> expected = {
        "proceduralTextures",
        "webStreams",
        "rendererScene",
        "renderBuffers",
        "textRenderingUpdate",
        "canvasEarlyPass",
        "Display.onDisplaysUpdated",
        "ADBannerView.onBannerWasClicked",
        "ADBannerView.onBannerWasLoaded",
        "ADInterstitialAd.onInterstitialWasLoaded",
        "physicsFirstFixedStep",
        "audio.FixedUpdate",
        "animatorFixedEvaluate",
        "legacyAnimationUpdate",
        "physicsFixedStep",
        "physics2DFixedStep",
        "animatorFixedApply",
        "audio.FixedUpdate",
        "animatorFixedEvaluate",
        "legacyAnimationUpdate",
        "physicsFixedStep",
        "physics2DFixedStep",
        "animatorFixedApply",
        "physicsFrameStep",
        "physics2DFrameStep",
        "guiInput",
        "navigationPreUpdate",
        "windUpdate",
        "Update",
        "navigationPostUpdate",
        "animatorEvaluate",
        "legacyAnimationUpdate",
        "animatorApply",
        "networkManager",
        "particlesUpdate",
        "audio.Update",
        "legacyParticlesUpdate",
        "physicsLateStep",
        "particlesFinish",
        "particleRenderers",
        "deferredRenderers",
        "globalIlluminationUpdate",
        "skinnedMeshes",
        "audio.UpdateVideoTextures",
        "canvasPreRenderPass",
        "canvasWillRender",
        "canvasWorldPass",
        "canvasCameraPass",
        "cameras",
        "canvasOverlay",
        "guiRepaint",
        "rendererFrameList",
        "discardEvents",
        "shaders",
    };
    // Whole lists are compared, so an extra, absent or swapped step fails alike. A new step in the
    // player loop that has a recorder needs its place here.
    EXPECT_EQ(g_Steps, expected);
    EXPECT_EQ(reports, "");
    const PendingPlatformEvents& pending = GetPendingPlatformEvents();
    EXPECT_FALSE(pending.displayListChanged || pending.bannerClicked || pending.bannerLoaded ||
                 pending.interstitialLoaded);
    EXPECT_FALSE(GetPlayerState().inLoop);
    EXPECT_FALSE(GetPlayerState().framePending);

    g_Steps.clear();
    // The listeners are still attached during this frame, so their silence shows that the events
    // are used up and not merely unheard.
    RunFrame(0.02);
    Display::remove_onDisplaysUpdated(listener);
    ADBannerView::remove_onBannerWasClicked(clicked);
    ADBannerView::remove_onBannerWasLoaded(loaded);
    ADInterstitialAd::remove_onInterstitialWasLoaded(interstitialLoaded);
    for (const std::string& step : g_Steps)
    {
        EXPECT_EQ(step.find("Display.on"), std::string::npos);
        // None of the recorders' names holds a capital "AD", so this short search can only hit the
        // advertising entries.
        EXPECT_EQ(step.find("AD"), std::string::npos);
    }
}

TEST_F(BootedPlayer, TheDisplayListEventReachesTheScriptListenerOnce)
{
    using VorlaEngine::Display;
    auto* listener = static_cast<Display::DisplaysUpdatedDelegate*>(Managed::NewDelegate(
        Managed::ClassOf<Display::DisplaysUpdatedDelegate>(), nullptr, s_DisplayListListener->methods.front()));
    Display::add_onDisplaysUpdated(listener);
    g_DisplayListUpdates = 0;
    VorlaMarkDisplayListChanged();
    RunFrame(0.02);
    // The second frame raises nothing, so a flag left up would bring the count to 2.
    RunFrame(0.02);
    Display::remove_onDisplaysUpdated(listener);
    EXPECT_EQ(g_DisplayListUpdates, 1);
}

TEST_F(BootedPlayer, AnAnsweredRequestResumesTheCoroutineWaitingOnItsOperationInThatStep)
{
    Vorla::GameObject& holder = CreateGameObjectWithComponents("Waiter", "Transform", nullptr);
    EngineString error;
    auto* native = static_cast<MonoBehaviour*>(AddComponentWithRequirements(
        holder, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(s_RequestWaiter), error));
    ASSERT_NE(native, nullptr) << error.c_str();
    auto* waiter = reinterpret_cast<RequestWaiter*>(native->GetInstance());

    // The script handle holds the operation's first reference, the coroutine's wait and the pending
    // request one more each.
    auto* operation = new LoadLevelOperation("level1", "", 1, kLoadLevelAdditive, false);
    auto* handle = reinterpret_cast<VorlaEngine::AsyncOperation*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::AsyncOperation>()));
    // Converted to the base class before it is stored, since a base part's address may differ from
    // that of the whole object.
    handle->m_Ptr = static_cast<CoroutineAsyncOperation*>(static_cast<AsyncOperation*>(operation));
    VorlaEngine::Coroutine* routine =
        waiter->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(waiter->WaitsFor(handle).ToObject()));
    ASSERT_NE(routine, nullptr);
    ASSERT_EQ(operation->GetRefCount(), 2);
    SetPendingRequestOperation(operation);
    EXPECT_EQ(operation->GetRefCount(), 3);
    // Cleared so that the flag found raised later can only come from this test's answer.
    ClearPendingRequestAnswered();

    g_Steps.clear();
    RunFrame(0.02);
    EXPECT_EQ(std::count(g_Steps.begin(), g_Steps.end(), "request coroutine resumed"), 0);
    // A frame without an answer must neither resume the coroutine nor drop the request.
    EXPECT_EQ(GetPendingRequestOperation(), operation);

    VorlaMarkRequestAnswered();
    g_Steps.clear();
    RunFrame(0.02);
    const auto resumed = std::find(g_Steps.begin(), g_Steps.end(), "request coroutine resumed");
    ASSERT_NE(resumed, g_Steps.end());
    // The answer is handled ahead of the fixed steps, so a script waiting for it goes on before
    // that frame's physics.
    EXPECT_LT(resumed, std::find(g_Steps.begin(), g_Steps.end(), "physicsFirstFixedStep"));
    EXPECT_EQ(std::count(g_Steps.begin(), g_Steps.end(), "request coroutine resumed"), 1);
    EXPECT_EQ(operation->GetRefCount(), 1); // the wait's and the request's, each once
    EXPECT_EQ(GetPendingRequestOperation(), nullptr);
    EXPECT_TRUE(IsPendingRequestAnswered());
    EXPECT_FALSE(GetPendingPlatformEvents().requestAnswered);

    // With no operation pending an answer only raises the flag.
    ClearPendingRequestAnswered();
    VorlaMarkRequestAnswered();
    g_Steps.clear();
    RunFrame(0.02);
    EXPECT_TRUE(IsPendingRequestAnswered());
    EXPECT_EQ(std::count(g_Steps.begin(), g_Steps.end(), "request coroutine resumed"), 0);
    EXPECT_EQ(operation->GetRefCount(), 1);

    // The handle's reference is the last one left. The routine and the object go too, so later
    // tests find no waiter in the scene.
    handle->InternalDestroy();
    routine->ReleaseCoroutine();
    DestroyGameObject(holder);
}

TEST_F(BootedPlayer, ZeroTimeScaleRunsNoFixedStepButStillUpdates)
{
    TimeManager& time = *GetTimeManager();
    // At scale 1 the 0.05 s of this frame would hold fixed steps of 0.02 s; at 0 game time doesn't
    // advance, so the paused physics step runs instead of the fixed one. The scale is put back for
    // the tests that follow.
    time.SetTimeScale(0.0f);
    g_Steps.clear();
    RunFrame(0.05);
    time.SetTimeScale(1.0f);
    EXPECT_NE(std::find(g_Steps.begin(), g_Steps.end(), "physicsPausedStep"), g_Steps.end());
    EXPECT_EQ(std::find(g_Steps.begin(), g_Steps.end(), "physicsFixedStep"), g_Steps.end());
    EXPECT_NE(std::find(g_Steps.begin(), g_Steps.end(), "Update"), g_Steps.end());
}

TEST_F(BootedPlayer, RecursiveCallIsRefusedAndLeavesTimeAlone)
{
    // Static because the hook is a plain function pointer and its lambda can't capture. The start
    // value of -1 lets the check below notice a hook that never ran.
    static int framesSeen = -1;
    // The wind step lies in the middle of a frame, so the call made from it meets a loop that is
    // already running. The clock is moved by a whole second first: a nested frame that wrongly
    // advanced time would change the frame count.
    GetPlayerLoopHooks().windUpdate = []
    {
        framesSeen = GetTimeManager()->GetFrameCount();
        g_VirtualTime += 1.0;
        PlayerLoop();
        EXPECT_EQ(GetTimeManager()->GetFrameCount(), framesSeen);
    };
    ScopedConsole console;
    const int before = GetTimeManager()->GetFrameCount();
    RunFrame(0.01);
    const std::string text = console.Take();
    // The recorder goes back in, or later frames would call the loop recursively again.
    GetPlayerLoopHooks().windUpdate = rec_windUpdate;
    EXPECT_NE(text.find("PlayerLoop called recursively!"), std::string::npos) << text;
    EXPECT_EQ(framesSeen, before + 1);
    EXPECT_EQ(GetTimeManager()->GetFrameCount(), before + 1);
    EXPECT_FALSE(GetPlayerState().inLoop);
}

TEST_F(BootedPlayer, LostDeviceSkipsTheFrameAfterTimeAdvanced)
{
    TestGfxDevice& device = CurrentTestDevice();
    device.SetValidState(false);
    // Answering false means the device could not be recovered, so the frame is given up: no step
    // and no present, although its time was already counted.
    device.SetHandleInvalidStateAnswer(false);
    const int presentsBefore = device.GetPresentCount();
    const int before = GetTimeManager()->GetFrameCount();
    g_Steps.clear();
    ScopedConsole console;
    RunFrame(0.01);
    const std::string text = console.Take();
    EXPECT_NE(text.find("Skipped frame because GfxDevice is in invalid state (device lost)"), std::string::npos)
        << text;
    EXPECT_TRUE(g_Steps.empty());
    EXPECT_EQ(GetTimeManager()->GetFrameCount(), before + 1);
    EXPECT_FALSE(GetPlayerState().inLoop);
    EXPECT_EQ(device.GetPresentCount(), presentsBefore);
    EXPECT_EQ(device.CountCalls("HandleInvalidState"), 1);
    // The device is shared by the suite; left invalid, it would make every later frame be skipped.
    device.SetValidState(true);
}

TEST_F(BootedPlayer, QueuedSendMessagesReportAMissingObjectOrReceiver)
{
    VorlaSendMessage("Nobody", "Ping", "");
    // This object exists, from the suite's set-up, but its script has no such method, so the
    // second report differs from the first, where the object itself isn't found.
    VorlaSendMessage("Counter", "NoSuchMethod", "x");
    // Started after the sends and before the frame, since messages wait in the queue and are
    // reported when the frame delivers them.
    ScopedConsole console;
    RunFrame(0.01);
    const std::string text = console.Take();
    EXPECT_NE(text.find("SendMessage: object Nobody not found!\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SendMessage: object Counter does not have receiver for function NoSuchMethod!\n"),
              std::string::npos)
        << text;
    // Delivered once: the next frame reports nothing.
    ScopedConsole again;
    RunFrame(0.01);
    EXPECT_EQ(again.Take().find("SendMessage"), std::string::npos);
}

TEST_F(BootedPlayer, PauseNotificationsReachTheScriptsAndOldContentGetsNoFocus)
{
    // The builder writes the engine's own version; content built as "1.6.0" is older than the first
    // engine that sent focus messages.
    BuildSettings& build = *GetBuildSettings();
    ASSERT_EQ(std::string(build.version.c_str()), "5.0.4f1");
    build.version = "1.6.0";
    // The version text is changed by hand, so the after-load step is run again to let the settings
    // take it in. The same pair at the end restores the builder's version.
    build.AfterLoad(0);
    g_Messages.clear();
    VorlaSetFocus(false);
    VorlaNotifyPausing();
    VorlaNotifyResuming();
    VorlaSetFocus(true);
    // Both focus calls leave no entry, while pause and resume do: the version check holds back
    // focus messages only.
    EXPECT_EQ(g_Messages, (std::vector<std::string>{"pause true", "pause false"}));
    build.version = "5.0.4f1";
    build.AfterLoad(0);
}

TEST_F(BootedPlayer, FocusChangesReachTheScreensFocusEntry)
{
    // Static so that the lambda below, a plain function without captures, can reach it; cleared
    // because a repeated run would keep the old values.
    static std::vector<bool> focuses;
    focuses.clear();
    PlayerEngineServices& services = GetPlayerEngineServices();
    const auto previous = services.setScreenFocus;
    services.setScreenFocus = [](bool focused)
    {
        focuses.push_back(focused);
    };
    SetPlayerFocus(false);
    SetPlayerFocus(true);
    // Restored before the check, so the recording entry is gone whatever the result.
    services.setScreenFocus = previous;
    EXPECT_EQ(focuses, (std::vector<bool>{false, true}));
}

TEST_F(BootedPlayer, PauseChangesOnceAndIgnoresARunningRequestWhilePaused)
{
    g_Audio.pauses.clear();
    VorlaSetPaused(true);
    // The second call changes nothing, which the audio list proves: two pauses and one resume
    // leave just true and false.
    VorlaSetPaused(true);
    EXPECT_TRUE(VorlaIsPaused());
    // A request to keep running doesn't lift a pause; only the explicit call below does.
    SetPlayerPause(kPlayerRunningRequest);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    VorlaSetPaused(false);
    EXPECT_FALSE(VorlaIsPaused());
    EXPECT_EQ(g_Audio.pauses, (std::vector<bool>{true, false}));
}

// Runs last: the quit ends the engine.
TEST_F(BootedPlayer, ScriptQuitEndsWithStatusZeroAfterTheWholeFrame)
{
    // The quit destroys the device, so the presents are counted over every test device.
    const int presentsBefore = TestGfxDevice::GetPresentTotal();
    // The quit is asked for in the middle of the frame. The frame still runs to its end and
    // presents once, and only then does the engine shut down, hence the expected total of one more
    // present.
    GetPlayerLoopHooks().windUpdate = []
    {
        GetInputManager()->SetShouldQuit(true);
    };
    const int quitsBefore = g_Audio.quits;
    // The quit path disconnects the network manager, which runs the master-server client's part.
    NetworkManager::GetHooks().disconnectMasterServer = []
    {
        ++g_NetworkDisconnects;
    };
    const int disconnectsBefore = g_NetworkDisconnects;
    g_Messages.clear();
    RunFrame(0.01);
    NetworkManager::GetHooks() = NetworkManager::Hooks();
    EXPECT_EQ(g_NetworkDisconnects, disconnectsBefore + 1);
    // The list was empty until now, so this also shows that no earlier test of the suite asked to
    // exit and that the quit asks just once.
    EXPECT_EQ(g_ExitStatuses, std::vector<int>{0});
    EXPECT_EQ(g_Messages, std::vector<std::string>{"quit"});
    EXPECT_EQ(TestGfxDevice::GetPresentTotal(), presentsBefore + 1);
    EXPECT_FALSE(HasGfxDevice());
    EXPECT_EQ(g_Audio.quits, quitsBefore + 1);
    // Managers, animation interface and state provider must all be gone, as a pointer left in a
    // table would outlive its object.
    EXPECT_FALSE(IsManagerSlotFilled(kTimeManagerSlot));
    EXPECT_FALSE(IsManagerSlotFilled(kPlayerSettingsSlot));
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);
    // The shell's own shutdown after that changes nothing.
    VorlaShutdown();
    // Taken out only now, because the quit above still calls the audio interface to stop the video
    // textures.
    SetIAudio(nullptr);
    GetPlayerLoopHooks() = PlayerLoopHooks();
    // Removes the scratch folder that the failed-start test made; the data the engine booted from
    // lies elsewhere and stays.
    std::filesystem::remove_all(BundleFolder());
}
