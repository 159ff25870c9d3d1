// Mass properties from shapes, as the kit's extension computes them: uniform density over the
// simulation shapes, the inertia tensor summed about the common centre and diagonalised.
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
// Volume and the principal moments of one shape at density 1, in the shape's own frame.
bool ShapeVolumeAndInertia(const VorlaPhys::Shape& shape, double& volume, Vector3f& inertia)
{
    // Fills the outputs at density 1 so the caller can scale both linearly once it knows the real
    // density. Box and convex share the box formula at the end, while sphere and capsule return
    // from their own branch. A false result means the shape adds no mass, and the outputs may then
    // be unset or partly meaningful.
    constexpr double kPi = std::numbers::pi;
    VorlaPhys::BoxGeometry box;
    VorlaPhys::SphereGeometry sphere;
    VorlaPhys::CapsuleGeometry capsule;
    VorlaPhys::ConvexMeshGeometry convex;
    Vector3f half;
    if (shape.getBoxGeometry(box))
    {
        half = box.halfExtents;
    }
    else if (shape.getConvexMeshGeometry(convex) && convex.convexMesh != nullptr)
    {
        // A hull counts as its bounding box.
        const VorlaPhys::Bounds3 bounds = convex.convexMesh->getLocalBounds();
        // Abs keeps the half extents positive under a mirroring scale; a single negative factor
        // would otherwise turn the volume negative and the hull would be dropped.
        half = Scale((bounds.maximum - bounds.minimum) * 0.5f, Abs(convex.scale));
    }
    else if (shape.getSphereGeometry(sphere))
    {
        const double r = sphere.radius;
        volume = 4.0 / 3.0 * kPi * r * r * r;
        const float moment = float(0.4 * volume * r * r);
        inertia = Vector3f(moment, moment, moment);
        return volume > 0.0;
    }
    else if (shape.getCapsuleGeometry(capsule))
    {
        const double r = capsule.radius;
        const double length = 2.0 * capsule.halfHeight;
        const double cylinder = kPi * r * r * length;
        const double spheres = 4.0 / 3.0 * kPi * r * r * r;
        volume = cylinder + spheres;
        // The capsule's axis is x, so this moment goes into the x component and the larger one
        // into y and z.
        const double along = cylinder * r * r / 2.0 + spheres * 0.4 * r * r;
        // The last terms move the two half-sphere caps out to the cylinder's ends, using a half
        // sphere's centroid at 3/8 of the radius from its flat face. With a zero half height this
        // reduces to the sphere's 0.4 * r * r.
        const double across = cylinder * (length * length / 12.0 + r * r / 4.0) +
                              spheres * (0.4 * r * r + length * length / 4.0 + 3.0 * length * r / 8.0);
        inertia = Vector3f(float(along), float(across), float(across));
        return volume > 0.0;
    }
    else
    {
        return false;
    }
    // Half extents 1, 2, 3 give volume 48 and m = 16, hence moments 16 * (4 + 9) = 208, 16 * (1 +
    // 9) = 160 and 16 * (1 + 4) = 80.
    volume = 8.0 * double(half.x) * half.y * half.z;
    const double m = volume / 3.0;
    inertia = Vector3f(float(m * (half.y * half.y + half.z * half.z)), float(m * (half.x * half.x + half.z * half.z)),
                       float(m * (half.x * half.x + half.y * half.y)));
    // The comparison is also false for a NaN volume, so such a shape is skipped like a flat one.
    return volume > 0.0;
}

// Cyclic Jacobi sweeps on a symmetric 3x3 tensor: `a` ends diagonal, `v` holds the axes as columns.
void Diagonalise(double a[3][3], double v[3][3])
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            v[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    // The sweep limit ends the loop even when a NaN in the tensor keeps the convergence test from
    // ever succeeding.
    for (int sweep = 0; sweep < 24; ++sweep)
    {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        if (off < 1e-24)
        {
            return;
        }
        for (int p = 0; p < 2; ++p)
        {
            for (int q = p + 1; q < 3; ++q)
            {
                // Such an entry needs no rotation, and skipping it avoids dividing by zero in
                // theta.
                if (std::fabs(a[p][q]) < 1e-30)
                {
                    continue;
                }
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // This is the smaller of the two tangents that zero a[p][q], so the turn stays
                // within 45 degrees. For diagonal entries 2 and 2 with 1 beside them, theta is 0,
                // t is 1, and the diagonal becomes 1 and 3.
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // Columns are turned first and rows after, which keeps the tensor symmetric. Both
                // old values are copied before writing because each new one needs the pair.
                for (int k = 0; k < 3; ++k)
                {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k)
                {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // The axes take the same column turn, so column i of `v` stays matched to a[i][i].
                for (int k = 0; k < 3; ++k)
                {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
}
} // namespace

// Gathers the usable shapes, finds their volume-weighted centre, sums their tensors about it, then
// diagonalises the sum into a mass frame and three moments. The actor is written to only at the
// end, after the failure test. Overlapping shapes count their shared volume more than once.
bool SetMassAndUpdateInertia(VorlaPhys::RigidDynamic& actor, float mass)
{
    struct Piece
    {
        VorlaPhys::Transform pose;
        double volume;
        Vector3f inertia;
    };

    constexpr uint32_t kGroup = 8;
    constexpr uint32_t kInlinePieces = 16;
    VorlaPhys::Shape* group[kGroup];
    const uint32_t count = actor.getNbShapes();
    // Each shape is read once; a body with many shapes keeps its pieces on the heap.
    Piece inlinePieces[kInlinePieces];
    // Declared outside the branch so the storage outlives it, since `pieces` points into it until
    // the function ends.
    std::unique_ptr<Piece[]> heapPieces;
    Piece* pieces = inlinePieces;
    if (count > kInlinePieces)
    {
        heapPieces = std::make_unique<Piece[]>(count);
        pieces = heapPieces.get();
    }
    uint32_t pieceCount = 0;
    // Twenty shapes are read from starts 0, 8 and 16, the last read yielding the remaining four.
    for (uint32_t start = 0; start < count; start += kGroup)
    {
        const uint32_t got = actor.getShapes(group, kGroup, start);
        for (uint32_t i = 0; i < got && pieceCount < count; ++i)
        {
            // The slot is claimed only by the increment below, so a skipped shape's leftovers are
            // overwritten by the next one.
            Piece& piece = pieces[pieceCount];
            if ((group[i]->getFlags() & VorlaPhys::ShapeFlag::eSIMULATION_SHAPE) == 0 ||
                !ShapeVolumeAndInertia(*group[i], piece.volume, piece.inertia))
            {
                continue;
            }
            piece.pose = group[i]->getLocalPose();
            ++pieceCount;
        }
    }
    // The centre first, then the tensor about it.
    double totalVolume = 0.0;
    double centre[3] = {0.0, 0.0, 0.0};
    for (uint32_t i = 0; i < pieceCount; ++i)
    {
        const Piece& piece = pieces[i];
        totalVolume += piece.volume;
        centre[0] += piece.volume * piece.pose.p.x;
        centre[1] += piece.volume * piece.pose.p.y;
        centre[2] += piece.volume * piece.pose.p.z;
    }
    // Covers the case of no usable shapes, where the sum is still zero, as well as NaN and
    // infinity. It must come before the divisions by the total.
    if (!(totalVolume > 0.0) || !std::isfinite(totalVolume))
    {
        return false;
    }
    for (double& c : centre)
    {
        c /= totalVolume;
    }
    // Volumes 1 at x = 0 and 3 at x = 4 put the centre at 3; a mass of 8 then gives density 2 and
    // piece masses 2 and 6.
    const double density = double(mass) / totalVolume;
    double tensor[3][3] = {};
    for (uint32_t i = 0; i < pieceCount; ++i)
    {
        const Piece& piece = pieces[i];
        const double d[3] = {piece.pose.p.x - centre[0], piece.pose.p.y - centre[1], piece.pose.p.z - centre[2]};
        const double pieceMass = piece.volume * density;
        const double moments[3] = {piece.inertia.x * density, piece.inertia.y * density, piece.inertia.z * density};
        const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // An unturned piece's matrix holds ones and zeros, so the sums below come to exactly its
        // moments on the diagonal and zero beside it; finite moments keep every product a number.
        const bool unturned = piece.pose.q.x == 0.0f && piece.pose.q.y == 0.0f && piece.pose.q.z == 0.0f &&
                              std::isfinite(piece.pose.q.w) && std::isfinite(moments[0]) && std::isfinite(moments[1]) &&
                              std::isfinite(moments[2]);
        Matrix3x3f rotation;
        if (!unturned)
        {
            QuaternionToMatrix3x3(piece.pose.q, rotation);
        }
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                double value = 0.0;
                if (unturned)
                {
                    // Adding to 0.0 turns a negative zero positive, as the general sum, which also
                    // starts from 0.0, would.
                    value = r == c ? 0.0 + moments[r] : 0.0;
                }
                else
                {
                    for (int k = 0; k < 3; ++k)
                    {
                        // One entry of R * diag(moments) * R transposed, which expresses the
                        // piece's moments in the actor's axes.
                        value += double(rotation.Get(r, k)) * moments[k] * rotation.Get(c, k);
                    }
                }
                // Parallel axis term for the piece's offset from the common centre. Masses 2 and 6
                // at x offsets -3 and 1 add 2 * 9 + 6 * 1 = 24 about y and z, and nothing about x.
                value += pieceMass * ((r == c ? d2 : 0.0) - d[r] * d[c]);
                tensor[r][c] += value;
            }
        }
    }
    double axes[3][3];
    // Works in place: afterwards the diagonal of `tensor` holds the principal moments and the
    // summed tensor is gone.
    Diagonalise(tensor, axes);
    const double determinant = axes[0][0] * (axes[1][1] * axes[2][2] - axes[1][2] * axes[2][1]) -
                               axes[0][1] * (axes[1][0] * axes[2][2] - axes[1][2] * axes[2][0]) +
                               axes[0][2] * (axes[1][0] * axes[2][1] - axes[1][1] * axes[2][0]);
    Matrix3x3f frame;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // A quaternion cannot hold a mirrored frame, so the third axis is reversed in that
            // case; a moment is the same about an axis and its opposite.
            frame.Get(r, c) = float(c == 2 && determinant < 0.0 ? -axes[r][c] : axes[r][c]);
        }
    }
    Quaternionf rotation;
    Matrix3x3ToQuaternion(frame, rotation);
    // The moments keep the order of the frame's columns, so sorting one without the other would
    // break the pairing. The absolute value removes a small negative left by rounding.
    const Vector3f inertia(float(std::fabs(tensor[0][0])), float(std::fabs(tensor[1][1])),
                           float(std::fabs(tensor[2][2])));
    // Unchanged values are not set again: each one makes the kit recompute the body's inertia.
    if (actor.getMass() != mass)
    {
        actor.setMass(mass);
    }
    // The kit rebuilds the actor's collision for a new mass frame: an unchanged one is not set again.
    const VorlaPhys::Transform massFrame{Vector3f{float(centre[0]), float(centre[1]), float(centre[2])}, rotation};
    const VorlaPhys::Transform current = actor.getCMassLocalPose();
    if (!(current.p == massFrame.p && current.q == massFrame.q))
    {
        actor.setCMassLocalPose(massFrame);
    }
    if (!(actor.getMassSpaceInertiaTensor() == inertia))
    {
        actor.setMassSpaceInertiaTensor(inertia);
    }
    return true;
}
