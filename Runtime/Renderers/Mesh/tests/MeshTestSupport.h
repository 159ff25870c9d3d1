/*
 * Supplies the mesh tests with meshes and with a component that records mesh messages, both
 * created by class ID and deleted through DeleteObjectNow when their MeshObjectPtr lets go of
 * them.
 */
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <memory>
#include <string>
#include <vector>

// A component (served for class 64) that links itself into a mesh's users and records the names
// of the mesh messages it receives.
class MeshUserComponent : public Vorla::Component
{
public:
    static constexpr int32_t kUserClassID = 64;

    explicit MeshUserComponent(MemLabelIdentifier label)
        : Vorla::Component(label)
        , node(this)
    {
    }

    int32_t ClassIDOfInstance() const override { return kUserClassID; }

    ObjectUserListNode node;
    std::vector<std::string> heard;
    // Not owned, and not cleared when the sender is deleted, so follow it only while that mesh is
    // alive.
    const Object* lastSender = nullptr;
};

template <class T>
struct MeshObjectDeleter
{
    void operator()(T* object) const { DeleteObjectNow(object); }
};

template <class T>
using MeshObjectPtr = std::unique_ptr<T, MeshObjectDeleter<T>>;

inline MeshObjectPtr<Mesh> MakeMesh()
{
    return MeshObjectPtr<Mesh>(static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject)));
}

// The cast holds only if class 64 is registered to produce a MeshUserComponent. Linking the node
// is what makes the mesh's messages reach the user.
inline MeshObjectPtr<MeshUserComponent> MakeMeshUser(Mesh& mesh)
{
    MeshObjectPtr<MeshUserComponent> user(
        static_cast<MeshUserComponent*>(CreateObjectByClassID(MeshUserComponent::kUserClassID, 0, kMemBaseObject)));
    mesh.GetUsers().AddUser(user->node);
    return user;
}
