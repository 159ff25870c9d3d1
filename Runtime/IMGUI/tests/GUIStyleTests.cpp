#include "Runtime/Camera/GUIElement.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIDrawing.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/GUIDrawingTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/tests/PropertyIdsHandedOutAnew.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using IMGUITest::BuffersExtent;
using IMGUITest::ChunkExtent;
using IMGUITest::GUIDrawingTest;
using IMGUITest::MakeEvent;

using StyleDrawing = GUIDrawingTest;

TEST_F(StyleDrawing, ChoosesTheStateByFlagsAndBackgrounds)
{
    const InstanceID image = MakeTexture(4, 4)->GetInstanceID();

    struct Case
    {
        const char* what;
        // Indices into the style's `states` array: 0 to 3 are the off states (normal, hover,
        // active, focused), 4 and 5 on-normal and on-hover.
        std::vector<int> backgrounds; // state indices that have one
        bool isHover;
        bool isActive;
        bool on;
        bool focus;
        int expected;
    };

    // A state counts only if it has a background. In the last row the control is on and hovered,
    // but neither 5 nor 4 has an image, so the choice falls to 0 and not to the off hover state 1,
    // although that one has an image.
    const Case cases[] = {
        {"hover without a background draws normal", {0}, true, false, false, false, 0},
        {"hover with a background", {0, 1}, true, false, false, false, 1},
        {"not hovered: normal", {0, 1}, false, false, false, false, 0},
        {"active needs hover as well", {0, 1, 2}, false, true, false, false, 0},
        {"active under the pointer", {0, 1, 2}, true, true, false, false, 2},
        {"focused without focused background takes hover", {0, 1}, false, false, false, true, 1},
        {"focused with its own background", {0, 1, 3}, false, false, false, true, 3},
        {"on without on-normal background draws normal", {0}, false, false, true, false, 0},
        {"on with on-normal", {0, 4}, false, false, true, false, 4},
        {"on and hovered", {0, 4, 5}, true, false, true, false, 5},
        {"on ignores the off states", {0, 1}, true, false, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new style for each case, so that backgrounds given to an earlier case cannot satisfy a
        // later one.
        GUIStyle style;
        for (int index : c.backgrounds)
        {
            style.states[index].background.instanceID = image;
        }
        // The result refers to an element inside `style.states`, so subtracting the array's start
        // gives the state's index. This would stop working if the method returned a copy.
        const GUIStyleState& chosen = style.ChooseState(c.isHover, c.isActive, c.on, c.focus);
        EXPECT_EQ(&chosen - style.states, c.expected);
    }
}

// The control has id 7 and the pointer at (5, 5) is inside its rectangle throughout; what varies
// is which control is hot.
TEST_F(StyleDrawing, HoverDrawsOnlyWhileNoOtherControlIsHot)
{
    Texture2D* normal = MakeTexture(4, 4);
    Texture2D* hover = MakeTexture(6, 6);
    GUIStyle style;
    style.states[GUIStyle::kNormal].background.instanceID = normal->GetInstanceID();
    style.states[GUIStyle::kHover].background.instanceID = hover->GetInstanceID();
    GUIState& state = GetGUIState();
    state.GetCurrentEvent().type = kInputEventRepaint;
    state.GetCurrentEvent().mousePosition = Vector2f(5.0f, 5.0f);
    state.GetClipState().Begin(state.GetCurrentEvent());
    const GUIContent empty;
    const Rectf rect(0.0f, 0.0f, 20.0f, 20.0f);
    // In turn: no hot control, this control itself, and some other control. The hover background
    // is expected for the first two.
    for (const int32_t hot : {0, 7, 99})
    {
        SCOPED_TRACE(hot);
        GUIState::SetHotControl(hot);
        // Cleared in each pass, since the flag left by the pass before would let the last check
        // succeed without this draw setting it.
        state.SetMouseUsed(false);
        style.DrawControl(state, rect, empty, 7, false);
        // The shared material keeps the texture of the latest draw, which tells which of the two
        // backgrounds was used.
        Texture* drawn = GetGUITextureMaterial()->GetTexture(FastPropertyName("_MainTex"));
        EXPECT_EQ(drawn, hot == 99 ? static_cast<Texture*>(normal) : static_cast<Texture*>(hover));
        EXPECT_TRUE(state.GetMouseUsed()) << "the pointer is over a control";
    }
    // The hot control is set through a static call, not on `state`, so it is put back to none by
    // hand.
    GUIState::SetHotControl(0);
}

TEST_F(StyleDrawing, MeasuresContentWithPaddingAndWrapping)
{
    GUIStyle style;
    // Adds 4 + 4 = 8 pixels to widths and 2 + 2 = 4 to heights in the sums below.
    style.padding = RectOffset{4, 4, 2, 2};
    EXPECT_EQ(style.GetLineHeight(), 12.0f);
    EXPECT_EQ(style.CalcSize(GUIContent()), Vector2f(8.0f, 12.0f + 4.0f)) << "empty content: one line";
    EXPECT_EQ(style.CalcSize(Content("ab")), Vector2f(20.0f + 8.0f, 12.0f + 4.0f));
    // Differs from CalcSize, which gives empty content one line of 12: here the height is just the
    // 4 pixels of padding.
    EXPECT_EQ(style.CalcHeight(GUIContent(), 100.0f), 4.0f) << "no text: the padding only";

    const GUIContent long20 = Content("aaaaaaaaaaaaaaaaaaaa"); // 200 pixels
    float minWidth = 0.0f;
    float maxWidth = 0.0f;
    style.CalcMinMaxWidth(long20, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 208.0f) << "without word wrap the text does not shrink";
    EXPECT_EQ(maxWidth, 208.0f);
    style.wordWrap = true;
    style.CalcMinMaxWidth(long20, minWidth, maxWidth);
    // With wrapping on, the least width drops to 32 plus the padding, even though the text is one
    // unbroken run of 200 pixels. The greatest width stays that of the unwrapped line.
    EXPECT_EQ(minWidth, 32.0f + 8.0f);
    EXPECT_EQ(maxWidth, 200.0f + 8.0f);
    // The given width includes the padding: 108 - 8 leaves 100 for the text, so 200 pixels break
    // into two lines of 12. The text has no spaces, so the break falls inside the word.
    EXPECT_EQ(style.CalcHeight(long20, 108.0f), 24.0f + 4.0f) << "wrapped at 100 pixels: two lines";

    Texture2D* image = MakeTexture(16, 30);
    const GUIContent both = Content("ab", image->GetInstanceID());
    style.wordWrap = false;
    // Side by side the widths add up, 16 + 20 = 36, and the taller part sets the height, 30
    // against 12.
    EXPECT_EQ(style.CalcSize(both), Vector2f(36.0f + 8.0f, 30.0f + 4.0f));
    style.imagePosition = kImageAbove;
    // Stacked, it is the other way round: the wider part sets the width, 20 against 16, and the
    // heights add up, 30 + 12 = 42.
    EXPECT_EQ(style.CalcSize(both), Vector2f(20.0f + 8.0f, 42.0f + 4.0f));
    style.fixedWidth = 50.0f;
    style.fixedHeight = 7.0f;
    EXPECT_EQ(style.CalcSize(both), Vector2f(50.0f, 7.0f)) << "fixed sizes win, without padding";

    // Starts over from a default style, which drops the padding, the image position and the fixed
    // sizes set above.
    style = GUIStyle();
    style.fontSize = 20;
    // The font's own size is 10 here, so a line becomes 12 * 20 / 10 = 24.
    EXPECT_EQ(style.GetLineHeight(), 24.0f) << "line spacing scaled by the size over the font's own size";
}

TEST_F(StyleDrawing, PlacesTextAndImageAtWholePixels)
{
    GUIState& state = GetGUIState();
    GUIStyle style;

    // Middle centre: the 20 x 12 block of "ab" in 101 x 31 starts at (floor(40.5 + 0.5), 10).
    style.alignment = 4;
    style.Draw(state, Rectf(0.0f, 0.0f, 101.0f, 31.0f), Content("ab"), false, false, false, false);
    // Stops the test on a wrong count, because the next line indexes the list.
    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    // Text vertices are placed by the chunk's view matrix, so the extent has to be taken through
    // that matrix to get GUI coordinates.
    const Rectf centred = ChunkExtent(device->GetDrawnChunks()[0], device->ViewOfChunk(0));
    EXPECT_EQ(centred.x, std::floor(centred.x));
    EXPECT_GE(centred.x, 41.0f);
    // The block spans 41 to 61. The glyphs may fill less than their cells, so the test bounds the
    // extent and does not ask for an exact width.
    EXPECT_LE(centred.x + centred.width, 61.0f);

    // Image left of the text: image 8 x 8 at x 10, text from 10 + 8 + 1.
    Texture2D* image = MakeTexture(8, 8);
    style.alignment = 0;
    style.Draw(state, Rectf(10.0f, 10.0f, 200.0f, 40.0f), Content("ab", image->GetInstanceID()), false, false, false,
               false);
    // The count includes the centred text drawn above, so the new chunks are 1 for the text and 2
    // for the image.
    ASSERT_EQ(device->GetDrawnChunks().size(), 3u) << "the text, then the image";
    const Rectf text = ChunkExtent(device->GetDrawnChunks()[1], device->ViewOfChunk(1));
    Matrix4x4f identity;
    identity.SetIdentity();
    // The image's vertices are already in GUI coordinates, unlike those of the text, so the
    // identity matrix serves as its view.
    const Rectf picture = ChunkExtent(device->GetDrawnChunks()[2], identity);
    EXPECT_EQ(picture.x, 10.0f);
    EXPECT_EQ(picture.width, 8.0f);
    EXPECT_GE(text.x, 19.0f) << "one pixel between image and text";
    // The text block starts at 10 + 8 + 1 = 19 and the first glyph one pixel later, at about 20.
    // Together with the check above, its left edge must lie from 19 up to, but not including, 21.
    EXPECT_LT(text.x, 20.0f + 1.0f) << "the first glyph starts one pixel into its cell";
}

TEST_F(StyleDrawing, ClippedTextMasksToTheContentRectangle)
{
    GUIState& state = GetGUIState();
    GUIStyle style;
    style.padding = RectOffset{5, 5, 0, 0};
    const GUIContent wide = Content("abcdefghij"); // 100 pixels in a 40 pixel content rectangle
    // The rectangle runs from 20 to 70; with 5 pixels of padding at each side the content runs
    // from 25 to 65, the two x values mapped below.
    const Rectf rect(20.0f, 0.0f, 50.0f, 20.0f);
    for (const bool clip : {true, false})
    {
        SCOPED_TRACE(clip);
        style.textClipping = clip ? kTextClippingClip : kTextClippingOverflow;
        // The count before the draw is also the index of the chunk that the draw will add.
        const size_t chunk = device->GetDrawnChunks().size();
        style.Draw(state, rect, wide, false, false, false, false);
        ASSERT_EQ(device->GetDrawnChunks().size(), chunk + 1);
        // The clip texture's opaque texels lie between 1/16 and 15/16.
        const Matrix4x4f matrix = device->ClipOfChunk(chunk);
        // The chunk's clip matrix turns a GUI position into a coordinate of the clip texture.
        // Mapping the content's left and right edges shows where the mask begins and ends.
        const float left = matrix.MultiplyPoint3(Vector3f(25.0f, 10.0f, 0.0f)).x;
        const float right = matrix.MultiplyPoint3(Vector3f(65.0f, 10.0f, 0.0f)).x;
        if (clip)
        {
            // 1/16 = 0.0625 and 15/16 = 0.9375: the content edges fall exactly on the borders of
            // the opaque part, so text beyond them meets transparent texels.
            EXPECT_NEAR(left, 0.0625f, 1e-5f);
            EXPECT_NEAR(right, 0.9375f, 1e-5f);
        }
        else
        {
            // Without clipping the opaque part reaches past both content edges, so they map to
            // points strictly inside it and the overflowing text stays visible.
            EXPECT_GT(left, 0.0625f) << "the whole visible area shows";
            EXPECT_LT(right, 0.9375f);
        }
    }
    // A clip that leaves nothing visible draws nothing.
    style.textClipping = kTextClippingClip;
    // Positions are relative to the pushed clip from here on, and its visible part runs from 0 to
    // 50. The rectangle drawn below covers -190 to -140 and so misses it entirely.
    state.GetClipState().Push(state.GetCurrentEvent(), Rectf(200.0f, 0.0f, 50.0f, 50.0f), Vector2f(), Vector2f(),
                              false);
    const size_t before = device->GetDrawnChunks().size();
    style.Draw(state, Rectf(-190.0f, 0.0f, 50.0f, 20.0f), wide, false, false, false, false);
    EXPECT_EQ(device->GetDrawnChunks().size(), before);
    // Balances the Push above, so the clip stack ends as it began.
    state.GetClipState().Pop(state.GetCurrentEvent());
}

TEST_F(StyleDrawing, SkipsRectanglesOutsideTheVisibleRowsAndLabelsDrawOnRepaintOnly)
{
    GUIState& state = GetGUIState();
    GUIStyle style;
    state.GetClipState().Push(state.GetCurrentEvent(), Rectf(0.0f, 100.0f, 300.0f, 50.0f), Vector2f(), Vector2f(),
                              false);
    state.GetCurrentEvent().type = kInputEventRepaint;
    // The clip is 50 high, with rows 0 to 50 in its own coordinates. The labels cover -30 to -10
    // and 60 to 80, so one lies wholly above and one wholly below.
    for (const float y : {-30.0f, 60.0f})
    {
        DoLabel(state, Rectf(0.0f, y, 100.0f, 20.0f), Content("ab"), style);
    }
    EXPECT_TRUE(device->GetDrawnChunks().empty()) << "above and below the clip";
    EXPECT_EQ(TextRenderingPrivate::GetTextMeshGeneratorCount(), 0u) << "culled before any text is laid out";

    state.GetCurrentEvent().type = kInputEventMouseDown;
    // This position is inside the clip, so the event type is the one reason left for drawing
    // nothing.
    DoLabel(state, Rectf(0.0f, 10.0f, 100.0f, 20.0f), Content("ab"), style);
    EXPECT_TRUE(device->GetDrawnChunks().empty()) << "a label draws on repaint only";

    // Two equal labels share one generator, drawn at two places.
    state.GetCurrentEvent().type = kInputEventRepaint;
    DoLabel(state, Rectf(0.0f, 10.0f, 100.0f, 20.0f), Content("ab"), style);
    DoLabel(state, Rectf(0.0f, 30.0f, 100.0f, 20.0f), Content("ab"), style);
    ASSERT_EQ(device->GetDrawnChunks().size(), 2u);
    EXPECT_EQ(TextRenderingPrivate::GetTextMeshGeneratorCount(), 1u);
    // The mesh is shared, so the two labels differ in their view matrices alone. Each extent is
    // taken through its own matrix, and the distance is 30 - 10 = 20.
    EXPECT_EQ(ChunkExtent(device->GetDrawnChunks()[1], device->ViewOfChunk(1)).y -
                  ChunkExtent(device->GetDrawnChunks()[0], device->ViewOfChunk(0)).y,
              20.0f);
    state.GetClipState().Pop(state.GetCurrentEvent());
}

TEST_F(StyleDrawing, WithoutAnyFontTextIsNeitherDrawnNorMeasured)
{
    // Drops the default font that the fixture had provided. The new style names no font either, so
    // the text has none to use.
    ResetGUIDefaultsForTests();
    GUIStyle style;
    style.padding = RectOffset{1, 1, 1, 1};
    std::string log = CaptureReports(
        [&]
        {
            // Just the padding, 1 + 1 each way: without a font not even an empty line is counted.
            EXPECT_EQ(style.CalcSize(Content("ab")), Vector2f(2.0f, 2.0f));
            EXPECT_EQ(style.GetLineHeight(), 0.0f);
            style.Draw(GetGUIState(), Rectf(0.0f, 0.0f, 50.0f, 20.0f), Content("ab"), false, false, false, false);
        });
    EXPECT_TRUE(device->GetDrawnChunks().empty());
    // The message must appear at least once; how often the three calls report it is left open.
    EXPECT_NE(log.find("Couldn't load default font or font material!"), std::string::npos) << log;

    // With none given and no built-in font, the default font is none, quietly.
    log = CaptureReports([] { SetGUIDefaultFont(nullptr); });
    EXPECT_EQ(GetGUIDefaultFontID(), 0);
    EXPECT_TRUE(log.empty()) << log;
}

TEST_F(StyleDrawing, TheClipTextureIsMadeOnceWithATransparentRing)
{
    // Either material may be the first one asked for, so both orders are tried.
    for (const bool textFirst : {true, false})
    {
        SCOPED_TRACE(textFirst);
        // Forgets the materials and the clip texture of the pass before; otherwise the second pass
        // would find them already made and the order would test nothing.
        ResetGUIDrawingForTests();
        (textFirst ? GetGUITextMaterial() : GetGUITextureMaterial());
        Texture2D* clip = GetGUIClipTexture();
        ASSERT_NE(clip, nullptr);
        (textFirst ? GetGUITextureMaterial() : GetGUITextMaterial());
        EXPECT_EQ(GetGUIClipTexture(), clip) << "both materials share one clip texture";
        EXPECT_EQ(GetGUITextureMaterial()->GetHideFlags(), 61u);
        EXPECT_EQ(clip->GetHideFlags(), 61u);
        EXPECT_EQ(clip->GetName(), std::string("VorlaGUIClip"));

        struct Texel
        {
            int x;
            int y;
            float alpha;
        };

        // Columns and rows 0 and 15 are the transparent ring, while 1 and 14 are already opaque.
        // That one-texel ring is why the opaque part of the 16-texel texture lies between 1/16 and
        // 15/16.
        for (const Texel& texel : {Texel{0, 7, 0.0f}, Texel{15, 7, 0.0f}, Texel{1, 7, 1.0f}, Texel{14, 14, 1.0f},
                                   Texel{7, 0, 0.0f}, Texel{7, 15, 0.0f}})
        {
            EXPECT_EQ(clip->GetPixel(0, texel.x, texel.y).a, texel.alpha) << texel.x << ", " << texel.y;
        }
    }
}

TEST_F(StyleDrawing, BordersDrawTheVertexGridAndANullTextureIsRefused)
{
    Texture2D* texture = MakeTexture(16, 16);
    Material* material = GetGUITextureMaterial();
    const size_t before = device->GetDrawnChunks().size();
    // No borders and a fractional position: the corner snaps to the nearest whole pixel, 0.4 to 0
    // and 0.6 to 1, while the width stays 100.
    DrawGUITexture(Rectf(0.4f, 0.6f, 100.0f, 50.0f), texture, 0, 0, 0, 0, ColorRGBA32(255, 255, 255, 255), material);
    DrawGUITexture(Rectf(0.0f, 0.0f, 100.0f, 50.0f), texture, 4, 4, 2, 2, ColorRGBA32(255, 255, 255, 255), material);
    ASSERT_EQ(device->GetDrawnChunks().size(), before + 2);
    EXPECT_EQ(device->GetDrawnChunks()[before].vertexCount, 4u);
    EXPECT_EQ(device->GetDrawnChunks()[before + 1].vertexCount, 16u) << "a 4 x 4 vertex grid";
    // A 4 x 4 grid holds 3 x 3 = 9 quads, each of two triangles: 9 * 6 = 54 indices.
    EXPECT_EQ(device->GetDrawnChunks()[before + 1].indexCount, 54u);
    Matrix4x4f identity;
    identity.SetIdentity();
    const Rectf snapped = ChunkExtent(device->GetDrawnChunks()[before], identity);
    EXPECT_EQ(snapped.x, 0.0f);
    EXPECT_EQ(snapped.y, 1.0f);
    EXPECT_EQ(snapped.width, 100.0f);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex")), texture);

    // A null texture is reported and adds no chunk, so the count checked below stays at the two
    // draws above.
    const std::string log =
        CaptureReports([&] { DrawGUITexture(Rectf(0, 0, 10, 10), nullptr, 0, 0, 0, 0, ColorRGBA32(), material); });
    EXPECT_NE(log.find("DrawGUITexture: texture is null"), std::string::npos) << log;
    EXPECT_EQ(device->GetDrawnChunks().size(), before + 2);
}

// A button over a real dispatch: every event of the frame reaches OnGUI through the GUI manager.
class NativeButton : public GUIDrawingTest
{
protected:
    // The base comes first, since adding a behaviour relies on what the fixture sets up.
    void SetUp() override
    {
        GUIDrawingTest::SetUp();
        AddGUIBehaviour("button",
                        [this](GUIState& state)
                        {
                            // The name goes to the next control asked for, so this has to come
                            // right before DoButton and be repeated on each call.
                            state.SetNextControlName("ok");
                            if (focusNow && state.GetCurrentEvent().type == kInputEventKeyDown)
                            {
                                // Focus is requested before DoButton runs, so that the button can
                                // act on the same key press.
                                state.FocusControl("ok");
                            }
                            const bool clicked = DoButton(state, kRect, GUIContent(), style);
                            // One entry per OnGUI call, whatever the event was, so the list can be
                            // longer than the number of events sent.
                            results.push_back(clicked);
                            // Sticky: once a call has reported a change, it stays true for the
                            // rest of the test.
                            changed = changed || state.GetChanged();
                        });
    }

    // Acts as one frame: queues the events in order, then has the GUI manager process them.
    // Separate calls therefore test state that must last between frames, such as the hot control.
    void Send(std::initializer_list<InputEvent> events)
    {
        for (const InputEvent& event : events)
        {
            GetInputEventQueue().Push(event);
        }
        GetGUIManager().ProcessInputEvents();
        // Unused events would stay queued for the next frame; a frame's end drops them.
        GetInputEventQueue().Clear();
    }

    // Counts over every call since `results` was last cleared, not just the latest Send.
    int Clicks() const
    {
        int count = 0;
        for (const bool clicked : results)
        {
            count += clicked ? 1 : 0;
        }
        return count;
    }

    const Rectf kRect{0.0f, 0.0f, 50.0f, 20.0f};
    GUIStyle style;
    std::vector<bool> results;
    bool changed = false;
    // Makes the behaviour focus the button on a key-down event; set by the test between frames.
    bool focusNow = false;
};

TEST_F(NativeButton, ClicksOnAReleaseInsideAfterAPressInside)
{
    // Press, drag and release in one frame. The press makes the button hot; the release at (100,
    // 100) is outside its 50 x 20 rectangle, so it frees the hot control without a click or a
    // change.
    Send({MakeEvent(kInputEventMouseDown, 10, 10), MakeEvent(kInputEventMouseDrag, 100, 100),
          MakeEvent(kInputEventMouseUp, 100, 100)});
    EXPECT_EQ(Clicks(), 0) << "released outside";
    EXPECT_EQ(GUIState::GetHotControl(), 0);
    EXPECT_FALSE(changed);

    results.clear();
    // The press and the release go in separate frames, so the button must still be hot when the
    // second one starts.
    Send({MakeEvent(kInputEventMouseDown, 10, 10)});
    EXPECT_EQ(Clicks(), 0) << "not on the press";
    EXPECT_NE(GUIState::GetHotControl(), 0);
    Send({MakeEvent(kInputEventMouseUp, 12, 12)});
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(results.back()) << "on the release";
    EXPECT_TRUE(changed);
    EXPECT_EQ(GUIState::GetHotControl(), 0);
}

TEST_F(NativeButton, SpaceClicksTheFocusedButtonOnly)
{
    InputEvent space = MakeEvent(kInputEventKeyDown, 0, 0);
    // The space is given through the character; no key code is set.
    space.character = ' ';
    Send({space});
    EXPECT_EQ(Clicks(), 0) << "without focus";
    focusNow = true;
    results.clear();
    Send({space});
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(StyleDrawing, TextBindsTheFontTextureAfterTheNamesAreHandedOutAnew)
{
    GUIStyle style;
    // Draws once first, so that property ids kept by the drawing code are already in place before
    // the names change.
    style.Draw(GetGUIState(), Rectf(0.0f, 0.0f, 50.0f, 20.0f), Content("ab"), false, false, false, false);
    // Takes the larger id of the two names.
    HandKeptPropertyIdToAnotherName(std::max(FastPropertyName("_MainTex"), FastPropertyName("_Color")));
    // The text material made anew, after the names were, and a font that has a texture.
    ResetGUIDrawingForTests();
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    ASSERT_NE(texture, nullptr);
    font->GetWritableFields().m_Texture = PPtr<Texture>(texture->GetInstanceID());
    style.Draw(GetGUIState(), Rectf(0.0f, 0.0f, 50.0f, 20.0f), Content("ab"), false, false, false, false);
    Material* material = GetGUITextMaterial();
    ASSERT_NE(material, nullptr);
    // Looked up by name with the current ids. If the draw had used an id kept from before, the
    // font's texture would have gone to another property and this lookup would not find it.
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex")), texture.get());
}
} // namespace
