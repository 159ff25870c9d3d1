/*
 * Loads, stores and checks billboard assets. One Transfer template describes the fields for
 * reading, writing, remapping and type-tree building, so all of them share one order and one set
 * of names. After a load, AfterLoad reports arrays that do not fit together but leaves them
 * unchanged, and IsConsistent gives the same verdict to callers that ask later.
 */
#include "Runtime/Renderers/Billboard/BillboardAsset.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Shaders/Material.h"

#include <type_traits>

namespace
{
// The flag exists for its initializer, which registers the class during static initialization.
const bool g_BillboardAssetRegistered = []
{
    RegisterClassImplementation(BillboardAsset::kClassID,
                                ClassImplementation{&ProduceObject<BillboardAsset>, int32_t(sizeof(BillboardAsset)),
                                                    nullptr, nullptr, nullptr});
    return true;
}();

// An array of float records whose element nodes carry the math-record flag in the type tree; every
// other kind transfers it as any array.
template <class TransferT, class T>
void TransferMathRecordArray(TransferT& transfer, dynamic_array<T>& array, const char* name)
{
    // The type tree is spelled out by hand here because the flag has to sit on the element node,
    // which the plain array transfer gives no way to pass.
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        transfer.BeginField(name, SerializeTypeName<dynamic_array<T>>(), &array, 0);
        transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
        // A default element describes the node, so an empty array still yields the full type.
        T element{};
        transfer.Transfer(element, CommonName::Data(), kMathRecordMetaFlag);
        transfer.EndArrayField();
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(array, name);
    }
}
} // namespace

BillboardAsset::BillboardAsset(MemLabelIdentifier label)
    : NamedObject(label)
    , m_ImageTexCoords(label)
    , m_Rotated(label)
    , m_Vertices(label)
    , m_Indices(label)
{
}

// The order of the calls, including Align, is the stored layout: moving one changes what existing
// data is read as.
template <class TransferT>
void BillboardAsset::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "width");
    transfer.Transfer(m_Bottom, "bottom");
    transfer.Transfer(m_Height, "height");
    TransferMathRecordArray(transfer, m_ImageTexCoords, "imageTexCoords");
    transfer.Transfer(m_Rotated, "rotated");
    // The flags are single bytes, so their count can leave the position unaligned for the floats
    // that follow.
    transfer.Align();
    TransferMathRecordArray(transfer, m_Vertices, "vertices");
    transfer.Align();
    transfer.Transfer(m_Indices, "indices");
    transfer.Align();
    transfer.Transfer(m_Material, "material");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(BillboardAsset)

// For the checked read's root step and for the tests' direct transfers.
template void BillboardAsset::Transfer(BinaryWriteTransfer&);
// The template body lives in this source file, so other sources can link just the instantiations
// made here.
template void BillboardAsset::Transfer(BinaryReadTransfer&);
template void BillboardAsset::Transfer(SwappedReadTransfer&);
template void BillboardAsset::Transfer(SafeReadTransfer&);
template void BillboardAsset::Transfer(TypeTreeTransfer&);
template void BillboardAsset::Transfer(RemapTransfer&);

void BillboardAsset::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    // The stored arrays stay as they are; the batch manager draws only consistent assets.
    if (m_Rotated.size() != m_ImageTexCoords.size())
    {
        const EngineString message =
            FormatString("Billboard asset '%s' has %d images but %d rotated flags; it is not drawn.", GetName(),
                         GetImageCount(), int32_t(m_Rotated.size()));
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
    else if (!IsConsistent())
    {
        // The sizes already matched above, so a failure here can only be an index out of range.
        const EngineString message =
            FormatString("Billboard asset '%s' has an outline index past its %d vertices; it is not drawn.", GetName(),
                         int32_t(m_Vertices.size()));
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
}

bool BillboardAsset::IsConsistent() const
{
    if (m_Rotated.size() != m_ImageTexCoords.size())
    {
        return false;
    }
    // With 4 vertices index 3 passes and 4 fails; an empty outline passes.
    for (uint16_t index : m_Indices)
    {
        if (size_t(index) >= m_Vertices.size())
        {
            return false;
        }
    }
    return true;
}

void BillboardAsset::SetImageTexCoords(const Vector4f* texCoords, int32_t count)
{
    // The setters do not check against each other: going from 8 images to 16 leaves the asset
    // inconsistent until SetRotated supplies 16 flags.
    m_ImageTexCoords.assign(texCoords, texCoords + count);
}

void BillboardAsset::SetRotated(const uint8_t* rotated, int32_t count)
{
    m_Rotated.assign(rotated, rotated + count);
}

void BillboardAsset::SetOutline(const Vector2f* vertices, int32_t vertexCount, const uint16_t* indices,
                                int32_t indexCount)
{
    // Vertices and indices are replaced together, but an index past the new vertices is accepted
    // here and found by IsConsistent.
    m_Vertices.assign(vertices, vertices + vertexCount);
    m_Indices.assign(indices, indices + indexCount);
}
