/*
 * Draws a camera's render nodes with forward lighting, or with vertex lighting only, through two
 * entry functions at the end. Both first pick a subshader for each node, gather its lights into a
 * block and append pass entries, then sort the entries and draw them in batches, with queue
 * callbacks in between. The forward path keeps its state in one object, whose preparation also
 * records which lights need shadow maps and which bounds receive them; drawing renders those maps
 * before the camera's own passes. Arrays indexed by node tie sort keys and light blocks to the
 * entries, so the node array must not change between the two stages.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"

#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoopLightBlocks.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoops/RenderQueueCallbacks.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Camera/RenderLoops/ShadowReceiverValues.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Returns a reference in both cases, so the empty map is a static that outlives the call. With no
// render manager the queue callbacks simply get nothing to walk.
const RenderManager::RenderableMap& RenderLoopRenderables()
{
    static const RenderManager::RenderableMap kNone;
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetRenderables() : kNone;
}

// The scissor state a run found, put back when it ends.
struct RenderLoopScissorState
{
    bool enabled = false;
    int32_t rect[4] = {};

    void Save(GfxDevice& device)
    {
        enabled = device.IsScissorEnabled();
        device.GetScissorRect(rect);
    }

    void Restore(GfxDevice& device) const
    {
        // The saved rectangle is put back only if scissoring was on; otherwise scissoring is
        // switched off and the rectangle set in the meantime no longer matters.
        if (enabled)
        {
            device.SetScissorRect(rect);
        }
        else
        {
            device.DisableScissor();
        }
    }
};

const Matrix4x4f& RenderLoopIdentity()
{
    static const Matrix4x4f identity = Matrix4x4f().SetIdentity();
    return identity;
}

// Marks a node without a light block. Nodes skipped during preparation keep this value and get no
// pass entries, so drawing does not look up a block with it.
constexpr uint32_t kForwardNoBlock = 0xFFFFFFFFu;
// Camera::SetupRender's mode that puts the camera's target back after shadow maps.
constexpr uint32_t kForwardRestoreTargetMode = 2;
constexpr uint32_t kForwardSetupTargetMode = 0;

// Null when the node has no shader. The drawing code dereferences the result without a test,
// relying on preparation having skipped such nodes.
const Prismark::RuntimeShader* ForwardRuntimeShader(const RenderNode& node)
{
    return node.shader != nullptr ? node.shader->GetRuntimeShader() : nullptr;
}

// Copies the sorting fields out of the node so that sorting can run on a compact array. A missing
// shader or material gives ID 0, which lets the key be built before the node is checked.
RenderNodeSortKey MakeRenderLoopSortKey(const RenderNode& node)
{
    RenderNodeSortKey key;
    key.layeringKey = node.layeringKey;
    key.queue = node.queue;
    key.sortDistance = node.sortDistance;
    key.distanceSortingOrder = node.distanceSortingOrder;
    key.materialIndex = node.materialIndex;
    key.lightmapIndices = node.lightmapIndices;
    key.staticBatchKey = node.staticBatchIndex;
    key.shaderID = node.shader != nullptr ? node.shader->GetInstanceID() : 0;
    key.materialID = node.material != nullptr ? node.material->GetInstanceID() : 0;
    return key;
}

// The renderer's lights in the cull results' per-object lists, once their job has finished.
void ForwardNodeLightList(const CullResults& results, const RenderNode& node, const ObjectLightEntry*& list,
                          int32_t& count)
{
    // The outputs start as an empty list, so each early return below leaves the caller with a null
    // pointer and a count of zero.
    list = nullptr;
    count = 0;
    if (node.visibleNode == nullptr || results.nodes.empty() || results.objectLightOffsets.empty())
    {
        return;
    }
    const VisibleNode* first = results.nodes.data();
    // The index comes from pointer subtraction, which only makes sense if the visible node lies
    // inside this culling result's own array.
    if (node.visibleNode < first || node.visibleNode >= first + results.nodes.size())
    {
        return;
    }
    const size_t index = size_t(node.visibleNode - first);
    // Offsets need one entry more than there are nodes, because a node's list ends where the next
    // one begins.
    if (index + 1 >= results.objectLightOffsets.size())
    {
        return;
    }
    // With offsets 0, 2, 5, node 1 gets begin 2 and end 5, so its list starts at entry 2 and holds
    // three lights. Equal offsets mean no lights.
    const int32_t begin = results.objectLightOffsets[index];
    const int32_t end = results.objectLightOffsets[index + 1];
    if (begin < 0 || end < begin || size_t(end) > results.objectLightEntries.size())
    {
        return;
    }
    list = results.objectLightEntries.data() + begin;
    count = end - begin;
}

// Has to run before ForwardNodeLightList reads the offsets and entries, since a job is still
// writing them until the fence completes.
void RenderLoopWaitForLightLists(CullResults& results)
{
    if (!IsJobBatchComplete(results.lightListsFence))
    {
        AwaitJobBatch(results.lightListsFence);
    }
}

// The built-in "vorla_ShadowFadeCenterAndType" and the lightmap decode values.
void ForwardSetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int index = -1;
    // A name that is not a built-in vector is ignored and nothing is written.
    if (GetBuiltinVectorIndex(name, &index))
    {
        device.GetBuiltinValues().vectors[index] = value;
    }
}

// Conversion on write needs both a linear run and a camera whose target takes it. A run without a
// camera turns it off.
void RenderLoopSetSRGBWrite(const RenderLoopRun& run, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    const bool write = linear && run.camera != nullptr && run.camera->TargetTakesSRGBWrites();
    device.SetSRGBWrite(write);
}

void RenderLoopBeginDrawing(const RenderLoopRun& run, bool opaque, bool mainPass)
{
    if (run.camera != nullptr && mainPass)
    {
        // Clearing comes before the command buffers below, so what they draw is not wiped. Only
        // the main pass clears; a later run on the same target keeps the earlier picture.
        run.camera->Clear();
    }
    // Other runs only notify the device, which the OpenGL ES device leaves empty.
    GetForwardLightManager().SetupAmbient();
    if (run.camera != nullptr)
    {
        run.camera->ExecuteCommandBuffers(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);
    }
}

// Device state is put back before the camera's command buffers run, so they start with sRGB writes
// off and the run's view matrix.
void RenderLoopEndDrawing(const RenderLoopRun& run, bool opaque)
{
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(run.viewMatrix);
    if (run.camera != nullptr)
    {
        run.camera->ExecuteCommandBuffers(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    }
}

// A light other than the main shadow light that receives shadows in this run.
struct ForwardShadowedLight
{
    // Points into the active lights passed to Prepare and is compared by address, so those lights
    // must stay in place until drawing ends.
    const ActiveLight* light = nullptr;
    ShadowMapResult map;
    // Stays false if the map could not be rendered; the light is then drawn without shadows.
    bool hasMap = false;
    // Union of the world bounds of the nodes that receive this light's shadows, used to fit the
    // shadow map.
    MinMaxAABB receivers;
};

// What two neighbouring entries must share for the second to reuse the pass already set on the
// device. The defaults describe no real pass.
struct ForwardPassSetup
{
    RenderNodeBatchKey key;
    int32_t passType = -1;
    int32_t passIndex = -1;
    uint32_t block = kForwardNoBlock;
    bool receivesShadows = false;
};

// Prepare must run once before Draw: it fills the blocks, entries and shadow receivers that Draw
// consumes. The run description and node array are held by reference and must outlive the object.
class ForwardRun
{
public:
    ForwardRun(const RenderLoopRun& run, dynamic_array<RenderNode>& nodes, bool opaque, bool leftovers)
        : m_Run(run)
        , m_Nodes(nodes)
        , m_Opaque(opaque)
        , m_Leftovers(leftovers)
        , m_Lights(GetForwardLightManager())
        , m_Shadows(GetRenderLoopShadows())
    {
    }

    void Prepare(const ActiveLights& lights);
    void Draw(bool linear, bool mainPass);

private:
    bool ShadowsPossible() const;
    void AddShadowReceiver(const ActiveLight& light, const MinMaxAABB& bounds);
    void AddOtherShadowedLight(const ActiveLight& light, const MinMaxAABB& bounds);
    void RenderShadowMaps();
    bool RenderLightShadowMap(const ActiveLight& light, const MinMaxAABB& receivers, ShadowMapResult& out);
    const ShadowMapResult* FindLightShadowMap(const ActiveLight& light) const;
    void SetReceiverValues(const ActiveLight& light, const ShadowMapResult& map);
    bool ReceivesShadows(const RenderNode& node) const;
    void DrawEntry(const ForwardPassEntry& entry, ForwardPassSetup& previous, BatchRenderer& batch,
                   SphericalHarmonicsTracker& harmonics, ReflectionProbeTracker& probes, LightmapTracker& lightmaps);

    const RenderLoopRun& m_Run;
    dynamic_array<RenderNode>& m_Nodes;
    bool m_Opaque;
    bool m_Leftovers;
    const IForwardLightManager& m_Lights;
    const IRenderLoopShadows& m_Shadows;

    // One slot per node, holding where its block lies in m_Blocks or the no-block marker.
    dynamic_array<uint32_t> m_BlockOffsets;
    ForwardLightBlocks m_Blocks;
    dynamic_array<ForwardPassEntry> m_Entries;
    dynamic_array<RenderNodeSortKey> m_SortKeys;

    // The first shadowed main light met while walking the nodes. It goes back to null if its map
    // fails to render.
    const ActiveLight* m_MainShadowLight = nullptr;
    ShadowMapResult m_MainShadowMap;
    MinMaxAABB m_MainReceivers;
    std::vector<ForwardShadowedLight> m_OtherShadowedLights;
    // The pass set by the last entry that needed setup. Matching entries after it draw with this
    // pointer, and skip drawing when it is null.
    const ShaderChannelBindings* m_CurrentPass = nullptr;
    bool m_ShadowsOn = false;
    bool m_SoftShadows = false;
};

// Shadows are limited to opaque runs with a camera and an ordinary near plane. When this is false
// no receivers are recorded, so Draw skips the shadow maps and nodes are drawn unshadowed.
bool ForwardRun::ShadowsPossible() const
{
    if (!m_Opaque || !m_Shadows.ShadowsEnabled())
    {
        return false;
    }
    if (m_Run.camera == nullptr)
    {
        return false;
    }
    return !HasObliqueNearPlane(m_Run.camera->GetProjectionMatrix());
}

// Keeps one record per light by growing the receivers of an existing one. A new light is recorded
// only if its shadows can fall within the shadow distance.
void ForwardRun::AddOtherShadowedLight(const ActiveLight& light, const MinMaxAABB& bounds)
{
    for (ForwardShadowedLight& record : m_OtherShadowedLights)
    {
        if (record.light == &light)
        {
            record.receivers.Encapsulate(bounds);
            return;
        }
    }
    if (light.type != kLightDirectional)
    {
        // In front of the camera is minus view-space z.
        const float inFront = -m_Run.viewMatrix.MultiplyPoint3(light.position).z;
        // Compares the nearest depth the light reaches. A light 60 units ahead with range 10
        // reaches back to 50, so a shadow distance of 40 drops it. A light behind the camera gives
        // a negative depth and is kept. Directional lights have no position to test.
        if (inFront - light.range > GetRenderLoopQuality().shadowDistance)
        {
            return;
        }
    }
    ForwardShadowedLight& record = m_OtherShadowedLights.emplace_back();
    record.light = &light;
    record.receivers = bounds;
}

// The first light to arrive becomes the main shadow light and later nodes lit by it widen its
// bounds. A node whose main light is a different one sends that light to the other records.
void ForwardRun::AddShadowReceiver(const ActiveLight& light, const MinMaxAABB& bounds)
{
    if (m_MainShadowLight == nullptr || m_MainShadowLight == &light)
    {
        m_MainShadowLight = &light;
        m_MainReceivers.Encapsulate(bounds);
        return;
    }
    AddOtherShadowedLight(light, bounds);
}

// Walks the nodes once to choose subshaders, classify lights, collect shadow receivers and append
// pass entries. It writes the chosen subshader back into the node, because DrawEntry reads it from
// there.
void ForwardRun::Prepare(const ActiveLights& activeLights)
{
    const size_t nodeCount = m_Nodes.size();
    m_Blocks.Reserve(nodeCount, 4);
    // These arrays are not initialised, so the loop writes both slots of a node before any check
    // can skip it. The sort and the draw can then index them freely.
    m_BlockOffsets.resize_uninitialized(nodeCount);
    m_SortKeys.resize_uninitialized(nodeCount);
    m_Entries.clear();
    m_Entries.reserve(nodeCount * 2);
    if (m_Run.results != nullptr)
    {
        RenderLoopWaitForLightLists(*m_Run.results);
    }

    float ambient[kForwardSHCoefficientCount];
    m_Lights.GetAmbientProbe(ambient);
    const QualitySetting& quality = GetRenderLoopQuality();
    const bool lightmapsMode1 = GetLightmapSettings().GetLightmapsModeForRendering() == 1;
    const bool shadowsPossible = ShadowsPossible();
    const bool softVegetation = quality.softVegetation;
    const bool rgbm = RGBMLightmapsInUse();

    for (size_t i = 0; i < nodeCount; ++i)
    {
        RenderNode& node = m_Nodes[i];
        m_SortKeys[i] = MakeRenderLoopSortKey(node);
        m_BlockOffsets[i] = kForwardNoBlock;
        const Prismark::RuntimeShader* shader = ForwardRuntimeShader(node);
        if (shader == nullptr || node.visibleNode == nullptr || node.visibleNode->renderer == nullptr ||
            node.material == nullptr)
        {
            continue;
        }
        // The low 16 bits hold the static lightmap index and the high 16 bits the dynamic one.
        // Here the index alone decides, while the vertex-lit loop also looks for lightmap
        // textures.
        const bool lightmapped = (node.lightmapIndices & 0xFFFFu) < kFirstNonLightmapIndex;
        bool usesVertexLights = false;
        int32_t subShaderIndex = GetRenderNodeSubShader(node.subShaderIndex);
        // A negative index means no subshader has been picked for this node yet; a node that
        // already carries one keeps it.
        if (subShaderIndex < 0)
        {
            subShaderIndex = ChooseForwardSubShader(*shader, lightmapped, usesVertexLights);
            if (subShaderIndex < 0)
            {
                continue;
            }
            // The winding flag shares this field with the index, so it is masked out of the old
            // value and combined with the new index. Writing the index alone would lose the
            // flipped winding.
            node.subShaderIndex =
                uint16_t((node.subShaderIndex & kRenderNodeFlippedWinding) | uint16_t(subShaderIndex));
        }
        // A stored index may lie past the end of this shader's list; the node is then left out of
        // the run.
        if (subShaderIndex >= shader->GetSubShaderCount())
        {
            continue;
        }
        const Prismark::SubShader& subShader = shader->GetSubShader(subShaderIndex);

        uint8_t flags = 0;
        flags |= lightmapped ? kForwardLightLightmapped : 0;
        flags |= lightmapsMode1 ? kForwardLightLightmapsMode1 : 0;
        flags |= usesVertexLights ? kForwardLightUsesVertexLights : 0;
        // Tells the classification that this subshader has no pass in which additional per-pixel
        // lights could be drawn.
        if (!usesVertexLights && !subShader.hasForwardAddPass)
        {
            flags |= kForwardLightNoAdditivePass;
        }

        ForwardLightQuery query;
        query.renderer = node.visibleNode->renderer;
        query.worldBounds = &node.visibleNode->worldAABB;
        if (m_Run.results != nullptr)
        {
            ForwardNodeLightList(*m_Run.results, node, query.lightList, query.lightListCount);
        }
        query.activeLights = &activeLights;
        query.flags = flags;
        query.pixelLightCount = quality.pixelLightCount;
        query.ambientProbe = ambient;
        const uint32_t offset = m_Blocks.AddBlock();
        m_BlockOffsets[i] = offset;
        // Fills the block and puts the light pointers into a list shared by all blocks. A block's
        // additive lights come first in its part of the list and its vertex lights follow, an
        // order the drawing code relies on.
        m_Lights.ClassifyForwardLights(query, m_Blocks.GetBlock(offset), m_Blocks.GetLightList());
        const ForwardLightBlock& block = m_Blocks.GetBlock(offset);

        BaseRenderer& renderer = *node.visibleNode->renderer;
        // A node widens a light's shadow bounds only if it can show shadows at all; the same tests
        // are made again in ReceivesShadows when it is drawn.
        if (shadowsPossible && renderer.GetReceiveShadows() && m_Run.results != nullptr &&
            m_Shadows.IsInsideShadowRange(*m_Run.results, node.visibleNode->worldAABB))
        {
            const MinMaxAABB bounds(node.visibleNode->worldAABB);
            if (block.mainLight != nullptr && block.mainLight->shadowType != 0)
            {
                AddShadowReceiver(*block.mainLight, bounds);
            }
            // Additive lights need maps only if the additive pass of this subshader can sample
            // them.
            if (subShader.forwardAddShadows)
            {
                const ActiveLight* const* lights = m_Blocks.GetLights(block);
                for (int32_t k = 0; k < block.additiveLightCount; ++k)
                {
                    if (lights[k]->shadowType != 0 && lights[k]->shadowsInRange && lights[k] != m_MainShadowLight)
                    {
                        AddOtherShadowedLight(*lights[k], bounds);
                    }
                }
            }
        }

        ForwardPassFilter filter;
        filter.usesVertexLights = usesVertexLights;
        filter.lightmapped = lightmapped;
        filter.rgbmLightmaps = rgbm;
        filter.softVegetation = softVegetation;
        filter.additiveLightCount = block.additiveLightCount;
        AppendForwardPassEntries(subShader, uint32_t(i), filter, m_Entries);
    }
    // Only the entries are reordered. Each still holds its node's index, so the node array, sort
    // keys and block offsets stay aligned.
    SortForwardPassEntries(m_Entries, m_SortKeys.data(), m_Opaque);
}

// Renders one light's map into the given result and, for directional lights with screen-space
// shadows, replaces it with the collected texture. A false return means there is no map to use.
bool ForwardRun::RenderLightShadowMap(const ActiveLight& light, const MinMaxAABB& receivers, ShadowMapResult& out)
{
    ShaderKeywordState& context = *m_Run.passContext;
    GfxDevice& device = GetGfxDevice();
    m_Shadows.SetShadowKeywords(context, light, false, m_SoftShadows);
    device.SetViewMatrix(m_Run.viewMatrix);
    if (!m_Shadows.RenderShadowMap(light, receivers.ToAABB(), out))
    {
        // The keywords were set before rendering was tried, so a failure has to take them off
        // again.
        m_Shadows.ClearShadowKeywords(context);
        return false;
    }
    if (GetGraphicsCaps().useScreenSpaceShadows != 0 && light.type == kLightDirectional)
    {
        m_Shadows.SetShadowKeywords(context, light, true, m_SoftShadows);
        if (m_Run.camera != nullptr)
        {
            // Collecting works from the camera's view, so the camera is set up again after the
            // shadow map pass, and the receiver values are set before the collection that follows.
            m_Run.camera->SetupRender(context, kForwardSetupTargetMode);
        }
        SetReceiverValues(light, out);
        if (RenderTexture* collected = m_Shadows.CollectScreenSpaceShadows(light, out))
        {
            // From here on the result refers to the screen-space texture, which is also what gets
            // stored with the camera. If collecting yields nothing, the rendered map stays in use.
            out.map = collected;
        }
    }
    else
    {
        m_Shadows.ClearShadowKeywords(context);
    }
    if (m_Run.camera != nullptr)
    {
        // Lets a later run of the same camera pick the map up through FindShadowMap instead of
        // rendering it again.
        m_Run.camera->StoreShadowMap(light, out);
    }
    return true;
}

// Makes sure the recorded lights have a map, first asking the camera for one already rendered.
// Lights that fail are marked so that FindLightShadowMap returns null for them.
void ForwardRun::RenderShadowMaps()
{
    if (m_MainShadowLight != nullptr)
    {
        if (m_Run.camera == nullptr || !m_Run.camera->FindShadowMap(*m_MainShadowLight, m_MainShadowMap))
        {
            // Works on a copy widened by 0.01 on each side, so even flat receivers have some
            // volume: a floor with both y bounds at 0 becomes a box from -0.01 to 0.01.
            MinMaxAABB grown = m_MainReceivers;
            grown.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
            grown.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
            if (!RenderLightShadowMap(*m_MainShadowLight, grown, m_MainShadowMap))
            {
                // Without this, FindLightShadowMap would hand out a result that was not filled in.
                m_MainShadowLight = nullptr;
            }
        }
    }
    for (ForwardShadowedLight& record : m_OtherShadowedLights)
    {
        if (m_Run.camera != nullptr && m_Run.camera->FindShadowMap(*record.light, record.map))
        {
            record.hasMap = true;
            continue;
        }
        MinMaxAABB grown = record.receivers;
        grown.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        grown.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
        record.hasMap = RenderLightShadowMap(*record.light, grown, record.map);
    }
}

// Null means the light is drawn without shadows. The returned pointer stays valid while drawing,
// because no records are added after Prepare.
const ShadowMapResult* ForwardRun::FindLightShadowMap(const ActiveLight& light) const
{
    if (&light == m_MainShadowLight)
    {
        return &m_MainShadowMap;
    }
    for (const ForwardShadowedLight& record : m_OtherShadowedLights)
    {
        if (record.light == &light)
        {
            return record.hasMap ? &record.map : nullptr;
        }
    }
    return nullptr;
}

// Publishes a light's shadow matrix, map size and light data to the built-in shader values and
// binds its map. It has to run again whenever the next draw uses another light's map.
void ForwardRun::SetReceiverValues(const ActiveLight& light, const ShadowMapResult& map)
{
    ShadowReceiverSetup setup;
    // A result without matrices leaves the setup's default matrix in place rather than reading an
    // unfilled one.
    if (map.matrixCount > 0)
    {
        setup.worldToShadow = map.matrices[0];
    }
    setup.mapWidth = map.width;
    setup.mapHeight = map.height;
    setup.pointLight = light.type == kLightPoint;
    setup.lightPosition = light.position;
    setup.lightRange = light.range;
    setup.shadowData = m_Shadows.GetLightShadowData(light);
    SetShadowReceiverValues(GetGfxDevice().GetBuiltinValues(), setup);
    m_Shadows.SetShadowMapTexture(*m_Run.passContext, map.map);
}

bool ForwardRun::ReceivesShadows(const RenderNode& node) const
{
    return m_ShadowsOn && node.visibleNode->renderer->GetReceiveShadows() && m_Run.results != nullptr &&
           m_Shadows.IsInsideShadowRange(*m_Run.results, node.visibleNode->worldAABB);
}

// Decides whether an entry can reuse the previous pass setup. Two nodes with different blocks
// still match when the blocks' contents agree, so neighbours under the same lighting can share a
// batch.
bool ForwardSetupsMatch(const ForwardPassSetup& a, const ForwardPassSetup& b, const ForwardLightBlocks& blocks)
{
    if (RenderNodeBatchKey::Differs(a.key, b.key) || a.passType != b.passType || a.passIndex != b.passIndex ||
        a.receivesShadows != b.receivesShadows)
    {
        return false;
    }
    if (a.block == b.block)
    {
        return true;
    }
    // The marker is not a valid offset. This also makes the first entry of a run fail the match,
    // since the previous setup starts without a block.
    if (a.block == kForwardNoBlock || b.block == kForwardNoBlock)
    {
        return false;
    }
    const ForwardLightBlock& blockA = blocks.GetBlock(a.block);
    const ForwardLightBlock& blockB = blocks.GetBlock(b.block);
    return ForwardLightBlocksMatch(blockA, blocks.GetLights(blockA), blockB, blocks.GetLights(blockB));
}

// Draws one pass of one node. Additive passes draw the node once per light straight away; other
// passes go into the batch and set up the device only when something changed since the previous
// entry. Prepare's checks guarantee the pointers dereferenced here.
void ForwardRun::DrawEntry(const ForwardPassEntry& entry, ForwardPassSetup& previous, BatchRenderer& batch,
                           SphericalHarmonicsTracker& harmonics, ReflectionProbeTracker& probes,
                           LightmapTracker& lightmaps)
{
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordState& context = *m_Run.passContext;
    const uint32_t nodeIndex = entry.GetNodeIndex();
    RenderNode& node = m_Nodes[nodeIndex];
    const VisibleNode& visible = *node.visibleNode;
    BaseRenderer& renderer = *visible.renderer;
    const Prismark::RuntimeShader& shader = *ForwardRuntimeShader(node);
    const int32_t subShaderIndex = GetRenderNodeSubShader(node.subShaderIndex);
    const int32_t passType = entry.GetPassType();
    const int32_t passIndex = entry.GetPassIndex();

    ForwardPassSetup setup;
    setup.key = MakeRenderNodeBatchKey(node);
    setup.passType = passType;
    setup.passIndex = passIndex;
    setup.block = m_BlockOffsets[nodeIndex];
    setup.receivesShadows = ReceivesShadows(node);
    const ForwardLightBlock& block = m_Blocks.GetBlock(setup.block);
    const ActiveLight* const* blockLights = m_Blocks.GetLights(block);

    // Applies to nodes outside a static batch that have several passes or belong to a leftovers
    // run; they do not join the geometry already waiting.
    const bool noBatch = node.staticBatchIndex == 0 && (entry.HasMultiplePasses() || m_Leftovers);
    bool needsSetup = true;
    // Additive entries never count as matching, so they always flush what is pending before
    // drawing directly.
    if (passType != Prismark::kLightModeForwardAdd && ForwardSetupsMatch(setup, previous, m_Blocks))
    {
        if (noBatch || ShaderDisablesBatching(shader, visible.lodFade))
        {
            batch.Flush();
        }
        needsSetup = false;
    }
    else
    {
        batch.Flush();
        // Recorded for additive entries too. Their pass type differs from that of the next
        // ordinary entry, which forces a full setup after the additive lights have changed the
        // device state.
        previous = setup;
        SetLODFade(device, context, visible.lodFade);
    }

    lightmaps.Set(renderer, node.staticBatchIndex);

    static const float kZeroHarmonics[kSphericalHarmonicsCoefficientCount] = {};
    // Ambient and probe light belongs to the base pass alone. Other passes get zeros, otherwise it
    // would be added again with each pass.
    harmonics.Set(passType == Prismark::kLightModeForwardBase ? block.coefficients : kZeroHarmonics);

    ReflectionProbeBlendInfo probeRecord;
    GetObjectReflectionProbes(renderer, visible, ReflectionProbeBlendInfo(), probeRecord);
    probes.Set(probeRecord);

    const ILightmapSettings& lightmapSettings = GetLightmapSettings();
    const uint16_t staticLightmap = uint16_t(node.lightmapIndices & 0xFFFFu);
    const uint16_t dynamicLightmap = uint16_t(node.lightmapIndices >> 16);

    if (passType == Prismark::kLightModeForwardAdd)
    {
        for (int32_t k = 0; k < block.additiveLightCount; ++k)
        {
            const ActiveLight& light = *blockLights[k];
            // Only the last additive light is faded. With three lights, the first two use 1.0 and
            // the third uses the block's fade value.
            const float factor = k == block.additiveLightCount - 1 ? block.lastAdditiveLightFade : 1.0f;
            m_Lights.SetupForwardAddLight(light, factor);
            // A directional light has no bounded region on screen, so only the other types are
            // scissored. If no rectangle can be found, the scissor state in force stays.
            const bool scissored = light.type != kLightDirectional;
            RenderLoopScissorState savedScissor;
            if (scissored)
            {
                int32_t rect[4] = {};
                savedScissor.Save(device);
                if (m_Lights.GetLightScissorRect(light, rect))
                {
                    device.SetScissorRect(rect);
                }
            }
            bool keywordsSet = false;
            // The map can be missing even for a shadowed light, for instance when it was too far
            // away to be recorded; the light is then drawn with the keywords off.
            if (setup.receivesShadows && light.shadowType != 0)
            {
                if (const ShadowMapResult* map = FindLightShadowMap(light))
                {
                    SetReceiverValues(light, *map);
                    m_Shadows.SetShadowKeywords(context, light, false, m_SoftShadows);
                    keywordsSet = true;
                }
            }
            if (const ShaderChannelBindings* pass =
                    node.material->SetPassWithShader(passIndex, node.shader, context, subShaderIndex))
            {
                batch.RenderSingle(renderer, visible, node.subsetIndex, *pass);
            }
            // Cleared after each light, so that the next one does not pick its pass with this
            // light's shadow keywords.
            if (keywordsSet)
            {
                m_Shadows.ClearShadowKeywords(context);
            }
            if (scissored)
            {
                savedScissor.Restore(device);
            }
        }
        return;
    }

    // Lights, lightmaps and shadow keywords are all set before the pass is chosen at the end,
    // because SetPassWithShader is given the keyword state.
    if (needsSetup)
    {
        switch (passType)
        {
            case Prismark::kLightModeVertex:
            case Prismark::kLightModeVertexLM:
            case Prismark::kLightModeVertexLMRGBM:
                device.SetWorldMatrix(RenderLoopIdentity());
                SetupObjectLightmaps(lightmapSettings, staticLightmap, dynamicLightmap);
                // Vertex lights follow the additive ones in the block's list. With two additive
                // and three vertex lights, the pointer is moved to index 2 and three lights are
                // read from there.
                m_Lights.SetupVertexLights(blockLights + block.additiveLightCount, block.vertexLightCount);
                break;
            case Prismark::kLightModeForwardBase:
                device.SetWorldMatrix(RenderLoopIdentity());
                m_Lights.SetupForwardBaseLights(block, blockLights + block.additiveLightCount);
                SetupObjectLightmaps(lightmapSettings, staticLightmap, dynamicLightmap);
                if (setup.receivesShadows && block.mainLight != nullptr && block.mainLight->shadowType != 0)
                {
                    if (const ShadowMapResult* map = FindLightShadowMap(*block.mainLight))
                    {
                        SetReceiverValues(*block.mainLight, *map);
                        m_Shadows.SetShadowKeywords(context, *block.mainLight, false, m_SoftShadows);
                    }
                }
                break;
            default:
                device.DisableLights(0);
                SetupObjectLightmaps(lightmapSettings, staticLightmap, dynamicLightmap);
                break;
        }
        m_CurrentPass = node.material->SetPassWithShader(passIndex, node.shader, context, subShaderIndex);
    }
    if (m_CurrentPass != nullptr)
    {
        batch.Add(renderer, visible, node.subsetIndex, *m_CurrentPass);
    }
    // The main light's shadow keywords are needed only while choosing the base pass and must not
    // carry over to the next entry.
    if (passType == Prismark::kLightModeForwardBase)
    {
        m_Shadows.ClearShadowKeywords(context);
    }
}

// Renders shadow maps first, since they switch targets and device state, then sets up the camera's
// drawing and walks the sorted entries. The batch is flushed before anything that depends on
// earlier draws having been issued.
void ForwardRun::Draw(bool linear, bool mainPass)
{
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordState& context = *m_Run.passContext;
    m_Shadows.BeginRun(m_Run.results);
    m_Shadows.ClearShadowKeywords(context);
    RenderLoopScissorState scissor;
    scissor.Save(device);
    m_SoftShadows = m_Shadows.SoftShadows();
    ForwardSetBuiltinVector(device, "vorla_ShadowFadeCenterAndType", m_Shadows.GetShadowFadeCenterAndType());

    // Based on lights recorded, not on maps rendered. If all maps fail this stays true, and the
    // lookup per light then returns null.
    m_ShadowsOn = m_MainShadowLight != nullptr || !m_OtherShadowedLights.empty();
    if (m_ShadowsOn)
    {
        RenderShadowMaps();
        if (m_Run.camera != nullptr)
        {
            m_Run.camera->SetupRender(context, kForwardRestoreTargetMode);
        }
        // A light collected in screen space leaves its keywords set, so they are cleared once more
        // before normal drawing.
        m_Shadows.ClearShadowKeywords(context);
    }

    SetLightmapDecodeValues(GetLightmapSettings());
    // Set again here because rendering the shadow maps works with its own matrices.
    device.SetViewMatrix(m_Run.viewMatrix);
    RenderLoopSetSRGBWrite(m_Run, linear);
    RenderLoopBeginDrawing(m_Run, m_Opaque, mainPass);

    BatchRenderer batch;
    batch.Init(context);
    SphericalHarmonicsTracker harmonics(batch);
    ReflectionProbeTracker probes(batch);
    LightmapTracker lightmaps(batch);
    RenderQueueCallbacks callbacks(RenderLoopRenderables(), *m_Run.results, context, m_Run.skipQueueCallbacks);

    int32_t currentQueue = m_Run.queueStart;
    ForwardPassSetup previous;
    previous.key.lodFade = -1.0f;
    for (const ForwardPassEntry& entry : m_Entries)
    {
        const int32_t queue = m_Nodes[entry.GetNodeIndex()].queue;
        // Pending geometry from lower queues has to be drawn before the callbacks. With a start of
        // 2000 and entries in queues 2000, 2000 and 2100, the third entry flushes the first two,
        // runs callbacks up to 2100 and then draws.
        if (queue > currentQueue)
        {
            batch.Flush();
            callbacks.RunUpTo(queue);
            currentQueue = queue;
        }
        DrawEntry(entry, previous, batch, harmonics, probes, lightmaps);
    }
    batch.Flush();
    m_Shadows.ClearShadowKeywords(context);
    scissor.Restore(device);
    // Covers the rest of the queue range after the last entry, and the whole range when there are
    // no entries. It runs after the flush, so the callbacks follow the geometry.
    callbacks.Finish(m_Run.queueStart, m_Run.queueEnd);
    RenderLoopEndDrawing(m_Run, m_Opaque);
    // The culling results die with the camera's render; a later loop that asks the shadow system
    // (the deferred ones do) must not find them.
    m_Shadows.BeginRun(nullptr);
}

// The vertex-lit counterpart of ForwardPassSetup, without pass type or shadows, as this path
// renders no shadow maps.
struct VertexLitPassSetup
{
    RenderNodeBatchKey key;
    int32_t passIndex = -1;
    uint32_t block = kForwardNoBlock;
};

// Whether the scene has lightmap data for a static lightmap index; an index beyond the scene's
// lightmaps takes the default entry.
bool VertexLitNodeLightmapped(const ILightmapSettings& settings, uint16_t staticIndex)
{
    if (staticIndex >= kFirstNonLightmapIndex)
    {
        return false;
    }
    const LightmapPair pair =
        staticIndex < settings.GetLightmapCount() ? settings.GetLightmap(staticIndex) : settings.GetDefaultLightmap();
    // One texture is enough. An index in the valid range whose pair is empty counts as not
    // lightmapped.
    return pair.color != nullptr || pair.directional != nullptr;
}
} // namespace

void ForwardRenderLoop(const RenderLoopRun& run, dynamic_array<RenderNode>& nodes, bool opaque, bool leftovers,
                       const ActiveLights& lights, bool linear, bool mainPass)
{
    // Both pointers are dereferenced later without further tests, so a run lacking either draws
    // nothing.
    if (run.results == nullptr || run.passContext == nullptr)
    {
        return;
    }
    ForwardRun forward(run, nodes, opaque, leftovers);
    forward.Prepare(lights);
    forward.Draw(linear, mainPass);
}

// Does preparation and drawing in one function, since it needs no shadow maps, probes or additive
// lights. As in the forward loop, the chosen subshader is written back into the nodes.
void VertexLitRenderLoop(const RenderLoopRun& run, dynamic_array<RenderNode>& nodes, bool opaque,
                         const ActiveLights& activeLights, bool linear, bool mainPass)
{
    if (run.results == nullptr || run.passContext == nullptr)
    {
        return;
    }
    CullResults& results = *run.results;
    RenderLoopWaitForLightLists(results);
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordState& context = *run.passContext;
    const IForwardLightManager& lightManager = GetForwardLightManager();
    const ILightmapSettings& lightmapSettings = GetLightmapSettings();
    const bool softVegetation = GetRenderLoopQuality().softVegetation;
    const bool rgbm = RGBMLightmapsInUse();
    int32_t maxLights = GetGraphicsCaps().maxLights;
    // Ends up between 0 and kMaxFixedFunctionLights, so a negative device limit becomes no lights
    // rather than a negative count.
    maxLights = maxLights < kMaxFixedFunctionLights ? maxLights : kMaxFixedFunctionLights;
    maxLights = maxLights > 0 ? maxLights : 0;

    // Preparation: subshaders, vertex lights and pass entries.
    const size_t nodeCount = nodes.size();
    dynamic_array<uint32_t> blockOffsets;
    blockOffsets.resize_uninitialized(nodeCount);
    dynamic_array<RenderNodeSortKey> sortKeys;
    sortKeys.resize_uninitialized(nodeCount);
    VertexLightBlocks blocks;
    blocks.Reserve(nodeCount);
    dynamic_array<VertexLitPassEntry> entries;
    entries.reserve(nodeCount * 2);
    dynamic_array<const ActiveLight*> listed;
    for (size_t i = 0; i < nodeCount; ++i)
    {
        RenderNode& node = nodes[i];
        sortKeys[i] = MakeRenderLoopSortKey(node);
        blockOffsets[i] = kForwardNoBlock;
        const Prismark::RuntimeShader* shader = ForwardRuntimeShader(node);
        if (shader == nullptr || node.visibleNode == nullptr || node.visibleNode->renderer == nullptr ||
            node.material == nullptr)
        {
            continue;
        }
        const bool lightmapped = VertexLitNodeLightmapped(lightmapSettings, uint16_t(node.lightmapIndices & 0xFFFFu));
        int32_t subShaderIndex = GetRenderNodeSubShader(node.subShaderIndex);
        if (subShaderIndex < 0)
        {
            subShaderIndex = ChooseVertexLitSubShader(*shader, lightmapped);
            if (subShaderIndex < 0)
            {
                continue;
            }
            node.subShaderIndex =
                uint16_t((node.subShaderIndex & kRenderNodeFlippedWinding) | uint16_t(subShaderIndex));
        }
        if (subShaderIndex >= shader->GetSubShaderCount())
        {
            continue;
        }

        ForwardLightQuery query;
        query.renderer = node.visibleNode->renderer;
        query.worldBounds = &node.visibleNode->worldAABB;
        ForwardNodeLightList(results, node, query.lightList, query.lightListCount);
        query.activeLights = &activeLights;
        // The scratch array is shared by all nodes, so it is emptied first to keep one node's
        // lights out of the next node's block.
        listed.clear();
        lightManager.ListVertexLights(query, listed);
        // Keeps the front of the list when there are too many: ten listed lights with a limit of
        // eight drop the last two. A count of zero still gives the node a block.
        const int32_t count = int32_t(listed.size()) < maxLights ? int32_t(listed.size()) : maxLights;
        blockOffsets[i] = blocks.AddBlock(listed.data(), count);

        AppendVertexLitPassEntries(shader->GetSubShader(subShaderIndex), uint32_t(i), lightmapped, rgbm, softVegetation,
                                   entries);
    }
    SortVertexLitPassEntries(entries, sortKeys.data(), opaque);

    // Drawing.
    device.SetViewMatrix(run.viewMatrix);
    RenderLoopSetSRGBWrite(run, linear);
    RenderLoopBeginDrawing(run, opaque, mainPass);
    BatchRenderer batch;
    batch.Init(context);
    LightmapTracker lightmaps(batch);
    RenderQueueCallbacks callbacks(RenderLoopRenderables(), results, context, run.skipQueueCallbacks);
    int32_t currentQueue = run.queueStart;
    VertexLitPassSetup previous;
    previous.key.lodFade = -1.0f;
    const ShaderChannelBindings* currentPass = nullptr;
    for (const VertexLitPassEntry& entry : entries)
    {
        RenderNode& node = nodes[entry.nodeIndex];
        if (node.queue > currentQueue)
        {
            batch.Flush();
            callbacks.RunUpTo(node.queue);
            currentQueue = node.queue;
        }
        const VisibleNode& visible = *node.visibleNode;
        BaseRenderer& renderer = *visible.renderer;
        VertexLitPassSetup setup;
        setup.key = MakeRenderNodeBatchKey(node);
        setup.passIndex = entry.GetPassIndex();
        setup.block = blockOffsets[entry.nodeIndex];
        bool needsSetup = true;
        // The previous block is tested before the comparison, because the first entry has no
        // earlier block to compare with.
        if (!RenderNodeBatchKey::Differs(setup.key, previous.key) && setup.passIndex == previous.passIndex &&
            previous.block != kForwardNoBlock && VertexLightBlocksMatch(blocks, setup.block, previous.block))
        {
            // The pass can be reused, but the node must not join the waiting batch, so the batch
            // is drawn first and a new one begins.
            if ((node.staticBatchIndex == 0 && entry.HasMultiplePasses()) ||
                ShaderDisablesBatching(*ForwardRuntimeShader(node), visible.lodFade))
            {
                batch.Flush();
            }
            needsSetup = false;
        }
        else
        {
            batch.Flush();
            previous = setup;
            SetLODFade(device, context, visible.lodFade);
        }
        // The world matrix and the lightmap transform are set for each entry, even when the rest
        // of the setup is reused.
        device.SetWorldMatrix(RenderLoopIdentity());
        lightmaps.Set(renderer, node.staticBatchIndex);
        SetVertexLitLightmapST(renderer, device, node.staticBatchIndex != 0);
        if (needsSetup)
        {
            SetupObjectLightmaps(lightmapSettings, uint16_t(node.lightmapIndices & 0xFFFFu),
                                 uint16_t(node.lightmapIndices >> 16));
            lightManager.SetupVertexLights(blocks.GetLights(setup.block), blocks.GetCount(setup.block));
            currentPass = node.material->SetPassWithShader(setup.passIndex, node.shader, context,
                                                           GetRenderNodeSubShader(node.subShaderIndex));
        }
        // Null if the last setup gave no usable pass; entries that match it are skipped as well.
        if (currentPass != nullptr)
        {
            batch.Add(renderer, visible, node.subsetIndex, *currentPass);
        }
    }
    // Draws the last batch while its state is still set; only then are sRGB writes and the view
    // matrix put back for the callbacks and the camera's command buffers.
    batch.Flush();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(run.viewMatrix);
    callbacks.Finish(run.queueStart, run.queueEnd);
    if (run.camera != nullptr)
    {
        run.camera->ExecuteCommandBuffers(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    }
}
