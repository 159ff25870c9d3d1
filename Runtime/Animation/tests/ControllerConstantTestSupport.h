/*
 * Takes a controller description to a blob record, the record to native-order bytes, and the bytes
 * back to a new record by a plain, a byte-swapped or a checked read. Each transfer runs inside an
 * allocator scope, so storage it needs for arrays and referenced records comes from the caller's
 * allocator, which has to outlive the record. The swapped and the checked read both depend on the
 * type tree kept for the record type: one to find what to swap, the other to match stored fields
 * with the record's.
 */
#pragma once

// Controller constants for tests: a sample description that uses every record, and the write and
// the three reads of any blob record over a chained allocator.
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ControllerTest
{
using Description = ControllerDescription;
using Destination = ControllerDescription::Destination;
using Motion = ControllerDescription::Motion;

inline Description::Condition When(uint32_t mode, const char* parameter, float threshold = 0.0f)
{
    return Description::Condition{mode, parameter, threshold};
}

inline Description::Transition To(Destination destination, std::vector<Description::Condition> conditions = {})
{
    Description::Transition transition;
    transition.destination = std::move(destination);
    transition.conditions = std::move(conditions);
    return transition;
}

inline Description::BlendChild Child(Motion motion, float threshold, Vector2f position = {},
                                     const char* directParameter = "")
{
    return Description::BlendChild{std::move(motion), threshold, position, directParameter};
}

inline Description SampleDescription()
{
    return SampleControllerDescription();
}

enum ReadKind
{
    kBinaryRead,
    kSwappedRead,
    kCheckedRead,
};

inline const char* ReadKindName(ReadKind kind)
{
    return kind == kBinaryRead ? "binary" : kind == kSwappedRead ? "swapped" : "checked";
}

// One tree for each record type, made on the first call and shared by later ones. Callers get it
// const; a test that wants an older layout copies the tree and edits the copy.
template <class T>
const TypeTree& RecordTree()
{
    static TypeTree tree;
    // The initialiser of a local static runs once, which keeps the tree from being generated again
    // on each call.
    static const bool made = []
    {
        T described{};
        GenerateTypeTree(described, T::GetTypeString(), tree, 0);
        return true;
    }();
    (void)made;
    return tree;
}

// The record is not const because writing changes it: null references get default records, taken
// from `allocator`.
template <class T>
std::vector<uint8_t> WriteRecord(T& record, kinovo::memory::Allocator& allocator)
{
    return TransferTest::Write(0,
                               [&](BinaryWriteTransfer& t)
                               {
                                   TransferAllocatorScope scope(t, &allocator);
                                   record.Transfer(t);
                               });
}

// A fresh record read from native-order `bytes` (the swapped read gets them byte-swapped through
// the record's own tree; the checked read uses `tree`).
template <class T>
T* ReadRecord(ReadKind kind, const std::vector<uint8_t>& bytes, kinovo::memory::Allocator& allocator,
              const TypeTree& tree = RecordTree<T>())
{
    T* record = CreateBlobRecord<T>(allocator);
    if (kind == kBinaryRead)
    {
        TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                               [&](BinaryReadTransfer& t)
                                               {
                                                   TransferAllocatorScope scope(t, &allocator);
                                                   record->Transfer(t);
                                               });
    }
    else if (kind == kSwappedRead)
    {
        // Swaps a copy, so the caller's bytes stay in native order and can serve the next read
        // kind.
        std::vector<uint8_t> swapped = bytes;
        EXPECT_TRUE(SwapSerializedObjectBytes(RecordTree<T>(), swapped));
        TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                [&](SwappedReadTransfer& t)
                                                {
                                                    TransferAllocatorScope scope(t, &allocator);
                                                    record->Transfer(t);
                                                });
    }
    else
    {
        TransferTest::SafeRead(tree, bytes, 0,
                               [&](SafeReadTransfer& t)
                               {
                                   TransferAllocatorScope scope(t, &allocator);
                                   // Starts at the root of `tree` and not at the record's own
                                   // fields, so stored fields are found by name. That is why a
                                   // tree with old names or versions can be passed in.
                                   t.TransferRoot(*record, T::GetTypeString());
                               });
    }
    return record;
}

// Builds the description into `allocator`; fails the test when the builder refuses it.
inline ControllerConstant* BuildConstant(ControllerConstantBuilder& builder, kinovo::memory::Allocator& allocator)
{
    // A null result still goes back to the caller; the failed expectation adds the builder's error
    // text.
    ControllerConstant* constant = builder.Build(allocator);
    EXPECT_NE(constant, nullptr) << builder.GetError();
    return constant;
}
} // namespace ControllerTest
