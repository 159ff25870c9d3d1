// Images on a canvas of the test scene: the simple, sliced, tiled and filled drawings handed to the
// canvas renderer, the setters and the repair after loading, the sizes from the sprite, and the
// alpha hit test with its mapping into sprite pixels.
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Text/UIVertex.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

// Fixture for images on an overlay canvas. Textures and sprites made by NewSprite are noted in
// m_Assets, since they belong to no scene object and have to be destroyed by hand. Vertices forces
// a rebuild before it reads, so a test can call setters and look at the outcome straight away.
class UIImages : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    void TearDown() override
    {
        // The scene goes first, as its images refer to the sprites destroyed below.
        UITestScene::TearDown();
        for (VorlaEngine::Object* object : m_Assets)
        {
            VorlaEngine::Object::DestroyImmediate(object);
        }
    }

    // An image of the given size with its pivot at its bottom-left corner, so its vertices run
    // from (0, 0) to the size.
    Image* NewImage(float width, float height, Sprite* sprite, Image::Type type = Image::Type::Simple)
    {
        GameObject* object = NewRectObject("Image", m_Canvas->get_gameObject());
        Add<VorlaEngine::CanvasRenderer>(object);
        Image* image = Add<Image>(object);
        auto* rect = static_cast<RectTransform*>(object->get_transform());
        rect->set_sizeDelta(Vector2(width, height));
        rect->set_pivot(Vector2(0, 0));
        image->set_sprite(sprite);
        image->set_type(type);
        return image;
    }

    // A sprite over the whole of a new texture of the given pixel size, at `pixelsPerUnit`, with
    // `border` (left, bottom, right, top). `alpha` is every pixel's alpha, except the left half's
    // when `leftTransparent`.
    Sprite* NewSprite(int32_t width, int32_t height, float pixelsPerUnit = 100, Vector4 border = Vector4(),
                      bool leftTransparent = false, bool readable = true)
    {
        // Allocated first, then constructed by hand with the pixel size.
        auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
        Texture2D::Construct(texture, width, height);
        auto* colors =
            reinterpret_cast<Managed::ArrayOf<Color>*>(Managed::NewArray(Managed::ClassOf<Color>(), width * height));
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                // Whole-number division: in a texture 8 wide, columns 0 to 3 are clear and 4 to 7
                // opaque.
                const bool clear = leftTransparent && x < width / 2;
                Managed::ArrayAt<Color>(colors, y * width + x) = Color(1, 1, 1, clear ? 0.0f : 1.0f);
            }
        }
        texture->SetPixels(colors);
        // The second argument gives up the readable copy of the pixels, hence the negation.
        // SetPixels has to come before it, as an unreadable texture no longer accepts pixels.
        texture->Apply(false, !readable);
        // Noted at once, ahead of the sprite that uses it.
        m_Assets.push_back(texture);
        Rect rect(0, 0, float(width), float(height));
        Vector2 pivot(0.5f, 0.5f);
        Sprite* sprite =
            Sprite::INTERNAL_CALL_Create(texture, &rect, &pivot, pixelsPerUnit, 0, SpriteMeshType::FullRect, &border);
        m_Assets.push_back(sprite);
        return sprite;
    }

    static std::vector<::UIVertex> Vertices(Graphic* graphic)
    {
        Canvas::ForceUpdateCanvases();
        auto& renderer = *static_cast<::UI::CanvasRenderer*>(graphic->get_canvasRenderer()->GetCachedPtr());
        return std::vector<::UIVertex>(renderer.GetVertices(), renderer.GetVertices() + renderer.GetVertexCount());
    }

    // The smallest and largest x and y of the vertices.
    static Vector4 Bounds(const std::vector<::UIVertex>& vertices)
    {
        // x and y hold the minima, z and w the maxima. Starting from the infinities lets the first
        // vertex replace all four; an empty list returns them unchanged.
        Vector4 b(INFINITY, INFINITY, -INFINITY, -INFINITY);
        for (const ::UIVertex& v : vertices)
        {
            b.x = std::min(b.x, v.position.x);
            b.y = std::min(b.y, v.position.y);
            b.z = std::max(b.z, v.position.x);
            b.w = std::max(b.w, v.position.y);
        }
        return b;
    }

    Canvas* m_Canvas = nullptr;
    std::vector<VorlaEngine::Object*> m_Assets;
};

TEST_F(UIImages, ASimpleImageKeepsTheSpritesAspectAroundThePivot)
{
    // The sprite is twice as wide as high. In a square of 100 it keeps the full width and takes a
    // height of 50, placed around the central pivot from -25 to 25.
    Image* image = NewImage(100, 100, NewSprite(200, 100), Image::Type::Simple);
    static_cast<RectTransform*>(image->get_transform())->set_pivot(Vector2(0.5f, 0.5f));
    image->set_preserveAspect(true);
    const Vector4 b = Bounds(Vertices(image));
    EXPECT_FLOAT_EQ(b.x, -50);
    EXPECT_FLOAT_EQ(b.z, 50);
    EXPECT_FLOAT_EQ(b.y, -25);
    EXPECT_FLOAT_EQ(b.w, 25);

    // Without a sprite the image is still drawn, as a quad in the white texture. It has no
    // preferred size, and SetNativeSize leaves the rectangle alone.
    Image* bare = NewImage(30, 20, nullptr);
    EXPECT_EQ(Vertices(bare).size(), 4u);
    EXPECT_EQ(bare->get_mainTexture(), Graphic::s_WhiteTexture);
    EXPECT_EQ(bare->get_preferredWidth(), 0);
    bare->SetNativeSize();
    EXPECT_EQ(static_cast<RectTransform*>(bare->get_transform())->get_sizeDelta(), Vector2(30, 20));
}

TEST_F(UIImages, ASlicedImageKeepsItsCornersAndMeetsInANarrowRectangle)
{
    Sprite* bordered = NewSprite(40, 40, 100, Vector4(10, 10, 10, 10));
    Image* image = NewImage(100, 60, bordered, Image::Type::Sliced);
    // A grid of three by three quads, listed column by column from the left, makes 36 vertices.
    // Without the centre quad 32 are left.
    EXPECT_EQ(Vertices(image).size(), 36u);
    image->set_fillCenter(false);
    std::vector<::UIVertex> vertices = Vertices(image);
    EXPECT_EQ(vertices.size(), 32u);
    // The first column: the left border keeps its 10 units.
    EXPECT_FLOAT_EQ(vertices[2].position.x, 10);

    // Two borders of 10 don't fit into a width of 10, so both are scaled by 10 / 20. The height of
    // 60 has room for its borders.
    Image* narrow = NewImage(10, 60, bordered, Image::Type::Sliced);
    vertices = Vertices(narrow);
    ASSERT_EQ(vertices.size(), 36u);
    // The borders shrink to 5 each; the centre column (quads 3 to 5) has no width.
    EXPECT_FLOAT_EQ(vertices[2].position.x, 5);
    // Vertices 12 and 14 are opposite corners of quad 3, the first of the centre column. Its quads
    // are still emitted, with no width.
    EXPECT_FLOAT_EQ(vertices[12].position.x, vertices[14].position.x);
    EXPECT_FLOAT_EQ(Bounds(vertices).z, 10);

    // A sprite without borders has nothing to slice, so a single quad covers the whole rectangle.
    Image* plain = NewImage(100, 60, NewSprite(40, 20), Image::Type::Sliced);
    plain->set_preserveAspect(true);
    const Vector4 b = Bounds(Vertices(plain));
    EXPECT_EQ(Vertices(plain).size(), 4u);
    EXPECT_FLOAT_EQ(b.z - b.x, 100) << "drawn as simple, without the aspect";
    EXPECT_FLOAT_EQ(b.w - b.y, 60);
}

TEST_F(UIImages, ATiledImageRepeatsItsCentreUpToAHundredTimesAnAxis)
{
    // A 100-pixel sprite at 100 pixels per unit on a canvas of 100: 100-unit tiles.
    Sprite* tile = NewSprite(100, 100);
    Image* image = NewImage(250, 100, tile, Image::Type::Tiled);
    std::vector<::UIVertex> vertices = Vertices(image);
    // 250 units hold two whole tiles and a half one. The last quad runs from 200 to 250 and its
    // texture coordinate is cut at 0.5, so the picture is clipped and not squeezed; the second
    // tile still reaches 1.
    ASSERT_EQ(vertices.size(), 12u);
    EXPECT_FLOAT_EQ(vertices[8].position.x, 200);
    EXPECT_FLOAT_EQ(vertices[10].position.x, 250);
    EXPECT_FLOAT_EQ(vertices[10].uv0.x, 0.5f);
    EXPECT_FLOAT_EQ(vertices[6].uv0.x, 1.0f);

    // At 100 units a tile this would take 1000 tiles along x. Past the limit the tile size becomes
    // the rectangle's size divided by 100, here 1000 by 2 units.
    Image* wide = NewImage(100000, 200, tile, Image::Type::Tiled);
    vertices = Vertices(wide);
    int32_t firstRow = 0;
    for (size_t i = 0; i < vertices.size(); i += 4)
    {
        // Counts the quads that start on the bottom edge, which gives the number of tiles along x.
        firstRow += vertices[i].position.y == 0 ? 1 : 0;
    }
    EXPECT_GE(firstRow, 100);
    // Leaves room for one more tile, as rounding can leave a sliver at the right edge.
    EXPECT_LE(firstRow, 101);
    EXPECT_FLOAT_EQ(vertices[1].position.y - vertices[0].position.y, 2) << "the height / 100 as well";

    // Borders that take the whole sprite leave a centre tile of no width: one stretched quad.
    Image* allBorder = NewImage(300, 300, NewSprite(40, 40, 100, Vector4(20, 10, 20, 10)), Image::Type::Tiled);
    allBorder->set_fillCenter(true);
    vertices = Vertices(allBorder);
    // One centre quad, two for each pair of opposite sides and four corners: nine quads, 36
    // vertices. Left and right borders of 20 use up the 40 pixels of width.
    EXPECT_EQ(vertices.size(), 4u * (1 + 2 + 2 + 4));
    for (const ::UIVertex& v : vertices)
    {
        // Dividing by a tile width of zero would give infinite or NaN positions.
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    }
}

TEST_F(UIImages, FillsShowThePartTheirMethodOriginAndAmountName)
{
    using M = Image::FillMethod;

    struct Case
    {
        const char* what;
        M method;
        int32_t origin;
        bool clockwise;
        float amount;
        size_t vertices;
        Vector4 bounds; // of the drawn vertices; unchecked when nothing is drawn
    };

    // The origin is an index whose meaning depends on the method: 1 is the right edge for
    // horizontal and the top edge for vertical. Radial 360 at origin 0 starts at the middle of the
    // bottom edge, so a clockwise quarter covers the bottom-left quadrant, half covers the left
    // side in two quads, and the other direction covers the right side. Radial 90 turns about a
    // corner, so its half is a triangle whose bounds are still the full square.
    const Case cases[] = {
        {"horizontal from the left", M::Horizontal, 0, true, 0.25f, 4, Vector4(0, 0, 25, 100)},
        {"horizontal from the right", M::Horizontal, 1, true, 0.25f, 4, Vector4(75, 0, 100, 100)},
        {"vertical from the top", M::Vertical, 1, true, 0.5f, 4, Vector4(0, 50, 100, 100)},
        {"radial 360 clockwise, a quarter", M::Radial360, 0, true, 0.25f, 4, Vector4(0, 0, 50, 50)},
        {"radial 360 clockwise, half", M::Radial360, 0, true, 0.5f, 8, Vector4(0, 0, 50, 100)},
        {"radial 360 counter-clockwise, half", M::Radial360, 0, false, 0.5f, 8, Vector4(50, 0, 100, 100)},
        {"radial 180, half", M::Radial180, 0, true, 0.5f, 4, Vector4(0, 0, 50, 100)},
        {"radial 90, half", M::Radial90, 0, true, 0.5f, 4, Vector4(0, 0, 100, 100)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Image* image = NewImage(100, 100, NewSprite(8, 8), Image::Type::Filled);
        image->set_fillMethod(c.method);
        image->set_fillOrigin(c.origin);
        image->set_fillClockwise(c.clockwise);
        image->set_fillAmount(c.amount);
        const std::vector<::UIVertex> vertices = Vertices(image);
        // Has to hold before the bounds are compared, and the checks further down index up to
        // vertex 3.
        ASSERT_EQ(vertices.size(), c.vertices);
        const Vector4 b = Bounds(vertices);
        EXPECT_NEAR(b.x, c.bounds.x, 1e-3f);
        EXPECT_NEAR(b.y, c.bounds.y, 1e-3f);
        EXPECT_NEAR(b.z, c.bounds.z, 1e-3f);
        EXPECT_NEAR(b.w, c.bounds.w, 1e-3f);
        if (c.method == M::Horizontal)
        {
            // The texture is cut along with the quad: a quarter of the width shows a quarter of
            // the sprite.
            EXPECT_NEAR(vertices[2].uv0.x - vertices[0].uv0.x, 0.25f, 1e-5f);
        }
        if (c.method == M::Radial90)
        {
            // Cut along the diagonal: two corners meet.
            int meeting = 0;
            for (size_t i = 0; i < 4; ++i)
            {
                // Starts after i, so each of the six pairs is compared once. The triangle is drawn
                // as a quad with two equal corners, which gives exactly one match.
                for (size_t j = i + 1; j < 4; ++j)
                {
                    meeting += vertices[i].position.x == vertices[j].position.x &&
                               vertices[i].position.y == vertices[j].position.y;
                }
            }
            EXPECT_EQ(meeting, 1);
        }
    }

    for (M method : {M::Horizontal, M::Vertical, M::Radial90, M::Radial180, M::Radial360})
    {
        SCOPED_TRACE(int(method));
        Image* image = NewImage(100, 100, NewSprite(8, 8), Image::Type::Filled);
        image->set_fillMethod(method);
        // So small an amount counts as nothing and draws no vertices, whatever the method.
        image->set_fillAmount(0.0005f);
        EXPECT_TRUE(Vertices(image).empty());
        // A full image is one plain quad even for the radial methods, which otherwise split the
        // rectangle into parts.
        image->set_fillAmount(1);
        const std::vector<::UIVertex> full = Vertices(image);
        ASSERT_EQ(full.size(), 4u);
        EXPECT_EQ(Bounds(full), Vector4(0, 0, 100, 100));
    }
}

TEST_F(UIImages, SettersClampAndLoadingRepairsImpossibleOrigins)
{
    Image* image = NewImage(10, 10, nullptr);
    image->set_fillAmount(1.5f);
    EXPECT_EQ(image->get_fillAmount(), 1);
    image->set_fillAmount(-1);
    EXPECT_EQ(image->get_fillAmount(), 0);
    // Back to 1 first. The amount is 0 at this point, so without this the NaN check would pass
    // even if the setter ignored NaN.
    image->set_fillAmount(1);
    image->set_fillAmount(NAN);
    EXPECT_EQ(image->get_fillAmount(), 0) << "NaN fills nothing";
    image->set_fillMethod(Image::FillMethod::Radial90);
    // Set after the method, because changing the method resets the origin.
    image->set_fillOrigin(3);
    // The same method again is no change, so origin 3 survives. The switch to another method below
    // puts it back to 0.
    image->set_fillMethod(Image::FillMethod::Radial90);
    EXPECT_EQ(image->get_fillOrigin(), 3);
    image->set_fillMethod(Image::FillMethod::Radial180);
    EXPECT_EQ(image->get_fillOrigin(), 0);

    struct Case
    {
        Image::FillMethod method;
        int32_t origin;
        float amount;
        int32_t repairedOrigin;
        float repairedAmount;
    };

    // Horizontal and vertical have two origins, the radial methods four. An origin outside its
    // method's range becomes 0, as with vertical 3, radial 360 with 4 and horizontal -1, while
    // radial 90 keeps its 3. Amounts are clamped to 0 to 1 and NaN becomes 0.
    const Case cases[] = {
        {Image::FillMethod::Vertical, 3, 0.5f, 0, 0.5f},
        {Image::FillMethod::Radial90, 3, 2.0f, 3, 1.0f},
        {Image::FillMethod::Radial360, 4, -1.0f, 0, 0.0f},
        {Image::FillMethod::Horizontal, -1, 0.25f, 0, 0.25f},
        {Image::FillMethod::Radial180, 1, NAN, 1, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Written straight to the fields, past the clamping setters, as loaded data would be.
        image->m_FillMethod = c.method;
        image->m_FillOrigin = c.origin;
        image->m_FillAmount = c.amount;
        image->OnAfterDeserialize();
        EXPECT_EQ(image->m_FillOrigin, c.repairedOrigin) << int(c.method);
        EXPECT_EQ(image->m_FillAmount, c.repairedAmount) << int(c.method);
    }
}

TEST_F(UIImages, SizesComeFromTheSpriteInCanvasUnits)
{
    m_Canvas->set_referencePixelsPerUnit(100);
    Image* image = NewImage(10, 10, NewSprite(80, 40, 200, Vector4(6, 4, 10, 8)));
    // The sprite's 200 pixels per unit over the canvas's 100 gives 2, so 80 by 40 pixels prefer 40
    // by 20 units.
    EXPECT_FLOAT_EQ(image->get_pixelsPerUnit(), 2);
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 40);
    EXPECT_FLOAT_EQ(image->get_preferredHeight(), 20);
    image->set_type(Image::Type::Sliced);
    // A sliced image can shrink down to its borders: left 6 and right 10 make 16 pixels, or 8
    // units; bottom 4 and top 8 make 12 pixels, or 6 units.
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 8);
    EXPECT_FLOAT_EQ(image->get_preferredHeight(), 6);
    image->SetNativeSize();
    // The native size comes from the whole sprite, even for a sliced image.
    EXPECT_EQ(static_cast<RectTransform*>(image->get_transform())->get_sizeDelta(), Vector2(40, 20));
}

TEST_F(UIImages, TheAlphaHitTestReadsTheSpriteUnderThePoint)
{
    Image* image = NewImage(100, 100, NewSprite(8, 8, 100, Vector4(), true));
    auto screen = [&](float x, float y)
    {
        // The canvas centre is the screen centre; the image's pivot is its bottom-left corner.
        return Vector2(kScreenWidth / 2.0f + x, kScreenHeight / 2.0f + y);
    };
    // The point lies on a transparent pixel and still hits, because the default threshold of 1
    // skips the lookup.
    EXPECT_TRUE(image->IsRaycastLocationValid(screen(10, 50), nullptr)) << "threshold 1: no test";
    image->set_eventAlphaThreshold(0.5f);
    // 10 of 100 units is 0.8 of 8 pixels, in the clear left half. The point at 90 maps to 7.2, in
    // the opaque half.
    EXPECT_FALSE(image->IsRaycastLocationValid(screen(10, 50), nullptr));
    EXPECT_TRUE(image->IsRaycastLocationValid(screen(90, 50), nullptr));

    Image* unreadable = NewImage(100, 100, NewSprite(8, 8, 100, Vector4(), true, false));
    unreadable->set_eventAlphaThreshold(0.5f);
    bool hit = false;
    const std::string logged = Logged([&] { hit = unreadable->IsRaycastLocationValid(screen(10, 50), nullptr); });
    // When the pixels can't be read the image reports the error and counts as hit, so it stays
    // clickable.
    EXPECT_TRUE(hit);
    EXPECT_NE(logged.find("readable"), std::string::npos) << logged;

    Image* empty = NewImage(100, 100, NewSprite(8, 8, 100, Vector4(), true));
    empty->set_eventAlphaThreshold(0.5f);
    // A sprite with no width, cut from the existing texture. No pixel lies under the point, so the
    // test misses, and there is nothing to draw.
    Rect nothing(0, 0, 0, 8);
    Vector2 pivot(0.5f, 0.5f);
    Vector4 border;
    Sprite* flat = Sprite::INTERNAL_CALL_Create(empty->get_sprite()->get_texture(), &nothing, &pivot, 100, 0,
                                                SpriteMeshType::FullRect, &border);
    // The image needs a real sprite here: with a null one the checks below would test the case
    // without a sprite.
    ASSERT_NE(flat, nullptr);
    m_Assets.push_back(flat);
    empty->set_sprite(flat);
    EXPECT_FALSE(empty->IsRaycastLocationValid(screen(50, 50), nullptr));
    EXPECT_TRUE(Vertices(empty).empty());
}

TEST_F(UIImages, SlicedPointsMapIntoTheSpritesBordersAndCentre)
{
    Image* image = NewImage(200, 200, NewSprite(40, 40, 100, Vector4(10, 10, 10, 10)), Image::Type::Sliced);
    const Rect rect(0, 0, 200, 200);
    // Inside the borders units map one to one to pixels, measured from the nearer edge: 5 from the
    // left is pixel 5, and 195, which is 5 from the right, is pixel 40 - 5 = 35.
    EXPECT_FLOAT_EQ(image->MapCoordinate(Vector2(5, 5), rect).x, 5);
    EXPECT_FLOAT_EQ(image->MapCoordinate(Vector2(195, 5), rect).x, 35);
    // The centre is stretched from 20 pixels to 180 units, so 100 is (100 - 10) / 180 = half of
    // the way through it, at pixel 10 + 10 = 20.
    EXPECT_FLOAT_EQ(image->MapCoordinate(Vector2(100, 5), rect).x, 20);
    image->set_type(Image::Type::Tiled);
    // A tiled centre repeats instead of stretching: 35 - 10 = 25, which wraps to 5, and the left
    // border of 10 is added back.
    EXPECT_FLOAT_EQ(image->MapCoordinate(Vector2(35, 5), rect).x, 15) << "25 into the centre, wrapped at 20";
}
} // namespace
} // namespace UITesting
