/*
 * Turns each shape into runs of texels and writes them into one raster. A fill asks Rows for the
 * texel rows it touches, works out its left and right edge on each, and passes them to CentreSpan,
 * which cuts them to the clip and hands whole columns to Span. Circles, triangles, stars and lines
 * reduce to the ellipse and polygon fills, while the horizontal gradient and the soft dot cut
 * their own column range and blend texel by texel. Drawing order matters, since a translucent
 * colour mixes with what is already there, and the clip stays in force until it is set again.
 */
#include "tools/databuilder/PlaceholderCanvas.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;

// The smallest index i with i + 0.5 >= edge: 2.5 gives 2, 2.6 gives 3. Serving as both the
// inclusive start and the exclusive end of a range, it lets shapes that share an edge meet without
// a gap or a doubly blended texel.
int32_t FirstCentreAtOrAfter(float edge)
{
    return int32_t(std::ceil(edge - 0.5f));
}

// Expects t within 0 to 1, which the gradients ensure by clamping; beyond that a channel could
// leave the range of a byte. Alpha is mixed like the colours.
ColorRGBA32 MixColours(ColorRGBA32 a, ColorRGBA32 b, float t)
{
    const auto channel = [t](uint8_t from, uint8_t to)
    {
        return uint8_t(std::lround(float(from) + (float(to) - float(from)) * t));
    };
    return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}
} // namespace

PlaceholderCanvas::PlaceholderCanvas(int32_t width, int32_t height)
    : m_Width(std::max(width, 0))
    , m_Height(std::max(height, 0))
    , m_Texels(size_t(m_Width) * size_t(m_Height))
{
    // The clip members start as an empty rectangle, so without this nothing would be drawn.
    ResetClip();
}

void PlaceholderCanvas::SetClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    m_ClipX0 = std::clamp(x0, 0, m_Width);
    m_ClipY0 = std::clamp(y0, 0, m_Height);
    // The far edges are clamped against the near ones just set, so a reversed rectangle becomes
    // empty: on a 64-wide canvas, x from 40 to 20 ends as 40 to 40.
    m_ClipX1 = std::clamp(x1, m_ClipX0, m_Width);
    m_ClipY1 = std::clamp(y1, m_ClipY0, m_Height);
}

void PlaceholderCanvas::Blend(ColorRGBA32& texel, ColorRGBA32 color) const
{
    // A clear texel takes the colour as it is, so its hidden RGB never tints the result.
    if (color.a == 255 || texel.a == 0)
    {
        texel = color;
        return;
    }
    if (color.a == 0)
    {
        return;
    }
    // Source over destination, in integers so every build rounds alike.
    const uint32_t sa = color.a;
    // What remains of the old alpha under the new colour. White at alpha 128 over opaque black
    // gives da = 127, outA = 255 and a channel of (255 * 128 + 127) / 255 = 128. As sa is at least
    // 1 here, outA is never zero.
    const uint32_t da = uint32_t(texel.a) * (255 - sa) / 255;
    const uint32_t outA = sa + da;
    const auto channel = [&](uint8_t s, uint8_t d)
    {
        return uint8_t((uint32_t(s) * sa + uint32_t(d) * da + outA / 2) / outA);
    };
    texel = ColorRGBA32(channel(color.r, texel.r), channel(color.g, texel.g), channel(color.b, texel.b), uint8_t(outA));
}

void PlaceholderCanvas::Span(int32_t y, int32_t x0, int32_t x1, ColorRGBA32 color)
{
    // No bounds are checked here; CentreSpan and Rows have cut the range beforehand.
    ColorRGBA32* row = m_Texels.data() + size_t(y) * size_t(m_Width);
    if (color.a == 255)
    {
        std::fill(row + x0, row + x1, color);
        return;
    }
    for (int32_t x = x0; x < x1; ++x)
    {
        Blend(row[x], color);
    }
}

void PlaceholderCanvas::Rows(float y0, float y1, int32_t& first, int32_t& end) const
{
    first = std::max(FirstCentreAtOrAfter(y0), m_ClipY0);
    end = std::min(FirstCentreAtOrAfter(y1), m_ClipY1);
}

void PlaceholderCanvas::CentreSpan(int32_t y, float x0, float x1, ColorRGBA32 color)
{
    const int32_t first = std::max(FirstCentreAtOrAfter(x0), m_ClipX0);
    const int32_t end = std::min(FirstCentreAtOrAfter(x1), m_ClipX1);
    // An empty or reversed range ends here, so shapes may pass edges that have crossed.
    if (first < end)
    {
        Span(y, first, end, color);
    }
}

void PlaceholderCanvas::Fill(ColorRGBA32 color)
{
    // Covers the clip rectangle only, and a translucent colour is blended, not stored.
    FillRect(float(m_ClipX0), float(m_ClipY0), float(m_ClipX1), float(m_ClipY1), color);
}

void PlaceholderCanvas::FillRect(float x0, float y0, float x1, float y1, ColorRGBA32 color)
{
    int32_t first = 0;
    int32_t end = 0;
    Rows(y0, y1, first, end);
    for (int32_t y = first; y < end; ++y)
    {
        CentreSpan(y, x0, x1, color);
    }
}

void PlaceholderCanvas::StrokeRect(float x0, float y0, float x1, float y1, float thickness, ColorRGBA32 color)
{
    FillRect(x0, y0, x1, y0 + thickness, color);
    FillRect(x0, y1 - thickness, x1, y1, color);
    // The sides run between the top and bottom bands, so a translucent frame is not blended twice
    // at its corners.
    FillRect(x0, y0 + thickness, x0 + thickness, y1 - thickness, color);
    FillRect(x1 - thickness, y0 + thickness, x1, y1 - thickness, color);
}

void PlaceholderCanvas::FillRoundedRect(float x0, float y0, float x1, float y1, float radius, ColorRGBA32 color)
{
    // At half the shorter side the ends become full half circles; a larger radius is cut to that.
    radius = std::clamp(radius, 0.0f, std::min(x1 - x0, y1 - y0) / 2.0f);
    int32_t first = 0;
    int32_t end = 0;
    Rows(y0, y1, first, end);
    for (int32_t y = first; y < end; ++y)
    {
        const float cy = float(y) + 0.5f;
        // How far the corner arcs pull the row in at either end.
        const float dy = std::max({y0 + radius - cy, cy - (y1 - radius), 0.0f});
        // Zero on rows between the corners. With radius 8, the top row's centre is 7.5 from the
        // arc's centre, so it is pulled in by 8 - sqrt(64 - 56.25), about 5.2 texels.
        const float inset = radius - std::sqrt(std::max(radius * radius - dy * dy, 0.0f));
        CentreSpan(y, x0 + inset, x1 - inset, color);
    }
}

void PlaceholderCanvas::FillCircle(float cx, float cy, float radius, ColorRGBA32 color)
{
    FillEllipse(cx, cy, radius, radius, color);
}

void PlaceholderCanvas::FillEllipse(float cx, float cy, float rx, float ry, ColorRGBA32 color)
{
    if (rx <= 0.0f || ry <= 0.0f)
    {
        return;
    }
    int32_t first = 0;
    int32_t end = 0;
    Rows(cy - ry, cy + ry, first, end);
    for (int32_t y = first; y < end; ++y)
    {
        const float dy = (float(y) + 0.5f - cy) / ry;
        const float half = rx * std::sqrt(std::max(1.0f - dy * dy, 0.0f));
        CentreSpan(y, cx - half, cx + half, color);
    }
}

void PlaceholderCanvas::FillRing(float cx, float cy, float outer, float inner, ColorRGBA32 color)
{
    if (outer <= 0.0f)
    {
        return;
    }
    int32_t first = 0;
    int32_t end = 0;
    Rows(cy - outer, cy + outer, first, end);
    for (int32_t y = first; y < end; ++y)
    {
        const float dy = float(y) + 0.5f - cy;
        const float out = std::sqrt(std::max(outer * outer - dy * dy, 0.0f));
        // Rows above and below the hole are one span, which also keeps the root below from going
        // negative. An inner radius not below the outer one draws nothing, as both side spans come
        // out empty.
        if (inner <= 0.0f || std::abs(dy) >= inner)
        {
            CentreSpan(y, cx - out, cx + out, color);
            continue;
        }
        const float in = std::sqrt(inner * inner - dy * dy);
        CentreSpan(y, cx - out, cx - in, color);
        CentreSpan(y, cx + in, cx + out, color);
    }
}

void PlaceholderCanvas::FillPolygon(std::span<const Point> corners, ColorRGBA32 color)
{
    if (corners.size() < 3)
    {
        return;
    }
    float top = corners[0].y;
    float bottom = corners[0].y;
    for (const Point& p : corners)
    {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    int32_t first = 0;
    int32_t end = 0;
    Rows(top, bottom, first, end);
    for (int32_t y = first; y < end; ++y)
    {
        const float cy = float(y) + 0.5f;
        m_Crossings.clear();
        for (size_t i = 0; i < corners.size(); ++i)
        {
            const Point& a = corners[i];
            const Point& b = corners[(i + 1) % corners.size()];
            // Half-open in y, so a corner on the row is counted once.
            if ((a.y <= cy) != (b.y <= cy))
            {
                // The test above also excludes level edges, so b.y - a.y is never zero. A closed
                // outline crosses a row an even number of times, so the sorted crossings pair up
                // into inside spans.
                m_Crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(m_Crossings.begin(), m_Crossings.end());
        for (size_t i = 0; i + 1 < m_Crossings.size(); i += 2)
        {
            CentreSpan(y, m_Crossings[i], m_Crossings[i + 1], color);
        }
    }
}

void PlaceholderCanvas::FillTriangle(Point a, Point b, Point c, ColorRGBA32 color)
{
    const Point corners[] = {a, b, c};
    FillPolygon(corners, color);
}

void PlaceholderCanvas::FillStar(float cx, float cy, float outer, float inner, int32_t points, float turn,
                                 ColorRGBA32 color)
{
    if (points < 2)
    {
        return;
    }
    std::vector<Point> corners;
    corners.reserve(size_t(points) * 2);
    for (int32_t i = 0; i < points * 2; ++i)
    {
        const float angle = turn + kPi * float(i) / float(points);
        const float r = i % 2 == 0 ? outer : inner;
        // Sine for x and minus cosine for y put angle zero at the top and turn clockwise, as y
        // grows downwards. Five points step by 36 degrees, alternating tip and dip.
        corners.push_back(Point{cx + r * std::sin(angle), cy - r * std::cos(angle)});
    }
    FillPolygon(corners, color);
}

void PlaceholderCanvas::Line(Point a, Point b, float thickness, ColorRGBA32 color)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to divide by, so it becomes a dot as wide as the
    // line.
    if (length <= 0.0f)
    {
        FillCircle(a.x, a.y, thickness / 2.0f, color);
        return;
    }
    // Half the thickness along the line's normal; the ends are cut square at a and b.
    const float nx = -dy / length * thickness / 2.0f;
    const float ny = dx / length * thickness / 2.0f;
    const Point corners[] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    FillPolygon(corners, color);
}

void PlaceholderCanvas::VerticalGradient(float x0, float y0, float x1, float y1, ColorRGBA32 top, ColorRGBA32 bottom)
{
    int32_t first = 0;
    int32_t end = 0;
    Rows(y0, y1, first, end);
    const float height = std::max(y1 - y0, 1.0f);
    for (int32_t y = first; y < end; ++y)
    {
        // Measured from y0, not from the clip, so a clipped gradient keeps its colours. Sampling
        // at centres gives a two-row gradient the mixes 0.25 and 0.75.
        CentreSpan(y, x0, x1, MixColours(top, bottom, std::clamp((float(y) + 0.5f - y0) / height, 0.0f, 1.0f)));
    }
}

void PlaceholderCanvas::HorizontalGradient(float x0, float y0, float x1, float y1, ColorRGBA32 left, ColorRGBA32 right)
{
    int32_t first = 0;
    int32_t end = 0;
    Rows(y0, y1, first, end);
    const int32_t from = std::max(FirstCentreAtOrAfter(x0), m_ClipX0);
    const int32_t to = std::min(FirstCentreAtOrAfter(x1), m_ClipX1);
    const float width = std::max(x1 - x0, 1.0f);
    for (int32_t x = from; x < to; ++x)
    {
        // The colour depends on the column alone, so it is mixed once and then run down the rows.
        const ColorRGBA32 color = MixColours(left, right, std::clamp((float(x) + 0.5f - x0) / width, 0.0f, 1.0f));
        for (int32_t y = first; y < end; ++y)
        {
            Blend(m_Texels[size_t(y) * size_t(m_Width) + size_t(x)], color);
        }
    }
}

void PlaceholderCanvas::SoftDot(float cx, float cy, float radius, ColorRGBA32 color)
{
    if (radius <= 0.0f)
    {
        return;
    }
    int32_t first = 0;
    int32_t end = 0;
    Rows(cy - radius, cy + radius, first, end);
    const int32_t from = std::max(FirstCentreAtOrAfter(cx - radius), m_ClipX0);
    const int32_t to = std::min(FirstCentreAtOrAfter(cx + radius), m_ClipX1);
    for (int32_t y = first; y < end; ++y)
    {
        const float dy = (float(y) + 0.5f - cy) / radius;
        for (int32_t x = from; x < to; ++x)
        {
            const float dx = (float(x) + 0.5f - cx) / radius;
            const float fall = 1.0f - std::sqrt(dx * dx + dy * dy);
            if (fall > 0.0f)
            {
                ColorRGBA32 c = color;
                // Squaring makes the edge fade gently: halfway out, an alpha of 255 has dropped to
                // 64. Corners of the surrounding square have a negative fall and are skipped.
                c.a = uint8_t(std::lround(float(color.a) * fall * fall));
                Blend(m_Texels[size_t(y) * size_t(m_Width) + size_t(x)], c);
            }
        }
    }
}
