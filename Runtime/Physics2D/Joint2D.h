#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class b2Body;
class b2Joint;
struct b2JointDef;
struct b2Vec2;

// The root of the 2D joints: a behaviour that ties the body of the Rigidbody2D on its own game
// object to the connected rigid body's, or to the world's ground body when that reference is empty.
// It owns at most one library joint, built while it is enabled on an active game object.
class Joint2D : public Behaviour
{
public:
    static constexpr int32_t kClassID = 230;

    struct Fields
    {
        bool enableCollision = false;
        PPtr<Rigidbody2D> connectedRigidBody;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit Joint2D(MemLabelIdentifier label);

    void AfterLoad(int32_t mode) override;
    void Reset() override;
    void HandleDeactivation(int32_t operation) override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Builds the library joint; each kind fills its own definition.
    virtual void CreateJoint() = 0;
    // The flag asks a kind that keeps its rest angle across rebuilds to forget it.
    virtual void DestroyJoint(bool resetReferenceAngle);
    void ReCreateJoint(bool resetReferenceAngle);

    b2Joint* GetJoint() const { return m_B2Joint; }

    const Fields& GetJointFields() const { return m_Joint; }

    // Stored for the next build; a live joint keeps its settings until a rebuild.
    void SetEnableCollision(bool enable) { m_Joint.enableCollision = enable; }

    void SetConnectedRigidBody(PPtr<Rigidbody2D> body) { m_Joint.connectedRigidBody = body; }

    // The own rigid body's library body, made on demand; none without a rigid body.
    b2Body* GetOwnBody() const;
    // The connected rigid body's library body, made on demand, or the ground body.
    b2Body* GetConnectedBody() const;
    // The connected rigid body the reference names, when its object exists.
    Rigidbody2D* GetConnectedRigidbody() const;

protected:
    ~Joint2D() override;

    // The own game object is active and a named connected rigid body's game object is too.
    bool CanBuildJoint() const;
    // Completes a kind's definition with the bodies, the owner and the collide flag and builds it.
    void CreateJointFromDefinition(b2JointDef& definition);

    Fields m_Joint;

private:
    b2Joint* m_B2Joint = nullptr;
};

// The base of the five joint kinds: one anchor on each body, in the local space of that body's game
// object before scaling (in world space on the ground body).
class AnchoredJoint2D : public Joint2D
{
public:
    static constexpr int32_t kClassID = 229;

    struct Anchors
    {
        Vector2f anchor;
        Vector2f connectedAnchor;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AnchoredJoint2D(MemLabelIdentifier label);

    void Reset() override;
    void CheckConsistency() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    const Anchors& GetAnchors() const { return m_Anchors; }

    // A live joint is rebuilt with the new anchor; otherwise it waits for the next build.
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);

protected:
    ~AnchoredJoint2D() override = default;

    // What the kinds' checked reads put back when a record turns out corrupt part-way.
    struct Snapshot
    {
        Vorla::GameObject* gameObject;
        uint8_t enabled;
        Fields joint;
        Anchors anchors;
    };

    Snapshot TakeSnapshot();
    void RestoreSnapshot(const Snapshot& snapshot);

    // The definition's local anchors: each scaled by the x and y of its game object's lossy scale
    // (the ground body's by 1). False when a scaled anchor is not finite or lies beyond the
    // coordinates shapes are built from; no joint is built then.
    bool GetScaledAnchors(b2Vec2& anchorA, b2Vec2& anchorB) const;

    Anchors m_Anchors;
};

// The joints tied to the body: rebuilt after an outside move, or destroyed before the body is.
void RecreateJointsOfBody(b2Body& body, bool resetReferenceAngle);
void DestroyJointsOfBody(b2Body& body, bool resetReferenceAngle);
