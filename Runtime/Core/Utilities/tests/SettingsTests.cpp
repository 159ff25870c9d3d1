#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Every fsync of this program passes through here, so a test sees what the store makes durable.
namespace
{
struct SyncRecord
{
    bool directory = false;
    ino_t inode = 0;
    // The store file's text when the sync ran.
    std::string storeText;
};

const std::string* g_RecordedStore = nullptr;
std::vector<SyncRecord> g_Syncs;

std::string ReadFile(const std::string& path);
} // namespace

extern "C" int fsync(int fd)
{
    if (g_RecordedStore != nullptr)
    {
        struct stat info = {};
        fstat(fd, &info);
        g_Syncs.push_back(SyncRecord{S_ISDIR(info.st_mode), info.st_ino, ReadFile(*g_RecordedStore)});
    }
    return int(syscall(SYS_fsync, fd));
}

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
        SettingsStore::SetBeforeRenameHook(nullptr);
        std::filesystem::remove_all(m_Folder);
    }

    // The folder's entries other than the store file and its lock.
    std::vector<std::string> StrayFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        {
            const std::string name = entry.path().filename().string();
            if (name != "UserDefaults" && name != "UserDefaults.lock")
            {
                names.push_back(name);
            }
        }
        return names;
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
    EXPECT_TRUE(StrayFiles().empty());

    SettingsStore reloaded(m_Path.c_str());
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.GetValues(), store.GetValues());
    EXPECT_EQ(*reloaded.Find("StatsDone"), "yes");
    EXPECT_EQ(g_Warnings, 0);
}

// A crash after the rename must not lose the new name: the folder is synced once the name is in it.
TEST_F(SettingsTest, ASaveSyncsTheFileThenItsFolderAfterTheRename)
{
    SettingsStore store(m_Path.c_str());
    store.SetString("Level", "7");
    struct stat folder = {};
    ASSERT_EQ(stat(m_Folder.c_str(), &folder), 0);
    g_Syncs.clear();
    g_RecordedStore = &m_Path;
    const bool saved = store.Save();
    g_RecordedStore = nullptr;
    ASSERT_TRUE(saved);
    ASSERT_EQ(g_Syncs.size(), 2u);
    EXPECT_FALSE(g_Syncs[0].directory) << "the temporary file first";
    EXPECT_TRUE(g_Syncs[1].directory);
    EXPECT_EQ(g_Syncs[1].inode, folder.st_ino) << "the store's own folder";
    EXPECT_EQ(g_Syncs[1].storeText, ReadFile(m_Path)) << "after the rename";
    EXPECT_NE(g_Syncs[1].storeText, g_Syncs[0].storeText);
}

// Each damaged start keeps its file aside under the next free name, so bad starts in a row lose none.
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
    std::vector<std::string> kept;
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
        kept.push_back(kept.empty() ? m_Path + ".corrupt" : m_Path + ".corrupt." + std::to_string(kept.size()));
        EXPECT_EQ(ReadFile(kept.back()), text);
        SettingsStore reloaded(m_Path.c_str());
        EXPECT_TRUE(reloaded.Load());
        EXPECT_EQ(*reloaded.Find("k"), "v");
    }
    for (size_t i = 0; i < kept.size(); ++i)
    {
        EXPECT_EQ(ReadFile(kept[i]), cases[i]) << kept[i];
    }
    EXPECT_EQ(StrayFiles().size(), kept.size());
}

// Two players start on one damaged file; the second to save finds the first one's good file in its
// place and must not keep that aside as damaged.
TEST_F(SettingsTest, ADamagedFileReplacedSinceLoadIsNotKeptAside)
{
    WriteFile(m_Path, "garbage");
    SettingsStore first(m_Path.c_str());
    SettingsStore second(m_Path.c_str());
    EXPECT_FALSE(first.Load());
    EXPECT_FALSE(second.Load());
    first.SetString("who", "first");
    ASSERT_TRUE(first.Save());
    second.SetString("who", "second");
    ASSERT_TRUE(second.Save());

    EXPECT_EQ(ReadFile(m_Path + ".corrupt"), "garbage");
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{"UserDefaults.corrupt"});
    SettingsStore reloaded(m_Path.c_str());
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(*reloaded.Find("who"), "second");
}

TEST_F(SettingsTest, FailedSaveKeepsThePreviousFile)
{
    SettingsStore store(m_Path.c_str());
    store.SetString("a", "1");
    ASSERT_TRUE(store.Save());
    std::string before = ReadFile(m_Path);

    // A folder in the lock file's place makes the save fail before it writes anything.
    unlink((m_Path + ".lock").c_str());
    ASSERT_EQ(mkdir((m_Path + ".lock").c_str(), 0700), 0);
    store.SetString("a", "2");
    EXPECT_FALSE(store.Save());
    rmdir((m_Path + ".lock").c_str());
    EXPECT_EQ(ReadFile(m_Path), before);

    // A rename that fails leaves the previous file and no temporary file.
    SettingsStore::SetBeforeRenameHook([](const char* temporary) { unlink(temporary); });
    EXPECT_FALSE(store.Save());
    SettingsStore::SetBeforeRenameHook(nullptr);
    EXPECT_EQ(ReadFile(m_Path), before);
    EXPECT_TRUE(StrayFiles().empty());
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
    unlink((m_Path + ".lock").c_str());
    ASSERT_EQ(mkdir((m_Path + ".lock").c_str(), 0700), 0);
    EXPECT_FALSE(store.Save());
    rmdir((m_Path + ".lock").c_str());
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

namespace
{
// The exit status of a child process, or 128 and the signal that ended it.
int WaitForChild(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
    {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int g_ReadyPipe = -1;
} // namespace

TEST_F(SettingsTest, AWriterKilledBeforeItsRenameLeavesThePreviousFile)
{
    {
        SettingsStore store(m_Path.c_str());
        store.SetString("level", "3");
        store.SetString("score", "120");
        ASSERT_TRUE(store.Save());
    }
    const std::string before = ReadFile(m_Path);

    // The writer stops with its new file written and synced, and is killed there.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    g_ReadyPipe = ready[1];
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        close(ready[0]);
        SettingsStore::SetBeforeRenameHook(
            [](const char*)
            {
                const char byte = 'r';
                (void)!write(g_ReadyPipe, &byte, 1);
                for (;;)
                {
                    pause();
                }
            });
        SettingsStore store(m_Path.c_str());
        store.Load();
        store.SetString("level", "4");
        store.SetString("score", "999");
        store.Save();
        _exit(1);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    const std::vector<std::string> stray = StrayFiles();
    ASSERT_EQ(stray.size(), 1u);
    EXPECT_EQ(stray[0].rfind("UserDefaults.tmp.", 0), 0u) << stray[0];
    kill(writer, SIGKILL);
    EXPECT_EQ(WaitForChild(writer), 128 + SIGKILL);

    EXPECT_EQ(ReadFile(m_Path), before);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0)
    {
        SettingsStore store(m_Path.c_str());
        const bool old = store.Load() && store.GetValues().size() == 2 && *store.Find("level") == "3" &&
                         *store.Find("score") == "120";
        _exit(old ? 0 : 1);
    }
    EXPECT_EQ(WaitForChild(reader), 0);

    // The killed writer's lock went with it; the next save removes its temporary file.
    SettingsStore store(m_Path.c_str());
    ASSERT_TRUE(store.Load());
    store.SetString("level", "5");
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(StrayFiles().empty());
    EXPECT_EQ(g_Warnings, 0);
}

// Two players saving one file at once: whatever order their saves take, the file always parses and
// ends with one player's complete set.
TEST_F(SettingsTest, TwoProcessesSavingTogetherLeaveOneWholeSet)
{
    constexpr int kKeys = 200;
    constexpr int kRounds = 50;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t writers[2] = {};
    for (int w = 0; w < 2; ++w)
    {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0)
        {
            close(gate[1]);
            char none = 0;
            (void)!read(gate[0], &none, 1); // returns once the test closes the gate's other end
            SettingsStore store(m_Path.c_str());
            for (int round = 0; round < kRounds; ++round)
            {
                for (int k = 0; k < kKeys; ++k)
                {
                    const std::string value = std::string(1, char('A' + w)) + std::to_string(round);
                    store.SetString(("key" + std::to_string(k)).c_str(), value.c_str());
                }
                if (!store.Save())
                {
                    _exit(1);
                }
            }
            _exit(0);
        }
    }
    close(gate[0]);
    close(gate[1]);
    EXPECT_EQ(WaitForChild(writers[0]), 0);
    EXPECT_EQ(WaitForChild(writers[1]), 0);

    const std::string text = ReadFile(m_Path);
    std::map<EngineString, EngineString> values;
    ASSERT_TRUE(SettingsStore::Parse(text.data(), text.size(), values));
    ASSERT_EQ(values.size(), size_t(kKeys));
    const EngineString last = values.begin()->second;
    EXPECT_TRUE(last == "A49" || last == "B49") << last.c_str();
    for (const auto& [key, value] : values)
    {
        EXPECT_EQ(value, last) << key.c_str();
    }
    EXPECT_TRUE(StrayFiles().empty());
}
