/*
 * Draws a sprite as a list of quads, four vertices each, in one of four ways: stretched, sliced
 * along its borders, tiled, or partly filled. Property setters store a value and mark the graphic
 * dirty; OnFillVBO later reads the fields and hands over to the generator for the current type.
 * The generators share static scratch arrays, so one image's mesh must be finished before
 * another's is begun. The same sprite and border arithmetic also serves the layout sizes and the
 * hit test, which maps a screen point back to a texel and compares its alpha. The end of the code
 * registers the class and its enums with the managed runtime.
 */
#include "ScriptAPI/UI/Image.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/VorlaException.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"
#include "ScriptAPI/UI/UITexts.h"
#include "ScriptAPI/UI/VertexList.h"

#include <cmath>
#include <string>

namespace VorlaEngine::UI
{
// Four-corner work space shared by all images. The first pair holds the cut lines of a sliced
// sprite; the second holds the one quad that FractionQuad writes, RadialCut trims in place and
// EmitCorners reads, in that order. Nothing in them is meant to last beyond one drawing.
Managed::ArrayOf<Vector2>* Image::s_VertScratch = nullptr;
Managed::ArrayOf<Vector2>* Image::s_UVScratch = nullptr;
Managed::ArrayOf<Vector2>* Image::s_Xy = nullptr;
Managed::ArrayOf<Vector2>* Image::s_Uv = nullptr;

namespace
{
// Tells a usable object from one that is null or already destroyed, which a plain pointer test
// would miss.
bool Alive(const VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

// Takes the static by reference so that the array made on first use, or on the first use after a
// reset, is kept there for later calls.
Managed::ArrayOf<Vector2>* Corners(Managed::ArrayOf<Vector2>*& slot)
{
    if (slot == nullptr)
    {
        slot = reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), 4));
    }
    return slot;
}

Vector2& At(Managed::ArrayOf<Vector2>* corners, int32_t index)
{
    return Managed::ArrayAt<Vector2>(corners, index);
}

// Lets code loop over axes: for a border or padding, index 0 or 1 is the near side (left or
// bottom) and index + 2 the far side (right or top) of the same axis.
float VectorPart(const Vector4& v, int32_t index)
{
    switch (index)
    {
        case 0:
            return v.x;
        case 1:
            return v.y;
        case 2:
            return v.z;
        default:
            return v.w;
    }
}

void SetComponent(Vector4& v, int32_t index, float value)
{
    switch (index)
    {
        case 0:
            v.x = value;
            break;
        case 1:
            v.y = value;
            break;
        case 2:
            v.z = value;
            break;
        default:
            v.w = value;
            break;
    }
}

// A size that can divide: positive and finite.
bool Usable(float size)
{
    return size > 0.0f && std::isfinite(size);
}

// The quad of a range of fractions of the drawn area and UV rectangle, into s_Xy and s_Uv.
void FractionQuad(const Vector4& v, const Vector4& outer, float x0, float x1, float y0, float y1)
{
    Managed::ArrayOf<Vector2>* xy = Corners(Image::s_Xy);
    Managed::ArrayOf<Vector2>* uv = Corners(Image::s_Uv);
    // Corners run lower left, upper left, upper right, lower right. RadialCut relies on this
    // order: from any corner, +2 modulo 4 is the opposite one. With x0 = 0.5 and x1 = 1 on an area
    // from 0 to 100, the corners lie at x = 50, 50, 100, 100.
    const float fx[] = {x0, x0, x1, x1};
    const float fy[] = {y0, y1, y1, y0};
    for (int32_t i = 0; i < 4; ++i)
    {
        At(xy, i) = Vector2(Mathf::Lerp(v.x, v.z, fx[i]), Mathf::Lerp(v.y, v.w, fy[i]));
        At(uv, i) = Vector2(Mathf::Lerp(outer.x, outer.z, fx[i]), Mathf::Lerp(outer.y, outer.w, fy[i]));
    }
}

// The vertex is a private copy, used as a template: its colour and other parts carry over to all
// four corners while position and UV are overwritten. FractionQuad must have run first, as it
// makes and fills the arrays read here.
void EmitCorners(Graphic::VertexList* vbo, UIVertex vertex)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        vertex.position = Vector3(At(Image::s_Xy, i).x, At(Image::s_Xy, i).y, 0.0f);
        vertex.uv0 = At(Image::s_Uv, i);
        vbo->Add(vertex);
    }
}
} // namespace

void Image::Construct(Image* self)
{
    MaskableGraphic::Construct(self);
    self->m_Type = Type::Simple;
    self->m_FillCenter = true;
    self->m_FillMethod = FillMethod::Radial360;
    self->m_FillAmount = 1.0f;
    self->m_FillClockwise = true;
    // A threshold of 1 switches the alpha test off, so by default the whole rectangle takes hits
    // and the texture is not read.
    self->m_EventAlphaThreshold = 1.0f;
}

// A new sprite can change the texture and the preferred size as well as the mesh, so everything is
// marked dirty, where the shape settings below mark the vertices alone.
void Image::set_sprite(Sprite* value)
{
    if (SetPropertyUtility::SetClass(m_Sprite, value))
    {
        SetAllDirty();
    }
}

// An override that was destroyed falls back to the ordinary sprite just as an unset one does. The
// fallback may itself be null or destroyed, so callers test the result with Alive before using it.
Sprite* Image::get_overrideSprite()
{
    return Alive(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

void Image::set_overrideSprite(Sprite* value)
{
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
    {
        SetAllDirty();
    }
}

void Image::set_type(Type value)
{
    if (SetPropertyUtility::SetStruct(m_Type, value))
    {
        SetVerticesDirty();
    }
}

void Image::set_preserveAspect(bool value)
{
    if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
    {
        SetVerticesDirty();
    }
}

void Image::set_fillCenter(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillCenter, value))
    {
        SetVerticesDirty();
    }
}

void Image::set_fillMethod(FillMethod value)
{
    if (SetPropertyUtility::SetStruct(m_FillMethod, value))
    {
        SetVerticesDirty();
        // An origin's number means something different for each method, and 3 has no meaning for a
        // bar, so a new method starts from origin 0. A caller setting both must therefore set the
        // method first, or the origin is lost.
        m_FillOrigin = 0;
    }
}

// The value is brought into range before it is compared with the stored one: 1.7 becomes 1, so
// setting it on a full image changes nothing. NaN is turned into 0 instead of being handed to the
// clamp.
void Image::set_fillAmount(float value)
{
    if (SetPropertyUtility::SetStruct(m_FillAmount, std::isnan(value) ? 0.0f : Mathf::Clamp01(value)))
    {
        SetVerticesDirty();
    }
}

void Image::set_fillClockwise(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
    {
        SetVerticesDirty();
    }
}

void Image::set_fillOrigin(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
    {
        SetVerticesDirty();
    }
}

// Without a sprite the plain white texture is used, so the base class's quad shows just the
// graphic's colour.
Texture* Image::get_mainTexture()
{
    Sprite* sprite = get_overrideSprite();
    return Alive(sprite) ? sprite->get_texture() : s_WhiteTexture;
}

bool Image::get_hasBorder()
{
    Sprite* sprite = get_overrideSprite();
    if (!Alive(sprite))
    {
        return false;
    }
    const Vector4 border = sprite->get_border();
    // The sum of squares is above zero as soon as one side has a border, so a sprite with a single
    // bordered edge still counts.
    return border.x * border.x + border.y * border.y + border.z * border.z + border.w * border.w > 0.0f;
}

// Gives the number of sprite pixels to one unit of the rectangle; pixel sizes are divided by it. A
// sprite of 200 pixels per unit on a canvas with a reference of 100 gives 2, so a 10 pixel border
// is drawn 5 units wide. The figure is taken from m_Sprite even while an override is shown. A zero
// reference gives an infinite or NaN result, which the sliced and tiled generators refuse.
float Image::get_pixelsPerUnit()
{
    const float spritePixelsPerUnit = Alive(m_Sprite) ? m_Sprite->get_pixelsPerUnit() : 100.0f;
    Canvas* canvas = get_canvas();
    const float referencePixelsPerUnit = Alive(canvas) ? canvas->get_referencePixelsPerUnit() : 100.0f;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

// Loaded data does not pass through the setters, so their ranges are restored here. A bar knows
// origins 0 and 1, the radial methods 0 to 3: a stored 2 becomes 0 for Horizontal but stays 2 for
// Radial360. The radial code uses the origin to pick corners of a four-element array, so an index
// outside it must not get through.
void Image::OnAfterDeserialize()
{
    const bool bar = m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical;
    if (m_FillOrigin < 0 || (bar && m_FillOrigin > 1) || m_FillOrigin > 3)
    {
        m_FillOrigin = 0;
    }
    // A stored NaN clamps to nothing: it fills nothing.
    m_FillAmount = std::isnan(m_FillAmount) ? 0.0f : Mathf::Clamp(m_FillAmount, 0.0f, 1.0f);
}

UIVertex Image::TemplateVertex()
{
    UIVertex vertex = UIVertex::simpleVert;
    vertex.color = Color32(m_Color);
    return vertex;
}

// Without a live sprite the base class draws the plain quad. The generators called from here take
// it for granted that the sprite is alive and has a usable size, and do not test it again.
void Image::OnFillVBO(VertexList* vbo)
{
    Sprite* sprite = get_overrideSprite();
    if (!Alive(sprite))
    {
        MaskableGraphic::OnFillVBO(vbo);
        return;
    }
    // Every drawing divides by the sprite's size somewhere.
    const Rect spriteRect = sprite->get_rect();
    // The rounded size is tested because GetDrawingDimensions divides by the rounded size: a width
    // of 0.4 is positive but rounds to 0. Such a sprite draws nothing.
    if (!Usable(Mathf::Round(spriteRect.width())) || !Usable(Mathf::Round(spriteRect.height())))
    {
        return;
    }
    // Aspect is kept for simple and filled drawing alone; sliced and tiled images always cover the
    // whole rectangle.
    switch (m_Type)
    {
        case Type::Simple:
            GenerateSimpleSprite(vbo, m_PreserveAspect);
            break;
        case Type::Sliced:
            GenerateSlicedSprite(vbo);
            break;
        case Type::Tiled:
            GenerateTiledSprite(vbo);
            break;
        case Type::Filled:
            GenerateFilledSprite(vbo, m_PreserveAspect);
            break;
        default:
            break;
    }
}

// Returns the drawn area as left, bottom, right, top, with the sprite's transparent padding taken
// off in proportion. For a sprite 100 pixels wide with padding of 10 on the left and 20 on the
// right, the fractions are 0.1 and 0.8, so in a rectangle from 0 to 200 it is drawn from 20 to
// 160.
Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect)
{
    Sprite* sprite = get_overrideSprite();
    const Vector4 padding = Sprites::DataUtility::GetPadding(sprite);
    const Vector2 size(sprite->get_rect().width(), sprite->get_rect().height());
    Rect r = GetPixelAdjustedRect();
    const float spriteW = Mathf::Round(size.x);
    const float spriteH = Mathf::Round(size.y);
    const Vector4 v(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW,
                    (spriteH - padding.w) / spriteH);
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0.0f)
    {
        // The side that is too long is shortened and the space this frees is shared out by the
        // pivot. A 2:1 sprite in a 100 by 100 rectangle gets a height of 50; with a pivot of 0.5
        // the area moves up by 25 and is centred, with a pivot of 0 it stays at the bottom. The
        // old length must be read before the setter overwrites it.
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width() / r.height();
        const Vector2 pivot = get_rectTransform()->get_pivot();
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.height();
            r.set_height(r.width() * (1.0f / spriteRatio));
            r.set_y(r.y() + (oldHeight - r.height()) * pivot.y);
        }
        else
        {
            const float oldWidth = r.width();
            r.set_width(r.height() * spriteRatio);
            r.set_x(r.x() + (oldWidth - r.width()) * pivot.x);
        }
    }
    return Vector4(r.x() + r.width() * v.x, r.y() + r.height() * v.y, r.x() + r.width() * v.z,
                   r.y() + r.height() * v.w);
}

// Writes the four vertices straight into space appended to the list, in the same corner order as
// FractionQuad. When no space is given, the quad is left out.
void Image::AddQuad(VertexList* vbo, UIVertex v, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax)
{
    UIVertex* quad = Detail::AppendVertexSpace(vbo, 4);
    if (quad == nullptr)
    {
        return;
    }
    const Vector2 positions[] = {posMin, Vector2(posMin.x, posMax.y), posMax, Vector2(posMax.x, posMin.y)};
    const Vector2 uvs[] = {uvMin, Vector2(uvMin.x, uvMax.y), uvMax, Vector2(uvMax.x, uvMin.y)};
    for (int32_t i = 0; i < 4; ++i)
    {
        quad[i] = v;
        quad[i].position = Vector3(positions[i].x, positions[i].y, 0.0f);
        quad[i].uv0 = uvs[i];
    }
}

// Shrinks two opposite borders in proportion when the rectangle is too small for both, so they
// meet instead of overlapping. Borders of 30 and 10 in a width of 20 are scaled by 0.5 to 15 and
// 5. Each axis is treated on its own, and a combined size of 0 is left alone because it would be
// divided by.
Vector4 Image::GetAdjustedBorders(Vector4 border, Rect rect)
{
    for (int32_t axis = 0; axis <= 1; ++axis)
    {
        const float combined = VectorPart(border, axis) + VectorPart(border, axis + 2);
        const float size = axis == 0 ? rect.width() : rect.height();
        if (size < combined && combined != 0.0f)
        {
            const float borderScale = size / combined;
            SetComponent(border, axis, VectorPart(border, axis) * borderScale);
            SetComponent(border, axis + 2, VectorPart(border, axis + 2) * borderScale);
        }
    }
    return border;
}

// The outer UVs cover the sprite without its padding, which matches the area GetDrawingDimensions
// returns; the two have to be used together or the picture would be stretched.
void Image::GenerateSimpleSprite(VertexList* vbo, bool preserveAspect)
{
    const UIVertex vertex = TemplateVertex();
    const Vector4 v = GetDrawingDimensions(preserveAspect);
    const Vector4 uv = Sprites::DataUtility::GetOuterUV(get_overrideSprite());
    AddQuad(vbo, vertex, Vector2(v.x, v.y), Vector2(v.z, v.w), Vector2(uv.x, uv.y), Vector2(uv.z, uv.w));
}

// Cuts the rectangle into a 3 by 3 grid: corners keep their size, edges stretch along one axis and
// the centre along both. Without a border there is nothing to cut, and the sprite is drawn as one
// quad over the rectangle, without keeping its aspect.
void Image::GenerateSlicedSprite(VertexList* vbo)
{
    if (!get_hasBorder())
    {
        GenerateSimpleSprite(vbo, false);
        return;
    }
    const float pixelsPerUnit = get_pixelsPerUnit();
    if (!Usable(pixelsPerUnit))
    {
        return;
    }
    Sprite* sprite = get_overrideSprite();
    const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite);
    const Vector4 inner = Sprites::DataUtility::GetInnerUV(sprite);
    Vector4 padding = Sprites::DataUtility::GetPadding(sprite);
    Vector4 border = sprite->get_border();
    const Rect rect = GetPixelAdjustedRect();
    border = GetAdjustedBorders(
        Vector4(border.x / pixelsPerUnit, border.y / pixelsPerUnit, border.z / pixelsPerUnit, border.w / pixelsPerUnit),
        rect);
    padding = Vector4(padding.x / pixelsPerUnit, padding.y / pixelsPerUnit, padding.z / pixelsPerUnit,
                      padding.w / pixelsPerUnit);
    Managed::ArrayOf<Vector2>* verts = Corners(s_VertScratch);
    Managed::ArrayOf<Vector2>* uvs = Corners(s_UVScratch);
    // Each element holds one cut line per axis, x for the columns and y for the rows, so four
    // elements describe the whole grid. A rectangle 100 wide with borders of 10 and no padding has
    // its cuts at x = 0, 10, 90 and 100. They are measured from the rectangle's lower left corner
    // until the loop below adds its position.
    At(verts, 0) = Vector2(padding.x, padding.y);
    At(verts, 1) = Vector2(border.x, border.y);
    At(verts, 2) = Vector2(rect.width() - border.z, rect.height() - border.w);
    At(verts, 3) = Vector2(rect.width() - padding.z, rect.height() - padding.w);
    for (int32_t i = 0; i < 4; ++i)
    {
        At(verts, i).x += rect.x();
        At(verts, i).y += rect.y();
    }
    At(uvs, 0) = Vector2(outer.x, outer.y);
    At(uvs, 1) = Vector2(inner.x, inner.y);
    At(uvs, 2) = Vector2(inner.z, inner.w);
    At(uvs, 3) = Vector2(outer.z, outer.w);
    const UIVertex vertex = TemplateVertex();
    for (int32_t x = 0; x < 3; ++x)
    {
        const int32_t x2 = x + 1;
        for (int32_t y = 0; y < 3; ++y)
        {
            // The middle cell is the fill; leaving it out gives a frame of eight quads.
            if (!m_FillCenter && x == 1 && y == 1)
            {
                continue;
            }
            const int32_t y2 = y + 1;
            // A cell takes its x from the column's element and its y from the row's, and its UVs
            // in the same way, so position and texture are cut along matching lines.
            AddQuad(vbo, vertex, Vector2(At(verts, x).x, At(verts, y).y), Vector2(At(verts, x2).x, At(verts, y2).y),
                    Vector2(At(uvs, x).x, At(uvs, y).y), Vector2(At(uvs, x2).x, At(uvs, y2).y));
        }
    }
}

// Repeats the sprite's centre over the area inside the borders, repeats the edge strips along the
// sides and draws each corner once. Tiles at the far end are cut, not squeezed. Positions are
// worked out from the rectangle's lower left corner, and the quad helper adds its place.
void Image::GenerateTiledSprite(VertexList* vbo)
{
    const float pixelsPerUnit = get_pixelsPerUnit();
    if (!Usable(pixelsPerUnit))
    {
        return;
    }
    Sprite* sprite = get_overrideSprite();
    const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite);
    const Vector4 inner = Sprites::DataUtility::GetInnerUV(sprite);
    const Vector4 border = sprite->get_border();
    const Vector2 spriteSize(sprite->get_rect().width(), sprite->get_rect().height());
    const Rect rect = GetPixelAdjustedRect();
    // The tile is what the borders leave of the sprite, in rectangle units. A 64 pixel sprite with
    // borders of 8, at a ratio of 1, gives a tile of 48. The full borders are subtracted here; the
    // ones shrunk to fit the rectangle serve only to place the area being tiled.
    float tileWidth = (spriteSize.x - border.x - border.z) / pixelsPerUnit;
    float tileHeight = (spriteSize.y - border.y - border.w) / pixelsPerUnit;
    const Vector4 adjusted = GetAdjustedBorders(
        Vector4(border.x / pixelsPerUnit, border.y / pixelsPerUnit, border.z / pixelsPerUnit, border.w / pixelsPerUnit),
        rect);
    const float xMin = adjusted.x;
    const float yMin = adjusted.y;
    const float xMax = rect.width() - adjusted.z;
    const float yMax = rect.height() - adjusted.w;
    // A centre tile of no size (its borders take the whole sprite) is drawn as one stretched quad
    // rather than looped over, and the tile limit does not apply to it.
    const bool loops = tileWidth > 0.0f && tileHeight > 0.0f && std::isfinite(tileWidth) && std::isfinite(tileHeight);
    // As soon as one axis would need more tiles than the limit, the tile is resized on both, to
    // the span divided by the limit. This bounds the number of vertices for a tiny sprite in a
    // huge rectangle.
    if (loops && (xMax - xMin > tileWidth * kMaxTilesPerAxis || yMax - yMin > tileHeight * kMaxTilesPerAxis))
    {
        tileWidth = (xMax - xMin) / kMaxTilesPerAxis;
        tileHeight = (yMax - yMin) / kMaxTilesPerAxis;
    }
    const Vector2 uvMin(inner.x, inner.y);
    const Vector2 uvMax(inner.z, inner.w);
    const UIVertex vertex = TemplateVertex();
    const Vector2 offset(rect.x(), rect.y());
    auto quad = [&](Vector2 posMin, Vector2 posMax, Vector2 quadUvMin, Vector2 quadUvMax)
    {
        AddQuad(vbo, vertex, posMin + offset, posMax + offset, quadUvMin, quadUvMax);
    };
    // Without looping the step is the whole span, so the same stepping code yields a single
    // stretched tile. A span of zero or less yields none, as the stepper refuses such a step.
    const float rowStep = loops ? tileHeight : yMax - yMin;
    const float columnStep = loops ? tileWidth : xMax - xMin;
    // The steps from `from` to `to`: each gives its start, its end (cut at `to`) and the fraction of
    // the step it keeps. Counted, not summed, so a step lost in the start's precision cannot loop for
    // ever; there are never more than the limit's tiles and the cut one.
    auto steps = [](float from, float to, float step, auto&& each)
    {
        // Written as a negated comparison so that a NaN step is refused too.
        if (!(step > 0.0f))
        {
            return;
        }
        for (int32_t i = 0; i <= kMaxTilesPerAxis; ++i)
        {
            const float start = from + float(i) * step;
            if (!(start < to))
            {
                return;
            }
            const float end = start + step;
            if (end > to)
            {
                // With a step of 48 from 8 to 192, three whole tiles end at 152 and the fourth is
                // cut from 200 to 192, keeping 40 / 48 or about 0.83 of itself. Callers cut the UV
                // range by the same fraction, so the picture is cropped at its normal scale.
                each(start, to, (to - start) / (end - start));
                return;
            }
            each(start, end, 1.0f);
        }
    };
    // Rows are stepped outside and columns inside, so a tile in the top right corner may be cut on
    // both axes at once.
    if (m_FillCenter)
    {
        steps(yMin, yMax, rowStep,
              [&](float y1, float y2, float rowKept)
              {
                  const float topUv = uvMin.y + (uvMax.y - uvMin.y) * rowKept;
                  steps(xMin, xMax, columnStep,
                        [&](float x1, float x2, float columnKept)
                        {
                            const float rightUv = uvMin.x + (uvMax.x - uvMin.x) * columnKept;
                            quad(Vector2(x1, y1), Vector2(x2, y2), uvMin, Vector2(rightUv, topUv));
                        });
              });
    }
    if (!get_hasBorder())
    {
        return;
    }
    // Left and right strips, tiled with the same row step as the centre so that their seams line
    // up. Across the strip the UVs run from the outer to the inner edge; along it they follow the
    // tile and its cut.
    steps(yMin, yMax, rowStep,
          [&](float y1, float y2, float kept)
          {
              const float topUv = uvMin.y + (uvMax.y - uvMin.y) * kept;
              quad(Vector2(0.0f, y1), Vector2(xMin, y2), Vector2(outer.x, uvMin.y), Vector2(uvMin.x, topUv));
              quad(Vector2(xMax, y1), Vector2(rect.width(), y2), Vector2(uvMax.x, uvMin.y), Vector2(outer.z, topUv));
          });
    // Bottom and top strips, the same with the axes exchanged.
    steps(xMin, xMax, columnStep,
          [&](float x1, float x2, float kept)
          {
              const float rightUv = uvMin.x + (uvMax.x - uvMin.x) * kept;
              quad(Vector2(x1, 0.0f), Vector2(x2, yMin), Vector2(uvMin.x, outer.y), Vector2(rightUv, uvMin.y));
              quad(Vector2(x1, yMax), Vector2(x2, rect.height()), Vector2(uvMin.x, uvMax.y), Vector2(rightUv, outer.w));
          });
    // The corners, once each and uncut. A side without a border gives its corners no width or no
    // height.
    quad(Vector2(0.0f, 0.0f), Vector2(xMin, yMin), Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
    quad(Vector2(xMax, 0.0f), Vector2(rect.width(), yMin), Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
    quad(Vector2(0.0f, yMax), Vector2(xMin, rect.height()), Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
    quad(Vector2(xMax, yMax), Vector2(rect.width(), rect.height()), Vector2(uvMax.x, uvMax.y),
         Vector2(outer.z, outer.w));
}

// A bar narrows the drawn area and its UVs. A radial fill splits the area into one, two or four
// pieces, each swept through a quarter turn about one of its own corners, and drops the pieces the
// sweep has not reached.
void Image::GenerateFilledSprite(VertexList* vbo, bool preserveAspect)
{
    // Written so that a NaN amount, which only a field set around the setter holds, draws nothing.
    if (!(m_FillAmount >= 0.001f))
    {
        return;
    }
    Vector4 v = GetDrawingDimensions(preserveAspect);
    Vector4 outer = Sprites::DataUtility::GetOuterUV(get_overrideSprite());
    const UIVertex vertex = TemplateVertex();
    if (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        if (m_FillMethod == FillMethod::Horizontal)
        {
            // Area and UVs shrink by the same fraction, so the picture is uncovered and not
            // squeezed. At an amount of 0.25 on an area from 0 to 200, origin 0 draws 0 to 50 and
            // origin 1 draws 150 to 200.
            const float fill = (v.z - v.x) * m_FillAmount;
            const float uvFill = (outer.z - outer.x) * m_FillAmount;
            if (m_FillOrigin == 1)
            {
                v.x = v.z - fill;
                outer.x = outer.z - uvFill;
            }
            else
            {
                v.z = v.x + fill;
                outer.z = outer.x + uvFill;
            }
        }
        else
        {
            const float fill = (v.w - v.y) * m_FillAmount;
            const float uvFill = (outer.w - outer.y) * m_FillAmount;
            if (m_FillOrigin == 1)
            {
                v.y = v.w - fill;
                outer.y = outer.w - uvFill;
            }
            else
            {
                v.w = v.y + fill;
                outer.w = outer.y + uvFill;
            }
        }
    }
    // Loads the scratch quad with the whole area, which for a bar has already been narrowed. A bar
    // or a full image is then complete as it stands; a quarter sweep is cut from this same quad.
    FractionQuad(v, outer, 0.0f, 1.0f, 0.0f, 1.0f);
    if (m_FillAmount >= 1.0f || m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        EmitCorners(vbo, vertex);
        return;
    }
    if (m_FillMethod == FillMethod::Radial90)
    {
        if (RadialCut(s_Xy, s_Uv, m_FillAmount, m_FillClockwise, m_FillOrigin))
        {
            EmitCorners(vbo, vertex);
        }
        return;
    }
    if (m_FillMethod == FillMethod::Radial180)
    {
        // Each half covers a quarter turn about the middle of the origin's edge. Origins 0 and 2
        // split the area into left and right halves, 1 and 3 into top and bottom, with the halves
        // ordered clockwise as seen from that edge.
        for (int32_t side = 0; side < 2; ++side)
        {
            float fx0 = 0.0f;
            float fx1 = 1.0f;
            float fy0 = 0.0f;
            float fy1 = 1.0f;
            const int32_t even = m_FillOrigin > 1 ? 1 : 0;
            if (m_FillOrigin == 0 || m_FillOrigin == 2)
            {
                fx0 = side == even ? 0.0f : 0.5f;
                fx1 = side == even ? 0.5f : 1.0f;
            }
            else
            {
                fy0 = side == even ? 0.5f : 0.0f;
                fy1 = side == even ? 1.0f : 0.5f;
            }
            FractionQuad(v, outer, fx0, fx1, fy0, fy1);
            // Doubling the amount gives each half its own 0 to 1 range. At 0.75 clockwise, side 0
            // gets 1.5, clamped to 1, and side 1 gets 0.5; the other direction fills side 1 first.
            const float value = Mathf::Clamp01(m_FillAmount * 2.0f - float(m_FillClockwise ? side : 1 - side));
            // The index picks the half's corner that touches the middle of the origin's edge. For
            // origin 0, side 0 is the left half and turns about corner 3, its lower right; side 1
            // is the right half and turns about corner 0, its lower left. Both are the bottom
            // centre.
            if (RadialCut(s_Xy, s_Uv, value, m_FillClockwise, ((side + m_FillOrigin + 3) % 4 + 4) % 4))
            {
                EmitCorners(vbo, vertex);
            }
        }
        return;
    }
    if (m_FillMethod == FillMethod::Radial360)
    {
        // The quarters run lower left, upper left, upper right, lower right, which is clockwise
        // from the bottom.
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            const float fx0 = corner < 2 ? 0.0f : 0.5f;
            const float fx1 = corner < 2 ? 0.5f : 1.0f;
            const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
            const float fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
            FractionQuad(v, outer, fx0, fx1, fy0, fy1);
            // Turns the quarter's place into its rank in the sweep. With origin 0 the lower left
            // comes first when clockwise; with origin 1 the lower right has rank 0, so the sweep
            // starts at the right edge and goes down.
            const int32_t k = ((corner + m_FillOrigin) % 4 + 4) % 4;
            // At an amount of 0.625, clockwise from origin 0, the four quarters get 2.5, 1.5, 0.5
            // and -0.5, clamped to 1, 1, 0.5 and 0: two are whole, one is half swept and the last
            // is dropped.
            const float value = Mathf::Clamp01(m_FillAmount * 4.0f - float(m_FillClockwise ? k : 3 - k));
            // The opposite corner of each quarter is the centre of the image, about which all four
            // turn.
            if (RadialCut(s_Xy, s_Uv, value, m_FillClockwise, (corner + 2) % 4))
            {
                EmitCorners(vbo, vertex);
            }
        }
    }
}

// Trims the quad in place to the part a quarter sweep about `corner` has covered. False means that
// nothing is covered and the arrays were left as they were, so the caller must emit the corners
// only on true.
bool Image::RadialCut(Managed::ArrayOf<Vector2>* xy, Managed::ArrayOf<Vector2>* uv, float fill, bool invert,
                      int32_t corner)
{
    if (fill < 0.001f)
    {
        return false;
    }
    // Neighbouring corners are mirror images, so the same turning direction starts from the
    // horizontal edge at one and from the vertical edge at the next; flipping the flag for odd
    // corners makes up for that.
    if ((corner & 1) == 1)
    {
        invert = !invert;
    }
    // Here the whole quad is the answer and needs no cut. An inverted full sweep goes on with an
    // angle of 0, which also leaves every corner in place.
    if (!invert && fill > 0.999f)
    {
        return true;
    }
    float angle = Mathf::Clamp01(fill);
    // The angle is measured from the horizontal edge. An inverted cut keeps the part on the
    // vertical edge's side of the ray, so it needs the complement: a fill of 0.25 puts the ray at
    // 0.75 of the quarter turn.
    if (invert)
    {
        angle = 1.0f - angle;
    }
    angle *= 1.5707964f;
    const float cos = std::cos(angle);
    const float sin = std::sin(angle);
    // Positions and UVs are cut with the same ray, so each remaining corner still shows its own
    // point of the picture. The cut works in fractions of the quad, so a half sweep runs along the
    // diagonal whatever the quad's proportions.
    RadialCut(xy, cos, sin, invert, corner);
    RadialCut(uv, cos, sin, invert, corner);
    return true;
}

// Corner i0 is the pivot and does not move; i2 lies opposite. Not inverted, the part between the
// horizontal edge and the ray is kept; inverted, the part between the ray and the vertical edge.
// On a 100 by 100 quad with corner 0, not inverted and a fill of 0.25, the ray meets the right
// side at a height of about 41, and i1 and i2 both land there: the four vertices form a triangle.
void Image::RadialCut(Managed::ArrayOf<Vector2>* xy, float cos, float sin, bool invert, int32_t corner)
{
    const int32_t i0 = corner;
    const int32_t i1 = (corner + 1) % 4;
    const int32_t i2 = (corner + 2) % 4;
    const int32_t i3 = (corner + 3) % 4;
    // Where the ray leaves the quad, as a fraction of the top or of the side. One of the two may
    // be infinite at the ends of the range, but the branches replace the one that is 1 or more
    // with 1 before it is used.
    float cx = cos / sin;
    float cy = sin / cos;
    // Odd corners have their horizontal neighbour at i1 and their vertical one at i3, even corners
    // the other way round; the two halves below are otherwise the same cut.
    if ((corner & 1) == 1)
    {
        if (cos > sin)
        {
            cx = 1.0f;
            if (!invert)
            {
                // The far corner is pulled onto the ray and its neighbour follows. This changes y
                // alone, so the last step, which reads the x of i2, still sees the quad's full
                // width. The other three branches keep the same separation of axes.
                At(xy, i2).y = Mathf::Lerp(At(xy, i0).y, At(xy, i2).y, cy);
                At(xy, i3).y = At(xy, i2).y;
            }
        }
        else if (sin > cos)
        {
            cy = 1.0f;
            if (invert)
            {
                At(xy, i1).x = Mathf::Lerp(At(xy, i0).x, At(xy, i2).x, cx);
                At(xy, i2).x = At(xy, i1).x;
            }
        }
        else
        {
            cx = 1.0f;
            cy = 1.0f;
        }
        if (invert)
        {
            At(xy, i1).y = Mathf::Lerp(At(xy, i0).y, At(xy, i2).y, cy);
        }
        else
        {
            At(xy, i3).x = Mathf::Lerp(At(xy, i0).x, At(xy, i2).x, cx);
        }
    }
    else
    {
        if (cos > sin)
        {
            cx = 1.0f;
            if (!invert)
            {
                At(xy, i1).y = Mathf::Lerp(At(xy, i0).y, At(xy, i2).y, cy);
                At(xy, i2).y = At(xy, i1).y;
            }
        }
        else if (sin > cos)
        {
            cy = 1.0f;
            if (invert)
            {
                At(xy, i2).x = Mathf::Lerp(At(xy, i0).x, At(xy, i2).x, cx);
                At(xy, i3).x = At(xy, i2).x;
            }
        }
        else
        {
            cx = 1.0f;
            cy = 1.0f;
        }
        if (invert)
        {
            At(xy, i3).y = Mathf::Lerp(At(xy, i0).y, At(xy, i2).y, cy);
        }
        else
        {
            At(xy, i1).x = Mathf::Lerp(At(xy, i0).x, At(xy, i2).x, cx);
        }
    }
}

// Both anchors are brought to one point first, so that the size delta is the size itself and not
// an addition to a stretched span. A 128 pixel sprite at a ratio of 2 becomes 64 units wide.
// Without a sprite the size is left alone.
void Image::SetNativeSize()
{
    Sprite* sprite = get_overrideSprite();
    if (!Alive(sprite))
    {
        return;
    }
    const float pixelsPerUnit = get_pixelsPerUnit();
    const Rect rect = sprite->get_rect();
    RectTransform* rectTransform = get_rectTransform();
    rectTransform->set_anchorMax(rectTransform->get_anchorMin());
    rectTransform->set_sizeDelta(Vector2(rect.width() / pixelsPerUnit, rect.height() / pixelsPerUnit));
    SetAllDirty();
}

float Image::get_preferredWidth()
{
    Sprite* sprite = get_overrideSprite();
    if (!Alive(sprite))
    {
        return 0.0f;
    }
    // Sliced and tiled images can stretch or repeat their middle, so they ask for the sprite's
    // minimum size; the other types ask for its full size. Both are turned from pixels into layout
    // units, and get_preferredHeight must follow the same rule.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
    {
        return Sprites::DataUtility::GetMinSize(sprite).x / get_pixelsPerUnit();
    }
    return sprite->get_rect().width() / get_pixelsPerUnit();
}

float Image::get_preferredHeight()
{
    Sprite* sprite = get_overrideSprite();
    if (!Alive(sprite))
    {
        return 0.0f;
    }
    // The same choice as for the width, on the other axis.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
    {
        return Sprites::DataUtility::GetMinSize(sprite).y / get_pixelsPerUnit();
    }
    return sprite->get_rect().height() / get_pixelsPerUnit();
}

// Undoes the drawing: takes a point measured from the rectangle's lower left corner and returns
// the sprite pixel shown there. Simple and filled types scale the point; the others treat border
// and middle apart on each axis. The caller must have ruled out rectangles and sprites without
// size, which are divided by here.
Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
{
    Sprite* sprite = Alive(m_Sprite) ? m_Sprite : get_overrideSprite();
    const Rect spriteRect = sprite->get_rect();
    if (m_Type == Type::Simple || m_Type == Type::Filled)
    {
        return Vector2(local.x * spriteRect.width() / rect.width(), local.y * spriteRect.height() / rect.height());
    }
    const Vector4 border = sprite->get_border();
    const float pixelsPerUnit = get_pixelsPerUnit();
    const Vector4 adjusted = GetAdjustedBorders(
        Vector4(border.x / pixelsPerUnit, border.y / pixelsPerUnit, border.z / pixelsPerUnit, border.w / pixelsPerUnit),
        rect);
    float mapped[2] = {local.x, local.y};
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const float size = axis == 0 ? rect.width() : rect.height();
        const float spriteSize = axis == 0 ? spriteRect.width() : spriteRect.height();
        const float near = VectorPart(adjusted, axis);
        const float far = VectorPart(adjusted, axis + 2);
        if (mapped[axis] <= near)
        {
            continue;
        }
        if (size - mapped[axis] <= far)
        {
            // Inside the far border the distance to the far edge is kept. In a width of 200 with a
            // 64 pixel sprite, a point at 196 maps to 60, 4 from the end in both.
            mapped[axis] -= size - spriteSize;
            continue;
        }
        if (m_Type == Type::Sliced)
        {
            // The stretched middle is scaled back onto the sprite's middle. With borders of 8, a
            // point at 100 lies halfway between 8 and 192, so it maps halfway between 8 and 56, to
            // 32.
            const float t = Mathf::InverseLerp(near, size - far, mapped[axis]);
            mapped[axis] = Mathf::Lerp(VectorPart(border, axis), spriteSize - VectorPart(border, axis + 2), t);
        }
        else
        {
            // The repeated middle is folded back into one tile. With the same numbers the tile is
            // 48, so 100 - 8 = 92 wraps to 44, and adding the border gives 52.
            mapped[axis] = Mathf::Repeat(mapped[axis] - near,
                                         spriteSize - VectorPart(border, axis) - VectorPart(border, axis + 2)) +
                           VectorPart(border, axis);
        }
    }
    return Vector2(mapped[0], mapped[1]);
}

// Decides whether a point within the graphic counts as a hit by the alpha of the texel under it.
// With the test switched off, or without a sprite, every point counts.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    if (m_EventAlphaThreshold >= 1.0f)
    {
        return true;
    }
    Sprite* sprite = get_overrideSprite();
    if (!Alive(sprite))
    {
        return true;
    }
    Vector2 local;
    RectTransform* rectTransform = get_rectTransform();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform, screenPoint, eventCamera, &local);
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = rectTransform->get_pivot();
    // The local point is relative to the pivot; this moves its origin to the lower left corner, as
    // MapCoordinate expects. With a width of 200 and a pivot of 0.5, the left edge goes from -100
    // to 0.
    local.x += pivot.x * rect.width();
    local.y += pivot.y * rect.height();
    // Nothing of no size is hit: every step below divides by one of these sizes.
    const Sprite* mapped = Alive(m_Sprite) ? m_Sprite : sprite;
    const Rect spriteRect = const_cast<Sprite*>(mapped)->get_rect();
    if (!Usable(rect.width()) || !Usable(rect.height()) || !Usable(spriteRect.width()) || !Usable(spriteRect.height()))
    {
        return false;
    }
    try
    {
        local = MapCoordinate(local, rect);
        const Rect tr = sprite->get_textureRect();
        Texture2D* texture = sprite->get_texture();
        // A missing texture is given a size of 0, so the test below returns false before the
        // pointer is used to read a pixel.
        const float textureWidth = Alive(texture) ? float(texture->get_width()) : 0.0f;
        const float textureHeight = Alive(texture) ? float(texture->get_height()) : 0.0f;
        if (!Usable(tr.width()) || !Usable(tr.height()) || !Usable(textureWidth) || !Usable(textureHeight) ||
            !std::isfinite(local.x) || !std::isfinite(local.y))
        {
            return false;
        }
        // From sprite pixels to texture UVs, by way of the sprite's place in its texture. A local
        // x of 16 in a texture rectangle starting at 64 and 32 wide is a fraction of 0.5, so texel
        // 80; in a texture 256 wide that gives u = 0.3125.
        const Vector2 normalized(local.x / tr.width(), local.y / tr.height());
        const float u = Mathf::Lerp(tr.x(), tr.xMax(), normalized.x) / textureWidth;
        const float v = Mathf::Lerp(tr.y(), tr.yMax(), normalized.y) / textureHeight;
        return texture->GetPixelBilinear(u, v).a >= m_EventAlphaThreshold;
    }
    catch (const Managed::ManagedException& error)
    {
        Managed::Object* exception = error.GetObject();
        // Only the engine's own exception, such as one for a texture whose pixels cannot be read,
        // is dealt with here; any other kind carries on to the caller unchanged.
        if (!Managed::IsInstanceOf(exception, Managed::ClassOf<VorlaException>()))
        {
            throw;
        }
        const std::string text =
            std::string(Texts::kAlphaHitTestLead) + Managed::GetExceptionMessage(exception) + Texts::kAlphaHitTestTail;
        Debug::LogError(Managed::NewString(text), this);
        // After the error is logged the point counts as hit, so the graphic goes on reacting as a
        // plain rectangle.
        return true;
    }
}

namespace
{
using I = Image;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;
constexpr const char* kNamespace = "VorlaEngine.UI";

// The tables pair each value with the name the managed side sees. They stand ahead of the
// registrations that read them, because statics in one source file are initialised in the order
// they are written.
Detail::EnumMember<I::Type> s_TypeMembers[] = {
    {"Simple", I::Type::Simple}, {"Sliced", I::Type::Sliced}, {"Tiled", I::Type::Tiled}, {"Filled", I::Type::Filled}};
Detail::EnumMember<I::FillMethod> s_FillMethodMembers[] = {{"Horizontal", I::FillMethod::Horizontal},
                                                           {"Vertical", I::FillMethod::Vertical},
                                                           {"Radial90", I::FillMethod::Radial90},
                                                           {"Radial180", I::FillMethod::Radial180},
                                                           {"Radial360", I::FillMethod::Radial360}};
// The fill origin is stored as a plain integer, and the fill method decides which of these enums
// gives it its meaning. The same number can name different edges: as drawn above, origin 1 is the
// left edge for Radial180 but the right edge for Radial360.
Detail::EnumMember<I::OriginHorizontal> s_OriginHorizontalMembers[] = {{"Left", I::OriginHorizontal::Left},
                                                                       {"Right", I::OriginHorizontal::Right}};
Detail::EnumMember<I::OriginVertical> s_OriginVerticalMembers[] = {{"Bottom", I::OriginVertical::Bottom},
                                                                   {"Top", I::OriginVertical::Top}};
Detail::EnumMember<I::Origin90> s_Origin90Members[] = {{"BottomLeft", I::Origin90::BottomLeft},
                                                       {"TopLeft", I::Origin90::TopLeft},
                                                       {"TopRight", I::Origin90::TopRight},
                                                       {"BottomRight", I::Origin90::BottomRight}};
Detail::EnumMember<I::Origin180> s_Origin180Members[] = {{"Bottom", I::Origin180::Bottom},
                                                         {"Left", I::Origin180::Left},
                                                         {"Top", I::Origin180::Top},
                                                         {"Right", I::Origin180::Right}};
Detail::EnumMember<I::Origin360> s_Origin360Members[] = {{"Bottom", I::Origin360::Bottom},
                                                         {"Right", I::Origin360::Right},
                                                         {"Top", I::Origin360::Top},
                                                         {"Left", I::Origin360::Left}};

Managed::Class* const s_Type = Detail::RegisterEnum(kNamespace, "Image/Type", s_TypeMembers);
Managed::Class* const s_FillMethod = Detail::RegisterEnum(kNamespace, "Image/FillMethod", s_FillMethodMembers);
Managed::Class* const s_OriginHorizontal =
    Detail::RegisterEnum(kNamespace, "Image/OriginHorizontal", s_OriginHorizontalMembers);
Managed::Class* const s_OriginVertical =
    Detail::RegisterEnum(kNamespace, "Image/OriginVertical", s_OriginVerticalMembers);
Managed::Class* const s_Origin90 = Detail::RegisterEnum(kNamespace, "Image/Origin90", s_Origin90Members);
Managed::Class* const s_Origin180 = Detail::RegisterEnum(kNamespace, "Image/Origin180", s_Origin180Members);
Managed::Class* const s_Origin360 = Detail::RegisterEnum(kNamespace, "Image/Origin360", s_Origin360Members);

// Runs while statics are initialised. An attribute belongs to the field named just before it, so
// the order of the chain matters. The override sprite and the alpha threshold carry no
// SerializeField, unlike the other instance fields, and m_Sprite also accepts data saved under its
// earlier name.
Managed::Class* const s_Image =
    Managed::ClassBuilder<I>(kUIImage, kNamespace, "Image")
        .Parent<MaskableGraphic>()
        .Implements<ISerializationCallbackReceiver>()
        .Implements<ILayoutElement>()
        .Implements<ICanvasRaycastFilter>()
        .Field<&I::m_Sprite>("m_Sprite", kPrivate)
        .Attribute<SerializeField>()
        .Attribute<FormerlySerializedAsAttribute>("m_Frame")
        .Field<&I::m_OverrideSprite>("m_OverrideSprite", kPrivate)
        .Field<&I::m_Type>("m_Type", kPrivate)
        .Attribute<SerializeField>()
        .Field<&I::m_PreserveAspect>("m_PreserveAspect", kPrivate)
        .Attribute<SerializeField>()
        .Field<&I::m_FillCenter>("m_FillCenter", kPrivate)
        .Attribute<SerializeField>()
        .Field<&I::m_FillMethod>("m_FillMethod", kPrivate)
        .Attribute<SerializeField>()
        .Field<&I::m_FillAmount>("m_FillAmount", kPrivate)
        .Attribute<SerializeField>()
        .Field<&I::m_FillClockwise>("m_FillClockwise", kPrivate)
        .Attribute<SerializeField>()
        .Field<&I::m_FillOrigin>("m_FillOrigin", kPrivate)
        .Attribute<SerializeField>()
        .Field<&I::m_EventAlphaThreshold>("m_EventAlphaThreshold", kPrivate)
        .StaticField<Managed::ArrayOf<Vector2>*>("s_VertScratch", &I::s_VertScratch, kPrivate)
        .StaticField<Managed::ArrayOf<Vector2>*>("s_UVScratch", &I::s_UVScratch, kPrivate)
        .StaticField<Managed::ArrayOf<Vector2>*>("s_Xy", &I::s_Xy, kPrivate)
        .StaticField<Managed::ArrayOf<Vector2>*>("s_Uv", &I::s_Uv, kPrivate)
        .Constructor<&I::Construct>()
        .Method<&I::get_sprite>("get_sprite")
        .Method<&I::set_sprite>("set_sprite")
        .Method<&I::get_overrideSprite>("get_overrideSprite")
        .Method<&I::set_overrideSprite>("set_overrideSprite")
        .Method<&I::get_type>("get_type")
        .Method<&I::set_type>("set_type")
        .Method<&I::get_preserveAspect>("get_preserveAspect")
        .Method<&I::set_preserveAspect>("set_preserveAspect")
        .Method<&I::get_fillCenter>("get_fillCenter")
        .Method<&I::set_fillCenter>("set_fillCenter")
        .Method<&I::get_fillMethod>("get_fillMethod")
        .Method<&I::set_fillMethod>("set_fillMethod")
        .Method<&I::get_fillAmount>("get_fillAmount")
        .Method<&I::set_fillAmount>("set_fillAmount")
        .Method<&I::get_fillClockwise>("get_fillClockwise")
        .Method<&I::set_fillClockwise>("set_fillClockwise")
        .Method<&I::get_fillOrigin>("get_fillOrigin")
        .Method<&I::set_fillOrigin>("set_fillOrigin")
        .Method<&I::get_eventAlphaThreshold>("get_eventAlphaThreshold")
        .Method<&I::set_eventAlphaThreshold>("set_eventAlphaThreshold")
        .Method<&I::get_mainTexture>("get_mainTexture", kVirtual)
        .Method<&I::get_hasBorder>("get_hasBorder")
        .Method<&I::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&I::OnBeforeSerialize>("OnBeforeSerialize", kVirtual)
        .Method<&I::OnAfterDeserialize>("OnAfterDeserialize", kVirtual)
        .Method<&I::OnFillVBO>("OnFillVBO", kFamilyVirtual)
        .Method<&I::SetNativeSize>("SetNativeSize", kVirtual)
        .Method<&I::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&I::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&I::get_minWidth>("get_minWidth", kVirtual)
        .Method<&I::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&I::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&I::get_minHeight>("get_minHeight", kVirtual)
        .Method<&I::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&I::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&I::get_layoutPriority>("get_layoutPriority", kVirtual)
        .Method<&I::IsRaycastLocationValid>("IsRaycastLocationValid", kVirtual)
        .Register();

// The value itself carries nothing; initialising it is what runs the registrations at start-up.
// The method name given here has to match the one registered with the class above.
const bool s_UnboxedAnswers = []
{
    RegisterUnboxedLayoutAnswers<I>(Managed::TypeSlot<I>());
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<I>(), "IsRaycastLocationValid",
                                                    Detail::UnboxedBodyOf<&I::IsRaycastLocationValid>());
    return true;
}();

// Drops the scratch arrays; Corners makes new ones when the next drawing asks for them.
const UIStaticsReset s_Reset(
    []
    {
        Image::s_VertScratch = nullptr;
        Image::s_UVScratch = nullptr;
        Image::s_Xy = nullptr;
        Image::s_Uv = nullptr;
    });
} // namespace
} // namespace VorlaEngine::UI
