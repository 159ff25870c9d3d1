/*
 * Finds the loaded engine objects that nothing uses any more and deletes them, in a mark-and-sweep
 * pass that runs as a queued loading operation or by a direct call. Collector's four phases must
 * run in order, since each one relies on the candidate array and the indices left by the one
 * before. References come back from serialization transfers and from the script walk as instance
 * ids, and both routes end in MarkInstanceIDReachable, which sets the mark bit and stacks the
 * object for its own references to be followed. Whatever is still unmarked when the stack and the
 * roots run out is deleted in one batch.
 */
#include "Runtime/Loading/UnloadUnusedAssets.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDHash.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/BatchDelete.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/MachTimebase.h"
#include "Runtime/Serialize/RemapTransfer.h"

#include <sparsehash/dense_hash_map>

#include <atomic>
#include <limits>
#include <memory>
#include <new>

namespace
{
constexpr int32_t kGameObjectClassID = 1;
constexpr int32_t kComponentClassID = 2;
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kAssetBundleClassID = 142;
constexpr HideFlags kCollectorRootHideFlag = 32;
constexpr uint32_t kRemapFlags = kCollectUnusedAssetReferences | kSerializeForComparison;

// The candidate word: class id in bits 0 to 10, then marked, persistent and hide flag 32.
constexpr uint32_t kClassIDMask = 0x7FF;
constexpr uint32_t kMarkedBit = 1u << 29;
constexpr uint32_t kPersistentBit = 1u << 30;
constexpr uint32_t kRootHideFlagBit = 1u << 31;

// Objects of these classes are marked when reached but never put on the stack or the root list, so
// nothing they refer to is kept alive through them.
bool IsNoTraverseClass(int32_t classID)
{
    switch (classID)
    {
        case 27:  // Texture
        case 28:  // Texture2D
        case 43:  // Mesh
        case 78:  // TagManager
        case 84:  // RenderTexture
        case 89:  // Cubemap
        case 115: // MonoScript
        case 117: // Texture3D
        case 142: // AssetBundle
        // A manager found in a slot is still kept, but with its class listed here its references
        // do not keep assets loaded.
        case 147: // ResourceManager
        case 149: // NetworkManager
        case 150: // PreloadData
        case 158: // WebCamTexture
        case 171: // SparseTexture
            return true;
        default:
            return false;
    }
}

// Packs what marking needs beside the pointer, so the tests read the word and not the object. A
// persistent game object starts as 0x40000001 (class 1 plus bit 30) and becomes 0x60000001 once
// marked.
struct Candidate
{
    Object* object;
    uint32_t bits;

    int32_t ClassID() const { return static_cast<int32_t>(bits & kClassIDMask); }

    bool IsMarked() const { return (bits & kMarkedBit) != 0; }

    bool IsPersistent() const { return (bits & kPersistentBit) != 0; }
};

using ObjectMapping = google::dense_hash_map<InstanceID, uint32_t, InstanceIDHash, std::equal_to<InstanceID>,
                                             stl_allocator<std::pair<const InstanceID, uint32_t>, kMemTempAlloc>>;

class Collector;

// Visits every reference a remap transfer finds and marks it; never changes one.
class GenericSlowGarbageCollector final : public GenerateIDFunctor
{
public:
    // The reserve is the candidate count. An index is pushed only when its mark bit goes from
    // clear to set, so the stack cannot outgrow it.
    GenericSlowGarbageCollector(Collector& collector, size_t reserve)
        : m_Collector(collector)
        , m_Stack(kMemTempAlloc)
        , m_Transfer(kRemapFlags, false)
    {
        m_Stack.reserve(reserve);
        m_Transfer.SetGenerateIDFunctor(this);
    }

    // Returning the id unchanged makes the remap a pure visit: the transfer sees the value it
    // already had.
    int32_t MapInstanceID(int32_t instanceID, int32_t) override;

    dynamic_array<uint32_t>& Stack() { return m_Stack; }

    RemapTransfer& Transfer() { return m_Transfer; }

private:
    Collector& m_Collector;
    dynamic_array<uint32_t> m_Stack;
    RemapTransfer m_Transfer;
};

class Collector
{
public:
    // m_Scripts stays null when scripts are not asked for or no walker is installed. Behaviours
    // are then followed through their serialized references like other objects.
    explicit Collector(bool includeScripts)
        : m_Candidates(kMemTempAlloc)
        , m_Roots(kMemTempAlloc)
        , m_Scripts(includeScripts ? GetScriptReachability() : nullptr)
    {
        // dense_hash_map needs its empty key set before the first insert, and neither reserved
        // value may be the id of a real object.
        m_Mapping->set_empty_key(static_cast<InstanceID>(0xFFFFFFFF));
        m_Mapping->set_deleted_key(static_cast<InstanceID>(0xFFFFFFFE));
    }

    void FindLiveObjects();
    void CreateObjectMapping();
    void MarkObjects();
    // The ids left unmarked, behaviours among them prepared for unloading; then deleted.
    void DeleteObjects();

    size_t GetExpectedCount() const { return m_ExpectedCount; }

    // Callable only while MarkObjects runs, because it pushes through m_Functor. An id missing
    // from the table is ignored: it may be a root marked before the table was built, an object
    // dropped from the candidates, or one that is not loaded. The lookup itself loads nothing.
    void MarkInstanceIDReachable(InstanceID id)
    {
        if (id == 0)
        {
            return;
        }
        auto found = m_Mapping->find(id);
        if (found == m_Mapping->end())
        {
            return;
        }
        Candidate& candidate = m_Candidates[found->second];
        if (candidate.IsMarked())
        {
            return;
        }
        // Marked before its references are followed, so cycles end: if A and B refer to each
        // other, the visit to B finds A marked and returns.
        candidate.bits |= kMarkedBit;
        if (!IsNoTraverseClass(candidate.ClassID()))
        {
            m_Functor->Stack().push_back(found->second);
        }
    }

private:
    void MarkAsRoot(uint32_t index)
    {
        Candidate& candidate = m_Candidates[index];
        candidate.bits |= kMarkedBit;
        if (!IsNoTraverseClass(candidate.ClassID()))
        {
            m_Roots.push_back(index);
        }
    }

    void MarkDependencies(uint32_t index);

    static void MarkFromScripts(InstanceID id, void* collector)
    {
        static_cast<Collector*>(collector)->MarkInstanceIDReachable(id);
    }

    dynamic_array<Candidate> m_Candidates;
    dynamic_array<uint32_t> m_Roots;
    std::atomic<int32_t> m_RootCounter{0};
    ScriptReachability* m_Scripts;
    // Points at a local of MarkObjects and is null outside that call.
    GenericSlowGarbageCollector* m_Functor = nullptr;
    // On the heap: sparsehash's key record confuses the compiler's uninitialised-use analysis
    // when the table lives inside a stack object.
    std::unique_ptr<ObjectMapping> m_Mapping = std::make_unique<ObjectMapping>();
    size_t m_ExpectedCount = 0;
};

int32_t GenericSlowGarbageCollector::MapInstanceID(int32_t instanceID, int32_t)
{
    m_Collector.MarkInstanceIDReachable(instanceID);
    return instanceID;
}

uint32_t CandidateBits(const Object& object)
{
    uint32_t bits = static_cast<uint32_t>(object.GetClassID()) & kClassIDMask;
    if (object.IsPersistent())
    {
        bits |= kPersistentBit;
    }
    if ((object.GetHideFlags() & kCollectorRootHideFlag) != 0)
    {
        bits |= kRootHideFlagBit;
    }
    return bits;
}

// Builds the candidate array and picks the first roots. An object removed here can be neither
// deleted nor traversed by this pass, because the later phases see only the candidates.
void Collector::FindLiveObjects()
{
    // Taken before the search, so that UnloadUnusedAssets can tell whether marking changed the
    // number of loaded objects.
    m_ExpectedCount = GetLoadedObjectCount();
    dynamic_array<Object*> objects(kMemTempAlloc);
    objects.reserve(m_ExpectedCount);
    FindObjectsOfClassIntoArray(Object::kClassID, &objects, false);

    m_Candidates.resize_uninitialized(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        m_Candidates[i] = Candidate{objects[i], CandidateBits(*objects[i])};
    }

    size_t count = m_Candidates.size();
    for (size_t i = 0; i < count;)
    {
        Candidate& candidate = m_Candidates[i];
        const int32_t classID = candidate.ClassID();
        const bool persistent = candidate.IsPersistent();
        bool remove = false;
        bool root = false;
        if (classID == kAssetBundleClassID)
        {
            // Bundles go only when unloaded explicitly.
            remove = true;
        }
        else if (!persistent && (classID == kGameObjectClassID || classID == kTransformClassID))
        {
            // Scene game objects and transforms are left alone. What a scene object uses is found
            // from its other components, which become roots themselves.
            remove = true;
        }
        else if (!persistent && classID == kMonoBehaviourClassID)
        {
            // A behaviour outside any game object is not a root by itself. Without hide flag 32 it
            // survives only if something reaches it.
            auto* behaviour = dynamic_cast<Vorla::Component*>(candidate.object);
            root = (behaviour != nullptr && behaviour->GetGameObjectPtr() != nullptr) ||
                   (candidate.bits & kRootHideFlagBit) != 0;
        }
        else if (!persistent && ClassDerivesFrom(classID, kComponentClassID))
        {
            root = true;
        }
        else
        {
            // Covers assets, persistent components and behaviours included: they must be reached
            // unless hide flag 32 makes them roots.
            root = (candidate.bits & kRootHideFlagBit) != 0;
        }

        if (remove)
        {
            // The last candidate fills the gap and i stays put so that it is examined too. With
            // count 5 and i 1, slot 4 moves to slot 1 and count becomes 4. Slots below i never
            // move, so indices already in m_Roots stay valid.
            candidate = m_Candidates[count - 1];
            --count;
            continue;
        }
        if (root)
        {
            MarkAsRoot(static_cast<uint32_t>(i));
        }
        ++i;
    }
    m_Candidates.resize_uninitialized(count);
}

// Must follow the compaction in FindLiveObjects, as the table stores array indices. Roots are left
// out: they are already marked, and a failed lookup has the same effect as finding them marked.
void Collector::CreateObjectMapping()
{
    m_Mapping->resize(m_Candidates.size() * 2);
    for (size_t i = 0; i < m_Candidates.size(); ++i)
    {
        if (!m_Candidates[i].IsMarked())
        {
            m_Mapping->insert(std::make_pair(m_Candidates[i].object->GetInstanceID(), static_cast<uint32_t>(i)));
        }
    }
}

// Follows the references of one marked candidate, each found object being marked and stacked
// rather than visited recursively, which keeps the call depth flat on long chains.
void Collector::MarkDependencies(uint32_t index)
{
    const Candidate candidate = m_Candidates[index];
    Object& object = *candidate.object;
    switch (candidate.ClassID())
    {
        case kGameObjectClassID:
            // A prefab's game object keeps all its components. The generic transfer is skipped, so
            // only the component list counts here.
            if (candidate.IsPersistent())
            {
                Vorla::GameObject& gameObject = static_cast<Vorla::GameObject&>(object);
                for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
                {
                    if (Vorla::Component* component = gameObject.GetComponentAtIndex(i))
                    {
                        MarkInstanceIDReachable(component->GetInstanceID());
                    }
                }
            }
            return;
        case kMonoBehaviourClassID:
            if (m_Scripts != nullptr)
            {
                if (auto* component = dynamic_cast<Vorla::Component*>(&object))
                {
                    // Reaching one behaviour of a prefab keeps the whole prefab, since its game
                    // object in turn marks every component. A scene behaviour's game object is not
                    // a candidate and needs no mark.
                    if (candidate.IsPersistent() && component->GetGameObjectPtr() != nullptr)
                    {
                        MarkInstanceIDReachable(component->GetGameObjectPtr()->GetInstanceID());
                    }
                }
                MarkInstanceIDReachable(m_Scripts->GetScriptOfBehaviour(object));
                // The walk through the script instance replaces the serialized transfer, hence the
                // return without reaching Transfer_Remap.
                m_Scripts->MarkFromBehaviour(object);
                return;
            }
            break;
        default:
            break;
    }
    // Each reference the transfer meets comes back through MapInstanceID and lands on the stack.
    object.Transfer_Remap(m_Functor->Transfer());
}

void Collector::MarkObjects()
{
    // Managers join the roots here because finding them by id needs the table. This has to precede
    // the store to m_RootCounter, which fixes how many roots are visited.
    for (int32_t slot = 0; slot < kManagerSlotCount; ++slot)
    {
        GameManager* manager = GetManagerBySlot(slot);
        if (manager == nullptr)
        {
            continue;
        }
        auto found = m_Mapping->find(manager->GetInstanceID());
        if (found != m_Mapping->end() && !m_Candidates[found->second].IsMarked())
        {
            MarkAsRoot(found->second);
        }
    }

    GenericSlowGarbageCollector functor(*this, m_Candidates.size());
    m_Functor = &functor;
    if (m_Scripts != nullptr)
    {
        m_Scripts->Begin(&Collector::MarkFromScripts, this);
    }
    m_RootCounter.store(static_cast<int32_t>(m_Roots.size()), std::memory_order_release);
    if (m_Scripts != nullptr)
    {
        // Objects reached from static fields go on the stack, not into m_Roots, so the root count
        // just stored remains right.
        m_Scripts->MarkFromStatics();
    }

    dynamic_array<uint32_t>& stack = functor.Stack();
    for (;;)
    {
        // Roots are taken from the end. With 3 roots, next runs 2, 1, 0, -1. The -1 round visits
        // no root but still drains the stack, so objects marked from statics are followed even
        // when there are no roots at all.
        const int32_t next = m_RootCounter.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (next >= 0)
        {
            MarkDependencies(m_Roots[next]);
        }
        while (!stack.empty())
        {
            const uint32_t index = stack.back();
            stack.pop_back();
            MarkDependencies(index);
        }
        if (next < 0)
        {
            break;
        }
    }

    if (m_Scripts != nullptr)
    {
        m_Scripts->End();
    }
    m_Functor = nullptr;
}

// Collects ids before any script clean-up runs, and does not touch the candidate pointers
// afterwards, as clean-up code may destroy objects.
void Collector::DeleteObjects()
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    dynamic_array<InstanceID> behaviours(kMemTempAlloc);
    for (const Candidate& candidate : m_Candidates)
    {
        if (!candidate.IsMarked())
        {
            const InstanceID id = candidate.object->GetInstanceID();
            (candidate.ClassID() == kMonoBehaviourClassID ? behaviours : ids).push_back(id);
        }
    }
    // Asks for the installed walker rather than m_Scripts, so behaviours get their clean-up even
    // when script references were not counted.
    if (ScriptReachability* scripts = GetScriptReachability())
    {
        for (InstanceID id : behaviours)
        {
            // Looked up again by id, so a behaviour that is no longer loaded is skipped.
            if (Object* behaviour = FindLoadedObject(id))
            {
                scripts->PrepareScriptForUnload(*behaviour);
            }
        }
    }
    ids.insert(ids.end(), behaviours.begin(), behaviours.end());
    DeleteObjectsByID(ids.data(), static_cast<int32_t>(ids.size()));
}

ScriptReachability* g_ScriptReachability = nullptr;
} // namespace

void SetScriptReachability(ScriptReachability* reachability)
{
    g_ScriptReachability = reachability;
}

ScriptReachability* GetScriptReachability()
{
    return g_ScriptReachability;
}

void UnloadUnusedAssets(bool includeScriptReferences)
{
    const uint64_t start = MachAbsoluteTime();
    const size_t countBefore = GetLoadedObjectCount();

    Collector collector(includeScriptReferences);
    const uint64_t findStart = MachAbsoluteTime();
    collector.FindLiveObjects();
    const uint64_t mappingStart = MachAbsoluteTime();
    collector.CreateObjectMapping();
    const uint64_t markStart = MachAbsoluteTime();
    collector.MarkObjects();
    const uint64_t markEnd = MachAbsoluteTime();

    // An object loaded during marking is in neither the candidates nor the table, so its
    // references were not followed. A mismatch is reported and the deletion still goes ahead.
    if (GetLoadedObjectCount() != collector.GetExpectedCount())
    {
        // clang-format off
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
        // clang-format on
    }

    const uint64_t deleteStart = MachAbsoluteTime();
    collector.DeleteObjects();
    const uint64_t deleteEnd = MachAbsoluteTime();

    const size_t countAfter = GetLoadedObjectCount();
    const uint64_t end = MachAbsoluteTime();
    // The first number is the net change: 1200 objects before and 950 after print 250 and 950.
    LogToConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 static_cast<int>(countBefore - countAfter), static_cast<int>(countAfter));
    // clang-format off
    LogToConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                 TicksToReportMilliseconds(end - start), TicksToReportMilliseconds(mappingStart - findStart),
                 TicksToReportMilliseconds(markStart - mappingStart), TicksToReportMilliseconds(markEnd - markStart),
                 TicksToReportMilliseconds(deleteEnd - deleteStart));
    // clang-format on
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetLoadingBackend().UnloadUnusedSerializedFiles();
}

// The whole collection happens in this one call, outside any integration budget, and progress
// reaches 1 only after the deletion.
void UnloadUnusedAssetsOperation::FinishOnMainThread()
{
    UnloadUnusedAssets(m_IncludeScriptReferences);
    SetProgress(1.0f);
}

// The queue retains the operation for itself, so the returned pointer stays valid after the
// manager is done, until the caller releases its own reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptReferences)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(includeScriptReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
