// Arbitrary bytes as the weekly level's answer, through its caps, the checked level reader and the
// scene generation's load on the play fixture (booted headless from the game's data folder on the
// recording device). The caps hold (no level of more than 1 MiB or 121 objects is read), no DTD or
// entity is expanded (a document with one never reads), and a refused answer ends in the failure
// report with the level before it kept.
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/LoadLOTW.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using Game::Scene::LevelLoader;

constexpr int32_t kFrameBound = 600;

class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    bool Load(Game::Level* level) { return LoadRecord(level, kFrameBound); }

    bool First() { return LoadText("Before", "<Level><Name>Before</Name><ListAllObjects /></Level>", kFrameBound); }
};

GameTesting::BootedGame* g_Boot = nullptr;
Scene* g_Scene = nullptr;

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "WeeklyLevelAnswerFuzz: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Boot = new GameTesting::BootedGame();
    g_Scene = new Scene();
    g_Scene->Start();
    std::atexit(
        []
        {
            g_Scene->Stop();
            delete g_Scene;
            delete g_Boot;
        });
    g_Scene->First();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > Game::MKMain::kLevelOfTheWeekMaxBytes + 16)
    {
        return 0;
    }
    const std::string answer(reinterpret_cast<const char*>(data), size);
    Game::Level* before = LevelLoader::LevelCurrent;
    Game::Scene::DialogBox* dialog = Game::Scene::DialogBox::DefaultDialogBox;
    Check(dialog != nullptr, "the scene has no dialog box");
    dialog->Close();

    Game::Level* level = Game::Scene::LoadLOTW::ReadAnswer(answer);
    if (level == nullptr)
    {
        // The weekly level's refusal: the failure report, and the level before it stays.
        LevelLoader::FailToLoad(Managed::NewString(Game::Scene::SceneNames::kWeeklyLevelName));
        Check(dialog->IsOpen(), "a refused answer showed no failure report");
        Check(LevelLoader::LevelCurrent == before, "a refused answer changed the level record");
        return 0;
    }
    Check(size <= Game::MKMain::kLevelOfTheWeekMaxBytes, "an answer over 1 MiB was read");
    Check(level->ListAllObjects == nullptr || level->ListAllObjects->Count() <= Game::MKMain::kLevelOfTheWeekMaxObjects,
          "an answer of more than 121 objects was read");
    Check(answer.find("<!DOCTYPE") == std::string::npos && answer.find("<!ENTITY") == std::string::npos,
          "a document with a DTD was read");
    Check(g_Scene->Load(level), "the load did not end within its frame bound");
    Check(!LevelLoader::bLoadingLevel, "a load ended with bLoadingLevel set");
    return 0;
}
