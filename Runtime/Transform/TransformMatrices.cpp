// World values, space conversions and the cached local-to-world matrix of Transform.
#include "Runtime/Core/Math/MathKernels.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
// Absolute tolerance on scale differences: (2, 2.00005, 2) still counts as uniform, and 1.00005 on
// all three axes counts as no scale.
constexpr float kScaleKindEpsilon = 1e-4f;
// At or below this size an axis counts as collapsed, and the inverse conversions yield 0 along it
// instead of a huge or infinite factor.
constexpr float kInverseScaleEpsilon = 1e-5f;

// The chain walk keeps this many transforms on the stack; longer chains start from a base
// computed without filling the caches above it.
constexpr int kChainCapacity = 32;
constexpr int kChainLimit = kChainCapacity - 1;

// q v q* written out.
Vector3f RotateVector(const Quaternionf& q, const Vector3f& v)
{
    // The formula holds for unit quaternions only; other lengths distort the vector. A quarter
    // turn about y, (0, 0.7071, 0, 0.7071), makes yy and wy 1 and takes (1, 0, 0) to (0, 0, -1).
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    const float xx = q.x * x2;
    const float yy = q.y * y2;
    const float zz = q.z * z2;
    const float xy = q.x * y2;
    const float xz = q.x * z2;
    const float yz = q.y * z2;
    const float wx = q.w * x2;
    const float wy = q.w * y2;
    const float wz = q.w * z2;
    return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
}

float InverseScaleComponent(float scale)
{
    // Written as a greater-than test so that a NaN scale also falls to 0. Scale 0.5 gives 2, and
    // 0.000001 gives 0.
    return std::fabs(scale) > kInverseScaleEpsilon ? 1.0f / scale : 0.0f;
}

// Nonuniform outranks uniform, so a finished kind never carries both bits. The mirror bit passes
// through.
uint8_t FinishKind(uint8_t bits)
{
    return (bits & kNonUniformScaleKind) != 0 ? uint8_t(bits & ~kUniformScaleKind) : bits;
}
} // namespace

// Sorts a scale by shape and sign: (1, 1, 1) gives no kind, (2, 2, 2) uniform, (1, 2, 1)
// nonuniform, and (-1, 1, 1) nonuniform with the mirror bit. Zero on all axes is uniform.
uint8_t Transform::ClassifyScale(const Vector3f& s)
{
    if (std::fabs(s.x - s.y) <= kScaleKindEpsilon && std::fabs(s.y - s.z) <= kScaleKindEpsilon)
    {
        if (std::fabs(s.x - 1.0f) <= kScaleKindEpsilon)
        {
            return kNoScaleKind;
        }
        // A uniform negative scale mirrors, so it cannot be treated as a uniform one.
        return s.x < 0.0f ? uint8_t(kNonUniformScaleKind | kMirrorKindBit) : kUniformScaleKind;
    }
    // Two negative axes amount to a half turn, not a mirror: (-1, -1, 2) has a positive product
    // and gets no mirror bit.
    return s.x * s.y * s.z < 0.0f ? uint8_t(kNonUniformScaleKind | kMirrorKindBit) : kNonUniformScaleKind;
}

void Transform::UpdateScaleKind()
{
    // Has to follow a change of m_LocalScale: CalculateLocalMatrix and InverseTransformPoint skip
    // the scale entirely while the kind says there is none.
    m_ScaleKind = ClassifyScale(m_LocalScale);
}

uint8_t Transform::CombineTransformKind(uint8_t bits) const
{
    // A clear bit needs no walk, since a cached kind drops it only when the mirrors up to there
    // are even in number. A set bit says only that a mirror was met, so the parity is recounted up
    // to the root: two mirrored levels toggle it twice and leave it clear.
    if ((bits & kMirrorKindBit) != 0)
    {
        // The mirror bit is the parity over the chain, not an OR.
        bits &= uint8_t(~kMirrorKindBit);
        for (const Transform* t = this; t != nullptr; t = t->m_Father)
        {
            bits |= t->m_ScaleKind & (kUniformScaleKind | kNonUniformScaleKind);
            if ((t->m_ScaleKind & kMirrorKindBit) != 0)
            {
                bits ^= kMirrorKindBit;
            }
        }
    }
    return FinishKind(bits);
}

void Transform::LocalTRS(Vector3f& point) const
{
    // Scale, then rotation, then translation takes the point from this transform's own space into
    // its parent's. It is overwritten in place, so a walk up the chain can apply level after
    // level.
    point = m_LocalPosition + RotateVector(m_LocalRotation, Scale(m_LocalScale, point));
}

// World values

Vector3f Transform::GetPosition() const
{
    // The local position is already in the parent's space, so the walk starts at m_Father. Under
    // an unrotated root at (10, 0, 0) with scale 2, local (1, 0, 0) gives (12, 0, 0).
    Vector3f position = m_LocalPosition;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        a->LocalTRS(position);
    }
    return position;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        // An ancestor multiplies from the left because its turn applies after those below it.
        // Scales, mirrored ones included, are ignored.
        rotation = a->m_LocalRotation * rotation;
    }
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        a->LocalTRS(position);
        rotation = a->m_LocalRotation * rotation;
    }
}

uint8_t Transform::GetPositionRotationAndKind(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    uint8_t bits = m_ScaleKind & (kUniformScaleKind | kNonUniformScaleKind);
    uint8_t mirror = m_ScaleKind & kMirrorKindBit;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        a->LocalTRS(position);
        rotation = a->m_LocalRotation * rotation;
        bits |= a->m_ScaleKind & (kUniformScaleKind | kNonUniformScaleKind);
        // XOR keeps the mirror parity during the walk, which spares the second walk
        // CombineTransformKind makes for ORed bits.
        mirror ^= a->m_ScaleKind & kMirrorKindBit;
    }
    return FinishKind(uint8_t(bits | mirror));
}

void Transform::GetWorldRotationAndScale(Matrix3x3f& out) const
{
    Matrix3x3f local;
    QuaternionToMatrix3x3(m_LocalRotation, local);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    local *= scale;
    // The recursion builds the product from the root down. A matrix is needed because a nonuniform
    // parent scale over a rotated child produces skew, which a quaternion and a scale vector
    // cannot hold.
    if (m_Father != nullptr)
    {
        m_Father->GetWorldRotationAndScale(out);
        out *= local;
    }
    else
    {
        out = local;
    }
}

void Transform::GetWorldScale3x3(Matrix3x3f& out) const
{
    // With the inverse world rotation in front, only scale and skew remain, the skew off the
    // diagonal.
    QuaternionToMatrix3x3(Conjugate(GetRotation()), out);
    Matrix3x3f rotationAndScale;
    GetWorldRotationAndScale(rotationAndScale);
    out *= rotationAndScale;
}

Vector3f Transform::GetLossyScale() const
{
    Matrix3x3f scale;
    GetWorldScale3x3(scale);
    // Skew is lost here. An unscaled child turned 45 degrees about z under a parent scaled (1, 2,
    // 1) reports (1.5, 1.5, 1); the 0.5 beside the diagonal is dropped.
    return {scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2)};
}

// Conversions

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f result = point;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        t->LocalTRS(result);
    }
    return result;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The outermost ancestor is undone first; each level then reverses LocalTRS: translation,
    // rotation, scale.
    Vector3f result = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    result = RotateVector(Conjugate(m_LocalRotation), result - m_LocalPosition);
    if (m_ScaleKind != kNoScaleKind)
    {
        // A collapsed axis gives 0: with no offset or rotation and scale (2, 0, 1), point (4, 5,
        // 6) becomes (2, 0, 6).
        result = Scale(result, Vector3f(InverseScaleComponent(m_LocalScale.x), InverseScaleComponent(m_LocalScale.y),
                                        InverseScaleComponent(m_LocalScale.z)));
    }
    return result;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVector(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVector(Conjugate(GetRotation()), direction);
}

Vector3f Transform::CalculatePositionForLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint) const
{
    // Shifts the position by the gap between the wanted and the present place of the local point.
    // For an unrotated root at x = 10 with scale 2, local x = 1 lies at 12, so a target of 20
    // gives 20 - 12 + 10 = 18.
    return worldPoint - TransformPoint(localPoint) + GetPosition();
}

void Transform::SetPositionForLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint)
{
    SetPosition(CalculatePositionForLocalPoint(worldPoint, localPoint));
}

// World setters

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    // World rotation is parent times local, so the parent's conjugate in front yields the local
    // one. That conjugate is an inverse only while the parent's rotation has unit length.
    SetLocalRotationUnnormalized(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotationUnnormalized(
        NormalizeSafe(m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation));
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    // Both values are checked before either is stored, so a refused call leaves the pose
    // untouched. The pointers rely on the components lying next to each other in memory.
    if (RefuseNonFinite("position", &position.x, 3) || RefuseNonFinite("rotation", &rotation.x, 4))
    {
        return;
    }
    SetPositionAndRotationSilently(position, rotation);
    // One notification covers both changes and follows the store, so whoever it reaches can read
    // the complete new pose.
    NotifyTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationFrom(const Vector3f& position, const Quaternionf& rotation,
                                           const Vorla::Component& writer)
{
    if (RefuseNonFinite("position", &position.x, 3) || RefuseNonFinite("rotation", &rotation.x, 4))
    {
        return;
    }
    SetPositionAndRotationSilently(position, rotation);
    NotifyTransformChanged(kPositionChanged | kRotationChanged, &writer);
}

void Transform::SetPositionAndRotationUnheard(const Vector3f& position, const Quaternionf& rotation)
{
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                        std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                        std::isfinite(rotation.w);
    if (!finite)
    {
        // The rotation is passed on only if the position was accepted, the same order as in
        // SetPositionAndRotation.
        if (!RefuseNonFinite("position", &position.x, 3))
        {
            RefuseNonFinite("rotation", &rotation.x, 4);
        }
        return;
    }
    // A root without children and without a pending hierarchy change has nobody left to tell: what
    // the notification would do comes down to clearing the pending bits and the matrix cache.
    if (m_Father == nullptr && m_Children.empty() &&
        (m_PendingChangeMask & (kParentChanged | kSiblingOrderChanged)) == 0)
    {
        StoreUnheardRootPose(position, rotation);
        // The general path counts the change inside SetPositionAndRotationSilently; this shortcut
        // bypasses that method and counts here.
        CountChange();
        return;
    }
    SetPositionAndRotationSilently(position, rotation);
    NotifyTransformChanged(kPositionChanged | kRotationChanged, nullptr, false);
}

void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Father != nullptr)
    {
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(m_Father->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
    CountChange();
}

void Transform::SetPositionSilently(const Vector3f& position)
{
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
    CountChange();
}

void Transform::SetRotationSilently(const Quaternionf& rotation)
{
    // Stored as computed, without the normalizing that SetPositionAndRotationSilently does, so the
    // caller has to supply a unit rotation.
    m_LocalRotation = m_Father != nullptr ? Conjugate(m_Father->GetRotation()) * rotation : rotation;
    CountChange();
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    const Vector3f previous = m_LocalScale;
    // With the local scale at one, the matrix fetched is parent times own rotation. Its inverse
    // times the wanted matrix leaves the local scale: under a parent of scale 2 without rotations,
    // a wanted 6 gives 0.5 x 6 = 3.
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse;
    GetWorldRotationAndScale(inverse);
    // Under a parent of zero scale no local scale can reproduce the matrix; keep the old one rather
    // than collapsing it to zero.
    if (!inverse.Invert())
    {
        m_LocalScale = previous;
        return;
    }
    inverse *= worldRotationAndScale;
    m_LocalScale = Vector3f(inverse.Get(0, 0), inverse.Get(1, 1), inverse.Get(2, 2));
    UpdateScaleKind();
}

void Transform::RotateAroundWorldAxis(const Vector3f& axis, float angle)
{
    // The turn is multiplied on the right of the local rotation, so its axis has to be in the
    // transform's own space.
    Vector3f localAxis = InverseTransformDirection(axis);
    // The negated comparison also refuses a NaN axis. The limit applies to the squared length, so
    // axes shorter than about 0.0032 do nothing.
    if (!(SqrMagnitude(localAxis) > 1e-5f) || !std::isfinite(angle))
    {
        return;
    }
    localAxis = Normalize(localAxis);
    const float s = std::sin(angle * 0.5f);
    Quaternionf turn(localAxis.x * s, localAxis.y * s, localAxis.z * s, std::cos(angle * 0.5f));
    Quaternionf rotated = m_LocalRotation * turn;
    // Rescaling on each call keeps rounding errors in the length from building up over many small
    // turns.
    m_LocalRotation = rotated * (1.0f / Magnitude(rotated));
    NotifyTransformChanged(kRotationChanged);
}

// Matrices

uint8_t Transform::CalculateLocalMatrix(Matrix4x4f& out) const
{
    if (m_ScaleKind != kNoScaleKind)
    {
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    }
    else
    {
        out.SetTR(m_LocalPosition, m_LocalRotation);
    }
    return m_ScaleKind;
}

uint8_t Transform::CalculateLocalToWorldMatrixIterative(Matrix4x4f& out) const
{
    if (m_CacheValid != 0)
    {
        out = m_CachedLocalToWorld;
        return m_CachedKind;
    }
    uint8_t bits = CalculateLocalMatrix(out);
    Matrix4x4f local;
    for (const Transform* a = m_Father; a != nullptr; a = a->m_Father)
    {
        if (a->m_CacheValid != 0)
        {
            // A valid cache already covers everything above it, so the walk can end here. The
            // output is also the right operand, so the kernel has to accept that overlap.
            MultiplyMatrices4x4(&a->m_CachedLocalToWorld, &out, &out);
            bits |= a->m_CachedKind;
            break;
        }
        a->CalculateLocalMatrix(local);
        MultiplyMatrices4x4(&local, &out, &out);
        bits |= a->m_ScaleKind;
    }
    m_CachedLocalToWorld = out;
    m_CachedKind = CombineTransformKind(bits);
    m_CacheValid = 1;
    return m_CachedKind;
}

uint8_t Transform::CalculateLocalToWorldMatrix(Matrix4x4f& out) const
{
    if (m_CacheValid != 0)
    {
        out = m_CachedLocalToWorld;
        return m_CachedKind;
    }

    const Transform* chain[kChainCapacity];
    int count = 0;
    chain[count++] = this;
    const Transform* next = m_Father;
    // With 40 uncached levels the chain takes 31, the 32nd is solved iteratively over the 8 above
    // it, and those 8 stay uncached.
    while (next != nullptr && next->m_CacheValid == 0 && count < kChainLimit)
    {
        chain[count++] = next;
        next = next->m_Father;
    }

    const Transform* base = nullptr;
    uint8_t bits = 0;
    if (next != nullptr)
    {
        if (next->m_CacheValid == 0)
        {
            Matrix4x4f unused;
            // Called to fill next's cache, which the loop below multiplies by; the matrix copy
            // itself is not needed.
            bits = next->CalculateLocalToWorldMatrixIterative(unused);
        }
        base = next;
    }

    Matrix4x4f local;
    // Goes from the topmost entry down to this transform, so each step finds its parent's cache
    // ready.
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* t = chain[i];
        const uint8_t kind = t->CalculateLocalMatrix(local);
        if (base != nullptr)
        {
            MultiplyMatrices4x4(&base->m_CachedLocalToWorld, &local, &t->m_CachedLocalToWorld);
            bits |= kind | base->m_CachedKind;
        }
        else
        {
            t->m_CachedLocalToWorld = local;
            bits |= kind;
        }
        t->m_CachedKind = t->CombineTransformKind(bits);
        t->m_CacheValid = 1;
        base = t;
    }
    out = m_CachedLocalToWorld;
    return m_CachedKind;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f out;
    CalculateLocalToWorldMatrix(out);
    return out;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f out;
    out.SetTR(position, rotation);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f out;
    out.SetTRInverse(position, rotation);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f out;
    out.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_ScaleKind != kNoScaleKind)
    {
        const float inverse[3] = {InverseScaleComponent(m_LocalScale.x), InverseScaleComponent(m_LocalScale.y),
                                  InverseScaleComponent(m_LocalScale.z)};
        // diagonal(inverse) x out scales the rows.
        for (int column = 0; column < 4; ++column)
        {
            for (int row = 0; row < 3; ++row)
            {
                out.Get(row, column) *= inverse[row];
            }
        }
    }
    if (m_Father != nullptr)
    {
        // Walks to the root on each call, without a cache. A world point must pass the parent's
        // inverse first, so that matrix stands on the right.
        Matrix4x4f parent = m_Father->GetWorldToLocalMatrix();
        MultiplyMatrices4x4(&out, &parent, &out);
    }
    return out;
}

Matrix4x4f Transform::GetWorldScaleMatrix() const
{
    Matrix4x4f localToWorld;
    const uint8_t kind = CalculateLocalToWorldMatrix(localToWorld);
    Matrix4x4f out;
    if ((kind & (kUniformScaleKind | kNonUniformScaleKind)) == 0)
    {
        return out.SetIdentity();
    }
    Matrix4x4f noScale = GetWorldToLocalMatrixNoScale();
    MultiplyMatrices4x4(&noScale, &localToWorld, &out);
    // Both matrices are built from the same world position, so their translations cancel; writing
    // zeros removes what rounding leaves.
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    return out;
}
