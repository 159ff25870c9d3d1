/*
 * Reads and writes a filter's base data and then its own parameter record, and undoes the whole
 * step when a read fails.
 */
#pragma once

// The filters' shared record step, for the filter sources only.
#include "Runtime/Audio/Filters/AudioFilter.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <type_traits>

template <class TransferT>
bool AudioRecordReadFailed(TransferT& transfer)
{
    // The corruption flag is asked of the safe reader alone; the constexpr branch keeps that call
    // out of the other instantiations.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        return transfer.IsCorrupt() || transfer.GetCachedReader().IsOutOfBounds();
    }
    else
    {
        return transfer.GetCachedReader().IsOutOfBounds();
    }
}

template <class TransferT, class Fields>
void AudioFilter::TransferRecord(TransferT& transfer, Fields& fields)
{
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        Vorla::GameObject* const gameObject = GetGameObjectPtr();
        const uint8_t enabled = EnabledByteForTransfer();
        // Starting from a copy means a value the read does not touch keeps its present setting.
        Fields read = fields;
        Behaviour::Transfer(transfer);
        read.Transfer(transfer);
        if (AudioRecordReadFailed(transfer))
        {
            // The base class has already read straight into the object, so these two are put back
            // by hand; `fields` was never touched.
            SetGameObjectInternal(gameObject);
            EnabledByteForTransfer() = enabled;
            return;
        }
        fields = std::move(read);
    }
    else
    {
        Behaviour::Transfer(transfer);
        fields.Transfer(transfer);
    }
}
