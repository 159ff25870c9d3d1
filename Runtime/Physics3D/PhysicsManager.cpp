/*
 * Runs 3D physics for the engine: it keeps the kit's objects and scenes in one file-level state
 * and steps them from the player-loop hooks. A fixed step applies waiting changes, updates
 * vehicles, simulates, copies the new poses to the Transforms and then sends the trigger,
 * collision and joint messages. The kit's callbacks merely record events, because the messages run
 * scripts and must wait until the poses are written. Between steps, interpolating bodies are shown
 * at blended or predicted poses, which are undone before the next step. Class initialisation
 * builds this state in dependency order and class cleanup takes it down.
 */
#include "Runtime/Physics3D/PhysicsManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/Prefetch.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Physics3D/CollisionMeshCooking.h"
#include "Runtime/Physics3D/CompletionTask.h"
#include "Runtime/Physics3D/Components/CharacterController.h"
#include "Runtime/Physics3D/Components/Cloth.h"
#include "Runtime/Physics3D/Components/Joint.h"
#include "Runtime/Physics3D/Components/MeshCollider.h"
#include "Runtime/Physics3D/ErrorStream.h"
#include "Runtime/Physics3D/Kit/VorlaPhysCharacter.h"
#include "Runtime/Physics3D/Kit/VorlaPhysJoints.h"
#include "Runtime/Physics3D/NovodexAllocator.h"
#include "Runtime/Physics3D/PhysXRaycast.h"
#include "Runtime/Physics3D/PhysicsKitCallbacks.h"
#include "Runtime/Physics3D/PhysxJobDispatcher.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int32_t kModeKitFailure = 0x8011;
constexpr int32_t kColliderClassID = 56;
constexpr int32_t kRigidbodyClassID = 54;
constexpr float kDefaultFixedStep = 0.02f;
// The supported-message bit of a game object with an "OnDidVelocityChange" handler.
constexpr uint32_t kVelocityChangeInterest = 0x20;
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);

// Pointers are null until their object is made and go back to null on release, so a null test
// tells whether that part is available. The state sits outside the manager object: the scene can
// exist before a manager is constructed, and the constructor then attaches itself to it.
struct PhysicsKitState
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

PhysicsKitState g_Module;
PhysicsVehicleState g_Vehicles;

// The scene's vehicle state: lists reserved for 256 vehicles, ray buffers for 128 wheels with their
// batch query and the one friction table.
void PrepareVehicleState(VorlaPhys::Scene& scene)
{
    PhysicsVehicleState& state = g_Vehicles;
    state.vehicles.reserve(PhysicsVehicleState::kReservedVehicles);
    state.wheelQueries.reserve(PhysicsVehicleState::kReservedVehicles);
    state.dirtyBits.assign(PhysicsVehicleState::kReservedVehicles, false);
    state.capacity = PhysicsVehicleState::kInitialWheelCapacity;
    state.results.assign(state.capacity, VorlaPhys::RaycastQueryResult());
    state.hits.assign(state.capacity, VorlaPhys::RaycastHit());
    VorlaPhys::BatchQueryDesc desc(state.capacity, state.capacity);
    // The query writes to these arrays by address until it is released, so neither may be resized
    // while the batch query lives.
    desc.userRaycastResultBuffer = state.results.data();
    desc.userRaycastTouchBuffer = state.hits.data();
    desc.preFilterShader = &VehicleRaycastPreFilter;
    state.batchQuery = scene.createBatchQuery(desc);
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    // Without the vehicle SDK the friction table stays null, and UpdateVehicles then skips the
    // rays and the vehicle update.
    if (g_Module.vehiclesOpen && kit != nullptr && kit->Vehicles != nullptr)
    {
        state.frictionPairs = kit->Vehicles->VehicleDrivableSurfaceToTireFrictionPairsAllocate(1, 1);
    }
}

void FreeVehicleState()
{
    PhysicsVehicleState& state = g_Vehicles;
    if (state.batchQuery != nullptr)
    {
        state.batchQuery->release();
        state.batchQuery = nullptr;
    }
    if (state.frictionPairs != nullptr)
    {
        state.frictionPairs->release();
        state.frictionPairs = nullptr;
    }
    // Registered vehicles belong to their bodies' wheel colliders, which release them; the lists forget them.
    state.vehicles.clear();
    state.wheelQueries.clear();
    state.dirty.clear();
    state.dirtyBits.assign(state.dirtyBits.size(), false);
    state.wheelTotal = 0;
    state.results = {};
    state.hits = {};
    state.capacity = 0;
}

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
    // Stored rows keep their values: a matrix of 8 rows gains 24 rows of all ones, and one of 40
    // loses its last 8.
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

// The rotation `q` turned further by `angular` (radians per second) over `dt` seconds.
Quaternionf AdvanceRotation(const Quaternionf& q, const Vector3f& angular, float dt)
{
    const float speed = Magnitude(angular);
    // Below this speed the division would lose its meaning and the turn is negligible; the negated
    // test also catches NaN.
    if (!(speed > 1e-5f))
    {
        return q;
    }
    // Half angle and axis in one: dividing by the speed normalises the angular vector. At 2 rad/s
    // around y for 0.01 s, half is 0.01 and the turn is about (0, 0.01, 0, 1).
    const float half = 0.5f * speed * dt;
    const float s = std::sin(half) / speed;
    const Quaternionf turn(angular.x * s, angular.y * s, angular.z * s, std::cos(half));
    return NormalizeSafe(turn * q);
}

void Physics3DPausedHook() {}

void Physics3DClothFrameHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->StepClothScene();
        manager->FinishClothFrame();
    }
}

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

// Asks for the count first and sizes the array to it, then wakes each dynamic actor. Sleeping
// actors are left out of the simulation, so a changed gravity would not move them otherwise.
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
    // Read into locals first, because the field must be consumed from the stream whether or not
    // the value is accepted.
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
    // Without the SDK these values are read and dropped. A stored solver count of 0 becomes 1, and
    // one above the largest allowed becomes that largest.
    if (GetPhysicsSDK() != nullptr)
    {
        s.sleepThreshold = sleepThreshold;
        s.solverIterationCount = std::clamp(solverCount, 1, PhysicsManager::kLargestSolverIterationCount);
    }
    // Zero, negative, infinite or NaN offsets are refused with an error and the old value stays;
    // without the SDK the value is dropped silently.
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
    , m_QueryScratch(kQueryScratchHits, kMemPhysics)
    , m_AllHits(kMemPhysics)
{
    m_AllHits.reserve(kQueryScratchHits);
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

// Empties the lists so that bodies and colliders outliving the manager read as unlinked, and drops
// the table of body pointers with them. The callback is cleared only if it is still this
// manager's, which leaves another manager's registration alone.
void PhysicsManager::CleanupBeforeDelete()
{
    for (RigidbodyListNode& list : m_WriteBackLists)
    {
        list.UnlinkAll();
    }
    NoteWriteBackListChange();
    m_WriteBackTable.clear();
    m_Interpolated.UnlinkAll();
    m_DeferredMessages.UnlinkAll();
    m_PendingMass.UnlinkAll();
    if (VorlaPhys::Scene* scene = GetPhysicsScene(); scene != nullptr && scene->getSimulationEventCallback() == this)
    {
        scene->setSimulationEventCallback(nullptr);
    }
    GlobalGameManager::CleanupBeforeDelete();
}

// Pushes the loaded settings into the scene. The default kit material is shared by the process, so
// only the manager in the manager slot may change it.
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

// With an asset, the asset applies itself to the kit's default material. Without one, or when the
// reference does not resolve to a PhysicMaterial, friction goes to 0.6 and restitution to 0,
// replacing what CreateScene set, and the cached ID is 0.
void PhysicsManager::ApplyDefaultMaterial()
{
    auto* material = dynamic_cast<PhysicMaterial*>(DereferenceInstanceID(m_Settings.defaultMaterial.GetInstanceID()));
    m_CachedDefaultMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    if (material != nullptr)
    {
        material->ApplyToDefaultKitMaterial();
    }
    else if (VorlaPhys::Material* kit = GetDefaultKitMaterial())
    {
        kit->setDynamicFriction(0.6f);
        kit->setStaticFriction(0.6f);
        kit->setRestitution(0.0f);
    }
}

// Puts default values in the settings without touching the scene; AfterLoad hands them on. The
// pairs in touch are forgotten, so no stay messages follow for them.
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
    // Reading goes through ReadSettings for its checks. The two field lists must agree in name,
    // order, flags and alignment, since a plain binary read takes the fields purely by position.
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
        // The two bools can leave the stream off alignment, so it is padded before the matrix;
        // ReadSettings aligns at the same place.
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

// Out-of-range layers log an error and count as not ignored, and a row missing from a short matrix
// counts as colliding. For layers 3 and 5 the test reads bit 5 of row 3 and bit 3 of row 5; either
// one cleared makes the pair ignored.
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
    // Brought to 32 rows first, so the row indexes below are in range even after a short matrix
    // was loaded.
    FitLayerMatrix(matrix, GetInstanceID());
    // Writes one bit; called for both orders it keeps the pair symmetric. Ignoring 3 with 5 clears
    // bit 5 of row 3 and bit 3 of row 5, and a layer paired with itself writes the same bit twice.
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

// Word 1 holds the low and word 3 the high 32 bits of the collider's address: words 0x34567890 and
// 0x00007F12 give 0x00007F1234567890. The colliders must be alive while their shapes carry these
// words, since the pointer is followed here. Zero words give null, and such a pair is not ignored
// by this test.
bool PhysicsManager::IsPairIgnored(const VorlaPhys::FilterData& a, const VorlaPhys::FilterData& b)
{
    const auto collider = [](const VorlaPhys::FilterData& data)
    {
        return reinterpret_cast<const Collider*>(uintptr_t(data.word1) | (uintptr_t(uint64_t(data.word3) << 32)));
    };
    const Collider* first = collider(a);
    const Collider* second = collider(b);
    return first != nullptr && second != nullptr && first->IsIgnoring(second);
}

// A collider already waiting keeps its place, so it is logged once per pass however many times it
// is linked.
void PhysicsManager::LinkDeferredMessage(ColliderMessage& message)
{
    if (!message.node.IsLinked())
    {
        message.node.LinkBefore(m_DeferredMessages);
    }
}

// Builds one error per waiting collider from its message text, the scene path and, for mesh
// colliders, the mesh. join drops the separator when a side is empty, so text without a
// description is logged as it stands. Unlinking inside the visit is allowed because the walk has
// already fetched the next node.
void PhysicsManager::LogDeferredMessages()
{
    const auto join = [](const EngineString& a, const char* separator, const EngineString& b)
    {
        if (a.empty() || b.empty())
        {
            return a.empty() ? b : a;
        }
        return a + separator + b;
    };
    ForEachInPhysicsList(m_DeferredMessages,
                         [&](Collider& collider)
                         {
                             ColliderMessage& message = collider.GetDeferredMessage();
                             EngineString description;
                             if (const Transform* transform = collider.GetTransform())
                             {
                                 const EngineString path = transform->CalculatePath(nullptr);
                                 if (!path.empty())
                                 {
                                     description = EngineString("Scene hierarchy path \"") + path.c_str() + "\"";
                                 }
                             }
                             if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider))
                             {
                                 const auto* mesh = dynamic_cast<const Mesh*>(
                                     DereferenceInstanceID(meshCollider->GetMesh().GetInstanceID()));
                                 if (mesh != nullptr)
                                 {
                                     description = join(description, ", ", DescribeMeshForMessage(*mesh));
                                 }
                             }
                             ErrorStringObject(join(message.text, " ", description).c_str(), collider.GetInstanceID());
                             message.node.Unlink();
                         });
}

// Flips the transform-changed support of the collider classes in the shared message table, so a
// pose written by physics does not come back to the colliders as a move. Whoever turns it off must
// turn it on again, or script moves would no longer reach the colliders. WriteBackBody reads the
// stored flag.
void PhysicsManager::SetColliderTransformMessages(bool enabled)
{
    MessageHandlerTable& table = GetMessageHandlerTable();
    for (int32_t classID : m_ColliderClasses)
    {
        SetMessageSupported(table, classID, kTransformChanged.messageID, enabled);
    }
    m_TransformMessagesEnabled = enabled;
}

// One simulation step. Waiting mass and query changes are flushed first so the solver sees them,
// the poses about to be replaced are saved for interpolation, vehicles are updated, and the scene
// is simulated and fetched. Write-back comes before the recorded reports are sent, so their
// handlers find Transforms that already hold the new poses.
void PhysicsManager::FixedStep(float step)
{
    LogDeferredMessages();
    ApplyPendingChanges();
    VorlaPhys::Scene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
    {
        return;
    }
    ForEachInPhysicsList(m_Interpolated,
                         [](Rigidbody& body)
                         {
                             RigidbodyInterpolationRecord* record = body.GetInterpolationRecord();
                             VorlaPhys::RigidDynamic* actor = body.GetActor();
                             if (record == nullptr || actor == nullptr)
                             {
                                 return;
                             }
                             // A record marked skip is left out of InterpolateBodies until a step
                             // has passed here; for interpolating bodies the old pose is saved in
                             // the same visit, so the blend has a pose to start from.
                             record->skip = false;
                             if (body.GetInterpolation() == Rigidbody::kInterpolate)
                             {
                                 const VorlaPhys::Transform pose = actor->getGlobalPose();
                                 record->previousPosition = pose.p;
                                 record->previousRotation = pose.q;
                             }
                         });
    UpdateVehicles(step);
    SimulateAndFetch(*scene, step, GetPhysicsCompletionTask());
    m_SimulatedTime += double(step);
    // Forbidden from the write-back on: its velocity messages run scripts too, and the step's records
    // point at the colliders until they are sent.
    const bool disallowed = IsImmediateDestroyDisallowed();
    SetDisallowImmediateDestroy(true);
    // Off for the write-back alone; the messages sent afterwards run scripts whose moves the
    // colliders must hear about.
    SetColliderTransformMessages(false);
    WriteBackPoses();
    SetColliderTransformMessages(true);
    ProcessRecordedReports();
    SetDisallowImmediateDestroy(disallowed);
}

void PhysicsManager::LinkPendingMass(Rigidbody& body)
{
    body.GetPendingMassNode().LinkBefore(m_PendingMass);
}

void PhysicsManager::ApplyPendingChanges()
{
    ForEachInPhysicsList(m_PendingMass, [](Rigidbody& body) { body.ApplyPendingMass(); });
    if (VorlaPhys::Scene* scene = GetPhysicsScene())
    {
        scene->flushQueryUpdates();
    }
}

// Depth orders the write-back: a parent body sits in an earlier list than its children, so its
// Transform is written before theirs. Depths past the last list share that list after an error,
// and negative ones go to list 0. Linking takes the node out of its former list, so a body is held
// once.
void PhysicsManager::LinkWriteBackEntry(Rigidbody& body, int32_t depth)
{
    if (depth >= kWriteBackListCount)
    {
        ErrorStringObject("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
                          body.GetInstanceID());
        depth = kWriteBackListCount - 1;
    }
    depth = std::max(depth, 0);
    body.SetWriteBackDepth(depth);
    body.GetWriteBackNode().LinkBefore(m_WriteBackLists[depth]);
    // The table is rebuilt when the version differs, so a list change that is not reported would
    // leave it stale.
    NoteWriteBackListChange();
}

void PhysicsManager::LinkInterpolation(RigidbodyInterpolationRecord& record)
{
    record.node.LinkAfter(m_Interpolated);
}

namespace
{
// How many records ahead the write-back asks for the lines of a body, its Transform, its game object
// and its last kit actor, and, half as far ahead, for the kit's state of the body's actor now.
constexpr size_t kWriteBackPrefetchDistance = 8;

// The part of the kit's actor object that holds its Bullet body and mass frame.
constexpr size_t kKitActorBytes = 128;
// The body's header with its game object, then its actor, constraints, state bits and kinematic flag.
constexpr size_t kBodyWriteBackBytes = 72;
// The game object's component list, its version and its change interest.
constexpr size_t kGameObjectBytes = 96;
} // namespace

// Flattens the depth lists into one array that can be walked in order and prefetched ahead. Fresh
// records carry no cached object, so FindWriteBackTarget fills each on its first visit.
void PhysicsManager::RebuildWriteBackTable()
{
    m_WriteBackTable.clear();
    for (int32_t depth = 0; depth < kWriteBackListCount; ++depth)
    {
        RigidbodyListNode& head = m_WriteBackLists[depth];
        for (RigidbodyListNode* node = head.Next(); node != &head; node = node->Next())
        {
            m_WriteBackTable.emplace_back().body = node->GetOwner();
        }
    }
    m_WriteBackTableVersion = m_WriteBackListVersion;
}

// Finds the Transform to write and whether another component on the object listens for transform
// changes. The component list is walked again only when the object or its list version differs
// from the cached one; the listening test runs afresh each time because support can be switched
// between steps.
Transform* PhysicsManager::FindWriteBackTarget(WriteBackRecord& record, bool& othersHear) const
{
    othersHear = true;
    Vorla::GameObject* gameObject = record.body->GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        record.gameObject = nullptr;
        return nullptr;
    }
    if (record.gameObject != gameObject || record.componentListVersion != gameObject->GetComponentListVersion())
    {
        record.gameObject = gameObject;
        record.componentListVersion = gameObject->GetComponentListVersion();
        record.transform = static_cast<Transform*>(gameObject->GetTransform());
        record.classCount = 0;
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            const Vorla::Component* component = gameObject->GetComponentAtIndex(i);
            if (component == nullptr || component == record.body)
            {
                continue;
            }
            if (record.classCount < WriteBackRecord::kClassCapacity)
            {
                record.classes[record.classCount] = gameObject->GetComponentClassIDAtIndex(i);
            }
            // The count goes on past the stored IDs, to 255 at most: a count above the capacity
            // means that some classes were not kept, and othersHear then stays true as the
            // cautious answer.
            record.classCount = uint8_t(std::min<size_t>(record.classCount + 1u, 255u));
        }
    }
    if (record.classCount <= WriteBackRecord::kClassCapacity)
    {
        const MessageHandlerTable& table = GetMessageHandlerTable();
        othersHear = false;
        for (uint8_t i = 0; i < record.classCount && !othersHear; ++i)
        {
            othersHear = table.HasSupport(record.classes[i], kTransformChanged.messageID);
        }
    }
    return record.transform;
}

// Carries one body's simulated pose to its Transform, or leaves early: without actor or Transform,
// when the state is not finite, when asleep or when the Transform drives the body. What remains
// picks the cheapest setter whose missing notifications nobody would notice, then tells the game
// object its velocity if it asked for that.
void PhysicsManager::WriteBackBody(Rigidbody& body, Transform* transform, bool othersHear) const
{
    // Every body's waiting mass work is in the manager's list: with none there, the body's own
    // record of it need not be read.
    const bool massSettled = !m_PendingMass.IsLinked();
    VorlaPhys::RigidDynamic* actor = massSettled ? body.GetActorKeepingMassPending() : body.GetActor();
    if (actor == nullptr || transform == nullptr)
    {
        return;
    }
    // A force the solver could not integrate leaves no infinity in the Transforms.
    VorlaPhys::Transform pose;
    if (!(massSettled ? body.ReadFiniteKitStateKeepingMassPending(pose) : body.ReadFiniteKitState(pose)))
    {
        // Here the flow runs the other way: the actor is put back from the Transform, which still
        // holds the last finite pose.
        body.RestoreFromTransform();
        return;
    }
    if (actor->isSleeping())
    {
        return;
    }
    const bool constrained = body.GetConstraints() != 0;
    if (constrained)
    {
        // Frozen axes move the actor back to its Transform on them.
        body.ApplyConstraints();
        pose = actor->getGlobalPose();
    }
    if (body.IsTransformDriven())
    {
        return;
    }
    // The body's own handler returns at once for an awake, dynamic body with no mass work waiting
    // while the collider messages are off: with nobody else listening, the components need no visit.
    const bool bodyIgnoresWrite =
        !constrained && !body.GetIsKinematic() && !m_PendingMass.IsLinked() && !m_TransformMessagesEnabled;
    if (bodyIgnoresWrite && !othersHear)
    {
        transform->SetPositionAndRotationUnheard(pose.p, pose.q);
    }
    else if (bodyIgnoresWrite)
    {
        transform->SetPositionAndRotationFrom(pose.p, pose.q, body);
    }
    else
    {
        // The full setter notifies the body too, which constrained and kinematic bodies or waiting
        // mass work need.
        transform->SetPositionAndRotation(pose.p, pose.q);
    }
    Vorla::GameObject* gameObject = body.GetGameObjectPtr();
    if (gameObject != nullptr && (gameObject->GetChangeInterestMask() & kVelocityChangeInterest) != 0)
    {
        // The message carries a pointer to this local, valid just while the handlers run.
        Vector3f velocity = actor->getLinearVelocity();
        MessageData data;
        data.SetPointer(&velocity, kMessageParamVelocityChange);
        body.SendMessageToGameObject(kDidVelocityChange, data);
    }
}

// Walks the table in depth order and rebuilds it first if the lists have changed. Writing a pose
// can run handlers that link or unlink bodies; the version is compared after each body, and from
// the first change on the rest is finished by FinishWriteBackAfterListChange instead of the
// outdated table.
void PhysicsManager::WriteBackPoses()
{
    if (m_WriteBackTableVersion != m_WriteBackListVersion)
    {
        RebuildWriteBackTable();
    }
    const uint64_t version = m_WriteBackListVersion;
    const size_t count = m_WriteBackTable.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Two distances: at i = 0 the cached addresses of record 8 are fetched and the live actor
        // of record 4, whose body was asked for four turns earlier in a running walk. Near the end
        // of the table the fetches stop.
        if (i + kWriteBackPrefetchDistance < count)
        {
            // Addresses from the last step: a stale one costs a wasted fetch, never a read.
            const WriteBackRecord& ahead = m_WriteBackTable[i + kWriteBackPrefetchDistance];
            PrefetchBytes(ahead.body, kBodyWriteBackBytes);
            if (ahead.transform != nullptr)
            {
                PrefetchBytes(ahead.transform, sizeof(Transform));
            }
            if (ahead.gameObject != nullptr)
            {
                PrefetchBytes(ahead.gameObject, kGameObjectBytes);
            }
            if (ahead.actor != nullptr)
            {
                PrefetchBytes(ahead.actor, kKitActorBytes);
            }
        }
        if (i + kWriteBackPrefetchDistance / 2 < count)
        {
            // The body is alive (nothing is destroyed during the write-back) and its actor read now.
            const Rigidbody& ahead = *m_WriteBackTable[i + kWriteBackPrefetchDistance / 2].body;
            if (const VorlaPhys::RigidDynamic* actor = ahead.GetActorKeepingMassPending())
            {
                actor->prefetchState();
            }
        }
        WriteBackRecord& record = m_WriteBackTable[i];
        Rigidbody& body = *record.body;
        record.actor = body.GetActorKeepingMassPending();
        bool othersHear = true;
        Transform* transform = FindWriteBackTarget(record, othersHear);
        WriteBackBody(body, transform, othersHear);
        if (m_WriteBackListVersion == version)
        {
            continue;
        }
        FinishWriteBackAfterListChange(i);
        return;
    }
}

void PhysicsManager::FinishWriteBackAfterListChange(size_t written)
{
    // Following the links from where the walk stood would skip bodies or circle for ever once the
    // message moved or unlinked the body the walk was to visit next. Instead the walk starts over
    // at the first list after each change, passing over the bodies written already: each body in the
    // lists is written once, parents' lists before their children's.
    std::unordered_set<const Rigidbody*> done;
    for (size_t k = 0; k <= written; ++k)
    {
        done.insert(m_WriteBackTable[k].body);
    }
    bool changed = true;
    while (changed)
    {
        changed = false;
        const uint64_t version = m_WriteBackListVersion;
        for (int32_t depth = 0; depth < kWriteBackListCount && !changed; ++depth)
        {
            RigidbodyListNode& head = m_WriteBackLists[depth];
            for (RigidbodyListNode* node = head.Next(); node != &head && !changed; node = node->Next())
            {
                Rigidbody& body = *node->GetOwner();
                // insert reports false for a body already written, which is how a fresh walk gets
                // past it. A restart comes only after a newly written body changed the lists, so
                // the loop ends with the first walk that changes nothing.
                if (done.insert(&body).second)
                {
                    // There is no cached record here, so other listeners are assumed and a
                    // notifying setter is used.
                    WriteBackBody(body, body.GetTransform(), true);
                    changed = m_WriteBackListVersion != version;
                }
            }
        }
    }
}

// Shows bodies between steps. t is the time since the last fixed step and a its share of the step,
// held to 0..1: 0.005 s into a 0.02 s step gives 0.25, a quarter of the current pose and three
// quarters of the previous one. Interpolation therefore trails the simulation by up to one step,
// while extrapolation runs ahead of it.
void PhysicsManager::InterpolateBodies(double frameTime, double fixedTime, float fixedStep)
{
    if (!m_RigidbodyRegistered || fixedStep <= 0.0f)
    {
        return;
    }
    MessageHandlerTable& table = GetMessageHandlerTable();
    // Bodies and colliders must not take these display poses for moves, or they would be fed back
    // into the simulation. Both switches are restored at the end; a return added in between would
    // leave the messages off.
    SetColliderTransformMessages(false);
    SetMessageSupported(table, Rigidbody::kClassID, kTransformChanged.messageID, false);
    const float t = float(frameTime) - float(fixedTime);
    const float a = std::clamp(t / fixedStep, 0.0f, 1.0f);
    ForEachInPhysicsList(
        m_Interpolated,
        [&](Rigidbody& body)
        {
            VorlaPhys::RigidDynamic* actor = body.GetActor();
            Transform* transform = body.GetTransform();
            RigidbodyInterpolationRecord* record = body.GetInterpolationRecord();
            if (actor == nullptr || transform == nullptr || record == nullptr || record->skip || actor->isSleeping())
            {
                return;
            }
            const VorlaPhys::Transform pose = actor->getGlobalPose();
            if (body.GetInterpolation() == Rigidbody::kExtrapolate)
            {
                // Uses t itself, not the clamped share: at 3 m/s and 0.01 s after the step the
                // body is shown 0.03 m ahead.
                transform->SetPositionAndRotation(pose.p + actor->getLinearVelocity() * t,
                                                  AdvanceRotation(pose.q, actor->getAngularVelocity(), t));
            }
            else if (body.GetInterpolation() == Rigidbody::kInterpolate)
            {
                const Vector3f position = pose.p * a + record->previousPosition * (1.0f - a);
                transform->SetPositionAndRotation(position, QuaternionSlerp(record->previousRotation, pose.q, a));
            }
        });
    SetColliderTransformMessages(true);
    SetMessageSupported(table, Rigidbody::kClassID, kTransformChanged.messageID, true);
}

namespace
{
constexpr uint32_t kVehicleNumberMask = 0xFFFF0000u;
constexpr uint32_t kVehicleShapeBatch = 8;

void MarkVehicleDirty(PhysicsVehicleState& state, uint32_t index)
{
    if (state.dirtyBits.size() <= index)
    {
        state.dirtyBits.resize(std::max<size_t>(state.vehicles.size(), index + 1), false);
    }
    if (!state.dirtyBits[index])
    {
        state.dirtyBits[index] = true;
        state.dirty.push_back(index);
    }
}

uint32_t WithVehicleNumber(uint32_t word2, uint32_t number)
{
    return (word2 & ~kVehicleNumberMask) | number;
}

// The vehicle's number in the upper half of word 2 of its chassis shapes' and its wheels' query words,
// so that its own rays pass its own shapes.
void WriteVehicleNumber(VorlaPhys::VehicleWheels& vehicle, uint32_t index)
{
    // One is added so that zero can mean no vehicle: index 0 becomes 0x00010000 and index 2
    // becomes 0x00030000. Sixteen bits hold the numbers of indices up to 65534.
    const uint32_t number = (index + 1) << 16;
    if (VorlaPhys::RigidDynamic* actor = vehicle.getRigidDynamicActor())
    {
        VorlaPhys::Shape* shapes[kVehicleShapeBatch];
        for (uint32_t start = 0; start < actor->getNbShapes(); start += kVehicleShapeBatch)
        {
            const uint32_t count = actor->getShapes(shapes, kVehicleShapeBatch, start);
            for (uint32_t i = 0; i < count; ++i)
            {
                VorlaPhys::FilterData data = shapes[i]->getQueryFilterData();
                data.word2 = WithVehicleNumber(data.word2, number);
                shapes[i]->setQueryFilterData(data);
            }
            if (count == 0)
            {
                break;
            }
        }
    }
    VorlaPhys::VehicleWheelsSimData& wheels = vehicle.mWheelsSimData;
    for (uint32_t j = 0; j < vehicle.getNbWheels(); ++j)
    {
        VorlaPhys::FilterData data = wheels.getSceneQueryFilterData(j);
        data.word2 = WithVehicleNumber(data.word2, number);
        wheels.setSceneQueryFilterData(j, data);
    }
}

const Collider* ColliderOfFilterData(const VorlaPhys::FilterData& data)
{
    return reinterpret_cast<const Collider*>(uintptr_t(data.word1) | (uintptr_t(uint64_t(data.word3) << 32)));
}
} // namespace

// Returns the vehicle's place in the lists, which RemoveVehicle may change later through
// SetVehicleIndex. results is stored as a pointer and handed to each vehicle update, so the caller
// must keep it until the vehicle is removed. Marking the vehicle dirty leaves writing its number
// to the next UpdateVehicles.
int32_t PhysicsManager::AddVehicle(VorlaPhys::VehicleWheels* vehicle, VorlaPhys::WheelQueryResult* results,
                                   uint32_t wheelCount)
{
    PhysicsVehicleState& state = g_Vehicles;
    // Rounded up to a multiple of four: a first vehicle of 3 wheels gives 4, and a second of 6
    // gives (4 + 6 + 3) & ~3 = 12.
    state.wheelTotal = (state.wheelTotal + wheelCount + 3u) & ~3u;
    const auto index = uint32_t(state.vehicles.size());
    state.vehicles.push_back(vehicle);
    state.wheelQueries.push_back(VorlaPhys::VehicleWheelQueryResult{results, wheelCount});
    MarkVehicleDirty(state, index);
    return int32_t(index);
}

// Fills the gap with the last vehicle so the parallel lists stay dense; order is not kept. An
// index that does not hold this vehicle is ignored, so a repeated removal changes nothing.
void PhysicsManager::RemoveVehicle(const VorlaPhys::VehicleWheels* vehicle, int32_t index)
{
    PhysicsVehicleState& state = g_Vehicles;
    if (index < 0 || size_t(index) >= state.vehicles.size() || state.vehicles[size_t(index)] != vehicle)
    {
        return;
    }
    const uint32_t count = vehicle->getNbWheels();
    // The total is a multiple of four, so masking the difference takes away the rounded count: 12
    // less 6 is 6, masked to 4.
    state.wheelTotal = state.wheelTotal > count ? (state.wheelTotal - count) & ~3u : 0u;
    const auto last = uint32_t(state.vehicles.size() - 1);
    if (uint32_t(index) < last)
    {
        state.vehicles[size_t(index)] = state.vehicles[last];
        state.wheelQueries[size_t(index)] = state.wheelQueries[last];
        // The moved vehicle's shapes still carry its old number, so it is marked for rewriting and
        // its body is told the new index.
        MarkVehicleDirty(state, uint32_t(index));
        VorlaPhys::RigidDynamic* actor = state.vehicles[size_t(index)]->getRigidDynamicActor();
        if (actor != nullptr && actor->userData != nullptr)
        {
            static_cast<Rigidbody*>(actor->userData)->SetVehicleIndex(index);
        }
    }
    if (last < state.dirtyBits.size() && state.dirtyBits[last])
    {
        state.dirtyBits[last] = false;
        state.dirty.erase(std::remove(state.dirty.begin(), state.dirty.end(), last), state.dirty.end());
    }
    state.vehicles.pop_back();
    state.wheelQueries.pop_back();
}

// Brings vehicle numbers up to date, grows the ray buffers if needed, then casts the suspension
// rays and updates the vehicles from their results. FixedStep calls it before the simulation, so
// its effect on the bodies is part of the same step.
void PhysicsManager::UpdateVehicles(float step)
{
    PhysicsVehicleState& state = g_Vehicles;
    for (uint32_t index : state.dirty)
    {
        if (index < state.vehicles.size())
        {
            WriteVehicleNumber(*state.vehicles[index], index);
        }
    }
    state.dirty.clear();
    std::fill(state.dirtyBits.begin(), state.dirtyBits.end(), false);

    VorlaPhys::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
    {
        return;
    }
    if (state.capacity < state.wheelTotal || state.batchQuery == nullptr)
    {
        if (state.batchQuery != nullptr)
        {
            state.batchQuery->release();
            state.batchQuery = nullptr;
        }
        // The 32 spare slots put off the next regrowth: 132 wheels against a capacity of 128 give
        // 164. The old query was released above, because the assignments below can move the arrays
        // it writes to.
        state.capacity = std::max(state.wheelTotal + 32u, state.capacity);
        state.results.assign(state.capacity, VorlaPhys::RaycastQueryResult());
        state.hits.assign(state.capacity, VorlaPhys::RaycastHit());
        VorlaPhys::BatchQueryDesc desc(state.capacity, state.capacity);
        desc.userRaycastResultBuffer = state.results.data();
        desc.userRaycastTouchBuffer = state.hits.data();
        desc.preFilterShader = &VehicleRaycastPreFilter;
        state.batchQuery = scene->createBatchQuery(desc);
    }
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    if (state.vehicles.empty() || state.batchQuery == nullptr || state.frictionPairs == nullptr || kit == nullptr ||
        kit->Vehicles == nullptr)
    {
        return;
    }
    const auto count = uint32_t(state.vehicles.size());
    // The update works from the hits these rays find, so the two calls cannot be swapped. vehicles
    // and wheelQueries are matched by position.
    kit->Vehicles->VehicleSuspensionRaycasts(state.batchQuery, count, state.vehicles.data(), state.capacity,
                                             state.results.data());
    kit->Vehicles->VehicleUpdates(step, scene->getGravity(), *state.frictionPairs, count, state.vehicles.data(),
                                  state.wheelQueries.data());
}

// Decides what a wheel ray may hit; q describes the ray and s the shape. The vehicle's own shapes,
// triggers, ignored layers or collider pairs and shapes with collision off are passed through, and
// anything else blocks the ray.
VorlaPhys::QueryHitType::Enum VehicleRaycastPreFilter(VorlaPhys::FilterData q, VorlaPhys::FilterData s, const void*,
                                                      uint32_t, VorlaPhys::HitFlags&)
{
    constexpr uint32_t kCollisionOff = 0x10;
    const uint32_t queryVehicle = q.word2 & kVehicleNumberMask;
    // Zero means no vehicle, so without the first test a ray and a shape that both lack a number
    // would count as the same vehicle.
    if (queryVehicle != 0 && queryVehicle == (s.word2 & kVehicleNumberMask))
    {
        return VorlaPhys::QueryHitType::eNONE;
    }
    const Collider* collider = ColliderOfFilterData(s);
    if (collider != nullptr && collider->SupportsTrigger() && collider->GetIsTrigger())
    {
        return VorlaPhys::QueryHitType::eNONE;
    }
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if ((manager != nullptr && manager->GetIgnoreLayerCollision(int32_t(q.word0 & 0xFFu), int32_t(s.word0 & 0xFFu))) ||
        PhysicsManager::IsPairIgnored(q, s) || ((q.word2 | s.word2) & kCollisionOff) != 0)
    {
        return VorlaPhys::QueryHitType::eNONE;
    }
    return VorlaPhys::QueryHitType::eBLOCK;
}

// Updates the skinned meshes first, which also collects the renderers whose vertices
// FinishClothFrame uploads, then simulates. A scene left without cloth is released here, and
// GetClothScene makes a new one when asked.
void PhysicsManager::StepClothScene()
{
    if (g_Module.clothScene == nullptr)
    {
        return;
    }
    m_ClothRenderers.clear();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &m_ClothRenderers);
    if (g_Module.clothScene == nullptr)
    {
        return;
    }
    if (g_Module.clothScene->getNbActors(VorlaPhys::ActorTypeFlag::eCLOTH) != 0)
    {
        SimulateClothScene();
        return;
    }
    // Made again on demand.
    g_Module.clothScene->fetchResults(false);
    g_Module.clothScene->release();
    g_Module.clothScene = nullptr;
}

void PhysicsManager::SimulateClothScene()
{
    VorlaPhys::Scene* scene = g_Module.clothScene;
    if (scene == nullptr)
    {
        return;
    }
    const TimeManager* time = GetTimeManager();
    if (IsApplicationPlaying() && time != nullptr && time->GetDeltaTime() > 0.0f)
    {
        SimulateAndFetch(*scene, time->GetDeltaTime(), GetClothCompletionTask());
    }
    // Outside play the particles stand in the skinned pose and are written back all the same.
    std::vector<VorlaPhys::Actor*> cloths(scene->getNbActors(VorlaPhys::ActorTypeFlag::eCLOTH));
    cloths.resize(scene->getActors(VorlaPhys::ActorTypeFlag::eCLOTH, cloths.data(), uint32_t(cloths.size())));
    for (VorlaPhys::Actor* actor : cloths)
    {
        if (actor->userData != nullptr)
        {
            static_cast<Vorla::Cloth*>(actor->userData)->WriteBackVertices();
        }
    }
}

void PhysicsManager::FinishClothFrame()
{
    if (!m_ClothRenderers.empty())
    {
        SkinnedMeshRenderer::UploadClothVertices(m_ClothRenderers);
    }
    m_ClothRenderers.clear();
}

// Puts the actors' real poses back over the blended or predicted ones, so the fixed steps and
// their scripts start from simulated positions. The silent setter is used so that bodies and
// colliders do not take this for a move.
void PhysicsManager::RestoreInterpolatedPoses()
{
    ForEachInPhysicsList(m_Interpolated,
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

// Up to four sends: the first collider's object hears of the second; the second's body, or the
// second itself without a body, hears of the first. The second collider's own object is added when
// it is a trigger on another object than its body, and the first's body when it sits on another
// object than the first. The object comparisons keep one object from hearing of its side twice.
void PhysicsManager::SendTriggerMessages(Collider& first, Collider& second, const MessageIdentifier& message)
{
    const auto send = [&](Vorla::Component& receiver, Collider& argument)
    {
        MessageData data;
        data.SetPointer(&argument, Collider::kClassID);
        receiver.SendMessageToGameObject(message, data);
    };
    Rigidbody* firstBody = first.GetRigidbody();
    Rigidbody* secondBody = second.GetRigidbody();
    Vorla::Component& secondReceiver = secondBody != nullptr ? static_cast<Vorla::Component&>(*secondBody) : second;
    send(first, second);
    send(secondReceiver, first);
    if (secondReceiver.GetGameObjectPtr() != second.GetGameObjectPtr() && second.GetIsTrigger())
    {
        send(second, first);
    }
    if (firstBody != nullptr && firstBody->GetGameObjectPtr() != first.GetGameObjectPtr())
    {
        send(*firstBody, second);
    }
}

void PhysicsManager::SendTriggerEnterAndExit()
{
    // Messages may queue nothing new, but a handler may disable a collider: work on the records as taken.
    dynamic_array<TriggerRecord> records = std::move(m_Triggers);
    m_Triggers.clear();
    for (const TriggerRecord& record : records)
    {
        // A collider may have lost its shape since the record was made, for instance through a
        // handler earlier in this loop; such a record sends nothing.
        if (record.trigger == nullptr || record.other == nullptr || record.trigger->GetShape() == nullptr ||
            record.other->GetShape() == nullptr)
        {
            continue;
        }
        const auto key = std::make_pair(static_cast<const VorlaPhys::Shape*>(record.trigger->GetShape()),
                                        static_cast<const VorlaPhys::Shape*>(record.other->GetShape()));
        const MessageIdentifier* message = nullptr;
        if (record.status == VorlaPhys::PairFlag::eNOTIFY_TOUCH_LOST)
        {
            message = &kTriggerExit;
            m_TouchingTriggers.erase(key);
        }
        else if (record.status == VorlaPhys::PairFlag::eNOTIFY_TOUCH_FOUND)
        {
            message = &kTriggerEnter;
            // The IDs are stored beside the pointers so that SendTriggerStay can tell a live
            // collider from a dead address. The pair is in the map before the stay pass runs, so a
            // pair that enters can also get a stay message in the same step.
            m_TouchingTriggers[key] = TouchingPair{record.trigger, record.other, record.trigger->GetInstanceID(),
                                                   record.other->GetInstanceID()};
        }
        else
        {
            continue;
        }
        SendTriggerMessages(*record.trigger, *record.other, *message);
    }
}

void PhysicsManager::SendTriggerStay()
{
    for (auto it = m_TouchingTriggers.begin(); it != m_TouchingTriggers.end();)
    {
        const TouchingPair& pair = it->second;
        // The lookups by ID come first: they compare addresses without following them, and
        // short-circuiting keeps GetShape from being called on a destroyed collider. The shape
        // comparison drops pairs whose collider has been given another shape.
        if (FindLoadedObject(pair.triggerID) != pair.trigger || FindLoadedObject(pair.otherID) != pair.other ||
            pair.trigger->GetShape() != it->first.first || pair.other->GetShape() != it->first.second)
        {
            it = m_TouchingTriggers.erase(it);
            continue;
        }
        Collider* trigger = pair.trigger;
        Collider* other = pair.other;
        // Copied, because a handler may erase the entry and with it the key the iterator refers
        // to. upper_bound then finds the next greater key even if this one is gone.
        const auto key = it->first;
        SendTriggerMessages(*trigger, *other, kTriggerStay);
        // A handler may have changed the map; carry on after this key.
        it = m_TouchingTriggers.upper_bound(key);
    }
}

// Tests each report against the three event bits in the order enter, exit, stay, and tells both
// sides for each bit set; a report with both the found and persists bits gives each side an enter
// message and later a stay message.
void PhysicsManager::SendCollisionMessages()
{
    static const std::pair<uint32_t, const MessageIdentifier*> kMessages[] = {
        {VorlaPhys::PairFlag::eNOTIFY_TOUCH_FOUND, &kCollisionEnter},
        {VorlaPhys::PairFlag::eNOTIFY_TOUCH_LOST, &kCollisionExit},
        {VorlaPhys::PairFlag::eNOTIFY_TOUCH_PERSISTS, &kCollisionStay},
    };
    for (size_t i = 0; i < m_Collisions.size(); ++i)
    {
        for (const auto& [bit, message] : kMessages)
        {
            if ((m_Collisions[i].events & bit) == 0)
            {
                continue;
            }
            for (int side = 0; side < 2; ++side)
            {
                // The same report serves both receivers; reversed tells a handler that it is side
                // 1, so it is set anew before each send.
                PhysicsCollision& report = m_Collisions[i];
                report.reversed = side == 1;
                Object* receiver =
                    report.rigidBodies[side] != nullptr ? report.rigidBodies[side] : report.colliders[side];
                auto* component = static_cast<Vorla::Component*>(receiver);
                if (component == nullptr)
                {
                    continue;
                }
                MessageData data;
                data.SetPointer(&report, kMessageParamCollision);
                component->SendMessageToGameObject(*message, data);
            }
        }
    }
    // Both go together, since the reports hold pointers into the contact nodes.
    m_Collisions.clear();
    m_Contacts.clear();
}

// Sends each broken joint's message and then destroys the joint. IDs are looked up anew before
// each use, because a handler can change what is loaded. A joint on an inactive object gets no
// message, yet it is still destroyed.
void PhysicsManager::SendJointBreaks()
{
    dynamic_array<int32_t> broken = std::move(m_BrokenJoints);
    m_BrokenJoints.clear();
    for (int32_t id : broken)
    {
        auto* joint = dynamic_cast<Vorla::Joint*>(FindLoadedObject(id));
        Vorla::GameObject* gameObject = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        {
            Vector3f force;
            Vector3f torque;
            joint->GetConstraintForce(force, torque);
            MessageData data;
            data.SetFloat(Magnitude(force));
            joint->SendMessageToGameObject(kJointBreak, data);
        }
        joint = dynamic_cast<Vorla::Joint*>(FindLoadedObject(id));
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            const bool disallowed = IsImmediateDestroyDisallowed();
            // FixedStep forbids immediate destruction while messages run, so the ban is lifted for
            // this one call and then put back.
            SetDisallowImmediateDestroy(false);
            DestroyObjectChecked(joint, false);
            SetDisallowImmediateDestroy(disallowed);
        }
    }
}

// Enter and exit run first because they update the map that the stay pass walks. Joints come last
// because that pass destroys objects, while the trigger and collision records before it hold raw
// collider pointers.
void PhysicsManager::ProcessRecordedReports()
{
    SendTriggerEnterAndExit();
    SendTriggerStay();
    SendCollisionMessages();
    SendJointBreaks();
}

// Made on first demand with the kit's default filter and the current gravity; null when the SDK is
// absent or creation fails, and a failed creation is tried again by the next call.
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

// Registered for scene unloads: once no rigid actor is left, the scene is replaced by a fresh one.
// Kit materials are released before and AfterLoad is called on them after, so that they can be set
// up again; the manager's AfterLoad restores gravity, bounce threshold and default material, which
// the new scene does not take from the settings.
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
    // Ends a step that may still be open before the actors are counted.
    scene->fetchResults(true);
    const uint32_t actors =
        scene->getNbActors(VorlaPhys::ActorTypeFlag::eRIGID_DYNAMIC | VorlaPhys::ActorTypeFlag::eRIGID_STATIC);
    if (actors != 0)
    {
        return;
    }
    std::vector<Object*> materials;
    FindObjectsOfClass(PhysicMaterial::kClassID, &materials, false);
    for (Object* material : materials)
    {
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
    }
    scene->setSimulationEventCallback(nullptr);
    PhysicsManager::DestroyScene();
    PhysicsManager::CreateScene(manager != nullptr && manager->m_Settings.enableAdaptiveForce);
    if (GetPhysicsScene() != nullptr && manager != nullptr)
    {
        GetPhysicsScene()->setSimulationEventCallback(nullptr);
        GetPhysicsScene()->setSimulationEventCallback(manager);
    }
    for (Object* material : materials)
    {
        material->AfterLoad(0);
    }
    if (manager != nullptr)
    {
        manager->AfterLoad(0);
    }
}

// Called by the kit as part of a step, so just the ID is recorded; the message and the destruction
// wait for SendJointBreaks. A break whose kit joint does not lead to a loaded joint is passed
// over.
void PhysicsManager::onConstraintBreak(VorlaPhys::ConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* kitJoint = static_cast<const VorlaPhys::Joint*>(constraints[i].externalReference);
        const auto* joint = kitJoint != nullptr ? static_cast<const Vorla::Joint*>(kitJoint->userData) : nullptr;
        if (joint != nullptr && FindLoadedObject(joint->GetInstanceID()) == joint)
        {
            m_BrokenJoints.push_back(joint->GetInstanceID());
        }
    }
}

void PhysicsManager::onWake(VorlaPhys::Actor**, uint32_t) {}

void PhysicsManager::onSleep(VorlaPhys::Actor**, uint32_t) {}

// Copies what a handler needs out of the kit's buffers, which are valid just for the call: events,
// bodies, colliders, relative velocity, contact points and the summed impulse. Pairs with a
// removed actor or shape are skipped, as their userData may lead nowhere. Actors that are not
// dynamic count as standing still.
void PhysicsManager::onContact(const VorlaPhys::ContactPairHeader& header, const VorlaPhys::ContactPair* pairs,
                               uint32_t count)
{
    using VorlaPhys::ContactPairHeaderFlag;
    if ((header.flags & (ContactPairHeaderFlag::eREMOVED_ACTOR_0 | ContactPairHeaderFlag::eREMOVED_ACTOR_1)) != 0)
    {
        return;
    }
    const auto velocityOf = [](const VorlaPhys::RigidActor* actor)
    {
        return actor != nullptr && actor->getType() == VorlaPhys::ActorType::eRIGID_DYNAMIC
                   ? static_cast<const VorlaPhys::RigidDynamic*>(actor)->getLinearVelocity()
                   : Vector3f::zero;
    };
    VorlaPhys::ContactPairPoint points[kMaxContactsPerPair];
    for (uint32_t i = 0; i < count; ++i)
    {
        const VorlaPhys::ContactPair& pair = pairs[i];
        if (pair.shapes[0] == nullptr || pair.shapes[1] == nullptr ||
            (pair.flags &
             (VorlaPhys::ContactPairFlag::eREMOVED_SHAPE_0 | VorlaPhys::ContactPairFlag::eREMOVED_SHAPE_1)) != 0)
        {
            continue;
        }
        PhysicsCollision report;
        report.events = pair.events;
        for (int side = 0; side < 2; ++side)
        {
            report.rigidBodies[side] =
                header.actors[side] != nullptr ? static_cast<Rigidbody*>(header.actors[side]->userData) : nullptr;
            report.colliders[side] = static_cast<Collider*>(pair.shapes[side]->userData);
        }
        report.relativeVelocity = velocityOf(header.actors[0]) - velocityOf(header.actors[1]);
        const uint32_t extracted = pair.extractContacts(points, kMaxContactsPerPair);
        PhysicsContactNode* last = nullptr;
        for (uint32_t p = 0; p < extracted; ++p)
        {
            // Nodes are linked by address, so m_Contacts has to keep its elements in place while
            // it grows. With three points, contacts leads to the first node, the first to the
            // second and the second to the third.
            PhysicsContactNode& node = m_Contacts.emplace_back();
            node.colliders[0] = report.colliders[0];
            node.colliders[1] = report.colliders[1];
            node.point = points[p].position;
            node.normal = points[p].normal;
            (last != nullptr ? last->next : report.contacts) = &node;
            last = &node;
            report.impulse = report.impulse + points[p].impulse;
        }
        report.contactCount = int32_t(extracted);
        m_Collisions.push_back(report);
    }
}

void PhysicsManager::onTrigger(VorlaPhys::TriggerPair* pairs, uint32_t count)
{
    using VorlaPhys::TriggerPairFlag;
    for (uint32_t i = 0; i < count; ++i)
    {
        const VorlaPhys::TriggerPair& pair = pairs[i];
        // With a removed shape the pair is forgotten, so that SendTriggerStay does not go on with
        // it, and no exit message is recorded.
        if ((pair.flags & (TriggerPairFlag::eREMOVED_SHAPE_TRIGGER | TriggerPairFlag::eREMOVED_SHAPE_OTHER)) != 0)
        {
            m_TouchingTriggers.erase(std::make_pair(static_cast<const VorlaPhys::Shape*>(pair.triggerShape),
                                                    static_cast<const VorlaPhys::Shape*>(pair.otherShape)));
            continue;
        }
        if (pair.triggerShape == nullptr || pair.otherShape == nullptr)
        {
            continue;
        }
        m_Triggers.push_back(TriggerRecord{int32_t(pair.status), static_cast<Collider*>(pair.triggerShape->userData),
                                           static_cast<Collider*>(pair.otherShape->userData)});
    }
}

PhysicsManager* GetPhysicsManagerPtr()
{
    // The class is final, so comparing the exact type answers what a cast through the hierarchy would;
    // this runs several times for every collider and body made.
    GameManager* manager = GetManagerBySlot(kPhysicsManagerSlot);
    return manager != nullptr && typeid(*manager) == typeid(PhysicsManager) ? static_cast<PhysicsManager*>(manager)
                                                                            : nullptr;
}

// May be called only while a manager is installed, since the pointer is dereferenced without a
// test; GetPhysicsManagerPtr is for callers that can run without one.
PhysicsManager& GetPhysicsManager()
{
    return *GetPhysicsManagerPtr();
}

PhysicsVehicleState& GetPhysicsVehicleState()
{
    return g_Vehicles;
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

// The first material in the SDK's list serves as the default, so CreateScene has to make one
// before a PhysicMaterial makes its own. Null means that none exists yet.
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
    // Needs the scene, and vehiclesOpen already set, or there would be no friction table.
    PrepareVehicleState(*g_Module.scene);
    // The default material belongs to the SDK and not to the scene, so it is brought back to these
    // values on a new scene and made when none exists. The manager's AfterLoad replaces them
    // later.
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
    // The vehicle batch query was made by this scene, so it is released while the scene still
    // exists.
    FreeVehicleState();
    if (g_Module.clothScene != nullptr)
    {
        g_Module.clothScene->fetchResults(false);
        g_Module.clothScene->release();
        g_Module.clothScene = nullptr;
    }
    // The controller manager goes before its scene.
    const bool hadControllers = g_Module.controllers != nullptr;
    // ReleaseControllerManager clears wantsControllers, so the answer is saved before it and
    // written back after it for the next CreateScene.
    ReleaseControllerManager();
    g_Module.wantsControllers = hadControllers;
    // The scene frees the actors still in it; their bodies and colliders, which may outlive it,
    // forget them.
    const VorlaPhys::ActorTypeFlags kinds =
        VorlaPhys::ActorTypeFlag::eRIGID_DYNAMIC | VorlaPhys::ActorTypeFlag::eRIGID_STATIC;
    std::vector<VorlaPhys::Actor*> actors(g_Module.scene->getNbActors(kinds));
    actors.resize(g_Module.scene->getActors(kinds, actors.data(), uint32_t(actors.size())));
    for (VorlaPhys::Actor* actor : actors)
    {
        auto* rigid = static_cast<VorlaPhys::RigidActor*>(actor);
        // Dynamic actors are handled through their body, so their shapes are not visited here;
        // static actors and those without a body go through each shape's collider.
        if (actor->getType() == VorlaPhys::ActorType::eRIGID_DYNAMIC && actor->userData != nullptr)
        {
            static_cast<Rigidbody*>(actor->userData)->ForgetActor();
            continue;
        }
        std::vector<VorlaPhys::Shape*> shapes(rigid->getNbShapes());
        shapes.resize(rigid->getShapes(shapes.data(), uint32_t(shapes.size())));
        for (VorlaPhys::Shape* shape : shapes)
        {
            if (shape->userData != nullptr)
            {
                static_cast<Collider*>(shape->userData)->ForgetShape();
            }
        }
    }
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        for (RigidbodyListNode& head : manager->m_WriteBackLists)
        {
            // ForgetActor has to take the front body out of the list, or this loop would not end.
            // It also reaches linked bodies that the walk over the scene's actors did not meet.
            while (head.Next() != &head)
            {
                head.Next()->GetOwner()->ForgetActor();
            }
        }
    }
    g_Module.scene->release();
    g_Module.scene = nullptr;
}

// Builds foundation, SDK, cooking and scene in that order, as the later objects are made from the
// earlier ones. A missing foundation or SDK ends the start-up with the later pointers null, which
// the accessors' callers test for; failed extensions are reported and the start-up goes on.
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
    // Set before CreateScene, whose vehicle set-up reads this flag.
    g_Module.vehiclesOpen = kit->InitVehicleSDK(*g_Module.physics);
    PhysicsManager::CreateScene(false);
    CreateControllerManager();
}

// Takes things down in the reverse of their dependencies: controllers, materials and scene, then
// cooking, extensions and vehicles, then the SDK and last the foundation. A start-up that stopped
// half way is covered by the null and flag tests.
void CleanupPhysicsModule()
{
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    if (g_Module.physics != nullptr)
    {
        ReleaseControllerManager();
        std::vector<Object*> materials;
        FindObjectsOfClass(PhysicMaterial::kClassID, &materials, false);
        for (Object* material : materials)
        {
            static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
        }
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

// Does nothing when a manager exists already, so start-up and CreateScene can both call it. After
// an attempt wantsControllers records whether the creation worked.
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
        // The manager takes its controllers with it; their components keep no pointer to them.
        for (uint32_t i = 0; i < g_Module.controllers->getNbControllers(); ++i)
        {
            VorlaPhys::Controller* controller = g_Module.controllers->getController(i);
            if (controller != nullptr && controller->userData != nullptr)
            {
                static_cast<CharacterController*>(controller->userData)->ForgetController();
            }
        }
        g_Module.controllers->release();
        g_Module.controllers = nullptr;
    }
    // DestroyScene overrides this when the next scene is to have a manager again.
    g_Module.wantsControllers = false;
}

void RecreateControllerManager()
{
    ReleaseControllerManager();
    CreateControllerManager();
}

// The kit is brought up before the hooks are installed, so a step does not run ahead of it. Scene
// unloads are listened to last, since ResetSceneIfEmpty rebuilds what start-up made.
void PhysicsManager::InitializeClass()
{
    CreatePhysXRaycast();
    InitializePhysicsModule();
    InstallPhysicsHooks();
    GetGlobalCallbacks().didUnloadScene.Register(&PhysicsManager::ResetSceneIfEmpty);
}

// The callback and the hooks go first, so neither a scene unload nor a frame reaches the kit while
// it is taken down.
void PhysicsManager::CleanupClass()
{
    GetGlobalCallbacks().didUnloadScene.Unregister(&PhysicsManager::ResetSceneIfEmpty);
    UninstallPhysicsHooks();
    DestroyPhysXRaycast();
    CleanupPhysicsModule();
}

// Decides for a pair whether and how it collides. Word 0 holds the layer in its low 8 bits and
// requested pair flags in the next 16; word 2 holds the collision-off bit, and one side having it
// is enough to suppress the pair.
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
    // Both sides' requested flags are merged, so one side asking for a notification is enough: a
    // word 0 of 0x0403 on one side means layer 3 and adds flag 0x4.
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
    // Bit n of one side is matched with bit n + 2 of the other, both ways round. With w2a = 0x1
    // and w2b = 0x4 the shift gives 0x1 and the pair gets continuous detection; two sides holding
    // just 0x1 do not match.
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
