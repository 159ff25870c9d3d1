/*
 * Copies an object, or a whole game object tree, in separate passes that share one
 * CloneRemapTable. The structure pass creates blank copies, attaches components, links transforms
 * and records (source, copy) id pairs. After the table is sorted, the data pass streams each
 * remaining object's fields into its copy and redirects references that point inside the copied
 * set. Naming and placing come next, and waking the copies comes last, so after-load code meets
 * finished objects. The passes can't be reordered, because look-ups need a complete, sorted table.
 */
#include "Runtime/GameCode/CloneObject.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentScriptingHooks.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr size_t kReservedPairs = 64;

// The data copy leaves out what the structure copy built: the component's owner and the
// transform's parent and children.
constexpr uint32_t kCloneTransferFlags = kSkipComponentGameObject;
// Bit 28 tells the read backends that the stream is an in-memory copy.
constexpr uint32_t kCloneReadFlags = 0x10000000u | kSkipComponentGameObject;

// The component's game object for a component, the object itself for a game object.
Vorla::GameObject* RootGameObjectOf(Object& source)
{
    if (Vorla::GameObject* gameObject = dynamic_cast<Vorla::GameObject*>(&source))
    {
        return gameObject;
    }
    if (Vorla::Component* component = dynamic_cast<Vorla::Component*>(&source))
    {
        return component->GetGameObjectPtr();
    }
    return nullptr;
}

void AppendCloneSuffix(Object& clone)
{
    // Built apart first: the current name may live inside the object being renamed.
    EngineString name(clone.GetName());
    name += "(Clone)";
    clone.SetName(name.c_str());
}

// The transform of the game object a copy belongs to (or is).
Transform* PlacedTransformOf(Object& clone)
{
    if (Vorla::GameObject* gameObject = dynamic_cast<Vorla::GameObject*>(&clone))
    {
        return GetTransformOf(*gameObject);
    }
    if (Vorla::Component* component = dynamic_cast<Vorla::Component*>(&clone))
    {
        Vorla::GameObject* gameObject = component->GetGameObjectPtr();
        return gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    }
    return nullptr;
}

// Writes `source` into the stream from its start and reads it back into `clone`.
void CopySerializedFields(Object& source, Object& clone, BlockMemoryCacheWriter& writer)
{
    // Writing and reading both carry kSkipComponentGameObject, so the two sides agree on which
    // fields the stream holds. Change the flags together. Leaving the owner out also keeps the
    // read from replacing the one set by the structure copy.
    BinaryWriteTransfer write(kCloneTransferFlags);
    write.GetCachedWriter().InitWrite(writer);
    source.Transfer_BinaryWrite(write);
    write.GetCachedWriter().CompleteWriting();

    uint64_t length = writer.GetStreamLength();
    // The read cache takes its length as an int32_t, so a longer stream can't be read back. The
    // copy then keeps its blank fields but remains in the table, so it is still remapped and woken
    // with the others.
    if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    {
        ErrorStringObject("Object is too large to be cloned", source.GetInstanceID());
        return;
    }
    MemoryCacherReadBlocks cacher(writer.GetCacheBlocks(), static_cast<int32_t>(length),
                                  BlockMemoryCacheWriter::kBlockSize);
    BinaryReadTransfer read(kCloneReadFlags, clone.GetMemoryLabel());
    read.GetCachedReader().InitRead(cacher, 0, length);
    clone.Transfer_BinaryRead(read);
    read.GetCachedReader().End();
}
} // namespace

CloneRemapTable::CloneRemapTable()
    : m_Pairs(kMemTempAlloc)
{
    m_Pairs.reserve(kReservedPairs);
}

void CloneRemapTable::Sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.source < b.source; });
}

// A binary search, so it is valid only after Sort and before any further Add. With sources 10 and
// 30, looking up 20 lands on the pair for 30, the ids differ, and the result is 0.
InstanceID CloneRemapTable::FindClone(InstanceID source) const
{
    const Pair* found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                         [](const Pair& pair, InstanceID id) { return pair.source < id; });
    return found != m_Pairs.end() && found->source == source ? found->clone : 0;
}

// With the pair 10 -> -42 in the table, a reference to 10 becomes -42, while a reference to 77 has
// no pair and stays 77. The second argument has no influence on the result.
int32_t RemapFunctorTempRemapTable::MapInstanceID(int32_t instanceID, int32_t)
{
    InstanceID clone = m_Table.FindClone(instanceID);
    return clone != 0 ? clone : instanceID;
}

Object* CreateBlankClone(Object& object)
{
    Object* clone = CreateObjectByClassID(object.GetClassID(), 0, kMemBaseObject, kCreateAndRegisterNoLock);
    if (clone == nullptr)
    {
        ErrorStringObject("Object could not be cloned: its class cannot be created", object.GetInstanceID());
        return nullptr;
    }
    if (clone->IsDerivedFrom(kMonoBehaviourClassID))
    {
        // The script decides the serialized layout, so the copy needs it before its data.
        Vorla::Component* source = dynamic_cast<Vorla::Component*>(&object);
        Vorla::Component* behaviour = dynamic_cast<Vorla::Component*>(clone);
        if (source != nullptr && behaviour != nullptr)
        {
            ComponentScriptingHooks& hooks = GetComponentScriptingHooks();
            // The id is taken while the behaviour surely exists. After the script is bound the old
            // pointer may dangle, so the object is looked up again, and callers must expect null.
            InstanceID id = clone->GetInstanceID();
            hooks.SetBehaviourScript(*behaviour, hooks.GetScriptClassOfComponent(*source));
            // Binding the script may destroy the behaviour.
            clone = FindLoadedObject(id);
        }
    }
    return clone;
}

void CloneLoneObject(Object& object, CloneRemapTable& table)
{
    // On failure no pair is added, and CloneObjectData then finds no copy for the source.
    if (Object* clone = CreateBlankClone(object))
    {
        table.Add(object.GetInstanceID(), clone->GetInstanceID());
    }
}

// Works depth first: the game object, its components, then each child by recursion. Pairs are
// added as copies are made, so the table is unsorted while this runs and must not be searched yet.
Transform* CloneGameObjectTree(Vorla::GameObject& gameObject, Transform* transform, CloneRemapTable& table)
{
    Object* created = CreateObjectByClassID(Vorla::GameObject::kClassID, 0, kMemBaseObject, kCreateAndRegisterNoLock);
    Vorla::GameObject* copy = dynamic_cast<Vorla::GameObject*>(created);
    if (copy == nullptr)
    {
        ErrorStringObject("Game object could not be cloned", gameObject.GetInstanceID());
        return nullptr;
    }
    table.Add(gameObject.GetInstanceID(), copy->GetInstanceID());
    gameObject.CopyBasicProperties(*copy);

    // Components go straight into the copy's list rather than through the usual way of adding
    // them, so no requirements are planned and no after-load step runs here. The source already
    // holds the full set, and its order is kept.
    dynamic_array<Vorla::ComponentEntry>& entries = copy->GetComponentEntriesInternal();
    entries.reserve(gameObject.GetComponentCount());
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vorla::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
        {
            continue;
        }
        Vorla::Component* clone = dynamic_cast<Vorla::Component*>(CreateBlankClone(*component));
        // A component that can't be created, or that is destroyed while its script is bound, is
        // left out, and the rest of the object is still copied. Having no pair, references to it
        // keep pointing at the source's component.
        if (clone == nullptr)
        {
            continue;
        }
        entries.push_back(Vorla::ComponentEntry{gameObject.GetComponentClassIDAtIndex(i), clone});
        clone->SetGameObjectInternal(copy);
        table.Add(component->GetInstanceID(), clone->GetInstanceID());
    }

    // Null here means only that there is no transform to link. The copied game object and its
    // components exist and are in the table.
    if (transform == nullptr)
    {
        return nullptr;
    }
    Transform* copiedTransform = GetTransformOf(*copy);
    if (copiedTransform == nullptr)
    {
        return nullptr;
    }
    // The local placement must be copied here because the data pass skips plain transforms.
    copiedTransform->CopyLocalTRS(*transform);
    copiedTransform->GetChildrenInternal().reserve(transform->GetChildCount());
    for (size_t i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Vorla::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
        {
            continue;
        }
        // Appended in order, so the copies keep the sibling order.
        if (Transform* childCopy = CloneGameObjectTree(*childObject, child, table))
        {
            childCopy->LinkToParent(copiedTransform);
        }
    }
    return copiedTransform;
}

void BuildCloneTable(Object& source, CloneRemapTable& table)
{
    Vorla::GameObject* root = RootGameObjectOf(source);
    {
        // The copies are created with kCreateAndRegisterNoLock, so the lock has to be held around
        // the whole structure pass. The inner scope releases it before the sort and before any
        // field data is copied.
        ScopedObjectCreationLock lock;
        if (root != nullptr)
        {
            CloneGameObjectTree(*root, GetTransformOf(*root), table);
        }
        else
        {
            CloneLoneObject(source, table);
        }
    }
    table.Sort();
}

// The table is complete before the first field is read, since an object may refer to one that
// comes later in the loop. Remapping while copies were still being made would leave such
// references on the originals.
Object* CloneObjectData(Object& source, CloneRemapTable& table)
{
    BuildCloneTable(source, table);

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    RemapTransfer remap(kCloneTransferFlags, true);
    remap.SetGenerateIDFunctor(&functor);

    // Goes through the pairs in ascending source id, not in hierarchy order, so no step in this
    // loop may count on a parent having been handled before its children.
    for (const CloneRemapTable::Pair& pair : table)
    {
        Object* original = DereferenceInstanceID(pair.source);
        if (original == nullptr)
        {
            continue;
        }
        // Game objects and plain transforms are fully built by the structure copy; a rect
        // transform still needs its rect fields.
        int32_t classID = original->GetClassID();
        if (classID == Vorla::GameObject::kClassID || classID == Transform::kClassID)
        {
            continue;
        }
        Object* clone = DereferenceInstanceID(pair.clone);
        if (clone == nullptr)
        {
            continue;
        }
        CopySerializedFields(*original, *clone, writer);
        // The fields just read still hold the source's references, so the remap has to follow the
        // read; a remap done earlier would be overwritten.
        clone->Transfer_Remap(remap);
    }
    // The result is the copy of the object passed in, not of the tree's root. For a component
    // whose own copy was dropped this finds id 0, even though the rest of the tree may have been
    // copied.
    return DereferenceInstanceID(table.FindClone(source.GetInstanceID()));
}

Object* CloneObject(Object& source)
{
    CloneRemapTable table;
    Object* clone = CloneObjectData(source, table);
    if (clone != nullptr)
    {
        AppendCloneSuffix(*clone);
    }
    // Runs even when `clone` is null, because other objects of the tree may have been copied and
    // still need waking. The name is set before this, so after-load code sees the "(Clone)"
    // suffix.
    AwakeClonedObjects(table);
    return clone;
}

Object* CloneObjectAndPlace(Object& source, const Vector3f& position, const Quaternionf& rotation,
                            CloneRemapTable& table)
{
    Object* clone = CloneObjectData(source, table);
    if (clone == nullptr)
    {
        return nullptr;
    }
    Transform* transform = PlacedTransformOf(*clone);
    AppendCloneSuffix(*clone);
    if (transform != nullptr)
    {
        // A rect transform gets a plain after-load step before it is placed. It is also in the
        // table, so AwakeClonedObjects queues it for a further step later.
        if (transform->IsRectTransform())
        {
            transform->AfterLoad(kAfterLoadPlain);
        }
        // Set before the copies are woken, so their after-load code already sees the final
        // position and rotation.
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    return clone;
}

Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table;
    Object* clone = CloneObjectAndPlace(source, position, rotation, table);
    AwakeClonedObjects(table);
    return clone;
}

void AwakeClonedObjects(const CloneRemapTable& table)
{
    // The queue is filled completely before any after-load step runs, so every copy found has its
    // hide flags cleared by the time the first one wakes. Ids that no longer resolve are skipped.
    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    for (const CloneRemapTable::Pair& pair : table)
    {
        if (Object* clone = DereferenceInstanceID(pair.clone))
        {
            clone->SetHideFlags(0);
            queue.Add(clone);
        }
    }
    queue.AfterLoadInExecutionOrder(kAfterLoadCreatedFromCode);
}
