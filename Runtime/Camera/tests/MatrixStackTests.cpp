/*
 * Checks that pushing and popping saves and restores the device's world, view and projection
 * matrices together, including what happens at a full and at an empty stack, and separately checks
 * the skybox cube's vertex table. The matrix tests set numbered matrices on a test device, call
 * the push and pop entry points looked up by name, and read the device back. The three stacks are
 * global, so the fixture resets them before each test.
 */
#include "Runtime/Camera/MatrixStack.h"
#include "Runtime/Camera/SkyboxCubeVertices.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

namespace
{
// Starts from identity and writes n and 2n into elements 12 and 13, so a matrix can be recognised
// later by its number.
Matrix4x4f NumberedMatrix(float n)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.m_Data[12] = n;
    m.m_Data[13] = 2.0f * n;
    return m;
}

class MatrixStackTest : public testing::Test
{
protected:
    MatrixStackTest()
    {
        GetWorldMatrixStack().Reset();
        GetViewMatrixStack().Reset();
        GetProjectionMatrixStack().Reset();
    }

    // The offsets keep the three matrices apart: n = 3 gives 3 for world, 103 for view and 203 for
    // projection, so a pop that mixed up the stacks would be noticed.
    void SetDeviceMatrices(float n)
    {
        // Setting the view matrix resets the world matrix, so the view comes first.
        m_Device->SetViewMatrix(NumberedMatrix(100.0f + n));
        m_Device->SetWorldMatrix(NumberedMatrix(n));
        m_Device->SetProjectionMatrix(NumberedMatrix(200.0f + n));
    }

    void ExpectDeviceMatrices(float n)
    {
        EXPECT_EQ(m_Device->GetWorldMatrix().m_Data[12], n);
        EXPECT_EQ(m_Device->GetViewMatrix().m_Data[12], 100.0f + n);
        EXPECT_EQ(m_Device->GetProjectionMatrix().m_Data[12], 200.0f + n);
    }

    // Members are built before the constructor body runs, so the test device is already current
    // when the stacks are reset.
    ScopedCurrentTestDevice m_Device;
    void (*m_Push)() = FindCameraInternalCall<void()>("VorlaEngine.GL::PushMatrix");
    void (*m_Pop)() = FindCameraInternalCall<void()>("VorlaEngine.GL::PopMatrix");
};
} // namespace

TEST_F(MatrixStackTest, FifteenPushesFitAndPopsRestoreInReverseOrder)
{
    ASSERT_NE(m_Push, nullptr);
    ASSERT_NE(m_Pop, nullptr);
    ScopedReportCapture reports;
    // A reset stack has depth 1, so fifteen pushes bring it to 16, which still fits.
    for (int i = 0; i < 15; ++i)
    {
        SetDeviceMatrices(float(i));
        m_Push();
    }
    EXPECT_TRUE(reports.GetReports().empty());
    SetDeviceMatrices(15.0f);
    m_Push();
    EXPECT_TRUE(reports.HasReport("Matrix stack full depth reached"));
    // The sixteenth push reports and leaves the depth alone, so the first pop below brings back
    // 14, not the 15 just set on the device.
    EXPECT_EQ(GetWorldMatrixStack().GetDepth(), 16);
    // Drops the expected report so that the final check sees only what the pops produce.
    reports.Clear();
    for (int i = 14; i >= 0; --i)
    {
        m_Pop();
        ExpectDeviceMatrices(float(i));
    }
    EXPECT_TRUE(reports.GetReports().empty());
}

TEST_F(MatrixStackTest, PopWithoutPushReportsAndSetsEntryZero)
{
    ScopedReportCapture reports;
    SetDeviceMatrices(7.0f);
    // At depth 1 the pop still writes entry 0 to the device. After a reset that entry is identity,
    // so the 7 set above is replaced.
    m_Pop();
    EXPECT_TRUE(reports.HasReport("Matrix stack empty"));
    EXPECT_TRUE(m_Device->GetWorldMatrix().IsIdentity());
    EXPECT_TRUE(m_Device->GetViewMatrix().IsIdentity());
    EXPECT_TRUE(m_Device->GetProjectionMatrix().IsIdentity());
    // Entry 0 keeps what the last push at depth 1 saved.
    SetDeviceMatrices(3.0f);
    m_Push();
    m_Pop();
    SetDeviceMatrices(9.0f);
    // The previous pop returned to depth 1, so this one underflows and writes entry 0 again: 3
    // replaces 9, and the depth stays at 1.
    m_Pop();
    ExpectDeviceMatrices(3.0f);
    EXPECT_EQ(GetViewMatrixStack().GetDepth(), 1);
}

TEST(SkyboxCube, FacesLieOnTheirPlanesWithTheSharedCornerCoordinates)
{
    // Six faces of six vertices make 36, at 24 bytes each.
    EXPECT_EQ(sizeof(SkyboxCubeVertices), 864u);
    EXPECT_EQ(kSkyboxCubeChannelMask, 13u);
    // The plane of face k: axis and sign.
    const int axes[6] = {2, 2, 0, 0, 1, 1};
    const float signs[6] = {1, -1, 1, -1, 1, -1};
    const float uvs[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};
    for (int face = 0; face < 6; ++face)
    {
        for (int i = 0; i < 6; ++i)
        {
            // Vertices are grouped by face: face 2 takes entries 12 to 17, and all six must have x
            // = 1.
            const SkyboxCubeVertex& v = SkyboxCubeVertices[face * 6 + i];
            const float coordinates[3] = {v.position.x, v.position.y, v.position.z};
            EXPECT_EQ(coordinates[axes[face]], signs[face]) << face << " " << i;
            for (float c : coordinates)
            {
                EXPECT_EQ(std::abs(c), 1.0f);
            }
            // The bitwise AND is 255 only if all four channels have every one of those bits set,
            // so one comparison covers the whole colour.
            EXPECT_EQ(v.color.r & v.color.g & v.color.b & v.color.a, 255) << face << " " << i;
            EXPECT_EQ(v.uv.x, uvs[i][0]) << face << " " << i;
            EXPECT_EQ(v.uv.y, uvs[i][1]) << face << " " << i;
        }
    }
}
