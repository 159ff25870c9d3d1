// The stored "Sprite" record in the six transfer kinds. Reads go into a local record that is
// checked whole before the sprite takes it.
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/Texture2D.h"

#include <cmath>
#include <string>
#include <type_traits>

namespace
{
// "Rectf", type version 2.
struct SerializedSpriteRect
{
    static const char* GetTypeString() { return "Rectf"; }

    // Four floats of four bytes each: x, y, width and height.
    static constexpr size_t kMinimumSerializedSize = 16;

    Rectf rect;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(rect.x, "x");
        transfer.Transfer(rect.y, "y");
        transfer.Transfer(rect.width, "width");
        transfer.Transfer(rect.height, "height");
    }
};

// "SpriteVertex", type version 2: the position only. Version 1 also stored the texture coordinate,
// which the checked read keeps until the coordinates are rebuilt.
struct SerializedSpriteVertex
{
    static const char* GetTypeString() { return "SpriteVertex"; }

    // Three floats of position. A version 1 record also carries the coordinate and is only longer,
    // so 12 bytes holds as the minimum for both versions.
    static constexpr size_t kMinimumSerializedSize = 12;

    // Value-initialised, so the texture coordinate is zero unless a version 1 record supplies one.
    SpriteVertex vertex{};

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(vertex.pos, "pos", kMathRecordMetaFlag);
        // The other transfer kinds never compile this branch, so for them a vertex is its position
        // alone. Only the checked read can ask which version the file holds.
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            if (transfer.FileVersionEquals(1))
            {
                transfer.Transfer(vertex.uv, "uv");
            }
        }
    }
};

// Staging copy of the render data. The order of the calls in Transfer is the order in the stream,
// so moving or adding a field changes the stored layout.
struct SerializedSpriteRenderData
{
    static const char* GetTypeString() { return "SpriteRenderData"; }

    explicit SerializedSpriteRenderData(MemLabelIdentifier label)
        : vertices(label)
        , indices(label)
    {
    }

    PPtr<Texture2D> texture;
    dynamic_array<SerializedSpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    SerializedSpriteRect textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    Vector4f uvTransform;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // Indices take two bytes each, so an odd count ends off a four-byte boundary: three
        // indices fill 6 bytes and need 2 of padding before the floats that follow. Writer and
        // readers share this call and so stay in step.
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset", kMathRecordMetaFlag);
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform", kMathRecordMetaFlag);
    }
};

// Why a read record cannot be taken, or none.
const char* CheckSpriteRecord(float pixelsToUnits, const SerializedSpriteRenderData& rd)
{
    // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would pass the
    // second half alone.
    if (!std::isfinite(pixelsToUnits) || pixelsToUnits <= 0.0f)
    {
        return "its pixels per unit is not a positive number";
    }
    // With 4 vertices, index 3 passes and index 4 refuses the record. With no vertices a single
    // index is enough to refuse it, while a record with neither vertices nor indices passes.
    for (uint16_t index : rd.indices)
    {
        if (index >= rd.vertices.size())
        {
            return "an index is not below the vertex count";
        }
    }
    return nullptr;
}
} // namespace

// One body serves all six kinds, with the differences chosen at compile time. Remapping visits the
// texture reference and leaves. The other kinds run the same list of fields over locals, which are
// filled from the sprite beforehand when not reading and copied back afterwards when reading.
template <class TransferT>
void Sprite::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    // Remapping concerns object references only, and the texture is the one reference among the
    // sprite's own fields. It works on the member itself, so a changed reference takes effect
    // without any copy back.
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_RD.texture, "texture");
        return;
    }
    else
    {
        // These locals start from the sprite's present values, which makes them the output when
        // writing. The render data starts empty instead and is filled below only by the kinds that
        // do not read.
        SerializedSpriteRect rect{m_Rect};
        Vector2f offset = m_Offset;
        Vector4f border = m_Border;
        float pixelsToUnits = m_PixelsToUnits;
        uint32_t extrude = m_Extrude;
        SerializedSpriteRenderData rd(kMemTempAlloc);
        if constexpr (!kIsReadingTransfer<TransferT>)
        {
            rd.texture = m_RD.texture;
            // Leaving the elements uninitialised is fine only because the loop below assigns each
            // one.
            rd.vertices.resize_uninitialized(m_RD.vertices.size());
            for (size_t i = 0; i < m_RD.vertices.size(); ++i)
            {
                rd.vertices[i].vertex = m_RD.vertices[i];
            }
            rd.indices.assign(m_RD.indices.begin(), m_RD.indices.end());
            rd.textureRect.rect = m_RD.textureRect;
            rd.textureRectOffset = m_RD.textureRectOffset;
            rd.settingsRaw = m_RD.settingsRaw;
            rd.uvTransform = m_RD.uvTransform;
        }
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(offset, "m_Offset", kMathRecordMetaFlag);
        transfer.Transfer(border, "m_Border", kMathRecordMetaFlag);
        transfer.Transfer(pixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(extrude, "m_Extrude");
        transfer.Transfer(rd, "m_RD");
        if constexpr (kIsReadingTransfer<TransferT>)
        {
            // The check must stay ahead of the first assignment: a refused record then leaves the
            // sprite's own fields as they were. The base class part has already been transferred
            // by this point and is not held back.
            if (const char* reason = CheckSpriteRecord(pixelsToUnits, rd); reason != nullptr)
            {
                ErrorStringObject((std::string("Sprite \"") + GetName() + "\" (instance id " +
                                   std::to_string(GetInstanceID()) + ") refused: " + reason)
                                      .c_str(),
                                  GetInstanceID());
                return;
            }
            m_Rect = rect.rect;
            m_Offset = offset;
            m_Border = border;
            m_PixelsToUnits = pixelsToUnits;
            m_Extrude = extrude;
            m_RD.texture = rd.texture;
            m_RD.vertices.resize_uninitialized(rd.vertices.size());
            for (size_t i = 0; i < rd.vertices.size(); ++i)
            {
                m_RD.vertices[i] = rd.vertices[i].vertex;
            }
            m_RD.indices.assign(rd.indices.begin(), rd.indices.end());
            m_RD.textureRect = rd.textureRect.rect;
            m_RD.textureRectOffset = rd.textureRectOffset;
            m_RD.settingsRaw = rd.settingsRaw;
            m_RD.uvTransform = rd.uvTransform;
            // Version 2 vertices carry no texture coordinates, so after a read they have to be
            // rebuilt; until then the vertices hold zeros or the coordinates of a version 1
            // record.
            m_RD.m_UVsDirty = true;
        }
    }
}

// Tests and tools transfer the record directly.
template void Sprite::Transfer(BinaryWriteTransfer&);
template void Sprite::Transfer(BinaryReadTransfer&);
template void Sprite::Transfer(RemapTransfer&);
template void Sprite::Transfer(TypeTreeTransfer&);
template void Sprite::Transfer(SwappedReadTransfer&);
template void Sprite::Transfer(SafeReadTransfer&);

void Sprite::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Sprite::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Sprite::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Sprite::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // The type tree needs a root node around the fields, named by the common base name and typed
    // "Sprite". BeginField and EndField must stay paired around the transfer.
    transfer.BeginField(CommonName::Base(), "Sprite", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Sprite::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void Sprite::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Enters through the root with the same type name that the type tree gives it, rather than
    // calling Transfer directly.
    transfer.TransferRoot(*this, "Sprite");
}
