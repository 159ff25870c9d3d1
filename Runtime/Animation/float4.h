#pragma once

#include "Runtime/Animation/BlobSize.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"

// Four floats on a 16-byte boundary, the vector of blob records: stored as "x", "y", "z", "w".
struct alignas(16) float4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr float4() = default;

    constexpr float4(float inX, float inY, float inZ, float inW)
        : x(inX)
        , y(inY)
        , z(inZ)
        , w(inW)
    {
    }

    bool operator==(const float4& other) const = default;

    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "float4"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    void Transfer_SafeRead(SafeReadTransfer& transfer) { Transfer(transfer); }

    // Four 32-bit items, each at 4-byte alignment.
    void Transfer_BlobSize(BlobSize& size) const
    {
        for (int i = 0; i < 4; ++i)
        {
            size.Add(4, 4);
        }
    }

    // x, y, z, w as 32-bit values in the target's byte order.
    void Transfer_BlobWrite(BlobWriter& writer) const
    {
        writer.Transfer(x);
        writer.Transfer(y);
        writer.Transfer(z);
        writer.Transfer(w);
    }
};

static_assert(sizeof(float4) == 16 && alignof(float4) == 16);
