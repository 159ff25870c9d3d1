#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/RendererSceneNodes.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <cstring>
#include <string_view>

class LODGroup;
class Material;
class Renderer;
class Transform;
struct RendererNodeState;

// The renderers waiting for scene registration, in the order they were linked. A renderer keeps its
// slot until a flush takes it; unlinking empties the slot, so the others keep their order. Slots from
// `liveBegin` on are the list; those before it belong to flushes still walking them. Kept as a plain
// array rather than a linked list so that a flush reads its renderers without chasing one to reach
// the next. Zero before any constructor runs.
struct RendererPendingSlots
{
    Renderer** slots;
    uint32_t size;
    uint32_t capacity;
    uint32_t liveBegin;
};

// The component side of every renderer: the serialized fields, the enabled switch, registration
// with the renderer scene through the pending list, visibility messages, the material slots,
// static-batching data and the sorting layer. Main thread only.
class Renderer : public Vorla::Component, public BaseRenderer
{
public:
    static constexpr int32_t kClassID = 25;
    static constexpr uint16_t kNoLightmap = 0xFFFF;
    // "OnWillRenderObject" listeners set this bit of the game object's change-interest mask.
    static constexpr uint32_t kWillRenderObjectInterest = 1u << 4;

    Renderer(MemLabelIdentifier label, uint8_t kind);

    // Class hooks: the two messages and the animation bindings; the static-batch identity
    // transform; and their clean-up.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // Registers everything the pending list holds; a renderer that links itself again while it
    // is registered waits for the next flush.
    static void FlushPendingRenderers();
    static bool IsPendingListEmpty();

    // Object and component operations
    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void ResetWithContext() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void SetChangeInterestMask(uint32_t mask) override;
    void HandleDeactivation(int32_t operation) override;

    // The render-node operations
    void BecameVisible() override;
    void BecameInvisible() override;
    // The game object's layer; final, so that registration reads it without a call.
    int32_t GetLayer() const final;
    void UpdateTransformInfo() override;
    int32_t GetMaterialCount() const override;
    // The material's instance id; the caller keeps the index below the count.
    int32_t GetMaterial(int32_t index) const override;
    int32_t GetSubsetIndex(int32_t index) const override;

    // The renderer's own operations
    // The local bounds of what the kind draws; none here.
    virtual void UpdateLocalAABB() {}

    // Fills the subset array with 0 .. count - 1 first when empty; an index outside it is ignored.
    virtual void SetSubsetIndex(int32_t index, int32_t value);
    virtual void UpdateSceneRegistration();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    bool GetEnabled() const { return m_Switches.enabled; }

    // UpdateActiveState with the active flag as it is. Disabled, a renderer never belongs in the scene,
    // so disabling has work only for one that is in it.
    void SetEnabled(bool enabled)
    {
        m_Switches.enabled = enabled;
        if (enabled)
        {
            UpdateMembership(m_Switches.active);
        }
        else if (m_SceneHandle != -1)
        {
            // The common case makes no call: a mesh renderer nobody sees and that waits for no
            // refresh leaves the open real scene in place.
            if ((LoadKindAndSceneState() & (kKindByteMask | kVisibleByteMask)) == kRendererMesh && m_PendingIndex < 0 &&
                LeaveOpenScene(*s_InPlaceScene, m_SceneHandle)) [[likely]]
            {
                m_SceneHandle = -1;
                InvokeEventCallbacks(kObjectBecameInvisible);
                return;
            }
            LeaveSceneOnDeactivation();
        }
    }

    void UpdateActiveState(bool active);

    // Enabled, active, attached and the game object active in the hierarchy.
    bool BelongsInScene() const;

    void SetMaterialCount(int32_t count);
    // No notification; the caller keeps the index below the count.
    void SetMaterial(int32_t index, PPtr<Material> material);

    PPtr<Material> GetMaterialReference(int32_t index) const { return m_Materials[index]; }

    // The renderer's own copy of slot `index`'s material, made through the material module.
    Material* GetMaterialInstance(int32_t index, bool allowInEditMode);

    int32_t GetSortingLayerID() const { return m_SortingLayerID; }

    void SetSortingLayerID(int32_t id);
    // A name the tag manager does not have gives id 0.
    void SetSortingLayerName(std::string_view name);

    int16_t GetSortingOrder() const { return m_SortingOrder; }

    void SetSortingOrder(int32_t order);

    int16_t GetSortingLayerPosition() const { return m_SortingLayerPosition; }

    // -1 for none; 65535 and above (or a negative value other than -1) store none and report.
    void SetLightmapIndex(int32_t value, int slot);
    int32_t GetLightmapIndex(int slot) const;
    void SetLightmapST(const Vector4f& tilingOffset, int slot);

    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock();
    MaterialPropertyBlock& GetOrCreatePropertyBlock();

    void TransformChanged();
    void BoundsChanged();
    void ClearSubsetIndices();

    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }

    int32_t GetSceneHandle() const { return m_SceneHandle; }

    // The renderer scene tells a renderer whose node it moved.
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }

    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }

    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // The transform that places the renderer: a usable static batch root or the identity
    // transform while statically batched, else the game object's.
    Transform* GetTransform() const;

    // What "OnTransformChanged" does.
    void SetTransformInfoDirty() { TransformChanged(); }

    bool IsPending() const { return m_PendingIndex >= 0; }

    // While set, the transform information is marked dirty every frame (MarkPerFrameTransformsDirty).
    void SetNeedsTransformUpdate(bool needs);

    bool NeedsTransformUpdate() const { return m_NeedsTransformUpdate; }

    // Once a frame, before the renderers are culled.
    static void MarkPerFrameTransformsDirty();

    // The level-of-detail group the renderer is linked to; not owned, null for none.
    LODGroup* GetLODGroup() const { return m_LODGroup; }

    // Only the group links and unlinks its renderers.
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    // Writes the node's LOD fields (data set 0) when the renderer is in the scene.
    void WriteSceneNodeLOD(uint16_t group, uint32_t mask);

    // Where the device form of the property block is kept between draws.
    ShaderPropertyValues& GetPropertyValuesStorage() const { return m_PropertyValues; }

    // The hidden transform at identity that places statically batched renderers without a root.
    static Transform* GetStaticBatchIdentityTransform();

protected:
    ~Renderer() override;

    // Links the renderer at the end of the pending list unless it is linked already.
    void LinkPending()
    {
        if (m_PendingIndex < 0)
        {
            RendererPendingSlots& pending = s_PendingRenderers;
            if (pending.size == pending.capacity)
            {
                MakePendingRoom();
            }
            m_PendingIndex = int32_t(pending.size);
            pending.slots[pending.size++] = this;
        }
    }

    void UnlinkPending()
    {
        if (m_PendingIndex >= 0)
        {
            s_PendingRenderers.slots[m_PendingIndex] = nullptr;
            m_PendingIndex = -1;
        }
    }

    // What the scene node of the renderer holds: bounds, will-render flag, layer and, when linked
    // to a level-of-detail group, the group's index and the renderer's level mask.
    void FillNodeState(RendererNodeState& state);
    // The game object has "OnWillRenderObject" listeners.
    bool WantsWillRenderObject() const;
    void RecomputeLayeringKey();
    void RecomputeSortingLayerPosition();
    void SyncSubsetIndicesWithMaterials();

    // The common removal from the real scene, made in place: the scene is open, the node dynamic,
    // and the node moved into its slot has nothing queued and belongs to a renderer component.
    // False leaves everything else to the scene.
    static bool LeaveOpenScene(RendererSceneNodes& scene, int32_t handle)
    {
        const size_t index = size_t(handle);
        const size_t count = scene.m_Nodes.size();
        // With occlusion data the first nodes are static and keep their slots.
        if (!scene.CanRemoveInPlace() || index >= count)
        {
            return false;
        }
        const size_t last = count - 1;
        if (index == last)
        {
            scene.PopNode();
            return true;
        }
        // What the moved node needs is read before the move: read back from its new slot, it would
        // wait on the stores of the copy. A renderer component's node (so not a placeholder) with
        // nothing queued: the flag bytes answer in one compare.
        const SceneNode& moved = scene.m_Nodes[last];
        if ((LoadSceneNodeFlags(moved) & ~kSceneNodeWillRenderByte) != kSceneNodeRendererComponentFlag)
        {
            return false;
        }
        Renderer& movedRenderer = static_cast<Renderer&>(*moved.renderer);
        scene.MoveNode(last, index);
        movedRenderer.m_SceneHandle = handle;
        scene.PopNode();
        return true;
    }

    // The rest of AddToScene and RemoveFromScene, out of the common paths so that those make no
    // call: bounds to recompute, the scene to grow, a stand-in scene, the real one locked or holding
    // static nodes, and the notice of a renderer that leaves while visible.
    void AddToSceneSlowly();
    void RemoveFromSceneSlowly();

    // Room for one more pending slot: the live slots closed up when at least half of them are empty,
    // else a larger array.
    static void MakePendingRoom();
    // Moves the linked renderers of slots `from` .. size down to `to` on, keeping their order, and
    // ends the slots after them.
    static void ClosePendingSlots(uint32_t from, uint32_t to);
    // Joins pending slots `index` on, up to `end`, while each holds a mesh renderer that joins the
    // open real scene the common way (in hierarchy by the cached answer, not in the scene, bounds
    // clean, room left), and answers the first slot it left. The scene's arrays are held in
    // registers for the whole run, so each join is the node's stores alone.
    static uint32_t JoinPendingRun(uint32_t index, uint32_t end);

    // The second half of UpdateActiveState, given enabled and active both set: links the renderer
    // when it now belongs in the scene and has no handle, leaves the scene when it no longer belongs
    // and has one. The caller passes the switches, having just stored one of them.
    void UpdateMembership(bool switchesOn)
    {
        Vorla::GameObject* const gameObject = GetGameObjectPtr();
        const bool belongs = switchesOn && gameObject != nullptr && gameObject->IsActiveInHierarchy();
        if (belongs == (m_SceneHandle != -1))
        {
            return;
        }
        if (belongs)
        {
            LinkPending();
            return;
        }
        LeaveSceneOnDeactivation();
    }

    // UpdateActiveState's way out of the scene for a renderer that has a handle, apart so that its
    // way in (a link) makes no call.
    void LeaveSceneOnDeactivation();
    // UpdateSceneRegistration's base step, which the flush runs directly for the mesh renderer.
    void UpdateRegistration();
    // AddToScene and RemoveFromScene past their handle checks; the game object is the renderer's.
    void JoinScene(const Vorla::GameObject* gameObject);
    void LeaveScene();

    // Enabled and active both set.
    bool SwitchesOn() const
    {
        uint16_t both;
        std::memcpy(&both, &m_Switches, sizeof both);
        return both == 0x0101;
    }

    // The scene handle, the switches and the pending slot are kept in BaseRenderer, beside the kind
    // and dirty bytes.
    bool m_NeedsTransformUpdate = false;
    static RendererPendingSlots s_PendingRenderers;
    // The real scene, or an empty closed stand-in while none is connected: never null, so the
    // common paths make no null check.
    static RendererSceneNodes* s_InPlaceScene;
    friend void SetRendererSceneInterface(IRendererScene* scene);
    dynamic_array<PPtr<Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup = nullptr;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerPosition = 0;
    mutable ShaderPropertyValues m_PropertyValues;
};

// The layering key of a sorting layer position and a sorting order, each taken as 16 bits.
uint32_t ComputeLayeringKey(int32_t sortingLayerPosition, int32_t sortingOrder);
