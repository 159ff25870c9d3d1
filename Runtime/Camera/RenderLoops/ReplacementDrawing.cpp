/*
 * Draws objects with a replacement shader or their shadow-caster pass in three stages: build a
 * list of items, sort it, draw it. The Render functions run the stages in that order over a local
 * list. The visible-list and node-list forms share one add function per kind of pass and differ
 * mainly in where depth, static-batch index and material come from. Items point into the caller's
 * visible nodes, which must stay in place until drawing ends. Keyword changes made while drawing
 * remain in the caller's `passContext`.
 */
#include "Runtime/Camera/RenderLoops/ReplacementDrawing.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TagNames.h"

#include <algorithm>
#include <cstring>

namespace
{
// Copying the bytes reads the float's bit pattern without breaking the aliasing rules that a
// pointer cast would violate.
uint32_t DepthPassFloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The current camera of the render manager, or none.
Camera* DepthPassCurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || manager->GetCurrentCameraID() == 0)
    {
        return nullptr;
    }
    // The cast gives null when the id resolves to null or to an object that is not a camera;
    // DepthPassViewMatrix then falls back to the device's view.
    return dynamic_cast<Camera*>(DereferenceInstanceID(manager->GetCurrentCameraID()));
}

// The current camera's world-to-camera matrix, else the device's view.
Matrix4x4f DepthPassViewMatrix()
{
    if (Camera* camera = DepthPassCurrentCamera())
    {
        return camera->GetWorldToCameraMatrix();
    }
    return GetGfxDevice().GetViewMatrix();
}

// View-space z of the box centre, for which the third row of the matrix is enough: row (0, 0, -1,
// 5) and centre (2, 3, 15) give -15 + 5 = -10.
float DepthPassViewZ(const Matrix4x4f& view, const AABB& box)
{
    const Vector3f c = box.m_Center;
    return view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
}

Material* DepthPassMaterial(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Material*>(DereferenceInstanceID(instanceID)) : nullptr;
}

const Prismark::RuntimeShader* DepthPassRuntime(const Shader* shader)
{
    return shader != nullptr ? shader->GetRuntimeShader() : nullptr;
}

// The -1 for a null or empty name is what makes GetReplacementSubShaderIndex pick subshader 0
// without comparing tags.
int32_t DepthPassTagID(const char* tagName)
{
    return tagName == nullptr || tagName[0] == '\0' ? -1 : Prismark::GetShaderTagID(tagName);
}

// Appends a tag-replacement item; false drops it (no matching subshader).
void AddReplacementTagItem(dynamic_array<DepthPassItem>& items, Material* material, Shader& shader, int32_t tagID,
                           const VisibleNode& node, int32_t slot, int32_t staticBatchIndex, float depth)
{
    // An empty or unresolved material slot is still drawn here, with the default material standing
    // in; AddShadowCasterItem drops such a slot instead.
    if (material == nullptr)
    {
        material = Material::GetDefaultMaterial();
        if (material == nullptr)
        {
            return;
        }
    }
    const int32_t subShader =
        GetReplacementSubShaderIndex(DepthPassRuntime(material->GetShader()), DepthPassRuntime(&shader), tagID);
    if (subShader < 0)
    {
        return;
    }
    // The new element is uninitialised, so the defaults declared in DepthPassItem do not apply. A
    // field added to the struct must also be assigned here and in AddShadowCasterItem, or the sort
    // and draw will read garbage.
    DepthPassItem& item = items.push_back_uninitialized();
    item.sortKey = PackDepthPassSortKey(subShader, staticBatchIndex, depth, material->GetInstanceID());
    item.subShaderIndex = subShader;
    item.material = material;
    item.visibleNode = &node;
    item.shader = &shader;
    item.materialIndex = slot;
    item.layeringKey = node.renderer->GetLayeringKey();
    item.distanceSortingOrder = uint16_t(node.renderer->GetDistanceSortingOrder());
    // The size already includes this item, so the first one gets index 0. The index is unique
    // within the list, also when several builds append to it.
    item.index = uint32_t(items.size() - 1);
}

void AddShadowCasterItem(dynamic_array<DepthPassItem>& items, Material* material, const ShaderReplaceData& replace,
                         const VisibleNode& node, int32_t slot, int32_t staticBatchIndex, float depth)
{
    // Materials beyond the opaque queue range cast nothing in this pass; one exactly at
    // kQueueOpaqueLast is kept.
    if (material == nullptr || material->GetEffectiveRenderQueue() > kQueueOpaqueLast)
    {
        return;
    }
    Shader* own = material->GetShader();
    const int32_t subShader =
        GetReplacementSubShaderIndex(DepthPassRuntime(own), DepthPassRuntime(replace.shader), replace.tagID);
    if (subShader < 0)
    {
        return;
    }
    // The shader chosen here must be the one `subShader` was computed for: the replacement if
    // there is one, else the material's own. Without a shadow-caster pass in that subshader the
    // slot is dropped now, so it never reaches the sort or the batches.
    Shader* drawing = replace.shader != nullptr ? replace.shader : own;
    int32_t passIndex = 0;
    if (drawing == nullptr || drawing->GetShadowCasterPass(subShader, passIndex) == nullptr)
    {
        return;
    }
    DepthPassItem& item = items.push_back_uninitialized();
    item.sortKey = PackDepthPassSortKey(subShader, staticBatchIndex, depth, material->GetInstanceID());
    item.subShaderIndex = subShader;
    item.material = material;
    item.visibleNode = &node;
    item.shader = drawing;
    item.materialIndex = slot;
    item.layeringKey = node.renderer->GetLayeringKey();
    // SortShadowCasterItems does not read this field; it is set only because the element starts
    // out uninitialised.
    item.distanceSortingOrder = 0;
    item.index = uint32_t(items.size() - 1);
}

void DrawReplacementTagItems(const dynamic_array<DepthPassItem>& items, ShaderKeywordState& passContext)
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(DepthPassViewMatrix());
    for (const DepthPassItem& item : items)
    {
        const VisibleNode& node = *item.visibleNode;
        SetLODFade(device, passContext, node.lodFade);
        const Prismark::RuntimeShader* runtime = DepthPassRuntime(item.shader);
        // The runtime shader is checked before GetSubShader is indexed: an item without one, or
        // whose index is past its subshaders, is skipped.
        if (runtime == nullptr || item.subShaderIndex >= runtime->GetSubShaderCount())
        {
            continue;
        }
        const int32_t passCount = runtime->GetSubShader(item.subShaderIndex).GetPassCount();
        for (int32_t pass = 0; pass < passCount; ++pass)
        {
            const ShaderChannelBindings* bindings =
                item.material->SetPassWithShader(pass, item.shader, passContext, item.subShaderIndex);
            // A null result skips only this pass; the remaining passes of the same item are still
            // tried.
            if (bindings == nullptr)
            {
                continue;
            }
            ApplyWorldMatrixAndType(node.worldMatrix, node.transformType);
            node.renderer->Render(node.renderer->GetSubsetIndex(item.materialIndex), *bindings);
        }
    }
}

void DrawShadowCasterItems(const dynamic_array<DepthPassItem>& items, bool forceBreak, ShaderKeywordState& passContext)
{
    GfxDevice& device = GetGfxDevice();
    BatchRenderer batch;
    batch.Init(passContext);
    device.SetViewMatrix(DepthPassViewMatrix());
    int index = -1;
    // Clears a bias that an earlier pass may have left on the device. The old value is not
    // restored after drawing.
    if (GetBuiltinVectorIndex("vorla_LightShadowBias", &index))
    {
        device.GetBuiltinValues().vectors[index] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // A directional light with hard shadows: one light-kind keyword, the depth shadow keyword.
    ShaderKeywordMask& mask = passContext.mask;
    // The loop relies on the light-kind keywords having consecutive values from kKeywordSpot to
    // kKeywordPointCookie. The directional keyword is enabled after it, so that the loop cannot
    // clear it again.
    for (int kind = kKeywordSpot; kind <= kKeywordPointCookie; ++kind)
    {
        mask.Disable(kind);
    }
    mask.Enable(kKeywordDirectional);
    mask.Disable(kKeywordShadowsOff);
    mask.Disable(kKeywordShadowsSoft);

    RenderNodeBatchKey previous;
    const ShaderChannelBindings* bindings = nullptr;
    for (const DepthPassItem& item : items)
    {
        const VisibleNode& node = *item.visibleNode;
        RenderNodeBatchKey key;
        key.material = item.material;
        key.shader = item.shader;
        key.subShaderIndex = item.subShaderIndex;
        key.lodFade = node.lodFade;
        const MaterialPropertyBlock* block = node.renderer->GetPropertyBlock();
        // Zero stands for a renderer without a property block, so such renderers can share a batch
        // as far as this field goes.
        key.propertyBlockHash = block != nullptr ? int32_t(block->GetHash()) : 0;
        if (RenderNodeBatchKey::Differs(key, previous))
        {
            // Pending objects were added under the old state, so they must be flushed before the
            // LOD fade and the pass change; otherwise they would be drawn with the new object's
            // settings.
            batch.Flush();
            previous = key;
            SetLODFade(device, passContext, node.lodFade);
            bindings = item.material->SetShadowCasterPassWithShader(item.shader, passContext, item.subShaderIndex);
        }
        else if (forceBreak && node.renderer->GetStaticBatchMeshID() == 0)
        {
            // Within one state, `forceBreak` makes an object whose static-batch mesh id is 0 start
            // a new batch rather than join the pending one.
            batch.Flush();
        }
        // The bindings persist from the last state change, so when that pass could not be set, the
        // following items of the same state are skipped too.
        if (bindings != nullptr)
        {
            batch.Add(*node.renderer, node, node.renderer->GetSubsetIndex(item.materialIndex), *bindings);
        }
    }
    // The loop flushes only when a later item forces it, so the last batch is still pending here.
    batch.Flush();
}
} // namespace

// Subshader 1, static batch 3, depth -10 and material id 20 give 0x08000000 | 0x00180000 |
// 0x00060800 | 0xA0 = 0x081E08A0. The masks let values collide, such as subshaders 1 and 33 or
// material ids 20 and 21. That affects only the order, since items keep their full subshader index
// and material for drawing.
uint32_t PackDepthPassSortKey(int32_t subShaderIndex, int32_t staticBatchIndex, float depth, int32_t materialInstanceID)
{
    // The top ten bits are the sign, the exponent and one mantissa bit, so depths are sorted in
    // coarse steps: 8 up to just below 12 all give 260. For negative depths the value grows with
    // magnitude: -1 gives 766 and -10 gives 772, so -1 sorts first.
    const uint32_t depthBits = (DepthPassFloatBits(depth) >> 22) & 0x3FFu;
    return ((uint32_t(subShaderIndex) & 0x1Fu) << 27) | ((uint32_t(staticBatchIndex) & 0xFFu) << 19) |
           (depthBits << 9) | (((uint32_t(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

void BuildReplacementTagItems(const dynamic_array<VisibleNode>& visible, Shader& shader, int32_t tagID,
                              dynamic_array<DepthPassItem>& items)
{
    // The reserve is only an estimate, since a renderer adds up to one item per material slot; the
    // list can grow beyond it. Items already in the list are kept.
    items.reserve(items.size() + visible.size() / 4);
    const Matrix4x4f view = DepthPassViewMatrix();
    for (const VisibleNode& node : visible)
    {
        if (node.renderer == nullptr)
        {
            continue;
        }
        // Depth and static-batch id are taken once per renderer, so its material slots differ in
        // the sort key only by subshader and material bits.
        const float depth = DepthPassViewZ(view, node.worldAABB);
        const int32_t staticBatchIndex = node.renderer->GetStaticBatchMeshID();
        for (int32_t slot = 0; slot < node.renderer->GetMaterialCount(); ++slot)
        {
            AddReplacementTagItem(items, DepthPassMaterial(node.renderer->GetMaterial(slot)), shader, tagID, node, slot,
                                  staticBatchIndex, depth);
        }
    }
}

void BuildReplacementTagItems(const RenderNodeList& nodes, Shader& shader, int32_t tagID,
                              dynamic_array<DepthPassItem>& items)
{
    items.reserve(items.size() + nodes.size() / 4);
    for (const RenderNode& node : nodes)
    {
        // The renderer is used without a null test, unlike in the visible-list form, so nodes
        // passed in must have one. The material is looked up from the renderer's slot rather than
        // taken from `node.material`.
        const VisibleNode& visible = *node.visibleNode;
        Material* material = DepthPassMaterial(visible.renderer->GetMaterial(node.materialIndex));
        AddReplacementTagItem(items, material, shader, tagID, visible, node.materialIndex, node.staticBatchIndex,
                              node.sortDistance);
    }
}

void BuildShadowCasterItems(const dynamic_array<VisibleNode>& visible, const ShaderReplaceData& replace,
                            dynamic_array<DepthPassItem>& items)
{
    items.reserve(items.size() + visible.size() / 2);
    const Matrix4x4f view = DepthPassViewMatrix();
    for (const VisibleNode& node : visible)
    {
        // Only this form tests the renderer and its shadow-casting mode; the node-list form below
        // takes its nodes as already selected.
        if (node.renderer == nullptr || node.renderer->GetCastShadows() == 3)
        {
            continue;
        }
        const float depth = DepthPassViewZ(view, node.worldAABB);
        const int32_t staticBatchIndex = node.renderer->GetStaticBatchMeshID();
        for (int32_t slot = 0; slot < node.renderer->GetMaterialCount(); ++slot)
        {
            AddShadowCasterItem(items, DepthPassMaterial(node.renderer->GetMaterial(slot)), replace, node, slot,
                                staticBatchIndex, depth);
        }
    }
}

void BuildShadowCasterItems(const RenderNodeList& nodes, const ShaderReplaceData& replace,
                            dynamic_array<DepthPassItem>& items)
{
    items.reserve(items.size() + nodes.size() / 2);
    for (const RenderNode& node : nodes)
    {
        // Depth here is the node's stored sort distance, not a view-space z computed anew, so the
        // order can differ from that of the visible-list form for the same objects.
        AddShadowCasterItem(items, node.material, replace, *node.visibleNode, node.materialIndex, node.staticBatchIndex,
                            node.sortDistance);
    }
}

// The layering key outranks the packed key, so layers stay in order even where that splits up
// equal subshaders or materials. On a full tie of both, the higher distance sorting order is drawn
// first: 5 before 2.
void SortReplacementTagItems(dynamic_array<DepthPassItem>& items)
{
    std::sort(items.begin(), items.end(),
              [](const DepthPassItem& a, const DepthPassItem& b)
              {
                  if (a.layeringKey != b.layeringKey)
                  {
                      return a.layeringKey < b.layeringKey;
                  }
                  if (a.sortKey != b.sortKey)
                  {
                      return a.sortKey < b.sortKey;
                  }
                  if (a.distanceSortingOrder != b.distanceSortingOrder)
                  {
                      return a.distanceSortingOrder > b.distanceSortingOrder;
                  }
                  // std::sort is not stable, so the build index decides between otherwise equal
                  // items and keeps the draw order the same from run to run.
                  return a.index < b.index;
              });
}

// Layering and distance order are ignored for casters. Sorting by the packed key alone brings
// items of like subshader, static batch and depth together, which helps DrawShadowCasterItems form
// longer batches.
void SortShadowCasterItems(dynamic_array<DepthPassItem>& items)
{
    std::sort(items.begin(), items.end(),
              [](const DepthPassItem& a, const DepthPassItem& b)
              { return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.index < b.index; });
}

void RenderVisibleWithReplacementTag(const dynamic_array<VisibleNode>& visible, Shader& shader, const char* tagName,
                                     ShaderKeywordState& passContext)
{
    // The list lives only for this call, so its pointers into `visible` do not outlast the
    // caller's array.
    dynamic_array<DepthPassItem> items;
    BuildReplacementTagItems(visible, shader, DepthPassTagID(tagName), items);
    SortReplacementTagItems(items);
    DrawReplacementTagItems(items, passContext);
}

void RenderNodesWithReplacementTag(const RenderNodeList& nodes, Shader& shader, const char* tagName,
                                   ShaderKeywordState& passContext)
{
    dynamic_array<DepthPassItem> items;
    BuildReplacementTagItems(nodes, shader, DepthPassTagID(tagName), items);
    SortReplacementTagItems(items);
    DrawReplacementTagItems(items, passContext);
}

void RenderVisibleShadowCasters(const dynamic_array<VisibleNode>& visible, const ShaderReplaceData& replace,
                                bool forceBreak, ShaderKeywordState& passContext)
{
    dynamic_array<DepthPassItem> items;
    BuildShadowCasterItems(visible, replace, items);
    // Sorting has to come before drawing: the draw compares each item only with the one before it,
    // so unsorted casters would still be drawn but in more and smaller batches.
    SortShadowCasterItems(items);
    DrawShadowCasterItems(items, forceBreak, passContext);
}

void RenderNodesShadowCasters(const RenderNodeList& nodes, const ShaderReplaceData& replace, bool forceBreak,
                              ShaderKeywordState& passContext)
{
    // Starting from an empty list keeps casters of earlier calls out, because the build functions
    // append and never clear.
    dynamic_array<DepthPassItem> items;
    BuildShadowCasterItems(nodes, replace, items);
    SortShadowCasterItems(items);
    DrawShadowCasterItems(items, forceBreak, passContext);
}
