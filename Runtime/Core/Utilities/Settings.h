#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <map>

// A small file-backed store of string values under string keys. Saves go to a temporary file of a
// unique name in the same folder that is renamed into place, so the previous file survives any
// failure; savers in several processes take turns through an advisory lock on "<path>.lock", and the
// last save wins whole. A corrupt file is reported, left untouched and read as empty; the next save
// first keeps it aside as "<path>.corrupt", or ".corrupt.1", ".corrupt.2"... when that is taken.
class SettingsStore
{
public:
    // An empty path keeps the values in memory only.
    explicit SettingsStore(const char* path = "");

    // Replaces the values with the file's. A missing file is an empty store; a corrupt one is
    // reported as a warning and also gives an empty store (answering false).
    bool Load();
    // Writes the file only when a value changed since the last load or save (or a corrupt file is
    // still to be kept aside); answers true when nothing needed writing.
    bool Save();

    const EngineString& GetPath() const { return m_Path; }

    bool Has(const char* key) const;
    // The stored value, or null.
    const EngineString* Find(const char* key) const;
    void SetString(const char* key, const char* value);
    bool Remove(const char* key);
    void Clear();

    const std::map<EngineString, EngineString>& GetValues() const { return m_Values; }

    // The file's text form and its checked parse (exposed for the tests and the tools).
    static EngineString Serialize(const std::map<EngineString, EngineString>& values);
    static bool Parse(const char* data, size_t size, std::map<EngineString, EngineString>& values);

    // Tests only: runs while the lock is held, after the temporary file is written and synced and
    // before it is renamed into place, with that file's path. Null removes it.
    using BeforeRenameHook = void (*)(const char* temporaryPath);
    static void SetBeforeRenameHook(BeforeRenameHook hook);

private:
    bool KeepCorruptFileAside();

    EngineString m_Path;
    std::map<EngineString, EngineString> m_Values;
    bool m_KeepCorruptFile = false;
    bool m_Dirty = false;
    // Temporary files that savers killed before their rename left are removed by the first save.
    bool m_StaleTemporariesRemoved = false;
    // The corrupt file as Load found it, so that a file another process has saved since is not the
    // one kept aside.
    uint64_t m_CorruptDevice = 0;
    uint64_t m_CorruptInode = 0;
};

// The process-wide user defaults. Until a file is chosen the values live in memory only.
SettingsStore& GetUserDefaults();
// Chooses the file behind the user defaults and loads it.
void SetUserDefaultsPath(const char* path);

// The string stored under the key, or the default when the key is missing.
EngineString GetUserDefaultString(const char* key, const char* defaultValue);
// Stores the string (and saves the file when one is chosen); answers true.
bool SetUserDefaultString(const char* key, const char* value);

// Settings on the user defaults; booleans are stored as "yes" and "no".
EngineString GetStringSetting(const char* key);
void SetStringSetting(const char* key, const char* value);
bool GetBoolSetting(const char* key, bool defaultValue);
void SetBoolSetting(const char* key, bool value);

// Holds "yes" once the hardware statistics report has been sent.
constexpr const char* kStatsDoneSettingKey = "StatsDone";
