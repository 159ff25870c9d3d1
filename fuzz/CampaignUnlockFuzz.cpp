// The campaign list's unlock passes and its drawing over campaigns, prices, result lists and result
// texts of arbitrary lengths (an older save may hold fewer results than the campaign has levels),
// and custom-level captions of arbitrary text through the level-name rule and the title screen's
// custom-level folder. The passes and the drawing read no list past its end (the sanitizer checks),
// `progress` stays within the rows and a first unlock names a row; an accepted caption names a file
// directly inside the custom-level folder.
#include "FuzzInput.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/LevelNameRule.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
const std::string kCustomPath = "/tmp/vorla-fuzz-custom/";
// Carries no trailing slash, while kCustomPath does. Both checks below rely on that: what follows
// this prefix in an accepted path has to begin with the slash.
const std::string kFolder = kCustomPath + "SPLevels";

// One control byte in eight (low three bits zero) gives a null entry; otherwise a second byte
// becomes decimal text, "0" to "255". A null entry therefore takes one read and a text two, which
// shifts the meaning of all later input.
Managed::List<Managed::String*>* Texts(FuzzInput& in, int32_t count)
{
    auto* texts = Managed::NewList<Managed::String*>();
    for (int32_t i = 0; i < count; ++i)
    {
        texts->Add((in.Read(1) & 7) == 0 ? nullptr : Managed::NewString(std::to_string(in.Read(1))));
    }
    return texts;
}

// Builds the menu and the lists it reads, runs the unlock passes, then draws the same menu in the
// state they left. The order of the reads is the input format, so moving one changes what saved
// inputs mean.
void CheckUnlocks(FuzzInput& in)
{
    using Game::MKMain;
    using Game::MKMainMenu;
    // The three lengths are drawn independently, up to 47 rows against up to 55 results and costs,
    // so either list can end before the rows do or run beyond them.
    const int32_t levels = int32_t(in.Read(1) % 48);
    const int32_t results = int32_t(in.Read(1) % 56);
    const int32_t costs = int32_t(in.Read(1) % 56);
    // Ranges from -2 to 14, so zero and negative stage sizes are covered.
    Game::Campaign::Instance->LevelsPerStage = int32_t(in.Read(1) % 17) - 2;
    MKMain::PlayerCrittersSaved = int32_t(in.Read(2));

    auto* menu = reinterpret_cast<MKMainMenu*>(Managed::NewObject(Managed::ClassOf<MKMainMenu>()));
    menu->MainMenu = Game::MenuSystem::New(8);
    menu->menuSpecialLevels = Game::MenuSystem::New(6);
    menu->menuCustomLevels = Game::MenuSystem::New(8);
    menu->SPCampaignMenu = Game::MenuSystem::New(int32_t(in.Read(1) % 12));
    // The check below accepts 999 as "no unlock yet"; with at most 47 rows it cannot be mistaken
    // for a row index.
    menu->SPCampaignMenu->FirstUnlock = 999;
    MKMainMenu::SPCampaignShadowList = Managed::NewList<Managed::String*>();
    for (int32_t i = 0; i < levels; ++i)
    {
        menu->SPCampaignMenu->MenuEntryList->Add(
            Game::MenuEntry(Managed::NewString("row"), (in.Read(1) & 1) != 0, (in.Read(1) & 1) != 0));
        MKMainMenu::SPCampaignShadowList->Add(Managed::NewString("row"));
    }
    // With no levels, the menu may still hold one row that has no counterpart in the shadow list.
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
    // Repeated on one menu so that later passes start from the progress and first unlock left by
    // earlier ones.
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        menu->UpdateCampaignUnlocks(0.1f);
        const int32_t first = menu->SPCampaignMenu->FirstUnlock;
        // `progress` may equal the row count, but a first unlock must be a real index: with 5
        // rows, 0 to 5 against 0 to 4.
        if (menu->progress < 0 || menu->progress > rows || (first != 999 && (first < 0 || first >= rows)))
        {
            std::abort();
        }
    }

    MKMain::strPlayerBestResults = Texts(in, int32_t(in.Read(1) % 56));
    MKMain::PlayerBestPossible = Managed::NewList<int32_t>();
    for (int32_t i = int32_t(in.Read(1) % 56); i > 0; --i)
    {
        MKMain::PlayerBestPossible->Add(int32_t(in.Read(1)) - 8);
    }
    menu->strPlayerBestPossible = Texts(in, int32_t(in.Read(1) % 56));
    menu->SPCampaignMenu->set_Active(true);
    // The selection runs from -4 to 251 and the bounds from -8 to 55, so they can fall outside the
    // rows, and the start can lie after the end.
    menu->SPCampaignMenu->set_CurrentSelection(int32_t(in.Read(1)) - 4);
    menu->SPCampaignMenu->set_BoundStart(int32_t(in.Read(1) % 64) - 8);
    menu->SPCampaignMenu->set_BoundEnd(int32_t(in.Read(1) % 64) - 8);
    menu->Draw();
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
    // A path outside the folder leaves `rest` empty and fails the size test. "/a.xml" passes,
    // "/a/b.xml" fails on its second slash, and a sibling such as "SPLevelsX/a.xml" fails because
    // `rest` starts with "X".
    const std::string rest = path.substr(0, kFolder.size()) == kFolder ? path.substr(kFolder.size()) : std::string();
    if (rest.size() < 2 || rest[0] != '/' || rest.find('/', 1) != std::string::npos || rest == "/." || rest == "/..")
    {
        std::abort();
    }

    Game::MenuEntry entry(Managed::NewStringUtf16(caption.data(), int32_t(caption.size())));
    Managed::String* folder = nullptr;
    if (!Game::MKMainMenu::CustomLevelFolder(entry, folder) || folder == nullptr ||
        Managed::ToUtf8(folder) != kFolder + "/")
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
    auto* shell = reinterpret_cast<Game::MKMain*>(Managed::NewObject(Managed::ClassOf<Game::MKMain>()));
    shell->ApplicationCustomPath = Managed::NewString(kCustomPath);
    Game::MKMain::Instance = shell;
    Game::MKMain::SpriteBatch = Game::SpriteBatch::New();
    return 0;
}

// The caption goes first, and a refused one has already made all its reads, so the unlock check
// starts at the same point of the input whether or not the rule accepts it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    CheckCaption(in);
    CheckUnlocks(in);
    return 0;
}
