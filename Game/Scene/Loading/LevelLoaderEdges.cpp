// The level loader's helpers for straight edge colliders: an edge is its first two points.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Physics2D.h"

#include <cstdio>
#include <string>

namespace Game::Scene
{
using VorlaEngine::EdgeCollider2D;
using VorlaEngine::Mathf;
using VorlaEngine::Vector2;

namespace
{
// The two points are copied out of the collider, so the geometry below works on plain values and
// keeps their order: p0 is the collider's first point.
struct Ends
{
    Vector2 p0;
    Vector2 p1;
};

// The edge's two ends; an edge of fewer points raises the index error.
Ends EndsOf(EdgeCollider2D* edge)
{
    if (edge == nullptr)
    {
        Managed::RaiseNullReference();
    }
    Managed::ArrayOf<Vector2>* points = edge->get_points();
    // A missing point array is treated like one that is too short. Points after the second are
    // ignored, so a bent edge is judged by its first segment alone.
    if (points == nullptr || points->Length() < 2)
    {
        Managed::RaiseIndexOutOfRange();
    }
    return {(*points)[0], (*points)[1]};
}

// One decimal is kept, for log lines only: (3, -0.5) gives "(3.0, -0.5)". A longer text would be
// cut to the buffer by snprintf, not overrun it.
std::string PointText(const Vector2& p)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.1f, %.1f)", double(p.x), double(p.y));
    return text;
}

// Compares end values only, not the ranges between them: 0 to 4 and 4 to 9 connect through the
// shared 4, while 0 to 4 and 1 to 3 do not, although they overlap.
bool Connects(float a0, float a1, float b0, float b1)
{
    return Mathf::Approximately(a0, b0) || Mathf::Approximately(a0, b1) || Mathf::Approximately(a1, b0) ||
           Mathf::Approximately(a1, b1);
}
} // namespace

Vector2 LevelLoader::Center(EdgeCollider2D* e)
{
    const Ends ends = EndsOf(e);
    return Vector2((ends.p0.x + ends.p1.x) * 0.5f, (ends.p0.y + ends.p1.y) * 0.5f);
}

// Only the two y values count, so a sloped edge is "not horizontal" just like a vertical one, and
// an edge of zero length is horizontal.
bool LevelLoader::IsHorizontal(EdgeCollider2D* edge)
{
    const Ends ends = EndsOf(edge);
    return Mathf::Approximately(ends.p0.y, ends.p1.y);
}

// Looks at y alone: a vertical from y 0 to 5 connects an edge at y 0 with one at y 5, wherever
// they lie in x. FindConnectors therefore tests the x position itself before it calls this.
bool LevelLoader::YConnect(EdgeCollider2D* potentialVert, EdgeCollider2D* p1, EdgeCollider2D* p2)
{
    const Ends v = EndsOf(potentialVert);
    const Ends a = EndsOf(p1);
    const Ends b = EndsOf(p2);
    return Connects(v.p0.y, v.p1.y, a.p0.y, a.p1.y) && Connects(v.p0.y, v.p1.y, b.p0.y, b.p1.y);
}

// The mirror of YConnect, with x in place of y: a horizontal from x 0 to 5 joins verticals at x 0
// and x 5 at any height.
bool LevelLoader::XConnect(EdgeCollider2D* potentialHor, EdgeCollider2D* p1, EdgeCollider2D* p2)
{
    const Ends h = EndsOf(potentialHor);
    const Ends a = EndsOf(p1);
    const Ends b = EndsOf(p2);
    return Connects(h.p0.x, h.p1.x, a.p0.x, a.p1.x) && Connects(h.p0.x, h.p1.x, b.p0.x, b.p1.x);
}

Managed::ArrayOf<EdgeCollider2D*>* LevelLoader::FindConnectors(EdgeCollider2D* edge1, EdgeCollider2D* edge2,
                                                               Managed::List<EdgeCollider2D*>* candidates)
{
    auto* found =
        reinterpret_cast<Managed::ArrayOf<EdgeCollider2D*>*>(Managed::NewArray(Managed::ClassOf<EdgeCollider2D>(), 2));
    if (candidates == nullptr)
    {
        Managed::RaiseNullReference();
    }
    const bool horizontal = IsHorizontal(edge1);
    const Ends first = EndsOf(edge1);
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        EdgeCollider2D* candidate = (*candidates)[i];
        // Candidates with the same orientation as edge1 are dropped, which also keeps edge1 itself
        // out of the result if the list holds it.
        if (IsHorizontal(candidate) == horizontal)
        {
            continue;
        }
        // One point is enough for the position test, because both ends of an upright candidate
        // share x and both ends of a level one share y. With edge1 from (0, 0) to (4, 0) and edge2
        // from (0, 3) to (4, 3), uprights at x 0 and x 4 running from y 0 to 3 both pass.
        const Vector2 start = EndsOf(candidate).p0;
        const bool passes =
            horizontal ? (Mathf::Approximately(start.x, first.p0.x) || Mathf::Approximately(start.x, first.p1.x)) &&
                             YConnect(candidate, edge1, edge2)
                       : (Mathf::Approximately(start.y, first.p0.y) || Mathf::Approximately(start.y, first.p1.y)) &&
                             XConnect(candidate, edge1, edge2);
        if (!passes)
        {
            continue;
        }
        // The first match keeps slot 0 and each later one overwrites slot 1, so matches A, B, C
        // return A and C.
        if ((*found)[0] == nullptr)
        {
            (*found)[0] = candidate;
        }
        else
        {
            (*found)[1] = candidate;
        }
    }
    return found;
}

// True only when the edges share an end point: (0, 0)-(4, 0) and (1, 0)-(3, 0) give false although
// one covers the other.
bool LevelLoader::Overlap(EdgeCollider2D* e1, EdgeCollider2D* e2)
{
    const Ends a = EndsOf(e1);
    const Ends b = EndsOf(e2);
    return a.p0 == b.p0 || a.p0 == b.p1 || a.p1 == b.p0 || a.p1 == b.p1;
}

EdgeCollider2D* LevelLoader::Combine(VorlaEngine::GameObject* go, EdgeCollider2D* e1, EdgeCollider2D* e2)
{
    const Ends a = EndsOf(e1);
    const Ends b = EndsOf(e2);
    if (go == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // Nearness is measured from the origin, by squared length. Ends (1, 0), (3, 0), (3, 0), (6, 0)
    // give an edge from (1, 0) to (6, 0). The strict comparisons let the earlier end win a tie.
    // Both input edges stay on their objects, so removing them is up to the caller.
    const Vector2 ends[] = {a.p0, a.p1, b.p0, b.p1};
    Vector2 nearEnd(9999.0f, 9999.0f);
    Vector2 farEnd(0.0f, 0.0f);
    for (const Vector2& end : ends)
    {
        if (end.sqrMagnitude() < nearEnd.sqrMagnitude())
        {
            nearEnd = end;
        }
        if (end.sqrMagnitude() > farEnd.sqrMagnitude())
        {
            farEnd = end;
        }
    }
    auto* edge = go->AddComponent<EdgeCollider2D>();
    if (edge == nullptr)
    {
        Managed::RaiseNullReference();
    }
    auto* points = reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), 2));
    (*points)[0] = nearEnd;
    (*points)[1] = farEnd;
    edge->set_points(points);
    VorlaEngine::Debug::Log(Managed::NewString(SceneNames::kCombineInputLog + PointText(a.p0) + " " + PointText(a.p1) +
                                               " and " + PointText(b.p0) + " " + PointText(b.p1)));
    VorlaEngine::Debug::Log(
        Managed::NewString(SceneNames::kCombineOutputLog + PointText(nearEnd) + " to " + PointText(farEnd)));
    return edge;
}

// Blends the points towards each other: a scale of 1 returns a and b, 0.5 returns the midpoint
// twice, 0 swaps them. With a = (0, 0), b = (10, 0) and scale 0.75 the result is (2.5, 0) and
// (7.5, 0); a scale above 1 lengthens the segment instead.
Managed::ArrayOf<Vector2>* LevelLoader::addPoints(Vector2 a, Vector2 b, float scale)
{
    auto* points = reinterpret_cast<Managed::ArrayOf<Vector2>*>(Managed::NewArray(Managed::ClassOf<Vector2>(), 2));
    (*points)[0] = Vector2(a.x * scale + b.x * (1.0f - scale), a.y * scale + b.y * (1.0f - scale));
    (*points)[1] = Vector2(b.x * scale + a.x * (1.0f - scale), b.y * scale + a.y * (1.0f - scale));
    return points;
}
} // namespace Game::Scene
