// The player preference store: kinds kept and read strictly, keys with "@", values that survive a
// save and a fresh load, and stored texts that are not what the setters write.
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <filesystem>
#include <string>

namespace
{
class PlayerPrefsStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vorla-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        PlayerPrefs::OpenStore(m_Folder.c_str());
    }

    void TearDown() override
    {
        PlayerPrefs::OpenStore("");
        // The store file, its lock and any damaged copies kept aside.
        std::filesystem::remove_all(m_Folder);
    }

    std::string m_Folder;
};

TEST_F(PlayerPrefsStoreTest, EachGetterReadsOnlyItsOwnKind)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("count", 7));
    EXPECT_TRUE(PlayerPrefs::SetFloat("ratio", 0.25f));
    EXPECT_TRUE(PlayerPrefs::SetString("name", "critter"));
    EXPECT_EQ(PlayerPrefs::GetInt("count", -1), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("count", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("count", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("ratio", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("ratio", -1.0f), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("name", ""), "critter");
    EXPECT_EQ(PlayerPrefs::GetString("missing", ""), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    // A later setter of another kind replaces the value and its kind.
    PlayerPrefs::SetString("count", "7");
    EXPECT_EQ(PlayerPrefs::GetInt("count", -1), -1);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

TEST_F(PlayerPrefsStoreTest, AtSignsAndUnderscoresNameOneKey)
{
    PlayerPrefs::SetInt("a@b", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("a_b", 0), 3);
    EXPECT_TRUE(PlayerPrefs::HasKey("a@b"));
    PlayerPrefs::SetInt("a_b", 4);
    EXPECT_EQ(PlayerPrefs::GetInt("a@b", 0), 4);
    EXPECT_EQ(GetUserDefaults().GetValues().size(), 1u);
}

TEST_F(PlayerPrefsStoreTest, ValuesSurviveSaveAndAFreshLoad)
{
    const auto setAll = []
    {
        PlayerPrefs::SetInt("low", INT_MIN);
        PlayerPrefs::SetFloat("tiny", FLT_MIN);
        PlayerPrefs::SetFloat("third", 1.0f / 3.0f);
        PlayerPrefs::SetString("text", std::string("line\nbreak\0cut", 14));
        PlayerPrefs::SetString("empty", "");
    };
    // Nothing reaches the file before the save.
    setAll();
    PlayerPrefs::OpenStore(m_Folder.c_str());
    EXPECT_FALSE(PlayerPrefs::HasKey("low"));
    setAll();
    ASSERT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::OpenStore(m_Folder.c_str());
    EXPECT_EQ(PlayerPrefs::GetInt("low", 0), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny", 0.0f), FLT_MIN);
    EXPECT_EQ(PlayerPrefs::GetFloat("third", 0.0f), 1.0f / 3.0f);
    EXPECT_EQ(PlayerPrefs::GetString("text", "x"), "line\nbreak");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "x"), "");
}

TEST_F(PlayerPrefsStoreTest, StoredTextsOfOtherWritersAndMalformedNumbers)
{
    struct Case
    {
        std::string stored;
        PlayerPrefs::StoredKind kind;
    };

    using PlayerPrefs::StoredKind;
    const Case cases[] = {
        {"yes", StoredKind::String},                // written by the settings helpers
        {"", StoredKind::String},                   // also theirs
        {"\x1f", StoredKind::Malformed},            // a mark without its kind
        {"\x1fi", StoredKind::Malformed},           // an integer without digits
        {"\x1fi12x", StoredKind::Malformed},        // trailing text
        {"\x1fi2147483648", StoredKind::Malformed}, // out of range
        {"\x1fi-2147483648", StoredKind::Integer},
        {"\x1f"
         "f1e999",
         StoredKind::Malformed}, // out of range
        {"\x1f"
         "f0,5",
         StoredKind::Malformed}, // a locale's decimal comma
        {"\x1f"
         "f-0.5",
         StoredKind::Float},
        {"\x1fq5", StoredKind::Malformed}, // an unknown kind
        {"\x1fs", StoredKind::String},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerPrefs::KindOf(c.stored), c.kind) << c.stored;
        GetUserDefaults().SetString("key", c.stored.c_str());
        EXPECT_EQ(PlayerPrefs::GetInt("key", 99) != 99, c.kind == StoredKind::Integer) << c.stored;
        EXPECT_EQ(PlayerPrefs::GetFloat("key", 99.0f) != 99.0f, c.kind == StoredKind::Float) << c.stored;
        EXPECT_EQ(PlayerPrefs::GetString("key", "default") != "default", c.kind == StoredKind::String) << c.stored;
    }
    EXPECT_EQ(PlayerPrefs::GetFloat("key", 1.0f), 1.0f);
    GetUserDefaults().SetString("key", "yes");
    EXPECT_EQ(PlayerPrefs::GetString("key", ""), "yes");
}
} // namespace
