#pragma once

// The checked read the collider subclasses share; included by their sources only.
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Serialize/SafeReadTransfer.h"

#include <type_traits>

namespace Collider2DTransferDetail
{
template <class Own>
struct Reader
{
    Behaviour& behaviour;
    Collider2D::Fields& shared;
    Own& own;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The subclass's own transfer declares its version and reads the shared fields through
        // `shared`, then its own.
        own.TransferRecord(transfer, behaviour, shared);
    }
};
} // namespace Collider2DTransferDetail

template <class Own>
void Collider2D::SafeReadCollider(SafeReadTransfer& transfer, Own& own)
{
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    Fields shared = m_Collider;
    Own read = own;
    Collider2DTransferDetail::Reader<Own> reader{*this, shared, read};
    transfer.TransferRoot(reader, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        return;
    }
    m_Collider = shared;
    own = std::move(read);
}
