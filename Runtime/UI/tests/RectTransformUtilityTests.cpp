/*
 * Checks the hit test of a rect transform and the snapping of points and rectangles to canvas
 * pixels, with each expected value worked out from a rect edge or the scale factor. The tests
 * build their canvases through the shared scene fixture and call the utility functions directly.
 */
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace UI;
using CanvasTest::CanvasScene;

using RectTransformUtilityTest = CanvasScene;

TEST_F(RectTransformUtilityTest, ScreenPointsOnTheBoundaryAreInside)
{
    auto& rect = static_cast<RectTransform&>(TransformOf(MakeCanvas("Panel")));
    rect.SetSizeDelta(Vector2f(100, 100));
    // The pivot lies in the middle, so a size of 100 puts the edges at -50 and 50. The cases below
    // probe those edges: 50 is inside, 51 and -50.5 are not.
    ASSERT_EQ(rect.GetRect().x, -50.0f);

    struct Case
    {
        Vector2f point;
        bool inside;
    };

    const Case cases[] = {{{0, 0}, true}, {{50, 0}, true}, {{50, 50}, true}, {{51, 0}, false}, {{0, -50.5f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(RectangleContainsScreenPoint(&rect, c.point, nullptr), c.inside);
    }
    EXPECT_TRUE(RectangleContainsScreenPoint(nullptr, Vector2f(1e6f, 0), nullptr)) << "no rect transform";
}

TEST_F(RectTransformUtilityTest, PointsAndRectsSnapToTheCanvasPixels)
{
    Canvas& overlay = MakeCanvas("Overlay", kRenderModeScreenSpaceOverlay);
    overlay.SetScaleFactor(2.0f);
    auto& canvasRect = static_cast<RectTransform&>(TransformOf(overlay));
    canvasRect.SetPivot(Vector2f(0, 0));
    ASSERT_EQ(canvasRect.GetRect().x, 0.0f);
    // At scale factor 2 a pixel is half a unit: 10.3 * 2 = 20.6 rounds to 21, which is 10.5, and
    // 0.2 * 2 = 0.4 rounds to 0.
    EXPECT_FLOAT_EQ(PixelAdjustPoint(Vector2f(10.3f, 0.2f), &canvasRect, &overlay).x, 10.5f);
    EXPECT_FLOAT_EQ(PixelAdjustPoint(Vector2f(10.3f, 0.2f), &canvasRect, &overlay).y, 0.0f);

    Canvas& world = MakeCanvas("World");
    Transform& worldTransform = TransformOf(world);
    // A world space canvas has no screen pixels to snap to, so the point comes back unchanged, as
    // it does without a transform.
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.3f, 0.2f), &worldTransform, &world), Vector2f(10.3f, 0.2f));
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.3f, 0.2f), nullptr, &overlay), Vector2f(10.3f, 0.2f));

    auto& child = static_cast<RectTransform&>(TransformOf(AddRenderer(MakeObject("Child", &GameObjectOf(overlay)))));
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(0, 0));
    child.SetPivot(Vector2f(0, 0));
    child.SetAnchoredPosition(Vector2f(0, 0));
    child.SetSizeDelta(Vector2f(10.3f, 4.1f));
    // Sizes snap the same way: 4.1 * 2 = 8.2 rounds to 8, which is 4.0.
    const Rectf snapped = PixelAdjustRect(&child, &overlay);
    EXPECT_FLOAT_EQ(snapped.width, 10.5f);
    EXPECT_FLOAT_EQ(snapped.height, 4.0f);
    EXPECT_EQ(PixelAdjustRect(nullptr, &overlay), Rectf(0, 0, 0, 0));
}
} // namespace
