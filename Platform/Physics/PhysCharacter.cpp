// Character controllers over Bullet's convex sweeps. Bullet's own kinematic character controller
// has no per-shape filter, no per-shape hit report and no double-precision position, so the move
// is ours: an up pass (the move's rise plus the step offset), a side pass that slides along what
// it meets (too steep a slope counts as a wall), and a down pass (the move's fall plus the step
// taken back). A step that lands on too steep a slope is undone and the move made without it.
#include "Platform/Physics/PhysCharacter.h"

#include "Platform/Physics/PhysActors.h"
#include "Platform/Physics/PhysPhysics.h"
#include "Platform/Physics/PhysScene.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <algorithm>
#include <cmath>

namespace VorlaPhys
{
// The position, up vector and sizes are checked together here, so createController can build an
// actor from them without further tests. A NaN in a field fails its isfinite test.
bool CapsuleControllerDesc::isValid() const
{
    const float length = Magnitude(upDirection);
    // The step offset may be zero but not more than the whole capsule: a height of 1 and a radius
    // of 0.3 allow 1.6. The slope limit is the cosine between the ground's normal and the up
    // vector, hence the range 0 to 1; about 0.707 stands for 45 degrees.
    return std::isfinite(radius) && radius > 0.0f && std::isfinite(height) && height > 0.0f &&
           std::isfinite(contactOffset) && contactOffset > 0.0f && std::isfinite(stepOffset) && stepOffset >= 0.0f &&
           stepOffset <= height + 2.0f * radius && std::isfinite(slopeLimit) && slopeLimit >= 0.0f &&
           slopeLimit <= 1.0f && std::isfinite(length) && std::fabs(length - 1.0f) < 1e-3f &&
           std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
}

namespace Detail
{
namespace
{
// Kept clear of every surface, on top of the contact offset, so that the next sweep starts free.
constexpr float kSkin = 1e-3f;
// Bounds the sweeps of one side or down pass. Motion still left after the eighth hit is dropped.
constexpr int kSlideIterations = 8;

class ControllerManagerImpl;
class CapsuleControllerImpl;

// Fills the controller's own scratch list, so that a sweep allocates nothing once it has grown.
struct Candidates final : btBroadphaseAabbCallback
{
    // Clearing here lets the controller use one list for sweep after sweep. A second Candidates on
    // the same list would wipe the first one's results.
    explicit Candidates(KitVector<btCollisionObject*>& list)
        : objects(list)
    {
        objects.clear();
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

    KitVector<btCollisionObject*>& objects;
};

// The nearest hit of one sweep. The fraction is the part of the motion covered before contact, and
// the normal is in world space.
struct SweepHit
{
    ShapeImpl* shape = nullptr;
    btScalar fraction = 1;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    uint32_t triangle = 0;
};

// A contact met during a move, kept with the surface's true normal even where SlideMove flattens
// its own copy. Report reads these once the move is over.
struct Touch
{
    ShapeImpl* shape;
    btVector3 point;
    btVector3 normal;
};

// Keeps the nearest hit that opposes the motion. Sweep makes a new one for each shape, so that a
// result can be tied to its shape.
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback
{
    explicit ClosestSweep(const btVector3& motion)
        : m_Motion(motion)
    {
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // Bullet may give the normal in the hit object's own frame. It has to be in world space
        // before it is compared with the motion, which is a world vector.
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A surface the move leaves does not hold it.
        if (normal.dot(m_Motion) >= 0 || result.m_hitFraction >= m_closestHitFraction)
        {
            // Returning the unchanged fraction leaves the search bound as it was, so Bullet goes
            // on looking for nearer hits.
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_Normal = normal;
        m_Point = result.m_hitPointLocal;
        // Bullet passes no shape info for shapes without parts, and the index can be negative.
        // Both cases end as triangle 0, since a negative number cast to unsigned would become a
        // huge index.
        m_Triangle =
            result.m_localShapeInfo != nullptr ? uint32_t(std::max(0, result.m_localShapeInfo->m_triangleIndex)) : 0;
        m_Hit = true;
        return m_closestHitFraction;
    }

    btVector3 m_Motion;
    btVector3 m_Normal;
    btVector3 m_Point;
    uint32_t m_Triangle = 0;
    bool m_Hit = false;
};

// Turns one unit vector onto another. Refresh and Sweep use it with different `from` axes, because
// the two capsule types lie along different axes.
btQuaternion ShortestArc(const btVector3& from, const btVector3& to)
{
    // With opposite vectors the cross product vanishes and the usual formula has no axis to turn
    // about, so that case is handled apart.
    const btScalar d = from.dot(to);
    if (d < btScalar(-1) + btScalar(1e-6))
    {
        // Half a turn about any axis across `from`.
        btVector3 axis = from.cross(btVector3(1, 0, 0));
        // The cross product with x is null when `from` lies along x itself, and then z serves. For
        // x to minus x the axis becomes (0, -1, 0), and half a turn about it gives the wanted
        // result.
        if (axis.length2() < 1e-6f)
        {
            axis = from.cross(btVector3(0, 0, 1));
        }
        return btQuaternion(axis.normalized(), SIMD_PI);
    }
    return shortestArcQuat(from, to);
}

// One capsule moved by sweeps, with a rigid actor that shows it to the rest of the scene.
// m_Position is the authority and the actor's pose is a single-precision copy written by Refresh,
// so a change of position, radius or height has to end in Refresh.
class CapsuleControllerImpl final : public CapsuleController, public KitObject
{
public:
    CapsuleControllerImpl(ControllerManagerImpl& manager, const CapsuleControllerDesc& desc, RigidDynamicImpl& actor,
                          Shape& shape)
        : m_Manager(manager)
        , m_Actor(actor)
        , m_Shape(shape)
        , m_Position(desc.position)
        , m_Up(ToBullet(desc.upDirection))
        , m_Desc(desc)
    {
        userData = desc.userData;
    }

    void release() override;
    ControllerCollisionFlags move(const Vector3f& disp, float minDist, float elapsedTime,
                                  const ControllerFilters& filters) override;
    bool setPosition(const ExtendedVec3& position) override;

    const ExtendedVec3& getPosition() const override { return m_Position; }

    RigidDynamic* getActor() const override { return &m_Actor; }

    Shape* getShape() const override { return &m_Shape; }

    Vector3f getUpDirection() const override { return FromBullet(m_Up); }

    void setStepOffset(float offset) override
    {
        // The upper bound follows the present height and radius, by the same rule as isValid.
        if (CheckValue(offset, 0.0f, m_Desc.height + 2 * m_Desc.radius, "Controller::setStepOffset"))
        {
            m_Desc.stepOffset = offset;
        }
    }

    float getStepOffset() const override { return m_Desc.stepOffset; }

    void setSlopeLimit(float slopeLimit) override
    {
        // The limit is a cosine: 0 accepts anything up to a vertical wall as ground, while values
        // near 1 accept almost level ground alone.
        if (CheckValue(slopeLimit, 0.0f, 1.0f, "Controller::setSlopeLimit"))
        {
            m_Desc.slopeLimit = slopeLimit;
        }
    }

    float getSlopeLimit() const override { return m_Desc.slopeLimit; }

    void setContactOffset(float offset) override
    {
        // Has to stay above zero. The offset widens the capsule that Sweep casts, not the actor's
        // shape, so no Refresh is needed.
        if (CheckValue(offset, 1e-6f, 1e30f, "Controller::setContactOffset"))
        {
            m_Desc.contactOffset = offset;
        }
    }

    float getContactOffset() const override { return m_Desc.contactOffset; }

    ControllerManager& getManager() const override;
    bool setRadius(float radius) override;

    float getRadius() const override { return m_Desc.radius; }

    bool setHeight(float height) override;

    float getHeight() const override { return m_Desc.height; }

    CapsuleClimbingMode::Enum getClimbingMode() const override { return m_Desc.climbingMode; }

    ActorCore& Core() const { return m_Actor; }

    // The capsule's shape and pose follow the radius, height and position.
    void Refresh();

private:
    // Both bounds are allowed values. The isfinite test is needed because NaN compares false with
    // either bound and would pass. A refused value is reported and the caller keeps the old one.
    bool CheckValue(float value, float lowest, float highest, const char* call) const
    {
        if (!std::isfinite(value) || value < lowest || value > highest)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: %g is out of range.", call, double(value));
            return false;
        }
        return true;
    }

    // The closest shape the inflated capsule meets moving from `from` by `motion`.
    bool Sweep(const btVector3& from, const btVector3& motion, const ControllerFilters& filters, SweepHit& hit) const;
    // Moves as far as it can, sliding `iterations` times; each hit goes to `touches`.
    btVector3 SlideMove(btVector3 position, btVector3 motion, int iterations, bool side, float minDist,
                        const ControllerFilters& filters, bool& hitAny, btVector3& lastNormal);
    void Report(const Vector3f& disp);

    ControllerManagerImpl& m_Manager;
    RigidDynamicImpl& m_Actor;
    Shape& m_Shape;
    // Double precision, changed by setPosition and by the distance each move covers.
    ExtendedVec3 m_Position;
    // Fixed at construction. Its length is 1 within the tolerance of isValid, and the dot products
    // below rely on that.
    btVector3 m_Up;
    // Holds the live settings. Its position field is just the starting point, as m_Position takes
    // over from there.
    CapsuleControllerDesc m_Desc;
    // Filled by SlideMove, emptied at the start of each attempt of a move and again by Report.
    KitVector<Touch> m_Touches;
    // The sweeps' and the report's working lists, kept between moves.
    mutable KitVector<btCollisionObject*> m_CandidateScratch;
    mutable KitVector<ActorCore*> m_ActorScratch;
    KitVector<ShapeImpl*> m_SeenScratch;
};

// Owns the controllers of one scene and tells whether an actor belongs to one of them. Sweep and
// Report need that answer to treat other characters differently from ordinary shapes.
class ControllerManagerImpl final : public ControllerManager, public KitObject
{
public:
    explicit ControllerManagerImpl(SceneImpl& scene)
        : m_Scene(scene)
    {
        m_Scene.m_HasControllerManager = true;
    }

    ~ControllerManagerImpl()
    {
        // The controllers have to go while the manager is whole, because their release calls
        // Forget on it. The flag falls afterwards, and from then on the scene can have a new
        // manager.
        purgeControllers();
        m_Scene.m_HasControllerManager = false;
    }

    void release() override;

    Scene& getScene() const override { return m_Scene; }

    uint32_t getNbControllers() const override { return static_cast<uint32_t>(m_Controllers.size()); }

    Controller* getController(uint32_t index) override
    {
        return index < m_Controllers.size() ? m_Controllers[index] : nullptr;
    }

    Controller* createController(const CapsuleControllerDesc& desc) override;

    void purgeControllers() override
    {
        // Each release erases the controller from this list through Forget, so the loop takes the
        // last one until none is left. Iterators over the list would not survive that.
        while (!m_Controllers.empty())
        {
            m_Controllers.back()->release();
        }
    }

    // Linear search by the actor's address. Null means that the actor is not a controller of this
    // manager.
    CapsuleControllerImpl* ControllerOf(const ActorCore& actor) const
    {
        for (CapsuleControllerImpl* controller : m_Controllers)
        {
            if (&controller->Core() == &actor)
            {
                return controller;
            }
        }
        return nullptr;
    }

    void Forget(CapsuleControllerImpl& controller)
    {
        // The controller has to be in the list still, since erasing the end iterator is undefined.
        m_Controllers.erase(std::find(m_Controllers.begin(), m_Controllers.end(), &controller));
    }

    SceneImpl& m_Scene;

private:
    KitVector<CapsuleControllerImpl*> m_Controllers;
};

void CapsuleControllerImpl::release()
{
    // The manager drops its pointer before anything is destroyed. The shape was made on the actor
    // and gets no release of its own here.
    m_Manager.Forget(*this);
    m_Actor.release();
    delete this;
}

ControllerManager& CapsuleControllerImpl::getManager() const
{
    return m_Manager;
}

void CapsuleControllerImpl::Refresh()
{
    // The actor's capsule lies along its local x axis, so the shape is turned from x to the up
    // vector. The actor itself stays unrotated.
    const btQuaternion alongUp = ShortestArc(btVector3(1, 0, 0), m_Up);
    // The description's height is the distance between the centres of the two end spheres, and the
    // geometry takes half of it: 1.2 becomes 0.6.
    m_Shape.setGeometry(CapsuleGeometry(m_Desc.radius, 0.5f * m_Desc.height));
    m_Shape.setLocalPose(Transform(Vector3f::zero, Quaternionf(alongUp.x(), alongUp.y(), alongUp.z(), alongUp.w())));
    m_Actor.setGlobalPose(Transform(Vector3f(float(m_Position.x), float(m_Position.y), float(m_Position.z))), true);
}

bool CapsuleControllerImpl::setPosition(const ExtendedVec3& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Controller::setPosition: the position is not finite.");
        return false;
    }
    if (!m_Actor.CheckWritable("Controller::setPosition"))
    {
        return false;
    }
    // This is a jump: nothing is swept on the way, and the new place is not tested for overlap.
    m_Position = position;
    Refresh();
    return true;
}

bool CapsuleControllerImpl::setRadius(float radius)
{
    if (!CheckValue(radius, 1e-6f, 1e30f, "CapsuleController::setRadius") ||
        !m_Actor.CheckWritable("CapsuleController::setRadius"))
    {
        return false;
    }
    m_Desc.radius = radius;
    Refresh();
    return true;
}

bool CapsuleControllerImpl::setHeight(float height)
{
    if (!CheckValue(height, 1e-6f, 1e30f, "CapsuleController::setHeight") ||
        !m_Actor.CheckWritable("CapsuleController::setHeight"))
    {
        return false;
    }
    // The position is the capsule's centre, so it grows at both ends. Going from a height of 1 to
    // 2 puts the lower end 0.5 further down.
    m_Desc.height = height;
    Refresh();
    return true;
}

bool CapsuleControllerImpl::Sweep(const btVector3& from, const btVector3& motion, const ControllerFilters& filters,
                                  SweepHit& hit) const
{
    // The contact offset widens the cast capsule, so a hit is found while the real capsule is
    // still that far away. Bullet's capsule lies along y, which is why the rotation below starts
    // from y and not x.
    btCapsuleShape cast(m_Desc.radius + m_Desc.contactOffset, m_Desc.height);
    const btQuaternion rotation = ShortestArc(btVector3(0, 1, 0), m_Up);
    const btTransform start(rotation, from);
    const btTransform end(rotation, from + motion);
    btVector3 min0;
    btVector3 max0;
    btVector3 min1;
    btVector3 max1;
    cast.getAabb(start, min0, max0);
    cast.getAabb(end, min1, max1);
    // The rotation is the same at both ends, so the union of the two boxes covers the whole path.
    min0.setMin(min1);
    max0.setMax(max1);
    Candidates candidates(m_CandidateScratch);
    // Done before the broadphase is queried and the actors' poses are read below.
    m_Manager.m_Scene.RefreshStaleActors();
    m_Manager.m_Scene.GetWorld()->getBroadphase()->aabbTest(min0, max0, candidates);
    KitVector<ActorCore*>& actors = m_ActorScratch;
    actors.clear();
    for (btCollisionObject* object : candidates.objects)
    {
        // Some objects lead to their actor directly. A ghost object carries a shape in its user
        // pointer, and its actor is found through that.
        ActorCore* actor = BodyActor(object);
        if (actor == nullptr && btGhostObject::upcast(object) != nullptr && object->getUserPointer() != nullptr)
        {
            actor = &static_cast<ShapeImpl*>(object->getUserPointer())->GetActorCore();
        }
        // The controller's own actor would block it at the start. An actor that owns several
        // objects is listed once, because all its shapes are swept below anyway.
        if (actor != nullptr && actor != &m_Actor && std::find(actors.begin(), actors.end(), actor) == actors.end())
        {
            actors.push_back(actor);
        }
    }
    QueryFilterData filterData;
    filterData.flags = filters.mFilterFlags;
    if (filters.mFilterData != nullptr)
    {
        filterData.data = *filters.mFilterData;
    }
    // A hit has to beat the full motion to count. If none does, the result is false and the hit's
    // shape stays null.
    hit.fraction = 1;
    bool found = false;
    for (ActorCore* actor : actors)
    {
        if (const CapsuleControllerImpl* other = m_Manager.ControllerOf(*actor))
        {
            // A refusal skips the other controller with all its shapes. Without a callback,
            // controllers go through the same shape filter as other actors.
            if (filters.mCCTFilterCallback != nullptr && !filters.mCCTFilterCallback->filter(*this, *other))
            {
                continue;
            }
        }
        for (ShapeImpl* shape : actor->m_Shapes)
        {
            HitFlags flags = HitFlag::eDEFAULT;
            // Triggers do not stop a character. Any filter answer other than eNONE does, so a
            // touch counts as a block here.
            if (shape->IsTrigger() ||
                PreFilterShape(*shape, filterData, filters.mFilterCallback, flags) == QueryHitType::eNONE)
            {
                continue;
            }
            ClosestSweep result(motion);
            // A temporary object that is not added to the world. It lets Bullet test this one
            // shape at its own pose, which ties the filter and the hit to a single shape.
            btCollisionObject object;
            object.setCollisionShape(shape->GetBulletShape());
            const btTransform pose = actor->ShapeWorldPose(*shape);
            object.setWorldTransform(pose);
            btCollisionWorld::objectQuerySingle(&cast, start, end, &object, shape->GetBulletShape(), pose, result, 0);
            // At equal fractions the shape tested first is kept.
            if (result.m_Hit && result.m_closestHitFraction < hit.fraction)
            {
                hit.fraction = result.m_closestHitFraction;
                hit.shape = shape;
                hit.normal = result.m_Normal.normalized();
                hit.point = result.m_Point;
                hit.triangle = result.m_Triangle;
                found = true;
            }
        }
    }
    return found;
}

// Returns the position reached. hitAny is set but not cleared here, so the caller resets it before
// each pass. lastNormal keeps its old value when nothing is hit.
btVector3 CapsuleControllerImpl::SlideMove(btVector3 position, btVector3 motion, int iterations, bool side,
                                           float minDist, const ControllerFilters& filters, bool& hitAny,
                                           btVector3& lastNormal)
{
    const btVector3 intended = motion;
    for (int i = 0; i < iterations; ++i)
    {
        const btScalar length = motion.length();
        if (length <= std::max(minDist, 1e-6f))
        {
            break;
        }
        SweepHit hit;
        if (!Sweep(position, motion, filters, hit))
        {
            position += motion;
            break;
        }
        hitAny = true;
        lastNormal = hit.normal;
        // Stops short of the contact by the skin, but does not go backwards. A motion of 0.5 with
        // a hit at 0.4 travels 0.199, and a hit at 0 leaves the position where it is.
        const btScalar travel = std::max(btScalar(0), hit.fraction * length - kSkin);
        position += motion * (travel / length);
        m_Touches.push_back(Touch{hit.shape, hit.point, hit.normal});
        btVector3 normal = hit.normal;
        if (side && normal.dot(m_Up) < m_Desc.slopeLimit)
        {
            // Too steep to walk: a wall, whatever its lean.
            normal -= m_Up * normal.dot(m_Up);
            // The normal was almost straight along the up axis, as under a ceiling, so no sideways
            // direction is left to slide against.
            if (normal.length2() < 1e-8f)
            {
                break;
            }
            normal.normalize();
        }
        // What was not travelled goes on without its part into the surface. In the 0.5 example
        // 0.301 remains; if the motion was (0.3, 0, -0.4) against a normal of (0, 0, 1), the next
        // one is about (0.18, 0, 0).
        btVector3 remaining = motion * (1 - travel / length);
        remaining -= normal * remaining.dot(normal);
        // Never back against the move asked for.
        if (remaining.dot(intended) <= 0)
        {
            break;
        }
        motion = remaining;
    }
    return position;
}

// Tells the user's callback about each shape touched, once per shape and with its first contact.
// The direction and length describe the displacement asked for, not the distance covered.
void CapsuleControllerImpl::Report(const Vector3f& disp)
{
    UserControllerHitReport* report = m_Desc.reportCallback;
    KitVector<ShapeImpl*>& seen = m_SeenScratch;
    seen.clear();
    const float length = Magnitude(disp);
    const Vector3f dir = length > 0 ? disp / length : Vector3f::zero;
    for (const Touch& touch : m_Touches)
    {
        if (std::find(seen.begin(), seen.end(), touch.shape) != seen.end())
        {
            continue;
        }
        seen.push_back(touch.shape);
        if (report == nullptr)
        {
            continue;
        }
        ActorCore& actor = touch.shape->GetActorCore();
        // Another character goes to onControllerHit alone and does not appear as a shape hit as
        // well.
        if (CapsuleControllerImpl* other = m_Manager.ControllerOf(actor))
        {
            ControllersHit hit;
            hit.controller = this;
            hit.other = other;
            hit.worldPos = ExtendedVec3(touch.point.x(), touch.point.y(), touch.point.z());
            hit.worldNormal = FromBullet(touch.normal);
            hit.dir = dir;
            hit.length = length;
            report->onControllerHit(hit);
            continue;
        }
        ControllerShapeHit hit;
        hit.controller = this;
        hit.shape = touch.shape;
        hit.actor = &actor.Face();
        hit.worldPos = ExtendedVec3(touch.point.x(), touch.point.y(), touch.point.z());
        hit.worldNormal = FromBullet(touch.normal);
        hit.dir = dir;
        hit.length = length;
        report->onShapeHit(hit);
    }
    // The touches hold plain pointers to shapes, so they are not kept beyond the move.
    m_Touches.clear();
}

// Returns which of the three passes met something. Refused input or a scene that cannot be written
// gives 0 and leaves the position alone.
ControllerCollisionFlags CapsuleControllerImpl::move(const Vector3f& disp, float minDist, float elapsedTime,
                                                     const ControllerFilters& filters)
{
    if (!IsFinite(disp) || !IsFinite(minDist) || minDist < 0.0f || !IsFinite(elapsedTime) || elapsedTime < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Controller::move: the displacement, minimum distance and time must be finite.");
        return 0;
    }
    if (!m_Actor.CheckWritable("Controller::move"))
    {
        return 0;
    }
    // The sweeps run from this narrowed position. It is not written back; the double position
    // receives the difference at the end.
    const btVector3 start(btScalar(m_Position.x), btScalar(m_Position.y), btScalar(m_Position.z));
    const btVector3 motion = ToBullet(disp);
    // Splits the move along the up vector. With y up, (0.1, -0.2, 0) has a rise of -0.2 and a
    // sideways part of (0.1, 0, 0).
    const btScalar rise = motion.dot(m_Up);
    const btVector3 sideways = motion - m_Up * rise;
    ControllerCollisionFlags flags = 0;
    btVector3 position = start;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // A step that was undone must not leave flags or touches behind, so each attempt begins
        // from nothing and from the same start.
        flags = 0;
        m_Touches.clear();
        // A move without a sideways part is not lifted, and the second attempt has no step at all.
        // The undo test below therefore cannot succeed twice.
        const float step = attempt == 0 && sideways.length2() > 0 ? m_Desc.stepOffset : 0.0f;
        bool hit = false;
        btVector3 normal(0, 0, 0);
        const btVector3 up = m_Up * (std::max(btScalar(0), rise) + step);
        position = SlideMove(start, up, 1, false, 0.0f, filters, hit, normal);
        if (hit)
        {
            flags |= ControllerCollisionFlag::eCOLLISION_UP;
        }
        // The part of the lift that belongs to the step. If a ceiling stops a step of 0.3 after
        // 0.1, this is 0.1. It turns negative when even the move's own rise was cut short.
        const btScalar raised = (position - start).dot(m_Up) - std::max(btScalar(0), rise);
        hit = false;
        position = SlideMove(position, sideways, kSlideIterations, true, minDist, filters, hit, normal);
        if (hit)
        {
            flags |= ControllerCollisionFlag::eCOLLISION_SIDES;
        }
        hit = false;
        // Gives back the lift really gained and adds the fall: a fall of 0.2 after a raise of 0.3
        // goes down 0.5. The clamp keeps a negative raise from pushing the capsule up.
        const btVector3 down = m_Up * (std::min(btScalar(0), rise) - std::max(btScalar(0), raised));
        // With `side` false the true normals are used, so a fall that meets a slope can run on
        // along it.
        position = SlideMove(position, down, kSlideIterations, false, 0.0f, filters, hit, normal);
        if (hit)
        {
            flags |= ControllerCollisionFlag::eCOLLISION_DOWN;
        }
        // A step that ends on too steep a ground is undone.
        if (step > 0 && raised > 0 && hit && normal.dot(m_Up) < m_Desc.slopeLimit)
        {
            continue;
        }
        break;
    }
    const btVector3 moved = position - start;
    m_Position.x += double(moved.x());
    m_Position.y += double(moved.y());
    m_Position.z += double(moved.z());
    // The actor is placed before the report, so the callbacks find the controller at its new
    // position.
    Refresh();
    Report(disp);
    return flags;
}

void ControllerManagerImpl::release()
{
    delete this;
}

Controller* ControllerManagerImpl::createController(const CapsuleControllerDesc& desc)
{
    if (!desc.isValid())
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "ControllerManager::createController: the capsule description is not valid.");
        return nullptr;
    }
    if (!m_Scene.CheckWritable("ControllerManager::createController"))
    {
        return nullptr;
    }
    PhysicsImpl& physics = m_Scene.m_Physics;
    // The description may leave the material out, and the physics' default one then serves.
    Material* material = desc.material != nullptr ? desc.material : physics.GetDefaultMaterial();
    const Vector3f position(float(desc.position.x), float(desc.position.y), float(desc.position.z));
    RigidDynamic* actor = physics.createRigidDynamic(Transform(position));
    if (actor == nullptr)
    {
        return nullptr;
    }
    // Kinematic, because the pose comes from the sweeps and the simulation must not move it.
    actor->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
    Shape* shape = actor->createShape(CapsuleGeometry(desc.radius, 0.5f * desc.height), *material);
    if (shape == nullptr)
    {
        // Nothing else refers to the actor yet, so it has to be released here or it would leak.
        actor->release();
        return nullptr;
    }
    m_Scene.addActor(*actor);
    CapsuleControllerImpl* controller =
        new CapsuleControllerImpl(*this, desc, static_cast<RigidDynamicImpl&>(*actor), *shape);
    // createShape made the capsule along x. This call turns it to the up vector.
    controller->Refresh();
    m_Controllers.push_back(controller);
    return controller;
}
} // namespace

ControllerManager* CreateControllerManager(Scene& scene)
{
    SceneImpl& impl = static_cast<SceneImpl&>(scene);
    // The manager's constructor raises the flag and its destructor lowers it. ControllerOf knows
    // one manager's list, so characters of a second manager would be taken for plain shapes.
    if (impl.m_HasControllerManager)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "VorlaPhys::CreateControllerManager: the scene has one.");
        return nullptr;
    }
    return new ControllerManagerImpl(impl);
}
} // namespace Detail
} // namespace VorlaPhys
