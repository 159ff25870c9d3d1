#pragma once

// The kit's foundation and physics object.
#include "Platform/Physics/PhysObjects.h"

namespace VorlaPhys
{
namespace Detail
{
class JointCore;
class SceneImpl;

class FoundationImpl final : public Foundation, public KitObject
{
public:
    FoundationImpl(AllocatorCallback& allocator, ErrorCallback& errorCallback)
        : m_Allocator(allocator)
        , m_ErrorCallback(errorCallback)
    {
    }

    void release() override;

    ErrorCallback& getErrorCallback() const override { return m_ErrorCallback; }

    AllocatorCallback& getAllocatorCallback() const override { return m_Allocator; }

private:
    AllocatorCallback& m_Allocator;
    ErrorCallback& m_ErrorCallback;
};

class PhysicsImpl final : public Physics, public KitObject
{
public:
    // The default material counts against it.
    static constexpr uint32_t kMaxMaterials = 65535;

    explicit PhysicsImpl(const TolerancesScale& scale);
    ~PhysicsImpl();

    void release() override;

    const TolerancesScale& getTolerancesScale() const override { return m_Scale; }

    Scene* createScene(const SceneDesc& desc) override;

    uint32_t getNbScenes() const override { return static_cast<uint32_t>(m_Scenes.size()); }

    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) override;

    uint32_t getNbMaterials() const override { return static_cast<uint32_t>(m_Materials.size()); }

    uint32_t getMaterials(Material** buffer, uint32_t bufferSize, uint32_t startIndex) const override;
    RigidStatic* createRigidStatic(const Transform& pose) override;
    RigidDynamic* createRigidDynamic(const Transform& pose) override;
    ConvexMesh* createConvexMesh(const ConvexMeshDesc& desc) override;
    TriangleMesh* createTriangleMesh(const TriangleMeshDesc& desc) override;
    HeightField* createHeightField(const HeightFieldDesc& desc) override;
    ConvexMesh* createConvexMesh(InputStream& stream) override;
    TriangleMesh* createTriangleMesh(InputStream& stream) override;

    MaterialImpl* GetDefaultMaterial() const { return m_Materials.empty() ? nullptr : m_Materials[0]; }

    // The material leaves the list of materials (it may live on in shapes).
    void ForgetMaterial(MaterialImpl& material);
    void ForgetScene(SceneImpl& scene);
    // The default material changed: bodies that combine it natively take its new values.
    void RefreshDefaultMaterialUsers();

    uint32_t NextShapeSerial() { return ++m_ShapeSerial; }

    void ForgetJoint(JointCore& joint);
    // An actor leaves its scene: its joints' constraints leave the world with it.
    void OnActorLeftScene(const ActorCore& actor);
    // An actor is freed: its joints keep none in its place.
    void OnActorFreed(const ActorCore& actor);
    // Puts the joints of the scene into its world or takes them out; answers those now in it.
    void SyncJoints(SceneImpl& scene, KitVector<JointCore*>& active);

    KitVector<JointCore*> m_Joints;
    // The actors' Bullet bodies, side by side.
    KitSlab m_BodySlab;
    // The actors' kit shapes.
    KitSlab m_ShapeSlab;

    bool m_HeightFieldsRegistered = false;
    bool m_ClothRegistered = false;

private:
    TolerancesScale m_Scale;
    KitVector<MaterialImpl*> m_Materials;
    KitVector<SceneImpl*> m_Scenes;
    uint32_t m_ShapeSerial = 0;
};
} // namespace Detail
} // namespace VorlaPhys
