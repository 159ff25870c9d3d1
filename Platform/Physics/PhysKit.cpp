/*
 * Fills the kit's table of entry points and carries out the physics object's own work: making
 * scenes, materials, actors and meshes, and passing actor and scene events on to the joints. The
 * single foundation, the single physics object and the two open flags are process-wide state that
 * the entries check and change. The order of calls is foundation, then physics, then the
 * extensions or vehicles, and release runs the other way: the foundation refuses to go while a
 * physics object lives. Creation calls test their arguments first and return null before they have
 * changed anything.
 */
#include "Platform/Physics/PhysActors.h"
#include "Platform/Physics/PhysCharacter.h"
#include "Platform/Physics/PhysCloth.h"
#include "Platform/Physics/PhysCooking.h"
#include "Platform/Physics/PhysJoints.h"
#include "Platform/Physics/PhysPhysics.h"
#include "Platform/Physics/PhysScene.h"
#include "Platform/Physics/PhysSeam.h"
#include "Platform/Physics/PhysVehicles.h"
#include "Platform/Physics/VorlaPhysKit.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
// Only one foundation lives at a time: Bullet's allocation hooks are process-wide.
FoundationImpl* g_Foundation = nullptr;
// Set by CreatePhysicsEntry and cleared by PhysicsImpl::release; the entries compare the object
// they are given with it.
PhysicsImpl* g_Physics = nullptr;
bool g_ExtensionsOpen = false;
bool g_VehiclesOpen = false;

// The three upper bytes are printed as the version, so 0x03030100 reads 3.3.1. The lowest byte is
// compared but not printed.
bool CheckVersion(uint32_t version, const char* call)
{
    if (version == kPhysicsVersion)
    {
        return true;
    }
    VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                     "%s: version mismatch: the kit is %u.%u.%u, the caller asked for %u.%u.%u.", call,
                     kPhysicsVersion >> 24, (kPhysicsVersion >> 16) & 0xFF, (kPhysicsVersion >> 8) & 0xFF,
                     version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF);
    return false;
}

Foundation* CreateFoundationEntry(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errorCallback)
{
    // These first two failures go straight to the caller's callback, because InstallHost runs only
    // once both checks have passed.
    if (version != kPhysicsVersion)
    {
        errorCallback.reportError(ErrorCode::eINVALID_PARAMETER,
                                  "VorlaPhys::CreateFoundation: version mismatch with the kit's 3.3.0.", __FILE__,
                                  __LINE__);
        return nullptr;
    }
    if (g_Foundation != nullptr)
    {
        errorCallback.reportError(ErrorCode::eINVALID_OPERATION,
                                  "VorlaPhys::CreateFoundation: a foundation exists already; only one may live.",
                                  __FILE__, __LINE__);
        return nullptr;
    }
    if (VORLAPHYS_SEAM_FAILS("VorlaPhys::CreateFoundation"))
    {
        return nullptr;
    }
    // The host's allocator and error callback go in before the first kit object is made, as the
    // foundation itself is allocated through them.
    InstallHost(&allocator, &errorCallback);
    g_Foundation = new FoundationImpl(allocator, errorCallback);
    return g_Foundation;
}

Physics* CreatePhysicsEntry(uint32_t version, Foundation& foundation, const TolerancesScale& scale)
{
    if (!CheckVersion(version, "VorlaPhys::CreatePhysics"))
    {
        return nullptr;
    }
    // The address comparison rejects any foundation but the live one, and a second physics object
    // is refused until the first is released.
    if (&foundation != g_Foundation || g_Physics != nullptr)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION,
                         "VorlaPhys::CreatePhysics: needs the live foundation and no other physics object.");
        return nullptr;
    }
    // Later code builds on these values without testing them again: an actor squares the speed for
    // its sleep threshold, and a new shape takes 0.02 of the length as its contact offset.
    if (!IsFinite(scale.length) || !IsFinite(scale.mass) || !IsFinite(scale.speed) || scale.length <= 0.0f ||
        scale.mass <= 0.0f || scale.speed <= 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "VorlaPhys::CreatePhysics: the tolerance scale must be finite and above zero.");
        return nullptr;
    }
    if (VORLAPHYS_SEAM_FAILS("VorlaPhys::CreatePhysics"))
    {
        return nullptr;
    }
    g_Physics = new PhysicsImpl(scale);
    return g_Physics;
}

void RegisterHeightFieldsEntry(Physics& physics)
{
    // createHeightField refuses its description until this flag is set. It belongs to the physics
    // object, so a new object has to be registered again.
    static_cast<PhysicsImpl&>(physics).m_HeightFieldsRegistered = true;
}

void RegisterClothEntry(Physics& physics)
{
    static_cast<PhysicsImpl&>(physics).m_ClothRegistered = true;
}

bool InitExtensionsEntry(Physics& physics)
{
    // Only the live physics object can open the extensions. On failure the flag keeps its earlier
    // value, so a failed second call does not close them.
    if (&physics != g_Physics || VORLAPHYS_SEAM_FAILS("VorlaPhys::InitExtensions"))
    {
        return false;
    }
    g_ExtensionsOpen = true;
    return true;
}

void CloseExtensionsEntry()
{
    g_ExtensionsOpen = false;
}

Cooking* CreateCookingEntry(uint32_t version, Foundation& foundation, const CookingParams& params)
{
    if (!CheckVersion(version, "VorlaPhys::CreateCooking"))
    {
        return nullptr;
    }
    if (&foundation != g_Foundation)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "VorlaPhys::CreateCooking: needs the live foundation.");
        return nullptr;
    }
    // No pointer to the cooking object is kept here, so several may exist at once. It needs the
    // foundation but no physics object.
    return new CookingImpl(params);
}

bool InitVehicleSDKEntry(Physics& physics)
{
    if (&physics != g_Physics)
    {
        return false;
    }
    g_VehiclesOpen = true;
    return true;
}

void CloseVehicleSDKEntry()
{
    g_VehiclesOpen = false;
}

// One trigger in the pair is enough to make it a trigger pair, since the two attribute sets are
// joined before the test. The filter data and the constant block play no part.
FilterFlags DefaultSimulationFilterShaderEntry(FilterObjectAttributes attributes0, FilterData,
                                               FilterObjectAttributes attributes1, FilterData, PairFlags& pairFlags,
                                               const void*, uint32_t)
{
    if (((attributes0 | attributes1) & FilterObjectFlag::eTRIGGER) != 0)
    {
        pairFlags = PairFlag::eTRIGGER_DEFAULT;
    }
    else
    {
        pairFlags = PairFlag::eCONTACT_DEFAULT;
    }
    return FilterFlag::eDEFAULT;
}

// The table is filled by position, so the order must match the fields of KitEntries. Entries with
// the same signature, such as the two register calls or the two close calls, could be swapped
// without a compile error.
const KitEntries kEntries = {
    CreateFoundationEntry,
    CreatePhysicsEntry,
    RegisterHeightFieldsEntry,
    RegisterClothEntry,
    InitExtensionsEntry,
    CloseExtensionsEntry,
    CreateCookingEntry,
    InitVehicleSDKEntry,
    CloseVehicleSDKEntry,
    DefaultSimulationFilterShaderEntry,
    RaycastGeometry,
    GetGeometryWorldBounds,
    CreateD6Joint,
    CreateRevoluteJoint,
    CreateFixedJoint,
    CreateDistanceJoint,
    CreateControllerManager,
    &kVehicleEntries,
    CookClothFabric,
    CreateCloth,
};
} // namespace

// Closed for every object but the live one, even while the flag is set.
bool ExtensionsOpen(const Physics& physics)
{
    return g_ExtensionsOpen && &physics == g_Physics;
}

bool VehiclesOpen()
{
    return g_VehiclesOpen && g_Physics != nullptr;
}

void FoundationImpl::release()
{
    if (g_Physics != nullptr)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "Foundation::release: the physics object is still alive.");
        return;
    }
    // With the pointer cleared, CreateFoundationEntry accepts a new foundation again.
    g_Foundation = nullptr;
    // The block goes back before the hooks do: it came from the host's allocator.
    delete this;
    RemoveHost();
}

PhysicsImpl::PhysicsImpl(const TolerancesScale& scale)
    : m_BodySlab(sizeof(btRigidBody))
    , m_ShapeSlab(sizeof(ShapeImpl))
    , m_Scale(scale)
{
    // This first material sits in the list from the start: getMaterials returns it at index 0
    // until it is released, and it counts towards kMaxMaterials.
    m_Materials.push_back(new MaterialImpl(*this, 0.5f, 0.5f, 0.0f));
}

PhysicsImpl::~PhysicsImpl()
{
    // The loops over scenes and materials end only because release takes the object out of its
    // list, through ForgetScene and ForgetMaterial. Scenes go before the materials and joints.
    while (!m_Scenes.empty())
    {
        m_Scenes.back()->release();
    }
    while (!m_Materials.empty())
    {
        m_Materials.back()->release();
    }
    while (!m_Joints.empty())
    {
        JointCore* joint = m_Joints.back();
        // Joints are deleted directly, not released, so the entry is taken off the list here.
        m_Joints.pop_back();
        delete joint;
    }
}

void PhysicsImpl::release()
{
    // Every scene is checked before anything changes, so a refused release leaves the physics
    // object fully usable.
    for (SceneImpl* scene : m_Scenes)
    {
        if (scene->IsSimulating())
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "Physics::release: a scene still simulates.");
            return;
        }
    }
    g_Physics = nullptr;
    // Both flags are closed with the object, so the next physics object starts with extensions and
    // vehicles shut.
    g_ExtensionsOpen = false;
    g_VehiclesOpen = false;
    delete this;
}

Scene* PhysicsImpl::createScene(const SceneDesc& desc)
{
    if (!desc.isValid() || !IsFinite(desc.gravity) || !IsFinite(desc.bounceThresholdVelocity) ||
        desc.bounceThresholdVelocity < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Physics::createScene: the description needs a filter shader, a dispatcher, a finite "
                         "gravity and a bounce threshold not below zero.");
        return nullptr;
    }
    if (VORLAPHYS_SEAM_FAILS("Physics::createScene"))
    {
        return nullptr;
    }
    SceneImpl* scene = new SceneImpl(*this, desc);
    m_Scenes.push_back(scene);
    return scene;
}

// Bodies with the default material carry values worked out from it, so a change to that material
// has to reach the bodies of every scene.
void PhysicsImpl::RefreshDefaultMaterialUsers()
{
    for (SceneImpl* scene : m_Scenes)
    {
        scene->RefreshMaterialCombinations();
    }
}

// The joint must be in the list: a failed find would hand the end iterator to erase, which is
// undefined. ForgetScene has the same precondition, while ForgetMaterial accepts an absent
// material.
void PhysicsImpl::ForgetJoint(JointCore& joint)
{
    m_Joints.erase(std::find(m_Joints.begin(), m_Joints.end(), &joint));
}

// The joint stays in the list and keeps its actors; only its constraint leaves the world, and a
// later SyncJoints can put it back.
void PhysicsImpl::OnActorLeftScene(const ActorCore& actor)
{
    for (JointCore* joint : m_Joints)
    {
        if (joint->Uses(actor))
        {
            joint->RemoveFromWorld();
        }
    }
}

// ActorCore's destructor calls this before the body is destroyed, while the joint's constraint can
// still refer to that body.
void PhysicsImpl::OnActorFreed(const ActorCore& actor)
{
    for (JointCore* joint : m_Joints)
    {
        if (joint->Uses(actor))
        {
            joint->ForgetActor(actor);
        }
    }
}

void PhysicsImpl::SyncJoints(SceneImpl& scene, KitVector<JointCore*>& active)
{
    active.clear();
    for (JointCore* joint : m_Joints)
    {
        // The second test catches a joint whose constraint is still in this world although its
        // actors no longer share the scene, so that SyncWithWorld can take it out.
        if (joint->ActiveScene() == &scene || joint->InWorld(scene.GetWorld()))
        {
            joint->SyncWithWorld();
            // Asked again after the sync, so the list holds just the joints whose constraints are
            // in the world now.
            if (joint->InWorld(scene.GetWorld()))
            {
                active.push_back(joint);
            }
        }
    }
}

void PhysicsImpl::ForgetScene(SceneImpl& scene)
{
    m_Scenes.erase(std::find(m_Scenes.begin(), m_Scenes.end(), &scene));
}

Material* PhysicsImpl::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    if (!IsFinite(staticFriction) || !IsFinite(dynamicFriction) || !IsFinite(restitution) || staticFriction < 0.0f ||
        dynamicFriction < 0.0f || restitution < 0.0f || restitution > 1.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Physics::createMaterial: frictions must be finite and not negative, restitution in [0, 1].");
        return nullptr;
    }
    // A full list gives null without a report from this call.
    if (m_Materials.size() >= kMaxMaterials || VORLAPHYS_SEAM_FAILS("Physics::createMaterial"))
    {
        return nullptr;
    }
    MaterialImpl* material = new MaterialImpl(*this, staticFriction, dynamicFriction, restitution);
    m_Materials.push_back(material);
    return material;
}

void PhysicsImpl::ForgetMaterial(MaterialImpl& material)
{
    const auto it = std::find(m_Materials.begin(), m_Materials.end(), &material);
    if (it != m_Materials.end())
    {
        m_Materials.erase(it);
    }
}

uint32_t PhysicsImpl::getMaterials(Material** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    // With five materials, a start of 3 and room for four, indices 3 and 4 are written and the
    // answer is 2. A start past the end writes nothing.
    for (size_t i = startIndex; i < m_Materials.size() && written < bufferSize; ++i)
    {
        buffer[written++] = m_Materials[i];
    }
    return written;
}

RigidStatic* PhysicsImpl::createRigidStatic(const Transform& pose)
{
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Physics::createRigidStatic: the pose is not valid.");
        return nullptr;
    }
    if (VORLAPHYS_SEAM_FAILS("Physics::createRigidStatic"))
    {
        return nullptr;
    }
    // The physics object does not list the actor here, and its destructor frees no actors of its
    // own accord.
    return new RigidStaticImpl(*this, pose);
}

RigidDynamic* PhysicsImpl::createRigidDynamic(const Transform& pose)
{
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Physics::createRigidDynamic: the pose is not valid.");
        return nullptr;
    }
    if (VORLAPHYS_SEAM_FAILS("Physics::createRigidDynamic"))
    {
        return nullptr;
    }
    return new RigidDynamicImpl(*this, pose);
}

ConvexMesh* PhysicsImpl::createConvexMesh(const ConvexMeshDesc& desc)
{
    return CreateConvexMesh(desc);
}

TriangleMesh* PhysicsImpl::createTriangleMesh(const TriangleMeshDesc& desc)
{
    return CreateTriangleMesh(desc);
}

HeightField* PhysicsImpl::createHeightField(const HeightFieldDesc& desc)
{
    // Only height fields need a module registered first; convex and triangle meshes are made
    // without one.
    if (!m_HeightFieldsRegistered)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION,
                         "Physics::createHeightField: the height-field module is not registered.");
        return nullptr;
    }
    return CreateHeightField(desc);
}

ConvexMesh* PhysicsImpl::createConvexMesh(InputStream& stream)
{
    return ReadConvexMesh(stream);
}

TriangleMesh* PhysicsImpl::createTriangleMesh(InputStream& stream)
{
    return ReadTriangleMesh(stream);
}
} // namespace Detail

void InstallVorlaPhys()
{
    SetKit(&Detail::kEntries);
}

// Gives access to the same table without installing it as the current kit.
const KitEntries& PhysKitEntries()
{
    return Detail::kEntries;
}
} // namespace VorlaPhys
