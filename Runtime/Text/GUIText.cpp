/*
 * Draws a string on the screen and computes the rectangle it covers. Both paths start alike: pick
 * a font and material, turn the text into a generator with a ready mesh, then derive offsets from
 * the generator's rectangle. Draw puts the placement into the projection and view matrices and
 * submits the mesh once per material pass, while GetScreenRect does the same arithmetic by hand
 * against the window. The two must therefore be changed together, or the reported rectangle no
 * longer matches the drawn text. Each has a pixel-exact branch and a branch that scales in
 * viewport units.
 */
#include "Runtime/Text/GUIText.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Text/StoredTextColor.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <vector>

namespace TextRenderingPrivate
{
namespace
{
// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. Positions therefore round the same
// way on both sides of the origin.
float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}

// A component without a game object or transform counts as standing at the origin.
Vector3f PositionOf(const Vorla::Component& component)
{
    Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// The fallback is one, not zero: the scale is a factor of the text's size, and zero would collapse
// the text to nothing.
Vector3f LossyScaleOf(const Vorla::Component& component)
{
    Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    return transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

// The variable exists for its initialiser alone: the lambda runs during static initialisation and
// ties the class ID to the function that produces a GUIText and to its size.
const bool g_GUITextRegistered = []
{
    RegisterClassImplementation(
        GUIText::kClassID,
        ClassImplementation{&ProduceObject<GUIText>, int32_t(sizeof(GUIText)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

GUIText::GUIText(MemLabelIdentifier label)
    : GUIElement(label)
{
}

GUIText::~GUIText() = default;

// Puts the layout fields back to the values their initialisers in the header give. Text, font,
// material, size, style, colour and the rich text flag are not touched here.
void GUIText::Reset()
{
    GUIElement::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

// Resolves in three steps: the text's own references, then the found font's default material, then
// the default font for whatever is still missing. The dynamic_cast turns a reference to an object
// of another type into null, so it is handled like a missing one.
std::pair<Font*, Material*> GUIText::GetFontAndMaterial()
{
    auto* font = dynamic_cast<Font*>(DereferenceInstanceID(m_Font.GetInstanceID()));
    auto* material = dynamic_cast<Material*>(DereferenceInstanceID(m_Material.GetInstanceID()));
    if (font != nullptr && material == nullptr)
    {
        material = dynamic_cast<Material*>(DereferenceInstanceID(font->GetDefaultMaterial().GetInstanceID()));
    }
    // A font that was found is kept even when its material is missing; it is then paired with the
    // default font's material.
    if (font == nullptr || material == nullptr)
    {
        Font* defaultFont = GetDefaultFont();
        if (defaultFont == nullptr)
        {
            LogString("Couldn't load default font!");
            return {nullptr, nullptr};
        }
        auto* defaultMaterial =
            dynamic_cast<Material*>(DereferenceInstanceID(defaultFont->GetDefaultMaterial().GetInstanceID()));
        // Checked even if only the font was missing, so a default font without a material gives up
        // although the text has a material of its own.
        if (defaultMaterial == nullptr)
        {
            LogString("Couldn't load default font material!");
            return {nullptr, nullptr};
        }
        if (font == nullptr)
        {
            font = defaultFont;
        }
        if (material == nullptr)
        {
            material = defaultMaterial;
        }
    }
    return {font, material};
}

// A UTF-8 sequence never gives more UTF-16 units than it has bytes (one to three bytes give one
// unit, four bytes give two), so a buffer of the byte count is large enough, with one zero unit to
// spare.
TextMeshGenerator* GUIText::GetGenerator(Font* font) const
{
    std::vector<char16_t> text(m_Text.size() + 1);
    int32_t units = 0;
    UTF8ToUTF16(m_Text.c_str(), int32_t(m_Text.size()), text.data(), units);
    return GetTextMeshGenerator(text.data(), units, font, m_Anchor, m_Alignment, m_RichText, m_PixelCorrect, m_Color,
                                m_FontSize, 0.0f, m_TabSize, m_LineSpacing, m_FontStyle);
}

// Centred and right-aligned lines need the block's half or full width added to start from their
// own reference line. For a width of 101 the centre shift is 50.5, or 51 in pixel-correct mode, so
// that the lines stay on whole pixels.
float GUIText::GetLineOffset(TextMeshGenerator& generator, Vector2f& offset) const
{
    const float width = generator.GetRect().width;
    const float height = generator.GetRect().height;
    offset = generator.GetTextOffset(Rectf(0.0f, 0.0f, -width, 2.0f * height));
    float shift = 0.0f;
    if (m_Alignment == 1)
    {
        shift = m_PixelCorrect ? RoundToPixel(width / 2.0f) : width / 2.0f;
    }
    else if (m_Alignment == 2)
    {
        shift = width;
    }
    return offset.x + shift;
}

void GUIText::Draw(const Rectf& cameraRect)
{
    if (m_Text.empty())
    {
        return;
    }
    auto [font, material] = GetFontAndMaterial();
    if (font == nullptr || material == nullptr)
    {
        return;
    }
    TextMeshGenerator* generator = GetGenerator(font);
    // A text can be non-empty and still have nothing to draw; stopping here leaves the device's
    // matrices untouched.
    if (generator == nullptr || generator->GetMesh() == nullptr || generator->GetMesh()->GetVertexCount() == 0)
    {
        return;
    }
    Vector2f offset;
    const float lineOffset = GetLineOffset(*generator, offset);
    GfxDevice& device = GetGfxDevice();
    DeviceMatrixScope saved(device);
    const Vector3f position = PositionOf(*this);
    Matrix4x4f projection;
    Matrix4x4f view;
    if (m_PixelCorrect)
    {
        // One unit is one camera pixel here. Only the camera rectangle's size is used, not its
        // position.
        SetOrthoFromRect(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), projection);
        Matrix4x4f toScreen;
        // The sum is rounded as a whole, after scaling: position 0.5 on a camera 1921 wide with
        // offset 10 is 970.5 and becomes 971.
        toScreen.SetTranslate(Vector3f(RoundToPixel(position.x * cameraRect.width + m_PixelOffset.x),
                                       RoundToPixel(position.y * cameraRect.height + m_PixelOffset.y), 0.0f));
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        Matrix4x4f toLines;
        toLines.SetTranslate(Vector3f(lineOffset, -offset.y, 0.0f));
        // Vertices go through the factors from right to left: shifted by the line offsets, turned
        // over because the text's y runs down the screen, then moved to the pixel position.
        // Another order would flip the position as well.
        view = toScreen;
        view *= flip;
        view *= toLines;
    }
    else
    {
        // Both axes run from 0 to 1, so the text keeps its share of the viewport whatever the
        // camera's size.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        const Vector3f scale = LossyScaleOf(*this);
        // The y factor is negative and takes the place of the flip matrix above. With scale 1 and
        // pixel scale 0.1, a is 0.005, so a text 40 units wide covers 0.2 of the viewport.
        const float a = scale.x * font->GetPixelScale() * 0.05f;
        const float b = scale.y * font->GetPixelScale() * -0.05f;
        Matrix4x4f toViewport;
        // The translation is applied after the scaling, so the text offsets have to be multiplied
        // by a and b here.
        toViewport.SetTranslate(Vector3f(position.x + lineOffset * a, position.y - offset.y * b, 0.0f));
        Matrix4x4f scaled;
        scaled.SetScale(Vector3f(a, b, 1.0f));
        view = toViewport;
        view *= scaled;
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // The view matrix already carries the whole placement, so the world matrix must add nothing.
    Matrix4x4f world;
    world.SetIdentity();
    device.SetWorldMatrix(world);
    constexpr uint32_t kChannels =
        ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0);
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A pass that yields no bindings is skipped; the remaining passes are still drawn.
        const ShaderChannelBindings* bindings = material->SetPass(pass, GetGlobalKeywordState());
        if (bindings != nullptr)
        {
            DrawMeshThroughDynamicVBO(*bindings, *generator->GetMesh(), kChannels);
        }
    }
}

// Gives the rectangle in window pixels. The camera rectangle is ignored; sizes come from the
// render manager's window.
Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
    {
        return Rectf();
    }
    // Font and material are either both set or both null, so testing the font is enough.
    auto [font, material] = GetFontAndMaterial();
    (void)material;
    TextMeshGenerator* generator = font != nullptr ? GetGenerator(font) : nullptr;
    if (generator == nullptr)
    {
        return Rectf();
    }
    Vector2f offset;
    // Only the text offset is wanted. The returned sum includes the alignment shift, which places
    // the lines inside the block and does not move the block's edge.
    GetLineOffset(*generator, offset);
    const float width = generator->GetRect().width;
    const float height = generator->GetRect().height;
    const Rectf& window = GetRenderManager().GetWindowRect();
    const Vector3f position = PositionOf(*this);
    Rectf rect;
    if (m_PixelCorrect)
    {
        rect.x = offset.x + RoundToPixel(m_PixelOffset.x + window.width * position.x);
        rect.y = offset.y + RoundToPixel(window.height * position.y + m_PixelOffset.y);
        rect.width = width;
        rect.height = -height;
    }
    else
    {
        const Vector3f scale = LossyScaleOf(*this);
        const float a = scale.x * font->GetPixelScale() * 0.05f;
        const float b = scale.y * font->GetPixelScale() * -0.05f;
        rect.x = (position.x + offset.x * a) * window.width;
        rect.y = (position.y - offset.y * b) * window.height;
        rect.width = width * a * window.width;
        rect.height = height * b * window.height;
    }
    // The text hangs down from its start, so the height comes out negative. The rectangle is
    // turned to a positive one over the same area: y 500 with height -40 becomes y 460 with height
    // 40.
    if (rect.height < 0.0f)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

template <class TransferT>
void GUIText::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(3);
    GUIElement::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text", kScriptFieldMetaFlag);
    // The text can have any byte length, so the stream is aligned again before the fixed-size
    // fields.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kScriptFieldMetaFlag);
    transfer.Transfer(m_Alignment, "m_Alignment", kScriptFieldMetaFlag);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset", kScriptFieldMetaFlag | kMathRecordMetaFlag);
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    // The colour travels as one word in a temporary. Only a reading transfer copies it back; the
    // other kinds leave m_Color alone.
    StoredTextColor color{m_Color.GetWord()};
    transfer.Transfer(color, "m_Color");
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        m_Color = ColorRGBA32::FromWord(color.rgba);
    }
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(GUIText)

template void GUIText::Transfer(BinaryWriteTransfer&);
template void GUIText::Transfer(BinaryReadTransfer&);
template void GUIText::Transfer(SwappedReadTransfer&);
template void GUIText::Transfer(SafeReadTransfer&);
template void GUIText::Transfer(TypeTreeTransfer&);
template void GUIText::Transfer(RemapTransfer&);
} // namespace TextRenderingPrivate
