#pragma once

// The kit's materials, shapes and rigid actors over Bullet. An actor is one Bullet rigid body
// whose simulation shapes form one compound; its trigger and query-only shapes are ghost objects
// that follow it. Every Bullet child shape and ghost carries its kit shape as user pointer, every
// body its actor.
#include "Platform/Physics/PhysGeometry.h"

class btCollisionShape;
class btCompoundShape;
class btEmptyShape;
class btGhostObject;
class btRigidBody;

namespace VorlaPhys
{
namespace Detail
{
class ActorCore;
class PhysicsImpl;
struct PairRecord;
class SceneImpl;

class MaterialImpl final : public Material, public KitObject
{
public:
    MaterialImpl(PhysicsImpl& physics, float staticFriction, float dynamicFriction, float restitution);
    void release() override;
    void setDynamicFriction(float coefficient) override;

    float getDynamicFriction() const override { return m_DynamicFriction; }

    void setStaticFriction(float coefficient) override;

    float getStaticFriction() const override { return m_StaticFriction; }

    void setRestitution(float restitution) override;

    float getRestitution() const override { return m_Restitution; }

    void setFrictionCombineMode(CombineMode::Enum mode) override;

    CombineMode::Enum getFrictionCombineMode() const override { return m_FrictionCombine; }

    void setRestitutionCombineMode(CombineMode::Enum mode) override;

    CombineMode::Enum getRestitutionCombineMode() const override { return m_RestitutionCombine; }

    // Shapes hold references; the material goes with the last one after its release.
    void AddRef() { ++m_RefCount; }

    void Unref();
    // Whether two bodies of this material alone may leave the combination to Bullet.
    bool CombinesNatively() const;
    // Friction and restitution of a contact between two materials.
    static void Combine(const MaterialImpl& a, const MaterialImpl& b, float& friction, float& restitution);

private:
    void NoteChanged();

    PhysicsImpl* m_Physics;
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    CombineMode::Enum m_FrictionCombine = CombineMode::eAVERAGE;
    CombineMode::Enum m_RestitutionCombine = CombineMode::eAVERAGE;
    int m_RefCount = 1;
};

// A shape's materials. Shapes nearly always hold one: that one lives inline, so that making a shape
// allocates no list.
class ShapeMaterialList
{
public:
    size_t size() const { return m_Count; }

    bool empty() const { return m_Count == 0; }

    MaterialImpl* operator[](size_t index) const { return begin()[index]; }

    MaterialImpl* const* begin() const { return m_Count <= 1 ? &m_One : m_Many.data(); }

    MaterialImpl* const* end() const { return begin() + m_Count; }

    void Assign(Material* const* materials, uint16_t count)
    {
        m_Many.clear();
        m_One = nullptr;
        if (count == 1)
        {
            m_One = static_cast<MaterialImpl*>(materials[0]);
        }
        for (uint16_t i = 0; count > 1 && i < count; ++i)
        {
            m_Many.push_back(static_cast<MaterialImpl*>(materials[i]));
        }
        m_Count = count;
    }

private:
    MaterialImpl* m_One = nullptr;
    KitVector<MaterialImpl*> m_Many;
    size_t m_Count = 0;
};

class ShapeImpl final : public Shape, public KitObject
{
public:
    ShapeImpl(ActorCore& actor, const Geometry& geometry, Material* const* materials, uint16_t materialCount,
              const Transform& localPose, uint32_t serial, float contactOffset);
    ~ShapeImpl();

    // Shapes live in their kit's shape slab: made and freed only through these two.
    static ShapeImpl* Make(ActorCore& actor, const Geometry& geometry, Material* const* materials,
                           uint16_t materialCount, const Transform& localPose, uint32_t serial, float contactOffset);
    static void Free(ShapeImpl* shape);

    void release() override;
    RigidActor* getActor() const override;

    GeometryType::Enum getGeometryType() const override { return m_Geometry.GetType(); }

    void setGeometry(const Geometry& geometry) override;
    bool getBoxGeometry(BoxGeometry& geometry) const override;
    bool getSphereGeometry(SphereGeometry& geometry) const override;
    bool getCapsuleGeometry(CapsuleGeometry& geometry) const override;
    bool getConvexMeshGeometry(ConvexMeshGeometry& geometry) const override;
    bool getTriangleMeshGeometry(TriangleMeshGeometry& geometry) const override;
    bool getHeightFieldGeometry(HeightFieldGeometry& geometry) const override;
    void setLocalPose(const Transform& pose) override;

    Transform getLocalPose() const override { return m_LocalPose; }

    void setMaterials(Material* const* materials, uint16_t count) override;

    uint16_t getNbMaterials() const override { return static_cast<uint16_t>(m_Materials.size()); }

    uint32_t getMaterials(Material** buffer, uint32_t bufferSize) const override;
    void setFlag(ShapeFlag::Enum flag, bool value) override;
    void setFlags(ShapeFlags flags) override;

    ShapeFlags getFlags() const override { return m_Flags; }

    void setSimulationFilterData(const FilterData& data) override;

    FilterData getSimulationFilterData() const override { return m_SimulationFilter; }

    void setQueryFilterData(const FilterData& data) override;

    FilterData getQueryFilterData() const override { return m_QueryFilter; }

    void setContactOffset(float offset) override;

    float getContactOffset() const override { return m_ContactOffset; }

    Bounds3 getWorldBounds(float inflation) const override;

    bool IsSimulation() const { return (m_Flags & ShapeFlag::eSIMULATION_SHAPE) != 0; }

    bool IsTrigger() const { return (m_Flags & ShapeFlag::eTRIGGER_SHAPE) != 0; }

    bool IsQuery() const { return (m_Flags & ShapeFlag::eSCENE_QUERY_SHAPE) != 0; }

    // Trigger and query-only shapes are ghosts; simulation shapes are children of the compound.
    bool NeedsGhost() const { return !IsSimulation() && (IsTrigger() || IsQuery()); }

    ActorCore& GetActorCore() const { return *m_Actor; }

    // The actor's kind, kept here so that a query's filter need not read the actor.
    bool IsOnDynamicActor() const { return m_OnDynamicActor; }

    btCollisionShape* GetBulletShape() const { return m_BulletShape; }

    const Geometry& GetGeometry() const { return m_Geometry.Get(); }

    const MaterialImpl* GetFirstMaterial() const { return m_Materials.empty() ? nullptr : m_Materials[0]; }

    uint32_t GetSerial() const { return m_Serial; }

    btGhostObject* m_Ghost = nullptr;
    // The scene's pairs this shape is in.
    KitVector<PairRecord*> m_PairRecords;

private:
    bool CheckWritable(const char* call) const;
    void ReplaceMaterials(Material* const* materials, uint16_t count);
    btCollisionShape* MakeBulletShape(const Geometry& geometry);
    void FreeBulletShape(btCollisionShape* shape);

    // A box, the common shape, is built here rather than in a block of its own.
    alignas(16) unsigned char m_InlineBox[kInlineBoxBytes];
    ActorCore* m_Actor;
    bool m_OnDynamicActor;
    GeometryHolder m_Geometry;
    btCollisionShape* m_BulletShape = nullptr;
    Transform m_LocalPose;
    ShapeMaterialList m_Materials;
    ShapeFlags m_Flags = ShapeFlag::eSIMULATION_SHAPE | ShapeFlag::eSCENE_QUERY_SHAPE | ShapeFlag::eVISUALIZATION;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
    float m_ContactOffset;
    uint32_t m_Serial;
};

// What the static and the dynamic actor share: the body, its compound and the shape list.
class ActorCore
{
public:
    ActorCore(PhysicsImpl& physics, const Transform& pose, bool dynamic);
    virtual ~ActorCore();
    ActorCore(const ActorCore&) = delete;
    ActorCore& operator=(const ActorCore&) = delete;

    virtual RigidActor& Face() const = 0;

    // Reports code 4 naming `call` while the actor's scene simulates.
    bool CheckWritable(const char* call) const;

    bool IsDynamic() const { return m_Dynamic; }

    bool IsKinematic() const { return m_Kinematic; }

    // A dynamic body that the solver moves.
    bool IsMoving() const { return m_Dynamic && !m_Kinematic; }

    bool IsAwake() const;

    // Marks the compound and the ghosts out of date after a change to the shapes, the mass frame or
    // the kind of body. An actor in a scene leaves the world at once (which drops its Bullet pairs)
    // and comes back when the scene rebuilds it before its next step or query, so that many changes
    // in a row build the compound once.
    void RebuildCollision();
    // Builds the compound and the ghosts from the shapes anew when they are out of date, and puts
    // an actor in a scene back into the world.
    void RefreshCollision();

    bool IsCollisionStale() const { return m_CollisionStale; }

    // Moves the ghosts to the body's pose.
    void SyncGhosts();
    // Whether Bullet's own product of the bodies' values stands in for the contact-added callback.
    void RefreshMaterialCombination();

    Transform GetGlobalPose() const;
    void SetGlobalPose(const Transform& pose, bool autowake);
    Shape* CreateShape(const Geometry& geometry, Material* const* materials, uint16_t materialCount,
                       const Transform& localPose);
    // The shape leaves the actor; the scene reports its touching pairs as removed.
    void DetachShape(ShapeImpl& shape);
    Bounds3 GetWorldBounds(float inflation) const;
    // The world pose of one of this actor's shapes.
    btTransform ShapeWorldPose(const ShapeImpl& shape) const;
    // Shapes go first, then the actor leaves its scene.
    void ReleaseActor();

    PhysicsImpl& m_Physics;
    SceneImpl* m_Scene = nullptr;
    btRigidBody* m_Body = nullptr;
    btCompoundShape* m_Compound = nullptr;
    btEmptyShape* m_Empty = nullptr;
    KitVector<ShapeImpl*> m_Shapes;
    Transform m_CMassLocalPose;
    bool m_Dynamic;
    bool m_Kinematic = false;
    bool m_HasKinematicTarget = false;
    Transform m_KinematicTarget;
    float m_Mass = 1.0f;
    Vector3f m_Inertia = Vector3f::one;
    float m_SleepThreshold;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    bool m_HasSimulationShapes = false;
    bool m_HasGhosts = false;
    // Set from a change of the shapes until the compound and the ghosts are built again; the body
    // then holds the empty shape.
    bool m_CollisionStale = false;
    // Unique among the physics object's actors and shapes; orders pairs.
    uint32_t m_Serial;
};

ActorCore* CoreOf(Actor* actor);
} // namespace Detail
} // namespace VorlaPhys
