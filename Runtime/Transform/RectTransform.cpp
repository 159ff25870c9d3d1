/*
 * Turns anchors, anchored position, size delta and pivot into a local position and a cached
 * rectangle. The five layout setters share one helper that checks, stores and recomputes; a
 * changed rectangle then spreads down through child rect transforms, with a dimensions message to
 * each affected game object. The path also runs backwards: when other code moves the transform,
 * the change handler converts the new position into an anchored position. Moves made by the layout
 * itself carry an engine-made bit, which keeps the two directions from feeding each other.
 */
#include "Runtime/Transform/RectTransform.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/RenamedFieldTable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace UI
{
namespace
{
constexpr int32_t kSpriteRendererClassID = 212;
constexpr uint32_t kPositionUpdated = 1;
constexpr uint32_t kRectUpdated = 2;

RectTransformHooks g_DefaultHooks;
std::atomic<RectTransformHooks*> g_Hooks{nullptr};

// The script side's tolerance: relative 1e-6 of the larger magnitude, but never below 8e-5.
bool DiffersBeyondTolerance(float stored, float value)
{
    // The relative part takes over above a magnitude of 80: near 1000 a change must reach 0.001 to
    // count, near 10 the floor of 0.00008 applies.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(stored), std::fabs(value)), 8e-5f);
    return std::fabs(stored - value) >= tolerance;
}

void SendPlainMessage(Vorla::GameObject* gameObject, const MessageIdentifier& message)
{
    if (gameObject != nullptr)
    {
        MessageData data;
        gameObject->SendMessageToComponents(message, data);
    }
}

void OnTransformChangedHandler(Object* receiver, int32_t, MessageData& data)
{
    // The cast holds because this handler is registered for RectTransform's own class ID.
    static_cast<RectTransform*>(receiver)->HandleTransformChanged(uint32_t(data.GetInt()));
}
} // namespace

bool RectTransformHooks::GetRendererSprite(Vorla::Component&, SpriteGeometry&)
{
    return false;
}

void RectTransformHooks::SendReapplyDrivenProperties(RectTransform&) {}

void SetRectTransformHooks(RectTransformHooks* hooks)
{
    g_Hooks.store(hooks, std::memory_order_release);
}

RectTransformHooks& GetRectTransformHooks()
{
    RectTransformHooks* hooks = g_Hooks.load(std::memory_order_acquire);
    return hooks != nullptr ? *hooks : g_DefaultHooks;
}

RectTransform::RectTransform(MemLabelIdentifier label)
    : Transform(label)
{
    // The class follows direct moves through its own change messages; with sending off,
    // HandleTransformChanged would not run and the anchored position would go stale.
    SetSendsChanges(true);
}

Object* RectTransform::Produce(MemLabelIdentifier label, int32_t mode)
{
    return ProduceObject<RectTransform>(label, mode);
}

void RectTransform::InitializeClass()
{
    RegisterRenamedField("RectTransform", "m_Position", "m_AnchoredPosition");
    RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedHandler, kMessageParamInt);
}

void RectTransform::SetChangeInterestMask(uint32_t)
{
    SetSendsChanges(true);
}

void RectTransform::Reset()
{
    // The base reset notifies, and the handler may answer by rewriting the anchored position.
    // Storing the defaults afterwards lets them stand.
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::AfterLoad(int32_t mode)
{
    Transform::AfterLoad(mode);
    // The cached rect is not part of the loaded data, so it is rebuilt here from the loaded layout
    // fields, in any load mode.
    UpdateRectAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::HandleDeactivation(int32_t operation)
{
    // The removal broadcast reaches this object's components and those of its descendants while
    // the hierarchy is still linked. Other operations go straight to the reapply call.
    if (operation == Vorla::kComponentAboutToBeDestroyed)
    {
        MessageData none;
        BroadcastMessage(kRectTransformRemoved, none);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::ResetWithContext()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Vorla::Component* renderer =
        gameObject != nullptr ? gameObject->FindComponentDerivedFrom(kSpriteRendererClassID) : nullptr;
    if (renderer == nullptr)
    {
        return;
    }
    SpriteGeometry sprite;
    if (!GetRectTransformHooks().GetRendererSprite(*renderer, sprite))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // Sprites come from files: a size from a zero or broken pixels-per-unit value would poison the layout.
    const Vector2f size(sprite.rectWidth / sprite.pixelsPerUnit, sprite.rectHeight / sprite.pixelsPerUnit);
    // Written as a negated comparison so that NaN is refused as well. A negative pixels-per-unit
    // gives a finite size, so the finite tests alone would let it through.
    if (!(sprite.pixelsPerUnit > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y))
    {
        ErrorStringObject("RectTransform: the sprite's size or pixels per unit is not usable; the size is left as it "
                          "is.",
                          GetInstanceID());
        return;
    }
    // A sprite of 200 by 100 pixels at 100 pixels per unit gives a size of (2, 1).
    SetSizeDelta(size);
    // The pivot is the fraction of the size lying below the sprite's origin: a bounds minimum of
    // (-0.5, -0.25) with size (2, 1) gives (0.25, 0.25). A zero size would divide by zero, so the
    // pivot is then kept.
    if (size.x != 0.0f && size.y != 0.0f)
    {
        const Vector3f minimum = sprite.bounds.GetMin();
        SetPivot(Vector2f(-minimum.x / size.x, -minimum.y / size.y));
    }
}

// `property` must be one of this object's layout fields, since the update that follows reads them.
// Returns true when the value was stored.
bool RectTransform::SetProperty(Vector2f& property, const Vector2f& value, const char* what)
{
    // This has to come before the tolerance test: NaN would compare as no difference and vanish
    // without a report, and infinity would be stored.
    if (!std::isfinite(value.x) || !std::isfinite(value.y))
    {
        char text[256];
        std::snprintf(text, sizeof(text), "RectTransform: ignoring a %s with a NaN or infinite component.", what);
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    // One component past the tolerance is enough to store both.
    if (!DiffersBeyondTolerance(property.x, value.x) && !DiffersBeyondTolerance(property.y, value.y))
    {
        return false;
    }
    property = value;
    UpdateRectAndNotify();
    return true;
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetProperty(m_AnchorMin, value, "anchor minimum");
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetProperty(m_AnchorMax, value, "anchor maximum");
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetProperty(m_AnchoredPosition, value, "anchored position");
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetProperty(m_SizeDelta, value, "size delta");
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetProperty(m_Pivot, value, "pivot");
}

Rectf RectTransform::CalculateRectInParentSpace() const
{
    Rectf parentRect;
    Transform* parent = GetParent();
    if (parent != nullptr && parent->IsRectTransform())
    {
        // GetRect may compute the parent's rect first, which can climb further up the chain of
        // rect parents.
        parentRect = static_cast<RectTransform*>(parent)->GetRect();
    }
    // Example: parent rect (-50, -50, 100, 100), anchors (0, 0) and (1, 1), size delta (-20, -20),
    // centred pivot and no offset. The anchors span -50 to 50, so the result is (-40, -40, 80,
    // 80).
    const float minX = parentRect.x + parentRect.width * m_AnchorMin.x;
    const float minY = parentRect.y + parentRect.height * m_AnchorMin.y;
    const float maxX = parentRect.x + parentRect.width * m_AnchorMax.x;
    const float maxY = parentRect.y + parentRect.height * m_AnchorMax.y;
    return Rectf(minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, maxX - minX + m_SizeDelta.x,
                 maxY - minY + m_SizeDelta.y);
}

Vector3f RectTransform::CalculateLocalPositionFromRect(const Rectf& rect) const
{
    // The local position is the rect's pivot point: x -40, width 80 and pivot 0.5 give 0. The z
    // value is not part of the layout and is carried over.
    return Vector3f(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y, GetLocalPosition().z);
}

uint32_t RectTransform::UpdateRect()
{
    uint32_t result = 0;
    const Rectf inParent = CalculateRectInParentSpace();
    const Vector3f position = CalculateLocalPositionFromRect(inParent);
    if (!(position == GetLocalPosition()))
    {
        StoreLocalPosition(position);
        AddPendingChanges(kPositionChanged);
        // The engine-made bit makes HandleTransformChanged ignore this message; otherwise it would
        // take the layout's own move for an outside one.
        NotifyTransformChanged(kPositionChanged | kEngineMadeChange);
        result |= kPositionUpdated;
    }
    // The cached rect is relative to the pivot, so moving an element without resizing it leaves
    // the rect equal and its children need no new layout.
    const Rectf local(inParent.x - position.x, inParent.y - position.y, inParent.width, inParent.height);
    if (!(local == m_Rect))
    {
        m_Rect = local;
        // A size change can leave the position alone, and then no notification above has raised
        // the counter.
        CountChange();
        result |= kRectUpdated;
    }
    return result;
}

void RectTransform::UpdateRectAndNotify()
{
    if ((UpdateRect() & kRectUpdated) != 0)
    {
        UpdateChildRects(*this, *this);
        SendPlainMessage(GetGameObjectPtr(), kRectTransformDimensionsChange);
    }
}

void RectTransform::UpdateChildRects(RectTransform& root, Transform& transform)
{
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        // A plain transform ends the walk on its branch. Rect transforms below it have no rect
        // parent, so this change does not affect them.
        if (!child->IsRectTransform())
        {
            continue;
        }
        RectTransform& rectChild = *static_cast<RectTransform*>(child);
        if ((rectChild.UpdateRect() & kRectUpdated) != 0)
        {
            UpdateChildRects(root, rectChild);
            SendPlainMessage(rectChild.GetGameObjectPtr(), kRectTransformDimensionsChange);
        }
    }
}

const Rectf& RectTransform::GetRect()
{
    // All zeros double as the mark for not yet computed, so a rect that really is all zero is
    // recomputed on each call.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
    {
        UpdateRect();
    }
    return m_Rect;
}

void RectTransform::HandleTransformChanged(uint32_t mask)
{
    // A new parent means a new reference rect: the layout fields are kept and the position follows
    // from them.
    if ((mask & kParentChanged) != 0)
    {
        UpdateRectAndNotify();
        return;
    }
    // Changes the engine made itself, and sibling-order changes, leave the layout alone.
    if ((mask & kPositionChanged) == 0 || (mask & (kEngineMadeChange | kSiblingOrderChanged)) != 0)
    {
        return;
    }
    // Someone moved the transform directly: the anchored position follows.
    const Rectf rect = CalculateRectInParentSpace();
    const Vector3f& position = GetLocalPosition();
    // The layout's own position is subtracted from the actual one and the difference is added:
    // layout 10, moved to 15, anchored 3 gives 8.
    SetAnchoredPosition(Vector2f(position.x + m_AnchoredPosition.x - (rect.x + rect.width * m_Pivot.x),
                                 position.y + m_AnchoredPosition.y - (rect.y + rect.height * m_Pivot.y)));
}

void RectTransform::SaveRectForReparent(Rectf& rect, Vector3f& worldPosition)
{
    // Must run before the transform is relinked, because both values depend on the current parent.
    rect = GetRect();
    worldPosition = GetPosition();
}

void RectTransform::RestoreRectAfterReparent(const Rectf& rect, const Vector3f& worldPosition)
{
    UpdateRect();
    // Width is the anchor span plus the size delta, so one correction is enough. Saved width 80,
    // now 130 under a wider parent: a delta of -20 becomes -70, and the width is 80 again.
    m_SizeDelta = m_SizeDelta + Vector2f(rect.width - m_Rect.width, rect.height - m_Rect.height);
    // The new size delta can shift the pivot point, so the position is refreshed before the
    // remaining world offset is measured.
    UpdateRect();
    const Vector3f offset = worldPosition - GetPosition();
    const Matrix4x4f worldToLocal =
        GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    const Vector3f local = worldToLocal.MultiplyVector3(offset);
    m_AnchoredPosition = m_AnchoredPosition + Vector2f(local.x, local.y);
    UpdateRectAndNotify();
}

void RectTransform::SendReapplyDrivenProperties()
{
    GetRectTransformHooks().SendReapplyDrivenProperties(*this);
}
} // namespace UI
