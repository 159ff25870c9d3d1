// The shape module's sampling of start positions and directions, and its share of the bounds.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.28318530718f;
constexpr float kDegreesToRadians = 0.0174532925f;

// d normalised; the zero vector when its length is at most 1e-5.
Vector3f NormalizedOrZero(const Vector3f& d)
{
    const float length = Magnitude(d);
    // The threshold keeps a near-zero length out of the division. PlaceParticle therefore gives a
    // particle with no usable direction zero velocity.
    return length > 0.00001f ? d / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Maps a draw in [0, 1] to an angle that runs backwards: 0 gives the full turn, 0.25 gives 1.5 pi
// and 1 gives 0.
float RandomAngle(float r)
{
    return kTwoPi * (1.0f - r);
}

// A point of the unit sphere from two values.
Vector3f SpherePoint(float ra, float rb)
{
    // Equal slices of z cover equal areas of a sphere, so an even draw here spreads points evenly
    // without crowding the poles. With ra = 0.25, z is 0.5 and ring is about 0.866. The clamp
    // stops rounding from passing a negative number to the square root.
    const float z = 1.0f - 2.0f * ra;
    const float phi = RandomAngle(rb);
    const float ring = std::sqrt(std::max(1.0f - z * z, 0.0f));
    return Vector3f(ring * std::cos(phi), ring * std::sin(phi), z);
}

// The cone's direction through a point of its base disc at radius fraction rho and angle phi.
Vector3f ConeDirection(float angle, float rho, float phi)
{
    // The tilt grows with rho: 0 points straight along z, and 1 leans by the full angle. The
    // result has length 1 only at rho = 1, so callers normalise it before using it as a distance
    // or velocity.
    const float s = std::sin(angle);
    return Vector3f(s * rho * std::cos(phi), s * rho * std::sin(phi), std::cos(angle));
}

Vector3f Componentwise(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
} // namespace

// Places the particles from index first to the end and leaves earlier ones alone. Their position
// and velocity must already be set, because PlaceParticle adds to the position and takes the speed
// from the velocity's length. All draws come from m_Random in sequence, so adding, dropping or
// reordering one changes every later particle of the same seed.
void ShapeModule::Emit(const ParticleSystemSettings&, const ParticleSystemPlayback& playback, ParticleArrays& particles,
                       const Matrix4x4f& emitter, size_t first)
{
    const float alpha = angle * kDegreesToRadians;
    for (size_t i = first; i < particles.GetCount(); ++i)
    {
        Vector3f p(0.0f, 0.0f, 0.0f);
        Vector3f d(0.0f, 0.0f, 1.0f);
        // A copy per particle, because the cone cases switch it off after handling randomDirection
        // themselves.
        bool random = randomDirection;
        switch (type)
        {
            case kShapeSphere:
            case kShapeHemisphere:
            {
                // Each draw gets its own statement because C++ does not fix the order in which
                // function arguments are evaluated.
                const float r1 = m_Random.GetFloat();
                const float r2 = m_Random.GetFloat();
                // The cube root spreads points evenly through the volume: half the radius encloses
                // an eighth of the ball, and a draw of 0.125 gives rho = 0.5.
                const float rho = std::cbrt(m_Random.GetFloat());
                p = SpherePoint(r1, r2) * (radius * rho);
                if (type == kShapeHemisphere)
                {
                    // Folding the lower half upwards keeps the spread even and uses the same
                    // number of draws as the full sphere.
                    p.z = std::fabs(p.z);
                }
                d = p;
                break;
            }
            case kShapeSphereShell:
            case kShapeHemisphereShell:
            {
                const float r1 = m_Random.GetFloat();
                const float r2 = m_Random.GetFloat();
                p = SpherePoint(r1, r2) * radius;
                if (type == kShapeHemisphereShell)
                {
                    p.z = std::fabs(p.z);
                }
                d = p;
                break;
            }
            case kShapeCone:
            {
                const float phi = RandomAngle(m_Random.GetFloat());
                // The square root makes the disc evenly filled: a draw of 0.75 gives rho = 0.5,
                // and a quarter of the area lies within that radius.
                const float rho = std::sqrt(1.0f - m_Random.GetFloat());
                p = Vector3f(std::cos(phi), std::sin(phi), 0.0f) * (radius * rho);
                // Position and direction share rho and phi, so particles at the centre go straight
                // and those at the rim lean out by the full angle.
                d = ConeDirection(alpha, rho, phi);
                if (randomDirection)
                {
                    // A second base point is drawn for the direction alone, which unties it from
                    // the position but keeps it inside the cone.
                    const float phi2 = RandomAngle(m_Random.GetFloat());
                    const float rho2 = std::sqrt(1.0f - m_Random.GetFloat());
                    d = ConeDirection(alpha, rho2, phi2);
                }
                // Without this, PlaceParticle would replace the direction with one from the whole
                // sphere.
                random = false;
                break;
            }
            case kShapeConeShell:
            {
                const float phi = RandomAngle(m_Random.GetFloat());
                p = Vector3f(std::cos(phi), std::sin(phi), 0.0f) * radius;
                d = ConeDirection(alpha, 1.0f, phi);
                if (randomDirection)
                {
                    const float phi2 = RandomAngle(m_Random.GetFloat());
                    // The position stays on the rim, but the random direction may point anywhere
                    // within the cone, not just along its surface.
                    const float rho2 = std::sqrt(1.0f - m_Random.GetFloat());
                    d = ConeDirection(alpha, rho2, phi2);
                }
                random = false;
                break;
            }
            case kShapeBox:
            {
                const float r1 = m_Random.GetFloat();
                const float r2 = m_Random.GetFloat();
                const float r3 = m_Random.GetFloat();
                // Each factor runs from 1 down to -1, so the box is centred on the origin. With
                // boxX = 4 and r1 = 0.25, x is 4 * 0.5 * 0.5 = 1.
                p = Vector3f(boxX * 0.5f * (1.0f - 2.0f * r1), boxY * 0.5f * (1.0f - 2.0f * r2),
                             boxZ * 0.5f * (1.0f - 2.0f * r3));
                d = Vector3f(0.0f, 0.0f, 1.0f);
                break;
            }
            case kShapeConeVolume:
            {
                const float phi = RandomAngle(m_Random.GetFloat());
                const float rho = std::sqrt(1.0f - m_Random.GetFloat());
                const Vector3f base = Vector3f(std::cos(phi), std::sin(phi), 0.0f) * (radius * rho);
                d = ConeDirection(alpha, rho, phi);
                // The distance is measured along the slanted ray, so d must be normalised first.
                // The random flag stays set here, so randomDirection picks from the whole sphere,
                // unlike in the two base cones.
                p = base + NormalizedOrZero(d) * (length * m_Random.GetFloat());
                break;
            }
            case kShapeConeVolumeShell:
            {
                const float phi = RandomAngle(m_Random.GetFloat());
                const Vector3f base = Vector3f(std::cos(phi), std::sin(phi), 0.0f) * radius;
                d = ConeDirection(alpha, 1.0f, phi);
                p = base + NormalizedOrZero(d) * (length * m_Random.GetFloat());
                break;
            }
            case kShapeCircle:
            {
                // The arc is in degrees: an arc of 90 and a draw of 0.5 give a quarter of pi.
                const float theta = (arc / 360.0f) * kTwoPi * (1.0f - m_Random.GetFloat());
                // The radius is linear in the draw, so half of the particles start within half the
                // radius, closer to the centre than the cone's square root would put them.
                const float rho = radius * (1.0f - m_Random.GetFloat());
                p = Vector3f(std::cos(theta), std::sin(theta), 0.0f) * rho;
                d = p;
                break;
            }
            case kShapeCircleEdge:
            {
                const float theta = (arc / 360.0f) * kTwoPi * (1.0f - m_Random.GetFloat());
                p = Vector3f(std::cos(theta), std::sin(theta), 0.0f) * radius;
                d = p;
                break;
            }
            case kShapeSingleSidedEdge:
                p = Vector3f(radius * (1.0f - 2.0f * m_Random.GetFloat()), 0.0f, 0.0f);
                d = Vector3f(0.0f, 1.0f, 0.0f);
                break;
            case kShapeMesh:
            {
                uint32_t color = 0;
                if (!SampleMesh(p, d, color))
                {
                    // Without a usable mesh the particle keeps its start values.
                    continue;
                }
                // The mesh case places the particle itself because it must also tint it, then
                // skips the shared call below, which would add the offset twice.
                PlaceParticle(playback, particles, emitter, i, p, d, random);
                particles.color[i] = MultiplyPackedColors(particles.color[i], color);
                continue;
            }
            default:
                continue;
        }
        PlaceParticle(playback, particles, emitter, i, p, d, random);
    }
}

// Picks a vertex, or a point on a triangle or its edge, with its normal and colour. The outputs
// are written only when it returns true, and an empty mesh uses no draws.
bool ShapeModule::SampleMesh(Vector3f& p, Vector3f& d, uint32_t& color)
{
    // Guards both the modulo by the vertex count and the access to the first triangle.
    if (m_Vertices.empty() || m_Triangles.empty())
    {
        return false;
    }
    if (placementMode == kPlaceOnVertices)
    {
        const ShapeMeshVertex& vertex = m_Vertices[m_Random.Get() % uint32_t(m_Vertices.size())];
        p = vertex.position;
        d = vertex.normal;
        color = vertex.color;
        return true;
    }
    // Chooses a triangle in proportion to its area, which needs m_TotalArea to be the sum of the
    // areas. With areas 1 and 3 and a target of 2.5, the running sum passes it at the second
    // triangle. The first triangle remains the choice if rounding leaves the sum short.
    const float target = (1.0f - m_Random.GetFloat()) * m_TotalArea;
    const ShapeMeshTriangle* chosen = &m_Triangles[0];
    float sum = 0.0f;
    for (const ShapeMeshTriangle& triangle : m_Triangles)
    {
        sum += triangle.area;
        if (sum >= target)
        {
            chosen = &triangle;
            break;
        }
    }
    float u = m_Random.GetFloat();
    float v = m_Random.GetFloat();
    // Two draws cover a square, and half of it lies outside the triangle. Mirroring that half back
    // keeps the spread even: (0.75, 0.5) becomes (0.25, 0.5), with w = 0.25.
    if (u + v > 1.0f)
    {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    float w = 1.0f - u - v;
    if (placementMode == kPlaceOnEdges)
    {
        // On the edge between the first and third vertex, or between the second and third.
        if ((m_Random.Get() & 1u) != 0)
        {
            // The dropped weight is shared equally, so the three still add up to 1: weights 0.25,
            // 0.5, 0.25 become 0.5, 0, 0.5. The order matters, since w needs the old u and v, and
            // v is cleared last.
            w = v / 2.0f + (1.0f - u - v);
            u = u + v / 2.0f;
            v = 0.0f;
        }
        else
        {
            w = u / 2.0f + (1.0f - u - v);
            v = v + u / 2.0f;
            u = 0.0f;
        }
    }
    const ShapeMeshVertex& a = m_Vertices[chosen->indices[0]];
    const ShapeMeshVertex& b = m_Vertices[chosen->indices[1]];
    const ShapeMeshVertex& c = m_Vertices[chosen->indices[2]];
    p = a.position * u + b.position * v + c.position * w;
    // The blended normal can be shorter than 1; PlaceParticle normalises it.
    d = a.normal * u + b.normal * v + c.normal * w;
    const ColorRGBA32 ca = ColorRGBA32::FromWord(a.color);
    const ColorRGBA32 cb = ColorRGBA32::FromWord(b.color);
    const ColorRGBA32 cc = ColorRGBA32::FromWord(c.color);
    const auto mix = [&](uint8_t x, uint8_t y, uint8_t z)
    {
        return (float(x) * u + float(y) * v + float(z) * w) / 255.0f;
    };
    color = ColorRGBA32::FromColorRGBAf(
                ColorRGBAf(mix(ca.r, cb.r, cc.r), mix(ca.g, cb.g, cc.g), mix(ca.b, cb.b, cc.b), mix(ca.a, cb.a, cc.a)))
                .GetWord();
    return true;
}

// Turns a shape-space position and direction into the particle's own, keeping the speed it already
// had. Only the position is scaled by emitterScale.
void ShapeModule::PlaceParticle(const ParticleSystemPlayback& playback, ParticleArrays& particles,
                                const Matrix4x4f& emitter, size_t i, const Vector3f& position, Vector3f direction,
                                bool random)
{
    if (random)
    {
        const float ra = m_Random.GetFloat();
        const float rb = m_Random.GetFloat();
        direction = SpherePoint(ra, rb);
    }
    direction = NormalizedOrZero(direction);
    const Vector3f offset = emitter.MultiplyVector3(Componentwise(position, playback.emitterScale));
    particles.position[i] += offset;
    const float speed = Magnitude(particles.velocity[i]);
    particles.velocity[i] = emitter.MultiplyVector3(direction * speed);
    if (particles.HasAxisOfRotation())
    {
        // This vector is at right angles to the direction and vanishes as the direction nears z. A
        // squared length of 0.01 or less moves on to the offset, then to the y axis, so the final
        // division never meets a tiny length. Direction (0, 0, 1) with offset (2, 0, 0) gives (0,
        // 1, 0).
        Vector3f axis(-direction.y, direction.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
        {
            axis = Vector3f(-offset.y, offset.x, 0.0f);
        }
        if (SqrMagnitude(axis) <= 0.01f)
        {
            axis = Vector3f(0.0f, 1.0f, 0.0f);
        }
        particles.AxisOfRotation()[i] = axis / Magnitude(axis);
    }
}

// Grows the box by the region where particles start and by that region pushed along the shape's
// range of directions, with a and b as the factors on those directions. An unknown type leaves the
// box untouched.
void ShapeModule::GetBoundsContribution(MinMaxAABB& box, const Vector3f& scale, float a, float b) const
{
    if (type < 0 || type >= kShapeTypeCount)
    {
        return;
    }
    const float alpha = angle * kDegreesToRadians;
    const float sine = std::sin(alpha);
    Vector3f low(-radius, -radius, -radius);
    Vector3f high(radius, radius, radius);
    Vector3f directionLow(-1.0f, -1.0f, -1.0f);
    Vector3f directionHigh(1.0f, 1.0f, 1.0f);
    // The two base cones keep their narrow range under randomDirection, because Emit draws their
    // random directions inside the cone.
    const bool cone = type == kShapeCone || type == kShapeConeShell;
    switch (type)
    {
        case kShapeHemisphere:
        case kShapeHemisphereShell:
            low.z = 0.0f;
            directionLow.z = 0.0f;
            break;
        case kShapeCone:
        case kShapeConeShell:
            low.z = high.z = 0.0f;
            directionLow = Vector3f(-sine, -sine, 0.0f);
            directionHigh = Vector3f(sine, sine, 1.0f);
            break;
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        {
            // The sideways reach of a ray from the rim: radius 1, length 4 and sine 0.5 give 3.
            const float outer = radius + length * sine;
            low = Vector3f(-outer, -outer, 0.0f);
            high = Vector3f(outer, outer, length * std::cos(alpha));
            directionLow = Vector3f(-sine, -sine, 0.0f);
            directionHigh = Vector3f(sine, sine, 1.0f);
            break;
        }
        case kShapeBox:
            high = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
            low = -high;
            directionLow = Vector3f(0.0f, 0.0f, 0.0f);
            directionHigh = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        case kShapeMesh:
        {
            low = high = Vector3f(0.0f, 0.0f, 0.0f);
            if (const Mesh* shapeMesh = GetResolvedMesh())
            {
                const AABB bounds = shapeMesh->GetLocalAABB();
                low = bounds.GetMin();
                high = bounds.GetMax();
            }
            break;
        }
        case kShapeCircle:
        case kShapeCircleEdge:
            low = Vector3f(-radius, -radius, -0.1f);
            high = Vector3f(radius, radius, 0.1f);
            break;
        case kShapeSingleSidedEdge:
            low = Vector3f(-radius, -0.1f, -0.1f);
            high = Vector3f(radius, 0.1f, 0.1f);
            directionLow = Vector3f(0.0f, 0.0f, 0.0f);
            directionHigh = Vector3f(0.0f, 1.0f, 0.0f);
            break;
        default:
            break;
    }
    // Directions are left unscaled, as in PlaceParticle.
    low = Componentwise(low, scale);
    high = Componentwise(high, scale);
    if (randomDirection && !cone)
    {
        directionLow = Vector3f(-1.0f, -1.0f, -1.0f);
        directionHigh = Vector3f(1.0f, 1.0f, 1.0f);
        // A direction from the whole sphere reaches equally far both ways, so only the size of the
        // factor counts.
        a = std::fabs(a);
        b = std::fabs(b);
    }
    const float lows[3] = {low.x, low.y, low.z};
    const float highs[3] = {high.x, high.y, high.z};
    const float dLows[3] = {directionLow.x, directionLow.y, directionLow.z};
    const float dHighs[3] = {directionHigh.x, directionHigh.y, directionHigh.z};
    float outLow[3];
    float outHigh[3];
    for (int k = 0; k < 3; ++k)
    {
        // Both ends are multiplied by a because a negative factor swaps them. For a start range of
        // -1 to 1, directions 0 to 1, a = -2 and b = 5, the result runs from -2 to 6.
        outLow[k] = std::min({a * dLows[k], a * dHighs[k], lows[k], lows[k] + b * dLows[k]});
        outHigh[k] = std::max({a * dLows[k], a * dHighs[k], highs[k], highs[k] + b * dHighs[k]});
    }
    box.Encapsulate(Vector3f(outLow[0], outLow[1], outLow[2]));
    box.Encapsulate(Vector3f(outHigh[0], outHigh[1], outHigh[2]));
}
