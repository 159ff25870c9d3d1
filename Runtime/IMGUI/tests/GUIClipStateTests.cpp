/*
 * Tests the stack of GUI clips and the device state it produces. Begin puts a root clip under an
 * event, Push and Pop nest clips and move the event's mouse position into local coordinates, and
 * End checks the balance and gives the event its absolute values back. For repaint events the
 * stack also loads the view, projection and clip-texture matrices into the current device, which
 * the helpers read back as pixels and texture coordinates. The last tests call SetGUIClipRect and
 * ClipRectToRect directly, without a stack.
 */
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using IMGUITest::MakeEvent;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Finite itself, but kHuge + kHuge overflows to infinity, so it reaches the cases that a check of
// the input alone would let through.
constexpr float kHuge = std::numeric_limits<float>::max();

// Compares with a tolerance of a few units in the last place, and a NaN on either side fails.
void ExpectRect(const Rectf& actual, const Rectf& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// Where the device's matrices put a point, in target pixels from the top-left corner.
Vector2f DrawnPixel(const GfxDevice& device, float x, float y, float targetWidth, float targetHeight)
{
    const Matrix4x4f& projection = device.GetProjectionMatrix();
    const Matrix4x4f& view = device.GetViewMatrix();
    const Vector3f viewed = view.MultiplyPoint3(Vector3f(x, y, 0.0f));
    float clip[4];
    for (int row = 0; row < 4; ++row)
    {
        // Multiplied out by hand because the fourth component is needed for the divide in the
        // return.
        clip[row] = projection.Get(row, 0) * viewed.x + projection.Get(row, 1) * viewed.y +
                    projection.Get(row, 2) * viewed.z + projection.Get(row, 3);
    }
    // Clip space runs from -1 to 1 with y upwards, while pixels count down from the top, hence the
    // flipped y. On a 200 by 160 target, x = -0.9 gives 0.1 * 0.5 * 200 = 10 and y = 0.75 gives
    // 0.25 * 0.5 * 160 = 20.
    return Vector2f((clip[0] / clip[3] + 1.0f) * 0.5f * targetWidth, (1.0f - clip[1] / clip[3]) * 0.5f * targetHeight);
}

// The clip-texture coordinates of a local point.
Vector2f ClipTexel(const Matrix4x4f& matrix, float x, float y)
{
    const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(x, y, 0.0f));
    return Vector2f(mapped.x, mapped.y);
}

// Shows what the device holds at the time of the call, so it has to be read after the push or
// SetGUIClipRect being tested.
const Matrix4x4f& ClipMatrix(const GfxDevice& device)
{
    return device.GetBuiltinValues().matrices[kBuiltinMatrixGUIClipTexture];
}

TEST(GUIClipState, NestedClipsCutThePhysicalRectAndKeepContentInPlace)
{
    GUIClipState clips;
    InputEvent event = MakeEvent(kInputEventMouseDown, 55, 70);
    clips.Begin(event);
    // Inside the root, local coordinates are the absolute ones.
    EXPECT_EQ(event.mousePosition, Vector2f(55, 70));
    EXPECT_TRUE(clips.IsMouseInside());

    clips.Push(event, Rectf(50, 50, 100, 100), Vector2f(), Vector2f(), false);
    clips.Push(event, Rectf(-20, 10, 40, 40), Vector2f(), Vector2f(), false);
    // The inner clip starts at absolute (50 - 20, 50 + 10) = (30, 60) and would reach (70, 100).
    // The parent begins at x = 50, which cuts 20 off the left and leaves 20 by 40. The scroll
    // offset of -20 makes up for the cut, so the content does not shift.
    ExpectRect(clips.GetTop().physicalRect, Rectf(50, 60, 20, 40));
    EXPECT_EQ(clips.GetTop().scrollOffset, Vector2f(-20, 0));
    // Local (0, 0) is at absolute (30, 60), off the clip's left edge.
    EXPECT_EQ(event.mousePosition, Vector2f(25, 10));
    // The physical rectangle seen from the clip's own origin: 50 - 30 = 20 across and 60 - 60 = 0
    // down.
    ExpectRect(clips.GetVisibleRect(), Rectf(20, 0, 20, 40));
    EXPECT_TRUE(clips.IsMouseInside());

    // Entirely outside its parent: nothing of it is under the pointer.
    clips.Push(event, Rectf(500, 0, 10, 10), Vector2f(), Vector2f(), false);
    EXPECT_EQ(clips.GetTop().physicalRect.width, 0.0f);
    EXPECT_FALSE(clips.IsMouseInside());

    clips.Pop(event);
    clips.Pop(event);
    EXPECT_TRUE(clips.IsMouseInside());
    // Two pops lead back to the first clip at (50, 50), so the pointer is at 55 - 50 = 5 and 70 -
    // 50 = 20.
    EXPECT_EQ(event.mousePosition, Vector2f(5, 20));
    clips.Pop(event);
    clips.End(event);
    EXPECT_EQ(event.mousePosition, Vector2f(55, 70));
}

TEST(GUIClipState, RenderOffsetsFollowTheParentOrRestartAtTheClip)
{
    GUIClipState clips;
    InputEvent event = MakeEvent(kInputEventMouseDown, 0, 0);
    clips.Begin(event);
    clips.Push(event, Rectf(10, 20, 100, 100), Vector2f(3, 4), Vector2f(1, 2), false);
    EXPECT_EQ(clips.GetTop().renderOffset, Vector2f(1, 2));
    clips.Push(event, Rectf(5, 5, 50, 50), Vector2f(0, -7), Vector2f(1, 1), true);
    // Its own absolute origin (10 + 3 + 5, 20 + 4 + 5) with its scroll, plus the given offset.
    EXPECT_EQ(clips.GetTop().renderOffset, Vector2f(0 + 18 + 1, -7 + 29 + 1));
}

TEST(GUIClipState, ImbalancesAndBadPopsAreReportedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        int pushes;
        int pops;
        // Clear removes the root as well, which is the way to get a truly empty stack after Begin.
        bool clearFirst;
        // Set just before End, because the type decides whether End reports an imbalance: used and
        // ignored events stay silent.
        int64_t endType;
        const char* expected; // none: no report
    };

    const char* const kPushing =
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    const char* const kPopping =
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    // Each case may cause one report at most. The push on an empty stack therefore ends with a
    // used event, which keeps End from adding a complaint of its own about the missing root.
    const Case cases[] = {
        {"balanced", 2, 2, false, kInputEventMouseDown, nullptr},
        {"two pushes one pop", 2, 1, false, kInputEventMouseDown, kPushing},
        {"used event", 2, 1, false, kInputEventUsed, nullptr},
        {"ignore event", 2, 1, false, kInputEventIgnore, nullptr},
        {"pop at the root", 0, 1, false, kInputEventKeyDown, "Invalid GUIClip stack popping"},
        {"push on an empty stack", 1, 0, true, kInputEventUsed, "GUIClip pushing empty stack not allowed."},
        {"end on an empty stack", 0, 0, true, kInputEventMouseUp, kPopping},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScopedReportCapture reports;
        GUIClipState clips;
        InputEvent event = MakeEvent(kInputEventMouseDown, 1, 2);
        clips.Begin(event);
        if (c.clearFirst)
        {
            clips.Clear();
        }
        const size_t base = clips.GetCount();
        for (int i = 0; i < c.pushes; ++i)
        {
            clips.Push(event, Rectf(1, 1, 10, 10), Vector2f(), Vector2f(), false);
        }
        for (int i = 0; i < c.pops; ++i)
        {
            clips.Pop(event);
        }
        // Begin leaves one entry, the root, so two pushes and one pop give 1 + 2 - 1 = 2. A pop at
        // the root is refused and the count stays at 1, which the maximum expresses. On a cleared
        // stack the push is refused too, so the count stays 0.
        const size_t expectedCount = c.clearFirst ? 0 : std::max<size_t>(1, base + c.pushes - c.pops);
        EXPECT_EQ(clips.GetCount(), expectedCount);
        event.type = c.endType;
        clips.End(event);
        if (c.expected == nullptr)
        {
            // The streamed text is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(reports.GetReports().empty()) << reports.GetReports().front().text;
        }
        else
        {
            // An assertion, since the next line calls front() and needs a report to be there.
            ASSERT_EQ(reports.GetReports().size(), 1u);
            EXPECT_EQ(reports.GetReports().front().text, c.expected);
        }
    }
}

TEST(GUIClipState, OnlyScrollWheelEventsKeepTheirDelta)
{
    for (int64_t type : {kInputEventScrollWheel, kInputEventMouseDrag})
    {
        SCOPED_TRACE(type);
        GUIClipState clips;
        InputEvent event = MakeEvent(type, 40, 40);
        event.delta = Vector2f(0, 3);
        clips.Begin(event);
        event.delta = Vector2f(9, 9); // as a control might leave it
        clips.Push(event, Rectf(10, 10, 50, 50), Vector2f(), Vector2f(), false);
        // Push puts back the delta seen at Begin, (0, 3), for a drag, but leaves the changed (9,
        // 9) alone for a scroll wheel. End restores (0, 3) for both.
        EXPECT_EQ(event.delta, type == kInputEventScrollWheel ? Vector2f(9, 9) : Vector2f(0, 3));
        clips.Pop(event);
        clips.End(event);
        EXPECT_EQ(event.delta, Vector2f(0, 3));
    }
}

TEST(GUIClipState, NonFiniteScriptRectanglesGiveAnEmptyClipAndFiniteState)
{
    ScopedCurrentTestDevice device;
    // Covers a NaN position, NaN sizes, far edges that overflow to infinity, and an origin at the
    // negative limit whose far edge comes out as 0.
    for (const Rectf& rect : {Rectf(kNaN, 0, 10, 10), Rectf(0, 0, kNaN, kNaN), Rectf(kHuge, kHuge, kHuge, kHuge),
                              Rectf(-kHuge, -kHuge, kHuge, kHuge)})
    {
        SCOPED_TRACE(testing::Message() << rect.x << " " << rect.y << " " << rect.width);
        GUIClipState clips;
        InputEvent event = MakeEvent(kInputEventRepaint, 5, 5);
        clips.Begin(event);
        // The scroll and render offsets are non-finite as well, so cleaning up the rectangle alone
        // would not be enough.
        clips.Push(event, rect, Vector2f(kNaN, 1), Vector2f(kHuge, kNaN), true);
        const GUIClipEntry& top = clips.GetTop();
        for (float value : {top.physicalRect.x, top.physicalRect.y, top.physicalRect.width, top.physicalRect.height,
                            top.scrollOffset.x, top.scrollOffset.y, event.mousePosition.x, event.mousePosition.y})
        {
            EXPECT_TRUE(std::isfinite(value));
        }
        EXPECT_GE(top.physicalRect.width, 0.0f);
        EXPECT_GE(top.physicalRect.height, 0.0f);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_TRUE(std::isfinite(ClipMatrix(device.Get())[i])) << i;
        }
    }
}

// Adds a screen of known size and a current test device, which together let clip matrices be
// checked as pixel positions.
class GUIClipRepaint : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeScreenManager();
        GetScreenManager().SetWidthAndHeight(kWidth, kHeight);
    }

    void TearDown() override { CleanupScreenManager(); }

    static constexpr float kWidth = 200.0f;
    static constexpr float kHeight = 160.0f;
    // As a member it is created before SetUp and destroyed after TearDown, so a device is current
    // for the whole life of the screen manager.
    ScopedCurrentTestDevice m_Device;
};

TEST_F(GUIClipRepaint, LocalPointsDrawAtTheirPixelsInsideScrolledClips)
{
    GUIClipState clips;
    InputEvent event = MakeEvent(kInputEventRepaint, 0, 0);
    clips.Begin(event);
    const Vector2f root = DrawnPixel(m_Device.Get(), 10, 20, kWidth, kHeight);
    EXPECT_NEAR(root.x, 10.0f, 1e-3f);
    EXPECT_NEAR(root.y, 20.0f, 1e-3f);

    // Content scrolled up by 100: a label at local (0, 100) draws at the clip's top edge.
    clips.Push(event, Rectf(20, 30, 100, 50), Vector2f(0, -100), Vector2f(), false);
    // The clip's top at 30, the scroll of -100 and the local y of 100 add up to 30; x stays at the
    // clip's left edge, 20.
    const Vector2f label = DrawnPixel(m_Device.Get(), 0, 100, kWidth, kHeight);
    EXPECT_NEAR(label.x, 20.0f, 1e-3f);
    EXPECT_NEAR(label.y, 30.0f, 1e-3f);
    int32_t viewport[4];
    m_Device->GetViewport(viewport);
    // The viewport remains the full screen and is not narrowed to the 100 by 50 clip; hiding what
    // lies outside is the work of the clip texture.
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 160);
    // The clip texture's inner square spans the visible rectangle.
    const Vector2f topLeft = ClipTexel(ClipMatrix(m_Device.Get()), 0, 100);
    const Vector2f bottomRight = ClipTexel(ClipMatrix(m_Device.Get()), 100, 150);
    // The visible local area from (0, 100) to (100, 150) maps onto 0.0625 to 0.9375 on both axes,
    // so a point outside the clip falls into the margin.
    EXPECT_NEAR(topLeft.x, 0.0625f, 1e-6f);
    EXPECT_NEAR(topLeft.y, 0.0625f, 1e-6f);
    EXPECT_NEAR(bottomRight.x, 0.9375f, 1e-6f);
    EXPECT_NEAR(bottomRight.y, 0.9375f, 1e-6f);

    // A clip cut to nothing still has a finite projection and masks everything.
    clips.Push(event, Rectf(500, 500, 10, 10), Vector2f(), Vector2f(), false);
    // A width or height of zero must not be divided by, or infinities would reach the device.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_TRUE(std::isfinite(m_Device->GetProjectionMatrix()[i])) << i;
        EXPECT_TRUE(std::isfinite(ClipMatrix(m_Device.Get())[i])) << i;
    }
}

TEST_F(GUIClipRepaint, OtherEventsLeaveTheDeviceAlone)
{
    // A copy, not a reference; otherwise the comparison below would set the matrix against itself.
    Matrix4x4f before = m_Device->GetProjectionMatrix();
    GUIClipState clips;
    InputEvent event = MakeEvent(kInputEventMouseDown, 0, 0);
    clips.Begin(event);
    clips.Push(event, Rectf(20, 30, 100, 50), Vector2f(0, -100), Vector2f(), false);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(m_Device->GetProjectionMatrix()[i], before[i]) << i;
    }
}

TEST(GUIClipTexture, EmptyOrNonFiniteClipsMapEveryPointOntoTheBorder)
{
    ScopedCurrentTestDevice device;
    // An empty width, a negative height, a NaN, and a width so small that its reciprocal times the
    // huge x overflows.
    for (const Rectf& rect :
         {Rectf(10, 10, 0, 30), Rectf(10, 10, 30, -4), Rectf(kNaN, 0, 10, 10), Rectf(kHuge, 0, 1e-30f, 10)})
    {
        SCOPED_TRACE(testing::Message() << rect.x << " " << rect.width << " " << rect.height);
        SetGUIClipRect(rect);
        const Matrix4x4f& matrix = ClipMatrix(device.Get());
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_TRUE(std::isfinite(matrix[i])) << i;
        }
        // At least one axis lands on the transparent outer ring of texels for every point.
        for (const Vector2f& point : {Vector2f(0, 0), Vector2f(15, 20), Vector2f(-1000, 1000)})
        {
            const Vector2f texel = ClipTexel(matrix, point.x, point.y);
            const bool onBorder = texel.x < 0.0625f || texel.x > 0.9375f || texel.y < 0.0625f || texel.y > 0.9375f;
            EXPECT_TRUE(onBorder) << texel.x << " " << texel.y;
        }
    }
}

TEST(GUIClipTexture, ClipRectToRectIntersectsAndNeverGoesNegative)
{
    struct Case
    {
        Rectf rect;
        Rectf bounds;
        Rectf expected;
    };

    // In the last case the left edge is max(200, 0) = 200 and the right edge min(210, 100) = 100,
    // so the width of -100 becomes 0. Vertically the edges are 0 and -40, which gives 0 again, and
    // the position stays at the larger of the two origins.
    const Case cases[] = {
        {Rectf(0, 0, 100, 100), Rectf(10, 20, 30, 40), Rectf(10, 20, 30, 40)},
        {Rectf(5, 5, 10, 10), Rectf(0, 0, 100, 100), Rectf(5, 5, 10, 10)},
        {Rectf(90, 90, 20, 20), Rectf(0, 0, 100, 100), Rectf(90, 90, 10, 10)},
        {Rectf(200, -50, 10, 10), Rectf(0, 0, 100, 100), Rectf(200, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // Clipping changes its argument in place, so it works on a copy of the constant case.
        Rectf rect = c.rect;
        ClipRectToRect(rect, c.bounds);
        ExpectRect(rect, c.expected);
    }
}
} // namespace
