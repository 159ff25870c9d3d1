#include "Runtime/Core/Utilities/Settings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
const char kHeader[] = "VorlaSettings 1\n";
// A temporary file is "<path>.tmp." and six characters that mkstemp picks.
const char kTemporaryInfix[] = ".tmp.";
// How many damaged files are kept aside at most; past that a save is refused rather than lose one.
constexpr int kMaxCorruptCopies = 1000;

SettingsStore::BeforeRenameHook g_BeforeRenameHook = nullptr;

// An exclusive advisory lock on "<path>.lock" for the scope's lifetime. The lock file stays: removing
// it would let a second saver lock a new file while a first still holds the old one.
class SaveLock
{
public:
    explicit SaveLock(const EngineString& path)
        : m_LockPath(path + ".lock")
    {
        m_Fd = open(m_LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        while (m_Fd >= 0 && flock(m_Fd, LOCK_EX) != 0)
        {
            if (errno != EINTR)
            {
                close(m_Fd);
                m_Fd = -1;
            }
        }
    }

    ~SaveLock()
    {
        if (m_Fd >= 0)
        {
            close(m_Fd); // drops the lock
        }
    }

    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool IsHeld() const { return m_Fd >= 0; }

    const EngineString& GetPath() const { return m_LockPath; }

private:
    EngineString m_LockPath;
    int m_Fd = -1;
};

// Temporary files left by savers that died before their rename. Only called under the lock, so no
// live saver is writing one.
// The folder holding `path`, with its trailing slash ("." for a bare name).
EngineString FolderOf(const EngineString& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == EngineString::npos ? EngineString(".") : path.substr(0, slash + 1);
}

// The rename is only durable once the folder's entry is on disk as well.
bool SyncFolderOf(const EngineString& path)
{
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

void RemoveStaleTemporaries(const EngineString& path)
{
    const size_t slash = path.find_last_of('/');
    const EngineString folder = FolderOf(path);
    const EngineString prefix = (slash == EngineString::npos ? path : path.substr(slash + 1)) + kTemporaryInfix;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
    {
        return;
    }
    while (const dirent* entry = readdir(dir))
    {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
        {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}

// A decimal length followed by `terminator`; refuses anything longer than `limit`.
bool ReadLength(const char*& p, const char* end, char terminator, size_t limit, size_t& length)
{
    length = 0;
    const char* start = p;
    while (p < end && *p >= '0' && *p <= '9')
    {
        if (p - start >= 12)
        {
            return false;
        }
        length = length * 10 + static_cast<size_t>(*p - '0');
        ++p;
    }
    if (p == start || p >= end || *p != terminator || length > limit)
    {
        return false;
    }
    ++p;
    return true;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        ssize_t n = write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

SettingsStore::SettingsStore(const char* path)
    : m_Path(path != nullptr ? path : "")
{
}

EngineString SettingsStore::Serialize(const std::map<EngineString, EngineString>& values)
{
    EngineString text(kHeader);
    for (const auto& [key, value] : values)
    {
        char lengths[48];
        snprintf(lengths, sizeof(lengths), "%zu %zu\n", key.size(), value.size());
        text += lengths;
        text += key;
        text += value;
        text += '\n';
    }
    return text;
}

bool SettingsStore::Parse(const char* data, size_t size, std::map<EngineString, EngineString>& values)
{
    size_t headerLength = sizeof(kHeader) - 1;
    if (size < headerLength || std::memcmp(data, kHeader, headerLength) != 0)
    {
        return false;
    }
    std::map<EngineString, EngineString> parsed;
    const char* p = data + headerLength;
    const char* end = data + size;
    while (p < end)
    {
        size_t keyLength = 0;
        size_t valueLength = 0;
        if (!ReadLength(p, end, ' ', size, keyLength) || !ReadLength(p, end, '\n', size, valueLength))
        {
            return false;
        }
        // Compare against what is left rather than adding, so huge lengths cannot wrap.
        size_t left = static_cast<size_t>(end - p);
        if (keyLength > left || valueLength > left - keyLength || left - keyLength - valueLength < 1)
        {
            return false;
        }
        EngineString key(p, keyLength);
        EngineString value(p + keyLength, valueLength);
        p += keyLength + valueLength;
        if (*p != '\n')
        {
            return false;
        }
        ++p;
        parsed[std::move(key)] = std::move(value);
    }
    values = std::move(parsed);
    return true;
}

bool SettingsStore::Load()
{
    m_Values.clear();
    m_KeepCorruptFile = false;
    m_Dirty = false;
    if (m_Path.empty())
    {
        return true;
    }
    FILE* file = fopen(m_Path.c_str(), "rb");
    if (file == nullptr)
    {
        return errno == ENOENT;
    }
    EngineString data;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        data.append(buffer, n);
    }
    bool readError = ferror(file) != 0;
    struct stat identity = {};
    readError = fstat(fileno(file), &identity) != 0 || readError;
    fclose(file);
    if (readError || !Parse(data.data(), data.size(), m_Values))
    {
        m_Values.clear();
        m_KeepCorruptFile = !readError;
        m_CorruptDevice = identity.st_dev;
        m_CorruptInode = identity.st_ino;
        WarningString(
            FormatString("Settings file '%s' is unreadable or corrupt; using default settings", m_Path.c_str())
                .c_str());
        return false;
    }
    return true;
}

bool SettingsStore::Save()
{
    if (m_Path.empty() || (!m_Dirty && !m_KeepCorruptFile))
    {
        return true;
    }
    const SaveLock lock(m_Path);
    if (!lock.IsHeld())
    {
        ErrorString(FormatString("Could not lock settings file '%s'", lock.GetPath().c_str()).c_str());
        return false;
    }
    if (!std::exchange(m_StaleTemporariesRemoved, true))
    {
        RemoveStaleTemporaries(m_Path);
    }
    if (m_KeepCorruptFile)
    {
        if (!KeepCorruptFileAside())
        {
            ErrorString(
                FormatString("Could not keep the corrupt settings file '%s' aside; not saving over it", m_Path.c_str())
                    .c_str());
            return false;
        }
        m_KeepCorruptFile = false;
    }
    const EngineString text = Serialize(m_Values);
    EngineString temporary = m_Path + kTemporaryInfix + "XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        ErrorString(FormatString("Could not write settings file '%s'", temporary.c_str()).c_str());
        return false;
    }
    bool written = WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && g_BeforeRenameHook != nullptr)
    {
        g_BeforeRenameHook(temporary.c_str());
    }
    if (!written || rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        ErrorString(FormatString("Could not save settings file '%s'", m_Path.c_str()).c_str());
        return false;
    }
    if (!SyncFolderOf(m_Path))
    {
        // The new file is in place but may not survive a crash: the next save tries again.
        ErrorString(FormatString("Could not sync the folder of settings file '%s'", m_Path.c_str()).c_str());
        return false;
    }
    m_Dirty = false;
    return true;
}

// Under the save lock. A file that is gone, or that another process has replaced since Load, is not
// ours to keep. A hard link takes the first free name without ever replacing a kept copy; the new
// file's rename then drops the damaged file's own name.
bool SettingsStore::KeepCorruptFileAside()
{
    struct stat current = {};
    if (stat(m_Path.c_str(), &current) != 0 || uint64_t(current.st_dev) != m_CorruptDevice ||
        uint64_t(current.st_ino) != m_CorruptInode)
    {
        return true;
    }
    for (int copy = 0; copy < kMaxCorruptCopies; ++copy)
    {
        EngineString aside = m_Path + ".corrupt";
        if (copy > 0)
        {
            aside += FormatString(".%d", copy).c_str();
        }
        if (link(m_Path.c_str(), aside.c_str()) == 0)
        {
            return true;
        }
        if (errno == EEXIST)
        {
            continue;
        }
        // A file system without hard links: the name is checked first, under the lock.
        struct stat taken = {};
        if (lstat(aside.c_str(), &taken) == 0)
        {
            continue;
        }
        return errno == ENOENT && rename(m_Path.c_str(), aside.c_str()) == 0;
    }
    return false;
}

void SettingsStore::SetBeforeRenameHook(BeforeRenameHook hook)
{
    g_BeforeRenameHook = hook;
}

bool SettingsStore::Has(const char* key) const
{
    return Find(key) != nullptr;
}

const EngineString* SettingsStore::Find(const char* key) const
{
    auto it = m_Values.find(EngineString(key));
    return it != m_Values.end() ? &it->second : nullptr;
}

void SettingsStore::SetString(const char* key, const char* value)
{
    auto [it, added] = m_Values.try_emplace(EngineString(key), value);
    if (!added && it->second != value)
    {
        it->second = value;
        added = true;
    }
    m_Dirty = m_Dirty || added;
}

bool SettingsStore::Remove(const char* key)
{
    const bool removed = m_Values.erase(EngineString(key)) != 0;
    m_Dirty = m_Dirty || removed;
    return removed;
}

void SettingsStore::Clear()
{
    m_Dirty = m_Dirty || !m_Values.empty();
    m_Values.clear();
}

SettingsStore& GetUserDefaults()
{
    static SettingsStore store;
    return store;
}

void SetUserDefaultsPath(const char* path)
{
    GetUserDefaults() = SettingsStore(path);
    GetUserDefaults().Load();
}

EngineString GetUserDefaultString(const char* key, const char* defaultValue)
{
    const EngineString* value = GetUserDefaults().Find(key);
    return value != nullptr ? *value : EngineString(defaultValue != nullptr ? defaultValue : "");
}

bool SetUserDefaultString(const char* key, const char* value)
{
    SettingsStore& store = GetUserDefaults();
    store.SetString(key, value != nullptr ? value : "");
    store.Save();
    return true;
}

EngineString GetStringSetting(const char* key)
{
    return GetUserDefaultString(key, "");
}

void SetStringSetting(const char* key, const char* value)
{
    SetUserDefaultString(key, value);
}

bool GetBoolSetting(const char* key, bool defaultValue)
{
    const EngineString* value = GetUserDefaults().Find(key);
    if (value == nullptr)
    {
        return defaultValue;
    }
    if (*value == "yes")
    {
        return true;
    }
    if (*value == "no")
    {
        return false;
    }
    return defaultValue;
}

void SetBoolSetting(const char* key, bool value)
{
    SetUserDefaultString(key, value ? "yes" : "no");
}
