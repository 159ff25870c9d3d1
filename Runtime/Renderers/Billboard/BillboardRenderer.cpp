/*
 * Draws billboard assets with a material and mesh lent by the batch manager, either one at a time
 * or merged into dynamic batches. Entering the scene takes a reference with the manager and joins
 * the registry, which later pushes material and mesh into the renderer; leaving the scene or
 * destruction undoes both. The transform update reduces the pose to position, two scales and one
 * angle. Render and the single-instance chunks of RenderBatch hand the angle to the shader in a
 * property block, while larger chunks pass the same values to the manager as instances.
 */
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Billboard/BillboardBatching.h"
#include "Runtime/Renderers/Billboard/BillboardInstances.h"
#include "Runtime/Renderers/Billboard/BillboardRendererRegistry.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The initialiser runs for its side effect of entering the class in the class table under its id;
// the bool only gives it something to initialise.
const bool g_BillboardRendererRegistered = []
{
    RegisterClassImplementation(BillboardRenderer::kClassID,
                                ClassImplementation{&ProduceObject<BillboardRenderer>,
                                                    int32_t(sizeof(BillboardRenderer)), nullptr, nullptr, nullptr});
    return true;
}();

constexpr float kTwoPi = 6.28318530717958647692f;

// The manager's camera values, then the renderer's own block unless it is that same block.
void ApplySharedAndOwnBlocks(const BillboardRenderer& renderer)
{
    const MaterialPropertyBlock* shared = nullptr;
    if (IBillboardBatching* batching = GetBillboardBatching())
    {
        shared = &batching->GetSharedProperties();
        ApplyPropertyBlock(*shared);
    }
    const MaterialPropertyBlock* own = renderer.GetPropertyBlock();
    // The own block goes second so that its values win over shared ones of the same name; the
    // pointer comparison avoids applying one block twice.
    if (own != nullptr && own != shared)
    {
        ApplyRendererPropertyBlock(renderer);
    }
}
} // namespace

BillboardRenderer::~BillboardRenderer()
{
    // The registry keeps plain pointers to its renderers, so one destroyed while registered would
    // be written to at the next hand-out.
    Unregister();
}

BillboardRenderer::BillboardRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererBillboard)
{
    // Billboards neither cast nor receive shadows and use no probes.
    m_CastShadows = 0;
    m_ReceiveShadows = false;
    m_LightProbeUsage = 0;
    m_ReflectionProbeUsage = 0;
}

template <class TransferT>
void BillboardRenderer::Transfer(TransferT& transfer)
{
    // The base fields come first and the asset reference last, an order that is part of the
    // serialized layout. Scales, angle and wind value are not transferred: the first two are
    // derived from the transform, and the wind value starts at 0.
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Billboard, "m_Billboard");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(BillboardRenderer)

// Tests generate the record's tree and read it through the checked read directly.
template void BillboardRenderer::Transfer(BinaryWriteTransfer&);
template void BillboardRenderer::Transfer(BinaryReadTransfer&);
template void BillboardRenderer::Transfer(SwappedReadTransfer&);
template void BillboardRenderer::Transfer(SafeReadTransfer&);
template void BillboardRenderer::Transfer(TypeTreeTransfer&);
template void BillboardRenderer::Transfer(RemapTransfer&);

void BillboardRenderer::UpdateLocalAABB()
{
    // The cast also gives null when the id belongs to an object of another type, which is then
    // treated like a missing asset.
    const auto* asset = dynamic_cast<const BillboardAsset*>(DereferenceInstanceID(m_Billboard.GetInstanceID()));
    if (asset == nullptr)
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    // Half the height serves as the depth extent too. Width 4, height 10 and bottom -1 give centre
    // (0, 4, 0) and extent (2, 5, 5), so the box runs from -1 to 9 vertically.
    const float halfHeight = asset->GetHeight() * 0.5f;
    m_LocalAABB = AABB(Vector3f(0.0f, asset->GetBottom() + halfHeight, 0.0f),
                       Vector3f(asset->GetWidth() * 0.5f, halfHeight, halfHeight));
}

void BillboardRenderer::UpdateTransformInfo()
{
    // Read before the base update, so that the decision below rests on the state at entry even if
    // the base resets the flag.
    const bool transformDirty = m_TransformDirty;
    Renderer::UpdateTransformInfo();
    if (!transformDirty)
    {
        return;
    }
    const Transform* transform = GetTransform();
    if (transform == nullptr)
    {
        return;
    }
    const Vector3f scale = transform->GetLossyScale();
    m_ScaleX = scale.x;
    m_ScaleY = scale.y;
    const float y = QuaternionToEuler(transform->GetRotation()).y;
    // Subtracting the whole turns, rounded down, brings negative angles into range as well: -pi/2
    // is -0.25 turns, the floor is -1, and the result is 3 pi/2.
    m_Angle = y - std::floor(y / kTwoPi) * kTwoPi;
    m_WorldMatrix.SetScale(Vector3f(m_ScaleX, m_ScaleY, m_ScaleX));
    const Vector3f position = transform->GetPosition();
    m_WorldMatrix.Get(0, 3) = position.x;
    m_WorldMatrix.Get(1, 3) = position.y;
    m_WorldMatrix.Get(2, 3) = position.z;
}

int32_t BillboardRenderer::GetMaterial(int32_t) const
{
    return m_BatchMaterial != nullptr ? m_BatchMaterial->GetInstanceID() : 0;
}

void BillboardRenderer::AddToScene()
{
    Renderer::AddToScene();
    // The base class decides whether the renderer really entered the scene, and a handle of -1
    // means it did not. The second test keeps a repeated call from taking another reference that
    // Unregister would not give back.
    if (m_SceneHandle == -1 || m_Registered)
    {
        return;
    }
    // The id is remembered because SetBillboard may change m_Billboard meanwhile, and the
    // reference has to be returned for the asset it was taken on.
    m_RegisteredAsset = m_Billboard.GetInstanceID();
    if (IBillboardBatching* batching = GetBillboardBatching())
    {
        batching->AddBillboard(m_RegisteredAsset);
    }
    m_BatchMaterial = nullptr;
    m_Mesh = nullptr;
    if (BillboardRendererRegistry* registry = GetBillboardRendererRegistry())
    {
        const BillboardRendererRegistry::Record& record = registry->Register(m_RegisteredAsset, *this);
        // PrepareForCamera skips records whose material and mesh have not changed, so a renderer
        // joining a record already handed out must copy the values here. On a fresh record it
        // stays without them until the next hand-out.
        if (record.handedOut)
        {
            m_BatchMaterial = record.material;
            m_Mesh = record.mesh;
        }
    }
    m_Registered = true;
}

void BillboardRenderer::RemoveFromScene()
{
    Renderer::RemoveFromScene();
    // The references are given up only once the base class has really taken the renderer out of
    // the scene.
    if (m_SceneHandle == -1)
    {
        Unregister();
    }
}

void BillboardRenderer::Unregister()
{
    // Both scene removal and the destructor come here, so a second call must not drop the
    // reference again.
    if (!m_Registered)
    {
        return;
    }
    // The registry is left first and the batch reference dropped second, the reverse of
    // AddToScene.
    if (BillboardRendererRegistry* registry = GetBillboardRendererRegistry())
    {
        registry->Unregister(m_RegisteredAsset, *this);
    }
    if (IBillboardBatching* batching = GetBillboardBatching())
    {
        batching->RemoveBillboard(m_RegisteredAsset);
    }
    m_BatchMaterial = nullptr;
    m_Mesh = nullptr;
    m_RegisteredAsset = 0;
    m_Registered = false;
}

void BillboardRenderer::UpdateSceneRegistration()
{
    Renderer::UpdateSceneRegistration();
    IBillboardBatching* batching = GetBillboardBatching();
    // Asks the manager directly instead of waiting for the registry's next camera pass. Without a
    // registration or a manager the pointers are cleared, so CanBatch turns false and Render draws
    // nothing.
    if (m_Registered && batching != nullptr)
    {
        m_BatchMaterial = batching->GetRendererMaterial(m_RegisteredAsset);
        m_Mesh = batching->GetMesh(m_RegisteredAsset);
    }
    else
    {
        m_BatchMaterial = nullptr;
        m_Mesh = nullptr;
    }
}

void BillboardRenderer::DrawInstance(const ShaderChannelBindings& channels, bool applySharedBlocks) const
{
    // Render passes true; RenderBatch has already applied the blocks for all its objects and
    // passes false.
    if (applySharedBlocks)
    {
        ApplySharedAndOwnBlocks(*this);
    }
    // The shader turns the outline by the angle; the world matrix carries position and scale.
    static const CachedPropertyName instanceData("_InstanceData");
    // Both scales are 1 here because the world matrix already scales the mesh; sending the real
    // ones as well would apply them twice.
    MaterialPropertyBlock instance;
    instance.AddPropertyVector(instanceData.Get(), Vector4f(1.0f, 1.0f, m_Angle, m_BillboardWind));
    ApplyPropertyBlock(instance);
    // The mesh is dereferenced without a test, so callers check m_Mesh beforehand.
    DrawMeshWithChannelBindings(channels, *m_Mesh, 0, nullptr);
}

void BillboardRenderer::Render(int32_t, const ShaderChannelBindings& channels)
{
    if (m_BatchMaterial == nullptr || m_Mesh == nullptr)
    {
        return;
    }
    DrawInstance(channels, true);
}

void BillboardRenderer::RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                                    const ShaderChannelBindings& channels)
{
    if (objects == nullptr || count <= 0)
    {
        return;
    }
    // Applied once for the whole call, which means the first object's own block serves all the
    // objects.
    ApplySharedAndOwnBlocks(static_cast<const BillboardRenderer&>(*objects[0].renderer));

    // Objects without a mesh keep counts of 0 and so add nothing to a chunk's totals.
    std::vector<int32_t> vertexCounts(size_t(count), 0);
    std::vector<int32_t> indexCounts(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i)
    {
        if (const Mesh* mesh = static_cast<const BillboardRenderer*>(objects[i].renderer)->m_Mesh)
        {
            vertexCounts[size_t(i)] = int32_t(mesh->GetVertexCount());
            indexCounts[size_t(i)] = int32_t(mesh->GetIndexCount());
        }
    }

    IBillboardBatching* batching = GetBillboardBatching();
    for (int32_t first = 0; first < count;)
    {
        const int32_t size = CountBillboardChunk(vertexCounts.data() + first, indexCounts.data() + first, count - first,
                                                 allowDynamicBatching);
        // A lone instance is drawn as a plain mesh and needs its world matrix set first. With
        // dynamic batching off each object takes this path.
        if (size == 1)
        {
            const BatchRenderObject& object = objects[first];
            const auto& renderer = static_cast<const BillboardRenderer&>(*object.renderer);
            if (renderer.m_BatchMaterial != nullptr && renderer.m_Mesh != nullptr)
            {
                GetGfxDevice().SetWorldMatrixAndType(object.worldMatrix, object.transformType);
                renderer.DrawInstance(channels, false);
            }
        }
        else if (batching != nullptr)
        {
            const auto& lead = static_cast<const BillboardRenderer&>(*objects[first].renderer);
            // The first renderer's material draws the whole chunk. EndBatch is called only after a
            // BeginBatch that returned true.
            if (batching->BeginBatch(lead.m_BatchMaterial, channels))
            {
                for (int32_t i = first; i < first + size; ++i)
                {
                    const auto& renderer = static_cast<const BillboardRenderer&>(*objects[i].renderer);
                    const Vector3f position = objects[i].worldMatrix.GetPosition();
                    const float values[3] = {position.x, position.y, position.z};
                    // Merged instances share one draw and have no world matrix of their own, so
                    // position and real scales travel with each instance.
                    batching->AddInstance(renderer.m_Billboard.GetInstanceID(), values, renderer.m_ScaleX,
                                          renderer.m_ScaleY, renderer.m_Angle, renderer.m_BillboardWind);
                }
                batching->EndBatch();
            }
        }
        // The chunk size is at least 1 while objects remain, so the loop always moves on.
        first += size;
    }
}
