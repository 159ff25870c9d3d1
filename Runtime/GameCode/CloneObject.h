#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"

#include <cstddef>
#include <cstdint>

class Object;
class Transform;
struct Vector3f;
struct Quaternionf;

namespace Vorla
{
class GameObject;
} // namespace Vorla

// The (source, copy) instance ids of one instantiation. Pairs are appended while the copies are
// made, in the order they are made; after Sort they are ordered by source id for look-ups.
class CloneRemapTable
{
public:
    struct Pair
    {
        InstanceID source;
        InstanceID clone;
    };

    // Temporary memory, with room for 64 pairs.
    CloneRemapTable();

    void Add(InstanceID source, InstanceID clone) { m_Pairs.push_back(Pair{source, clone}); }

    // Ascending signed order of the source ids.
    void Sort();
    // The copy of `source` in a sorted table; 0 when `source` was not copied.
    InstanceID FindClone(InstanceID source) const;

    size_t size() const { return m_Pairs.size(); }

    const Pair* begin() const { return m_Pairs.begin(); }

    const Pair* end() const { return m_Pairs.end(); }

private:
    dynamic_array<Pair> m_Pairs;
};

// Redirects every reference to a copied object to its copy; references to anything else stay.
class RemapFunctorTempRemapTable final : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const CloneRemapTable& table)
        : m_Table(table)
    {
    }

    int32_t MapInstanceID(int32_t instanceID, int32_t metaFlags) override;

private:
    const CloneRemapTable& m_Table;
};

// The copy of `source`: a game object, or a component attached to one, copies the whole game
// object with its components and its transform subtree (and the copy of the given component is
// returned); anything else is copied alone. References between copied objects point at the copies.
// The copy's name gains "(Clone)"; every copy has its hide flags cleared and runs its after-load
// step. None when the object could not be copied.
Object* CloneObject(Object& source);

// As CloneObject, with the root copy's transform placed at the world position and rotation.
Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation);

// Copies, names and places without waking the copies: the caller runs AwakeClonedObjects with the
// same table once it is ready.
Object* CloneObjectAndPlace(Object& source, const Vector3f& position, const Quaternionf& rotation,
                            CloneRemapTable& table);

// Clears the copies' hide flags and runs their after-load step, in the loaded-object order.
void AwakeClonedObjects(const CloneRemapTable& table);

// The steps of a copy.
// Makes the copies (structure only) and fills the table, sorted.
void BuildCloneTable(Object& source, CloneRemapTable& table);
// The copy of the game object, its components and the transform subtree below `transform`; the
// result is the copied transform (none when `transform` is none or could not be copied). The
// caller holds the object-creation lock.
Transform* CloneGameObjectTree(Vorla::GameObject& gameObject, Transform* transform, CloneRemapTable& table);
void CloneLoneObject(Object& object, CloneRemapTable& table);
// A registered, empty object of the object's class; a script behaviour first gets the source's
// script. The caller holds the object-creation lock.
Object* CreateBlankClone(Object& object);
// BuildCloneTable, then every copied object's fields through a memory stream and the reference
// remap; the result is the copy of `source`.
Object* CloneObjectData(Object& source, CloneRemapTable& table);
