/*
 * Turns a string and its font settings into canvas vertices, and rebuilds them when the font's
 * texture changes. Setters store into the font data and mark the graphic dirty; OnFillVBO then
 * builds generation settings, populates a cached generator in pixels and scales its vertices back
 * to units. Preferred sizes take the same settings through a second generator. While enabled, a
 * text is listed under its font in FontUpdateTracker, whose listener leads from the font's
 * notification through RebuildForFont to FontTextureChanged. The tracker finds a text's list by
 * its current font, so a font change must untrack first and track again afterwards.
 */
#include "ScriptAPI/UI/Text.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/FontData.h"
#include "ScriptAPI/UI/FontUpdateTracker.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VorlaEngine::UI
{
Material* Text::s_DefaultText = nullptr;
// Maps a font to the texts listed under it. An entry stays when its list becomes empty, so a font
// that is used again finds its list and adds no second listener.
Managed::Dictionary<Font*, Managed::List<Text*>*>* FontUpdateTracker::m_Tracked = nullptr;

namespace
{
// Asks the engine's own conversion instead of comparing with null, because a pointer that is not
// null can still fail it: FontTextureChanged applies this test to the text itself.
bool Alive(const VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

bool IsNullOrEmpty(const Managed::String* value)
{
    return value == nullptr || value->m_Length == 0;
}

// The floored product as a generator size: at most the generator's limit, and saturated into the
// integer range for sizes no font could have.
int32_t GeneratedSize(int32_t size, float pixelsPerUnit)
{
    // Rounds down: size 15 at 1.5 pixels per unit is 22.5 and becomes 22.
    const float scaled = std::floor(float(size) * pixelsPerUnit);
    // Written as a negated "less than" so that NaN, which fails every comparison, also enters this
    // branch and is turned into 0 instead of reaching the integer cast.
    if (!(scaled < float(Text::kMaxGeneratedSize)))
    {
        return std::isnan(scaled) ? 0 : Text::kMaxGeneratedSize;
    }
    // Converting a float outside the integer range is undefined in C++, so very large negative
    // products stop at the smallest int32_t.
    return scaled > float(std::numeric_limits<int32_t>::min()) ? int32_t(scaled) : std::numeric_limits<int32_t>::min();
}

Managed::Dictionary<Font*, Managed::List<Text*>*>* Tracked()
{
    if (FontUpdateTracker::m_Tracked == nullptr)
    {
        FontUpdateTracker::m_Tracked = Managed::NewDictionary<Font*, Managed::List<Text*>*>();
    }
    return FontUpdateTracker::m_Tracked;
}

// The listeners the registry added to the fonts' notification, so a reset of the statics takes
// them back.
Managed::List<Managed::Delegate*>* s_Listeners = nullptr;

// Builds an Action<Font> delegate for the tracker's static handler. The target is null because a
// static method has no instance.
Managed::Delegate* NewRebuildListener()
{
    Managed::Class* action = Managed::GetGenericInstance(
        Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"), {Managed::ClassOf<Font>()});
    const Managed::Method* handler = nullptr;
    for (const Managed::Method* method : Managed::ClassOf<FontUpdateTracker>()->methods)
    {
        // The handler is found by its registered name, so this string and the one in the
        // FontUpdateTracker registration below must stay the same; otherwise handler remains null.
        if (method->name == "RebuildForFont")
        {
            handler = method;
        }
    }
    return Managed::NewDelegate(action, nullptr, handler);
}
} // namespace

void FontUpdateTracker::TrackText(Text* t)
{
    if (t == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // The current font decides which list the text joins. A text without a live font is not
    // tracked at all.
    Font* font = t->get_font();
    if (!Alive(font))
    {
        return;
    }
    Managed::List<Text*>** found = Tracked()->Find(font);
    Managed::List<Text*>* texts = found != nullptr ? *found : nullptr;
    // The first text of a font creates the list and the listener together; later texts of that
    // font only join the list.
    if (texts == nullptr)
    {
        texts = Managed::NewList<Text*>();
        Tracked()->Add(font, texts);
        Managed::Delegate* listener = NewRebuildListener();
        if (s_Listeners == nullptr)
        {
            s_Listeners = Managed::NewList<Managed::Delegate*>();
        }
        // The delegate is kept because the statics reset has to pass the same one to
        // remove_textureRebuilt.
        s_Listeners->Add(listener);
        Font::add_textureRebuilt(listener);
    }
    for (int32_t i = 0; i < texts->Count(); ++i)
    {
        // Tracking a text twice leaves one entry, so it is told once per pass over the list and a
        // single UntrackText is enough.
        if (VorlaEngine::Object::op_Equality((*texts)[i], t))
        {
            return;
        }
    }
    texts->Add(t);
}

void FontUpdateTracker::UntrackText(Text* t)
{
    if (t == nullptr)
    {
        Managed::RaiseNullReference();
    }
    Font* font = t->get_font();
    if (!Alive(font))
    {
        return;
    }
    Managed::List<Text*>** found = Tracked()->Find(font);
    if (found == nullptr)
    {
        return;
    }
    Managed::List<Text*>* texts = *found;
    for (int32_t i = 0; i < texts->Count(); ++i)
    {
        // Compares plain pointers, so a text that no longer passes Alive can still be found;
        // FontTextureChanged untracks such a text through here.
        if ((*texts)[i] == t)
        {
            texts->RemoveAt(i);
            return;
        }
    }
}

void FontUpdateTracker::RebuildForFont(Font* f)
{
    // A null font is filtered out before the lookup, and a font nobody tracks is ignored.
    Managed::List<Text*>** found = f != nullptr ? Tracked()->Find(f) : nullptr;
    if (found == nullptr)
    {
        return;
    }
    Managed::List<Text*>* texts = *found;
    for (int32_t i = 0; i < texts->Count(); ++i)
    {
        Text* text = (*texts)[i];
        if (text == nullptr)
        {
            Managed::RaiseNullReference();
        }
        text->FontTextureChanged();
    }
}

// The text starts as an empty string, not null, since get_cachedTextGenerator raises a null
// reference for a null text.
void Text::Construct(Text* self)
{
    MaskableGraphic::Construct(self);
    self->m_FontData = FontData::get_defaultFontData();
    self->m_Text = Managed::NewString("");
}

// Creates the drawing generator on first use and again after OnDestroy has cleared it. A text with
// characters passes its length to the constructor; later changes of the text keep the same
// generator.
TextGenerator* Text::get_cachedTextGenerator()
{
    if (m_TextCache == nullptr)
    {
        if (m_Text == nullptr)
        {
            Managed::RaiseNullReference();
        }
        m_TextCache = reinterpret_cast<TextGenerator*>(Managed::NewObject(Managed::ClassOf<TextGenerator>()));
        if (m_Text->m_Length != 0)
        {
            TextGenerator::Construct(m_TextCache, m_Text->m_Length);
        }
        else
        {
            TextGenerator::Construct(m_TextCache);
        }
    }
    return m_TextCache;
}

// Measuring has its own generator so that a layout query with other extents does not replace the
// vertices generated for drawing.
TextGenerator* Text::get_cachedTextGeneratorForLayout()
{
    if (m_TextCacheForLayout == nullptr)
    {
        m_TextCacheForLayout = reinterpret_cast<TextGenerator*>(Managed::NewObject(Managed::ClassOf<TextGenerator>()));
        TextGenerator::Construct(m_TextCacheForLayout);
    }
    return m_TextCacheForLayout;
}

Font* Text::get_font()
{
    if (m_FontData == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return m_FontData->m_Font;
}

void Text::set_font(Font* value)
{
    // Setting the same font again returns early, with no change to the tracking and no rebuild.
    if (VorlaEngine::Object::op_Equality(get_font(), value))
    {
        return;
    }
    // Must run before the assignment, because UntrackText looks up the list by the current font.
    // When changing from font A to B, the reverse order would search B's list and leave the text
    // in A's.
    FontUpdateTracker::UntrackText(this);
    m_FontData->m_Font = value;
    FontUpdateTracker::TrackText(this);
    SetAllDirty();
}

void Text::set_text(Managed::String* value)
{
    // Null and the empty string count as the same value, and null is stored as an empty string, so
    // going from one to the other marks nothing dirty.
    if (IsNullOrEmpty(value))
    {
        if (IsNullOrEmpty(m_Text))
        {
            return;
        }
        m_Text = Managed::NewString("");
        SetVerticesDirty();
        return;
    }
    // Compared by content, so a different string object with the same characters causes no
    // rebuild.
    if (!Managed::StringEquals(m_Text, value))
    {
        m_Text = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

// Shared by the font setting setters below. The field is a reference into the font data, so the
// assignment writes straight through. Vertices and layout are both marked because
// GetGenerationSettings feeds these values to drawing and to measuring.
template <class T>
void Text::SetFontSetting(T& field, T value)
{
    if (field == value)
    {
        return;
    }
    field = value;
    SetVerticesDirty();
    SetLayoutDirty();
}

namespace
{
// Checks the pointer before a reference is formed from it, so a text without font data raises a
// managed null reference in every getter and setter below.
FontData& DataOf(FontData* data)
{
    if (data == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return *data;
}
} // namespace

bool Text::get_supportRichText()
{
    return DataOf(m_FontData).m_RichText;
}

void Text::set_supportRichText(bool value)
{
    SetFontSetting(DataOf(m_FontData).m_RichText, value);
}

bool Text::get_resizeTextForBestFit()
{
    return DataOf(m_FontData).m_BestFit;
}

void Text::set_resizeTextForBestFit(bool value)
{
    SetFontSetting(DataOf(m_FontData).m_BestFit, value);
}

int32_t Text::get_resizeTextMinSize()
{
    return DataOf(m_FontData).m_MinSize;
}

// Stored as given, without a comparison with the maximum size; scaling and limiting happen later
// in GetGenerationSettings.
void Text::set_resizeTextMinSize(int32_t value)
{
    SetFontSetting(DataOf(m_FontData).m_MinSize, value);
}

int32_t Text::get_resizeTextMaxSize()
{
    return DataOf(m_FontData).m_MaxSize;
}

void Text::set_resizeTextMaxSize(int32_t value)
{
    SetFontSetting(DataOf(m_FontData).m_MaxSize, value);
}

TextAnchor Text::get_alignment()
{
    return DataOf(m_FontData).m_Alignment;
}

void Text::set_alignment(TextAnchor value)
{
    SetFontSetting(DataOf(m_FontData).m_Alignment, value);
}

int32_t Text::get_fontSize()
{
    return DataOf(m_FontData).m_FontSize;
}

// Zero and negative sizes are stored too, which is why get_pixelsPerUnit checks the size before
// dividing by it.
void Text::set_fontSize(int32_t value)
{
    SetFontSetting(DataOf(m_FontData).m_FontSize, value);
}

HorizontalWrapMode Text::get_horizontalOverflow()
{
    return DataOf(m_FontData).m_HorizontalOverflow;
}

void Text::set_horizontalOverflow(HorizontalWrapMode value)
{
    SetFontSetting(DataOf(m_FontData).m_HorizontalOverflow, value);
}

VerticalWrapMode Text::get_verticalOverflow()
{
    return DataOf(m_FontData).m_VerticalOverflow;
}

void Text::set_verticalOverflow(VerticalWrapMode value)
{
    SetFontSetting(DataOf(m_FontData).m_VerticalOverflow, value);
}

float Text::get_lineSpacing()
{
    return DataOf(m_FontData).m_LineSpacing;
}

// NaN never equals itself, so setting NaN repeatedly marks the text dirty each time.
void Text::set_lineSpacing(float value)
{
    SetFontSetting(DataOf(m_FontData).m_LineSpacing, value);
}

FontStyle Text::get_fontStyle()
{
    return DataOf(m_FontData).m_FontStyle;
}

void Text::set_fontStyle(FontStyle value)
{
    SetFontSetting(DataOf(m_FontData).m_FontStyle, value);
}

// Gives the factor between rect units and generator pixels. GetGenerationSettings multiplies by
// it, while OnFillVBO and the preferred sizes divide by it, so all of them must use the same
// value.
float Text::get_pixelsPerUnit()
{
    Canvas* canvas = get_canvas();
    if (!Alive(canvas))
    {
        return 1.0f;
    }
    Font* font = get_font();
    // A dynamic font is generated at the scaled size, so the canvas scale is the factor. A missing
    // font is answered the same way.
    if (!Alive(font) || font->get_dynamic())
    {
        return canvas->get_scaleFactor();
    }
    const int32_t requested = m_FontData->m_FontSize;
    const int32_t native = font->get_fontSize();
    // Keeps the division below away from zero and the result positive, since callers divide by it
    // in turn.
    if (requested <= 0 || native <= 0)
    {
        return 1.0f;
    }
    // A font that is not dynamic keeps its own size and the vertices are scaled instead: native 16
    // and requested 32 give 0.5, so OnFillVBO enlarges the vertices by 2.
    return float(native) / float(requested);
}

Material* Text::get_defaultMaterial()
{
    // One material is cached for all texts and fetched again if the cached one is no longer alive.
    if (!Alive(s_DefaultText))
    {
        s_DefaultText = Canvas::GetDefaultCanvasTextMaterial();
    }
    return s_DefaultText;
}

// Prefers the texture of the font's material, where the glyphs are. Without a live one it takes
// the texture of the text's own material, and the base class answers only when that material is
// missing too.
Texture* Text::get_mainTexture()
{
    Font* font = get_font();
    if (Alive(font))
    {
        Material* material = font->get_material();
        if (Alive(material))
        {
            Texture* texture = material->get_mainTexture();
            if (Alive(texture))
            {
                return texture;
            }
        }
    }
    if (Alive(m_Material))
    {
        return m_Material->get_mainTexture();
    }
    return MaskableGraphic::get_mainTexture();
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings;
    const float pixelsPerUnit = get_pixelsPerUnit();
    // The generator works in pixels: a width of 100 units at 1.5 pixels per unit becomes 150, plus
    // kEpsilon added after the scaling.
    settings.generationExtents = Vector2(extents.x * pixelsPerUnit + kEpsilon, extents.y * pixelsPerUnit + kEpsilon);
    FontData& data = DataOf(m_FontData);
    // The three sizes are filled in only for a dynamic font; for others they keep the values that
    // the settings object starts with. Size 14 at 1.5 pixels per unit asks for 21.
    if (Alive(data.m_Font) && data.m_Font->get_dynamic())
    {
        settings.fontSize = GeneratedSize(data.m_FontSize, pixelsPerUnit);
        settings.resizeTextMinSize = GeneratedSize(data.m_MinSize, pixelsPerUnit);
        settings.resizeTextMaxSize = GeneratedSize(data.m_MaxSize, pixelsPerUnit);
    }
    settings.textAnchor = data.m_Alignment;
    settings.color = m_Color;
    settings.font = data.m_Font;
    settings.pivot = get_rectTransform()->get_pivot();
    settings.richText = data.m_RichText;
    settings.lineSpacing = data.m_LineSpacing;
    settings.fontStyle = data.m_FontStyle;
    settings.resizeTextForBestFit = data.m_BestFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = data.m_HorizontalOverflow;
    settings.verticalOverflow = data.m_VerticalOverflow;
    return settings;
}

// Returns the anchor as fractions of the rect, x from left to right and y from bottom to top, so
// UpperRight is (1, 1). A value outside the enum is treated as LowerLeft.
Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    switch (anchor)
    {
        case TextAnchor::UpperLeft:
            return Vector2(0.0f, 1.0f);
        case TextAnchor::UpperCenter:
            return Vector2(0.5f, 1.0f);
        case TextAnchor::UpperRight:
            return Vector2(1.0f, 1.0f);
        case TextAnchor::MiddleLeft:
            return Vector2(0.0f, 0.5f);
        case TextAnchor::MiddleCenter:
            return Vector2(0.5f, 0.5f);
        case TextAnchor::MiddleRight:
            return Vector2(1.0f, 0.5f);
        case TextAnchor::LowerLeft:
            return Vector2(0.0f, 0.0f);
        case TextAnchor::LowerCenter:
            return Vector2(0.5f, 0.0f);
        case TextAnchor::LowerRight:
            return Vector2(1.0f, 0.0f);
        default:
            return Vector2(0.0f, 0.0f);
    }
}

void Text::FontTextureChanged()
{
    // The tracker can still list a text whose engine object is gone; such a text takes itself off
    // the list and does nothing else.
    if (!Alive(this))
    {
        FontUpdateTracker::UntrackText(this);
        return;
    }
    // Set while OnFillVBO is generating. A notification that arrives during that work is ignored,
    // so the generator is not invalidated and the geometry not rebuilt from inside its own fill.
    if (m_DisableFontTextureRebuiltCallback)
    {
        return;
    }
    // Done before the activity check, so an inactive text also drops its old result and generates
    // anew the next time it is drawn.
    get_cachedTextGenerator()->Invalidate();
    if (!IsActive())
    {
        return;
    }
    // During a registry rebuild the geometry is updated at once; marking the text dirty would ask
    // for a new rebuild while one is still running.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
    {
        UpdateGeometry();
    }
    else
    {
        SetAllDirty();
    }
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // A disabled text is off the tracker's list and may have missed a texture change, so its
    // cached result cannot be relied on.
    get_cachedTextGenerator()->Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}

void Text::OnDestroy()
{
    // Takes the addresses of both members so that each can be cleared after Dispose. A second call
    // finds null and skips them.
    for (TextGenerator** generator : {&m_TextCache, &m_TextCacheForLayout})
    {
        if (*generator != nullptr)
        {
            (*generator)->Dispose();
            *generator = nullptr;
        }
    }
    MaskableGraphic::OnDestroy();
}

void Text::UpdateGeometry()
{
    // Without a live font the base update is skipped and the existing geometry stays as it is.
    if (Alive(get_font()))
    {
        MaskableGraphic::UpdateGeometry();
    }
}

void Text::OnFillVBO(VertexList* vbo)
{
    if (!Alive(get_font()))
    {
        return;
    }
    // From here until the flag is cleared at the end, FontTextureChanged returns early for this
    // text. A return added in between would have to clear the flag as well.
    m_DisableFontTextureRebuiltCallback = true;
    RectTransform* rectTransform = get_rectTransform();
    const Rect rect = rectTransform->get_rect();
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(rect.width(), rect.height()));
    TextGenerator* generator = get_cachedTextGenerator();
    generator->Populate(m_Text, settings);
    const Vector2 pivot = GetTextAnchorPivot(m_FontData->m_Alignment);
    // Picks a reference point on the rect's border: the right edge only for right anchors, the
    // bottom edge only for lower ones. Centred anchors therefore use the left edge and middle ones
    // the top edge.
    const Vector2 refPoint(pivot.x == 1.0f ? rect.xMax() : rect.xMin(), pivot.y == 0.0f ? rect.yMin() : rect.yMax());
    const Vector2 adjusted = PixelAdjustPoint(refPoint);
    // How far the pixel adjustment moved the reference point. If 10.3 became 10, every vertex
    // moves by -0.3, so the text shifts as a whole and its shape is kept.
    const Vector2 roundingOffset(adjusted.x - refPoint.x, adjusted.y - refPoint.y);
    const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
    Managed::List<UIVertex>* verts = generator->get_verts();
    // Compares squared lengths and so needs no square root; a shift shorter than about 0.00001
    // units is left out.
    const bool offset = roundingOffset.x * roundingOffset.x + roundingOffset.y * roundingOffset.y >= 9.99999944e-11f;
    for (int32_t i = 0; i < verts->Count(); ++i)
    {
        // Works on a copy, so the generator's own vertices stay in pixels and a later fill does
        // not scale them twice.
        UIVertex vertex = (*verts)[i];
        vertex.position = Vector3(vertex.position.x * unitsPerPixel, vertex.position.y * unitsPerPixel,
                                  vertex.position.z * unitsPerPixel);
        // Added after the scaling because the offset is measured in rect units, not in generator
        // pixels.
        if (offset)
        {
            vertex.position.x += roundingOffset.x;
            vertex.position.y += roundingOffset.y;
        }
        vbo->Add(vertex);
    }
    m_DisableFontTextureRebuiltCallback = false;
}

// Measured with zero extents, so the rect's current size has no part in the answer. The result
// comes in pixels and is divided back: 150 pixels at 1.5 per unit are 100 units.
float Text::get_preferredWidth()
{
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(0.0f, 0.0f));
    return get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) / get_pixelsPerUnit();
}

// Passes the rect's current width, because the number of wrapped lines and so the height depend on
// it. The width must therefore be settled before this is asked.
float Text::get_preferredHeight()
{
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(get_rectTransform()->get_rect().width(), 0));
    return get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) / get_pixelsPerUnit();
}

namespace
{
using T = Text;
using FT = FontUpdateTracker;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// The private RebuildForFont entry is needed even without outside callers: NewRebuildListener
// searches this class's method list for it.
Managed::Class* const s_FontUpdateTracker =
    Managed::ClassBuilder<FT>(kUIImage, "VorlaEngine.UI", "FontUpdateTracker")
        .StaticClass()
        .StaticField<Managed::Dictionary<Font*, Managed::List<Text*>*>*>("m_Tracked", &FT::m_Tracked, kPrivate)
        .Method<&FT::TrackText>("TrackText")
        .Method<&FT::UntrackText>("UntrackText")
        .Method<&FT::RebuildForFont>("RebuildForFont", Managed::kMethodPrivate)
        .StaticField<Managed::List<Managed::Delegate*>*>("s_Listeners", &s_Listeners, kPrivate)
        .Register();

// The lifecycle and drawing methods are registered as virtual under their own names, next to the
// ILayoutElement members that layout code asks for sizes.
Managed::Class* const s_Text =
    Managed::ClassBuilder<T>(kUIImage, "VorlaEngine.UI", "Text")
        .Parent<MaskableGraphic>()
        .Implements<ILayoutElement>()
        .Field<&T::m_FontData>("m_FontData", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Text>("m_Text", Managed::kFieldFamily)
        .Attribute<SerializeField>()
        .Field<&T::m_TextCache>("m_TextCache", kPrivate)
        .Field<&T::m_TextCacheForLayout>("m_TextCacheForLayout", kPrivate)
        .Field<&T::m_DisableFontTextureRebuiltCallback>("m_DisableFontTextureRebuiltCallback", kPrivate)
        .StaticField<Material*>("s_DefaultText", &T::s_DefaultText, Managed::kFieldFamily)
        .Constructor<&T::Construct>()
        .Method<&T::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&T::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&T::OnDestroy>("OnDestroy", kFamilyVirtual)
        .Method<&T::get_defaultMaterial>("get_defaultMaterial", kVirtual)
        .Method<&T::get_mainTexture>("get_mainTexture", kVirtual)
        .Method<&T::UpdateGeometry>("UpdateGeometry", kFamilyVirtual)
        .Method<&T::OnFillVBO>("OnFillVBO", kFamilyVirtual)
        .Method<&T::get_text>("get_text", kVirtual)
        .Method<&T::set_text>("set_text", kVirtual)
        .Method<&T::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&T::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&T::get_minWidth>("get_minWidth", kVirtual)
        .Method<&T::get_preferredWidth>("get_preferredWidth", kVirtual)
        .Method<&T::get_flexibleWidth>("get_flexibleWidth", kVirtual)
        .Method<&T::get_minHeight>("get_minHeight", kVirtual)
        .Method<&T::get_preferredHeight>("get_preferredHeight", kVirtual)
        .Method<&T::get_flexibleHeight>("get_flexibleHeight", kVirtual)
        .Method<&T::get_layoutPriority>("get_layoutPriority", kVirtual)
        .Method<&T::get_cachedTextGenerator>("get_cachedTextGenerator")
        .Method<&T::get_cachedTextGeneratorForLayout>("get_cachedTextGeneratorForLayout")
        .Method<&T::get_font>("get_font")
        .Method<&T::set_font>("set_font")
        .Method<&T::get_supportRichText>("get_supportRichText")
        .Method<&T::set_supportRichText>("set_supportRichText")
        .Method<&T::get_resizeTextForBestFit>("get_resizeTextForBestFit")
        .Method<&T::set_resizeTextForBestFit>("set_resizeTextForBestFit")
        .Method<&T::get_resizeTextMinSize>("get_resizeTextMinSize")
        .Method<&T::set_resizeTextMinSize>("set_resizeTextMinSize")
        .Method<&T::get_resizeTextMaxSize>("get_resizeTextMaxSize")
        .Method<&T::set_resizeTextMaxSize>("set_resizeTextMaxSize")
        .Method<&T::get_alignment>("get_alignment")
        .Method<&T::set_alignment>("set_alignment")
        .Method<&T::get_fontSize>("get_fontSize")
        .Method<&T::set_fontSize>("set_fontSize")
        .Method<&T::get_horizontalOverflow>("get_horizontalOverflow")
        .Method<&T::set_horizontalOverflow>("set_horizontalOverflow")
        .Method<&T::get_verticalOverflow>("get_verticalOverflow")
        .Method<&T::set_verticalOverflow>("set_verticalOverflow")
        .Method<&T::get_lineSpacing>("get_lineSpacing")
        .Method<&T::set_lineSpacing>("set_lineSpacing")
        .Method<&T::get_fontStyle>("get_fontStyle")
        .Method<&T::set_fontStyle>("set_fontStyle")
        .Method<&T::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&T::GetGenerationSettings>("GetGenerationSettings")
        .Method<&T::GetTextAnchorPivot>("GetTextAnchorPivot")
        .Method<&T::FontTextureChanged>("FontTextureChanged")
        .Register();

const bool s_UnboxedAnswers = RegisterUnboxedLayoutAnswers<T>(Managed::TypeSlot<T>());

const UIStaticsReset s_Reset(
    []
    {
        Text::s_DefaultText = nullptr;
        FontUpdateTracker::m_Tracked = nullptr;
        // The list is null when no font was ever tracked, so the loop tests it on each pass.
        // Clearing m_Tracked makes TrackText subscribe anew for every font, and listeners left in
        // place would then call RebuildForFont in addition to the new ones.
        for (int32_t i = 0; s_Listeners != nullptr && i < s_Listeners->Count(); ++i)
        {
            Font::remove_textureRebuilt((*s_Listeners)[i]);
        }
        s_Listeners = nullptr;
    });
} // namespace
} // namespace VorlaEngine::UI
