// Saving the player preferences: 200 keys of mixed kinds (the campaign's scores and perfect flags,
// the options' volumes and the chosen hand, as the pause and level-win saves hold them), one value
// changed, then Sync, which takes the save lock, writes a temporary file of its own, syncs it and
// renames it into place. Its peers, in the same folder and run, interleaved with it: the same
// serialized bytes written with one write and a rename and no sync, and one sync of a new file of
// those bytes alone. The aim is Sync within three times the plain write plus one sync.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/PlayerPrefs.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kKeys = 200;

struct Folder
{
    Folder()
    {
        path = std::filesystem::temp_directory_path().string() + "/vorla-prefs-bench-XXXXXX";
        if (mkdtemp(path.data()) == nullptr)
        {
            std::abort();
        }
    }

    ~Folder() { std::filesystem::remove_all(path); }

    std::string path;
};

Folder& BenchFolder()
{
    static Folder folder;
    return folder;
}

// The mixed set: per level a score and a perfect flag, then options and texts.
void FillPreferences()
{
    PlayerPrefs::DeleteAll();
    int written = 0;
    for (int level = 0; written + 2 <= kKeys - 8; ++level, written += 2)
    {
        PlayerPrefs::SetInt("Level" + std::to_string(level) + "_Score", 1000 + level * 37);
        PlayerPrefs::SetInt("Level" + std::to_string(level) + "_Perfect", level % 3 == 0);
    }
    for (const char* volume : {"MusicVolume", "EffectsVolume", "VoiceVolume", "Sensitivity"})
    {
        PlayerPrefs::SetFloat(volume, 0.75f);
    }
    PlayerPrefs::SetString("Hand", "right");
    PlayerPrefs::SetString("LastStage", "stage-03");
    PlayerPrefs::SetString("PlayerName", "Player");
    PlayerPrefs::SetInt("VorlaGraphicsQuality", 2);
}

void WriteAll(int fd, const EngineString& bytes)
{
    if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
    {
        std::abort();
    }
}

void BM_PlayerPrefsSync(benchmark::State& state)
{
    PlayerPrefs::OpenStore(BenchFolder().path.c_str());
    FillPreferences();
    PlayerPrefs::Sync();
    int round = 0;
    for (auto _ : state)
    {
        PlayerPrefs::SetInt("Level7_Score", ++round);
        if (!PlayerPrefs::Sync())
        {
            state.SkipWithError("Sync failed");
            break;
        }
    }
    PlayerPrefs::OpenStore("");
}

void BM_PlainWriteAndRename(benchmark::State& state)
{
    PlayerPrefs::OpenStore("");
    FillPreferences();
    const EngineString bytes = SettingsStore::Serialize(GetUserDefaults().GetValues());
    const std::string path = BenchFolder().path + "/plain.settings";
    const std::string temporary = path + ".tmp";
    for (auto _ : state)
    {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        WriteAll(fd, bytes);
        close(fd);
        if (rename(temporary.c_str(), path.c_str()) != 0)
        {
            std::abort();
        }
    }
}

// The sync of a file just made and written, as Sync's temporary file is; making, writing and
// removing it are not timed.
void BM_OneSync(benchmark::State& state)
{
    PlayerPrefs::OpenStore("");
    FillPreferences();
    const EngineString bytes = SettingsStore::Serialize(GetUserDefaults().GetValues());
    const std::string path = BenchFolder().path + "/synced.settings";
    for (auto _ : state)
    {
        state.PauseTiming();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        WriteAll(fd, bytes);
        state.ResumeTiming();
        fsync(fd);
        state.PauseTiming();
        close(fd);
        unlink(path.c_str());
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_PlayerPrefsSync)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_PlainWriteAndRename)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OneSync)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    // The three are interleaved, repetition by repetition, so the disk's state changes alike for each.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.push_back(interleave);
    int count = int(arguments.size());
    char** vector = arguments.data();
    benchmark::Initialize(&count, vector);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
