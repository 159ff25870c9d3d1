/*
 * Turns a text and its settings into a mesh that a MeshRenderer can draw. Loading an active
 * object, changing a value through a setter or calling RebuildAll leads to RebuildMesh, which
 * converts the UTF-8 text to UTF-16, asks the shared generator cache for a laid-out mesh and
 * copies that through a matrix into a mesh the component owns. The renderer on the same game
 * object is then pointed at the owned mesh. That mesh is made on first need, lives until
 * CleanupBeforeDelete and is not serialized, because the other fields are enough to rebuild it.
 */
#include "Runtime/Text/TextMesh.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/StoredTextColor.h"
#include "Runtime/Text/TextMeshGenerator.h"

#include <cstring>
#include <vector>

namespace TextRenderingPrivate
{
namespace
{
constexpr uint16_t kTextMeshHideFlags = 61;

void HandleTextMeshDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<TextMesh*>(receiver)->ApplyToMeshRenderer();
}
} // namespace

TextMesh::TextMesh(MemLabelIdentifier label)
    : Vorla::Component(label)
{
}

TextMesh::~TextMesh() = default;

void TextMesh::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleTextMeshDidAddComponent);
}

// The component owns its mesh, so it has to delete it here. Clearing the pointer keeps a second
// call from deleting the mesh again.
void TextMesh::CleanupBeforeDelete()
{
    if (m_Mesh != nullptr)
    {
        DeleteObjectNow(m_Mesh);
        m_Mesh = nullptr;
    }
    Vorla::Component::CleanupBeforeDelete();
}

void TextMesh::Reset()
{
    Vorla::Component::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

// A text that is inactive in the hierarchy gets no mesh on load; a later setter or RebuildMesh
// call builds it.
void TextMesh::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        ApplyToMeshRenderer();
        RebuildMesh();
    }
}

void TextMesh::SetText(const EngineString& text)
{
    // Sizes are compared first, so memcmp reads only bytes that both strings have.
    if (text.size() == m_Text.size() && std::memcmp(text.data(), m_Text.data(), text.size()) == 0)
    {
        return;
    }
    m_Text = text;
    RebuildMesh();
}

void TextMesh::SetFont(InstanceID font)
{
    if (m_Font.GetInstanceID() != font)
    {
        m_Font = PPtr<Font>(font);
        RebuildMesh();
    }
}

void TextMesh::SetRichText(bool richText)
{
    if (m_RichText != richText)
    {
        m_RichText = richText;
        RebuildMesh();
    }
}

void TextMesh::SetFontSize(int32_t size)
{
    if (m_FontSize != size)
    {
        m_FontSize = size;
        RebuildMesh();
    }
}

void TextMesh::SetCharacterSize(float size)
{
    if (m_CharacterSize != size)
    {
        m_CharacterSize = size;
        RebuildMesh();
    }
}

void TextMesh::SetColor(ColorRGBA32 color)
{
    if (m_Color.GetWord() != color.GetWord())
    {
        m_Color = color;
        RebuildMesh();
    }
}

// The cast also turns down an ID that resolves to an object of another type. Callers must still
// expect null, which comes back when the default font cannot be found either.
Font* TextMesh::GetFont() const
{
    if (auto* font = dynamic_cast<Font*>(DereferenceInstanceID(m_Font.GetInstanceID())))
    {
        return font;
    }
    return GetDefaultFont();
}

Mesh* TextMesh::GetOrMakeMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        m_Mesh->Reset();
        m_Mesh->AfterLoad(kAfterLoadCreatedFromCode);
        m_Mesh->SetHideFlags(HideFlags(kTextMeshHideFlags));
    }
    return m_Mesh;
}

void TextMesh::ApplyToMeshRenderer()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        return;
    }
    auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(MeshRenderer::kClassID));
    if (renderer == nullptr)
    {
        return;
    }
    renderer->SetSharedMesh(PPtr<Mesh>(GetOrMakeMesh()->GetInstanceID()));
    Font* font = GetFont();
    // Only an empty slot 0 takes the font's material, so a material that was already assigned
    // survives a font change.
    if (font != nullptr && renderer->GetMaterialCount() > 0 && renderer->GetMaterial(0) == 0)
    {
        renderer->SetMaterial(0, font->GetDefaultMaterial());
    }
}

void TextMesh::RebuildMesh()
{
    Mesh* mesh = GetOrMakeMesh();
    // UTF-16 never needs more units than UTF-8 needs bytes: a two-byte character becomes one unit,
    // a four-byte one becomes two. The byte count is therefore enough room, and the extra element
    // keeps the buffer non-empty for an empty text.
    std::vector<char16_t> text(m_Text.size() + 1);
    int32_t units = 0;
    UTF8ToUTF16(m_Text.c_str(), int32_t(m_Text.size()), text.data(), units);
    Font* font = GetFont();
    TextMeshGenerator* generator =
        GetTextMeshGenerator(text.data(), units, font, m_Anchor, m_Alignment, m_RichText, false, m_Color, m_FontSize,
                             0.0f, m_TabSize, m_LineSpacing, m_FontStyle);
    // Without a laid-out mesh the function stops here, and the owned mesh keeps its previous
    // contents.
    if (generator == nullptr || generator->GetMesh() == nullptr || font == nullptr)
    {
        return;
    }
    const float width = generator->GetRect().width;
    const float height = generator->GetRect().height;
    // The negative width and doubled height make the anchor cases yield a shift of the block
    // itself. With width 10 and height 2 the rectangle is (0, 0, -10, 4): anchor 0 gives (0, 0),
    // anchor 4 gives (-5, 1) and anchor 8 gives (-10, 2). Once y is flipped below, these put the
    // block's top, middle or bottom at the origin.
    const Vector2f offset = generator->GetTextOffset(Rectf(0.0f, 0.0f, -width, 2.0f * height));
    float x = offset.x;
    // Centred and right-aligned text gets half or all of the width back: anchor 4 with alignment 1
    // ends at -5 + 5 = 0.
    if (m_Alignment == 1)
    {
        x += width / 2.0f;
    }
    else if (m_Alignment == 2)
    {
        x += width;
    }
    // Scaling is applied before translation, so the x and y shifts are multiplied by e here while
    // m_OffsetZ stays in object units. The negative y scale turns the layout's downward y into
    // upward y: with e = 0.1, layout point (10, 20) becomes (1, -2) plus the shift.
    const float e = font->GetPixelScale() * m_CharacterSize;
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(x * e, offset.y * e, m_OffsetZ));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(e, -e, e));
    Matrix4x4f matrix = translation;
    matrix *= scale;
    // The generator's mesh is shared through the cache and may be destroyed when it ages out, so
    // the result goes into the component's own mesh.
    mesh->CopyTransformed(*generator->GetMesh(), matrix);
    mesh->SetBounds(TransformAABB(generator->GetMesh()->GetLocalAABB(), matrix));
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(MeshRenderer::kClassID)))
        {
            renderer->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        }
    }
}

void TextMesh::RebuildAll()
{
    std::vector<Object*> meshes;
    FindObjectsOfClass(kClassID, &meshes, false);
    // A generator still cached for the same text and settings is returned without a new layout, so
    // texts pick up changed glyph data only if the cache was flushed beforehand.
    for (Object* object : meshes)
    {
        static_cast<TextMesh*>(object)->RebuildMesh();
    }
}

// One body serves reading, writing and type description, so the order and names of these calls
// define the stored layout. The Align calls follow the string and the bool, whose sizes need not
// end on an aligned boundary.
template <class TransferT>
void TextMesh::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(3);
    Vorla::Component::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    // The colour travels through a temporary wrapper, so it has to be copied back into the member,
    // and only when the transfer reads.
    StoredTextColor color{m_Color.GetWord()};
    transfer.Transfer(color, "m_Color");
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        m_Color = ColorRGBA32::FromWord(color.rgba);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(TextMesh)

template void TextMesh::Transfer(BinaryWriteTransfer&);
template void TextMesh::Transfer(BinaryReadTransfer&);
template void TextMesh::Transfer(SwappedReadTransfer&);
template void TextMesh::Transfer(SafeReadTransfer&);
template void TextMesh::Transfer(TypeTreeTransfer&);
template void TextMesh::Transfer(RemapTransfer&);
} // namespace TextRenderingPrivate
