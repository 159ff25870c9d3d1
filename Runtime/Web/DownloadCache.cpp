/*
 * Keeps downloaded entry folders on disk below one caching root and tracks them in a list in
 * memory, sorted by timestamp. The first GetCachingManager call builds the manager, whose Cache
 * scans "Shared" on a background thread while the constructor sweeps "Temp". New folders are
 * filled under "Temp", moved to a name from MakeCacheName and then reported through AddToIndex,
 * which may run beside the scan. m_Mutex guards the list and the used-byte count, and each
 * folder's info file carries its timestamp from one run to the next.
 */
#include "Runtime/Web/DownloadCache.h"

#include "Runtime/Core/Files/ApplicationFolders.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Web/FileStream.h"

#include <nettle/sha1.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>

namespace
{
constexpr const char* kCacheFolderName = "Shared";
constexpr const char* kCachingRootName = "VorlaCache";
constexpr const char* kTempFolderName = "Temp";

// Whole seconds since the epoch, the same unit as kExpirationDelay and the stamps in the info
// files.
uint64_t Now()
{
    return uint64_t(std::time(nullptr));
}

// The lines of a text; a final "\n" ends the last line rather than starting an empty one.
std::vector<EngineString> SplitLines(const FileString& text)
{
    std::vector<EngineString> lines;
    size_t at = 0;
    while (at < text.size())
    {
        // Empty lines inside the text are kept because the readers go by line position: "a\n\nb\n"
        // gives "a", "" and "b".
        size_t stop = text.find('\n', at);
        if (stop == FileString::npos)
        {
            lines.emplace_back(text.substr(at));
            break;
        }
        lines.emplace_back(text.substr(at, stop - at));
        at = stop + 1;
    }
    return lines;
}

bool ParseSigned(const EngineString& text, long long& value)
{
    // strtoll reads nothing from an empty text and leaves end at its start, which is also its end,
    // so the last test would pass it as 0.
    if (text.empty())
    {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an older value would
    // look like a failure here.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    // Trailing characters are refused: with "12x" the pointer stops at the x, one short of the
    // end.
    return errno == 0 && end == text.c_str() + text.size();
}

// Refuses absolute names, backslashes and ".." parts, so a name joined to its folder cannot climb
// out of it. Parts are compared whole: "a/../b" is refused, although it would stay inside, while
// "a..b" passes.
bool IsConfinedName(const EngineString& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != EngineString::npos)
    {
        return false;
    }
    for (const EngineString& part : SplitNonEmpty(name.data(), name.size(), '/'))
    {
        if (part == "..")
        {
            return false;
        }
    }
    return true;
}

// Held through the whole construction and destruction of the manager, so a second first use waits
// for the finished object.
Mutex g_ManagerMutex;
CachingManager* g_Manager = nullptr;

// Ends after the web streams (order 0), whose threads may still ask for the cache.
const RegisterInitCallbacksOnLoad g_CacheCleanup(nullptr, &DestroyCachingManager, -1);
} // namespace

EngineString GetCachingRoot()
{
    FileString library = GetUserLibraryPath();
    if (library.empty())
    {
        return EngineString();
    }
    return JoinPaths(library.c_str(), kCachingRootName);
}

EngineString StripURLForDisplay(const char* url)
{
    std::string_view text(url);
    // A missing mark gives npos, the largest value, so min picks whichever mark comes first, or
    // keeps the whole text.
    text = text.substr(0, std::min(text.find('?'), text.find('#')));
    size_t scheme = text.find("://");
    size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    size_t hostEnd = std::min(text.find('/', hostStart), text.size());
    // Searching the host part alone keeps an "@" that belongs to the path. For a host part
    // "me@host" the result is 2, and copying resumes at hostStart + 3, on the "h" of "host".
    size_t at = text.substr(hostStart, hostEnd - hostStart).rfind('@');
    EngineString result(text.substr(0, hostStart));
    if (at != std::string_view::npos)
    {
        result += text.substr(hostStart + at + 1);
    }
    else
    {
        result += text.substr(hostStart);
    }
    return result;
}

// The host and the folders of the URL do not enter the name, so two URLs with the same last
// component and the same hash share one cache folder. FileStream derives the name once when
// preparing and again when committing, so equal input must go on giving equal output.
EngineString MakeCacheName(const char* url, const Hash128& hash)
{
    EngineString text = GetLastPathNameComponent(url);
    size_t query = text.find('?');
    if (query != EngineString::npos)
    {
        text.erase(query);
    }
    if (hash.IsValid())
    {
        text += Hash128ToString(hash);
    }
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, SHA1_DIGEST_SIZE, digest);
    return BytesToHexString(digest, sizeof(digest));
}

EngineString MakeTempCacheFolder()
{
    EngineString root = GetCachingRoot();
    if (root.empty())
    {
        return EngineString();
    }
    GUID guid;
    GenerateGUID(guid);
    EngineString folder = JoinPaths(JoinPaths(root, kTempFolderName), UUIDToHexString(guid));
    if (!CreateDirectoryRecursive(folder.c_str()))
    {
        return EngineString();
    }
    return folder;
}

bool MoveCacheFolder(const char* from, const char* to)
{
    if (!MoveFileOrDirectory(from, to))
    {
        return false;
    }
    SetFileFlags(to, 1, 0);
    return true;
}

// For the names "a" and "b" at time 1700000000 the text is "-1\n1700000000\n2\na\nb\n", and 20 is
// returned. The three leading lines are always there, so a success can't be mistaken for the 0 of
// a failure.
uint64_t WriteEntryInfo(const char* folder, const std::vector<EngineString>& names, uint64_t time)
{
    EngineString text = FormatString("-1\n%llu\n%d\n", static_cast<unsigned long long>(time), int(names.size()));
    for (const EngineString& name : names)
    {
        text += name;
        text += '\n';
    }
    EngineString path = JoinPaths(folder, kEntryInfoFileName);
    if (!WriteBytesToFile(text.data(), text.size(), path.c_str()))
    {
        return 0;
    }
    SetFileFlags(path.c_str(), 10, 10);
    return text.size();
}

// The outputs are assigned after the last check, so a failed read leaves both the time and the
// names as the caller had them.
bool ReadEntryInfo(const char* folder, uint64_t& time, std::vector<EngineString>* names)
{
    FileString text;
    EngineString path = JoinPaths(folder, kEntryInfoFileName);
    if (!ReadStringFromFile(text, path.c_str()))
    {
        return false;
    }
    std::vector<EngineString> lines = SplitLines(text);
    long long marker = 0;
    long long stamp = 0;
    // The negative marker tells an entry's info from the cache's own, which has the same file name
    // but starts with an expiration time that OpenCache accepts only when it is not negative.
    if (lines.size() < 2 || !ParseSigned(lines[0], marker) || marker >= 0 || !ParseSigned(lines[1], stamp))
    {
        return false;
    }
    if (names != nullptr)
    {
        long long count = 0;
        // Five lines leave 5 - 3 = 2 names, so the count line must say 2; a cut-off list is
        // refused as a whole.
        if (lines.size() < 3 || !ParseSigned(lines[2], count) || count < 0 ||
            uint64_t(count) != uint64_t(lines.size() - 3))
        {
            return false;
        }
        std::vector<EngineString> read(lines.begin() + 3, lines.end());
        for (const EngineString& name : read)
        {
            if (!IsConfinedName(name))
            {
                return false;
            }
        }
        *names = std::move(read);
    }
    time = uint32_t(stamp);
    return true;
}

// A folder that can't be listed counts as 0 bytes, the same as an empty one.
uint64_t GetFolderSize(const char* folder)
{
    dynamic_array<FileEntryInfo> entries(kMemFile);
    if (!FileSystem::Get().Enumerate(folder, entries, true, nullptr, 0))
    {
        return 0;
    }
    uint64_t total = 0;
    for (const FileEntryInfo& entry : entries)
    {
        if (!entry.isDirectory)
        {
            total += GetFileLength(entry.path);
        }
    }
    return total;
}

bool IsFileOrDirectoryInUse(const char* path)
{
    return IsFileLocked(path);
}

Cache::Cache()
{
    m_IndexThread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    // A set ready flag makes ScanIndex leave its loop at the next folder, which keeps the join
    // below short. The join has to come before the members go, since the scan uses them.
    m_IndexReady.store(true, std::memory_order_release);
    WaitForIndex();
}

void Cache::OpenCache(const char* name, uint64_t maximumBytes)
{
    // An earlier scan still reads m_FolderName and fills the list, so it has to end before either
    // is replaced.
    WaitForIndex();
    m_MaximumBytes = maximumBytes;
    m_FolderName = name;
    m_ExpirationTime = Now() + kExpirationDelay;
    FileString info;
    EngineString infoPath = GetPath(kEntryInfoFileName, false);
    if (!infoPath.empty() && ReadStringFromFile(info, infoPath.c_str()))
    {
        std::vector<EngineString> lines = SplitLines(info);
        long long expiration = 0;
        long long second = 0;
        // Reads what WriteCacheInfo wrote: the expiration time, then a positive number. With
        // anything else the default of now plus 150 days stays.
        if (lines.size() >= 2 && ParseSigned(lines[1], second) && second > 0 && ParseSigned(lines[0], expiration) &&
            expiration >= 0)
        {
            m_ExpirationTime = uint64_t(expiration);
        }
    }
    {
        ScopedMutexLock lock(m_Mutex);
        m_Index.clear();
        m_UsedBytes = 0;
    }
    // This must come before the thread starts, because ScanIndex takes a set flag as the request
    // to stop.
    m_IndexReady.store(false, std::memory_order_release);
    if (m_IndexThread.Run(&IndexThreadMain, this))
    {
        m_Joined.store(false, std::memory_order_release);
    }
    else
    {
        // Without a thread there will be no scan, so the empty index counts as complete.
        m_IndexReady.store(true, std::memory_order_release);
    }
}

void Cache::WaitForIndex()
{
    // The exchange lets one caller join each started thread. m_Joined starts as true, so a Cache
    // that was never opened has nothing to wait for.
    if (!m_Joined.exchange(true, std::memory_order_acq_rel))
    {
        m_IndexThread.WaitForExit(false);
    }
}

void* Cache::IndexThreadMain(void* cache)
{
    static_cast<Cache*>(cache)->ScanIndex();
    return nullptr;
}

void Cache::ScanIndex()
{
    EngineString folder = GetPath("", true);
    std::set<FileString> contents;
    if (!folder.empty())
    {
        GetDirectoryContents(folder.c_str(), contents);
    }
    for (const FileString& path : contents)
    {
        if (IsIndexReady() || m_IndexThread.IsQuitSignaled())
        {
            break;
        }
        if (IsDirectoryCreated(path.c_str()))
        {
            AddToIndex(path.c_str(), GetFolderSize(path.c_str()));
        }
    }
    // The lock covers WriteCacheInfo, which reads the front of the list and takes no lock itself.
    // The ready flag follows the write, so a normal scan reports ready once the info file has been
    // dealt with.
    ScopedMutexLock lock(m_Mutex);
    WriteCacheInfo();
    m_IndexReady.store(true, std::memory_order_release);
}

void Cache::WriteCacheInfo()
{
    EngineString path = GetPath(kEntryInfoFileName, false);
    if (path.empty())
    {
        return;
    }
    const uint64_t oldest = m_Index.empty() ? 0 : m_Index.front().timestamp;
    EngineString text = FormatString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpirationTime), 1,
                                     static_cast<unsigned long long>(oldest));
    WriteBytesToFile(text.data(), text.size(), path.c_str());
}

EngineString Cache::GetPath(const char* name, bool create) const
{
    EngineString root = GetCachingRoot();
    if (root.empty())
    {
        return EngineString();
    }
    EngineString path = JoinPaths(JoinPaths(root, m_FolderName), name);
    if (create && !CreateDirectoryRecursive(path.c_str()))
    {
        return EngineString();
    }
    return path;
}

// Called by the scan and by a stream that has just committed, possibly at the same time. Reading
// the info file and deleting an expired folder happen before the lock is taken, so other users of
// the index don't wait for that disk work.
void Cache::AddToIndex(const char* folder, uint64_t size)
{
    uint64_t time = 0;
    if (!ReadEntryInfo(folder, time, nullptr))
    {
        // Zero means no known age: such a folder is not expired below, but it sorts to the front
        // and is the first that EnsureSpace tries.
        time = 0;
    }
    const uint64_t now = Now();
    // The test of now against the delay keeps the unsigned subtraction from wrapping. At now =
    // 1700000000 the limit is 1687040000, and a folder stamped earlier is deleted unless in use;
    // one in use is indexed like the others.
    if (time > 0 && now > kExpirationDelay && time < now - kExpirationDelay && !IsFileOrDirectoryInUse(folder))
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    ScopedMutexLock lock(m_Mutex);
    // A folder written again replaces its record rather than counting twice.
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path == folder)
        {
            m_UsedBytes -= std::min(m_UsedBytes, it->size);
            m_Index.erase(it);
            break;
        }
    }
    m_UsedBytes += size;
    CacheIndexRecord record{EngineString(folder), size, time};
    // The list must stay sorted, as eviction starts at its front. upper_bound puts a record behind
    // those with an equal timestamp.
    auto at = std::upper_bound(m_Index.begin(), m_Index.end(), time,
                               [](uint64_t stamp, const CacheIndexRecord& other) { return stamp < other.timestamp; });
    m_Index.insert(at, std::move(record));
}

void Cache::Touch(const char* folder, uint64_t time)
{
    ScopedMutexLock lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->path == folder)
        {
            // The record is taken out before the search, so the search runs over a list that is
            // still sorted and the folder never appears twice.
            CacheIndexRecord record = std::move(*it);
            m_Index.erase(it);
            record.timestamp = time;
            auto at =
                std::upper_bound(m_Index.begin(), m_Index.end(), time,
                                 [](uint64_t stamp, const CacheIndexRecord& other) { return stamp < other.timestamp; });
            m_Index.insert(at, std::move(record));
            return;
        }
    }
}

bool Cache::EnsureSpace(uint64_t bytes)
{
    ScopedMutexLock lock(m_Mutex);
    auto enough = [&]
    {
        // Comparing before subtracting avoids an unsigned wrap when more is used than allowed.
        // With a maximum of 100, 70 used and 40 wanted, 30 are free; evicting a folder of 25
        // leaves 55, which is enough.
        return m_MaximumBytes >= m_UsedBytes && m_MaximumBytes - m_UsedBytes >= bytes;
    };
    for (auto it = m_Index.begin(); it != m_Index.end() && !enough();)
    {
        const char* path = it->path.c_str();
        // A folder that is missing, in use or can't be deleted keeps its record and its bytes in
        // the count, and the search goes on with the next oldest.
        if (IsDirectoryCreated(path) && !IsFileOrDirectoryInUse(path) && DeleteFileOrDirectory(path))
        {
            m_UsedBytes -= std::min(m_UsedBytes, it->size);
            it = m_Index.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return enough();
}

uint64_t Cache::GetUsedBytes() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_UsedBytes;
}

uint64_t Cache::GetMaximumBytes() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_MaximumBytes;
}

// Lowering the maximum evicts nothing by itself; the used bytes may exceed it until EnsureSpace
// runs, and GetFreeBytes reports 0 meanwhile.
void Cache::SetMaximumBytes(uint64_t bytes)
{
    ScopedMutexLock lock(m_Mutex);
    m_MaximumBytes = bytes;
}

uint64_t Cache::GetFreeBytes() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_MaximumBytes > m_UsedBytes ? m_MaximumBytes - m_UsedBytes : 0;
}

std::vector<CacheIndexRecord> Cache::GetIndex() const
{
    ScopedMutexLock lock(m_Mutex);
    // The caller gets a copy, which it can walk without the lock while the scan goes on.
    return m_Index;
}

CachingManager::CachingManager()
{
    m_Cache = std::make_unique<Cache>();
    // The scan starts here and works below "Shared", so it does not meet the sweep of "Temp" that
    // follows.
    m_Cache->OpenCache(kCacheFolderName, Cache::kUnlimitedBytes);
    EngineString root = GetCachingRoot();
    if (!root.empty())
    {
        // Folders of interrupted downloads go, unless their writer still holds the lock.
        std::set<FileString> temporary;
        GetDirectoryContents(JoinPaths(root, kTempFolderName).c_str(), temporary);
        for (const FileString& folder : temporary)
        {
            if (!IsDirectoryCreated(folder.c_str()))
            {
                continue;
            }
            EngineString lock = JoinPaths(folder.c_str(), kStreamLockFileName);
            // A folder with no lock file is removed too, so a new temporary folder is unprotected
            // until its stream has opened that file.
            if (!IsFileCreated(lock.c_str()) || !IsFileOrDirectoryInUse(folder.c_str()))
            {
                DeleteFileOrDirectory(folder.c_str());
            }
        }
    }
    m_Initialized = true;
}

CachingManager::~CachingManager() = default;

CachingManager& GetCachingManager()
{
    ScopedMutexLock lock(g_ManagerMutex);
    if (g_Manager == nullptr)
    {
        g_Manager = new CachingManager;
    }
    return *g_Manager;
}

Cache& GetCurrentCache()
{
    return GetCachingManager().GetCurrentCache();
}

// References from GetCurrentCache end here. The deletion joins the scan while g_ManagerMutex is
// held, so the scan thread must not call GetCachingManager, or both would wait forever.
void DestroyCachingManager()
{
    ScopedMutexLock lock(g_ManagerMutex);
    delete g_Manager;
    g_Manager = nullptr;
}
