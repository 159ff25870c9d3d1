/*
 * Draws a texture on the screen as a bordered grid, placed by the transform and a pixel inset.
 * Each render compares the texture's size and mip cut with the cached ones and rebuilds the
 * element's property sheet when they differ or when there is no sheet. The grid then goes once
 * into the dynamic vertex buffer and is drawn by each pass of the shared shader. The element owns
 * its sheet and replaces it on a rebuild. All serialization runs through one templated transfer,
 * and the checked read puts the old fields back after a corrupt record.
 */
#include "Runtime/Camera/GUITexture.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/RenderLoops/GUITextureVertices.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The global limit cuts levels only from textures that have a mip chain. The rest report 0, so a
// change of the limit does not rebuild their sheets.
int32_t MipCutOf(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

const bool g_GUITextureRegistered = []
{
    RegisterClassImplementation(GUITexture::kClassID,
                                ClassImplementation{&ProduceObject<GUITexture>, int32_t(sizeof(GUITexture)),
                                                    &GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass});
    return true;
}();
} // namespace

// The cached size starts at 0 by 0, so the first render of a texture with a real size finds a
// mismatch and rebuilds the sheet, even if AfterLoad has already made one.
GUITexture::GUITexture(MemLabelIdentifier label)
    : GUIElement(label)
    , m_CachedMipCut(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    // CleanupBeforeDelete only empties the sheet's texture slots; the sheet itself is released
    // here.
    if (m_Sheet != nullptr)
    {
        Prismark::PropertySheet::Release(m_Sheet);
        m_Sheet = nullptr;
    }
}

void GUITexture::InitializeClass()
{
    GUIMainTexName();
}

void GUITexture::CleanupClass()
{
    ForgetGUITextureMaterial();
}

void GUITexture::Reset()
{
    GUIElement::Reset();
    m_LeftBorder = 0;
    m_RightBorder = 0;
    m_TopBorder = 0;
    m_BottomBorder = 0;
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUITexture::AfterLoad(int32_t mode)
{
    GUIElement::AfterLoad(mode);
    // Uses the cached size, which is still 0 by 0 on a first load; the next render measures the
    // texture and rebuilds.
    UpdatePropertySheet();
}

void GUITexture::CleanupBeforeDelete()
{
    if (m_Sheet != nullptr)
    {
        m_Sheet->ReleaseTextureSlots();
    }
    GUIElement::CleanupBeforeDelete();
}

// No rebuild of the sheet is needed, because the borders are read afresh at each draw.
void GUITexture::SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

// The position and scale are fractions of the viewport, the inset is pixels. With a width of 800,
// position 0.5, scale 0.25 and an inset of x 10 and width 20, xMin is 800 * 0.375 + 10 = 310 and
// xMax is 800 * 0.625 + 30 = 530. At scale 0 the inset alone gives the size. The camera rect's own
// x and y are not added, so the result is relative to the viewport's corner.
Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    Vector3f position(0.0f, 0.0f, 0.0f);
    Vector3f scale(1.0f, 1.0f, 1.0f);
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (const auto* transform =
            gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr)
    {
        position = transform->GetPosition();
        scale = transform->GetLossyScale();
    }
    const float w = cameraRect.width;
    const float h = cameraRect.height;
    const Rectf& inset = m_PixelInset;
    const float xMin = w * (position.x - scale.x * 0.5f) + inset.x;
    const float xMax = w * (position.x + scale.x * 0.5f) + inset.x + inset.width;
    const float yMin = h * (position.y - scale.y * 0.5f) + inset.y;
    const float yMax = h * (position.y + scale.y * 0.5f) + inset.y + inset.height;
    return Rectf(xMin, yMin, xMax - xMin, yMax - yMin);
}

void GUITexture::UpdatePropertySheet()
{
    // Must come before the shader is fetched below, since it makes the shared shader on first use.
    LoadGUITextureMaterial();
    Texture* texture = dynamic_cast<Texture*>(FindLoadedObject(m_Texture.GetInstanceID()));
    Shader* shader = GetGUITextureElementShader();
    if (texture == nullptr)
    {
        return;
    }
    if (m_Sheet != nullptr)
    {
        m_Sheet->ReleaseTextureSlots();
        Prismark::PropertySheet::Release(m_Sheet);
        m_Sheet = nullptr;
    }
    // Without a shared shader, or when it gives no sheet, a plain sheet stands in, so the texture
    // always has somewhere to be stored.
    m_Sheet = shader != nullptr ? shader->CreatePropertySheet() : nullptr;
    if (m_Sheet == nullptr)
    {
        m_Sheet = Prismark::PropertySheet::Create();
    }
    Vector2f scale(1.0f, 1.0f);
    if (!GUITexturePaddedScale(*texture, m_CachedWidth, m_CachedHeight, m_CachedMipCut, scale))
    {
        // The call may have written its output although it returned false, so the scale is set
        // back to one.
        scale = Vector2f(1.0f, 1.0f);
    }
    SetGUISheetMainTexture(*m_Sheet, texture, scale);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = dynamic_cast<Texture*>(FindLoadedObject(m_Texture.GetInstanceID()));
    GfxDevice* device = GetUncheckedGfxDevice();
    if (texture == nullptr || device == nullptr)
    {
        return;
    }
    const int32_t width = texture->GetDataWidth();
    const int32_t height = texture->GetDataHeight();
    const int32_t mipCut = MipCutOf(*texture);
    if (width != m_CachedWidth || height != m_CachedHeight || mipCut != m_CachedMipCut || m_Sheet == nullptr)
    {
        // The cache is filled before the rebuild because UpdatePropertySheet takes its padding
        // scale from it, as DrawSlicedTexture does its border coordinates.
        m_CachedWidth = width;
        m_CachedHeight = height;
        m_CachedMipCut = mipCut;
        UpdatePropertySheet();
    }
    DeviceMatrixScope matrices(*device);
    // The projection starts at 0, 0 and not at the camera rect's corner, to match the rectangle
    // from GetScreenRect.
    SetupPixelCorrectOrtho(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), *device, true, false);
    // The last object drawn may have left its own world matrix.
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrix(identity);
    DrawSlicedTexture(GetScreenRect(cameraRect));
}

void GUITexture::DrawSlicedTexture(const Rectf& rect)
{
    Shader* shader = GetGUITextureElementShader();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
    {
        return;
    }
    // At least 1, so that the border divisions below hold before any size is cached.
    const float width = float(m_CachedWidth > 0 ? m_CachedWidth : 1);
    const float height = float(m_CachedHeight > 0 ? m_CachedHeight : 1);
    const float x0 = RoundGUIPixel(rect.x);
    const float x3 = RoundGUIPixel(rect.x + rect.width);
    const float y0 = RoundGUIPixel(rect.y);
    const float y3 = RoundGUIPixel(rect.y + rect.height);
    // Borders keep their pixel size and the middle takes the rest. For edges at 100 and 300, side
    // borders of 8 and a 64 pixel wide texture, xs is 100, 108, 292, 300 and us is 0, 0.125,
    // 0.875, 1.
    const float xs[4] = {x0, x0 + float(m_LeftBorder), x3 - float(m_RightBorder), x3};
    const float ys[4] = {y0, y0 + float(m_BottomBorder), y3 - float(m_TopBorder), y3};
    const float us[4] = {0.0f, float(m_LeftBorder) / width, 1.0f - float(m_RightBorder) / width, 1.0f};
    const float vs[4] = {0.0f, float(m_BottomBorder) / height, 1.0f - float(m_TopBorder) / height, 1.0f};
    DynamicVBO& vbo = device->GetDynamicVBO();
    if (!WriteGUIGridChunk(vbo, xs, ys, us, vs, ColorRGBA32::FromColorRGBAf(m_Color)))
    {
        return;
    }
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return;
    }
    const int32_t subShader = shader->GetUsedSubShaderIndex();
    // A local copy, so that setting the keywords does not alter the global state.
    Prismark::GlobalShaderState state;
    if (const Prismark::GlobalShaderState* global = Prismark::GetGlobalShaderState())
    {
        state = *global;
    }
    state.keywords = &GetGlobalKeywordState();
    const int32_t passCount = shader->GetRuntimeShader()->GetSubShader(subShader).GetPassCount();
    for (int32_t pass = 0; pass < passCount; ++pass)
    {
        device->IncrementSetPassCount();
        if (const ShaderChannelBindings* bindings = shader->ApplyPass(subShader, pass, 0, m_Sheet, &state))
        {
            // The vertices are shared by the passes, but each pass has its own bindings and so its
            // own declaration.
            vbo.DrawChunk(*bindings, GUIVertexDeclaration(*bindings));
        }
    }
}

// Holds each field that Transfer reads in this class. A new serialized field belongs in
// StoredFields, here in the struct's order, and in RestoreFields, or a corrupt record would leave
// it changed.
GUITexture::StoredFields GUITexture::SaveFields() const
{
    return StoredFields{m_LeftBorder, m_RightBorder, m_TopBorder, m_BottomBorder, m_Texture, m_Color, m_PixelInset};
}

void GUITexture::RestoreFields(const StoredFields& fields)
{
    m_LeftBorder = fields.leftBorder;
    m_RightBorder = fields.rightBorder;
    m_TopBorder = fields.topBorder;
    m_BottomBorder = fields.bottomBorder;
    m_Texture = fields.texture;
    m_Color = fields.color;
    m_PixelInset = fields.pixelInset;
}

// Reading and writing run these same calls, so their order is the record's layout in both
// directions.
template <class TransferT>
void GUITexture::Transfer(TransferT& transfer)
{
    GUIElement::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800 | kMathRecordMetaFlag);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

void GUITexture::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void GUITexture::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void GUITexture::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void GUITexture::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void GUITexture::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the element as it was.
void GUITexture::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    // Taken before the read, which writes straight into the members. The owner and the enabled
    // byte are base state and are saved separately.
    const StoredFields fields = SaveFields();
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        RestoreFields(fields);
    }
}

// The template's body is visible only here, so other translation units can link only to the kinds
// instantiated below.
template void GUITexture::Transfer(BinaryWriteTransfer&);
template void GUITexture::Transfer(BinaryReadTransfer&);
template void GUITexture::Transfer(SwappedReadTransfer&);
template void GUITexture::Transfer(SafeReadTransfer&);
template void GUITexture::Transfer(TypeTreeTransfer&);
template void GUITexture::Transfer(RemapTransfer&);
