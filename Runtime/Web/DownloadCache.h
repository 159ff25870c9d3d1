#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct Hash128;

// One indexed cache folder.
struct CacheIndexRecord
{
    EngineString path;
    uint64_t size = 0;
    uint64_t timestamp = 0;
};

// The download cache: entry folders below the caching root's "Shared" folder, indexed by a
// background scan at first use, expired by age and evicted oldest first when space is needed.
class Cache
{
public:
    static constexpr uint64_t kExpirationDelay = 12960000; // 150 days, in seconds
    static constexpr uint64_t kUnlimitedBytes = uint64_t(INT64_MAX);

    Cache();
    // Ends the index scan and joins its thread.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Sets the folder name, reads the cache info file and starts the "ReadCacheIndex" scan.
    void OpenCache(const char* name, uint64_t maximumBytes);

    // The caching root joined with the folder name and `name` (which may be empty); with `create`
    // the folder is made with its parents, and the empty text comes back when that fails.
    EngineString GetPath(const char* name, bool create) const;

    void AddToIndex(const char* folder, uint64_t size);
    // Gives the folder's record a new timestamp; nothing when it is not indexed.
    void Touch(const char* folder, uint64_t time);
    // Evicts the oldest folders not in use until `bytes` fit; true when they fit afterwards.
    bool EnsureSpace(uint64_t bytes);

    uint64_t GetUsedBytes() const;
    uint64_t GetMaximumBytes() const;
    void SetMaximumBytes(uint64_t bytes);
    uint64_t GetFreeBytes() const;

    uint64_t GetExpirationTime() const { return m_ExpirationTime; }

    std::vector<CacheIndexRecord> GetIndex() const;

    bool IsIndexReady() const { return m_IndexReady.load(std::memory_order_acquire); }

    // Blocks until the index scan has ended.
    void WaitForIndex();

private:
    static void* IndexThreadMain(void* cache);
    void ScanIndex();
    void WriteCacheInfo();

    EngineString m_FolderName;
    Thread m_IndexThread;
    mutable Mutex m_Mutex;
    std::vector<CacheIndexRecord> m_Index; // oldest first
    uint64_t m_UsedBytes = 0;
    uint64_t m_MaximumBytes = kUnlimitedBytes;
    uint64_t m_ExpirationTime = 2147483647;
    std::atomic<bool> m_IndexReady{false};
    std::atomic<bool> m_Joined{true};
};

// The process-wide manager of the cache, made once at first use.
class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    Cache& GetCurrentCache() { return *m_Cache; }

    bool IsInitialized() const { return m_Initialized; }

private:
    std::unique_ptr<Cache> m_Cache;
    bool m_Initialized = false;
};

// Made under a lock: the first uses may come from two decompression threads at once.
CachingManager& GetCachingManager();
Cache& GetCurrentCache();
// Ends the manager (joining the index scan); the next use makes a new one. Engine clean-up and tests.
void DestroyCachingManager();

// The application's library folder joined with "VorlaCache"; empty without a library folder.
EngineString GetCachingRoot();
// SHA-1 (40 lowercase hex digits) of the URL's last component before any "?", followed by the
// hash's 32 digits when the hash is non-zero.
EngineString MakeCacheName(const char* url, const Hash128& hash);
// A new folder below the root's "Temp", named by a random UUID; empty on failure.
EngineString MakeTempCacheFolder();
// Refuses an existing destination; on success the folder is no longer excluded from backups.
bool MoveCacheFolder(const char* from, const char* to);
// Writes the folder's "__info"; the bytes written, 0 on any failure.
uint64_t WriteEntryInfo(const char* folder, const std::vector<EngineString>& names, uint64_t time);
// Reads the folder's "__info". With `names` the count line and exactly that many names must be
// present, and every name must stay inside the folder.
bool ReadEntryInfo(const char* folder, uint64_t& time, std::vector<EngineString>* names);
// Sum of the sizes of all files below the folder.
uint64_t GetFolderSize(const char* folder);
// True when another holder has the file locked, or for a folder one of the files directly in it.
bool IsFileOrDirectoryInUse(const char* path);
// The URL without its query, fragment and credentials, for console lines.
EngineString StripURLForDisplay(const char* url);
