// The triangulation of traced sprite outlines through the 2D tessellator.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Renderers/Sprites/Tessellator2D.h"

#include <cmath>
#include <cstdint>
#include <vector>

void RemoveNearCollinearOutlinePoints(std::vector<Vector2f>& points);

// Triangles of the contours under the non-zero winding rule, their corners merged within 1e-5 and
// rounded to whole texels; false when the tessellator fails or GLU cannot be loaded.
bool TriangulateSpriteOutline(const std::vector<std::vector<Vector2f>>& contours, std::vector<Vector2f>& vertices,
                              std::vector<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    std::vector<std::vector<Vector2f>> cleaned;
    cleaned.reserve(contours.size());
    for (const std::vector<Vector2f>& contour : contours)
    {
        std::vector<Vector2f> points = contour;
        RemoveNearCollinearOutlinePoints(points);
        if (!points.empty())
        {
            cleaned.push_back(std::move(points));
        }
    }
    std::vector<Vector2f> corners;
    if (!TessellateContours2D(cleaned, TessellationWinding::kNonZero, corners))
    {
        return false;
    }

    for (const Vector2f& c : corners)
    {
        size_t found = vertices.size();
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            if (std::fabs(vertices[i].x - c.x) <= 1e-5f && std::fabs(vertices[i].y - c.y) <= 1e-5f)
            {
                found = i;
                break;
            }
        }
        if (found == vertices.size())
        {
            vertices.push_back(c);
        }
        indices.push_back(uint32_t(found));
    }
    for (Vector2f& v : vertices)
    {
        v = {std::floor(v.x + 0.5f), std::floor(v.y + 0.5f)};
    }
    return true;
}
