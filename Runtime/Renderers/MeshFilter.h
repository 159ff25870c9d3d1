#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Mesh;

// Names the mesh a game object shows and pushes it to the game object's mesh renderer (and to a
// legacy mesh particle emitter), also to one added later.
class MeshFilter : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 33;
    static constexpr int32_t kMeshParticleEmitterClassID = 87;

    explicit MeshFilter(MemLabelIdentifier label)
        : Vorla::Component(label)
    {
    }

    // Class hook: "OnDidAddComponent".
    static void InitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    PPtr<Mesh> GetSharedMeshRef() const { return m_Mesh; }

    // Stores the reference and pushes it to the targets, whether they hold it already or not.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Pushes the reference only to targets that hold another.
    void AssignMeshToRenderer();

    // The legacy particles set how a mesh reaches their mesh emitter; until then it goes nowhere.
    using MeshEmitterSetter = void (*)(Vorla::Component& emitter, PPtr<Mesh> mesh, bool onlyWhenDifferent);
    static void SetMeshEmitterSetter(MeshEmitterSetter setter);

protected:
    ~MeshFilter() override = default;

private:
    void PushMesh(bool onlyWhenDifferent);

    PPtr<Mesh> m_Mesh;
};
