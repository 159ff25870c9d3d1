// Arbitrary bytes as an own level file opened by the scene generation's level editor, on the play
// fixture (the game scene built headless on the recording device), then as a typed level name. A
// refused file raises and leaves the edited level and its placed objects as they were; a read one
// places its objects under the editor's container only. The name, stripped and numbered as the
// creation screen does it, gives either no path or one inside the own-levels folder.
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/CreateLevels.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using Game::Scene::LevelEditor2;

class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    void Open()
    {
        LevelEditor2* editor = m_Scene.editor;
        editor->NewLevel(Managed::NewString("Fuzz base"));
        editor->Canvas->set_enabled(true);
        editor->TurnOn();
        RunFrames(2);
    }

    void Frame() { RunFrames(1); }

    LevelEditor2* Editor() const { return m_Scene.editor; }

    Game::Scene::CreateLevels* Screen() const { return m_Scene.createLevels; }
};

GameTesting::BootedGame* g_Boot = nullptr;
Scene* g_Scene = nullptr;
std::string g_Folder;

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "SceneEditorLevelFuzz: %s\n", what);
        std::abort();
    }
}

int32_t Placed(LevelEditor2* editor)
{
    return editor->Container->get_transform()->get_childCount();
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
    g_Scene->Open();
    g_Folder = Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath()) + "/SPLevels";
    std::filesystem::create_directories(g_Folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
    {
        return 0;
    }
    LevelEditor2* editor = g_Scene->Editor();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(g_Folder + "/Fuzzed.lvl", std::ios::binary | std::ios::trunc) << bytes;
    Game::Level* before = LevelEditor2::LevelCurrent;
    const int32_t children = Placed(editor);
    bool read = true;
    try
    {
        editor->LoadLevel(Managed::NewString("Fuzzed"));
    }
    catch (const Managed::ManagedException&)
    {
        read = false;
    }
    if (!read)
    {
        Check(LevelEditor2::LevelCurrent == before, "a refused file replaced the edited level");
        Check(Placed(editor) == children, "a refused file changed the placed objects");
    }
    else
    {
        Check(LevelEditor2::LevelCurrent != nullptr, "a read file left no level");
        Check(Managed::ToUtf8(LevelEditor2::LevelCurrent->Name) == "Fuzzed",
              "the level lost the name it was opened by");
        // Back to the base level for the next input.
        for (int32_t i = Placed(editor) - 1; i >= children; --i)
        {
            VorlaEngine::Object::DestroyImmediate(editor->Container->get_transform()->GetChild(i)->get_gameObject());
        }
        LevelEditor2::LevelCurrent = before;
    }
    g_Scene->Frame();

    // The same bytes as a typed name, as the creation screen takes it.
    Managed::String* stripped = g_Scene->Screen()->Strip(Managed::NewString(bytes));
    Managed::String* name = Game::Scene::CreateLevels::CheckForExistingFilename(stripped);
    std::string path;
    if (LevelEditor2::OwnLevelPath(name, path))
    {
        Check(path.rfind(g_Folder + "/", 0) == 0, "a level path left the own-levels folder");
        Check(path.find("/..") == std::string::npos, "a level path climbs out of its folder");
        Check(std::filesystem::path(path).parent_path() == std::filesystem::path(g_Folder),
              "a level path names a sub-folder");
    }
    return 0;
}
