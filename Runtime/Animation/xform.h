#pragma once

#include "Runtime/Animation/float4.h"

#include <initializer_list>

// A rigid transform of blob records: translation t (w unused, 0 in the identity), rotation
// quaternion q, scale s (w unused, 1 in the identity). Stored as "t", "q", "s", each a "float4".
struct alignas(16) xform
{
    float4 t{0.0f, 0.0f, 0.0f, 0.0f};
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    bool operator==(const xform& other) const = default;

    static constexpr size_t kMinimumSerializedSize = 48;

    static const char* GetTypeString() { return "xform"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }

    void Transfer_TypeTree(TypeTreeTransfer& transfer) { Transfer(transfer); }

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) { Transfer(transfer); }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) { Transfer(transfer); }

    void Transfer_SafeRead(SafeReadTransfer& transfer) { Transfer(transfer); }

    // Each member at 16-byte alignment; a member the driver flagged to be skipped adds nothing.
    void Transfer_BlobSize(BlobSize& size) const
    {
        for (const float4* member : {&t, &q, &s})
        {
            if (size.TakeSkip())
            {
                continue;
            }
            size.Align(16);
            member->Transfer_BlobSize(size);
            size.Align(16);
        }
    }

    void Transfer_BlobWrite(BlobWriter& writer) const
    {
        for (const float4* member : {&t, &q, &s})
        {
            writer.AlignWriteOffset(16);
            member->Transfer_BlobWrite(writer);
        }
    }
};

static_assert(sizeof(xform) == 48 && alignof(xform) == 16);
