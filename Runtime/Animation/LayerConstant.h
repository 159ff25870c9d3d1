#pragma once

#include "Runtime/Animation/BlobRecordTransfers.h"
#include "Runtime/Animation/HumanPoseMask.h"
#include "Runtime/Animation/OffsetPtrField.h"

#include <cstddef>
#include <cstdint>

// One transform's weight in a layer's generic mask: the CRC-32 of the transform's path below the
// animator's root, and a weight from 0 to 1.
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;

    static constexpr bool kStoredAsWords = true;
    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

static_assert(sizeof(SkeletonMaskElement) == 8);

struct SkeletonMask
{
    BlobArray<SkeletonMaskElement> m_Data;

    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "SkeletonMask"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// Layer blending modes of LayerConstant::m_LayerBlendingMode.
enum LayerBlendingMode : int32_t
{
    kLayerBlendingModeOverride = 0,
    kLayerBlendingModeAdditive = 1,
};

// A layer has no state machine when its index is this; evaluation skips it.
constexpr uint32_t kLayerWithoutStateMachine = 0xFFFFFFFF;

// One layer of a controller: the state machine it plays (and which of its motion sets: 0 for the
// layer that owns the machine, 1 and above for synchronised layers), its masks and its blending.
struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    // Stored and written back unchanged.
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerBlendingModeOverride;
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static constexpr size_t kMinimumSerializedSize = 36;

    static const char* GetTypeString() { return "LayerConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

VORLA_BLOB_RECORD_TRANSFERS(extern, SkeletonMask);
VORLA_BLOB_RECORD_TRANSFERS(extern, LayerConstant);
