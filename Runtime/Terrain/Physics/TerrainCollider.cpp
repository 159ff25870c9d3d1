/*
 * Gives a terrain its static collision: a height field made from the terrain data and, while the
 * application is playing, shapes for the trees. Create starts by removing what was there, builds
 * the height field shape, links this collider into the heightmap's list and then calls
 * CreateTreeColliders. That function copies the supported colliders of each tree prefab onto
 * static actors, one per cell of a square grid, with settings taken from the height field shape.
 * The main shape must therefore exist before any tree shape, and both are moved and removed
 * together.
 */
#include "Runtime/Terrain/Physics/TerrainCollider.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/RenamedFieldTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Transform/ComponentQueries.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace
{
// Heightmap samples are 16-bit values where this is the full height.
constexpr float kFullHeightSample = 32766.0f;

// One prefab collider a tree's shapes are made from.
struct TreeColliderDescriptor
{
    int32_t classID;
    // Borrowed from the prefab; the descriptors live only as long as one CreateTreeColliders call.
    Collider* collider;
    Matrix4x4f pose; // relative to the prefab root
    uint32_t layer;
};

// True only if the object and all its ancestors are active. An object without a transform skips
// the loop and counts as inactive.
bool ActiveUpToRoot(const Vorla::GameObject& gameObject)
{
    for (const Transform* t = GetTransformOf(gameObject); t != nullptr; t = t->GetParent())
    {
        const Vorla::GameObject* owner = t->GetGameObjectPtr();
        if (owner == nullptr || !owner->IsActive())
        {
            return false;
        }
    }
    return GetTransformOf(gameObject) != nullptr;
}

// Collects the enabled, active sphere, capsule and box colliders of a prefab. It runs once per
// prototype, so the warning about an unsupported class is not repeated for every tree. The list is
// empty for a prefab without a transform.
std::vector<TreeColliderDescriptor> DescribePrefab(Vorla::GameObject& prefab)
{
    std::vector<TreeColliderDescriptor> descriptors;
    const Transform* root = GetTransformOf(prefab);
    if (root == nullptr)
    {
        return descriptors;
    }
    ComponentList colliders;
    CollectComponentsInChildren(prefab, true, Collider::kClassID, colliders);
    for (Vorla::Component* component : colliders)
    {
        auto* collider = static_cast<Collider*>(component);
        Vorla::GameObject* owner = collider->GetGameObjectPtr();
        if (!collider->GetEnabled() || owner == nullptr || !ActiveUpToRoot(*owner))
        {
            continue;
        }
        const int32_t classID = collider->ClassIDOfInstance();
        if (classID != SphereCollider::kClassID && classID != CapsuleCollider::kClassID &&
            classID != BoxCollider::kClassID)
        {
            WarningStringObject(
                FormatString("TerrainCollider: %s is not supported on terrain at the moment.", ClassIDToName(classID))
                    .c_str(),
                prefab.GetInstanceID());
            continue;
        }
        Matrix4x4f pose;
        // The pose is taken relative to the prefab root, so it can be reused for each tree of this
        // prototype. A collider whose pose cannot be computed is left out.
        if (collider->ComputeShapeToBodyMatrix(*root, pose))
        {
            descriptors.push_back({classID, collider, pose, owner->GetLayer()});
        }
    }
    return descriptors;
}

// The prefab collider's geometry scaled by (w, h, w); false for a class with none.
bool ScaledTreeGeometry(const TreeColliderDescriptor& d, const Vector3f& scale, VorlaPhys::SphereGeometry& sphere,
                        VorlaPhys::CapsuleGeometry& capsule, VorlaPhys::BoxGeometry& box,
                        const VorlaPhys::Geometry*& geometry)
{
    // The result is written to one of the caller's three geometry objects and `geometry` points at
    // it, so those objects must live until the shape has been created.
    if (d.classID == SphereCollider::kClassID)
    {
        sphere = VorlaPhys::SphereGeometry(static_cast<SphereCollider*>(d.collider)->GetScaledRadius(scale));
        geometry = &sphere;
        return true;
    }
    if (d.classID == CapsuleCollider::kClassID)
    {
        float radius = 0.0f;
        float length = 0.0f;
        static_cast<CapsuleCollider*>(d.collider)->GetScaledDimensions(radius, length, scale);
        // The geometry takes half the length, while the collider reports the whole.
        capsule = VorlaPhys::CapsuleGeometry(radius, length * 0.5f);
        geometry = &capsule;
        return true;
    }
    if (d.classID == BoxCollider::kClassID)
    {
        box = VorlaPhys::BoxGeometry(static_cast<BoxCollider*>(d.collider)->GetHalfExtents(scale));
        geometry = &box;
        return true;
    }
    return false;
}

// A stored tree position that is not finite counts as 0: converting NaN to an integer is undefined.
int32_t TreeCellCoordinate(float fraction, int32_t n)
{
    const float scaled = float(n) * fraction;
    if (!std::isfinite(scaled))
    {
        return 0;
    }
    // The limits keep the conversion to an integer in range for far-off positions; the caller
    // clamps the combined cell index. With n = 4, 0.6 gives 2, and 1.0 gives 4, which is one past
    // the last cell.
    return scaled >= float(n) ? n : (scaled <= -1.0f ? -1 : int32_t(scaled));
}
} // namespace

TerrainCollider::TerrainCollider(MemLabelIdentifier label)
    : Collider(label)
    , m_HeightmapNode(this)
{
}

TerrainCollider::~TerrainCollider()
{
    m_HeightmapNode.Unlink();
    ReleaseTreeActors();
}

void TerrainCollider::InitializeClass()
{
    // Data stored under the first name is read into the field that Transfer knows by the second.
    RegisterRenamedField("TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders");
    RegisterMessageHandler(kClassID, kTerrainChanged,
                           [](Object* receiver, int32_t, MessageData& data)
                           { static_cast<TerrainCollider*>(receiver)->OnTerrainChanged(data.GetInt()); });
}

template <class TransferT>
void TerrainCollider::Transfer(TransferT& transfer)
{
    Collider::Transfer(transfer);
    // Remapping is concerned with object references, so the plain flag is left out.
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_TerrainData, "m_TerrainData");
    }
    else
    {
        // The collider part ends aligned, and so does the record before its own fields.
        transfer.Align();
        transfer.Align();
        transfer.Transfer(m_TerrainData, "m_TerrainData");
        transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(TerrainCollider)

template void TerrainCollider::Transfer(BinaryWriteTransfer&);
// The template's body is in this source file, so other sources rely on these instantiations to
// link.
template void TerrainCollider::Transfer(BinaryReadTransfer&);
template void TerrainCollider::Transfer(SwappedReadTransfer&);
template void TerrainCollider::Transfer(SafeReadTransfer&);
template void TerrainCollider::Transfer(TypeTreeTransfer&);
template void TerrainCollider::Transfer(RemapTransfer&);

void TerrainCollider::CleanupBeforeDelete()
{
    m_HeightmapNode.Unlink();
    Collider::CleanupBeforeDelete();
}

// The argument is ignored and no state changes; the caller only gets a warning.
void TerrainCollider::SetIsTrigger(bool)
{
    WarningStringObject("TerrainColliders can no longer act as triggers since Vorla 5.0", GetInstanceID());
}

// Can be called again at any time, since it begins with Cleanup. If the data or the height field
// is not available, the terrain is left without a collider.
void TerrainCollider::Create(const Rigidbody* ignore)
{
    Cleanup();
    TerrainData* data = dynamic_cast<TerrainData*>(DereferenceInstanceID(m_TerrainData.GetInstanceID()));
    if (data == nullptr)
    {
        return;
    }
    Heightmap& heightmap = data->GetHeightmap();
    // Without the terrain manager installed (a tool, a test) the heightmap answers for itself.
    ITerrainManager* terrains = GetITerrainManager();
    VorlaPhys::HeightField* field =
        terrains != nullptr ? terrains->GetPhysicsHeightfield(heightmap) : heightmap.GetPhysicsHeightField();
    if (field == nullptr)
    {
        return;
    }
    const Vector3f scale = heightmap.m_Scale;
    // Stored samples are integers, so the height scale is divided by the full-height sample: with
    // scale.y = 600, a sample of 16383 lies at height 300.
    CreateActorWithShape(VorlaPhys::HeightFieldGeometry(field, scale.y / kFullHeightSample, scale.x, scale.z), ignore);
    // Only a collider that really has a shape is entered in the heightmap's list. The node is
    // unlinked first because it can be in one list at a time.
    if (m_Shape != nullptr)
    {
        m_HeightmapNode.Unlink();
        m_HeightmapNode.LinkAfter(heightmap.GetColliders());
    }
    // Outside play the terrain collides as bare ground, without its trees.
    if (m_EnableTreeColliders && IsApplicationPlaying())
    {
        CreateTreeColliders(*data);
    }
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTreeActors();
    m_HeightmapNode.Unlink();
}

// Drops the tree actor pointers without releasing the actors, unlike Cleanup. Afterwards neither a
// move nor a cleanup can reach them through this collider.
void TerrainCollider::ForgetShape()
{
    Collider::ForgetShape();
    treeActors.clear();
}

void TerrainCollider::ReleaseTreeActors()
{
    for (VorlaPhys::RigidStatic*& actor : treeActors)
    {
        // Cells in which no tree stands have a null entry.
        if (actor != nullptr)
        {
            actor->release();
            actor = nullptr;
        }
    }
    treeActors.clear();
}

// Groups the tree shapes on static actors by grid cell, so the number of actors grows far more
// slowly than the number of trees. It needs the height field shape, whose settings it copies. If
// an actor or shape cannot be created, all tree actors are released again, so the terrain does not
// end up with only some of its trees solid.
void TerrainCollider::CreateTreeColliders(TerrainData& data)
{
    VorlaPhys::Physics* physics = GetPhysicsSDK();
    VorlaPhys::Scene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr || m_Shape == nullptr)
    {
        return;
    }
    const ITerrainManager* terrains = GetITerrainManager();
    const Vector3f size =
        terrains != nullptr ? terrains->GetHeightmapSize(data.GetHeightmap()) : data.GetHeightmap().GetSize();
    TreeDatabase& trees = data.GetTreeDatabase();
    std::vector<std::vector<TreeColliderDescriptor>> byPrototype;
    bool any = false;
    for (const TreePrototype& prototype : trees.m_TreePrototypes)
    {
        auto* prefab = dynamic_cast<Vorla::GameObject*>(DereferenceInstanceID(prototype.prefab.GetInstanceID()));
        // A missing prefab still gets an empty list, because a tree's index is used directly as
        // the position in this vector.
        byPrototype.push_back(prefab != nullptr ? DescribePrefab(*prefab) : std::vector<TreeColliderDescriptor>());
        any = any || !byPrototype.back().empty();
    }
    if (!any)
    {
        return;
    }
    const auto& instances = trees.m_Instances;
    // Chooses the grid so that a cell holds about 64 trees on average; adding almost 1 before
    // truncating rounds up. 1000 trees give sqrt(15.625) = 3.95, so n = 4 and there are 16 cells.
    // Exactly 64 trees give n = 1, and no trees give n = 0 and no cells.
    const int32_t n = int32_t(std::sqrt(double(instances.size()) * 0.015625) + 0.99999994);
    const int32_t cells = n * n;
    treeActors.assign(size_t(cells), nullptr);
    VorlaPhys::Material* material = GetPxMaterial();
    if (material == nullptr)
    {
        material = GetDefaultKitMaterial();
    }
    if (material == nullptr)
    {
        return;
    }
    const Transform* transform = GetTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const VorlaPhys::ShapeFlags shapeFlags = m_Shape->getFlags();
    const float contactOffset = m_Shape->getContactOffset();
    const VorlaPhys::FilterData simulation = m_Shape->getSimulationFilterData();
    const VorlaPhys::FilterData query = m_Shape->getQueryFilterData();
    for (const TreeInstance& tree : instances)
    {
        // Instances naming no prototype are skipped, as everywhere trees are read.
        if (tree.index < 0 || size_t(tree.index) >= byPrototype.size())
        {
            continue;
        }
        // Tree positions are fractions of the terrain's size. With n = 4, x = 0.6 and z = 0.3 give
        // 2 + 4 * 1 = cell 6. The clamp keeps positions on or beyond the border inside the array.
        const int32_t cell = std::clamp(
            TreeCellCoordinate(tree.position.x, n) + n * TreeCellCoordinate(tree.position.z, n), 0, cells - 1);
        // Actors are made when the first tree falls into their cell, so empty cells cost nothing
        // in the scene.
        if (treeActors[size_t(cell)] == nullptr)
        {
            // Placed at the terrain's position without rotation, so the shapes' local poses can be
            // given in terrain space.
            VorlaPhys::RigidStatic* actor =
                physics->createRigidStatic(VorlaPhys::Transform(position, Quaternionf::identity()));
            if (actor == nullptr)
            {
                ErrorStringObject(
                    "Could not create tree colliders. Maybe there are more trees than VorlaPhys can handle?",
                    GetInstanceID());
                ReleaseTreeActors();
                return;
            }
            scene->addActor(*actor);
            treeActors[size_t(cell)] = actor;
        }
        // Width scales x and z alike, height only y.
        const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
        for (const TreeColliderDescriptor& d : byPrototype[size_t(tree.index)])
        {
            VorlaPhys::SphereGeometry sphere;
            VorlaPhys::CapsuleGeometry capsule;
            VorlaPhys::BoxGeometry box;
            const VorlaPhys::Geometry* geometry = nullptr;
            if (!ScaledTreeGeometry(d, scale, sphere, capsule, box, geometry))
            {
                continue;
            }
            VorlaPhys::Shape* shape = treeActors[size_t(cell)]->createShape(*geometry, *material);
            if (shape == nullptr)
            {
                ErrorStringObject(
                    "Could not create tree colliders. Maybe there are more Trees than VorlaPhys can handle?",
                    GetInstanceID());
                ReleaseTreeActors();
                return;
            }
            shape->setFlags(VorlaPhys::ShapeFlags(VorlaPhys::ShapeFlag::eSIMULATION_SHAPE |
                                                  VorlaPhys::ShapeFlag::eSCENE_QUERY_SHAPE |
                                                  VorlaPhys::ShapeFlag::eVISUALIZATION));
            const Vector3f t = d.pose.GetPosition();
            VorlaPhys::Transform local = ShapeLocalPoseOf(d.pose);
            // Replaces the unscaled position while keeping the rotation from the prefab pose. On a
            // terrain 500 wide, a tree at x = 0.5 with width scale 1.2 and a collider offset of 2
            // ends up at 250 + 2.4 = 252.4.
            local.p = Vector3f(size.x * tree.position.x + tree.widthScale * t.x,
                               size.y * tree.position.y + tree.heightScale * t.y,
                               size.z * tree.position.z + tree.widthScale * t.z);
            shape->setLocalPose(local);
            shape->setFlags(shapeFlags);
            shape->setContactOffset(contactOffset);
            // Sharing the height field shape's userData makes a contact or query hit on a tree
            // lead to the same data as one on the ground.
            shape->userData = m_Shape->userData;
            VorlaPhys::FilterData layered = simulation;
            // The low eight bits of word0 are replaced by the prefab collider's layer and the rest
            // stays as the terrain has it: 0x1208 with layer 10 becomes 0x120A. A tree can thus
            // collide and be queried by its own layer.
            layered.word0 = (layered.word0 & ~0xFFu) | (d.layer & 0xFFu);
            shape->setSimulationFilterData(layered);
            layered = query;
            layered.word0 = (layered.word0 & ~0xFFu) | (d.layer & 0xFFu);
            shape->setQueryFilterData(layered);
        }
    }
}

void TerrainCollider::TransformChanged(int32_t flags)
{
    Collider::TransformChanged(flags);
    if (m_Shape != nullptr)
    {
        UpdateStaticActorPose();
    }
}

// Only the position is followed; rotation is always identity, as when the tree actors were
// created. Tree shapes are placed relative to their actor, so giving every actor the same pose
// moves the trees along with the ground.
void TerrainCollider::UpdateStaticActorPose()
{
    const Transform* transform = GetTransform();
    if (m_Shape == nullptr || transform == nullptr || m_Shape->getActor() == nullptr)
    {
        return;
    }
    const VorlaPhys::Transform pose(transform->GetPosition(), Quaternionf::identity());
    m_Shape->getActor()->setGlobalPose(pose, true);
    for (VorlaPhys::RigidStatic* actor : treeActors)
    {
        if (actor != nullptr)
        {
            actor->setGlobalPose(pose, true);
        }
    }
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    // Assigning the same data again does not rebuild anything; a different reference, including an
    // empty one, goes through Create and drops the old shapes.
    if (data == m_TerrainData)
    {
        return;
    }
    m_TerrainData = data;
    Create(nullptr);
}

void TerrainCollider::OnTerrainChanged(int32_t flags)
{
    // Reacts to this one value and ignores other changes. The shape and the list link both depend
    // on the terrain data, so they have to go before it does.
    if (flags == TerrainChangedFlags::DataBeingDeleted)
    {
        Cleanup();
    }
}
