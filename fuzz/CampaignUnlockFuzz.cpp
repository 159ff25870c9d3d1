// The campaign list's unlock passes over campaigns, prices and result lists of arbitrary lengths (an
// older save may hold fewer results than the campaign has levels), and custom-level captions of
// arbitrary text through the level-name rule. The passes read no list past its end (the sanitizer
// checks), `progress` stays within the rows and a first unlock names a row; an accepted caption
// names a file directly inside the custom-level folder.
#include "FuzzInput.h"
#include "Game/SpriteBatch/Campaign.h"
#include "Game/SpriteBatch/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
const std::string kFolder = "/tmp/vorla-fuzz-custom/SPLevels";

void CheckUnlocks(FuzzInput& in)
{
    using Game::MKMain;
    using Game::MKMainMenu;
    const int32_t levels = int32_t(in.Read(1) % 48);
    const int32_t results = int32_t(in.Read(1) % 56);
    const int32_t costs = int32_t(in.Read(1) % 56);
    Game::Campaign::Instance->LevelsPerStage = int32_t(in.Read(1) % 17) - 2;
    MKMain::PlayerCrittersSaved = int32_t(in.Read(2));

    auto* menu = reinterpret_cast<MKMainMenu*>(Managed::NewObject(Managed::ClassOf<MKMainMenu>()));
    menu->SPCampaignMenu = Game::MenuSystem::New(8);
    menu->SPCampaignMenu->FirstUnlock = 999;
    MKMainMenu::SPCampaignShadowList = Managed::NewList<Managed::String*>();
    for (int32_t i = 0; i < levels; ++i)
    {
        menu->SPCampaignMenu->MenuEntryList->Add(
            Game::MenuEntry(Managed::NewString("row"), (in.Read(1) & 1) != 0, (in.Read(1) & 1) != 0));
        MKMainMenu::SPCampaignShadowList->Add(Managed::NewString("row"));
    }
    if (levels == 0 && (in.Read(1) & 1) != 0)
    {
        menu->SPCampaignMenu->MenuEntryList->Add(Game::MenuEntry(Managed::NewString("none"), false, false));
    }
    MKMainMenu::SPCampaignCostList = Managed::NewList<int32_t>();
    for (int32_t i = 0; i < costs; ++i)
    {
        MKMainMenu::SPCampaignCostList->Add(int32_t(in.Read(1)));
    }
    MKMain::PlayerBestResults = Managed::NewList<int32_t>();
    for (int32_t i = 0; i < results; ++i)
    {
        MKMain::PlayerBestResults->Add(int32_t(in.Read(1)) - 8);
    }
    menu->UpdateBounceTimer = (in.Read(1) & 3) == 0 ? 0.05f : 0.0f;

    const int32_t rows = menu->SPCampaignMenu->MenuEntryList->Count();
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        menu->UpdateCampaignUnlocks(0.1f);
        const int32_t first = menu->SPCampaignMenu->FirstUnlock;
        if (menu->progress < 0 || menu->progress > rows || (first != 999 && (first < 0 || first >= rows)))
        {
            std::abort();
        }
    }
}

void CheckCaption(FuzzInput& in)
{
    std::u16string caption;
    const size_t length = in.Read(1) % 80;
    for (size_t i = 0; i < length; ++i)
    {
        caption.push_back(char16_t(in.Read(2)));
    }
    std::string path;
    if (!Game::LevelNameRule::LevelFilePath(kFolder, caption, Game::MKLevelEditor::IllegalChars, ".xml", path))
    {
        return;
    }
    const std::string rest = path.substr(0, kFolder.size()) == kFolder ? path.substr(kFolder.size()) : std::string();
    if (rest.size() < 2 || rest[0] != '/' || rest.find('/', 1) != std::string::npos || rest == "/." || rest == "/..")
    {
        std::abort();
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
    Game::Campaign::Instance =
        reinterpret_cast<Game::Campaign*>(Managed::NewObject(Managed::ClassOf<Game::Campaign>()));
    Game::MKMain::GT = 1.0f;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    CheckCaption(in);
    CheckUnlocks(in);
    return 0;
}
