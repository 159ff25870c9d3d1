#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Modules/AnimationBinding.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class TypeTree;

namespace Vorla
{
class Component;
} // namespace Vorla

// Kinds of a bound property (BoundProperty::kind); the handler kinds are their custom types.
enum BoundPropertyKind : int32_t
{
    kUnboundProperty = 0,
    kBoundPosition = 1,
    kBoundRotation = 2,
    kBoundScale = 3,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundGameObjectActive = 7,
    kBoundScriptReference = 9,
};

// Value type ids the resolve operations answer beside class ids; -1 for an unresolved binding.
constexpr int32_t kBoolValueTypeID = 100001;
constexpr int32_t kFloatValueTypeID = 100002;

// One animatable field of a class: the CRC-32 of its dotted path, its byte offset inside the object
// (or inside the script instance), its kind (5, 6 or 9) and the class a kind-9 field references.
struct PropertyTableEntry
{
    uint32_t hash;
    uint32_t offset;
    int32_t kind;
    int32_t referencedClassID;
};

// The animatable fields of one native class or one script class, sorted by hash; the entries
// follow the header in the same allocation.
struct PropertyTable
{
    ScriptingClassPtr scriptClass; // null for a native class table
    int32_t classID;               // the native class id, or 114 for a script table
    uint64_t count;
    PropertyTableEntry* entries;

    // The first entry of the hash, or null.
    const PropertyTableEntry* Find(uint32_t hash) const;
    // Binds the attribute on `target` with `base` as the address the offsets count from; the
    // value type id, -1 (the record unbound) when the field is missing or of the wrong kind.
    int32_t Resolve(const GenericBinding& binding, Object& target, void* base, BoundProperty& record) const;
};

// The process's table of binding handlers by custom type and of property tables by native class id
// and by script class: it resolves a clip binding on the transform its path named to a place in an
// object. Made by a start-up callback, gone at shutdown; main thread only.
class AnimationBindingCache
{
public:
    static constexpr uint32_t kHandlerSlots = 25;
    static constexpr uint32_t kClassTableSlots = 301;

    // Null before start-up and after shutdown.
    static AnimationBindingCache* Get();

    // A later handler of the same custom type replaces the earlier one; types above 24 are ignored.
    void RegisterCustomBinding(int32_t classID, int32_t customType, IAnimationBinding* handler);

    // The caller sets the record to kind 0 and no target first. Answer: the value type id.
    int32_t BindFloat(const GenericBinding& binding, Vorla::Component& transform, BoundProperty& record);
    int32_t BindObjectReference(const GenericBinding& binding, Vorla::Component& transform, BoundProperty& record);

    // Frees every script table (they hold script classes and field offsets); run whenever the
    // script classes are replaced.
    static void ClearScriptTables();

    const IAnimationBinding* GetHandler(uint32_t customType) const;
    const PropertyTable* GetClassTable(uint32_t classID) const;

    size_t GetScriptTableCount() const { return m_ScriptTables.size(); }

    const PropertyTable* GetScriptTable(size_t index) const { return m_ScriptTables[index]; }

    // The (class id, custom type) pairs in registration order, class id in the low word.
    const dynamic_array<uint64_t>& GetRegistrations() const { return m_Registrations; }

    // The table of an object's animatable fields, from its type tree; with a script instance the
    // script fields of that class (null when it cannot be had).
    static PropertyTable* BuildPropertyTable(int32_t classID, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                             Object& object);
    // The same from a generated tree whose offsets count from an object of `objectSize` bytes and,
    // with bit 31, from a script instance of `scriptSize` bytes; a script class makes a script table.
    static PropertyTable* BuildPropertyTableFromTree(int32_t classID, ScriptingClassPtr scriptClass,
                                                     const TypeTree& tree, uint64_t objectSize, uint64_t scriptSize);
    static void FreePropertyTable(PropertyTable* table);

    AnimationBindingCache();
    ~AnimationBindingCache();
    AnimationBindingCache(const AnimationBindingCache&) = delete;
    AnimationBindingCache& operator=(const AnimationBindingCache&) = delete;

private:
    int32_t BindCustom(const GenericBinding& binding, Vorla::Component& transform, BoundProperty& record);
    int32_t BindScriptField(const GenericBinding& binding, Vorla::Component& transform, BoundProperty& record);
    int32_t BindNativeProperty(const GenericBinding& binding, Vorla::Component& transform, BoundProperty& record);

    dynamic_array<uint64_t> m_Registrations;
    dynamic_array<IAnimationBinding*> m_Handlers;
    dynamic_array<PropertyTable*> m_ClassTables;
    dynamic_array<PropertyTable*> m_ScriptTables;
    uint32_t m_ActiveStateAttribute = 0;
};
