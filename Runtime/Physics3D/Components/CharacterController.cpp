/*
 * Drives a kit capsule controller that is moved by explicit displacements and writes the result
 * back to the Transform. Create builds the controller from the serialized fields, Move sweeps it,
 * and hits gathered during the sweep are sent as messages once the kit has returned. One hit
 * report and one controller filter are shared by all controllers, and the kit's userData pointers
 * lead from their callbacks back to the components. Control runs both ways: outside Transform
 * changes push a new position to the kit, while Move pushes the kit's position to the Transform
 * with that notice switched off. Root motion adds gravity on top and ends in the same Move.
 */
#include "Runtime/Physics3D/Components/CharacterController.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/RootMotionData.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>

namespace
{
constexpr int32_t kVersion = 2;
constexpr float kFormerSlopeLimit = 45.0f;
constexpr uint32_t kTouchingBelow = VorlaPhys::ControllerCollisionFlag::eCOLLISION_DOWN;
const char* const kInvalidSettings = "CharacterController settings are invalid.";

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The layer sits in the low byte of word0: 0x305 is layer 5.
int32_t LayerOf(const VorlaPhys::FilterData& data)
{
    return int32_t(data.word0 & 0xFFu);
}

// Without a physics manager no pair of layers is ignored.
bool LayersIgnored(int32_t a, int32_t b)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetIgnoreLayerCollision(a, b);
}

// The hits of the moves, recorded only for controllers whose game object listens; each move takes
// the whole array, so a move made from a handler collects its own.
class ControllerHitReport final : public VorlaPhys::UserControllerHitReport
{
public:
    void onShapeHit(const VorlaPhys::ControllerShapeHit& hit) override
    {
        RecordHit(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
    }

    void onControllerHit(const VorlaPhys::ControllersHit& hit) override
    {
        // DescribeController stores the component in the controller's userData, so the other
        // controller is recorded as the collider that was hit.
        RecordHit(hit, hit.other != nullptr ? static_cast<CharacterController*>(hit.other->userData) : nullptr);
    }

    dynamic_array<ControllerHitRecord> TakeHits()
    {
        dynamic_array<ControllerHitRecord> hits(kMemPhysics);
        std::swap(hits, m_Hits);
        return hits;
    }

private:
    // Runs inside the kit's move, so it just copies the hit; the messages wait until Move has
    // control again. Hits of a controller without a component or game object are dropped.
    void RecordHit(const VorlaPhys::ControllerHit& hit, Collider* collider)
    {
        auto* moving =
            hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->userData) : nullptr;
        Vorla::GameObject* gameObject = moving != nullptr ? moving->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
        {
            return;
        }
        ControllerHitRecord record;
        record.collider = collider;
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = hit.worldNormal;
        record.moveDirection = hit.dir;
        record.moveLength = hit.length;
        m_Hits.push_back(record);
    }

    dynamic_array<ControllerHitRecord> m_Hits{kMemPhysics};
};

class ControllerFilterCallback final : public VorlaPhys::ControllerFilterCallback
{
public:
    bool filter(const VorlaPhys::Controller& a, const VorlaPhys::Controller& b) override
    {
        return ControllersCollide(a, b);
    }
};

ControllerHitReport g_HitReport;
ControllerFilterCallback g_ControllerFilter;
ControllerHitScriptFactory g_HitScriptFactory = nullptr;

// The cast relies on InitializeClass registering this handler for CharacterController's class ID.
void OnControllerRootMotion(Object* receiver, int32_t, MessageData& data)
{
    if (auto* motion = data.GetPointer<RootMotionData>())
    {
        static_cast<CharacterController*>(receiver)->ApplyBuiltinRootMotion(*motion);
    }
}

// Every test written so that a NaN fails it; an infinite skin width is refused too.
bool IsValidDescription(const VorlaPhys::CapsuleControllerDesc& desc)
{
    // The last comparison limits the step to the capsule's full height. The Reset values at unit
    // scale give a cylinder of 1.4 and a radius of 0.3, so a step of 0.3 is well under 2. A skin
    // width of zero is refused, as the contact offset has to be positive.
    return desc.scaleCoeff >= 0.0f && desc.volumeGrowth >= 1.0f && desc.density >= 0.0f && desc.slopeLimit >= 0.0f &&
           desc.stepOffset >= 0.0f && desc.contactOffset > 0.0f && std::isfinite(desc.contactOffset) &&
           desc.material != nullptr && desc.radius > 0.0f && desc.height > 0.0f &&
           desc.stepOffset <= 2.0f * desc.radius + desc.height && desc.isValid();
}
} // namespace

void SetControllerHitScriptFactory(ControllerHitScriptFactory factory)
{
    g_HitScriptFactory = factory;
}

ControllerHitScriptFactory GetControllerHitScriptFactory()
{
    return g_HitScriptFactory;
}

// Two controllers collide unless something rules the pair out, and missing components or shapes
// rule out nothing. Layers are tested twice, first as the game objects have them now and then as
// the shapes' filter data records them, so either source can veto. Pairs ignored one by one are
// found through the filter data alone.
bool ControllersCollide(const VorlaPhys::Controller& a, const VorlaPhys::Controller& b)
{
    const auto* first = static_cast<const CharacterController*>(a.userData);
    const auto* second = static_cast<const CharacterController*>(b.userData);
    if (first == nullptr || second == nullptr)
    {
        return true;
    }
    const Vorla::GameObject* firstObject = first->GetGameObjectPtr();
    const Vorla::GameObject* secondObject = second->GetGameObjectPtr();
    if (firstObject != nullptr && secondObject != nullptr &&
        LayersIgnored(int32_t(firstObject->GetLayer()), int32_t(secondObject->GetLayer())))
    {
        return false;
    }
    const VorlaPhys::Shape* firstShape = first->GetShape();
    const VorlaPhys::Shape* secondShape = second->GetShape();
    if (firstShape == nullptr || secondShape == nullptr)
    {
        return true;
    }
    const VorlaPhys::FilterData firstData = firstShape->getQueryFilterData();
    const VorlaPhys::FilterData secondData = secondShape->getQueryFilterData();
    return !LayersIgnored(LayerOf(firstData), LayerOf(secondData)) &&
           !PhysicsManager::IsPairIgnored(firstData, secondData);
}

VorlaPhys::QueryHitType::Enum ControllerContactFilter::preFilter(const VorlaPhys::FilterData& filterData,
                                                                 const VorlaPhys::Shape* shape,
                                                                 const VorlaPhys::RigidActor*, VorlaPhys::HitFlags&)
{
    // The null test matters because m_OwnShape is null while there is no controller, and a null
    // shape must not pass for the controller's own.
    if (shape == m_OwnShape && shape != nullptr)
    {
        return VorlaPhys::QueryHitType::eNONE;
    }
    if (shape == nullptr)
    {
        return VorlaPhys::QueryHitType::eBLOCK;
    }
    const VorlaPhys::FilterData other = shape->getQueryFilterData();
    if (LayersIgnored(LayerOf(filterData), LayerOf(other)) || PhysicsManager::IsPairIgnored(filterData, other))
    {
        return VorlaPhys::QueryHitType::eNONE;
    }
    // A collider on the controller's own object or below it never blocks it.
    const Transform* own = m_Owner.GetTransform();
    const auto* collider = static_cast<const Collider*>(shape->userData);
    // Climbs from the collider towards the root: for a collider two levels below the controller,
    // the third Transform tested is the controller's. A shape without a collider skips the walk
    // and blocks.
    for (const Transform* t = collider != nullptr ? collider->GetTransform() : nullptr; t != nullptr && own != nullptr;
         t = t->GetParent())
    {
        if (t == own)
        {
            return VorlaPhys::QueryHitType::eNONE;
        }
    }
    return VorlaPhys::QueryHitType::eBLOCK;
}

CharacterController::CharacterController(MemLabelIdentifier label)
    : Collider(label)
    , m_ContactFilter(*this)
{
}

// The kit's controller points back here through userData, so it must be released before the
// component goes.
CharacterController::~CharacterController()
{
    Cleanup();
}

void CharacterController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnControllerRootMotion, kMessageParamRootMotion);
}

void CharacterController::CleanupClass() {}

template <class TransferT>
void CharacterController::Transfer(TransferT& transfer)
{
    Collider::Transfer(transfer);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // A controller is never a trigger, whatever a record says; a disabled one never reaches
        // SetIsTrigger, so the flag is cleared where it is read.
        m_IsTrigger = false;
    }
    transfer.DeclareVersion(kVersion);
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Align();
        transfer.Transfer(m_Height, "m_Height", 0x800);
        transfer.Transfer(m_Radius, "m_Radius", 0x800);
        transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 0x800);
        transfer.Transfer(m_StepOffset, "m_StepOffset", 0x800);
        transfer.Transfer(m_SkinWidth, "m_SkinWidth", 0x800);
        transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(m_Center, "m_Center");
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            // Older data allowed steeper slopes than the kit then walked.
            if (transfer.FileVersionAtMost(1))
            {
                m_SlopeLimit = std::min(m_SlopeLimit, kFormerSlopeLimit);
            }
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(CharacterController)

template void CharacterController::Transfer(BinaryWriteTransfer&);
template void CharacterController::Transfer(BinaryReadTransfer&);
template void CharacterController::Transfer(SwappedReadTransfer&);
template void CharacterController::Transfer(SafeReadTransfer&);
template void CharacterController::Transfer(TypeTreeTransfer&);

void CharacterController::Reset()
{
    Collider::Reset();
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f::zero;
    m_DetectCollisions = true;
    m_VerticalSpeed = 0.0f;
    m_Velocity = Vector3f::zero;
    m_CollisionFlags = 0;
    // Zero stands for no move made yet, which makes the next Move report no elapsed time.
    m_LastMoveTime = 0.0;
}

void CharacterController::ResetWithContext()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject != nullptr && GetRendererLocalAABB(*gameObject, bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        // The centre is not fitted here, so the sizes measure how far the bounds reach from the
        // object's origin on the positive side. Bounds centred at y 0.2 with a y extent of 1 give
        // a height of 2.4.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

// Builds the controller anew from the loaded fields, since Create drops the previous one first.
// Objects inactive in the hierarchy get none here.
void CharacterController::AfterLoad(int32_t mode)
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        Create(nullptr);
    }
    Collider::AfterLoad(mode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
    {
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    }
    m_IsTrigger = false;
}

Vector3f CharacterController::WorldCenter() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

// The height returned is that of the cylinder without its caps, as the kit wants it. The capsule
// stays upright, so x and z scale the radius and y the height. Height 2 and radius 0.3 under scale
// (1, 2, 3) give a radius of 0.9 and a cylinder of 4 - 1.8 = 2.2.
void CharacterController::GetScaledDimensions(float& radius, float& height) const
{
    const Transform* transform = GetTransform();
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    const float full = std::max(std::fabs(m_Height * s.y), kSmallestDimension);
    // A NaN fails both comparisons and lands on the smallest size.
    height = full - 2.0f * r > kSmallestDimension ? full - 2.0f * r : kSmallestDimension;
    radius = r > kSmallestDimension ? r : kSmallestDimension;
    // Infinity gets through the comparisons above, so it is caught here and gives the smallest
    // size; large finite values are capped.
    height = std::isfinite(height) ? std::min(height, kLargestDimension) : kSmallestDimension;
    radius = std::isfinite(radius) ? std::min(radius, kLargestDimension) : kSmallestDimension;
}

VorlaPhys::CapsuleControllerDesc CharacterController::DescribeController() const
{
    VorlaPhys::CapsuleControllerDesc desc;
    const Vector3f center = WorldCenter();
    desc.position = VorlaPhys::ExtendedVec3(center.x, center.y, center.z);
    desc.upDirection = Vector3f(0.0f, 1.0f, 0.0f);
    // The kit takes the slope limit as a cosine: 45 degrees gives about 0.707, and 120 degrees
    // gives -0.5, which is raised to 0. A NaN passes through this test and is refused later by
    // IsValidDescription.
    const float slope = std::cos(m_SlopeLimit / 360.0f * 2.0f * std::numbers::pi_v<float>);
    desc.slopeLimit = slope < 0.0f ? 0.0f : slope;
    desc.invisibleWallHeight = 0.0f;
    desc.maxJumpHeight = 0.0f;
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = &g_HitReport;
    desc.nonWalkableMode = VorlaPhys::ControllerNonWalkableMode::ePREVENT_CLIMBING;
    desc.material = GetDefaultKitMaterial();
    desc.userData = const_cast<CharacterController*>(this);
    GetScaledDimensions(desc.radius, desc.height);
    desc.climbingMode = VorlaPhys::CapsuleClimbingMode::eCONSTRAINED;
    return desc;
}

// The previous controller is released before the new description is checked, so invalid settings
// leave the component with no controller at all. The other methods allow for that by testing
// m_Controller or m_Shape.
void CharacterController::Create(const Rigidbody*)
{
    const VorlaPhys::CapsuleControllerDesc desc = DescribeController();
    Cleanup();
    VorlaPhys::ControllerManager* manager = GetControllerManager();
    if (manager == nullptr)
    {
        return;
    }
    if (!IsValidDescription(desc))
    {
        ErrorStringObject(kInvalidSettings, GetInstanceID());
        return;
    }
    m_Controller = static_cast<VorlaPhys::CapsuleController*>(manager->createController(desc));
    if (m_Controller == nullptr)
    {
        return;
    }
    m_Shape = m_Controller->getShape();
    if (m_Shape == nullptr)
    {
        return;
    }
    // onShapeHit and preFilter find the component through this pointer.
    m_Shape->userData = this;
    UpdateLayer();
    // m_DetectCollisions outlives the controller, so a newly made shape has to be given it again.
    SetCollisionsDisabledBit(!m_DetectCollisions);
    m_ContactFilter.SetOwnShape(m_Shape);
}

void CharacterController::Cleanup()
{
    if (m_Controller != nullptr)
    {
        m_Controller->release();
    }
    ForgetController();
}

// Drops the pointers without releasing anything. The contact filter holds its own copy of the
// shape pointer, which must go with them or it would be compared with later shapes.
void CharacterController::ForgetController()
{
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_ContactFilter.SetOwnShape(nullptr);
}

void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
    {
        return;
    }
    float radius = 0.0f;
    float height = 0.0f;
    GetScaledDimensions(radius, height);
    m_Controller->setRadius(radius);
    m_Controller->setHeight(height);
}

void CharacterController::TransformChanged(int32_t flags)
{
    if (m_Controller == nullptr)
    {
        return;
    }
    if ((flags & kScaleChanged) != 0)
    {
        ScaleChanged();
    }
    if ((flags & kPositionChanged) != 0)
    {
        const Vector3f center = WorldCenter();
        // A non-finite centre is not passed on, so the kit keeps its last position.
        if (IsFinite(center))
        {
            m_Controller->setPosition(VorlaPhys::ExtendedVec3(center.x, center.y, center.z));
        }
        // A move from outside ends the fall: gravity in root motion builds up from zero again.
        m_VerticalSpeed = 0.0f;
    }
}

AABB CharacterController::GetBounds()
{
    if (m_Shape == nullptr)
    {
        return Collider::GetBounds();
    }
    float radius = 0.0f;
    float height = 0.0f;
    GetScaledDimensions(radius, height);
    // The object's rotation turns no part of this box, because the controller's up direction is
    // fixed to world y. A cylinder of 1.4 with radius 0.3 reaches 0.7 + 0.3 = 1 up and down.
    return AABB(WorldCenter(), Vector3f(radius, height * 0.5f + radius, radius));
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    // Both dimensions are sent again, because the cylinder depends on the radius: at height 2,
    // going from radius 0.3 to 0.5 shortens it from 1.4 to 1.
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    SetCollisionsDisabledBit(!detect);
}

// Sweeps the controller, reports the hits, then updates flags, velocity and Transform, in that
// order. Returns the kit's collision flags, or 0 when nothing was moved. Message handlers run in
// the middle and may move or destroy things, so state read before them may be out of date after
// them.
uint32_t CharacterController::Move(const Vector3f& displacement)
{
    // A NaN or infinity would reach the double-precision position and stay there.
    if (m_Controller == nullptr || !IsFinite(displacement))
    {
        return 0;
    }
    const VorlaPhys::ExtendedVec3 before = m_Controller->getPosition();
    // A local copy, because the filters keep its address for the whole move.
    const VorlaPhys::FilterData filterData =
        m_Shape != nullptr ? m_Shape->getQueryFilterData() : VorlaPhys::FilterData();
    VorlaPhys::ControllerFilters filters(&filterData, &m_ContactFilter, &g_ControllerFilter);
    filters.mFilterFlags =
        VorlaPhys::QueryFlag::eSTATIC | VorlaPhys::QueryFlag::eDYNAMIC | VorlaPhys::QueryFlag::ePREFILTER;

    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const double now = manager != nullptr ? manager->GetSimulatedTime() : 0.0;
    // Time since the previous Move on the simulation's clock: 1.00 to 1.02 gives 0.02, and a
    // second Move at the same time gives 0. A clock that went back is held at 0.
    const float elapsed = m_LastMoveTime > 0.0 ? std::max(0.0f, float(now - m_LastMoveTime)) : 0.0f;
    m_LastMoveTime = now;
    // The kit refuses a negative or non-finite minimum, which loaded data may hold.
    const float minDistance = m_MinMoveDistance >= 0.0f && std::isfinite(m_MinMoveDistance) ? m_MinMoveDistance : 0.0f;
    const uint32_t flags = m_Controller->move(displacement, minDistance, elapsed, filters);

    // A handler may try to destroy this component while the loop still uses it. The former value
    // is put back instead of false, so a Move made from a handler does not lift the outer Move's
    // guard.
    const bool wasDisallowed = IsImmediateDestroyDisallowed();
    SetDisallowImmediateDestroy(true);
    const dynamic_array<ControllerHitRecord> hits = g_HitReport.TakeHits();
    for (const ControllerHitRecord& hit : hits)
    {
        MessageData data;
        // The message carries a pointer into the local array, valid just while the handlers run.
        data.SetPointer(&hit, kMessageParamScriptObject);
        data.scriptObject = g_HitScriptFactory != nullptr ? g_HitScriptFactory(*this, hit) : nullptr;
        SendMessageToGameObject(kControllerColliderHit, data);
        // A handler has released the controller. The remaining hits are dropped, and the flags,
        // velocity and Transform stay untouched, because there is no position left to read.
        if (m_Controller == nullptr)
        {
            SetDisallowImmediateDestroy(wasDisallowed);
            return flags;
        }
    }
    SetDisallowImmediateDestroy(wasDisallowed);

    m_CollisionFlags = flags;
    // Standing on something ends the fall; an upward speed is kept.
    if ((flags & kTouchingBelow) != 0 && m_VerticalSpeed < 0.0f)
    {
        m_VerticalSpeed = 0.0f;
    }
    // Read after the handlers, so displacement from a Move they made counts too.
    const VorlaPhys::ExtendedVec3 after = m_Controller->getPosition();
    const Vector3f oldPosition(float(before.x), float(before.y), float(before.z));
    const Vector3f newPosition(float(after.x), float(after.y), float(after.z));
    const TimeManager* time = GetTimeManager();
    // Measures the distance really covered, not the one asked for, so a blocked move yields no
    // speed. With an inverse delta time of 50, a distance of 0.1 becomes 5.
    m_Velocity = (newPosition - oldPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);

    if (Transform* transform = GetTransform())
    {
        // The controller's own move is not an outside one: its handler must not move the kit back.
        MessageHandlerTable& table = GetMessageHandlerTable();
        SetMessageSupported(table, kClassID, kTransformChanged.messageID, false);
        // The kit tracks the capsule's centre, the Transform its own origin, so the centre's world
        // offset is taken off. With the object at the origin and its centre at (0, 1, 0), a new
        // centre of (0.5, 1, 0) puts the object at (0.5, 0, 0).
        transform->SetPosition(newPosition - transform->TransformPoint(m_Center) + transform->GetPosition());
        // Support returns to the manager's setting, not plainly to true, so messages that were
        // turned off stay off.
        SetMessageSupported(table, kClassID, kTransformChanged.messageID,
                            manager == nullptr || manager->GetColliderTransformMessages());
    }
    return flags;
}

// Gravity adds to m_VerticalSpeed on each call, and Move clears it on touching ground. A disabled
// controller returns early and leaves the motion unhandled.
void CharacterController::ApplyBuiltinRootMotion(RootMotionData& motion)
{
    if (!GetEnabled())
    {
        return;
    }
    const TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const float gravityY = manager != nullptr ? manager->GetGravity().y : -9.81f;
    m_VerticalSpeed += dt * gravityY;
    const float w = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f displacement = motion.deltaPosition;
    // Blends falling with the animation's own vertical motion. From rest, dt 0.02 and gravity
    // -9.81 give a speed of -0.1962 and a fall of -0.003924; at weight 0.5 with an animated rise
    // of 0.01 the result is about 0.003.
    displacement.y = dt * m_VerticalSpeed * w + motion.deltaPosition.y * (1.0f - w);
    Move(displacement);
    if (Transform* transform = GetTransform())
    {
        // Set after the move, so Move worked out the centre's offset with the former rotation.
        transform->SetRotation(motion.targetRotation);
    }
    motion.handled = true;
}
