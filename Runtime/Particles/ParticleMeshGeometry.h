#pragma once

// The mesh render mode's geometry: a copy of one of the renderer's cached meshes per particle,
// turned about the particle's axis, scaled by its size and drawn in batches of 16-bit indexed
// triangles.
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

class ParticleArrays;
struct BillboardRenderParameters;
struct ParticleRenderValues;
struct ShaderChannelBindings;

// The per-draw state of mesh particles: where the vertices of the next particle go and how they
// are laid out.
struct MeshParticleLayout
{
    uint32_t stride = 0;
    uint8_t offsets[8] = {};
    // Floats per texture set, 0 for sets not written.
    uint8_t texCoordWidths[4] = {};
    bool normals = false;
    bool tangents = false;
};

// What is read of one mesh for its particle copies; missing normals, tangents and colours read one
// shared default.
struct MeshParticleSource
{
    uint32_t vertexCount = 0;
    const uint8_t* positions = nullptr;
    uint32_t positionStride = 0;
    const uint8_t* normals = nullptr;
    uint32_t normalStride = 0;
    const uint8_t* tangents = nullptr;
    uint32_t tangentStride = 0;
    const uint8_t* colors = nullptr;
    uint32_t colorStride = 0;
    const uint8_t* texCoords[4] = {};
    uint32_t texCoordStrides[4] = {};
    uint8_t texCoordDimensions[4] = {};
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};

// The vertices of one particle's mesh copy at `cursor`, which moves past them: positions placed by
// `scaled` (rotation and size, with the particle position), directions turned by `rotation`, colours
// multiplied by the particle colour.
void WriteMeshParticleVertices(const MeshParticleSource& source, uint32_t particleColor,
                               const MeshParticleLayout& layout, const Matrix4x4f& scaled, const Matrix4x4f& rotation,
                               uint8_t*& cursor);

// Draws a copy of one of the renderer's cached meshes per particle, in batches of 16-bit indexed
// triangles. `world` is M of the draw; the device's view matrix is put back to `parameters.view` for
// each batch. A refused batch ends the draw.
void DrawMeshParticles(const ParticleArrays& particles, const ParticleRenderValues& values,
                       const BillboardRenderParameters& parameters, const ShaderChannelBindings& channels,
                       const Matrix4x4f& world);
