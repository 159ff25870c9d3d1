#pragma once

// The scene generation's play fixture: the game harness over the scene generation's game scene
// (BuildGameScene, as the player builds it with --scene), with load helpers that run frames until
// the load has ended, scripted fingers through the platform's touch events, and the screen's size and
// dots per inch chosen per test. The loader has started by the time a test body runs.
#include "Game/Scene/Front/GameScene.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VorlaEngine
{
class TextAsset;
}

namespace Game
{
struct Level;
}

namespace SceneTesting
{
// The console's reports recorded as lines, one a report, kept from the console while recording.
// Starting forgets the lines of an earlier recording.
void RecordConsoleLines();
void StopRecordingConsoleLines();
const std::vector<std::string>& RecordedLines();
// How many recorded lines hold `part`.
size_t LinesWith(const std::string& part);

inline bool Logged(const std::string& part)
{
    return LinesWith(part) > 0;
}

class ScenePlayFixture : public GameTesting::GameHarness
{
public:
    // Touch phases as the platform reports them.
    enum class Phase : int32_t
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4,
    };

protected:
    // Set in a test fixture's constructor: the device screen the scene is built for.
    struct ScreenSettings
    {
        int32_t width = 1280;
        int32_t height = 720;
        float dpi = 0.0f;
    };

    void SetUp() override;
    void TearDown() override;
    void BeforeBuildingScene() override;
    void BuildScene() override;

    // A text asset holding `text`, named `name`; destroyed with the test's objects.
    VorlaEngine::TextAsset* MakeTextAsset(const std::string& name, const std::string& text);
    // The level text read the checked way: null with a failure when the reader refuses it.
    static Game::Level* ReadLevel(const std::string& text);
    // The text of an authored level of Data/Levels (a path below it), empty when it cannot be read.
    static std::string AuthoredLevelText(const std::string& relativePath);

    // Each starts a load and runs frames until it has ended (at most `maxFrames`); false when it
    // still runs then.
    bool LoadText(const std::string& name, const std::string& text, int32_t maxFrames = 900);
    bool LoadRecord(Game::Level* level, int32_t maxFrames = 900);
    // Campaign level `number` (from 1) as the chooser starts it.
    bool LoadCampaignLevel(int32_t number, int32_t maxFrames = 900);
    // GameHarness::RunFrames with the platform's input step before each frame, as the shell's frame
    // pump runs it: the fingers' touches advance their phases there.
    void RunFrames(int32_t count, double dt = 1.0 / 60.0);

    // Runs frames until no load runs any more, at least `minimum` of them.
    bool RunUntilLoaded(int32_t maxFrames = 900, int32_t minimum = 4);

    // Finger `id` at (x, y) in screen pixels from the lower left, with the platform's full touch set.
    void Finger(int64_t id, Phase phase, float x, float y);

    // A hash of the scene's state after a frame: the level's objects (names, places, activity), the
    // canvases that are on and the loader's flags.
    uint64_t SceneDigest() const;

    // The start-up logo is gone before a test begins (the menu takes clicks at once) unless a
    // fixture keeps it, set in its constructor.
    bool m_KeepLogo = false;
    void DismissLogo();

    ScreenSettings m_Screen;
    Game::Scene::GameSceneObjects m_Scene;
};
} // namespace SceneTesting
