#pragma once

#include <cstddef>

// The stored form of one map entry, a node of type "pair" holding "first" then "second". The
// minimum size bounds a stored count before anything is allocated; 1 is the default of any record
// that declares none.
template <class First, class Second, size_t MinimumSize = 1>
struct StoredPair
{
    static constexpr size_t kMinimumSerializedSize = MinimumSize;

    First first{};
    Second second{};

    static const char* GetTypeString() { return "pair"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
