/*
 * Keeps files and folders in a sorted map from a normalized path key to a node; a node with
 * contents is a file, one without is a folder. Open creates a MemoryFile that takes its own
 * reference to the node's contents, so later reads and writes go from the entry through that
 * object to the shared bytes without searching the map. m_Mutex guards the map and the node
 * states, and the contents' own lock is taken after it when both are needed. A reference count of
 * 1 means only the node still holds the contents, which is how Close finds that the last open file
 * is gone.
 */
#include "Runtime/Core/Files/MemoryFileSystem.h"

#include "Runtime/Core/Files/FilesMemory.h"
#include "Runtime/Core/Files/MemoryFileData.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <string_view>

namespace
{
MemoryFileData* NewMultiBlockContents(MemLabelIdentifier label)
{
    // The label is passed twice: once for the allocation and once for the object to keep, because
    // Release later frees the object under the label it stored. The two must match.
    return FilesMemory::New<MultiBlocksMemoryFileData>(label, label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

// Keys inside the folder `key` begin with this prefix (everything for the root).
FileString ChildPrefix(const FileString& key)
{
    // The added slash keeps siblings out: "data/" matches "data/a.txt" but not "database.txt".
    return key.empty() ? FileString() : key + "/";
}
} // namespace

// Either way the file ends up owning exactly one reference. Shared contents need AddRef because
// the node keeps its own, while new contents already start with the creator's reference.
MemoryFile::MemoryFile(MemoryFileData* contents, int32_t mode, MemLabelIdentifier label)
    : m_Contents(contents)
    , m_Mode(mode)
{
    if (m_Contents != nullptr)
    {
        m_Contents->AddRef();
    }
    else
    {
        m_Contents = NewMultiBlockContents(label);
    }
}

MemoryFile::~MemoryFile()
{
    Close();
}

// Clearing the pointer makes a second call harmless, which matters because the destructor calls
// this again after an explicit Close. A null pointer is also what IsValid reports as closed.
bool MemoryFile::Close()
{
    if (m_Contents != nullptr)
    {
        m_Contents->Release();
        m_Contents = nullptr;
    }
    return true;
}

// Files opened for write or append cannot be read. A short read still succeeds, so callers must
// check bytesRead: asking for 50 bytes at 100 when the contents return 20 gives true, 20 and a new
// position of 120.
bool MemoryFile::ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead)
{
    if (m_Contents == nullptr || (m_Mode != kFileReadMode && m_Mode != kFileReadWriteMode))
    {
        return false;
    }
    uint64_t read = m_Contents->Read(position, count, buffer);
    if (bytesRead != nullptr)
    {
        *bytesRead = read;
    }
    // The position moves here too, so a later Read continues after this range and not where the
    // previous Read stopped.
    m_Position = position + read;
    return true;
}

bool MemoryFile::Read(uint64_t count, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, count, buffer, bytesRead);
}

// Every mode but read may write. Append mode only sets the starting position at open; an explicit
// position is used as given, even before the end.
bool MemoryFile::WriteAt(uint64_t position, uint64_t count, const void* buffer, uint64_t* bytesWritten)
{
    if (m_Contents == nullptr || m_Mode == kFileReadMode)
    {
        return false;
    }
    uint64_t written = m_Contents->Write(position, count, buffer);
    if (bytesWritten != nullptr)
    {
        *bytesWritten = written;
    }
    m_Position = position + written;
    return true;
}

bool MemoryFile::Write(uint64_t count, const void* buffer, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, count, buffer, bytesWritten);
}

// An origin other than current or end counts from the start. With a size of 100, an offset of 10
// from the end gives 90, and a negative offset from the end lands past it and fails. A target
// equal to the size is allowed, so the next write extends the file. On failure the position stays
// as it was.
bool MemoryFile::Seek(int64_t offset, int32_t origin)
{
    uint64_t size = Size();
    int64_t target = offset;
    if (origin == kFileSeekCurrent)
    {
        target = static_cast<int64_t>(m_Position) + offset;
    }
    else if (origin == kFileSeekEnd)
    {
        target = static_cast<int64_t>(size) - offset;
    }
    if (target < 0 || static_cast<uint64_t>(target) > size)
    {
        return false;
    }
    m_Position = static_cast<uint64_t>(target);
    return true;
}

bool MemoryFile::Truncate(uint64_t size)
{
    return m_Contents != nullptr && m_Mode != kFileReadMode && m_Contents->SetSize(size);
}

uint64_t MemoryFile::Size() const
{
    return m_Contents != nullptr ? m_Contents->GetSize() : 0;
}

MemoryFileSystem::MemoryFileSystem(const char* root)
    : m_Root(root)
{
    // Dropping the slash lets Enumerate join the root and a key with exactly one "/": "mem:/" is
    // kept as "mem:".
    if (!m_Root.empty() && m_Root.back() == '/')
    {
        m_Root.pop_back();
    }
    // The root folder has the empty key and exists from the start; HasOnlyRoot counts on it.
    FindOrCreateNode(FileString(), true);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& [key, node] : m_Nodes)
    {
        ReleaseNode(node);
    }
}

// Gives up only the node's reference. A file still open on these contents keeps them alive until
// it closes.
void MemoryFileSystem::ReleaseNode(Node& node)
{
    if (node.contents != nullptr)
    {
        node.contents->Release();
        node.contents = nullptr;
    }
}

// With the root "mem:", "mem:/Data/A.txt" becomes "data/a.txt". A path without the root gives the
// same key, so both forms reach one node. A trailing slash is kept here.
FileString MemoryFileSystem::KeyOf(const char* path) const
{
    std::string_view text(path);
    if (FilesPathDetail::StartsWith(text, m_Root))
    {
        text.remove_prefix(m_Root.size());
    }
    while (!text.empty() && text.front() == '/')
    {
        text.remove_prefix(1);
    }
    FileString key(text);
    for (char& c : key)
    {
        c = FilesPathDetail::ToLowerAscii(c);
    }
    return key;
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const FileString& key)
{
    auto found = m_Nodes.find(key);
    return found == m_Nodes.end() ? nullptr : &found->second;
}

// An existing node is returned unchanged, whatever asFolder says. Parent folders are not created,
// so "a/b" can exist without a node for "a". Callers hold m_Mutex, apart from the constructor.
MemoryFileSystem::Node& MemoryFileSystem::FindOrCreateNode(const FileString& key, bool asFolder)
{
    auto [where, inserted] = m_Nodes.try_emplace(key);
    if (inserted && !asFolder)
    {
        where->second.contents = NewMultiBlockContents(kMemFile);
    }
    return where->second;
}

MemoryFile* MemoryFileSystem::OpenFile(const FileSystemEntry& entry) const
{
    // The cast is unchecked and relies on Open of this class having stored the pointer. It is null
    // for an entry that is not open.
    return static_cast<MemoryFile*>(entry.m_File);
}

bool MemoryFileSystem::Open(FileSystemEntry& entry, int32_t mode, uint32_t)
{
    if (mode < kFileReadMode || mode > kFileAppendMode)
    {
        return false;
    }
    FileString key = KeyOf(entry.m_Path);
    MemoryFile* file = nullptr;
    {
        // The lock covers the state check, the state change and the new reference together, so two
        // threads cannot both pass the check and become writers.
        ScopedMutexLock lock(m_Mutex);
        Node* node = nullptr;
        if (mode == kFileReadMode)
        {
            // Reading never creates a file; the other modes create a missing one.
            node = FindNode(key);
        }
        else
        {
            node = &FindOrCreateNode(key, false);
        }
        // A folder has no bytes to open, and nobody may join a writer.
        if (node == nullptr || node->contents == nullptr || node->state == kNodeOpenForWrite)
        {
            return false;
        }
        // Set before truncating or seeking, and put back below if that step fails.
        node->state = mode == kFileReadMode ? kNodeOpenForRead : kNodeOpenForWrite;
        file = FilesMemory::New<MemoryFile>(kMemFile, node->contents, mode, kMemFile);
        bool ready = true;
        if (mode == kFileWriteMode)
        {
            ready = file->Truncate(0);
        }
        else if (mode == kFileAppendMode)
        {
            ready = file->Seek(0, kFileSeekEnd);
        }
        if (!ready)
        {
            // Closing gives back the reference and makes IsValid false, which is how the failure
            // reaches the code after the lock.
            file->Close();
        }
        // Other open files also hold references, so the node is marked closed only when its own is
        // the last one.
        if (!file->IsValid() && node->contents->GetRefCount() == 1)
        {
            node->state = kNodeClosed;
        }
    }
    if (!file->IsValid())
    {
        FilesMemory::Delete(kMemFile, file);
        entry.m_LastError = -1;
        return false;
    }
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    entry.m_File = file;
    return true;
}

bool MemoryFileSystem::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                              uint64_t* bytesRead)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                               uint64_t* bytesWritten)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->WriteAt(position, size, buffer, bytesWritten);
}

bool MemoryFileSystem::Write(FileSystemEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Write(size, buffer, bytesWritten);
}

bool MemoryFileSystem::Close(FileSystemEntry& entry)
{
    MemoryFile* file = OpenFile(entry);
    if (file == nullptr)
    {
        return false;
    }
    // The destructor drops the file's reference, so this must come before the count is compared
    // with 1 below. Otherwise the file being closed would count itself and the node would stay
    // open.
    FilesMemory::Delete(kMemFile, file);
    entry.m_File = nullptr;
    entry.m_LastError = 0;
    ScopedMutexLock lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry.m_Path));
    // The node may be missing because Delete can remove it while the file is open; the close still
    // succeeds.
    if (node != nullptr && (node->contents == nullptr || node->contents->GetRefCount() == 1))
    {
        node->state = kNodeClosed;
    }
    return true;
}

bool MemoryFileSystem::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Tell(FileSystemEntry& entry)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr ? file->Tell() : 0;
}

bool MemoryFileSystem::Truncate(FileSystemEntry& entry, uint64_t size)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Truncate(size);
}

uint64_t MemoryFileSystem::Size(FileSystemEntry& entry)
{
    MemoryFile* file = OpenFile(entry);
    if (file != nullptr)
    {
        return file->Size();
    }
    // An entry that is not open gets its size from the node; folders and unknown paths give 0.
    ScopedMutexLock lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry.m_Path));
    return node != nullptr && node->contents != nullptr ? node->contents->GetSize() : 0;
}

bool MemoryFileSystem::CanHandlePath(const char* path) const
{
    return FilesPathDetail::StartsWith(path, m_Root);
}

FileString MemoryFileSystem::ToAbsolutePath(const char* path) const
{
    return FileString(JoinPaths(m_Root, path));
}

bool MemoryFileSystem::IsAbsoluteFilePath(const char* path) const
{
    return FilesPathDetail::StartsWith(path, m_Root);
}

bool MemoryFileSystem::ParentDirectory(const char* path, FileString& parent) const
{
    // The parent path is filled in even when the result is false.
    parent = FileString(DeleteLastPathNameComponent(path));
    FileString key = KeyOf(parent.c_str());
    ScopedMutexLock lock(m_Mutex);
    return m_Nodes.find(key) != m_Nodes.end();
}

bool MemoryFileSystem::IsDirectory(FileSystemEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry.m_Path));
    return node != nullptr && node->contents == nullptr;
}

FileTime MemoryFileSystem::LastModified(FileSystemEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry.m_Path));
    return node != nullptr ? node->modificationTime : 0;
}

bool MemoryFileSystem::IsLocked(FileSystemEntry& entry)
{
    ScopedMutexLock lock(m_Mutex);
    Node* node = FindNode(KeyOf(entry.m_Path));
    return node != nullptr && node->contents != nullptr && node->state == kNodeOpenForWrite;
}

bool MemoryFileSystem::CreateFile(FileSystemEntry& entry)
{
    FileString key = KeyOf(entry.m_Path);
    ScopedMutexLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
    {
        return false;
    }
    FindOrCreateNode(key, false);
    return true;
}

bool MemoryFileSystem::CreateDirectory(FileSystemEntry& entry)
{
    FileString key = KeyOf(entry.m_Path);
    ScopedMutexLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
    {
        return false;
    }
    FindOrCreateNode(key, true);
    return true;
}

bool MemoryFileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    FileString key = KeyOf(entry.m_Path);
    ScopedMutexLock lock(m_Mutex);
    auto found = m_Nodes.find(key);
    // The empty key is the root, which cannot be deleted.
    if (key.empty() || found == m_Nodes.end())
    {
        return false;
    }
    if (found->second.contents == nullptr)
    {
        FileString prefix = ChildPrefix(key);
        // Sorted keys put everything below the folder in one run. "a-b" sorts between "a" and
        // "a/x", so the run must be found from "a/" and not from the node after the folder.
        auto first = m_Nodes.lower_bound(prefix);
        auto last = first;
        while (last != m_Nodes.end() && FilesPathDetail::StartsWith(last->first, prefix))
        {
            ++last;
        }
        // Checked before anything is released, so refusing a folder that is not empty changes
        // nothing.
        if (first != last && !recursive)
        {
            return false;
        }
        for (auto child = first; child != last;)
        {
            ReleaseNode(child->second);
            child = m_Nodes.erase(child);
        }
        found = m_Nodes.find(key);
    }
    ReleaseNode(found->second);
    m_Nodes.erase(found);
    return true;
}

bool MemoryFileSystem::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void*,
                                 uint32_t filters)
{
    FileString key = KeyOf(entry.m_Path);
    // KeyOf keeps trailing slashes, and "data/" would otherwise match no node and build the prefix
    // "data//".
    while (!key.empty() && key.back() == '/')
    {
        key.pop_back();
    }
    const bool absolute = IsAbsoluteFilePath(entry.m_Path);
    ScopedMutexLock lock(m_Mutex);
    if (!key.empty() && FindNode(key) == nullptr)
    {
        return false;
    }
    FileString prefix = ChildPrefix(key);
    for (auto it = m_Nodes.lower_bound(prefix); it != m_Nodes.end(); ++it)
    {
        std::string_view childKey(it->first);
        if (!FilesPathDetail::StartsWith(childKey, prefix))
        {
            break;
        }
        std::string_view rest = childKey.substr(prefix.size());
        // With the prefix "data/", the key "data/sub" leaves "sub" and is listed, while
        // "data/sub/x.txt" leaves "sub/x.txt" and needs recursive. For the root the prefix is
        // empty, so its own key leaves nothing and is skipped.
        if (rest.empty() || (!recursive && rest.find('/') != std::string_view::npos))
        {
            continue; // the folder itself, or a deeper node
        }
        FileEntryInfo info = {};
        // Results follow the form of the request: with the root if the asked path had it,
        // otherwise relative to the root and not to the listed folder. Names come out lowered, as
        // stored in the keys.
        FileString path = absolute ? FileString(m_Root + "/" + it->first) : it->first;
        if (!FilesPathDetail::CopyPath(info.path, path))
        {
            continue;
        }
        info.isDirectory = it->second.contents == nullptr;
        info.modificationTime = it->second.modificationTime;
        const char* name = FilesPathDetail::LastPathComponent(info.path);
        uint32_t kindBit = info.isDirectory ? kFilterVisibleDirectories : kFilterVisibleFiles;
        // A set bit leaves entries out: either their whole kind, or names that begin with a dot.
        if ((filters & kindBit) != 0 || ((filters & kFilterDotNames) != 0 && name[0] == '.'))
        {
            continue;
        }
        out.push_back(info);
    }
    return true;
}

bool MemoryFileSystem::Exists(FileSystemEntry& entry)
{
    FileString key = KeyOf(entry.m_Path);
    ScopedMutexLock lock(m_Mutex);
    return FindNode(key) != nullptr;
}

bool MemoryFileSystem::SetFileContents(const char* path, void* memory, uint64_t length, bool takeOwnership)
{
    FileString key = KeyOf(path);
    ScopedMutexLock lock(m_Mutex);
    // Asking for a folder avoids making multi-block contents that would be replaced at once; the
    // contents set below turn the node into a file. Files already open keep the old bytes.
    Node& node = FindOrCreateNode(key, true);
    ReleaseNode(node);
    node.contents = FilesMemory::New<SingleBlockMemoryFileData>(kMemFile, kMemFile, memory, length, takeOwnership);
    return true;
}

bool MemoryFileSystem::HasOnlyRoot() const
{
    ScopedMutexLock lock(m_Mutex);
    // The root's own node is the one counted.
    return m_Nodes.size() == 1;
}
