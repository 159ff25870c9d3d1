/*
 * Turns a collider's closed paths into convex Box2D polygons. BuildShapes maps each path into the
 * body's frame and library units, DecomposeContours2D tessellates all paths together and merges
 * the triangles into larger convex pieces, and the surviving pieces become fixtures on the body
 * found for the collider. Polygon2D only stores the points; its own edits build nothing. The reset
 * methods choose starting points from a sprite, from renderer bounds or from a plain pentagon.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics2D/Collider2DTransfer.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteOutline.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Renderers/Sprites/Tessellator2D.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The corner buffers in BuildShapes hold 8 entries, which is also Box2D's usual polygon limit, so
// a larger value here would need all of them to grow.
constexpr size_t kMaxPieceVertices = 8;
// Mapped path points and piece corners closer than this (squared) to the last kept one are dropped.
constexpr float kPathWeldSquared = 2.5e-5f;

// Shoelace sum, positive for counter-clockwise order: (0, 0), (1, 0), (0, 1) gives 0.5, and the
// same points reversed give -0.5.
float SignedArea(const std::vector<Vector2f>& polygon)
{
    float area = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2f& a = polygon[i];
        const Vector2f& b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return 0.5f * area;
}

// Cross product of the edges a to b and b to c: positive for a left turn, zero when straight. (0,
// 0), (1, 0), (1, 1) gives 1.
float Turn(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// Counter-clockwise and convex; straight corners are allowed and later dropped.
bool IsConvexCounterClockwise(const std::vector<Vector2f>& polygon)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
    {
        // The small negative limit lets rounding on a nearly straight corner pass; a clear right
        // turn still rejects the polygon.
        if (Turn(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < -1e-9f)
        {
            return false;
        }
    }
    return true;
}

// Removes corners that add no shape, never going below three points. For (0, 0), (1, 0), (2, 0),
// (2, 1) the corner (1, 0) has turn 0 and goes, leaving a triangle.
void DropStraightCorners(std::vector<Vector2f>& polygon)
{
    for (size_t i = 0; polygon.size() > 3 && i < polygon.size();)
    {
        const size_t n = polygon.size();
        const Vector2f& previous = polygon[(i + n - 1) % n];
        const Vector2f& next = polygon[(i + 1) % n];
        if (std::fabs(Turn(previous, polygon[i], next)) <= 1e-9f)
        {
            // The index stays put after an erase because the next corner has moved into this slot.
            polygon.erase(polygon.begin() + std::ptrdiff_t(i));
        }
        else
        {
            ++i;
        }
    }
}

// The polygon made of `a` and `b` joined along an edge that `a` runs i -> i+1 and `b` runs back;
// empty when they share no edge.
std::vector<Vector2f> JoinAlongSharedEdge(const std::vector<Vector2f>& a, const std::vector<Vector2f>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        const Vector2f& from = a[i];
        const Vector2f& to = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j)
        {
            // The comparison is exact, so two pieces count as neighbours only when their corners
            // have identical coordinates. Both must wind the same way, since only then does the
            // shared edge run in opposite directions.
            if (!(b[j] == to && b[(j + 1) % b.size()] == from))
            {
                continue;
            }
            // a from `to` round to `from`, then b's points strictly between `from` and `to`.
            std::vector<Vector2f> joined;
            // With a = A, B, C and b = C, B, D the shared edge is B to C: this loop adds C, A, B
            // and the next one adds D. Two outlines joined this way have the sum of their corners
            // minus 2.
            for (size_t k = 0; k < a.size(); ++k)
            {
                joined.push_back(a[(i + 1 + k) % a.size()]);
            }
            // Starts at 2 because b[j] and b[j + 1] are the ends of the shared edge, which a has
            // already supplied.
            for (size_t k = 2; k < b.size(); ++k)
            {
                joined.push_back(b[(j + k) % b.size()]);
            }
            return joined;
        }
    }
    return {};
}
} // namespace

// The output is cleared before anything can fail, so a false result leaves it empty. A true result
// may be empty too, when no triangle has any area.
bool DecomposeContours2D(const std::vector<std::vector<Vector2f>>& contours, std::vector<std::vector<Vector2f>>& pieces)
{
    pieces.clear();
    std::vector<Vector2f> corners;
    if (!TessellateContours2D(contours, TessellationWinding::kOdd, corners))
    {
        return false;
    }
    // The corners come in threes. Testing i + 2 avoids an unsigned underflow on an empty list and
    // ignores an incomplete last triple.
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
    {
        std::vector<Vector2f> triangle{corners[i], corners[i + 1], corners[i + 2]};
        const float area = SignedArea(triangle);
        // Written as a negated comparison so that a NaN area is skipped together with a zero one.
        if (!(std::fabs(area) > 0.0f))
        {
            continue;
        }
        if (area < 0.0f)
        {
            // Swapping two corners reverses the winding. Every piece must be counter-clockwise for
            // the convexity test and the shared edge search to work.
            std::swap(triangle[1], triangle[2]);
        }
        pieces.push_back(std::move(triangle));
    }
    // Greedy: join neighbours while the joined piece stays convex and small enough. A joined piece
    // goes on meeting the pieces after it in the same pass, and passes repeat until none joins:
    // starting over after every join cost up to a cubic number of tries in the corners.
    for (bool joined = true; joined;)
    {
        joined = false;
        for (size_t a = 0; a < pieces.size(); ++a)
        {
            for (size_t b = a + 1; b < pieces.size();)
            {
                std::vector<Vector2f> candidate = JoinAlongSharedEdge(pieces[a], pieces[b]);
                if (candidate.empty() || !IsConvexCounterClockwise(candidate))
                {
                    ++b;
                    continue;
                }
                // Straight corners go before the size test, so a joined outline of 9 or more raw
                // points still fits when enough of them lie on straight edges.
                DropStraightCorners(candidate);
                if (candidate.size() > kMaxPieceVertices)
                {
                    ++b;
                    continue;
                }
                pieces[a] = std::move(candidate);
                // After the erase, index b already names the next piece, so it advances only when
                // a join is refused.
                pieces.erase(pieces.begin() + std::ptrdiff_t(b));
                joined = true;
            }
        }
    }
    return true;
}

Polygon2D::Polygon2D()
{
    m_Paths.emplace_back(kMemPhysics2D);
    const Vector2f square[] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    m_Paths[0].assign(square, square + 4);
}

void Polygon2D::SetPathCount(size_t count)
{
    // The fill value carries the physics memory label to newly added paths; existing paths within
    // the count keep their points.
    m_Paths.resize(count, Path(kMemPhysics2D));
}

bool Polygon2D::SetPath(int index, const Vector2f* points, size_t count)
{
    if (index == 0 && m_Paths.empty())
    {
        m_Paths.emplace_back(kMemPhysics2D);
    }
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return false;
    }
    m_Paths[size_t(index)].assign(points, points + count);
    return true;
}

void Polygon2D::CreateFromSprite(const Sprite& sprite, const Vector2f& offset)
{
    SpriteOutlineList outlines;
    sprite.GenerateOutline(200, true, 0.0f, outlines, 0.25f);
    // When the sprite yields no outline the container ends up with no paths, which
    // ResetWithContext takes as its sign to try the renderer bounds.
    m_Paths.clear();
    for (const dynamic_array<Vector2f>& outline : outlines)
    {
        Path path(kMemPhysics2D);
        path.assign(outline.begin(), outline.end());
        if (offset.x != 0.0f || offset.y != 0.0f)
        {
            for (Vector2f& point : path)
            {
                point = point + offset;
            }
        }
        m_Paths.push_back(std::move(path));
    }
}

// The sequence is the stored layout: behaviour fields, the shared collider fields, then the paths.
template <class TransferT>
void PolygonCollider2D::Shape::TransferRecord(TransferT& transfer, Behaviour& behaviour, Fields& shared)
{
    behaviour.Transfer(transfer);
    shared.Transfer(transfer);
    transfer.Transfer(points, "m_Points");
}

PolygonCollider2D::PolygonCollider2D(MemLabelIdentifier label)
    : Collider2D(label)
{
}

void PolygonCollider2D::Reset()
{
    Collider2D::Reset();
    SetRegularPolygon(5, false, 1.0f, 1.0f, 0.0f, 0.0f);
}

// Tries three sources in turn: the sprite's outlines, a pentagon fitted to the renderer bounds,
// then a pentagon of radius 1. It only changes the points, since no branch asks for a rebuild.
void PolygonCollider2D::ResetWithContext()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        return;
    }
    const auto* spriteRenderer =
        static_cast<const SpriteRenderer*>(gameObject->FindComponentOfExactClass(SpriteRenderer::kClassID));
    if (const Sprite* sprite = spriteRenderer != nullptr ? spriteRenderer->GetSprite() : nullptr)
    {
        m_Shape.points.CreateFromSprite(*sprite, Vector2f(0.0f, 0.0f));
        if (m_Shape.points.GetPathCount() != 0)
        {
            return;
        }
    }
    AABB bounds;
    if (!GetRendererLocalAABB(*gameObject, bounds))
    {
        SetRegularPolygon(5, false, 1.0f, 1.0f, 0.0f, 0.0f);
        return;
    }
    float radius = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
    // The negated test also catches NaN, so a flat or unusable extent falls back to radius 1.
    if (!(radius > 0.0f))
    {
        radius = 1.0f;
    }
    SetRegularPolygon(5, false, radius, radius, bounds.m_Center.x, bounds.m_Center.y);
}

// Four sides with both radii 1 and centre (0, 0) give (0, 1), (1, 0), (0, -1), (-1, 0). Fewer than
// three sides store a path from which BuildShapes makes nothing.
void PolygonCollider2D::SetRegularPolygon(int sides, bool rebuild, float radiusX, float radiusY, float centreX,
                                          float centreY)
{
    std::vector<Vector2f> points;
    const float step = 6.2831855f / float(sides);
    float angle = 0.0f;
    for (int i = 0; i < sides; ++i)
    {
        points.emplace_back(std::sin(angle) * radiusX + centreX, std::cos(angle) * radiusY + centreY);
        angle += step;
    }
    // Setting the count to 1 drops the other paths and guarantees that index 0 exists for SetPath.
    m_Shape.points.SetPathCount(1);
    m_Shape.points.SetPath(0, points.data(), points.size());
    if (rebuild)
    {
        RebuildFixtures(true, nullptr);
    }
}

template <class TransferT>
void PolygonCollider2D::Transfer(TransferT& transfer)
{
    m_Shape.TransferRecord(transfer, *this, m_Collider);
}

void PolygonCollider2D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PolygonCollider2D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PolygonCollider2D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void PolygonCollider2D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void PolygonCollider2D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void PolygonCollider2D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    SafeReadCollider(transfer, m_Shape);
}

// Carries the points through offset, body frame, library units, welding, decomposition and a hull
// check before any fixture is added. Each early return leaves the body without new fixtures, and a
// bad path or piece drops out alone while the others are still built.
void PolygonCollider2D::BuildShapes(const Rigidbody2D* excluded)
{
    const Polygon2D& paths = m_Shape.points;
    if (!IsGameObjectActive() || paths.GetPathCount() == 0 || paths.GetPath(0).size() <= 2)
    {
        return;
    }
    Matrix4x4f colliderToBody;
    b2Body* body = FindBodyAndPose(excluded, colliderToBody);
    if (body == nullptr)
    {
        return;
    }
    std::vector<std::vector<Vector2f>> contours;
    bool anyPath = false;
    for (size_t p = 0; p < paths.GetPathCount(); ++p)
    {
        const Polygon2D::Path& path = paths.GetPath(p);
        if (path.size() < 3)
        {
            continue;
        }
        anyPath = true;
        std::vector<Vector2f> contour;
        contour.reserve(path.size());
        bool usable = true;
        for (const Vector2f& point : path)
        {
            const Vector2f local = point + m_Collider.offset;
            const Vector3f mapped = colliderToBody.MultiplyPoint3(Vector3f(local.x, local.y, 0.0f));
            // Measured in engine units, before the world scale is applied: the limit of 1e12 on
            // the square means a distance of one million units from the body's origin.
            const float squared = mapped.x * mapped.x + mapped.y * mapped.y + mapped.z * mapped.z;
            // A path with a point that is not finite or far off contributes nothing.
            if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(mapped.z) ||
                !(squared <= kPhysics2DLargestCoordinateSquared))
            {
                usable = false;
                break;
            }
            // From here on points are in library units, so the weld distance of 0.005 is one too.
            // Points 0.004 apart (1.6e-5 squared) merge, while points 0.006 apart (3.6e-5) both
            // stay.
            const Vector2f kept = ToLibrary(Vector2f(mapped.x, mapped.y));
            const Vector2f d = contour.empty() ? Vector2f(1.0f, 1.0f) : kept - contour.back();
            if (contour.empty() || d.x * d.x + d.y * d.y > kPathWeldSquared)
            {
                contour.push_back(kept);
            }
        }
        if (usable)
        {
            contours.push_back(std::move(contour));
        }
    }
    std::vector<std::vector<Vector2f>> pieces;
    // All contours are decomposed in one call because the odd winding rule needs them together: a
    // path nested in another cuts a hole, which separate calls would fill.
    if (!anyPath || !DecomposeContours2D(contours, pieces) || pieces.empty())
    {
        return;
    }
    const float skin = ToLibraryLength(GetPhysics2DTuning().polygonRadius);
    std::vector<b2PolygonShape> polygons;
    polygons.reserve(pieces.size());
    for (const std::vector<Vector2f>& piece : pieces)
    {
        // Pieces are welded again because crossing paths create new corners at their
        // intersections, and these can lie very close to existing ones.
        std::vector<Vector2f> welded;
        for (const Vector2f& corner : piece)
        {
            const Vector2f d = welded.empty() ? Vector2f(1.0f, 1.0f) : corner - welded.back();
            if (welded.empty() || d.x * d.x + d.y * d.y > kPathWeldSquared)
            {
                welded.push_back(corner);
            }
        }
        Vector2f hull[8];
        int hullCount = 0;
        if (welded.size() < 3 || !IsValidConvexPiece(welded.data(), int(welded.size()), hull, &hullCount))
        {
            // A piece that is too small or not a usable hull is left out by itself, so a sliver
            // does not cost the collider its other pieces.
            continue;
        }
        b2Vec2 vertices[8];
        for (int i = 0; i < hullCount; ++i)
        {
            vertices[i].Set(hull[i].x, hull[i].y);
        }
        polygons.emplace_back();
        polygons.back().Set(vertices, int32(hullCount));
        // Replaces the library's default skin with the tuned one. A polygonRadius of 0.01 at a
        // world scale of 2 becomes 0.005.
        polygons.back().m_radius = skin;
    }
    if (polygons.empty())
    {
        return;
    }
    // Addresses are taken only after the polygon vector is complete, since growing it later could
    // move its elements and leave these pointers dangling.
    std::vector<const b2Shape*> shapes;
    shapes.reserve(polygons.size());
    for (const b2PolygonShape& polygon : polygons)
    {
        shapes.push_back(&polygon);
    }
    b2FixtureDef fixture;
    InitFixtureTemplate(fixture);
    AddFixtures(colliderToBody, fixture, *body, shapes);
}

// For the record tests and fuzz targets, which generate the stored tree from the class's fields.
template void PolygonCollider2D::Transfer(BinaryWriteTransfer&);
// The templates are defined in this source file, so a transfer type used elsewhere needs its own
// line in this list.
template void PolygonCollider2D::Transfer(BinaryReadTransfer&);
template void PolygonCollider2D::Transfer(SwappedReadTransfer&);
template void PolygonCollider2D::Transfer(SafeReadTransfer&);
template void PolygonCollider2D::Transfer(TypeTreeTransfer&);
template void PolygonCollider2D::Transfer(RemapTransfer&);
