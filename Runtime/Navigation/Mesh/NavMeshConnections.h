#pragma once

// Off-mesh entries: jumps, drops and other traversals the polygons do not join, held by the mesh
// apart from its tiles. Each endpoint attaches to the nearest polygon within the mesh's walkable
// radius and climb, again whenever a tile arrives in its cell, and comes loose when that tile
// goes. Operations on a reference that is not a live entry fail with DetailBadArgument.
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

namespace VorlaNav
{
struct dtNavMesh;

// 0 when the mesh has no live tile, the area is above 31 or no record can be taken.
NavRef insertConnection(dtNavMesh& mesh, const OffMeshEntryParams& params);
NavStatus eraseConnection(dtNavMesh& mesh, NavRef ref);
const OffMeshEntry* connectionFromRef(const dtNavMesh& mesh, NavRef ref);
// The start and end of traversing the entry after arriving from the polygon.
NavStatus connectionEndpoints(const dtNavMesh& mesh, NavRef polyRef, NavRef entryRef, float* outStart, float* outEnd);
// A negative cost means none (-1).
NavStatus setConnectionCost(dtNavMesh& mesh, NavRef ref, float cost);
NavStatus setConnectionFlags(dtNavMesh& mesh, NavRef ref, uint32_t flags);
NavStatus connectionUserId(const dtNavMesh& mesh, NavRef ref, int32_t* outId);
void cellOf(const dtNavMesh& mesh, const float* position, int32_t& outX, int32_t& outY);

// Mesh-internal steps.
void connectEndpoints(dtNavMesh& mesh, int32_t entryIndex);
void unlinkConnection(dtNavMesh& mesh, int32_t entryIndex);
void advanceOffMeshRevision(dtNavMesh& mesh);
} // namespace VorlaNav
