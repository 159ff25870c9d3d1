#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

int g_Warnings = 0;

bool CountWarnings(int level, const char*, va_list)
{
    g_Warnings += level == 2 ? 1 : 0;
    return false;
}

// Each test gets its own folder under the temporary directory.
class SettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vorla-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Path = m_Folder + "/UserDefaults";
        g_Warnings = 0;
        SetConsoleHook(CountWarnings);
    }

    void TearDown() override
    {
        SetConsoleHook(nullptr);
        for (const char* suffix : {"", ".tmp", ".corrupt"})
        {
            unlink((m_Path + suffix).c_str());
        }
        rmdir(m_Folder.c_str());
    }

    std::string m_Folder;
    std::string m_Path;
};
} // namespace

TEST_F(SettingsTest, SavedValuesReloadExactly)
{
    SettingsStore store(m_Path.c_str());
    EXPECT_TRUE(store.Load()); // a missing file is an empty store
    store.SetString("StatsDone", "yes");
    store.SetString("with\nnewline and = sign", std::string("bin\0ary", 7).c_str());
    store.SetString("", "empty key");
    ASSERT_TRUE(store.Save());
    EXPECT_NE(access((m_Path + ".tmp").c_str(), F_OK), 0);

    SettingsStore reloaded(m_Path.c_str());
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.GetValues(), store.GetValues());
    EXPECT_EQ(*reloaded.Find("StatsDone"), "yes");
    EXPECT_EQ(g_Warnings, 0);
}

TEST_F(SettingsTest, CorruptFilesFallBackToDefaultsAndSurviveTheNextSave)
{
    const std::string cases[] = {
        "",
        "garbage",
        "VorlaSettings 1\n5 3\nab",                     // cut short
        "VorlaSettings 1\n99999999999999999999 1\nx\n", // absurd length
        "VorlaSettings 1\n1 1\nabX",                    // missing record end
        "VorlaSettings 1\n1x1\nab\n",                   // bad separator
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text);
        WriteFile(m_Path, text);
        g_Warnings = 0;
        SettingsStore store(m_Path.c_str());
        EXPECT_FALSE(store.Load());
        EXPECT_TRUE(store.GetValues().empty());
        EXPECT_EQ(g_Warnings, 1);
        EXPECT_EQ(ReadFile(m_Path), text); // loading never touches the file

        store.SetString("k", "v");
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(ReadFile(m_Path + ".corrupt"), text);
        SettingsStore reloaded(m_Path.c_str());
        EXPECT_TRUE(reloaded.Load());
        EXPECT_EQ(*reloaded.Find("k"), "v");
    }
}

TEST_F(SettingsTest, FailedSaveKeepsThePreviousFile)
{
    SettingsStore store(m_Path.c_str());
    store.SetString("a", "1");
    ASSERT_TRUE(store.Save());
    std::string before = ReadFile(m_Path);

    // A folder in the temporary file's place makes the write fail.
    ASSERT_EQ(mkdir((m_Path + ".tmp").c_str(), 0700), 0);
    store.SetString("a", "2");
    EXPECT_FALSE(store.Save());
    rmdir((m_Path + ".tmp").c_str());
    EXPECT_EQ(ReadFile(m_Path), before);
}

// A save with nothing changed since the last load or save leaves the file alone, so that the
// shutdown's save costs no write and no sync; each kind of change makes the next save write.
TEST_F(SettingsTest, SavesWriteOnlyAfterAChange)
{
    const std::string outside = "written by someone else";
    SettingsStore store(m_Path.c_str());
    store.SetString("a", "1");
    store.SetString("b", "2");
    ASSERT_TRUE(store.Save());

    const struct
    {
        const char* name;
        void (*change)(SettingsStore&);
        bool writes;
    } cases[] = {
        {"nothing", [](SettingsStore&) {}, false},
        {"same value", [](SettingsStore& s) { s.SetString("a", "1"); }, false},
        {"missing key removed", [](SettingsStore& s) { s.Remove("none"); }, false},
        {"new value", [](SettingsStore& s) { s.SetString("a", "3"); }, true},
        {"new key, empty value", [](SettingsStore& s) { s.SetString("c", ""); }, true},
        {"key removed", [](SettingsStore& s) { s.Remove("c"); }, true},
        {"cleared", [](SettingsStore& s) { s.Clear(); }, true},
        {"empty store cleared", [](SettingsStore& s) { s.Clear(); }, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(m_Path, outside);
        c.change(store);
        ASSERT_TRUE(store.Save());
        if (c.writes)
        {
            EXPECT_EQ(ReadFile(m_Path), SettingsStore::Serialize(store.GetValues()).c_str());
        }
        else
        {
            EXPECT_EQ(ReadFile(m_Path), outside);
        }
    }

    // A load starts clean; a failed save stays dirty and writes on the next try.
    store.SetString("a", "5");
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Load());
    WriteFile(m_Path, outside);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(m_Path), outside);

    store.SetString("a", "6");
    ASSERT_EQ(mkdir((m_Path + ".tmp").c_str(), 0700), 0);
    EXPECT_FALSE(store.Save());
    rmdir((m_Path + ".tmp").c_str());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(m_Path), SettingsStore::Serialize(store.GetValues()).c_str());
    EXPECT_EQ(g_Warnings, 0);
}

TEST_F(SettingsTest, UserDefaultsAndBooleanSettings)
{
    SetUserDefaultsPath(m_Path.c_str());
    EXPECT_EQ(GetUserDefaultString("missing", "fallback"), "fallback");
    EXPECT_TRUE(GetBoolSetting("missing", true));
    EXPECT_FALSE(GetBoolSetting("missing", false));

    SetBoolSetting(kStatsDoneSettingKey, false);
    EXPECT_FALSE(GetBoolSetting(kStatsDoneSettingKey, true));
    SetStringSetting(kStatsDoneSettingKey, "maybe");
    EXPECT_TRUE(GetBoolSetting(kStatsDoneSettingKey, true));
    EXPECT_FALSE(GetBoolSetting(kStatsDoneSettingKey, false));
    EXPECT_TRUE(SetUserDefaultString(kStatsDoneSettingKey, "yes"));
    EXPECT_TRUE(GetBoolSetting(kStatsDoneSettingKey, false));
    EXPECT_EQ(GetStringSetting(kStatsDoneSettingKey), "yes");

    // Every change was saved: a fresh load sees it.
    SetUserDefaultsPath(m_Path.c_str());
    EXPECT_EQ(GetStringSetting(kStatsDoneSettingKey), "yes");
    EXPECT_EQ(GetStringSetting("missing"), "");
    SetUserDefaultsPath("");
}
