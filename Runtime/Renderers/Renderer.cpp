#include "Runtime/Renderers/Renderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/RendererAnimationBinding.h"
#include "Runtime/Renderers/RendererLightmapHooks.h"
#include "Runtime/Renderers/RendererSceneNodes.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace
{
IRendererScene* g_RendererScene = nullptr;

// The mesh renderer (kind 1), the common kind, keeps the base scene steps: MeshRenderer is final and
// overrides none of them (MeshRenderer.h checks both), so they are called directly for it, without
// the table.
inline bool KeepsBaseSceneSteps(const Renderer& renderer)
{
    return renderer.GetRendererKind() == kRendererMesh;
}

// The same scene when it is the real one (the node table), which joins and removals reach directly.
RendererSceneNodes* g_SceneNodes = nullptr;

// Stands for the real scene on the common paths while none is connected: empty and without room, so
// joins and removals made there go to their slow paths, which see no real scene. Its fields are
// zero before its constructor runs, which answers the same.
class ClosedSceneNodes final : public RendererSceneNodes
{
public:
    int32_t AddRenderer(BaseRenderer&, const RendererNodeState&) override { return -1; }

    void RemoveRenderer(int32_t) override {}

    void RefreshNode(int32_t, const RendererNodeState&) override {}

    void MarkNodeBoundsDirty(int32_t) override {}

    void SetNodeLayer(int32_t, int32_t) override {}

    void SetNodeWillRender(int32_t, bool) override {}
};

ClosedSceneNodes g_ClosedScene;
// The renderers whose transform information is marked dirty every frame.
std::vector<Renderer*> g_PerFrameTransformRenderers;
InstanceID g_IdentityGameObject = 0;
InstanceID g_IdentityTransform = 0;

constexpr HideFlags kIdentityTransformHideFlags = 61;

Object* ProduceNoRenderer(MemLabelIdentifier, int32_t)
{
    return nullptr;
}

// Abstract: the factory makes nothing; the kinds derive from it.
const bool g_RendererRegistered = []
{
    RegisterClassImplementation(Renderer::kClassID,
                                ClassImplementation{&ProduceNoRenderer, int32_t(sizeof(Renderer)),
                                                    &Renderer::InitializeClass, &Renderer::PostInitializeClass,
                                                    &Renderer::CleanupClass});
    return true;
}();

void HandleRendererTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->TransformChanged();
}

void HandleRendererLayersChanged(Object* receiver, int32_t, MessageData&)
{
    Renderer* renderer = static_cast<Renderer*>(receiver);
    if (renderer->GetSceneHandle() != -1 && g_RendererScene != nullptr)
    {
        g_RendererScene->SetNodeLayer(renderer->GetSceneHandle(), renderer->GetLayer());
    }
}

template <class T>
T* CreateIdentityPart(int32_t classID)
{
    T* object = static_cast<T*>(CreateObjectByClassID(classID, 0, kMemRenderer, kCreateAndRegister));
    if (object != nullptr)
    {
        object->Reset();
        object->AfterLoad(kAfterLoadCreatedFromCode);
        object->SetHideFlags(kIdentityTransformHideFlags);
    }
    return object;
}

// A linked renderer's node: data set 0, the group's index and the levels that list it. Out of line,
// so the paths of unlinked renderers carry none of it.
[[gnu::noinline]] void WriteLODFields(const LODGroup& group, const Renderer& renderer, RendererNodeState& state)
{
    int32_t index;
    int32_t mask;
    group.GetLODGroupIndexAndMask(renderer, index, mask);
    state.lodDataSet = 0;
    state.lodGroup = uint16_t(index);
    state.lodMask = uint32_t(mask);
}
} // namespace

void SetRendererSceneInterface(IRendererScene* scene)
{
    g_RendererScene = scene;
    g_SceneNodes = dynamic_cast<RendererSceneNodes*>(scene);
    Renderer::s_InPlaceScene = g_SceneNodes != nullptr ? g_SceneNodes : &g_ClosedScene;
}

IRendererScene* GetRendererSceneInterface()
{
    return g_RendererScene;
}

uint32_t ComputeLayeringKey(int32_t sortingLayerPosition, int32_t sortingOrder)
{
    const uint32_t high = (uint32_t(int16_t(sortingLayerPosition)) + 0x8000u) & 0xFFFFu;
    const uint32_t low = (uint32_t(int16_t(sortingOrder)) + 0x8000u) & 0xFFFFu;
    return (high << 16) | low;
}

Renderer::Renderer(MemLabelIdentifier label, uint8_t kind)
    : Vorla::Component(label)
    , BaseRenderer(kind)
    , m_Materials(label)
    , m_SubsetIndices(label)
{
    m_ReflectionProbeUsage = 1;
    m_LightProbeUsage = 1;
    m_IsRendererComponent = true;
}

Renderer::~Renderer()
{
    SetNeedsTransformUpdate(false);
    UnlinkPending();
    ClearPropertyBlock();
}

void Renderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleRendererTransformChanged);
    RegisterMessageHandler(kClassID, kLayersChanged, &HandleRendererLayersChanged);
    InitializeRendererAnimationBindings();
    InstallRendererLightmapHooks();
}

void Renderer::PostInitializeClass()
{
    Vorla::GameObject* gameObject = CreateIdentityPart<Vorla::GameObject>(Vorla::GameObject::kClassID);
    Transform* transform = CreateIdentityPart<Transform>(Transform::kClassID);
    if (gameObject == nullptr || transform == nullptr)
    {
        return;
    }
    gameObject->AttachComponent(*transform);
    g_IdentityGameObject = gameObject->GetInstanceID();
    g_IdentityTransform = transform->GetInstanceID();
}

void Renderer::CleanupClass()
{
    // The identity game object is ours: it goes with the class rather than outliving it.
    auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(g_IdentityGameObject));
    if (gameObject != nullptr)
    {
        while (gameObject->GetComponentCount() != 0)
        {
            Vorla::Component* component = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
            gameObject->GetComponentEntriesInternal().pop_back();
            DeleteObjectNow(component);
        }
        DeleteObjectNow(gameObject);
    }
    g_IdentityTransform = 0;
    g_IdentityGameObject = 0;
    CleanupRendererAnimationBindings();
    RemoveRendererLightmapHooks();
    // The pending slots go with the class once no renderer waits in them.
    RendererPendingSlots& pending = s_PendingRenderers;
    if (pending.liveBegin == 0 && IsPendingListEmpty() && pending.slots != nullptr)
    {
        MemFreeLabelled(pending.slots, kMemRenderer);
        pending = RendererPendingSlots{nullptr, 0, 0, 0};
    }
}

Transform* Renderer::GetStaticBatchIdentityTransform()
{
    return dynamic_cast<Transform*>(FindLoadedObject(g_IdentityTransform));
}

void Renderer::FlushPendingRenderers()
{
    RendererPendingSlots& pending = s_PendingRenderers;
    const uint32_t begin = pending.liveBegin;
    const uint32_t end = pending.size;
    if (begin == end)
    {
        return;
    }
    // The walk takes the slots as they are now: a renderer that links itself again while it
    // registers (a refused insertion, the trail renderer) gets a slot past `end` and joins the next
    // flush. A flush run from a registration walks only those later slots.
    pending.liveBegin = end;
    uint32_t index = begin;
    while (index < end)
    {
        index = JoinPendingRun(index, end);
        if (index == end)
        {
            break;
        }
        // Read afresh: a registration may link renderers, which can move the slots.
        Renderer* const renderer = pending.slots[index++];
        if (renderer == nullptr)
        {
            continue;
        }
        renderer->m_PendingIndex = -1;
        if (KeepsBaseSceneSteps(*renderer))
        {
            renderer->UpdateRegistration();
        }
        else
        {
            renderer->UpdateSceneRegistration();
        }
    }
    pending.liveBegin = begin;
    ClosePendingSlots(end, begin);
}

uint32_t Renderer::JoinPendingRun(uint32_t index, uint32_t end)
{
    RendererSceneNodes& scene = *s_InPlaceScene;
    Renderer* const* const slots = s_PendingRenderers.slots;
    size_t count = scene.m_Nodes.size();
    const size_t room = scene.m_OpenRoom;
    SceneNode* const nodes = scene.m_Nodes.data();
    AABB* const bounds = scene.m_Bounds.data();
    uint8_t* const visibility = scene.m_Visibility.data();
    for (; index < end; ++index)
    {
        Renderer* const renderer = slots[index];
        if (renderer == nullptr)
        {
            continue;
        }
        const Vorla::GameObject* const gameObject = renderer->GetGameObjectPtr();
        if ((renderer->LoadKindAndSceneState() & (kKindByteMask | kDirtyBytesMask)) != kRendererMesh ||
            !renderer->SwitchesOn() || gameObject == nullptr || !gameObject->IsKnownActiveInHierarchy() ||
            renderer->m_SceneHandle != -1 || count >= room || renderer->m_LODGroup != nullptr)
        {
            break;
        }
        renderer->m_PendingIndex = -1;
        // The layer and the will-render flag as GetLayer and WantsWillRenderObject give them.
        RendererSceneNodes::WriteNewNode(nodes, bounds, visibility, count, *renderer, renderer->m_WorldAABB,
                                         int32_t(gameObject->GetLayer()),
                                         (gameObject->GetChangeInterestMask() & kWillRenderObjectInterest) != 0, true);
        renderer->m_SceneHandle = int32_t(count);
        ++count;
    }
    scene.m_Nodes.resize_uninitialized(count);
    return index;
}

void Renderer::ClosePendingSlots(uint32_t from, uint32_t to)
{
    RendererPendingSlots& pending = s_PendingRenderers;
    for (uint32_t index = from; index < pending.size; ++index)
    {
        Renderer* const renderer = pending.slots[index];
        if (renderer != nullptr)
        {
            renderer->m_PendingIndex = int32_t(to);
            pending.slots[to++] = renderer;
        }
    }
    pending.size = to;
}

void Renderer::MakePendingRoom()
{
    RendererPendingSlots& pending = s_PendingRenderers;
    uint32_t linked = 0;
    for (uint32_t index = pending.liveBegin; index < pending.size; ++index)
    {
        linked += pending.slots[index] != nullptr ? 1 : 0;
    }
    const uint32_t live = pending.size - pending.liveBegin;
    if (live != 0 && linked <= live / 2)
    {
        ClosePendingSlots(pending.liveBegin, pending.liveBegin);
        return;
    }
    // Slot numbers are kept as int32.
    constexpr uint32_t kMostSlots = uint32_t(1) << 31;
    if (pending.capacity >= kMostSlots)
    {
        DynamicArrayAllocationFailed(size_t(pending.capacity) * 2, sizeof(Renderer*));
    }
    const uint32_t capacity = pending.capacity < 128 ? 256 : pending.capacity * 2;
    void* slots = VORLA_REALLOC(kMemRenderer, pending.slots, DynamicArrayByteCount(capacity, sizeof(Renderer*)));
    if (slots == nullptr)
    {
        DynamicArrayAllocationFailed(capacity, sizeof(Renderer*));
    }
    pending.slots = static_cast<Renderer**>(slots);
    pending.capacity = capacity;
}

bool Renderer::IsPendingListEmpty()
{
    const RendererPendingSlots& pending = s_PendingRenderers;
    for (uint32_t index = pending.liveBegin; index < pending.size; ++index)
    {
        if (pending.slots[index] != nullptr)
        {
            return false;
        }
    }
    return true;
}

constinit RendererSceneNodes* Renderer::s_InPlaceScene = &g_ClosedScene;

// Constant-initialised, so renderers made by other static initialisers find it ready.
constinit RendererPendingSlots Renderer::s_PendingRenderers{nullptr, 0, 0, 0};

void Renderer::CleanupBeforeDelete()
{
    UnlinkPending();
    // A renderer deleted without being deactivated first must not stay behind in the scene.
    RemoveFromScene();
    if (m_LODGroup != nullptr)
    {
        m_LODGroup->RemoveRenderer(*this);
        m_LODGroup = nullptr;
    }
    Vorla::Component::CleanupBeforeDelete();
}

void Renderer::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    // A stored record may hold fewer subset indices than material slots; slot accessors read the
    // array without a range check, so the two counts agree before anything draws.
    SyncSubsetIndicesWithMaterials();
    if ((mode & 1) == 0)
    {
        UpdateActiveState(m_Switches.active);
    }
    if ((mode & (1 | 4 | 8)) != 0)
    {
        RecomputeSortingLayerPosition();
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        LinkPending();
    }
    else
    {
        UnlinkPending();
    }
    RecomputeLayeringKey();
}

void Renderer::CheckConsistency()
{
    Vorla::Component::CheckConsistency();
    SyncSubsetIndicesWithMaterials();
}

void Renderer::ResetWithContext()
{
    Vorla::Component::ResetWithContext();
    SetMaterialCount(1);
}

void Renderer::SetChangeInterestMask(uint32_t mask)
{
    if (m_SceneHandle != -1 && g_RendererScene != nullptr)
    {
        g_RendererScene->SetNodeWillRender(m_SceneHandle, (mask & kWillRenderObjectInterest) != 0);
    }
}

void Renderer::HandleDeactivation(int32_t)
{
    RemoveFromScene();
    UnlinkPending();
}

void Renderer::BecameVisible()
{
    m_IsVisible = true;
    InvokeEventCallbacks(kObjectBecameVisible);
    MessageData data;
    SendMessageToGameObject(kBecameVisible, data);
}

void Renderer::BecameInvisible()
{
    m_IsVisible = false;
    MessageData data;
    SendMessageToGameObject(kBecameInvisible, data);
    InvokeEventCallbacks(kObjectBecameInvisible);
}

int32_t Renderer::GetLayer() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int32_t(gameObject->GetLayer()) : 0;
}

Transform* Renderer::GetTransform() const
{
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = dynamic_cast<Transform*>(DereferenceInstanceID(m_StaticBatchRoot.GetInstanceID())))
        {
            return root;
        }
        return GetStaticBatchIdentityTransform();
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void Renderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        if (Transform* transform = GetTransform())
        {
            m_TransformType = TransformType(transform->CalculateLocalToWorldMatrix(m_WorldMatrix));
        }
        else
        {
            m_WorldMatrix.SetIdentity();
            m_TransformType = 0;
        }
    }
    if (m_BoundsDirty)
    {
        UpdateLocalAABB();
    }
}

int32_t Renderer::GetMaterialCount() const
{
    return int32_t(m_Materials.size());
}

int32_t Renderer::GetMaterial(int32_t index) const
{
    return m_Materials[index].GetInstanceID();
}

int32_t Renderer::GetSubsetIndex(int32_t index) const
{
    return m_SubsetIndices.empty() ? index : int32_t(m_SubsetIndices[index]);
}

void Renderer::SetSubsetIndex(int32_t index, int32_t value)
{
    if (m_SubsetIndices.empty())
    {
        // Becoming statically batched changes the transform that places the renderer.
        m_TransformDirty = true;
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
        {
            m_SubsetIndices[i] = uint32_t(i);
        }
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
    {
        m_SubsetIndices[index] = uint32_t(value);
    }
    BoundsChanged();
}

void Renderer::SyncSubsetIndicesWithMaterials()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
    {
        return;
    }
    const size_t previous = m_SubsetIndices.size();
    m_SubsetIndices.resize_uninitialized(m_Materials.size());
    for (size_t i = previous; i < m_SubsetIndices.size(); ++i)
    {
        m_SubsetIndices[i] = uint32_t(i);
    }
    BoundsChanged();
}

bool Renderer::BelongsInScene() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return SwitchesOn() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

inline bool Renderer::WantsWillRenderObject() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetChangeInterestMask() & kWillRenderObjectInterest) != 0;
}

inline void Renderer::FillNodeState(RendererNodeState& state)
{
    state.worldBounds = GetWorldAABB();
    state.willRender = WantsWillRenderObject();
    state.layer = GetLayer();
    // Without a level-of-detail group the LOD fields stay 0.
    if (m_LODGroup != nullptr)
    {
        WriteLODFields(*m_LODGroup, *this, state);
    }
}

void Renderer::WriteSceneNodeLOD(uint16_t group, uint32_t mask)
{
    if (m_SceneHandle != -1 && g_RendererScene != nullptr)
    {
        g_RendererScene->SetNodeLODGroup(m_SceneHandle, 0, group, mask);
    }
}

void Renderer::UpdateSceneRegistration()
{
    UpdateRegistration();
}

// Inline into the flush as well, which registers mesh renderers through it without the table.
[[gnu::always_inline]] inline void Renderer::UpdateRegistration()
{
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    if (!SwitchesOn() || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        RemoveFromScene();
        return;
    }
    if (m_SceneHandle == -1)
    {
        // A node added now holds the refreshed state already: bounds, flags, layer and LOD fields.
        if (KeepsBaseSceneSteps(*this))
        {
            JoinScene(gameObject);
        }
        else
        {
            AddToScene();
        }
        return;
    }
    if (g_RendererScene == nullptr)
    {
        return;
    }
    RendererNodeState state;
    FillNodeState(state);
    g_RendererScene->RefreshNode(m_SceneHandle, state);
}

void Renderer::AddToScene()
{
    if (m_SceneHandle == -1)
    {
        JoinScene(GetGameObjectPtr());
    }
}

inline void Renderer::JoinScene(const Vorla::GameObject* gameObject)
{
    // The common case makes no call: the real scene is open with room, and the bounds are clean.
    RendererSceneNodes* const scene = s_InPlaceScene;
    if (scene->CanAppendInRoom() && (m_TransformDirty | m_BoundsDirty) == 0 && m_LODGroup == nullptr) [[likely]]
    {
        // The layer and the will-render flag as GetLayer and WantsWillRenderObject give them.
        const bool hasObject = gameObject != nullptr;
        const int32_t layer = hasObject ? int32_t(gameObject->GetLayer()) : 0;
        const bool willRender = hasObject && (gameObject->GetChangeInterestMask() & kWillRenderObjectInterest) != 0;
        m_SceneHandle = scene->AppendNodeInRoom(*this, m_WorldAABB, layer, willRender);
        return;
    }
    AddToSceneSlowly();
}

[[gnu::noinline]] void Renderer::AddToSceneSlowly()
{
    if (g_RendererScene == nullptr)
    {
        return;
    }
    if (g_SceneNodes != nullptr && !g_SceneNodes->IsLocked())
    {
        // The real scene accepts every renderer while it is open: the node goes straight in, with
        // what FillNodeState gives.
        RendererNodeState state;
        FillNodeState(state);
        m_SceneHandle = g_SceneNodes->AppendNode(*this, state);
        return;
    }
    RendererNodeState state;
    FillNodeState(state);
    m_SceneHandle = g_RendererScene->AddRenderer(*this, state);
    if (m_SceneHandle == -1)
    {
        // Refused while the scene is locked: wait for the next flush rather than for some unrelated
        // change to queue the renderer again.
        LinkPending();
    }
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle != -1)
    {
        LeaveScene();
    }
}

inline void Renderer::LeaveScene()
{
    // The common case makes no call: a renderer nobody sees leaves the open real scene in place.
    if (!m_IsVisible && LeaveOpenScene(*s_InPlaceScene, m_SceneHandle)) [[likely]]
    {
        m_SceneHandle = -1;
        return;
    }
    RemoveFromSceneSlowly();
}

[[gnu::noinline]] void Renderer::RemoveFromSceneSlowly()
{
    const bool wasVisible = m_IsVisible;
    if (g_RendererScene != nullptr && (g_SceneNodes == nullptr || !LeaveOpenScene(*g_SceneNodes, m_SceneHandle)))
    {
        g_RendererScene->RemoveRenderer(m_SceneHandle);
    }
    m_SceneHandle = -1;
    if (wasVisible)
    {
        BecameInvisible();
    }
}

void Renderer::UpdateActiveState(bool active)
{
    m_Switches.active = active;
    UpdateMembership(active && m_Switches.enabled);
}

[[gnu::noinline]] void Renderer::LeaveSceneOnDeactivation()
{
    if (KeepsBaseSceneSteps(*this))
    {
        LeaveScene();
    }
    else
    {
        RemoveFromScene();
    }
    UnlinkPending();
    InvokeEventCallbacks(kObjectBecameInvisible);
}

void Renderer::SetMaterialCount(int32_t count)
{
    if (count < 0 || size_t(count) == m_Materials.size())
    {
        return;
    }
    m_Materials.resize_initialized(size_t(count), PPtr<Material>());
    SyncSubsetIndicesWithMaterials();
    BoundsChanged();
}

void Renderer::SetMaterial(int32_t index, PPtr<Material> material)
{
    m_Materials[index] = material;
}

void Renderer::RecomputeSortingLayerPosition()
{
    const TagManager* tags = GetTagManager();
    const int32_t position = tags != nullptr ? tags->SortingLayerOrderOfID(uint32_t(m_SortingLayerID)) : 0;
    m_SortingLayerPosition = int16_t(position);
}

void Renderer::RecomputeLayeringKey()
{
    m_LayeringKey = ComputeLayeringKey(m_SortingLayerPosition, m_SortingOrder);
}

void Renderer::SetSortingLayerID(int32_t id)
{
    if (id == m_SortingLayerID)
    {
        return;
    }
    m_SortingLayerID = id;
    RecomputeSortingLayerPosition();
    RecomputeLayeringKey();
}

void Renderer::SetSortingLayerName(std::string_view name)
{
    const TagManager* tags = GetTagManager();
    SetSortingLayerID(tags != nullptr ? int32_t(tags->SortingLayerIDOfName(name)) : 0);
}

void Renderer::SetSortingOrder(int32_t order)
{
    const int16_t stored = int16_t(order);
    if (stored == m_SortingOrder)
    {
        return;
    }
    m_SortingOrder = stored;
    RecomputeLayeringKey();
}

void Renderer::SetLightmapIndex(int32_t value, int slot)
{
    if (value == -1)
    {
        m_LightmapIndex[slot] = kNoLightmap;
        return;
    }
    // A negative value other than -1 would wrap into a valid-looking index, so it is refused
    // like one that is too large.
    if (value < 0 || value >= 65536)
    {
        m_LightmapIndex[slot] = kNoLightmap;
        ErrorStringObject(FormatString("Lightmap index must be less than %d", 65535).c_str(), GetInstanceID());
        return;
    }
    m_LightmapIndex[slot] = uint16_t(value);
}

int32_t Renderer::GetLightmapIndex(int slot) const
{
    return m_LightmapIndex[slot] == kNoLightmap ? -1 : int32_t(m_LightmapIndex[slot]);
}

void Renderer::SetLightmapST(const Vector4f& tilingOffset, int slot)
{
    m_LightmapTilingOffset[slot] = tilingOffset;
}

void Renderer::TransformChanged()
{
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::BoundsChanged()
{
    m_BoundsDirty = true;
    if (m_SceneHandle != -1 && g_RendererScene != nullptr)
    {
        g_RendererScene->MarkNodeBoundsDirty(m_SceneHandle);
    }
}

void Renderer::ClearSubsetIndices()
{
    // The game object's transform places the renderer again.
    m_TransformDirty = m_TransformDirty || !m_SubsetIndices.empty();
    m_SubsetIndices.clear();
    BoundsChanged();
}

void Renderer::SetNeedsTransformUpdate(bool needs)
{
    if (needs == m_NeedsTransformUpdate)
    {
        return;
    }
    m_NeedsTransformUpdate = needs;
    if (needs)
    {
        g_PerFrameTransformRenderers.push_back(this);
        return;
    }
    for (size_t i = 0; i < g_PerFrameTransformRenderers.size(); ++i)
    {
        if (g_PerFrameTransformRenderers[i] == this)
        {
            g_PerFrameTransformRenderers[i] = g_PerFrameTransformRenderers.back();
            g_PerFrameTransformRenderers.pop_back();
            return;
        }
    }
}

void Renderer::MarkPerFrameTransformsDirty()
{
    for (Renderer* renderer : g_PerFrameTransformRenderers)
    {
        renderer->TransformChanged();
    }
}
