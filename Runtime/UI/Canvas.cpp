/*
 * Keeps each active canvas in its place in the canvas tree, turns the renderers below it into
 * batches, and fits root canvases to the screen or camera. A canvas sits either in the manager's
 * root list or in its parent's m_Children; overrideSorting puts it in the root list while
 * m_ParentCanvas still points to the parent. Enabling, disabling or moving a canvas leads to
 * UpdateParentCanvas, which searches for the parent again and changes lists. Changes to content
 * only set flags on the draw list, and PrepareBatches acts on them later. Render mode, camera and
 * scale factor are held by the root, and nested canvases pass the setters on to it.
 */
#include "Runtime/UI/Canvas.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/ComponentQueries.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

VORLA_PPTR_TYPE_STRING(UI::CanvasCameraReference, "Camera")

namespace UI
{
namespace
{
// The scale factor is a divisor when the rect is sized, so the setter must keep it above zero.
constexpr float kSmallestScaleFactor = 0.0001f;

void HandleCanvasTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(uint32_t(data.GetInt()));
}

void HandleCanvasHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

// Null when the component has no game object or that object has no transform; callers have to
// check.
Transform* CanvasTransformOf(const Vorla::Component& component)
{
    Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

void BroadcastFrom(Transform* transform, const MessageIdentifier& message)
{
    if (transform != nullptr)
    {
        MessageData data;
        transform->BroadcastMessage(message, data);
    }
}

bool IsProperAncestor(const Transform& ancestor, const Transform& transform)
{
    // Starts at the parent, so a transform is not its own ancestor. A mask therefore does not
    // enclose another renderer on the same transform.
    for (const Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
    {
        if (t == &ancestor)
        {
            return true;
        }
    }
    return false;
}

// An exact comparison by component. A quaternion and its negation count as different here although
// they rotate alike, which costs one more write and notification but misses no change.
bool SameQuaternion(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

template <class TransferT>
bool CanvasReadWentWrong(TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        return transfer.IsCorrupt();
    }
    else
    {
        return transfer.GetCachedReader().IsOutOfBounds();
    }
}
} // namespace

// Record

template <class TransferT>
void Canvas::Fields::Transfer(TransferT& transfer)
{
    // The order of these calls is the order of the stored record, so moving one changes how
    // existing data is read.
    transfer.Transfer(renderMode, "m_RenderMode");
    transfer.Transfer(camera, "m_Camera", 0x800);
    transfer.Transfer(planeDistance, "m_PlaneDistance");
    transfer.Transfer(pixelPerfect, "m_PixelPerfect");
    transfer.Transfer(receivesEvents, "m_ReceivesEvents");
    transfer.Transfer(overrideSorting, "m_OverrideSorting");
    transfer.Transfer(overridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(sortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(sortingOrder, "m_SortingOrder", 1);
}

template <class TransferT>
void Canvas::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(2);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Read into copies: a record that runs past its data leaves the canvas as it was.
        Vorla::GameObject* const gameObject = GetGameObjectPtr();
        // The base class reads straight into its own members, unlike the fields below, so its game
        // object and enabled byte are saved to be put back on failure.
        const uint8_t enabled = EnabledByteForTransfer();
        // Starts from the current fields, so one that the transfer leaves untouched keeps its
        // value.
        Fields read = m_Fields;
        Behaviour::Transfer(transfer);
        read.Transfer(transfer);
        // Tested before the values are looked at, so a record cut short does not also raise the
        // render mode error.
        if (CanvasReadWentWrong(transfer))
        {
            SetGameObjectInternal(gameObject);
            EnabledByteForTransfer() = enabled;
            return;
        }
        if (read.renderMode < kRenderModeScreenSpaceOverlay || read.renderMode > kRenderModeWorldSpace)
        {
            char message[128];
            std::snprintf(message, sizeof(message), "Canvas: stored render mode %d is not known; world space is used",
                          int(read.renderMode));
            ErrorString(message);
            read.renderMode = kRenderModeWorldSpace;
        }
        // NaN would spread from the plane distance into the scale and position of a fitted canvas.
        if (std::isnan(read.planeDistance))
        {
            read.planeDistance = 100.0f;
        }
        m_Fields = read;
    }
    else
    {
        Behaviour::Transfer(transfer);
        m_Fields.Transfer(transfer);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Canvas)

template void Canvas::Transfer(BinaryWriteTransfer&);
template void Canvas::Transfer(BinaryReadTransfer&);
template void Canvas::Transfer(SwappedReadTransfer&);
template void Canvas::Transfer(SafeReadTransfer&);
template void Canvas::Transfer(TypeTreeTransfer&);
template void Canvas::Transfer(RemapTransfer&);

// Life

Canvas::Canvas(MemLabelIdentifier label)
    : Behaviour(label)
{
}

Canvas::~Canvas() = default;

void Canvas::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleCanvasTransformChanged, kMessageParamInt);
    RegisterMessageHandler(kClassID, kCanvasHierarchyChanged, &HandleCanvasHierarchyChanged);
    InitializeCanvasManager();
}

void Canvas::CleanupClass()
{
    CleanupCanvasManager();
}

void Canvas::Reset()
{
    Behaviour::Reset();
    m_Fields = Fields();
}

bool Canvas::IsEnabledAndActive() const
{
    // True once the canvas has been added, which is later than being enabled: during
    // AddToUpdateLists it can still be false.
    return IsAddedToManager();
}

void Canvas::CleanupBeforeDelete()
{
    // Normally the deactivation has left every list already; a canvas deleted without it must not
    // stay reachable from the manager or a parent.
    if (CanvasManager* manager = GetCanvasManager())
    {
        manager->RemoveRootCanvas(*this);
        manager->DropSyncSet(*this);
    }
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->RemoveChild(*this);
        m_ParentCanvas = nullptr;
    }
    // The children only lose their pointer here. Finding them a new place is the work of
    // RemoveFromUpdateLists, which normally has run before.
    for (Canvas* child : m_Children)
    {
        child->m_ParentCanvas = nullptr;
    }
    m_Children.clear();
    ReleaseBatchMeshes(m_BatchMeshes);
    m_DrawList.Destroy();
    Behaviour::CleanupBeforeDelete();
}

void Canvas::AddToUpdateLists()
{
    if (CanvasManager* manager = GetCanvasManager())
    {
        // Enters as a root first. With no parent set, LeaveCurrentPlace takes it out of this same
        // list as soon as UpdateParentCanvas finds a parent.
        manager->AddRootCanvas(*this);
    }
    BroadcastFrom(CanvasTransformOf(*this), kCanvasHierarchyChanged);
    // The broadcast reaches this canvas only once it counts as added; search here in any case.
    UpdateParentCanvasIfAdded();
    // Has to follow the parent search, because the matrix comes from the root canvas.
    RecomputeCanvasSpaceMatrix();
    m_DrawList.MarkChangedAndRegather();
    if (m_ParentCanvas != nullptr)
    {
        // The parent must gather again to give this canvas a placeholder among its elements.
        m_ParentCanvas->GetDrawList().MarkChangedAndRegather();
    }
}

void Canvas::RemoveFromUpdateLists()
{
    // While this is set, UpdateParentCanvas passes over this canvas, so the canvases below attach
    // to the next one up during the broadcast.
    m_Leaving = true;
    LeaveCurrentPlace();
    BroadcastFrom(CanvasTransformOf(*this), kCanvasHierarchyChanged);
    // Nested canvases the broadcast did not move (inactive ones keep no place) lose this parent.
    const std::vector<Canvas*> left = m_Children;
    // The loop walks a copy because the searches it starts may change child lists.
    m_Children.clear();
    for (Canvas* child : left)
    {
        child->m_ParentCanvas = nullptr;
        if (child->IsEnabledAndActive())
        {
            // A canvas without a parent belongs in the root list, and UpdateParentCanvas counts on
            // that. With canvases G, this one and C nested in that order, C becomes a root here
            // and the search then moves it into G's children.
            child->JoinPlace(nullptr);
            child->UpdateParentCanvas();
        }
    }
    // Cleared only after the broadcast. Were it null earlier while this canvas still counted as
    // added, its own search would see a new parent and join it again.
    m_ParentCanvas = nullptr;
    ReleaseBatchMeshes(m_BatchMeshes);
    m_DrawList.Destroy();
    m_Leaving = false;
}

void Canvas::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    m_DrawList.MarkChangedAndRegather();
    if (IsEnabledAndActive() && mode == 0)
    {
        // The rect is fitted before the message goes out, so receivers read the new size.
        UpdateCanvasRectTransform(true);
        SendDimensionsChange();
    }
    if ((mode & (0x1 | 0x4 | 0x8)) != 0)
    {
        // The layer position is derived from the layer ID and is not part of the stored record, so
        // it is worked out again.
        RefreshSortingLayerPosition();
    }
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas != nullptr && manager != nullptr)
    {
        auto& siblings = m_ParentCanvas->m_Children;
        const auto found = std::find(siblings.begin(), siblings.end(), this);
        // Reading a record can replace overrideSorting without moving the canvas. These two
        // branches bring the list it sits in back in line with the flag.
        if (found != siblings.end() && m_Fields.overrideSorting)
        {
            siblings.erase(found);
            manager->AddRootCanvas(*this);
        }
        else if (found == siblings.end() && !m_Fields.overrideSorting)
        {
            siblings.push_back(this);
            manager->RemoveRootCanvas(*this);
        }
    }
    if (manager != nullptr && GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
    {
        manager->SortRootCanvases();
    }
}

// Queries

Canvas& Canvas::GetRootCanvas()
{
    // Follows the parent pointers whatever overrideSorting says, so a canvas in the manager's root
    // list is not necessarily the root found here.
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
    {
        canvas = canvas->m_ParentCanvas;
    }
    return *canvas;
}

Camera* Canvas::GetCamera()
{
    // The ID is looked up on each call, so a camera that is no longer loaded gives null and not a
    // stale pointer.
    const InstanceID id = GetRootCanvas().m_Fields.camera.GetInstanceID();
    Object* object = id != 0 ? FindLoadedObject(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Camera::kClassID) ? static_cast<Camera*>(object) : nullptr;
}

int32_t Canvas::GetEffectiveRenderMode()
{
    const int32_t mode = GetRootCanvas().m_Fields.renderMode;
    // Camera mode without a camera behaves as overlay. Code that gets camera mode from here can
    // therefore count on GetCamera not being null.
    if (mode == kRenderModeScreenSpaceCamera && GetCamera() == nullptr)
    {
        return kRenderModeScreenSpaceOverlay;
    }
    return mode;
}

bool Canvas::GetEffectivePixelPerfect()
{
    Canvas* canvas = this;
    // Stops at the nearest canvas that overrides the setting, or at the root if none does.
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_Fields.overridePixelPerfect)
    {
        canvas = canvas->m_ParentCanvas;
    }
    return canvas->m_Fields.pixelPerfect;
}

Matrix4x4f Canvas::GetCanvasSpaceMatrix()
{
    Transform* transform = CanvasTransformOf(GetRootCanvas());
    return transform != nullptr ? transform->GetWorldToLocalMatrix() : MakeCanvasIdentityMatrix();
}

Matrix4x4f Canvas::GetRootLocalToWorld()
{
    Transform* transform = CanvasTransformOf(GetRootCanvas());
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : MakeCanvasIdentityMatrix();
}

float Canvas::GetCanvasAlpha()
{
    // The walk covers the groups from this canvas up to, but not including, the parent canvas,
    // whose own alpha is the factor. Each group is thus counted once: 0.5 here under a parent at
    // 0.8 gives 0.4.
    Transform* stop = m_ParentCanvas != nullptr ? CanvasTransformOf(*m_ParentCanvas) : nullptr;
    const float factor = m_ParentCanvas != nullptr ? m_ParentCanvas->GetCanvasAlpha() : 1.0f;
    return ComputeGroupAlpha(CanvasTransformOf(*this), stop, factor);
}

AABB Canvas::GetBounds()
{
    if (m_BoundsDirty)
    {
        MinMaxAABB box;
        for (auto& entry : m_BatchMeshes)
        {
            const AABB bounds = entry.second.GetBounds();
            box.Encapsulate(MinMaxAABB(bounds.GetMin(), bounds.GetMax()));
        }
        for (Canvas* child : m_Children)
        {
            const AABB bounds = child->GetBounds();
            box.Encapsulate(MinMaxAABB(bounds.GetMin(), bounds.GetMax()));
        }
        m_Bounds = box;
        m_BoundsDirty = false;
    }
    // A box that took nothing in has its minimum above its maximum. Writing the test as a negated
    // <= sends NaN down this path too.
    if (!(m_Bounds.m_Min.x <= m_Bounds.m_Max.x))
    {
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    return m_Bounds.ToAABB();
}

EngineString Canvas::GetSortingLayerName() const
{
    TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->SortingLayerNameOfID(uint32_t(m_Fields.sortingLayerID)) : EngineString();
}

size_t Canvas::GetBatchCount() const
{
    size_t count = 0;
    for (const auto& entry : m_BatchMeshes)
    {
        count += entry.second.GetBatchCount();
    }
    return count;
}

// Setters

void Canvas::SetRenderMode(int32_t mode)
{
    Canvas& root = GetRootCanvas();
    if (&root != this)
    {
        root.SetRenderMode(mode);
        return;
    }
    if (mode == m_Fields.renderMode || mode < kRenderModeScreenSpaceOverlay || mode > kRenderModeWorldSpace)
    {
        return;
    }
    m_Fields.renderMode = mode;
    // In world space the fit leaves the rect alone, so switching to that mode keeps the last
    // fitted size and scale.
    UpdateCanvasRectTransform(true);
}

void Canvas::SetCamera(InstanceID camera)
{
    Canvas& root = GetRootCanvas();
    if (&root != this)
    {
        root.SetCamera(camera);
        return;
    }
    if (camera != m_Fields.camera.GetInstanceID())
    {
        // Only the reference changes; the rect follows at the next fit.
        m_Fields.camera.SetInstanceID(camera);
    }
}

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    if (&root != this)
    {
        root.SetScaleFactor(value);
        return;
    }
    // NaN would pass through std::max, because its comparison with the floor is false, and would
    // then differ from any stored value.
    if (std::isnan(value))
    {
        return;
    }
    value = std::max(value, kSmallestScaleFactor);
    if (value == m_ScaleFactor)
    {
        return;
    }
    m_ScaleFactor = value;
    UpdateCanvasRectTransform(true);
    SendDimensionsChange();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (&root != this)
    {
        root.SetReferencePixelsPerUnit(value);
        return;
    }
    if (std::isnan(value))
    {
        return;
    }
    value = std::max(value, kSmallestScaleFactor);
    if (value == m_ReferencePixelsPerUnit)
    {
        return;
    }
    // The fit does not read this value, so telling the receivers is enough.
    m_ReferencePixelsPerUnit = value;
    SendDimensionsChange();
}

void Canvas::SetOverrideSorting(bool value)
{
    if (value == m_Fields.overrideSorting)
    {
        return;
    }
    // An inactive canvas holds no place in either list, so the flag alone is changed; JoinPlace
    // reads it later.
    if (!IsEnabledAndActive())
    {
        m_Fields.overrideSorting = value;
        return;
    }
    Canvas* parent = m_ParentCanvas;
    LeaveCurrentPlace();
    // Has to sit between the two calls: LeaveCurrentPlace reads the old flag to find the list the
    // canvas is in, JoinPlace the new one to choose the next.
    m_Fields.overrideSorting = value;
    JoinPlace(parent);
    m_DrawList.MarkChangedAndRegather();
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
    {
        return;
    }
    TagManager* tags = GetTagManager();
    // Unknown layers fall back to ID 0 instead of being refused.
    if (tags == nullptr || !tags->HasSortingLayerID(uint32_t(id)))
    {
        id = 0;
    }
    if (id != m_Fields.sortingLayerID)
    {
        m_Fields.sortingLayerID = id;
        RefreshSortingLayerPosition();
    }
}

void Canvas::SetSortingLayerName(std::string_view name)
{
    TagManager* tags = GetTagManager();
    SetSortingLayerID(tags != nullptr ? int32_t(tags->SortingLayerIDOfName(name)) : 0);
}

void Canvas::SetSortingOrder(int16_t order)
{
    if (order == m_Fields.sortingOrder)
    {
        return;
    }
    m_Fields.sortingOrder = order;
    CanvasManager* manager = GetCanvasManager();
    // A render order below the size of the list is taken to mean that the canvas is in it;
    // otherwise the list needs no sorting.
    if (manager != nullptr && manager->GetRenderOrder(*this) < manager->GetRootCanvases().size())
    {
        manager->SortRootCanvases();
    }
    if (m_ParentCanvas != nullptr)
    {
        // Children are sorted while the parent gathers, so a new order takes effect through
        // another gather.
        m_ParentCanvas->MarkRegather();
    }
}

void Canvas::RefreshSortingLayerPosition()
{
    TagManager* tags = GetTagManager();
    const int32_t position = tags != nullptr ? tags->SortingLayerOrderOfID(uint32_t(m_Fields.sortingLayerID)) : 0;
    // The position is kept in 16 bits. Clamping holds 40000 at 32767, where a plain cast would
    // wrap it to a negative number and reverse the order.
    m_SortingLayerPosition = int16_t(std::clamp(position, -32768, 32767));
}

void Canvas::SendDimensionsChange()
{
    BroadcastFrom(CanvasTransformOf(*this), kRectTransformDimensionsChange);
}

void Canvas::RecomputeCanvasSpaceMatrix()
{
    m_DrawList.canvasSpaceMatrix = GetCanvasSpaceMatrix();
}

// Batches

bool Canvas::PrepareBatches()
{
    const float alpha = GetCanvasAlpha();
    // The steps depend on one another: gathering settles which elements exist, the sync brings
    // changed renderers up to date, and the build then reads the elements.
    if (m_DrawList.regather)
    {
        GatherDrawElements();
    }
    if (CanvasManager* manager = GetCanvasManager())
    {
        manager->SyncDirtyRenderers(*this);
    }
    if (m_DrawList.elementsChanged)
    {
        const std::vector<CanvasBatchElement>& elements = m_DrawList.GetElements();
        // At zero alpha the build gets no elements, so the batches come out empty and the function
        // reports nothing to draw. Alpha reaches the batches only through this call, so a change
        // of alpha needs elementsChanged set.
        BuildCanvasBatches(elements.data(), alpha > 0.0f ? elements.size() : 0, m_BatchMeshes, alpha);
        m_DrawList.elementsChanged = false;
        MarkBoundsDirtyUpwards();
    }
    return GetBatchCount() != 0;
}

void Canvas::GatherDrawElements()
{
    // The mask handling below needs the renderers in hierarchy order, with a mask ahead of what
    // lies under it.
    ComponentList renderers(kMemTempAlloc);
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        CollectComponentsInChildren(*gameObject, true, CanvasRenderer::kClassID, renderers);
    }
    m_DrawList.Clear();
    for (Canvas* child : m_Children)
    {
        // -1 marks a child for which no renderer has been met in this gather.
        child->m_NestedOrder = -1.0f;
    }

    std::vector<CanvasRenderer*> masks;
    int32_t placeholders = 0;
    for (Vorla::Component* component : renderers)
    {
        auto* renderer = static_cast<CanvasRenderer*>(component);
        Transform* transform = CanvasTransformOf(*renderer);
        // Closes the masks that do not enclose this renderer, innermost first, by attaching each a
        // second time with 2. For a mask M with child A, followed by a sibling B, the calls are M
        // with 1, A with 0, M with 2, B with 0.
        while (!masks.empty())
        {
            Transform* maskTransform = CanvasTransformOf(*masks.back());
            if (transform != nullptr && maskTransform != nullptr && IsProperAncestor(*maskTransform, *transform))
            {
                break;
            }
            CanvasRenderer* closing = masks.back();
            masks.pop_back();
            closing->AttachToCanvas(*this, 2);
        }
        if (renderer->GetIsMask())
        {
            masks.push_back(renderer);
        }
        Canvas* canvas = renderer->AttachToCanvas(*this, renderer->GetIsMask() ? 1 : 0);
        if (canvas != nullptr && canvas != this)
        {
            Canvas* nested = canvas;
            // Climbs to the canvas directly below this one. If this canvas holds P and P holds Q,
            // a renderer in Q gives P its placeholder.
            while (nested->m_ParentCanvas != nullptr && nested->m_ParentCanvas != this)
            {
                nested = nested->m_ParentCanvas;
            }
            // Only the first renderer met in a nested canvas adds a placeholder and fixes its
            // order; later ones find the order set.
            if (nested->m_NestedOrder == -1.0f)
            {
                AddNestedPlaceholder(*nested);
                nested->m_NestedOrder = float(placeholders++);
            }
        }
    }
    // Masks with nothing after them in the hierarchy are still open here and need their closing
    // call as well.
    while (!masks.empty())
    {
        CanvasRenderer* closing = masks.back();
        masks.pop_back();
        closing->AttachToCanvas(*this, 2);
    }

    std::stable_sort(m_Children.begin(), m_Children.end(),
                     [this](const Canvas* a, const Canvas* b) { return CompareChildOrder(*a, *b); });
    // Has to follow the sort, since placeholders are matched with m_Children in list order.
    AssignAbsoluteDepths();
    m_DrawList.elementsChanged = true;
    m_DrawList.regather = false;
}

void Canvas::AddNestedPlaceholder(Canvas& nested)
{
    // The element takes up an index but has no slot. AssignDepthsFrom recognises the nested canvas
    // by that gap.
    CanvasBatchElement& element = m_DrawList.AddUnslottedElement();
    element.nestedCanvas = 1;
    Transform* transform = CanvasTransformOf(nested);
    const Matrix4x4f localToWorld =
        transform != nullptr ? transform->GetLocalToWorldMatrix() : MakeCanvasIdentityMatrix();
    MultiplyMatrices3x4(m_DrawList.canvasSpaceMatrix, localToWorld, element.matrix);
    Rectf rect(0, 0, 0, 0);
    if (transform != nullptr && transform->IsRectTransform())
    {
        rect = static_cast<RectTransform*>(transform)->GetRect();
    }
    // Width and height may be negative, so both corners are put in order: x = 10 with width -4
    // gives 6 to 10.
    element.localBounds =
        MinMaxAABB(Vector3f(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0.0f),
                   Vector3f(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0.0f));
    element.rect = ComputeElementRect(element.localBounds, element.matrix);
}

bool Canvas::CompareChildOrder(const Canvas& a, const Canvas& b)
{
    if (GetEffectiveRenderMode() != kRenderModeScreenSpaceOverlay &&
        a.m_SortingLayerPosition != b.m_SortingLayerPosition)
    {
        return a.m_SortingLayerPosition < b.m_SortingLayerPosition;
    }
    if (a.m_Fields.sortingOrder != b.m_Fields.sortingOrder)
    {
        return a.m_Fields.sortingOrder < b.m_Fields.sortingOrder;
    }
    // Children without a placeholder go last. Returning false when both have none keeps the
    // ordering strict, which the sort requires.
    if (a.m_NestedOrder == -1.0f)
    {
        return false;
    }
    return b.m_NestedOrder == -1.0f || a.m_NestedOrder < b.m_NestedOrder;
}

void Canvas::AssignAbsoluteDepths()
{
    Canvas* canvas = this;
    // Depths count from 0 within one sorting unit, which is headed by the root or by the nearest
    // canvas that overrides sorting. A nested canvas that gathers therefore renumbers its whole
    // unit.
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_Fields.overrideSorting)
    {
        canvas = canvas->m_ParentCanvas;
    }
    int32_t counter = 0;
    canvas->AssignDepthsFrom(counter);
}

void Canvas::AssignDepthsFrom(int32_t& counter)
{
    // Walks slots and element indices side by side and hands the counter to a child wherever an
    // index is skipped. With slots at elements 0, 1 and 3 and a child holding two slots, the first
    // two get depths 0 and 1, the child 2 and 3, and the last slot 4.
    const std::vector<DrawElementSlot*>& slots = m_DrawList.GetSlots();
    int32_t position = 0;
    size_t child = 0;
    size_t i = 0;
    while (i < slots.size())
    {
        DrawElementSlot* slot = slots[i];
        // An empty slot uses up a position but gets no depth.
        if (slot == nullptr)
        {
            ++position;
            ++i;
            continue;
        }
        if (slot->elementIndex > position && child < m_Children.size())
        {
            // The element at `position` was that child's placeholder.
            m_Children[child++]->AssignDepthsFrom(counter);
            ++position;
            continue;
        }
        // Written and counted only on a real change, so repeating the numbering with the same
        // result reports nothing.
        if (slot->absoluteDepth != counter)
        {
            slot->absoluteDepth = counter;
            CountDrawOrderChange();
        }
        ++counter;
        ++position;
        ++i;
    }
    // Children left over after the last slot continue the count.
    for (; child < m_Children.size(); ++child)
    {
        m_Children[child]->AssignDepthsFrom(counter);
    }
}

void Canvas::MarkBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
    {
        canvas->m_BoundsDirty = true;
    }
}

// Hierarchy

void Canvas::RemoveChild(Canvas& child)
{
    // Leaves the child's m_ParentCanvas as it is; resetting that is up to the caller. For a canvas
    // not in the list nothing happens, not even a new gather.
    const auto found = std::find(m_Children.begin(), m_Children.end(), &child);
    if (found != m_Children.end())
    {
        m_Children.erase(found);
        m_DrawList.regather = true;
    }
}

void Canvas::LeaveCurrentPlace()
{
    // Uses the same test as JoinPlace, so both calls agree on the list as long as the parent and
    // the flag have not changed in between.
    if (m_ParentCanvas == nullptr || m_Fields.overrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
        {
            manager->RemoveRootCanvas(*this);
        }
    }
    else
    {
        m_ParentCanvas->RemoveChild(*this);
    }
}

void Canvas::JoinPlace(Canvas* parent)
{
    // Does not set m_ParentCanvas. The search for an existing entry keeps a canvas from being
    // listed twice under one parent.
    if (parent == nullptr || m_Fields.overrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
        {
            manager->AddRootCanvas(*this);
        }
    }
    else if (std::find(parent->m_Children.begin(), parent->m_Children.end(), this) == parent->m_Children.end())
    {
        parent->m_Children.push_back(this);
        parent->m_DrawList.regather = true;
    }
}

void Canvas::UpdateParentCanvasIfAdded()
{
    if (IsEnabledAndActive())
    {
        UpdateParentCanvas();
    }
}

void Canvas::UpdateParentCanvas()
{
    Canvas* found = nullptr;
    Transform* own = CanvasTransformOf(*this);
    Transform* from = own != nullptr ? own->GetParent() : nullptr;
    while (from != nullptr)
    {
        Vorla::GameObject* gameObject = from->GetGameObjectPtr();
        auto* candidate = gameObject != nullptr
                              ? static_cast<Canvas*>(Vorla::FindComponentInParents(*gameObject, Canvas::kClassID))
                              : nullptr;
        if (candidate == nullptr)
        {
            break;
        }
        // A canvas that is inactive or just leaving cannot be a parent. The search goes on above
        // it, so its nested canvases attach to the next usable one.
        if (candidate != this && candidate->IsEnabledAndActive() && !candidate->m_Leaving)
        {
            found = candidate;
            break;
        }
        Transform* above = CanvasTransformOf(*candidate);
        from = above != nullptr ? above->GetParent() : nullptr;
    }
    // The usual result of a broadcast. Returning here avoids a needless regather and keeps a
    // leaving canvas from joining its parent again.
    if (found == m_ParentCanvas)
    {
        return;
    }
    // Both chains need new bounds, and the old one can be reached only while m_ParentCanvas is
    // unchanged.
    MarkBoundsDirtyUpwards();
    if (found != nullptr)
    {
        found->MarkBoundsDirtyUpwards();
    }
    // Must come before the pointer is assigned, because it reads the old parent to know which list
    // to leave.
    LeaveCurrentPlace();
    JoinPlace(found);
    m_ParentCanvas = found;
}

void Canvas::OnTransformChanged(uint32_t mask)
{
    if (!IsEnabledAndActive())
    {
        return;
    }
    // The parent is settled first, as the sibling order and the matrix below both depend on it.
    if ((mask & kParentChanged) != 0)
    {
        UpdateParentCanvas();
    }
    if ((mask & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->MarkRegather();
    }
    RecomputeCanvasSpaceMatrix();
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->MarkElementsChanged();
    }
}

void Canvas::OnCanvasHierarchyChanged()
{
    if (IsEnabledAndActive())
    {
        UpdateParentCanvas();
    }
}

// Fitting

void Canvas::UpdateCanvasRectTransform(bool alignWithCamera)
{
    Transform* transform = CanvasTransformOf(*this);
    // Only a root canvas outside world space is fitted, and only when it has a RectTransform;
    // nested canvases keep their own layout.
    if (m_Fields.renderMode != kRenderModeWorldSpace && m_ParentCanvas == nullptr && transform != nullptr &&
        transform->IsRectTransform())
    {
        auto* rect = static_cast<RectTransform*>(transform);
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));

        const int32_t mode = GetEffectiveRenderMode();
        const float k = m_ScaleFactor;
        float w = 0.0f;
        float h = 0.0f;
        float s = k;
        if (mode != kRenderModeScreenSpaceOverlay)
        {
            Camera* camera = GetCamera();
            const Rectf pixels = camera->GetPixelRect(true);
            w = pixels.width;
            h = pixels.height;
            // The height is a divisor just below. Without a usable one the scale stays at the
            // plain factor.
            if (h != 0.0f && !std::isnan(h))
            {
                // Height of the camera's view at the plane distance, in world units. A 60 degree
                // field of view at distance 100 gives 2 * 100 * tan(30 degrees), about 115.47;
                // over 1080 pixels and with factor 1 the scale is about 0.107.
                const float height = camera->GetOrthographic()
                                         ? 2.0f * camera->GetOrthographicSize()
                                         : 2.0f * m_Fields.planeDistance *
                                               std::tan(camera->GetFieldOfView() * 0.5f / 360.0f * 2.0f * 3.1415927f);
                s = height / h * k;
            }
        }
        else if (ScreenManager* screen = GetScreenManagerPtr())
        {
            w = float(screen->GetWidth());
            h = float(screen->GetHeight());
        }

        uint32_t bits = 0;
        // Dividing by the factor that also scales the canvas keeps the covered area the same: 1920
        // by 1080 pixels with factor 2 gives 960 by 540 units, each drawn twice as large.
        const Vector2f size(w / k, h / k);
        if (!(size == rect->GetSizeDelta()))
        {
            rect->SetSizeDelta(size);
        }
        const Vector3f& scale = rect->GetLocalScale();
        if (scale.x != s || scale.y != s || scale.z != s)
        {
            // The silent setters send no message. The changes are collected in bits and announced
            // together at the end.
            rect->SetLocalScaleSilently(Vector3f(s, s, s));
            rect->UpdateScaleKind();
            bits |= kScaleChanged;
        }
        if (mode == kRenderModeScreenSpaceOverlay)
        {
            // Anchors at the corner and a pivot in the middle put the canvas at half the screen
            // size, (960, 540) for 1920 by 1080.
            rect->SetAnchoredPosition(Vector2f(w * 0.5f, h * 0.5f));
            if (!SameQuaternion(rect->GetRotation(), Quaternionf()))
            {
                rect->SetRotationSilently(Quaternionf());
                bits |= kRotationChanged;
            }
        }
        else if (alignWithCamera)
        {
            bits |= AlignWithCamera();
        }
        // A fit that changed neither scale, rotation nor position sends nothing from here.
        if (bits != 0)
        {
            rect->NotifyTransformChanged(bits);
        }
    }
    for (Canvas* child : m_Children)
    {
        child->UpdateCanvasRectTransform(true);
    }
}

uint32_t Canvas::AlignWithCamera()
{
    if (m_ParentCanvas != nullptr || GetEffectiveRenderMode() != kRenderModeScreenSpaceCamera)
    {
        return 0;
    }
    Transform* canvasTransform = CanvasTransformOf(*this);
    Camera* camera = GetCamera();
    Transform* cameraTransform = camera != nullptr ? CanvasTransformOf(*camera) : nullptr;
    // If the camera is the canvas itself or lies below it, moving the canvas would move the camera
    // too, and the target would shift with each call.
    if (canvasTransform == nullptr || cameraTransform == nullptr ||
        IsChildOrSameTransform(*cameraTransform, *canvasTransform))
    {
        return 0;
    }
    uint32_t bits = 0;
    const Quaternionf rotation = cameraTransform->GetRotation();
    Matrix4x4f rotationMatrix;
    QuaternionToMatrix4x4(rotation, rotationMatrix);
    // Only the camera's rotation is applied, so its scale does not alter the distance. An
    // unrotated camera at (0, 1, -10) with distance 100 puts the canvas at (0, 1, 90).
    const Vector3f offset = rotationMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, m_Fields.planeDistance));
    const Vector3f origin = cameraTransform->GetPosition();
    const Vector3f target(origin.x + offset.x, origin.y + offset.y, origin.z + offset.z);
    const Vector3f current = canvasTransform->GetPosition();
    if (target.x != current.x || target.y != current.y || target.z != current.z)
    {
        canvasTransform->SetPositionSilently(target);
        bits |= kPositionChanged;
    }
    if (!SameQuaternion(canvasTransform->GetRotation(), rotation))
    {
        canvasTransform->SetRotationSilently(rotation);
        bits |= kRotationChanged;
    }
    // The caller has to send the notification for these bits, since both setters above are silent.
    return bits;
}

// Groups

float ComputeGroupAlpha(Transform* transform, Transform* stop, float factor)
{
    float product = 1.0f;
    // The stop transform itself is not included. A null stop walks to the top of the hierarchy.
    for (Transform* t = transform; t != nullptr && t != stop; t = t->GetParent())
    {
        Vorla::GameObject* gameObject = t->GetGameObjectPtr();
        auto* group = gameObject != nullptr
                          ? static_cast<CanvasGroup*>(gameObject->FindComponentOfExactClass(CanvasGroup::kClassID))
                          : nullptr;
        // A disabled group neither dims nor ends the walk.
        if (group != nullptr && group->GetEnabled())
        {
            product *= group->GetAlpha();
            if (group->GetIgnoreParentGroups())
            {
                // Leaves out the factor as well, since that stands for what lies above. With
                // alphas 0.5 and 0.8 and factor 0.5 the result is 0.2, but if the 0.5 group
                // ignores its parents it is 0.5.
                return product;
            }
        }
    }
    return product * factor;
}
} // namespace UI
