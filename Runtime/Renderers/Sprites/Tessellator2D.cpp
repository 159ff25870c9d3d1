// The 2D tessellator over GLU's polygon tessellator; the only file that includes the GLU header.
#include "Runtime/Renderers/Sprites/Tessellator2D.h"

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

namespace
{
// GLU's tessellator, loaded on the first triangulation: linking GLU would load it and the desktop GL
// library it needs into every process before main, for what only sprite outlines use.
struct SpriteGluLibrary
{
    // decltype does not evaluate its operand, so each pointer takes its exact signature from the
    // GLU header without making the program reference the symbol at link time.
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

// Runs under gGluOnce, so a failure is final for the process: it is logged once, and later
// triangulations return false without another attempt.
void LoadSpriteGluOnce()
{
    SystemLibrary library;
    std::string reason;
    if (!library.Open("libGLU.so.1", reason))
    {
        ErrorString(("2D tessellation: GLU could not be loaded: " + reason).c_str());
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
    // Asked once after all nine lookups, so a single message can report what is lacking. The flag
    // stays false even if some pointers were found, which keeps a half-filled table from being
    // called.
    if (!library.Missing().empty())
    {
        ErrorString(("2D tessellation: GLU lacks " + library.Missing()).c_str());
        return;
    }
    gGluLoaded = true;
}

// What the callbacks share during one triangulation. It reaches them as the user pointer given to
// gluTessBeginPolygon, so no global state is involved.
struct SpriteTessState
{
    // Stable addresses: the tessellator keeps pointers to every vertex it is given or creates.
    std::deque<std::array<GLdouble, 3>> vertices;
    std::vector<Vector2f> corners;
    // Callbacks cannot return a failure, so the error callback leaves it here for the check after
    // the polygon ends.
    bool failed = false;
};

void GLAPIENTRY SpriteTessBegin(GLenum, void*) {}

void GLAPIENTRY SpriteTessEnd(void*) {}

// Having an edge-flag callback makes the tessellator emit separate triangles only.
void GLAPIENTRY SpriteTessEdgeFlag(GLboolean, void*) {}

// The vertex pointer is the data pointer handed over with gluTessVertex or set by the combine
// callback. Both point at three doubles, of which z is dropped.
void GLAPIENTRY SpriteTessVertex(void* vertex, void* user)
{
    auto* state = static_cast<SpriteTessState*>(user);
    const auto* v = static_cast<const GLdouble*>(vertex);
    state->corners.push_back({float(v[0]), float(v[1])});
}

// Intersecting contours need new vertices; without this callback the tessellator gives up.
void GLAPIENTRY SpriteTessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user)
{
    // Only the position of the crossing matters here, so the four source vertices and their
    // weights are ignored.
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

bool TessellateContours2D(const std::vector<std::vector<Vector2f>>& contours, TessellationWinding winding,
                          std::vector<Vector2f>& corners)
{
    // Cleared first and filled only on success, so a false return leaves the list empty.
    corners.clear();
    // Threads arriving during the first load wait for it to finish, so the flag read next is
    // settled.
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
    // The _DATA forms are the ones that pass the user pointer on; the plain forms would leave the
    // callbacks without their state.
    gGlu.tessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&SpriteTessBegin));
    gGlu.tessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<Callback>(&SpriteTessEnd));
    gGlu.tessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&SpriteTessEdgeFlag));
    gGlu.tessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&SpriteTessVertex));
    gGlu.tessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&SpriteTessCombine));
    gGlu.tessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&SpriteTessError));
    // Take two squares, one inside the other, both running the same way: the inner region has
    // winding 2, so non-zero fills it and odd leaves it as a hole.
    gGlu.tessProperty(tess.get(), GLU_TESS_WINDING_RULE,
                      winding == TessellationWinding::kOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);

    gGlu.tessBeginPolygon(tess.get(), &state);
    for (const std::vector<Vector2f>& contour : contours)
    {
        if (contour.empty())
        {
            continue;
        }
        gGlu.tessBeginContour(tess.get());
        for (const Vector2f& p : contour)
        {
            state.vertices.push_back({GLdouble(p.x), GLdouble(p.y), 0.0});
            GLdouble* v = state.vertices.back().data();
            // The vertex is passed twice: first as the coordinates to read, then as the data
            // pointer that comes back in the vertex callback.
            gGlu.tessVertex(tess.get(), v, v);
        }
        gGlu.tessEndContour(tess.get());
    }
    // Callbacks may still run inside this call, so the state is judged only afterwards. With no
    // contours there are no corners, and the result is true with an empty list.
    gGlu.tessEndPolygon(tess.get());
    if (state.failed || state.corners.size() % 3 != 0)
    {
        return false;
    }
    corners = std::move(state.corners);
    return true;
}
