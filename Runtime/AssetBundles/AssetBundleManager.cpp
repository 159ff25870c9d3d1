/*
 * Keeps the registry of loaded bundles, by bundle name and by scene name, and works out which
 * objects must be preloaded across bundles. Registering and unregistering change both tables under
 * an exclusive m_Lock, while lookups and the preload expansion share it. The tables hold plain
 * pointers, so a bundle has to be unregistered before it is deleted. The level loader and the
 * loading code reach the manager through two hooks, set at initialization and cleared at cleanup.
 * The free path functions define the "archive:/" names under which a bundle's entries are mounted.
 */
#include "Runtime/AssetBundles/AssetBundleManager.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Web/FileStream.h"
#include "Runtime/Web/WebStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{
constexpr int32_t kMonoScriptClassID = 115;

std::unique_ptr<AssetBundleManager> g_AssetBundleManager;

// The order of m_NameTable. Each binary search and insertion must use this same byte-wise
// comparison, or entries would no longer be found.
bool NameLess(const std::pair<SharedString, AssetBundle*>& entry, const char* name)
{
    return std::strcmp(entry.first.c_str(), name) < 0;
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal:
// "CA" does not start with "CAB".
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Level loader hook. It uses the pointer getter, which does not create a manager when there is
// none; a null name is looked up as an empty one.
bool FindBundleScene(const char* name, EngineString& scenePath)
{
    AssetBundleManager* manager = GetAssetBundleManagerPtr();
    if (manager == nullptr)
    {
        return false;
    }
    scenePath = manager->GetStreamedScenePath(EngineString(name != nullptr ? name : ""));
    return !scenePath.empty();
}

// Loading hook that converts the names for CollectPreloadSet. Without a manager the preload list
// stays as it was.
void CollectScenePreloadSet(const std::vector<EngineString>& bundleNames, dynamic_array<InstanceID>& preload,
                            bool scriptsOnly)
{
    AssetBundleManager* manager = GetAssetBundleManagerPtr();
    if (manager == nullptr)
    {
        return;
    }
    std::vector<SharedString> names;
    names.reserve(bundleNames.size());
    for (const EngineString& name : bundleNames)
    {
        names.emplace_back(name.c_str());
    }
    manager->CollectPreloadSet(names, preload, scriptsOnly);
}

void InitAssetBundleManager()
{
    g_AssetBundleManager = std::make_unique<AssetBundleManager>();
    GetLevelLoaderHooks().findBundleScene = &FindBundleScene;
    GetLoadingHooks().collectPreloadSet = &CollectScenePreloadSet;
}

void CleanupAssetBundleManager()
{
    // A hook is cleared only if it still points at this code's function, so one that was set by
    // others in the meantime survives.
    if (GetLevelLoaderHooks().findBundleScene == &FindBundleScene)
    {
        GetLevelLoaderHooks().findBundleScene = nullptr;
    }
    if (GetLoadingHooks().collectPreloadSet == &CollectScenePreloadSet)
    {
        GetLoadingHooks().collectPreloadSet = nullptr;
    }
    g_AssetBundleManager.reset();
}

// The variable exists for its initializer, which registers the two callbacks during static
// initialization.
const bool g_AssetBundleManagerCallbacks = []
{
    RegisterInitAndCleanupCallbacks(&InitAssetBundleManager, &CleanupAssetBundleManager, 1);
    return true;
}();
} // namespace

// Scripts carry -1 and other objects 0, so a script in file 7 sorts before a texture in file 2;
// within a group, file index and then local id decide. The instance id is not compared.
bool PreloadSortRecord::operator<(const PreloadSortRecord& other) const
{
    if (scriptFlag != other.scriptFlag)
    {
        return scriptFlag < other.scriptFlag;
    }
    if (fileIndex != other.fileIndex)
    {
        return fileIndex < other.fileIndex;
    }
    return localID < other.localID;
}

AssetBundleManager& GetAssetBundleManager()
{
    if (g_AssetBundleManager == nullptr)
    {
        InitAssetBundleManager();
    }
    return *g_AssetBundleManager;
}

AssetBundleManager* GetAssetBundleManagerPtr()
{
    return g_AssetBundleManager.get();
}

// "CAB-1" gives "CAB-1/". "BuildPlayer-Main.sharedAssets" gives "BuildPlayer-Main/", the same
// folder as "BuildPlayer-Main", so a scene and its shared assets land together. Any other name
// gives no folder, and the entry sits directly under "archive:/".
EngineString GetArchiveFolderName(std::string_view name)
{
    if (StartsWith(name, "CustomAssetBundle") || StartsWith(name, "CAB"))
    {
        return EngineString(name) + "/";
    }
    if (StartsWith(name, "BuildPlayer"))
    {
        const EngineString last = GetLastPathNameComponent(name);
        return DeletePathNameExtension(std::string_view(last.data(), last.size())) + "/";
    }
    return EngineString();
}

EngineString GetArchiveFolder(std::string_view firstEntryName)
{
    return EngineString("archive:/") + GetArchiveFolderName(firstEntryName);
}

// A name without an extension counts as serialized, which covers main files such as "CAB-1" or
// "BuildPlayer-Main".
bool IsSerializedFileName(std::string_view path)
{
    const EngineString extension = GetPathNameExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

// The result tells whether the data is held in memory, not whether entries were found: other kinds
// fill the list and still give false. The entries are copied under the mutex, so callers can use
// them after it is released.
bool GetWebStreamEntries(WebStream* stream, std::vector<FileStreamEntry>& entries)
{
    entries.clear();
    if (stream == nullptr)
    {
        return false;
    }
    ScopedMutexLock lock(GetWebStreamMutex());
    FileStream* fileStream = stream->GetFileStream();
    if (fileStream == nullptr)
    {
        return false;
    }
    entries = fileStream->CopyEntries();
    const int kind = fileStream->GetKind();
    return kind == FileStream::kCompressedMemory || kind == FileStream::kUncompressedMemory;
}

// Duplicates are settled differently in the two tables: a later bundle takes over an existing
// name, while a scene stays with the bundle that registered it first. An unnamed bundle gets no
// name entry, but its redirects and scenes are still added.
void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    std::vector<EngineString> scenes;
    bundle.GetSceneNames(scenes);
    // Held while GetWebStreamEntries takes the web stream mutex, so m_Lock comes before that
    // mutex. Code that took them the other way round could deadlock.
    std::unique_lock lock(m_Lock);
    const char* name = bundle.m_AssetBundleName.c_str();
    if (name[0] != '\0')
    {
        auto at = std::lower_bound(m_NameTable.begin(), m_NameTable.end(), name, &NameLess);
        if (at != m_NameTable.end() && std::strcmp(at->first.c_str(), name) == 0)
        {
            at->second = &bundle;
        }
        else
        {
            m_NameTable.insert(at, {bundle.m_AssetBundleName, &bundle});
        }
    }

    // Only the memory kinds keep the entries' files where the archive file system can redirect to them.
    std::vector<FileStreamEntry> entries;
    if (GetWebStreamEntries(bundle.GetSourceStream(), entries) && !entries.empty())
    {
        const EngineString folder = GetArchiveFolder(entries.front().name);
        for (const FileStreamEntry& entry : entries)
        {
            AssetBundleFileSystem::Get().AddRedirect((folder + entry.name).c_str(), entry.path.c_str());
        }
    }

    for (const EngineString& scene : scenes)
    {
        if (!m_SceneTable.emplace(scene, &bundle).second)
        {
            WarningString(
                FormatString("Level '%s' is already registered with another AssetBundle", scene.c_str()).c_str());
        }
    }
}

// The name and scene names are the lookup keys, so they must not have changed since registration.
// Redirects are not touched here; the unload code removes them.
void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    std::vector<EngineString> scenes;
    bundle.GetSceneNames(scenes);
    std::unique_lock lock(m_Lock);
    const char* name = bundle.m_AssetBundleName.c_str();
    if (name[0] != '\0')
    {
        auto at = std::lower_bound(m_NameTable.begin(), m_NameTable.end(), name, &NameLess);
        // The pointer test keeps the entry of another bundle that has taken over the same name.
        if (at != m_NameTable.end() && std::strcmp(at->first.c_str(), name) == 0 && at->second == &bundle)
        {
            m_NameTable.erase(at);
        }
    }
    for (const EngineString& scene : scenes)
    {
        auto found = m_SceneTable.find(scene);
        if (found != m_SceneTable.end() && found->second == &bundle)
        {
            m_SceneTable.erase(found);
        }
    }
}

// The caller must hold m_Lock. ExpandPreloadSet calls this many times under a single shared lock.
AssetBundle* AssetBundleManager::FindByNameLocked(const char* name) const
{
    auto at = std::lower_bound(m_NameTable.begin(), m_NameTable.end(), name, &NameLess);
    return at != m_NameTable.end() && std::strcmp(at->first.c_str(), name) == 0 ? at->second : nullptr;
}

// The lock ends with the call, so the pointer is good only as long as the bundle is not unloaded.
AssetBundle* AssetBundleManager::FindAssetBundleByName(const char* name) const
{
    std::shared_lock lock(m_Lock);
    return FindByNameLocked(name != nullptr ? name : "");
}

size_t AssetBundleManager::GetNamedBundleCount() const
{
    std::shared_lock lock(m_Lock);
    return m_NameTable.size();
}

// For scene "Main" in a stream whose first entry is "BuildPlayer-Main",
// "archive:/BuildPlayer-Main/" is joined with "BuildPlayer-Main". If the stream is not held in
// memory, the folder is plain "archive:/". An unknown scene gives an empty string, which
// FindBundleScene reads as not found.
EngineString AssetBundleManager::GetStreamedScenePath(const EngineString& sceneName) const
{
    std::shared_lock lock(m_Lock);
    auto found = m_SceneTable.find(sceneName);
    if (found == m_SceneTable.end())
    {
        return EngineString();
    }
    EngineString firstName;
    std::vector<FileStreamEntry> entries;
    if (GetWebStreamEntries(found->second->GetSourceStream(), entries) && !entries.empty())
    {
        firstName = entries.front().name;
    }
    const EngineString folder = GetArchiveFolder(std::string_view(firstName.data(), firstName.size()));
    const EngineString scene = "BuildPlayer-" + sceneName;
    return JoinPaths(std::string_view(folder.data(), folder.size()), std::string_view(scene.data(), scene.size()));
}

// Adds `id` and all it needs to `visited`, which must come in sorted and stays so. Each pending id
// carries the list of bundle names to search for it: the caller's list at first, then the
// dependencies of the bundle whose run named it. The caller must hold m_Lock, which also keeps
// those bundles registered while their lists are pointed to.
void AssetBundleManager::ExpandPreloadSet(const std::vector<SharedString>& dependencies, InstanceID id,
                                          std::vector<InstanceID>& visited) const
{
    // Depth first, as a recursion would go, but on a stack of our own: a chain of runs may be as
    // long as the bundle's preload table.
    std::vector<std::pair<InstanceID, const std::vector<SharedString>*>> pending{{id, &dependencies}};
    while (!pending.empty())
    {
        // Copied and not bound by reference, since pop_back destroys the element.
        const auto [current, names] = pending.back();
        pending.pop_back();
        // Sorted, so the membership test stays logarithmic on long lists.
        auto at = std::lower_bound(visited.begin(), visited.end(), current);
        // Ends cycles: if 5 needs 8 and 8 needs 5, the second 5 is dropped here. An id is expanded
        // once, with the list it was first met with.
        if (at != visited.end() && *at == current)
        {
            continue;
        }
        visited.insert(at, current);
        for (const SharedString& name : *names)
        {
            AssetBundle* bundle = FindByNameLocked(name.c_str());
            if (bundle == nullptr)
            {
                continue;
            }
            dynamic_array<InstanceID> more(kMemTempAlloc);
            if (bundle->FindPreloadOfAsset(current, more))
            {
                // Pushed backwards so that the first id of the run is popped first: for a run of 8
                // and 9, 9 goes in before 8.
                for (size_t i = more.size(); i-- > 0;)
                {
                    pending.emplace_back(more[i], &bundle->m_Dependencies);
                }
                // The first bundle in the list that has the asset wins, even if its run is empty.
                break;
            }
        }
    }
}

// Replaces `ids` with the sorted load order. Without dependencies the list is only filtered and
// sorted, and repeated ids stay; with them it is expanded, and each id appears once.
void AssetBundleManager::CollectPreloadSet(const std::vector<SharedString>& dependencies,
                                           dynamic_array<InstanceID>& ids, bool scriptsOnly) const
{
    if (ids.empty())
    {
        return;
    }
    PersistentManager* persistent = GetPersistentManagerPtr();
    auto isScript = [&](InstanceID id)
    {
        return persistent != nullptr && persistent->GetSerializedClassID(id) == kMonoScriptClassID;
    };

    std::vector<InstanceID> chosen;
    if (dependencies.empty())
    {
        for (InstanceID id : ids)
        {
            if (!scriptsOnly || isScript(id))
            {
                chosen.push_back(id);
            }
        }
    }
    else
    {
        std::vector<InstanceID> visited;
        {
            // Covers the expansion alone; the persistent manager is asked about classes and files
            // after it is released.
            std::shared_lock lock(m_Lock);
            for (InstanceID id : ids)
            {
                ExpandPreloadSet(dependencies, id, visited);
            }
        }
        // Filtered after the expansion, so a script reached only through a non-script asset is
        // still found.
        for (InstanceID id : visited)
        {
            if (!scriptsOnly || isScript(id))
            {
                chosen.push_back(id);
            }
        }
    }

    std::vector<PreloadSortRecord> records;
    records.reserve(chosen.size());
    for (InstanceID id : chosen)
    {
        PreloadSortRecord record;
        record.instanceID = id;
        // An id without a stored location is put at file 0, local id 0, whatever the failed call
        // left in the record.
        if (persistent != nullptr && !persistent->InstanceIDToFileAndLocalID(id, record.fileIndex, record.localID))
        {
            record.fileIndex = 0;
            record.localID = 0;
        }
        record.scriptFlag = isScript(id) ? -1 : 0;
        records.push_back(record);
    }
    // Stable, so records that compare equal, such as several without a location, keep the order
    // they were chosen in.
    std::stable_sort(records.begin(), records.end());
    ids.clear();
    for (const PreloadSortRecord& record : records)
    {
        ids.push_back(record.instanceID);
    }
}
