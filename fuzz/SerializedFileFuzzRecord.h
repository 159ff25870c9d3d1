#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <cstdint>
#include <vector>

// The object the serialized-file fuzzer reads every stored object into, and the seed writer
// writes: a number, a string, a list and a reference, through every transfer kind. Its class id
// is the stored type id 0, so a file written from it takes the binary read and a mutated tree the
// checked read.
class SerializedFileFuzzRecord : public Object
{
public:
    explicit SerializedFileFuzzRecord(MemLabelIdentifier label)
        : Object(label)
    {
    }

    template <class T>
    void TransferFields(T& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(list, "list");
        transfer.Transfer(link, "link");
    }

    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField(CommonName::Base(), "FuzzRecord", this, 0);
        TransferFields(transfer);
        transfer.EndField();
    }

    void Transfer_SafeRead(SafeReadTransfer& transfer) override
    {
        if (transfer.BeginField(CommonName::Base(), "FuzzRecord", nullptr, true) != SafeReadTransfer::kNotFound)
        {
            TransferFields(transfer);
            transfer.EndField();
        }
    }

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override { TransferFields(transfer); }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override { TransferFields(transfer); }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override { TransferFields(transfer); }

    int32_t value = 0;
    EngineString name;
    std::vector<int32_t> list;
    PPtr<Object> link;
};
