#pragma once

#include "Runtime/Core/Math/Color.h"

#include <cstdint>
#include <span>
#include <vector>

// A raster of RGBA32 texels, top row first, that the placeholder art is drawn on. Shapes are filled
// by spans, row by row, with hard edges: a texel is inside when its centre is, so drawings stay cheap
// on sheets of millions of texels and give the same bytes on every run. Coordinates are in texels
// from the top-left corner; every shape is cut to the clip rectangle (the whole raster by default).
// An opaque colour replaces what lies below; a translucent one is blended over it.
class PlaceholderCanvas
{
public:
    struct Point
    {
        float x;
        float y;
    };

    // All transparent.
    PlaceholderCanvas(int32_t width, int32_t height);

    int32_t Width() const { return m_Width; }

    int32_t Height() const { return m_Height; }

    const std::vector<ColorRGBA32>& Texels() const { return m_Texels; }

    ColorRGBA32 At(int32_t x, int32_t y) const { return m_Texels[size_t(y) * size_t(m_Width) + size_t(x)]; }

    // Drawing is kept inside [x0, x1) x [y0, y1), itself cut to the raster.
    void SetClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    void ResetClip() { SetClip(0, 0, m_Width, m_Height); }

    void Fill(ColorRGBA32 color);
    void FillRect(float x0, float y0, float x1, float y1, ColorRGBA32 color);
    void StrokeRect(float x0, float y0, float x1, float y1, float thickness, ColorRGBA32 color);
    void FillRoundedRect(float x0, float y0, float x1, float y1, float radius, ColorRGBA32 color);
    void FillCircle(float cx, float cy, float radius, ColorRGBA32 color);
    void FillEllipse(float cx, float cy, float rx, float ry, ColorRGBA32 color);
    // The band between the two radii.
    void FillRing(float cx, float cy, float outer, float inner, ColorRGBA32 color);
    // Even-odd filled; any number of corners from three.
    void FillPolygon(std::span<const Point> corners, ColorRGBA32 color);
    void FillTriangle(Point a, Point b, Point c, ColorRGBA32 color);
    // `points` tips on the outer radius between dips on the inner one, the first tip at `turn` radians
    // from straight up, clockwise: stars, saw teeth, bursts.
    void FillStar(float cx, float cy, float outer, float inner, int32_t points, float turn, ColorRGBA32 color);
    void Line(Point a, Point b, float thickness, ColorRGBA32 color);
    // From `top` at y0 to `bottom` at y1, one colour a row.
    void VerticalGradient(float x0, float y0, float x1, float y1, ColorRGBA32 top, ColorRGBA32 bottom);
    void HorizontalGradient(float x0, float y0, float x1, float y1, ColorRGBA32 left, ColorRGBA32 right);
    // A disc whose alpha falls from the colour's at the centre to none at the radius.
    void SoftDot(float cx, float cy, float radius, ColorRGBA32 color);

private:
    // Texels [x0, x1) of row y, already inside the clip.
    void Span(int32_t y, int32_t x0, int32_t x1, ColorRGBA32 color);
    // The texel rows whose centres lie in [y0, y1), cut to the clip.
    void Rows(float y0, float y1, int32_t& first, int32_t& end) const;
    // The span of texel columns whose centres lie in [x0, x1) on row y, cut to the clip and drawn.
    void CentreSpan(int32_t y, float x0, float x1, ColorRGBA32 color);
    void Blend(ColorRGBA32& texel, ColorRGBA32 color) const;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_ClipX0 = 0;
    int32_t m_ClipY0 = 0;
    int32_t m_ClipX1 = 0;
    int32_t m_ClipY1 = 0;
    std::vector<ColorRGBA32> m_Texels;
    std::vector<float> m_Crossings; // kept between polygon rows so a fill allocates once
};
