// The persistent manager's loads: producing, reading, completing and integrating stored objects,
// the activation queue between those steps, and rereads.

#include "Runtime/BaseClasses/InstanceIDHash.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/IDRemapper.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <atomic>
#include <cassert>

namespace
{
constexpr int32_t kMonoScriptClassID = 115;
// These two keys are reserved by dense_hash_map to mark unused and erased slots. No object with id
// -1 or -2 may be entered in the activation queue.
constexpr InstanceID kEmptyQueueKey = -1;
constexpr InstanceID kDeletedQueueKey = -2;

std::atomic<BehaviourScriptBinder> g_ScriptBinder{nullptr};

// How deep this thread holds each of the three locks, to check the order main, integration,
// object creation. Taking an outer lock while holding only inner ones could deadlock against a
// thread that takes them in order.
struct HeldLocks
{
    // Depths rather than flags, because the loads take the same mutex again while holding it.
    // LoadRemainingProducedObjects, for instance, holds the main mutex when it calls ReadObject,
    // which takes it a second time.
    int main = 0;
    int integration = 0;
    int creation = 0;
};

thread_local HeldLocks t_Held;

// The object-creation lock, counted for the order check.
class CreationLock
{
public:
    CreationLock() { ++t_Held.creation; }

    ~CreationLock() { --t_Held.creation; }

    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;

private:
    // Taken before the count goes up and released after it goes down.
    ScopedObjectCreationLock m_Lock;
};

void ReportRecursiveLoad(InstanceID id)
{
    ReportMessage("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                  "(Constructors of script classes may not load objects either; such code belongs in OnEnable. "
                  "See stacktrace.)",
                  0, "", __LINE__, kReportError, id);
}
} // namespace

struct PersistentManager::ActivationEntry
{
    // The same id as the entry's key in the map.
    InstanceID instanceID = 0;
    // Not registered while it is queued, so a search of the loaded objects misses it. The queue
    // owns it until it is integrated, extracted or destroyed.
    Object* object = nullptr;
    bool completed = false;   // read, and AfterRead has run
    bool readClaimed = false; // a reader took it; without this it is a placeholder
};

class PersistentManager::ActivationQueue
{
public:
    using Map = google::dense_hash_map<InstanceID, ActivationEntry, InstanceIDHash>;

    ActivationQueue()
    {
        // dense_hash_map needs the empty key before its first insertion and the deleted key before
        // its first erase, so both are set when the queue is made.
        map.set_empty_key(kEmptyQueueKey);
        map.set_deleted_key(kDeletedQueueKey);
    }

    // Empties the map and gives back the storage of one that had grown large.
    void Reset() { map.clear(); }

    // Answers a pointer into the map's own storage. Any insertion may move that storage, so look
    // the entry up again after code that can produce objects, as MarkCompleted does after
    // AfterRead.
    ActivationEntry* Find(InstanceID id)
    {
        auto found = map.find(id);
        return found != map.end() ? &found->second : nullptr;
    }

    Map map;
};

void PersistentManager::ActivationQueueDeleter::operator()(ActivationQueue* queue) const
{
    delete queue;
}

PersistentManager::ActivationQueue* PersistentManager::NewActivationQueue()
{
    return new ActivationQueue();
}

void SetBehaviourScriptBinder(BehaviourScriptBinder binder)
{
    // The release store pairs with the acquire load in ProduceObject: a loading thread that sees
    // the binder also sees everything the installing thread wrote before this call.
    g_ScriptBinder.store(binder, std::memory_order_release);
}

// With weight 0.5 and a total of 4, the first step writes 1 x 0.5 / 4 = 0.125 and the fourth
// writes 0.5. Further steps stay at 0.5 because the count is capped. A total of 0 is answered with
// 1, which avoids dividing by zero.
void LoadProgress::Step()
{
    doneCount = std::min(doneCount + 1.0f, totalCount);
    if (progress != nullptr)
    {
        *progress = totalCount == 0.0f ? 1.0f : doneCount * weight / totalCount;
    }
}

namespace
{
void StepProgress(LoadProgress* progress)
{
    if (progress != nullptr)
    {
        progress->Step();
    }
}

void ReportObjectRead(LoadProgress* progress, Object* object)
{
    if (progress != nullptr && progress->objectRead != nullptr)
    {
        progress->objectRead(object, progress->userData);
    }
}
} // namespace

void PersistentManager::Lock()
{
    // Taking the main mutex again is fine whatever else is held, since this thread already owns it
    // and cannot wait. A first acquisition must come before the two inner locks.
    assert((t_Held.main > 0 || (t_Held.integration == 0 && t_Held.creation == 0)) &&
           "lock order: main mutex, integration mutex, object-creation lock");
    m_Mutex.Lock();
    ++t_Held.main;
}

void PersistentManager::Unlock()
{
    --t_Held.main;
    m_Mutex.Unlock();
}

void PersistentManager::LockIntegration()
{
    assert((t_Held.integration > 0 || t_Held.creation == 0) &&
           "lock order: main mutex, integration mutex, object-creation lock");
    m_IntegrationMutex.Lock();
    ++t_Held.integration;
}

bool PersistentManager::TryLockIntegration()
{
    assert((t_Held.integration > 0 || t_Held.creation == 0) &&
           "lock order: main mutex, integration mutex, object-creation lock");
    // The count goes up only on success, so a caller that got false must not call
    // UnlockIntegration.
    if (!m_IntegrationMutex.TryLock())
    {
        return false;
    }
    ++t_Held.integration;
    return true;
}

void PersistentManager::UnlockIntegration()
{
    --t_Held.integration;
    m_IntegrationMutex.Unlock();
}

void PersistentManager::DestroyQueuedObjects()
{
    IntegrationLock lock(*this);
    for (auto& pair : m_ActivationQueue->map)
    {
        // Queued objects were created without registering, so they are deleted by the counterpart
        // for unregistered objects. The pointers left in the map dangle until the Reset below,
        // which runs under the same lock.
        DeleteUnregisteredObject(pair.second.object);
    }
    m_ActivationQueue->Reset();
}

size_t PersistentManager::GetQueuedObjectCount()
{
    IntegrationLock lock(*this);
    return m_ActivationQueue->map.size();
}

Object* PersistentManager::ProduceObject(PersistentFile& file, int32_t fileIndex, int64_t localID, InstanceID id)
{
    PersistentProduceData data;
    if (!file.GetProduceData(localID, data))
    {
        return nullptr;
    }
    // The object gets its final id now but stays unregistered, so it cannot be found among the
    // loaded objects before its fields are read. Its queue entry is made only after this method
    // returns.
    Object* object = CreateObjectByClassID(data.classID, id, data.label, kCreateWithoutRegistering);
    if (object == nullptr)
    {
        ErrorString(FormatString("Could not produce class with ID %d", data.classID).c_str());
        return nullptr;
    }
    // Only a behaviour with a stored script reference goes on to the binding below; all other
    // objects are finished here.
    if (data.scriptPathID == 0 || !object->IsDerivedFrom(kMonoBehaviourClassID))
    {
        return object;
    }
    // The script reference is relative to the behaviour's own file.
    int32_t previousActive = m_ActiveFileIndex;
    m_ActiveFileIndex = fileIndex;
    InstanceID scriptID = LocalReferenceToInstanceID(data.scriptFileID, data.scriptPathID);
    m_ActiveFileIndex = previousActive;

    // The script may itself still wait in the queue, unregistered, so the queue is searched before
    // the loaded objects.
    Object* script = FindQueuedObject(scriptID);
    if (script == nullptr)
    {
        CreationLock creation;
        script = FindLoadedObject(scriptID);
    }
    if (script != nullptr && !script->IsDerivedFrom(kMonoScriptClassID))
    {
        script = nullptr;
    }
    if (BehaviourScriptBinder binder = g_ScriptBinder.load(std::memory_order_acquire))
    {
        // Runs under the main and integration mutexes, with the behaviour's fields still unread.
        // `script` may be none even when scriptID is set, for example when the script has not been
        // produced yet.
        binder(*object, scriptID, script);
    }
    return object;
}

Object* PersistentManager::ProduceOrClaim(PersistentFile& file, int32_t fileIndex, int64_t localID, InstanceID id,
                                          bool claim)
{
    IntegrationLock lock(*this);
    if (ActivationEntry* entry = m_ActivationQueue->Find(id))
    {
        if (claim)
        {
            // Turns a placeholder into an object being read, which keeps
            // LoadRemainingProducedObjects from picking it up. A call without claim leaves the
            // flag as it is, so a read under way is not undone.
            entry->readClaimed = true;
        }
        return entry->object;
    }
    Object* object = ProduceObject(file, fileIndex, localID, id);
    if (object == nullptr)
    {
        return nullptr;
    }
    // Entered before the read starts, which is what lets reference cycles end. Say object 20
    // refers to object 22 and back: reading 20 makes a placeholder for 22, and when 22 is read
    // later its reference finds 20 in the queue instead of producing a second copy.
    m_ActivationQueue->map[id] = ActivationEntry{id, object, false, claim};
    return object;
}

void PersistentManager::ReadIntoObject(PersistentFile& file, int32_t fileIndex, int64_t localID, bool persistent,
                                       Object& object)
{
    // Restored rather than cleared, so a read nested in another one resolves the outer one's
    // references against its own file again.
    int32_t previousActive = m_ActiveFileIndex;
    m_ActiveFileIndex = fileIndex;
    file.ReadObject(localID, persistent, object);
    m_ActiveFileIndex = previousActive;
}

void PersistentManager::MarkCompleted(InstanceID id)
{
    IntegrationLock lock(*this);
    ActivationEntry* entry = m_ActivationQueue->Find(id);
    if (entry == nullptr || entry->object == nullptr)
    {
        return;
    }
    // Runs under the integration mutex, so other threads cannot take the object from the queue
    // halfway through. The entry is marked completed only afterwards, and TakeCompletedObject
    // refuses it until then.
    entry->object->AfterRead();
    // AfterRead may have produced placeholders, which can move the entry.
    if ((entry = m_ActivationQueue->Find(id)) != nullptr)
    {
        entry->completed = true;
    }
}

// A behaviour read on its own (not in a batch that carries its script) is bound when it is
// produced, so its script is read first; otherwise its first binding finds no class.
void PersistentManager::ReadScriptBeforeBehaviour(PersistentFile& file, int32_t fileIndex, int64_t localID)
{
    PersistentProduceData data;
    if (!file.GetProduceData(localID, data) || data.scriptPathID == 0)
    {
        return;
    }
    int32_t previousActive = m_ActiveFileIndex;
    m_ActiveFileIndex = fileIndex;
    InstanceID scriptID = LocalReferenceToInstanceID(data.scriptFileID, data.scriptPathID);
    m_ActiveFileIndex = previousActive;
    // A queued script is left alone even when it is only a placeholder; ProduceObject will find it
    // in the queue and hand it to the binder.
    if (scriptID == 0 || FindQueuedObject(scriptID) != nullptr)
    {
        return;
    }
    {
        CreationLock creation;
        if (FindLoadedObject(scriptID) != nullptr)
        {
            return;
        }
    }
    // Recurses into a full read of the script, which leaves it completed in the queue before the
    // behaviour is produced.
    ReadObject(scriptID);
}

// Looks for a claimed queue entry first, then a loaded object, and only then goes to the file. A
// placeholder does not stop the read: ProduceOrClaim claims it, and its fields are read into the
// same object, so pointers already handed out stay valid. The result is queued, not integrated,
// and placeholders made by the read are left for LoadRemainingProducedObjects.
Object* PersistentManager::ReadObject(InstanceID id)
{
    MainLock main(*this);
    {
        IntegrationLock lock(*this);
        if (ActivationEntry* entry = m_ActivationQueue->Find(id); entry != nullptr && entry->readClaimed)
        {
            return entry->object;
        }
        // An object already integrated is never read a second time under the same id.
        CreationLock creation;
        if (Object* loaded = FindLoadedObject(id))
        {
            return loaded;
        }
    }
    int32_t fileIndex = -1;
    int64_t localID = 0;
    if (!m_Remapper->InstanceIDToFileAndLocalID(id, fileIndex, localID))
    {
        return nullptr;
    }
    PersistentFile* file = GetFileForObject(fileIndex, localID);
    if (file == nullptr)
    {
        return nullptr;
    }
    // Kept for the read, whatever its steps do to the file table.
    std::shared_ptr<PersistentFile> keep = m_Streams[fileIndex].stream;
    ReadScriptBeforeBehaviour(*file, fileIndex, localID);
    // Comes after the script's read, because that read may already have made a placeholder for
    // this id, which is then claimed here.
    Object* object = ProduceOrClaim(*file, fileIndex, localID, id, true);
    if (object == nullptr)
    {
        return nullptr;
    }
    ReadIntoObject(*file, fileIndex, localID, true, *object);
    MarkCompleted(id);
    return object;
}

void PersistentManager::LoadRemainingProducedObjects()
{
    MainLock main(*this);
    dynamic_array<InstanceID> placeholders(kMemTempAlloc);
    placeholders.reserve(100);
    for (;;)
    {
        // The ids are copied out first because ReadObject can insert into the map, which would
        // invalidate an iteration over it. Each round covers the placeholders known at its start;
        // those produced meanwhile are found by the next round.
        placeholders.clear();
        {
            IntegrationLock lock(*this);
            for (const auto& pair : m_ActivationQueue->map)
            {
                if (!pair.second.readClaimed)
                {
                    placeholders.push_back(pair.first);
                }
            }
        }
        if (placeholders.empty())
        {
            return;
        }
        for (InstanceID id : placeholders)
        {
            ReadObject(id);
            // A placeholder whose file lost it is integrated as produced rather than asked for
            // again forever.
            IntegrationLock lock(*this);
            if (ActivationEntry* entry = m_ActivationQueue->Find(id))
            {
                entry->readClaimed = true;
            }
        }
    }
}

void PersistentManager::MoveAllIntoQueue(LoadedObjectQueue& queue)
{
    // Moves everything, whether completed or not, so callers read the placeholders first.
    // Resetting the map afterwards leaves the receiving queue as the holder of the objects.
    queue.Reserve(m_ActivationQueue->map.size());
    for (const auto& pair : m_ActivationQueue->map)
    {
        if (pair.second.object != nullptr)
        {
            queue.Add(pair.second.object);
        }
    }
    m_ActivationQueue->Reset();
}

void PersistentManager::IntegrateAll()
{
    LoadedObjectQueue queue(kMemTempAlloc);
    MoveAllIntoQueue(queue);
    // All objects are registered before the first one is woken, so an AfterLoad step can find the
    // others of the same load by id.
    queue.RegisterAll();
    queue.AfterLoadAll();
    queue.Clear();
}

void PersistentManager::IntegrateAllLoadedObjects()
{
    // The main mutex first: the placeholders' reads take it, and taking it under the integration
    // mutex would invert the lock order.
    MainLock main(*this);
    IntegrationLock lock(*this);
    // Waking objects can produce or read further ones into the queue, so reading and integrating
    // repeat until it stays empty. The integration mutex is held throughout and keeps other
    // threads from adding entries in between.
    while (!m_ActivationQueue->map.empty())
    {
        LoadRemainingProducedObjects();
        IntegrateAll();
    }
}

Object* PersistentManager::TakeCompletedObject(InstanceID id)
{
    Object* object = nullptr;
    {
        IntegrationLock lock(*this, true);
        ActivationEntry* entry = m_ActivationQueue->Find(id);
        if (entry == nullptr || !entry->completed)
        {
            return nullptr;
        }
        // Copied before the erase, since `entry` points into the map and is not valid afterwards.
        object = entry->object;
        m_ActivationQueue->map.erase(id);
        if (object == nullptr)
        {
            return nullptr;
        }
        // Taken inside the integration mutex, which follows the lock order. Leaving the queue and
        // registering happen under that one mutex, so a thread that holds it finds the object in
        // one place or the other.
        CreationLock creation;
        if (!Object::RegisterWithClassID(*object))
        {
            // Another object holds the id (registration has reported); this copy would be lost.
            DeleteUnregisteredObject(object);
            return FindLoadedObject(id);
        }
    }
    // Called after the integration mutex has been released: this step may load other objects, and
    // taking the main mutex while holding only the integration mutex would break the lock order.
    object->AfterLoad(kAfterLoadFromFile);
    return object;
}

Object* PersistentManager::LoadObject(InstanceID id)
{
    // Completed objects are tried first with the integration mutex alone. The main mutex is held
    // for the whole length of a load, so going through it here would make the caller wait for the
    // loading thread.
    LockIntegration();
    if (Object* object = TakeCompletedObject(id))
    {
        return object;
    }
    MainLock main(*this);
    // The main mutex is held here, so an active file can only belong to a read further up this
    // thread's own stack. Integrating now would wake objects whose fields are half read.
    if (m_ActiveFileIndex != -1)
    {
        ReportRecursiveLoad(id);
        return nullptr;
    }
    if (ReadObject(id) == nullptr)
    {
        return nullptr;
    }
    IntegrateAllLoadedObjects();
    // An after-load step may have destroyed it again.
    CreationLock creation;
    return FindLoadedObject(id);
}

// Never reads, which keeps a chain of references from recursing: each referenced object is only
// produced, and its fields are filled in later from a loop. The fields of the answered object may
// therefore still be unset, and the caller should do no more than keep the pointer.
Object* PersistentManager::FindOrProduceObject(InstanceID id)
{
    // The main mutex first, for the lock order; callers inside a load hold it already.
    MainLock main(*this);
    IntegrationLock lock(*this);
    {
        CreationLock creation;
        if (Object* loaded = FindLoadedObject(id))
        {
            return loaded;
        }
    }
    if (ActivationEntry* entry = m_ActivationQueue->Find(id))
    {
        return entry->object;
    }
    int32_t fileIndex = -1;
    int64_t localID = 0;
    if (!m_Remapper->InstanceIDToFileAndLocalID(id, fileIndex, localID))
    {
        return nullptr;
    }
    PersistentFile* file = GetFileForObject(fileIndex, localID);
    if (file == nullptr)
    {
        return nullptr;
    }
    return ProduceOrClaim(*file, fileIndex, localID, id, false);
}

Object* PersistentManager::FindCompletedObject(InstanceID id)
{
    // Uses the integration mutex alone, so it does not wait for a load that holds the main mutex.
    IntegrationLock lock(*this);
    ActivationEntry* entry = m_ActivationQueue->Find(id);
    return entry != nullptr && entry->completed ? entry->object : nullptr;
}

Object* PersistentManager::FindQueuedObject(InstanceID id)
{
    IntegrationLock lock(*this);
    ActivationEntry* entry = m_ActivationQueue->Find(id);
    return entry != nullptr ? entry->object : nullptr;
}

// Ids are zeroed in place rather than removed, so position i still matches the caller's other
// arrays. The queue is checked before the loaded objects because TakeCompletedObject moves objects
// in that direction; in the opposite order, one moved between the two checks would be missed.
void PersistentManager::DropLoadedIDs(InstanceID* ids, size_t count)
{
    {
        IntegrationLock lock(*this);
        dynamic_array<InstanceID> queued(kMemTempAlloc);
        queued.reserve(m_ActivationQueue->map.size());
        for (const auto& pair : m_ActivationQueue->map)
        {
            queued.push_back(pair.first);
        }
        // One sorted copy lets every id be tested by binary search.
        std::sort(queued.begin(), queued.end());
        for (size_t i = 0; i < count; ++i)
        {
            if (std::binary_search(queued.begin(), queued.end(), ids[i]))
            {
                ids[i] = 0;
            }
        }
    }
    CreationLock creation;
    ClearLoadedInstanceIDs(ids, count);
}

void PersistentManager::LoadObjects(const InstanceID* ids, size_t count, LoadProgress* progress)
{
    if (count == 0)
    {
        return;
    }
    MainLock main(*this);
    dynamic_array<InstanceID> pending(kMemTempAlloc);
    // A working copy, because DropLoadedIDs overwrites entries and the caller's list must stay as
    // it is.
    pending.assign(ids, ids + count);
    DropLoadedIDs(pending.data(), pending.size());
    for (InstanceID id : pending)
    {
        // Steps before any skip, so objects that are already loaded or cannot be found still count
        // and the progress reaches its end.
        StepProgress(progress);
        if (id == 0)
        {
            continue;
        }
        int32_t fileIndex = -1;
        int64_t localID = 0;
        if (!m_Remapper->InstanceIDToFileAndLocalID(id, fileIndex, localID))
        {
            continue;
        }
        PersistentFile* file = GetFileForObject(fileIndex, localID);
        if (file == nullptr)
        {
            continue;
        }
        std::shared_ptr<PersistentFile> keep = m_Streams[fileIndex].stream;
        // Scripts are not read ahead here, unlike in ReadObject: a behaviour is bound to whatever
        // script is queued or loaded at this point.
        Object* object = ProduceOrClaim(*file, fileIndex, localID, id, true);
        if (object == nullptr)
        {
            continue;
        }
        ReadIntoObject(*file, fileIndex, localID, true, *object);
        MarkCompleted(id);
        ReportObjectRead(progress, object);
    }
    LoadRemainingProducedObjects();
}

int PersistentManager::LoadFileCompletely(const char* path, const int64_t* localIDs, InstanceID* outIDs, int32_t count,
                                          bool preallocate, LoadProgress* progress)
{
    MainLock main(*this);
    int32_t fileIndex = FindOrAddPathIndex(path, true);
    if (fileIndex == -1)
    {
        return 1;
    }
    StreamNameSpace* entry = GetStreamEntry(fileIndex);
    if (entry == nullptr || entry->stream == nullptr)
    {
        return 1;
    }
    // Held for the whole load: closing the file meanwhile must not free it under the reads.
    std::shared_ptr<PersistentFile> file = entry->stream;

    dynamic_array<int64_t> listed(kMemTempAlloc);
    dynamic_array<InstanceID> listedIDs(kMemTempAlloc);
    if (count == -1)
    {
        ListLocalIDsInFile(path, listed);
        localIDs = listed.data();
        count = static_cast<int32_t>(listed.size());
        listedIDs.resize_initialized(listed.size(), 0);
        outIDs = listedIDs.data();
        if (progress != nullptr)
        {
            // The number of objects is known only now. Added rather than assigned, so one progress
            // can span several files: a total of 2 becomes 5 for a file with 3 listed objects.
            progress->totalCount += static_cast<float>(count);
        }
    }
    if (count <= 0)
    {
        return 0;
    }

    bool ranged = false;
    if (preallocate)
    {
        int64_t largest = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            // Starts from 0, so negative local ids do not affect the size of the range.
            largest = std::max(largest, localIDs[i]);
        }
        InstanceID first = 0;
        // A refused range (the ids would run out) has been reported; nothing is read.
        if (!m_Remapper->PreallocateRange(fileIndex, largest, first))
        {
            return 1;
        }
        ranged = true;
        for (int32_t i = 0; i < count; ++i)
        {
            // With first = 20000, local ids 1 and 4 become 20002 and 20008. A negative local id
            // lies outside the range; it gets 0 and the read loop skips it.
            outIDs[i] = localIDs[i] < 0 ? 0 : static_cast<InstanceID>(first + 2 * localIDs[i]);
        }
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            outIDs[i] = m_Remapper->GetOrAllocateInstanceID(fileIndex, localIDs[i]);
        }
        // Objects already queued or loaded get 0 in the caller's outIDs too, which both skips them
        // below and tells the caller they were not read by this call. The preallocated branch
        // needs no such check because its ids are fresh.
        DropLoadedIDs(outIDs, static_cast<size_t>(count));
    }

    {
        int32_t previousActive = m_ActiveFileIndex;
        m_ActiveFileIndex = fileIndex;
        for (int32_t i = 0; i < count; ++i)
        {
            StepProgress(progress);
            InstanceID id = outIDs[i];
            // Destroyed objects stay out even when the caller lists them.
            if (id == 0 || m_Streams[fileIndex].IsExcluded(localIDs[i]))
            {
                continue;
            }
            Object* object = ProduceOrClaim(*file, fileIndex, localIDs[i], id, true);
            if (object == nullptr)
            {
                continue;
            }
            // Calls the file directly because the active file is already set for the whole loop.
            // AfterRead, run by MarkCompleted, therefore also sees this file as the active one.
            file->ReadObject(localIDs[i], !ranged, *object);
            MarkCompleted(id);
            ReportObjectRead(progress, object);
        }
        m_ActiveFileIndex = previousActive;
    }
    LoadRemainingProducedObjects();
    if (ranged)
    {
        // Dropped only after the remaining placeholders are read, so the range stays in place for
        // every read of this load.
        m_Remapper->ClearPreallocatedRange();
    }
    return 0;
}

void PersistentManager::ExtractObjectsIntoQueue(const InstanceID* ids, size_t count, LoadedObjectQueue& queue)
{
    IntegrationLock lock(*this);
    queue.Reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        auto found = m_ActivationQueue->map.find(ids[i]);
        if (found == m_ActivationQueue->map.end())
        {
            // Ids that are not queued are passed over, as is the second occurrence of a duplicate,
            // whose entry the first one erased.
            continue;
        }
        if (found->second.object != nullptr)
        {
            queue.Add(found->second.object);
        }
        m_ActivationQueue->map.erase(found);
    }
}

void PersistentManager::PushQueuedIDs(QueuedIDSink& queue)
{
    IntegrationLock lock(*this);
    for (const auto& pair : m_ActivationQueue->map)
    {
        // Copies ids only; the objects stay in the queue until they are taken. The sink is called
        // under the integration mutex, so Push must not take the main mutex.
        queue.Push(pair.first);
    }
}

bool PersistentManager::RereadObjectFromFile(Object& object)
{
    MainLock main(*this);
    int32_t fileIndex = -1;
    int64_t localID = 0;
    if (!m_Remapper->InstanceIDToFileAndLocalID(object.GetInstanceID(), fileIndex, localID))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    PersistentFile* file = GetFileForObject(fileIndex, localID);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    {
        int32_t previousActive = m_ActiveFileIndex;
        m_ActiveFileIndex = fileIndex;
        file->ReadObject(localID, true, object);
        // The object is read in place and has no queue entry of its own, so MarkCompleted would
        // not find it and AfterRead is called directly.
        object.AfterRead();
        m_ActiveFileIndex = previousActive;
    }
    // The active file is restored before this call; otherwise an object loaded on demand from
    // AfterLoad would be refused as a recursive load.
    object.AfterLoad(kAfterLoadFromFile);
    // The reread may refer to objects that were not loaded yet. They are waiting as placeholders
    // and are read and integrated here.
    IntegrateAllLoadedObjects();
    return true;
}

Object* PersistentManager::ObjectModelHooks::ReadObjectByInstanceID(InstanceID id)
{
    return m_Manager.LoadObject(id);
}

Object* PersistentManager::ObjectModelHooks::FindOrReadObject(InstanceID id)
{
    return m_Manager.FindOrProduceObject(id);
}

Object* PersistentManager::ObjectModelHooks::FindThreadLoadedObject(InstanceID id)
{
    return m_Manager.FindCompletedObject(id);
}
