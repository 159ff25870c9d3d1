/*
 * Registers the BuildSettings class and implements its look-ups: scene file names, scene names,
 * and the layout hashes of classes and scripts. A read fills the public lists and sorts the hash
 * tables, then AfterLoad derives the file names and the packed version that the getters return.
 * Code that changes the scene list, the version or the hash tables by hand must keep these derived
 * values and the sort order in step.
 */
#include "Runtime/Managers/BuildSettings.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>

namespace
{
// The initializer runs for its side effect of registering the class; the bool exists just to give
// it something to initialize.
const bool g_BuildSettingsProvided = []
{
    RegisterClassImplementation(
        BuildSettings::kClassID,
        ClassImplementation{&ProduceObject<BuildSettings>, int32_t(sizeof(BuildSettings)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

BuildSettings::BuildSettings(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , version("1.6.0")
{
    // Gives the default version a packed form, so GetPackedVersion is usable before anything is
    // loaded.
    m_PackedVersion = VersionStringToNumber(version.c_str());
}

void BuildSettings::AfterLoad(int32_t mode)
{
    GlobalGameManager::AfterLoad(mode);
    if (levels.empty())
    {
        levels.emplace_back();
    }
    // Rebuilt from scratch, so a repeated load does not append a second set of names. Three scenes
    // give "mainData", "level0" and "level1".
    m_LevelFileNames.clear();
    for (size_t i = 0; i < levels.size(); ++i)
    {
        m_LevelFileNames.push_back(i == 0 ? EngineString("mainData") : FormatString("level%d", int(i - 1)));
    }
    m_PackedVersion = VersionStringToNumber(version.c_str());
}

EngineString BuildSettings::GetLevelPathName(int32_t index) const
{
    // The count comes from the derived file names, so before AfterLoad has run each index is out
    // of range.
    if (index < 0 || index >= GetLevelCount())
    {
        return EngineString();
    }
    return m_LevelFileNames[index];
}

// Drops the folder first and then the extension, so "Scenes/Intro.scene" becomes "Intro.scene" and
// then "Intro".
EngineString BuildSettings::GetLevelName(int32_t index) const
{
    if (index < 0 || index >= int32_t(levels.size()))
    {
        return EngineString();
    }
    const EngineString last = GetLastPathNameComponent(std::string_view(levels[index].data(), levels[index].size()));
    return DeletePathNameExtension(std::string_view(last.data(), last.size()));
}

int32_t BuildSettings::GetLevelIndex(std::string_view name) const
{
    // A string_view need not end in a null character, so it is copied to get a C string for
    // StrICmp.
    const EngineString wanted(name.data(), name.size());
    for (int32_t i = 0; i < int32_t(levels.size()); ++i)
    {
        if (StrICmp(GetLevelName(i).c_str(), wanted.c_str()) == 0)
        {
            return i;
        }
    }
    return -1;
}

Hash128 BuildSettings::GetClassHash(int32_t classID) const
{
    auto found = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                                  [](const ClassHashEntry& entry, int32_t key) { return entry.first < key; });
    // lower_bound stops at the first key not below classID, which may be a larger one: with keys
    // 21 and 28, a search for 23 stops at 28. The equality check turns that into the zero hash.
    return found != runtimeClassHashes.end() && found->first == classID ? found->second.hash : Hash128{};
}

Hash128 BuildSettings::GetScriptHash(const Hash128& script) const
{
    auto found =
        std::lower_bound(scriptHashes.begin(), scriptHashes.end(), script,
                         [](const ScriptHashEntry& entry, const Hash128& key) { return entry.first.hash < key; });
    return found != scriptHashes.end() && found->first.hash == script ? found->second.hash : Hash128{};
}

// The sort is stable, so among duplicate keys the entry read first stays first and is the one a
// look-up finds.
void BuildSettings::SortHashTables()
{
    std::stable_sort(runtimeClassHashes.begin(), runtimeClassHashes.end(),
                     [](const ClassHashEntry& a, const ClassHashEntry& b) { return a.first < b.first; });
    std::stable_sort(scriptHashes.begin(), scriptHashes.end(),
                     [](const ScriptHashEntry& a, const ScriptHashEntry& b) { return a.first.hash < b.first.hash; });
}

BuildSettings* GetBuildSettings()
{
    // The cast yields null when the slot is empty or holds a manager of another type, so callers
    // must check the result.
    return dynamic_cast<BuildSettings*>(GetManagerBySlot(kBuildSettingsSlot));
}

BuildSettings* GetBuildSettingsPtr()
{
    return GetBuildSettings();
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(BuildSettings, "BuildSettings")
