#pragma once

#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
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
class LoadedObjectQueue;

// What producing a stored object needs: its class, its script reference (m_FileID, m_PathID;
// m_PathID 0 for none) and the memory label it is made with.
struct PersistentProduceData
{
    int32_t classID = -1;
    int32_t scriptFileID = -1;
    int64_t scriptPathID = 0;
    MemLabelIdentifier label = kMemBaseObject;
};

// One entry of a file's type table: the class id (negative for a script type), the script's
// identity (zero for classes) and the layout hash stored at build time.
struct PersistentTypeInfo
{
    int32_t classID = 0;
    uint32_t scriptID[4] = {0, 0, 0, 0};
    uint32_t typeHash[4] = {0, 0, 0, 0};
};

// What the file table and the loads need of an open serialized file; the serialized-file reader
// supplies it (SerializedFileLoader.h).
class PersistentFile
{
public:
    virtual ~PersistentFile() = default;

    // True when the file stores its types' trees (then its objects are read checked against them).
    virtual bool HasTypeTrees() const { return true; }

    // The type table in ascending class-id order.
    virtual void ListTypes(std::vector<PersistentTypeInfo>& types) const { types.clear(); }

    // False when the file does not store the local id.
    virtual bool GetProduceData(int64_t localID, PersistentProduceData& data) const = 0;
    // Reads the stored fields into the object with the read kind the file calls for, and sets the
    // object's persistent bit as given. An unknown local id leaves the object alone.
    virtual void ReadObject(int64_t localID, bool persistent, Object& object) = 0;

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
// refused. The default opens it with the serialized-file reader.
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
    bool loadedFromStream = false;                      // opened by LoadExternalStream; the unused-file sweep keeps it

    bool IsExcluded(int64_t localID) const;
};

// How a load reports its progress, built by the loading operation. Every object position a load
// visits is one step; after an object has been read the callback (if any) runs with it.
struct LoadProgress
{
    float* progress = nullptr; // the value to update; may be null
    float weight = 0.0f;
    float totalCount = 0.0f;
    float doneCount = 0.0f;
    void* userData = nullptr;
    void (*objectRead)(Object* object, void* userData) = nullptr;

    // done = min(done + 1, total); the value becomes 1 when total is 0, else done x weight / total.
    void Step();
};

// Receives the ids of objects that wait for integration: a load operation's thread-safe id queue,
// from which the main thread takes them one by one with TakeCompletedObject.
class QueuedIDSink
{
public:
    virtual ~QueuedIDSink() = default;
    virtual void Push(InstanceID id) = 0;
};

// Binds a just-produced script behaviour to its script before its fields are read, so that its
// managed instance exists first. `scriptID` is the id of its stored script reference; `script`
// that object when it is already produced or loaded and is a script asset, else none. Installed
// by the scripting side; without one behaviours are read unbound.
using BehaviourScriptBinder = void (*)(Object& behaviour, InstanceID scriptID, Object* script);
void SetBehaviourScriptBinder(BehaviourScriptBinder binder);

// The authority that ties objects to serialized files: file indices by path, the two-way map
// between instance ids and (file index, local id), reference translation and exclusions. The
// operations marked "caller holds" expect the main mutex (Lock/Unlock) to be held; the others
// take it themselves. Constructing the manager installs it as the global one and as the object
// model's persistent-manager hooks, fills the conversion table and opens files through the
// serialized-file reader.
//
// Loading: an object is produced (made by class id with its final id, not yet findable by id),
// read, completed (its AfterRead has run) and integrated (registered and woken with AfterLoad) on
// the main thread. The first three steps may run on the loading thread; in between, objects wait
// in the activation queue, which the integration mutex guards. Lock order: main mutex, integration
// mutex, object-creation lock; taking them out of order asserts.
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

    void Lock();
    void Unlock();
    // The integration mutex alone; TakeCompletedObject expects it held and releases it.
    void LockIntegration();
    // Without waiting; true when the integration mutex is now held by this thread.
    bool TryLockIntegration();
    void UnlockIntegration();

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

    // Reading (any thread; the main mutex is taken inside). Produces or claims the object and reads
    // it into the activation queue without integrating it; a reference back to an object whose
    // read is under way answers that object. None when the id has no file or the file lacks it.
    Object* ReadObject(InstanceID id);
    void LoadObjects(const InstanceID* ids, size_t count, LoadProgress* progress);
    // 1 when the path or its file is not available (nothing read), else 0. With count -1 every
    // listed object of the file is loaded and `localIDs` / `outIDs` are not used. With preallocate
    // the ids are first + 2 x local id of a fresh range and the objects are not persistent.
    int LoadFileCompletely(const char* path, const int64_t* localIDs, InstanceID* outIDs, int32_t count,
                           bool preallocate, LoadProgress* progress);
    // The loaded or queued object, else a placeholder produced into the queue (read later by
    // LoadRemainingProducedObjects). For reads inside a load.
    Object* FindOrProduceObject(InstanceID id);
    // Activation-queue look-ups; the first answers only objects whose read has completed.
    Object* FindCompletedObject(InstanceID id);
    Object* FindQueuedObject(InstanceID id);
    // Reads every placeholder, and those their reads produce, until none is left.
    void LoadRemainingProducedObjects();
    // Sets to 0 every id that is queued or loaded already.
    void DropLoadedIDs(InstanceID* ids, size_t count);
    size_t GetQueuedObjectCount();

    // Hand-over at the end of a load on the loading thread.
    void ExtractObjectsIntoQueue(const InstanceID* ids, size_t count, LoadedObjectQueue& queue);
    void PushQueuedIDs(QueuedIDSink& queue);

    // Main thread. Loads one object on demand and integrates it with everything its read pulled
    // in; refused with an error while this thread is reading another object.
    Object* LoadObject(InstanceID id);
    bool RereadObjectFromFile(Object& object);
    // The caller holds the integration mutex (LockIntegration); it is released in every case.
    Object* TakeCompletedObject(InstanceID id);
    void IntegrateAllLoadedObjects();

    // Streams and unloading. A stream is a serialized file at `offset` inside the real file (an
    // archive); `length` counts from the real file's start, -1 for its whole length.
    bool LoadExternalStream(const char* pathName, const char* realPath, uint32_t options, int32_t offset,
                            int32_t length);
    // The file's id mappings stay: reopening it gives its objects the same ids.
    void UnloadStream(const char* path, bool dropExclusions);
    // Closes every open file that was not loaded as a stream and excludes no object.
    void UnloadUnusedStreams();
    // True when the path's file was opened by LoadExternalStream (an archive's stream).
    bool IsLoadedFromStream(const char* path);

    // External references a file may name: relative paths without "..", the virtual "archive:" and
    // "mem:" roots, and the remapped paths. Others are refused when the file is opened.
    bool IsAllowedExternalPath(const char* path) const;

protected:
    // Caller holds. A closed stream entry and two empty reference maps for a new file index.
    void AddPathEntry();

private:
    struct ActivationEntry;
    class ActivationQueue;

    struct ActivationQueueDeleter
    {
        void operator()(ActivationQueue* queue) const;
    };

    class MainLock
    {
    public:
        explicit MainLock(PersistentManager& manager)
            : m_Manager(manager)
        {
            m_Manager.Lock();
        }

        ~MainLock() { m_Manager.Unlock(); }

        MainLock(const MainLock&) = delete;
        MainLock& operator=(const MainLock&) = delete;

    private:
        PersistentManager& m_Manager;
    };

    // Takes the integration mutex, or adopts it when the caller already took it for this scope.
    class IntegrationLock
    {
    public:
        explicit IntegrationLock(PersistentManager& manager, bool adopt = false)
            : m_Manager(manager)
        {
            if (!adopt)
            {
                m_Manager.LockIntegration();
            }
        }

        ~IntegrationLock() { m_Manager.UnlockIntegration(); }

        IntegrationLock(const IntegrationLock&) = delete;
        IntegrationLock& operator=(const IntegrationLock&) = delete;

    private:
        PersistentManager& m_Manager;
    };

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
        Object* ReadObjectByInstanceID(InstanceID id) override;
        Object* FindOrReadObject(InstanceID id) override;
        Object* FindThreadLoadedObject(InstanceID id) override;

    private:
        PersistentManager& m_Manager;
    };

    static ActivationQueue* NewActivationQueue();
    // Caller holds the main mutex. The queued object of the id (claimed for reading when asked),
    // else a newly produced one entered in the queue; none when it cannot be produced.
    Object* ProduceOrClaim(PersistentFile& file, int32_t fileIndex, int64_t localID, InstanceID id, bool claim);
    void ReadScriptBeforeBehaviour(PersistentFile& file, int32_t fileIndex, int64_t localID);
    Object* ProduceObject(PersistentFile& file, int32_t fileIndex, int64_t localID, InstanceID id);
    // Caller holds the main mutex. Reads with the file as the active file, then restores it.
    void ReadIntoObject(PersistentFile& file, int32_t fileIndex, int64_t localID, bool persistent, Object& object);
    void MarkCompleted(InstanceID id);
    // Caller holds the main and integration mutexes.
    void IntegrateAll();
    void MoveAllIntoQueue(LoadedObjectQueue& queue);
    // Caller holds the main mutex.
    void CloseStream(int32_t fileIndex, bool dropExclusions);
    void DestroyQueuedObjects();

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
    std::unique_ptr<ActivationQueue, ActivationQueueDeleter> m_ActivationQueue;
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
