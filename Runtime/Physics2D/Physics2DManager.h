#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Modules/IPhysics2D.h"
#include "Runtime/Physics2D/Physics2DList.h"

#include <cstdint>
#include <memory>

class b2Body;
class b2World;
class Collider2D;
class Object;
class Rigidbody2D;
class Transform;
struct EngineLifecycleHooks;

namespace Vorla
{
class GameObject;
}

// A pose as the write-back and the interpolation keep it: the Transform's world position and rotation.
struct Rigidbody2DPose
{
    Vector3f position;
    Quaternionf rotation = Quaternionf::identity();
};

// The pose and pending-move record every Rigidbody2D carries; the manager links it into its
// interpolation list and writes the poses, the body keeps the pending moves.
struct Rigidbody2DInterpolation
{
    explicit Rigidbody2DInterpolation(Rigidbody2D* owner)
        : link(this)
        , body(owner)
    {
    }

    // What the write-back reads and writes of an awake body each step comes first, side by side, so
    // that the step touches as few of the body's cache lines as it can.
    bool pendingLinearDrag = false;
    bool pendingAngular = false;
    bool writingTransform = false;
    bool hasPreviousPose = false;
    // Seconds the body has stayed below both sleep tolerances, kept while the manager does the
    // sleeping itself.
    float sleepTimer = 0.0f;
    Rigidbody2DPose lastWritten;
    Rigidbody2DPose current; // written by the last fixed step
    Physics2DListNode<Rigidbody2DInterpolation> link;
    Rigidbody2D* body;
    Rigidbody2DPose previous;
    Vector2f savedLinearVelocity;        // the velocity from before a pending MovePosition
    Vector2f moveVelocity;               // library units: the velocity that MovePosition gave the body
    float pendingAngularVelocity = 0.0f; // radians per second, restored after a pending MoveAngle
};

// What the write-back keeps of a body's game object, good while the game object and its component
// list version are the recorded ones: its Transform and the classes of its other components, whose
// message support says whether any of them hears the body's write.
struct Rigidbody2DWriteTarget
{
    static constexpr uint8_t kClassCapacity = 6;

    const Vorla::GameObject* gameObject = nullptr;
    uint64_t componentListVersion = 0;
    Transform* transform = nullptr;
    uint8_t classCount = 0; // past the capacity the message is always sent
    int32_t classes[kClassCapacity] = {};
};

// What the per-step effector pass asks of an effector; the effector classes implement it and join
// the manager's effector list while they keep contact records.
class Physics2DStepEffector
{
public:
    Physics2DStepEffector()
        : m_EffectorNode(this)
    {
    }

    virtual bool HoldsContacts() const = 0;
    virtual void UpdateEffector(float fixedDelta) = 0;

    Physics2DListNode<Physics2DStepEffector>& GetEffectorNode() { return m_EffectorNode; }

protected:
    ~Physics2DStepEffector() = default;

private:
    Physics2DListNode<Physics2DStepEffector> m_EffectorNode;
};

// The module's one world and its ground body. The manager is recorded while a world exists.
class Physics2DManager;
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
Physics2DManager* GetPhysics2DManager();

// Makes the script-side record of a collision report for the receiver side its side flag names; the
// module's scripting part installs it (none: no script record, as in programs without scripts).
using Collision2DScriptConverter = ScriptingObject* (*)(const Collision2DReport& report);
void SetCollision2DScriptConverter(Collision2DScriptConverter converter);
Collision2DScriptConverter GetCollision2DScriptConverter();

// A world with the gravity, the module's contact hooks and a static ground body at the origin.
void CreateBox2DWorld(const Vector2f& gravity);
void DestroyBox2DWorld();
// The class initialise step of the settings: records the installed manager, makes the world with
// gravity (0, -9.81) and installs the two player-loop hooks.
void CreatePhysics2DWorld();
void DestroyPhysics2DWorld();
// After a scene unload: a world left with nothing but the bare ground body is made again with the
// settings' gravity; a world anything survived in stays.
void RecreatePhysics2DWorld();

// The life-cycle hooks: the manager made and installed as IPhysics2D, and taken down again.
void CreatePhysics2DManager();
void DestroyPhysics2DManager();

// Appends the module's life-cycle hooks; the module entry's hook registration.
void RegisterPhysics2DModule(EngineLifecycleHooks& hooks);
// Provides the module's classes to the engine's class table; run from a static initialiser, and
// again harmlessly from the module entry.
void RegisterPhysics2DClasses();

// The installed 2D physics interface: the body depth lists, the interpolation and effector lists,
// the ignored collider pairs and the switch of the colliders' transform-change handling.
class Physics2DManager final : public IPhysics2D
{
public:
    static constexpr int kDepthListCount = 64;

    Physics2DManager();
    ~Physics2DManager() override;
    Physics2DManager(const Physics2DManager&) = delete;
    Physics2DManager& operator=(const Physics2DManager&) = delete;

    void FixedStep() override;
    void InterpolateBodies() override;
    // The interpolation with the frame time, the last fixed step's time and the fixed delta given:
    // what InterpolateBodies does with the time manager's clocks.
    void InterpolateBodiesAt(double currentTime, double lastFixedStepTime, float fixedDelta);
    ScriptingObject* ConvertCollisionReport(const Collision2DReport& report) override;
    bool RaycastHits(const Ray& ray, int32_t layerMask, RaycastHit2D& hit, float distance) override;
    Object* GetHitObject(const RaycastHit2D& hit) override;

    // The queries. Depth ranges are on the colliders' Transform z (either order); hits carry one
    // entry per collider, the earliest; infinite distances stand for 100000 units.
    size_t LinecastAll(const Vector2f& start, const Vector2f& end, int32_t layerMask, dynamic_array<RaycastHit2D>& hits,
                       float minDepth, float maxDepth) const;
    size_t RaycastAll(const Vector2f& origin, const Vector2f& direction, int32_t layerMask,
                      dynamic_array<RaycastHit2D>& hits, float distance, float minDepth, float maxDepth) const;
    // The counted forms: the first `count` hits of the matching list form written to `hits`, their
    // number returned; a count of 0 returns 0 without casting.
    size_t Linecast(const Vector2f& start, const Vector2f& end, int32_t layerMask, RaycastHit2D* hits, size_t count,
                    float minDepth, float maxDepth) const;
    size_t Raycast(const Vector2f& origin, const Vector2f& direction, int32_t layerMask, RaycastHit2D* hits,
                   size_t count, float distance, float minDepth, float maxDepth) const;
    size_t GetRayIntersection(const Ray& ray, int32_t layerMask, RaycastHit2D* hits, size_t count,
                              float distance) const;
    // A box of `size` turned by `angle` degrees moved from `origin` along the direction: each
    // collider's first touch, by time of impact (the fraction, 0 to 1, of the cast), the box's centre
    // then as the centroid and the distance it travelled.
    size_t BoxCast(const Vector2f& origin, const Vector2f& size, const Vector2f& direction, int32_t layerMask,
                   RaycastHit2D* hits, size_t count, float angle, float distance, float minDepth, float maxDepth) const;
    // The colliders containing the point, by depth, smallest first.
    size_t OverlapPointAll(const Vector2f& point, int32_t layerMask, dynamic_array<Collider2D*>& colliders,
                           float minDepth, float maxDepth) const;
    // Colliders hit by a 3D ray, each where the ray crosses its depth, in the ray's order of travel.
    size_t GetRayIntersectionAll(const Ray& ray, int32_t layerMask, dynamic_array<RaycastHit2D>& hits,
                                 float distance) const;

    // Puts the body into the list of its Transform's depth (at most the last list).
    void AddRigidbody(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);
    void AddEffector(Physics2DStepEffector& effector);
    void RemoveEffector(Physics2DStepEffector& effector);

    // The interpolation list is rebuilt in the next fixed step (a body's interpolation mode changed).
    void MarkListsChanged()
    {
        m_ListsChanged = true;
        ++m_ListVersion;
    }

    // Colliders are named as objects, so the set needs nothing of the collider class.
    bool IsCollisionIgnored(const Object* a, const Object* b) const;
    // Both colliders stop colliding from their next contact, or collide again.
    void SetCollisionIgnored(const Object& a, const Object& b, bool ignore);
    void ForgetIgnoredPairs(const Object* collider);

    // Switches "OnTransformChanged" of every collider class in the message table.
    void SetColliderTransformMessages(bool on);

    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }

    // The list a body joined, for the write-back order; -1 when it is in none.
    int GetDepthListOf(const Rigidbody2D& body) const;

    size_t GetInterpolationCount() const { return m_Interpolation.Count(); }

    // Awake body steps whose motion reached the library's per-step limit (2 units or 90 degrees).
    uint32_t GetSpeedLimitCount() const { return m_SpeedLimitCount; }

private:
    struct IgnoredPairs;

    // One body of the write-back, in the order of the depth lists: what the step needs to write an
    // awake body without visiting the Rigidbody2D's other data or its game object. Good while the
    // lists and every component list are the ones the table was made or checked with; a body that
    // leaves the lists during the write-back leaves an entry without a body.
    struct WriteBackEntry
    {
        Rigidbody2D* rigidbody;
        b2Body* body;
        Transform* transform; // none: the body has no game object
        uint16_t classSet;    // the entry of m_ClassSets naming the other components' classes
        uint8_t list;         // the depth list the body is in
    };

    // The classes of the components beside a body; several bodies share one entry.
    struct WriteBackClassSet
    {
        uint8_t count; // past the capacity the message is always sent
        int32_t classes[Rigidbody2DWriteTarget::kClassCapacity];
    };

    void RecordPreviousPoses();
    void WriteBackFromTheTable(float fixedDelta, bool ownSleeping);
    void WriteBackAlongTheLists(float fixedDelta, bool ownSleeping, bool bodyIgnoresWrite);
    void NoteLeaveDuringWriteBack(const Rigidbody2D& body);
    void NoteJoinDuringWriteBack(Rigidbody2D& body, int list);
    void RebuildWriteBackTable();
    void RefreshWriteTargets();
    uint16_t FindClassSet(const Rigidbody2DWriteTarget& target);
    void FindWhichClassSetsHear();
    bool WritePlainBody(const WriteBackEntry& entry, float fixedDelta, uint64_t& changes);
    void WriteBackBody(Rigidbody2D& body, float fixedDelta, bool ownSleeping, bool bodyIgnoresWrite);
    void CountSpeedLimit(Rigidbody2D& body, float fixedDelta);

    std::unique_ptr<IgnoredPairs> m_IgnoredPairs;
    Physics2DList<Rigidbody2D> m_DepthLists[kDepthListCount];
    Physics2DList<Rigidbody2DInterpolation> m_Interpolation;
    Physics2DList<Physics2DStepEffector> m_Effectors;
    dynamic_array<int32_t> m_ColliderClasses;
    dynamic_array<WriteBackEntry> m_WriteBack;
    dynamic_array<WriteBackClassSet> m_ClassSets;
    dynamic_array<uint8_t> m_ClassSetHeard; // by class set: a component may hear the body's write
    uint64_t m_ListVersion = 0;             // counts the joins and leaves of the depth lists
    uint64_t m_WriteBackListVersion = ~uint64_t(0);
    uint64_t m_WriteBackComponentVersion = 0;
    uint64_t m_WriteBackWorldVersion = 0;
    static constexpr size_t kNotWritingBack = ~size_t(0);
    size_t m_WriteBackVisiting = kNotWritingBack; // the entry whose full write-back runs
    bool m_ColliderTransformMessages = true;
    bool m_ListsChanged = true;
    bool m_SpeedLimitReported = false;
    uint32_t m_SpeedLimitCount = 0;
};
