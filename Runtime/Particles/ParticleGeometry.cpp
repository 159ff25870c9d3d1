/*
 * Turns particle arrays into quads of four vertices each, as flat billboards, streaks along the
 * velocity or squares on fixed axes. BuildBillboardRenderParameters first gathers what a whole
 * draw shares: size limits, texture tiles, axes and normal terms. WriteParticleQuads then picks a
 * writer by render mode, and the writer places the corners of each particle in the range and
 * passes them on for normals, colours and texture coordinates. The parameters keep a pointer to
 * the renderer, which must outlive their use. Camera terms come from a callback held in a
 * file-level pointer.
 */
#include "Runtime/Particles/ParticleGeometry.h"

#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 4.0f;

Vector3f MultiplyVector(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// Normalised, or zero when the length is at most 1e-5.
Vector3f QuadAxisOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// The render size clamped to the largest size allowed at the particle's view depth (no clamp where
// that limit is negative).
float ClampedSize(const BillboardRenderParameters& parameters, float size, float depth)
{
    // View depth is negative in front of the camera and so is maxSizeDepth for a perspective
    // camera, which makes the limit grow with distance. Behind the camera the limit turns negative
    // and the size passes unchanged.
    const float limit = parameters.maxSizeConstant + parameters.maxSizeDepth * depth;
    return limit >= 0.0f && limit < size ? limit : size;
}

struct FrameTile
{
    float u0, u1, v0, v1;
};

// Frames run left to right from the top row, while v grows upwards. On a 4 by 2 sheet, frame 5 is
// column 1, row 1: u from 0.25 to 0.5 and v from 0 to 0.5. tilesX must be at least 1 for the
// modulo, which the parameter builder ensures.
FrameTile TileOfFrame(const BillboardRenderParameters& parameters, uint32_t frame)
{
    const uint32_t tilesX = uint32_t(parameters.tilesX);
    const float column = float(frame % tilesX);
    const float row = float(frame / tilesX);
    FrameTile tile;
    tile.u0 = column * parameters.inverseTilesX;
    tile.u1 = tile.u0 + parameters.inverseTilesX;
    tile.v0 = (1.0f - parameters.inverseTilesY) - row * parameters.inverseTilesY;
    tile.v1 = tile.v0 + parameters.inverseTilesY;
    return tile;
}

// Corners 0 to 3 take (u0, v1), (u1, v1), (u1, v0), (u0, v0) of the particle's frame; the tangents
// take the same corners of the next frame, which is not wrapped, with the blend between the two.
void WriteTexCoords(ParticleQuadVertex* quad, const BillboardRenderParameters& parameters,
                    const ParticleRenderValues& values, size_t i)
{
    if (!parameters.hasFrames || values.frames == nullptr)
    {
        const Vector2f corners[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
        for (int c = 0; c < 4; ++c)
        {
            quad[c].uv = corners[c];
            // Both coordinate sets are the full texture with a blend of 0, so a shader that blends
            // frames sees one image.
            quad[c].tangent = Vector4f(corners[c].x, corners[c].y, 0.0f, 0.0f);
        }
        return;
    }
    const float position = parameters.frameCount * values.frames[i];
    // A frame value outside [0, 1] (or not a number) stays on the sheet's range of frames rather
    // than converting with undefined behaviour.
    const float bounded = position > 0.0f ? std::min(position, parameters.frameCount) : 0.0f;
    // On a sheet of 8 frames, a value of 0.45 gives position 3.6: frame 3, blended 0.6 of the way
    // to frame 4.
    const uint32_t frame = uint32_t(bounded);
    const float blend = bounded - float(frame);
    const FrameTile now = TileOfFrame(parameters, frame);
    const FrameTile next = TileOfFrame(parameters, frame + 1);
    quad[0].uv = Vector2f(now.u0, now.v1);
    quad[1].uv = Vector2f(now.u1, now.v1);
    quad[2].uv = Vector2f(now.u1, now.v0);
    quad[3].uv = Vector2f(now.u0, now.v0);
    quad[0].tangent = Vector4f(next.u0, next.v1, blend, 0.0f);
    quad[1].tangent = Vector4f(next.u1, next.v1, blend, 0.0f);
    quad[2].tangent = Vector4f(next.u1, next.v0, blend, 0.0f);
    quad[3].tangent = Vector4f(next.u0, next.v0, blend, 0.0f);
}

// V^-1 (c e) for the three view axes e, taken once per writer call: the corner normal terms are
// then three multiply-adds of the corner direction.
struct CornerNormalAxes
{
    Vector3f x, y, z;

    CornerNormalAxes(const Matrix4x4f& viewInverse, float scale)
        : x(MultiplyVector(viewInverse, Vector3f(scale, 0.0f, 0.0f)))
        , y(MultiplyVector(viewInverse, Vector3f(0.0f, scale, 0.0f)))
        , z(MultiplyVector(viewInverse, Vector3f(0.0f, 0.0f, scale)))
    {
    }

    // Works because the transform is linear: summing the scaled, transformed axes equals
    // transforming the scaled direction itself.
    Vector3f Of(const Vector3f& direction) const { return x * direction.x + y * direction.y + z * direction.z; }
};

// Corners P + h a, P + h b, P - h a, P - h b with normals N + V^-1 (c a) and so on.
void WriteQuadCorners(ParticleQuadVertex* quad, const BillboardRenderParameters& parameters,
                      const CornerNormalAxes& axes, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2,
                      const Vector3f& p3, const Vector3f& a, const Vector3f& b, uint32_t color)
{
    // Opposite corners get mirrored normals, so only two directions need transforming. The results
    // are not normalised here.
    const Vector3f na = axes.Of(a);
    const Vector3f nb = axes.Of(b);
    const Vector3f& n = parameters.faceNormal;
    quad[0].position = p0;
    quad[1].position = p1;
    quad[2].position = p2;
    quad[3].position = p3;
    quad[0].normal = n + na;
    quad[1].normal = n + nb;
    quad[2].normal = n - na;
    quad[3].normal = n - nb;
    for (int c = 0; c < 4; ++c)
    {
        quad[c].color = color;
    }
}

} // namespace

namespace
{
ParticleCameraQuery g_ParticleCameraQuery = nullptr;
} // namespace

void SetParticleCameraQuery(ParticleCameraQuery query)
{
    g_ParticleCameraQuery = query;
}

ParticleCameraTerms GetCurrentParticleCameraTerms()
{
    ParticleCameraTerms terms;
    // With no callback registered the terms keep their default values.
    if (g_ParticleCameraQuery != nullptr)
    {
        g_ParticleCameraQuery(terms);
    }
    return terms;
}

void BuildBillboardRenderParameters(const Matrix4x4f& view, const ParticleCameraTerms& camera,
                                    const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                                    bool hasFrames, BillboardRenderParameters& out)
{
    // Resets everything first, since the branches below do not set the same fields and a reused
    // object would keep old limits.
    out = BillboardRenderParameters();
    out.view = view;
    const float maxSize = renderer.GetMaxParticleSize();
    if (!camera.present)
    {
        // An enormous limit switches size clamping off when there is no camera.
        out.maxSizeConstant = FLT_MAX;
    }
    else if (camera.orthographic)
    {
        // An orthographic view is equally wide at each depth, so the limit is a constant.
        out.maxSizeConstant = camera.farPlaneWidth * maxSize;
    }
    else
    {
        // A far clip of 0 would divide by zero: the limit then stays off.
        out.maxSizeConstant = camera.farClip != 0.0f ? 0.0f : FLT_MAX;
        // The view width grows in proportion to distance, hence a slope. With a far plane width of
        // 200, a maximum size of 0.5 and a far clip of 100 the slope is -1, so a particle at depth
        // -10 is limited to size 10.
        out.maxSizeDepth = camera.farClip != 0.0f ? -(camera.farPlaneWidth * maxSize) / camera.farClip : 0.0f;
    }
    // Rotated into view space because the stretched writer subtracts it from view-space
    // velocities.
    out.cameraVelocity = MultiplyVector(view, camera.velocity);
    out.renderer = &renderer;
    for (int i = 0; i < 4; ++i)
    {
        const dynamic_array<uint16_t>& indices = renderer.GetMeshTriangles(i);
        out.meshIndices[i] = indices.empty() ? nullptr : indices.data();
        out.meshIndexCounts[i] = uint32_t(indices.size());
    }
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    system.GetTextureSheetTiles(tilesX, tilesY);
    // Raised to at least 1, as the counts are used as divisors here and in TileOfFrame.
    out.tilesX = std::max(tilesX, 1);
    out.tilesY = std::max(tilesY, 1);
    out.frameCount = float(out.tilesX) * float(out.tilesY);
    out.inverseTilesX = 1.0f / float(out.tilesX);
    out.inverseTilesY = 1.0f / float(out.tilesY);
    out.hasFrames = hasFrames;

    const int32_t mode = renderer.GetRenderMode();
    Vector3f axisR(-1.0f, 0.0f, 0.0f);
    Vector3f axisU(0.0f, 0.0f, 1.0f);
    if (mode == kRenderModeVertical)
    {
        axisU = Vector3f(0.0f, 1.0f, 0.0f);
        const Vector3f facing = MultiplyVector(view, Vector3f(0.0f, 0.0f, 1.0f));
        // The cross product with the up axis keeps this axis horizontal. If facing is parallel to
        // up the result is zero, and the quads shrink to lines instead of holding NaN.
        axisR = QuadAxisOrZero(Cross(Vector3f(0.0f, 1.0f, 0.0f), facing));
    }
    out.axisR = MultiplyVector(view, axisR);
    out.axisU = MultiplyVector(view, axisU);

    Matrix4x4f viewInverse;
    // A view matrix that can't be inverted falls back to identity, so the normals are still
    // computed from defined values.
    if (!InvertMatrix4x4Affine(view, viewInverse))
    {
        viewInverse.SetIdentity();
    }
    // Normal direction 0 to 1 becomes an angle of 0 to 90 degrees. At 0 the normals point purely
    // outwards along the corners, at 1 purely along the face, and at 0.5 both parts weigh about
    // 0.707.
    const float theta = renderer.GetNormalDirection() * 90.0f * (std::numbers::pi_v<float> / 180.0f);
    // Billboard corner directions have length sqrt(2), so this factor brings them to unit length;
    // the other writers use unit directions already.
    const float cornerFactor = mode == kRenderModeBillboard ? 0.70710677f : 1.0f;
    Vector3f facing(0.0f, 0.0f, 1.0f);
    if (mode == kRenderModeHorizontal || mode == kRenderModeVertical)
    {
        facing = MultiplyVector(view, QuadAxisOrZero(Cross(axisR, axisU)));
    }
    // facing is in view space in each mode, so the inverse view brings it back out, as
    // CornerNormalAxes does for the corner part.
    out.faceNormal = MultiplyVector(viewInverse, facing * std::sin(theta));
    out.cornerScale = cornerFactor * std::cos(theta);
}

// out points at the quad of particle first, not of particle 0, and needs room for four vertices
// per particle in the range. The other writers share this layout.
void WriteBillboardQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                         const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                         const Matrix4x4f& worldView, const Matrix4x4f& viewInverse)
{
    const CornerNormalAxes axes(viewInverse, parameters.cornerScale);
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f p = worldView.MultiplyPoint3(particles.position[i]);
        const float h = ClampedSize(parameters, values.sizes[i], p.z) * 0.5f;
        const float s = std::sin(particles.rotation[i]);
        const float k = std::cos(particles.rotation[i]);
        // At rotation 0 these are (-1, 1) and (1, 1), so the corners run top left, top right,
        // bottom right, bottom left, matching the texture corners. Scaled by half the size they
        // form a square whose side is the size.
        const Vector3f a(s - k, s + k, 0.0f);
        const Vector3f b(s + k, k - s, 0.0f);
        WriteQuadCorners(out, parameters, axes, p + a * h, p + b * h, p - a * h, p - b * h, a, b, values.colors[i]);
        WriteTexCoords(out, parameters, values, i);
    }
}

void WriteStretchedQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                         const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                         const Matrix4x4f& worldView, const Matrix4x4f& viewInverse)
{
    const CornerNormalAxes axes(viewInverse, parameters.cornerScale);
    const ParticleSystemRenderer& renderer = *parameters.renderer;
    const Vector3f cameraShare = parameters.cameraVelocity * renderer.GetCameraVelocityScale();
    const float velocityScale = renderer.GetVelocityScale();
    const float lengthScale = renderer.GetLengthScale();
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f p = worldView.MultiplyPoint3(particles.position[i]);
        const float size = values.sizes[i];
        const float h = ClampedSize(parameters, size, p.z) * 0.5f;
        // Velocity relative to the camera's scaled motion, so a moving camera also stretches the
        // streaks.
        const Vector3f d =
            worldView.MultiplyVector3(particles.velocity[i] + particles.animatedVelocity[i]) - cameraShare;
        const float speedSquared = SqrMagnitude(d);
        // Slower particles keep the tail on the particle itself, which gives a quad without area.
        Vector3f tail = p;
        Vector3f side(1.0f, 0.0f, 0.0f);
        if (speedSquared > 1e-5f)
        {
            const float speed = std::sqrt(speedSquared);
            // The streak's length is speed * velocityScale + lengthScale * size. Speed 4, scales
            // 0.5 and 2 and size 1 give 2 + 2 = 4. The unclamped size is used here; the clamp
            // affects only the width.
            tail = p - d * (velocityScale + lengthScale * size / speed);
            // Head and tail are seen from the view-space origin, so their cross product is
            // perpendicular to the plane through the eye and the streak, and its x and y give the
            // width direction. A streak aimed straight at the eye can leave both at zero; side is
            // then zero rather than a division by zero.
            const Vector3f across = Cross(tail, p);
            const float length = std::sqrt(across.x * across.x + across.y * across.y);
            side = length > 0.0f ? Vector3f(across.x / length, across.y / length, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
        }
        const Vector3f offset = side * h;
        // Corners 0 and 3 sit at the particle, 1 and 2 at the tail, so the texture's u runs from
        // head to tail. Passing side twice gives both corners on one long edge the same normal.
        WriteQuadCorners(out, parameters, axes, p + offset, tail + offset, tail - offset, p - offset, side, side,
                         values.colors[i]);
        WriteTexCoords(out, parameters, values, i);
    }
}

void WriteOrientedQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                        const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                        const Matrix4x4f& worldView, const Matrix4x4f& viewInverse)
{
    const CornerNormalAxes axes(viewInverse, parameters.cornerScale);
    const Vector3f& r = parameters.axisR;
    const Vector3f& u = parameters.axisU;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f p = worldView.MultiplyPoint3(particles.position[i]);
        const float h = ClampedSize(parameters, values.sizes[i], p.z) * 0.5f;
        // The corners lie on the diagonals, so the square's side is the size over the square root of 2.
        const float angle = particles.rotation[i] + kQuarterTurn;
        const float s = std::sin(angle);
        const float k = std::cos(angle);
        // At rotation 0 the angle is 45 degrees, so a is 0.707 * (r + u) and b is 0.707 * (u - r).
        // A size of 1 puts the corners 0.5 from the centre and makes the sides 0.707 long.
        const Vector3f a = r * k + u * s;
        const Vector3f b = u * k - r * s;
        WriteQuadCorners(out, parameters, axes, p + a * h, p + b * h, p - a * h, p - b * h, a, b, values.colors[i]);
        WriteTexCoords(out, parameters, values, i);
    }
}

bool WriteParticleQuads(int32_t renderMode, ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                        const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                        const Matrix4x4f& worldView, const Matrix4x4f& viewInverse)
{
    switch (renderMode)
    {
        case kRenderModeBillboard:
            WriteBillboardQuads(out, parameters, particles, values, first, end, worldView, viewInverse);
            return true;
        case kRenderModeStretched:
            WriteStretchedQuads(out, parameters, particles, values, first, end, worldView, viewInverse);
            return true;
        case kRenderModeHorizontal:
        case kRenderModeVertical:
            WriteOrientedQuads(out, parameters, particles, values, first, end, worldView, viewInverse);
            return true;
        default:
            // Modes without quads leave out untouched, so the caller must check the result before
            // using the vertices.
            return false;
    }
}
