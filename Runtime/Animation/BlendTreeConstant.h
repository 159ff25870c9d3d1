#pragma once

#include "Runtime/Animation/BlobRecordTransfers.h"
#include "Runtime/Animation/OffsetPtrField.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstddef>
#include <cstdint>

// The blend trees a controller's states play: node 0 is the root and every child follows its
// parent in the node array, so the nodes can be weighted in array order; leaves name their clip.

// How a node weighs its children (BlendTreeNodeConstant::m_BlendType).
enum BlendTreeType : uint32_t
{
    kBlendTreeSimple1D = 0,
    kBlendTreeSimpleDirectional2D = 1,
    kBlendTreeFreeformDirectional2D = 2,
    kBlendTreeFreeformCartesian2D = 3,
    kBlendTreeDirect = 4,
};

// The id of no parameter and the clip id of an inner node.
constexpr uint32_t kBlendTreeNoID = 0xFFFFFFFF;

// One threshold per child, ascending.
struct Blend1dDataConstant
{
    BlobArray<float> m_ChildThresholdArray;

    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "Blend1dDataConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// The children whose areas border a child's, as child positions.
struct MotionNeighborList
{
    BlobArray<uint32_t> m_NeighborArray;

    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "MotionNeighborList"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// Per child its position and its length; per ordered pair (i, j), at i + j * children, the pair's
// vector and inverse average magnitude.
struct Blend2dDataConstant
{
    BlobArray<Vector2f> m_ChildPositionArray;
    BlobArray<float> m_ChildMagnitudeArray;
    BlobArray<Vector2f> m_ChildPairVectorArray;
    BlobArray<float> m_ChildPairAvgMagInvArray;
    BlobArray<MotionNeighborList> m_ChildNeighborListArray;

    static constexpr size_t kMinimumSerializedSize = 20;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// One parameter id per child; with m_NormalizedBlendValues the weights are divided by their sum
// when it passes 1.
struct BlendDirectDataConstant
{
    BlobArray<uint32_t> m_ChildBlendEventIDArray;
    bool m_NormalizedBlendValues = false;

    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "BlendDirectDataConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct BlendTreeNodeConstant
{
    static constexpr int32_t kVersion = 2;

    uint32_t m_BlendType = kBlendTreeSimple1D;
    uint32_t m_BlendEventID = kBlendTreeNoID;
    uint32_t m_BlendEventYID = kBlendTreeNoID;
    // Indices into the tree's node array; empty for a leaf.
    BlobArray<uint32_t> m_ChildIndices;
    // Only the record of the node's blend type means anything; the others stay empty.
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    // A leaf's clip, matched against its state's clip ids; kBlendTreeNoID for an inner node.
    uint32_t m_ClipID = kBlendTreeNoID;
    // The leaf plays at 1 / m_Duration (1 when 0) and adds its clip's length times it to the tree's.
    float m_Duration = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;

    static constexpr size_t kMinimumSerializedSize = 64;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }

    bool IsLeaf() const { return m_ClipID != kBlendTreeNoID; }

    // The checked read also takes the older form whose thresholds lay in the node itself.
    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct BlendTreeConstant
{
    BlobArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "BlendTreeConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

VORLA_BLOB_RECORD_TRANSFERS(extern, Blend1dDataConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, MotionNeighborList);
VORLA_BLOB_RECORD_TRANSFERS(extern, Blend2dDataConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, BlendDirectDataConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, BlendTreeNodeConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, BlendTreeConstant);
