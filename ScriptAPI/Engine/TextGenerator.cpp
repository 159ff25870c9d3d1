/*
 * Lays out text through the engine and keeps the last input and results, so that repeated requests
 * cost little. Populate compares the string and settings with the previous ones and calls
 * PopulateAlways only when they differ; that clears the cached flags, corrects the settings and
 * calls the engine. The list getters then fetch vertices, characters and lines on first use after
 * each generation. Counts and extents are asked of the engine each time. Construct has to run
 * first, since it creates the lists and initializes the engine side, and Dispose or the finalizer
 * releases it.
 */
#include "ScriptAPI/Engine/TextGenerator.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Encoding.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

namespace VorlaEngine
{
// The values follow the member order position, normal, color, uv0, uv1, tangent: a white vertex at
// the origin with its normal along negative z. It is a mutable static shared with scripts, so a
// change to it shows wherever it is copied from afterwards.
UIVertex UIVertex::simpleVert = {Vector3(0.0f, 0.0f, 0.0f),   Vector3(0.0f, 0.0f, -1.0f),
                                 Color32(255, 255, 255, 255), Vector2(0.0f, 0.0f),
                                 Vector2(0.0f, 0.0f),         Vector4(1.0f, 0.0f, 0.0f, -1.0f)};

namespace
{
using Managed::InternalCallSite;
using Managed::List;
using Managed::String;

constinit InternalCallSite s_Init("VorlaEngine.TextGenerator::Init()");
constinit InternalCallSite s_Dispose("VorlaEngine.TextGenerator::Dispose_cpp()");
// The parameter list has to agree in order and type with Fn in
// INTERNAL_CALL_Populate_Internal_cpp. The types marked with & are passed as pointers there: the
// color, the extents and the pivot.
constinit InternalCallSite
    s_Populate("VorlaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(VorlaEngine.TextGenerator,System.String,"
               "VorlaEngine.Font,VorlaEngine.Color&,System.Int32,System.Single,VorlaEngine.FontStyle,System.Boolean,"
               "System.Boolean,System.Int32,System.Int32,VorlaEngine.VerticalWrapMode,VorlaEngine.HorizontalWrapMode,"
               "System.Boolean,VorlaEngine.TextAnchor,VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Boolean)");
constinit InternalCallSite s_GetRectExtents("VorlaEngine.TextGenerator::get_rectExtents()");
constinit InternalCallSite s_GetVertexCount("VorlaEngine.TextGenerator::get_vertexCount()");
constinit InternalCallSite s_GetVerticesInternal("VorlaEngine.TextGenerator::GetVerticesInternal(System.Object)");
constinit InternalCallSite s_GetVerticesArray("VorlaEngine.TextGenerator::GetVerticesArray()");
constinit InternalCallSite s_GetCharacterCount("VorlaEngine.TextGenerator::get_characterCount()");
constinit InternalCallSite s_GetCharactersInternal("VorlaEngine.TextGenerator::GetCharactersInternal(System.Object)");
constinit InternalCallSite s_GetCharactersArray("VorlaEngine.TextGenerator::GetCharactersArray()");
constinit InternalCallSite s_GetLineCount("VorlaEngine.TextGenerator::get_lineCount()");
constinit InternalCallSite s_GetLinesInternal("VorlaEngine.TextGenerator::GetLinesInternal(System.Object)");
constinit InternalCallSite s_GetLinesArray("VorlaEngine.TextGenerator::GetLinesArray()");
constinit InternalCallSite s_GetFontSizeUsedForBestFit("VorlaEngine.TextGenerator::get_fontSizeUsedForBestFit()");

// A list whose item array already has room for `capacity` items.
template <class T>
List<T>* NewListWithCapacity(int32_t capacity)
{
    List<T>* list = Managed::NewList<T>();
    // Only the item array is replaced, so the list still counts as empty. A capacity of zero or
    // less keeps the array the list was created with, and a failed creation is passed on as null.
    if (list != nullptr && capacity > 0)
    {
        list->m_Items = Managed::NewArray(Managed::ClassOf<T>(), capacity);
    }
    return list;
}

void LogWarning(const char* text)
{
    Debug::LogWarning(Managed::NewString(text));
}
} // namespace

// Compares after conversion to Color32, so two colors whose float channels differ but convert to
// the same values count as equal and cause no new layout.
bool TextGenerationSettings::CompareColors(const Color& left, const Color& right)
{
    const Color32 a(left);
    const Color32 b(right);
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Tolerates small float differences in each component, so rounding noise in a computed size does
// not force the text to be generated again.
bool TextGenerationSettings::CompareVector2(const Vector2& left, const Vector2& right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

// Decides whether Populate may reuse its last result. Floats are compared approximately and the
// remaining numbers, flags and enums exactly. The font goes through Object's own equality operator
// instead of a bare pointer comparison, and comes last, so it is reached only when the cheaper
// tests pass.
bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
           Mathf::Approximately(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle &&
           richText == other.richText && textAnchor == other.textAnchor &&
           resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
           horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
           CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
           Object::op_Equality(font, other.font);
}

void TextGenerator::Construct(TextGenerator* self)
{
    // The default leads to room for 51 characters and 204 vertices.
    Construct(self, 50);
}

// Sizes the lists in advance so that typical text needs no regrowth; the numbers are hints, not
// limits on the text. Init comes last, after the lists are in place.
void TextGenerator::Construct(TextGenerator* self, int32_t initialCapacity)
{
    // One more than asked for, and a negative request counts as none: -5 gives 1 character and 4
    // vertices.
    const int32_t characters = initialCapacity < 0 ? 1 : initialCapacity + 1;
    // Four vertices per character. The division tests for overflow before multiplying: 536870911
    // characters still fit as 2147483644 vertices, and anything above is capped at INT32_MAX.
    self->m_Verts = NewListWithCapacity<UIVertex>(characters > INT32_MAX / 4 ? INT32_MAX : characters * 4);
    self->m_Characters = NewListWithCapacity<UICharInfo>(characters);
    self->m_Lines = NewListWithCapacity<UILineInfo>(20);
    self->Init();
}

// Returns the remembered outcome when nothing relevant changed, so a failed generation is not
// retried for the same input either. The string is compared by content, which lets an equal string
// in another object hit the cache. Call Invalidate first to force a new run.
bool TextGenerator::Populate(String* str, const TextGenerationSettings& settings)
{
    if (m_HasGenerated && Managed::StringEquals(str, m_LastString) && settings.Equals(m_LastSettings))
    {
        return m_LastValid;
    }
    return PopulateAlways(str, settings);
}

bool TextGenerator::PopulateAlways(String* str, const TextGenerationSettings& settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    // The three lists still hold the previous layout. Clearing the flags makes each getter fetch
    // again when it is next asked.
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    // The settings are kept as the caller gave them, not as corrected below. With a non-dynamic
    // font and size 14, storing the corrected 0 would make the next identical call compare
    // unequal, generate again and repeat the warnings.
    m_LastSettings = settings;
    // A modifiable local, because the engine call takes the color, extents and pivot by address
    // and they have to stay alive until it returns.
    TextGenerationSettings validated = ValidatedSettings(settings);
    m_LastValid = INTERNAL_CALL_Populate_Internal_cpp(
        this, str, validated.font, &validated.color, validated.fontSize, validated.lineSpacing, validated.fontStyle,
        validated.richText, validated.resizeTextForBestFit, validated.resizeTextMinSize, validated.resizeTextMaxSize,
        validated.verticalOverflow, validated.horizontalOverflow, validated.updateBounds, validated.textAnchor,
        &validated.generationExtents, &validated.pivot, validated.generateOutOfBounds);
    return m_LastValid;
}

// Clears only the flag that Populate tests. The lists, their cached flags and the last string
// stay, so the getters go on serving the old layout until the next Populate.
void TextGenerator::Invalidate()
{
    m_HasGenerated = false;
}

// Size, style and best fit are accepted only with a dynamic font. For other fonts they are reset
// with a warning: size 14 in bold with best fit on logs two warnings and comes back as size 0,
// Normal and best fit off. The caller's settings are not touched.
TextGenerationSettings TextGenerator::ValidatedSettings(const TextGenerationSettings& settings)
{
    // The font is tested before get_dynamic is called on it. A missing font fails the test and
    // gets the same corrections as a non-dynamic one.
    if (Object::op_Implicit(settings.font) && settings.font->get_dynamic())
    {
        return settings;
    }
    TextGenerationSettings validated = settings;
    if (validated.fontSize != 0 || validated.fontStyle != FontStyle::Normal)
    {
        LogWarning(ScriptTexts::kTextGeneratorSizeAndStyleWarning);
        validated.fontSize = 0;
        validated.fontStyle = FontStyle::Normal;
    }
    if (validated.resizeTextForBestFit)
    {
        LogWarning(ScriptTexts::kTextGeneratorBestFitWarning);
        validated.resizeTextForBestFit = false;
    }
    return validated;
}

// Measures by really generating the text with overflow allowed in both directions, so the width is
// that of the unwrapped lines. The generator is left holding this layout: verts, characters and
// lines read afterwards belong to the measurement until Populate is called with the real settings.
float TextGenerator::GetPreferredWidth(String* str, const TextGenerationSettings& settings)
{
    TextGenerationSettings copy = settings;
    copy.verticalOverflow = VerticalWrapMode::Overflow;
    copy.horizontalOverflow = HorizontalWrapMode::Overflow;
    // The result is read from the extents, so they have to be brought up to date whatever the
    // caller asked for.
    copy.updateBounds = true;
    Populate(str, copy);
    return get_rectExtents().m_Width;
}

// Like GetPreferredWidth, but the caller's horizontal mode is kept: with Wrap, the height depends
// on the width in generationExtents. Vertical overflow stops lines from being cut off before they
// are measured. This also replaces the current layout.
float TextGenerator::GetPreferredHeight(String* str, const TextGenerationSettings& settings)
{
    TextGenerationSettings copy = settings;
    copy.verticalOverflow = VerticalWrapMode::Overflow;
    copy.updateBounds = true;
    Populate(str, copy);
    return get_rectExtents().m_Height;
}

// Hands out the generator's own list, not a copy. A caller that holds on to it sees its contents
// change when a later generation is fetched, and edits made to it stay visible until then.
List<UIVertex>* TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts);
        // Set only after the fetch, so a fetch that raises is tried again on the next read.
        m_CachedVerts = true;
    }
    return m_Verts;
}

// Caches separately from the vertices and lines, so reading only one of the three fetches only
// that one.
List<UICharInfo>* TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}

List<UILineInfo>* TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}

// Meaningful for the last generation only; the two preferred-size methods switch updateBounds on
// before relying on it.
Rect TextGenerator::get_rectExtents()
{
    return s_GetRectExtents.Get<Rect(TextGenerator*)>()(this);
}

int32_t TextGenerator::get_vertexCount()
{
    return s_GetVertexCount.Get<int32_t(TextGenerator*)>()(this);
}

int32_t TextGenerator::get_characterCount()
{
    return s_GetCharacterCount.Get<int32_t(TextGenerator*)>()(this);
}

// Derives the count from the vertices, at four per character with one quad of four left out. For a
// string of 5, 24 vertices give (24 - 4) / 4 = 5, and 16 give 3, as when part of the text was cut
// off.
int32_t TextGenerator::get_characterCountVisible()
{
    if (m_LastString == nullptr || m_LastString->m_Length == 0)
    {
        return 0;
    }
    const int32_t quads = (get_vertexCount() - 4) / 4;
    // With no vertices the quotient is -1, which is raised to 0. The upper bound is the string's
    // length, so the result can serve as a count into the string.
    return quads < 0 ? 0 : (m_LastString->m_Length < quads ? m_LastString->m_Length : quads);
}

int32_t TextGenerator::get_lineCount()
{
    return s_GetLineCount.Get<int32_t(TextGenerator*)>()(this);
}

int32_t TextGenerator::get_fontSizeUsedForBestFit()
{
    return s_GetFontSizeUsedForBestFit.Get<int32_t(TextGenerator*)>()(this);
}

// Fills a list the caller supplies and leaves the cached list and its flag alone, so it reaches
// the engine on every call. GetCharacters and GetLines work the same way.
void TextGenerator::GetVertices(List<UIVertex>* vertices)
{
    GetVerticesInternal(vertices);
}

void TextGenerator::GetCharacters(List<UICharInfo>* characters)
{
    GetCharactersInternal(characters);
}

void TextGenerator::GetLines(List<UILineInfo>* lines)
{
    GetLinesInternal(lines);
}

// The array comes straight from the engine on each call and is not tied to the cached list, unlike
// the result of get_verts.
Managed::ArrayOf<UIVertex>* TextGenerator::GetVerticesArray()
{
    return s_GetVerticesArray.Get<Managed::ArrayOf<UIVertex>*(TextGenerator*)>()(this);
}

Managed::ArrayOf<UICharInfo>* TextGenerator::GetCharactersArray()
{
    return s_GetCharactersArray.Get<Managed::ArrayOf<UICharInfo>*(TextGenerator*)>()(this);
}

Managed::ArrayOf<UILineInfo>* TextGenerator::GetLinesArray()
{
    return s_GetLinesArray.Get<Managed::ArrayOf<UILineInfo>*(TextGenerator*)>()(this);
}

// Releases the engine side only; the managed lists and the last string stay with the object. The
// finalizer takes this same path.
void TextGenerator::Dispose()
{
    Dispose_cpp();
}

// Takes the root object type, as a finalizer is registered for any class, hence the cast. Only
// managed exceptions are absorbed; other C++ exceptions pass through.
void TextGenerator::Finalize(Managed::Object* self)
{
    // The base finalizer does nothing, so catching here is the same as raising it again after it.
    try
    {
        reinterpret_cast<TextGenerator*>(self)->Dispose();
    }
    catch (const Managed::ManagedException&)
    {
    }
}

void TextGenerator::Init()
{
    s_Init.Get<void(TextGenerator*)>()(this);
}

void TextGenerator::Dispose_cpp()
{
    s_Dispose.Get<void(TextGenerator*)>()(this);
}

// A static function with an explicit self, matching the flat argument list of the engine call.
// Vertical overflow comes before horizontal here, and several neighbors share a type, so swapped
// int or bool arguments would compile without complaint.
bool TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(
    TextGenerator* self, String* str, Font* font, Color* color, int32_t fontSize, float lineSpacing, FontStyle style,
    bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
    VerticalWrapMode verticalOverflow, HorizontalWrapMode horizontalOverflow, bool updateBounds, TextAnchor anchor,
    Vector2* extents, Vector2* pivot, bool generateOutOfBounds)
{
    using Fn = bool(TextGenerator*, String*, Font*, Color*, int32_t, float, FontStyle, bool, bool, int32_t, int32_t,
                    VerticalWrapMode, HorizontalWrapMode, bool, TextAnchor, Vector2*, Vector2*, bool);
    return s_Populate.Get<Fn>()(self, str, font, color, fontSize, lineSpacing, style, richText, resizeTextForBestFit,
                                resizeTextMinSize, resizeTextMaxSize, verticalOverflow, horizontalOverflow,
                                updateBounds, anchor, extents, pivot, generateOutOfBounds);
}

void TextGenerator::GetVerticesInternal(List<UIVertex>* vertices)
{
    // The engine's signature declares this parameter as System.Object, so the element type is not
    // part of the contract there. The typed pointer on this side is what keeps callers from
    // passing a list of the wrong items.
    s_GetVerticesInternal.Get<void(TextGenerator*, List<UIVertex>*)>()(this, vertices);
}

void TextGenerator::GetCharactersInternal(List<UICharInfo>* characters)
{
    s_GetCharactersInternal.Get<void(TextGenerator*, List<UICharInfo>*)>()(this, characters);
}

void TextGenerator::GetLinesInternal(List<UILineInfo>* lines)
{
    s_GetLinesInternal.Get<void(TextGenerator*, List<UILineInfo>*)>()(this, lines);
}

namespace
{
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// These strings are the names scripts see, paired with the C++ values, so renaming an enumerator
// in C++ leaves the script name as it is until the string is changed too.
Detail::EnumMember<TextAnchor> s_TextAnchorMembers[] = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};

Detail::EnumMember<HorizontalWrapMode> s_HorizontalWrapModeMembers[] = {
    {"Wrap", HorizontalWrapMode::Wrap},
    {"Overflow", HorizontalWrapMode::Overflow},
};

Detail::EnumMember<VerticalWrapMode> s_VerticalWrapModeMembers[] = {
    {"Truncate", VerticalWrapMode::Truncate},
    {"Overflow", VerticalWrapMode::Overflow},
};

// Initializers within one source file run from top to bottom, so the enums and the vertex,
// character and line structs are registered before the settings and the generator that use them.
Managed::Class* const s_TextAnchor = Detail::RegisterEnum("VorlaEngine", "TextAnchor", s_TextAnchorMembers);
Managed::Class* const s_HorizontalWrapMode =
    Detail::RegisterEnum("VorlaEngine", "HorizontalWrapMode", s_HorizontalWrapModeMembers);
Managed::Class* const s_VerticalWrapMode =
    Detail::RegisterEnum("VorlaEngine", "VerticalWrapMode", s_VerticalWrapModeMembers);

// simpleVert is registered by address, so scripts read and write the same object that C++ uses.
Managed::Class* const s_UIVertex = Managed::ClassBuilder<UIVertex>(kEngineImage, "VorlaEngine", "UIVertex")
                                       .Field<&UIVertex::position>("position")
                                       .Field<&UIVertex::normal>("normal")
                                       .Field<&UIVertex::color>("color")
                                       .Field<&UIVertex::uv0>("uv0")
                                       .Field<&UIVertex::uv1>("uv1")
                                       .Field<&UIVertex::tangent>("tangent")
                                       .StaticField<UIVertex>("simpleVert", &UIVertex::simpleVert)
                                       .Register();

Managed::Class* const s_UICharInfo = Managed::ClassBuilder<UICharInfo>(kEngineImage, "VorlaEngine", "UICharInfo")
                                         .Field<&UICharInfo::cursorPos>("cursorPos")
                                         .Field<&UICharInfo::charWidth>("charWidth")
                                         .Register();

Managed::Class* const s_UILineInfo = Managed::ClassBuilder<UILineInfo>(kEngineImage, "VorlaEngine", "UILineInfo")
                                         .Field<&UILineInfo::startCharIdx>("startCharIdx")
                                         .Field<&UILineInfo::height>("height")
                                         .Register();

using S = TextGenerationSettings;

// Script code reaches these members by the strings, so a renamed C++ field needs its string left
// alone. The two comparison helpers are registered as private and serve Equals.
Managed::Class* const s_TextGenerationSettings =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "TextGenerationSettings")
        .Field<&S::font>("font")
        .Field<&S::color>("color")
        .Field<&S::fontSize>("fontSize")
        .Field<&S::lineSpacing>("lineSpacing")
        .Field<&S::richText>("richText")
        .Field<&S::fontStyle>("fontStyle")
        .Field<&S::textAnchor>("textAnchor")
        .Field<&S::resizeTextForBestFit>("resizeTextForBestFit")
        .Field<&S::resizeTextMinSize>("resizeTextMinSize")
        .Field<&S::resizeTextMaxSize>("resizeTextMaxSize")
        .Field<&S::updateBounds>("updateBounds")
        .Field<&S::verticalOverflow>("verticalOverflow")
        .Field<&S::horizontalOverflow>("horizontalOverflow")
        .Field<&S::generationExtents>("generationExtents")
        .Field<&S::pivot>("pivot")
        .Field<&S::generateOutOfBounds>("generateOutOfBounds")
        .Method<&S::CompareColors>("CompareColors", kPrivate)
        .Method<&S::CompareVector2>("CompareVector2", kPrivate)
        .Method<&S::Equals>("Equals")
        .Register();

using G = TextGenerator;

// Construct is overloaded, so each constructor entry needs a cast to pick one of the two. Dispose
// is registered as virtual to fill the slot of the disposable interface, and the finalizer covers
// objects that were never disposed. The engine-facing methods are private to scripts, which go
// through the public wrappers.
Managed::Class* const s_TextGenerator =
    Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine", "TextGenerator")
        .Flags(Managed::kClassSealed)
        .Implements<Managed::DisposableInterface>()
        .Field<&G::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
        .Field<&G::m_LastString>("m_LastString", Managed::kFieldPrivate)
        .Field<&G::m_LastSettings>("m_LastSettings", Managed::kFieldPrivate)
        .Field<&G::m_HasGenerated>("m_HasGenerated", Managed::kFieldPrivate)
        .Field<&G::m_LastValid>("m_LastValid", Managed::kFieldPrivate)
        .Field<&G::m_Verts>("m_Verts", Managed::kFieldPrivate)
        .Field<&G::m_Characters>("m_Characters", Managed::kFieldPrivate)
        .Field<&G::m_Lines>("m_Lines", Managed::kFieldPrivate)
        .Field<&G::m_CachedVerts>("m_CachedVerts", Managed::kFieldPrivate)
        .Field<&G::m_CachedCharacters>("m_CachedCharacters", Managed::kFieldPrivate)
        .Field<&G::m_CachedLines>("m_CachedLines", Managed::kFieldPrivate)
        .Constructor<static_cast<void (*)(G*)>(&G::Construct)>()
        .Constructor<static_cast<void (*)(G*, int32_t)>(&G::Construct)>()
        .Method<&G::Populate>("Populate")
        .Method<&G::PopulateAlways>("PopulateAlways", kPrivate)
        .Method<&G::Invalidate>("Invalidate")
        .Method<&G::GetPreferredWidth>("GetPreferredWidth")
        .Method<&G::GetPreferredHeight>("GetPreferredHeight")
        .Method<&G::ValidatedSettings>("ValidatedSettings", kPrivate)
        .Method<&G::get_verts>("get_verts")
        .Method<&G::get_characters>("get_characters")
        .Method<&G::get_lines>("get_lines")
        .Method<&G::get_rectExtents>("get_rectExtents")
        .Method<&G::get_vertexCount>("get_vertexCount")
        .Method<&G::get_characterCount>("get_characterCount")
        .Method<&G::get_characterCountVisible>("get_characterCountVisible")
        .Method<&G::get_lineCount>("get_lineCount")
        .Method<&G::get_fontSizeUsedForBestFit>("get_fontSizeUsedForBestFit")
        .Method<&G::GetVertices>("GetVertices")
        .Method<&G::GetCharacters>("GetCharacters")
        .Method<&G::GetLines>("GetLines")
        .Method<&G::GetVerticesArray>("GetVerticesArray")
        .Method<&G::GetCharactersArray>("GetCharactersArray")
        .Method<&G::GetLinesArray>("GetLinesArray")
        .Method<&G::Dispose>("Dispose", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&G::Init>("Init", kPrivate)
        .Method<&G::Dispose_cpp>("Dispose_cpp", kPrivate)
        .Method<&G::INTERNAL_CALL_Populate_Internal_cpp>("INTERNAL_CALL_Populate_Internal_cpp", kPrivate)
        .Method<&G::GetVerticesInternal>("GetVerticesInternal", kPrivate)
        .Method<&G::GetCharactersInternal>("GetCharactersInternal", kPrivate)
        .Method<&G::GetLinesInternal>("GetLinesInternal", kPrivate)
        .Finalizer(&G::Finalize)
        .Register();
} // namespace
} // namespace VorlaEngine
