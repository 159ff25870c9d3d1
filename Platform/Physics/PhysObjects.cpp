/*
 * Carries the kit's materials, shapes and actors over to Bullet bodies. A change to an actor's
 * shapes marks its collision stale and takes the actor out of the world; RefreshCollision later
 * builds the body's shape and the ghosts once for all pending changes and puts the actor back. A
 * Bullet body sits at the centre of mass, so its pose is the actor's pose times the centre-of-mass
 * pose, and reading a pose undoes that product. Materials are reference-counted by the shapes that
 * use them, while shapes and bodies live in the physics object's slabs.
 */
#include "Platform/Physics/PhysObjects.h"

#include "Platform/Physics/PhysActors.h"
#include "Platform/Physics/PhysPhysics.h"
#include "Platform/Physics/PhysScene.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
// For 0.4 and 0.8 the minimum is 0.4, the product 0.32, the maximum 0.8 and the average, which is
// the default, 0.6.
float CombineValues(float a, float b, CombineMode::Enum mode)
{
    switch (mode)
    {
        case CombineMode::eMIN:
            return std::min(a, b);
        case CombineMode::eMULTIPLY:
            return a * b;
        case CombineMode::eMAX:
            return std::max(a, b);
        default:
            return 0.5f * (a + b);
    }
}

// NaN fails as well as infinity, so passing INFINITY as the maximum means no upper limit for
// finite values.
bool ValidMaterialValue(float value, float maximum)
{
    return IsFinite(value) && value >= 0.0f && value <= maximum;
}

bool ValidCombineMode(CombineMode::Enum mode)
{
    // The cast turns a negative mode into a very large number, so one comparison rejects values on
    // both sides. It relies on eMAX being the highest mode.
    return static_cast<unsigned>(mode) <= CombineMode::eMAX;
}

// The inverse of a rigid pose.
btTransform Inverse(const Transform& t)
{
    // btTransform::inverse transposes the rotation part, which is a true inverse only while the
    // pose has no scale.
    return ToBullet(t).inverse();
}

// A shortcut test: where it answers false, the callers take the general path, which yields the
// same placement at more cost.
bool IsIdentity(const Transform& t)
{
    return t.p == Vector3f::zero && t.q == Quaternionf::identity();
}
} // namespace

MaterialImpl::MaterialImpl(PhysicsImpl& physics, float staticFriction, float dynamicFriction, float restitution)
    : m_Physics(&physics)
    , m_StaticFriction(staticFriction)
    , m_DynamicFriction(dynamicFriction)
    , m_Restitution(restitution)
{
}

// Gives up the creator's reference only. Shapes that use the material hold their own, so it lives
// until the last of them lets go, and a second release does nothing.
void MaterialImpl::release()
{
    if (m_Physics == nullptr)
    {
        return;
    }
    m_Physics->ForgetMaterial(*this);
    // Cleared before Unref, which may delete the object. If shapes keep it alive, NoteChanged then
    // no longer reaches for the physics object.
    m_Physics = nullptr;
    Unref();
}

// Only the default material's values are stored in bodies, by RefreshMaterialCombination, so a
// change to another material needs no refresh.
void MaterialImpl::NoteChanged()
{
    if (m_Physics != nullptr && m_Physics->GetDefaultMaterial() == this)
    {
        m_Physics->RefreshDefaultMaterialUsers();
    }
}

// Bullet's product of two square roots gives back the value itself, which equals the average,
// minimum or maximum of two equal values but not their product: for 0.5 the native path yields
// 0.5, where eMULTIPLY asks for 0.25.
bool MaterialImpl::CombinesNatively() const
{
    return m_FrictionCombine != CombineMode::eMULTIPLY && m_RestitutionCombine != CombineMode::eMULTIPLY;
}

// May delete the object, so the caller must not touch the material afterwards unless it holds
// another reference.
void MaterialImpl::Unref()
{
    if (--m_RefCount == 0)
    {
        delete this;
    }
}

void MaterialImpl::setDynamicFriction(float coefficient)
{
    if (!ValidMaterialValue(coefficient, INFINITY))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Material::setDynamicFriction: the coefficient must be finite and not negative.");
        return;
    }
    m_DynamicFriction = coefficient;
    NoteChanged();
}

void MaterialImpl::setStaticFriction(float coefficient)
{
    if (!ValidMaterialValue(coefficient, INFINITY))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Material::setStaticFriction: the coefficient must be finite and not negative.");
        return;
    }
    // No NoteChanged here: neither Combine nor the values stored in bodies use static friction.
    m_StaticFriction = coefficient;
}

void MaterialImpl::setRestitution(float restitution)
{
    if (!ValidMaterialValue(restitution, 1.0f))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Material::setRestitution: the value must lie in [0, 1].");
        return;
    }
    m_Restitution = restitution;
    NoteChanged();
}

void MaterialImpl::setFrictionCombineMode(CombineMode::Enum mode)
{
    if (!ValidCombineMode(mode))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Material::setFrictionCombineMode: unknown mode %d.",
                         int(mode));
        return;
    }
    m_FrictionCombine = mode;
    // A change of mode can turn CombinesNatively on or off, and with it whether bodies need the
    // contact callback.
    NoteChanged();
}

void MaterialImpl::setRestitutionCombineMode(CombineMode::Enum mode)
{
    if (!ValidCombineMode(mode))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Material::setRestitutionCombineMode: unknown mode %d.",
                         int(mode));
        return;
    }
    m_RestitutionCombine = mode;
    NoteChanged();
}

// The higher of the two modes decides for the pair, separately for friction and restitution. If
// one material has eMAX, dynamic frictions of 0.2 and 0.6 give 0.6 whatever the other's mode.
void MaterialImpl::Combine(const MaterialImpl& a, const MaterialImpl& b, float& friction, float& restitution)
{
    friction =
        CombineValues(a.m_DynamicFriction, b.m_DynamicFriction, std::max(a.m_FrictionCombine, b.m_FrictionCombine));
    restitution =
        CombineValues(a.m_Restitution, b.m_Restitution, std::max(a.m_RestitutionCombine, b.m_RestitutionCombine));
}

ShapeImpl::ShapeImpl(ActorCore& actor, const Geometry& geometry, Material* const* materials, uint16_t materialCount,
                     const Transform& localPose, uint32_t serial, float contactOffset)
    : m_Actor(&actor)
    , m_OnDynamicActor(actor.IsDynamic())
    , m_LocalPose(localPose)
    , m_ContactOffset(contactOffset)
    , m_Serial(serial)
{
    m_Geometry.Store(geometry);
    m_BulletShape = MakeBulletShape(geometry);
    ReplaceMaterials(materials, materialCount);
}

ShapeImpl::~ShapeImpl()
{
    for (MaterialImpl* material : m_Materials)
    {
        material->Unref();
    }
    // The ghost has to be out of the world by now, since deleting it does not remove it there. It
    // goes before the Bullet shape it points at.
    delete m_Ghost;
    FreeBulletShape(m_BulletShape);
}

// Shapes are built in a slab block, so they must end in Free and never in a plain delete. If the
// constructor throws, the block returns to the slab before the exception goes on.
ShapeImpl* ShapeImpl::Make(ActorCore& actor, const Geometry& geometry, Material* const* materials,
                           uint16_t materialCount, const Transform& localPose, uint32_t serial, float contactOffset)
{
    KitSlab& slab = actor.m_Physics.m_ShapeSlab;
    void* block = slab.Take();
    try
    {
        return ::new (block) ShapeImpl(actor, geometry, materials, materialCount, localPose, serial, contactOffset);
    }
    catch (...)
    {
        slab.Give(block);
        throw;
    }
}

void ShapeImpl::Free(ShapeImpl* shape)
{
    if (shape == nullptr)
    {
        return;
    }
    // The slab is looked up through the actor while the shape's members still exist; after the
    // destructor that path is gone.
    KitSlab& slab = shape->m_Actor->m_Physics.m_ShapeSlab;
    shape->~ShapeImpl();
    slab.Give(shape);
}

// A box is built inside the shape's own storage and needs no allocation, so any earlier box there
// must be destroyed first. The user pointer leads from the Bullet shape back to this one, and
// RefreshMaterialCombination depends on it.
btCollisionShape* ShapeImpl::MakeBulletShape(const Geometry& geometry)
{
    btCollisionShape* shape = geometry.getType() == GeometryType::eBOX
                                  ? CreateBulletBoxIn(static_cast<const BoxGeometry&>(geometry), m_InlineBox)
                                  : CreateBulletShape(geometry);
    shape->setUserPointer(this);
    return shape;
}

void ShapeImpl::FreeBulletShape(btCollisionShape* shape)
{
    // The address tells the two cases apart: a box in the inline storage is only destroyed, while
    // any other shape is also freed.
    if (static_cast<void*>(shape) == m_InlineBox)
    {
        shape->~btCollisionShape();
    }
    else
    {
        delete shape;
    }
}

void ShapeImpl::release()
{
    if (!CheckWritable("Shape::release"))
    {
        return;
    }
    // Frees this shape, so nothing may follow that uses it.
    m_Actor->DetachShape(*this);
}

RigidActor* ShapeImpl::getActor() const
{
    return &m_Actor->Face();
}

bool ShapeImpl::CheckWritable(const char* call) const
{
    return m_Actor->CheckWritable(call);
}

void ShapeImpl::ReplaceMaterials(Material* const* materials, uint16_t count)
{
    // New references are taken before old ones are dropped. A material in both lists with a count
    // of 1 goes to 2 and back to 1; the other way round it would reach 0 and be deleted.
    for (uint16_t i = 0; i < count; ++i)
    {
        static_cast<MaterialImpl*>(materials[i])->AddRef();
    }
    for (MaterialImpl* material : m_Materials)
    {
        material->Unref();
    }
    m_Materials.Assign(materials, count);
}

void ShapeImpl::setGeometry(const Geometry& geometry)
{
    if (!CheckWritable("Shape::setGeometry") || !ValidateGeometry(geometry, "Shape::setGeometry"))
    {
        return;
    }
    if (geometry.getType() != m_Geometry.GetType())
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Shape::setGeometry: the geometry type cannot change.");
        return;
    }
    m_Geometry.Store(geometry);
    // The rebuild lets go of the previous Bullet shape, so a box can take its place in the storage.
    m_Actor->RebuildCollision();
    FreeBulletShape(m_BulletShape);
    m_BulletShape = MakeBulletShape(geometry);
}

// This and the other geometry getters answer false for a shape of another type and leave the
// caller's geometry untouched.
bool ShapeImpl::getBoxGeometry(BoxGeometry& geometry) const
{
    if (m_Geometry.GetType() != GeometryType::eBOX)
    {
        return false;
    }
    geometry = m_Geometry.box;
    return true;
}

bool ShapeImpl::getSphereGeometry(SphereGeometry& geometry) const
{
    if (m_Geometry.GetType() != GeometryType::eSPHERE)
    {
        return false;
    }
    geometry = m_Geometry.sphere;
    return true;
}

bool ShapeImpl::getCapsuleGeometry(CapsuleGeometry& geometry) const
{
    if (m_Geometry.GetType() != GeometryType::eCAPSULE)
    {
        return false;
    }
    geometry = m_Geometry.capsule;
    return true;
}

bool ShapeImpl::getConvexMeshGeometry(ConvexMeshGeometry& geometry) const
{
    if (m_Geometry.GetType() != GeometryType::eCONVEXMESH)
    {
        return false;
    }
    geometry = m_Geometry.convex;
    return true;
}

bool ShapeImpl::getHeightFieldGeometry(HeightFieldGeometry& geometry) const
{
    if (m_Geometry.GetType() != GeometryType::eHEIGHTFIELD)
    {
        return false;
    }
    geometry = m_Geometry.heightField;
    return true;
}

bool ShapeImpl::getTriangleMeshGeometry(TriangleMeshGeometry& geometry) const
{
    if (m_Geometry.GetType() != GeometryType::eTRIANGLEMESH)
    {
        return false;
    }
    geometry = m_Geometry.mesh;
    return true;
}

void ShapeImpl::setLocalPose(const Transform& pose)
{
    if (!CheckWritable("Shape::setLocalPose"))
    {
        return;
    }
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Shape::setLocalPose: the pose is not valid.");
        return;
    }
    // The same pose needs no new collision.
    if (pose.p == m_LocalPose.p && pose.q == m_LocalPose.q)
    {
        return;
    }
    m_LocalPose = pose;
    m_Actor->RebuildCollision();
}

void ShapeImpl::setMaterials(Material* const* materials, uint16_t count)
{
    if (!CheckWritable("Shape::setMaterials"))
    {
        return;
    }
    if (materials == nullptr || count == 0)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Shape::setMaterials: a shape needs at least one material.");
        return;
    }
    ReplaceMaterials(materials, count);
    // New materials leave the collision shape as it is, so the body's callback flag and values are
    // refreshed without a rebuild.
    m_Actor->RefreshMaterialCombination();
}

uint32_t ShapeImpl::getMaterials(Material** buffer, uint32_t bufferSize) const
{
    uint32_t written = 0;
    for (; written < bufferSize && written < m_Materials.size(); ++written)
    {
        buffer[written] = m_Materials[written];
    }
    return written;
}

void ShapeImpl::setFlag(ShapeFlag::Enum flag, bool value)
{
    // Goes through setFlags, so the combined result has to be valid: to turn a simulation shape
    // into a trigger, clear eSIMULATION_SHAPE first and then set eTRIGGER_SHAPE.
    setFlags(value ? ShapeFlags(m_Flags | flag) : ShapeFlags(m_Flags & ~flag));
}

void ShapeImpl::setFlags(ShapeFlags flags)
{
    if (!CheckWritable("Shape::setFlags"))
    {
        return;
    }
    if ((flags & ShapeFlag::eSIMULATION_SHAPE) && (flags & ShapeFlag::eTRIGGER_SHAPE))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Shape::setFlags: a shape cannot be a simulation shape and a trigger at once.");
        return;
    }
    if ((flags & ShapeFlag::eSIMULATION_SHAPE) &&
        (m_Geometry.GetType() == GeometryType::eTRIANGLEMESH || m_Geometry.GetType() == GeometryType::eHEIGHTFIELD) &&
        m_Actor->IsMoving())
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Shape::setFlags: a triangle mesh simulates only on a static or kinematic actor.");
        return;
    }
    if (flags == m_Flags)
    {
        return;
    }
    if (m_Actor->m_Scene != nullptr)
    {
        // The scene lets go of the shape while it still carries its old flags.
        m_Actor->m_Scene->ForgetShape(*this, false);
    }
    m_Flags = flags;
    // The flags decide whether the shape joins the body's collision shape and whether it needs a
    // ghost, so both are worked out anew.
    m_Actor->RebuildCollision();
}

void ShapeImpl::setSimulationFilterData(const FilterData& data)
{
    if (CheckWritable("Shape::setSimulationFilterData"))
    {
        m_SimulationFilter = data;
    }
}

void ShapeImpl::setQueryFilterData(const FilterData& data)
{
    if (CheckWritable("Shape::setQueryFilterData"))
    {
        m_QueryFilter = data;
    }
}

void ShapeImpl::setContactOffset(float offset)
{
    if (!CheckWritable("Shape::setContactOffset"))
    {
        return;
    }
    if (!IsFinite(offset) || offset < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Shape::setContactOffset: the offset must be finite and not negative.");
        return;
    }
    m_ContactOffset = offset;
}

Bounds3 ShapeImpl::getWorldBounds(float inflation) const
{
    btVector3 minimum;
    btVector3 maximum;
    // Measures the shape's own Bullet shape rather than the body's, so the answer holds even while
    // the actor is stale and its body has the empty shape.
    m_BulletShape->getAabb(m_Actor->ShapeWorldPose(*this), minimum, maximum);
    return InflateBounds(minimum, maximum, inflation);
}

// The sleep threshold is an energy per unit of mass, scaled by the square of the typical speed: a
// speed of 10 gives 5e-5 * 100 = 0.005.
ActorCore::ActorCore(PhysicsImpl& physics, const Transform& pose, bool dynamic)
    : m_Physics(physics)
    , m_Dynamic(dynamic)
    , m_SleepThreshold(5e-5f * physics.getTolerancesScale().speed * physics.getTolerancesScale().speed)
    , m_Serial(physics.NextShapeSerial())
{
    // A placeholder shape for the body whenever it has no simulation shape or awaits its rebuild.
    m_Empty = new btEmptyShape();
    // A mass of zero is how Bullet marks a body as static. With no motion state, the body takes
    // its first pose from m_startWorldTransform.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? m_Mass : 0.0f, nullptr, m_Empty,
                                                  dynamic ? ToBullet(m_Inertia) : btVector3(0, 0, 0));
    info.m_startWorldTransform = ToBullet(pose);
    info.m_friction = 0.5f;
    info.m_restitution = 0.0f;
    info.m_angularDamping = dynamic ? 0.05f : 0.0f;
    m_Body = ::new (physics.m_BodySlab.Take()) btRigidBody(info);
    m_Body->setUserPointer(this);
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Solves v * v / 2 = threshold for the speed: 0.005 gives 0.1. The same number serves as the
    // linear and the angular limit.
    const float sleepSpeed = std::sqrt(2.0f * m_SleepThreshold);
    m_Body->setSleepingThresholds(sleepSpeed, sleepSpeed);
}

ActorCore::~ActorCore()
{
    // Joints must drop their constraints first, because those refer to the body destroyed below.
    m_Physics.OnActorFreed(*this);
    for (ShapeImpl* shape : m_Shapes)
    {
        // Done while the actor is still whole, as Free finds the slab through it.
        ShapeImpl::Free(shape);
    }
    // The body lies in a slab block, so it is destroyed in place and the block handed back. The
    // shapes it may point at are deleted after it.
    m_Body->~btRigidBody();
    m_Physics.m_BodySlab.Give(m_Body);
    delete m_Compound;
    delete m_Empty;
}

bool ActorCore::CheckWritable(const char* call) const
{
    // An actor outside any scene can be changed at will; inside one, the scene decides.
    return m_Scene == nullptr || m_Scene->CheckWritable(call);
}

bool ActorCore::IsAwake() const
{
    return m_Dynamic && m_Body->isActive();
}

namespace
{
// With 16 simulation shapes the compound goes without a tree; with 17 it gets one.
constexpr int kCompoundTreeChildren = 16;
} // namespace

// Only tears down and marks; the building is left to RefreshCollision. Three shapes added in a row
// therefore cost one compound, not three, and the later calls return at once.
void ActorCore::RebuildCollision()
{
    if (m_CollisionStale)
    {
        return;
    }
    m_CollisionStale = true;
    if (m_Scene != nullptr)
    {
        // The actor leaves the world while its old collision shape is still in place, before that
        // shape is swapped and deleted below.
        m_Scene->RemoveFromWorld(*this);
        m_Scene->NoteStaleActor(*this);
    }
    // Until the rebuild no Bullet shape of a replaced or removed kit shape stays reachable.
    m_Body->setCollisionShape(m_Empty);
    delete m_Compound;
    m_Compound = nullptr;
}

void ActorCore::RefreshCollision()
{
    if (!m_CollisionStale)
    {
        return;
    }
    // Cleared before the work starts, because RefreshMaterialCombination, called further down,
    // does nothing while the flag is set.
    m_CollisionStale = false;
    // Brings poses from the actor's frame into the body's. With the centre of mass at x = 1 and no
    // rotation, a shape at x = 3 becomes a child at x = 2.
    const btTransform toBody = Inverse(m_CMassLocalPose);
    int simulationShapes = 0;
    for (ShapeImpl* shape : m_Shapes)
    {
        if (shape->IsSimulation())
        {
            ++simulationShapes;
        }
    }
    // Holds the last simulation shape found, so it is meaningful only when the count is exactly
    // one.
    ShapeImpl* single = nullptr;
    for (ShapeImpl* shape : m_Shapes)
    {
        if (shape->IsSimulation())
        {
            single = shape;
        }
    }
    // One shape at the body's own frame needs no compound: Bullet then takes the pair's fast path.
    if (simulationShapes == 1 && IsIdentity(m_CMassLocalPose) && IsIdentity(single->getLocalPose()))
    {
        m_Body->setCollisionShape(single->GetBulletShape());
    }
    else if (simulationShapes > 0)
    {
        // A few children are tested one by one; the compound's own tree pays off only for many.
        m_Compound = new btCompoundShape(simulationShapes > kCompoundTreeChildren, simulationShapes);
        for (ShapeImpl* shape : m_Shapes)
        {
            if (shape->IsSimulation())
            {
                m_Compound->addChildShape(toBody * ToBullet(shape->getLocalPose()), shape->GetBulletShape());
            }
        }
        m_Body->setCollisionShape(m_Compound);
    }
    else
    {
        m_Body->setCollisionShape(m_Empty);
    }
    m_HasSimulationShapes = simulationShapes > 0;
    const bool hadGhosts = m_HasGhosts;
    m_HasGhosts = false;
    for (ShapeImpl* shape : m_Shapes)
    {
        if (shape->NeedsGhost())
        {
            m_HasGhosts = true;
            // An existing ghost is kept and reused, but its collision shape is set again each
            // time, since setGeometry may have replaced it.
            if (shape->m_Ghost == nullptr)
            {
                shape->m_Ghost = new btGhostObject();
                shape->m_Ghost->setUserPointer(shape);
                shape->m_Ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            }
            shape->m_Ghost->setCollisionShape(shape->GetBulletShape());
        }
        else
        {
            delete shape->m_Ghost;
            shape->m_Ghost = nullptr;
        }
    }
    if (m_Scene != nullptr)
    {
        // The scene gets the state before and after, so an actor that keeps its ghosts need not be
        // counted twice.
        m_Scene->CountGhostActor(hadGhosts, m_HasGhosts);
    }
    SyncGhosts();
    RefreshMaterialCombination();
    if (m_Scene != nullptr)
    {
        // The actor enters the world last, once its collision shape, ghost poses and callback flag
        // are settled.
        m_Scene->AddToWorld(*this);
    }
}

void ActorCore::RefreshMaterialCombination()
{
    // A body whose one shape has the default material meets another such body without the
    // contact-added callback: Bullet multiplies the two bodies' values, and the square roots of
    // the same material's values multiply back to what averaging, the minimum or the maximum give.
    if (m_CollisionStale)
    {
        return; // the rebuild sets it
    }
    const MaterialImpl* fallback = m_Physics.GetDefaultMaterial();
    // The Bullet shape's user pointer gives the kit shape only when it is the body's shape
    // directly. A compound or the empty shape yields none, and the body then keeps the callback.
    const ShapeImpl* single = m_Compound == nullptr && m_HasSimulationShapes
                                  ? static_cast<const ShapeImpl*>(m_Body->getCollisionShape()->getUserPointer())
                                  : nullptr;
    const bool plain = single != nullptr && fallback != nullptr && single->GetFirstMaterial() == fallback &&
                       fallback->CombinesNatively();
    int flags = m_Body->getCollisionFlags();
    if (plain)
    {
        // Bullet runs the callback if either body of a pair asks for it, so this body still gets
        // proper values against one with another material.
        m_Body->setCollisionFlags(flags & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        // A friction of 0.5 is stored as about 0.707, and two such bodies multiply back to 0.5.
        m_Body->setFriction(std::sqrt(fallback->getDynamicFriction()));
        m_Body->setRestitution(std::sqrt(fallback->getRestitution()));
    }
    else
    {
        m_Body->setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
}

// Ghosts do not follow the body by themselves, so this has to run whenever the body's pose or a
// shape's local pose has changed.
void ActorCore::SyncGhosts()
{
    for (ShapeImpl* shape : m_Shapes)
    {
        if (shape->m_Ghost != nullptr)
        {
            shape->m_Ghost->setWorldTransform(ShapeWorldPose(*shape));
        }
    }
}

btTransform ActorCore::ShapeWorldPose(const ShapeImpl& shape) const
{
    // A shape at the body's own frame, the common case, is where the body is: the products with
    // identities would give the same pose exactly.
    if (IsIdentity(m_CMassLocalPose) && IsIdentity(shape.getLocalPose()))
    {
        return m_Body->getWorldTransform();
    }
    // Undoes the centre-of-mass shift, then applies the shape's pose. An actor at x = 10 with its
    // centre at 1 has its body at 11, so a shape at 3 lies at 11 - 1 + 3 = 13.
    return m_Body->getWorldTransform() * Inverse(m_CMassLocalPose) * ToBullet(shape.getLocalPose());
}

Transform ActorCore::GetGlobalPose() const
{
    if (IsIdentity(m_CMassLocalPose))
    {
        return FromBullet(m_Body->getWorldTransform());
    }
    return FromBullet(m_Body->getWorldTransform() * Inverse(m_CMassLocalPose));
}

void ActorCore::SetGlobalPose(const Transform& pose, bool autowake)
{
    if (!CheckWritable("RigidActor::setGlobalPose"))
    {
        return;
    }
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidActor::setGlobalPose: the pose is not valid.");
        return;
    }
    const btTransform bodyPose = ToBullet(pose) * ToBullet(m_CMassLocalPose);
    m_Body->setWorldTransform(bodyPose);
    // The interpolation pose is moved too, so that no in-between pose is taken from the old place
    // to the new one.
    m_Body->setInterpolationWorldTransform(bodyPose);
    SyncGhosts();
    if (m_Scene != nullptr)
    {
        btDiscreteDynamicsWorld* world = m_Scene->GetWorld();
        // A null handle means the object is not in the broadphase, as for a stale actor awaiting
        // its rebuild; it has no box there to update.
        if (m_Body->getBroadphaseHandle() != nullptr)
        {
            world->updateSingleAabb(m_Body);
        }
        for (ShapeImpl* shape : m_Shapes)
        {
            if (shape->m_Ghost != nullptr && shape->m_Ghost->getBroadphaseHandle() != nullptr)
            {
                world->updateSingleAabb(shape->m_Ghost);
            }
        }
    }
    if (autowake && m_Dynamic)
    {
        // The forced form wakes the body whatever its collision flags; a static actor never gets
        // here.
        m_Body->activate(true);
    }
}

// All arguments are checked before a slab block is taken, so a refused call leaves the actor as it
// was. The new shape takes part in collision only after the next RefreshCollision.
Shape* ActorCore::CreateShape(const Geometry& geometry, Material* const* materials, uint16_t materialCount,
                              const Transform& localPose)
{
    if (!CheckWritable("RigidActor::createShape") || !ValidateGeometry(geometry, "RigidActor::createShape"))
    {
        return nullptr;
    }
    if (!IsValidPose(localPose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidActor::createShape: the local pose is not valid.");
        return nullptr;
    }
    if (materials == nullptr || materialCount == 0)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidActor::createShape: a shape needs a material.");
        return nullptr;
    }
    // The shape's constructor takes a reference on each material, so a null entry must be caught
    // here.
    for (uint16_t i = 0; i < materialCount; ++i)
    {
        if (materials[i] == nullptr)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidActor::createShape: material %u is null.",
                             unsigned(i));
            return nullptr;
        }
    }
    // Unlike setFlags, this test ignores the simulation flag: a mesh or height field cannot be
    // added to a moving actor at all.
    if ((geometry.getType() == GeometryType::eTRIANGLEMESH || geometry.getType() == GeometryType::eHEIGHTFIELD) &&
        IsMoving())
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RigidActor::createShape: a triangle mesh simulates only on a static or kinematic actor.");
        return nullptr;
    }
    // The contact offset starts at 0.02 of the typical length, so a length of 1 gives 0.02.
    ShapeImpl* shape = ShapeImpl::Make(*this, geometry, materials, materialCount, localPose,
                                       m_Physics.NextShapeSerial(), 0.02f * m_Physics.getTolerancesScale().length);
    // A compound's children arrive one by one: room for a few spares the first regrowths.
    if (m_Shapes.capacity() == 0)
    {
        m_Shapes.reserve(4);
    }
    m_Shapes.push_back(shape);
    RebuildCollision();
    return shape;
}

void ActorCore::DetachShape(ShapeImpl& shape)
{
    if (m_Scene != nullptr)
    {
        m_Scene->ForgetShape(shape, false);
    }
    m_Shapes.erase(std::find(m_Shapes.begin(), m_Shapes.end(), &shape));
    // The ghost is removed from the world by hand, because the shape has already left m_Shapes and
    // freeing it deletes the ghost.
    if (m_Scene != nullptr && shape.m_Ghost != nullptr && shape.m_Ghost->getBroadphaseHandle() != nullptr)
    {
        m_Scene->GetWorld()->removeCollisionObject(shape.m_Ghost);
    }
    // Must come before Free: until then the body or its compound may still point at this shape's
    // Bullet shape.
    RebuildCollision();
    ShapeImpl::Free(&shape);
}

// Unites all shapes whatever their flags, triggers included. An actor without shapes returns the
// result of EmptyBounds unchanged.
Bounds3 ActorCore::GetWorldBounds(float inflation) const
{
    Bounds3 bounds = EmptyBounds();
    for (const ShapeImpl* shape : m_Shapes)
    {
        UniteBounds(bounds, shape->getWorldBounds(inflation));
    }
    return bounds;
}

void ActorCore::ReleaseActor()
{
    if (!CheckWritable("Actor::release"))
    {
        return;
    }
    if (m_Scene != nullptr)
    {
        // The destructor does not take the actor out of its scene, so that has to happen first;
        // the joints are dealt with in the destructor.
        m_Scene->RemoveActorCore(*this);
    }
    delete this;
}

// Any actor that is not a rigid static is taken for a rigid dynamic, so no other kind may be
// passed in. The cast goes through the concrete class because ActorCore is a separate base from
// the Actor face, and the pointer may need adjusting.
ActorCore* CoreOf(Actor* actor)
{
    if (actor == nullptr)
    {
        return nullptr;
    }
    if (actor->getType() == ActorType::eRIGID_STATIC)
    {
        return static_cast<RigidStaticImpl*>(actor);
    }
    return static_cast<RigidDynamicImpl*>(actor);
}

template <class FaceType>
Scene* RigidActorBase<FaceType>::getScene() const
{
    // Turning the scene pointer into its public base needs the full SceneImpl type, which this
    // file includes.
    return m_Scene;
}

// The body of getScene is visible only here, so both kinds are instantiated explicitly for the
// other files to link against.
template class RigidActorBase<RigidStatic>;
template class RigidActorBase<RigidDynamic>;
} // namespace Detail
} // namespace VorlaPhys
