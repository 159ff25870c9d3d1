#include "Runtime/Physics2D/Physics2DManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/Prefetch.h"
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
#include <bit>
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
    uint64_t worldVersion; // counts the worlds made and taken down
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

// The body's write target, looked up again only when its game object's component list changed;
// none without a game object.
const Rigidbody2DWriteTarget* UpdateWriteTarget(Rigidbody2D& body)
{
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
    return &target;
}

// Whether a component of these classes supports the change message now.
bool AnyClassHears(const int32_t* classes, uint8_t count)
{
    if (count > Rigidbody2DWriteTarget::kClassCapacity)
    {
        return true;
    }
    const MessageHandlerTable& table = GetMessageHandlerTable();
    for (uint8_t i = 0; i < count; ++i)
    {
        if (table.HasSupport(classes[i], kTransformChanged.messageID))
        {
            return true;
        }
    }
    return false;
}

// The body's Transform; `othersHear` says whether a component besides the body supports the change
// message now.
Transform* FindWriteTarget(Rigidbody2D& body, bool& othersHear)
{
    const Rigidbody2DWriteTarget* target = UpdateWriteTarget(body);
    if (target == nullptr)
    {
        othersHear = true;
        return nullptr;
    }
    othersHear = AnyClassHears(target->classes, target->classCount);
    return target->transform;
}

// The write-back hands the Transform its pose only where the library's values are usable; a root
// Transform without children or pending hierarchy changes is written in place and tells nobody.
bool IsQuietRoot(const Transform& transform)
{
    return transform.GetParent() == nullptr && transform.GetChildCount() == 0 &&
           (transform.GetPendingChangeMask() & (kParentChanged | kSiblingOrderChanged)) == 0;
}

// Both zero as a comparison with 0 would say (either sign), without the comparison's branches.
bool IsZeroOrMinusZero(float a, float b)
{
    return ((std::bit_cast<uint32_t>(a) | std::bit_cast<uint32_t>(b)) << 1) == 0;
}

// A value less itself is zero only when it is finite, and a NaN carries through the sum.
bool AreFinite(float a, float b, float c, float d)
{
    return (a - a) + (b - b) + (c - c) + (d - d) == 0.0f;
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
    ++g_Physics2D.worldVersion;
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
    ++g_Physics2D.worldVersion;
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
    , m_WriteBack(kMemPhysics2D)
    , m_ClassSets(kMemPhysics2D)
    , m_ClassSetHeard(kMemPhysics2D)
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
    const int list = std::clamp(depth, 0, kDepthListCount - 1);
    m_DepthLists[list].Add(body.GetDepthNode());
    MarkListsChanged();
    if (m_WriteBackVisiting != kNotWritingBack)
    {
        NoteJoinDuringWriteBack(body, list);
    }
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& body)
{
    body.GetDepthNode().Unlink();
    body.GetInterpolation().link.Unlink();
    MarkListsChanged();
    if (m_WriteBackVisiting != kNotWritingBack)
    {
        NoteLeaveDuringWriteBack(body);
    }
}

// The write-back in progress meets the bodies as the walk along the lists would: one that left is
// passed over, one that joined a list at its end is met there unless the walk is past that list or,
// in the list being walked, had already taken the end for its next member. A body that moves to
// another list does both.
void Physics2DManager::NoteLeaveDuringWriteBack(const Rigidbody2D& body)
{
    for (WriteBackEntry& entry : m_WriteBack)
    {
        if (entry.rigidbody == &body)
        {
            entry = WriteBackEntry{nullptr, nullptr, nullptr, 0, entry.list};
        }
    }
}

void Physics2DManager::NoteJoinDuringWriteBack(Rigidbody2D& body, int list)
{
    NoteLeaveDuringWriteBack(body);
    const size_t visiting = m_WriteBackVisiting;
    const int walked = m_WriteBack[visiting].list;
    const bool endTaken = visiting + 1 == m_WriteBack.size() || m_WriteBack[visiting + 1].list != walked;
    if (list < walked || (list == walked && endTaken))
    {
        return;
    }
    size_t at = m_WriteBackVisiting + 1;
    while (at < m_WriteBack.size() && m_WriteBack[at].list <= list)
    {
        ++at;
    }
    // The always-heard class set sends such a body through the full write-back.
    m_WriteBack.insert(m_WriteBack.begin() + at,
                       WriteBackEntry{&body, body.GetBody(), body.GetTransform(), 0, uint8_t(list)});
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
    const bool ownSleeping = !GetPhysics2DTuning().useLibrarySleeping;
    const uint64_t listVersion = m_ListVersion;
    // A body's handler reads the switch through the recorded manager; so do the bodies joining and
    // leaving the lists, which the table relies on.
    if (GetPhysics2DManager() == this)
    {
        WriteBackFromTheTable(fixedDelta, ownSleeping);
    }
    else
    {
        WriteBackAlongTheLists(fixedDelta, ownSleeping, false);
    }
    // Lists changed by what the write-back ran stay marked: a body that joined where the walk had
    // passed still has to reach the interpolation list.
    m_ListsChanged = m_ListVersion != listVersion;
    SetColliderTransformMessages(true);

    // Scripts answering the reports may only schedule destruction.
    const bool wasDisallowed = IsImmediateDestroyDisallowed();
    SetDisallowImmediateDestroy(true);
    GetPhysics2DCollisionListener().DispatchReports();
    SetDisallowImmediateDestroy(wasDisallowed);
}

void Physics2DManager::WriteBackAlongTheLists(float fixedDelta, bool ownSleeping, bool bodyIgnoresWrite)
{
    for (Physics2DList<Rigidbody2D>& list : m_DepthLists)
    {
        list.ForEach([&](Rigidbody2D& body) { WriteBackBody(body, fixedDelta, ownSleeping, bodyIgnoresWrite); });
    }
}

// WriteBackBody for a body nobody hears, with a root Transform and no pending move, while the
// world does the sleeping: the same stores, without the body's other data. False, having changed
// nothing, for a body that needs the full write-back; `changes` counts the Transforms written.
// Inlined into the write-back's loop: the call would cost a good part of the body's write.
[[gnu::always_inline]] inline bool Physics2DManager::WritePlainBody(const WriteBackEntry& entry, float fixedDelta,
                                                                    uint64_t& changes)
{
    // The always-heard class set also stands for bodies without a Transform.
    if (m_ClassSetHeard[entry.classSet] != 0)
    {
        return false;
    }
    Transform* transform = entry.transform;
    const b2Body* b2 = entry.body;
    Rigidbody2DInterpolation& record = entry.rigidbody->GetInterpolation();
    if (record.pendingLinearDrag | record.pendingAngular)
    {
        return false;
    }
    if (!b2->IsEnabled())
    {
        return true;
    }
    if (!b2->IsAwake())
    {
        if (record.sleepTimer != 0.0f)
        {
            record.sleepTimer = 0.0f;
        }
        return true;
    }
    // The sine and cosine first, so that little else is kept across the call.
    const float angle = b2->GetAngle();
    Quaternionf turned = RotationAboutZ(angle);
    if (!IsQuietRoot(*transform))
    {
        return false;
    }
    const Quaternionf& rotation = transform->GetLocalRotation();
    const Vector2f placed = FromLibrary(b2->GetPosition());
    const Vector3f written(placed.x, placed.y, transform->GetLocalPosition().z);
    // A non-finite library pose is reset and a non-finite Transform value refused with an error, by
    // the full write-back. A finite angle makes a finite rotation about z.
    if (!AreFinite(written.x, written.y, written.z, angle))
    {
        return false;
    }
    if (!IsZeroOrMinusZero(rotation.x, rotation.y))
    {
        turned = NormalizeSafe(RotationAboutZ(angle - TwistAboutZ(rotation)) * rotation);
        if (!IsFiniteQuaternion(turned))
        {
            return false;
        }
    }
    const bool atLimit = !(b2->GetLinearVelocity().Length() * fixedDelta < b2_maxTranslation - kLimitTolerance &&
                           std::fabs(b2->GetAngularVelocity()) * fixedDelta < b2_maxRotation - kLimitTolerance);
    // The first body at the limit is reported, which may reach code outside the module.
    if (atLimit && !m_SpeedLimitReported)
    {
        return false;
    }
    transform->StoreUnheardRootPose(written, turned);
    ++changes;
    record.lastWritten = Rigidbody2DPose{written, turned};
    record.current = record.lastWritten;
    if (atLimit)
    {
        ++m_SpeedLimitCount;
    }
    return true;
}

// The table follows the lists as the step starts. A body whose write can reach code outside the
// module (messages, reports) takes the full write-back, after which the table is trusted only as
// far as the lists and component lists are unchanged; every other awake body is written from it
// directly, with the same values in the same order.
void Physics2DManager::WriteBackFromTheTable(float fixedDelta, bool ownSleeping)
{
    if (m_ListsChanged || m_WriteBackListVersion != m_ListVersion ||
        m_WriteBackWorldVersion != g_Physics2D.worldVersion)
    {
        RebuildWriteBackTable();
    }
    else if (m_WriteBackComponentVersion != Vorla::GameObject::GetAnyComponentListVersion())
    {
        RefreshWriteTargets();
    }
    FindWhichClassSetsHear();
    bool plain = !ownSleeping && !m_ListsChanged;
    uint64_t changes = 0;
    // The table may grow or lose bodies while a body's write reaches code outside the module.
    for (size_t i = 0; i < m_WriteBack.size(); ++i)
    {
        if (i + kWriteBackPrefetchDistance < m_WriteBack.size())
        {
            const WriteBackEntry& ahead = m_WriteBack[i + kWriteBackPrefetchDistance];
            if (ahead.rigidbody != nullptr)
            {
                PrefetchBytes(ahead.body, 128);
                PrefetchBytes(&ahead.rigidbody->GetInterpolation(), 64 * 2);
            }
            if (ahead.transform != nullptr)
            {
                PrefetchBytes(ahead.transform, sizeof(Transform));
            }
        }
        const WriteBackEntry& entry = m_WriteBack[i];
        if (entry.rigidbody == nullptr || (plain && WritePlainBody(entry, fixedDelta, changes)))
        {
            continue;
        }
        Transform::CountChanges(changes);
        changes = 0;
        m_WriteBackVisiting = i;
        WriteBackBody(*entry.rigidbody, fixedDelta, ownSleeping, true);
        m_WriteBackVisiting = kNotWritingBack;
        // What ran may have changed a component list, a class's message support or a body's
        // interpolation mode.
        if (m_ListsChanged || m_WriteBackComponentVersion != Vorla::GameObject::GetAnyComponentListVersion())
        {
            plain = false;
        }
        else if (plain)
        {
            FindWhichClassSetsHear();
        }
    }
    Transform::CountChanges(changes);
}

void Physics2DManager::RebuildWriteBackTable()
{
    m_WriteBack.clear();
    m_ClassSets.clear();
    // The first class set stands for bodies whose write is always heard, or that have no Transform.
    m_ClassSets.push_back(WriteBackClassSet{uint8_t(Rigidbody2DWriteTarget::kClassCapacity + 1), {}});
    m_WriteBackComponentVersion = Vorla::GameObject::GetAnyComponentListVersion();
    for (int list = 0; list < kDepthListCount; ++list)
    {
        m_DepthLists[list].ForEach(
            [&](Rigidbody2D& body)
            {
                const Rigidbody2DWriteTarget* target = UpdateWriteTarget(body);
                Transform* transform = target != nullptr ? target->transform : nullptr;
                m_WriteBack.push_back(WriteBackEntry{&body, body.GetBody(), transform,
                                                     target != nullptr ? FindClassSet(*target) : uint16_t(0),
                                                     uint8_t(list)});
            });
    }
    m_WriteBackListVersion = m_ListVersion;
    m_WriteBackWorldVersion = g_Physics2D.worldVersion;
}

void Physics2DManager::RefreshWriteTargets()
{
    m_WriteBackComponentVersion = Vorla::GameObject::GetAnyComponentListVersion();
    for (WriteBackEntry& entry : m_WriteBack)
    {
        const Rigidbody2DWriteTarget* target = UpdateWriteTarget(*entry.rigidbody);
        entry.transform = target != nullptr ? target->transform : nullptr;
        entry.classSet = target != nullptr ? FindClassSet(*target) : uint16_t(0);
    }
}

uint16_t Physics2DManager::FindClassSet(const Rigidbody2DWriteTarget& target)
{
    // Bodies beyond the capacity, or past the number of sets worth a search, take the always-heard set.
    constexpr size_t kMostClassSets = 64;
    if (target.transform == nullptr || target.classCount > Rigidbody2DWriteTarget::kClassCapacity)
    {
        return 0;
    }
    for (size_t i = 1; i < m_ClassSets.size(); ++i)
    {
        const WriteBackClassSet& set = m_ClassSets[i];
        if (set.count == target.classCount && std::equal(set.classes, set.classes + set.count, target.classes))
        {
            return uint16_t(i);
        }
    }
    if (m_ClassSets.size() >= kMostClassSets)
    {
        return 0;
    }
    WriteBackClassSet set{target.classCount, {}};
    std::copy(target.classes, target.classes + target.classCount, set.classes);
    m_ClassSets.push_back(set);
    return uint16_t(m_ClassSets.size() - 1);
}

void Physics2DManager::FindWhichClassSetsHear()
{
    m_ClassSetHeard.resize_uninitialized(m_ClassSets.size());
    for (size_t i = 0; i < m_ClassSets.size(); ++i)
    {
        m_ClassSetHeard[i] = AnyClassHears(m_ClassSets[i].classes, m_ClassSets[i].count) ? 1 : 0;
    }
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
