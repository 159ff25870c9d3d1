// Arbitrary bytes as the files of the custom critter picture folder (names and endings drawn from the
// input, contents arbitrary), scanned by the options screen on the play fixture. No crash, the
// built-in picture is always entry 0, no more pictures than files are offered, and every file is left
// as it was.
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/FrontCanvases.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace Game::Scene;
using VorlaEngine::GameObject;

// Drives the play fixture by hand, without a test runner: TestBody stays empty, and the other
// methods forward to the fixture's own steps.
class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    void Frames(int32_t count) { RunFrames(count); }
};

// Both are made once in LLVMFuzzerInitialize and shared by all inputs. They are globals because
// the exit handler, a lambda without captures, must reach them.
GameTesting::BootedGame* g_Boot = nullptr;
Scene* g_Scene = nullptr;

// Aborts instead of returning an error, so that the fuzzer records the current input as a crash.
void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "CritterArtFolderFuzz: %s\n", what);
        std::abort();
    }
}

// A file that can't be opened reads as empty, so a picture with contents that has vanished fails
// the later comparison too.
std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Boot = new GameTesting::BootedGame();
    g_Scene = new Scene();
    g_Scene->Start();
    // Teardown runs in reverse order of start-up: the scene is stopped and deleted while the boot
    // still exists.
    std::atexit(
        []
        {
            g_Scene->Stop();
            delete g_Scene;
            delete g_Boot;
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
    {
        return 0;
    }
    const fs::path folder = Options2::CritterArtFolder();
    std::error_code error;
    // Files left by the previous input would be scanned again and break the count, so the folder
    // starts empty. The error_code overloads keep a failure from throwing.
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    static const char* const kEndings[] = {".png", ".jpg", ".PNG", ".JpG", ".txt", ""};
    std::map<fs::path, std::vector<uint8_t>> written;
    size_t at = 0;
    // Each record is a pick byte, a big-endian two-byte length and the contents. The loop
    // condition keeps the subtraction in the length clamp from wrapping. For example, the header
    // 1, 0, 5 with two bytes left writes f0.jpg with two bytes.
    for (int32_t file = 0; file < 6 && at + 3 <= size; ++file)
    {
        const uint8_t pick = data[at];
        const size_t length = std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        at += 3;
        // The index in the name keeps paths distinct even when endings repeat, so the map holds
        // one entry per file.
        const fs::path path = folder / ("f" + std::to_string(file) + kEndings[pick % 6]);
        std::vector<uint8_t> bytes(data + at, data + at + length);
        at += length;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the folder is scanned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        written[path] = std::move(bytes);
    }

    auto* root = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(root, Managed::NewString("Critter Art Fuzz"));
    root->AddComponent<VorlaEngine::Canvas>();
    // The object stays inactive until the default picture and the combo box are assigned, so both
    // are in place when it is activated.
    root->SetActive(false);
    auto* options = root->AddComponent<Options2>();
    auto* builtIn =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(builtIn, 4, 4);
    options->CritterArtDefault = builtIn;
    options->cbCritterArt = BuildComboBox(root, nullptr, VorlaEngine::Vector2(0, 0), VorlaEngine::Vector2(300, 40));
    options->cbCritterArt->get_gameObject()->SetActive(true);
    root->SetActive(true);
    g_Scene->Frames(3);

    Check(options->CritterArtCustom != nullptr, "no pictures offered");
    Check(options->CritterArtCustom->Length() >= 1 && (*options->CritterArtCustom)[0] == builtIn,
          "the built-in picture is not entry 0");
    // The extra one is the built-in picture: six files allow at most seven entries. Fewer are
    // accepted, as a file need not be offered.
    Check(size_t(options->CritterArtCustom->Length()) <= written.size() + 1, "more pictures than files");
    for (const auto& [path, bytes] : written)
    {
        Check(FileBytes(path) == bytes, "a picture file changed");
    }
    // Removes the screen and runs one more frame, so that the next input doesn't start with this
    // one's object.
    VorlaEngine::Object::DestroyImmediate(root);
    g_Scene->Frames(1);
    return 0;
}
