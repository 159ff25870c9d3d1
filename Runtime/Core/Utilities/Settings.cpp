#include "Runtime/Core/Utilities/Settings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
const char kHeader[] = "VorlaSettings 1\n";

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
    fclose(file);
    if (readError || !Parse(data.data(), data.size(), m_Values))
    {
        m_Values.clear();
        m_KeepCorruptFile = !readError;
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
    if (m_KeepCorruptFile)
    {
        EngineString aside = m_Path + ".corrupt";
        rename(m_Path.c_str(), aside.c_str());
        m_KeepCorruptFile = false;
    }
    EngineString text = Serialize(m_Values);
    EngineString temporary = m_Path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        ErrorString(FormatString("Could not write settings file '%s'", temporary.c_str()).c_str());
        return false;
    }
    bool written = WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        ErrorString(FormatString("Could not save settings file '%s'", m_Path.c_str()).c_str());
        return false;
    }
    m_Dirty = false;
    return true;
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
