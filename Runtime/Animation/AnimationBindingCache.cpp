/*
 * Resolves clip bindings to places in live objects and reads or writes values there. BindFloat and
 * BindObjectReference pick a route by custom type first and class id second: a registered handler,
 * a script field, a native field or a game object's active state. The field routes look the
 * attribute hash up in a property table that is built from a type tree on first use and then kept.
 * The outcome is a BoundProperty, whose kind tells its accessors how to use the stored address,
 * target or handler. One cache, created and destroyed by init callbacks, holds the handlers and
 * tables.
 */
#include "Runtime/Animation/AnimationBindingCache.h"

#include "Runtime/Animation/AnimationClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr uint32_t kNotAnimatableMetaFlag = 0x800000;
constexpr uint32_t kBoolByteMetaFlag = 0x100;
// Marks an offset that counts from the script instance instead of the native object: 0x80000010 is
// byte 16 of the instance.
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
// A curve value counts as true when its magnitude exceeds this: 0.5 and -1 switch on, while 0,
// 0.001 and a non-number switch off.
constexpr float kBoolThreshold = 0.001f;

AnimationBindingCache* g_Cache = nullptr;

bool IsScriptComponentOf(Vorla::Component& component, ScriptingClassPtr klass)
{
    // The class test has to come first, because the cast below is valid only for a MonoBehaviour.
    if (klass == nullptr || !component.IsDerivedFrom(MonoBehaviour::kClassID))
    {
        return false;
    }
    ScriptingClassPtr own = static_cast<MonoBehaviour&>(component).GetClass();
    return own != nullptr && (own == klass || IsScriptingSubclassOf(own, klass));
}

// The script component that the binding's script asset names: the first behaviour whose script
// class is, or derives from, the asset's class. None for a reference that is no script asset.
MonoBehaviour* FindComponentByClassOrScript(const GenericBinding& binding, Vorla::GameObject& gameObject)
{
    // An id of 0, an id that finds no object and an object that is no script asset all leave klass
    // null, and the loop below then makes no round.
    Object* script = binding.script != 0 ? DereferenceInstanceID(binding.script) : nullptr;
    ScriptingClassPtr klass = script != nullptr && script->IsDerivedFrom(MonoScript::kClassID)
                                  ? static_cast<MonoScript*>(script)->GetClass()
                                  : nullptr;
    for (size_t i = 0; klass != nullptr && i < gameObject.GetComponentCount(); ++i)
    {
        Vorla::Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && IsScriptComponentOf(*component, klass))
        {
            return static_cast<MonoBehaviour*>(component);
        }
    }
    return nullptr;
}

// The engine class a managed class is or derives from; -1 when none is.
int32_t NearestEngineClassID(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Climbs from the class itself towards its ancestors, so the id found belongs to the closest
    // one that has any. Without a manager no round is made.
    for (ScriptingClassPtr at = klass; manager != nullptr && at != nullptr; at = GetScriptingClassParent(at))
    {
        const int32_t id = manager->ScriptingClassToClassID(at);
        if (id != -1)
        {
            return id;
        }
    }
    return -1;
}

// The meta flag is tested before the type name, so a float that carries it gets no kind. A UInt8
// is ambiguous between a number and a flag byte; it counts as a bool only with kBoolByteMetaFlag
// set.
int32_t GetAnimatableFieldKind(const TypeTreeNode& node, const char* typeName)
{
    if ((node.metaFlags & kNotAnimatableMetaFlag) != 0)
    {
        return kUnboundProperty;
    }
    if (std::strcmp(typeName, "float") == 0)
    {
        return kBoundFloat;
    }
    if (std::strcmp(typeName, "bool") == 0 ||
        (std::strcmp(typeName, "UInt8") == 0 && (node.metaFlags & kBoolByteMetaFlag) != 0))
    {
        return kBoundBool;
    }
    return kUnboundProperty;
}

// State shared by one whole recursion of CollectAnimatableFields: which table is wanted, the size
// limits and the entries found so far. The list is temporary, and BuildPropertyTableFromTree
// copies it into the finished table.
struct TableWalk
{
    ScriptingClassPtr scriptClass; // null for a native table
    // Lets the walk recognise top-level fields, the only ones that may become script references.
    TypeNodeCursor root;
    uint64_t objectSize;
    uint64_t scriptSize;
    dynamic_array<PropertyTableEntry> entries{kMemTempAlloc};
};

// An entry is kept only when the whole field lies inside the object (or the script instance), so
// a write through it never leaves it; the offset -1 (0x7FFFFFFF once masked) never does.
bool FieldFits(uint32_t offset, uint64_t size, uint64_t limit)
{
    // The sum is taken in 64 bits so that it cannot wrap. With a limit of 32, a 4-byte field at 28
    // fits and one at 30 does not.
    return offset != 0x7FFFFFFFu && uint64_t(offset) + size <= limit;
}

// Walks the tree depth first and hashes each dotted path step by step. The CRC register is passed
// down unfinished, so "a.b" costs only "." and "b" on top of the register of "a"; it is finished
// only where an entry is stored. Top-level names get no leading dot.
void CollectAnimatableFields(TableWalk& walk, TypeNodeCursor node, uint32_t parentRegister, bool topLevel)
{
    const char* name = node.FieldName();
    uint32_t crc = parentRegister;
    if (!topLevel)
    {
        crc = CRC32Update(crc, ".", 1);
    }
    crc = CRC32Update(crc, name, std::strlen(name));

    const TypeTreeNode& stored = node.GetNode();
    const uint32_t offset = uint32_t(node.ByteOffset());
    const bool scriptTable = walk.scriptClass != nullptr;
    const bool inScript = (offset & kScriptOffsetBit) != 0;
    // The test is made for each node, since one tree describes both native and script fields. A
    // node of the other sort gives no entry, but its children are still visited.
    if (scriptTable == inScript)
    {
        const int32_t kind = GetAnimatableFieldKind(stored, node.TypeName());
        const uint32_t fieldOffset = offset & ~kScriptOffsetBit;
        const uint64_t limit = scriptTable ? walk.scriptSize : walk.objectSize;
        // A node without a positive size is checked as one byte, so its start must still lie
        // inside the limit.
        const uint64_t size = stored.byteSize > 0 ? uint64_t(stored.byteSize) : 1;
        if (kind != kUnboundProperty)
        {
            // An offset of -1 has bit 31 set and therefore passes as a script offset above; the
            // unmasked value is compared here to refuse it.
            if (offset != 0xFFFFFFFFu && FieldFits(fieldOffset, size, limit))
            {
                walk.entries.push_back(PropertyTableEntry{CRC32Finish(crc), fieldOffset, kind, -1});
            }
        }
        else if (scriptTable && node.Parent() == walk.root)
        {
            // A top-level reference to an engine object (not to another script or to Object).
            ScriptingFieldPtr field = GetScriptingFieldFromName(walk.scriptClass, name);
            // A field the scripting runtime does not know leaves the type null, and a value type
            // cannot refer to an engine object; both end with -1 and give no entry.
            ScriptingClassPtr type =
                field != nullptr ? GetScriptingClassFromType(GetScriptingFieldType(field)) : nullptr;
            const int32_t referenced =
                type != nullptr && !IsScriptingClassValueType(type) ? NearestEngineClassID(type) : -1;
            // The offset comes from the scripting runtime instead of the tree node, because the
            // accessors for this kind read and write a ScriptingObjectPtr in the instance itself.
            const int32_t fieldOffsetInInstance = field != nullptr ? GetScriptingFieldOffset(field) : -1;
            if (referenced != -1 && referenced != 0 && referenced != MonoBehaviour::kClassID &&
                fieldOffsetInInstance >= 0 &&
                FieldFits(uint32_t(fieldOffsetInInstance), sizeof(ScriptingObjectPtr), walk.scriptSize))
            {
                walk.entries.push_back(PropertyTableEntry{CRC32Finish(crc), uint32_t(fieldOffsetInInstance),
                                                          kBoundScriptReference, referenced});
            }
        }
    }
    for (TypeNodeCursor child = node.FirstChild(); child; child = child.NextSibling())
    {
        CollectAnimatableFields(walk, child, crc, false);
    }
}

void DescribeForTable(void* object, TypeTreeTransfer& transfer)
{
    // The address must have been an Object pointer when it became void*, as it is in
    // BuildPropertyTable; the cast back restores that same type.
    static_cast<Object*>(object)->Transfer_TypeTree(transfer);
}

void InitializeBindingCache()
{
    void* memory = MemAllocLabelled(sizeof(AnimationBindingCache), kMemAnimation, 16, "", __LINE__);
    g_Cache = new (memory) AnimationBindingCache();
    GetGlobalCallbacks().scriptClassesReplaced.Register(&AnimationBindingCache::ClearScriptTables);
}

// Undoes InitializeBindingCache in reverse. The callback is unregistered before the cache goes,
// and since the object was made by placement new, its destructor is called by hand before the
// memory is returned under the same label. A second call finds null and does nothing.
void CleanupBindingCache()
{
    if (g_Cache == nullptr)
    {
        return;
    }
    GetGlobalCallbacks().scriptClassesReplaced.Unregister(&AnimationBindingCache::ClearScriptTables);
    g_Cache->~AnimationBindingCache();
    MemFreeLabelled(g_Cache, kMemAnimation);
    g_Cache = nullptr;
}

// Constructing this object at load time is what hands both functions to the init callback system.
const RegisterInitCallbacksOnLoad g_BindingCacheCallbacks(&InitializeBindingCache, &CleanupBindingCache, 0);
} // namespace

// Binary search, valid only because the table is sorted by hash. With hashes 3, 7, 7, 9, looking
// for 7 gives the second entry, looking for 8 lands on 9 and gives null, and looking for 10
// reaches the end.
const PropertyTableEntry* PropertyTable::Find(uint32_t hash) const
{
    const PropertyTableEntry* begin = entries;
    const PropertyTableEntry* end = entries + count;
    const PropertyTableEntry* found =
        std::lower_bound(begin, end, hash, [](const PropertyTableEntry& e, uint32_t h) { return e.hash < h; });
    return found != end && found->hash == hash ? found : nullptr;
}

int32_t PropertyTable::Resolve(const GenericBinding& binding, Object& target, void* base, BoundProperty& record) const
{
    const PropertyTableEntry* entry = Find(binding.attribute);
    if (entry != nullptr)
    {
        // The record is filled before the kind is checked against the curve type. A mismatch, such
        // as an object curve on a float field, falls through to the lines that clear the address
        // and target again.
        record.target = &target;
        record.value = static_cast<uint8_t*>(base) + entry->offset;
        record.kind = entry->kind;
        if (binding.isPPtrCurve == 0)
        {
            if (entry->kind == kBoundBool)
            {
                return kBoolValueTypeID;
            }
            if (entry->kind == kBoundFloat)
            {
                return kFloatValueTypeID;
            }
        }
        else if (entry->kind == kBoundScriptReference)
        {
            return entry->referencedClassID;
        }
        record.value = nullptr;
        record.target = nullptr;
    }
    // Also reached when the hash is missing; the address and target are then left as the caller
    // set them.
    record.kind = kUnboundProperty;
    return -1;
}

AnimationBindingCache::AnimationBindingCache()
    : m_Registrations(kMemDynamicArray)
    , m_Handlers(kMemDynamicArray)
    , m_ClassTables(kMemDynamicArray)
    , m_ScriptTables(kMemDynamicArray)
    , m_ActiveStateAttribute(ComputeCRC32("m_IsActive", 10))
{
    // Both tables get their full size now and are indexed directly afterwards; null marks a class
    // whose table is not built yet or a custom type without a handler.
    m_ClassTables.resize_initialized(kClassTableSlots, nullptr);
    m_Handlers.resize_initialized(kHandlerSlots, nullptr);
}

// Only the property tables are owned. The handlers are plain pointers that the cache never
// deletes.
AnimationBindingCache::~AnimationBindingCache()
{
    for (PropertyTable* table : m_ClassTables)
    {
        FreePropertyTable(table);
    }
    for (PropertyTable* table : m_ScriptTables)
    {
        FreePropertyTable(table);
    }
}

AnimationBindingCache* AnimationBindingCache::Get()
{
    return g_Cache;
}

void AnimationBindingCache::RegisterCustomBinding(int32_t classID, int32_t customType, IAnimationBinding* handler)
{
    if (customType < 0 || uint32_t(customType) >= kHandlerSlots)
    {
        return;
    }
    // Both numbers go through uint32_t so that a negative class id cannot spread its sign into the
    // upper half. Class 114 with type 8 packs to 0x0000000800000072. A replaced handler leaves its
    // earlier pair in the list.
    m_Registrations.push_back(uint64_t(uint32_t(classID)) | (uint64_t(uint32_t(customType)) << 32));
    m_Handlers[uint32_t(customType)] = handler;
}

const IAnimationBinding* AnimationBindingCache::GetHandler(uint32_t customType) const
{
    return customType < kHandlerSlots ? m_Handlers[customType] : nullptr;
}

const PropertyTable* AnimationBindingCache::GetClassTable(uint32_t classID) const
{
    // Null for an id out of range and also for a class that nothing has been bound on yet, as the
    // lookup never builds a table.
    return classID < kClassTableSlots ? m_ClassTables[classID] : nullptr;
}

void AnimationBindingCache::ClearScriptTables()
{
    if (g_Cache == nullptr)
    {
        return;
    }
    // Bound records hold a copied address and kind, not a pointer to an entry, so none of them
    // refers to a table freed here. The next script binding builds its table anew.
    for (PropertyTable* table : g_Cache->m_ScriptTables)
    {
        FreePropertyTable(table);
    }
    g_Cache->m_ScriptTables.clear();
}

int32_t AnimationBindingCache::BindFloat(const GenericBinding& binding, Vorla::Component& transform,
                                         BoundProperty& record)
{
    // Custom types are tested before any class id, so a handler also takes bindings on scripts,
    // animators and game objects.
    if (binding.customType != 0)
    {
        return BindCustom(binding, transform, record);
    }
    if (binding.classID == MonoBehaviour::kClassID)
    {
        return BindScriptField(binding, transform, record);
    }
    if (binding.classID == AnimationClassID::kAnimator)
    {
        // The animator's own curves drive its parameters, which it maps itself.
        return kFloatValueTypeID;
    }
    if (binding.classID != AnimationClassID::kGameObject)
    {
        return BindNativeProperty(binding, transform, record);
    }
    Vorla::GameObject* gameObject = transform.GetGameObjectPtr();
    // An animator never switches its own game object off.
    if (binding.attribute != m_ActiveStateAttribute || binding.path == 0 || gameObject == nullptr)
    {
        return -1;
    }
    // No address is needed: the accessors for this kind cast the target back to a game object and
    // go through its active state.
    record.value = nullptr;
    record.kind = kBoundGameObjectActive;
    record.handler = nullptr;
    record.target = gameObject;
    return kBoolValueTypeID;
}

int32_t AnimationBindingCache::BindObjectReference(const GenericBinding& binding, Vorla::Component& transform,
                                                   BoundProperty& record)
{
    if (binding.customType != 0)
    {
        return BindCustom(binding, transform, record);
    }
    if (binding.classID == MonoBehaviour::kClassID)
    {
        return BindScriptField(binding, transform, record);
    }
    // Native object references are reachable only through handlers.
    return -1;
}

int32_t AnimationBindingCache::BindCustom(const GenericBinding& binding, Vorla::Component& transform,
                                          BoundProperty& record)
{
    Vorla::GameObject* gameObject = transform.GetGameObjectPtr();
    if (binding.customType >= kHandlerSlots || gameObject == nullptr)
    {
        return -1;
    }
    // A script binding is matched by its script asset, because its class id is the same for every
    // script; other bindings go by class id alone.
    Vorla::Component* component = binding.classID == MonoBehaviour::kClassID
                                      ? FindComponentByClassOrScript(binding, *gameObject)
                                      : gameObject->FindComponentDerivedFrom(binding.classID);
    const IAnimationBinding* handler = m_Handlers[binding.customType];
    if (handler == nullptr || component == nullptr)
    {
        return -1;
    }
    // The handler works on a separate record that is copied out only on success, so a refusal
    // leaves the caller's record as it was. The custom type becomes the kind, sharing one number
    // range with the built-in kinds; the float accessors reach the handler only for kinds other
    // than 0, 5, 6 and 7.
    BoundProperty prepared;
    prepared.kind = binding.customType;
    prepared.handler = handler;
    prepared.target = component;
    const int32_t result = handler->BindValue(*component, binding, prepared);
    if (result != -1)
    {
        record = prepared;
    }
    return result;
}

// Offsets in a script table count from the managed instance, so that instance is the base address
// while the behaviour is the target. A behaviour without an instance stays unbound.
int32_t AnimationBindingCache::BindScriptField(const GenericBinding& binding, Vorla::Component& transform,
                                               BoundProperty& record)
{
    Vorla::GameObject* gameObject = transform.GetGameObjectPtr();
    MonoBehaviour* behaviour = gameObject != nullptr ? FindComponentByClassOrScript(binding, *gameObject) : nullptr;
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        record.kind = kUnboundProperty;
        return -1;
    }
    ScriptingClassPtr klass = behaviour->GetClass();
    PropertyTable* table = nullptr;
    for (PropertyTable* candidate : m_ScriptTables)
    {
        // Tables are matched by the behaviour's actual class, not the class named by the binding,
        // since a subclass may have been found and has fields of its own.
        if (candidate->scriptClass == klass)
        {
            table = candidate;
            break;
        }
    }
    if (table == nullptr)
    {
        table = BuildPropertyTable(binding.classID, instance, klass, *behaviour);
        if (table == nullptr)
        {
            // A failed build is not remembered, so a later binding tries again.
            record.kind = kUnboundProperty;
            return -1;
        }
        m_ScriptTables.push_back(table);
    }
    return table->Resolve(binding, *behaviour, instance, record);
}

int32_t AnimationBindingCache::BindNativeProperty(const GenericBinding& binding, Vorla::Component& transform,
                                                  BoundProperty& record)
{
    Vorla::GameObject* gameObject = transform.GetGameObjectPtr();
    // The comparison is unsigned, so a negative class id is refused as well; 0 to 300 are valid
    // indices.
    if (binding.classID >= kClassTableSlots || gameObject == nullptr)
    {
        return -1;
    }
    Vorla::Component* component = gameObject->FindComponentDerivedFrom(binding.classID);
    if (component == nullptr)
    {
        return -1;
    }
    // One table per class id, built from the first component met.
    PropertyTable*& table = m_ClassTables[binding.classID];
    if (table == nullptr)
    {
        // The slot is held by reference, so the new table is stored in the cache at once. A null
        // result leaves the slot empty for another try.
        table = BuildPropertyTable(binding.classID, nullptr, nullptr, *component);
        if (table == nullptr)
        {
            return -1;
        }
    }
    return table->Resolve(binding, *component, component, record);
}

PropertyTable* AnimationBindingCache::BuildPropertyTable(int32_t classID, ScriptingObjectPtr instance,
                                                         ScriptingClassPtr klass, Object& object)
{
    // Sizes come from the object's own class, not from the classID argument. Without a record the
    // size is 0, no native field can fit, and a native table comes out empty.
    const ClassRecord* record = FindClassRecord(object.GetClassID());
    const uint64_t objectSize = record != nullptr && record->instanceSize > 0 ? uint64_t(record->instanceSize) : 0;
    const int32_t instanceSize = instance != nullptr && klass != nullptr ? GetScriptingClassInstanceSize(klass) : 0;
    TypeTree tree;
    // The negative guard matters because a size of -1 turned into size_t would let every offset
    // pass the limit.
    GenerateTypeTree(tree, 0, &object, size_t(objectSize), &DescribeForTable, instance,
                     size_t(std::max(instanceSize, 0)), instance != nullptr);
    return BuildPropertyTableFromTree(classID, instance != nullptr ? klass : nullptr, tree, objectSize,
                                      uint64_t(std::max(instanceSize, 0)));
}

PropertyTable* AnimationBindingCache::BuildPropertyTableFromTree(int32_t classID, ScriptingClassPtr scriptClass,
                                                                 const TypeTree& tree, uint64_t objectSize,
                                                                 uint64_t scriptSize)
{
    // The root itself is not hashed; paths begin with its children, each from a fresh CRC
    // register.
    TableWalk walk{scriptClass, tree.Root(), objectSize, scriptSize};
    for (TypeNodeCursor child = tree.Root().FirstChild(); child; child = child.NextSibling())
    {
        CollectAnimatableFields(walk, child, CRC32Begin(), true);
    }
    // Find needs this order. The sort is stable so that, if two paths share a hash, the field
    // declared first is the one found.
    std::stable_sort(walk.entries.begin(), walk.entries.end(),
                     [](const PropertyTableEntry& a, const PropertyTableEntry& b) { return a.hash < b.hash; });

    // Rounds the header up to a multiple of 4, the alignment of an entry: 32 stays 32 and 33 would
    // become 36.
    const size_t header = (sizeof(PropertyTable) + 3) & ~size_t(3);
    void* memory =
        MemAllocLabelled(header + walk.entries.size() * sizeof(PropertyTableEntry), kMemAnimation, 16, "", __LINE__);
    if (memory == nullptr)
    {
        return nullptr;
    }
    auto* table = new (memory) PropertyTable();
    table->scriptClass = scriptClass;
    table->classID = classID;
    table->count = walk.entries.size();
    table->entries = reinterpret_cast<PropertyTableEntry*>(static_cast<uint8_t*>(memory) + header);
    // An empty list may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!walk.entries.empty())
    {
        std::memcpy(table->entries, walk.entries.data(), walk.entries.size() * sizeof(PropertyTableEntry));
    }
    return table;
}

// One free releases header and entries, as they share a block. No destructor runs, so a member of
// PropertyTable that owned memory would leak.
void AnimationBindingCache::FreePropertyTable(PropertyTable* table)
{
    if (table != nullptr)
    {
        MemFreeLabelled(table, kMemAnimation);
    }
}

float BoundProperty::GetFloat() const
{
    // The kind decides which member is valid: the address for 5 and 6, the target for 7, and the
    // handler for kinds without a case here. A kind without a handler reads as 0.
    switch (kind)
    {
        case kBoundFloat:
            return *static_cast<const float*>(value);
        case kBoundBool:
            return *static_cast<const uint8_t*>(value) != 0 ? 1.0f : 0.0f;
        case kBoundGameObjectActive:
            return static_cast<const Vorla::GameObject*>(target)->IsActive() ? 1.0f : 0.0f;
        case kUnboundProperty:
            return 0.0f;
        default:
            return handler != nullptr ? handler->GetFloatValue(*this) : 0.0f;
    }
}

// True is returned only when a direct write changed the stored bytes. Active-state and handler
// writes answer false whatever they did.
bool BoundProperty::SetFloat(float newValue) const
{
    switch (kind)
    {
        case kBoundFloat:
        {
            float& stored = *static_cast<float*>(value);
            // Compared before the store overwrites the old value. A non-number differs even from
            // itself, so writing one reports a change every time.
            const bool changed = stored != newValue;
            stored = newValue;
            return changed;
        }
        case kBoundBool:
        {
            uint8_t& stored = *static_cast<uint8_t*>(value);
            const uint8_t byte = std::fabs(newValue) > kBoolThreshold ? 1 : 0;
            const bool changed = stored != byte;
            stored = byte;
            return changed;
        }
        case kBoundGameObjectActive:
            static_cast<Vorla::GameObject*>(target)->SetActive(std::fabs(newValue) > kBoolThreshold);
            return false;
        case kUnboundProperty:
            return false;
        default:
            if (handler != nullptr)
            {
                handler->SetFloatValue(*this, newValue);
            }
            return false;
    }
}

InstanceID BoundProperty::GetObjectReference() const
{
    if (kind == kBoundScriptReference)
    {
        // The field holds a managed object, so its instance id is asked from the scripting side;
        // handlers answer with an id directly.
        return GetScriptingObjectInstanceID(*static_cast<ScriptingObjectPtr*>(value));
    }
    return kind != kUnboundProperty && handler != nullptr ? handler->GetPPtrValue(*this) : 0;
}

bool BoundProperty::SetObjectReference(InstanceID id) const
{
    if (kind == kBoundScriptReference)
    {
        // An id of 0 and an id that no longer finds an object both store null in the field. The
        // comparison below is between wrapper pointers, not ids.
        Object* object = id != 0 ? DereferenceInstanceID(id) : nullptr;
        ScriptingObjectPtr wrapper = object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
        ScriptingObjectPtr& stored = *static_cast<ScriptingObjectPtr*>(value);
        const bool changed = stored != wrapper;
        stored = wrapper;
        return changed;
    }
    if (kind != kUnboundProperty && handler != nullptr)
    {
        handler->SetPPtrValue(*this, id);
    }
    return false;
}
