// The binary, byte-swapped and type-tree-checked reads of the five 2D joint records, the four
// effector records and the constant force's record from arbitrary bytes, then the repair, the
// component built on the first of two overlapping rigid bodies with box colliders, and 60 fixed
// steps.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bits 2-5: the class, in the order of kClasses below, taken
// modulo their count; bit 6: a joint connects to the second body, otherwise it keeps the reference
// the bytes hold; bit 7: the second body is kinematic), then the record's bytes. After the repair
// every stored value is finite and every enumeration in its range; nothing the library is handed
// or gives back is non-finite, and the ground body that the inputs share stays where it is.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/FuzzRecordStream.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <type_traits>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

void RequireFinite(std::initializer_list<float> values)
{
    for (float value : values)
    {
        Require(std::isfinite(value));
    }
}

void RequireFinite(const Vector2f& v)
{
    RequireFinite({v.x, v.y});
}

void RequireFinite(const b2Vec2& v)
{
    RequireFinite({v.x, v.y});
}

// The repaired settings of each class.
void CheckRepaired(const DistanceJoint2D& joint)
{
    RequireFinite({joint.GetSettings().distance});
}

void CheckRepaired(const HingeJoint2D& joint)
{
    const HingeJoint2D::Settings& s = joint.GetSettings();
    RequireFinite({s.motor.motorSpeed, s.motor.maximumMotorForce, s.angleLimits.lowerAngle, s.angleLimits.upperAngle});
}

void CheckRepaired(const SliderJoint2D& joint)
{
    const SliderJoint2D::Settings& s = joint.GetSettings();
    RequireFinite({s.angle, s.motor.motorSpeed, s.motor.maximumMotorForce, s.translationLimits.lowerTranslation,
                   s.translationLimits.upperTranslation});
    Require(s.translationLimits.lowerTranslation <= s.translationLimits.upperTranslation);
}

void CheckRepaired(const SpringJoint2D& joint)
{
    const SpringJoint2D::Settings& s = joint.GetSettings();
    RequireFinite({s.distance, s.dampingRatio, s.frequency});
}

void CheckRepaired(const WheelJoint2D& joint)
{
    const WheelJoint2D::Settings& s = joint.GetSettings();
    RequireFinite({s.suspension.dampingRatio, s.suspension.frequency, s.suspension.angle, s.motor.motorSpeed,
                   s.motor.maximumMotorForce});
}

void CheckRepaired(const AreaEffector2D& effector)
{
    const AreaEffector2D::Settings& s = effector.GetSettings();
    RequireFinite({s.forceAngle, s.forceMagnitude, s.forceVariation, s.drag, s.angularDrag});
    Require(s.forceTarget <= kEffectorForceCollider);
}

void CheckRepaired(const PointEffector2D& effector)
{
    const PointEffector2D::Settings& s = effector.GetSettings();
    RequireFinite({s.forceMagnitude, s.forceVariation, s.distanceScale, s.drag, s.angularDrag});
    Require(s.forceSource <= kEffectorForceCollider && s.forceTarget <= kEffectorForceCollider);
    Require(s.forceMode <= kEffectorForceInverseSquared);
}

void CheckRepaired(const PlatformEffector2D& effector)
{
    RequireFinite({effector.GetSettings().sideAngleVariance});
}

void CheckRepaired(const SurfaceEffector2D& effector)
{
    const SurfaceEffector2D::Settings& s = effector.GetSettings();
    RequireFinite({s.speed, s.speedVariation, s.forceScale});
}

void CheckRepaired(const ConstantForce2D& force)
{
    RequireFinite(force.GetSettings().force);
    RequireFinite(force.GetSettings().relativeForce);
    RequireFinite({force.GetSettings().torque});
}

// What a built joint was handed.
void CheckJoint(b2Joint& joint)
{
    RequireFinite(joint.GetAnchorA());
    RequireFinite(joint.GetAnchorB());
    switch (joint.GetType())
    {
        case e_revoluteJoint:
        {
            auto& revolute = static_cast<b2RevoluteJoint&>(joint);
            RequireFinite({revolute.GetLowerLimit(), revolute.GetUpperLimit(), revolute.GetMotorSpeed(),
                           revolute.GetMaxMotorTorque(), revolute.GetReferenceAngle()});
            Require(revolute.GetLowerLimit() <= revolute.GetUpperLimit());
            break;
        }
        case e_prismaticJoint:
        {
            auto& prismatic = static_cast<b2PrismaticJoint&>(joint);
            RequireFinite(prismatic.GetLocalAxisA());
            RequireFinite({prismatic.GetLowerLimit(), prismatic.GetUpperLimit(), prismatic.GetMotorSpeed(),
                           prismatic.GetMaxMotorForce(), prismatic.GetReferenceAngle()});
            Require(prismatic.GetLowerLimit() <= prismatic.GetUpperLimit());
            break;
        }
        case e_distanceJoint:
        {
            auto& distance = static_cast<b2DistanceJoint&>(joint);
            RequireFinite(
                {distance.GetLength(), distance.GetMinLength(), distance.GetStiffness(), distance.GetDamping()});
            break;
        }
        case e_wheelJoint:
        {
            auto& wheel = static_cast<b2WheelJoint&>(joint);
            RequireFinite(wheel.GetLocalAxisA());
            RequireFinite({wheel.GetMotorSpeed(), wheel.GetMaxMotorTorque(), wheel.GetStiffness(), wheel.GetDamping()});
            break;
        }
        default:
            Require(false);
    }
}

void CheckBody(const Rigidbody2D& body)
{
    const b2Body* b2 = body.GetBody();
    if (b2 != nullptr)
    {
        RequireFinite(b2->GetPosition());
        RequireFinite(b2->GetLinearVelocity());
        RequireFinite({b2->GetAngle(), b2->GetAngularVelocity()});
    }
}

// The static ground body is shared by every joint without a connected body, in this input and the
// later ones: an impulse that reached it would be carried into them.
void CheckGround()
{
    const b2Body* ground = GetPhysics2DGroundBody();
    Require(ground->GetPosition().x == 0.0f && ground->GetPosition().y == 0.0f && ground->GetAngle() == 0.0f);
}

Rigidbody2D& MakeBody(const char* name, const Vector3f& position, bool usedByEffector)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", nullptr);
    static_cast<Transform*>(object.GetTransform())->SetPosition(position);
    auto* body = static_cast<Rigidbody2D*>(AddComponentByName(object, "Rigidbody2D", nullptr));
    auto* box = static_cast<BoxCollider2D*>(AddComponentByName(object, "BoxCollider2D", nullptr));
    Require(body != nullptr && box != nullptr);
    box->SetUsedByEffector(usedByEffector);
    return *body;
}

template <class T>
void FuzzComponent(uint8_t mode, const char* className, FuzzRecordStream& stream)
{
    auto* component = NewFuzzRecordObject<T>(kMemBaseObject);
    component->Reset();
    if ((mode & 3) >= 2)
    {
        // The class's own checked read, which leaves it as it was when the record is corrupt.
        FuzzCheckedRead read(FuzzRecordTree<T>(), FuzzCheckedReadFlags(mode), stream);
        component->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*component, mode, FuzzRecordTree<T>(), className, stream);
    }
    // The record's game object reference names whatever the bytes say; the component goes onto a
    // game object of its own, as a load attaches it.
    component->SetGameObjectInternal(nullptr);
    component->CheckConsistency();
    CheckRepaired(*component);

    constexpr bool kIsEffector = std::is_base_of_v<Effector2D, T>;
    Rigidbody2D& own = MakeBody("own", Vector3f(0.0f, 0.0f, 0.0f), kIsEffector);
    Rigidbody2D& other = MakeBody("other", Vector3f(0.4f, 0.3f, 0.0f), false);
    other.SetIsKinematic((mode & 128) != 0);
    if constexpr (std::is_base_of_v<Joint2D, T>)
    {
        if ((mode & 64) != 0)
        {
            component->SetConnectedRigidBody(PPtr<Rigidbody2D>(other.GetInstanceID()));
        }
    }
    // Attaching runs the after-load step, which builds the joint or joins the effector list.
    Vorla::GameObject& owner = *own.GetGameObjectPtr();
    owner.AttachComponent(*component);
    for (int step = 0; step < 60; ++step)
    {
        if constexpr (std::is_same_v<T, ConstantForce2D>)
        {
            component->FixedUpdate();
        }
        GetPhysics2DManager()->FixedStep();
        if constexpr (std::is_base_of_v<Joint2D, T>)
        {
            if (b2Joint* joint = component->GetJoint())
            {
                CheckJoint(*joint);
            }
        }
        CheckBody(own);
        CheckBody(other);
    }
    DestroyGameObject(*other.GetGameObjectPtr());
    if constexpr (std::is_base_of_v<Joint2D, T>)
    {
        component->ReCreateJoint(false);
        GetPhysics2DManager()->FixedStep();
    }
    DestroyGameObject(owner);
    Require(GetPhysics2DWorld()->GetJointCount() == 0);
    CheckGround();
}

constexpr int kClassCount = 10;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    CreatePhysics2DManager();
    GenerateFuzzRecordTree<DistanceJoint2D>("DistanceJoint2D", kMemBaseObject);
    GenerateFuzzRecordTree<HingeJoint2D>("HingeJoint2D", kMemBaseObject);
    GenerateFuzzRecordTree<SliderJoint2D>("SliderJoint2D", kMemBaseObject);
    GenerateFuzzRecordTree<SpringJoint2D>("SpringJoint2D", kMemBaseObject);
    GenerateFuzzRecordTree<WheelJoint2D>("WheelJoint2D", kMemBaseObject);
    GenerateFuzzRecordTree<AreaEffector2D>("AreaEffector2D", kMemBaseObject);
    GenerateFuzzRecordTree<PointEffector2D>("PointEffector2D", kMemBaseObject);
    GenerateFuzzRecordTree<PlatformEffector2D>("PlatformEffector2D", kMemBaseObject);
    GenerateFuzzRecordTree<SurfaceEffector2D>("SurfaceEffector2D", kMemBaseObject);
    GenerateFuzzRecordTree<ConstantForce2D>("ConstantForce2D", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    switch (((mode >> 2) & 15) % kClassCount)
    {
        case 0:
            FuzzComponent<DistanceJoint2D>(mode, "DistanceJoint2D", stream);
            break;
        case 1:
            FuzzComponent<HingeJoint2D>(mode, "HingeJoint2D", stream);
            break;
        case 2:
            FuzzComponent<SliderJoint2D>(mode, "SliderJoint2D", stream);
            break;
        case 3:
            FuzzComponent<SpringJoint2D>(mode, "SpringJoint2D", stream);
            break;
        case 4:
            FuzzComponent<WheelJoint2D>(mode, "WheelJoint2D", stream);
            break;
        case 5:
            FuzzComponent<AreaEffector2D>(mode, "AreaEffector2D", stream);
            break;
        case 6:
            FuzzComponent<PointEffector2D>(mode, "PointEffector2D", stream);
            break;
        case 7:
            FuzzComponent<PlatformEffector2D>(mode, "PlatformEffector2D", stream);
            break;
        case 8:
            FuzzComponent<SurfaceEffector2D>(mode, "SurfaceEffector2D", stream);
            break;
        default:
            FuzzComponent<ConstantForce2D>(mode, "ConstantForce2D", stream);
            break;
    }
    return 0;
}
