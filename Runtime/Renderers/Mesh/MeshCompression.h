#pragma once

#include "Runtime/Core/Math/PackedBitVector.h"

#include <cstdint>

class Mesh;

// Bits per value of each stream at a compression level; -1 everywhere at level 0 (no compression).
struct MeshCompressionBits
{
    int positions = -1;
    int normals = -1;   // normals and tangents
    int texCoords = -1; // before the adjustment by the range
    int colors = -1;
};

// The row of a level 0 to 3; levels past 3 take level 3's row.
MeshCompressionBits GetMeshCompressionBits(uint8_t level);

// The most indices a compressed record decodes to: 16M, far above the meshes of at most 65535
// vertices the engine builds.
constexpr uint32_t kMaxCompressedIndexCount = 1u << 24;

// A mesh's geometry in lossy bit-packed form: positions, texture coordinates, normal and tangent x
// and y with the signs of z (and of the tangent's w), float colours, bone-weight codes in 31ths
// with their bone indices, and the 16-bit index buffer. Submeshes, bounds, bind poses and blend
// shapes are stored beside it by the mesh record.
class CompressedMesh
{
public:
    static const char* GetTypeString() { return "CompressedMesh"; }

    void Compress(const Mesh& mesh, const MeshCompressionBits& bits);
    // The counts of positions, normals, tangents and colours agree.
    bool IsValid() const;
    // Rebuilds the mesh's index buffer, vertex channels and bone weights. Every array is checked
    // first (the counts, each array's data against its items and bit size, the texture
    // coordinates and weight codes the layout and the weight walk need, the indices against the
    // vertex count); a record that fails is reported as "Corrupt compressed mesh" and the mesh is
    // left as it was (false).
    bool Decompress(Mesh& mesh) const;
    // The checks of Decompress without touching a mesh. With checkedIndices the indices decoded for
    // the check are kept there for ApplyTo, which then need not decode them again.
    bool CanDecompress(dynamic_array<uint16_t>* checkedIndices = nullptr) const;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    // 4 bits per texture coordinate k in bits 4k..4k+3: 4 marks it present, the low two bits hold
    // its dimension - 1. 0 selects the older layout (one or two 2D coordinates).
    uint32_t m_UVInfo = 0;

private:
    // The mesh record checks the record before it commits anything, then rebuilds the mesh.
    friend class Mesh;

    // Decompress for a record that passed CanDecompress (with the indices it kept, when given).
    void ApplyTo(Mesh& mesh, const dynamic_array<uint16_t>* checkedIndices = nullptr) const;
};
