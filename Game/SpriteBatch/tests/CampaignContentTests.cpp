// The authored campaign in Data/Levels/Campaign: its name list and level files agree, every level
// reads through the game's own readers, is playable in the single-player rule set and stays inside
// the 1280 x 720 room, and the set together places every stored kind.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace Game;

// Checks authored level files on disk by starting from the ordered name list and opening one file
// per listed name. The list supplies the file names, and its order pairs each level with its title
// and its numbered solution, so reordering it shifts both pairings. One test compares the list
// with the folder, the next reads each level with two readers and examines its objects, and the
// last does geometry on the objects that stand on the floor. Nothing is shared between tests
// except the constants; each test reads the files again.
const std::filesystem::path kCampaignFolder = VORLA_CAMPAIGN_DIR;
const std::string kListFile = std::string(StorageNames::kCampaignListName) + StorageNames::kCampaignListDesktopEnding;

// A file that can't be opened gives an empty string, not an error, so callers have to notice
// emptiness themselves. Binary mode keeps line endings as stored.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Read as the storage handler reads the campaign list: a stored list of texts.
std::vector<std::string> NameList()
{
    const std::string text = ReadFile(kCampaignFolder / kListFile);
    auto* stored = reinterpret_cast<Managed::List<Managed::String*>*>(
        Managed::XmlDeserialize(Managed::ClassOf<Managed::List<Managed::String*>>(), text));
    std::vector<std::string> names;
    // A null result from the deserializer ends the loop at once and yields an empty list. The
    // tests then fail on their counts instead of dereferencing null here.
    for (int32_t i = 0; stored != nullptr && i < stored->Count(); ++i)
    {
        names.push_back(Managed::ToUtf8((*stored)[i]));
    }
    return names;
}

// Edges are inclusive: a rectangle at x 1200 with width 80 ends at exactly 1280 and passes, while
// a width of 81 fails.
bool Inside(const VorlaEngine::Rect& rect)
{
    return rect.m_XMin >= 0.0f && rect.m_YMin >= 0.0f && rect.m_XMin + rect.m_Width <= 1280.0f &&
           rect.m_YMin + rect.m_Height <= 720.0f;
}

TEST(CampaignContent, NameListAndFilesAgree)
{
    const std::vector<std::string> names = NameList();
    ASSERT_EQ(names.size(), size_t(SessionTexts::kCampaignLevelCount));
    // The set drops repeats, so a size smaller than the list's reveals a duplicate name.
    std::set<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed.size(), names.size()) << "a level is listed twice";
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kCampaignFolder))
    {
        // The list file shares the levels' folder and must not count as a level. The iterator
        // doesn't descend, so files in the solutions folder aren't seen.
        if (entry.path().extension() == ".xml" && entry.path().filename() != kListFile)
        {
            files.insert(entry.path().stem().string());
        }
    }
    EXPECT_EQ(files, listed);
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        // Solutions are named by one-based position padded to two digits: index 8 gives 09.txt,
        // index 9 gives 10.txt.
        EXPECT_TRUE(std::filesystem::is_regular_file(kCampaignFolder / "solutions" /
                                                     ((i < 9 ? "0" : "") + std::to_string(i + 1) + ".txt")))
            << "every level has its solution";
    }
}

TEST(CampaignContent, EveryLevelIsPlayableAndTogetherTheyPlaceEveryStoredKind)
{
    const std::vector<std::string> names = NameList();
    ASSERT_EQ(names.size(), size_t(SessionTexts::kCampaignLevelCount));
    // Gathered across all levels, unlike the counters and ids below, which start afresh for each
    // level. The same id may therefore occur in two different levels.
    std::set<LevelObjectKind> kinds;
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string text = ReadFile(kCampaignFolder / (names[i] + ".xml"));
        ASSERT_FALSE(text.empty());
        // The game's road reads it through the shell's deserializer; the checked reader must accept it too.
        Level* level = MKMain::DeserializeFromText<Level>(Managed::NewString(text));
        ASSERT_NE(level, nullptr);
        Level* checked = Level::ReadText(text);
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(checked->ListAllObjects->Count(), level->ListAllObjects->Count());

        // Compared by position, so the stored name must match the title at the same index in the
        // list.
        EXPECT_EQ(Managed::ToUtf8(level->Name), SessionTexts::kCampaignLevelNames[i]);
        EXPECT_EQ(level->RulesetType, RulesetType::Singleplayer);
        int32_t elevators = 0;
        int32_t critters = 0;
        bool hinted = false;
        std::set<int32_t> ids;
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            LevelObject* object = (*level->ListAllObjects)[k];
            ASSERT_NE(object, nullptr);
            SCOPED_TRACE(Managed::GetObjectClass(object)->name);
            kinds.insert(object->Kind);
            elevators += object->Kind == LevelObjectKind::Elevator ? 1 : 0;
            critters += object->Kind == LevelObjectKind::Critter ? 1 : 0;
            if (object->Kind == LevelObjectKind::InfoPoint)
            {
                // The cast is unchecked and relies on the kind test just above.
                const auto* info = reinterpret_cast<InfoPoint*>(object);
                hinted = hinted || !Managed::ToUtf8(info->Message).empty();
            }
            EXPECT_TRUE(Inside(object->BoundingRect))
                << "at " << object->BoundingRect.m_XMin << ", " << object->BoundingRect.m_YMin << " size "
                << object->BoundingRect.m_Width << " x " << object->BoundingRect.m_Height;
            EXPECT_GT(object->UniqueID, 0);
            EXPECT_TRUE(ids.insert(object->UniqueID).second) << "id " << object->UniqueID << " is used twice";
        }
        EXPECT_EQ(elevators, 1);
        EXPECT_GE(critters, 2);
        EXPECT_TRUE(hinted) << "each level carries its hint";
    }
    // Walks the enum by number, so it covers only kinds between these two ends. The count after
    // the loop fails if that span grows or shrinks.
    for (int32_t kind = int32_t(LevelObjectKind::Spikes); kind <= int32_t(LevelObjectKind::StopSign); ++kind)
    {
        EXPECT_TRUE(kinds.count(LevelObjectKind(kind)) == 1) << "no level places stored kind " << kind;
    }
    EXPECT_EQ(int32_t(LevelObjectKind::StopSign) - int32_t(LevelObjectKind::Spikes) + 1, 33);
}

// What stands on the floor reaches it: a fire starter's, an upright fan's and an oil drum's rectangle
// ends on the top of a block under it (a fire's hot area and a fan's frame end where that rectangle
// does), rather than hanging in the air over it.
TEST(CampaignContent, FiresFansAndDrumsStandOnABlock)
{
    size_t standing = 0;
    for (const std::string& name : NameList())
    {
        SCOPED_TRACE(name);
        Level* level = Level::ReadText(ReadFile(kCampaignFolder / (name + ".xml")));
        ASSERT_NE(level, nullptr);
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            const LevelObject* object = (*level->ListAllObjects)[k];
            const VorlaEngine::Rect& box = object->BoundingRect;
            float bottom = 0.0f;
            float x0 = box.m_XMin;
            float x1 = box.m_XMin + box.m_Width;
            // Only a rotation of exactly zero counts as upright; a turned fan is skipped.
            if (object->Kind == LevelObjectKind::FireStarter || object->Kind == LevelObjectKind::Oildrum ||
                (object->Kind == LevelObjectKind::Fan && object->Rotation == 0.0f))
            {
                // Y grows downward, so the lower edge is the minimum plus the height.
                bottom = box.m_YMin + box.m_Height;
            }
            else
            {
                continue;
            }
            SCOPED_TRACE(Managed::GetObjectClass(object)->name);
            bool onBlock = false;
            for (int32_t b = 0; b < level->ListAllObjects->Count(); ++b)
            {
                const LevelObject* block = (*level->ListAllObjects)[b];
                const VorlaEngine::Rect& top = block->BoundingRect;
                // Heights may differ by up to one unit: a bottom at 640 accepts block tops from
                // 639 to 641. The horizontal overlap must be real, since a block that starts
                // exactly where the object ends doesn't carry it.
                onBlock = onBlock ||
                          (block->Kind == LevelObjectKind::LevelSolidObject && std::abs(top.m_YMin - bottom) <= 1.0f &&
                           top.m_XMin < x1 && top.m_XMin + top.m_Width > x0);
            }
            EXPECT_TRUE(onBlock) << "its bottom at " << bottom << " rests on no block";
            ++standing;
        }
    }
    // Keeps the test from passing with nothing checked, as it would if the name list came back
    // empty.
    EXPECT_GE(standing, 5u) << "the two fires, the fan and the two drums";
}
} // namespace
