/*
 * Supplies the loading tests with a fake backend, simple asset and component classes and an
 * operation that logs its steps. The fake keeps files as lists in memory: a load picks entries,
 * creates objects for them and remembers their ids, which are then moved to an integration queue
 * and noted once integrated. The classes hold references as plain id lists that the remap transfer
 * visits. The operation log has a lock, so that several threads can write to it.
 */
#include "Runtime/Loading/tests/LoadingTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Loading/InstanceIDQueue.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Testing/TestSetup.h"

namespace
{
constexpr int32_t kMaterialClassID = 21;
constexpr int32_t kTexture2DClassID = 28;

// Differs from its base only in the class id it reports. One shared implementation can thus act as
// several engine classes, which lets code that chooses by class id tell them apart.
class MaterialAsset final : public ReferencingAsset
{
public:
    using ReferencingAsset::ReferencingAsset;

    int32_t ClassIDOfInstance() const override { return kMaterialClassID; }
};

class TextureAsset final : public ReferencingAsset
{
public:
    using ReferencingAsset::ReferencingAsset;

    int32_t ClassIDOfInstance() const override { return kTexture2DClassID; }
};

// The lambda registers the classes while the program starts; the variable exists only to make it
// run. Without the registration, the factory could not build these test types from their class
// ids.
const bool g_Provided = []
{
    RegisterClassImplementation(
        kMaterialClassID,
        ClassImplementation{&ProduceObject<MaterialAsset>, int32_t(sizeof(MaterialAsset)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(
        kTexture2DClassID,
        ClassImplementation{&ProduceObject<TextureAsset>, int32_t(sizeof(TextureAsset)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(ReferencingComponent::kClassID,
                                ClassImplementation{&ProduceObject<ReferencingComponent>,
                                                    int32_t(sizeof(ReferencingComponent)), nullptr, nullptr, nullptr});
    return true;
}();

// Guards g_Log. Each access must hold it, as the steps of an operation may run on different
// threads.
Mutex g_LogMutex;
std::vector<std::string> g_Log;

// Only the remap kind matters to the tests; the references are visited one by one.
void VisitReferences(RemapTransfer& transfer, std::vector<InstanceID>& references)
{
    // Goes by reference because the transfer may replace the id it is handed; a copy would lose
    // the new value.
    for (InstanceID& id : references)
    {
        transfer.TransferInstanceID(id);
    }
}
} // namespace

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

// Defines the six transfer methods of a test class. Five just call the base, so the references
// list is neither written to a file nor read from one. The remap method calls the base first and
// then visits the references as well. The class must have a member named references.
#define LOADING_TEST_TRANSFERS(Class, Base)                                                                            \
    void Class::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)                                                    \
    {                                                                                                                  \
        Base::Transfer_BinaryWrite(transfer);                                                                          \
    }                                                                                                                  \
    void Class::Transfer_BinaryRead(BinaryReadTransfer& transfer)                                                      \
    {                                                                                                                  \
        Base::Transfer_BinaryRead(transfer);                                                                           \
    }                                                                                                                  \
    void Class::Transfer_Remap(RemapTransfer& transfer)                                                                \
    {                                                                                                                  \
        Base::Transfer_Remap(transfer);                                                                                \
        VisitReferences(transfer, references);                                                                         \
    }                                                                                                                  \
    void Class::Transfer_TypeTree(TypeTreeTransfer& transfer)                                                          \
    {                                                                                                                  \
        Base::Transfer_TypeTree(transfer);                                                                             \
    }                                                                                                                  \
    void Class::Transfer_SwappedRead(SwappedReadTransfer& transfer)                                                    \
    {                                                                                                                  \
        Base::Transfer_SwappedRead(transfer);                                                                          \
    }                                                                                                                  \
    void Class::Transfer_SafeRead(SafeReadTransfer& transfer)                                                          \
    {                                                                                                                  \
        Base::Transfer_SafeRead(transfer);                                                                             \
    }

LOADING_TEST_TRANSFERS(ReferencingAsset, NamedObject)
LOADING_TEST_TRANSFERS(ReferencingComponent, Vorla::Component)

int TestOperation::destroyed = 0;

// Does no work except to log its name. Together with the finish entry this shows in which order
// operations were performed and finished, for example "perform a" followed by "finish a".
void TestOperation::Perform()
{
    AppendOperationLog("perform " + m_Name);
}

void TestOperation::FinishOnMainThread()
{
    AppendOperationLog("finish " + m_Name);
}

// Swaps the log with an empty one under the lock, so the log is emptied by reading it and a second
// call returns only what was added in between.
std::vector<std::string> TakeOperationLog()
{
    ScopedMutexLock lock(g_LogMutex);
    std::vector<std::string> log;
    log.swap(g_Log);
    return log;
}

void AppendOperationLog(const std::string& entry)
{
    ScopedMutexLock lock(g_LogMutex);
    g_Log.push_back(entry);
}

// Reads nothing new: it reports objects that are already loaded. Ids without an object are skipped
// silently, so progress may hear of fewer objects than count.
void FakeLoadingBackend::LoadObjectsThreaded(const InstanceID* ids, size_t count, LoadingProgress& progress)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (Object* object = FindLoadedObject(ids[i]))
        {
            progress.ObjectRead(*object);
        }
    }
}

// Loads the whole file when localIDs is null, otherwise the listed ids in the order of the
// request: a file with 1, 2, 3 asked for 3, 1 gives 3, then 1. Ids that are not in the file are
// dropped, and an id asked for twice creates two objects. The objects stay alive until something
// else deletes them, here usually the test.
void FakeLoadingBackend::LoadFileCompletelyThreaded(const char* path, const int64_t* localIDs, size_t count,
                                                    dynamic_array<InstanceID>* loadedIDs, bool,
                                                    LoadingProgress& progress)
{
    // An unknown path gets an empty entry and so acts as an empty file. The list of loaded ids
    // grows over several calls until a test clears it.
    std::vector<int64_t>& loaded = loadedLocalIDs[path];
    const std::vector<FileObject>& objects = files[path];
    std::vector<FileObject> chosen;
    if (localIDs == nullptr)
    {
        chosen = objects;
    }
    else
    {
        // A list that is not null but has count 0 selects nothing; only a null pointer stands for
        // the whole file.
        for (size_t i = 0; i < count; ++i)
        {
            for (const FileObject& object : objects)
            {
                if (object.localID == localIDs[i])
                {
                    chosen.push_back(object);
                }
            }
        }
    }
    for (const FileObject& fileObject : chosen)
    {
        loaded.push_back(fileObject.localID);
        Object* object = CreateObjectByClassID(fileObject.classID, 0, kMemBaseObject);
        // If the class can't be created, id 0 is still added to loadedIDs, which keeps one entry
        // per chosen object. Only real objects go on to awaiting and to progress.
        const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
        if (loadedIDs != nullptr)
        {
            loadedIDs->push_back(id);
        }
        if (object != nullptr)
        {
            awaiting.push_back(id);
            progress.ObjectRead(*object);
        }
    }
}

// Hands over the waiting ids in load order and then forgets them; without the clear, a second call
// would queue the same objects again.
void FakeLoadingBackend::QueueObjectsAwaitingIntegration(InstanceIDQueue& queue)
{
    for (InstanceID id : awaiting)
    {
        queue.Push(id);
    }
    awaiting.clear();
}

// Only notes the id and does not touch the object, so ids without an object work too. It also
// gives back the integration lock, which must therefore be held on entry.
void FakeLoadingBackend::IntegrateThreadedObject(InstanceID id)
{
    integrated.push_back(id);
    UnlockIntegration();
}

// Answers from the pairs a test has entered; loading a file adds none. An unknown pair gives 0,
// meaning no object, and find is used so that asking does not create an entry.
InstanceID FakeLoadingBackend::GetInstanceIDForPathAndLocalID(const char* path, int64_t localID)
{
    auto found = instanceIDs.find({path, localID});
    return found != instanceIDs.end() ? found->second : 0;
}

// Appends to both lists in step, so the same position in each describes one object. The lists are
// not cleared first, and an unknown path adds nothing to them.
void FakeLoadingBackend::ListObjectsInFile(const char* path, dynamic_array<int64_t>& localIDs,
                                           dynamic_array<int32_t>& classIDs)
{
    for (const FileObject& object : files[path])
    {
        localIDs.push_back(object.localID);
        classIDs.push_back(object.classID);
    }
}
