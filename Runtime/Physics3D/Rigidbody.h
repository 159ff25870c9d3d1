#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <cstdint>

class Rigidbody;
class Transform;

// A member of one of the manager's intrusive lists (write-back or interpolation): joining or
// leaving allocates nothing, and the node leaves its list when it goes.
class RigidbodyListNode
{
public:
    explicit RigidbodyListNode(Rigidbody* owner = nullptr)
        : m_Owner(owner)
    {
    }

    ~RigidbodyListNode() { Unlink(); }

    RigidbodyListNode(const RigidbodyListNode&) = delete;
    RigidbodyListNode& operator=(const RigidbodyListNode&) = delete;

    bool IsLinked() const { return m_Next != this; }

    Rigidbody* GetOwner() const { return m_Owner; }

    void Unlink()
    {
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = this;
        m_Next = this;
    }

    // Moves this node to the end of the list headed by `head`.
    void LinkBefore(RigidbodyListNode& head)
    {
        Unlink();
        m_Previous = head.m_Previous;
        m_Next = &head;
        head.m_Previous->m_Next = this;
        head.m_Previous = this;
    }

    RigidbodyListNode* Next() const { return m_Next; }

private:
    RigidbodyListNode* m_Previous = this;
    RigidbodyListNode* m_Next = this;
    Rigidbody* m_Owner;
};

// The poses between which an interpolating body's Transform is placed during a frame.
struct RigidbodyInterpolationRecord
{
    Vector3f previousPosition;
    Quaternionf previousRotation = Quaternionf::identity();
    // Set by a teleport: the next frame places the body at its kit pose without blending.
    bool skip = false;
};

// The least dynamic body: a kit actor at its Transform's world pose, written back after each step.
class Rigidbody final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 54;

    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    explicit Rigidbody(MemLabelIdentifier label);

    void AfterLoad(int32_t mode) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Makes the kit actor at the Transform's world pose and joins the write-back list of its depth.
    void CreateActor();

    VorlaPhys::RigidDynamic* GetActor() const { return m_Actor; }

    // The scene released its actors, this body's among them: the body keeps no pointer to it and
    // leaves the manager's lists.
    void ForgetActor();

    Transform* GetTransform() const;

    uint8_t GetInterpolation() const { return m_Interpolate; }

    void SetInterpolation(uint8_t mode);

    int32_t GetConstraints() const { return m_Constraints; }

    void SetConstraints(int32_t constraints) { m_Constraints = constraints; }

    // The frozen axes arrive with the full body.
    void ApplyConstraints() {}

    // Moves the actor, skipping the interpolation of the next frame.
    void Teleport(const Vector3f& position, const Quaternionf& rotation);

    RigidbodyListNode& GetWriteBackNode() { return m_WriteBackNode; }

    RigidbodyListNode& GetInterpolationNode() { return m_InterpolationNode; }

    RigidbodyInterpolationRecord& GetInterpolationRecord() { return m_InterpolationRecord; }

    int32_t GetWriteBackDepth() const { return m_WriteBackDepth; }

    void SetWriteBackDepth(int32_t depth) { m_WriteBackDepth = depth; }

protected:
    ~Rigidbody() override;

private:
    VorlaPhys::RigidDynamic* m_Actor = nullptr;
    RigidbodyListNode m_WriteBackNode;
    RigidbodyListNode m_InterpolationNode;
    RigidbodyInterpolationRecord m_InterpolationRecord;
    int32_t m_WriteBackDepth = 0;
    int32_t m_Constraints = 0;
    uint8_t m_Interpolate = kNoInterpolation;
};
