#pragma once

// Links across tile borders. Two border edges meet when they lie on the same border line,
// overlap along it and their height profiles (taken from the detail vertices on the edge) agree
// within a cell size, so tiles that touch in plan at other heights stay apart.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMesh;

constexpr int kEdgeProfilePoints = 16;
constexpr int kMaxBorderMatches = 4;

// Links the border edges of a to polygons of b; sideFilter -1 takes every border edge, a side
// 0-7 only the edges on that side.
void linkTileBorder(dtNavMesh& mesh, dtMeshTile* a, const dtMeshTile* b, int sideFilter);

// At most maximum (>= 2) points along the polygon's edge, from its first vertex to its second.
NavStatus sampleEdgeProfile(const dtMeshTile& tile, int polyIndex, int edgeIndex, float* outPoints, int& outCount,
                            int maximum);

// (u, y) pairs with u along the side's border line (z for sides 0 and 4, x for 2 and 6), u rising.
void projectProfile(const float* points, int count, int side, float* outPairs);

// Polygons of b, in index order and at most one match each, whose edges on the given side meet
// the profile; each with the u range the two profiles share.
int matchBorderPolygons(const dtNavMesh& mesh, const float* profile, int count, const dtMeshTile* b, int side,
                        NavRef* outRefs, float* outRanges, int maximum);
} // namespace VorlaNav
