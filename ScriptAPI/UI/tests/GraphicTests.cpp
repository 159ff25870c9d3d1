// Graphics on a canvas of the test scene: what a rebuild hands the canvas renderer, when a graphic
// dirties itself, the raycast filter walk, the registry per canvas, colour tweens, the raw image and
// the vertex effects.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Text/UIVertex.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/ColorBlock.h"
#include "ScriptAPI/UI/ColorTween.h"
#include "ScriptAPI/UI/GraphicInterfaces.h"
#include "ScriptAPI/UI/GraphicRegistry.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/MaskableGraphic.h"
#include "ScriptAPI/UI/PositionAsUV1.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/Shadow.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/TweenRunner.h"
#include "ScriptAPI/UI/tests/GraphicTestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

::UI::CanvasRenderer& Native(VorlaEngine::CanvasRenderer* renderer)
{
    // The script object's cached pointer is the native component. The cast is unchecked, so the
    // renderer has to be alive and really be a canvas renderer.
    return *static_cast<::UI::CanvasRenderer*>(renderer->GetCachedPtr());
}

// Fixture that gives each test its own overlay canvas. Graphics go under that canvas unless a
// parent is passed, and a rebuild is forced on the spot, so a test can change a graphic, call
// Rebuild and read the resulting vertices without running a frame.
class UIGraphics : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    // Holds for objects made by NewRectObject, whose transform is a RectTransform; the cast itself
    // checks nothing.
    RectTransform* RectOf(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    // A plain graphic of the given size under `parent` (the canvas when null), centred.
    template <class T = PlainGraphic>
    T* NewGraphic(float width, float height, GameObject* parent = nullptr)
    {
        GameObject* object = NewRectObject("Graphic", parent != nullptr ? parent : m_Canvas->get_gameObject());
        // The renderer goes on before the graphic, which hands its vertices to it.
        Add<VorlaEngine::CanvasRenderer>(object);
        T* graphic = Add<T>(object);
        RectOf(object)->set_sizeDelta(Vector2(width, height));
        return graphic;
    }

    static void Rebuild() { Canvas::ForceUpdateCanvases(); }

    static std::vector<::UIVertex> VerticesOf(Graphic* graphic)
    {
        ::UI::CanvasRenderer& renderer = Native(graphic->get_canvasRenderer());
        // Copied out, so a later rebuild can't change the vertices a test is still comparing.
        return std::vector<::UIVertex>(renderer.GetVertices(), renderer.GetVertices() + renderer.GetVertexCount());
    }

    Canvas* m_Canvas = nullptr;
};

// The modifier is added before the first rebuild, so a single call is expected, and it comes even
// when the fill made no vertices. The count it saw has to equal what the renderer received, which
// shows that it ran on the finished fill.
TEST_F(UIGraphics, AFillHandsTheQuadToTheRendererAfterTheModifiers)
{
    struct Case
    {
        const char* what;
        float width;
        int32_t vertices;
    };

    const Case cases[] = {
        {"a plain rectangle", 40, 4},
        {"zero wide: four vertices on a line", 0, 4},
        {"negative width: none", -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlainGraphic* graphic = NewGraphic(c.width, 20);
        CountingModifier* modifier = Add<CountingModifier>(graphic->get_gameObject());
        graphic->set_color(Color(1.0f, 0.0f, 0.0f, 1.0f));
        Rebuild();
        EXPECT_EQ(modifier->m_Calls, 1);
        EXPECT_EQ(modifier->m_SeenCount, c.vertices);
        const std::vector<::UIVertex> vertices = VerticesOf(graphic);
        // Stops the test on a wrong count, as the checks below index four vertices.
        ASSERT_EQ(int32_t(vertices.size()), c.vertices);
        if (c.vertices == 4)
        {
            // The pivot is in the middle, so the 40 by 20 rectangle runs from -20 to 20 and from
            // -10 to 10. The corners go bottom-left, top-left, top-right, bottom-right. At zero
            // width half is 0 and the four x values coincide, while the texture coordinates still
            // run from 0 to 1.
            const float half = c.width / 2;
            const float xs[] = {-half, -half, half, half};
            const float ys[] = {-10, 10, 10, -10};
            const float us[] = {0, 0, 1, 1};
            const float vs[] = {0, 1, 1, 0};
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_FLOAT_EQ(vertices[size_t(i)].position.x, xs[i]) << i;
                EXPECT_FLOAT_EQ(vertices[size_t(i)].position.y, ys[i]) << i;
                EXPECT_FLOAT_EQ(vertices[size_t(i)].uv0.x, us[i]) << i;
                EXPECT_FLOAT_EQ(vertices[size_t(i)].uv0.y, vs[i]) << i;
                EXPECT_EQ(vertices[size_t(i)].color.r, 255);
                EXPECT_EQ(vertices[size_t(i)].color.g, 0);
                EXPECT_FLOAT_EQ(vertices[size_t(i)].normal.z, -1.0f);
            }
        }
    }
}

TEST_F(UIGraphics, DirtyingWaitsForAnActiveGraphicAndEnablingDirtiesAll)
{
    PlainGraphic* graphic = NewGraphic(10, 10);
    Rebuild();
    graphic->get_gameObject()->SetActive(false);
    // Cleared by hand while the object is inactive, so a flag found set afterwards can only come
    // from the calls that follow.
    graphic->m_VertsDirty = false;
    graphic->m_MaterialDirty = false;
    graphic->set_color(Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(graphic->m_VertsDirty);
    // The colour set while inactive was stored without marking anything. Activation marks both
    // vertices and material, so the next rebuild picks up the green.
    graphic->get_gameObject()->SetActive(true);
    EXPECT_TRUE(graphic->m_VertsDirty);
    EXPECT_TRUE(graphic->m_MaterialDirty);
    Rebuild();
    EXPECT_FALSE(graphic->m_VertsDirty);
    EXPECT_EQ(VerticesOf(graphic).at(0).color.g, 255);

    // The same colour again marks nothing.
    graphic->set_color(Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(graphic->m_VertsDirty);
}

TEST_F(UIGraphics, ASizeSetByTheLayoutPassDirtiesOnlyTheVertices)
{
    // The layout group drives the size of its child. A size change that comes from the layout pass
    // itself must not ask for another layout, while the same kind of change made from outside
    // must.
    GameObject* panel = NewRectObject("Panel", m_Canvas->get_gameObject());
    RectOf(panel)->set_sizeDelta(Vector2(100, 20));
    Add<HorizontalLayoutGroup>(panel);
    PlainGraphic* graphic = NewGraphic(10, 10, panel);
    // Settles the first layout before the callbacks are registered, so they don't count the
    // graphic's initial marks.
    Rebuild();
    // The counter sits on an object of its own, away from the panel, so it takes no part in the
    // layout.
    DirtyCounter* counter = Add<DirtyCounter>(NewObject("Counter"));
    graphic->RegisterDirtyLayoutCallback(counter->LayoutAction());
    graphic->RegisterDirtyVerticesCallback(counter->VerticesAction());

    RectOf(panel)->set_sizeDelta(Vector2(60, 20));
    // Reset after the panel is resized, so that only what the coming layout pass causes is
    // counted.
    counter->m_Layout = 0;
    counter->m_Vertices = 0;
    Rebuild();
    // The sole child is given the panel's whole width: 10 before, 60 now.
    EXPECT_FLOAT_EQ(RectOf(graphic->get_gameObject())->get_rect().width(), 60);
    EXPECT_EQ(counter->m_Layout, 0);
    EXPECT_GE(counter->m_Vertices, 1);

    // Set outside a layout pass, so this time the layout callback does fire, once.
    RectOf(graphic->get_gameObject())->set_sizeDelta(Vector2(12, 12));
    EXPECT_EQ(counter->m_Layout, 1);
}

TEST_F(UIGraphics, ADirtyDuringTheRenderStagesIsRefusedWithTheRegistrysError)
{
    PlainGraphic* graphic = NewGraphic(10, 10);
    // Leaves the first graphic clean, so its flag at the end must come from the other graphic's
    // fill.
    Rebuild();
    DirtiesDuringRebuild* other = NewGraphic<DirtiesDuringRebuild>(10, 10);
    // The other graphic is new and still waits for its first rebuild. Its fill marks the target
    // dirty while the registry is in the middle of rendering graphics.
    other->m_Target = graphic;
    const std::string logged = Logged([] { Rebuild(); });
    EXPECT_NE(logged.find("graphic rebuild loop"), std::string::npos) << logged;
    // The flag is set although the registry refused to queue the graphic.
    EXPECT_TRUE(graphic->m_VertsDirty);
}

// The raycast walks from the graphic up through Inner, Outer and Top. Once a group that ignores
// its parents has been met, groups further up no longer count, so in the third case Outer's
// refusal is skipped. Filters that aren't groups are still asked, so in the fourth case Top
// refuses although Inner ignores its parents.
TEST_F(UIGraphics, CanvasGroupsAboveTheFirstThatIgnoresItsParentsDoNotCount)
{
    struct Case
    {
        const char* what;
        bool outerBlocks;
        bool innerIgnoresParents;
        bool filterAboveRefuses;
        bool hit;
    };

    const Case cases[] = {
        {"nothing refuses", false, false, false, true},
        {"an outer group refuses", true, false, false, false},
        {"a nearer group ignores its parents", true, true, false, true},
        {"a filter above always counts", false, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* top = NewRectObject("Top", m_Canvas->get_gameObject());
        AnswerFilter* filter = Add<AnswerFilter>(top);
        filter->m_Answer = !c.filterAboveRefuses;
        GameObject* outer = NewRectObject("Outer", top);
        // A group that doesn't block raycasts makes the graphics below it miss, so outerBlocks,
        // which means that the group refuses the hit, is the opposite of the native flag.
        static_cast<::UI::CanvasGroup*>(Add<CanvasGroup>(outer)->GetCachedPtr())->SetBlocksRaycasts(!c.outerBlocks);
        GameObject* inner = NewRectObject("Inner", outer);
        static_cast<::UI::CanvasGroup*>(Add<CanvasGroup>(inner)->GetCachedPtr())
            ->SetIgnoreParentGroups(c.innerIgnoresParents);
        PlainGraphic* graphic = NewGraphic(10, 10, inner);
        EXPECT_EQ(graphic->Raycast(Vector2(0, 0), nullptr), c.hit);
    }
}

TEST_F(UIGraphics, TheRegistryFollowsCanvasesAndForgetsDestroyedOnes)
{
    Canvas* other = NewOverlayCanvas("Other");
    PlainGraphic* graphic = NewGraphic(10, 10);
    EXPECT_TRUE(GraphicRegistry::GetGraphicsForCanvas(m_Canvas)->Contains(graphic));

    // Moving the graphic under another canvas has to take it out of the old canvas's list as well
    // as put it in the new one.
    graphic->get_transform()->SetParent(other->get_transform(), false);
    EXPECT_FALSE(GraphicRegistry::GetGraphicsForCanvas(m_Canvas)->Contains(graphic));
    EXPECT_TRUE(GraphicRegistry::GetGraphicsForCanvas(other)->Contains(graphic));

    graphic->set_enabled(false);
    // This was the only graphic on the canvas, so disabling it leaves an empty list.
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(other)->Count(), 0);
    graphic->set_enabled(true);

    Canvas* never = NewOverlayCanvas("Never");
    // A canvas that never had a graphic gives an empty list and not null, so callers can use the
    // result directly.
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(never)->Count(), 0);

    // Taken after the lookups above, so that anything they added is already counted.
    const int32_t canvases = GraphicRegistry::get_instance()->m_Graphics->Count();
    VorlaEngine::Object::DestroyImmediate(other->get_gameObject());
    // The result isn't used. The entry of the destroyed canvas must be gone by the time a lookup
    // for a different canvas has returned.
    GraphicRegistry::GetGraphicsForCanvas(m_Canvas);
    EXPECT_EQ(GraphicRegistry::get_instance()->m_Graphics->Count(), canvases - 1);
}

TEST_F(UIGraphics, AColorTweenFadesTheChannelsItsModeNames)
{
    using Mode = CoroutineTween::ColorTween::ColorTweenMode;

    struct Case
    {
        const char* what;
        Mode mode;
        float progress;
        Color expected;
    };

    // Start and target differ in red, green and alpha, so a mode that touches a channel it
    // shouldn't shows in the result. Halfway, alpha alone gives (1, 0, 0, 0.5) and colour alone
    // gives (0.5, 0.5, 0, 1). Progress is clamped to 0 to 1, so 1.5 lands on the target and -0.5
    // on the start.
    const Color start(1, 0, 0, 1);
    const Color target(0, 1, 0, 0);
    const Case cases[] = {
        {"alpha only", Mode::Alpha, 0.5f, Color(1, 0, 0, 0.5f)},
        {"colour only", Mode::RGB, 0.5f, Color(0.5f, 0.5f, 0, 1)},
        {"all, past the end", Mode::All, 1.5f, target},
        {"all, before the start", Mode::All, -0.5f, start},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ColorSink* sink = Add<ColorSink>(NewObject("Sink"));
        CoroutineTween::ColorTween tween;
        tween.m_StartColor = start;
        tween.m_TargetColor = target;
        tween.m_TweenMode = c.mode;
        // The listener has to be there before the value is set, as the colour is reported only
        // through the callback.
        tween.AddOnChangedCallback(sink->Action());
        tween.TweenValue(c.progress);
        ASSERT_EQ(sink->m_Count, 1);
        EXPECT_EQ(sink->m_Colors[0], c.expected);
    }
}

// A running tween reports one value a frame and then the end value once more. With a duration of
// 1.5 frames, the first frame is at 1 / 1.5 = 2/3, the second would be at 4/3 and is clamped to 1,
// and the closing call repeats 1. With zero duration only the closing call is left.
TEST_F(UIGraphics, ATweenRunsOnceAFrameAndEndsOnTheTargetColour)
{
    struct Case
    {
        const char* what;
        float duration;
        bool hostActive;
        std::vector<float> alphas;
    };

    // Frames of 1/60 s fade alpha from 0 to 1.
    const Case cases[] = {
        {"zero duration: only the end", 0.0f, true, {1.0f}},
        {"past the duration on the last frame: the end twice", 1.5f / 60.0f, true, {2.0f / 3.0f, 1.0f, 1.0f}},
        {"inactive host: the end at once", 1.0f, false, {1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* host = NewObject("Host");
        ColorSink* sink = Add<ColorSink>(host);
        auto* runner = CoroutineTween::ColorTweenRunner::New();
        runner->Init(sink);
        // Switched off after Init but before the tween starts. An inactive host can't run a
        // coroutine, so StartTween has to deliver the end value itself and keep no tween.
        host->SetActive(c.hostActive);
        CoroutineTween::ColorTween tween;
        tween.m_StartColor = Color(1, 1, 1, 0);
        tween.m_TargetColor = Color(1, 1, 1, 1);
        tween.m_Duration = c.duration;
        tween.AddOnChangedCallback(sink->Action());
        runner->StartTween(tween);
        if (!c.hostActive)
        {
            EXPECT_EQ(runner->m_Tween, nullptr);
        }
        // More frames than the longest case needs, so a surplus callback would show in the count.
        // Had the one-second tween of the inactive host started, it would report intermediate
        // values here.
        Frame(4);
        ASSERT_EQ(size_t(sink->m_Count), c.alphas.size());
        for (size_t i = 0; i < c.alphas.size(); ++i)
        {
            EXPECT_NEAR(sink->m_Colors[i].a, c.alphas[i], 1e-5f) << i;
        }
    }
}

TEST_F(UIGraphics, CrossFadeAlphaChangesOnlyTheRenderersColour)
{
    PlainGraphic* graphic = NewGraphic(10, 10);
    Rebuild();
    // With zero duration the fade is finished after the single frame below.
    graphic->CrossFadeAlpha(0.5f, 0.0f, true);
    Frame();
    EXPECT_FLOAT_EQ(graphic->get_canvasRenderer()->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(graphic->get_canvasRenderer()->GetColor().r, 1.0f);
    // The fade lives in the renderer's colour, which is applied on top of the vertex colours. The
    // graphic's own colour stays as it was and no vertices need rebuilding.
    EXPECT_EQ(graphic->get_color(), Color::white());
    EXPECT_FALSE(graphic->m_VertsDirty);

    // Already there, or no channel asked for: no tween.
    graphic->CrossFadeColor(graphic->get_canvasRenderer()->GetColor(), 1.0f, true, true);
    graphic->CrossFadeColor(Color::black(), 1.0f, true, false, false);
    // Black has an alpha of 1, so a tween that took in alpha would have moved it away from 0.5 in
    // this frame.
    Frame();
    EXPECT_FLOAT_EQ(graphic->get_canvasRenderer()->GetColor().a, 0.5f);

    const ColorBlock block = ColorBlock::get_defaultColorBlock();
    EXPECT_FLOAT_EQ(block.m_HighlightedColor.r, 245.0f / 255.0f);
    EXPECT_FLOAT_EQ(block.m_PressedColor.g, 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(block.m_DisabledColor.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(block.m_FadeDuration, 0.1f);
}

TEST_F(UIGraphics, ARawImagePadsOddPixelSizesAndDrawsWhiteWithoutATexture)
{
    RawImage* image = NewGraphic<RawImage>(101, 50);
    RectOf(image->get_gameObject())->set_pivot(Vector2(0, 0));
    // The managed object is allocated first and its constructor is then run by hand with the pixel
    // size.
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, 101, 50);
    image->set_texture(texture);
    Rebuild();
    std::vector<::UIVertex> vertices = VerticesOf(image);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_FLOAT_EQ(vertices[0].position.x, 0);
    // An odd pixel size is padded to the next even one, so the 101 pixels count as 102 and the
    // quad covers 101/102 of the 101 units, about 100.01. The height of 50 is even and keeps its
    // full length.
    EXPECT_FLOAT_EQ(vertices[2].position.x, 101.0f * 101.0f / 102.0f);
    EXPECT_FLOAT_EQ(vertices[2].position.y, 50);

    image->set_uvRect(Rect(0, 0, 0.5f, 1));
    image->SetNativeSize();
    // Half of the 101 pixels is 50.5, which is rounded up to 51.
    EXPECT_FLOAT_EQ(RectOf(image->get_gameObject())->get_sizeDelta().x, 51);
    Rebuild();
    EXPECT_FLOAT_EQ(VerticesOf(image)[2].uv0.x, 0.5f);

    // The image lets go of the texture here, before the texture is destroyed below.
    image->set_texture(nullptr);
    EXPECT_EQ(image->get_mainTexture(), Graphic::s_WhiteTexture);
    // Needed beside the check above, which would also pass if both textures were null.
    EXPECT_NE(Graphic::s_WhiteTexture, nullptr);
    VorlaEngine::Object::DestroyImmediate(texture);
}

TEST_F(UIGraphics, AShadowDrawsAnOffsetCopyFirstAndAnOutlineFour)
{
    PlainGraphic* graphic = NewGraphic(10, 10);
    graphic->set_color(Color(1, 1, 1, 0.5f));
    Shadow* shadow = Add<Shadow>(graphic->get_gameObject());
    Rebuild();
    std::vector<::UIVertex> vertices = VerticesOf(graphic);
    // Four vertices for the shadow and four for the graphic. The shadow comes first in the list,
    // so the graphic is drawn over it.
    ASSERT_EQ(vertices.size(), 8u);
    // The default distance is one unit right and one unit down.
    EXPECT_FLOAT_EQ(vertices[0].position.x, vertices[4].position.x + 1);
    EXPECT_FLOAT_EQ(vertices[0].position.y, vertices[4].position.y - 1);
    // An alpha of 0.5 becomes the byte 127. The shadow's own 127 is multiplied by the graphic's,
    // so 127 * 127 / 255 gives 63 in whole numbers.
    EXPECT_EQ(vertices[0].color.a, 127 * 127 / 255);
    EXPECT_EQ(vertices[0].color.r, 0);
    EXPECT_EQ(vertices[4].color.a, 127);

    shadow->set_useGraphicAlpha(false);
    Rebuild();
    // Without the graphic's alpha the shadow keeps its own 127.
    EXPECT_EQ(VerticesOf(graphic)[0].color.a, 127);

    shadow->set_effectDistance(Vector2(1000, -1000));
    // Each axis is clamped to 600 either way.
    EXPECT_EQ(shadow->get_effectDistance(), Vector2(600, -600));
    Rebuild();
    // Equal to the stored, clamped distance, so the graphic stays clean after the rebuild.
    shadow->set_effectDistance(Vector2(600, -600));
    EXPECT_FALSE(graphic->m_VertsDirty);

    // Removed before the outline goes on. Together the two effects would give 2 * 5 copies, 40
    // vertices in place of the 20 expected below.
    VorlaEngine::Object::DestroyImmediate(shadow);
    Outline* outline = Add<Outline>(graphic->get_gameObject());
    outline->set_effectDistance(Vector2(2, 3));
    Rebuild();
    vertices = VerticesOf(graphic);
    // Four offset copies of four vertices, then the graphic itself at 16 to 19, on top of them.
    ASSERT_EQ(vertices.size(), 20u);
    const float offsets[4][2] = {{2, 3}, {2, -3}, {-2, 3}, {-2, -3}};
    for (int copy = 0; copy < 4; ++copy)
    {
        EXPECT_FLOAT_EQ(vertices[size_t(copy * 4)].position.x, vertices[16].position.x + offsets[copy][0]) << copy;
        EXPECT_FLOAT_EQ(vertices[size_t(copy * 4)].position.y, vertices[16].position.y + offsets[copy][1]) << copy;
    }

    // A disabled effect is left out of the rebuild, which brings back the bare quad for the next
    // effect.
    outline->set_enabled(false);
    Rebuild();
    EXPECT_EQ(VerticesOf(graphic).size(), 4u);
    Add<PositionAsUV1>(graphic->get_gameObject());
    Rebuild();
    vertices = VerticesOf(graphic);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_FLOAT_EQ(vertices[2].uv1.x, vertices[2].position.x);
    EXPECT_FLOAT_EQ(vertices[2].uv1.y, vertices[2].position.y);
}
} // namespace
} // namespace UITesting
