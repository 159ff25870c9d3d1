#pragma once

#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class IDRemapper;

// What the file table needs of an open serialized file; the serialized-file reader supplies it.
class PersistentFile
{
public:
    virtual ~PersistentFile() = default;

    virtual bool IsAvailable(int64_t localID) const = 0;
    // The stored class id of the local id, or -1.
    virtual int32_t GetClassID(int64_t localID) const = 0;
    // The stored objects whose class has a factory, in object-table order.
    virtual void ListObjectIDs(std::vector<int64_t>& localIDs) const = 0;
    virtual int64_t GetHighestID() const = 0;
    // The external-reference list; local file id k names entry k - 1.
    virtual size_t GetExternalRefCount() const = 0;
    virtual const char* GetExternalRefPath(size_t index) const = 0;
    virtual void AddExternalRef(const char* pathName) = 0;
};

// Opens the file at an existing resolved path (with its resource images); none when the file is
// refused. The serialized-file reader installs it; without one no file ever opens.
using PersistentFileOpener = std::shared_ptr<PersistentFile> (*)(const char* resolvedPath, void* userData);

// One external reference of a file; its GUID and type do not name the file.
struct PersistentExternalRef
{
    const char* pathName;
};

// One file index of the stream table.
struct StreamNameSpace
{
    std::shared_ptr<PersistentFile> stream; // none while the file is not open
    int64_t highestID = 0;
    std::unique_ptr<dynamic_array<int64_t>> exclusions; // local ids never read again; none when empty

    bool IsExcluded(int64_t localID) const;
};

// The authority that ties objects to serialized files: file indices by path, the two-way map
// between instance ids and (file index, local id), reference translation and exclusions. The
// operations marked "caller holds" expect the main mutex (Lock/Unlock) to be held; the others
// take it themselves. Constructing the manager installs it as the global one and as the object
// model's persistent-manager hooks, and fills the conversion table.
class PersistentManager
{
public:
    PersistentManager();
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Caller holds. -1 when the path is unknown and `create` is off.
    virtual int32_t FindOrAddExternalIndex(const PersistentExternalRef& reference, bool create) = 0;
    virtual int32_t FindOrAddPathIndex(const char* path, bool create) = 0;
    // The path as first given; empty for an unknown index.
    virtual FileString GetPathOfIndex(int32_t fileIndex) const = 0;
    virtual EngineString GetPathOfIndexAsEngineString(int32_t fileIndex) const = 0;

    void Lock() { m_Mutex.Lock(); }

    void Unlock() { m_Mutex.Unlock(); }

    Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }

    void SetFileOpener(PersistentFileOpener opener, void* userData);

    // Caller holds. Opens the file first when it is not open; none for an unknown index.
    StreamNameSpace* GetStreamEntry(int32_t fileIndex);
    // Caller holds. The replacement from the remap table, else the absolute path.
    FileString RemapPath(const char* path) const;
    // An empty replacement removes the path's pair; an existing pair for the path is kept.
    void SetPathRemap(const char* path, const char* replacement);
    // Opened on demand, the file index made when the path is new; no lock.
    PersistentFile* GetSerializedFile(const char* path);
    bool IsFileOpen(const char* path);
    bool IsStreamLoaded(const char* path);
    void AddLoadedStreamPath(const char* path);
    // Caller holds. Enters the file's external references in its reference maps.
    void RegisterFileExternals(int32_t fileIndex);

    InstanceID GetInstanceIDForPathAndLocalID(const char* path, int64_t localID);
    bool InstanceIDToFileAndLocalID(InstanceID id, int32_t& fileIndex, int64_t& localID);
    int32_t GetClassIDForPathAndLocalID(const char* path, int64_t localID);
    int32_t GetSerializedClassID(InstanceID id);
    // Caller holds. The open file when it stores the local id and does not exclude it.
    PersistentFile* GetFileForObject(int32_t fileIndex, int64_t localID);
    bool IsObjectAvailable(InstanceID id);
    void ListObjectsInFile(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<int32_t>& classIDs);
    void ListLocalIDsInFile(const char* path, dynamic_array<int64_t>& localIDs);
    void ListLoadedIDsOfFile(const char* path, std::set<InstanceID>& ids);
    bool ForgetFileIDs(const char* path);
    // Mode 0: the object leaves its file. Mode 1: it is destroyed, and later loads skip it.
    void DetachObjectFromFile(InstanceID id, int32_t mode);
    // Caller holds.
    void ExcludeObjectFromFile(InstanceID id);

    // Caller holds. Relative to the active file; 0 for a null or unresolvable reference.
    InstanceID LocalReferenceToInstanceID(int32_t fileID, int64_t pathID);
    // Caller holds. Relative to the writing file; (0, 0) without one.
    void InstanceIDToLocalReference(InstanceID id, int32_t& fileID, int64_t& pathID);

    // Stored ids continue from at least 10000, run-time ids from at most -10000.
    void RaiseIDCounters();

    // Caller holds.
    IDRemapper& GetIDRemapper() { return *m_Remapper; }

    int32_t GetActiveFileIndex() const { return m_ActiveFileIndex; }

    void SetActiveFileIndex(int32_t fileIndex) { m_ActiveFileIndex = fileIndex; }

    int32_t GetWritingFileIndex() const { return m_WritingFileIndex; }

    void SetWritingFileIndex(int32_t fileIndex) { m_WritingFileIndex = fileIndex; }

    // External references a file may name: relative paths without "..", the virtual "archive:" and
    // "mem:" roots, and the remapped paths. Others are refused when the file is opened.
    bool IsAllowedExternalPath(const char* path) const;

protected:
    // Caller holds. A closed stream entry and two empty reference maps for a new file index.
    void AddPathEntry();

private:
    struct IndexPair
    {
        int32_t key;
        int32_t value;
    };

    using IndexMap = dynamic_array<IndexPair>;

    struct PathRemap
    {
        FileString path;
        FileString replacement;
    };

    class ObjectModelHooks : public PersistentManagerHooks
    {
    public:
        explicit ObjectModelHooks(PersistentManager& manager)
            : m_Manager(manager)
        {
        }

        bool CanProduceObject(InstanceID id) override;
        void InstanceIDToFileReference(InstanceID id, int32_t& fileID, int64_t& pathID) override;
        void FileReferenceToInstanceID(int32_t fileID, int64_t pathID, InstanceID& id) override;
        void DetachObjectFromFile(InstanceID id, int32_t mode) override;

    private:
        PersistentManager& m_Manager;
    };

    static const int32_t* FindInMap(const IndexMap& map, int32_t key);
    static void SetInMap(IndexMap& map, int32_t key, int32_t value);
    bool IsValidIndex(int32_t fileIndex) const;
    const PathRemap* FindRemap(const char* path) const;

    std::vector<StreamNameSpace> m_Streams;
    std::vector<IndexMap> m_GlobalToLocal;
    std::vector<IndexMap> m_LocalToGlobal;
    std::unique_ptr<IDRemapper> m_Remapper;
    std::vector<PathRemap> m_PathRemaps; // sorted by the path, ignoring ASCII case
    int32_t m_ActiveFileIndex = -1;
    int32_t m_WritingFileIndex = -1;
    std::set<FileString> m_LoadedStreams;
    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_StreamSetMutex;
    PersistentFileOpener m_Opener = nullptr;
    void* m_OpenerUserData = nullptr;
    ObjectModelHooks m_Hooks;
};

// Names files by their path strings, compared without ASCII case; the first spelling is kept.
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager() = default;
    ~PathNamePersistentManager() override = default;

    int32_t FindOrAddExternalIndex(const PersistentExternalRef& reference, bool create) override;
    int32_t FindOrAddPathIndex(const char* path, bool create) override;
    FileString GetPathOfIndex(int32_t fileIndex) const override;
    EngineString GetPathOfIndexAsEngineString(int32_t fileIndex) const override;

private:
    std::map<FileString, int32_t> m_IndexByLowerPath;
    std::vector<FileString> m_Paths;
};

void InitPersistentManager();
// Destroys the manager, then the asynchronous reader.
void CleanupPersistentManager();
// None outside the manager's lifetime.
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();

// Script types in a file's type table have negative ids.
inline bool IsScriptTypeID(int32_t typeID)
{
    return typeID < 0;
}
