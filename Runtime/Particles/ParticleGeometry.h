#pragma once

// The camera-facing quads of drawn particles: the per-draw terms and the four quad writers, one per
// billboard render mode, writing view-space quads. The sort (ParticleSort.h) runs before them; the
// mesh mode has its own geometry (ParticleMeshGeometry.h).
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

class ParticleArrays;
class ParticleSystem;
class ParticleSystemRenderer;

// One corner of a particle quad. The tangent carries the same corner's texture coordinate in the
// next flip-book frame (x, y), the blend towards that frame (z) and 0 (w).
struct ParticleQuadVertex
{
    Vector3f position; // view space
    Vector3f normal;   // world orientation, not normalised
    uint32_t color;    // packed RGBA32
    Vector2f uv;
    Vector4f tangent;
};

static_assert(sizeof(ParticleQuadVertex) == 52);

// Position, normal, colour, texture set 0 and tangent.
constexpr uint32_t kParticleQuadChannelMask = 0x8F;
// 21332 vertices: the most one quad chunk or one batched run holds.
constexpr size_t kMaxParticlesPerChunk = 5333;
// The script-side particle record: the bytes per particle of a gathered draw's arrays.
constexpr size_t kGatheredParticleBytes = 84;

// The render-time colour, size and (with a flip-book) frame value of each drawn particle, indexed
// like the particle arrays of the draw. Frames are null when no system of the draw has a sheet.
struct ParticleRenderValues
{
    uint32_t* colors = nullptr;
    float* sizes = nullptr;
    float* frames = nullptr;
};

// What the quads need of the camera being rendered.
struct ParticleCameraTerms
{
    bool present = false;
    bool orthographic = false;
    float farClip = 0.0f;
    // The world distance across the camera's pixel rect at the far plane.
    float farPlaneWidth = 0.0f;
    // World units per second, measured at the start of the camera's render.
    Vector3f velocity{0.0f, 0.0f, 0.0f};
};

// Fills the terms of the camera being rendered, leaving them not present when there is none. The
// camera link installs one; without it no camera is present.
using ParticleCameraQuery = void (*)(ParticleCameraTerms& terms);
void SetParticleCameraQuery(ParticleCameraQuery query);
ParticleCameraTerms GetCurrentParticleCameraTerms();

// One record of per-draw terms.
struct BillboardRenderParameters
{
    Matrix4x4f view;
    Vector3f cameraVelocity{0.0f, 0.0f, 0.0f}; // view space
    const ParticleSystemRenderer* renderer = nullptr;
    const uint16_t* meshIndices[4] = {};
    uint32_t meshIndexCounts[4] = {};
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    // The largest quad size at view depth z is maxSizeConstant + maxSizeDepth * z; negative (no
    // clamp) behind a perspective camera.
    float maxSizeDepth = 0.0f;
    float maxSizeConstant = 0.0f;
    float frameCount = 1.0f;
    float inverseTilesX = 1.0f;
    float inverseTilesY = 1.0f;
    // The in-plane axes of horizontal and vertical quads, view space.
    Vector3f axisR{0.0f, 0.0f, 0.0f};
    Vector3f axisU{0.0f, 0.0f, 0.0f};
    bool hasFrames = false;
    // Corner normals are N + c * (corner direction): c = 0 gives the face normal alone.
    float cornerScale = 0.0f;
    Vector3f faceNormal{0.0f, 0.0f, 0.0f};
};

// Without a camera nothing is clamped.
void BuildBillboardRenderParameters(const Matrix4x4f& view, const ParticleCameraTerms& camera,
                                    const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                                    bool hasFrames, BillboardRenderParameters& out);

// Each writes four vertices per particle of [first, end) from `out` on; `worldView` is V * M of the
// draw and `viewInverse` the inverse of V.
void WriteBillboardQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                         const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                         const Matrix4x4f& worldView, const Matrix4x4f& viewInverse);
void WriteStretchedQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                         const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                         const Matrix4x4f& worldView, const Matrix4x4f& viewInverse);
// Horizontal and vertical quads; the axes of the parameters tell them apart.
void WriteOrientedQuads(ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                        const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                        const Matrix4x4f& worldView, const Matrix4x4f& viewInverse);
// The writer of a render mode; false (nothing written) for the mesh mode and values outside the table.
bool WriteParticleQuads(int32_t renderMode, ParticleQuadVertex* out, const BillboardRenderParameters& parameters,
                        const ParticleArrays& particles, const ParticleRenderValues& values, size_t first, size_t end,
                        const Matrix4x4f& worldView, const Matrix4x4f& viewInverse);
