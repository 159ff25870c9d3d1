#pragma once

#include "Runtime/Serialize/BinaryReadTransfer.h"

#include <concepts>
#include <cstdint>

// The type-tree-checked read: it knows the version the stored object was written with.
template <class TransferFunction>
concept ChecksStoredVersion = requires(const TransferFunction& transfer)
{
    {
        transfer.FileVersionAtMost(int32_t(1))
        } -> std::convertible_to<bool>;
};

// Transfer kinds that fill the object from stored bytes: the plain and byte-swapping stream reads
// and the type-tree-checked read.
template <class TransferFunction>
constexpr bool kTransferReadsStoredData =
    std::derived_from<TransferFunction, StreamReadTransferBase> || ChecksStoredVersion<TransferFunction>;

// The meta flag stored with the input settings' key and type fields.
constexpr int32_t kInputSettingMetaFlag = 2048;
