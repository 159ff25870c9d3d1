#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/SharedString.h"

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string_view>
#include <utility>
#include <vector>

class AssetBundle;
class WebStream;
struct FileStreamEntry;

// One instance id being put in load order: scripts first, then by file and local id.
struct PreloadSortRecord
{
    InstanceID instanceID = 0;
    int32_t fileIndex = 0;
    int64_t localID = 0;
    int32_t scriptFlag = 0; // -1 for a MonoScript

    bool operator<(const PreloadSortRecord& other) const;
};

// The process-wide registry of loaded bundles: bundles by name, the bundle providing each scene,
// the mounting of bundle files in the archive file system and the load order of preload lists
// across dependencies. It owns no bundle. The main thread registers and unregisters; the loading
// thread reads the tables during scene loads, so both tables sit behind a reader-writer lock.
class AssetBundleManager
{
public:
    AssetBundleManager() = default;
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    void RegisterAssetBundle(AssetBundle& bundle);
    // The name entry goes only when it holds this bundle, so a newer bundle of the name stays found.
    void UnregisterAssetBundle(AssetBundle& bundle);
    AssetBundle* FindAssetBundleByName(const char* name) const;
    // Empty when no registered bundle provides the scene.
    EngineString GetStreamedScenePath(const EngineString& sceneName) const;
    // Completes a preload list with the runs that the dependency bundles give its objects and puts
    // it in load order; with scripts only, only MonoScript objects stay.
    void CollectPreloadSet(const std::vector<SharedString>& dependencies, dynamic_array<InstanceID>& ids,
                           bool scriptsOnly) const;

    size_t GetNamedBundleCount() const;

private:
    void ExpandPreloadSet(const std::vector<SharedString>& dependencies, InstanceID id,
                          std::vector<InstanceID>& visited) const;
    AssetBundle* FindByNameLocked(const char* name) const;

    std::vector<std::pair<SharedString, AssetBundle*>> m_NameTable; // sorted by strcmp of the name
    std::map<EngineString, AssetBundle*> m_SceneTable;
    mutable std::shared_mutex m_Lock;
};

// Made and destroyed by the start-up table; also installs the loading and level-loader seams.
AssetBundleManager& GetAssetBundleManager();
AssetBundleManager* GetAssetBundleManagerPtr();

// "archive:/" and the folder name of a bundle's first entry.
EngineString GetArchiveFolder(std::string_view firstEntryName);
// The entry name and "/" for "CustomAssetBundle" and "CAB" names, the last component without
// extension and "/" for "BuildPlayer" names, else empty.
EngineString GetArchiveFolderName(std::string_view firstEntryName);
// Only files with no extension, "assets" or "sharedAssets" are serialized files.
bool IsSerializedFileName(std::string_view path);
// The entries of the stream's file stream in directory order, read under the web-stream mutex (the
// loading thread asks too); true when the file stream keeps its data in memory (kinds 0 and 2).
// Empty and false without a stream or file stream.
bool GetWebStreamEntries(WebStream* stream, std::vector<FileStreamEntry>& entries);
