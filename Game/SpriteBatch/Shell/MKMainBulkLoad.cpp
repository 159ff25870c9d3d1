// MKMain's start-up content load: the shared textures and their sizes, the long-lived screens, the
// weekly level and the campaign's level list, in one frame or spread over many.
#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MKMainSupport.h"
#include "Game/SpriteBatch/Shell/Menus/MKAchievements.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"
#include "Game/SpriteBatch/Shell/Menus/ScrollBar.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/WWW.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
// Null until a load fills it through the slot that SharedTextureList hands out for it.
VorlaEngine::Texture2D* MKMain::texTitleSafeArea = nullptr;
Game::MKMultiplayerMenu* MKMain::MKMultiplayerMenu = nullptr;
Game::MKOptionsPC* MKMain::MKOptions = nullptr;
// Set by StartLevelOfTheWeek and cleared by PollLevelOfTheWeek on an answer, a failure or a
// timeout. While it is null the poll returns at once.
VorlaEngine::WWW* MKMain::wwwLevelOfTheWeek = nullptr;
// Real seconds since start-up at the moment the request was made. It has a meaning only while
// wwwLevelOfTheWeek is set.
float MKMain::fLevelOfTheWeekStarted = 0.0f;

namespace
{
using ShellSupport::Log;
using VorlaEngine::Texture2D;

// The slot a shared texture fills: a static field or an array element.
struct TextureTarget
{
    std::string name;
    Texture2D** slot;
};

// Gives null for a missing array or an index outside it, so callers can leave out a slot instead
// of testing each array themselves. The pointer leads into the array itself, so it is only good
// for as long as that array is the one in use.
Texture2D** ArraySlot(Managed::ArrayOf<Texture2D*>* array, int32_t index)
{
    return array != nullptr && index >= 0 && index < array->Length() ? &(*array)[index] : nullptr;
}

// Where each level element of a collection's text lies: from "<Level" (not "<LevelObject") up to and
// including its "</Level>"; an element without its end runs to the end of the text.
std::vector<std::string_view> LevelElements(std::string_view text)
{
    // The opening tag is searched without its last character because it may carry attributes. The
    // closing one includes ">" and so cannot match "</LevelObject>".
    constexpr std::string_view kOpen = "<Level";
    constexpr std::string_view kClose = "</Level>";
    std::vector<std::string_view> elements;
    for (size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at + 1))
    {
        const size_t after = at + kOpen.size();
        const char next = after < text.size() ? text[after] : '\0';
        // Only a character that can end a tag name makes this a level element. "<Level>" and
        // "<Level id=" pass, while "<LevelObject", "<Levels" and a text that stops right after
        // "<Level" do not.
        if (next != '>' && next != ' ' && next != '\t' && next != '\r' && next != '\n' && next != '/')
        {
            continue;
        }
        const size_t close = text.find(kClose, after);
        const size_t end = close == std::string_view::npos ? text.size() : close + kClose.size();
        elements.push_back(text.substr(at, end - at));
        // The loop goes on searching at at + 1, which is end, so nothing inside this element is
        // looked at again. An element from 100 to 250 sets at to 249 and the next search starts at
        // 250.
        at = end - 1;
    }
    return elements;
}

// The entry's own name when its text still holds a plain one, for the report.
std::string EntryName(std::string_view element, int32_t index)
{
    // Players count from one, so the element at index 0 is reported as "number 1".
    const std::string fallback = "number " + std::to_string(index + 1);
    const size_t from = element.find("<Name>");
    const size_t to = from == std::string_view::npos ? from : element.find("</Name>", from);
    // The 6 is the length of "<Name>", so to - from - 6 is the length of the name itself. For
    // "<Name>Cave</Name>" at 0, to is 10 and the length is 4. An empty name, or one over 64
    // characters, is not shown.
    if (to == std::string_view::npos || to - from - 6 == 0 || to - from - 6 > 64)
    {
        return fallback;
    }
    const std::string_view name = element.substr(from + 6, to - from - 6);
    // Only printable ASCII without markup goes into the report. One control character, byte of
    // 0x7F or above, "<" or "&" makes the whole name give way to the entry's number.
    for (const char c : name)
    {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F || c == '<' || c == '&')
        {
            return fallback;
        }
    }
    return "\"" + std::string(name) + "\"";
}

// Each stamp carries the real time since start-up, so a stage's length is the difference between
// two of them: "textures done" at 3.2 and "HUD done" at 3.5 mean 0.3 seconds for the HUD. In the
// spread-out load that includes the waits between frames.
void Stamp(const char* stage)
{
    Log(std::string("MKMain: bulk load ") + stage + " at " +
        std::to_string(VorlaEngine::Time::get_realtimeSinceStartup()));
}

// The style sets in load order, with their arrays.
struct StyleSet
{
    const char* word;
    Managed::ArrayOf<Texture2D*>* array;
};

std::vector<StyleSet> StyleSets()
{
    // Names and arrays are paired by position alone, so this order must match kLevelStyleNames. A
    // style added there needs its array added here at the same place, or the loop below reads past
    // the end.
    Managed::ArrayOf<Texture2D*>* arrays[] = {MKMain::texSnowy, MKMain::texDesert,  MKMain::texAutumn,
                                              MKMain::texSwamp, MKMain::texTropics, MKMain::texStorm};
    std::vector<StyleSet> sets;
    for (size_t i = 0; i < std::size(kLevelStyleNames); ++i)
    {
        sets.push_back({kLevelStyleNames[i], arrays[i]});
    }
    return sets;
}

// Puts the menu's bottom picture at the lower edge of the screen area. It reads SCREENAREA at the
// time of the call, so it has to run again if that area changes.
void SetMenuBottomPosition()
{
    MKMain::vecMenuBottom = VorlaEngine::Vector2(0.0f, MKMain::SCREENAREA.yMax());
}

// The best possible result for a level: its critters that are neither enabled nor permanent. With
// five critters, one of them enabled and another permanent, the result is 3. A level without an
// object list gives 0.
int32_t CountedCritters(Level* level)
{
    int32_t count = 0;
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t i = 0; objects != nullptr && i < objects->Count(); ++i)
    {
        LevelObject* object = (*objects)[i];
        if (object != nullptr && object->Kind == LevelObjectKind::Critter && !object->Enabled && !object->Permanent)
        {
            ++count;
        }
    }
    return count;
}

// The address comes from the stored preferences. A missing and an empty entry both give null,
// which StartLevelOfTheWeek takes as "no weekly level".
Managed::String* LevelOfTheWeekAddress()
{
    Managed::String* address =
        VorlaEngine::PlayerPrefs::GetString(Managed::NewString(MKMain::kLevelOfTheWeekKey), Managed::NewString(""));
    return address != nullptr && !Managed::StringView(address).empty() ? address : nullptr;
}
} // namespace

// Builds the list of names and slots that both loads walk, so they fill the same fields in the
// same order. It loads nothing itself. A slot that does not exist is left out by add, so every
// texture entry has a slot that can be written.
std::vector<MKMain::SharedTexture> MKMain::SharedTextureList(bool withExtraStyleSlot)
{
    std::vector<SharedTexture> list;
    auto add = [&](std::string name, Texture2D** slot)
    {
        if (slot != nullptr)
        {
            list.push_back({std::move(name), slot, false});
        }
    };
    add("InterlevelBackground", &texInterlevelBackground);
    for (int32_t index : {1, 0, 2, 3})
    {
        add("MenuBottom" + std::to_string(index), ArraySlot(texMenuBottom, index));
    }
    // This entry is a step, not a texture: it marks where the menu's bottom position is set. Its
    // slot is null, so whoever walks the list must test menuBottomPosition before touching slot.
    list.push_back({"", nullptr, true});
    add("DebugShape", &texDebugShape);
    add("TitleSafeArea", &texTitleSafeArea);
    // Of the streamed textures only those whose name starts with the sheet prefix belong in
    // texDebug. The entry's slot is the index there, and the same index is the key under which
    // RegisterTextureSizes stores the size.
    for (const GameAssetEntry& entry : StreamedTextures())
    {
        if (std::strncmp(entry.name, kSheetPrefix, std::strlen(kSheetPrefix)) == 0)
        {
            add(entry.name, ArraySlot(texDebug, entry.slot));
        }
    }
    for (const StyleSet& set : StyleSets())
    {
        const std::string stem = std::string(kLevelStylePrefix) + set.word;
        // Within a style array the base picture sits at 63, the extra one at 34 and the variants
        // from 0 up in the order of their suffixes. An array too short for one of these simply
        // goes without it.
        add(stem + kLevelStyleBaseSuffix, ArraySlot(set.array, 63));
        if (withExtraStyleSlot)
        {
            add(stem + kLevelStyleExtraSuffix, ArraySlot(set.array, 34));
        }
        for (int32_t k = 0; k < int32_t(std::size(kLevelStyleVariantSuffixes)); ++k)
        {
            add(stem + kLevelStyleVariantSuffixes[k], ArraySlot(set.array, k));
        }
    }
    return list;
}

// Must run after the textures are in place, since it reads width and height from the loaded ones.
// Empty slots get no entry in the dictionary, so a lookup for such an id has to expect none.
void MKMain::RegisterTextureSizes()
{
    if (texDebug == nullptr)
    {
        return;
    }
    if (SpriteBatch::TexToDimensions == nullptr)
    {
        SpriteBatch::TexToDimensions = Managed::NewDictionary<int32_t, VorlaEngine::Vector2>();
    }
    for (int32_t id = 0; id < texDebug->Length(); ++id)
    {
        Texture2D* texture = (*texDebug)[id];
        if (texture == nullptr)
        {
            continue;
        }
        // A second load replaces the size rather than failing on the duplicate key.
        SpriteBatch::TexToDimensions->Remove(id);
        SpriteBatch::TexToDimensions->Add(
            id, VorlaEngine::Vector2(float(texture->get_width()), float(texture->get_height())));
    }
}

// Appends one row per campaign level to the lists of names and best results and to the main menu's
// texts, so the same index means the same level in all three. The main menu must exist by then, or
// its texts are not filled. If the list cannot be read, nothing is added.
void MKMain::LoadCampaignList()
{
    if (PlayerBestPossible == nullptr)
    {
        PlayerBestPossible = Managed::NewList<int32_t>();
    }
    if (SPCampaignList == nullptr)
    {
        SPCampaignList = Managed::NewList<Managed::String*>();
    }
    Managed::String* path =
        Managed::NewString(std::string(StorageNames::kCampaignListFolder) + StorageNames::kCampaignListName);
    auto* asset = VorlaEngine::Resources::Load<VorlaEngine::TextAsset>(path);
    if (asset == nullptr || Campaign::Instance == nullptr)
    {
        Log(asset == nullptr ? "MKMain: no campaign list; the campaign is empty"
                             : "MKMain: no campaign object; the campaign is empty");
        return;
    }
    LevelCollection* collection = ReadCampaignList(asset->get_text());
    if (collection == nullptr)
    {
        return;
    }
    Managed::List<Level*>* levels = collection->Levels;
    for (int32_t i = 0; levels != nullptr && i < levels->Count(); ++i)
    {
        Level* level = (*levels)[i];
        // A damaged entry keeps its place under the campaign's own name for it.
        Managed::ArrayOf<Managed::String*>* names = Campaign::Instance->LevelList;
        Managed::String* standIn =
            names != nullptr && i < names->Length() ? (*names)[i] : Managed::NewString(std::to_string(i + 1));
        SPCampaignList->Add(level != nullptr ? level->Name : standIn);
        // A damaged level still gets a row, with 0 as its best result; skipping it would shift the
        // results of all levels after it.
        const int32_t best = level != nullptr ? CountedCritters(level) : 0;
        PlayerBestPossible->Add(best);
        if (MKMainMenu != nullptr)
        {
            MKMainMenu->strPlayerBestPossible->Add(Managed::NewString(std::to_string(best)));
        }
    }
    // Stored only after every row is made, so a list that was refused leaves the campaign's
    // earlier collection untouched.
    Campaign::Instance->LevelCollection = collection;
}

// Tries the whole text first and falls back to reading level by level only when that throws. The
// result is null when there is nothing usable; otherwise its Levels may hold null entries, which
// callers must check for.
LevelCollection* MKMain::ReadCampaignList(Managed::String* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    try
    {
        auto* collection = reinterpret_cast<LevelCollection*>(
            Managed::XmlDeserialize(Managed::ClassOf<LevelCollection>(), Managed::ToUtf8(text)));
        Managed::List<Level*>* levels = collection->Levels;
        for (int32_t i = 0; levels != nullptr && i < levels->Count(); ++i)
        {
            Level* level = (*levels)[i];
            // On this path one level above kMaxObjects refuses the whole list. Exactly kMaxObjects
            // is still accepted.
            if (level != nullptr && level->ListAllObjects != nullptr &&
                level->ListAllObjects->Count() > Level::kMaxObjects)
            {
                Log("MKMain: a campaign level holds too many objects; the campaign list is refused");
                return nullptr;
            }
        }
        return collection;
    }
    catch (const Managed::ManagedException&)
    {
    }
    // One damaged entry leaves the others: each level element is read on its own, and a damaged one
    // keeps its place, empty, so the levels after it keep their numbers.
    const std::string whole = Managed::ToUtf8(text);
    const std::vector<std::string_view> elements = LevelElements(whole);
    auto* collection = reinterpret_cast<LevelCollection*>(Managed::NewObject(Managed::ClassOf<LevelCollection>()));
    LevelCollection::Construct(collection);
    std::vector<std::string> damaged;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        Level* level = nullptr;
        try
        {
            level = Level::ReadText(elements[i]);
        }
        catch (const Managed::ManagedException&)
        {
        }
        // Here a level with too many objects counts as damaged by itself, and the others are kept.
        if (level != nullptr && level->ListAllObjects != nullptr && level->ListAllObjects->Count() > Level::kMaxObjects)
        {
            level = nullptr;
        }
        if (level == nullptr)
        {
            damaged.push_back(EntryName(elements[i], int32_t(i)));
        }
        collection->Levels->Add(level);
    }
    // This also covers a text without any level element, where both sizes are 0.
    if (damaged.size() == elements.size())
    {
        Log("MKMain: the campaign list does not read; the campaign is empty");
        return nullptr;
    }
    std::string names;
    for (const std::string& name : damaged)
    {
        names += (names.empty() ? "" : ", ") + name;
    }
    const std::string report = "The campaign list's entry " + names +
                               " is damaged; its best possible result is not known. " + "The other " +
                               std::to_string(elements.size() - damaged.size()) + " levels are listed.";
    Log("MKMain: " + report);
    StorageHandler::ShowReport(StorageHandler::mboxFileCorrupted, report);
    return collection;
}

// Returns null, with a line in the log, for a text that is too large, does not parse or holds too
// many objects. The size is tested first so that an oversized text is not parsed at all.
Level* MKMain::ReadLevelOfTheWeek(const std::string& text)
{
    if (text.size() > kLevelOfTheWeekMaxBytes)
    {
        Log("MKMain: the weekly level's answer is too large");
        return nullptr;
    }
    try
    {
        Level* level = Level::ReadText(text);
        if (level->ListAllObjects != nullptr && level->ListAllObjects->Count() > kLevelOfTheWeekMaxObjects)
        {
            Log("MKMain: the weekly level holds too many objects");
            return nullptr;
        }
        return level;
    }
    catch (const Managed::ManagedException&)
    {
        Log("MKMain: the weekly level does not read");
        return nullptr;
    }
}

// Only starts the request and notes the time; the answer is picked up by later calls of
// PollLevelOfTheWeek. Without a stored address no request is made.
void MKMain::StartLevelOfTheWeek()
{
    Managed::String* address = LevelOfTheWeekAddress();
    if (address == nullptr)
    {
        return;
    }
    auto* www = reinterpret_cast<VorlaEngine::WWW*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::WWW>()));
    VorlaEngine::WWW::Construct(www, address);
    wwwLevelOfTheWeek = www;
    fLevelOfTheWeekStarted = VorlaEngine::Time::get_realtimeSinceStartup();
}

// Meant to be called again and again: each call returns at once, whether the request is missing,
// still running or finished. A finished request is handled exactly once, because the field is
// cleared before the answer is looked at.
void MKMain::PollLevelOfTheWeek()
{
    VorlaEngine::WWW* www = wwwLevelOfTheWeek;
    if (www == nullptr)
    {
        return;
    }
    if (!www->get_isDone())
    {
        // The time limit counts only while the request is unfinished. An answer found complete is
        // used even if more than kLevelOfTheWeekWait seconds have passed.
        if (VorlaEngine::Time::get_realtimeSinceStartup() - fLevelOfTheWeekStarted >= kLevelOfTheWeekWait)
        {
            Log("MKMain: no weekly level within the wait; going on without it");
            wwwLevelOfTheWeek = nullptr;
            www->Dispose();
        }
        return;
    }
    wwwLevelOfTheWeek = nullptr;
    Managed::String* error = www->get_error();
    Managed::ArrayOf<uint8_t>* bytes = www->get_bytes();
    std::string answer;
    // The bytes are copied out before Dispose below. An answer over the limit is not copied, and
    // tooLarge remembers that for the check further down.
    if (bytes != nullptr && size_t(bytes->Length()) <= kLevelOfTheWeekMaxBytes)
    {
        answer.assign(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->Length()));
    }
    const bool tooLarge = bytes != nullptr && size_t(bytes->Length()) > kLevelOfTheWeekMaxBytes;
    // The request's connection goes now, not whenever the collector finds the request.
    www->Dispose();
    if (error != nullptr && !Managed::StringView(error).empty())
    {
        Log("MKMain: the weekly level's request failed: " + Managed::ToUtf8(error));
        return;
    }
    if (answer.empty() || tooLarge)
    {
        Log("MKMain: the weekly level's answer is empty or too large");
        return;
    }
    Level* level = ReadLevelOfTheWeek(answer);
    if (level == nullptr)
    {
        return;
    }
    // The level goes into a static field, so an answer that comes before there is a main menu is
    // kept. Only an existing menu has its blurbs rebuilt.
    Game::MKMainMenu::LevelOfTheWeek = level;
    if (MKMainMenu != nullptr)
    {
        MKMainMenu->BuildBlurbs();
    }
}

// Loads everything within the call, in list order. BulkLoadAsync walks the same kind of list but
// takes the textures from requests made earlier.
void MKMain::LoadTextures(bool withExtraStyleSlot)
{
    for (const SharedTexture& target : SharedTextureList(withExtraStyleSlot))
    {
        if (target.menuBottomPosition)
        {
            SetMenuBottomPosition();
            continue;
        }
        *target.slot = Content::Load<Texture2D>(Managed::NewString(target.name));
    }
}

// Schedules a first save of the options when no file for them exists. The error code keeps the
// file test from throwing; a test that fails counts as "not there" and also leads to a save. The
// web player is left out.
void MKMain::LoadOptionsDefaults()
{
    std::error_code error;
    if (!isWebPlayer && (savedOptions == nullptr || !std::filesystem::exists(Managed::ToUtf8(savedOptions), error)))
    {
        StorageHandler::ScheduleSavePlayerOptions();
    }
}

// Has to run before LoadCampaignList, which adds its texts to the main menu made here.
void MKMain::MakeScreens(bool withMultiplayerMenu)
{
    MKMainMenu = Game::MKMainMenu::New();
    if (withMultiplayerMenu)
    {
        MKMultiplayerMenu = Game::MKMultiplayerMenu::New();
    }
    MKLevelEditor = Game::MKLevelEditor::New();
    MKLevelEditor->LoadContent();
    MKOptions = MKOptionsPC::New();
    // The music bar takes its start value from the stored volume. Without a bar or player
    // information it keeps the value it was made with.
    if (MKOptions->barMusic != nullptr && PlayerInfo != nullptr)
    {
        MKOptions->barMusic->set_CurrentValue(PlayerInfo->VolumeMusic);
    }
}

// Without player options the custom critter art is turned off.
void MKMain::ApplyCritterArt()
{
    // The sheets are in place now and no level has been read yet.
    SetCustomCritterArt(PlayerOptions != nullptr && PlayerOptions->get_CustomCritters());
}

void MKMain::MakePlaySession()
{
    MKIngame = Game::MKIngame::New();
    MKIngame->LoadContent();
}

// The order of the steps matters: sizes are read from loaded textures, and the campaign list
// writes into the main menu. Everything happens within this one call, so no frame is drawn until
// it returns.
void MKMain::BulkLoad()
{
    Stamp("starts");
    LoadTextures(true);
    RegisterTextureSizes();
    Stamp("textures done");
    if (MKHUD != nullptr)
    {
        MKHUD->LoadContent();
        MKHUD->Initialize();
    }
    Stamp("HUD done");
    if (Audio != nullptr)
    {
        Audio->Initialize();
    }
    Stamp("audio done");
    MakePlaySession();
    MKAchieve = MKAchievements::New();
    Stamp("play session done");
    // The weekly level is polled by the shell's frame; start-up never waits for it.
    StartLevelOfTheWeek();
    MakeScreens(true);
    Stamp("menus done");
    ParticleManager = Game::ParticleManager::New();
    // LoadCampaignList only appends, so results from an earlier load must go first or the new ones
    // would no longer line up with their levels.
    if (PlayerBestPossible != nullptr)
    {
        PlayerBestPossible->Clear();
    }
    Stamp("particle manager done");
    LoadCampaignList();
    LoadOptionsDefaults();
    Stamp("campaign list done");
    ApplyCritterArt();
    // Set last, so whoever sees it true finds the screens, lists and critter art ready.
    finishedBulkLoad = true;
    Stamp("ends");
}

// The same load as BulkLoad, cut into pieces by co_yield so that frames can be drawn in between.
// Other code runs at each of these points and may see a half-finished load, which is why
// IsAsyncLoading and finishedBulkLoad are set before the work starts. fCritterOffsetAmt rises from
// 0 to 1 as the stages finish.
Managed::Coroutine MKMain::BulkLoadAsync()
{
    auto wait = [](float seconds)
    {
        auto* w = VorlaEngine::WaitForSeconds::New(seconds);
        return w;
    };
    co_yield nullptr;
    Stamp("starts");
    IsAsyncLoading = true;
    finishedBulkLoad = false;
    AssetStreamer* streamer = AssetStreamer::Instance;
    while (streamer != nullptr &&
           (streamer->Assets == nullptr || streamer->assetWWW == nullptr || !streamer->assetWWW->get_isDone()))
    {
        if (streamer->assetWWW != nullptr)
        {
            // The download makes up the first fifth of the progress: half of it done gives 0.5 *
            // 0.2 = 0.1.
            fCritterOffsetAmt = streamer->assetWWW->get_progress() * 0.2f;
        }
        // A bundle that failed to stream never arrives: the textures then come from the resources.
        if (streamer->assetWWW != nullptr && streamer->assetWWW->get_isDone())
        {
            break;
        }
        co_yield nullptr;
    }
    fCritterOffsetAmt = 0.2f;
    // The list is kept across several yields and its slots point into the texture arrays. Those
    // arrays must not be replaced meanwhile, or the textures would land in the old ones. The extra
    // style slot is left for later.
    const std::vector<SharedTexture> list = SharedTextureList(false);
    // When the streamer is already preloading these assets, no second request is made for them;
    // the names are only collected further down.
    if (!AssetStreamer::bPreloadingMKMainAssets)
    {
        for (const SharedTexture& target : list)
        {
            if (!target.menuBottomPosition)
            {
                Content::LoadAsync<Texture2D>(Managed::NewString(target.name));
            }
        }
    }
    SetMenuBottomPosition();
    fCritterOffsetAmt = 0.3f;
    while (!Content::get_AllAssetRequestsAreLoaded())
    {
        co_yield nullptr;
    }
    // The slots are not filled before LogoStage has reached 5; it is looked at every quarter of a
    // second.
    while (LogoStage <= 4)
    {
        co_yield wait(0.25f);
    }
    for (const SharedTexture& target : list)
    {
        if (target.menuBottomPosition)
        {
            SetMenuBottomPosition();
            continue;
        }
        Managed::String* name = Managed::NewString(target.name);
        Texture2D* texture = Content::RetrieveAsync<Texture2D>(name);
        // A name the streamer did not queue is read at once rather than left empty.
        *target.slot = texture != nullptr ? texture : Content::Load<Texture2D>(name);
    }
    RegisterTextureSizes();
    Stamp("textures done");
    fCritterOffsetAmt = 0.4f;
    co_yield wait(0.25f);
    if (MKHUD != nullptr)
    {
        MKHUD->LoadContent();
        MKHUD->Initialize();
    }
    fCritterOffsetAmt = 0.5f;
    Stamp("HUD done");
    while (streamer != nullptr && streamer->Assets == nullptr &&
           !(streamer->assetWWW != nullptr && streamer->assetWWW->get_isDone()))
    {
        co_yield nullptr;
    }
    if (Audio != nullptr)
    {
        Audio->Initialize();
    }
    Stamp("audio done");
    MakePlaySession();
    Stamp("play session done");
    co_yield wait(0.25f);
    MKAchieve = MKAchievements::New();
    fCritterOffsetAmt = 0.6f;
    StartLevelOfTheWeek();
    // The multiplayer menu and style slot 34 are made here too, so that menu works after either load.
    MakeScreens(true);
    // Slot 34 was left out of the list above, so it is loaded here directly, one picture for each
    // style whose array is long enough.
    for (const StyleSet& set : StyleSets())
    {
        if (Texture2D** slot = ArraySlot(set.array, 34))
        {
            *slot = Content::Load<Texture2D>(
                Managed::NewString(std::string(kLevelStylePrefix) + set.word + kLevelStyleExtraSuffix));
        }
    }
    Stamp("menus done");
    ParticleManager = Game::ParticleManager::New();
    fCritterOffsetAmt = 0.8f;
    if (PlayerBestPossible != nullptr)
    {
        PlayerBestPossible->Clear();
    }
    Stamp("particle manager done");
    LoadCampaignList();
    LoadOptionsDefaults();
    Stamp("campaign list done");
    ApplyCritterArt();
    // No yield lies between these flags, so code running in other frames sees them change
    // together.
    finishedBulkLoad = true;
    IsAsyncLoading = false;
    DoneAsyncLoading = true;
    fCritterOffsetAmt = 1.0f;
    Stamp("ends");
    co_yield wait(0.5f);
}
} // namespace Game
