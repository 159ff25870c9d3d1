// Triangulation of traced sprite outlines through GLU's polygon tessellator; the only file that
// includes the GLU header.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/SystemLibrary.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

void RemoveNearCollinearOutlinePoints(std::vector<Vector2f>& points);

namespace
{
// GLU's tessellator, loaded on the first triangulation: linking GLU would load it and the desktop GL
// library it needs into every process before main, for what only sprite outlines use.
struct SpriteGluLibrary
{
    decltype(&::gluNewTess) newTess;
    decltype(&::gluDeleteTess) deleteTess;
    decltype(&::gluTessCallback) tessCallback;
    decltype(&::gluTessProperty) tessProperty;
    decltype(&::gluTessBeginPolygon) tessBeginPolygon;
    decltype(&::gluTessBeginContour) tessBeginContour;
    decltype(&::gluTessVertex) tessVertex;
    decltype(&::gluTessEndContour) tessEndContour;
    decltype(&::gluTessEndPolygon) tessEndPolygon;
};

SpriteGluLibrary gGlu{};
bool gGluLoaded = false;
std::once_flag gGluOnce;

void LoadSpriteGluOnce()
{
    SystemLibrary library;
    std::string reason;
    if (!library.Open("libGLU.so.1", reason))
    {
        ErrorString(("Sprite outlines: GLU could not be loaded: " + reason).c_str());
        return;
    }
    library.Resolve("gluNewTess", gGlu.newTess);
    library.Resolve("gluDeleteTess", gGlu.deleteTess);
    library.Resolve("gluTessCallback", gGlu.tessCallback);
    library.Resolve("gluTessProperty", gGlu.tessProperty);
    library.Resolve("gluTessBeginPolygon", gGlu.tessBeginPolygon);
    library.Resolve("gluTessBeginContour", gGlu.tessBeginContour);
    library.Resolve("gluTessVertex", gGlu.tessVertex);
    library.Resolve("gluTessEndContour", gGlu.tessEndContour);
    library.Resolve("gluTessEndPolygon", gGlu.tessEndPolygon);
    if (!library.Missing().empty())
    {
        ErrorString(("Sprite outlines: GLU lacks " + library.Missing()).c_str());
        return;
    }
    gGluLoaded = true;
}

struct SpriteTessState
{
    // Stable addresses: the tessellator keeps pointers to every vertex it is given or creates.
    std::deque<std::array<GLdouble, 3>> vertices;
    std::vector<Vector2f> corners;
    bool failed = false;
};

void GLAPIENTRY SpriteTessBegin(GLenum, void*) {}

void GLAPIENTRY SpriteTessEnd(void*) {}

// Having an edge-flag callback makes the tessellator emit separate triangles only.
void GLAPIENTRY SpriteTessEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY SpriteTessVertex(void* vertex, void* user)
{
    auto* state = static_cast<SpriteTessState*>(user);
    const auto* v = static_cast<const GLdouble*>(vertex);
    state->corners.push_back({float(v[0]), float(v[1])});
}

// Intersecting contours need new vertices; without this callback the tessellator gives up.
void GLAPIENTRY SpriteTessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user)
{
    auto* state = static_cast<SpriteTessState*>(user);
    state->vertices.push_back({coords[0], coords[1], 0.0});
    *out = state->vertices.back().data();
}

void GLAPIENTRY SpriteTessError(GLenum, void* user)
{
    static_cast<SpriteTessState*>(user)->failed = true;
}

struct SpriteTessDeleter
{
    void operator()(GLUtesselator* tess) const { gGlu.deleteTess(tess); }
};
} // namespace

// Triangles of the contours under the non-zero winding rule, their corners merged within 1e-5 and
// rounded to whole texels; false when the tessellator fails or GLU cannot be loaded.
bool TriangulateSpriteOutline(const std::vector<std::vector<Vector2f>>& contours, std::vector<Vector2f>& vertices,
                              std::vector<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    std::call_once(gGluOnce, &LoadSpriteGluOnce);
    if (!gGluLoaded)
    {
        return false;
    }
    std::unique_ptr<GLUtesselator, SpriteTessDeleter> tess(gGlu.newTess());
    if (!tess)
    {
        return false;
    }
    SpriteTessState state;
    using Callback = void(GLAPIENTRY*)();
    gGlu.tessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&SpriteTessBegin));
    gGlu.tessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<Callback>(&SpriteTessEnd));
    gGlu.tessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&SpriteTessEdgeFlag));
    gGlu.tessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&SpriteTessVertex));
    gGlu.tessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&SpriteTessCombine));
    gGlu.tessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&SpriteTessError));
    gGlu.tessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);

    gGlu.tessBeginPolygon(tess.get(), &state);
    for (const std::vector<Vector2f>& contour : contours)
    {
        std::vector<Vector2f> points = contour;
        RemoveNearCollinearOutlinePoints(points);
        if (points.empty())
        {
            continue;
        }
        gGlu.tessBeginContour(tess.get());
        for (const Vector2f& p : points)
        {
            state.vertices.push_back({GLdouble(p.x), GLdouble(p.y), 0.0});
            GLdouble* v = state.vertices.back().data();
            gGlu.tessVertex(tess.get(), v, v);
        }
        gGlu.tessEndContour(tess.get());
    }
    gGlu.tessEndPolygon(tess.get());
    if (state.failed || state.corners.size() % 3 != 0)
    {
        return false;
    }

    for (const Vector2f& c : state.corners)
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
