// The script-side Screen, GeometryUtility and GL matrix stacks over the camera module's calls.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Plane.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The matrix stacks read and write the device's matrices.
class ScriptScreen : public testing::Test
{
protected:
    ScriptScreen()
        : previousDevice(GetUncheckedGfxDevice())
    {
        // previousDevice is read in the initializer list, before this call replaces the global
        // device, so it holds the device that was current and not the recording one.
        SetGfxDevice(&device);
    }

    // The destructor body runs before the members are destroyed, so the global pointer leaves
    // `device` while that object still exists.
    ~ScriptScreen() override { SetGfxDevice(previousDevice); }

    TestGfxDevice device;
    GfxDevice* previousDevice;
};
} // namespace

TEST_F(ScriptScreen, ResolutionsAreEmptyAndTheMatrixStacksRefuseASixteenthPush)
{
    Managed::ArrayOf<VorlaEngine::Resolution>* resolutions = VorlaEngine::Screen::get_resolutions();
    ASSERT_NE(resolutions, nullptr);
    EXPECT_EQ(resolutions->Length(), 0);

    // One push more than the stacks accept. Whatever the pushes report is gathered into a string,
    // so it can be counted below.
    const std::string reports = CaptureReports(
        []
        {
            for (int i = 0; i < 16; ++i)
            {
                VorlaEngine::GL::PushMatrix();
            }
        });
    size_t full = 0;
    // Each search starts one character past the last hit, so every occurrence is counted once and
    // the loop ends at npos.
    for (size_t at = reports.find("Matrix stack full depth reached"); at != std::string::npos;
         at = reports.find("Matrix stack full depth reached", at + 1))
    {
        ++full;
    }
    // Three is the total over all sixteen pushes, so a refused push that reported only once would
    // fail here.
    EXPECT_EQ(full, 3u) << reports;
    // Undoes the fifteen accepted pushes. Without this the next pop would still find an entry, and
    // the depth would carry over into later tests.
    for (int i = 0; i < 15; ++i)
    {
        VorlaEngine::GL::PopMatrix();
    }
    EXPECT_EQ(CaptureReports([] { VorlaEngine::GL::PopMatrix(); }).find("Matrix stack empty") != std::string::npos,
              true);
}

TEST(ScriptGeometryUtility, FrustumPlanesOfTheIdentityAndBoxesAgainstThem)
{
    using VorlaEngine::Bounds;
    using VorlaEngine::GeometryUtility;
    using VorlaEngine::Vector3;
    // Only the diagonal is assigned; the expected planes need the other twelve elements to be zero
    // from the default constructor.
    VorlaEngine::Matrix4x4 identity;
    identity.m00 = identity.m11 = identity.m22 = identity.m33 = 1.0f;
    Managed::ArrayOf<VorlaEngine::Plane>* planes = GeometryUtility::CalculateFrustumPlanes(identity);
    ASSERT_EQ(planes->Length(), 6);
    // Left is r3 + r0: normal (1, 0, 0), distance 1.
    EXPECT_EQ((*planes)[0].m_Normal.x, 1.0f);
    EXPECT_EQ((*planes)[0].m_Distance, 1.0f);
    // By the same rule the last plane is r3 - r2, which for the identity is normal (0, 0, -1) with
    // distance 1.
    EXPECT_EQ((*planes)[5].m_Normal.z, -1.0f);

    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.5f, 0.5f, 0.5f))));
    // The second Bounds argument is the full size, so the extent here is 0.5. Against the plane
    // with normal (-1, 0, 0) and distance 1 the sum is 1 - 5 + 0.5 = -3.5, which is below zero and
    // so outside.
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, Bounds(Vector3(5.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f))));
    // The box that was just rejected is kept when there is no plane array: null answers true and
    // raises nothing.
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(nullptr, Bounds(Vector3(5.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f))));
}

TEST_F(ScriptScreen, GLBeginRefusesUnknownModesBeforeTheDeviceAndOpensQuadsWithTheLastPass)
{
    // Starting from an empty log means that any entry found after the refused call must come from
    // Begin.
    device.ClearCallLog();
    EXPECT_EQ(EngineAPITest::RaisedBy([] { VorlaEngine::GL::Begin(2); }),
              "VorlaEngine.VorlaException: Invalid mode for GL.Begin");
    EXPECT_TRUE(device.GetCallLog().empty());
    const ImmediateModeState* immediate = device.GetImmediateMode();
    // Either form counts as closed: no immediate state at all, or a state without a write
    // position.
    EXPECT_TRUE(immediate == nullptr || immediate->writePosition == nullptr) << "no batch opened";

    VorlaEngine::GL::Begin(VorlaEngine::GL::QUADS);
    immediate = device.GetImmediateMode();
    ASSERT_NE(immediate, nullptr);
    EXPECT_EQ(immediate->topology, kPrimitiveQuads);
    VorlaEngine::GL::Vertex3(0.0f, 0.0f, 0.0f);
    // Closes the batch this test opened, while the fixture's device is still installed.
    VorlaEngine::GL::End();
}

TEST(ScriptGeometryUtility, TouchingIsInsideEveryPlaneOfALongArrayCountsAndAForeignArrayIsMeasuredByItsBytes)
{
    using VorlaEngine::Bounds;
    using VorlaEngine::GeometryUtility;
    using VorlaEngine::Plane;
    using VorlaEngine::Vector3;
    // Forty planes is far more than the six of a frustum, so a loop that stopped at six would
    // never reach the one changed at index 34.
    auto* planes = reinterpret_cast<Managed::ArrayOf<Plane>*>(Managed::NewArray(Managed::ClassOf<Plane>(), 40));
    for (int32_t i = 0; i < 40; ++i)
    {
        // x >= -10 for all but the 35th, which is x <= -5.
        (*planes)[i].m_Normal = Vector3(1.0f, 0.0f, 0.0f);
        (*planes)[i].m_Distance = 10.0f;
    }
    const Bounds box(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, box));
    (*planes)[34].m_Normal = Vector3(-1.0f, 0.0f, 0.0f);
    (*planes)[34].m_Distance = -5.0f;
    // The changed plane gives -5 + 0 + 0.5 = -4.5 for this box, while the other 39 still give
    // 10.5.
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, box)) << "the 35th plane is tested too";

    // Distance plus projected extent exactly 0: touching from inside.
    (*planes)[34].m_Distance = -1.0f;
    (*planes)[34].m_Normal = Vector3(1.0f, 0.0f, 0.0f);
    // Size 2 means extent 1, so plane 34 gives -1 + 0 + 1 = 0. Only a sum below zero rejects a
    // box.
    const Bounds touching(Vector3(0.0f, 0.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, touching));

    // Twenty bytes hold one plane; the call never reads past them.
    auto* bytes = reinterpret_cast<Managed::ArrayOf<Plane>*>(Managed::NewArray(Managed::GetCorlib().byte, 20));
    // The array has 20 elements, but a plane takes 16 bytes, so the count has to come from the
    // byte size: 20 / 16 = 1. That plane is all zero, its sum is 0, and 0 is not outside.
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(bytes, box)) << "a zero plane keeps every box";
    // Six planes would need 96 bytes, so extraction has to limit itself to what the array can
    // hold.
    GeometryUtility::Internal_ExtractPlanes(bytes, VorlaEngine::Matrix4x4());
}

namespace
{
// The factory is a plain function without arguments, so the recording screen reaches the test's
// vector through this pointer. It must be set before any cursor call arrives.
std::vector<std::string>* g_CursorCalls = nullptr;

// Records the cursor calls in the order they come.
class CursorOrderScreen final : public ScreenManager
{
public:
    void SetShowCursor(bool show) override { g_CursorCalls->push_back(show ? "show" : "hide"); }

    void SetCursorLockState(int32_t state) override { g_CursorCalls->push_back("lock " + std::to_string(state)); }
};

ScreenManager* MakeCursorOrderScreen()
{
    return new CursorOrderScreen();
}
} // namespace

TEST(ScriptScreenCursor, LockingHidesThenLocksAndUnlockingUnlocksThenShows)
{
    std::vector<std::string> calls;
    g_CursorCalls = &calls;
    // Remembered so that the end of the test puts a manager back only if there was one before.
    const bool hadScreen = GetScreenManagerPtr() != nullptr;
    // The current manager has to go first, so that InitializeScreenManager builds its replacement
    // through the factory set below.
    CleanupScreenManager();
    SetScreenManagerFactory(&MakeCursorOrderScreen);
    InitializeScreenManager();
    VorlaEngine::Screen::set_lockCursor(true);
    VorlaEngine::Screen::set_lockCursor(false);
    // The recording manager is cleaned up while the vector is still reachable, and the factory is
    // reset before a manager is built again, so the restored one is not a recorder.
    CleanupScreenManager();
    SetScreenManagerFactory(nullptr);
    if (hadScreen)
    {
        InitializeScreenManager();
    }
    g_CursorCalls = nullptr;
    // The whole list is compared, so an extra or repeated cursor call fails as surely as a wrong
    // order. The lock state is 1 for locked and 0 for unlocked.
    EXPECT_EQ(calls, (std::vector<std::string>{"hide", "lock 1", "lock 0", "show"}));
}
