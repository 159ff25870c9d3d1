/*
 * Splits a stream of decoded blocks into the files named by the directory at its start.
 * WriteEntryData gathers blocks until ParseDirectory succeeds, has the subclass choose a folder,
 * and then copies each block's bytes to the entries they belong to, one open file at a time. An
 * entry's path stays empty until its file is complete, and that is how the methods tell finished
 * entries from pending ones. CheckEntriesComplete and CheckChecksum judge the result at the end of
 * the data; CommitToDiskCache moves it into the cache, and RemoveWrittenFiles undoes it.
 * m_EntryMutex lets other threads copy the entries meanwhile.
 */
#include "Runtime/Web/FileStream.h"

#include "Runtime/Core/Files/FileFlags.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/LocalFileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Web/BigEndianReader.h"
#include "Runtime/Web/DownloadCache.h"
#include "Runtime/Web/WebStreamHeader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace
{
constexpr const char* kDirectoryIncompleteError = "Invalid Vorla Web File (Can't read Directory).";
constexpr int kMaxStreamFolderNumber = 9999;

// Two streams may choose a folder at the same time; the test for a free name and its creation
// must not interleave.
Mutex g_FolderChoiceMutex;

// Changes A to Z and leaves other bytes alone, so the result does not depend on the locale.
EngineString LowerAscii(const EngineString& text)
{
    EngineString lowered = text;
    for (char& c : lowered)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = char(c - 'A' + 'a');
        }
    }
    return lowered;
}

bool PathExists(const char* path)
{
    return IsFileCreated(path) || IsDirectoryCreated(path);
}

// Tells whether the default handler serves the path, in which case the lock file can be a real
// descriptor for flock. Without a file system object there are no other handlers to ask, so the
// path counts as local.
bool IsLocalPath(const char* path)
{
    if (!FileSystem::IsCreated())
    {
        return true;
    }
    FileSystem& fs = FileSystem::Get();
    return fs.FindHandler(path) == static_cast<FileSystemHandler*>(&fs.GetDefaultHandler());
}
} // namespace

bool StreamLockFile::Open(const char* path)
{
    // Ends an earlier lock first, so that opening again doesn't leak its descriptor.
    Close();
    if (IsLocalPath(path))
    {
        FileString absolute = PathToAbsolutePath(path);
        m_Descriptor = ::open(absolute.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_Descriptor < 0)
        {
            return false;
        }
        // The folder is fresh, so nobody else holds the lock; never block on it.
        flock(m_Descriptor, LOCK_EX | LOCK_NB);
        return true;
    }
    // Paths of other file systems have no descriptor to lock; there the file is merely created and
    // held open.
    return m_File.Open(path, kFileWriteMode);
}

void StreamLockFile::Close()
{
    if (m_Descriptor >= 0)
    {
        flock(m_Descriptor, LOCK_UN);
        ::close(m_Descriptor);
        m_Descriptor = -1;
    }
    if (m_File.IsOpen())
    {
        m_File.Close();
    }
}

FileStream::FileStream()
    : m_RunningChecksum(CRC32Begin())
    , m_DirectoryBuffer(kMemFile)
{
}

FileStream::~FileStream() = default;

void FileStream::AddEntry(const EngineString& name, uint32_t start, uint32_t end)
{
    FileStreamEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    m_Entries.push_back(std::move(entry));
}

// Returns a copy taken under the lock, so another thread can look at finished paths while the
// stream goes on writing.
std::vector<FileStreamEntry> FileStream::CopyEntries() const
{
    ScopedMutexLock lock(m_EntryMutex);
    return m_Entries;
}

// The default has nothing to reserve and reports success; OpenEntryFile calls it with the final
// size before it opens the file.
bool FileStream::CreateMemoryFile(const char*, uint64_t)
{
    return true;
}

// The list must hold the lowercase names of the entries accepted so far, since the candidate is
// compared in lowercase.
bool FileStream::IsAcceptableEntryName(const EngineString& name, const std::vector<EngineString>& lowered) const
{
    // The last two names belong to files the stream itself puts in the same folder, which an entry
    // would overwrite.
    if (name.empty() || name == "." || name == ".." || name.back() == '/' || name == kStreamLockFileName ||
        name == kEntryInfoFileName)
    {
        return false;
    }
    // Memory file paths are case-insensitive, so names that differ only in case would share a file.
    EngineString key = LowerAscii(name);
    for (const EngineString& other : lowered)
    {
        if (other == key)
        {
            return false;
        }
        // An entry "a" beside an entry "a/b" would need "a" as a file and as a folder.
        const EngineString& shorter = other.size() < key.size() ? other : key;
        const EngineString& longer = other.size() < key.size() ? key : other;
        // For "Data" and "data/x" the shorter key is "data" and the longer one goes on with "/",
        // so the pair is refused. "data" and "data2" can stand side by side.
        if (longer.size() > shorter.size() && longer.compare(0, shorter.size(), shorter) == 0 &&
            longer[shorter.size()] == '/')
        {
            return false;
        }
    }
    return true;
}

// Parses from the first byte on every call, so the data has to start at the beginning of the
// stream. False has two meanings: with m_DirectoryRefused unset the directory is merely incomplete
// so far, and with it set more data can't help.
bool FileStream::ParseDirectory(const uint8_t* data, size_t size)
{
    ScopedMutexLock lock(m_EntryMutex);
    // A previous attempt on a shorter buffer may have left entries behind, which would otherwise
    // appear twice.
    m_Entries.clear();
    m_DirectoryRefused = false;
    BigEndianReader in(data, data + size);
    uint32_t count = 0;
    if (!in.ReadWord(count))
    {
        SetError(kDirectoryIncompleteError);
        return false;
    }
    std::vector<EngineString> lowered;
    const uint64_t limit = GetWebStreamSizeLimit();
    for (uint32_t i = 0; i < count; ++i)
    {
        EngineString rawName;
        uint32_t offset = 0;
        uint32_t entrySize = 0;
        if (!in.ReadText(rawName) || !in.ReadWord(offset) || !in.ReadWord(entrySize))
        {
            SetError(kDirectoryIncompleteError);
            return false;
        }
        EngineString name = NormalizePath(rawName, true);
        if (!IsAcceptableEntryName(name, lowered))
        {
            m_Entries.clear();
            m_DirectoryRefused = true;
            SetError(FormatString("Invalid Vorla Web File (Bad entry name \"%s\").", rawName.c_str()));
            return false;
        }
        if (entrySize > limit)
        {
            m_Entries.clear();
            m_DirectoryRefused = true;
            SetError(FormatWebStreamSizeLimitError("entry", entrySize));
            return false;
        }
        lowered.push_back(LowerAscii(name));
        AddEntry(name, offset, uint32_t(uint64_t(offset) + entrySize));
        // AddEntry takes a 32-bit end, so the full sum is stored again here. A start of 4294967290
        // with a size of 10 would wrap to 4; stored as 4294967300 it fails the range check below.
        m_Entries.back().end = uint64_t(offset) + entrySize;
    }
    // Ranges are checked once the whole directory is known: entries must lie after it, inside the
    // data, in ascending order without overlap, with 32-bit ends.
    const uint64_t directoryEnd = in.Offset();
    // With an unknown total the upper bound is left out, and data that ends too early shows up in
    // CheckEntriesComplete.
    const bool totalKnown = IsTotalSizeKnown();
    const uint64_t total = GetTotalSize();
    uint64_t previousEnd = directoryEnd;
    for (const FileStreamEntry& entry : m_Entries)
    {
        // With a directory ending at 40, the ranges 40 to 100 and 100 to 100 pass, while a
        // following start of 90 is refused because it lies before 100. WriteEntryData relies on
        // this order to stop its search early.
        if (entry.start < previousEnd || entry.end > UINT32_MAX || (totalKnown && entry.end > total))
        {
            // The name is copied because clearing the list destroys the entry it is read from.
            EngineString bad = entry.name;
            m_Entries.clear();
            m_DirectoryRefused = true;
            SetError(FormatString("Invalid Vorla Web File (Bad entry range for \"%s\").", bad.c_str()));
            return false;
        }
        previousEnd = entry.end;
    }
    return true;
}

// The caller passes consecutive blocks, with processed as the stream offset of the block's first
// byte. A false result without an error set means that the directory needs more data; with an
// error the stream has failed, and later blocks are turned away at once.
bool FileStream::WriteEntryData(const uint8_t* block, size_t length, uint64_t processed)
{
    if (HasError())
    {
        return false;
    }
    if (!m_DirectoryRead)
    {
        size_t at = m_DirectoryBuffer.size();
        m_DirectoryBuffer.resize_uninitialized(at + length, true);
        std::memcpy(m_DirectoryBuffer.data() + at, block, length);
        if (!ParseDirectory(m_DirectoryBuffer.data(), m_DirectoryBuffer.size()))
        {
            // Not complete yet, unless the bytes held already pass what any directory may take.
            if (!m_DirectoryRefused && m_DirectoryBuffer.size() <= GetWebStreamSizeLimit())
            {
                // An incomplete directory has set an error, which must go or the next block would
                // be refused. It stays once the buffer has passed the size limit, which ends a
                // directory that never completes.
                m_Error.clear();
            }
            return false;
        }
        m_DirectoryRead = true;
        m_DirectoryBuffer.clear();
        // The folder is chosen after parsing because the choice may use the first entry's name and
        // the total size.
        if (!PrepareFolder())
        {
            return false;
        }
        SetFileFlags(m_Folder.c_str(), 3, 3);
        m_LockFile.Open(JoinPaths(m_Folder, kStreamLockFileName).c_str());
        if (m_ExpectedChecksum != 0)
        {
            m_RunningChecksum = CRC32Begin();
        }
    }

    // The block that completed the directory goes through this loop too, as the first entries may
    // start right behind the directory in the same block.
    const uint64_t blockEnd = processed + length;
    bool deferred = true;
    while (deferred)
    {
        deferred = false;
        for (size_t i = m_FirstPendingEntry; i < m_Entries.size(); ++i)
        {
            const FileStreamEntry& entry = m_Entries[i];
            if (entry.start >= blockEnd)
            {
                break; // ascending: nothing later overlaps
            }
            const bool empty = entry.start == entry.end;
            // Skips finished entries and those wholly before this block. An empty entry starting
            // exactly at processed still counts as due: the previous block ended there and stopped
            // before reaching it.
            if (!entry.path.empty() || (empty ? entry.start < processed : entry.end <= processed))
            {
                continue;
            }
            if (m_OpenEntry != int64_t(i))
            {
                // m_OpenFile serves one entry at a time, so another entry waits for a further pass
                // over the list.
                if (m_OpenEntry >= 0)
                {
                    deferred = true;
                    continue;
                }
                if (!OpenEntryFile(i))
                {
                    return false;
                }
            }
            if (!WriteToOpenEntry(i, block, length, processed))
            {
                return false;
            }
        }
    }
    // Moves past the finished entries at the front, so later blocks don't walk them again.
    while (m_FirstPendingEntry < m_Entries.size() && !m_Entries[m_FirstPendingEntry].path.empty())
    {
        ++m_FirstPendingEntry;
    }
    return true;
}

bool FileStream::OpenEntryFile(size_t index)
{
    const FileStreamEntry& entry = m_Entries[index];
    EngineString path = JoinPaths(m_Folder, entry.name);
    EngineString parent = DeleteLastPathNameComponent(path);
    if (!parent.empty())
    {
        CreateDirectoryRecursive(parent.c_str());
    }
    // The size is passed before the file is opened, so a memory file can be made at full length
    // and then filled in place.
    if (!CreateMemoryFile(path.c_str(), entry.end - entry.start))
    {
        SetError("Couldn't create cache file in memory!");
        return false;
    }
    // Read-write keeps a memory file just sized; the folder is fresh, so nothing old is kept.
    if (!m_OpenFile.Open(path.c_str(), kFileReadWriteMode))
    {
        SetError("Couldn't open the cache file!");
        return false;
    }
    m_OpenEntry = int64_t(index);
    return true;
}

// Copies the part of the block that overlaps the entry, which must be the open one. For an entry
// from 100 to 250, a block of 128 bytes at 0 gives sourceOffset 100 and count 28. The next block,
// at 128, gives filePosition 28 and count min(122, 128) = 122, which reaches 150 and closes the
// file.
bool FileStream::WriteToOpenEntry(size_t index, const uint8_t* block, size_t length, uint64_t processed)
{
    FileStreamEntry& entry = m_Entries[index];
    const uint64_t entrySize = entry.end - entry.start;
    const uint64_t filePosition = processed > entry.start ? processed - entry.start : 0;
    const uint64_t sourceOffset = entry.start > processed ? entry.start - processed : 0;
    const uint64_t count = std::min(entrySize - filePosition, uint64_t(length) - sourceOffset);
    // An empty entry comes here with a count of 0: nothing is written, but it is still closed and
    // marked finished below.
    if (count > 0 && !m_OpenFile.WriteAt(filePosition, block + sourceOffset, count))
    {
        SetError("Couldn't write to the cache file!");
        return false;
    }
    m_BytesWritten += count;
    if (m_ExpectedChecksum != 0)
    {
        // The checksum runs over entry bytes in the order they are written; the directory and gaps
        // between entries are not part of it.
        m_RunningChecksum = CRC32Update(m_RunningChecksum, block + sourceOffset, size_t(count));
    }
    if (filePosition + count >= entrySize)
    {
        m_OpenFile.Close();
        m_OpenEntry = -1;
        // Setting the path publishes the entry as finished, so it follows the close and takes the
        // lock that CopyEntries uses.
        ScopedMutexLock lock(m_EntryMutex);
        entry.path = JoinPaths(m_Folder, entry.name);
    }
    return true;
}

bool FileStream::CheckEntriesComplete()
{
    if (!m_DirectoryRead)
    {
        SetError(kDirectoryIncompleteError);
        return false;
    }
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (!m_Entries[i].path.empty())
        {
            continue;
        }
        // A pending entry that should hold bytes, or a file still open, means that the data ended
        // too early.
        if (m_Entries[i].start != m_Entries[i].end || m_OpenEntry >= 0)
        {
            SetError("Bad file length.");
            return false;
        }
        // An empty entry at the very end of the data is never inside a block, since its start
        // equals the end of the last one; its file is made here.
        if (!OpenEntryFile(i))
        {
            return false;
        }
        m_OpenFile.Close();
        m_OpenEntry = -1;
        ScopedMutexLock lock(m_EntryMutex);
        m_Entries[i].path = JoinPaths(m_Folder, m_Entries[i].name);
    }
    return true;
}

bool FileStream::CheckChecksum()
{
    // An expected value of 0 stands for no checksum, and WriteToOpenEntry then skips the
    // calculation as well.
    if (m_ExpectedChecksum == 0)
    {
        return true;
    }
    const uint32_t computed = CRC32Finish(m_RunningChecksum);
    if (computed != m_ExpectedChecksum)
    {
        SetError(
            FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                         m_ExpectedChecksum, computed));
        return false;
    }
    return true;
}

// Takes the last part of the first entry's name as the folder name if it contains one of the known
// prefixes and is free. Otherwise the first free number from 1 to 9999 is used, and the stream
// fails when none can be created.
bool FileStream::PrepareFolderBelow(const char* root)
{
    ScopedMutexLock lock(g_FolderChoiceMutex);
    if (!m_Entries.empty())
    {
        EngineString last = GetLastPathNameComponent(m_Entries.front().name);
        if (last.find("CAB-") != EngineString::npos || last.find("BuildPlayer-") != EngineString::npos ||
            last.find("CustomAssetBundle-") != EngineString::npos)
        {
            // The root is put in front without a separator, so it has to end with one, as
            // kStreamMemoryRoot does.
            EngineString candidate = EngineString(root) + last;
            if (!PathExists(candidate.c_str()) && CreateDirectoryRecursive(candidate.c_str()))
            {
                m_Folder = candidate;
                return true;
            }
        }
    }
    EngineString base = JoinPaths(root, "VorlaWebStream-");
    for (int number = 1; number <= kMaxStreamFolderNumber; ++number)
    {
        EngineString candidate = base + IntToString(number);
        if (!PathExists(candidate.c_str()) && CreateDirectoryRecursive(candidate.c_str()))
        {
            m_Folder = candidate;
            return true;
        }
    }
    SetError("Couldn't create cache directory!");
    return false;
}

bool FileStream::PrepareDiskCacheFolder(const EngineString& url, const Hash128& hash)
{
    // Fetching the cache comes before making the temporary folder: a first use sweeps "Temp" and
    // would delete the new folder, which has no lock file yet.
    Cache& cache = GetCurrentCache();
    EngineString name = MakeCacheName(url.c_str(), hash);
    EngineString final = cache.GetPath(name.c_str(), false);
    // An older copy has to go now, because MoveCacheFolder refuses an existing destination at the
    // commit.
    if (!final.empty() && IsDirectoryCreated(final.c_str()))
    {
        // A cached copy another holder is reading stays; this download then goes to memory.
        if (IsFileOrDirectoryInUse(final.c_str()) || !DeleteFileOrDirectory(final.c_str()))
        {
            SetError("Couldn't remove existing cached file.");
            return false;
        }
    }
    EngineString folder = MakeTempCacheFolder();
    if (folder.empty())
    {
        SetError("Couldn't create cache directory!");
        return false;
    }
    const uint64_t needed = GetTotalSize();
    if (cache.GetFreeBytes() < needed && !cache.EnsureSpace(needed))
    {
        // m_Folder is not set yet, so RemoveWrittenFiles would not find this folder and it is
        // deleted here.
        DeleteFileOrDirectory(folder.c_str());
        SetError("Not enough space in cache to write file.");
        return false;
    }
    if (!CreateDirectoryRecursive(folder.c_str()))
    {
        SetError("Couldn't create cache directory!");
        return false;
    }
    m_Folder = folder;
    return true;
}

// Finishes the temporary folder and moves it to its cache name. Until the move succeeds the
// entries keep their old paths, so after a failure RemoveWrittenFiles can still delete what was
// written.
bool FileStream::CommitToDiskCache(const EngineString& url, const Hash128& hash)
{
    std::vector<EngineString> names;
    for (const FileStreamEntry& entry : m_Entries)
    {
        names.push_back(entry.name);
    }
    uint64_t infoSize = WriteEntryInfo(m_Folder.c_str(), names, uint64_t(std::time(nullptr)));
    if (infoSize == 0)
    {
        SetError("Couldn't write cache header file.");
        return false;
    }
    // Together with the entry bytes this gives the same total that GetFolderSize would find, as
    // the lock file is removed before the move.
    m_BytesWritten += infoSize;
    // The lock is kept until the info file is written, and its file goes before the move so that
    // it doesn't end up in the cached folder.
    m_LockFile.Close();
    DeleteFileOrDirectory(JoinPaths(m_Folder, kStreamLockFileName).c_str());

    Cache& cache = GetCurrentCache();
    // Called for its side effect of creating the cache folder, the parent of the destination.
    cache.GetPath("", true);
    EngineString final = cache.GetPath(MakeCacheName(url.c_str(), hash).c_str(), false);
    if (final.empty() || !MoveCacheFolder(m_Folder.c_str(), final.c_str()))
    {
        SetError("Couldn't move cache data into place.");
        return false;
    }
    {
        // The temporary paths stopped existing with the move, so the entries are switched to the
        // new place under the lock.
        ScopedMutexLock lock(m_EntryMutex);
        for (FileStreamEntry& entry : m_Entries)
        {
            entry.path = JoinPaths(final, entry.name);
            VorlaSetNoBackupFlag(entry.path.c_str(), true);
        }
    }
    LogToConsole("%s cached to %s\n", StripURLForDisplay(url.c_str()).c_str(), final.c_str());
    cache.AddToIndex(final.c_str(), m_BytesWritten);
    return true;
}

// Files are closed before they are deleted, and a half-written one, which has no path yet, goes
// with the folder.
void FileStream::RemoveWrittenFiles()
{
    if (m_OpenFile.IsOpen())
    {
        m_OpenFile.Close();
    }
    m_OpenEntry = -1;
    m_LockFile.Close();
    // After a successful commit the temporary folder is gone, so the method ends here and leaves
    // the cached copy alone.
    if (m_Folder.empty() || !IsDirectoryCreated(m_Folder.c_str()))
    {
        return;
    }
    DeleteFileOrDirectory(JoinPaths(m_Folder, kStreamLockFileName).c_str());
    {
        ScopedMutexLock lock(m_EntryMutex);
        for (FileStreamEntry& entry : m_Entries)
        {
            if (!entry.path.empty())
            {
                DeleteFileOrDirectory(entry.path.c_str());
                // An empty path marks the entry as unfinished again, so a later copy of the
                // entries doesn't point to a deleted file.
                entry.path.clear();
            }
        }
    }
    DeleteFileOrDirectory(m_Folder.c_str());
}
