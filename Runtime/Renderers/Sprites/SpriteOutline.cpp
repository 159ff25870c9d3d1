/*
 * Turns the alpha of a texture rectangle into outline polygons and, on request, a triangle mesh.
 * Opaque texels are grown on a grid of texel corners, the borders of the marked area are traced
 * into closed paths, and each path is fitted with segments, pushed outward, simplified, clipped if
 * it is an outer one, and rounded to whole texels. The points are then mapped to sprite units
 * through the pivot and the pixels-per-unit value. OutlinePath carries the state between stages,
 * so set-up has to run before simplification, which starts from basePoints, and before clipping,
 * which uses the bounds found there.
 */
#include "Runtime/Renderers/Sprites/SpriteOutline.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The eight neighbour steps, counter-clockwise (y up) from west.
constexpr int kOutlineStepX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Opposite steps are four places apart, and adding 1 modulo 8 turns one step counter-clockwise.
// The tracer and the corner search both depend on this order.
constexpr int kOutlineStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// clang-format off
constexpr const char* kSpriteOutlineUnreadableMessage = "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?";
// clang-format on

// 16-bit indices cannot address more vertices than this.
constexpr size_t kMaxSpriteMeshVertices = 65536;

int OutlineSignOf(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// The index of the step whose components have the same signs as (dx, dy); -1 for a zero vector.
int OutlineDirection(float dx, float dy)
{
    // Lengths are ignored: (-3, 0) gives 0 and (5, -2) gives 3, the diagonal step (1, -1).
    const int sx = OutlineSignOf(dx);
    const int sy = OutlineSignOf(dy);
    for (int i = 0; i < 8; ++i)
    {
        if (kOutlineStepX[i] == sx && kOutlineStepY[i] == sy)
        {
            return i;
        }
    }
    return -1;
}

// Twice the signed area of the triangle spanned by a and b, positive when b lies counter-clockwise
// of a with y up.
float OutlineCross(Vector2f a, Vector2f b)
{
    return a.x * b.y - a.y * b.x;
}

// A vector of length <= 1e-5 counts as zero.
Vector2f OutlineNormalizeOrZero(Vector2f v)
{
    // Coincident points give a zero-length edge, and dividing by that length would spread NaN into
    // the normals.
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length <= 1e-5f)
    {
        return {0.0f, 0.0f};
    }
    return {v.x / length, v.y / length};
}

// A quarter turn clockwise: (1, 0) becomes (0, -1). On a counter-clockwise path this points out of
// the polygon.
Vector2f OutlinePerp(Vector2f v)
{
    return {v.y, -v.x};
}
} // namespace

// A bit grid of texel corners; reads outside give 0, writes outside do nothing.
class OutlineGrid
{
public:
    // An image of w by h texels needs w + 1 by h + 1 corners, which is what the callers pass. Each
    // corner takes one byte and starts cleared.
    OutlineGrid(int32_t cornersX, int32_t cornersY)
        : m_Width(cornersX)
        , m_Height(cornersY)
        , m_Bits(size_t(cornersX) * size_t(cornersY), 0)
    {
    }

    bool Get(int32_t x, int32_t y) const { return Inside(x, y) && m_Bits[Index(x, y)] != 0; }

    void Set(int32_t x, int32_t y, bool value)
    {
        if (Inside(x, y))
        {
            m_Bits[Index(x, y)] = value ? 1 : 0;
        }
    }

    void Toggle(int32_t x, int32_t y)
    {
        if (Inside(x, y))
        {
            m_Bits[Index(x, y)] ^= 1;
        }
    }

    // The first set corner in index order (row 0 first, x ascending).
    bool FindFirst(int32_t& x, int32_t& y, size_t& from) const
    {
        // The position is left on the corner found, not past it, so a caller that wants to advance
        // has to clear that corner first. With a width of 5, index 13 is x 3, y 2.
        for (; from < m_Bits.size(); ++from)
        {
            if (m_Bits[from] != 0)
            {
                x = int32_t(from % size_t(m_Width));
                y = int32_t(from / size_t(m_Width));
                return true;
            }
        }
        return false;
    }

private:
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }

    // Widened before multiplying, so a large grid does not overflow 32-bit arithmetic.
    size_t Index(int32_t x, int32_t y) const { return size_t(x) + size_t(y) * size_t(m_Width); }

    int32_t m_Width;
    int32_t m_Height;
    std::vector<uint8_t> m_Bits;
};

// A path vertex in texel-corner units, together with its normal and the working values of the
// simplification.
struct OutlinePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    // 1 when the vertex lies to the left of the line from its predecessor to its successor, a dent
    // in a counter-clockwise path; -1 when it sticks out. UpdateSign sets it, and it decides how a
    // removal is carried out.
    int sign = 1;
    // Costs inherited from removed neighbours. Added to the vertex's own cost when choosing, it
    // steers later removals away from places that have already changed a lot.
    float accumulatedArea = 0.0f;
    // -1 means the vertex cannot be removed.
    float cost = -1.0f;
    // How far both neighbours move along their normals when a protruding vertex is removed.
    float t = 0.0f;

    Vector2f Pos() const { return {x, y}; }

    Vector2f Normal() const { return {nx, ny}; }
};

// One closed boundary; the last point connects back to the first without being repeated.
struct OutlinePath
{
    std::vector<OutlinePoint> points;
    int32_t width = 0;
    int32_t height = 0;
    // '+' for a boundary around marked corners, '-' for one around a hole in them.
    char sign = '+';
    // The absolute area in square texels, measured on the raw trace before fitting and pushing.
    float area = 0.0f;
    // Bounds of the pushed-out points, limited to the image.
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    // The polygon as set up, kept apart so that simplification starts from the full point set,
    // whatever an earlier run removed.
    std::vector<OutlinePoint> basePoints;
    // Indices into points whose normal, sign and cost need recomputing; they are shifted when a
    // vertex is erased.
    std::vector<size_t> dirty;
};

namespace
{
// The remainder of a negative number is negative in C++, hence the second step: -1 with n = 5
// gives -1, then 4. The count n must not be zero.
size_t OutlineWrap(std::ptrdiff_t i, size_t n)
{
    const std::ptrdiff_t m = std::ptrdiff_t(n);
    return size_t(((i % m) + m) % m);
}

Vector2f OutlinePointNormal(const std::vector<OutlinePoint>& p, size_t k)
{
    // Both edges weigh the same whatever their length. For edges along (1, 0) and (0, 1) the
    // perpendiculars (0, -1) and (1, 0) give about (0.71, -0.71). A spike that doubles back on
    // itself gives a zero normal, so that point is not pushed.
    const size_t n = p.size();
    const Vector2f prev = p[OutlineWrap(std::ptrdiff_t(k) - 1, n)].Pos();
    const Vector2f cur = p[k].Pos();
    const Vector2f next = p[OutlineWrap(std::ptrdiff_t(k) + 1, n)].Pos();
    const Vector2f u1 = OutlineNormalizeOrZero(OutlinePerp(cur - prev));
    const Vector2f u2 = OutlineNormalizeOrZero(OutlinePerp(next - cur));
    return OutlineNormalizeOrZero(u1 + u2);
}

// Toggles the interior of a traced path row by row in the working grid.
void InvertPathInterior(const std::vector<Vector2f>& p, OutlineGrid& grid)
{
    const size_t n = p.size();
    // The start column serves as a reference line. Toggling from each crossing to it cancels out
    // everything but the span between a pair of crossings: with r = 2 and crossings at 4 and 6,
    // columns 2 to 3 and 2 to 5 are toggled, leaving 4 and 5 changed. The path must have at least
    // one point.
    const int32_t r = int32_t(p[0].x);
    float py = p[n - 1].y;
    size_t i = 0;
    float x = p[0].x;
    while (i < n)
    {
        const float y = p[i].y;
        size_t j = i + 1;
        // Consecutive points on one row count as a single crossing. Arriving from below, the run's
        // rightmost x is taken, and arriving from above, its leftmost. Coordinates are whole
        // numbers here, so comparing floats for equality is exact.
        while (j < n && p[j].y == y)
        {
            const float xn = p[j].x;
            if ((xn > x && py < y) || (xn < x && py > y))
            {
                x = xn;
            }
            ++j;
        }
        const int32_t from = std::min(int32_t(x), r);
        const int32_t to = std::max(int32_t(x), r);
        const int32_t row = int32_t(y);
        for (int32_t c = from; c < to; ++c)
        {
            grid.Toggle(c, row);
        }
        // The path goes back to the row it came from, so this row is a turning point and not a
        // crossing. Toggling the same span again cancels it.
        if (j < n && p[j].y == py && py != y)
        {
            for (int32_t c = from; c < to; ++c)
            {
                grid.Toggle(c, row);
            }
        }
        if (j >= n)
        {
            break;
        }
        py = y;
        x = p[j].x;
        i = j;
    }
}

// Traces every closed boundary of the working grid; paths of area below 4 are dropped.
std::vector<OutlinePath> TraceOutlinePaths(const OutlineGrid& reference, OutlineGrid& working, int32_t w, int32_t h)
{
    std::vector<OutlinePath> paths;
    // A walk can never be longer than the corner count; the cap keeps damaged grids finite.
    const size_t maxSteps = size_t(w + 1) * size_t(h + 1) * 8 + 8;
    // Shared by all searches, so the grid is scanned once in total and not once per path.
    size_t from = 0;
    int32_t sx = 0;
    int32_t sy = 0;
    while (working.FindFirst(sx, sy, from))
    {
        std::vector<Vector2f> points;
        float area = 0.0f;
        // The walk pretends to have come from the west. That neighbour is clear, because the start
        // is the first set corner in row order.
        int32_t prevX = sx - 1;
        int32_t prevY = sy;
        int32_t curX = sx;
        int32_t curY = sy;
        for (size_t step = 0; step < maxSteps; ++step)
        {
            points.push_back({float(curX), float(curY)});
            // The search begins one step counter-clockwise of the way back and tries the corner
            // just left last. That hugs the border, and at the end of a line one corner wide it
            // lets the walk turn round.
            const int k = OutlineDirection(float(prevX - curX), float(prevY - curY));
            int32_t nextX = 0;
            int32_t nextY = 0;
            bool found = false;
            for (int j = 1; j <= 8; ++j)
            {
                const int d = (k + j) % 8;
                if (working.Get(curX + kOutlineStepX[d], curY + kOutlineStepY[d]))
                {
                    nextX = curX + kOutlineStepX[d];
                    nextY = curY + kOutlineStepY[d];
                    found = true;
                    break;
                }
            }
            // An isolated corner has no set neighbour; it ends as a one-point path of area 0.
            if (!found)
            {
                break;
            }
            // Shoelace sum: half the cross product of successive corners, positive in total for a
            // counter-clockwise walk. The closing edge is added before the test for the start ends
            // the loop.
            area += (float(curX) * float(nextY) - float(curY) * float(nextX)) * 0.5f;
            if (nextX == sx && nextY == sy)
            {
                break;
            }
            prevX = curX;
            prevY = curY;
            curX = nextX;
            curY = nextY;
        }
        // Inversion clears the filled inside and sets the corners of holes, so holes are found as
        // paths of their own later in the scan. The border is cleared afterwards because inversion
        // leaves it in a mixed state, and a border corner left set would be traced again.
        InvertPathInterior(points, working);
        for (const Vector2f& p : points)
        {
            working.Set(int32_t(p.x), int32_t(p.y), false);
        }
        // Tested after the grid has been updated, so a dropped speck is not found a second time. A
        // square of 2 by 2 corners has area 1 and goes.
        if (std::fabs(area) < 4.0f)
        {
            continue;
        }
        OutlinePath path;
        path.width = w;
        path.height = h;
        // The untouched grid tells the two kinds apart: a start corner that was clear there became
        // set through inversion, so it belongs to a hole.
        path.sign = reference.Get(sx, sy) ? '+' : '-';
        // Outer paths end up counter-clockwise and holes clockwise. Perpendiculars then point away
        // from the marked area in both cases, and the winding rule can subtract the holes.
        if ((path.sign == '+' && area < 0.0f) || (path.sign == '-' && area > 0.0f))
        {
            std::reverse(points.begin(), points.end());
        }
        path.area = std::fabs(area);
        path.points.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            path.points[i].x = points[i].x;
            path.points[i].y = points[i].y;
        }
        // Inverting only touches corners at or after the start, so the scan goes on from there.
        paths.push_back(std::move(path));
    }
    return paths;
}

// Recursive splitting at the farthest point. It appends the end b but never the start a, so
// consecutive calls round the path keep a shared corner once.
void FitSegment(const std::vector<OutlinePoint>& p, size_t a, size_t b, std::vector<OutlinePoint>& kept)
{
    const size_t n = p.size();
    // With no point in between there is nothing to split. Equal ends occur when the path has a
    // single corner, and then that one point is kept.
    if (b == (a + 1) % n || b == a)
    {
        kept.push_back(p[b]);
        return;
    }
    const Vector2f d = p[b].Pos() - p[a].Pos();
    float best = -1.0f;
    size_t bestIndex = a;
    for (size_t j = a;; j = (j + 1) % n)
    {
        const float v = std::fabs(OutlineCross(d, p[j].Pos() - p[a].Pos()));
        if (v > best)
        {
            best = v;
            bestIndex = j;
        }
        if (j == b)
        {
            break;
        }
    }
    // The cross product is the deviation times the length of d, so this allows half a texel
    // measured along the minor axis. For d = (10, 4) the limit is 5; a point at (5, 3) gives 10,
    // one texel off, and forces a split. The split point gives a non-zero value, unlike a and b,
    // so both halves are shorter.
    if (best <= std::max(std::fabs(d.x), std::fabs(d.y)) * 0.5f)
    {
        kept.push_back(p[b]);
        return;
    }
    FitSegment(p, a, bestIndex, kept);
    FitSegment(p, bestIndex, b, kept);
}

// Corner and segment fitting, normals, the push out by one texel and the bounds.
void SetUpOutlinePath(OutlinePath& path)
{
    std::vector<OutlinePoint>& p = path.points;
    const size_t n = p.size();
    // Point 0 counts as a corner whatever its shape, which gives the segments below a place to
    // start and close.
    std::vector<size_t> corners{0};
    int firstDir = -1;
    unsigned usedDirs = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f e = p[(i + 1) % n].Pos() - p[i].Pos();
        const int dir = OutlineDirection(e.x, e.y);
        if (dir < 0)
        {
            continue;
        }
        usedDirs |= 1u << dir;
        if (firstDir < 0)
        {
            firstDir = dir;
            continue;
        }
        // A straight line drawn on a grid uses at most two adjacent step directions. A direction
        // further away, or a third one, ends the run: steps 4, 5, 4 belong together, and a
        // following 3 makes a corner.
        const bool neighbour = dir == firstDir || dir == (firstDir + 1) % 8 || dir == (firstDir + 7) % 8;
        if (!neighbour || __builtin_popcount(usedDirs) > 2)
        {
            if (corners.back() != i)
            {
                corners.push_back(i);
            }
            firstDir = -1;
            usedDirs = 0;
        }
    }
    std::vector<OutlinePoint> kept;
    for (size_t c = 0; c < corners.size(); ++c)
    {
        FitSegment(p, corners[c], corners[(c + 1) % corners.size()], kept);
    }
    p = std::move(kept);
    // All normals are computed before a point moves, since each one reads the positions of its
    // neighbours.
    std::vector<Vector2f> normals(p.size());
    for (size_t k = 0; k < p.size(); ++k)
    {
        normals[k] = OutlinePointNormal(p, k);
    }
    path.minX = path.minY = std::numeric_limits<float>::max();
    path.maxX = path.maxY = -std::numeric_limits<float>::max();
    for (size_t k = 0; k < p.size(); ++k)
    {
        p[k].nx = normals[k].x;
        p[k].ny = normals[k].y;
        p[k].x += normals[k].x;
        p[k].y += normals[k].y;
        path.minX = std::min(path.minX, p[k].x);
        path.minY = std::min(path.minY, p[k].y);
        path.maxX = std::max(path.maxX, p[k].x);
        path.maxY = std::max(path.maxY, p[k].y);
    }
    // The push can carry points up to one texel past the image. The bounds are cut back here, the
    // points themselves later in ClipOutlinePath.
    path.minX = std::clamp(path.minX, 0.0f, float(path.width));
    path.maxX = std::clamp(path.maxX, 0.0f, float(path.width));
    path.minY = std::clamp(path.minY, 0.0f, float(path.height));
    path.maxY = std::clamp(path.maxY, 0.0f, float(path.height));
    path.basePoints = p;
}

// True when A -> B crosses an edge of the polygon (computed in double precision).
bool SegmentCrossesOutline(const std::vector<OutlinePoint>& p, Vector2f a, Vector2f b)
{
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f e0 = p[i].Pos();
        const Vector2f e1 = p[(i + 1) % n].Pos();
        auto same = [](Vector2f u, Vector2f v)
        {
            return u.x == v.x && u.y == v.y;
        };
        // Edges that share an end with the segment meet it by construction and would otherwise
        // count as crossings. The comparison is exact, so callers pass vertex positions unchanged.
        if (same(e0, a) || same(e1, b) || same(e0, b) || same(e1, a))
        {
            continue;
        }
        // Parallel edges are skipped, even overlapping ones, which also keeps the divisor below
        // away from zero.
        if (std::fabs(OutlineCross(b - a, e1 - e0)) < 1e-5f)
        {
            continue;
        }
        const double sx = double(b.x) - a.x;
        const double sy = double(b.y) - a.y;
        const double ex = double(e1.x) - e0.x;
        const double ey = double(e1.y) - e0.y;
        const double denom = sx * ey - sy * ex;
        const double qx = double(e0.x) - a.x;
        const double qy = double(e0.y) - a.y;
        // Positions of the intersection along the two lines, 0 at the start and 1 at the end. For
        // A (0, 0), B (4, 0) and an edge from (2, -1) to (2, 1) both are 0.5. Touching at an end
        // counts as crossing.
        const double alongSegment = (qx * ey - qy * ex) / denom;
        const double alongEdge = (qx * sy - qy * sx) / denom;
        if (alongSegment >= 0.0 && alongSegment <= 1.0 && alongEdge >= 0.0 && alongEdge <= 1.0)
        {
            return true;
        }
    }
    return false;
}

bool OutlineNearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 10.0f * FLT_EPSILON * std::max(1.0f, std::fabs(b));
}

void UpdateSign(std::vector<OutlinePoint>& p, size_t k)
{
    const size_t n = p.size();
    const Vector2f w = p[OutlineWrap(std::ptrdiff_t(k) - 1, n)].Pos();
    const Vector2f nn = p[OutlineWrap(std::ptrdiff_t(k) + 1, n)].Pos();
    const float q = OutlineCross(nn - w, p[k].Pos() - w);
    bool positive = q > 0.0f;
    // For a vertex exactly on the line the sign is settled by the order of its neighbours, so the
    // result depends on the path's direction and not on chance.
    if (q == 0.0f)
    {
        positive = (w.y == nn.y) ? (nn.x < w.x) : (w.y < nn.y);
    }
    p[k].sign = positive ? 1 : -1;
}

void UpdateCost(std::vector<OutlinePoint>& p, size_t k)
{
    const size_t n = p.size();
    OutlinePoint& v = p[k];
    const OutlinePoint& wp = p[OutlineWrap(std::ptrdiff_t(k) - 1, n)];
    const OutlinePoint& np = p[OutlineWrap(std::ptrdiff_t(k) + 1, n)];
    const Vector2f W = wp.Pos();
    const Vector2f V = v.Pos();
    const Vector2f N = np.Pos();
    v.t = 0.0f;
    // Dropping a dent only fills in the triangle it forms with its neighbours, so the cost is
    // twice that area and nothing has to move.
    if (v.sign > 0)
    {
        const float cost = OutlineCross(N - W, V - W);
        v.cost = cost < 0.0f ? -1.0f : cost;
        return;
    }
    // Dropping a protruding vertex would cut into the shape, so its neighbours are pushed out
    // until the line between them passes through it. The cost stays at -1 on each early return
    // below, which rules the vertex out.
    v.cost = -1.0f;
    const Vector2f nW = wp.Normal();
    const Vector2f nN = np.Normal();
    const float dot = Dot(nW, nN);
    // Neighbour normals at a right angle or more apart, or practically parallel, are not handled
    // by a push.
    if (dot < 0.0f || std::fabs(dot) <= 10.0f * FLT_MIN || OutlineNearlyEqual(dot, 1.0f))
    {
        return;
    }
    // Requiring that V lie on the line through W + nW t and N + nN t gives F t² - G t + H = 0. A
    // tiny F makes it linear, with t = H / G.
    const float F = OutlineCross(nN, nW);
    const float G = OutlineCross(nN - nW, V - W) + OutlineCross(nW, N - W);
    const float H = OutlineCross(V - W, N - W);
    float t = 0.0f;
    if (std::fabs(F) < 1e-5f)
    {
        if (std::fabs(G) <= 1e-5f)
        {
            return;
        }
        t = H / G;
        if (t <= -1.0f)
        {
            t = -1.0f;
        }
    }
    else
    {
        const float disc = G * G - 4.0f * F * H;
        if (disc < 0.0f)
        {
            return;
        }
        const float root = std::sqrt(disc);
        const float r1 = (G + root) * 0.5f / F;
        const float r2 = (G - root) * 0.5f / F;
        // The smaller of two positive roots moves the neighbours least. Otherwise the larger root
        // is taken, and a negative one is refused below.
        t = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (t < 0.0f || !std::isfinite(t))
    {
        return;
    }
    const Vector2f L = p[OutlineWrap(std::ptrdiff_t(k) - 2, n)].Pos();
    const Vector2f R = p[OutlineWrap(std::ptrdiff_t(k) + 2, n)].Pos();
    const Vector2f Wt = W + nW * t;
    const Vector2f Nt = N + nN * t;
    // Four doubled triangle areas, for the strips gained beside L-W, W-V, V-N and N-R. Doubling
    // puts this on the same scale as the cost of a dent.
    v.cost = OutlineCross(Nt - V, N - V) + OutlineCross(V - Wt, W - Wt) + OutlineCross(Wt - L, W - L) +
             OutlineCross(R - Nt, N - Nt);
    v.t = t;
}

bool RemoveCheapestVertex(OutlinePath& path)
{
    std::vector<OutlinePoint>& p = path.points;
    const size_t n = p.size();
    // Four points are the least a removal leaves. With five or more, the vertex and its two
    // neighbours on each side are distinct.
    if (n < 5)
    {
        return false;
    }
    // Each refused candidate gets cost -1 and drops out, so n attempts are enough to try them all.
    for (size_t attempt = 0; attempt < n; ++attempt)
    {
        size_t best = n;
        float bestValue = 0.0f;
        for (size_t k = 0; k < n; ++k)
        {
            if (p[k].cost < 0.0f)
            {
                continue;
            }
            const float value = p[k].cost + p[k].accumulatedArea;
            if (best == n || value < bestValue)
            {
                best = k;
                bestValue = value;
            }
        }
        if (best == n)
        {
            return false;
        }
        const size_t wi = OutlineWrap(std::ptrdiff_t(best) - 1, n);
        const size_t ni = OutlineWrap(std::ptrdiff_t(best) + 1, n);
        const size_t li = OutlineWrap(std::ptrdiff_t(best) - 2, n);
        const size_t ri = OutlineWrap(std::ptrdiff_t(best) + 2, n);
        const OutlinePoint& v = p[best];
        if (v.sign < 0)
        {
            // The moved positions are tried out on the three changed edges first; the points are
            // written once none of these crosses the outline.
            const Vector2f Wt = p[wi].Pos() + p[wi].Normal() * v.t;
            const Vector2f Nt = p[ni].Pos() + p[ni].Normal() * v.t;
            if (SegmentCrossesOutline(p, p[li].Pos(), Wt) || SegmentCrossesOutline(p, Wt, Nt) ||
                SegmentCrossesOutline(p, Nt, p[ri].Pos()))
            {
                p[best].cost = -1.0f;
                continue;
            }
            p[wi].x = Wt.x;
            p[wi].y = Wt.y;
            p[ni].x = Nt.x;
            p[ni].y = Nt.y;
        }
        else if (SegmentCrossesOutline(p, p[wi].Pos(), p[ni].Pos()))
        {
            // The refusal lasts until a nearby removal marks this vertex dirty and its cost is
            // computed afresh.
            p[best].cost = -1.0f;
            continue;
        }
        const float cost = v.cost;
        p[wi].accumulatedArea += cost;
        p[ni].accumulatedArea += cost;
        path.dirty.push_back(wi);
        path.dirty.push_back(ni);
        // Moving the two neighbours also changes the edges of the next vertices out, so their
        // values are stale too.
        if (v.sign < 0)
        {
            path.dirty.push_back(li);
            path.dirty.push_back(ri);
        }
        // Erased last, because v refers to this element of the vector.
        p.erase(p.begin() + std::ptrdiff_t(best));
        // Indices behind the gap move down by one: with six points and vertex 0 removed,
        // neighbours 5 and 1 become 4 and 0.
        for (size_t& d : path.dirty)
        {
            if (d > best)
            {
                --d;
            }
        }
        return true;
    }
    return false;
}

void SimplifyOutlinePath(OutlinePath& path, float detail)
{
    path.points = path.basePoints;
    const size_t n = path.points.size();
    if (n <= 4)
    {
        return;
    }
    // Here detail is the share of points to remove, the reverse of the caller's setting: 20 points
    // at 0.25 give a target of 15. The floor of 5 matches the smallest path RemoveCheapestVertex
    // works on.
    const size_t target = size_t(float(n) * (1.0f - std::clamp(detail, 0.0f, 1.0f)));
    const size_t limit = std::max<size_t>(5, target);
    path.dirty.clear();
    for (size_t k = 0; k < n; ++k)
    {
        path.dirty.push_back(k);
    }
    for (;;)
    {
        // Two passes are needed because a cost reads the normals of both neighbours, which may be
        // dirty themselves.
        for (size_t k : path.dirty)
        {
            const Vector2f normal = OutlinePointNormal(path.points, k);
            path.points[k].nx = normal.x;
            path.points[k].ny = normal.y;
            UpdateSign(path.points, k);
        }
        for (size_t k : path.dirty)
        {
            UpdateCost(path.points, k);
        }
        path.dirty.clear();
        const size_t before = path.points.size();
        if (!RemoveCheapestVertex(path) || before <= limit)
        {
            break;
        }
    }
}

enum class OutlineClipEdge
{
    kMinX,
    kMaxX,
    kMinY,
    kMaxY
};

// A point exactly on the line counts as inside, so outlines that run along the border are not cut.
bool OutlineInsideClip(Vector2f p, OutlineClipEdge edge, float value)
{
    switch (edge)
    {
        case OutlineClipEdge::kMinX:
            return p.x >= value;
        case OutlineClipEdge::kMaxX:
            return p.x <= value;
        case OutlineClipEdge::kMinY:
            return p.y >= value;
        case OutlineClipEdge::kMaxY:
            return p.y <= value;
    }
    return false;
}

// The intersection of current -> next with the clip line, computed from the endpoint inside.
Vector2f OutlineClipIntersection(Vector2f current, Vector2f next, Vector2f inside, OutlineClipEdge edge, float value)
{
    // From (2, 2) inside to (6, 4) with a limit of x = 4, the slope is 0.5 and the result is (4,
    // 3). The divisions hold because the ends lie on opposite sides: the x differ for a vertical
    // limit and the y for a horizontal one. A vertical edge gives an infinite slope, handled
    // separately.
    const float s = (current.y - next.y) / (current.x - next.x);
    if (edge == OutlineClipEdge::kMinX || edge == OutlineClipEdge::kMaxX)
    {
        return {value, inside.y - inside.x * s + s * value};
    }
    if (!std::isfinite(s))
    {
        return {inside.x, value};
    }
    return {(value - (inside.y - inside.x * s)) / s, value};
}

void ClipOutlinePath(OutlinePath& path)
{
    // The four limits are applied in turn, each pass clipping the output of the one before. Per
    // edge, a pass emits the end point if inside, the intersection when leaving, and both when
    // entering, so a path wholly outside comes out empty.
    const OutlineClipEdge edges[4] = {OutlineClipEdge::kMinX, OutlineClipEdge::kMaxX, OutlineClipEdge::kMinY,
                                      OutlineClipEdge::kMaxY};
    const float values[4] = {path.minX, path.maxX, path.minY, path.maxY};
    for (int e = 0; e < 4; ++e)
    {
        const std::vector<OutlinePoint> in = std::move(path.points);
        path.points.clear();
        for (size_t i = 0; i < in.size(); ++i)
        {
            const Vector2f cur = in[i].Pos();
            const Vector2f next = in[(i + 1) % in.size()].Pos();
            const bool curIn = OutlineInsideClip(cur, edges[e], values[e]);
            const bool nextIn = OutlineInsideClip(next, edges[e], values[e]);
            OutlinePoint out;
            if (curIn && nextIn)
            {
                out = in[(i + 1) % in.size()];
                path.points.push_back(out);
            }
            else if (curIn)
            {
                const Vector2f c = OutlineClipIntersection(cur, next, cur, edges[e], values[e]);
                out.x = c.x;
                out.y = c.y;
                path.points.push_back(out);
            }
            else if (nextIn)
            {
                const Vector2f c = OutlineClipIntersection(cur, next, next, edges[e], values[e]);
                out.x = c.x;
                out.y = c.y;
                path.points.push_back(out);
                path.points.push_back(in[(i + 1) % in.size()]);
            }
        }
    }
}

float OutlineDistanceToSegment(Vector2f p, Vector2f a, Vector2f b)
{
    const Vector2f ab = b - a;
    const float lengthSq = Dot(ab, ab);
    // The projection is limited to the segment, so a point beyond an end is measured to that end.
    // A segment of length zero measures to its start.
    float t = lengthSq > 0.0f ? Dot(p - a, ab) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vector2f d = p - (a + ab * t);
    return std::sqrt(Dot(d, d));
}

// Marks the corners of every texel within the growth distance (at least one texel) of an opaque one.
OutlineGrid BuildOutlineGrid(const uint8_t* alpha, int32_t w, int32_t h, uint8_t alphaTolerance, uint32_t extrude)
{
    // An extrude of 0 still grows by one texel, and values above 32 count as 32.
    const int32_t grow = extrude == 0 ? 1 : int32_t(std::min<uint32_t>(extrude, 32));
    // City-block distance to the nearest opaque texel, forward then backward.
    dynamic_array<int32_t> distance(size_t(w) * size_t(h), kMemTempAlloc);
    for (size_t i = 0; i < distance.size(); ++i)
    {
        // The start value exceeds the longest possible distance, (w - 1) + (h - 1), and leaves
        // room to add 1.
        distance[i] = alpha[i] > alphaTolerance ? 0 : w + h;
    }
    auto at = [&](int32_t x, int32_t y) -> int32_t&
    {
        return distance[size_t(y) * size_t(w) + size_t(x)];
    };
    // This pass carries distances up and right, the next one down and left. In a row of six with
    // texel 3 opaque, it yields 7 7 7 0 1 2 and the second pass 3 2 1 0 1 2.
    for (int32_t y = 0; y < h; ++y)
    {
        for (int32_t x = 0; x < w; ++x)
        {
            int32_t& d = at(x, y);
            if (y > 0)
            {
                d = std::min(d, at(x, y - 1) + 1);
            }
            if (x > 0)
            {
                d = std::min(d, at(x - 1, y) + 1);
            }
        }
    }
    for (int32_t y = h - 1; y >= 0; --y)
    {
        for (int32_t x = w - 1; x >= 0; --x)
        {
            int32_t& d = at(x, y);
            if (y + 1 < h)
            {
                d = std::min(d, at(x, y + 1) + 1);
            }
            if (x + 1 < w)
            {
                d = std::min(d, at(x + 1, y) + 1);
            }
        }
    }
    OutlineGrid reference(w + 1, h + 1);
    for (int32_t y = 0; y < h; ++y)
    {
        for (int32_t x = 0; x < w; ++x)
        {
            // With a growth of 1 this takes in an opaque texel and its four side neighbours, but
            // not the diagonal ones.
            if (at(x, y) <= grow)
            {
                reference.Set(x, y, true);
                reference.Set(x + 1, y, true);
                reference.Set(x, y + 1, true);
                reference.Set(x + 1, y + 1, true);
            }
        }
    }
    return reference;
}
} // namespace

// Runs the tracing stage by itself: the points are raw grid corners, without fitting, push or
// simplification.
std::vector<TracedSpriteOutline> TraceSpriteOutlineCorners(const uint8_t* alpha, int32_t w, int32_t h,
                                                           uint8_t alphaTolerance, uint32_t extrude)
{
    std::vector<TracedSpriteOutline> result;
    if (alpha == nullptr || w <= 0 || h <= 0)
    {
        return result;
    }
    const OutlineGrid reference = BuildOutlineGrid(alpha, w, h, alphaTolerance, extrude);
    // Tracing uses up its working grid, while the reference has to stay intact to tell outer paths
    // from holes.
    OutlineGrid working = reference;
    for (const OutlinePath& path : TraceOutlinePaths(reference, working, w, h))
    {
        TracedSpriteOutline traced;
        traced.sign = path.sign;
        traced.area = path.area;
        for (const OutlinePoint& p : path.points)
        {
            traced.points.push_back(p.Pos());
        }
        result.push_back(std::move(traced));
    }
    return result;
}

void RemoveNearCollinearOutlinePoints(std::vector<Vector2f>& p)
{
    constexpr float kTolerance = 1e-4f;
    for (size_t i = 0; i + 2 < p.size(); ++i)
    {
        // The index stays put after an erase, so a long straight run collapses onto its start.
        // Distance is taken to the segment, not the line, so the tip of a spike that doubles back
        // survives.
        while (i + 2 < p.size() && OutlineDistanceToSegment(p[i + 1], p[i], p[i + 2]) <= kTolerance)
        {
            p.erase(p.begin() + std::ptrdiff_t(i + 1));
        }
    }
    // The loop does not look across the join, so the first and the last point are tested here.
    if (p.size() >= 3 && OutlineDistanceToSegment(p[0], p.back(), p[1]) <= kTolerance)
    {
        p.erase(p.begin());
    }
    if (p.size() >= 3 && OutlineDistanceToSegment(p.back(), p[p.size() - 2], p[0]) <= kTolerance)
    {
        p.pop_back();
    }
}

// Triangulates the paths with the non-zero winding rule; false when the tessellator fails.
bool TriangulateSpriteOutline(const std::vector<std::vector<Vector2f>>& contours, std::vector<Vector2f>& vertices,
                              std::vector<uint32_t>& indices);

void GenerateSpriteOutlineFromPixels(const SpriteOutlinePixels& image, const SpriteOutlineSettings& settings,
                                     const SpriteOutlineOutputs& outputs)
{
    const Rectf& rect = settings.rect;
    if (image.pixels == nullptr || !std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height))
    {
        return;
    }
    const double fx0 = std::floor(double(rect.x));
    const double fy0 = std::floor(double(rect.y));
    const double fx1 = std::ceil(double(rect.x) + rect.width);
    const double fy1 = std::ceil(double(rect.y) + rect.height);
    // Checked before the conversions to int32_t, which are undefined for values out of range. One
    // texel too many is tolerated and cut off below: x = 0.5 with width 64 on a 64-texel image
    // ends at 65 and becomes 64.
    if (fx0 < 0.0 || fy0 < 0.0 || fx1 > double(image.width) + 1.0 || fy1 > double(image.height) + 1.0)
    {
        return;
    }
    const int32_t x0 = int32_t(fx0);
    const int32_t y0 = int32_t(fy0);
    const int32_t x1 = std::min(int32_t(fx1), image.width);
    const int32_t y1 = std::min(int32_t(fy1), image.height);
    const int32_t w = x1 - x0;
    const int32_t h = y1 - y0;
    if (w <= 0 || h <= 0)
    {
        return;
    }

    dynamic_array<uint8_t> alpha(size_t(w) * size_t(h), kMemTempAlloc);
    for (int32_t y = 0; y < h; ++y)
    {
        const ColorRGBA32* row = image.pixels + size_t(y0 + y) * size_t(image.width) + size_t(x0);
        for (int32_t x = 0; x < w; ++x)
        {
            alpha[size_t(y) * size_t(w) + size_t(x)] = row[x].a;
        }
    }

    // The caller's 1 means full detail, whereas internally 0 removes least: 0.75 turns into 0.25.
    // A negative value passes through and asks for an automatic choice further down.
    float detail = settings.detail >= 0.0f ? 1.0f - std::clamp(settings.detail, 0.0f, 1.0f) : settings.detail;
    if (!(settings.detail >= 0.0f) && !(settings.detail < 0.0f))
    {
        detail = 0.0f; // a NaN detail keeps every point
    }

    OutlineGrid reference = BuildOutlineGrid(alpha.data(), w, h, settings.alphaTolerance, settings.extrude);
    OutlineGrid working = reference;
    std::vector<OutlinePath> traced = TraceOutlinePaths(reference, working, w, h);

    std::vector<OutlinePath> paths;
    float total = 0.0f;
    for (OutlinePath& path : traced)
    {
        // In automatic mode a hole also has to cover a quarter of the rectangle: at 64 by 64,
        // holes under 1024 square texels are filled.
        if (path.sign == '-' && (!settings.holeDetection || (detail < 0.0f && path.area < float(w) * float(h) * 0.25f)))
        {
            continue;
        }
        total += path.sign == '+' ? path.area : -path.area;
        SetUpOutlinePath(path);
        paths.push_back(std::move(path));
    }

    if (detail < 0.0f)
    {
        // A polygon of n points splits into n - 2 triangles, which makes this a rough triangle
        // count, with a flat 2 for each hole. More area per triangle lowers the share removed: a
        // net area of 4096 over a sum of 20 gives about 0.92.
        float pointSum = 0.0f;
        for (const OutlinePath& path : paths)
        {
            pointSum += path.sign == '-' ? 2.0f : float(path.points.size()) - 2.0f;
        }
        // With only degenerate paths the sum is 0; the formula's limit there is detail 0.
        detail = pointSum == 0.0f ? 0.0f : std::clamp(1.0f - 0.00040690103f * total / pointSum, 0.0f, 1.0f);
    }

    for (OutlinePath& path : paths)
    {
        SimplifyOutlinePath(path, detail);
        // Holes are left unclipped; their normals point into the hole and not toward the image
        // border.
        if (path.sign == '+')
        {
            ClipOutlinePath(path);
        }
        for (OutlinePoint& p : path.points)
        {
            // Halves round upward for either sign: 2.5 becomes 3 and -0.5 becomes 0.
            p.x = std::floor(p.x + 0.5f);
            p.y = std::floor(p.y + 0.5f);
        }
    }

    const float ppu = settings.pixelsPerUnit;
    // The pivot in texels from the corner of the cropped area, corrected for a rectangle that
    // starts between texels. With w = 32, no offset and 100 pixels per unit, K is 16 and corner x
    // = 32 maps to 0.16. The pixels-per-unit value is a divisor and must not be zero.
    const float K = float(w) * 0.5f + settings.pivotOffset.x - (rect.x - float(x0));
    const float Lp = float(h) * 0.5f + settings.pivotOffset.y - (rect.y - float(y0));
    auto mapPoint = [&](Vector2f p)
    {
        return Vector2f((p.x - K) / ppu, (p.y - Lp) / ppu);
    };
    // The reverse mapping, into texels of the whole texture. The fractional part of rect.x cancels
    // out: for a rectangle at x = 10 in the example above, 0.16 x 100 + 26 gives 42, which is 10 +
    // 32.
    if (outputs.uvTransform != nullptr)
    {
        *outputs.uvTransform = Vector4f(ppu, K + rect.x, ppu, Lp + rect.y);
    }

    std::vector<std::vector<Vector2f>> pathPoints(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        for (const OutlinePoint& p : paths[i].points)
        {
            pathPoints[i].push_back(p.Pos());
        }
    }

    if (outputs.outlines != nullptr)
    {
        outputs.outlines->resize(pathPoints.size());
        for (size_t i = 0; i < pathPoints.size(); ++i)
        {
            // Thinned on a copy, since the mesh below is built from the full point lists.
            std::vector<Vector2f> points = pathPoints[i];
            RemoveNearCollinearOutlinePoints(points);
            dynamic_array<Vector2f>& out = (*outputs.outlines)[i];
            out.clear();
            for (const Vector2f& p : points)
            {
                out.push_back(mapPoint(p));
            }
        }
    }

    if (outputs.vertices != nullptr && outputs.indices != nullptr)
    {
        std::vector<Vector2f> meshVertices;
        std::vector<uint32_t> meshIndices;
        // When triangulation fails or yields nothing, the caller's mesh stays as it was.
        if (TriangulateSpriteOutline(pathPoints, meshVertices, meshIndices) && !meshIndices.empty())
        {
            if (meshVertices.size() > kMaxSpriteMeshVertices)
            {
                ErrorString("Sprite tight mesh has more vertices than 16-bit indices can address; the mesh is left "
                            "unchanged.");
            }
            else
            {
                outputs.vertices->clear();
                outputs.indices->clear();
                // Reading the indices backwards flips the winding of every triangle: 0 1 2 becomes
                // 2 1 0.
                for (auto it = meshIndices.rbegin(); it != meshIndices.rend(); ++it)
                {
                    outputs.indices->push_back(uint16_t(*it));
                }
                for (const Vector2f& v : meshVertices)
                {
                    SpriteVertex vertex;
                    const Vector2f mapped = mapPoint(v);
                    vertex.pos = Vector3f(mapped.x, mapped.y, 0.0f);
                    // Texture coordinates are not computed here; uvTransform holds what is needed
                    // to derive them from the positions.
                    vertex.uv = Vector2f(0.0f, 0.0f);
                    outputs.vertices->push_back(vertex);
                }
            }
        }
    }

    if (outputs.bounds != nullptr)
    {
        // With no path the whole cropped area is reported. Otherwise it is the union of the path
        // bounds from set-up, in texels from the crop corner, unaffected by simplification and
        // rounding.
        if (paths.empty())
        {
            *outputs.bounds = Rectf(0.0f, 0.0f, float(w), float(h));
        }
        else
        {
            float minX = paths[0].minX;
            float minY = paths[0].minY;
            float maxX = paths[0].maxX;
            float maxY = paths[0].maxY;
            for (const OutlinePath& path : paths)
            {
                minX = std::min(minX, path.minX);
                minY = std::min(minY, path.minY);
                maxX = std::max(maxX, path.maxX);
                maxY = std::max(maxY, path.maxY);
            }
            *outputs.bounds = Rectf(minX, minY, maxX - minX, maxY - minY);
        }
    }
}

bool ReadSpriteTexturePixels(const Texture2D& texture, dynamic_array<ColorRGBA32>& pixels)
{
    // Level 0 at the device size: a store of another size (scaled for the device) cannot give it.
    const SharedTextureData* store = texture.GetPixelStore();
    if (!texture.IsReadable() || store == nullptr || store->GetData() == nullptr || store->GetWidth() <= 0 ||
        store->GetHeight() <= 0 || store->GetWidth() != texture.GetGLWidth() ||
        store->GetHeight() != texture.GetGLHeight())
    {
        return false;
    }
    const int32_t width = store->GetWidth();
    const int32_t height = store->GetHeight();
    const size_t count = size_t(width) * size_t(height);
    const TextureFormat format = TextureFormat(store->GetFormat());
    if (format == TextureFormat::RGBA32)
    {
        // The store must hold a full level, or the copy would read past its end.
        if (store->GetImageSize() < count * sizeof(ColorRGBA32))
        {
            return false;
        }
        pixels.resize_uninitialized(count);
        std::memcpy(pixels.data(), store->GetImageData(0), count * sizeof(ColorRGBA32));
        return true;
    }
    // Other formats go through the texture's 32-bit read. Compressed levels are decoded at least one
    // block large, with rows of max(width, block) texels; those rows are cut back to the width.
    const int32_t block = IsCompressedTextureFormat(format) ? std::max(GetTextureFormatMinimumSize(format), 1) : 1;
    // Block 4 and width 10 give rows of 10 in a buffer sized for 12; width 2 gives rows of 4.
    const int32_t rowWidth = std::max(width, block);
    const int32_t paddedWidth = (rowWidth + block - 1) / block * block;
    const int32_t paddedHeight = (std::max(height, block) + block - 1) / block * block;
    const size_t bufferCount = size_t(paddedWidth) * size_t(paddedHeight);
    // The buffer size is handed over as an int32_t below, so it has to fit.
    if (bufferCount > size_t(INT32_MAX))
    {
        return false;
    }
    pixels.resize_uninitialized(bufferCount);
    if (!texture.GetPixels32(0, pixels.data(), int32_t(bufferCount)))
    {
        pixels.clear();
        return false;
    }
    if (rowWidth != width)
    {
        // Row 0 is already in place. Going upward, a row's target never lies past its source, so
        // unread rows are not overwritten: for width 2 in rows of 4, row 1 moves from 4 to 2.
        // Source and target can overlap, hence memmove.
        for (int32_t row = 1; row < height; ++row)
        {
            std::memmove(pixels.data() + size_t(row) * size_t(width), pixels.data() + size_t(row) * size_t(rowWidth),
                         size_t(width) * sizeof(ColorRGBA32));
        }
    }
    pixels.resize_uninitialized(count);
    return true;
}

void GenerateSpriteOutline(const Texture2D* texture, const SpriteOutlineSettings& settings,
                           const SpriteOutlineOutputs& outputs)
{
    if (texture == nullptr)
    {
        return;
    }
    const int32_t width = texture->GetGLWidth();
    const int32_t height = texture->GetGLHeight();
    const Rectf& rect = settings.rect;
    // Turns away a rectangle outside the texture before the costly pixel read, and without a
    // message.
    if (std::floor(rect.x) < 0.0f || std::floor(rect.y) < 0.0f ||
        std::ceil(rect.x + rect.width) > float(width) + 1.0f || std::ceil(rect.y + rect.height) > float(height) + 1.0f)
    {
        return;
    }
    dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
    // The size test backs the row arithmetic of the pixel stage, which trusts width and height. On
    // failure the outputs are left untouched.
    if (!ReadSpriteTexturePixels(*texture, pixels) || pixels.size() != size_t(width) * size_t(height))
    {
        ErrorString(kSpriteOutlineUnreadableMessage);
        return;
    }
    // The image struct borrows the pointer, so the pixel array has to outlive this call.
    GenerateSpriteOutlineFromPixels({pixels.data(), width, height}, settings, outputs);
}
