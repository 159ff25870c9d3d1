#include "Runtime/Physics2D/Physics2DManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/ContactFilter2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>
#include <utility>

namespace
{
constexpr int32_t kCollider2DClassID = 53;
constexpr float kDefaultFixedDelta = 0.02f;
// The library scales a body moving faster than its per-step limit down to exactly the limit.
constexpr float kLimitTolerance = 1e-4f;
// How many bodies ahead the write-back asks for the lines it will read.
constexpr size_t kWriteBackPrefetchDistance = 4;

// The module's one static record: the installed manager while a world exists, the world and its
// ground body.
struct Physics2DGlobals
{
    Physics2DManager* manager;
    b2World* world;
    b2Body* groundBody;
};

Physics2DGlobals g_Physics2D;
// The manager the life-cycle hook made and owns.
Physics2DManager* g_OwnedManager = nullptr;

void Physics2DFixedStepHook()
{
    if (g_Physics2D.manager != nullptr)
    {
        g_Physics2D.manager->FixedStep();
    }
}

void Physics2DFrameHook()
{
    if (g_Physics2D.manager != nullptr)
    {
        g_Physics2D.manager->InterpolateBodies();
    }
}

// A post-initialisation hook the module adds and that has nothing to do.
void Physics2DPostInitialize() {}

Quaternionf RotationAboutZ(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// How the write-back reaches the Transform's listeners. The body's own handler ignores the change
// while `writingTransform` is set and the manager has the collider messages off (or the body's class
// is kept from the message): the message may then pass over the body, and where no other component
// of the game object supports it, the components are not visited at all.
enum class PoseListeners
{
    kAll,
    kAllButBody,
    kNoComponent,
};

void WritePose(Rigidbody2DInterpolation& record, Transform& transform, const Vector3f& position,
               const Quaternionf& rotation, PoseListeners listeners)
{
    record.writingTransform = true;
    switch (listeners)
    {
        case PoseListeners::kAll:
            transform.SetPositionAndRotation(position, rotation);
            break;
        case PoseListeners::kAllButBody:
            transform.SetPositionAndRotationFrom(position, rotation, *record.body);
            break;
        case PoseListeners::kNoComponent:
            transform.SetPositionAndRotationUnheard(position, rotation);
            break;
    }
    record.writingTransform = false;
    record.lastWritten = Rigidbody2DPose{position, rotation};
}

// The body's Transform, the game object's looked up again only when its component list changed;
// `othersHear` says whether a component besides the body supports the change message now.
Transform* FindWriteTarget(Rigidbody2D& body, bool& othersHear)
{
    othersHear = true;
    Vorla::GameObject* gameObject = body.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        return nullptr;
    }
    Rigidbody2DWriteTarget& target = body.GetWriteTarget();
    if (target.gameObject != gameObject || target.componentListVersion != gameObject->GetComponentListVersion())
    {
        target.gameObject = gameObject;
        target.componentListVersion = gameObject->GetComponentListVersion();
        target.transform = static_cast<Transform*>(gameObject->GetTransform());
        target.classCount = 0;
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            const Vorla::Component* component = gameObject->GetComponentAtIndex(i);
            if (component == nullptr || component == &body)
            {
                continue;
            }
            if (target.classCount < Rigidbody2DWriteTarget::kClassCapacity)
            {
                target.classes[target.classCount] = gameObject->GetComponentClassIDAtIndex(i);
            }
            target.classCount = uint8_t(std::min<size_t>(target.classCount + 1u, 255u));
        }
    }
    if (target.classCount <= Rigidbody2DWriteTarget::kClassCapacity)
    {
        const MessageHandlerTable& table = GetMessageHandlerTable();
        othersHear = false;
        for (uint8_t i = 0; i < target.classCount && !othersHear; ++i)
        {
            othersHear = table.HasSupport(target.classes[i], kTransformChanged.messageID);
        }
    }
    return target.transform;
}
} // namespace

// Pairs of colliders ordered by instance id, the lower first.
struct Physics2DManager::IgnoredPairs
{
    using Pair = std::pair<const Object*, const Object*>;

    struct Hash
    {
        size_t operator()(const Pair& pair) const
        {
            const size_t a = std::hash<const void*>()(pair.first);
            const size_t b = std::hash<const void*>()(pair.second);
            return a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
        }
    };

    static Pair Ordered(const Object* a, const Object* b)
    {
        return a->GetInstanceID() <= b->GetInstanceID() ? Pair(a, b) : Pair(b, a);
    }

    std::unordered_set<Pair, Hash> pairs;
};

float GetPhysics2DFixedDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDelta;
}

namespace
{
float g_WorldScale = 1.0f;
} // namespace

float GetPhysics2DWorldScale()
{
    return g_WorldScale;
}

bool SetPhysics2DWorldScale(float engineUnitsPerLibraryUnit)
{
    if (!std::isfinite(engineUnitsPerLibraryUnit) || engineUnitsPerLibraryUnit <= 0.0f)
    {
        WarningString("Physics2D: a world-unit scale must be a positive number; the scale is unchanged.");
        return false;
    }
    if (engineUnitsPerLibraryUnit == g_WorldScale)
    {
        return true;
    }
    const b2World* world = g_Physics2D.world;
    const b2Body* ground = g_Physics2D.groundBody;
    if (world != nullptr && (world->GetBodyCount() > 1 || world->GetJointCount() != 0 ||
                             (ground != nullptr && ground->GetFixtureList() != nullptr)))
    {
        WarningString("Physics2D: the world-unit scale can only change while the world holds no body or collider; "
                      "the scale is unchanged.");
        return false;
    }
    g_WorldScale = engineUnitsPerLibraryUnit;
    if (world != nullptr)
    {
        const b2Vec2 gravity = g_Physics2D.world->GetGravity();
        const Physics2DSettings* settings = GetPhysics2DSettings();
        const Vector2f engineGravity = settings != nullptr ? settings->GetGravity() : Vector2f(gravity.x, gravity.y);
        const Vector2f library = ToLibrary(engineGravity);
        g_Physics2D.world->SetGravity(b2Vec2(library.x, library.y));
    }
    return true;
}

b2World* GetPhysics2DWorld()
{
    return g_Physics2D.world;
}

b2Body* GetPhysics2DGroundBody()
{
    return g_Physics2D.groundBody;
}

Physics2DManager* GetPhysics2DManager()
{
    return g_Physics2D.manager;
}

void CreateBox2DWorld(const Vector2f& gravity)
{
    const Vector2f library = ToLibrary(gravity);
    g_Physics2D.world = new b2World(b2Vec2(library.x, library.y));
    g_Physics2D.world->SetAllowSleeping(GetPhysics2DTuning().useLibrarySleeping);
    g_Physics2D.world->SetContactFilter(&GetPhysics2DContactFilter());
    g_Physics2D.world->SetContactListener(&GetPhysics2DCollisionListener().GetLibraryListener());
    const b2BodyDef ground;
    g_Physics2D.groundBody = g_Physics2D.world->CreateBody(&ground);
}

void DestroyBox2DWorld()
{
    b2World* world = g_Physics2D.world;
    if (world == nullptr)
    {
        return;
    }
    // Colliders and bodies that outlive the world let go of theirs first, so none keeps freed ones.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        while (body->GetFixtureList() != nullptr)
        {
            auto* collider = reinterpret_cast<Collider2D*>(body->GetFixtureList()->GetUserData().pointer);
            if (collider == nullptr)
            {
                body->DestroyFixture(body->GetFixtureList());
                continue;
            }
            collider->DestroyFixtures(false);
        }
    }
    for (b2Body* body = world->GetBodyList(); body != nullptr;)
    {
        b2Body* next = body->GetNext();
        if (auto* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
        {
            rigidbody->HandleDeactivation(Vorla::kPlainDeactivation);
        }
        body = next;
    }
    world->DestroyBody(g_Physics2D.groundBody);
    g_Physics2D.groundBody = nullptr;
    delete world;
    g_Physics2D.world = nullptr;
    GetPhysics2DCollisionListener().Clear();
}

void CreatePhysics2DWorld()
{
    g_Physics2D.manager = dynamic_cast<Physics2DManager*>(GetIPhysics2D());
    CreateBox2DWorld(Vector2f(0.0f, -9.81f));
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physics2DFixedStep = &Physics2DFixedStepHook;
    hooks.physics2DFrameStep = &Physics2DFrameHook;
}

void DestroyPhysics2DWorld()
{
    DestroyBox2DWorld();
    g_Physics2D.manager = nullptr;
}

void RecreatePhysics2DWorld()
{
    b2World* world = g_Physics2D.world;
    b2Body* ground = g_Physics2D.groundBody;
    if (world == nullptr || world->GetBodyCount() > 1 || world->GetJointCount() != 0 ||
        ground->GetFixtureList() != nullptr || ground->GetJointList() != nullptr)
    {
        return;
    }
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
    DestroyBox2DWorld();
    CreateBox2DWorld(gravity);
}

void CreatePhysics2DManager()
{
    if (g_OwnedManager != nullptr)
    {
        return;
    }
    g_OwnedManager = new Physics2DManager();
    SetIPhysics2D(g_OwnedManager);
    // The settings' class hook may have made the world before this hook ran; the hooks of the
    // player loop reach the manager through the record, so it is recorded here as well.
    if (g_Physics2D.world != nullptr)
    {
        g_Physics2D.manager = g_OwnedManager;
    }
}

void DestroyPhysics2DManager()
{
    if (g_OwnedManager == nullptr)
    {
        return;
    }
    if (GetIPhysics2D() == g_OwnedManager)
    {
        SetIPhysics2D(nullptr);
    }
    if (g_Physics2D.manager == g_OwnedManager)
    {
        g_Physics2D.manager = nullptr;
    }
    IPhysics2D* owned = g_OwnedManager;
    g_OwnedManager = nullptr;
    delete owned;
}

void RegisterPhysics2DModule(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kPostInitialize, &Physics2DPostInitialize);
    hooks.Add(EngineLifecycleHooks::kInitialize, &CreatePhysics2DManager);
    hooks.Add(EngineLifecycleHooks::kShutdown, &DestroyPhysics2DManager);
}

// Physics2DManager

Physics2DManager::Physics2DManager()
    : m_IgnoredPairs(std::make_unique<IgnoredPairs>())
    , m_ColliderClasses(kMemPhysics2D)
    , m_WriteBackHints(kMemPhysics2D)
{
    CollectDerivedClassIDs(kCollider2DClassID, m_ColliderClasses, false);
}

Physics2DManager::~Physics2DManager()
{
    for (Physics2DList<Rigidbody2D>& list : m_DepthLists)
    {
        list.Clear();
    }
    m_Interpolation.Clear();
    m_Effectors.Clear();
}

void Physics2DManager::AddRigidbody(Rigidbody2D& body)
{
    const Transform* transform = body.GetTransform();
    const int depth = transform != nullptr ? transform->GetDepth() : 0;
    m_DepthLists[std::clamp(depth, 0, kDepthListCount - 1)].Add(body.GetDepthNode());
    m_ListsChanged = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& body)
{
    body.GetDepthNode().Unlink();
    body.GetInterpolation().link.Unlink();
    m_ListsChanged = true;
}

void Physics2DManager::AddEffector(Physics2DStepEffector& effector)
{
    m_Effectors.Add(effector.GetEffectorNode());
}

void Physics2DManager::RemoveEffector(Physics2DStepEffector& effector)
{
    effector.GetEffectorNode().Unlink();
}

bool Physics2DManager::IsCollisionIgnored(const Object* a, const Object* b) const
{
    if (a == nullptr || b == nullptr || a == b)
    {
        return false;
    }
    return m_IgnoredPairs->pairs.count(IgnoredPairs::Ordered(a, b)) != 0;
}

void Physics2DManager::SetCollisionIgnored(const Object& a, const Object& b, bool ignore)
{
    if (&a == &b)
    {
        return;
    }
    if (ignore)
    {
        m_IgnoredPairs->pairs.insert(IgnoredPairs::Ordered(&a, &b));
    }
    else
    {
        m_IgnoredPairs->pairs.erase(IgnoredPairs::Ordered(&a, &b));
    }
}

void Physics2DManager::ForgetIgnoredPairs(const Object* collider)
{
    std::erase_if(m_IgnoredPairs->pairs, [collider](const IgnoredPairs::Pair& pair)
                  { return pair.first == collider || pair.second == collider; });
}

void Physics2DManager::SetColliderTransformMessages(bool on)
{
    MessageHandlerTable& table = GetMessageHandlerTable();
    for (int32_t classID : m_ColliderClasses)
    {
        SetMessageSupported(table, classID, kTransformChanged.messageID, on);
    }
    m_ColliderTransformMessages = on;
}

int Physics2DManager::GetDepthListOf(const Rigidbody2D& body) const
{
    for (int depth = 0; depth < kDepthListCount; ++depth)
    {
        bool found = false;
        const_cast<Physics2DList<Rigidbody2D>&>(m_DepthLists[depth])
            .ForEach([&](Rigidbody2D& member) { found = found || &member == &body; });
        if (found)
        {
            return depth;
        }
    }
    return -1;
}

void Physics2DManager::RecordPreviousPoses()
{
    m_Interpolation.ForEach(
        [](Rigidbody2DInterpolation& record)
        {
            if (!record.body->IsBodyActive())
            {
                return;
            }
            if (record.body->GetSettings().interpolate != kRigidbody2DNoInterpolation)
            {
                record.previous = record.current;
                record.hasPreviousPose = true;
            }
            else
            {
                record.hasPreviousPose = false;
            }
        });
}

void Physics2DManager::FixedStep()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
    {
        return;
    }
    const float fixedDelta = GetPhysics2DFixedDeltaTime();
    m_Effectors.ForEach(
        [fixedDelta](Physics2DStepEffector& effector)
        {
            if (effector.HoldsContacts())
            {
                effector.UpdateEffector(fixedDelta);
            }
        });
    RecordPreviousPoses();

    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Physics2DSettings::Settings defaults;
    const Physics2DSettings::Settings& values = settings != nullptr ? settings->GetSettings() : defaults;
    PrepareSliderLimitsForStep(*world);
    world->Step(fixedDelta, values.velocityIterations, values.positionIterations);

    SetColliderTransformMessages(false);
    if (m_ListsChanged)
    {
        m_Interpolation.Clear();
    }
    if (m_ListsChanged || m_WriteBackHintsStale)
    {
        RebuildWriteBackHints();
    }
    const bool ownSleeping = !GetPhysics2DTuning().useLibrarySleeping;
    // A body's handler reads the switch through the recorded manager.
    const bool bodyIgnoresWrite = GetPhysics2DManager() == this;
    size_t visited = 0;
    for (Physics2DList<Rigidbody2D>& list : m_DepthLists)
    {
        list.ForEach(
            [&](Rigidbody2D& body)
            {
                PrefetchWriteBack(visited + kWriteBackPrefetchDistance);
                WriteBackBody(body, fixedDelta, ownSleeping, bodyIgnoresWrite);
                const bool hinted = visited < m_WriteBackHints.size() && m_WriteBackHints[visited].rigidbody == &body &&
                                    m_WriteBackHints[visited].body == body.GetBody();
                m_WriteBackHintsStale = m_WriteBackHintsStale || !hinted;
                ++visited;
            });
    }
    m_WriteBackHintsStale = m_WriteBackHintsStale || visited != m_WriteBackHints.size();
    m_ListsChanged = false;
    SetColliderTransformMessages(true);

    // Scripts answering the reports may only schedule destruction.
    const bool wasDisallowed = IsImmediateDestroyDisallowed();
    SetDisallowImmediateDestroy(true);
    GetPhysics2DCollisionListener().DispatchReports();
    SetDisallowImmediateDestroy(wasDisallowed);
}

void Physics2DManager::RebuildWriteBackHints()
{
    m_WriteBackHints.clear();
    for (Physics2DList<Rigidbody2D>& list : m_DepthLists)
    {
        list.ForEach(
            [&](Rigidbody2D& body) {
                m_WriteBackHints.push_back(
                    WriteBackHint{&body, body.GetBody(), body.GetTransform(), body.GetGameObjectPtr()});
            });
    }
    m_WriteBackHintsStale = false;
}

namespace
{
template <size_t Size>
void PrefetchObject(const void* object)
{
    if (object == nullptr)
    {
        return;
    }
    const char* bytes = static_cast<const char*>(object);
    for (size_t offset = 0; offset < Size; offset += 64)
    {
        __builtin_prefetch(bytes + offset);
    }
}
} // namespace

// The write-back's data of a pile of bodies outgrows the cache while the world steps, so each
// body's lines are asked for a few bodies before they are read.
void Physics2DManager::PrefetchWriteBack(size_t index) const
{
    if (index >= m_WriteBackHints.size())
    {
        return;
    }
    const WriteBackHint& hint = m_WriteBackHints[index];
    PrefetchObject<sizeof(Rigidbody2D)>(hint.rigidbody);
    PrefetchObject<sizeof(b2Body)>(hint.body);
    PrefetchObject<sizeof(Transform)>(hint.transform);
    PrefetchObject<sizeof(Vorla::GameObject)>(hint.gameObject);
}

void Physics2DManager::WriteBackBody(Rigidbody2D& body, float fixedDelta, bool ownSleeping, bool bodyIgnoresWrite)
{
    b2Body* b2 = body.GetBody();
    if (b2 == nullptr || !b2->IsEnabled())
    {
        return;
    }
    Rigidbody2DInterpolation& record = body.GetInterpolation();
    if (record.pendingLinearDrag)
    {
        body.EndPendingMovePosition();
    }
    if (record.pendingAngular)
    {
        body.EndPendingMoveAngle();
    }
    if (m_ListsChanged && body.GetSettings().interpolate != kRigidbody2DNoInterpolation)
    {
        m_Interpolation.Add(record.link);
    }
    if (!b2->IsAwake())
    {
        body.GetSleepTimer() = 0.0f;
        return;
    }
    if (!std::isfinite(b2->GetPosition().x) || !std::isfinite(b2->GetPosition().y) || !std::isfinite(b2->GetAngle()))
    {
        body.ResetNonFinitePose();
    }
    bool othersHear = true;
    if (Transform* transform = FindWriteTarget(body, othersHear))
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        const Vector2f placed = FromLibrary(b2->GetPosition());
        const Vector3f written(placed.x, placed.y, position.z);
        // The body angle replaces the twist about z; a tilt about x and y stays. Without a tilt the
        // rotation is the body angle's alone.
        const Quaternionf turned =
            rotation.x == 0.0f && rotation.y == 0.0f
                ? RotationAboutZ(b2->GetAngle())
                : NormalizeSafe(RotationAboutZ(b2->GetAngle() - TwistAboutZ(rotation)) * rotation);
        const PoseListeners listeners = !bodyIgnoresWrite ? PoseListeners::kAll
                                        : othersHear      ? PoseListeners::kAllButBody
                                                          : PoseListeners::kNoComponent;
        WritePose(record, *transform, written, turned, listeners);
        record.current = record.lastWritten;
    }
    CountSpeedLimit(body, fixedDelta);
    if (!ownSleeping)
    {
        return;
    }
    // The world's own sleeping is off because the settings' rule differs from the compiled one: a
    // body that stayed below both tolerances for the time to sleep is put to sleep; the world's
    // island pass wakes it again while anything touching it is awake.
    const Physics2DTuning& tuning = GetPhysics2DTuning();
    float& timer = body.GetSleepTimer();
    const Vector2f velocity = FromLibrary(b2->GetLinearVelocity());
    const float spin = b2->GetAngularVelocity();
    if (!b2->IsSleepingAllowed() || b2->GetType() == b2_staticBody ||
        spin * spin > tuning.angularSleepTolerance * tuning.angularSleepTolerance ||
        velocity.x * velocity.x + velocity.y * velocity.y > tuning.linearSleepTolerance * tuning.linearSleepTolerance)
    {
        timer = 0.0f;
        return;
    }
    timer += fixedDelta;
    if (timer >= tuning.timeToSleep)
    {
        b2->SetAwake(false);
        timer = 0.0f;
    }
}

void Physics2DManager::CountSpeedLimit(Rigidbody2D& body, float fixedDelta)
{
    const b2Body* b2 = body.GetBody();
    const float travel = b2->GetLinearVelocity().Length() * fixedDelta;
    const float turn = std::fabs(b2->GetAngularVelocity()) * fixedDelta;
    if (travel < b2_maxTranslation - kLimitTolerance && turn < b2_maxRotation - kLimitTolerance)
    {
        return;
    }
    ++m_SpeedLimitCount;
    if (!m_SpeedLimitReported)
    {
        m_SpeedLimitReported = true;
        const Vorla::GameObject* gameObject = body.GetGameObjectPtr();
        WarningStringObject(FormatString("The 2D body of '%s' reached the physics library's limit of %g units and "
                                         "%g degrees per step; faster motion is cut to that limit.",
                                         gameObject != nullptr ? gameObject->GetName() : "", double(b2_maxTranslation),
                                         double(b2_maxRotation * kPhysics2DRadiansToDegrees))
                                .c_str(),
                            body.GetInstanceID());
    }
}

void Physics2DManager::InterpolateBodies()
{
    if (const TimeManager* time = GetTimeManager())
    {
        InterpolateBodiesAt(time->GetCurTime(), time->GetFixedTime().currentTime, time->GetFixedDeltaTime());
    }
}

void Physics2DManager::InterpolateBodiesAt(double currentTime, double lastFixedStepTime, float fixedDelta)
{
    if (m_Interpolation.IsEmpty())
    {
        return;
    }
    MessageHandlerTable& table = GetMessageHandlerTable();
    SetColliderTransformMessages(false);
    SetMessageSupported(table, Rigidbody2D::kClassID, kTransformChanged.messageID, false);

    // Both times are brought to single precision before the subtraction.
    const float elapsed = float(currentTime) - float(lastFixedStepTime);
    const float fraction = elapsed / fixedDelta;
    const float weight = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    m_Interpolation.ForEach(
        [&](Rigidbody2DInterpolation& record)
        {
            Rigidbody2D& body = *record.body;
            const uint8_t mode = body.GetSettings().interpolate;
            Transform* transform = body.GetTransform();
            if (!body.IsBodyActive() || mode == kRigidbody2DNoInterpolation || !record.hasPreviousPose ||
                body.IsBodyAsleep() || transform == nullptr)
            {
                return;
            }
            if (mode == kRigidbody2DInterpolate)
            {
                const Vector3f position = record.current.position * weight + record.previous.position * (1.0f - weight);
                WritePose(record, *transform, position,
                          QuaternionSlerp(record.previous.rotation, record.current.rotation, weight),
                          PoseListeners::kAllButBody);
            }
            else
            {
                const Vector2f velocity = body.GetVelocity();
                const Vector3f position = record.current.position + Vector3f(velocity.x, velocity.y, 0.0f) * elapsed;
                WritePose(record, *transform, position, record.current.rotation, PoseListeners::kAllButBody);
            }
        });

    SetMessageSupported(table, Rigidbody2D::kClassID, kTransformChanged.messageID, true);
    SetColliderTransformMessages(true);
}

namespace
{
Collision2DScriptConverter g_Collision2DScriptConverter = nullptr;
} // namespace

void SetCollision2DScriptConverter(Collision2DScriptConverter converter)
{
    g_Collision2DScriptConverter = converter;
}

Collision2DScriptConverter GetCollision2DScriptConverter()
{
    return g_Collision2DScriptConverter;
}

ScriptingObject* Physics2DManager::ConvertCollisionReport(const Collision2DReport& report)
{
    return g_Collision2DScriptConverter != nullptr ? g_Collision2DScriptConverter(report) : nullptr;
}
