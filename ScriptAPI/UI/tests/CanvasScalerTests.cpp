// The canvas scaler's policies on a root canvas over a screen a test sizes, and the canvas values
// it leaves when disabled or when a policy comes out unusable.
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/UI/Layout/CanvasScaler.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using VorlaEngine::UI::CanvasScaler;

// Fixture with one overlay canvas on a 1600 by 600 screen, a size chosen so that width and height
// ask for different factors.
class UICanvasScaler : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        SetScreenRenderingSize(1600, 600);
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    void TearDown() override
    {
        // The screen size outlives the test, so the shared default is put back for the tests that
        // follow.
        SetScreenRenderingSize(kScreenWidth, kScreenHeight);
        UITestScene::TearDown();
    }

    // Adds a new scaler on each call; a test that needs the same one again keeps the pointer.
    CanvasScaler* Scaler() { return Add<CanvasScaler>(m_Canvas->get_gameObject()); }

    Canvas* m_Canvas = nullptr;
};

TEST_F(UICanvasScaler, ScreenSizePoliciesAgainstTheReferenceResolution)
{
    using Match = CanvasScaler::ScreenMatchMode;

    struct Case
    {
        const char* what;
        Match mode;
        float match;
        float factor;
    };

    // The expected factors come from a reference of 800 by 600: the width gives 1600 / 800 = 2 and
    // the height 600 / 600 = 1. Halfway is the geometric mean, sqrt(2 * 1) = 1.414, not 1.5.
    // Expand takes the smaller of the two and Shrink the larger.
    const Case cases[] = {
        {"match width", Match::MatchWidthOrHeight, 0, 2},
        {"match height", Match::MatchWidthOrHeight, 1, 1},
        {"halfway, geometric", Match::MatchWidthOrHeight, 0.5f, 1.41421356f},
        {"expand", Match::Expand, 0, 1},
        {"shrink", Match::Shrink, 0, 2},
    };
    CanvasScaler* scaler = Scaler();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    ASSERT_EQ(Screen::get_width(), 1600);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scaler->set_screenMatchMode(c.mode);
        scaler->set_matchWidthOrHeight(c.match);
        // Applies the settings directly, without waiting for a frame.
        scaler->Handle();
        EXPECT_NEAR(m_Canvas->get_scaleFactor(), c.factor, 1e-4f);
        EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 100);
    }
}

// The scale factor is the screen's dpi over the number of units in an inch, so 96 dpi in points
// would give 96 / 72 = 1.333.
TEST_F(UICanvasScaler, PhysicalSizeFollowsTheScreensDotsPerInch)
{
    using Unit = CanvasScaler::Unit;

    struct Case
    {
        Unit unit;
        float targetDpi;
    };

    const Case cases[] = {{Unit::Centimeters, 2.54f},
                          {Unit::Millimeters, 25.4f},
                          {Unit::Inches, 1},
                          {Unit::Points, 72},
                          {Unit::Picas, 6}};
    CanvasScaler* scaler = Scaler();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    // The headless device may report no usable dpi; the factor then stays at its last valid value.
    const float dpi = Screen::get_dpi() == 0 ? scaler->get_fallbackScreenDPI() : Screen::get_dpi();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.unit));
        scaler->set_physicalUnit(c.unit);
        scaler->Handle();
        // With no positive dpi from either source the canvas is expected to keep its factor of 1.
        EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), dpi > 0 ? dpi / c.targetDpi : 1);
        // The 100 is the scaler's reference pixels per unit and the 96 its default sprite dpi,
        // both left at their defaults; points give 72 * 100 / 96 = 75.
        EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), c.targetDpi * 100 / 96);
    }
}

// The mode is set to ScaleWithScreenSize on purpose: on a world-space canvas it must have no say,
// or the factor would be 2 or another screen ratio instead of 3.
TEST_F(UICanvasScaler, AWorldCanvasTakesTheDynamicFactorWhateverTheMode)
{
    m_Canvas->set_renderMode(RenderMode::WorldSpace);
    CanvasScaler* scaler = Scaler();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_dynamicPixelsPerUnit(3);
    Frame();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 3);
}

TEST_F(UICanvasScaler, DisablingRestoresNeutralValuesAndEnablingAppliesAtOnce)
{
    CanvasScaler* scaler = Scaler();
    scaler->set_scaleFactor(2.5f);
    scaler->set_referencePixelsPerUnit(50);
    Frame();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.5f);

    // Disabling must act at once, so the values are read without a frame in between; the same
    // holds for enabling below.
    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 1);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 100);
    scaler->set_enabled(true);
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2.5f);
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 50);

    // An unchanged value is not given to the canvas again.
    m_Canvas->set_scaleFactor(7);
    // The scaler still holds 2.5, the value it last applied, so the frame must leave the 7 written
    // straight to the canvas alone.
    Frame();
    EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 7);
}

// A factor that is infinite, zero or NaN must not reach the canvas, must not be logged, and must
// not alter what the scaler's own properties report.
TEST_F(UICanvasScaler, UnusableFactorsKeepTheLastValidValuesAndTheStoredFields)
{
    struct Case
    {
        const char* what;
        Vector2 reference;
    };

    const float inf = std::numeric_limits<float>::infinity();
    // Only the width counts here, as the match is 0: 1600 / 0 is infinite, 1600 / infinity is 0,
    // and a NaN width gives NaN.
    const Case cases[] = {
        {"zero reference width", Vector2{0, 600}},
        {"infinite reference", Vector2{inf, inf}},
        {"NaN reference", Vector2{std::numeric_limits<float>::quiet_NaN(), 600}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CanvasScaler* scaler = Scaler();
        scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->set_matchWidthOrHeight(0);
        scaler->Handle();
        // A valid factor has to be in place first, so that the later check for 2 shows it was
        // kept.
        ASSERT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2);
        scaler->set_referenceResolution(c.reference);
        const std::string logged = Logged(
            [&]
            {
                // Run twice, so that a message given only on a repeated attempt would be caught
                // too.
                scaler->Handle();
                scaler->Handle();
            });
        EXPECT_EQ(logged, "");
        EXPECT_FLOAT_EQ(m_Canvas->get_scaleFactor(), 2);
        // Only y is compared, because a NaN x would not equal even itself.
        EXPECT_FLOAT_EQ(scaler->get_referenceResolution().y, c.reference.y);
        // Removed before the next round, which adds a fresh scaler with the default reference to
        // the same object.
        VorlaEngine::Object::DestroyImmediate(scaler);
    }

    CanvasScaler* scaler = Scaler();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    // A sprite dpi of 0 makes the pixels-per-unit division infinite, so the canvas keeps 100 while
    // the property still reads 0.
    scaler->set_defaultSpriteDPI(0);
    scaler->Handle();
    EXPECT_FLOAT_EQ(m_Canvas->get_referencePixelsPerUnit(), 100);
    EXPECT_FLOAT_EQ(scaler->get_defaultSpriteDPI(), 0);
}
} // namespace
} // namespace UITesting
