#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct Matrix3x3f;
class MessageIdentifier;
struct MessageData;

// The bits sent with "OnTransformChanged".
enum TransformChangeBits : uint8_t
{
    kPositionChanged = 1,
    kRotationChanged = 2,
    kScaleChanged = 8,
    kParentChanged = 32,
    kEngineMadeChange = 64,
    kSiblingOrderChanged = 128,
};

// Scale kind of one transform and matrix kind of a chain: 0 none, 1 uniform, 2 non-uniform, 6 mirrored.
inline constexpr uint8_t kNoScaleKind = 0;
inline constexpr uint8_t kUniformScaleKind = 1;
inline constexpr uint8_t kNonUniformScaleKind = 2;
inline constexpr uint8_t kMirrorKindBit = 4; // only ever with kNonUniformScaleKind

// Position, rotation and scale relative to the parent, plus the links that make the scene a forest.
// World values are parent x local; the local-to-world matrix is cached per transform and every
// change invalidates the cache of the whole subtree. Main thread only.
class Transform : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 4;
    using TransformList = dynamic_array<Transform*>;

    explicit Transform(MemLabelIdentifier label);

    static Object* Produce(MemLabelIdentifier label, int32_t mode);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    uint32_t GetChangeInterestMask() const override;
    void SetChangeInterestMask(uint32_t mask) override;

    bool IsRectTransform() const;

    // Local values. The setters compare exactly and do nothing for an unchanged value; a value with
    // a NaN or infinite component is refused with an error and changes nothing.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }

    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }

    const Vector3f& GetLocalScale() const { return m_LocalScale; }

    Vector3f GetLocalEulerAngles() const;
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationUnnormalized(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

    // Record the change in the pending mask instead of sending it.
    void SetLocalPositionSilently(const Vector3f& position);
    void SetLocalRotationSilently(const Quaternionf& rotation);
    void SetLocalScaleSilently(const Vector3f& scale);
    void NotifyPendingChanges();

    // The animation write-back's stores: no finite check and no message, so they may run on a job
    // thread for a hierarchy no other thread touches. The change-tested ones store and mark only
    // when the value moves by more than 0.00001 (a quaternion or its negation counting as the same);
    // the others store and mark unconditionally. A scale store also updates the scale kind.
    void SetLocalPositionIfChanged(const Vector3f& position);
    void SetLocalRotationIfChanged(const Quaternionf& rotation);
    void SetLocalScaleIfChanged(const Vector3f& scale);

    void StoreAnimatedPosition(const Vector3f& position)
    {
        m_LocalPosition = position;
        m_PendingChangeMask |= kPositionChanged;
    }

    void StoreAnimatedRotation(const Quaternionf& rotation)
    {
        m_LocalRotation = rotation;
        m_PendingChangeMask |= kRotationChanged;
    }

    void StoreAnimatedScale(const Vector3f& scale)
    {
        m_LocalScale = scale;
        m_PendingChangeMask |= kScaleChanged;
        UpdateScaleKind();
    }

    void AddPendingChanges(uint8_t bits) { m_PendingChangeMask |= bits; }

    // NotifyPendingChanges for the pending subtrees nobody hears: where no transform listens for
    // changes and no hierarchy change is pending, notifying only clears the pending bits and the
    // matrix caches, which a job may do for a hierarchy no other thread touches. Subtrees that would
    // send a message are left as they are; false when any was left.
    bool NotifyUnheardPendingChanges();

    uint8_t GetPendingChangeMask() const { return m_PendingChangeMask; }

    bool GetSendsChanges() const { return m_SendChanged != 0; }

    void CopyLocalTRS(const Transform& source);
    // Stores the values as reading a record does: no checks, no list update, no messages.
    void SetLoadedStateInternal(const Quaternionf& rotation, const Vector3f& position, const Vector3f& scale,
                                Transform* father);

    // Hierarchy.
    Transform* GetParent() const { return m_Father; }

    size_t GetChildCount() const { return m_Children.size(); }

    Transform* GetChild(size_t index) const { return m_Children[index]; }

    TransformList& GetChildrenInternal() { return m_Children; }

    const TransformList& GetChildren() const { return m_Children; }

    Transform** FindChild(const Transform* child);
    void RemoveChild(const Transform* child);

    // False when refused: the new parent is this transform or below it, or a game object involved is
    // being destroyed (both silent), or a parent's game object is being (de)activated (reported).
    bool SetParent(Transform* newParent, bool keepWorldPosition = true);
    void LinkToParent(Transform* newParent);
    // Leaves m_Father set: the caller is destroying this transform.
    void RemoveFromParent(bool notify);
    void SetSiblingIndex(int32_t index, bool notify = true);
    int32_t GetSiblingIndex() const;
    int32_t GetDepth() const;
    Transform& GetRoot();
    void BroadcastMessage(const MessageIdentifier& message, MessageData& data);

    // Names separated by '/'; ".." is the parent; a leading '/' searches the active roots.
    Transform* Find(const char* path, bool activeOnly = false);
    EngineString CalculatePath(const Transform* root) const;

    void NotifyTransformChanged(uint32_t mask);
    void InvalidateMatrixCache();

    // World values and conversions.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    uint8_t GetPositionRotationAndKind(Vector3f& position, Quaternionf& rotation) const;
    void GetWorldRotationAndScale(Matrix3x3f& out) const;
    void GetWorldScale3x3(Matrix3x3f& out) const;
    Vector3f GetLossyScale() const;

    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f CalculatePositionForLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint) const;
    void SetPositionForLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint);

    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    // As SetPositionAndRotation, but this game object's change message passes over `writer`, the
    // component that made the change and has no use for hearing it; children hear it as usual.
    void SetPositionAndRotationFrom(const Vector3f& position, const Quaternionf& rotation,
                                    const Vorla::Component& writer);
    // As SetPositionAndRotation for a writer that has found that no component of this game object
    // would receive the change message: the components are not visited; children hear it as usual.
    void SetPositionAndRotationUnheard(const Vector3f& position, const Quaternionf& rotation);

    // SetPositionAndRotationUnheard's in-place store, for a writer that has checked that the values
    // are finite and that this is a root without children or pending hierarchy changes. The writer
    // counts the change (CountChanges) before anything reads the count again.
    void StoreUnheardRootPose(const Vector3f& position, const Quaternionf& rotation)
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
        m_PendingChangeMask = 0;
        m_CacheValid = 0;
    }

    // Main thread only: as many changes counted as a writer made.
    static void CountChanges(uint64_t count);
    void SetPositionSilently(const Vector3f& position);
    void SetRotationSilently(const Quaternionf& rotation);
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
    // Angle in radians; a zero axis changes nothing.
    void RotateAroundWorldAxis(const Vector3f& axis, float angle);

    // Matrices.
    Matrix4x4f GetLocalToWorldMatrix() const;
    uint8_t CalculateLocalToWorldMatrix(Matrix4x4f& out) const;
    uint8_t CalculateLocalToWorldMatrixIterative(Matrix4x4f& out) const;
    uint8_t CalculateLocalMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetWorldScaleMatrix() const;

    uint8_t GetScaleKind() const { return m_ScaleKind; }

    bool IsMatrixCacheValid() const { return m_CacheValid != 0; }

    // Moves whenever any transform's local values, parent, matrix cache or rect may have changed:
    // caches of world-space values stay right while it reads as when they were filled. The job
    // stores of the animation write-back do not move it; they are notified or cleared, which does,
    // before the main thread reads again.
    static uint64_t GetChangeCount();

    void UpdateScaleKind();
    static uint8_t ClassifyScale(const Vector3f& scale);

protected:
    ~Transform() override = default;

    // Stores without comparison or notification; the caller notifies.
    void StoreLocalPosition(const Vector3f& position) { m_LocalPosition = position; }

    void SetSendsChanges(bool sends) { m_SendChanged = sends ? 1 : 0; }

    // Main thread only.
    static void CountChange();

private:
    friend class TransformHierarchyHooks;

    Transform* FindRecursive(const char* path, size_t length, bool activeOnly);
    bool IsSubtreeHeard() const;
    void NotifyTransformChanged(uint32_t mask, const Vorla::Component* unnotified, bool componentsHear = true);
    void ClearUnheardChanges();
    // The walk below NotifyUnheardPendingChanges; `cleared` becomes true when any subtree was cleared.
    bool ClearUnheardPendingSubtrees(bool& cleared);
    bool RefuseNonFinite(const char* what, const float* values, int count) const;
    void RepairParentCycle();
    uint8_t CombineTransformKind(uint8_t bits) const;
    void LocalTRS(Vector3f& point) const;

    // Field order as the serialized record lists them.
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale{1.0f, 1.0f, 1.0f};
    // The cache is filled by const reads.
    mutable Matrix4x4f m_CachedLocalToWorld;
    mutable uint8_t m_CachedKind = 0;
    mutable uint8_t m_CacheValid = 0;
    uint8_t m_PendingChangeMask = kPositionChanged | kRotationChanged | kScaleChanged;
    uint8_t m_ScaleKind = 0;
    uint8_t m_SendChanged = 0;
    TransformList m_Children;
    Transform* m_Father = nullptr;
};

// True when `ancestor` is the transform itself or any transform on its parent chain.
bool IsChildOrSameTransform(const Transform& transform, const Transform& ancestor);

// The search behind the script side's game-object find: active game objects, tagged ones first.
Transform* FindActiveTransformWithPath(const char* path);

// The transform of a game object (class 4 or 224), or none.
Transform* GetTransformOf(const Vorla::GameObject& gameObject);
