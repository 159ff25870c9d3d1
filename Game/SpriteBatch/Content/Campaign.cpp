/*
 * Reads an ordered list of level names from a text asset and turns a position in it into a level
 * document for the scene's loader. Start fills LevelList, which the other methods index or search.
 * LoadSPLevel adds Stage times LevelsPerStage to the position it is given, so LoadSPLevelNext must
 * set Stage before its coroutine gets there. Names are compared after stripping on both sides,
 * which hides stray punctuation and line ends. The scene is reached through the hooks of
 * GetSceneLinks, tested for null before they are called.
 */
#include "Game/SpriteBatch/Content/Campaign.h"

#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <string>
#include <vector>

namespace Game
{
namespace
{
// The characters a level name keeps.
constexpr std::u16string_view kNameCharacters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-'!";
// Removed from every list entry: the extension some lists carry.
constexpr std::u16string_view kRemovedText = u".xml";

// Seven characters: the desktop or mobile name before it, the small-screen name after it.
constexpr std::u16string_view kSmallScreenMarker = u"|small|";
static_assert(kSmallScreenMarker.size() == 7);
constexpr const char* kNotFoundMessage = "the campaign has no level there";
// Invoke finds the method by this text, so it must equal the name registered for SaveCampaign at
// the end of the file.
constexpr const char* kSaveCampaignMethod = "SaveCampaign";

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// Filters by the exact character set, without changing case or trimming spaces. "Ice.Cave"
// followed by a carriage return becomes "IceCave", so lists with Windows line ends give the same
// names as those without.
std::u16string Stripped(std::u16string_view text)
{
    // Appended in order: inserting each survivor at the front made long names quadratic.
    std::u16string kept;
    kept.reserve(text.size());
    for (char16_t c : text)
    {
        if (kNameCharacters.find(c) != std::u16string_view::npos)
        {
            kept.push_back(c);
        }
    }
    return kept;
}

// Without a FailToLoad hook the failure passes silently, and the caller simply returns.
void FailToLoad()
{
    if (GetSceneLinks().FailToLoad != nullptr)
    {
        GetSceneLinks().FailToLoad(Managed::NewString(kNotFoundMessage));
    }
}

// A scene that has not set the hook counts as a large screen.
bool IsSmallScreen()
{
    return GetSceneLinks().IsSmallScreen != nullptr && GetSceneLinks().IsSmallScreen();
}

Managed::String* CurrentLevelName()
{
    return GetSceneLinks().CurrentLevelName != nullptr ? GetSceneLinks().CurrentLevelName() : nullptr;
}

// The list's entries as the campaign takes them: lines longer than three characters, the removed text
// taken out.
std::vector<std::u16string> ListedEntries(VorlaEngine::TextAsset* list)
{
    const std::u16string text(Managed::StringView(list != nullptr ? list->get_text() : nullptr));
    std::vector<std::u16string> entries;
    size_t start = 0;
    // The bound is inclusive so that text ending in a newline, or empty text, still gets a last,
    // empty pass, which the length test drops. "Cave" and "Ice1" joined by a newline make nine
    // characters: the first pass ends at 4, the second starts at 5 and ends at 9, and start
    // becomes 10, which stops the loop.
    while (start <= text.size())
    {
        // With no further newline, find answers npos, which min cuts down to the end of the text.
        const size_t end = std::min(text.find(u'\n', start), text.size());
        std::u16string piece = text.substr(start, end - start);
        start = end + 1;
        // The length is taken before anything is removed, so a carriage return or the extension
        // counts. "Ab" plus a carriage return has three characters and is dropped; "Abc" plus one
        // has four and stays.
        if (piece.size() <= 3)
        {
            continue;
        }
        // After an erase the search resumes at the same position, because the rest of the text has
        // moved there. The match is case-sensitive.
        for (size_t at = piece.find(kRemovedText); at != std::u16string::npos; at = piece.find(kRemovedText, at))
        {
            piece.erase(at, kRemovedText.size());
        }
        entries.push_back(std::move(piece));
    }
    return entries;
}

} // namespace

Campaign* Campaign::Instance = nullptr;
int32_t Campaign::iLastSPLevel = -1;

// The list must exist before SaveCampaign adds its first level.
void LevelCollection::Construct(LevelCollection* self)
{
    self->Levels = Managed::NewList<Level*>();
}

// The empty array lets get_NumLevels answer 0 and LoadSPLevel reject every index until Start has
// read the real list.
void Campaign::Construct(Campaign* self)
{
    self->LevelsPerStage = 8;
    self->ForceUseOfMobileLevels = true;
    self->LevelList =
        reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(Managed::NewArray(Managed::GetCorlib().string, 0));
}

// Shares ListedEntries with Start, so the count equals the length of LevelList. Choosing between
// two names and stripping them change an entry's text but not the number of entries.
int32_t Campaign::ListedLevelCount(VorlaEngine::TextAsset* list)
{
    return int32_t(ListedEntries(list).size());
}

Managed::String* Campaign::Strip(Managed::String* str)
{
    if (str == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return Managed::NewString(std::u16string_view(Stripped(Managed::StringView(str))));
}

void Campaign::Start()
{
    // The static FindCurrentCampaignLevelIndex reaches the list through this pointer. When several
    // campaigns start, the last one to do so is the one it searches.
    Instance = this;
    std::vector<std::u16string> entries = ListedEntries(CampaignList);
    Log("Campaign: " + std::to_string(entries.size()) + " levels");
    const bool small = IsSmallScreen();
    auto* list = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::GetCorlib().string, int32_t(entries.size())));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        std::u16string& entry = entries[i];
        // The marker must be handled before stripping, which would delete its bars and run both
        // names together. In "Cave One|small|Cave 1" it is found at 8: a small screen takes the
        // text from 8 + 7 = 15, "Cave 1", and other screens take the first 8 characters, "Cave
        // One".
        const size_t marker = entry.find(kSmallScreenMarker);
        if (marker != std::u16string::npos)
        {
            entry = small ? entry.substr(marker + kSmallScreenMarker.size()) : entry.substr(0, marker);
        }
        (*list)[int32_t(i)] = Managed::NewString(std::u16string_view(Stripped(entry)));
    }
    LevelList = list;
    if (GenerateFullCampaignFile)
    {
        Invoke(Managed::NewString(kSaveCampaignMethod), 10.0f);
    }
}

void Campaign::SaveCampaign()
{
    auto* collection =
        reinterpret_cast<Game::LevelCollection*>(Managed::NewObject(Managed::ClassOf<Game::LevelCollection>()));
    Game::LevelCollection::Construct(collection);
    for (int32_t i = 0; i < get_NumLevels(); ++i)
    {
        // Scheduling names the level and retrieving fills the pointer, so the two calls stay
        // paired within one turn. That also keeps the collection in campaign order.
        StorageHandler::ScheduleLoadLevel((*LevelList)[i]);
        Level* level = nullptr;
        StorageHandler::RetrieveLevelSP(level);
        collection->Levels->Add(level);
    }
    Log("Campaign: " + std::to_string(collection->Levels->Count()) + " levels collected");
    std::string path = Managed::ToUtf8(VorlaEngine::Application::get_dataPath());
    // The separator is added only where it is lacking. An empty data path stays empty, which
    // leaves a bare file name.
    if (!path.empty() && path.back() != '/')
    {
        path += '/';
    }
    path += kCollectionFile;
    const bool written = StorageHandler::WriteFileReplacing(
        path, Managed::XmlSerialize(Managed::ClassOf<Game::LevelCollection>(), collection));
    Log(written ? "Campaign: collection written to " + path : "Campaign: could not write " + path);
}

// Tolerates a null list, so loops bounded by this count need no check of their own.
int32_t Campaign::get_NumLevels() const
{
    return LevelList != nullptr ? LevelList->Length() : 0;
}

// There are three outcomes: an asset, null with `broken` untouched (no match, so the caller may
// try another set), and null with `broken` set (the caller stops searching). The name must already
// be stripped, since only the asset names are stripped here. Because containing the name is
// enough, the order of the set matters: "Cave 1" also matches an asset named "Cave 10" if that
// comes first.
VorlaEngine::TextAsset* Campaign::FindLevel(Managed::ArrayOf<VorlaEngine::TextAsset*>* set, Managed::String* name,
                                            bool& broken)
{
    if (set == nullptr)
    {
        return nullptr;
    }
    const std::u16string_view wanted = Managed::StringView(name);
    for (int32_t i = 0; i < set->Length(); ++i)
    {
        VorlaEngine::TextAsset* asset = (*set)[i];
        // An empty entry ends the search only when it is reached; a match before it is still
        // returned.
        if (!VorlaEngine::Object::op_Implicit(asset))
        {
            broken = true;
            return nullptr;
        }
        if (Stripped(Managed::StringView(asset->get_name())).find(wanted) != std::u16string::npos)
        {
            return asset;
        }
    }
    return nullptr;
}

void Campaign::LoadSPLevel(int32_t i)
{
    // The argument counts within the current stage. With 8 levels per stage, level 3 of stage 2 is
    // entry 3 + 2 * 8 = 19 of the list.
    const int32_t index = i + Stage * LevelsPerStage;
    if (LevelList == nullptr || index < 0 || index >= LevelList->Length())
    {
        FailToLoad();
        return;
    }
    Managed::String* name = Strip((*LevelList)[index]);
    bool broken = false;
    VorlaEngine::TextAsset* found = nullptr;
    // Construct turns ForceUseOfMobileLevels on, so a desktop skips the mobile sets only after
    // that flag has been cleared.
    if (XNAGame::get_IsMobile() || ForceUseOfMobileLevels)
    {
        // A small screen looks in the small set alone and does not try the mobile set; what it
        // lacks comes from the desktop set below.
        if (IsSmallScreen())
        {
            found = FindLevel(CampaignLevelsSmall, name, broken);
            if (found != nullptr)
            {
                Log("Campaign: small-screen level " + Managed::ToUtf8(name));
            }
        }
        else
        {
            found = FindLevel(CampaignLevelsMobile, name, broken);
        }
    }
    else
    {
        Log("Campaign: not a mobile device, desktop levels only");
    }
    // The desktop set serves as the fallback for both mobile searches, but not after a set with an
    // empty entry.
    if (found == nullptr && !broken)
    {
        found = FindLevel(CampaignLevels, name, broken);
    }
    // The order of the tests matters: the hook is called only with a found asset and only if it is
    // set. Its answer of false counts as a failure too. It receives the index in the whole
    // campaign, not the one within the stage.
    if (found == nullptr || GetSceneLinks().LoadDropIn == nullptr || !GetSceneLinks().LoadDropIn(found, index))
    {
        FailToLoad();
    }
}

// Only the position within the stage is carried across the waiting frames. Stage is read when
// LoadSPLevel finally runs, so changing it in the meantime would load a different level.
Managed::Coroutine Campaign::loadSPLevelNext(int32_t i)
{
    co_yield nullptr;
    while (GetSceneLinks().IsTransitioning != nullptr && GetSceneLinks().IsTransitioning())
    {
        co_yield nullptr;
    }
    LoadSPLevel(i);
}

void Campaign::LoadSPLevelNext()
{
    Managed::String* current = CurrentLevelName();
    const std::u16string currentName = current != nullptr ? Stripped(Managed::StringView(current)) : u"";
    // Ends one past the matching entry, which is the index of the next level. When nothing matches
    // it ends at the full count, just as it does for the last entry, so one test covers both
    // cases.
    int32_t counter = 0;
    const int32_t count = get_NumLevels();
    for (int32_t i = 0; i < count; ++i)
    {
        ++counter;
        if (current != nullptr && Stripped(Managed::StringView((*LevelList)[i])) == currentName)
        {
            break;
        }
    }
    // After the last entry, or for a level outside the list, there is no next level.
    if (current == nullptr || counter >= count || LevelsPerStage <= 0)
    {
        FailToLoad();
        return;
    }
    // The check above has ruled out a divisor of zero. If the current level is entry 7 of 20 with
    // 8 per stage, counter is 8, Stage becomes 1 and the position within it 0, which LoadSPLevel
    // turns back into 0 + 1 * 8 = 8.
    Stage = counter / LevelsPerStage;
    const int32_t within = counter % LevelsPerStage;
    if (GetSceneLinks().SetLoadingScreenText != nullptr)
    {
        GetSceneLinks().SetLoadingScreenText((*LevelList)[within + LevelsPerStage * Stage], true);
    }
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(loadSPLevelNext(within).ToObject()));
}

// Answers -1 when no campaign has started, no level is current or the name is not listed. Unlike
// FindLevel it needs the whole stripped name to be equal; among duplicates the first entry wins.
int32_t Campaign::FindCurrentCampaignLevelIndex()
{
    Managed::String* current = CurrentLevelName();
    if (Instance == nullptr || Instance->LevelList == nullptr || current == nullptr)
    {
        return -1;
    }
    const std::u16string wanted = Stripped(Managed::StringView(current));
    for (int32_t i = 0; i < Instance->LevelList->Length(); ++i)
    {
        if (Stripped(Managed::StringView((*Instance->LevelList)[i])) == wanted)
        {
            return i;
        }
    }
    return -1;
}

namespace
{
using C = Campaign;
using L = LevelCollection;

// Registration happens as this static is initialised, so no function has to call it.
Managed::Class* const s_LevelCollection = Managed::ClassBuilder<L>(kGameImage, "Game", "LevelCollection")
                                              .Field<&L::Levels>("Levels")
                                              .Constructor<&L::Construct>()
                                              .Register();

// The quoted names are what lookups by name see, so renaming a C++ member must leave its string
// alone. Start and Update are registered as private although they are public in C++.
Managed::Class* const s_Campaign = Managed::ClassBuilder<C>(kGameImage, "Game", "Campaign")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .StaticField<C*>("Instance", &C::Instance)
                                       .StaticField<int32_t>("iLastSPLevel", &C::iLastSPLevel)
                                       .Field<&C::GenerateFullCampaignFile>("GenerateFullCampaignFile")
                                       .Field<&C::LevelsPerStage>("LevelsPerStage")
                                       .Field<&C::ForceUseOfMobileLevels>("ForceUseOfMobileLevels")
                                       .Field<&C::CampaignList>("CampaignList")
                                       .Field<&C::LevelList>("LevelList")
                                       .Field<&C::LevelCollection>("LevelCollection")
                                       .Field<&C::Stage>("Stage")
                                       .Field<&C::CampaignLevels>("CampaignLevels")
                                       .Field<&C::CampaignLevelsMobile>("CampaignLevelsMobile")
                                       .Field<&C::CampaignLevelsSmall>("CampaignLevelsSmall")
                                       .Constructor<&C::Construct>()
                                       .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                       .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                       .Method<&C::get_NumLevels>("get_NumLevels")
                                       .Method<&C::Strip>("Strip")
                                       .Method<&C::LoadSPLevel>("LoadSPLevel")
                                       .Method<&C::loadSPLevelNext>("loadSPLevelNext")
                                       .Method<&C::LoadSPLevelNext>("LoadSPLevelNext")
                                       .Method<&C::FindCurrentCampaignLevelIndex>("FindCurrentCampaignLevelIndex")
                                       .Method<&C::SaveCampaign>("SaveCampaign")
                                       .Register();
} // namespace
} // namespace Game
