// Arbitrary bytes as a preferences file: the checked parse, a load from disk and every stored key
// read through each strict getter. A file either parses (and loads as exactly that, silently) or
// gives an empty store and one report; neither path allocates more than a small multiple of the
// file's size, and nothing here changes the file.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/PlayerPrefs.h"

#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace
{
// Bytes asked for while counting; the hooks see every allocation of the process.
bool g_Counting = false;
size_t g_Allocated = 0;

void CountAllocation(const volatile void*, size_t size)
{
    if (g_Counting)
    {
        g_Allocated += size;
    }
}

void IgnoreFree(const volatile void*) {}

// A map node with two strings for a record of six bytes, and the read buffer's growth, stay under it.
size_t AllowedBytes(size_t fileSize)
{
    return 48 * fileSize + 64 * 1024;
}

template <class Action>
size_t BytesAllocatedBy(const Action& action)
{
    g_Allocated = 0;
    g_Counting = true;
    action();
    g_Counting = false;
    return g_Allocated;
}

int g_Reports = 0;

void CountReport(const char*, LabelledString<kMemString>&, LabelledString<kMemString>&, int32_t,
                 LabelledString<kMemString>&, int32_t&, int32_t)
{
    ++g_Reports;
}

// One folder per process for the file under test, removed at exit.
const std::string& FilePath()
{
    static const std::string path = []
    {
        std::string folder = std::filesystem::temp_directory_path().string() + "/vorla-settings-fuzz-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
        {
            std::abort();
        }
        static const std::string s_Folder = folder;
        std::atexit([] { std::filesystem::remove_all(s_Folder); });
        __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree);
        SetPreFormatHook(&CountReport);
        return folder + "/" + PlayerPrefs::kStoreFileName;
    }();
    return path;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FilePath();
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memcpy(buffer.get(), data, size);

    std::map<EngineString, EngineString> parsed;
    bool parses = false;
    if (BytesAllocatedBy([&] { parses = SettingsStore::Parse(buffer.get(), size, parsed); }) > AllowedBytes(size))
    {
        std::abort();
    }
    if (!parses && !parsed.empty())
    {
        std::abort();
    }

    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out)
        {
            std::abort();
        }
    }
    SettingsStore store(path.c_str());
    g_Reports = 0;
    bool loads = false;
    if (BytesAllocatedBy([&] { loads = store.Load(); }) > AllowedBytes(size))
    {
        std::abort();
    }
    if (loads != parses || g_Reports != (parses ? 0 : 1) ||
        (parses ? store.GetValues() != parsed : !store.GetValues().empty()))
    {
        std::abort();
    }

    // The preference getters over the loaded file: a key reads back only as its own kind.
    SetUserDefaultsPath(path.c_str());
    for (const auto& [key, stored] : GetUserDefaults().GetValues())
    {
        const std::string_view name(key.data(), key.size());
        const bool reachable = PlayerPrefs::StoredKey(name) == key;
        const PlayerPrefs::StoredKind kind = PlayerPrefs::KindOf(stored);
        const int32_t integer = PlayerPrefs::GetInt(name, 12345);
        const float single = PlayerPrefs::GetFloat(name, 0.5f);
        const EngineString text = PlayerPrefs::GetString(name, "default");
        // A key with "@" or a zero byte names another entry for the getters.
        if (reachable && !PlayerPrefs::HasKey(name))
        {
            std::abort();
        }
        if (reachable && ((kind != PlayerPrefs::StoredKind::Integer && integer != 12345) ||
                          (kind != PlayerPrefs::StoredKind::Float && single != 0.5f) ||
                          (kind != PlayerPrefs::StoredKind::String && text != "default")))
        {
            std::abort();
        }
    }
    SetUserDefaultsPath("");

    if (ReadAll(path) != std::string(reinterpret_cast<const char*>(data), size))
    {
        std::abort();
    }
    return 0;
}
