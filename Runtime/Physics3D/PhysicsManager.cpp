#include "Runtime/Physics3D/PhysicsManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Physics3D/CompletionTask.h"
#include "Runtime/Physics3D/ErrorStream.h"
#include "Runtime/Physics3D/Kit/VorlaPhysCharacter.h"
#include "Runtime/Physics3D/NovodexAllocator.h"
#include "Runtime/Physics3D/PhysXRaycast.h"
#include "Runtime/Physics3D/PhysicsKitCallbacks.h"
#include "Runtime/Physics3D/PhysxJobDispatcher.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int32_t kModeKitFailure = 0x8011;
constexpr int32_t kColliderClassID = 56;
constexpr int32_t kRigidbodyClassID = 54;
constexpr float kDefaultFixedStep = 0.02f;
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);

struct PhysicsModule
{
    VorlaPhys::Foundation* foundation = nullptr;
    VorlaPhys::Physics* physics = nullptr;
    VorlaPhys::Cooking* cooking = nullptr;
    VorlaPhys::Scene* scene = nullptr;
    VorlaPhys::Scene* clothScene = nullptr;
    VorlaPhys::ControllerManager* controllers = nullptr;
    bool extensionsOpen = false;
    bool vehiclesOpen = false;
    bool failExtensions = false;
    // The scene had a controller manager when it was last destroyed.
    bool wantsControllers = false;
};

PhysicsModule g_Module;

void ReportKitFailure(const char* message)
{
    ReportMessage(message, 0, "", __LINE__, kModeKitFailure, 0);
}

bool ReadsAsFinitePositive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// The matrix is indexed by layer, so one of another size is brought to 32 rows; added layers
// collide with every layer.
void FitLayerMatrix(dynamic_array<uint32_t>& matrix, int32_t instanceID)
{
    const size_t rows = size_t(PhysicsManager::kLayerCount);
    if (matrix.size() == rows)
    {
        return;
    }
    WarningStringObject(FormatString("The layer collision matrix holds %zu rows instead of %d; it is %s to %d "
                                     "(added layers collide with every layer).",
                                     matrix.size(), PhysicsManager::kLayerCount,
                                     matrix.size() < rows ? "padded" : "cut", PhysicsManager::kLayerCount)
                            .c_str(),
                        instanceID);
    matrix.resize_initialized(rows, kAllLayers);
}

void Physics3DFixedStepHook()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
    {
        return;
    }
    const TimeManager* time = GetTimeManager();
    manager->FixedStep(time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedStep);
}

// The previous poses are restored by the interpolating bodies; none exist yet.
void Physics3DFirstFixedStepHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->RestoreInterpolatedPoses();
    }
}

void Physics3DFrameHook()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const TimeManager* time = GetTimeManager();
    if (manager != nullptr && time != nullptr)
    {
        manager->InterpolateBodies(time->GetCurTime(), time->GetFixedTime().currentTime, time->GetFixedDeltaTime());
    }
}

template <class Visit>
void ForEachInList(RigidbodyListNode& head, Visit&& visit)
{
    for (RigidbodyListNode* node = head.Next(); node != &head;)
    {
        RigidbodyListNode* next = node->Next();
        visit(*node->GetOwner());
        node = next;
    }
}

Quaternionf BlendRotations(const Quaternionf& a, const Quaternionf& b, float t)
{
    // The shorter way round, then a normalised blend.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    const Quaternionf blended(a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
                              a.w + (sign * b.w - a.w) * t);
    return NormalizeSafe(blended);
}

// The rotation `q` turned further by `angular` (radians per second) over `dt` seconds.
Quaternionf AdvanceRotation(const Quaternionf& q, const Vector3f& angular, float dt)
{
    const float speed = std::sqrt(angular.x * angular.x + angular.y * angular.y + angular.z * angular.z);
    if (speed == 0.0f || dt == 0.0f)
    {
        return q;
    }
    const float half = 0.5f * speed * dt;
    const float s = std::sin(half) / speed;
    const Quaternionf turn(angular.x * s, angular.y * s, angular.z * s, std::cos(half));
    return NormalizeSafe(turn * q);
}

void Physics3DPausedHook() {}

// Without a cloth scene there is nothing to do.
void Physics3DClothFrameHook() {}

void InstallPhysicsHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsFirstFixedStep = &Physics3DFirstFixedStepHook;
    hooks.physicsFixedStep = &Physics3DFixedStepHook;
    hooks.physicsFrameStep = &Physics3DFrameHook;
    hooks.physicsPausedStep = &Physics3DPausedHook;
    hooks.physicsLateStep = &Physics3DClothFrameHook;
}

void UninstallPhysicsHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsFirstFixedStep = nullptr;
    hooks.physicsFixedStep = nullptr;
    hooks.physicsFrameStep = nullptr;
    hooks.physicsPausedStep = nullptr;
    hooks.physicsLateStep = nullptr;
}

void WakeDynamicActors(VorlaPhys::Scene& scene)
{
    const uint32_t count = scene.getNbActors(VorlaPhys::ActorTypeFlag::eRIGID_DYNAMIC);
    std::vector<VorlaPhys::Actor*> actors(count);
    scene.getActors(VorlaPhys::ActorTypeFlag::eRIGID_DYNAMIC, actors.data(), count);
    for (VorlaPhys::Actor* actor : actors)
    {
        static_cast<VorlaPhys::RigidDynamic*>(actor)->wakeUp();
    }
}

// The settings as the read transfers store them.
template <class TransferT>
void ReadSettings(PhysicsManager& manager, PhysicsManager::Settings& s, TransferT& transfer)
{
    transfer.Transfer(s.gravity, "m_Gravity", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(s.defaultMaterial, "m_DefaultMaterial", 0x800);
    transfer.Transfer(s.bounceThreshold, "m_BounceThreshold", 0x800);
    float sleepThreshold = s.sleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = s.defaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int32_t solverCount = s.solverIterationCount;
    transfer.Transfer(solverCount, "m_SolverIterationCount");
    transfer.Transfer(s.raycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(s.enableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(s.layerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    if (GetPhysicsSDK() != nullptr)
    {
        s.sleepThreshold = sleepThreshold;
        s.solverIterationCount = std::clamp(solverCount, 1, PhysicsManager::kLargestSolverIterationCount);
    }
    if (ReadsAsFinitePositive(contactOffset) || GetPhysicsSDK() == nullptr)
    {
        if (GetPhysicsSDK() != nullptr)
        {
            s.defaultContactOffset = contactOffset;
        }
    }
    else
    {
        ErrorStringObject("The default contact offset must be greater than zero", manager.GetInstanceID());
    }
}

// The checked read fills a local record through the class's own field list.
struct SettingsReader
{
    PhysicsManager& manager;
    PhysicsManager::Settings& settings;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        ReadSettings(manager, settings, transfer);
    }
};
} // namespace

PhysicsManager::Settings::Settings()
    : layerCollisionMatrix(kMemPhysics)
{
    layerCollisionMatrix.resize_initialized(size_t(kLayerCount), kAllLayers);
}

PhysicsManager::PhysicsManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_Triggers(kMemPhysics)
    , m_BrokenJoints(kMemPhysics)
    , m_ColliderClasses(kMemPhysics)
{
    if (GetPhysicsSDK() == nullptr)
    {
        return;
    }
    if (VorlaPhys::Scene* scene = GetPhysicsScene())
    {
        scene->setSimulationEventCallback(nullptr);
        scene->setSimulationEventCallback(this);
    }
    CollectDerivedClassIDs(kColliderClassID, m_ColliderClasses, false);
    m_RigidbodyRegistered = FindClassRecord(kRigidbodyClassID) != nullptr && !IsPlaceholderClass(kRigidbodyClassID);
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::CleanupBeforeDelete()
{
    for (RigidbodyListNode& list : m_WriteBackLists)
    {
        while (list.Next() != &list)
        {
            list.Next()->Unlink();
        }
    }
    while (m_Interpolated.Next() != &m_Interpolated)
    {
        m_Interpolated.Next()->Unlink();
    }
    if (VorlaPhys::Scene* scene = GetPhysicsScene(); scene != nullptr && scene->getSimulationEventCallback() == this)
    {
        scene->setSimulationEventCallback(nullptr);
    }
    GlobalGameManager::CleanupBeforeDelete();
}

void PhysicsManager::AfterLoad(int32_t mode)
{
    GlobalGameManager::AfterLoad(mode);
    FitLayerMatrix(m_Settings.layerCollisionMatrix, GetInstanceID());
    VorlaPhys::Scene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
    {
        return;
    }
    scene->setGravity(m_Settings.gravity);
    scene->setBounceThresholdVelocity(m_Settings.bounceThreshold);
    if (GetManagerBySlot(kPhysicsManagerSlot) == this)
    {
        ApplyDefaultMaterial();
    }
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // Materials arrive with their own class; until then the default kit material takes the values
    // of a project without one.
    if (VorlaPhys::Material* material = GetDefaultKitMaterial())
    {
        material->setDynamicFriction(0.6f);
        material->setStaticFriction(0.6f);
        material->setRestitution(0.0f);
    }
}

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    if (GetPhysicsSDK() == nullptr)
    {
        return;
    }
    m_Settings.gravity = kDefaultGravity;
    m_Settings.bounceThreshold = 2.0f;
    m_Settings.layerCollisionMatrix.clear();
    m_Settings.layerCollisionMatrix.resize_initialized(size_t(kLayerCount), kAllLayers);
    m_Settings.solverIterationCount = 6;
    m_TouchingTriggers.clear();
}

template <class TransferT>
void PhysicsManager::Transfer(TransferT& transfer)
{
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        ReadSettings(*this, m_Settings, transfer);
    }
    else
    {
        transfer.Transfer(m_Settings.gravity, "m_Gravity", 0x800 | kMathRecordMetaFlag);
        transfer.Transfer(m_Settings.defaultMaterial, "m_DefaultMaterial", 0x800);
        transfer.Transfer(m_Settings.bounceThreshold, "m_BounceThreshold", 0x800);
        transfer.Transfer(m_Settings.sleepThreshold, "m_SleepThreshold");
        transfer.Transfer(m_Settings.defaultContactOffset, "m_DefaultContactOffset");
        transfer.Transfer(m_Settings.solverIterationCount, "m_SolverIterationCount");
        transfer.Transfer(m_Settings.raycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_Settings.enableAdaptiveForce, "m_EnableAdaptiveForce");
        transfer.Align();
        transfer.Transfer(m_Settings.layerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    }
}

void PhysicsManager::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsManager::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsManager::Transfer_Remap(RemapTransfer& transfer)
{
    transfer.Transfer(m_Settings.defaultMaterial, "m_DefaultMaterial", 0x800);
}

void PhysicsManager::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void PhysicsManager::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record the checked read finds corrupt part-way leaves every stored value as it was.
void PhysicsManager::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Settings read = m_Settings;
    SettingsReader reader{*this, read};
    transfer.TransferRoot(reader, GetClassName());
    if (!transfer.IsCorrupt())
    {
        m_Settings = std::move(read);
    }
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (gravity.x == m_Settings.gravity.x && gravity.y == m_Settings.gravity.y && gravity.z == m_Settings.gravity.z)
    {
        return;
    }
    m_Settings.gravity = gravity;
    if (VorlaPhys::Scene* scene = GetPhysicsScene())
    {
        scene->setGravity(gravity);
        WakeDynamicActors(*scene);
    }
    if (g_Module.clothScene != nullptr)
    {
        g_Module.clothScene->setGravity(gravity);
    }
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (GetPhysicsSDK() == nullptr)
    {
        return;
    }
    if (!ReadsAsFinitePositive(offset))
    {
        ErrorStringObject("The default contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_Settings.defaultContactOffset = offset;
}

bool PhysicsManager::GetIgnoreLayerCollision(int32_t a, int32_t b) const
{
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    {
        ErrorString(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return false;
    }
    const dynamic_array<uint32_t>& matrix = m_Settings.layerCollisionMatrix;
    // A pair is ignored when either row says so, so the answer does not depend on pair order.
    const bool aCollides = size_t(a) >= matrix.size() || ((matrix[size_t(a)] >> b) & 1u) != 0;
    const bool bCollides = size_t(b) >= matrix.size() || ((matrix[size_t(b)] >> a) & 1u) != 0;
    return !(aCollides && bCollides);
}

void PhysicsManager::IgnoreLayerCollision(int32_t a, int32_t b, bool ignore)
{
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    {
        ErrorString(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return;
    }
    dynamic_array<uint32_t>& matrix = m_Settings.layerCollisionMatrix;
    FitLayerMatrix(matrix, GetInstanceID());
    const auto set = [&](int32_t row, int32_t bit)
    {
        if (ignore)
        {
            matrix[size_t(row)] &= ~(1u << bit);
        }
        else
        {
            matrix[size_t(row)] |= 1u << bit;
        }
    };
    set(a, b);
    set(b, a);
}

bool PhysicsManager::IsPairIgnored(const VorlaPhys::FilterData& a, const VorlaPhys::FilterData& b)
{
    const bool bothColliders = (a.word1 != 0 || a.word3 != 0) && (b.word1 != 0 || b.word3 != 0);
    if (!bothColliders)
    {
        return false;
    }
    // The colliders' ignore sets arrive with the collider class.
    return false;
}

void PhysicsManager::FixedStep(float step)
{
    m_SimulatedTime += double(step);
    VorlaPhys::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || !m_RigidbodyRegistered)
    {
        return;
    }
    ForEachInList(m_Interpolated,
                  [](Rigidbody& body)
                  {
                      if (VorlaPhys::RigidDynamic* actor = body.GetActor())
                      {
                          const VorlaPhys::Transform pose = actor->getGlobalPose();
                          RigidbodyInterpolationRecord& record = body.GetInterpolationRecord();
                          record.previousPosition = pose.p;
                          record.previousRotation = pose.q;
                      }
                  });
    SimulateAndFetch(*scene, step, GetPhysicsCompletionTask());
    WriteBackPoses();
    ProcessRecordedReports();
}

void PhysicsManager::LinkWriteBackEntry(Rigidbody& body, int32_t depth)
{
    if (depth >= kWriteBackListCount)
    {
        WarningStringObject("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
                            body.GetInstanceID());
        depth = kWriteBackListCount - 1;
    }
    depth = std::max(depth, 0);
    body.SetWriteBackDepth(depth);
    body.GetWriteBackNode().LinkBefore(m_WriteBackLists[depth]);
}

void PhysicsManager::LinkInterpolation(Rigidbody& body)
{
    if (body.GetInterpolation() == Rigidbody::kNoInterpolation || body.GetActor() == nullptr)
    {
        body.GetInterpolationNode().Unlink();
    }
    else if (!body.GetInterpolationNode().IsLinked())
    {
        const VorlaPhys::Transform pose = body.GetActor()->getGlobalPose();
        body.GetInterpolationRecord().previousPosition = pose.p;
        body.GetInterpolationRecord().previousRotation = pose.q;
        body.GetInterpolationNode().LinkBefore(m_Interpolated);
    }
}

void PhysicsManager::WriteBackPoses()
{
    for (RigidbodyListNode& list : m_WriteBackLists)
    {
        ForEachInList(list,
                      [](Rigidbody& body)
                      {
                          VorlaPhys::RigidDynamic* actor = body.GetActor();
                          Transform* transform = body.GetTransform();
                          if (actor == nullptr || transform == nullptr || actor->isSleeping())
                          {
                              return;
                          }
                          const VorlaPhys::Transform pose = actor->getGlobalPose();
                          transform->SetPositionAndRotation(pose.p, pose.q);
                      });
    }
}

void PhysicsManager::InterpolateBodies(double frameTime, double fixedTime, float fixedStep)
{
    if (fixedStep <= 0.0f)
    {
        return;
    }
    const float since = float(frameTime - fixedTime);
    ForEachInList(
        m_Interpolated,
        [&](Rigidbody& body)
        {
            VorlaPhys::RigidDynamic* actor = body.GetActor();
            Transform* transform = body.GetTransform();
            RigidbodyInterpolationRecord& record = body.GetInterpolationRecord();
            if (actor == nullptr || transform == nullptr || actor->isSleeping())
            {
                return;
            }
            const VorlaPhys::Transform pose = actor->getGlobalPose();
            if (record.skip)
            {
                record.skip = false;
                transform->SetPositionAndRotationSilently(pose.p, pose.q);
                return;
            }
            if (body.GetInterpolation() == Rigidbody::kInterpolate)
            {
                const float a = std::clamp(since / fixedStep, 0.0f, 1.0f);
                const Vector3f position = record.previousPosition + (pose.p - record.previousPosition) * a;
                transform->SetPositionAndRotationSilently(position, BlendRotations(record.previousRotation, pose.q, a));
            }
            else
            {
                const float dt = std::clamp(since, 0.0f, fixedStep);
                transform->SetPositionAndRotationSilently(pose.p + actor->getLinearVelocity() * dt,
                                                          AdvanceRotation(pose.q, actor->getAngularVelocity(), dt));
            }
        });
}

void PhysicsManager::RestoreInterpolatedPoses()
{
    ForEachInList(m_Interpolated,
                  [](Rigidbody& body)
                  {
                      VorlaPhys::RigidDynamic* actor = body.GetActor();
                      Transform* transform = body.GetTransform();
                      if (actor != nullptr && transform != nullptr && !actor->isSleeping())
                      {
                          const VorlaPhys::Transform pose = actor->getGlobalPose();
                          transform->SetPositionAndRotationSilently(pose.p, pose.q);
                      }
                  });
}

void PhysicsManager::ProcessRecordedReports()
{
    // The queued triggers become messages once colliders exist; the queue lives one step.
    m_Triggers.clear();
    m_BrokenJoints.clear();
}

VorlaPhys::Scene* PhysicsManager::GetClothScene()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    if (g_Module.clothScene == nullptr && g_Module.physics != nullptr && kit != nullptr)
    {
        VorlaPhys::SceneDesc desc(g_Module.physics->getTolerancesScale());
        desc.filterShader = kit->DefaultSimulationFilterShader;
        desc.cpuDispatcher = &GetPhysxJobDispatcher();
        g_Module.clothScene = g_Module.physics->createScene(desc);
        if (g_Module.clothScene != nullptr)
        {
            g_Module.clothScene->setGravity(m_Settings.gravity);
        }
    }
    return g_Module.clothScene;
}

void PhysicsManager::ResetSceneIfEmpty()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    VorlaPhys::Scene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
    {
        return;
    }
    if (manager != nullptr)
    {
        manager->m_TouchingTriggers.clear();
    }
    scene->fetchResults(true);
    const uint32_t actors =
        scene->getNbActors(VorlaPhys::ActorTypeFlag::eRIGID_DYNAMIC | VorlaPhys::ActorTypeFlag::eRIGID_STATIC);
    if (actors != 0)
    {
        return;
    }
    scene->setSimulationEventCallback(nullptr);
    PhysicsManager::DestroyScene();
    PhysicsManager::CreateScene(manager != nullptr && manager->m_Settings.enableAdaptiveForce);
    if (manager != nullptr)
    {
        GetPhysicsScene()->setSimulationEventCallback(nullptr);
        GetPhysicsScene()->setSimulationEventCallback(manager);
        manager->AfterLoad(0);
    }
}

void PhysicsManager::onConstraintBreak(VorlaPhys::ConstraintInfo*, uint32_t) {}

void PhysicsManager::onWake(VorlaPhys::Actor**, uint32_t) {}

void PhysicsManager::onSleep(VorlaPhys::Actor**, uint32_t) {}

void PhysicsManager::onContact(const VorlaPhys::ContactPairHeader&, const VorlaPhys::ContactPair*, uint32_t) {}

void PhysicsManager::onTrigger(VorlaPhys::TriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const VorlaPhys::TriggerPair& pair = pairs[i];
        if (pair.triggerShape == nullptr || pair.otherShape == nullptr)
        {
            continue;
        }
        const auto key = std::make_pair(int32_t(reinterpret_cast<intptr_t>(pair.triggerShape->userData)),
                                        int32_t(reinterpret_cast<intptr_t>(pair.otherShape->userData)));
        const bool found = pair.status == VorlaPhys::PairFlag::eNOTIFY_TOUCH_FOUND;
        if (found)
        {
            ++m_TouchingTriggers[key];
        }
        else if (auto it = m_TouchingTriggers.find(key); it != m_TouchingTriggers.end() && --it->second <= 0)
        {
            m_TouchingTriggers.erase(it);
        }
        m_Triggers.push_back(TriggerRecord{key.first, key.second, found});
    }
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return dynamic_cast<PhysicsManager*>(GetManagerBySlot(kPhysicsManagerSlot));
}

PhysicsManager& GetPhysicsManager()
{
    return *GetPhysicsManagerPtr();
}

VorlaPhys::Physics* GetPhysicsSDK()
{
    return g_Module.physics;
}

VorlaPhys::Scene* GetPhysicsScene()
{
    return g_Module.scene;
}

VorlaPhys::Cooking* GetPhysicsCooking()
{
    return g_Module.cooking;
}

VorlaPhys::Material* GetDefaultKitMaterial()
{
    if (g_Module.physics == nullptr || g_Module.physics->getNbMaterials() == 0)
    {
        return nullptr;
    }
    VorlaPhys::Material* material = nullptr;
    g_Module.physics->getMaterials(&material, 1, 0);
    return material;
}

void SetPhysicsExtensionsFailureForTesting(bool fail)
{
    g_Module.failExtensions = fail;
}

void PhysicsManager::CreateScene(bool adaptiveForce)
{
    if (g_Module.physics == nullptr)
    {
        return;
    }
    VorlaPhys::SceneDesc desc(g_Module.physics->getTolerancesScale());
    desc.gravity = kDefaultGravity;
    desc.filterShader = &PhysicsSimulationFilterShader;
    desc.cpuDispatcher = &GetPhysxJobDispatcher();
    desc.flags = VorlaPhys::SceneFlag::eENABLE_CCD | (adaptiveForce ? VorlaPhys::SceneFlag::eADAPTIVE_FORCE : 0u);
    g_Module.scene = g_Module.physics->createScene(desc);
    if (g_Module.scene == nullptr)
    {
        return;
    }
    // A manager released with the old scene comes back for the new one.
    if (g_Module.wantsControllers)
    {
        CreateControllerManager();
    }
    g_Module.scene->setGravity(kDefaultGravity);
    if (VorlaPhys::Material* material = GetDefaultKitMaterial())
    {
        material->setStaticFriction(1.0f);
        material->setDynamicFriction(1.0f);
        material->setRestitution(0.01f);
    }
    else
    {
        g_Module.physics->createMaterial(1.0f, 1.0f, 0.01f);
    }
}

void PhysicsManager::DestroyScene()
{
    if (g_Module.scene == nullptr)
    {
        return;
    }
    if (g_Module.clothScene != nullptr)
    {
        g_Module.clothScene->fetchResults(false);
        g_Module.clothScene->release();
        g_Module.clothScene = nullptr;
    }
    // The controller manager goes before its scene.
    const bool hadControllers = g_Module.controllers != nullptr;
    ReleaseControllerManager();
    g_Module.wantsControllers = hadControllers;
    // The scene frees the actors still in it; their bodies, which may outlive it, forget them.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        for (RigidbodyListNode& head : manager->m_WriteBackLists)
        {
            while (head.Next() != &head)
            {
                head.Next()->GetOwner()->ForgetActor();
            }
        }
    }
    g_Module.scene->release();
    g_Module.scene = nullptr;
}

void InitializePhysicsModule()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    g_Module.foundation =
        kit != nullptr ? kit->CreateFoundation(VorlaPhys::kPhysicsVersion, GetNovodexAllocator(), GetErrorStream())
                       : nullptr;
    if (g_Module.foundation == nullptr)
    {
        ReportKitFailure("Couldn't load physics");
        return;
    }
    const VorlaPhys::TolerancesScale scale;
    g_Module.physics = kit->CreatePhysics(VorlaPhys::kPhysicsVersion, *g_Module.foundation, scale);
    if (g_Module.physics == nullptr)
    {
        ReportKitFailure("Couldn't load physics");
        return;
    }
    kit->RegisterHeightFields(*g_Module.physics);
    kit->RegisterCloth(*g_Module.physics);
    g_Module.extensionsOpen = !g_Module.failExtensions && kit->InitExtensions(*g_Module.physics);
    if (!g_Module.extensionsOpen)
    {
        ReportKitFailure("VorlaPhys::InitExtensions failed!");
    }
    g_Module.cooking =
        kit->CreateCooking(VorlaPhys::kPhysicsVersion, *g_Module.foundation, VorlaPhys::CookingParams(scale));
    g_Module.vehiclesOpen = kit->InitVehicleSDK(*g_Module.physics);
    PhysicsManager::CreateScene(false);
    CreateControllerManager();
}

void CleanupPhysicsModule()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    if (g_Module.physics != nullptr)
    {
        ReleaseControllerManager();
        if (g_Module.scene != nullptr)
        {
            g_Module.scene->setSimulationEventCallback(nullptr);
        }
        PhysicsManager::DestroyScene();
        if (g_Module.cooking != nullptr)
        {
            g_Module.cooking->release();
            g_Module.cooking = nullptr;
        }
        if (g_Module.extensionsOpen && kit != nullptr)
        {
            kit->CloseExtensions();
        }
        if (g_Module.vehiclesOpen && kit != nullptr)
        {
            kit->CloseVehicleSDK();
        }
        g_Module.physics->release();
        g_Module.physics = nullptr;
    }
    if (g_Module.foundation != nullptr)
    {
        g_Module.foundation->release();
        g_Module.foundation = nullptr;
    }
    g_Module.extensionsOpen = false;
    g_Module.vehiclesOpen = false;
    g_Module.wantsControllers = false;
}

VorlaPhys::ControllerManager* GetControllerManager()
{
    return g_Module.controllers;
}

void CreateControllerManager()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    if (g_Module.controllers != nullptr || g_Module.scene == nullptr || kit == nullptr ||
        kit->CreateControllerManager == nullptr)
    {
        return;
    }
    g_Module.controllers = kit->CreateControllerManager(*g_Module.scene);
    g_Module.wantsControllers = g_Module.controllers != nullptr;
}

void ReleaseControllerManager()
{
    if (g_Module.controllers != nullptr)
    {
        g_Module.controllers->release();
        g_Module.controllers = nullptr;
    }
    g_Module.wantsControllers = false;
}

void RecreateControllerManager()
{
    ReleaseControllerManager();
    CreateControllerManager();
}

void PhysicsManager::InitializeClass()
{
    CreatePhysXRaycast();
    InitializePhysicsModule();
    InstallPhysicsHooks();
    GetGlobalCallbacks().didUnloadScene.Register(&PhysicsManager::ResetSceneIfEmpty);
}

void PhysicsManager::CleanupClass()
{
    GetGlobalCallbacks().didUnloadScene.Unregister(&PhysicsManager::ResetSceneIfEmpty);
    UninstallPhysicsHooks();
    DestroyPhysXRaycast();
    CleanupPhysicsModule();
}

VorlaPhys::FilterFlags PhysicsSimulationFilterShader(VorlaPhys::FilterObjectAttributes attributes0,
                                                     VorlaPhys::FilterData filterData0,
                                                     VorlaPhys::FilterObjectAttributes attributes1,
                                                     VorlaPhys::FilterData filterData1, VorlaPhys::PairFlags& pairFlags,
                                                     const void*, uint32_t)
{
    constexpr uint32_t kCollisionOff = 0x10;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const int32_t layer0 = int32_t(filterData0.word0 & 0xFFu);
    const int32_t layer1 = int32_t(filterData1.word0 & 0xFFu);
    if ((filterData0.word2 & kCollisionOff) != 0 ||
        (manager != nullptr && manager->GetIgnoreLayerCollision(layer0, layer1)) ||
        PhysicsManager::IsPairIgnored(filterData0, filterData1) || (filterData1.word2 & kCollisionOff) != 0)
    {
        return VorlaPhys::FilterFlag::eSUPPRESS;
    }
    uint32_t flags = ((filterData0.word0 | filterData1.word0) >> 8) & 0xFFFFu;
    const bool trigger = ((attributes0 | attributes1) & VorlaPhys::FilterObjectFlag::eTRIGGER) != 0;
    if (trigger)
    {
        flags |= VorlaPhys::PairFlag::eNOTIFY_TOUCH_FOUND | VorlaPhys::PairFlag::eNOTIFY_TOUCH_LOST;
    }
    else
    {
        flags |= VorlaPhys::PairFlag::eSOLVE_CONTACT | VorlaPhys::PairFlag::eDETECT_DISCRETE_CONTACT;
    }
    const uint32_t w2a = filterData0.word2;
    const uint32_t w2b = filterData1.word2;
    if ((((w2a & (w2b >> 2)) | (w2b & (w2a >> 2))) & 0x3FF3u) != 0)
    {
        flags |= VorlaPhys::PairFlag::eSOLVE_CONTACT | VorlaPhys::PairFlag::eDETECT_CCD_CONTACT;
    }
    pairFlags = VorlaPhys::PairFlags(flags);
    return VorlaPhys::FilterFlag::eDEFAULT;
}

// For the record tests and fuzz targets, which generate the stored tree from the class's fields.
template void PhysicsManager::Transfer(BinaryWriteTransfer&);
template void PhysicsManager::Transfer(BinaryReadTransfer&);
template void PhysicsManager::Transfer(SwappedReadTransfer&);
template void PhysicsManager::Transfer(SafeReadTransfer&);
template void PhysicsManager::Transfer(TypeTreeTransfer&);
