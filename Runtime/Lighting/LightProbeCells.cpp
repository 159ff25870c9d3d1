/*
 * Builds the cell data for the probe walk from bare positions and index quadruples.
 * BuildProbeCells fills one cell per tetrahedron, matches faces through a map to link neighbours,
 * and treats a face with a single owner as hull. It then turns the hull normals into rays and
 * appends one outer cell per hull face, numbered by the inner count plus the hull index. Links use
 * that numbering before the outer cells exist, so the hull order must stay fixed between the
 * passes. MakeProbeGrid produces positions and tetrahedra in the form BuildProbeCells takes.
 */
#include "Runtime/Lighting/LightProbeCells.h"

#include "Runtime/Core/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace
{
using FaceKey = std::array<int32_t, 3>;

// Sorting makes the key independent of winding: two tetrahedra that list a shared face as 7, 2, 5
// and as 5, 7, 2 both arrive at 2, 5, 7.
FaceKey SortedFace(int32_t a, int32_t b, int32_t c)
{
    FaceKey key = {a, b, c};
    std::sort(key.begin(), key.end());
    return key;
}

Vector3f Normalized(const Vector3f& v)
{
    // A zero vector stays zero instead of being divided by its length; positions off the hull rely
    // on this for their zero ray.
    const float length = Magnitude(v);
    return length > 0.0f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

void SetRow(Matrix3x4f& m, int row, const Vector3f& linear, double constant, double scale)
{
    m.Get(row, 0) = float(linear.x * scale);
    m.Get(row, 1) = float(linear.y * scale);
    m.Get(row, 2) = float(linear.z * scale);
    m.Get(row, 3) = float(constant * scale);
}
} // namespace

// The weights w of the first three corners satisfy P - v[3] = edges * w, so the inverse of the
// edge matrix yields them. With v[3] at the origin and the others 2 along each axis, the inverse
// has 0.5 on its diagonal, and P = (1, 0, 0) gives v[0] a weight of 0.5. On failure the matrix is
// not written.
bool CalculateTetrahedronMatrix(const Vector3f v[4], Matrix3x4f& matrix)
{
    Matrix3x3f edges;
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f e = v[k] - v[3];
        edges.Get(0, k) = e.x;
        edges.Get(1, k) = e.y;
        edges.Get(2, k) = e.z;
    }
    if (!edges.Invert())
    {
        return false;
    }
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            matrix.Get(row, column) = edges.Get(row, column);
        }
        // The last column stays zero because the walk subtracts v[3] from the point before it
        // applies the rows.
        matrix.Get(row, 3) = 0.0f;
    }
    return true;
}

void CalculateOuterCellMatrix(const Vector3f v[3], const Vector3f r[3], Tetrahedron& cell)
{
    // The point P lies in the triangle moved to t when
    // ((A1 - A0) x (A2 - A0)) . (P - A0) = 0 with Ai = vi + t ri, a cubic in t whose coefficients
    // are affine in P.
    const Vector3f e1 = v[1] - v[0];
    const Vector3f e2 = v[2] - v[0];
    const Vector3f f1 = r[1] - r[0];
    const Vector3f f2 = r[2] - r[0];
    const Vector3f n0 = Cross(e1, e2);
    const Vector3f n1 = Cross(e1, f2) + Cross(f1, e2);
    const Vector3f n2 = Cross(f1, f2);
    // The t^3 factor does not depend on P, which is why it can be divided out once here for every
    // later query.
    const double cubic = -double(Dot(n2, r[0]));
    // Coefficient of t^2, t^1 and t^0: n . P + constant.
    const double constant2 = -double(Dot(n2, v[0])) - double(Dot(n1, r[0]));
    const double constant1 = -double(Dot(n1, v[0])) - double(Dot(n0, r[0]));
    const double constant0 = -double(Dot(n0, v[0]));
    if (std::fabs(cubic) > 1e-6)
    {
        cell.indices[3] = -1;
        SetRow(cell.matrix, 0, n2, constant2, 1.0 / cubic);
        SetRow(cell.matrix, 1, n1, constant1, 1.0 / cubic);
        SetRow(cell.matrix, 2, n0, constant0, 1.0 / cubic);
        return;
    }
    // Three equal rays make n1 and n2 zero, so only a linear equation remains. For the triangle
    // (0,0,0), (1,0,0), (0,1,0) with rays (0,0,-1), the t^1 row evaluates to 1 and the t^0 row to
    // P.z, so a point at z = -3 gets t = 3.
    cell.indices[3] = -2;
    SetRow(cell.matrix, 0, n2, constant2, 1.0);
    SetRow(cell.matrix, 1, n1, constant1, 1.0);
    SetRow(cell.matrix, 2, n0, constant0, 1.0);
}

bool BuildProbeCells(const dynamic_array<Vector3f>& positions, const std::vector<std::array<int32_t, 4>>& tetrahedra,
                     ProbeSetTetrahedralization& cells)
{
    const int32_t positionCount = int32_t(positions.size());
    const int32_t innerCount = int32_t(tetrahedra.size());
    cells.m_Tetrahedra.clear();
    cells.m_HullRays.clear();
    cells.m_Tetrahedra.resize_initialized(size_t(innerCount));

    // Each face's owners: (cell, vertex opposite the face).
    std::map<FaceKey, std::vector<std::pair<int32_t, int>>> faces;
    for (int32_t i = 0; i < innerCount; ++i)
    {
        Tetrahedron& cell = cells.m_Tetrahedra[size_t(i)];
        Vector3f v[4];
        for (int k = 0; k < 4; ++k)
        {
            const int32_t index = tetrahedra[size_t(i)][size_t(k)];
            if (index < 0 || index >= positionCount)
            {
                // A false return leaves the cells partly filled, with their earlier contents
                // already gone, so the caller must discard them.
                return false;
            }
            cell.indices[k] = index;
            v[k] = positions[size_t(index)];
        }
        if (!CalculateTetrahedronMatrix(v, cell.matrix))
        {
            return false;
        }
        for (int k = 0; k < 4; ++k)
        {
            const int32_t* idx = cell.indices;
            // The face is filed under the corner it leaves out. The same k is its slot in
            // neighbors, so a negative weight for corner k names the neighbour to cross into.
            faces[SortedFace(idx[(k + 1) % 4], idx[(k + 2) % 4], idx[(k + 3) % 4])].push_back({i, k});
        }
    }

    struct HullFace
    {
        int32_t inner;
        int32_t vertices[3];
    };

    std::vector<HullFace> hull;
    for (const auto& [key, owners] : faces)
    {
        if (owners.size() > 2)
        {
            return false;
        }
        if (owners.size() == 2)
        {
            cells.m_Tetrahedra[size_t(owners[0].first)].neighbors[owners[0].second] = owners[1].first;
            cells.m_Tetrahedra[size_t(owners[1].first)].neighbors[owners[1].second] = owners[0].first;
            continue;
        }
        const auto [inner, opposite] = owners[0];
        Tetrahedron& cell = cells.m_Tetrahedra[size_t(inner)];
        HullFace face{inner, {key[0], key[1], key[2]}};
        const Vector3f& v0 = positions[size_t(face.vertices[0])];
        const Vector3f n = Cross(positions[size_t(face.vertices[2])] - v0, positions[size_t(face.vertices[1])] - v0);
        // If the opposite corner lies on the side the normal points to, the normal points inward;
        // swapping two vertices turns it around. The outer cells' side test depends on this
        // winding.
        if (Dot(positions[size_t(cell.indices[opposite])] - v0, n) > 0.0f)
        {
            std::swap(face.vertices[1], face.vertices[2]);
        }
        cell.neighbors[opposite] = innerCount + int32_t(hull.size());
        hull.push_back(face);
    }

    cells.m_HullRays.resize_initialized(size_t(positionCount), Vector3f(0.0f, 0.0f, 0.0f));
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> edges;
    for (size_t h = 0; h < hull.size(); ++h)
    {
        const int32_t* vertex = hull[h].vertices;
        const Vector3f& v0 = positions[size_t(vertex[0])];
        const Vector3f normal = Normalized(Cross(positions[size_t(vertex[2])] - v0, positions[size_t(vertex[1])] - v0));
        for (int k = 0; k < 3; ++k)
        {
            // The normals are added at unit length, so a large hull face does not pull the ray
            // more than a small one.
            cells.m_HullRays[size_t(vertex[k])] += normal;
            const int32_t a = vertex[(k + 1) % 3];
            const int32_t b = vertex[(k + 2) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(int32_t(h));
        }
    }
    for (Vector3f& ray : cells.m_HullRays)
    {
        ray = Normalized(ray);
    }

    for (size_t h = 0; h < hull.size(); ++h)
    {
        Tetrahedron outer;
        Vector3f v[3];
        Vector3f r[3];
        for (int k = 0; k < 3; ++k)
        {
            outer.indices[k] = hull[h].vertices[k];
            v[k] = positions[size_t(outer.indices[k])];
            r[k] = cells.m_HullRays[size_t(outer.indices[k])];
            const int32_t a = hull[h].vertices[(k + 1) % 3];
            const int32_t b = hull[h].vertices[(k + 2) % 3];
            const std::vector<int32_t>& sharing = edges[{std::min(a, b), std::max(a, b)}];
            // On a closed hull every edge joins exactly two hull faces. Any other count would
            // leave this outer cell without one definite neighbour across the edge.
            if (sharing.size() != 2)
            {
                return false;
            }
            // The list holds this face and the one beyond the edge, so the other entry is taken.
            // With 10 inner cells, hull face 3 becomes cell 13.
            outer.neighbors[k] = innerCount + (sharing[0] == int32_t(h) ? sharing[1] : sharing[0]);
        }
        outer.neighbors[3] = hull[h].inner;
        CalculateOuterCellMatrix(v, r, outer);
        // Appending in hull order is what makes the cell numbers handed out above come true.
        cells.m_Tetrahedra.push_back(outer);
    }
    return true;
}

// An axis with a count of 1 still gets its positions but no cubes, so the tetrahedra list stays
// empty.
void MakeProbeGrid(const Vector3f& origin, const Vector3f& spacing, int32_t countX, int32_t countY, int32_t countZ,
                   dynamic_array<Vector3f>& positions, std::vector<std::array<int32_t, 4>>& tetrahedra)
{
    positions.clear();
    tetrahedra.clear();
    const auto index = [&](int32_t x, int32_t y, int32_t z)
    {
        return (z * countY + y) * countX + x;
    };
    for (int32_t z = 0; z < countZ; ++z)
    {
        for (int32_t y = 0; y < countY; ++y)
        {
            for (int32_t x = 0; x < countX; ++x)
            {
                positions.push_back(Vector3f(origin.x + spacing.x * float(x), origin.y + spacing.y * float(y),
                                             origin.z + spacing.z * float(z)));
            }
        }
    }
    // Every cube is cut into the six tetrahedra along its main diagonal, one per order of the axes
    // in which the path from its lowest to its highest corner steps; neighbouring cubes then cut
    // their shared square the same way.
    static const int kAxisOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int32_t z = 0; z + 1 < countZ; ++z)
    {
        for (int32_t y = 0; y + 1 < countY; ++y)
        {
            for (int32_t x = 0; x + 1 < countX; ++x)
            {
                for (const auto& order : kAxisOrders)
                {
                    int32_t corner[3] = {x, y, z};
                    std::array<int32_t, 4> cell{};
                    // Each step moves one axis up by one. In a 2 x 2 x 2 grid the order {1, 0, 2}
                    // visits the positions 0, 2, 3 and 7.
                    cell[0] = index(corner[0], corner[1], corner[2]);
                    for (int step = 0; step < 3; ++step)
                    {
                        ++corner[order[step]];
                        cell[size_t(step + 1)] = index(corner[0], corner[1], corner[2]);
                    }
                    tetrahedra.push_back(cell);
                }
            }
        }
    }
}
