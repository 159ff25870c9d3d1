#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

namespace VorlaPhys
{
class Joint;
class RigidActor;
} // namespace VorlaPhys

class Rigidbody;
class Transform;

VORLA_PPTR_TYPE_STRING(Rigidbody, "Rigidbody")

namespace Vorla
{
// The base of the 3D joints: one kit joint, owned, whose user data is this component, between the
// Rigidbody of its own game object and an optional connected body (none is the world). The base
// turns anchor, axis and connected anchor into the kit's two local frames, passes the break limits
// and the collision and preprocessing switches, and binds the two kit actors; the concrete joints
// create the kit joint and pass their own settings.
class Joint : public Component
{
public:
    static constexpr int32_t kClassID = 57;

    // The largest finite float: what an unbreakable limit reaches the kit as.
    static constexpr float kUnbreakable = 3.4028235e38f;

    enum FrameParts
    {
        kFrameRotations = 1,
        kFramePositions = 2,
        kFrameAll = 3,
    };

    explicit Joint(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void Reset() override;
    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void HandleDeactivation(int32_t operation) override;

    VorlaPhys::Joint* GetKitJoint() const { return m_Joint; }

    // Takes ownership; the previous kit joint is released.
    void SetKitJoint(VorlaPhys::Joint* joint);

    // Creates the kit joint when there is none and applies every setting.
    virtual void CreateJoint() = 0;
    // Recomputes the chosen parts of the frames when the joint is active and has a kit joint.
    virtual void RefreshFrames(int32_t parts);
    // World-space anchor point and the two frame directions.
    virtual void ComputeWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // The frame from the axis and a second direction made orthonormal to it; both are turned by the
    // object's transform unless they are already in world space (the anchor always is turned).
    void ComputeWorldFrameFrom(const Vector3f& secondary, bool axesInWorldSpace, Vector3f& anchor, Vector3f& axis,
                               Vector3f& normal) const;

    void SetAxis(const Vector3f& axis);
    void SetAnchor(const Vector3f& anchor);
    void SetConnectedAnchor(const Vector3f& anchor);
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    void SetEnableCollision(bool enable);
    void SetEnablePreprocessing(bool enable);
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);

    void SetConnectedBody(PPtr<Rigidbody> body) { m_ConnectedBody = body; }

    const Vector3f& GetAxis() const { return m_Axis; }

    const Vector3f& GetAnchor() const { return m_Anchor; }

    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }

    bool GetEnableCollision() const { return m_EnableCollision; }

    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }

    float GetBreakForce() const { return m_BreakForce; }

    float GetBreakTorque() const { return m_BreakTorque; }

    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }

    // The connected body's anchor in world space; with automatic configuration it first rewrites
    // the connected anchor from the own anchor.
    Vector3f GetGlobalConnectedAnchor(bool autoConfigure);
    void SetupFrames(int32_t parts);
    // The common end of every creation; the own body is the kit's actor `ownActorIndex` (0 or 1).
    // True when it computed the frames afresh (for the own body at index 0).
    bool FinishCreate(int32_t ownActorIndex);
    // Releases the kit joint and wakes both bodies.
    void ReleaseJoint();

    // The force and torque the joint applied in the last step; zero without a kit joint.
    void GetConstraintForce(Vector3f& force, Vector3f& torque) const;

    Rigidbody* GetOwnBody() const;
    // The connected body, read from its file when needed; none for no reference.
    Rigidbody* FindConnectedBody() const;

protected:
    ~Joint() override;

    // The kit actors a new kit joint joins: the own body's and the connected body's (none for a
    // missing or inactive one, the world).
    VorlaPhys::RigidActor* OwnKitActor() const;
    VorlaPhys::RigidActor* ConnectedKitActor() const;

    // The stored form's common parts; the head's anchor fields only where the class has them.
    template <class TransferT>
    void TransferHead(TransferT& transfer, bool withAnchors, bool withAxis);
    template <class TransferT>
    void TransferTail(TransferT& transfer);

    bool FramesSet() const { return m_FramesSet; }

private:
    bool m_AutoConfigureConnectedAnchor = true;
    VorlaPhys::Joint* m_Joint = nullptr;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis = Vector3f(1, 0, 0);
    bool m_FramesSet = false;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
    PPtr<Rigidbody> m_ConnectedBody;
};
} // namespace Vorla
