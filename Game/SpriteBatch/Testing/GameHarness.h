#pragma once

// The game's one test harness. The engine boots once per test process from the game's data folder,
// written at test time by the data builder, as the player boots (BootedGame, a set-up step of the
// game's test executables). Each test then starts from a fresh temporary folder, in-memory user
// defaults holding the test's settings, every game class's statics back at their defaults, the
// engine's generator seeded and a scene built in code over the folder's first scene (the bootstrap
// scene unless a fixture builds another); frames run through the player loop on one stepped clock,
// so N frames of 1/60 s are N/60 s of game time. The scene's objects are destroyed after the test.
#include "Game/SpriteBatch/Drawing/DrawLog.h"
#include "Game/SpriteBatch/Testing/ScriptedInput.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Time/SteppedClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GfxDevice;
class GfxDeviceGLES;

namespace GameTesting
{
// The engine of a game test process, as its one set-up step (VORLA_TEST_SETUP): the game's data
// folder written into the process's temporary folder by the data builder's command (what `--game`
// writes), then the engine started from it and its first scene loaded as the player does, graphics
// start-up making the recording device, or the OpenGL ES 3 device over Mesa when the process asked
// for it (UseMesa). A folder that cannot be written or an engine that does not start is a fatal
// failure, so no test runs. The engine stays up to the end of the process and shuts down as the
// player's does, device and all, before the process ends.
class BootedGame
{
public:
    BootedGame();
    ~BootedGame();
    BootedGame(const BootedGame&) = delete;
    BootedGame& operator=(const BootedGame&) = delete;

    // The bundle folder the engine started from ("Data" inside holds mainData); empty until then.
    static const std::filesystem::path& BundleFolder();

    // What the process holds up for graphics start-up (the recording device's step, or the headless
    // GL context).
    struct Steps;

private:
    std::unique_ptr<Steps> m_Steps;
};

// The surface a process booted on Mesa draws into, small as every GPU test's; pixel tests read it
// back whole. Design pixels are 1280 wide, so one of its pixels is five design pixels.
struct MesaScreen
{
    static constexpr int32_t width = 256;
    static constexpr int32_t height = 144;
};

// Makes the process's boot start graphics on the OpenGL ES 3 device over Mesa's surfaceless EGL,
// drawing into a pbuffer of MesaScreen's size, instead of on the recording device. It must come
// before the boot; the pixel tests' entries ask for it with VORLA_GAME_TESTS_MESA=1 in their
// environment (and pin llvmpipe's threads with LP_NUM_THREADS).
void UseMesa();

// The booted OpenGL ES 3 device made current, for a pixel test's set-up: put back where a new device
// starts (its state cache sent afresh, the back buffer its target over the whole surface with no
// scissor, and the surface cleared to transparent black), so nothing one test drew or bound reaches
// the next.
// None, with a failure naming the fix, in a process booted on the recording device.
GfxDeviceGLES* FreshMesaDevice();

// The device's back buffer over the whole MesaScreen as RGBA bytes, rows from the bottom. A failed
// read-back is a test failure, and the bytes keep a fill of 7s that no test draws, so it cannot pass
// for black or for a counted colour.
std::vector<uint8_t> ReadMesaScreen(GfxDeviceGLES& device);

// The platform code the engine reports ("VorlaEngine.Application::get_platform") for the rest of the
// running test: a desktop code reaches the branches the phone never takes (mouse for touch, hover
// effects). The harness puts the engine's own answer back after each test; the player always answers 8.
void UsePlatformCode(int32_t code);

// The device screen every harness test sees; tests may change it before building or between frames.
struct HarnessScreen
{
    static inline int32_t width = 1280;
    static inline int32_t height = 720;
    // Dots per inch; 0 is the headless answer, a density nobody knows.
    static inline float dpi = 0.0f;
};

class GameHarness : public testing::Test
{
public:
    GameHarness();
    ~GameHarness() override;

    // The settings a test starts under; change them in the fixture's constructor.
    struct Settings
    {
        // The user-defaults mobile switch; the player stands in for the phone.
        bool isMobile = false;
        uint32_t seed = 1;
        // Leave the game's bring-up out, to drive the shell by hand.
        bool addXNAGame = true;
    };

    // Every game class's registered statics reset, and the drawing layer's instance slots.
    static void ResetGameStatics();

    // The static fields the game's classes register with the runtime, by "Class.field": the bytes of
    // a value, or whether a reference is set. Two games started alike in one process hold equal ones.
    static std::map<std::string, std::string> GameStaticsFingerprint();

protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the test's scene; the default is the game's bootstrap scene.
    virtual void BuildScene();

    // Runs once the shader globals exist, before the scene is built.
    virtual void BeforeBuildingScene() {}

    // The device the scene draws on; the recording one unless a test needs pixels.
    virtual GfxDevice& Device() { return m_Device; }

    // Advances the clock by `dt`, hands the frame's scripted input to the feed and runs one
    // player-loop frame, `count` times. Frames are numbered from 0 since the test began.
    void RunFrames(int32_t count, double dt = 1.0 / 60.0);

    // One frame of the play session as the shell drives it, without the player loop: the clock
    // step, the frame's scripted input into the engine, the shell's pointer step (MousePoint),
    // MKIngame::Update, the particle manager, the HUD's message countdown and the input managers'
    // end of frame. Until the HUD's update keeps it, MKIngame.AtDOL follows MKMain.IsOnPC here.
    void RunSessionFrame(double dt = 1.0 / 60.0);

    int32_t FramesRun() const { return m_FramesRun; }

    // A hash of the last frame: its draw log, the play session's state hash and the shell's state
    // (game and load state, logo stage and timers, fade fields).
    uint64_t FrameDigest() const;

    SteppedClock& Clock() { return m_Clock; }

    const std::filesystem::path& Folder() const { return m_Folder; }

    // Exit statuses the engine asked for since the test began.
    const std::vector<int>& ExitRequests() const;

    Settings m_Settings;
    ScriptedInput m_Input;
    Game::DrawLog m_DrawLog;
    SteppedClock m_Clock{0.0};
    TestGfxDevice m_Device;

private:
    std::vector<InstanceID> m_Before;
    int32_t m_FramesRun = 0;
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_HadScreen = false;
    std::filesystem::path m_Folder;
    std::unique_ptr<PlatformFolders> m_Folders;
};
} // namespace GameTesting
