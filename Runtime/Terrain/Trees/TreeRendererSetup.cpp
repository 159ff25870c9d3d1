// The tree renderer's permanent tree instance renderers: one a mesh tree, one per mesh renderer
// listing and one billboard per LOD tree with their LOD groups, the LOD trees' wind records, and the
// hand-over of their culling nodes.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeBinaryTree.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindProperties.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Null stands for an ID of 0, an ID that no longer finds an object, and an object of an unrelated
// class alike, so callers need one test. Derived classes pass: a MeshRenderer can be resolved as a
// Renderer.
template <class T>
T* Resolve(int32_t id)
{
    Object* object = id != 0 ? DereferenceInstanceID(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

// One zero is enough, since it flattens the tree. The comparison is exact: a tiny or negative
// scale still counts as visible.
bool IsZeroScale(const TreeInstance& tree)
{
    return tree.widthScale == 0.0f || tree.heightScale == 0.0f;
}

// Width scales both x and z. The centre keeps the sign of the scale, while the extents are made
// positive so that a negative scale can't turn the box inside out. With heightScale 1.2, a centre
// and extent of 5 in y both become 6.
AABB ScaleBounds(const AABB& local, const TreeInstance& tree)
{
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    return AABB(Vector3f(local.m_Center.x * scale.x, local.m_Center.y * scale.y, local.m_Center.z * scale.z),
                Vector3f(std::fabs(local.m_Extent.x * scale.x), std::fabs(local.m_Extent.y * scale.y),
                         std::fabs(local.m_Extent.z * scale.z)));
}

// The billboard renderer of a prototype whose asset resolves; null otherwise.
BillboardRenderer* FindUsableBillboard(const TreeDatabase::Prototype& prototype)
{
    auto* billboard = Resolve<BillboardRenderer>(prototype.billboardRenderer);
    if (billboard == nullptr || Resolve<BillboardAsset>(billboard->GetBillboard().GetInstanceID()) == nullptr)
    {
        return nullptr;
    }
    return billboard;
}

// Returns raw storage, so the caller must construct the object in it with placement new. Storage
// isn't given back singly: CleanupTreeRenderers rewinds the whole allocator after destroying the
// renderers.
template <class T>
T* Place(ForwardLinearAllocator& allocator)
{
    return static_cast<T*>(allocator.Allocate(sizeof(T), alignof(T)));
}
} // namespace

// The order matters: CreateLODTree reads the prototype LOD info and searches m_BillboardAssets, so
// both are filled before the first instance is visited. Without a database nothing is built.
void TreeRenderer::InitializeTreeRenderers()
{
    if (m_Database == nullptr)
    {
        return;
    }
    BuildPrototypeLODInfo();
    BillboardBatchManager* batches = GetBillboardBatchManager();
    // One entry is made per prototype, even when two prototypes share an asset. Each entry matches
    // one AddBillboard call, and the cleanup makes one RemoveBillboard call per entry to balance
    // it.
    for (const TreeDatabase::Prototype& prototype : m_Database->m_Prototypes)
    {
        BillboardRenderer* billboard = FindUsableBillboard(prototype);
        if (billboard == nullptr || batches == nullptr)
        {
            continue;
        }
        BillboardAssetNode node;
        node.assetID = billboard->GetBillboard().GetInstanceID();
        batches->AddBillboard(node.assetID);
        const Material* material = batches->GetTreeMaterial(node.assetID);
        const Mesh* mesh = batches->GetMesh(node.assetID);
        // IDs are stored rather than pointers, with 0 for a material or mesh that isn't there yet.
        // UpdateFrameSettings compares against them to notice a change.
        node.material = material != nullptr ? material->GetInstanceID() : 0;
        node.mesh = mesh != nullptr ? mesh->GetInstanceID() : 0;
        m_BillboardAssets.push_back(std::move(node));
    }

    const auto& instances = m_Database->m_Instances;
    m_LODGroups->Reserve(instances.size() + 1);
    // -1 marks an instance without renderers. It stays for instances whose prototype, LOD group or
    // mesh doesn't resolve in the loop below.
    m_FirstNode.assign(instances.size(), -1);
    // The renderers keep pointers into the records: no record moves once made.
    m_WindRecords.reserve(instances.size());
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const TreeDatabase::Prototype* prototype = m_Database->FindPrototype(instances[i]);
        if (prototype == nullptr)
        {
            continue;
        }
        if (prototype->kind == TreeDatabase::Prototype::kLODTree && Resolve<LODGroup>(prototype->lodGroup) != nullptr)
        {
            CreateLODTree(i);
        }
        else if (prototype->kind == TreeDatabase::Prototype::kMeshTree && Resolve<Mesh>(prototype->mesh) != nullptr)
        {
            CreateLegacyTree(i);
        }
    }
}

// Gathers once per prototype what CreateLODTree would otherwise work out for each instance. The
// entries run parallel to m_Prototypes; those that aren't LOD trees, or whose group doesn't
// resolve, keep their defaults.
void TreeRenderer::BuildPrototypeLODInfo()
{
    m_PrototypeLODInfo.clear();
    m_PrototypeLODInfo.resize(m_Database->m_Prototypes.size());
    for (size_t p = 0; p < m_Database->m_Prototypes.size(); ++p)
    {
        const TreeDatabase::Prototype& prototype = m_Database->m_Prototypes[p];
        auto* group =
            prototype.kind == TreeDatabase::Prototype::kLODTree ? Resolve<LODGroup>(prototype.lodGroup) : nullptr;
        if (group == nullptr)
        {
            continue;
        }
        PrototypeLODInfo& info = m_PrototypeLODInfo[p];
        const int32_t lodCount = group->GetLODCount();
        for (int32_t j = 0; j < lodCount; ++j)
        {
            for (const LODRenderer& entry : group->GetLOD(j).renderers)
            {
                auto* renderer = Resolve<MeshRenderer>(entry.renderer.GetInstanceID());
                if (renderer == nullptr)
                {
                    continue;
                }
                const int32_t id = renderer->GetInstanceID();
                // The list stays sorted by renderer ID and free of duplicates, which CreateLODTree
                // relies on for its own binary search.
                auto at = std::lower_bound(info.renderers.begin(), info.renderers.end(), id,
                                           [](const LODRendererInfo& a, int32_t b) { return a.renderer < b; });
                if (at == info.renderers.end() || at->renderer != id)
                {
                    LODRendererInfo added;
                    added.renderer = id;
                    // A renderer without a transform sits at the tree's origin. Otherwise the
                    // matrix holds its placement relative to its direct parent.
                    added.localMatrix.SetIdentity();
                    const Vorla::GameObject* object = renderer->GetGameObjectPtr();
                    if (const Transform* transform = object != nullptr ? GetTransformOf(*object) : nullptr)
                    {
                        added.localMatrix.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(),
                                                 transform->GetLocalScale());
                    }
                    at = info.renderers.insert(at, added);
                }
                // A renderer listed in several LODs collects one bit for each: listed in LODs 0
                // and 1 it ends with mask 3. The insertion above reassigns the iterator, so it is
                // valid here on both paths.
                at->mask |= 1u << uint32_t(j);
            }
        }
        // The first Tree met in LOD order decides: without an asset the search goes on with the next LOD.
        for (int32_t j = 0; j < lodCount && info.windAssetID == 0; ++j)
        {
            for (const LODRenderer& entry : group->GetLOD(j).renderers)
            {
                auto* renderer = Resolve<Renderer>(entry.renderer.GetInstanceID());
                const Vorla::GameObject* object = renderer != nullptr ? renderer->GetGameObjectPtr() : nullptr;
                // Found by its exact class: the cast needs nothing of the component library.
                const auto* tree = object != nullptr
                                       ? static_cast<const Tree*>(object->FindComponentOfExactClass(Tree::kClassID))
                                       : nullptr;
                if (tree != nullptr)
                {
                    info.windAssetID = tree->GetWindAsset().GetInstanceID();
                    break;
                }
            }
        }
        // The ID is kept beside the pointer. A nonzero ID whose asset doesn't resolve now still
        // earns its trees a wind record, and RefreshWindAssets can fill in the pointer later.
        info.windAsset = Resolve<SpeedTreeWindAsset>(info.windAssetID);
        const Vorla::GameObject* groupObject = group->GetGameObjectPtr();
        if (const Transform* transform = groupObject != nullptr ? GetTransformOf(*groupObject) : nullptr)
        {
            info.lodGroupScale = transform->GetLossyScale();
        }
    }
}

// Requires a prototype whose LODGroup resolves, which InitializeTreeRenderers has checked, because
// the group is dereferenced without a test. Mesh renderers are appended LOD by LOD and the
// billboard last, all sharing one LOD group and at most one wind record.
void TreeRenderer::CreateLODTree(size_t instance)
{
    const TreeInstance& tree = m_Database->m_Instances[instance];
    const size_t prototypeIndex = size_t(tree.index);
    const TreeDatabase::Prototype& prototype = m_Database->m_Prototypes[prototypeIndex];
    const PrototypeLODInfo& info = m_PrototypeLODInfo[prototypeIndex];
    LODGroup& group = *Resolve<LODGroup>(prototype.lodGroup);
    // Taken before any append, so it is the index the tree's first node will receive.
    m_FirstNode[instance] = int32_t(m_LODNodes.size());
    const Vector3f world = GetTreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize);
    const Matrix4x4f matrix = GetTreeInstanceMatrix(prototype, world, tree);

    BillboardRenderer* billboard = FindUsableBillboard(prototype);
    const int32_t lodCount = group.GetLODCount();
    // A prototype that names a billboard renderer gives its last LOD to the billboard, so with 4
    // LODs the meshes come from LODs 0 to 2. The test is on the ID: the last LOD is withheld from
    // the meshes even if the billboard proves unusable.
    const int32_t meshLODCount = prototype.billboardRenderer != 0 ? lodCount - 1 : lodCount;

    int32_t windIndex = -1;
    // Without a wind asset ID the index stays -1, for which GetWindPropertyBlock returns an empty
    // block.
    if (info.windAssetID != 0)
    {
        WindRecord& record = m_WindRecords.emplace_back();
        record.prototype = uint16_t(prototypeIndex);
        record.bounds = TransformAABB(prototype.bounds, matrix);
        record.windAsset = info.windAsset;
        record.windState.Reset();
        // A property block and its values are made just for the kinds of renderer this tree can
        // have. GetWindPropertyBlock checks for null before filling either.
        if (meshLODCount > 0)
        {
            record.meshProperties = std::make_unique<MaterialPropertyBlock>();
            record.meshValues = std::make_unique<ShaderPropertyValues>();
            SetupWindPropertyBlock(*record.meshProperties, false);
        }
        if (billboard != nullptr)
        {
            record.billboardProperties = std::make_unique<MaterialPropertyBlock>();
            record.billboardValues = std::make_unique<ShaderPropertyValues>();
            SetupWindPropertyBlock(*record.billboardProperties, true);
        }
        windIndex = int32_t(m_WindRecords.size() - 1);
    }

    // The group's size follows the larger of the horizontal and vertical scales, so LODs switch by
    // the placed tree's size. A group of size 10 with unit scale, on a tree of width 1.5 and
    // height 1.2, gets 10 * max(1.5, 1.2) = 15.
    const Vector3f& scale = info.lodGroupScale;
    const float size =
        group.GetSize() * std::max(tree.widthScale * std::max(scale.x, scale.z), tree.heightScale * scale.y);
    const int32_t groupIndex = m_LODGroups->AddLODGroup(group, world, size);
    const uint16_t managerID = uint16_t(m_LODGroups->GetManagerID());
    const uint8_t zeroScale = IsZeroScale(tree) ? 1 : 0;

    // Pushes a node and its bounds together, which keeps m_LODNodes and m_LODBounds parallel. The
    // renderer must have its matrix and local bounds by now, because its world box is read here
    // and stored.
    const auto append = [&](TreeIntermediateRenderer& renderer, uint32_t mask, uint8_t skip)
    {
        SceneNode node;
        node.renderer = &renderer;
        node.layer = renderer.GetLayer();
        node.lodDataSet = managerID;
        node.lodGroup = uint16_t(groupIndex);
        node.lodMask = mask;
        // A nonzero value holds the node back without removing it, so the indices of other nodes
        // don't shift.
        node.removalPending = skip;
        ApplyProbeUse(node);
        m_LODNodes.push_back(node);
        AABB bounds;
        BaseRenderer::GetWorldAABB(renderer, bounds);
        m_LODBounds.push_back(bounds);
    };

    for (int32_t j = 0; j < meshLODCount; ++j)
    {
        for (const LODRenderer& entry : group.GetLOD(j).renderers)
        {
            auto* prefab = Resolve<MeshRenderer>(entry.renderer.GetInstanceID());
            Mesh* mesh = prefab != nullptr ? Resolve<Mesh>(prefab->GetSharedMeshRef().GetInstanceID()) : nullptr;
            if (mesh == nullptr)
            {
                continue;
            }
            const int32_t id = prefab->GetInstanceID();
            // The result is used without a test: BuildPrototypeLODInfo has listed each
            // MeshRenderer that resolves in any LOD of this group. The group's LODs must therefore
            // not change between that pass and this one.
            const auto found = std::lower_bound(info.renderers.begin(), info.renderers.end(), id,
                                                [](const LODRendererInfo& a, int32_t b) { return a.renderer < b; });
            // The product applies the renderer's local placement first and the tree's matrix
            // second, so a part offset from the trunk turns and scales with the tree.
            Matrix4x4f placed = matrix;
            placed *= found->localMatrix;
            auto* renderer = new (Place<LODTreeInstanceRenderer>(m_RendererAllocator))
                LODTreeInstanceRenderer(*this, int32_t(instance), *prefab, mesh, placed, windIndex);
            append(*renderer, found->mask, zeroScale);
        }
    }

    if (billboard != nullptr)
    {
        const int32_t assetID = billboard->GetBillboard().GetInstanceID();
        // If several entries share the asset, the first one collects the nodes. No entry is found
        // when there was no batch manager at initialization; the renderer is then still made, but
        // held back.
        auto node = std::find_if(m_BillboardAssets.begin(), m_BillboardAssets.end(),
                                 [assetID](const BillboardAssetNode& n) { return n.assetID == assetID; });
        auto* renderer = new (Place<BillboardTreeInstanceRenderer>(m_RendererAllocator)) BillboardTreeInstanceRenderer(
            *this, int32_t(instance), windIndex, assetID, billboard->GetLightProbeUsage() != 0 ? 1 : 0);
        // The billboard's matrix only translates. The tree's width and height reach its culling
        // box through ScaleBounds instead.
        Matrix4x4f translation;
        translation.SetTranslate(world);
        renderer->Initialize(translation, ScaleBounds(prototype.bounds, tree), 0, 0, 0, false);
        Material* material = node != m_BillboardAssets.end() ? Resolve<Material>(node->material) : nullptr;
        Mesh* mesh = node != m_BillboardAssets.end() ? Resolve<Mesh>(node->mesh) : nullptr;
        renderer->SetBillboard(material, mesh);
        if (node != m_BillboardAssets.end())
        {
            // Recorded before the append below, so the current size is the index this node is
            // about to get. UpdateFrameSettings uses it to find the billboards of an asset.
            node->nodes.push_back(int64_t(m_LODNodes.size()));
        }
        // A billboard lacking its material or mesh is skipped for now; UpdateFrameSettings clears
        // the mark once both exist, unless the tree has a zero scale.
        const uint8_t skip = zeroScale != 0 || material == nullptr || mesh == nullptr ? 1 : 0;
        // The billboard shows in the last LOD alone: with 4 LODs the mask is 1 << 3 = 8.
        append(*renderer, 1u << uint32_t(lodCount - 1), skip);
    }
}

// Makes the single renderer of a mesh tree, which belongs to no LOD group and has no wind record.
// The caller has checked that the prototype and its mesh resolve. As with billboards, the matrix
// only translates and the scale goes into the bounds.
void TreeRenderer::CreateLegacyTree(size_t instance)
{
    const TreeInstance& tree = m_Database->m_Instances[instance];
    const TreeDatabase::Prototype& prototype = *m_Database->FindPrototype(tree);
    Mesh* mesh = Resolve<Mesh>(prototype.mesh);
    const Vector3f world = GetTreeWorldPosition(tree, m_TerrainPosition, m_TerrainSize);
    Matrix4x4f matrix;
    matrix.SetTranslate(world);
    auto* renderer = new (Place<LegacyTreeInstanceRenderer>(m_RendererAllocator)) LegacyTreeInstanceRenderer(
        *this, int32_t(instance), mesh, prototype.materialCopies, matrix, ScaleBounds(prototype.bounds, tree));
    // For mesh trees this indexes m_LegacyNodes, for LOD trees m_LODNodes. A reader of m_FirstNode
    // must know the prototype's kind to pick the right list.
    m_FirstNode[instance] = int32_t(m_LegacyNodes.size());
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.removalPending = IsZeroScale(tree) ? 1 : 0;
    m_LegacyNodes.push_back(node);
    AABB bounds;
    BaseRenderer::GetWorldAABB(*renderer, bounds);
    m_LegacyBounds.push_back(bounds);
}

// Points a renderer that uses light probes at its own slot in the tree renderer's probe range.
// Slots follow instance numbers: with offset 100, instance 7 reads slot 107. The cast requires
// that the node hold a tree renderer.
void TreeRenderer::ApplyProbeUse(SceneNode& node)
{
    auto* renderer = static_cast<TreeIntermediateRenderer*>(node.renderer);
    if (renderer->GetLightProbeUsage() == 0)
    {
        return;
    }
    const int32_t instance = renderer->GetInstance();
    // A negative offset means there is no range, and an instance at or past the size has no slot
    // in it; both take the branch without an index.
    if (m_ProbeOffset >= 0 && instance < m_ProbeSize)
    {
        renderer->SetProbeUse(2, m_ProbeOffset + instance);
    }
    else
    {
        renderer->SetProbeUse(1, -1);
    }
}

// The range is stored before the loops because ApplyProbeUse reads the members, not the arguments.
// LOD trees created later pick it up from there too.
void TreeRenderer::SetLightProbeRange(int32_t offset, int32_t size)
{
    if (offset == m_ProbeOffset && size == m_ProbeSize)
    {
        return;
    }
    m_ProbeOffset = offset;
    m_ProbeSize = size;
    for (SceneNode& node : m_LegacyNodes)
    {
        ApplyProbeUse(node);
    }
    for (SceneNode& node : m_LODNodes)
    {
        ApplyProbeUse(node);
    }
}

// Undoes InitializeTreeRenderers. The renderers go first, while the wind records they point into
// still exist, and the allocator is rewound last, since that gives up the storage the renderers
// were built in.
void TreeRenderer::CleanupTreeRenderers()
{
    m_FirstNode.clear();
    for (dynamic_array<SceneNode>* nodes : {&m_LegacyNodes, &m_LODNodes})
    {
        for (SceneNode& node : *nodes)
        {
            static_cast<IntermediateRenderer*>(node.renderer)->Destroy();
        }
        nodes->clear();
    }
    m_LegacyBounds.clear();
    m_LODBounds.clear();
    m_LODGroups->Clear();
    if (BillboardBatchManager* batches = GetBillboardBatchManager())
    {
        // Releases one registration per entry, matching the calls made at initialization, so an
        // asset shared by two prototypes is removed twice.
        for (const BillboardAssetNode& node : m_BillboardAssets)
        {
            batches->RemoveBillboard(node.assetID);
        }
    }
    m_BillboardAssets.clear();
    m_WindRecords.clear();
    m_PrototypeLODInfo.clear();
    m_RendererAllocator.Rewind();
}

// Resolves the wind assets again by ID, since an asset may have been loaded or destroyed after its
// pointer was cached. It has to run before GetWindPropertyBlock uses those pointers. Records keep
// their clocks; just the asset pointer is replaced.
void TreeRenderer::RefreshWindAssets()
{
    bool changed = false;
    for (PrototypeLODInfo& info : m_PrototypeLODInfo)
    {
        SpeedTreeWindAsset* asset = Resolve<SpeedTreeWindAsset>(info.windAssetID);
        changed = changed || asset != info.windAsset;
        info.windAsset = asset;
    }
    if (changed)
    {
        for (WindRecord& record : m_WindRecords)
        {
            record.windAsset = m_PrototypeLODInfo[record.prototype].windAsset;
        }
    }
}

// Brings the trees in line with the global LOD settings, the layer and the current billboard
// resources. m_Layer is compared but not stored here, so it must still hold the previous layer at
// the call.
void TreeRenderer::UpdateFrameSettings(int32_t layer)
{
    if (const LODGroupManager* global = ::GetLODGroupManager())
    {
        m_LODGroups->SetLODBias(global->GetLODBias());
        m_LODGroups->SetMaximumLODLevel(global->GetMaximumLODLevel());
    }
    if (layer != m_Layer)
    {
        for (SceneNode& node : m_LODNodes)
        {
            node.layer = layer;
        }
    }
    BillboardBatchManager* batches = GetBillboardBatchManager();
    if (batches == nullptr)
    {
        return;
    }
    // The batch manager can supply or replace an asset's material and mesh after the trees were
    // built. Comparing IDs keeps the usual frame cheap: billboards are visited only when one of
    // the two differs.
    for (BillboardAssetNode& asset : m_BillboardAssets)
    {
        Material* material = batches->GetTreeMaterial(asset.assetID);
        Mesh* mesh = batches->GetMesh(asset.assetID);
        const int32_t materialID = material != nullptr ? material->GetInstanceID() : 0;
        const int32_t meshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        if (materialID == asset.material && meshID == asset.mesh)
        {
            continue;
        }
        asset.material = materialID;
        asset.mesh = meshID;
        for (int64_t index : asset.nodes)
        {
            // The stored indices hold because m_LODNodes is appended to and cleared as a whole,
            // without removing or reordering single nodes.
            SceneNode& node = m_LODNodes[size_t(index)];
            auto* renderer = static_cast<BillboardTreeInstanceRenderer*>(node.renderer);
            const TreeInstance& tree = m_Database->m_Instances[size_t(renderer->GetInstance())];
            // Worked out afresh, so a billboard can be held back or released as resources come and
            // go, while a tree with a zero scale stays hidden.
            node.removalPending = material == nullptr || mesh == nullptr || IsZeroScale(tree) ? 1 : 0;
            renderer->SetBillboard(material, mesh);
        }
    }
}

// Appends copies to the caller's lists, one box per node in the same order, and doesn't clear them
// first. Later changes to the tree renderer's own nodes reach culling with the next collection.
void TreeRenderer::CollectTreeRenderers(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds)
{
    for (int64_t index : m_MeshTrees)
    {
        // Mesh trees without a renderer hold -1 and are passed over.
        const int32_t first = GetFirstNode(size_t(index));
        if (first >= 0 && size_t(first) < m_LegacyNodes.size())
        {
            nodes.push_back(m_LegacyNodes[size_t(first)]);
            bounds.push_back(m_LegacyBounds[size_t(first)]);
        }
    }
    for (size_t i = 0; i < m_LODNodes.size(); ++i)
    {
        nodes.push_back(m_LODNodes[i]);
        bounds.push_back(m_LODBounds[i]);
    }
    // Starts a new round of wind: the first request for each record after this updates it, and
    // further ones reuse the result.
    for (WindRecord& record : m_WindRecords)
    {
        record.flags &= uint16_t(~WindRecord::kUpdated);
    }
}

// Updates a record's wind on its first request after a collection and hands out the cached values
// from then on. An index of -1, one out of range, or a record without an asset gives an empty
// block.
TreeRenderer::WindBlock TreeRenderer::GetWindPropertyBlock(int32_t index, bool billboard)
{
    if (index < 0 || size_t(index) >= m_WindRecords.size() || m_WindRecords[size_t(index)].windAsset == nullptr)
    {
        return {};
    }
    WindRecord& record = m_WindRecords[size_t(index)];
    if ((record.flags & WindRecord::kUpdated) == 0)
    {
        SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
        const SpeedTreeWindManager::WindData* data =
            manager != nullptr ? manager->UpdateTreeWind(record.windState, record.bounds, *record.windAsset) : nullptr;
        // The updated flag is set even when no wind came back, so a calm tree isn't simulated
        // again for each request. The assignment also drops the wind flag of the previous round.
        record.flags = uint16_t(WindRecord::kUpdated | (data != nullptr ? WindRecord::kWindPresent : 0));
        // Both blocks are filled whichever was asked for. The tree's mesh and billboard therefore
        // show the same wind state, and the later request for the other kind finds the record
        // done.
        if (record.meshProperties != nullptr)
        {
            SetWindProperties(*record.meshProperties, true, false, data, record.windState);
            *record.meshValues = GetPropertyValues(*record.meshProperties);
        }
        if (record.billboardProperties != nullptr)
        {
            SetWindProperties(*record.billboardProperties, true, true, data, record.windState);
            *record.billboardValues = GetPropertyValues(*record.billboardProperties);
        }
    }
    WindBlock block;
    // Null when the tree has no block of the requested kind.
    block.properties = billboard ? record.billboardValues.get() : record.meshValues.get();
    block.windValue = record.windState.clocks[0];
    block.windPresent = (record.flags & WindRecord::kWindPresent) != 0;
    return block;
}

// Updates the wind of visible trees before they are drawn. The done bytes must start at zero and
// carry over between calls, so that a node visible in several lists is handled once. Indices
// outside either span are skipped.
void PrepareVisibleTreeRenderers(std::span<const int32_t> visibleNodeIndices, std::span<const SceneNode> nodes,
                                 std::span<uint8_t> done)
{
    for (int32_t index : visibleNodeIndices)
    {
        if (index < 0 || size_t(index) >= done.size() || size_t(index) >= nodes.size() || done[size_t(index)] != 0)
        {
            continue;
        }
        // The nodes may hold renderers other than trees, hence the checked cast. Those are marked
        // done as well, which spares a second cast.
        if (auto* tree = dynamic_cast<TreeIntermediateRenderer*>(nodes[size_t(index)].renderer))
        {
            // The kind makes the static casts valid. Mesh trees match neither case, as they have
            // no wind.
            if (tree->GetKind() == TreeIntermediateRenderer::kLOD)
            {
                static_cast<LODTreeInstanceRenderer*>(tree)->UpdateWind();
            }
            else if (tree->GetKind() == TreeIntermediateRenderer::kBillboard)
            {
                static_cast<BillboardTreeInstanceRenderer*>(tree)->UpdateWind();
            }
        }
        done[size_t(index)] = 1;
    }
}
