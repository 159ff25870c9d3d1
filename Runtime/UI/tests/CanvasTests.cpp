/*
 * Builds small canvas scenes and checks what the UI code makes of them: draw lists and depths,
 * settings and group alphas passed between nested canvases, fitting to a camera or the screen, and
 * stored records. Some tests run directly on the shared scene fixture, while others extend it with
 * a camera and window or with a list of loose canvases. A draw list and its depths are read as the
 * last PrepareBatches left them, so tests prepare a canvas before looking. The record tests lay
 * out bytes by hand and compare them with what the transfers read and write. The last test shuts
 * the canvas manager down and must start it again.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/FieldStreamWriter.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace UI;
using CanvasTest::CanvasScene;

// Reduces a draw list to one number per element so that a test can compare the whole order at
// once. An element standing for a nested canvas becomes -1 whatever its mask kind; the canvas must
// have been prepared first.
std::vector<int32_t> MaskKinds(Canvas& canvas)
{
    std::vector<int32_t> kinds;
    for (const CanvasBatchElement& e : canvas.GetDrawList().GetElements())
    {
        kinds.push_back(e.nestedCanvas != 0 ? -1 : e.maskKind);
    }
    return kinds;
}

using CanvasHierarchy = CanvasScene;

// Depths are handed out in hierarchy order, with the closing of a mask taking a slot of its own: A
// opens at 0, its child B gets 1, A closes at 2, and only then does the sibling C get 3.
TEST_F(CanvasHierarchy, AMaskEnclosesItsChildren)
{
    Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& a = MakeImage("A", GameObjectOf(canvas), &material, 0, 0, 10, 10);
    a.SetIsMask(true);
    CanvasRenderer& b = MakeImage("B", GameObjectOf(a), &material, 0, 0, 5, 5);
    CanvasRenderer& c = MakeImage("C", GameObjectOf(canvas), &material, 20, 0, 5, 5);
    canvas.PrepareBatches();
    EXPECT_EQ(MaskKinds(canvas),
              (std::vector<int32_t>{kElementMaskOpen, kElementOrdinary, kElementMaskClose, kElementOrdinary}));
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(a.GetClosingSlot().absoluteDepth, 2);
    EXPECT_EQ(b.GetAbsoluteDepth(), 1);
    EXPECT_EQ(c.GetAbsoluteDepth(), 3);
    // Element 2 has depth 2, yet its order key is 0, the depth at which A opened.
    EXPECT_EQ(canvas.GetDrawList().GetElements()[2].orderKey, 0) << "the closing element sorts by its opener";
}

TEST_F(CanvasHierarchy, NestedCanvasesTakeTheirPlaceholderPosition)
{
    Canvas& root = MakeCanvas("Root");
    Material& material = MakeMaterial();
    CanvasRenderer& a = MakeImage("A", GameObjectOf(root), &material, 0, 0, 10, 10);
    Vorla::GameObject& nestedObject = MakeObject("Nested", &GameObjectOf(root));
    Canvas& nested = AddCanvas(nestedObject);
    // B sits on the object that carries the nested canvas, so it belongs to that canvas; the
    // root's list shows a placeholder between A and C instead of B.
    CanvasRenderer& b = MakeImage("B", nestedObject, &material, 0, 0, 10, 10);
    CanvasRenderer& c = MakeImage("C", GameObjectOf(root), &material, 0, 0, 10, 10);
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    ASSERT_EQ(root.GetChildren(), std::vector<Canvas*>{&nested});
    // A canvas that is not a root gets the number of roots as its order, one past the last valid
    // root index. The check after SetOverrideSorting expects a smaller value for the same reason.
    EXPECT_EQ(GetCanvasManager()->GetRenderOrder(nested), GetCanvasManager()->GetRootCanvases().size());

    EXPECT_TRUE(root.PrepareBatches());
    EXPECT_TRUE(nested.PrepareBatches()) << "each canvas gathers its own renderers when it is prepared";
    EXPECT_EQ(MaskKinds(root), (std::vector<int32_t>{kElementOrdinary, -1, kElementOrdinary}));
    EXPECT_EQ(nested.GetDrawList().GetElements().size(), 1u);
    // Although B is drawn by the nested canvas, the depths run on through the whole hierarchy: A
    // 0, B 1, C 2.
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(b.GetAbsoluteDepth(), 1);
    EXPECT_EQ(c.GetAbsoluteDepth(), 2);
    // A, the placeholder and C overlap: three batches in hierarchy order.
    EXPECT_EQ(root.GetBatchMeshes().at(0).nestedFlags, (std::vector<uint8_t>{0, 1, 0}));

    // Overriding the sorting makes the nested canvas a root that counts its own renderers.
    nested.SetOverrideSorting(true);
    // The former parent has to drop the canvas from its children in the same step, without another
    // call.
    EXPECT_TRUE(root.GetChildren().empty());
    EXPECT_LT(GetCanvasManager()->GetRenderOrder(nested), GetCanvasManager()->GetRootCanvases().size());
    // B still holds depth 1 from the count under the root. Gathering again starts the count at the
    // nested canvas, which gives 0.
    nested.MarkRegather();
    nested.PrepareBatches();
    EXPECT_EQ(b.GetAbsoluteDepth(), 0);
}

// Scale factor and render mode are set through the nested canvas but read from the root, so a
// setter has to find its way up the hierarchy.
TEST_F(CanvasHierarchy, SettersOfANestedCanvasChangeTheRoot)
{
    Canvas& root = MakeCanvas("Root");
    Canvas& nested = AddCanvas(MakeObject("Nested", &GameObjectOf(root)));
    nested.SetScaleFactor(2.0f);
    EXPECT_EQ(root.GetScaleFactor(), 2.0f);
    // Zero is raised to the floor of 0.0001, which keeps the scale usable as a divisor.
    nested.SetScaleFactor(0.0f);
    EXPECT_EQ(root.GetScaleFactor(), 0.0001f);
    // NaN leaves 0.0001 in place, which is both the floor and the value from before.
    nested.SetScaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(root.GetScaleFactor(), 0.0001f);
    nested.SetRenderMode(kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(root.GetRenderMode(), kRenderModeScreenSpaceOverlay);
    // The nested canvas keeps its own stored mode; just the effective mode follows the root.
    EXPECT_EQ(nested.GetRenderMode(), kRenderModeWorldSpace);
    EXPECT_EQ(nested.GetEffectiveRenderMode(), kRenderModeScreenSpaceOverlay);
}

TEST_F(CanvasHierarchy, AnOverlayCanvasIgnoresSortingLayers)
{
    Canvas& overlay = MakeCanvas("Overlay", kRenderModeScreenSpaceOverlay);
    overlay.SetSortingLayerID(12345);
    EXPECT_EQ(overlay.GetSortingLayerID(), 0);
    Canvas& world = MakeCanvas("World");
    world.SetSortingLayerID(12345);
    EXPECT_EQ(world.GetSortingLayerID(), 0) << "an unknown layer becomes 0";
}

// The canvases are activated in the opposite order to the one expected, 5 before -1, so the result
// cannot come from the order of insertion.
TEST_F(CanvasHierarchy, OverlayRootsAreOrderedBySortingOrder)
{
    Canvas& late = MakeCanvas("Five", kRenderModeScreenSpaceOverlay);
    late.SetSortingOrder(5);
    GameObjectOf(late).Deactivate(0);
    Canvas& early = MakeCanvas("MinusOne", kRenderModeScreenSpaceOverlay);
    GameObjectOf(early).Deactivate(0);
    // Set while the object is inactive, so the new order has to count when the canvas comes back
    // with Activate.
    early.SetSortingOrder(-1);
    GameObjectOf(late).Activate();
    GameObjectOf(early).Activate();
    const std::vector<Canvas*>& roots = GetCanvasManager()->GetRootCanvases();
    EXPECT_LT(std::find(roots.begin(), roots.end(), &early), std::find(roots.begin(), roots.end(), &late));
}

using CanvasGroups = CanvasScene;

TEST_F(CanvasGroups, GroupAlphaReachesElementsAndCanvases)
{
    Canvas& root = MakeCanvas("Root");
    Material& material = MakeMaterial();
    Vorla::GameObject& panel = MakeObject("Panel", &GameObjectOf(root));
    CanvasGroup& outer = AddGroup(panel);
    outer.SetAlpha(0.5f);
    Vorla::GameObject& inner = MakeObject("Inner", &panel);
    CanvasGroup& innerGroup = AddGroup(inner);
    innerGroup.SetAlpha(0.8f);
    CanvasRenderer& image = MakeImage("Image", inner, &material, 0, 0, 10, 10);
    root.PrepareBatches();
    // Alphas multiply down the hierarchy: 0.5 from the panel times 0.8 from the inner group gives
    // 0.4.
    EXPECT_FLOAT_EQ(root.GetDrawList().GetElements().at(0).alpha, 0.4f);

    // Ignoring the parents leaves the inner 0.8 alone. The test does not mark the canvas as
    // changed, so PrepareBatches has to pick up the group's change without that.
    innerGroup.SetIgnoreParentGroups(true);
    root.PrepareBatches();
    EXPECT_FLOAT_EQ(root.GetDrawList().GetElements().at(0).alpha, 0.8f);

    // With the group disabled, its ignore flag stops counting as well as its alpha; otherwise the
    // panel's 0.5 would not reach the image again.
    innerGroup.SetEnabled(false);
    root.PrepareBatches();
    EXPECT_FLOAT_EQ(root.GetDrawList().GetElements().at(0).alpha, 0.5f) << "a disabled group does not count";
    (void)image;

    // After the consistency check an alpha of 1.5 reads as 1.0, the top of the range.
    outer.SetAlpha(1.5f);
    outer.CheckConsistency();
    EXPECT_EQ(outer.GetAlpha(), 1.0f);
}

TEST_F(CanvasGroups, AZeroGroupAboveACanvasEmptiesItAndItsNestedCanvases)
{
    // This object carries a group but no canvas, so the alpha has to enter the root canvas from
    // above and then pass on to the nested one.
    Vorla::GameObject& top = MakeObject("Top");
    CanvasGroup& group = AddGroup(top);
    Canvas& root = AddCanvas(MakeObject("Root", &top));
    Canvas& nested = AddCanvas(MakeObject("Nested", &GameObjectOf(root)));
    Material& material = MakeMaterial();
    MakeImage("A", GameObjectOf(root), &material, 0, 0, 10, 10);
    MakeImage("B", GameObjectOf(nested), &material, 0, 0, 10, 10);
    // Both canvases first prepare successfully with an image each, which shows that they have
    // something to draw before the alpha drops.
    ASSERT_TRUE(root.PrepareBatches());
    ASSERT_TRUE(nested.PrepareBatches());

    group.SetAlpha(0.0f);
    EXPECT_EQ(root.GetCanvasAlpha(), 0.0f);
    EXPECT_EQ(nested.GetCanvasAlpha(), 0.0f);
    // Marking gives both canvases work to do, so the false results below cannot be put down to an
    // unchanged list.
    root.MarkElementsChanged();
    nested.MarkElementsChanged();
    EXPECT_FALSE(root.PrepareBatches());
    EXPECT_FALSE(nested.PrepareBatches());
}

// A canvas fitted to a camera whose window is 500 x 1000 pixels.
class CanvasFitting : public CanvasScene
{
protected:
    // Sets up the numbers the tests count on: a window 1000 pixels high and a 60 degree field of
    // view. The window rectangle belongs to the render manager that all tests share, so the old
    // one is kept for TearDown.
    void SetUp() override
    {
        RenderManager* manager = GetRenderManagerPtr();
        ASSERT_NE(manager, nullptr);
        m_OldWindow = manager->GetWindowRect();
        manager->SetWindowRect(Rectf(0, 0, 500, 1000));
        cameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(cameraObject->FindComponentOfExactClass(Camera::kClassID));
        camera->SetFieldOfView(60.0f);
        canvas = &MakeCanvas("Canvas");
        // The camera is named by instance ID and not by pointer, so the canvas can outlast it, as
        // one of the tests requires.
        canvas->SetCamera(camera->GetInstanceID());
        canvas->SetRenderMode(kRenderModeScreenSpaceCamera);
    }

    // Ends the scene, and with it the canvas, before the camera. A test that destroys the camera
    // or parents it to the canvas must set cameraObject to null, or it would be destroyed a second
    // time here.
    void TearDown() override
    {
        CanvasScene::TearDown();
        if (cameraObject != nullptr)
        {
            DestroyObjectChecked(cameraObject, true);
        }
        GetRenderManagerPtr()->SetWindowRect(m_OldWindow);
    }

    Vorla::GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;

private:
    Rectf m_OldWindow;
};

TEST_F(CanvasFitting, ACameraCanvasScalesToTheCameraView)
{
    ASSERT_EQ(camera->GetPixelRect().height, 1000.0f);
    canvas->SetScaleFactor(2.0f);
    auto& rect = static_cast<RectTransform&>(TransformOf(*canvas));
    // At distance 100 the view is 2 * 100 * tan(30 degrees) = 115.47 units high. Spread over 1000
    // pixels that is 0.11547 units per pixel, and the scale factor 2 doubles it to 0.23094.
    const float expected = 2.0f * 100.0f * std::tan(30.0f / 180.0f * 3.1415927f) / 1000.0f * 2.0f;
    EXPECT_NEAR(rect.GetLocalScale().x, expected, 1e-6f);
    EXPECT_NEAR(rect.GetLocalScale().x / 2.0f, 0.11547f, 1e-5f);
    // The size is the pixel size divided by the scale factor: 500 / 2 by 1000 / 2.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(250.0f, 500.0f));
    EXPECT_NEAR(rect.GetPosition().z, 100.0f, 1e-4f) << "the plane distance in front of the camera";

    // A viewport without height would mean a division by zero pixels, so the view-based part of
    // the scale has to be left out.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 0));
    canvas->UpdateCanvasRectTransform(true);
    EXPECT_EQ(rect.GetLocalScale().x, 2.0f) << "no pixel height: the scale factor alone";
}

TEST_F(CanvasFitting, ACanvasAboveItsCameraIsNotMoved)
{
    Transform& canvasTransform = TransformOf(*canvas);
    canvasTransform.SetPosition(Vector3f(5, 6, 7));
    // With the camera below the canvas, moving the canvas to the camera would carry the camera
    // along. AlignWithCamera therefore reports 0 and leaves the position as it was.
    static_cast<Transform*>(cameraObject->GetTransform())->SetParent(&canvasTransform, true);
    EXPECT_EQ(canvas->AlignWithCamera(), 0u);
    EXPECT_EQ(canvasTransform.GetPosition().x, 5.0f);
    // The camera went with the canvas; the fixture no longer owns it as a root.
    cameraObject = nullptr;
}

TEST_F(CanvasFitting, ADestroyedCameraMakesItAnOverlayCanvas)
{
    DestroyObjectChecked(cameraObject, true);
    cameraObject = nullptr;
    // The stored mode survives the loss of the camera; the fallback to overlay shows in the
    // effective mode alone.
    EXPECT_EQ(canvas->GetRenderMode(), kRenderModeScreenSpaceCamera);
    EXPECT_EQ(canvas->GetEffectiveRenderMode(), kRenderModeScreenSpaceOverlay);
}

// The stored canvas: behaviour header, then its own fields, in either byte order.
std::vector<uint8_t> StoredCanvas(int32_t renderMode, float planeDistance, bool swap)
{
    FieldStreamWriter w(swap);
    // A reference takes four and then eight bytes, together the 12 that the type tree gives for
    // m_Camera.
    w.Put(int32_t(0)); // m_GameObject
    w.Put(int64_t(0));
    w.Put(uint8_t(1)); // m_Enabled
    // Three zero bytes bring the one-byte flag at offset 12 up to the next four-byte boundary,
    // where the render mode starts at 16.
    w.Put(uint8_t(0));
    w.Put(uint16_t(0));
    w.Put(renderMode);
    w.Put(int32_t(0)); // m_Camera
    w.Put(int64_t(0));
    w.Put(planeDistance);
    w.Put(uint8_t(1)); // m_PixelPerfect
    w.Put(uint8_t(0)); // m_ReceivesEvents
    w.Put(uint8_t(1)); // m_OverrideSorting
    w.Put(uint8_t(0)); // m_OverridePixelPerfect
    // The four one-byte flags before this fill exactly four bytes, so no padding is needed here.
    w.Put(int32_t(0)); // m_SortingLayerID
    w.Put(int16_t(-7));
    return w.bytes;
}

// Holds canvases that belong to no game object. The scene's own TearDown does not know them, so
// this fixture deletes them before it calls the base.
class CanvasRecord : public CanvasScene
{
protected:
    Canvas* Fresh()
    {
        auto* canvas = static_cast<Canvas*>(CreateObjectByClassID(Canvas::kClassID, 0, kMemBaseObject));
        m_Made.push_back(canvas);
        return canvas;
    }

    void TearDown() override
    {
        for (Canvas* canvas : m_Made)
        {
            DeleteObjectNow(canvas);
        }
        CanvasScene::TearDown();
    }

    std::vector<Canvas*> m_Made;
};

TEST_F(CanvasRecord, OneLayoutThroughTheWriterAndTheThreeReads)
{
    const std::vector<uint8_t> little = StoredCanvas(1, 42.5f, false);
    const std::vector<uint8_t> swapped = StoredCanvas(1, 42.5f, true);
    // Used just to generate the type tree, so the canvases that are read later start out fresh.
    Canvas* sample = Fresh();
    TypeTree tree;
    GenerateTypeTree(*sample, "Canvas", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    for (const char* line : {" m_Camera PPtr<Camera> 12 0x800\n", " m_SortingLayerID int 4 0x1\n",
                             " m_SortingOrder SInt16 2 0x1\n", " m_RenderMode int 4 0x0\n"})
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }

    Canvas* binary = Fresh();
    TransferTest::Read<BinaryReadTransfer>(little, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); });
    Canvas* swappedRead = Fresh();
    TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                            [&](auto& t) { swappedRead->Transfer_SwappedRead(t); });
    Canvas* checked = Fresh();
    // The checked read gets the type tree along with the bytes and finds the fields through it,
    // while the other two rely on the field order alone.
    TransferTest::SafeRead(tree, little, 0, [&](SafeReadTransfer& t) { checked->Transfer_SafeRead(t); });
    for (Canvas* canvas : {binary, swappedRead, checked})
    {
        SCOPED_TRACE(canvas == binary ? "binary" : canvas == checked ? "checked" : "swapped");
        EXPECT_EQ(canvas->GetRenderMode(), 1);
        EXPECT_EQ(canvas->GetPlaneDistance(), 42.5f);
        EXPECT_TRUE(canvas->GetPixelPerfect());
        EXPECT_FALSE(canvas->GetReceivesEvents());
        EXPECT_TRUE(canvas->GetOverrideSorting());
        EXPECT_EQ(canvas->GetSortingOrder(), -7);
        // Writing back must give the little-endian bytes exactly, also for the canvas read from
        // swapped ones. This covers the padding and the fields that have no check of their own
        // above.
        EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { canvas->Transfer_BinaryWrite(t); }), little);
    }
}

TEST_F(CanvasRecord, BadStoredValuesAreRepairedAndShortRecordsRefused)
{
    Canvas* canvas = Fresh();
    std::string log = CaptureReports(
        [&]
        {
            // Mode 7 is no valid render mode and the plane distance is NaN; each has to be
            // replaced on reading, as the two checks below expect.
            TransferTest::Read<BinaryReadTransfer>(StoredCanvas(7, std::numeric_limits<float>::quiet_NaN(), false), 0,
                                                   [&](auto& t) { canvas->Transfer_BinaryRead(t); });
        });
    EXPECT_EQ(canvas->GetRenderMode(), kRenderModeWorldSpace);
    EXPECT_EQ(canvas->GetPlaneDistance(), 100.0f);
    size_t reports = 0;
    // Counts the hits by searching on from one character past the last, so that a second report of
    // the same bad value would be noticed.
    for (size_t at = log.find("render mode"); at != std::string::npos; at = log.find("render mode", at + 1))
    {
        ++reports;
    }
    EXPECT_EQ(reports, 1u) << log;

    std::vector<uint8_t> cut = StoredCanvas(0, 5.0f, false);
    // The cut takes the two-byte sorting order and half of the sorting layer ID. Mode 0 and
    // distance 5 lie before it and could be read, yet the canvas must keep the values it was made
    // with.
    cut.resize(cut.size() - 4);
    Canvas* shortRead = Fresh();
    TransferTest::Read<BinaryReadTransfer>(cut, 0, [&](auto& t) { shortRead->Transfer_BinaryRead(t); });
    EXPECT_EQ(shortRead->GetRenderMode(), kRenderModeWorldSpace) << "nothing of a cut record is taken";
    EXPECT_EQ(shortRead->GetPlaneDistance(), 100.0f);
}

TEST_F(CanvasRecord, TheGroupRecordMarksEveryField)
{
    // Not a canvas, so it does not go through Fresh and m_Made; the test deletes it itself at the
    // end.
    auto* group = static_cast<CanvasGroup*>(CreateObjectByClassID(CanvasGroup::kClassID, 0, kMemBaseObject));
    TypeTree tree;
    GenerateTypeTree(*group, "CanvasGroup", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    for (const char* line : {" m_Alpha float 4 0x800\n", " m_Interactable bool 1 0x800\n",
                             " m_BlocksRaycasts bool 1 0x800\n", " m_IgnoreParentGroups bool 1 0x4800\n"})
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }
    const std::vector<uint8_t> written =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { group->Transfer_BinaryWrite(t); });
    EXPECT_EQ(written.size() % 4, 0u);
    std::vector<uint8_t> nan = written;
    const float value = std::numeric_limits<float>::quiet_NaN();
    // The record ends with the four-byte alpha, three one-byte flags and one byte of padding, so
    // alpha starts eight bytes before the end.
    std::memcpy(&nan[nan.size() - 8], &value, 4);
    TransferTest::Read<BinaryReadTransfer>(nan, 0, [&](auto& t) { group->Transfer_BinaryRead(t); });
    EXPECT_EQ(group->GetAlpha(), 1.0f);
    DeleteObjectNow(group);
}
} // namespace

namespace
{
using CanvasFramePasses = CanvasScene;

TEST_F(CanvasFramePasses, TheRectPassFitsOverlayCanvasesAndShutdownClearsTheSlots)
{
    Canvas& overlay = MakeCanvas("Overlay", kRenderModeScreenSpaceOverlay);
    Transform& transform = TransformOf(overlay);
    // A scale of 3 and a quarter turn about z, so the pass has something to undo; an overlay
    // canvas has to end up with unit scale and no rotation.
    transform.SetLocalScale(Vector3f(3, 3, 3));
    transform.SetRotation(Quaternionf(0, 0, 0.7071068f, 0.7071068f));
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    ASSERT_NE(hooks.canvasEarlyPass, nullptr);
    // Calls the hook directly, in place of the player loop.
    hooks.canvasEarlyPass();
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(transform.GetRotation().w, 1.0f);
    // There may be no screen manager in the test process; the expected size is then zero.
    ScreenManager* screen = GetScreenManagerPtr();
    const Vector2f size =
        screen != nullptr ? Vector2f(float(screen->GetWidth()), float(screen->GetHeight())) : Vector2f(0.0f, 0.0f);
    EXPECT_EQ(static_cast<RectTransform&>(transform).GetSizeDelta(), size);
    // The scene has to go before the manager that keeps its canvases. The test framework calls
    // TearDown again after the test, so it must also work on a scene that is already empty.
    TearDown();

    // Shutdown and a second start-up in one process: the slots are cleared, then filled once more.
    const PlayerLoopHook early = hooks.canvasEarlyPass;
    CleanupCanvasManager();
    EXPECT_EQ(GetCanvasManager(), nullptr);
    for (PlayerLoopHook hook : {hooks.canvasEarlyPass, hooks.canvasPreRenderPass, hooks.canvasWillRender,
                                hooks.canvasWorldPass, hooks.canvasCameraPass, hooks.canvasOverlay})
    {
        EXPECT_EQ(hook, nullptr);
    }
    // The manager is shared by the whole process, so tests that run later depend on this restart.
    InitializeCanvasManager();
    EXPECT_NE(GetCanvasManager(), nullptr);
    EXPECT_EQ(hooks.canvasEarlyPass, early);
}
} // namespace
