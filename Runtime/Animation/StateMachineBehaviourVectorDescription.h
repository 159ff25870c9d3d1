#pragma once

#include "Runtime/Serialize/StoredContainer.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A state (its full-path id, or a nested state machine's path hash) in one layer.
struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = 0;

    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "StateKey"; }

    bool operator==(const StateKey& other) const = default;

    // Ids as unsigned, then layers as signed: the order the ranges are stored in.
    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

// A run of positions in the behaviour index list.
struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;

    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "StateRange"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

// The index from states to a controller's state-machine behaviours: the behaviours of a key are
// behaviours[indices[start + k]] for k below the range's count. The ranges stay in the order
// stored (the writer sorts them by key), since the messages find a key by binary search.
struct StateMachineBehaviourVectorDescription
{
    using Range = StoredPair<StateKey, StateRange, 16>;

    StoredContainer<Range, StoredMapTypeName> m_StateMachineBehaviourRanges;
    std::vector<uint32_t> m_StateMachineBehaviourIndices;

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }

    void Clear()
    {
        m_StateMachineBehaviourRanges.entries.clear();
        m_StateMachineBehaviourIndices.clear();
    }
};
