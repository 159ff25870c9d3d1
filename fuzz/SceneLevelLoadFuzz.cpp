// Arbitrary level text through the scene generation's text-asset load on the play fixture (booted
// headless from the game's data folder on the recording device), run until the load ends. Every load
// must end within a bounded number of frames; a refused one ends in the failure path (its dialog) with
// nothing loading, and no load leaves more objects at the scene's root than it found there.
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Game::Scene::LevelLoader;

// Far more than a load's own frames: the minimum load-screen time, the fling and the waits.
constexpr int32_t kFrameBound = 600;

class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    void Load(const std::string& text) { LevelLoader::Instance->LoadTextAsset(MakeTextAsset("Fuzzed Level", text)); }

    bool RunToEnd() { return RunUntilLoaded(kFrameBound); }
};

// Taken down by an exit handler registered after every static was made, so it runs before any of them
// is destroyed: the fuzzer has no clean-up step of its own.
GameTesting::BootedGame* g_Boot = nullptr;
Scene* g_Scene = nullptr;

// Game objects without a parent, the level container and the prefab holder among them.
size_t RootObjects()
{
    std::vector<Object*> objects;
    FindObjectsOfClass(Vorla::GameObject::kClassID, &objects, true);
    size_t roots = 0;
    for (Object* object : objects)
    {
        auto* gameObject = static_cast<Vorla::GameObject*>(object);
        auto* transform = dynamic_cast<Transform*>(gameObject->GetTransform());
        if (gameObject->IsActive() && transform != nullptr && transform->GetParent() == nullptr)
        {
            ++roots;
        }
    }
    return roots;
}

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "SceneLevelLoadFuzz: %s\n", what);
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
    // A first good load, so every input replaces a level as play does.
    g_Scene->Load("<Level><ListAllObjects /></Level>");
    g_Scene->RunToEnd();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
    {
        return 0;
    }
    Game::Scene::DialogBox* dialog = Game::Scene::DialogBox::DefaultDialogBox;
    Check(dialog != nullptr, "the scene has no dialog box");
    dialog->Close();
    const size_t before = RootObjects();
    g_Scene->Load(std::string(reinterpret_cast<const char*>(data), size));
    Check(g_Scene->RunToEnd(), "the load did not end within its frame bound");
    Check(!LevelLoader::bLoadingLevel, "a load ended with bLoadingLevel set");
    if (dialog->IsOpen())
    {
        Check(!LevelLoader::Instance->LoadScreenCanvas->get_enabled(), "a failed load left the load screen up");
    }
    else
    {
        Check(LevelLoader::LevelCurrent != nullptr, "a load that did not fail left no level");
    }
    Check(RootObjects() <= before, "the load left objects outside the level container");
    return 0;
}
