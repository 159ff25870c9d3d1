#pragma once

// Making the cells of a light-probe asset from tetrahedra given as four position indices each: the
// weight matrices, the neighbours across every face, and an open outer cell with its hull rays
// beyond every face no other tetrahedron shares. The baking side of the walk in LightProbes.

#include "Runtime/Lighting/LightProbes.h"

#include <array>
#include <cstdint>
#include <vector>

// The matrix whose rows map (point - v[3]) to the weights of v[0], v[1] and v[2]; false for a
// tetrahedron of no volume.
bool CalculateTetrahedronMatrix(const Vector3f v[4], Matrix3x4f& matrix);

// The coefficients that locate a point along the rays r of the hull triangle v (normal
// (v2 - v0) x (v1 - v0) pointing out): indices[3] becomes -1 with the monic cubic, or -2 with the
// quadratic when the rays keep the cubic term at zero.
void CalculateOuterCellMatrix(const Vector3f v[3], const Vector3f r[3], Tetrahedron& cell);

// Fills the tetrahedralization from `tetrahedra` over `positions`. The outer cells follow the inner
// ones; each hull position's ray is the normalised sum of the outward normals of its hull faces
// (others get a zero ray). False when a tetrahedron has no volume or an index is out of range, when
// a face belongs to more than two tetrahedra, or when the hull is not closed.
bool BuildProbeCells(const dynamic_array<Vector3f>& positions, const std::vector<std::array<int32_t, 4>>& tetrahedra,
                     ProbeSetTetrahedralization& cells);

// A grid of countX x countY x countZ positions from `origin` (x fastest) and its cubes cut into
// tetrahedra for BuildProbeCells.
void MakeProbeGrid(const Vector3f& origin, const Vector3f& spacing, int32_t countX, int32_t countY, int32_t countZ,
                   dynamic_array<Vector3f>& positions, std::vector<std::array<int32_t, 4>>& tetrahedra);
