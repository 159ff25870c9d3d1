/*
 * Ties paths, files and instance ids together. A path gets a file index, the index names an entry
 * in the stream table and its two reference maps, and the remapper links file index and local id
 * to an instance id. GetStreamEntry opens a file on first need and registers the files it refers
 * to, which can grow the table, so pointers into it must be fetched again afterwards. References
 * are translated relative to the file being read or written. Entry points such as
 * IsObjectAvailable take the main mutex, while helpers such as ExcludeObjectFromFile rely on the
 * caller holding it.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/IDRemapper.h"
#include "Runtime/Serialize/SerializedFileLoader.h"
#include "Runtime/Serialize/TypeConversions.h"

#include <algorithm>
#include <cstring>

namespace
{
// Borrowed: each manager's constructor points it at itself, and the destructor clears it only if
// it still names that manager.
PersistentManager* g_PersistentManager = nullptr;
// The manager InitPersistentManager made; tests may make their own, which only borrow the global.
std::unique_ptr<PersistentManager> g_OwnedPersistentManager;

char LowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Byte order after lowering the ASCII letters only.
int CompareIgnoringCase(const char* a, const char* b)
{
    // The loop ends at the first differing byte or at the common end of both strings, so a shorter
    // text sorts before its extensions: "ab" comes before "abc".
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(LowerASCII(*a));
        unsigned char cb = static_cast<unsigned char>(LowerASCII(*b));
        if (ca != cb || ca == 0)
        {
            return static_cast<int>(ca) - static_cast<int>(cb);
        }
    }
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Looks at whole segments between either kind of slash: "a/../b" has a parent segment, "a..b" and
// "..." have none.
bool HasParentSegment(const char* path)
{
    for (const char* segment = path;;)
    {
        const char* end = segment;
        while (*end != '\0' && *end != '/' && *end != '\\')
        {
            ++end;
        }
        if (end - segment == 2 && segment[0] == '.' && segment[1] == '.')
        {
            return true;
        }
        if (*end == '\0')
        {
            return false;
        }
        segment = end + 1;
    }
}
} // namespace

bool StreamNameSpace::IsExcluded(int64_t localID) const
{
    return exclusions != nullptr && std::find(exclusions->begin(), exclusions->end(), localID) != exclusions->end();
}

PersistentManager::PersistentManager()
    : m_Remapper(std::make_unique<IDRemapper>())
    , m_Opener(&OpenSerializedFile)
    , m_ActivationQueue(NewActivationQueue())
    , m_Hooks(*this)
{
    g_PersistentManager = this;
    RegisterAllConversions();
    // m_Hooks keeps a reference to this manager, so the object model's calls reach this instance
    // until other hooks are set or the destructor removes these.
    SetPersistentManagerHooks(&m_Hooks);
}

PersistentManager::~PersistentManager()
{
    {
        // The inner scope gives the lock back before the members themselves are destroyed.
        MainLock lock(*this);
        // Objects read but never integrated belong to no one else.
        DestroyQueuedObjects();
        for (StreamNameSpace& entry : m_Streams)
        {
            entry.exclusions.reset();
            entry.stream.reset();
        }
        m_Remapper.reset();
        if (ConversionTable* table = GetConversionTable())
        {
            table->Clear();
        }
    }
    if (&GetPersistentManagerHooks() == &m_Hooks)
    {
        SetPersistentManagerHooks(nullptr);
    }
    if (g_PersistentManager == this)
    {
        g_PersistentManager = nullptr;
    }
}

void PersistentManager::SetFileOpener(PersistentFileOpener opener, void* userData)
{
    MainLock lock(*this);
    m_Opener = opener;
    m_OpenerUserData = userData;
}

bool PersistentManager::IsValidIndex(int32_t fileIndex) const
{
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Streams.size();
}

void PersistentManager::AddPathEntry()
{
    // The three tables share the file index, so they must grow together; PathNamePersistentManager
    // calls this once for each path it adds.
    m_Streams.emplace_back();
    m_GlobalToLocal.emplace_back(kMemSerialization);
    m_LocalToGlobal.emplace_back(kMemSerialization);
}

// The maps are arrays sorted by key, so a binary search finds the entry. The returned pointer can
// go stale at the next SetInMap on the same map, which may move the storage.
const int32_t* PersistentManager::FindInMap(const IndexMap& map, int32_t key)
{
    auto found =
        std::lower_bound(map.begin(), map.end(), key, [](const IndexPair& pair, int32_t k) { return pair.key < k; });
    return (found != map.end() && found->key == key) ? &found->value : nullptr;
}

void PersistentManager::SetInMap(IndexMap& map, int32_t key, int32_t value)
{
    auto found =
        std::lower_bound(map.begin(), map.end(), key, [](const IndexPair& pair, int32_t k) { return pair.key < k; });
    if (found != map.end() && found->key == key)
    {
        found->value = value;
        return;
    }
    // Kept as a number because push_back may move the storage and spoil the iterator.
    size_t at = static_cast<size_t>(found - map.begin());
    map.push_back(IndexPair{key, value});
    // Brings the new last pair to its sorted place: with keys 1, 3, 5 and a new 4, the position is
    // 2, and 1, 3, 5, 4 becomes 1, 3, 4, 5.
    std::rotate(map.begin() + at, map.end() - 1, map.end());
}

// Null comes back only for an invalid index. When the file cannot be opened, the entry is returned
// with a null stream, so callers test both, and the next call tries to open it again.
StreamNameSpace* PersistentManager::GetStreamEntry(int32_t fileIndex)
{
    if (!IsValidIndex(fileIndex))
    {
        return nullptr;
    }
    StreamNameSpace* entry = &m_Streams[fileIndex];
    if (entry->stream != nullptr)
    {
        return entry;
    }
    FileString path = GetPathOfIndex(fileIndex);
    if (path.empty() || m_Opener == nullptr)
    {
        return entry;
    }
    FileString resolved = RemapPath(path.c_str());
    if (!IsFileCreated(resolved.c_str()))
    {
        return entry;
    }
    std::shared_ptr<PersistentFile> file = m_Opener(resolved.c_str(), m_OpenerUserData);
    // The opener may have opened other files, which can grow the table.
    entry = &m_Streams[fileIndex];
    if (file != nullptr)
    {
        // The stream goes in first, because RegisterFileExternals reads it from the table and does
        // nothing without it.
        entry->stream = std::move(file);
        RegisterFileExternals(fileIndex);
        entry = &m_Streams[fileIndex];
    }
    return entry;
}

const PersistentManager::PathRemap* PersistentManager::FindRemap(const char* path) const
{
    auto found = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path,
                                  [](const PathRemap& remap, const char* p)
                                  { return CompareIgnoringCase(remap.path.c_str(), p) < 0; });
    if (found != m_PathRemaps.end() && CompareIgnoringCase(found->path.c_str(), path) == 0)
    {
        return &*found;
    }
    return nullptr;
}

FileString PersistentManager::RemapPath(const char* path) const
{
    if (const PathRemap* remap = FindRemap(path))
    {
        return remap->replacement;
    }
    return PathToAbsolutePath(path);
}

void PersistentManager::SetPathRemap(const char* path, const char* replacement)
{
    auto at = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path,
                               [](const PathRemap& remap, const char* p)
                               { return CompareIgnoringCase(remap.path.c_str(), p) < 0; });
    bool exists = at != m_PathRemaps.end() && CompareIgnoringCase(at->path.c_str(), path) == 0;
    if (replacement == nullptr || replacement[0] == '\0')
    {
        if (exists)
        {
            m_PathRemaps.erase(at);
        }
        return;
    }
    // A path that already has a remap keeps it; a different replacement takes effect only after
    // the old one has been removed with an empty replacement.
    if (!exists)
    {
        m_PathRemaps.insert(at, PathRemap{FileString(path), FileString(replacement)});
    }
}

bool PersistentManager::IsAllowedExternalPath(const char* path) const
{
    if (path == nullptr || path[0] == '\0')
    {
        return false;
    }
    // A remapped path passes before the other tests, since its replacement is what gets opened and
    // not the path itself.
    if (FindRemap(path) != nullptr)
    {
        return true;
    }
    // Tested ahead of the schemes, so "archive:/x/../y" is refused as well.
    if (HasParentSegment(path))
    {
        return false;
    }
    // The schemes are matched by exact case: "Archive:/x" falls through to the last test and is
    // refused for its colon.
    if (StartsWith(path, "archive:") || StartsWith(path, "mem:"))
    {
        return true;
    }
    // Anything naming a root of its own (absolute, drive or another scheme) leaves the data folder.
    return path[0] != '/' && path[0] != '\\' && std::strchr(path, ':') == nullptr;
}

// Local file numbers start at 1 in the order of the file's external list, and 0 is the file
// itself. If the list names two files with global indices 4 and 7, local 1 maps to 4 and local 2
// to 7, and the other map holds the reverse. A refused reference still uses up its number, so the
// later ones do not shift.
void PersistentManager::RegisterFileExternals(int32_t fileIndex)
{
    if (!IsValidIndex(fileIndex) || m_Streams[fileIndex].stream == nullptr)
    {
        return;
    }
    // Keep a reference: adding external indices grows the stream table.
    std::shared_ptr<PersistentFile> file = m_Streams[fileIndex].stream;
    m_Streams[fileIndex].highestID = std::max(m_Streams[fileIndex].highestID, file->GetHighestID());
    size_t count = file->GetExternalRefCount();
    for (size_t k = 1; k <= count; ++k)
    {
        const char* externalPath = file->GetExternalRefPath(k - 1);
        if (!IsAllowedExternalPath(externalPath))
        {
            // The reference stays out of the maps, so references through it resolve to none.
            ErrorString(FormatString("The file \"%s\" refers to \"%s\", which is outside the data folder; the "
                                     "reference is refused",
                                     GetPathOfIndex(fileIndex).c_str(), externalPath != nullptr ? externalPath : "")
                            .c_str());
            continue;
        }
        int32_t global = FindOrAddExternalIndex(PersistentExternalRef{externalPath}, true);
        if (global < 0 || k > static_cast<size_t>(INT32_MAX))
        {
            continue;
        }
        SetInMap(m_LocalToGlobal[fileIndex], static_cast<int32_t>(k), global);
        SetInMap(m_GlobalToLocal[fileIndex], global, static_cast<int32_t>(k));
    }
    // Entered last, so that a file listing itself among its externals still maps its own index
    // back to 0.
    SetInMap(m_LocalToGlobal[fileIndex], 0, fileIndex);
    SetInMap(m_GlobalToLocal[fileIndex], fileIndex, 0);
}

PersistentFile* PersistentManager::GetSerializedFile(const char* path)
{
    StreamNameSpace* entry = GetStreamEntry(FindOrAddPathIndex(path, true));
    return entry != nullptr ? entry->stream.get() : nullptr;
}

bool PersistentManager::IsFileOpen(const char* path)
{
    MainLock lock(*this);
    int32_t index = FindOrAddPathIndex(path, false);
    return IsValidIndex(index) && m_Streams[index].stream != nullptr;
}

bool PersistentManager::IsStreamLoaded(const char* path)
{
    ScopedMutexLock lock(m_StreamSetMutex);
    return m_LoadedStreams.count(FileString(path)) != 0;
}

void PersistentManager::AddLoadedStreamPath(const char* path)
{
    ScopedMutexLock lock(m_StreamSetMutex);
    m_LoadedStreams.insert(FileString(path));
}

InstanceID PersistentManager::GetInstanceIDForPathAndLocalID(const char* path, int64_t localID)
{
    MainLock lock(*this);
    // An id can be handed out before the file is opened: nothing here checks that the object
    // exists.
    return m_Remapper->GetOrAllocateInstanceID(FindOrAddPathIndex(path, true), localID);
}

bool PersistentManager::InstanceIDToFileAndLocalID(InstanceID id, int32_t& fileIndex, int64_t& localID)
{
    MainLock lock(*this);
    return m_Remapper->InstanceIDToFileAndLocalID(id, fileIndex, localID);
}

int32_t PersistentManager::GetClassIDForPathAndLocalID(const char* path, int64_t localID)
{
    MainLock lock(*this);
    PersistentFile* file = GetFileForObject(FindOrAddPathIndex(path, true), localID);
    return file != nullptr ? file->GetClassID(localID) : -1;
}

int32_t PersistentManager::GetSerializedClassID(InstanceID id)
{
    MainLock lock(*this);
    int32_t fileIndex = -1;
    int64_t localID = 0;
    if (!m_Remapper->InstanceIDToFileAndLocalID(id, fileIndex, localID))
    {
        return -1;
    }
    PersistentFile* file = GetFileForObject(fileIndex, localID);
    return file != nullptr ? file->GetClassID(localID) : -1;
}

// Exclusions take effect here: an excluded object is treated as if the file did not hold it,
// although the file itself is unchanged. The call may open the file.
PersistentFile* PersistentManager::GetFileForObject(int32_t fileIndex, int64_t localID)
{
    StreamNameSpace* entry = GetStreamEntry(fileIndex);
    if (entry == nullptr || entry->stream == nullptr || !entry->stream->IsAvailable(localID) ||
        entry->IsExcluded(localID))
    {
        return nullptr;
    }
    return entry->stream.get();
}

bool PersistentManager::IsObjectAvailable(InstanceID id)
{
    MainLock lock(*this);
    int32_t fileIndex = -1;
    int64_t localID = 0;
    if (!m_Remapper->InstanceIDToFileAndLocalID(id, fileIndex, localID))
    {
        return false;
    }
    PersistentFile* file = GetFileForObject(fileIndex, localID);
    if (file == nullptr)
    {
        return false;
    }
    // An object whose class is not registered, or is abstract, could not be created, so it does
    // not count as available.
    const ClassRecord* record = FindClassRecord(file->GetClassID(localID));
    return record != nullptr && !record->isAbstract;
}

void PersistentManager::ListObjectsInFile(const char* path, dynamic_array<int64_t>& localIDs,
                                          dynamic_array<int32_t>& classIDs)
{
    MainLock lock(*this);
    StreamNameSpace* entry = GetStreamEntry(FindOrAddPathIndex(path, true));
    if (entry == nullptr || entry->stream == nullptr)
    {
        return;
    }
    std::vector<int64_t> stored;
    entry->stream->ListObjectIDs(stored);
    for (int64_t localID : stored)
    {
        if (!entry->IsExcluded(localID))
        {
            localIDs.push_back(localID);
            classIDs.push_back(entry->stream->GetClassID(localID));
        }
    }
}

void PersistentManager::ListLocalIDsInFile(const char* path, dynamic_array<int64_t>& localIDs)
{
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    ListObjectsInFile(path, localIDs, classIDs);
}

void PersistentManager::ListLoadedIDsOfFile(const char* path, std::set<InstanceID>& ids)
{
    MainLock lock(*this);
    int32_t fileIndex = FindOrAddPathIndex(path, false);
    if (!IsValidIndex(fileIndex))
    {
        return;
    }
    dynamic_array<InstanceID> candidates(kMemTempAlloc);
    m_Remapper->CollectIDsOfFile(fileIndex, candidates);
    // Ids of an active range are computed and not stored, so CollectIDsOfFile leaves them out and
    // they are added here.
    if (m_Remapper->GetRangeFileIndex() == fileIndex)
    {
        // The 64-bit counter cannot wrap when the range ends near INT32_MAX. A range from 102 to
        // 108 yields 102, 104, 106 and 108.
        for (int64_t id = m_Remapper->GetRangeFirst(); id <= m_Remapper->GetRangeLast(); id += 2)
        {
            candidates.push_back(static_cast<InstanceID>(id));
        }
    }
    ScopedObjectCreationLock creationLock;
    for (InstanceID id : candidates)
    {
        if (FindLoadedObject(id) != nullptr)
        {
            ids.insert(id);
        }
    }
}

bool PersistentManager::ForgetFileIDs(const char* path)
{
    MainLock lock(*this);
    int32_t fileIndex = FindOrAddPathIndex(path, false);
    if (!IsValidIndex(fileIndex))
    {
        return false;
    }
    m_Remapper->RemoveFile(fileIndex);
    if (m_Remapper->GetRangeFileIndex() == fileIndex)
    {
        m_Remapper->ClearPreallocatedRange();
    }
    return true;
}

void PersistentManager::DetachObjectFromFile(InstanceID id, int32_t mode)
{
    Object* object = nullptr;
    {
        // The scope releases the creation lock before the main mutex is taken. ListLoadedIDsOfFile
        // takes the main mutex first and this lock second, so holding both in the opposite order
        // here could deadlock.
        ScopedObjectCreationLock creationLock;
        object = FindLoadedObject(id);
    }
    // A loaded object that is not persistent has nothing to detach. When no object is loaded, the
    // mapping is still removed below.
    if (object != nullptr && !object->IsPersistent())
    {
        return;
    }
    MainLock lock(*this);
    if (mode == 1)
    {
        // Has to come before Remove, because it finds the file and local id through the mapping.
        ExcludeObjectFromFile(id);
    }
    m_Remapper->Remove(id);
    if (object != nullptr)
    {
        object->SetPersistentBit(false);
    }
}

void PersistentManager::ExcludeObjectFromFile(InstanceID id)
{
    int32_t fileIndex = -1;
    int64_t localID = 0;
    if (!m_Remapper->InstanceIDToFileAndLocalID(id, fileIndex, localID))
    {
        return;
    }
    StreamNameSpace* entry = GetStreamEntry(fileIndex);
    if (entry == nullptr || entry->stream == nullptr)
    {
        return;
    }
    if (entry->exclusions == nullptr)
    {
        entry->exclusions = std::make_unique<dynamic_array<int64_t>>(kMemDynamicArray);
    }
    entry->exclusions->push_back(localID);
}

// A path id of 0 is the null reference. File id 0 means the active file, and other file ids go
// through its local-to-global map: if local 2 maps to 7, the pair (2, 30) becomes the instance id
// of object 30 in file 7.
InstanceID PersistentManager::LocalReferenceToInstanceID(int32_t fileID, int64_t pathID)
{
    if (pathID == 0)
    {
        return 0;
    }
    int32_t global = -1;
    if (fileID == 0)
    {
        global = m_ActiveFileIndex;
    }
    else if (IsValidIndex(m_ActiveFileIndex))
    {
        const int32_t* found = FindInMap(m_LocalToGlobal[m_ActiveFileIndex], fileID);
        if (found == nullptr)
        {
            return 0;
        }
        global = *found;
    }
    return m_Remapper->GetOrAllocateInstanceID(global, pathID);
}

void PersistentManager::InstanceIDToLocalReference(InstanceID id, int32_t& fileID, int64_t& pathID)
{
    // Cleared first, so each early return below leaves the null reference (0, 0).
    fileID = 0;
    pathID = 0;
    int32_t fileIndex = -1;
    int64_t localID = 0;
    if (id == 0 || !m_Remapper->InstanceIDToFileAndLocalID(id, fileIndex, localID) || !IsValidIndex(m_WritingFileIndex))
    {
        return;
    }
    if (const int32_t* found = FindInMap(m_GlobalToLocal[m_WritingFileIndex], fileIndex))
    {
        fileID = *found;
        pathID = localID;
        return;
    }
    PersistentFile* writing = m_Streams[m_WritingFileIndex].stream.get();
    if (writing == nullptr)
    {
        return;
    }
    // The target is not yet among the written file's externals, so it is added. The count
    // afterwards is its local number, as these start at 1: with two externals present the new one
    // is 3. Both maps are updated, so the next reference to the same file finds it and adds
    // nothing.
    writing->AddExternalRef(GetPathOfIndexAsEngineString(fileIndex).c_str());
    int32_t local = static_cast<int32_t>(writing->GetExternalRefCount());
    SetInMap(m_GlobalToLocal[m_WritingFileIndex], fileIndex, local);
    SetInMap(m_LocalToGlobal[m_WritingFileIndex], local, fileIndex);
    fileID = local;
    pathID = localID;
}

void PersistentManager::RaiseIDCounters()
{
    // Lifts the counter to at least 10000 and never lowers it: 400 becomes 10000, while 20000
    // stays. The floor is even, as instance ids must be.
    m_Remapper->SetHighestInstanceID(std::max(m_Remapper->GetHighestInstanceID(), InstanceID(10000)));
    SkipStartupInstanceIDs();
}

bool PersistentManager::ObjectModelHooks::CanProduceObject(InstanceID id)
{
    return m_Manager.IsObjectAvailable(id);
}

void PersistentManager::ObjectModelHooks::InstanceIDToFileReference(InstanceID id, int32_t& fileID, int64_t& pathID)
{
    MainLock lock(m_Manager);
    m_Manager.InstanceIDToLocalReference(id, fileID, pathID);
}

void PersistentManager::ObjectModelHooks::FileReferenceToInstanceID(int32_t fileID, int64_t pathID, InstanceID& id)
{
    MainLock lock(m_Manager);
    id = m_Manager.LocalReferenceToInstanceID(fileID, pathID);
}

void PersistentManager::ObjectModelHooks::DetachObjectFromFile(InstanceID id, int32_t mode)
{
    m_Manager.DetachObjectFromFile(id, mode);
}

int32_t PathNamePersistentManager::FindOrAddExternalIndex(const PersistentExternalRef& reference, bool create)
{
    return FindOrAddPathIndex(reference.pathName != nullptr ? reference.pathName : "", create);
}

// Paths that differ only in ASCII case share an index: once "Data/A" has 0, "data/a" also answers
// 0, and GetPathOfIndex gives back the first spelling. Without create, an unknown path answers -1
// and nothing is added.
int32_t PathNamePersistentManager::FindOrAddPathIndex(const char* path, bool create)
{
    FileString key = FileString(path).ToLower();
    auto found = m_IndexByLowerPath.find(key);
    if (found != m_IndexByLowerPath.end())
    {
        return found->second;
    }
    if (!create || m_Paths.size() >= static_cast<size_t>(INT32_MAX))
    {
        return -1;
    }
    int32_t index = static_cast<int32_t>(m_Paths.size());
    m_IndexByLowerPath.emplace(std::move(key), index);
    m_Paths.emplace_back(path);
    AddPathEntry();
    return index;
}

FileString PathNamePersistentManager::GetPathOfIndex(int32_t fileIndex) const
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Paths.size())
    {
        return FileString();
    }
    return m_Paths[fileIndex];
}

EngineString PathNamePersistentManager::GetPathOfIndexAsEngineString(int32_t fileIndex) const
{
    FileString path = GetPathOfIndex(fileIndex);
    return EngineString(path.c_str(), path.size());
}

void InitPersistentManager()
{
    // Does nothing when a manager exists already, even one that was made elsewhere and is not
    // owned here.
    if (g_PersistentManager == nullptr)
    {
        // The constructor sets the global pointer.
        g_OwnedPersistentManager = std::make_unique<PathNamePersistentManager>();
    }
}

void CleanupPersistentManager()
{
    // The destructor clears the global pointer when it names the manager going.
    g_OwnedPersistentManager.reset();
    // Comes after the owned manager is gone and has let go of its files.
    AsyncReadManager::Destroy();
}

PersistentManager* GetPersistentManagerPtr()
{
    return g_PersistentManager;
}

PersistentManager& GetPersistentManager()
{
    // Requires a manager to exist; where that is not certain, ask GetPersistentManagerPtr and test
    // for null.
    return *g_PersistentManager;
}
