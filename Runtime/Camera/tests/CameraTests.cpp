/*
 * Tests a camera's defaults, its serialized record, its matrices and rays, its targets, the render
 * manager's camera lists and the capture passes, all against a recording graphics device instead
 * of a real one. The fixture puts fake back-buffer surfaces on that device before it creates the
 * main camera, so the camera has targets to fall back to. The serialization tests compare whole
 * byte records, and the matrix tests compare with matrices built by hand. Render manager and
 * device state outlives single statements, so several tests depend on the order in which they set
 * it up and put it back.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/CaptureCameraPasses.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kCameraNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kCameraInfinity = std::numeric_limits<float>::infinity();

// A camera on an active game object with a transform, on the recording device.
class CameraTest : public testing::Test
{
protected:
    // The order matters: the device limits are set before surfaces are created, and both
    // back-buffer surfaces are registered before the camera exists. NewCameraHasTheDefaults relies
    // on this when it expects the new camera's colour target to be the device's back buffer.
    CameraTest()
    {
        GfxDeviceCaps& profile = caps.Get();
        profile.hasRenderToTexture = 1;
        profile.maxRenderBufferSize = 4096;
        profile.npotRenderTextureLevel = 2;
        for (uint8_t& supported : profile.supportsRenderTextureFormat)
        {
            supported = 1;
        }
        backColor = device->CreateRenderColorSurface(0, 640, 480, 1, 1, 2, 0, 0);
        backColor->backBuffer = true;
        backDepth = device->CreateRenderDepthSurface(0, 640, 480, 1, 2, 2, 0);
        backDepth->backBuffer = true;
        device->SetBackBufferColorSurface(backColor);
        device->SetBackBufferDepthSurface(backDepth);
        // The component names form a variable-length list that ends at the null pointer, so the
        // terminator must stay last when a component is added.
        object = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        // The cast gives null if the component is absent. NewCameraHasTheDefaults asserts on that;
        // the other tests use the pointer directly.
        camera = dynamic_cast<Camera*>(object->FindComponentOfExactClass(Camera::kClassID));
    }

    // Undoes the constructor in reverse. The camera goes while its surfaces still exist, and the
    // device is told to forget both surfaces before they are destroyed, so it holds no dangling
    // back buffer in between.
    ~CameraTest() override
    {
        DestroyGameObject(*object);
        device->SetBackBufferColorSurface(nullptr);
        device->SetBackBufferDepthSurface(nullptr);
        device->DestroyRenderSurface(backColor);
        device->DestroyRenderSurface(backDepth);
    }

    Transform& GetTransform() { return *GetTransformOf(*object); }

    // Another camera on its own game object, destroyed with the fixture.
    Camera& MakeCamera(const char* name)
    {
        Vorla::GameObject& other = CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
        // Recording the object here is what gets it destroyed in TearDown. A test that destroys
        // one itself must also take it out of this list, as the capture test does with pop_back,
        // or it would be destroyed twice.
        others.push_back(&other);
        return *dynamic_cast<Camera*>(other.FindComponentOfExactClass(Camera::kClassID));
    }

    // GoogleTest runs this before the fixture's destructor, so the extra cameras are gone while
    // the device and its back buffers are still in place.
    void TearDown() override
    {
        for (Vorla::GameObject* other : others)
        {
            DestroyGameObject(*other);
        }
    }

    // Members are constructed in declaration order and destroyed in reverse, so the caps are in
    // place before the device and outlive it. The destructor body still uses the device, which is
    // destroyed only after that body ends.
    ScopedGfxDeviceCaps caps;
    ScopedCurrentTestDevice device;
    RenderSurfaceRef backColor = nullptr;
    RenderSurfaceRef backDepth = nullptr;
    Vorla::GameObject* object = nullptr;
    Camera* camera = nullptr;
    std::vector<Vorla::GameObject*> others;
};

// Gives the camera's full binary record, written with no transfer flags. The tests also use it as
// a fingerprint: two equal records mean that every stored field matches, without a getter for
// each.
std::vector<uint8_t> WriteCamera(Camera& camera)
{
    return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { camera.Transfer_BinaryWrite(t); });
}

void ExpectNear3(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST_F(CameraTest, NewCameraHasTheDefaults)
{
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetClearFlags(), 1u);
    // The colour is stored as floats, so the expected channels are written as byte values over
    // 255; the division gives exactly the same floats, and the comparison can be exact.
    EXPECT_EQ(camera->GetBackgroundColor(), ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f));
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera->GetNear(), 0.3f);
    EXPECT_EQ(camera->GetFar(), 1000.0f);
    EXPECT_EQ(camera->GetOrthographicSize(), 5.0f);
    EXPECT_EQ(camera->GetDepth(), 0.0f);
    EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera->GetEventMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera->GetRenderingPathSetting(), -1);
    EXPECT_EQ(camera->GetStereoSeparation(), 0.022f);
    EXPECT_EQ(camera->GetStereoConvergence(), 10.0f);
    EXPECT_TRUE(camera->GetOcclusionCulling());
    EXPECT_FALSE(camera->GetOrthographic());
    EXPECT_FALSE(camera->GetHDR());
    EXPECT_TRUE(camera->IsImplicitAspect());
    EXPECT_EQ(camera->GetTargetColorCount(), 1);
    EXPECT_EQ(camera->GetTargetColorBuffer(0), device->GetBackBufferColorSurface());
    EXPECT_TRUE(camera->IsValidToRender());
    EXPECT_GE(Camera::GetHDRKeyword(), 0);
    EXPECT_STREQ(ShaderKeyword::GetName(Camera::GetSoftParticlesKeyword()), "SOFTPARTICLES_ON");
    EXPECT_STREQ(ShaderKeyword::GetName(Camera::GetGammaColorSpaceKeyword()), "VORLA_COLORSPACE_GAMMA");
}

TEST_F(CameraTest, RecordKeepsEveryFieldThroughEveryRead)
{
    TypeTree tree;
    GenerateTypeTree(*camera, "Camera", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    // Node 0 is the root of the tree, so this is the version of the camera record itself. The
    // mask's BitField nodes carry their own version, checked further down.
    EXPECT_EQ(TypeNodeCursor(&tree, 0).GetNode().version, 2);
    // The stored list after the behaviour's own fields, with the meta flags and alignments.
    const char* const kExpected[] = {
        "m_ClearFlags unsigned int 4 0x800",
        "m_BackGroundColor ColorRGBA 16 0x200800",
        "  r float 4 0x200800",
        "  a float 4 0x200800",
        "m_NormalizedViewPortRect Rectf 16 0x0",
        " height float 4 0x0",
        "near clip plane float 4 0x0",
        "far clip plane float 4 0x0",
        "field of view float 4 0x800",
        "orthographic bool 1 0x4000",
        "orthographic size float 4 0x0",
        "m_Depth float 4 0x0",
        "m_CullingMask BitField 4 0x0",
        " m_Bits unsigned int 4 0x400001",
        "m_RenderingPath int 4 0x0",
        "m_TargetTexture PPtr<RenderTexture> 12 0x0",
        "  m_FileID int 4 0x1",
        "  m_PathID SInt64 8 0x1",
        "m_TargetDisplay unsigned int 4 0x0",
        "m_HDR bool 1 0x0",
        "m_OcclusionCulling bool 1 0x4000",
        "m_StereoConvergence float 4 0x0",
        "m_StereoSeparation float 4 0x0",
    };
    // Starting at the first camera field skips the base-class fields in front of it, so a similar
    // line there cannot satisfy the search.
    size_t from = dump.find("m_ClearFlags");
    ASSERT_NE(from, std::string::npos) << dump;
    for (const char* line : kExpected)
    {
        const size_t at = dump.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << "\n" << dump;
        if (at != std::string::npos)
        {
            // The search moves forward only on a match, which makes the list check order as well
            // as presence. Fields not listed may sit between two matches. After a miss the
            // position stays, so the remaining lines are still looked for and reported.
            from = at;
        }
    }
    // Version 2 marks masks in the current form.
    // CheckedReadTakesTheOldOrthographicNameAndWidensOldMasks sets this same number to 1 to make
    // the reader treat a mask as old.
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeNodeCursor node(&tree, i);
        if (std::string(node.TypeName()) == "BitField")
        {
            EXPECT_EQ(node.GetNode().version, 2);
        }
    }

    // Apart from the target display, these values differ from the defaults checked in
    // NewCameraHasTheDefaults. A reader that skipped one of these fields would leave the default
    // there, and the byte comparison below would notice.
    camera->SetClearFlags(3);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    camera->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.6f));
    camera->SetNear(2.0f);
    camera->SetFar(55.0f);
    camera->SetFieldOfView(33.0f);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(7.5f);
    camera->SetDepth(-3.0f);
    camera->SetCullingMask(0x12345678u);
    camera->SetRenderingPath(2);
    camera->SetTargetDisplay(0);
    camera->SetHDR(true);
    camera->SetOcclusionCulling(false);
    camera->SetStereoConvergence(4.0f);
    camera->SetStereoSeparation(0.5f);
    const std::vector<uint8_t> bytes = WriteCamera(*camera);
    // The size computed by walking the tree must equal what the writer produced. The byte swap and
    // the checked read both navigate the record by this tree, so a mismatch would shift every
    // later field.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    std::vector<uint8_t> swappedBytes = bytes;
    // The swap needs the tree to know how wide each value is. The result is the same record in the
    // opposite byte order, which the swapped reader must turn back into the same values.
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    Camera& binary = MakeCamera("Binary");
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    Camera& swapped = MakeCamera("Swapped");
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    Camera& checked = MakeCamera("Checked");
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    for (Camera* read : {&binary, &swapped, &checked})
    {
        // The game object reference is the reader's own; everything after it matches.
        std::vector<uint8_t> again = WriteCamera(*read);
        // This has to be fatal: the comparison below walks the new record for the length of the
        // old one and would run past its end if it were shorter.
        ASSERT_EQ(again.size(), bytes.size());
        // The skipped 12 bytes are one object reference, a 4-byte file id and an 8-byte path id,
        // the same layout the tree shows for m_TargetTexture.
        EXPECT_TRUE(std::equal(bytes.begin() + 12, bytes.end(), again.begin() + 12));
        EXPECT_EQ(read->GetCullingMask(), 0x12345678u);
        EXPECT_EQ(read->GetStereoSeparation(), 0.5f);
        EXPECT_TRUE(read->GetOrthographic());
    }
}

TEST_F(CameraTest, LoadingRepairsNearFarAndThePath)
{
    struct Case
    {
        bool orthographic;
        float nearClip, farClip;
        int32_t path;
        float expectedNear, expectedFar;
        int32_t expectedPath;
    };

    // A perspective near of 0 is raised to 0.01, and a far that is not beyond near becomes near
    // plus 0.01, giving 0.02. Orthographic cameras keep a negative near, so -5 stays and a far of
    // -6 becomes -4.99. Paths are clamped to -1 through 3, so 7 gives 3 and -4 gives -1. The last
    // row is valid and must come through unchanged.
    const Case cases[] = {
        {false, 0.0f, 0.0f, 7, 0.01f, 0.02f, 3},
        {true, -5.0f, 10.0f, -4, -5.0f, 10.0f, -1},
        {true, -5.0f, -6.0f, 1, -5.0f, -4.99f, 1},
        {false, 0.3f, 1000.0f, -1, 0.3f, 1000.0f, -1},
    };
    for (const Case& c : cases)
    {
        camera->SetOrthographic(c.orthographic);
        camera->SetNear(c.nearClip);
        camera->SetFar(c.farClip);
        camera->SetRenderingPath(c.path);
        // The setters store what they are given, and the repair happens in this call. The
        // orthographic flag must be set before it, because the lower limit on near applies to
        // perspective cameras alone.
        camera->CheckConsistency();
        EXPECT_FLOAT_EQ(camera->GetNear(), c.expectedNear);
        EXPECT_FLOAT_EQ(camera->GetFar(), c.expectedFar);
        EXPECT_EQ(camera->GetRenderingPathSetting(), c.expectedPath);
    }
}

TEST_F(CameraTest, CheckedReadTakesTheOldOrthographicNameAndWidensOldMasks)
{
    camera->SetOrthographic(true);
    // Bit 5 is the one that triggers widening of an old mask; the two low bits show that the rest
    // of the lower half is kept.
    camera->SetCullingMask(0x20u | 0x3u);
    TypeTree tree;
    GenerateTypeTree(*camera, "Camera", tree, 0);
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeNodeCursor node(&tree, i);
        if (std::string(node.FieldName()) == "orthographic")
        {
            // Field names live in the tree and not in the bytes. Renaming the node therefore makes
            // the unchanged record written below look like one saved under the old name, and the
            // reader has to match it by that name.
            tree.SetFieldName(node, "is ortho graphic");
        }
        if (std::string(node.TypeName()) == "BitField")
        {
            // Lowering the version makes the checked reader treat the mask as an old one. The data
            // itself is the same as for version 2.
            tree.GetNode(i).version = 1;
        }
    }
    const std::vector<uint8_t> bytes = WriteCamera(*camera);
    Camera& checked = MakeCamera("Old");
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    EXPECT_TRUE(checked.GetOrthographic());
    // The stored mask is 0x20 | 0x3 = 0x23. Since bit 5 is set, the upper sixteen bits are all
    // switched on, which gives 0xFFFF0023.
    EXPECT_EQ(checked.GetCullingMask(), 0xFFFF0023u);

    // Without layer 5 nothing is widened.
    camera->SetCullingMask(0x3u);
    const std::vector<uint8_t> narrow = WriteCamera(*camera);
    TransferTest::SafeRead(tree, narrow, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    EXPECT_EQ(checked.GetCullingMask(), 0x3u);

    // A record cut short is refused whole.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
    // These values differ from those in the record, so a partial read would be visible. The mask
    // 0x77 also has bit 5 set, so widening it after the refused read would give 0xFFFF0077 and
    // fail the check.
    checked.SetNear(9.0f);
    checked.SetCullingMask(0x77u);
    CaptureReports(
        [&] { TransferTest::SafeRead(tree, cut, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); }); });
    EXPECT_EQ(checked.GetNear(), 9.0f);
    EXPECT_EQ(checked.GetCullingMask(), 0x77u);
}

// The record names another camera's game object and then breaks off: the refused read leaves every
// stored field, the game-object reference of the base classes too, as it was.
TEST_F(CameraTest, RefusedCheckedReadLeavesEveryStoredFieldAsItWas)
{
    // Near and depth are changed so that the record differs from the other camera in more than its
    // game object. Otherwise a field written by mistake could hold the same value and go
    // unnoticed.
    camera->SetNear(0.5f);
    camera->SetDepth(3.0f);
    TypeTree tree;
    GenerateTypeTree(*camera, "Camera", tree, 0);
    const std::vector<uint8_t> bytes = WriteCamera(*camera);
    Camera& checked = MakeCamera("Other");
    Vorla::GameObject* owner = checked.GetGameObjectPtr();
    // The snapshot is taken once, before any attempt. Each refused read must leave the camera
    // equal to it, so a change that slipped through in one round would also show up in the next.
    const std::vector<uint8_t> before = WriteCamera(checked);
    // The cuts fall at different depths. Eight bytes end inside the 12-byte game-object reference,
    // 20 and 40 end after it, and the last length lacks just the final four bytes, so by then
    // nearly all fields could be read before the failure is known.
    for (size_t length : {size_t(8), size_t(20), size_t(40), bytes.size() - 4})
    {
        SCOPED_TRACE(length);
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        CaptureReports(
            [&] { TransferTest::SafeRead(tree, cut, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); }); });
        EXPECT_EQ(checked.GetGameObjectPtr(), owner);
        EXPECT_EQ(WriteCamera(checked), before);
    }
}

TEST(CameraUtilities, RoundRectToPixelsTable)
{
    struct Case
    {
        Rectf rect;
        PixelRect expected;
    };

    // In the first row the edges are rounded and the size is taken between them: x runs from 0.4
    // to 10.6, so 0 to 11 and a width of 11, while y runs from 0.6 to 10.8, so 1 to 11 and a
    // height of 10. Rounding 10.2 directly would give 10 for both. In the NaN row both x edges
    // become 0, so the width is 0 and the height is unaffected.
    const Case cases[] = {
        {Rectf(0.4f, 0.6f, 10.2f, 10.2f), PixelRect{0, 1, 11, 10}},
        {Rectf(0.0f, 0.0f, 640.0f, 480.0f), PixelRect{0, 0, 640, 480}},
        {Rectf(-10.0f, -10.0f, 5.0f, 5.0f), PixelRect{-10, -10, 10, 10}},
        // Edges that are not numbers or lie beyond the int range stay inside it.
        {Rectf(kCameraNaN, 0.0f, 4.0f, 4.0f), PixelRect{0, 0, 0, 4}},
        {Rectf(0.0f, 0.0f, 1e20f, kCameraInfinity), PixelRect{0, 0, INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RoundRectToPixels(c.rect), c.expected);
    }
}

TEST_F(CameraTest, AspectValidityAndThePixelRect)
{
    // With no viewport height the ratio has no value, and the implicit aspect falls back to 1.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(camera->GetAspect(), 1.0f);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    const Rectf window = GetCameraWindowRect();
    // The implicit aspect follows the viewport: half of the window's width over its full height.
    EXPECT_FLOAT_EQ(camera->GetAspect(), 0.5f * window.width / window.height);
    camera->SetAspect(2.0f);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera->GetAspect(), 2.0f) << "an explicit aspect stays";
    camera->ResetAspect();
    EXPECT_TRUE(camera->IsImplicitAspect());

    // A viewport partly outside the target is clipped to it.
    camera->SetNormalizedViewportRect(Rectf(0.5f, -0.5f, 1.0f, 1.0f));
    // Passing true asks for the clipped rectangle. Horizontally 0.5 to 1.5 becomes 0.5 to 1, and
    // vertically -0.5 to 0.5 becomes 0 to 0.5, so half the window remains in each direction.
    const Rectf rect = camera->GetPixelRect(true);
    EXPECT_EQ(rect, Rectf(0.5f * window.width, 0.0f, 0.5f * window.width, 0.5f * window.height));

    struct Case
    {
        const char* what;
        Rectf viewport;
        float nearClip, farClip, fieldOfView;
        bool valid;
    };

    // Each row after the first spoils one thing, so a failure points at one rule. Viewports
    // starting at 1 or ending at 0 merely touch the target's edge and leave no area, and near
    // equal to far is refused just like far before near.
    const Case cases[] = {
        {"whole", Rectf(0, 0, 1, 1), 0.3f, 1000.0f, 60.0f, true},
        {"right of the target", Rectf(1, 0, 1, 1), 0.3f, 1000.0f, 60.0f, false},
        {"left of the target", Rectf(-1, 0, 1, 1), 0.3f, 1000.0f, 60.0f, false},
        {"no height", Rectf(0, 0, 1, 0.000001f), 0.3f, 1000.0f, 60.0f, false},
        {"far before near", Rectf(0, 0, 1, 1), 5.0f, 5.0f, 60.0f, false},
        {"no field of view", Rectf(0, 0, 1, 1), 0.3f, 1000.0f, 0.0f, false},
        {"NaN field of view", Rectf(0, 0, 1, 1), 0.3f, 1000.0f, kCameraNaN, false},
        {"infinite far", Rectf(0, 0, 1, 1), 0.3f, kCameraInfinity, 60.0f, false},
        {"NaN viewport width", Rectf(0, 0, kCameraNaN, 1), 0.3f, 1000.0f, 60.0f, false},
    };
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetNear(c.nearClip);
        camera->SetFar(c.farClip);
        camera->SetFieldOfView(c.fieldOfView);
        EXPECT_EQ(camera->IsValidToRender(), c.valid) << c.what;
    }
    camera->SetOrthographic(true);
    // The last row left a NaN width behind. The viewport must be whole again, or the checks below
    // would report an invalid camera for the wrong reason.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera->SetOrthographicSize(kCameraNaN);
    EXPECT_FALSE(camera->IsValidToRender());
    camera->SetOrthographicSize(0.0f);
    EXPECT_FALSE(camera->IsValidToRender());
    camera->SetNear(-1.0f);
    camera->SetOrthographicSize(3.0f);
    EXPECT_TRUE(camera->IsValidToRender()) << "orthographic cameras may look behind them";
}

TEST_F(CameraTest, FlipViewportRectYFollowsTheDeviceKind)
{
    // The 50 by 100 size differs from the 640 by 480 back buffer, so the result shows which height
    // the flip used.
    RenderSurfaceRef target = device->CreateRenderColorSurface(0, 50, 100, 1, 1, 2, 0, 0);
    RenderTargetBinding binding{};
    binding.colorCount = 1;
    binding.color[0] = target;
    device->SetRenderTargets(binding);

    device->SetDeviceKind(kGfxRendererMetal, false, false, false);
    int32_t rect[4] = {0, 10, 50, 20};
    // With the bound target 100 high, the new y is 100 - (10 + 20) = 70. Using the back buffer's
    // 480 would give 450. Only y changes; the size stays.
    FlipViewportRectY(device.Get(), rect);
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 70, 50, 20}));

    // A window origin at the bottom needs no flip.
    device->SetDeviceKind(kGfxRendererOpenGLES30, true, false, false);
    int32_t same[4] = {0, 10, 50, 20};
    FlipViewportRectY(device.Get(), same);
    EXPECT_EQ(std::vector<int32_t>(same, same + 4), (std::vector<int32_t>{0, 10, 50, 20}));
    device->DestroyRenderSurface(target);
}

TEST_F(CameraTest, ExplicitProjectionsAndTheirClipDistances)
{
    Matrix4x4f oblique;
    oblique.SetPerspective(60.0f, 1.0f, 0.5f, 200.0f);
    // A depth row that depends on x tilts the near plane, which is what makes this projection
    // oblique.
    oblique.Get(2, 0) = 0.25f;
    camera->SetProjectionMatrix(oblique);
    Matrix4x4f culling;
    // The culling matrix should still be the camera's implicit one with the requested near of 0.3
    // and the camera's far of 1000, and not take over the tilted plane or the far of 200.
    camera->GetCullingProjectionWithNear(culling, 0.3f);
    Matrix4x4f implicit;
    camera->CalculateProjectionMatrix(implicit, 0.3f, 1000.0f);
    EXPECT_TRUE(MatricesNearlyEqual(culling, implicit, 1e-5f)) << "an oblique projection keeps the culling one";

    Matrix4x4f symmetric;
    symmetric.SetPerspective(60.0f, 1.5f, 0.5f, 200.0f);
    camera->SetProjectionMatrix(symmetric);
    // Within 1e-4 of each distance (the matrix's float rounding leaves no finer answer at 200).
    EXPECT_NEAR(camera->GetProjectionNear(), 0.5f, 0.5f * 1e-4f);
    EXPECT_NEAR(camera->GetProjectionFar(), 200.0f, 200.0f * 1e-4f);
    // A plain projection replaces the culling one, which is then rebuilt for the camera's own far.
    camera->GetCullingProjectionWithNear(culling, 0.5f);
    Matrix4x4f expected;
    // The field of view and the aspect of 1.5 come from the projection that was set, near is the
    // value passed in, and far is the camera's own 1000 rather than the matrix's 200.
    expected.SetPerspective(60.0f, 1.5f, 0.5f, 1000.0f);
    EXPECT_TRUE(MatricesNearlyEqual(culling, expected, 1e-4f));

    Matrix4x4f offCentre;
    offCentre.SetFrustum(-0.1f, 0.3f, 0.2f, -0.1f, 0.5f, 200.0f);
    camera->SetProjectionMatrix(offCentre);
    // For an off-centre projection the distances are not taken from the matrix, which was built
    // with 0.5 and 200. The camera's own near and far are reported.
    EXPECT_FLOAT_EQ(camera->GetProjectionNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera->GetProjectionFar(), 1000.0f);

    camera->ResetProjectionMatrix();
    camera->SetAspect(1.0f);
    GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Plane planes[kPlaneFrustumCount];
    // The planes come from the combined world-to-clip matrix, so they are in world space and can
    // be tested against world points without a further transform.
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    // The camera looks along the world z axis from (1, 2, 3).
    const Vector3f inside(1.0f, 2.0f, 3.0f + 500.15f);
    // The point lies 0.15 ahead, half the near distance of 0.3, and on the view axis. It must
    // therefore be outside the near plane and inside the other five, while the point above is
    // midway between near and far and inside all six.
    const Vector3f beforeNear(1.0f, 2.0f, 3.0f + 0.15f);
    for (int i = 0; i < kPlaneFrustumCount; ++i)
    {
        EXPECT_NEAR(Magnitude(planes[i].normal), 1.0f, 1e-5f);
        EXPECT_GT(planes[i].GetDistanceToPoint(inside), 0.0f) << i;
        // Comparing the two conditions for equality checks both directions at once: the near plane
        // must reject the point, and no other plane may.
        EXPECT_EQ(planes[i].GetDistanceToPoint(beforeNear) < 0.0f, i == kPlaneFrustumNear) << i;
    }
}

TEST_F(CameraTest, WorldScreenConversionsRoundTrip)
{
    GetTransform().SetPosition(Vector3f(3.0f, -1.0f, 2.0f));
    GetTransform().SetRotation(Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
    // Turned 45 degrees about y, it looks along (1, 0, 1) / sqrt(2).
    const Vector3f points[] = {Vector3f(10.0f, -1.0f, 9.0f), Vector3f(23.0f, 0.0f, 17.0f), Vector3f(4.5f, -0.5f, 4.0f)};
    for (bool orthographic : {false, true})
    {
        camera->SetOrthographic(orthographic);
        for (const Vector3f& point : points)
        {
            // The screen point's z carries the depth, so the way back can recover the full world
            // position and not just a direction. The three points all lie in front of the camera;
            // the first is offset by (7, 0, 7), straight along its view axis.
            const Vector3f screen = camera->WorldToScreenPoint(point);
            ExpectNear3(camera->ScreenToWorldPoint(screen), point, 1e-3f);
            const Vector3f viewport = camera->WorldToViewportPoint(point);
            ExpectNear3(camera->ViewportToWorldPoint(viewport), point, 1e-3f);
        }
    }

    // Orthographic rays are parallel along the forward axis.
    const Vector3f forward(0.70710678f, 0.0f, 0.70710678f);
    // The loop above ended with the orthographic setting on, and these rays rely on it.
    for (const Vector2f& pixel : {Vector2f(0.0f, 0.0f), Vector2f(17.0f, 90.0f), Vector2f(127.0f, 127.0f)})
    {
        const Ray ray = camera->ScreenPointToRay(pixel);
        ExpectNear3(ray.direction, forward, 1e-5f);
    }

    // A point in the camera's own plane cannot be projected; a camera that sees nothing gives the
    // fallback ray.
    camera->SetOrthographic(false);
    EXPECT_EQ(camera->WorldToScreenPoint(GetTransform().GetPosition()), Vector3f(0.0f, 0.0f, 0.0f));
    Matrix4x4f zero;
    zero.SetZero();
    // An all-zero projection has no inverse, so no ray can be computed through it. The fallback
    // starts at the camera's position and points along world z, not along the camera's turned
    // forward axis.
    camera->SetProjectionMatrix(zero);
    const Ray failed = camera->ScreenPointToRay(Vector2f(5.0f, 5.0f));
    ExpectNear3(failed.origin, GetTransform().GetPosition(), 1e-6f);
    EXPECT_EQ(failed.direction, Vector3f(0.0f, 0.0f, 1.0f));
}

TEST_F(CameraTest, TargetsCopyAndImageEffects)
{
    auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
    texture->SetWidth(64);
    texture->SetHeight(32);
    // The size is set first, since this call finishes the setup of an object made from code. The
    // 64 by 32 size then gives the pixel rectangle and the implicit aspect of 2.
    texture->AfterLoad(kAfterLoadCreatedFromCode);
    camera->SetTargetTexture(texture);
    EXPECT_EQ(camera->GetTargetTexture(), texture);
    EXPECT_EQ(camera->GetPixelRect(true), Rectf(0, 0, 64, 32));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 2.0f);
    EXPECT_FALSE(camera->IsStereoEnabled());
    RenderSurfaceRef color = camera->GetTargetColorBuffer(0);
    EXPECT_NE(color, nullptr);
    camera->SetTargetTexture(texture);
    EXPECT_EQ(camera->GetTargetColorBuffer(0), color) << "the same texture again changes nothing";

    // Explicit surfaces without a texture report their own size; none restores the back buffer.
    RenderSurfaceRef surface = device->CreateRenderColorSurface(0, 40, 10, 1, 1, 2, 0, 0);
    camera->SetTargetBuffers(nullptr, 1, &surface, nullptr, nullptr);
    EXPECT_EQ(camera->GetPixelRect(true), Rectf(0, 0, 40, 10));
    // The target texture is already null here, as explicit surfaces are in use, so this call must
    // still act and bring back the back buffers. Once it has, the camera no longer uses the
    // surface and it can be destroyed.
    camera->SetTargetTexture(nullptr);
    EXPECT_EQ(camera->GetTargetColorBuffer(0), device->GetBackBufferColorSurface());
    EXPECT_EQ(camera->GetTargetDepthBuffer(), device->GetBackBufferDepthSurface());
    device->DestroyRenderSurface(surface);

    camera->SetCurrentTargetTexture(texture);
    EXPECT_EQ(camera->GetBuiltinTargetTexture(Camera::kBuiltinCurrentTarget), texture);
    EXPECT_EQ(camera->GetBuiltinTargetTexture(1), nullptr);

    Camera& copy = MakeCamera("Copy");
    copy.SetHDR(true);
    copy.SetEnabled(false);
    camera->SetHDR(false);
    camera->SetFieldOfView(20.0f);
    camera->SetDepth(4.0f);
    camera->SetEventMask(0x40u);
    object->SetLayer(7);
    GetTransform().SetPosition(Vector3f(5.0f, 6.0f, 7.0f));
    // The copy takes over the field of view, depth, event mask, current target texture, layer and
    // transform. Its HDR and enabled settings stay its own, which is why both were given values
    // opposite to the source's beforehand.
    copy.CopyFrom(*camera);
    EXPECT_TRUE(copy.GetHDR());
    EXPECT_FALSE(copy.GetEnabled());
    EXPECT_EQ(copy.GetFieldOfView(), 20.0f);
    EXPECT_EQ(copy.GetDepth(), 4.0f);
    EXPECT_EQ(copy.GetEventMask(), 0x40u);
    EXPECT_EQ(copy.GetCurrentTargetTexture(), texture);
    EXPECT_EQ(copy.GetGameObjectPtr()->GetLayer(), 7u);
    ExpectNear3(GetTransformOf(*copy.GetGameObjectPtr())->GetPosition(), Vector3f(5.0f, 6.0f, 7.0f), 1e-5f);
    // Both cameras refer to the texture after the copy, so both must let go of it before it is
    // destroyed.
    camera->SetCurrentTargetTexture(nullptr);
    copy.SetCurrentTargetTexture(nullptr);
    DeleteObjectNow(texture);

    // Filters run in component order in their own stage's list.
    Vorla::GameObject& filters = CreateGameObjectWithComponents("Filters", "Transform", "Camera", "GUILayer", nullptr);
    ASSERT_EQ(filters.GetComponentCount(), 3u);
    others.push_back(&filters);
    // Index 0 is the transform, so these are the camera and the GUI layer, in that order.
    Object* first = filters.GetComponentAtIndex(1);
    Object* second = filters.GetComponentAtIndex(2);
    // The unary plus turns the captureless lambda into a plain function pointer, giving one
    // callback value that every add and remove below shares.
    auto callback = +[](Object*, Object*, Object*) {
    };
    // The later component is added first, so the expected order can come only from the component
    // order. The last flag of the third entry sends it to the opaque list instead of the final
    // one.
    camera->AddImageEffect(CameraImageEffect{second, callback, false, false});
    camera->AddImageEffect(CameraImageEffect{first, callback, false, false});
    camera->AddImageEffect(CameraImageEffect{second, callback, false, true});
    const ImageEffectChain& loop = camera->GetRenderLoop().GetImageEffectChain();
    ASSERT_EQ(loop.finalEffects.size(), 2u);
    EXPECT_EQ(loop.finalEffects[0].target, first);
    EXPECT_EQ(loop.finalEffects[1].target, second);
    EXPECT_EQ(loop.opaqueEffects.size(), 1u);
    // One removal clears the target's entry from both lists, although the flag passed names only
    // the final one. The references held in loop see the change directly.
    camera->RemoveImageEffect(CameraImageEffect{second, callback, false, false});
    EXPECT_EQ(loop.finalEffects.size(), 1u);
    EXPECT_TRUE(loop.opaqueEffects.empty());
}

TEST_F(CameraTest, TheRenderManagerListsFollowDepthTargetAndDisplay)
{
    RenderManager& manager = GetRenderManager();
    // The render manager is shared beyond this test, so its window rectangle is kept and put back
    // at the end.
    const Rectf savedWindow = manager.GetWindowRect();
    manager.SetWindowRect(Rectf(0.0f, 0.0f, 300.0f, 100.0f));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 3.0f) << "the window rectangle resets an implicit aspect";
    Camera& second = MakeCamera("Second");
    // The list is copied afresh on each call, so every check sees the manager's current state.
    const auto onscreen = [&]
    {
        return std::vector<InstanceID>(manager.GetOnscreenCameras().begin(), manager.GetOnscreenCameras().end());
    };
    // Both depths are 0 here, and cameras of equal depth stay in the order in which they were
    // added. Giving the first one depth 5 then moves it behind the second.
    EXPECT_EQ(onscreen(), (std::vector<InstanceID>{camera->GetInstanceID(), second.GetInstanceID()}));
    camera->SetDepth(5.0f);
    EXPECT_EQ(onscreen(), (std::vector<InstanceID>{second.GetInstanceID(), camera->GetInstanceID()}));
    // A disabled camera keeps its depth for when it is enabled.
    second.SetEnabled(false);
    // Setting the depth must not put the disabled camera back in the list. Once enabled, its 9
    // places it after the other camera's 5.
    second.SetDepth(9.0f);
    EXPECT_EQ(onscreen(), (std::vector<InstanceID>{camera->GetInstanceID()}));
    second.SetEnabled(true);
    EXPECT_EQ(onscreen(), (std::vector<InstanceID>{camera->GetInstanceID(), second.GetInstanceID()}));

    // A target texture moves the camera to the off-screen list and none moves it back.
    auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
    texture->AfterLoad(kAfterLoadCreatedFromCode);
    camera->SetTargetTexture(texture);
    EXPECT_EQ(std::vector<InstanceID>(manager.GetOffscreenCameras().begin(), manager.GetOffscreenCameras().end()),
              (std::vector<InstanceID>{camera->GetInstanceID()}));
    EXPECT_EQ(onscreen(), (std::vector<InstanceID>{second.GetInstanceID()}));
    camera->SetTargetTexture(nullptr);
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    DeleteObjectNow(texture);

    // Display 1 does not exist: enabling the camera switches it off again.
    second.SetEnabled(false);
    second.SetTargetDisplay(1);
    second.SetEnabled(true);
    EXPECT_FALSE(second.GetEnabled());
    EXPECT_EQ(onscreen(), (std::vector<InstanceID>{camera->GetInstanceID()}));

    // The current camera answers mesh drawing, the grab passes and the temporary buffers.
    manager.SetCurrentCameraID(camera->GetInstanceID());
    int32_t width = 0;
    int32_t height = 0;
    int32_t rect[4] = {};
    // The camera has no target texture and a full viewport, so the reported size is the 300 by 100
    // window rectangle set above.
    ASSERT_TRUE(GetRenderTargetCameraSource().GetCurrentCamera(width, height, rect));
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 100);
    // Id 0 stands for no current camera, and the query then returns false.
    manager.SetCurrentCameraID(0);
    EXPECT_FALSE(GetRenderTargetCameraSource().GetCurrentCamera(width, height, rect));
    manager.SetWindowRect(savedWindow);
}

TEST_F(CameraTest, OrthoSetUpsAndScopesKeepTheDeviceFrustumCurrent)
{
    // The viewport size sets the half-texel offset checked below: 0.5 / 200 = 0.0025 across and
    // 0.5 / 100 = 0.005 down.
    int32_t viewport[4] = {0, 0, 200, 100};
    device->SetViewport(viewport);
    LoadFullScreenOrthoMatrix(0, device.Get(), -1.0f, 100.0f);
    Matrix4x4f plain;
    plain.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    EXPECT_TRUE(MatricesNearlyEqual(device->GetProjectionMatrix(), plain, 1e-6f));
    EXPECT_TRUE(device->GetViewMatrix().IsIdentity());

    // A device that wants the half-texel offset gets it, upward on the back buffer, unless flag 0 says no.
    device->SetDeviceKind(kGfxRendererOpenGLES30, false, true, false);
    LoadFullScreenOrthoMatrix(0, device.Get(), -1.0f, 100.0f);
    Matrix4x4f shifted;
    // The horizontal range moves by +0.0025 and the vertical one by -0.005, so the two axes are
    // shifted with opposite signs.
    shifted.SetOrtho(0.0025f, 1.0025f, -0.005f, 0.995f, -1.0f, 100.0f);
    EXPECT_TRUE(MatricesNearlyEqual(device->GetProjectionMatrix(), shifted, 1e-6f));
    LoadFullScreenOrthoMatrix(kFullScreenOrthoNoHalfTexelOffset, device.Get(), -1.0f, 100.0f);
    EXPECT_TRUE(MatricesNearlyEqual(device->GetProjectionMatrix(), plain, 1e-6f));
    device->SetDeviceKind(kGfxRendererOpenGLES30, true, false, false);

    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 50.0f);
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);
    {
        // The scope keeps the device's view and projection and puts them back at the closing
        // brace. The code inside replaces both, so the checks after the block would fail without
        // the restore.
        DeviceViewProjectionScope scope(device.Get());
        SetupPixelCorrectOrtho(Rectf(0.0f, 0.0f, 200.0f, 100.0f), device.Get(), true, false);
        Matrix4x4f pixels;
        SetOrthoFromRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f), pixels);
        EXPECT_TRUE(MatricesNearlyEqual(device->GetProjectionMatrix(), pixels, 1e-6f));
        EXPECT_TRUE(device->GetViewMatrix().IsIdentity());
    }
    EXPECT_TRUE(MatricesNearlyEqual(device->GetProjectionMatrix(), projection, 1e-6f));
    EXPECT_TRUE(MatricesNearlyEqual(device->GetViewMatrix(), view, 1e-6f));
    // The restored view looks down -z from z = 5: the origin lies inside, a point behind the eye does not.
    const Plane* planes = device->GetFrustumPlanes();
    // The device's planes must be rebuilt with the restored matrices, not left from the pixel
    // projection. With the eye at z = 5, near 1 and far 50, the near plane is at z = 4 and the far
    // one at z = -45. The origin is 4 inside the near plane, and z = 6 is 2 outside it.
    EXPECT_GT(planes[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 0.0f)), 0.0f);
    EXPECT_LT(planes[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 6.0f)), 0.0f);
    EXPECT_GT(planes[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 0.0f)), 0.0f);
}

TEST_F(CameraTest, MovingTheTransformRebuildsTheViewAndExplicitViewsStay)
{
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    EXPECT_TRUE(view.IsIdentity() == false) << "the view flips z";
    // The view matrix was already read once, so any value cached then is stale after this move and
    // must be rebuilt.
    GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 4.0f));
    // A point 6 in front of the camera is at view z -6 (the camera looks along its local -z).
    EXPECT_NEAR(camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0.0f, 0.0f, 10.0f)).z, -6.0f, 1e-5f);
    // This element is the clip w of the world origin. With the camera at z = 4 the origin lies 4
    // behind it, at view z 4, and the projection takes w as minus view z, which gives -4.
    EXPECT_NEAR(camera->GetWorldToClipMatrix().Get(3, 3), -4.0f, 1e-5f) << "world-to-clip follows the move";
    // If the scale entered the view matrix, the distance of 6 would be divided by 3 and give -2.
    GetTransform().SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    EXPECT_NEAR(camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0.0f, 0.0f, 10.0f)).z, -6.0f, 1e-5f)
        << "scale is ignored";

    Matrix4x4f fixed;
    fixed.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    camera->SetWorldToCameraMatrix(fixed);
    GetTransform().SetPosition(Vector3f(9.0f, 9.0f, 9.0f));
    // The zero tolerance asks for exactly the matrix that was set, even though the transform has
    // moved since.
    EXPECT_TRUE(MatricesNearlyEqual(camera->GetWorldToCameraMatrix(), fixed, 0.0f));
    camera->ResetWorldToCameraMatrix();
    // After the reset the view follows the transform again: the camera is at z = 9 and the point
    // at z = 10 is 1 in front, hence -1.
    EXPECT_NEAR(camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(9.0f, 9.0f, 10.0f)).z, -1.0f, 1e-5f);
}

namespace
{
// A fixed offset, and the pixel size it was asked for.
float g_PassWidth = 0.0f;

// The offset depends on the pass alone, so the expected shifts can be worked out by hand. Column
// 1, row 0 and factor 2 give 0.125 * 2 / 2 = 0.125 and 0.25 * 1 / 2 = 0.125; column 0, row 1 gives
// 0.0625 and 0.25.
void FixedPassOffset(int32_t column, int32_t row, int32_t factor, float pixelWidth, float, float& ox, float& oy)
{
    g_PassWidth = pixelWidth;
    ox = 0.125f * float(column + 1) / float(factor);
    oy = 0.25f * float(row + 1) / float(factor);
}
} // namespace

TEST_F(CameraTest, CapturePassesShiftEveryOnscreenProjectionAndRestoreTheCameras)
{
    Camera& ortho = MakeCamera("Ortho");
    ortho.SetOrthographic(true);
    MakeCamera("Gone");
    const Rectf viewport(0.25f, 0.0f, 0.5f, 1.0f);
    camera->SetNormalizedViewportRect(viewport);
    // Both projections are copied by value, because the passes change what the cameras return and
    // these originals are needed to compare with.
    const Matrix4x4f perspective = camera->GetProjectionMatrix();
    const Matrix4x4f orthographic = ortho.GetProjectionMatrix();

    BeginCaptureCameraPasses();
    DestroyGameObject(*others.back()); // a camera destroyed during the capture is skipped
    // The object is already destroyed, so it must leave the list before TearDown goes through it.
    others.pop_back();
    ApplyCaptureCameraPass(1, 0, 2, &FixedPassOffset);
    // The global keeps only the width from the last call. The main camera covers half the window,
    // so its width would not match this one.
    EXPECT_FLOAT_EQ(g_PassWidth, ortho.GetPixelRect().width) << "asked with each camera's pixel size";
    // Elements 8 and 9 multiply view z. As clip w is minus view z, adding 0.125 there moves the
    // image by -0.125 after the divide. An orthographic w is constant, so that camera gets -0.125
    // directly in its translation, elements 12 and 13, and both images shift the same way.
    EXPECT_FLOAT_EQ(camera->GetProjectionMatrix()[8], perspective.m_Data[8] + 0.125f);
    EXPECT_FLOAT_EQ(camera->GetProjectionMatrix()[9], perspective.m_Data[9] + 0.125f);
    EXPECT_FLOAT_EQ(ortho.GetProjectionMatrix()[12], orthographic.m_Data[12] - 0.125f);
    EXPECT_FLOAT_EQ(ortho.GetProjectionMatrix()[13], orthographic.m_Data[13] - 0.125f);
    ApplyCaptureCameraPass(0, 1, 2, &FixedPassOffset);
    // The second pass asks for 0.0625. If it built on the first, the total would be 0.1875.
    EXPECT_FLOAT_EQ(camera->GetProjectionMatrix()[8], perspective.m_Data[8] + 0.0625f)
        << "each pass starts from the implicit projection";

    // The viewport is changed during the capture so that the checks below can tell that ending it
    // restores the saved rectangle.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    EndCaptureCameraPasses();
    EXPECT_EQ(camera->GetNormalizedViewportRect().x, viewport.x);
    EXPECT_EQ(camera->GetNormalizedViewportRect().width, viewport.width);
    EXPECT_TRUE(MatricesNearlyEqual(camera->GetProjectionMatrix(), perspective, 1e-6f));
    EXPECT_TRUE(MatricesNearlyEqual(ortho.GetProjectionMatrix(), orthographic, 1e-6f));
    // A pass applied after the end must find no cameras to shift, so the projection stays as it
    // was restored.
    ApplyCaptureCameraPass(1, 1, 2, &FixedPassOffset);
    EXPECT_TRUE(MatricesNearlyEqual(camera->GetProjectionMatrix(), perspective, 1e-6f)) << "the cameras are forgotten";
}
