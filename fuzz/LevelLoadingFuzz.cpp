// The shell's level loading over arbitrary bytes: the first byte picks a level file read by folder and
// name, a level text as the bundle holds it, a weekly level's answer or the campaign's level list. No
// input may crash or grow without bound; a refused one must leave the level in play, the campaign
// lists and the weekly level as they were, and an accepted level must write back to the same text.
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace
{
std::string g_Folder;

void Check(bool condition)
{
    if (!condition)
    {
        __builtin_trap();
    }
}

// An accepted level writes back and reads again to the same text.
void CheckRoundTrip(Game::Level* level)
{
    if (level == nullptr)
    {
        return;
    }
    const std::string written = level->WriteText();
    Check(Game::Level::ReadText(written)->WriteText() == written);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Managed::InitializeRuntime();
    RegisterAllInternalCalls();
    char folder[] = "/tmp/vorla-level-loading-XXXXXX";
    if (mkdtemp(folder) != nullptr)
    {
        g_Folder = folder;
        std::filesystem::create_directories(g_Folder + "/PC");
    }
    Game::MKMain::SPCampaignList = Managed::NewList<Managed::String*>();
    Game::MKMain::PlayerBestPossible = Managed::NewList<int32_t>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || g_Folder.empty())
    {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Game::MKIngame::FlickHandler = nullptr;
    Game::Level* current = Game::Level::New();
    Game::Level* weekly = Game::Level::New();
    Game::MKIngame::LevelCurrent = current;
    Game::MKMainMenu::LevelOfTheWeek = weekly;
    const int32_t campaignCount = Game::MKMain::SPCampaignList->Count();
    try
    {
        switch (data[0] % 4)
        {
            case 0:
            {
                std::ofstream(g_Folder + "/PC/Fuzzed.lvl", std::ios::binary | std::ios::trunc) << text;
                CheckRoundTrip(
                    Game::Transition::LoadLevel(Managed::NewString(g_Folder), Managed::NewString("Fuzzed"), false));
                break;
            }
            case 1:
                CheckRoundTrip(Game::Transition::ReadLevel(text, "fuzzed bundle text"));
                break;
            case 2:
            {
                Game::Level* level = Game::MKMain::ReadLevelOfTheWeek(text);
                Check(level == nullptr || text.size() <= Game::MKMain::kLevelOfTheWeekMaxBytes);
                Check(level == nullptr || level->ListAllObjects->Count() <= Game::MKMain::kLevelOfTheWeekMaxObjects);
                CheckRoundTrip(level);
                break;
            }
            default:
                Game::MKMain::ReadCampaignList(Managed::NewString(text));
                break;
        }
    }
    catch (const Managed::ManagedException&)
    {
        // Every reader answers a refusal with null; an exception escaping one is a fault.
        __builtin_trap();
    }
    Check(Game::MKIngame::LevelCurrent == current);
    Check(Game::MKMainMenu::LevelOfTheWeek == weekly);
    Check(Game::MKMain::SPCampaignList->Count() == campaignCount);
    return 0;
}
