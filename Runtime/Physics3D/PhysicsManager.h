#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Physics3D/Components/Collider.h"
#include "Runtime/Physics3D/Components/PhysicMaterial.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"
#include "Runtime/Physics3D/Kit/VorlaPhysVehicles.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

class MessageIdentifier;
class SkinnedMeshRenderer;

// The project's 3D physics settings (manager slot 9) and the receiver of the one scene's
// simulation events. The kit objects are module state made at class initialisation; the manager
// connects to them when the project settings load.
class PhysicsManager final : public GlobalGameManager, public VorlaPhys::SimulationEventCallback
{
public:
    static constexpr int32_t kClassID = 55;
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kLargestSolverIterationCount = 100;
    // Bodies are written back list by list, parents (lower depths) first.
    static constexpr int32_t kWriteBackListCount = 64;

    struct Settings
    {
        Settings();

        Vector3f gravity{0.0f, -9.81f, 0.0f};
        PPtr<PhysicMaterial> defaultMaterial;
        float bounceThreshold = 2.0f;
        float sleepThreshold = 0.005f;
        float defaultContactOffset = 0.01f;
        int32_t solverIterationCount = 6;
        bool raycastsHitTriggers = true;
        bool enableAdaptiveForce = false;
        dynamic_array<uint32_t> layerCollisionMatrix;
    };

    // A trigger pair as the kit reported it in one step: touch found (4) or lost (16).
    struct TriggerRecord
    {
        int32_t status = 0;
        Collider* trigger = nullptr;
        Collider* other = nullptr;
    };

    // At most this many contacts of a pair are recorded.
    static constexpr uint32_t kMaxContactsPerPair = 16;

    explicit PhysicsManager(MemLabelIdentifier label);

    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    const Settings& GetSettings() const { return m_Settings; }

    const Vector3f& GetGravity() const { return m_Settings.gravity; }

    // A gravity equal to the stored one changes nothing; a new one wakes every dynamic actor.
    void SetGravity(const Vector3f& gravity);

    float GetDefaultContactOffset() const { return m_Settings.defaultContactOffset; }

    void SetDefaultContactOffset(float offset);

    float GetSleepThreshold() const { return m_Settings.sleepThreshold; }

    int32_t GetSolverIterationCount() const { return m_Settings.solverIterationCount; }

    float GetBounceThreshold() const { return m_Settings.bounceThreshold; }

    bool GetRaycastsHitTriggers() const { return m_Settings.raycastsHitTriggers; }

    bool GetEnableAdaptiveForce() const { return m_Settings.enableAdaptiveForce; }

    void SetEnableAdaptiveForce(bool enable) { m_Settings.enableAdaptiveForce = enable; }

    // True when the two layers must not collide: when either row says so.
    bool GetIgnoreLayerCollision(int32_t a, int32_t b) const;
    void IgnoreLayerCollision(int32_t a, int32_t b, bool ignore);

    // True when both words name a collider and the first ignores the second.
    static bool IsPairIgnored(const VorlaPhys::FilterData& a, const VorlaPhys::FilterData& b);

    bool IsJointVisualizationEnabled() const { return false; }

    // The kit hits one all-hits query takes at a time.
    static constexpr uint32_t kQueryScratchHits = 128;

    // The nearest collider along the ray (unit direction) within `maxDistance` on the mask's layers;
    // a ray starting inside a collider passes it. False without the kit and for a direction or
    // distance that is not a number (+infinity is the longest ray).
    bool Raycast(const Vector3f& origin, const Vector3f& direction, ::RaycastHit& hit, uint32_t layerMask,
                 float maxDistance);
    // Every collider along the ray in the kit's order; the list is this manager's and is replaced by
    // the next call.
    const dynamic_array<::RaycastHit>& RaycastAll(const Ray& ray, uint32_t layerMask, float maxDistance);

    // The simulated time, advanced by each fixed step's length.
    double GetSimulatedTime() const { return m_SimulatedTime; }

    // One fixed step of `step` seconds: the deferred messages, simulate and wait, write-back, then
    // the step's reports.
    void FixedStep(float step);
    // The work that changes to colliders and bodies leave for the next step or query (the bodies'
    // mass updates, then the kit's collision rebuilds), done now.
    void ApplyPendingChanges();
    // At the end of the bodies whose mass work waits.
    void LinkPendingMass(Rigidbody& body);

    // Puts the body in the write-back list of its hierarchy depth; one deeper than the last list
    // goes to the last with a warning.
    void LinkWriteBackEntry(Rigidbody& body, int32_t depth);

    // A body left its write-back list: the write-back's table of the lists is made again.
    void NoteWriteBackListChange() { ++m_WriteBackListVersion; }

    // At the front of the interpolation list.
    void LinkInterpolation(RigidbodyInterpolationRecord& record);
    // Once; an entry already waiting stays as it is.
    void LinkDeferredMessage(ColliderMessage& message);
    // Logs and empties the deferred collider messages.
    void LogDeferredMessages();

    // While off, the colliders' classes do not take "OnTransformChanged" and bodies know the move
    // is the step's own write-back.
    void SetColliderTransformMessages(bool enabled);

    bool GetColliderTransformMessages() const { return m_TransformMessagesEnabled; }

    // The instance id of the default material the last settings application resolved; 0 for none.
    // An id rather than a pointer: the material may go while the manager stays.
    int32_t GetCachedDefaultMaterialID() const { return m_CachedDefaultMaterialID; }

    // Each awake body's kit pose into its Transform, list by list.
    void WriteBackPoses();
    // Between fixed steps: interpolating bodies are placed between their previous and kit poses,
    // extrapolating ones ahead of the kit pose along their velocities.
    void InterpolateBodies(double frameTime, double fixedTime, float fixedStep);
    // Before the frame's first fixed step: the kit poses back into the interpolated Transforms.
    void RestoreInterpolatedPoses();
    // The vehicles' suspension rays and tyre update of one fixed step: dirty vehicles get their
    // number in their shapes' and wheels' query words first.
    void UpdateVehicles(float step);
    // Registers a vehicle of `wheelCount` slots with its query records; answers its index.
    static int32_t AddVehicle(VorlaPhys::VehicleWheels* vehicle, VorlaPhys::WheelQueryResult* results,
                              uint32_t wheelCount);
    // The last vehicle moves into the gap, and its body learns its new index.
    static void RemoveVehicle(const VorlaPhys::VehicleWheels* vehicle, int32_t index);

    // Once a rendered frame: the cloth-driven renderers skin into their cloths, the cloth scene steps
    // by the frame's time while it holds cloth and is released when it holds none, every cloth writes
    // its particles back, and the renderers upload them; nothing without a cloth scene.
    void StepClothScene();
    void SimulateClothScene();
    void FinishClothFrame();

    // Sends the step's trigger, collision and joint-break messages and empties the queues.
    void ProcessRecordedReports();
    // To both sides, and to a trigger's own object or a collider's body object when they differ.
    static void SendTriggerMessages(Collider& first, Collider& second, const MessageIdentifier& message);

    size_t GetTouchingTriggerPairCount() const { return m_TouchingTriggers.size(); }

    const dynamic_array<TriggerRecord>& GetQueuedTriggers() const { return m_Triggers; }

    const dynamic_array<PhysicsCollision>& GetQueuedCollisions() const { return m_Collisions; }

    const dynamic_array<int32_t>& GetQueuedJointBreaks() const { return m_BrokenJoints; }

    // Creates the one scene (flag 4 always, 16 when asked) and creates or resets the default kit
    // material; releases the cloth scene and the scene.
    static void CreateScene(bool adaptiveForce);
    static void DestroyScene();
    // The cloth scene, made on first use from the default description with the kit's own filter
    // shader, no flags and the manager's gravity; null without the kit.
    VorlaPhys::Scene* GetClothScene();

    // Run after a level's objects are unloaded: makes a new scene when the old one holds no actor.
    static void ResetSceneIfEmpty();

    // The kit's event interface.
    void onConstraintBreak(VorlaPhys::ConstraintInfo* constraints, uint32_t count) override;
    void onWake(VorlaPhys::Actor** actors, uint32_t count) override;
    void onSleep(VorlaPhys::Actor** actors, uint32_t count) override;
    void onContact(const VorlaPhys::ContactPairHeader& pairHeader, const VorlaPhys::ContactPair* pairs,
                   uint32_t nbPairs) override;
    void onTrigger(VorlaPhys::TriggerPair* pairs, uint32_t count) override;

    // For the tools and tests; the stored record otherwise comes from files.
    Settings& EditSettings() { return m_Settings; }

protected:
    ~PhysicsManager() override;

private:
    void ApplyDefaultMaterial();
    void SendTriggerEnterAndExit();
    void SendTriggerStay();
    void SendCollisionMessages();
    void SendJointBreaks();

    // One body of the write-back lists, in their order, with what the write-back last found of its
    // game object: its Transform and the classes of its other components while the component list
    // keeps `componentListVersion`. The walk reads bodies' addresses from this table instead of
    // following the lists, so their lines load side by side.
    struct WriteBackRecord
    {
        static constexpr uint8_t kClassCapacity = 4;

        Rigidbody* body = nullptr;
        Transform* transform = nullptr;
        Vorla::GameObject* gameObject = nullptr;
        // The body's kit actor when last written, for fetching ahead only.
        const VorlaPhys::RigidDynamic* actor = nullptr;
        uint64_t componentListVersion = 0;
        int32_t classes[kClassCapacity] = {};
        // Above the capacity: some component besides the body is taken to hear every change.
        uint8_t classCount = 0;
    };

    void RebuildWriteBackTable();
    // The record's Transform, found again when the body's game object or its component list changed;
    // `othersHear` says whether a component besides the body takes the Transform's change message.
    Transform* FindWriteBackTarget(WriteBackRecord& record, bool& othersHear) const;
    void WriteBackBody(Rigidbody& body, Transform* transform, bool othersHear) const;
    // The rest of a write-back whose lists a message changed while record `written` was written.
    void FinishWriteBackAfterListChange(size_t written);

    Settings m_Settings;
    bool m_TransformMessagesEnabled = true;
    int32_t m_CachedDefaultMaterialID = 0;
    dynamic_array<TriggerRecord> m_Triggers;
    dynamic_array<PhysicsCollision> m_Collisions;
    // The contacts of the queued collisions; a deque keeps their addresses while it grows.
    std::deque<PhysicsContactNode> m_Contacts;
    dynamic_array<int32_t> m_BrokenJoints;

    // The two colliders of a touching trigger pair, with their ids: a pair can outlive a collider
    // whose removal the kit did not report, and is then dropped unread.
    struct TouchingPair
    {
        Collider* trigger = nullptr;
        Collider* other = nullptr;
        int32_t triggerID = 0;
        int32_t otherID = 0;
    };

    // Touching trigger pairs by (trigger shape, other shape).
    std::map<std::pair<const VorlaPhys::Shape*, const VorlaPhys::Shape*>, TouchingPair> m_TouchingTriggers;
    dynamic_array<int32_t> m_ColliderClasses;
    double m_SimulatedTime = 0.0;
    bool m_RigidbodyRegistered = false;
    // List heads; their owners are null.
    RigidbodyListNode m_WriteBackLists[kWriteBackListCount];
    // Moves with every link and unlink of a write-back list; the table was made at `m_WriteBackTableVersion`.
    uint64_t m_WriteBackListVersion = 0;
    uint64_t m_WriteBackTableVersion = ~uint64_t(0);
    dynamic_array<WriteBackRecord> m_WriteBackTable;
    RigidbodyListNode m_Interpolated;
    PhysicsListNode<Collider> m_DeferredMessages;
    RigidbodyListNode m_PendingMass;
    dynamic_array<VorlaPhys::RaycastHit> m_QueryScratch;
    dynamic_array<::RaycastHit> m_AllHits;
    // The renderers whose cloths this frame's cloth step feeds.
    std::vector<SkinnedMeshRenderer*> m_ClothRenderers;
};

// The vehicles of the wheel colliders and the buffers of their suspension rays, module state made
// with each scene and freed with it. Vehicles register and update through the manager once wheel
// colliders exist; until then the lists stay empty.
struct PhysicsVehicleState
{
    static constexpr uint32_t kReservedVehicles = 256;
    static constexpr uint32_t kInitialWheelCapacity = 128;

    std::vector<VorlaPhys::VehicleWheels*> vehicles;
    std::vector<VorlaPhys::VehicleWheelQueryResult> wheelQueries;
    std::vector<uint32_t> dirty;
    std::vector<bool> dirtyBits;
    // Each vehicle's wheel count rounded up to a multiple of 4, summed.
    uint32_t wheelTotal = 0;
    // One raycast result and one hit a wheel.
    uint32_t capacity = 0;
    std::vector<VorlaPhys::RaycastQueryResult> results;
    std::vector<VorlaPhys::RaycastHit> hits;
    VorlaPhys::BatchQuery* batchQuery = nullptr;
    // One tyre type on one surface type.
    VorlaPhys::VehicleDrivableSurfaceToTireFrictionPairs* frictionPairs = nullptr;
};

PhysicsVehicleState& GetPhysicsVehicleState();

// The manager in slot 9; `GetPhysicsManagerPtr` answers null when none exists.
PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();

// The module's kit objects; null while the kit failed to load or is not initialised.
VorlaPhys::Physics* GetPhysicsSDK();
VorlaPhys::Scene* GetPhysicsScene();
VorlaPhys::Cooking* GetPhysicsCooking();
VorlaPhys::Material* GetDefaultKitMaterial();

// The module's start-up and shutdown (the class's initialise and clean-up hooks).
void InitializePhysicsModule();
void CleanupPhysicsModule();

// The scene's character-controller manager; made at start-up and again with each new scene.
VorlaPhys::ControllerManager* GetControllerManager();
void CreateControllerManager();
void ReleaseControllerManager();
void RecreateControllerManager();

// For tests: the next start-up's extensions step answers failure.
void SetPhysicsExtensionsFailureForTesting(bool fail);

// The suspension rays' filter: they pass the vehicle's own shapes, triggers, ignored layers and
// pairs, and shapes whose collisions are off.
VorlaPhys::QueryHitType::Enum VehicleRaycastPreFilter(VorlaPhys::FilterData queryFilterData,
                                                      VorlaPhys::FilterData objectFilterData, const void* constantBlock,
                                                      uint32_t constantBlockSize, VorlaPhys::HitFlags& hitFlags);

// The engine's filter shader: pure, reads only the manager's matrix and the colliders' words.
VorlaPhys::FilterFlags PhysicsSimulationFilterShader(VorlaPhys::FilterObjectAttributes attributes0,
                                                     VorlaPhys::FilterData filterData0,
                                                     VorlaPhys::FilterObjectAttributes attributes1,
                                                     VorlaPhys::FilterData filterData1, VorlaPhys::PairFlags& pairFlags,
                                                     const void* constantBlock, uint32_t constantBlockSize);

// The module entry's class registration.
void RegisterPhysicsClasses();
