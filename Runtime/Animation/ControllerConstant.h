#pragma once

#include "Runtime/Animation/BlobRecordTransfers.h"
#include "Runtime/Animation/LayerConstant.h"
#include "Runtime/Animation/StateMachineConstant.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/ValueArrayConstant.h"

#include <cstddef>
#include <cstdint>

// The read-only runtime form of an animator controller, one relocatable block in its owner's
// chained allocator: the layers (a layer's index is its position), the state machines they play,
// the parameter table and the parameters' initial values. Records are plain data released with
// the block as a whole.
struct ControllerConstant
{
    BlobArray<OffsetPtr<LayerConstant>> m_LayerArray;
    BlobArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    // One entry per parameter: its name id, kind and position in the default values of its kind.
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static constexpr size_t kMinimumSerializedSize = 36;

    static const char* GetTypeString() { return "ControllerConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// An empty constant at 8-byte alignment; null when the allocator has no room.
ControllerConstant* CreateControllerConstant(kinovo::memory::Allocator& allocator);

VORLA_BLOB_RECORD_TRANSFERS(extern, ControllerConstant);
