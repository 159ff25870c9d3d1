#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <cstdint>

class Mesh;
struct Matrix4x4f;

// The collision data of a mesh: its positions, the triangles of every submesh (strips as lists)
// and the vertices with equal positions welded, `remap` giving each vertex its welded index. False,
// reported against the mesh, for a mesh that is not readable, a submesh without indices or of
// another topology, or an index at or beyond the vertex count; false silently without vertices.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& remap);

// Cooks the mesh's collision data as a convex hull or a triangle mesh into `stream`. Non-zero
// `flags` (a scale kind) bake the upper 3x3 of `matrix` into the vertices; bit 4, a mirroring
// scale, flips the triangles' winding.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, uint32_t flags,
                       VorlaPhys::OutputStream& stream);

// The mesh's asset and name as the collision messages name it.
EngineString DescribeMeshForMessage(const Mesh& mesh);
