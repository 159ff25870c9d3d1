#pragma once

#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Serialize/PPtr.h"

#include <vector>

class TerrainData;

// A terrain's 3D-physics presence: one height-field shape over its data's heightmap, on a static
// actor at the terrain's position (the terrain's rotation and scale are not applied). Triggers are
// not supported.
class TerrainCollider final : public Collider
{
public:
    static constexpr int32_t kClassID = 154;

    explicit TerrainCollider(MemLabelIdentifier label);

    static void InitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void CleanupBeforeDelete() override;

    bool SupportsTrigger() const override { return false; }

    // Only warns: the flag stays off.
    void SetIsTrigger(bool trigger) override;

    bool GetIsTrigger() const override { return false; }

    void Create(const Rigidbody* ignore) override;

    void ScaleChanged() override {}

    void Cleanup() override;
    // The scene freed the actors: the tree shapes report this collider too, so the tree actors are
    // forgotten with the height field's shape, never released again.
    void ForgetShape() override;
    void TransformChanged(int32_t flags) override;
    void UpdateStaticActorPose() override;

    // Nothing when equal; otherwise stores it and builds the shape again.
    void SetTerrainData(PPtr<TerrainData> data);

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }

    // Only the data's deletion (exactly that flag) drops the shape.
    void OnTerrainChanged(int32_t flags);

    bool m_EnableTreeColliders = true;
    // Static actors of the tree grid's cells, null for an empty cell; owned.
    std::vector<VorlaPhys::RigidStatic*> treeActors;

protected:
    ~TerrainCollider() override;

private:
    // While playing: static shapes for the trees from their prefabs' sphere, capsule and box colliders.
    void CreateTreeColliders(TerrainData& data);
    void ReleaseTreeActors();

    PPtr<TerrainData> m_TerrainData;
    // Membership in the heightmap's list of colliders built over its height field.
    PhysicsListNode<Collider> m_HeightmapNode;
};

VORLA_PPTR_TYPE_STRING(TerrainCollider, "TerrainCollider")
