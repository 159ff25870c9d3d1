// The internal calls of the script-side TextGenerator, TextMesh and Font classes.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/TextMesh.h"

#include <algorithm>
#include <cstring>

namespace
{
using TextRenderingPrivate::NativeTextGenerator;
using TextRenderingPrivate::UICharInfo;
using TextRenderingPrivate::UILineInfo;

constexpr char kGetRefMessage[] = "GetRef";
constexpr char kNullListMessage[] = "The results list cannot be null";
constexpr char kWrongListMessage[] = "The results list holds items of another type";

// The script object's native generator; a disposed or never initialised one raises "GetRef".
NativeTextGenerator& GeneratorSelf(ScriptingObjectPtr self)
{
    // The script object's first field holds the native pointer. A null object and a cleared field
    // both end up as a null generator, so either one leads to the same exception.
    auto* generator = self != nullptr ? static_cast<NativeTextGenerator*>(*FirstFieldOf(self)) : nullptr;
    if (generator == nullptr)
    {
        // The raise has to leave the function, because the dereference that follows has no path
        // for a null pointer.
        RaiseNullReferenceException("%s", kGetRefMessage);
    }
    return *generator;
}

// Gives the script object a generator that it owns through its first field;
// TextGenerator_Dispose_cpp is the counterpart that frees it. The field must be null or hold a
// pointer made here, since whatever it holds is deleted.
void TextGenerator_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
    {
        RaiseNullReferenceException("%s", kGetRefMessage);
    }
    void** field = FirstFieldOf(self);
    // A second Init replaces the generator instead of leaking the first.
    delete static_cast<NativeTextGenerator*>(*field);
    *field = new NativeTextGenerator();
}

void TextGenerator_Dispose_cpp(ScriptingObjectPtr self)
{
    // Unlike the other generator calls, disposing a null object returns quietly instead of
    // raising. Disposing twice is harmless too, as the field is null by then and deleting null
    // does nothing.
    if (self == nullptr)
    {
        return;
    }
    void** field = FirstFieldOf(self);
    delete static_cast<NativeTextGenerator*>(*field);
    // Cleared so that the finalizer after an explicit Dispose frees nothing twice.
    *field = nullptr;
}

// Packs the script arguments into one request and hands it to the generator with the converted
// text. The color, extents and pivot arrive by pointer and are read without a check, so the script
// side must pass real values. The result says whether the generator is valid after this run, which
// also decides whether the count getters report anything.
bool TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(ScriptingObjectPtr self, ScriptingStringPtr str,
                                                       ScriptingObjectPtr font, const ColorRGBAf* color,
                                                       int32_t fontSize, float lineSpacing, int32_t style,
                                                       bool richText, bool bestFit, int32_t minSize, int32_t maxSize,
                                                       int32_t verticalOverflow, int32_t horizontalOverflow,
                                                       bool updateBounds, int32_t anchor, const Vector2f* extents,
                                                       const Vector2f* pivot, bool generateOutOfBounds)
{
    // Resolved first, so a disposed generator raises before any argument is read or converted.
    NativeTextGenerator& generator = GeneratorSelf(self);
    TextRenderingPrivate::TextGenerationRequest request;
    request.font = ResolveOrNullAs<TextRenderingPrivate::Font>(font);
    // The float color is packed into one 32-bit word, the form in which the layout pass takes its
    // color.
    request.color = ColorRGBA32::FromColorRGBAf(*color).GetWord();
    request.fontSize = fontSize;
    request.fontStyle = style;
    request.richText = richText;
    request.bestFit = bestFit;
    request.lineSpacing = lineSpacing;
    request.minSize = minSize;
    request.maxSize = maxSize;
    request.verticalOverflow = verticalOverflow;
    request.horizontalOverflow = horizontalOverflow;
    request.updateBounds = updateBounds;
    request.anchor = anchor;
    request.extents = *extents;
    request.pivot = *pivot;
    request.generateOutOfBounds = generateOutOfBounds;
    // The converted string needs a name here: Populate reads through its c_str() pointer, which
    // must stay valid for the whole call.
    const EngineString text = ScriptingStringToEngineString(str);
    generator.Populate(text.c_str(), int32_t(text.size()), request);
    return generator.IsValid();
}

Rectf TextGenerator_get_rectExtents(ScriptingObjectPtr self)
{
    // The rect starts at the origin and takes its size from the generator. Validity is not
    // consulted, unlike in the count getters, so the size is reported even when those return zero.
    const NativeTextGenerator& generator = GeneratorSelf(self);
    return Rectf(0.0f, 0.0f, generator.GetRectWidth(), generator.GetRectHeight());
}

int32_t TextGenerator_get_vertexCount(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    // An invalid generator reports zero, whatever its buffers still hold. The character and line
    // counts follow the same rule.
    return generator.IsValid() ? generator.GetVertexCount() : 0;
}

int32_t TextGenerator_get_characterCount(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    return generator.IsValid() ? int32_t(generator.GetCharacters().size()) : 0;
}

int32_t TextGenerator_get_lineCount(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    return generator.IsValid() ? int32_t(generator.GetLines().size()) : 0;
}

int32_t TextGenerator_get_fontSizeUsedForBestFit(ScriptingObjectPtr self)
{
    return GeneratorSelf(self).GetFontSizeUsedForBestFit();
}

ScriptingClassPtr EngineValueClass(const char* name)
{
    // The record classes are looked up by name, so the names passed in must match the script-side
    // structs exactly.
    return GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine", name);
}

// Copies `count` records into the list: a new item array of exactly that length when the old one is
// shorter, the count set and the version advanced. A list of records of another size would be
// written past its items, so it is refused.
template <class T>
void CopyIntoList(ScriptingObjectPtr list, const T* records, size_t count)
{
    if (list == nullptr)
    {
        RaiseArgumentException("%s", kNullListMessage);
    }
    // The list's item array is found through its field, and the element class comes from that
    // field's type. This lets one template serve vertices, characters and lines.
    ScriptingFieldPtr itemsField = GetScriptingListItemsField(GetScriptingObjectClass(list));
    ScriptingClassPtr elementClass =
        itemsField != nullptr ? GetScriptingElementClass(GetScriptingFieldType(itemsField)) : nullptr;
    // The records are copied as raw bytes, so the script struct must have the same size as T for
    // the items to line up.
    if (elementClass == nullptr || GetScriptingValueSize(elementClass) != sizeof(T))
    {
        RaiseArgumentException("%s", kWrongListMessage);
    }
    // Only the items field is looked up; the count and the version are taken to lie directly
    // behind it. With 8-byte references and items at offset 16, the count is at 24 and the version
    // at 28. A list class with another field order would break this.
    char* base = reinterpret_cast<char*>(list) + GetScriptingFieldOffset(itemsField);
    auto* items = reinterpret_cast<ScriptingArrayPtr*>(base);
    auto* size = reinterpret_cast<int32_t*>(base + sizeof(ScriptingArrayPtr));
    auto* version = reinterpret_cast<int32_t*>(base + sizeof(ScriptingArrayPtr) + sizeof(int32_t));
    const int32_t length = int32_t(count);
    // A long enough array is kept and only the count changes. With 10 slots and 6 new records the
    // array stays, the count becomes 6 and slots 6 to 9 keep their old contents beyond the count.
    if (*items == nullptr || GetScriptingArrayLength(*items) < length)
    {
        // The new array is stored only after the allocation is known to have worked, so a failure
        // leaves the list as it was.
        ScriptingArrayPtr array = NewScriptingArray(elementClass, int32_t(sizeof(T)), length);
        if (array == nullptr)
        {
            RaiseScriptingException("System", "OutOfMemoryException", "%s", "Out of memory.");
        }
        *items = array;
    }
    // With no records there may be no source buffer and no element 0 to point at, so the copy is
    // skipped; the count and version are still written.
    if (length > 0)
    {
        std::memcpy(GetScriptingArrayElementPtr(*items, 0, int32_t(sizeof(T))), records, count * sizeof(T));
    }
    *size = length;
    *version += 1;
}

// Makes a new script array that holds exactly the given records; a count of zero gives an empty
// array, not null. The element size is taken from T without comparing it with the script class, so
// the two layouts have to be kept in step by hand.
template <class T>
ScriptingArrayPtr NewRecordArray(const char* className, const T* records, size_t count)
{
    ScriptingArrayPtr array = NewScriptingArray(EngineValueClass(className), int32_t(sizeof(T)), int32_t(count));
    if (array == nullptr)
    {
        RaiseScriptingException("System", "OutOfMemoryException", "%s", "Out of memory.");
    }
    if (count > 0)
    {
        std::memcpy(GetScriptingArrayElementPtr(array, 0, int32_t(sizeof(T))), records, count * sizeof(T));
    }
    return array;
}

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    // The list variants copy the whole buffer and don't ask whether the generator is valid. The
    // array variants below return an empty array for an invalid one.
    CopyIntoList(list, generator.GetVertices().data(), generator.GetVertices().size());
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    CopyIntoList(list, generator.GetCharacters().data(), generator.GetCharacters().size());
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    CopyIntoList(list, generator.GetLines().data(), generator.GetLines().size());
}

ScriptingArrayPtr TextGenerator_GetVerticesArray(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    // The vertex count is kept apart from the buffer, so it is clamped at both ends: a negative
    // count becomes 0, and a count of 12 with 8 vertices stored becomes 8. The copy therefore
    // can't read past the buffer.
    const size_t count = generator.IsValid()
                             ? std::min(size_t(std::max(generator.GetVertexCount(), 0)), generator.GetVertices().size())
                             : 0;
    return NewRecordArray("UIVertex", generator.GetVertices().data(), count);
}

ScriptingArrayPtr TextGenerator_GetCharactersArray(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    const size_t count = generator.IsValid() ? generator.GetCharacters().size() : 0;
    return NewRecordArray("UICharInfo", generator.GetCharacters().data(), count);
}

ScriptingArrayPtr TextGenerator_GetLinesArray(ScriptingObjectPtr self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    const size_t count = generator.IsValid() ? generator.GetLines().size() : 0;
    return NewRecordArray("UILineInfo", generator.GetLines().data(), count);
}

TextRenderingPrivate::TextMesh& TextMeshSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<TextRenderingPrivate::TextMesh>(self);
}

ScriptingStringPtr TextMesh_get_text(ScriptingObjectPtr self)
{
    const EngineString& text = TextMeshSelf(self).GetText();
    // The length is passed along, so the script string doesn't depend on where a terminator lies.
    return NewScriptingStringWithLength(text.c_str(), int32_t(text.size()));
}

void TextMesh_set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    TextRenderingPrivate::TextMesh& mesh = TextMeshSelf(self);
    mesh.SetText(ScriptingStringToEngineString(value));
}

void TextMesh_set_font(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    // The mesh is given the font's instance ID, not a pointer to the font.
    TextMeshSelf(self).SetFont(GetScriptingObjectInstanceID(font));
}

void TextMesh_set_fontSize(ScriptingObjectPtr self, int32_t size)
{
    TextMeshSelf(self).SetFontSize(size);
}

void TextMesh_set_characterSize(ScriptingObjectPtr self, float size)
{
    TextMeshSelf(self).SetCharacterSize(size);
}

void TextMesh_set_richText(ScriptingObjectPtr self, bool richText)
{
    TextMeshSelf(self).SetRichText(richText);
}

void TextMesh_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    TextMeshSelf(self).SetColor(ColorRGBA32::FromColorRGBAf(*color));
}

TextRenderingPrivate::Font& FontSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<TextRenderingPrivate::Font>(self);
}

ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    const TextRenderingPrivate::Font& font = FontSelf(self);
    // The font refers to its material by instance ID, which is looked up on each call. An object
    // that isn't a Material turns into null in the dynamic_cast.
    return ScriptObjectOf(dynamic_cast<Material*>(DereferenceInstanceID(font.GetDefaultMaterial().GetInstanceID())));
}

bool Font_HasCharacter(ScriptingObjectPtr self, char16_t c)
{
    // The script call carries only the character; the other two arguments are fixed at zero.
    return FontSelf(self).HasCharacter(c, 0, 0);
}

bool Font_get_dynamic(ScriptingObjectPtr self)
{
    return FontSelf(self).IsDynamic();
}

int32_t Font_get_fontSize(ScriptingObjectPtr self)
{
    return FontSelf(self).GetFontSize();
}

// Builds the registered name and the function name from one token: Init gives
// "VorlaEngine.TextGenerator::Init" and &TextGenerator_Init. A function must therefore be named
// TextGenerator_ plus the exact script-side method name, or the line won't compile or won't match.
#define TEXT_GENERATOR_CALL(name)                                                                                      \
    const InternalCallRegistration s_TextGenerator_##name("VorlaEngine.TextGenerator::" #name, &TextGenerator_##name)

TEXT_GENERATOR_CALL(Init);
TEXT_GENERATOR_CALL(Dispose_cpp);
TEXT_GENERATOR_CALL(INTERNAL_CALL_Populate_Internal_cpp);
TEXT_GENERATOR_CALL(get_rectExtents);
TEXT_GENERATOR_CALL(get_vertexCount);
TEXT_GENERATOR_CALL(GetVerticesInternal);
TEXT_GENERATOR_CALL(GetVerticesArray);
TEXT_GENERATOR_CALL(get_characterCount);
TEXT_GENERATOR_CALL(GetCharactersInternal);
TEXT_GENERATOR_CALL(GetCharactersArray);
TEXT_GENERATOR_CALL(get_lineCount);
TEXT_GENERATOR_CALL(GetLinesInternal);
TEXT_GENERATOR_CALL(GetLinesArray);
TEXT_GENERATOR_CALL(get_fontSizeUsedForBestFit);

// TextMesh and Font calls are registered one by one. The strings have to equal the script-side
// method names, where property accessors carry the get_ and set_ prefixes. A function without an
// entry here can't be reached from scripts by this route.
const InternalCallRegistration s_TextMeshGetText("VorlaEngine.TextMesh::get_text", &TextMesh_get_text);
const InternalCallRegistration s_TextMeshSetText("VorlaEngine.TextMesh::set_text", &TextMesh_set_text);
const InternalCallRegistration s_TextMeshSetFont("VorlaEngine.TextMesh::set_font", &TextMesh_set_font);
const InternalCallRegistration s_TextMeshSetFontSize("VorlaEngine.TextMesh::set_fontSize", &TextMesh_set_fontSize);
const InternalCallRegistration s_TextMeshSetCharacterSize("VorlaEngine.TextMesh::set_characterSize",
                                                          &TextMesh_set_characterSize);
const InternalCallRegistration s_TextMeshSetRichText("VorlaEngine.TextMesh::set_richText", &TextMesh_set_richText);
const InternalCallRegistration s_TextMeshSetColor("VorlaEngine.TextMesh::INTERNAL_set_color",
                                                  &TextMesh_INTERNAL_set_color);

const InternalCallRegistration s_FontGetMaterial("VorlaEngine.Font::get_material", &Font_get_material);
const InternalCallRegistration s_FontHasCharacter("VorlaEngine.Font::HasCharacter", &Font_HasCharacter);
const InternalCallRegistration s_FontGetDynamic("VorlaEngine.Font::get_dynamic", &Font_get_dynamic);
const InternalCallRegistration s_FontGetFontSize("VorlaEngine.Font::get_fontSize", &Font_get_fontSize);
} // namespace
