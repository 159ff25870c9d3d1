/*
 * Keeps a table from archive keys to real paths and, when an entry is initialised, replaces the
 * entry's path and passes it to another handler. KeyOf normalises the path both when a redirect is
 * stored and when it is looked up, so spellings with and without the prefix meet. One mutex guards
 * the creation and destruction of the instance; a second, shared one guards the table together
 * with the mounted flag.
 */
#include "Runtime/Core/Files/AssetBundleFileSystem.h"

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FilesMemory.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <mutex>
#include <new>
#include <utility>

namespace
{
constexpr std::string_view kPrefix = "archive:/";

// The hash table wants the pre-C++11 allocator members; this one adds them to the engine's
// allocator so the table's storage is counted under the "File" label.
template <class T>
struct FileLabelHashAllocator : stl_allocator<T, kMemFile>
{
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = size_t;
    using difference_type = ptrdiff_t;

    // The table allocates through a rebound type; without this member it could end up with an
    // allocator that lacks the additions made here.
    template <class U>
    struct rebind
    {
        using other = FileLabelHashAllocator<U>;
    };

    FileLabelHashAllocator() = default;

    // There is no state to copy, which is also why the comparison below finds any two of these
    // allocators equal.
    template <class U>
    FileLabelHashAllocator(const FileLabelHashAllocator<U>&)
    {
    }

    // The largest element count whose size in bytes still fits size_type.
    size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }

    template <class U, class... Args>
    void construct(U* where, Args&&... args)
    {
        new (where) U(std::forward<Args>(args)...);
    }

    template <class U>
    void destroy(U* where)
    {
        where->~U();
    }

    template <class U>
    bool operator==(const FileLabelHashAllocator<U>&) const
    {
        return true;
    }

    template <class U>
    bool operator!=(const FileLabelHashAllocator<U>&) const
    {
        return false;
    }
};

struct KeyHash
{
    size_t operator()(const FileString& key) const { return AssetBundleFileSystem::HashKey(key); }
};

AssetBundleFileSystem* g_Instance = nullptr;
std::mutex g_InstanceMutex;
} // namespace

// Defined here, so the header needs only a forward declaration and its users do not pull in the
// hash table.
struct AssetBundleFileSystem::Table
{
    using Map = google::dense_hash_map<FileString, FileString, KeyHash, std::equal_to<FileString>,
                                       FileLabelHashAllocator<std::pair<const FileString, FileString>>>;
    Map redirects;

    Table()
    {
        // Neither key can be stored: the table uses them to mark empty and deleted buckets.
        redirects.set_empty_key(FileString());
        redirects.set_deleted_key(FileString("<>"));
    }
};

AssetBundleFileSystem& AssetBundleFileSystem::Get()
{
    // Covers the test and the creation, so two first callers cannot make two instances. The
    // returned reference outlives the lock and must not be used after Destroy.
    std::lock_guard lock(g_InstanceMutex);
    if (g_Instance == nullptr)
    {
        g_Instance = FilesMemory::New<AssetBundleFileSystem>(kMemFile);
    }
    return *g_Instance;
}

void AssetBundleFileSystem::Destroy()
{
    std::lock_guard lock(g_InstanceMutex);
    // The destructor runs with the instance mutex held, so nothing it calls may come back to Get:
    // the mutex is not recursive.
    FilesMemory::Delete(kMemFile, g_Instance);
    g_Instance = nullptr;
}

AssetBundleFileSystem::AssetBundleFileSystem()
    : m_Table(std::make_unique<Table>())
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // At shutdown the registry may be gone before this object, and then there is nothing to
    // unmount from.
    if (m_Mounted && FileSystem::IsCreated())
    {
        FileSystem::Get().Unmount(this);
    }
}

std::string_view AssetBundleFileSystem::KeyOf(std::string_view path)
{
    if (path.substr(0, kPrefix.size()) == kPrefix)
    {
        path.remove_prefix(kPrefix.size());
    }
    while (!path.empty() && path.front() == '/')
    {
        path.remove_prefix(1);
    }
    return path;
}

uint64_t AssetBundleFileSystem::HashKey(std::string_view key)
{
    // For "a" the result is (5381 * 33) ^ 97 = 177573 ^ 97 = 177604. Longer keys overflow, which
    // simply wraps for an unsigned type.
    uint64_t hash = 5381;
    for (char c : key)
    {
        if (c == '\0')
        {
            break;
        }
        // The byte is sign-extended to 64 bits, so 0xFF flips every bit of the product. The cast
        // to signed char gives the same hash whether plain char is signed or not.
        hash = (hash * 33) ^ static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
    }
    return hash;
}

void AssetBundleFileSystem::AddRedirect(const char* path, const char* targetPath)
{
    FileString key(KeyOf(path));
    if (key.empty() || key == "<>")
    {
        return; // reserved by the table
    }
    std::unique_lock lock(m_TableLock);
    if (!m_Mounted)
    {
        // Mounted with the table lock held: a thread that reaches InitEntry right after the mount
        // waits for this lock and then finds the redirect.
        FileSystem::Get().Mount(this);
        m_Mounted = true;
    }
    // A second redirect for the same key replaces the earlier target.
    m_Table->redirects[key] = FileString(targetPath);
}

void AssetBundleFileSystem::RemoveRedirect(const char* path)
{
    FileString key(KeyOf(path));
    std::unique_lock lock(m_TableLock);
    if (!key.empty() && key != "<>")
    {
        m_Table->redirects.erase(key);
    }
    UnmountIfEmpty();
}

// The caller must hold m_TableLock exclusively. It is not taken here, because a shared mutex
// cannot be locked twice by one thread.
void AssetBundleFileSystem::UnmountIfEmpty()
{
    if (m_Mounted && m_Table->redirects.empty())
    {
        FileSystem::Get().Unmount(this);
        m_Mounted = false;
    }
}

bool AssetBundleFileSystem::IsMounted() const
{
    std::shared_lock lock(m_TableLock);
    return m_Mounted;
}

size_t AssetBundleFileSystem::RedirectCount() const
{
    std::shared_lock lock(m_TableLock);
    return m_Table->redirects.size();
}

bool AssetBundleFileSystem::CanHandlePath(const char* path) const
{
    return FilesPathDetail::StartsWith(path, kPrefix);
}

FileString AssetBundleFileSystem::ToAbsolutePath(const char* path) const
{
    if (IsAbsoluteFilePath(path))
    {
        return FileString(path);
    }
    return FileString(JoinPaths(kPrefix, path));
}

bool AssetBundleFileSystem::IsAbsoluteFilePath(const char* path) const
{
    return CanHandlePath(path);
}

void AssetBundleFileSystem::InitEntry(FileSystemEntry& entry)
{
    // The target is copied out so that the lock is released before the registry and the other
    // handlers run.
    FileString target;
    bool found = false;
    {
        FileString key(KeyOf(entry.m_Path));
        std::shared_lock lock(m_TableLock);
        auto where = m_Table->redirects.find(key);
        if (where != m_Table->redirects.end())
        {
            target = where->second;
            found = true;
        }
    }
    FileSystem& registry = FileSystem::Get();
    if (!found)
    {
        // The entry keeps its archive path here; only a found redirect rewrites it.
        registry.GetDefaultHandler().InitEntry(entry);
        return;
    }
    // Must come before FindHandler, which chooses by the path now in the entry. On failure both
    // handlers are cleared, so that the entry is not left bound to one.
    if (!FilesPathDetail::CopyPath(entry.m_Path, target))
    {
        entry.m_Handler = nullptr;
        entry.m_AccessorHandler = nullptr;
        entry.m_LastError = kFileErrorPathTooLong;
        return;
    }
    FileSystemHandler* handler = registry.FindHandler(entry.m_Path);
    if (handler == this)
    {
        // A redirect onto another "archive:/" path is not followed: it could loop.
        registry.GetDefaultHandler().InitEntry(entry);
        return;
    }
    handler->InitEntry(entry);
}

bool AssetBundleFileSystem::DeleteRecursive(FileSystemEntry& entry)
{
    return Delete(entry, true);
}
