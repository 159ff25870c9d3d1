/*
 * Defines the stored records of Transform and RectTransform, with one templated Transfer per class
 * serving writing, reading and type tree generation alike. A record starts with the base class's
 * fields, so a rect transform's begins with a whole transform's. The order of the calls is the
 * binary layout, and moving one changes the format.
 */
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

VORLA_PPTR_TYPE_STRING(Transform, "Transform")

template <class TransferT>
void Transform::Transfer(TransferT& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800 | kMathRecordMetaFlag);
    if (!SkipsHierarchyReferences(transfer))
    {
        TransferDirectObjectReferenceArray(transfer, m_Children, "m_Children", 0x10041);
        TransferDirectObjectReference(transfer, m_Father, "m_Father", 0x10001);
    }
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // The kind is not part of the record, so a read has to derive it, after the scale has
        // arrived.
        m_ScaleKind = ClassifyScale(m_LocalScale);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Transform)

// For the record tests and the classes whose records start with the transform's.
template void Transform::Transfer(BinaryWriteTransfer&);
// The template bodies live in this source file, so a transfer type used from another one needs its
// instantiation here to link.
template void Transform::Transfer(BinaryReadTransfer&);
template void Transform::Transfer(SwappedReadTransfer&);
template void Transform::Transfer(SafeReadTransfer&);
template void Transform::Transfer(TypeTreeTransfer&);
template void Transform::Transfer(RemapTransfer&);

namespace UI
{
template <class TransferT>
void RectTransform::Transfer(TransferT& transfer)
{
    Transform::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kMathRecordMetaFlag);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kMathRecordMetaFlag);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kMathRecordMetaFlag);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kMathRecordMetaFlag);
    transfer.Transfer(m_Pivot, "m_Pivot", kMathRecordMetaFlag);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(RectTransform)

template void RectTransform::Transfer(BinaryWriteTransfer&);
template void RectTransform::Transfer(BinaryReadTransfer&);
template void RectTransform::Transfer(SwappedReadTransfer&);
template void RectTransform::Transfer(SafeReadTransfer&);
template void RectTransform::Transfer(TypeTreeTransfer&);
template void RectTransform::Transfer(RemapTransfer&);
} // namespace UI
