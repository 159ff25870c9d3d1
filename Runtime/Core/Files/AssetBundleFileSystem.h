#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Files/FileSystemHandler.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string_view>

// Rewrites "archive:/" paths to the real files that bundles hold (in the memory file system or on
// disk) and hands each entry to the handler that serves the real path; it performs no file
// operation itself. Mounted while it holds at least one redirect. The table is changed on the main
// thread and read by every thread that builds an entry, so it sits behind a shared mutex.
class AssetBundleFileSystem final : public FileSystemHandler
{
public:
    static AssetBundleFileSystem& Get();
    // Destroys the instance (unmounting it); the next Get makes a new one.
    static void Destroy();

    // Engine code uses Get and Destroy.
    AssetBundleFileSystem();
    ~AssetBundleFileSystem() override;

    // Mounts the instance when needed, then stores the target under the key of the path.
    void AddRedirect(const char* path, const char* targetPath);
    // Removes the key; the last removal unmounts the instance.
    void RemoveRedirect(const char* path);

    // Bundles hold no state here: nothing changes.
    void RemoveArchive(const void*) {}

    // The path without a leading "archive:/", then without leading "/". Keys are case-sensitive.
    static std::string_view KeyOf(std::string_view path);
    static uint64_t HashKey(std::string_view key);

    bool CanHandlePath(const char* path) const override;
    FileString ToAbsolutePath(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    // Binds the entry to the redirect target's handler, or to the local file system (where every
    // operation fails like one on a missing file) when there is no redirect. A target too long for
    // the path buffer leaves the entry empty.
    void InitEntry(FileSystemEntry& entry) override;

    const char* GetName() const override { return "ArchiveRedirect"; }

    bool DeleteRecursive(FileSystemEntry& entry) override;

    bool IsMounted() const;
    size_t RedirectCount() const;

private:
    void UnmountIfEmpty();

    struct Table;
    std::unique_ptr<Table> m_Table;
    mutable std::shared_mutex m_TableLock;
    bool m_Mounted = false;
};
