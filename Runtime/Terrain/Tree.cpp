/*
 * Writes wind values into a renderer's property block just before that renderer is drawn. The
 * will-render message leads to OnWillRenderObject, which takes the wind zones' force when no wind
 * asset resolves and otherwise hands over to UpdateSpeedTreeWind. There, trees of one LOD group
 * that share an asset elect a leader, whose clocks, block and last update time serve them. The
 * leader's values are computed at most once per frame time, and the other members copy them as
 * they are drawn.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindProperties.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const CachedPropertyName g_Wind("_Wind");
const CachedPropertyName g_WindQuality("_WindQuality");

// Looks up by base class, so a mesh, billboard or other renderer can be returned; null when the
// object has none.
Renderer* FirstRenderer(const Vorla::GameObject& gameObject)
{
    return static_cast<Renderer*>(gameObject.FindComponentDerivedFrom(Renderer::kClassID));
}

// Compares the exact class, so a derived renderer does not match; callers rely on this before they
// static_cast.
bool IsExactly(const Renderer& renderer, int32_t classID)
{
    return renderer.ClassIDOfInstance() == classID;
}

// The tree on the renderer's game object when it shares the wind asset.
Tree* TreeWithAsset(const Renderer& renderer, int32_t asset)
{
    Vorla::GameObject* gameObject = renderer.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        return nullptr;
    }
    auto* tree = static_cast<Tree*>(gameObject->FindComponentOfExactClass(Tree::kClassID));
    return tree != nullptr && tree->GetWindAsset().GetInstanceID() == asset ? tree : nullptr;
}

// Walks from LOD 0 upwards, in stored order within each level. When fn returns false the whole
// walk ends, not just the current level. References that do not resolve to a renderer are skipped,
// and a renderer listed in two levels is visited twice.
template <class Fn>
void ForEachGroupRenderer(const LODGroup& group, Fn&& fn)
{
    for (int32_t lod = 0; lod < group.GetLODCount(); ++lod)
    {
        for (const LODRenderer& entry : group.GetLOD(lod).renderers)
        {
            if (auto* renderer = dynamic_cast<Renderer*>(DereferenceInstanceID(entry.renderer.GetInstanceID())))
            {
                if (!fn(*renderer))
                {
                    return;
                }
            }
        }
    }
}

// Falls back to 0 without a time manager, which still differs from the initial -1, so a tree's
// first update is not skipped.
float CurrentFrameTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}
} // namespace

Tree::Tree(MemLabelIdentifier label)
    : Vorla::Component(label)
{
    m_WindState.Reset();
}

template <class TransferT>
void Tree::Transfer(TransferT& transfer)
{
    Vorla::Component::Transfer(transfer);
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Tree)

// For the type trees generated from a live object (GenerateTypeTree).
template void Tree::Transfer(TypeTreeTransfer&);

uint32_t Tree::GetChangeInterestMask() const
{
    return Renderer::kWillRenderObjectInterest;
}

void Tree::WillDestroy()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        return;
    }
    if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(MeshRenderer::kClassID)))
    {
        renderer->ClearPropertyBlock();
        renderer->SetTreeWind(false);
    }
}

void Tree::RegisterMessages()
{
    RegisterMessageHandler(kClassID, kWillRenderObject,
                           [](Object* receiver, int32_t, MessageData&)
                           { static_cast<Tree*>(receiver)->OnWillRenderObject(); });
}

void Tree::OnWillRenderObject()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Renderer* renderer = gameObject != nullptr ? FirstRenderer(*gameObject) : nullptr;
    if (renderer == nullptr)
    {
        return;
    }
    // Stays false on the zone path, so a mesh renderer's tree wind flag is switched off there even
    // when the zones give a force.
    bool windOn = false;
    if (auto* asset = dynamic_cast<SpeedTreeWindAsset*>(DereferenceInstanceID(m_SpeedTreeWindAsset.GetInstanceID())))
    {
        windOn = UpdateSpeedTreeWind(*asset);
    }
    else
    {
        const AABB bounds = renderer->GetWorldAABB();
        const WindZoneManager* zones = WindZoneManager::Get();
        Vector4f force = zones != nullptr ? zones->ComputeWindForce(bounds) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
        // The block is emptied and rewritten at each draw, also for zero force, so a wind that has
        // died down leaves no old value behind.
        block.Clear();
        if (force.x != 0.0f || force.y != 0.0f || force.z != 0.0f || force.w != 0.0f)
        {
            if (const Transform* transform = GetTransformOf(*gameObject))
            {
                // The conjugate of a unit rotation is its inverse, so this turns the world-space
                // force into the tree's own space. For a tree turned 90 degrees about y, a world
                // force of (1, 0, 0) becomes (0, 0, 1). The w component is not a direction and
                // passes through unchanged.
                const Vector3f local =
                    RotateVectorByQuaternion(Conjugate(transform->GetRotation()), Vector3f(force.x, force.y, force.z));
                force = Vector4f(local.x, local.y, local.z, force.w);
            }
        }
        block.AddPropertyVector(g_Wind.Get(), force);
        // Must follow the last added property, since the hash covers the block's contents.
        block.ComputeHash();
    }
    if (IsExactly(*renderer, MeshRenderer::kClassID))
    {
        static_cast<MeshRenderer*>(renderer)->SetTreeWind(windOn);
    }
}

// Needs a game object with at least one renderer; both are dereferenced unchecked here, and
// OnWillRenderObject has tested them before the call.
bool Tree::UpdateSpeedTreeWind(SpeedTreeWindAsset& asset)
{
    Renderer* renderer = FirstRenderer(*GetGameObjectPtr());
    Material* material = renderer->GetMaterialCount() > 0
                             ? dynamic_cast<Material*>(DereferenceInstanceID(renderer->GetMaterial(0)))
                             : nullptr;
    float quality = 0.0f;
    // A missing material, a missing property and a quality of 0 all mean no wind. Resetting the
    // time to -1 makes this tree update again as a leader once the quality is back.
    if (material == nullptr || !material->GetSavedFloat(g_WindQuality.Get(), quality) || quality == 0.0f)
    {
        m_LastWindUpdateTime = -1.0f;
        renderer->ClearPropertyBlock();
        return false;
    }

    const int32_t assetID = asset.GetInstanceID();
    LODGroup* group = renderer->GetLODGroup();
    // A tree leads itself unless the group walk finds a mesh renderer whose tree shares the asset.
    Tree* leader = this;
    Renderer* leaderRenderer = renderer;
    if (group != nullptr)
    {
        ForEachGroupRenderer(*group,
                             [&](Renderer& member)
                             {
                                 // The first match in LOD order wins, so the members agree on the
                                 // leader whichever is drawn first. With meshes A and B in LODs 0
                                 // and 1 and a billboard C in LOD 2, all sharing the asset, each
                                 // of them picks A.
                                 Tree* tree = IsExactly(member, MeshRenderer::kClassID) ? TreeWithAsset(member, assetID)
                                                                                        : nullptr;
                                 if (tree == nullptr)
                                 {
                                     return true;
                                 }
                                 leader = tree;
                                 leaderRenderer = &member;
                                 return false;
                             });
    }

    const bool billboard = IsExactly(*renderer, BillboardRenderer::kClassID);
    const float now = CurrentFrameTime();
    // The time is kept on the leader, so the first member drawn in a frame does the update and
    // later ones skip it. Exact float comparison works because the stored value came from the same
    // conversion.
    if (now != leader->m_LastWindUpdateTime)
    {
        AABB bounds;
        if (group != nullptr)
        {
            // The group's box starts at the origin: a group far from it spans the origin too, as
            // the wind cache expects.
            bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
            // Starting from a zero-size box, a single member reaching from x 10 to 12 gives x 0 to
            // 12, so centre 6 and extent 6. Billboard members count here too, though they cannot
            // be picked as leader in the walk above.
            MinMaxAABB grown(bounds);
            ForEachGroupRenderer(*group,
                                 [&](Renderer& member)
                                 {
                                     if (TreeWithAsset(member, assetID) != nullptr)
                                     {
                                         const AABB& world = member.GetWorldAABB();
                                         grown.Encapsulate(world.GetMin());
                                         grown.Encapsulate(world.GetMax());
                                     }
                                     return true;
                                 });
            bounds = grown.ToAABB();
        }
        else
        {
            bounds = renderer->GetWorldAABB();
        }
        // Remains null without a wind manager; the properties are still written then, from null
        // data.
        const SpeedTreeWindManager::WindData* data = nullptr;
        if (SpeedTreeWindManager* manager = GetSpeedTreeWindManager())
        {
            data = manager->UpdateTreeWind(leader->m_WindState, bounds, asset);
        }
        SetWindProperties(leaderRenderer->GetOrCreatePropertyBlock(), true, billboard && leader == this, data,
                          leader->m_WindState);
        leader->m_LastWindUpdateTime = now;
    }

    // Fetched after the update so that the copies below carry this frame's values. This part runs
    // at each draw, even when another member has already done the update.
    const MaterialPropertyBlock& leaderBlock = leaderRenderer->GetOrCreatePropertyBlock();
    if (leader != this)
    {
        if (IsExactly(*renderer, MeshRenderer::kClassID))
        {
            // A mesh member has its block set from the leader's, while a billboard keeps its own
            // block and has the wind properties copied into it.
            renderer->SetPropertyBlock(leaderBlock);
        }
        else if (billboard)
        {
            CopyBillboardWindProperties(renderer->GetOrCreatePropertyBlock(), leaderBlock);
        }
    }
    if (billboard)
    {
        static_cast<BillboardRenderer*>(renderer)->SetBillboardWind(leader->m_WindState.clocks[0]);
    }
    // Relies on the wind-on flag being the first value in the block, so the order in which
    // SetWindProperties adds its values matters. The count is tested first because an empty block
    // has no first value; it reads as wind off.
    return leaderBlock.GetValueCount() > 0 && leaderBlock.GetValuesBegin()[0] == 1.0f;
}
