// Texture cutting and scaling over arbitrary source sizes, and custom-level listings of arbitrary
// file names. A cut rectangle either names a block wholly inside its source or is refused; scaling any
// source of at least one pixel to any target size reads only inside the source (the sanitizer checks
// the reads) and leaves every target pixel finite for finite sources. Every file name the level
// folder lists becomes a row name with no separator, and any name either names a screenshot file
// inside the custom folder or is refused.
#include "FuzzInput.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/CustomLevelLists.h"
#include "Game/SpriteBatch/Drawing/TextureScale.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
std::string g_CustomFolder;

float ReadFloat(FuzzInput& in)
{
    const uint32_t bits = in.Read(4);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void CheckCut(FuzzInput& in)
{
    const int32_t width = int32_t(in.Read(2) % 300);
    const int32_t height = int32_t(in.Read(2) % 300);
    const VorlaEngine::Rect r(ReadFloat(in), ReadFloat(in), ReadFloat(in), ReadFloat(in));
    Game::MKMain::TextureBlock block;
    if (Game::MKMain::CutBlock(width, height, r, block) &&
        (block.width < 1 || block.height < 1 || block.x < 0 || block.y < 0 || block.x + block.width > width ||
         block.y + block.height > height))
    {
        std::abort();
    }
}

void CheckScale(FuzzInput& in)
{
    const int32_t width = 1 + int32_t(in.Read(1) % 48);
    const int32_t height = 1 + int32_t(in.Read(1) % 48);
    const int32_t newWidth = 1 + int32_t(in.Read(1) % 96);
    const int32_t newHeight = 1 + int32_t(in.Read(1) % 96);
    const bool bilinear = (in.Read(1) & 1) != 0;
    const int32_t processors = int32_t(in.Read(1) % 5);
    auto* pixels = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Color>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Color>(), width * height));
    for (int32_t i = 0; i < width * height; ++i)
    {
        const float v = float(in.Read(1)) / 255.0f;
        (*pixels)[i] = VorlaEngine::Color(v, 1.0f - v, v * 0.5f, v);
    }
    Game::TextureScale::PrepareScale(pixels, width, newWidth, newHeight, bilinear);
    Game::TextureScale::ScaleRows(newHeight, bilinear, processors);
    Managed::ArrayOf<VorlaEngine::Color>* target = Game::TextureScale::newColors;
    for (int32_t i = 0; i < target->Length(); ++i)
    {
        if (!std::isfinite((*target)[i].r) || !std::isfinite((*target)[i].a))
        {
            std::abort();
        }
    }
}

void CheckListing(const uint8_t* data, size_t size)
{
    const std::string folder = g_CustomFolder + Game::StorageNames::kSingleFolder;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    // The rest of the input, split at zero bytes, names up to eight level files.
    std::string name;
    int files = 0;
    for (size_t i = 0; i <= size && files < 8; ++i)
    {
        if (i < size && data[i] != 0)
        {
            name.push_back(char(data[i]));
            continue;
        }
        if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..")
        {
            std::ofstream(folder + "/" + name + Game::StorageNames::kLevelExtension) << "<Level />";
            ++files;
        }
        name.clear();
    }
    for (const std::u16string& row : Game::CustomLevelLists::LevelNames(Game::StorageHandler::RefreshCustomLevelList()))
    {
        if (row.find(u'/') != std::u16string::npos)
        {
            std::abort();
        }
        Managed::String* levelName = Managed::NewStringUtf16(row.data(), int32_t(row.size()));
        std::string path;
        if (Game::XNAGame::ScreenshotPath(g_CustomFolder, levelName, path) &&
            (path.rfind(g_CustomFolder, 0) != 0 || path.find('/', g_CustomFolder.size()) != std::string::npos))
        {
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    const char* argv[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, argv))
    {
        return 1;
    }
    // In memory-backed storage where the machine has it: every input rewrites the level folder.
    std::string folder =
        std::string(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/vorla-fuzz-levels-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
    {
        return 1;
    }
    g_CustomFolder = folder + "/";
    Game::MKMain::Instance = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    Game::MKMain::Instance->ApplicationCustomPath = Managed::NewString(g_CustomFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    CheckCut(in);
    CheckScale(in);
    // Listing touches the file system, so only one input in sixteen lists its names.
    if ((in.Read(1) & 15) == 0)
    {
        size_t rest = 0;
        const uint8_t* names = in.Rest(rest);
        CheckListing(names, rest);
    }
    return 0;
}
