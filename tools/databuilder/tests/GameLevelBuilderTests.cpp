// The game's authored levels in a built data folder: "mainData"'s resource manager names each level,
// the campaign's collection and its name list in the script resources, whose stored texts are the
// sources byte for byte, in list order, beside the shell's start-up art and song; a bad source stops
// the build with its file named, before anything is written.
#include "Game/Scene/Front/AchievementTable.h"
#include "Game/Scene/Front/ConsoleResources.h"
#include "Game/Scene/Front/SceneSounds.h"
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Services/SceneMusicAndVoices.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ResourceManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/GameContentBuilder.h"
#include "tools/databuilder/GameDataFolder.h"
#include "tools/databuilder/GameLevelBuilder.h"
#include "tools/databuilder/SceneAnimators.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The tests only read this tree. Where one has to add or damage a file, it works on a temporary
// copy.
const fs::path kLevelSources = VORLA_LEVEL_SOURCES_DIR;

// Takes the bytes as they are, line endings included, so comparing two such strings is a byte for
// byte comparison.
std::string ReadText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The source files of the campaign in list order and of the special levels, by the name in each.
struct Sources
{
    // A vector, because the order of the list file is part of what the build must keep.
    std::vector<std::pair<std::string, std::string>> campaign;
    // Keyed by the name inside the document. Two files with one name would collapse into one
    // entry, and the count checked by the first test would then fall short.
    std::map<std::string, std::string> special;
};

// Gives an empty string when the text does not parse or has no Level or Name, since pugixml's
// empty nodes can be chained without a check.
std::string LevelName(const std::string& text)
{
    pugi::xml_document document;
    document.load_string(text.c_str());
    return document.child("Level").child("Name").text().as_string();
}

// Works out the expected texts from the source tree alone, without the builder, so the comparison
// with the built folder is between two separate readings.
Sources ReadSources()
{
    Sources sources;
    pugi::xml_document list;
    // The result is not checked here: a list that fails to load has no children, the campaign
    // stays empty, and the caller's count of 12 catches it.
    list.load_file((kLevelSources / "Campaign" / "CampaignList.xml").c_str());
    for (pugi::xml_node entry : list.child("ArrayOfString").children("string"))
    {
        // An entry is a file name without its extension: "HotFeet" is read from
        // Campaign/HotFeet.xml. The level's own name comes from the document and may differ, as
        // "First Flicks" does from FirstFlicks.xml.
        const std::string text =
            ReadText(kLevelSources / "Campaign" / (std::string(entry.text().as_string()) + ".xml"));
        sources.campaign.emplace_back(LevelName(text), text);
    }
    // A directory is walked in no set order, which is why the special levels go into a map. Every
    // entry in the folder is taken for a level, whatever its extension.
    for (const fs::directory_entry& file : fs::directory_iterator(kLevelSources / "Special"))
    {
        const std::string text = ReadText(file.path());
        sources.special[LevelName(text)] = text;
    }
    return sources;
}

// Lets a unique_ptr hold an engine object made by CreateObjectByClassID: it is released through
// DeleteObjectNow, not plain delete, on every way out of the scope.
struct DeleteRead
{
    void operator()(Object* object) const { DeleteObjectNow(object); }
};

// What the resource manager names beyond the texts: each path's class and, for a texture, its size.
struct StoredAsset
{
    // The sizes stay 0 for anything but a texture, so they mean something only when the class is
    // Texture2D.
    int32_t classID = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The resource manager's paths with the texts they name, read from the built files; the other assets
// go to `others` when given.
std::map<std::string, std::string> StoredResources(const fs::path& data,
                                                   std::map<std::string, StoredAsset>* others = nullptr)
{
    // Each path goes through two steps: the manager's entry gives a file ID and a path ID, and the
    // path ID then finds the object's class and bytes in the script resources.
    std::map<std::string, std::string> texts;
    const std::vector<uint8_t> mainBytes = ReadFileBytes(data / kMainDataFileName);
    const std::vector<uint8_t> resourceBytes = ReadFileBytes(data / kScriptResourcesFileName);
    SerializedFilePtr mainData = OpenBytes(mainBytes);
    SerializedFilePtr resources = OpenBytes(resourceBytes);
    // The function returns a value, so the ASSERT macros cannot be used in it. The failure is
    // recorded and the empty map makes the caller's checks fail as well.
    if (mainData == nullptr || resources == nullptr)
    {
        ADD_FAILURE() << "the built files do not open";
        return texts;
    }
    const int64_t managerID = MainDataLocalID(kResourceManagerSlot);
    std::vector<uint8_t> stored;
    EXPECT_TRUE(mainData->ReadObjectBytes(managerID, stored));
    // An empty manager is made just to be filled from the stored bytes, with the type tree that
    // the file itself keeps for that object.
    std::unique_ptr<Object, DeleteRead> manager(CreateObjectByClassID(ResourceManager::kClassID, 0, kMemBaseObject));
    ReadStored(*manager, stored, mainData->GetTypeTreeOfObject(managerID), ReadKind::kTypeTreeChecked);
    for (const ResourcePathEntry& entry : static_cast<ResourceManager&>(*manager).GetContainer())
    {
        SCOPED_TRACE(entry.first.c_str());
        const int32_t fileID = entry.second.fileID;
        // File IDs count from 1 over the external list: with two externals, 1 and 2 pass and
        // become indexes 0 and 1. Testing for less than 1 first keeps a negative ID from turning
        // into a huge size_t.
        if (fileID < 1 || size_t(fileID) > mainData->GetExternalCount())
        {
            ADD_FAILURE() << "the path names no external file";
            continue;
        }
        // The path ID is looked up in the script resources below, which is right only if this
        // external is that file.
        EXPECT_STREQ(mainData->GetExternal(size_t(fileID) - 1).pathName.c_str(), kScriptResourcesFileName);
        const int32_t classID = resources->GetClassID(entry.second.pathID);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(resources->ReadObjectBytes(entry.second.pathID, bytes));
        // For an asset that is not a text the class is enough, and only a texture is read in full
        // to get its size.
        if (classID != TextAsset::kClassID)
        {
            StoredAsset asset;
            asset.classID = classID;
            if (classID == Texture2D::kClassID)
            {
                std::unique_ptr<Object, DeleteRead> texture(
                    CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
                ReadStored(*texture, bytes, resources->GetTypeTreeOfObject(entry.second.pathID),
                           ReadKind::kTypeTreeChecked);
                asset.width = static_cast<Texture2D&>(*texture).GetDataWidth();
                asset.height = static_cast<Texture2D&>(*texture).GetDataHeight();
            }
            if (others != nullptr)
            {
                (*others)[entry.first.c_str()] = asset;
            }
            continue;
        }
        std::unique_ptr<Object, DeleteRead> text(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
        ReadStored(*text, bytes, resources->GetTypeTreeOfObject(entry.second.pathID), ReadKind::kTypeTreeChecked);
        // The key is the path as stored. Callers lower-case a name before they look it up.
        texts[entry.first.c_str()] = static_cast<TextAsset&>(*text).GetScript().c_str();
    }
    return texts;
}

// The process ID keeps runs at the same time apart, as in "vorla-levels-out-4242". The folder is
// cleared but not created, and the second test relies on that when it expects "out" not to exist.
fs::path TemporaryFolder(const char* what)
{
    const fs::path folder =
        fs::temp_directory_path() / (std::string("vorla-levels-") + what + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    return folder;
}

// Builds one folder and checks it from several sides against the source tree and the game's own
// tables. Lookups by name show that each expected entry is there; the two size checks, on the
// texts and on the other assets, show that nothing else is.
TEST(GameLevelBuild, EveryLevelAndBothCampaignListsAreStoredUnderTheLevelsNames)
{
    const fs::path folder = TemporaryFolder("built");
    // The sources with a phone file of First Flicks beside its desktop one.
    const fs::path withPhone = TemporaryFolder("phone-sources");
    fs::remove_all(withPhone);
    // The phone file is added to a copy, so the authored tree stays as it is.
    fs::copy(kLevelSources, withPhone, fs::copy_options::recursive);
    fs::create_directories(withPhone / "Campaign" / "Mobile");
    const std::string phoneText = "<Level><Name>First Flicks</Name><ListAllObjects /></Level>";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // build reads it. A file of that name already in the copy is replaced.
    std::ofstream(withPhone / "Campaign" / "Mobile" / "FirstFlicks.xml") << phoneText;
    std::string error;
    ASSERT_TRUE(BuildGameDataFolder((folder / "Data").string(), withPhone, nullptr, error)) << error;
    // The copy can go once the build returns. The expected texts come from the authored tree,
    // which differs from it only in the phone file.
    fs::remove_all(withPhone);
    const Sources sources = ReadSources();
    // These counts keep the loops below from passing with nothing to compare.
    ASSERT_EQ(sources.campaign.size(), 12u);
    ASSERT_EQ(sources.special.size(), 6u);

    std::map<std::string, StoredAsset> others;
    const std::map<std::string, std::string> stored = StoredResources(folder / "Data", &others);
    // The phone files (the shipped ones and this First Flicks) beside the desktop ones, under the
    // campaign levels' names.
    std::set<std::string> phoneFiles = {"FirstFlicks.xml"};
    // A set, so a shipped FirstFlicks.xml counts once: the test's file took its place in the copy.
    for (const fs::directory_entry& entry : fs::directory_iterator(kLevelSources / "Campaign" / "Mobile"))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
        {
            phoneFiles.insert(entry.path().filename().string());
        }
    }
    // The 2 stands for the name list and the collection. With 12 campaign and 6 special levels
    // that makes 20, plus one text for each phone file.
    EXPECT_EQ(stored.size(), sources.campaign.size() + sources.special.size() + 2 + phoneFiles.size());
    ASSERT_EQ(stored.count("levels/campaign/mobile/first flicks"), 1u);
    EXPECT_TRUE(stored.at("levels/campaign/mobile/first flicks") == phoneText);
    std::string names;
    for (const auto& [name, text] : sources.campaign)
    {
        SCOPED_TRACE(name);
        // The path holds the level's name in lower case with its spaces kept, as in
        // "levels/campaign/first flicks".
        const auto found = stored.find("levels/campaign/" + std::string(EngineString(name.c_str()).ToLower().c_str()));
        ASSERT_NE(found, stored.end());
        // Compared inside EXPECT_TRUE, so a mismatch prints this short message and not two whole
        // level documents.
        EXPECT_TRUE(found->second == text) << "the stored text differs from the source";
        // Each name is followed by a newline, the last one too, and the stored list must match
        // that exactly.
        names += name + "\n";
    }
    for (const auto& [name, text] : sources.special)
    {
        SCOPED_TRACE(name);
        const auto found = stored.find("levels/special/" + std::string(EngineString(name.c_str()).ToLower().c_str()));
        ASSERT_NE(found, stored.end());
        EXPECT_TRUE(found->second == text) << "the stored text differs from the source";
    }
    ASSERT_EQ(stored.count("levels/campaign/campaignnames"), 1u);
    EXPECT_EQ(stored.at("levels/campaign/campaignnames"), names);

    // The collection holds each campaign level's element whole, in list order.
    ASSERT_EQ(stored.count("levels/campaign/campaignlist"), 1u);
    pugi::xml_document collection;
    ASSERT_TRUE(collection.load_string(stored.at("levels/campaign/campaignlist").c_str()));
    size_t at = 0;
    // `at` pairs each stored element with its source. The ASSERT_LT stops a collection with too
    // many levels before it indexes past the end, and the check after the loop catches one with
    // too few.
    for (pugi::xml_node level : collection.child("LevelCollection").child("Levels").children())
    {
        ASSERT_LT(at, sources.campaign.size());
        SCOPED_TRACE(sources.campaign[at].first);
        EXPECT_STREQ(level.name(), "Level");
        pugi::xml_document source;
        ASSERT_TRUE(source.load_string(sources.campaign[at].second.c_str()));
        std::ostringstream copied;
        std::ostringstream authored;
        // Both sides are printed by pugixml, so indentation that differs only because of the
        // nesting does not count, while a changed element, attribute or text does. Taking the
        // source's document element leaves out anything before its root.
        level.print(copied);
        source.document_element().print(authored);
        EXPECT_TRUE(copied.str() == authored.str());
        ++at;
    }
    EXPECT_EQ(at, sources.campaign.size());
    EXPECT_TRUE(fs::is_regular_file(folder / "Data" / "Raw" / "content.bundle"));

    // The shell's start-up loads its art and song before either content bundle is in, so they are
    // resources too: each at the asset table's size (the loading critter's sheet is a whole critter
    // sheet, whose gib pictures the play session cuts), the song with its bank written.
    // The scene generation's prefab pictures beside them, one per sprite name at its described size.
    std::map<std::string, std::pair<int32_t, int32_t>> prefabArt;
    for (const Game::Scene::PrefabDescription& d : Game::Scene::kPrefabDescriptions)
    {
        // A prefab can bring several pictures: its own, the editor's and one for each child.
        std::vector<Game::Scene::PrefabArt> arts{d.art, d.editorArt};
        for (const Game::Scene::PrefabChild& child : d.children)
        {
            arts.push_back(child.art);
        }
        for (const Game::Scene::PrefabArt& art : arts)
        {
            // A null name means there is no picture, and generated art is not expected among the
            // stored resources. The total near the end is exact, so a wrong choice here shows up
            // there too.
            if (art.name != nullptr && !art.generated)
            {
                // The map is keyed by path, so a picture used by several prefabs is expected once.
                prefabArt[std::string(Game::Scene::kPrefabArtFolder) + art.name] = {art.width, art.height};
            }
        }
    }
    for (const Game::Scene::SceneSpriteArt& decal : Game::Scene::kSceneSpriteSets)
    {
        // No null check here, unlike for the prefabs: each entry of this table must have a name.
        prefabArt[std::string(Game::Scene::kPrefabArtFolder) + decal.art.name] = {decal.art.width, decal.art.height};
    }
    // The achievements' icons beside them.
    for (const Game::Scene::AchievementEntry& entry : Game::Scene::kAchievementTable)
    {
        prefabArt[std::string(Game::Scene::kPrefabArtFolder) + entry.icon.name] = {entry.icon.width, entry.icon.height};
    }
    // A rough floor against tables that have become nearly empty; the exact count is checked
    // further down.
    ASSERT_GT(prefabArt.size(), 20u);
    for (const auto& [path, size] : prefabArt)
    {
        SCOPED_TRACE(path);
        const auto found = others.find(EngineString(path.c_str()).ToLower().c_str());
        ASSERT_NE(found, others.end());
        EXPECT_EQ(found->second.classID, Texture2D::kClassID);
        EXPECT_EQ(found->second.width, size.first);
        EXPECT_EQ(found->second.height, size.second);
    }
    // The scene's mixer: the mixer, its master and three groups the sounds feed, and its snapshot.
    const std::pair<const char*, int32_t> mixerParts[] = {
        {Game::Scene::kSceneMixerName, AudioMixer::kClassID},
        {Game::Scene::kSceneMixerMaster, AudioMixerGroup::kClassID},
        {Game::Scene::kSceneMixerEffects, AudioMixerGroup::kClassID},
        {Game::Scene::kSceneMixerMusic, AudioMixerGroup::kClassID},
        {Game::Scene::kSceneMixerVoices, AudioMixerGroup::kClassID},
        {Game::Scene::kSceneMixerSnapshot, AudioMixerSnapshot::kClassID},
    };
    for (const auto& [name, classID] : mixerParts)
    {
        SCOPED_TRACE(name);
        const std::string path = std::string(Game::Scene::kSceneMixerFolder) + name;
        const auto found = others.find(EngineString(path.c_str()).ToLower().c_str());
        ASSERT_NE(found, others.end());
        EXPECT_EQ(found->second.classID, classID);
    }
    // The scene's effect clips under the names its sound manager is asked for, each with its bank.
    for (const Game::Scene::SceneSound& sound : Game::Scene::kSceneSounds)
    {
        SCOPED_TRACE(sound.name);
        const std::string path = std::string(Game::Scene::kSceneSoundFolder) + sound.name;
        const auto found = others.find(EngineString(path.c_str()).ToLower().c_str());
        ASSERT_NE(found, others.end());
        EXPECT_EQ(found->second.classID, AudioClip::kClassID);
        // The bank's path is made from the clip's name behind a prefix: "scene" here, "sceneMusic"
        // and "sceneVoice" for the clips below. The start-up song uses its bare name.
        EXPECT_TRUE(fs::is_regular_file(folder / "Data" / PlaceholderClipBankPath(std::string("scene") + sound.name)));
    }
    // Its music tracks and voice lines, each with its bank.
    std::vector<std::pair<std::string, std::string>> scoresAndLines = {
        {Game::Scene::kSceneMusicFolder, Game::Scene::kMenuTrack},
        {Game::Scene::kSceneMusicFolder, Game::Scene::kBossTrack},
        {Game::Scene::kSceneMusicFolder, Game::Scene::kCreditsTrack}};
    for (const char* track : Game::Scene::kLevelTracks)
    {
        scoresAndLines.emplace_back(Game::Scene::kSceneMusicFolder, track);
    }
    for (const char* list : Game::Scene::kSceneVoiceLists)
    {
        // Lines are numbered from 1 and the last number is included: with three lines, a list
        // gives its name followed by 1, 2 and 3.
        for (int32_t line = 1; line <= Game::Scene::kSceneVoiceLines; ++line)
        {
            scoresAndLines.emplace_back(Game::Scene::kSceneVoiceFolder, list + std::to_string(line));
        }
    }
    for (const auto& [folderName, name] : scoresAndLines)
    {
        SCOPED_TRACE(name);
        const auto found = others.find(EngineString((folderName + name).c_str()).ToLower().c_str());
        ASSERT_NE(found, others.end());
        EXPECT_EQ(found->second.classID, AudioClip::kClassID);
        // The folder is what tells a track from a voice line. As `folderName` is a std::string,
        // this compares the characters, not pointers.
        const bool music = folderName == Game::Scene::kSceneMusicFolder;
        EXPECT_TRUE(fs::is_regular_file(folder / "Data" /
                                        PlaceholderClipBankPath((music ? "sceneMusic" : "sceneVoice") + name)));
    }
    // The launch scene is the first; the two front-end scenes after it hold their marker and nothing else.
    for (const char* scene : {"level0", "level1"})
    {
        SCOPED_TRACE(scene);
        const std::vector<uint8_t> bytes = ReadFileBytes(folder / "Data" / scene);
        SerializedFilePtr file = OpenBytes(bytes);
        ASSERT_NE(file, nullptr);
        std::vector<int64_t> ids;
        file->ListObjectIDs(ids);
        // Also fixes the order: the game object must be listed first and its transform second,
        // since the checks below go by index.
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(file->GetClassID(ids[0]), Vorla::GameObject::kClassID);
        EXPECT_EQ(file->GetClassID(ids[1]), Transform::kClassID);
        // Hides the map of stored texts until the end of the loop body.
        std::vector<uint8_t> stored;
        ASSERT_TRUE(file->ReadObjectBytes(ids[0], stored));
        const std::string marker = Game::Scene::SceneNames::kFrontEndSceneMarker;
        // The marker is searched for in the raw bytes, so the game object need not be rebuilt to
        // read its name.
        EXPECT_NE(std::search(stored.begin(), stored.end(), marker.begin(), marker.end()), stored.end());
    }
    // Shared-asset numbers run one ahead of level numbers, as the launch scene has no level file:
    // level1 goes with sharedassets2, and there is no level2.
    EXPECT_TRUE(fs::is_regular_file(folder / "Data" / "sharedassets2.assets"));
    EXPECT_FALSE(fs::exists(folder / "Data" / "level2"));
    {
        const std::vector<uint8_t> mainBytes = ReadFileBytes(folder / "Data" / kMainDataFileName);
        SerializedFilePtr mainData = OpenBytes(mainBytes);
        ASSERT_NE(mainData, nullptr);
        const int64_t buildID = MainDataLocalID(kBuildSettingsSlot);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(mainData->ReadObjectBytes(buildID, bytes));
        std::unique_ptr<Object, DeleteRead> build(CreateObjectByClassID(BuildSettings::kClassID, 0, kMemBaseObject));
        ReadStored(*build, bytes, mainData->GetTypeTreeOfObject(buildID), ReadKind::kTypeTreeChecked);
        const std::vector<EngineString>& levels = static_cast<BuildSettings&>(*build).levels;
        // Has to be an ASSERT, because the loop uses the same index for both lists. The names must
        // match in order, not just as a set.
        ASSERT_EQ(levels.size(), std::size(Game::Scene::SceneNames::kGameSceneNames));
        for (size_t i = 0; i < levels.size(); ++i)
        {
            EXPECT_STREQ(levels[i].c_str(), Game::Scene::SceneNames::kGameSceneNames[i]);
        }
    }
    // The animated prefabs' controllers and their clips, as the scene's builder makes them.
    std::vector<SceneAnimatorAsset> animators;
    std::string animatorError;
    // Makes the controllers and clips a second time to learn which paths and classes to expect.
    // These objects belong to the test until DeleteSceneAnimators takes them back, so their class
    // IDs are read before that.
    ASSERT_TRUE(MakeSceneAnimators(animators, &animatorError)) << animatorError;
    for (const SceneAnimatorAsset& animator : animators)
    {
        SCOPED_TRACE(animator.path);
        const auto found = others.find(EngineString(animator.path.c_str()).ToLower().c_str());
        ASSERT_NE(found, others.end());
        EXPECT_EQ(found->second.classID, animator.object->GetClassID());
    }
    // Kept because the total below still needs the number after the animators are given back.
    const size_t animatorCount = animators.size();
    DeleteSceneAnimators(animators);
    // The log console's pictures, plain colours.
    for (const Game::Scene::ConsoleResources::Texture& texture : Game::Scene::ConsoleResources::kTextures)
    {
        SCOPED_TRACE(texture.path);
        const auto found = others.find(EngineString(texture.path).ToLower().c_str());
        ASSERT_NE(found, others.end());
        EXPECT_EQ(found->second.classID, Texture2D::kClassID);
    }
    // The sum of all the groups checked here. It holds only if no path belongs to two groups and
    // no unexpected asset was stored, which the lookups by name could not show.
    EXPECT_EQ(others.size(), std::size(Game::kStartUpAssetNames) + prefabArt.size() + std::size(mixerParts) +
                                 std::size(Game::Scene::kSceneSounds) + scoresAndLines.size() + animatorCount +
                                 std::size(Game::Scene::ConsoleResources::kTextures));
    for (const char* name : Game::kStartUpAssetNames)
    {
        SCOPED_TRACE(name);
        const auto found = others.find(EngineString(name).ToLower().c_str());
        ASSERT_NE(found, others.end());
        // Building a std::string makes this a comparison of characters; two equal literals may
        // have different addresses.
        const auto entry = std::find_if(std::begin(Game::kGameAssets), std::end(Game::kGameAssets),
                                        [&](const Game::GameAssetEntry& e) { return std::string(e.name) == name; });
        // Must stop the test here, since `entry` is dereferenced next.
        ASSERT_NE(entry, std::end(Game::kGameAssets)) << "not in the asset table";
        if (entry->kind == Game::GameAssetKind::Texture)
        {
            EXPECT_EQ(found->second.classID, Texture2D::kClassID);
            EXPECT_EQ(found->second.width, entry->width);
            EXPECT_EQ(found->second.height, entry->height);
        }
        else
        {
            EXPECT_EQ(found->second.classID, AudioClip::kClassID);
            EXPECT_TRUE(fs::is_regular_file(folder / "Data" / PlaceholderClipBankPath(name)));
        }
    }
    // The loop above compares with the asset table, so an error made in both the table and the
    // build would pass there. These literal numbers fix the size itself.
    EXPECT_EQ(others.at("loadingcritter").width, 512);
    EXPECT_EQ(others.at("loadingcritter").height, 768);
    fs::remove_all(folder);
}

// Damages a fresh copy of the sources in one way per case and expects three things each time: the
// build fails, its message holds both the file and the fault, and the output folder was not even
// created. The checks are EXPECTs, so one failing case does not hide the rest.
TEST(GameLevelBuild, ABadSourceStopsTheBuildNamingTheFileAndWritesNothing)
{
    const fs::path sources = TemporaryFolder("sources");
    const fs::path out = TemporaryFolder("out");

    // The duplicate name is in capitals because stored paths are lower-case: MASSACRE and Massacre
    // would both become "levels/special/massacre". The order matters too, since the command run
    // after the loop uses the sources as the last case leaves them.
    const struct
    {
        const char* what;
        // Gets the root of the copy and changes it in place.
        std::function<void(const fs::path&)> damage;
        // Text the error must contain to show which file or folder is at fault; `fault` does the
        // same for the reason.
        const char* named;
        const char* fault;
    } cases[] = {
        {"no name list", [](const fs::path& at) { fs::remove(at / "Campaign" / "CampaignList.xml"); },
         "CampaignList.xml", "missing"},
        {"a listed level missing", [](const fs::path& at) { fs::remove(at / "Campaign" / "HotFeet.xml"); },
         "HotFeet.xml", "missing"},
        {"a level that is not XML",
         [](const fs::path& at) { std::ofstream(at / "Campaign" / "HotFeet.xml") << "<Level"; }, "HotFeet.xml",
         "not a level document"},
        {"another document", [](const fs::path& at) { std::ofstream(at / "Special" / "Massacre.xml") << "<Box />"; },
         "Massacre.xml", "<Box>"},
        {"a level without a name",
         [](const fs::path& at) { std::ofstream(at / "Special" / "Massacre.xml") << "<Level><Name /></Level>"; },
         "Massacre.xml", "no name"},
        {"a name the campaign list cannot carry",
         [](const fs::path& at)
         { std::ofstream(at / "Campaign" / "HotFeet.xml") << "<Level><Name>Hot?</Name></Level>"; },
         "HotFeet.xml", "only letters"},
        {"two levels of one name",
         [](const fs::path& at)
         { std::ofstream(at / "Special" / "Zzz.xml") << "<Level><Name>MASSACRE</Name></Level>"; },
         "Zzz.xml", "already named"},
        {"a phone level of no campaign level's name",
         [](const fs::path& at)
         {
             // Does nothing if the copy already has the folder; without it, opening the file would
             // fail silently and the case would damage nothing.
             fs::create_directories(at / "Campaign" / "Mobile");
             // A well-formed level, so the build can refuse it only for its name.
             std::ofstream(at / "Campaign" / "Mobile" / "Stray.xml") << "<Level><Name>Stray Level</Name></Level>";
         },
         "Stray.xml", "names no campaign level"},
        {"a phone level that is not XML",
         [](const fs::path& at)
         {
             fs::create_directories(at / "Campaign" / "Mobile");
             std::ofstream(at / "Campaign" / "Mobile" / "FirstFlicks.xml") << "<Level";
         },
         "FirstFlicks.xml", "not a level document"},
        {"no special levels", [](const fs::path& at) { fs::remove_all(at / "Special"); }, "Special", "missing"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clearing first removes files that earlier cases added, such as Zzz.xml, and the copy
        // would throw on files that already exist, as it is not told to overwrite.
        fs::remove_all(sources);
        fs::copy(kLevelSources, sources, fs::copy_options::recursive);
        c.damage(sources);
        std::string error;
        EXPECT_FALSE(BuildGameDataFolder((out / "Data").string(), sources, nullptr, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        // The build writes to "Data" inside `out`, so checking `out` itself also catches a parent
        // folder made too early.
        EXPECT_FALSE(fs::exists(out)) << "a refused source left files behind";
    }

    // The command says the same and fails.
    const CommandResult run = RunTool("VORLA_BUILD_DATA", "--quiet --game --levels '" + sources.string() + "' '" +
                                                              (out / "Data").string() + "'");
    // The sources still lack their Special folder from the last case, which is the fault the
    // command has to report. A new case added after that one would change the expected message.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("the special levels' folder is missing"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out));
    // `out` needs no clean-up, as the check above expects it not to exist.
    fs::remove_all(sources);
}
} // namespace
