#pragma once

#include "Runtime/Animation/BlendTreeConstant.h"
#include "Runtime/Animation/BlobRecordTransfers.h"
#include "Runtime/Animation/OffsetPtrField.h"

#include <cstddef>
#include <cstdint>

// The state machines of a controller: states with their motions per motion set, transitions with
// their conditions, the any-state transitions and the selector nodes that resolve the entry and
// exit of nested machines.

// Destinations (TransitionConstant::m_DestinationState, SelectorTransitionConstant::m_Destination):
// below kSelectorDestinationBase a state index, from it a selector index plus the base, and
// kNoDestination none.
constexpr uint32_t kSelectorDestinationBase = 30000;
constexpr uint32_t kNoDestination = 0xFFFFFFFF;

constexpr bool IsStateDestination(uint32_t destination)
{
    return destination < kSelectorDestinationBase;
}

constexpr bool IsSelectorDestination(uint32_t destination)
{
    return destination >= kSelectorDestinationBase && destination != kNoDestination;
}

constexpr uint32_t SelectorDestination(uint32_t selectorIndex)
{
    return kSelectorDestinationBase + selectorIndex;
}

// The tests of ConditionConstant::m_ConditionMode; a mode on another kind of parameter, or any
// other value, never holds.
enum ConditionMode : uint32_t
{
    kConditionModeIf = 1,       // bool, trigger
    kConditionModeIfNot = 2,    // bool, trigger
    kConditionModeGreater = 3,  // float, int
    kConditionModeLess = 4,     // float, int
    kConditionModeEquals = 6,   // int
    kConditionModeNotEqual = 7, // int
};

// The lists that may interrupt a running transition (TransitionConstant::m_InterruptionSource),
// searched after the any-state list.
enum InterruptionSource : int32_t
{
    kInterruptionSourceNone = 0,
    kInterruptionSourceSource = 1,
    kInterruptionSourceDestination = 2,
    kInterruptionSourceSourceThenDestination = 3,
    kInterruptionSourceDestinationThenSource = 4,
};

// 16 bytes in the stream, 4-byte aligned in memory. m_ExitTime is kept and written back; no test
// reads it.
struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionModeIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f;

    static constexpr bool kStoredAsWords = true;
    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "ConditionConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

static_assert(sizeof(ConditionConstant) == 16 && alignof(ConditionConstant) == 4);

struct TransitionConstant
{
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    int32_t m_InterruptionSource = kInterruptionSourceNone;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;

    static constexpr size_t kMinimumSerializedSize = 40;

    static const char* GetTypeString() { return "TransitionConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;

    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "SelectorTransitionConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// The entry (m_IsEntry) or exit node of a nested state machine whose full path is m_FullPathID.
struct SelectorStateConstant
{
    BlobArray<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;

    static constexpr size_t kMinimumSerializedSize = 12;

    static const char* GetTypeString() { return "SelectorStateConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// The clips of one motion of a state, in leaf order; a leaf's clip index in the controller's clip
// list is m_IndexOffset plus the position of its id here.
struct LeafInfoConstant
{
    BlobArray<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static constexpr size_t kMinimumSerializedSize = 8;

    static const char* GetTypeString() { return "LeafInfoConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

static_assert(alignof(LeafInfoConstant) == 8);

// No motion for a motion set in StateConstant's blend-tree index array.
constexpr int32_t kStateWithoutMotion = -1;

struct StateConstant
{
    static constexpr int32_t kVersion = 2;

    BlobArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // The one count of the two per-motion-set arrays, each stored with its own copy of it.
    uint32_t m_MotionSetCount = 0;
    // Per motion set: the index into m_BlendTreeConstantArray of the motion played, or
    // kStateWithoutMotion.
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    // Per motion set: the clips of that motion.
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    BlobArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static constexpr size_t kMinimumSerializedSize = 48;

    static const char* GetTypeString() { return "StateConstant"; }

    // The checked read of a version 1 record sets m_CycleOffset to 0, whatever the data held.
    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct StateMachineConstant
{
    BlobArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    // Tested before the current state's own transitions.
    BlobArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    BlobArray<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    // 1 for the owning layer plus one per synchronised layer: the length of every state's
    // per-motion-set arrays.
    uint32_t m_MotionSetCount = 0;

    static constexpr size_t kMinimumSerializedSize = 20;

    static const char* GetTypeString() { return "StateMachineConstant"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

VORLA_BLOB_RECORD_TRANSFERS(extern, ConditionConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, TransitionConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, SelectorTransitionConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, SelectorStateConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, LeafInfoConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, StateConstant);
VORLA_BLOB_RECORD_TRANSFERS(extern, StateMachineConstant);
