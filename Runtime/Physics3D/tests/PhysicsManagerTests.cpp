// The physics manager over the installed kit: its stored record and the repairs of a read, the
// layer matrix, the filter shader, the kit's start-up and failures, the scene's re-creation and the
// trigger reports of a real scene step.
#include "Platform/Physics/VorlaPhysTestSetup.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Physics3D/CompletionTask.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysXRaycast.h"
#include "Runtime/Physics3D/PhysicsKitCallbacks.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

VORLA_TEST_SETUP(VorlaPhys::KitSetup, TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

namespace
{
// The bytes mean something only with the tree made from the same object, because the checked read
// finds each field through it.
struct Stored
{
    std::vector<uint8_t> bytes;
    TypeTree tree;
};

// The manager's stored record for one test.
class PhysicsManagerTest : public PhysicsSceneTest
{
protected:
    // Takes the manager's current settings, so a test edits them first, stores, and then resets
    // them before reading back.
    Stored Store(PhysicsManager& manager)
    {
        Stored stored;
        stored.bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { manager.Transfer_BinaryWrite(t); });
        GenerateTypeTree(manager, "PhysicsManager", stored.tree, 0);
        return stored;
    }

    // Fields are matched by the names in the stored tree. One the record lacks leaves the
    // manager's present value in place.
    void ReadChecked(PhysicsManager& manager, const Stored& stored)
    {
        TransferTest::SafeRead(stored.tree, stored.bytes, 0,
                               [&](SafeReadTransfer& t) { manager.Transfer_SafeRead(t); });
    }
};

// A record of an older file: the threshold under its former name.
struct OldRecord
{
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    float bounceThreshold = 7.5f;

    // One body serves both the writing of the bytes and the making of the tree. The spelling in
    // "m_BounceTreshold" is the stored key itself; corrected, the test would no longer cover the
    // former name.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(bounceThreshold, "m_BounceTreshold");
    }
};
} // namespace

TEST_F(PhysicsManagerTest, TheStoredTreeNamesEveryFieldWithItsTypeAndFlags)
{
    const Stored stored = Store(*m_Manager);
    const std::string dump = TransferTest::DumpTree(stored.tree);
    // Each entry is part of a dump line: one space per level, then name, type, size and flags. The
    // closing newline stops longer flag values from matching. The root entry has none, so its size
    // and flags stay open. The order of the fields is not checked.
    for (const char* line : {
             "Base PhysicsManager ",
             " m_Gravity Vector3f 12 0x200800\n",
             "  x float 4 0x200800\n",
             "  z float 4 0x200800\n",
             " m_DefaultMaterial PPtr<PhysicMaterial> 12 0x800\n",
             "  m_FileID int 4 0x801\n",
             "  m_PathID SInt64 8 0x801\n",
             " m_BounceThreshold float 4 0x800\n",
             " m_SleepThreshold float 4 0x0\n",
             " m_DefaultContactOffset float 4 0x0\n",
             " m_SolverIterationCount int 4 0x0\n",
             " m_RaycastsHitTriggers bool 1 0x0\n",
             " m_EnableAdaptiveForce bool 1 0x4000\n",
             " m_LayerCollisionMatrix vector -1 0x1\n",
             "   data unsigned int 4 0x1\n",
         })
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << " not in\n" << dump;
    }
    // Walking the tree over the bytes must use them up exactly. The sum below comes to 176 bytes,
    // with the matrix taking a 4-byte count before its rows.
    EXPECT_EQ(TransferTest::TreeDataSize(stored.tree, stored.bytes, 0), stored.bytes.size());
    // Gravity, the reference, three floats and a count, two flags padded to 4, the 32 rows.
    EXPECT_EQ(stored.bytes.size(), size_t(12 + 12 + 4 * 4 + 4 + 4 + 32 * 4));
}

TEST_F(PhysicsManagerTest, ReadValuesAreClampedAndABadContactOffsetIsRefused)
{
    struct Case
    {
        int32_t storedSolverCount;
        float storedContactOffset;
        int32_t solverCount;
        float contactOffset;
        bool refused;
    };

    // Solver counts are brought into 1 to 100: 0 and -4 become 1, and 500 becomes 100. An offset
    // that is zero, negative, infinite or not a number is refused, which leaves the default 0.01.
    const Case cases[] = {
        {0, 0.02f, 1, 0.02f, false},
        {500, 0.03f, 100, 0.03f, false},
        {-4, 0.0f, 1, 0.01f, true},
        {12, std::numeric_limits<float>::quiet_NaN(), 12, 0.01f, true},
        {6, std::numeric_limits<float>::infinity(), 6, 0.01f, true},
        {6, -1.0f, 6, 0.01f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "solver " << c.storedSolverCount << " offset " << c.storedContactOffset);
        // Written straight into the settings because the setter would refuse the bad offsets and
        // they would never reach the record.
        PhysicsManager::Settings& source = m_Manager->EditSettings();
        source = PhysicsManager::Settings();
        source.solverIterationCount = c.storedSolverCount;
        source.defaultContactOffset = c.storedContactOffset;
        const Stored stored = Store(*m_Manager);
        source = PhysicsManager::Settings();

        // The checked read and the plain binary read are separate paths into the manager, and both
        // have to make the same repairs.
        for (int kind = 0; kind < 2; ++kind)
        {
            // Back to defaults before each kind of read, so that a value left by the first cannot
            // make the second pass.
            m_Manager->EditSettings() = PhysicsManager::Settings();
            // A fresh recorder for each read keeps the expected count at one or none.
            ReportRecorder reports;
            if (kind == 0)
            {
                ReadChecked(*m_Manager, stored);
            }
            else
            {
                TransferTest::Read<BinaryReadTransfer>(
                    stored.bytes, 0, [&](BinaryReadTransfer& t) { m_Manager->Transfer_BinaryRead(t); });
            }
            EXPECT_EQ(m_Manager->GetSolverIterationCount(), c.solverCount);
            EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), c.contactOffset);
            EXPECT_EQ(reports.Count("The default contact offset must be greater than zero", kReportError),
                      c.refused ? 1u : 0u);
        }
    }

    ReportRecorder reports;
    for (float bad : {0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // Each refused call reports once and keeps the 0.01 left by the last case above; the valid
        // 0.05 afterwards goes in.
        m_Manager->SetDefaultContactOffset(bad);
    }
    EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(reports.Count("The default contact offset must be greater than zero", kReportError), 2u);
    m_Manager->SetDefaultContactOffset(0.05f);
    EXPECT_FLOAT_EQ(m_Manager->GetDefaultContactOffset(), 0.05f);
}

TEST_F(PhysicsManagerTest, AFileNamingTheThresholdByItsFormerNameSetsIt)
{
    OldRecord old;
    Stored stored;
    stored.bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
    // The tree is made from the old record but carries the manager's type name, so it reads as a
    // stored manager.
    GenerateTypeTree(old, "PhysicsManager", stored.tree, 0);
    ReadChecked(*m_Manager, stored);
    EXPECT_FLOAT_EQ(m_Manager->GetBounceThreshold(), 7.5f);
    // The old record holds no solver count, so the manager keeps its 6.
    EXPECT_EQ(m_Manager->GetSolverIterationCount(), 6);
}

TEST_F(PhysicsManagerTest, AMatrixOfAnotherLengthIsBroughtTo32RowsWithOneWarning)
{
    // One length too short and one too long. From 8 rows, the missing 24 are filled with all ones,
    // so row 31 collides with everything. From 40, the surplus is cut and row 31 keeps its stored
    // zero.
    for (size_t rows : {size_t(8), size_t(40)})
    {
        SCOPED_TRACE(rows);
        // Clearing first makes every row a new one, so all of them get the zero and no default row
        // survives.
        m_Manager->EditSettings().layerCollisionMatrix.clear();
        m_Manager->EditSettings().layerCollisionMatrix.resize_initialized(rows, 0x0u);
        const Stored stored = Store(*m_Manager);
        m_Manager->EditSettings() = PhysicsManager::Settings();
        ReportRecorder reports;
        ReadChecked(*m_Manager, stored);
        // The single warning has to cover the read and this call together; the repair must not be
        // reported twice.
        m_Manager->AfterLoad(0);
        const dynamic_array<uint32_t>& matrix = m_Manager->GetSettings().layerCollisionMatrix;
        ASSERT_EQ(matrix.size(), 32u);
        EXPECT_EQ(matrix[0], 0x0u);
        EXPECT_EQ(matrix[31], rows == 8 ? 0xFFFFFFFFu : 0x0u);
        size_t warnings = 0;
        // Warnings are counted by mode, not by text, and the total below shows that nothing else
        // was reported.
        for (const Logged& l : g_Logged)
        {
            warnings += l.mode == kReportWarning ? 1 : 0;
        }
        EXPECT_EQ(warnings, 1u);
        EXPECT_EQ(reports.Size(), 1u);
        m_Manager->EditSettings() = PhysicsManager::Settings();
    }
}

TEST_F(PhysicsManagerTest, LayerPairsCollideUnlessEitherRowIgnoresThem)
{
    for (int32_t a = 0; a < PhysicsManager::kLayerCount; ++a)
    {
        for (int32_t b = 0; b < PhysicsManager::kLayerCount; ++b)
        {
            ASSERT_FALSE(m_Manager->GetIgnoreLayerCollision(a, b)) << a << " " << b;
        }
    }
    {
        ReportRecorder reports;
        // A layer outside 0 to 31, in either position, answers "not ignored" and reports an error
        // each time.
        EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(3, 40));
        EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(-1, 3));
        EXPECT_EQ(reports.Count("layer numbers must be between 0 and 31", kReportError), 2u);
    }
    // Only row 4 clears bit 9: the pair is ignored whichever way it is asked.
    m_Manager->EditSettings().layerCollisionMatrix[4] &= ~(1u << 9);
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(4, 9));
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(9, 4));
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(4, 8));
    // The edit touched one row only. Row 9 still has every bit set, so the reversed question above
    // was answered from row 4.
    EXPECT_EQ(m_Manager->GetSettings().layerCollisionMatrix[9], 0xFFFFFFFFu);
}

TEST_F(PhysicsManagerTest, TheFilterShaderDecidesEachPairsFlags)
{
    using VorlaPhys::FilterData;
    using VorlaPhys::FilterFlag;
    constexpr uint32_t kTrigger = VorlaPhys::FilterObjectFlag::eTRIGGER;
    // The shader is called below with a null constant block, so it has to find this layer setting
    // by itself.
    m_Manager->IgnoreLayerCollision(5, 6, true);
    // Fills the first and third words; the second is the collider and the fourth stays zero.
    const auto words = [](uint32_t word0, uint32_t word2, uint32_t collider = 0)
    {
        return FilterData{word0, collider, word2, 0};
    };

    struct Case
    {
        const char* name;
        uint32_t attributes0;
        FilterData data0;
        uint32_t attributes1;
        FilterData data1;
        VorlaPhys::FilterFlags result;
        VorlaPhys::PairFlags flags;
    };

    // The low bits of word 0 are the layer, and the bits from 8 up are requested flags: 0x0208 and
    // 0x0401 ask for 2 and 4, which turns 0x401 into 0x407. In word 2 the cases use 1 for static,
    // 2 for dynamic, 4 for continuous, 8 for speculative and 0x10 for collisions off, so 14 is a
    // dynamic body with both modes. Continuous alone adds 0x800 only against static; with
    // speculative it does so against dynamic too.
    const Case cases[] = {
        {"two bodies", 0, words(0, 2), 0, words(0, 2), FilterFlag::eDEFAULT, 0x401},
        {"two triggers", kTrigger, words(0x0800, 2), kTrigger, words(0x0200, 2), FilterFlag::eDEFAULT, 0x1E},
        {"one trigger", 0, words(0, 2), kTrigger, words(0, 1), FilterFlag::eDEFAULT, 0x14},
        {"requested bits", 0, words(0x0208, 2), 0, words(0x0400 | 1, 1), FilterFlag::eDEFAULT, 0x407},
        {"continuous against static", 0, words(0, 6), 0, words(0, 1), FilterFlag::eDEFAULT, 0xC01},
        {"continuous against dynamic", 0, words(0, 6), 0, words(0, 2), FilterFlag::eDEFAULT, 0x401},
        {"speculative against dynamic", 0, words(0, 2), 0, words(0, 14), FilterFlag::eDEFAULT, 0xC01},
        {"first collision off", 0, words(0, 0x12), 0, words(0, 2), FilterFlag::eSUPPRESS, 0},
        {"second collision off", 0, words(0, 2), 0, words(0, 0x11), FilterFlag::eSUPPRESS, 0},
        {"ignored layers", 0, words(5, 2), 0, words(6, 2), FilterFlag::eSUPPRESS, 0},
        {"ignored layers reversed", 0, words(6, 2), 0, words(5, 2), FilterFlag::eSUPPRESS, 0},
        {"other layers", 0, words(5, 2), 0, words(7, 2), FilterFlag::eDEFAULT, 0x401},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VorlaPhys::PairFlags flags = 0;
        EXPECT_EQ(PhysicsSimulationFilterShader(c.attributes0, c.data0, c.attributes1, c.data1, flags, nullptr, 0),
                  c.result);
        // The flags of a suppressed pair are not compared.
        if (c.result == FilterFlag::eDEFAULT)
        {
            EXPECT_EQ(flags, c.flags);
        }
    }
}

TEST_F(PhysicsManagerTest, GravityWakesTheDynamicActorsOnlyWhenItChanges)
{
    VorlaPhys::Scene* scene = GetPhysicsScene();
    ASSERT_NE(scene, nullptr);
    VorlaPhys::RigidDynamic* body = GetPhysicsSDK()->createRigidDynamic(VorlaPhys::Transform(Vector3f(0, 5, 0)));
    body->createShape(VorlaPhys::BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), *GetDefaultKitMaterial());
    scene->addActor(*body);
    // Put to sleep only after joining the scene, and checked, since the test shows nothing unless
    // the body starts asleep.
    body->putToSleep();
    ASSERT_TRUE(body->isSleeping());

    // Setting the gravity it already has must not wake anything.
    m_Manager->SetGravity(m_Manager->GetGravity());
    EXPECT_TRUE(body->isSleeping());
    // The cloth scene is fetched before gravity changes, so the change has to reach a scene that
    // already exists. A second request returns the same one.
    VorlaPhys::Scene* cloth = m_Manager->GetClothScene();
    ASSERT_NE(cloth, nullptr);
    EXPECT_NE(cloth, scene);
    EXPECT_EQ(cloth, m_Manager->GetClothScene());
    EXPECT_EQ(cloth->getFlags(), 0u);
    m_Manager->SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
    EXPECT_FALSE(body->isSleeping());
    EXPECT_EQ(scene->getGravity(), Vector3f(0.0f, -3.0f, 0.0f));
    EXPECT_EQ(cloth->getGravity(), Vector3f(0.0f, -3.0f, 0.0f));
    // Released so the shared scene is empty again; a leftover actor would block the scene reset in
    // other tests.
    body->release();
}

TEST_F(PhysicsManagerTest, TheLevelChangeMakesANewSceneOnlyWhenTheOldOneIsEmpty)
{
    VorlaPhys::Scene* startup = GetPhysicsScene();
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->getFlags() & VorlaPhys::SceneFlag::eENABLE_CCD, VorlaPhys::SceneFlag::eENABLE_CCD);
    EXPECT_EQ(startup->getFlags() & VorlaPhys::SceneFlag::eADAPTIVE_FORCE, 0u);
    EXPECT_EQ(startup->getSimulationEventCallback(), m_Manager);

    // A single static actor is enough for the scene to count as occupied.
    VorlaPhys::RigidStatic* ground = GetPhysicsSDK()->createRigidStatic(VorlaPhys::Transform());
    ground->createShape(VorlaPhys::BoxGeometry(Vector3f(5, 0.5f, 5)), *GetDefaultKitMaterial());
    startup->addActor(*ground);
    // Only the setting changes here. The flag is given to a scene when it is made, so the occupied
    // scene still lacks it after the reset call.
    m_Manager->SetEnableAdaptiveForce(true);
    PhysicsManager::ResetSceneIfEmpty();
    EXPECT_EQ(GetPhysicsScene(), startup);
    EXPECT_EQ(startup->getFlags() & VorlaPhys::SceneFlag::eADAPTIVE_FORCE, 0u);

    ground->release();
    m_Manager->SetGravity(Vector3f(0.0f, -1.0f, 0.0f));
    VorlaPhys::Material* material = GetDefaultKitMaterial();
    // A mark on the default material: the new scene must come with restitution back at 0 and
    // static friction at 0.6.
    material->setRestitution(0.9f);
    PhysicsManager::ResetSceneIfEmpty();
    // A new scene may land at the old address, so its flag and the material tell it apart, not a
    // comparison of pointers.
    VorlaPhys::Scene* fresh = GetPhysicsScene();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getFlags() & VorlaPhys::SceneFlag::eADAPTIVE_FORCE, VorlaPhys::SceneFlag::eADAPTIVE_FORCE);
    EXPECT_EQ(fresh->getGravity(), Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(fresh->getSimulationEventCallback(), m_Manager);
    EXPECT_FLOAT_EQ(GetDefaultKitMaterial()->getRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(GetDefaultKitMaterial()->getStaticFriction(), 0.6f);

    // Back to a scene like the start-up one for the other tests.
    m_Manager->SetEnableAdaptiveForce(false);
    m_Manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    // Has to come after both settings, because the new scene takes its flag and gravity from them.
    PhysicsManager::ResetSceneIfEmpty();
}

TEST_F(PhysicsManagerTest, WithoutAKitOrItsExtensionsStartUpReportsAndGoesOn)
{
    // The slot is emptied before the manager is deleted, so nothing can look up a dead object
    // through it.
    SetManagerBySlot(kPhysicsManagerSlot, nullptr);
    DeleteObjectNow(m_Manager);
    m_Manager = nullptr;
    CleanupPhysicsModule();
    // Kept so that the real kit can be put back for the second half of the test.
    const VorlaPhys::KitEntries* kit = VorlaPhys::GetKit();
    {
        VorlaPhys::SetKit(nullptr);
        ReportRecorder reports;
        InitializePhysicsModule();
        EXPECT_EQ(reports.Count("Couldn't load physics", 0x8011), 1u);
        EXPECT_EQ(GetPhysicsSDK(), nullptr);
        EXPECT_EQ(GetPhysicsScene(), nullptr);
        EXPECT_EQ(GetDefaultKitMaterial(), nullptr);

        // The manager's kit operations do nothing, and the fixed step stops before it simulates.
        auto* manager =
            static_cast<PhysicsManager*>(CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kPhysicsManagerSlot, manager);
        manager->AfterLoad(0);
        manager->Reset();
        manager->SetDefaultContactOffset(-1.0f);
        manager->SetGravity(Vector3f(1, 2, 3));
        manager->FixedStep(0.02f);
        // Exactly zero: the step returned before it added any time.
        EXPECT_EQ(manager->GetSimulatedTime(), 0.0);
        // Still only the start-up report. Without a kit even the negative offset passes silently,
        // while with one the setter reports it.
        EXPECT_EQ(reports.Size(), 1u);
        SetManagerBySlot(kPhysicsManagerSlot, nullptr);
        DeleteObjectNow(manager);
        CleanupPhysicsModule();
    }
    VorlaPhys::SetKit(kit);
    {
        // The switch is global and is turned off right after the start-up it is meant for, so the
        // last start-up below is a normal one.
        SetPhysicsExtensionsFailureForTesting(true);
        ReportRecorder reports;
        InitializePhysicsModule();
        SetPhysicsExtensionsFailureForTesting(false);
        EXPECT_EQ(reports.Count("VorlaPhys::InitExtensions failed!", 0x8011), 1u);
        // Failed extensions are reported but do not stop start-up: the scene and the cooking
        // object are still made.
        EXPECT_NE(GetPhysicsScene(), nullptr);
        EXPECT_NE(GetPhysicsCooking(), nullptr);
        CleanupPhysicsModule();
    }
    InitializePhysicsModule();
    ASSERT_NE(GetPhysicsScene(), nullptr);
    VorlaPhys::Material* material = GetDefaultKitMaterial();
    ASSERT_NE(material, nullptr);
    // With no manager in place the default material has its start-up values, 1, 1 and 0.01, unlike
    // those seen after a scene reset under a manager.
    EXPECT_FLOAT_EQ(material->getStaticFriction(), 1.0f);
    EXPECT_FLOAT_EQ(material->getDynamicFriction(), 1.0f);
    EXPECT_FLOAT_EQ(material->getRestitution(), 0.01f);
    // The test deleted the fixture's manager, so the set-up is run again by hand before the
    // fixture is torn down.
    SetUp();
}

TEST_F(PhysicsManagerTest, EachSceneComesWithItsVehicleBuffers)
{
    const PhysicsVehicleState& vehicles = GetPhysicsVehicleState();
    EXPECT_NE(vehicles.batchQuery, nullptr);
    EXPECT_EQ(vehicles.capacity, 128u);
    EXPECT_EQ(vehicles.results.size(), 128u);
    // Room for the vehicles is reserved ahead, with one dirty bit for each of 256, while the list
    // itself must still be empty.
    EXPECT_GE(vehicles.vehicles.capacity(), 256u);
    EXPECT_EQ(vehicles.dirtyBits.size(), 256u);
    ASSERT_NE(vehicles.frictionPairs, nullptr);
    EXPECT_EQ(vehicles.frictionPairs->getMaxNbTireTypes(), 1u);
    EXPECT_EQ(vehicles.frictionPairs->getMaxNbSurfaceTypes(), 1u);
    EXPECT_TRUE(vehicles.vehicles.empty());
}

TEST_F(PhysicsManagerTest, TheFixedStepAdvancesTheSimulatedTime)
{
    // The raycast object exists from start-up and hits nothing yet.
    ASSERT_NE(GetPhysXRaycast(), nullptr);
    EXPECT_EQ(GetPhysXRaycast()->RaycastFirstHitObject(Ray(), 100.0f, ~0u), nullptr);

    for (int i = 0; i < 3; ++i)
    {
        m_Manager->FixedStep(0.02f);
    }
    // Time is summed as a double from a float step, and 0.02f is not exactly 0.02, so the
    // comparison needs a tolerance.
    EXPECT_NEAR(m_Manager->GetSimulatedTime(), 0.06, 1e-7);

    // The module's start-up put its steps into the player loop and its classes into the module entry.
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    ASSERT_NE(hooks.physicsFixedStep, nullptr);
    EXPECT_NE(hooks.physicsFirstFixedStep, nullptr);
    EXPECT_NE(hooks.physicsFrameStep, nullptr);
    EXPECT_NE(hooks.physicsPausedStep, nullptr);
    EXPECT_NE(hooks.physicsLateStep, nullptr);
    hooks.physicsFixedStep();
    // The hook takes no step length, so the test only asks that time moved on by a clear margin.
    EXPECT_GT(m_Manager->GetSimulatedTime(), 0.06 + 1e-4);
    EXPECT_EQ(GetEngineModuleEntry(kEngineModulePhysics).registerClasses, &RegisterPhysicsClasses);
}

namespace
{
// Bodies carrying a kit box shape of their own.
class PhysicsBodyTest : public PhysicsManagerTest
{
protected:
    Rigidbody& AddBody(Vorla::GameObject& object)
    {
        auto* body = dynamic_cast<Rigidbody*>(AddComponentByName(object, "Rigidbody", nullptr));
        // The fatal assertions of Google Test return without a value and so cannot be used in a
        // function that returns a reference.
        EXPECT_NE(body, nullptr);
        EXPECT_NE(body->GetActor(), nullptr);
        body->GetActor()->createShape(VorlaPhys::BoxGeometry(Vector3f(0.5f, 0.5f, 0.5f)), *GetDefaultKitMaterial());
        return *body;
    }
};

} // namespace

TEST_F(PhysicsBodyTest, ParentsAreWrittenBackBeforeTheirChildren)
{
    Rigidbody& parent = AddBody(MakeObject(Vector3f(0, 10, 0)));
    Vorla::GameObject& middle = MakeObject(Vector3f(3, 10, 0), &TransformOf(parent));
    // Made before its parent's body would be, it still comes after it.
    Rigidbody& child = AddBody(MakeObject(Vector3f(6, 10, 0), static_cast<Transform*>(middle.GetTransform())));
    EXPECT_EQ(parent.GetWriteBackDepth(), 0);
    // Depth counts transforms, not bodies: the object between them has no body but still makes the
    // child 2.
    EXPECT_EQ(child.GetWriteBackDepth(), 2);

    for (int i = 0; i < 5; ++i)
    {
        m_Manager->FixedStep(0.02f);
    }
    EXPECT_LT(TransformOf(parent).GetPosition().y, 10.0f);
    ExpectNear(TransformOf(parent).GetPosition(), parent.GetActor()->getGlobalPose().p);
    // Moving a parent's transform carries its children along. Had the child been written first,
    // the parent's write would have shifted it away from its actor's pose.
    ExpectNear(TransformOf(child).GetPosition(), child.GetActor()->getGlobalPose().p);
    EXPECT_NEAR(m_Manager->GetSimulatedTime(), 0.1, 1e-6);
}

TEST_F(PhysicsBodyTest, ABodyDeeperThanTheListsGoesToTheLastWithAWarning)
{
    Transform* parent = nullptr;
    // The body ends up below 70 ancestors. The loop has to go deeper than the number of lists, or
    // the clamp is not reached.
    for (int depth = 0; depth < 70; ++depth)
    {
        parent = static_cast<Transform*>(MakeObject(Vector3f(0, 0, 0), parent).GetTransform());
    }
    ReportRecorder reports;
    Rigidbody& deep = AddBody(MakeObject(Vector3f(0, 0, 0), parent));
    EXPECT_EQ(deep.GetWriteBackDepth(), PhysicsManager::kWriteBackListCount - 1);
    // Reported at each linking; adding the body links it more than once.
    EXPECT_GE(reports.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
                            kReportError),
              1u);
}

TEST_F(PhysicsBodyTest, ASleepingBodysTransformIsLeftAlone)
{
    Rigidbody& body = AddBody(MakeObject(Vector3f(0, 10, 0)));
    // The transform now differs from the place the body was made at, so a write-back would show.
    // Sleep comes last, so that nothing before the step can wake the body.
    TransformOf(body).SetPositionAndRotation(Vector3f(4, 4, 4), Quaternionf::identity());
    body.GetActor()->putToSleep();
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(TransformOf(body).GetPosition(), Vector3f(4, 4, 4));
}

TEST_F(PhysicsBodyTest, InterpolationPlacesBodiesBetweenOrBeyondTheirSteps)
{
    Rigidbody& interpolated = AddBody(MakeObject(Vector3f(0, 10, 0)));
    interpolated.SetInterpolation(Rigidbody::kInterpolate);
    Rigidbody& extrapolated = AddBody(MakeObject(Vector3f(5, 10, 0)));
    extrapolated.SetInterpolation(Rigidbody::kExtrapolate);
    // Sideways speed gives extrapolation something to show: 2 for 0.01 seconds is 0.02 along x, on
    // top of the fall.
    extrapolated.GetActor()->setLinearVelocity(Vector3f(2, 0, 0));
    m_Manager->FixedStep(0.02f);
    // The second step makes the previous and the current pose differ, as the fall is under way.
    m_Manager->FixedStep(0.02f);
    ASSERT_NE(interpolated.GetInterpolationRecord(), nullptr);
    const Vector3f before = interpolated.GetInterpolationRecord()->previousPosition;
    const Vector3f after = interpolated.GetActor()->getGlobalPose().p;
    // With equal poses the blend below would pass whatever the factor was.
    ASSERT_LT(after.y, before.y);

    const double fixedTime = 1.0;
    // The time is 0.01 past a fixed step of 0.02, a factor of 0.5: the interpolated body is shown
    // halfway between its last two poses, the extrapolated one 0.01 seconds ahead of its actor.
    m_Manager->InterpolateBodies(fixedTime + 0.01, fixedTime, 0.02f);
    ExpectNear(TransformOf(interpolated).GetPosition(), before + (after - before) * 0.5f);
    const VorlaPhys::Transform ahead = extrapolated.GetActor()->getGlobalPose();
    ExpectNear(TransformOf(extrapolated).GetPosition(), ahead.p + extrapolated.GetActor()->getLinearVelocity() * 0.01f);
    const Quaternionf rotation = TransformOf(extrapolated).GetRotation();
    EXPECT_NEAR(rotation.x, ahead.q.x, 1e-5f);
    EXPECT_NEAR(rotation.w, ahead.q.w, 1e-5f);

    // 0.03 past a step of 0.02 would be a factor of 1.5. It is held at 1, so the body stops at its
    // latest pose.
    m_Manager->InterpolateBodies(fixedTime + 0.03, fixedTime, 0.02f);
    ExpectNear(TransformOf(interpolated).GetPosition(), after);

    // A teleported body is not blended towards its new pose until the next fixed step.
    m_Manager->FixedStep(0.02f);
    // Taken before the teleport, as the place the transform must keep while blending is off.
    const Vector3f shown = TransformOf(interpolated).GetPosition();
    interpolated.Teleport(Vector3f(-8, 2, 0), Quaternionf::identity());
    m_Manager->InterpolateBodies(fixedTime + 0.01, fixedTime, 0.02f);
    ExpectNear(TransformOf(interpolated).GetPosition(), shown);

    // Before the next steps the kit poses come back.
    m_Manager->InterpolateBodies(fixedTime + 0.01, fixedTime, 0.02f);
    // The transform still shows the old place after the teleport, so this call has to bring it to
    // the actor's pose.
    m_Manager->RestoreInterpolatedPoses();
    ExpectNear(TransformOf(interpolated).GetPosition(), interpolated.GetActor()->getGlobalPose().p);
}

TEST_F(PhysicsBodyTest, BodiesThatOutliveTheirSceneForgetTheActorsItReleased)
{
    Rigidbody& first = AddBody(MakeObject(Vector3f(0, 10, 0)));
    Rigidbody& child = AddBody(MakeObject(Vector3f(0, 12, 0), &TransformOf(first)));
    // Both bodies are still alive here, and the scene releases their actors under them.
    PhysicsManager::DestroyScene();
    EXPECT_EQ(first.GetActor(), nullptr);
    EXPECT_EQ(child.GetActor(), nullptr);
    // A body still linked would be visited by a later write-back without an actor to read from.
    EXPECT_FALSE(first.GetWriteBackNode().IsLinked());
    EXPECT_EQ(GetPhysicsVehicleState().batchQuery, nullptr);
    EXPECT_EQ(GetPhysicsVehicleState().frictionPairs, nullptr);
    // The bodies go after their scene: they release nothing twice. Then a scene for the next tests.
    DestroyObjects();
    PhysicsManager::CreateScene(false);
    ASSERT_NE(GetPhysicsScene(), nullptr);
    // The scene was made by a static call, so the manager is set as its event receiver by hand;
    // the level change test expects to find it there.
    GetPhysicsScene()->setSimulationEventCallback(m_Manager);
}
