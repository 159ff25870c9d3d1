/*
 * Keeps the transform hierarchy: local position, rotation and scale, parent and child links,
 * change notification and look-ups by path. An ordinary setter stores its value and notifies at
 * once; that drops the cached matrix, raises a global change counter, messages the game object's
 * components and then descends to the children. Silent setters just record pending bits, which a
 * later notify pass must deliver or clear. Reparenting reads the world placement, relinks,
 * restores the placement and only then notifies. The consistency check repairs parent and child
 * links that disagree.
 */
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Transform/RectTransform.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Nesting depth of path look-ups, shared by all of them; deeper look-ups give none.
int g_FindRecursionDepth = 0;
constexpr int kMaxFindRecursionDepth = 2000;

// Compared with squared distances, so it stands for a distance of 0.00001.
constexpr float kSilentChangeThresholdSqr = 1e-10f;

// Atomic because clearing unheard changes may run on a job thread.
std::atomic<uint64_t> g_ChangeCount{0};

// clang-format off
constexpr char kDuplicateChildMessage[] = "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";

// clang-format on

// An infinity or NaN has every exponent bit set.
float ZeroIfNotFinite(float value)
{
    return (std::bit_cast<uint32_t>(value) & 0x7F800000u) == 0x7F800000u ? 0.0f : value;
}

void SendPlainMessage(Vorla::GameObject* gameObject, const MessageIdentifier& message)
{
    if (gameObject != nullptr)
    {
        MessageData data;
        gameObject->SendMessageToComponents(message, data);
    }
}

// Counts one nesting level for as long as it lives, so each return path of a look-up gives its
// level back. The counter is a plain int, so look-ups must not run on several threads at once.
struct FindDepthGuard
{
    FindDepthGuard() { ++g_FindRecursionDepth; }

    ~FindDepthGuard() { --g_FindRecursionDepth; }
};
} // namespace

Transform::Transform(MemLabelIdentifier label)
    : Vorla::Component(label)
    , m_Children(label)
{
    m_CachedLocalToWorld.SetIdentity();
}

Object* Transform::Produce(MemLabelIdentifier label, int32_t mode)
{
    return ProduceObject<Transform>(label, mode);
}

bool Transform::IsRectTransform() const
{
    // RectTransform is final, so comparing the exact ID is enough, and a true answer permits the
    // static_cast to it.
    return ClassIDOfInstance() == UI::RectTransform::kClassID;
}

// Reads `count` floats in a row from `values`; callers pass the address of x, so the components
// must lie next to each other in memory. Returns true when the value must be dropped, after one
// error for the first bad component.
bool Transform::RefuseNonFinite(const char* what, const float* values, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(values[i]))
        {
            char text[256];
            std::snprintf(text, sizeof(text), "Transform of '%.64s': ignoring a %s with a NaN or infinite component.",
                          GetName(), what);
            ErrorStringObject(text, GetInstanceID());
            return true;
        }
    }
    return false;
}

uint64_t Transform::GetChangeCount()
{
    // Relaxed order is enough for the number itself, but it says nothing about other data written
    // by the thread that raised it.
    return g_ChangeCount.load(std::memory_order_relaxed);
}

// The main thread's changes store the next value without a locked add, which the walks over every
// transform of a subtree would feel; the one change a job makes adds atomically. Either way every
// value after a change is greater than any the main thread read before it.
void Transform::CountChange()
{
    CountChanges(1);
}

void Transform::CountChanges(uint64_t count)
{
    g_ChangeCount.store(g_ChangeCount.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
}

// Life cycle

void Transform::Reset()
{
    Vorla::Component::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    // The scale kind goes with the stored scale, so it has to be refreshed after each write to
    // m_LocalScale.
    UpdateScaleKind();
    m_CacheValid = 0;
    CountChange();
    if (GetGameObjectPtr() != nullptr)
    {
        NotifyTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
    }
}

void Transform::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    if (mode != kAfterLoadPlain)
    {
        return;
    }
    // Matrices cached further down were built on values from before the load, so the whole subtree
    // drops them.
    InvalidateMatrixCache();
    UpdateScaleKind();
    // The engine-made bit keeps rect transforms from reading the loaded position as an outside
    // move and rewriting their anchored position.
    NotifyTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kEngineMadeChange);
}

uint32_t Transform::GetChangeInterestMask() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // 8 is bit 3, the same bit SetChangeInterestMask reads.
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? 8u : 0u;
}

void Transform::SetChangeInterestMask(uint32_t mask)
{
    m_SendChanged = (mask >> 3) & 1u;
}

// Copies values without notifying or dropping the cached matrix; that is left to the caller.
void Transform::CopyLocalTRS(const Transform& source)
{
    m_LocalRotation = source.m_LocalRotation;
    m_LocalPosition = source.m_LocalPosition;
    m_LocalScale = source.m_LocalScale;
    m_ScaleKind = source.m_ScaleKind;
    CountChange();
}

void Transform::SetLoadedStateInternal(const Quaternionf& rotation, const Vector3f& position, const Vector3f& scale,
                                       Transform* father)
{
    m_LocalRotation = rotation;
    m_LocalPosition = position;
    m_LocalScale = scale;
    // This sets the upward link alone. The parent's child list is not touched here;
    // CheckConsistency adds the entry if it is absent.
    m_Father = father;
    CountChange();
}

void Transform::RepairParentCycle()
{
    // Floyd's walk: terminates on any parent chain, looped or not.
    const Transform* slow = m_Father;
    const Transform* fast = m_Father;
    bool looped = false;
    while (fast != nullptr && fast->m_Father != nullptr)
    {
        // One step against two: inside a loop the faster walker must land on the slower one, while
        // an open chain ends at null.
        slow = slow->m_Father;
        fast = fast->m_Father->m_Father;
        if (slow == fast)
        {
            looped = true;
            break;
        }
    }
    if (!looped)
    {
        return;
    }
    // A loop that does not pass through this transform is broken by one of its own members.
    const Transform* member = slow;
    // The meeting point lies on the loop, so one round from it visits each member. With A under B,
    // and B and C under each other, A's check changes nothing, and the check of B or C cuts the
    // link.
    do
    {
        if (member == this)
        {
            ErrorStringObject("CheckConsistency: Transform parent chain loops back to itself; detached from its parent",
                              GetInstanceID());
            // The parent's list has to be cleaned while m_Father still points to it.
            m_Father->RemoveChild(this);
            m_Father = nullptr;
            CountChange();
            return;
        }
        member = member->m_Father;
    } while (member != slow);
}

void Transform::CheckConsistency()
{
    Vorla::Component::CheckConsistency();

    for (int i = 0; i < 3; ++i)
    {
        m_LocalPosition[i] = ZeroIfNotFinite(m_LocalPosition[i]);
        m_LocalScale[i] = ZeroIfNotFinite(m_LocalScale[i]);
    }
    m_LocalRotation.x = ZeroIfNotFinite(m_LocalRotation.x);
    m_LocalRotation.y = ZeroIfNotFinite(m_LocalRotation.y);
    m_LocalRotation.z = ZeroIfNotFinite(m_LocalRotation.z);
    m_LocalRotation.w = ZeroIfNotFinite(m_LocalRotation.w);
    // Normalizing comes after the zeroing, since a single NaN component would spread to all four.
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    CountChange();

    // Damaged files can link a transform into its own parent chain; every walk up would loop.
    RepairParentCycle();

    // Where the two sides disagree, the child's parent pointer decides: here the parent's list
    // gains the entry, and the loop below drops entries that name another parent.
    if (m_Father != nullptr && m_Father->FindChild(this) == m_Father->m_Children.end())
    {
        m_Father->m_Children.push_back(this);
    }

    // The index advances past kept entries alone, because erasing moves the next entry into the
    // same slot.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        bool removed = false;
        // The first link stays and later ones go: A, B, A becomes A, B.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
            {
                ++j;
            }
        }
        if (removed)
        {
            ErrorStringObject(kDuplicateChildMessage, child->GetInstanceID());
        }
        ++i;
    }
}

// Local setters

Vector3f Transform::GetLocalEulerAngles() const
{
    Vector3f radians = QuaternionToEuler(m_LocalRotation);
    return radians * (180.0f / 3.14159265358979f);
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    // Unlike the silent setters, this compares exactly, so even a tiny difference is stored and
    // notified.
    if (RefuseNonFinite("local position", &position.x, 3) || position == m_LocalPosition)
    {
        return;
    }
    m_LocalPosition = position;
    NotifyTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (RefuseNonFinite("local rotation", &rotation.x, 4))
    {
        return;
    }
    // Normalizing first means the equality test sees the value as it would be stored, so a scaled
    // copy of the current rotation need not count as a change.
    SetLocalRotationUnnormalized(NormalizeSafe(rotation));
}

void Transform::SetLocalRotationUnnormalized(const Quaternionf& rotation)
{
    if (RefuseNonFinite("local rotation", &rotation.x, 4) || rotation == m_LocalRotation)
    {
        return;
    }
    m_LocalRotation = rotation;
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    // One unit in the last place above the float nearest to pi/180.
    const float degreesToRadians = std::bit_cast<float>(0x3C8EFA36u);
    SetLocalRotation(EulerToQuaternion(degrees * degreesToRadians));
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (RefuseNonFinite("local scale", &scale.x, 3) || scale == m_LocalScale)
    {
        return;
    }
    m_LocalScale = scale;
    UpdateScaleKind();
    // A scale change also carries the position and rotation bits, so listeners that test just
    // those react to it.
    NotifyTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // All three values are tested before the first store, so a bad scale cannot leave a new
    // position behind.
    if (RefuseNonFinite("local position", &position.x, 3) || RefuseNonFinite("local rotation", &rotation.x, 4) ||
        RefuseNonFinite("local scale", &scale.x, 3))
    {
        return;
    }
    Quaternionf normalized = NormalizeSafe(rotation);
    bool scaleChanged = !(scale == m_LocalScale);
    if (normalized == m_LocalRotation && position == m_LocalPosition && !scaleChanged)
    {
        return;
    }
    m_LocalRotation = normalized;
    m_LocalPosition = position;
    if (scaleChanged)
    {
        m_LocalScale = scale;
    }
    UpdateScaleKind();
    // Position and rotation are reported together even if one of them is unchanged; the scale bit
    // is added for a real scale change.
    NotifyTransformChanged(scaleChanged ? (kPositionChanged | kRotationChanged | kScaleChanged)
                                        : (kPositionChanged | kRotationChanged));
}

void Transform::SetLocalPositionSilently(const Vector3f& position)
{
    if (RefuseNonFinite("local position", &position.x, 3))
    {
        return;
    }
    // A move of 0.000005 has a squared length of 2.5e-11 and is dropped. A larger one is stored
    // with its pending bit, but the cached matrix stays marked as it was until a notify or clear
    // pass runs.
    if (SqrMagnitude(m_LocalPosition - position) > kSilentChangeThresholdSqr)
    {
        m_LocalPosition = position;
        m_PendingChangeMask |= kPositionChanged;
        CountChange();
    }
}

void Transform::SetLocalRotationSilently(const Quaternionf& rotation)
{
    if (RefuseNonFinite("local rotation", &rotation.x, 4))
    {
        return;
    }
    // A quaternion and its negation are the same rotation.
    Quaternionf difference = m_LocalRotation - rotation;
    Quaternionf sum = m_LocalRotation + rotation;
    // Stored (0, 0, 0, 1) against new (0, 0, 0, -1): the squared difference is 4 but the squared
    // sum is 0, so nothing changes. Both must exceed the threshold.
    if (Dot(difference, difference) > kSilentChangeThresholdSqr && Dot(sum, sum) > kSilentChangeThresholdSqr)
    {
        m_LocalRotation = rotation;
        m_PendingChangeMask |= kRotationChanged;
        CountChange();
    }
}

void Transform::SetLocalScaleSilently(const Vector3f& scale)
{
    if (RefuseNonFinite("local scale", &scale.x, 3))
    {
        return;
    }
    if (SqrMagnitude(m_LocalScale - scale) > kSilentChangeThresholdSqr)
    {
        m_LocalScale = scale;
        m_PendingChangeMask |= kScaleChanged;
        CountChange();
        UpdateScaleKind();
    }
}

void Transform::SetLocalPositionIfChanged(const Vector3f& position)
{
    // The comparison works as in the silent setter, but the write itself goes through
    // StoreAnimatedPosition.
    if (SqrMagnitude(m_LocalPosition - position) > kSilentChangeThresholdSqr)
    {
        StoreAnimatedPosition(position);
    }
}

void Transform::SetLocalRotationIfChanged(const Quaternionf& rotation)
{
    Quaternionf difference = m_LocalRotation - rotation;
    Quaternionf sum = m_LocalRotation + rotation;
    if (Dot(difference, difference) > kSilentChangeThresholdSqr && Dot(sum, sum) > kSilentChangeThresholdSqr)
    {
        StoreAnimatedRotation(rotation);
    }
}

void Transform::SetLocalScaleIfChanged(const Vector3f& scale)
{
    if (SqrMagnitude(m_LocalScale - scale) > kSilentChangeThresholdSqr)
    {
        StoreAnimatedScale(scale);
    }
}

void Transform::NotifyPendingChanges()
{
    // Stops at the topmost pending transform on each branch. The notification descends from there
    // and picks up the pending bits of each descendant, so these need no second pass.
    if (m_PendingChangeMask != 0)
    {
        NotifyTransformChanged(m_PendingChangeMask);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        m_Children[i]->NotifyPendingChanges();
    }
}

// Jobs on many threads clear their hierarchies at once: one count for the whole walk keeps them
// from taking the shared counter's cache line from each other at every transform.
bool Transform::NotifyUnheardPendingChanges()
{
    bool cleared = false;
    const bool all = ClearUnheardPendingSubtrees(cleared);
    if (cleared)
    {
        g_ChangeCount.fetch_add(1, std::memory_order_relaxed);
    }
    // False means at least one pending subtree has listeners and keeps its bits;
    // NotifyPendingChanges can still deliver them.
    return all;
}

bool Transform::ClearUnheardPendingSubtrees(bool& cleared)
{
    if (m_PendingChangeMask != 0)
    {
        // The whole subtree is asked, because a change here would also be announced to each
        // descendant.
        if (IsSubtreeHeard())
        {
            return false;
        }
        ClearUnheardChanges();
        cleared = true;
        return true;
    }
    bool all = true;
    for (Transform* child : m_Children)
    {
        // The call stands left of && on purpose: the other way round, the first false would keep
        // the remaining siblings from being cleared.
        all = child->ClearUnheardPendingSubtrees(cleared) && all;
    }
    return all;
}

// A parent or sibling change reaches the game object even without listeners.
bool Transform::IsSubtreeHeard() const
{
    if (m_SendChanged != 0 || (m_PendingChangeMask & (kParentChanged | kSiblingOrderChanged)) != 0)
    {
        return true;
    }
    for (const Transform* child : m_Children)
    {
        if (child->IsSubtreeHeard())
        {
            return true;
        }
    }
    return false;
}

// What NotifyTransformChanged does where nobody listens.
void Transform::ClearUnheardChanges()
{
    m_PendingChangeMask = 0;
    m_CacheValid = 0;
    for (Transform* child : m_Children)
    {
        child->ClearUnheardChanges();
    }
}

// Change notification

void Transform::NotifyTransformChanged(uint32_t mask)
{
    NotifyTransformChanged(mask, nullptr);
}

// `unnotified` and `componentsHear` limit the message on this transform alone; children are
// notified through the plain overload. They do not hold back the parent-change handling below.
void Transform::NotifyTransformChanged(uint32_t mask, const Vorla::Component* unnotified, bool componentsHear)
{
    // The pending bits are taken and the cache is dropped before any message goes out. A handler
    // then reads fresh world values, and a change it makes starts from an empty mask.
    uint32_t combined = mask | m_PendingChangeMask;
    m_PendingChangeMask = 0;
    m_CacheValid = 0;
    CountChange();

    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (m_SendChanged != 0 && gameObject != nullptr && componentsHear)
    {
        MessageData data;
        data.SetInt(int32_t(combined), kMessageParamInt);
        if (!gameObject->SendMessageToComponentsExcept(kTransformChanged, data, unnotified))
        {
            return; // a handler destroyed the game object, this transform with it
        }
    }
    // A parent change gets here even with sending off, while a sibling-order change needs
    // m_SendChanged.
    if ((combined & kParentChanged) != 0 || ((combined & kSiblingOrderChanged) != 0 && m_SendChanged != 0))
    {
        if (gameObject != nullptr)
        {
            // Whether an object is active depends on its parents, so this is settled before its
            // components hear about the new parent.
            gameObject->ReevaluateActivation();
            SendPlainMessage(gameObject, kTransformParentChanged);
        }
    }
    // The count is read again each time: a handler may change the hierarchy.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        // Any change to a parent can move its children in the world, so they get the position bit
        // as well. Rotating a parent reports rotation to itself and rotation plus position to its
        // children.
        m_Children[i]->NotifyTransformChanged(combined | kPositionChanged);
    }
}

// Marks the matrices of the whole subtree as stale without sending any message.
void Transform::InvalidateMatrixCache()
{
    m_CacheValid = 0;
    CountChange();
    for (Transform* child : m_Children)
    {
        child->InvalidateMatrixCache();
    }
}

// Hierarchy

Transform** Transform::FindChild(const Transform* child)
{
    for (Transform*& entry : m_Children)
    {
        if (entry == child)
        {
            return &entry;
        }
    }
    // The end pointer stands for not found, and callers must compare with it before erasing. A
    // found pointer lasts only until the list is next changed.
    return m_Children.end();
}

// Touches the parent's list alone; the child's own m_Father is for the caller to change.
void Transform::RemoveChild(const Transform* child)
{
    Transform** entry = FindChild(child);
    if (entry != m_Children.end())
    {
        m_Children.erase(entry);
    }
}

// Changes both sides of the link together and appends as the last sibling. It sends nothing and
// does not look for cycles, so callers must have ruled them out.
void Transform::LinkToParent(Transform* newParent)
{
    if (newParent == m_Father)
    {
        return;
    }
    if (m_Father != nullptr)
    {
        m_Father->RemoveChild(this);
    }
    if (newParent != nullptr)
    {
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;
    CountChange();
}

bool Transform::SetParent(Transform* newParent, bool keepWorldPosition)
{
    if (newParent == m_Father)
    {
        return true;
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Vorla::GameObject* newParentObject = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    Vorla::GameObject* oldParentObject = m_Father != nullptr ? m_Father->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsBeingDestroyed()) ||
        (newParentObject != nullptr && newParentObject->IsBeingDestroyed()))
    {
        return false;
    }
    // Activation walks the parent's hierarchy, so relinking is refused until it has finished.
    if ((oldParentObject != nullptr && oldParentObject->IsActivating()) ||
        (newParentObject != nullptr && newParentObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                          GetInstanceID());
        return false;
    }
    // A new parent inside this transform's own subtree, or the transform itself, would close a
    // loop that each upward walk would follow for ever.
    if (newParent != nullptr && IsChildOrSameTransform(*newParent, *this))
    {
        return false;
    }

    MessageData none;
    // Sent while the old links are still in place, to this object and all its descendants.
    BroadcastMessage(kBeforeTransformParentChanged, none);

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    Rectf savedRect;
    Vector3f savedRectPosition;
    // World values come from the current parent chain, so they must be read before LinkToParent.
    if (keepWorldPosition)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        GetWorldRotationAndScale(worldRotationAndScale);
        if (IsRectTransform())
        {
            static_cast<UI::RectTransform*>(this)->SaveRectForReparent(savedRect, savedRectPosition);
        }
    }

    Transform* oldParent = m_Father;
    LinkToParent(newParent);

    uint32_t mask = kPositionChanged | kRotationChanged | kScaleChanged | kParentChanged;
    if (keepWorldPosition)
    {
        // The silent setter is used because the one notification below covers the whole move.
        // Position and rotation go first, then the remaining rotation and scale, and the rect is
        // restored last, since it measures its offset from the world position set here.
        SetPositionAndRotationSilently(worldPosition, worldRotation);
        SetWorldRotationAndScale(worldRotationAndScale);
        if (IsRectTransform())
        {
            static_cast<UI::RectTransform*>(this)->RestoreRectAfterReparent(savedRect, savedRectPosition);
        }
        // With the world placement kept, just the parent bit is named here; pending bits are
        // merged in by NotifyTransformChanged.
        mask = kParentChanged;
    }
    NotifyTransformChanged(mask);

    if (oldParent != nullptr)
    {
        SendPlainMessage(oldParent->GetGameObjectPtr(), kTransformChildrenChanged);
    }
    if (newParent != nullptr)
    {
        SendPlainMessage(newParent->GetGameObjectPtr(), kTransformChildrenChanged);
    }
    // Handlers may have cached matrices while the messages ran, so the subtree drops them once
    // more.
    InvalidateMatrixCache();
    return true;
}

void Transform::RemoveFromParent(bool notify)
{
    if (m_Father == nullptr)
    {
        return;
    }
    bool sends = notify && GetGameObjectPtr() != nullptr;
    if (sends)
    {
        MessageData none;
        BroadcastMessage(kBeforeTransformParentChanged, none);
    }
    // Only the list entry goes. m_Father keeps its value, and the message to the parent below
    // relies on that.
    m_Father->RemoveChild(this);
    if (sends)
    {
        NotifyTransformChanged(kParentChanged);
        SendPlainMessage(m_Father->GetGameObjectPtr(), kTransformChildrenChanged);
    }
}

void Transform::SetSiblingIndex(int32_t index, bool notify)
{
    if (m_Father == nullptr)
    {
        return;
    }
    TransformList& siblings = m_Father->m_Children;
    const size_t count = siblings.size();
    if (index >= 0 && size_t(index) < count && siblings[size_t(index)] == this)
    {
        return;
    }
    Transform** entry = m_Father->FindChild(this);
    if (entry == siblings.end())
    {
        return;
    }
    // An index outside the range means last. After the erase the list holds count - 1 entries, so
    // inserting at count - 1 appends. Moving A to 2 in A, B, C, D gives B, C, A, D.
    size_t target = (index >= 0 && size_t(index) < count) ? size_t(index) : count - 1;
    siblings.erase(entry);
    siblings.insert(siblings.begin() + target, this);
    if (notify)
    {
        NotifyTransformChanged(kSiblingOrderChanged);
    }
}

int32_t Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
    {
        return 0;
    }
    const TransformList& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i] == this)
        {
            return int32_t(i);
        }
    }
    // 0 is also the answer for a root or for a transform absent from its parent's list, so it does
    // not prove a first place.
    return 0;
}

// Counts the parents above: 0 for a root, 2 for a grandchild of one.
int32_t Transform::GetDepth() const
{
    int32_t depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
    {
        ++depth;
    }
    return depth;
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
    {
        root = root->m_Father;
    }
    return *root;
}

bool IsChildOrSameTransform(const Transform& transform, const Transform& ancestor)
{
    // Climbs from the lower transform, so the cost grows with its depth and not with the size of
    // the ancestor's subtree.
    for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
    {
        if (t == &ancestor)
        {
            return true;
        }
    }
    return false;
}

void Transform::BroadcastMessage(const MessageIdentifier& message, MessageData& data)
{
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        gameObject->SendMessageToComponents(message, data);
    }
    // Parents hear before children, and all receive the same data object. The size is read again
    // on each pass because a handler may change the list.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        m_Children[i]->BroadcastMessage(message, data);
    }
}

// Paths

Transform* Transform::Find(const char* path, bool activeOnly)
{
    if (path == nullptr)
    {
        return nullptr;
    }
    return FindRecursive(path, std::strlen(path), activeOnly);
}

// `path` is always a suffix of the caller's text, so it stays terminated at path + length.
Transform* Transform::FindRecursive(const char* path, size_t length, bool activeOnly)
{
    FindDepthGuard guard;
    if (g_FindRecursionDepth > kMaxFindRecursionDepth)
    {
        return nullptr;
    }
    // Nothing left to match means this transform is the answer. That covers an empty path and a
    // trailing slash: "Arm/" finds Arm and then asks it for "".
    if (length == 0)
    {
        return this;
    }
    // A leading slash starts over from the scene's roots and forgets this transform. The remainder
    // of "Arm//Hand" begins with a slash too, so it also ends up here.
    if (path[0] == '/')
    {
        return FindActiveTransformWithPath(path);
    }
    const char* separator = static_cast<const char*>(std::memchr(path, '/', length));
    const size_t componentLength = separator != nullptr ? size_t(separator - path) : length;
    const bool last = separator == nullptr;
    const char* rest = last ? path + length : separator + 1;
    // For "Arm/Hand", length 8, the first part is 3 long and the remainder "Hand" is 8 - 3 - 1 =
    // 4.
    const size_t restLength = last ? 0 : length - componentLength - 1;

    if (componentLength == 2 && path[0] == '.' && path[1] == '.')
    {
        // On a root, ".." gives none, since its parent is null.
        if (last || m_Father == nullptr)
        {
            return m_Father;
        }
        return m_Father->FindRecursive(rest, restLength, false);
    }

    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        // The activity test covers direct children alone, because the recursive calls pass false.
        if (activeOnly)
        {
            Vorla::GameObject* childObject = child->GetGameObjectPtr();
            if (childObject == nullptr || !childObject->IsActiveInHierarchy())
            {
                continue;
            }
        }
        const char* name = child->GetName();
        // The path part is not terminated, so the lengths are compared first; otherwise "Arm"
        // would match the start of "Armor".
        if (std::strlen(name) != componentLength || std::memcmp(name, path, componentLength) != 0)
        {
            continue;
        }
        if (last)
        {
            return child;
        }
        // Siblings may share a name. If the remainder is not found below this one, the loop goes
        // on to the next match.
        if (Transform* found = child->FindRecursive(rest, restLength, false))
        {
            return found;
        }
    }
    return nullptr;
}

Transform* GetTransformOf(const Vorla::GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.GetTransform());
}

Transform* FindActiveTransformWithPath(const char* path)
{
    if (path == nullptr)
    {
        return nullptr;
    }
    const bool absolute = path[0] == '/';
    if (absolute)
    {
        ++path;
    }
    // Both "" and "/" name no object and give none.
    if (path[0] == '\0')
    {
        return nullptr;
    }
    Vorla::ActiveGameObjectLists& lists = Vorla::GetActiveGameObjectLists();
    Vorla::ActiveListNode* headers[] = {&lists.tagged, &lists.untagged};
    for (Vorla::ActiveListNode* header : headers)
    {
        // The lists are rings closed by their header node, so the walk ends on meeting the header
        // again. Tagged objects are tried before untagged ones.
        for (Vorla::ActiveListNode* node = header->next; node != header; node = node->next)
        {
            const char* name = node->owner->GetName();
            const size_t nameLength = std::strlen(name);
            if (std::strncmp(path, name, nameLength) != 0)
            {
                continue;
            }
            const char* rest = path + nameLength;
            if (*rest == '/')
            {
                ++rest;
            }
            Transform* transform = GetTransformOf(*node->owner);
            // With a leading slash the first name must belong to a root; without one, the path may
            // start at any listed object.
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
            {
                continue;
            }
            if (*rest == '\0')
            {
                return transform;
            }
            // A match whose remaining path fails does not end the search; another object with the
            // same name may still lead to it.
            if (Transform* found = transform->Find(rest, true))
            {
                return found;
            }
        }
    }
    return nullptr;
}

EngineString Transform::CalculatePath(const Transform* root) const
{
    EngineString path;
    bool first = true;
    // The root's own name is left out: for C under B under A, root A gives "B/C". A null root, or
    // one that is not an ancestor, gives the full "A/B/C", and the transform itself as root gives
    // "".
    for (const Transform* t = this; t != nullptr && t != root; t = t->m_Father)
    {
        EngineString name(t->GetName());
        // A flag decides on the separator, not the text's length, so an unnamed leaf under "Arm"
        // still gives "Arm/".
        if (!first)
        {
            name += '/';
        }
        path.insert(0, name);
        first = false;
    }
    return path;
}
