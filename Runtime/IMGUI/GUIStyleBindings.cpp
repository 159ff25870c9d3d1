// The internal calls of the script-side GUIStyleState, RectOffset and GUIStyle classes. Each wrapper
// keeps its native record in its first field ("m_Ptr"); a state or offset taken from a style points
// into that style and names it in "m_SourceStyle".
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/GUIBindingSupport.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;

// The record a style-state or offset wrapper holds; when it names a source style the record lives
// inside that style and is not the wrapper's to free.
bool PointsIntoStyle(Obj self)
{
    // A class without this field is treated like one whose field is null: the record is then the
    // wrapper's own to free.
    ScriptingFieldPtr source = GetScriptingFieldFromName(GetScriptingObjectClass(self), "m_SourceStyle");
    return source != nullptr &&
           *reinterpret_cast<Obj*>(reinterpret_cast<char*>(self) + GetScriptingFieldOffset(source)) != nullptr;
}

// The records script wrappers own, until the wrapper frees them. The collector may never finalise
// a wrapper before the program ends; its record is then freed with the program.
class OwnedRecords
{
public:
    using Free = void (*)(void*);

    // Runs at static destruction and calls the stored functions while walking the map. They must
    // be the plain delete functions, not FreeOwned or FreeOwnedStyle, whose Remove would erase
    // entries under this loop.
    ~OwnedRecords()
    {
        for (const auto& [record, free] : m_Records)
        {
            free(record);
        }
    }

    // emplace keeps an entry that already exists, so an address has to leave the map before the
    // allocator can hand it out for a new record.
    void Add(void* record, Free free)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records.emplace(record, free);
    }

    // Drops only the entry and leaves the deleting to the caller. An address that is not in the
    // map is ignored.
    void Remove(void* record)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records.erase(record);
    }

private:
    // Guards the map in Add and Remove. The destructor takes no lock, so it relies on no other
    // thread still using the map by then.
    std::mutex m_Mutex;
    // Maps a record's address to the function that deletes it, because the void* key no longer
    // tells which type it was made as.
    std::unordered_map<void*, Free> m_Records;
};

OwnedRecords& GetOwnedRecords()
{
    // Built on first use, so it is ready for whichever wrapper comes first, and the language makes
    // that first construction thread-safe.
    static OwnedRecords records;
    return records;
}

// The pointer must have been a Record* when it became void*: the cast back adjusts nothing, and
// delete runs the destructor of exactly this type.
template <class Record>
void DeleteRecord(void* record)
{
    delete static_cast<Record*>(record);
}

// Goes back through GUIStyleValue, the type the address was stored as, then down to GUIStyle, so
// that delete sees the type that new created.
void DeleteStyle(void* record)
{
    delete &GUIStyle::FromValue(*static_cast<GUIStyleValue*>(record));
}

template <class Record>
void FreeOwned(void* record)
{
    // The entry goes first. Once the record is deleted its address may be reused, and the Add for
    // the new record would then meet the stale entry and be ignored.
    GetOwnedRecords().Remove(record);
    DeleteRecord<Record>(record);
}

// Styles need their own pair because FreeOwned would cast the void* straight to GUIStyle and skip
// the GUIStyleValue step in DeleteStyle.
void FreeOwnedStyle(void* record)
{
    GetOwnedRecords().Remove(record);
    DeleteStyle(record);
}

// Registers the plain DeleteRecord, so a record whose wrapper is never cleaned up still goes at
// program end, while ordinary cleanup passes through FreeOwned and leaves the map first.
template <class Record>
Record* NewOwned()
{
    auto* record = new Record();
    GetOwnedRecords().Add(record, &DeleteRecord<Record>);
    return record;
}

// Finalizers call these on the collector's thread: there the field is cleared at once and the
// record is freed on the main thread's next drain, so no GUI state is touched off the main thread.
void Release(MainThreadRelease release, void* record)
{
    if (!CurrentThreadIsMainThread())
    {
        QueueMainThreadRelease(release, record);
        return;
    }
    // On the main thread the record is gone when this returns, so a caller has to clear the
    // wrapper's field beforehand.
    release(record);
}

// Serves state and offset wrappers alike. A null wrapper or an already cleared field frees
// nothing, so an explicit cleanup followed by the finalizer does not free the record twice.
template <class Record>
void Cleanup(Obj self)
{
    if (self == nullptr)
    {
        return;
    }
    // A reference to the wrapper's own field, so the assignment of null below reaches the wrapper
    // and not a local copy.
    void*& field = *FirstFieldOf(self);
    void* record = field;
    field = nullptr;
    // A wrapper that points into a style only loses its pointer. Its record was not allocated on
    // its own, and deleting it would free an address in the middle of a GUIStyle.
    if (record != nullptr && !PointsIntoStyle(self))
    {
        Release(&FreeOwned<Record>, record);
    }
}

// Works for a wrapper with its own record and for one pointing into a style; in the second case a
// write through the result changes the style itself, with no copying back.
GUIStyleState& State(Obj self)
{
    return *static_cast<GUIStyleState*>(GetWrappedRecord(self));
}

RectOffset& Offsets(Obj self)
{
    return *static_cast<RectOffset*>(GetWrappedRecord(self));
}

// The field holds the address as a GUIStyleValue, the way GUIStyle_Init stored it, so the cast
// names that type first and FromValue steps down to GUIStyle.
GUIStyle& Style(Obj self)
{
    return GUIStyle::FromValue(*static_cast<GUIStyleValue*>(GetWrappedRecord(self)));
}

// With a count of 4, indices 0 to 3 pass and 4 raises "index 4 is outside 0 to 3". The callers use
// the index straight afterwards without a check of their own.
void CheckIndex(int32_t index, int32_t count, const char* what)
{
    if (index < 0 || index >= count)
    {
        RaiseArgumentException("%s index %d is outside 0 to %d", what, index, count - 1);
    }
}

void GUIStyleState_Init(Obj self)
{
    *FirstFieldOf(RaiseIfNull(self)) = NewOwned<GUIStyleState>();
}

void GUIStyleState_Cleanup(Obj self)
{
    Cleanup<GUIStyleState>(self);
}

// Stores an instance ID and no pointer. A value that does not resolve to a Texture2D, null
// included, leaves the cast null and stores 0.
void GUIStyleState_SetBackgroundInternal(Obj self, Obj value)
{
    GUIStyleState& state = State(self);
    auto* texture = dynamic_cast<Texture2D*>(ResolveLiveOrNull(value));
    state.background.instanceID = texture != nullptr ? texture->GetInstanceID() : 0;
}

// Looks the ID up on each read, so the state holds no texture pointer between calls. An ID that
// leads to no Texture2D hands null to ScriptObjectOf.
Obj GUIStyleState_GetBackgroundInternal(Obj self)
{
    return ScriptObjectOf(dynamic_cast<Texture2D*>(DereferenceInstanceID(State(self).background.instanceID)));
}

// Copies channel by channel because the stored colour is a type of its own. The values are not
// clamped to 0 to 1.
void GUIStyleState_INTERNAL_set_textColor(Obj self, const ColorRGBAf& value)
{
    StyleColorValue& color = State(self).textColor;
    color.r = value.r;
    color.g = value.g;
    color.b = value.b;
    color.a = value.a;
}

void RectOffset_Init(Obj self)
{
    *FirstFieldOf(RaiseIfNull(self)) = NewOwned<RectOffset>();
}

void RectOffset_Cleanup(Obj self)
{
    Cleanup<RectOffset>(self);
}

int32_t RectOffset_get_left(Obj self)
{
    return Offsets(self).left;
}

int32_t RectOffset_get_right(Obj self)
{
    return Offsets(self).right;
}

int32_t RectOffset_get_top(Obj self)
{
    return Offsets(self).top;
}

int32_t RectOffset_get_bottom(Obj self)
{
    return Offsets(self).bottom;
}

// The four setters store the number as given, negative values included, so the sums and the
// rectangle arithmetic below have to take any integer.
void RectOffset_set_left(Obj self, int32_t value)
{
    Offsets(self).left = value;
}

void RectOffset_set_right(Obj self, int32_t value)
{
    Offsets(self).right = value;
}

void RectOffset_set_top(Obj self, int32_t value)
{
    Offsets(self).top = value;
}

void RectOffset_set_bottom(Obj self, int32_t value)
{
    Offsets(self).bottom = value;
}

// Wrapping sums, as the script side's integers wrap.
int32_t WrappingSum(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++ while unsigned addition wraps: 2147483647 + 1 gives
    // 2147483648 unsigned, which reads back as -2147483648.
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t RectOffset_get_horizontal(Obj self)
{
    const RectOffset& offsets = Offsets(self);
    return WrappingSum(offsets.left, offsets.right);
}

int32_t RectOffset_get_vertical(Obj self)
{
    const RectOffset& offsets = Offsets(self);
    return WrappingSum(offsets.top, offsets.bottom);
}

// Moves the corner in by left and top and takes both edges off each size. With left 4, right 6,
// top 2 and bottom 3, (10, 20, 100, 50) becomes (14, 22, 90, 45). Nothing is clamped: a width of 8
// would become -2. Each edge is turned into a float before subtracting, so no integer sum can
// overflow.
Rectf RectOffset_INTERNAL_CALL_Remove(Obj self, const Rectf& rect)
{
    const RectOffset& o = Offsets(self);
    return Rectf(rect.x + float(o.left), rect.y + float(o.top), rect.width - float(o.left) - float(o.right),
                 rect.height - float(o.top) - float(o.bottom));
}

void GUIStyle_Init(Obj self)
{
    // Checked before the allocation, so a null wrapper raises without leaving a registered record
    // behind.
    RaiseIfNull(self);
    auto* style = new GUIStyle();
    // The registry, the wrapper's field and DeleteStyle all have to use the address as a
    // GUIStyleValue pointer, since a void* keeps no type to convert from.
    GUIStyleValue* value = style;
    GetOwnedRecords().Add(value, &DeleteStyle);
    *FirstFieldOf(self) = value;
}

void GUIStyle_Cleanup(Obj self)
{
    if (self == nullptr)
    {
        return;
    }
    void*& field = *FirstFieldOf(self);
    void* record = field;
    field = nullptr;
    // There is no source check here, as a style wrapper owns its whole record. States and offsets
    // inside it go too; the cleanup of wrappers pointing at them never reads the record, so the
    // finalizers may run in either order.
    if (record != nullptr)
    {
        Release(&FreeOwnedStyle, record);
    }
}

// Makes a script string on each call. The name travels as a C string, so it would end at an
// embedded zero character.
Str GUIStyle_get_name(Obj self)
{
    return NewScriptingString(Style(self).name.c_str());
}

void GUIStyle_set_name(Obj self, Str value)
{
    GUIStyle& style = Style(self);
    style.name = ScriptingStringToEngineString(value);
}

// Returns an address inside the style's record, not a copy. It stays good only as long as that
// record, and must not be freed by itself.
void* GUIStyle_GetStyleStatePtr(Obj self, int32_t index)
{
    GUIStyle& style = Style(self);
    // Has to come before GetState, which indexes the array without a check.
    CheckIndex(index, GUIStyleValue::kStateCount, "GUIStyle state");
    return &style.GetState(index);
}

void* GUIStyle_GetRectOffsetPtr(Obj self, int32_t index)
{
    GUIStyle& style = Style(self);
    CheckIndex(index, 4, "GUIStyle offset");
    return &style.GetOffset(index);
}

// Copies the values into the style, so later changes to the source do not reach it. The source
// arrives as a bare record pointer and not as a wrapper, hence the null check here.
void GUIStyle_AssignRectOffset(Obj self, int32_t index, void* source)
{
    GUIStyle& style = Style(self);
    CheckIndex(index, 4, "GUIStyle offset");
    if (source == nullptr)
    {
        RaiseNullReferenceException("GetRef");
    }
    style.GetOffset(index) = *static_cast<const RectOffset*>(source);
}

// Enumerations cross to the script side as plain integers; this one holds the GUIImagePosition
// values.
int32_t GUIStyle_get_imagePosition(Obj self)
{
    return Style(self).imagePosition;
}

// Stored without a range check, as is the clipping mode below, so code that reads the field can
// meet a value outside its enumeration.
void GUIStyle_set_alignment(Obj self, int32_t value)
{
    Style(self).alignment = value;
}

bool GUIStyle_get_wordWrap(Obj self)
{
    return Style(self).wordWrap;
}

void GUIStyle_set_wordWrap(Obj self, bool value)
{
    Style(self).wordWrap = value;
}

bool GUIStyle_get_richText(Obj self)
{
    return Style(self).richText;
}

void GUIStyle_set_richText(Obj self, bool value)
{
    Style(self).richText = value;
}

void GUIStyle_set_clipping(Obj self, int32_t value)
{
    Style(self).textClipping = value;
}

float GUIStyle_get_fixedWidth(Obj self)
{
    return Style(self).fixedWidth;
}

float GUIStyle_get_fixedHeight(Obj self)
{
    return Style(self).fixedHeight;
}

bool GUIStyle_get_stretchWidth(Obj self)
{
    return Style(self).stretchWidth;
}

void GUIStyle_set_stretchWidth(Obj self, bool value)
{
    Style(self).stretchWidth = value;
}

bool GUIStyle_get_stretchHeight(Obj self)
{
    return Style(self).stretchHeight;
}

void GUIStyle_set_stretchHeight(Obj self, bool value)
{
    Style(self).stretchHeight = value;
}

// The measuring and drawing calls take the native record's address as a handle, so StyleFromHandle
// replaces the wrapper lookup that Style does.
float GUIStyle_Internal_GetLineHeight(void* target)
{
    return StyleFromHandle(target).GetLineHeight();
}

// Works like the background setter: a value that is not a font stores 0, and GetFont then falls
// back to the GUI default font.
void GUIStyle_SetFontInternal(Obj self, Obj value)
{
    GUIStyle& style = Style(self);
    auto* font = dynamic_cast<TextRenderingPrivate::Font*>(ResolveLiveOrNull(value));
    style.font.instanceID = font != nullptr ? font->GetInstanceID() : 0;
}

void GUIStyle_set_fontSize(Obj self, int32_t value)
{
    Style(self).fontSize = value;
}

// The script side's Internal_DrawArguments, field for field.
struct DrawArguments
{
    // Order and sizes here are a contract with the script side: inserting, moving or resizing a
    // field makes every later one read the wrong bytes.
    void* target;
    Rectf position;
    // The flags are four-byte integers and not bools. A one-byte flag here would shift the ones
    // after it.
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

void GUIStyle_Internal_Draw(Obj content, const DrawArguments& arguments)
{
    // The caller has already worked out the interaction flags; any nonzero integer counts as true.
    GUIStyle& style = StyleFromHandle(arguments.target);
    style.Draw(GetGUIStateForCall(), arguments.position, GetTempNativeGUIContent(content), arguments.isHover != 0,
               arguments.isActive != 0, arguments.on != 0, arguments.hasKeyboardFocus != 0);
}

// Takes a control ID in place of the hover, active and focus flags, which DrawControl finds
// itself; only the on flag still comes from the caller.
void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* style, const Rectf& position, Obj content, int32_t controlID, bool on)
{
    GUIStyle& native = StyleFromHandle(style);
    native.DrawControl(GetGUIStateForCall(), position, GetTempNativeGUIContent(content), controlID, on);
}

// Null, or an object that is not a font, passes null on. The setting matters to styles without a
// usable font of their own, as GetFont tries the style's font first.
void GUIStyle_SetDefaultFont(Obj font)
{
    SetGUIDefaultFont(dynamic_cast<TextRenderingPrivate::Font*>(ResolveLiveOrNull(font)));
}

// The result goes out through a pointer. The right side of the assignment is evaluated first, so
// the position is worked out before ret is checked; the size call below behaves the same way.
void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, const Rectf& position, Obj content,
                                                            int32_t cursorStringIndex, Vector2f* ret)
{
    GUIStyle& style = StyleFromHandle(target);
    *RaiseIfNull(ret) = style.GetCursorPixelPosition(position, GetTempNativeGUIContent(content), cursorStringIndex);
}

void GUIStyle_Internal_CalcSize(void* target, Obj content, Vector2f* ret)
{
    GUIStyle& style = StyleFromHandle(target);
    *RaiseIfNull(ret) = style.CalcSize(GetTempNativeGUIContent(content));
}

float GUIStyle_Internal_CalcHeight(void* target, Obj content, float width)
{
    return StyleFromHandle(target).CalcHeight(GetTempNativeGUIContent(content), width);
}

void GUIStyle_Internal_CalcMinMaxWidth(void* target, Obj content, float* minWidth, float* maxWidth)
{
    GUIStyle& style = StyleFromHandle(target);
    // CalcMinMaxWidth needs references, which cannot be bound to a null pointer, so it fills
    // locals and the pointers are checked only when the results are written out.
    float low = 0.0f;
    float high = 0.0f;
    style.CalcMinMaxWidth(GetTempNativeGUIContent(content), low, high);
    *RaiseIfNull(minWidth) = low;
    *RaiseIfNull(maxWidth) = high;
}

#define GUI_ICALL(klass, method)                                                                                       \
    const InternalCallRegistration s_##klass##_##method("VorlaEngine." #klass "::" #method, &klass##_##method)

// These objects are constructed during static initialisation, each tying a script method's full
// name to its function. The text has to match the script declaration exactly, and the function's
// parameters have to match that method's.
const InternalCallRegistration s_GUIStyleState_Init("VorlaEngine.GUIStyleState::Init", &GUIStyleState_Init);
const InternalCallRegistration s_GUIStyleState_Cleanup("VorlaEngine.GUIStyleState::Cleanup", &GUIStyleState_Cleanup);
const InternalCallRegistration s_GUIStyleState_SetBackgroundInternal("VorlaEngine.GUIStyleState::SetBackgroundInternal",
                                                                     &GUIStyleState_SetBackgroundInternal);
const InternalCallRegistration s_GUIStyleState_GetBackgroundInternal("VorlaEngine.GUIStyleState::GetBackgroundInternal",
                                                                     &GUIStyleState_GetBackgroundInternal);
const InternalCallRegistration
    s_GUIStyleState_INTERNAL_set_textColor("VorlaEngine.GUIStyleState::INTERNAL_set_textColor",
                                           &GUIStyleState_INTERNAL_set_textColor);
const InternalCallRegistration s_RectOffset_Init("VorlaEngine.RectOffset::Init", &RectOffset_Init);
const InternalCallRegistration s_RectOffset_Cleanup("VorlaEngine.RectOffset::Cleanup", &RectOffset_Cleanup);
const InternalCallRegistration s_RectOffset_get_left("VorlaEngine.RectOffset::get_left", &RectOffset_get_left);
const InternalCallRegistration s_RectOffset_get_right("VorlaEngine.RectOffset::get_right", &RectOffset_get_right);
const InternalCallRegistration s_RectOffset_get_top("VorlaEngine.RectOffset::get_top", &RectOffset_get_top);
const InternalCallRegistration s_RectOffset_get_bottom("VorlaEngine.RectOffset::get_bottom", &RectOffset_get_bottom);
const InternalCallRegistration s_RectOffset_set_left("VorlaEngine.RectOffset::set_left", &RectOffset_set_left);
const InternalCallRegistration s_RectOffset_set_right("VorlaEngine.RectOffset::set_right", &RectOffset_set_right);
const InternalCallRegistration s_RectOffset_set_top("VorlaEngine.RectOffset::set_top", &RectOffset_set_top);
const InternalCallRegistration s_RectOffset_set_bottom("VorlaEngine.RectOffset::set_bottom", &RectOffset_set_bottom);
const InternalCallRegistration s_RectOffset_get_horizontal("VorlaEngine.RectOffset::get_horizontal",
                                                           &RectOffset_get_horizontal);
const InternalCallRegistration s_RectOffset_get_vertical("VorlaEngine.RectOffset::get_vertical",
                                                         &RectOffset_get_vertical);
// The INTERNAL_CALL_ prefix is part of the script method's name, so it has to stay in the string.
const InternalCallRegistration s_RectOffset_INTERNAL_CALL_Remove("VorlaEngine.RectOffset::INTERNAL_CALL_Remove",
                                                                 &RectOffset_INTERNAL_CALL_Remove);
const InternalCallRegistration s_GUIStyle_Init("VorlaEngine.GUIStyle::Init", &GUIStyle_Init);
const InternalCallRegistration s_GUIStyle_Cleanup("VorlaEngine.GUIStyle::Cleanup", &GUIStyle_Cleanup);
const InternalCallRegistration s_GUIStyle_get_name("VorlaEngine.GUIStyle::get_name", &GUIStyle_get_name);
const InternalCallRegistration s_GUIStyle_set_name("VorlaEngine.GUIStyle::set_name", &GUIStyle_set_name);
const InternalCallRegistration s_GUIStyle_GetStyleStatePtr("VorlaEngine.GUIStyle::GetStyleStatePtr",
                                                           &GUIStyle_GetStyleStatePtr);
const InternalCallRegistration s_GUIStyle_GetRectOffsetPtr("VorlaEngine.GUIStyle::GetRectOffsetPtr",
                                                           &GUIStyle_GetRectOffsetPtr);
const InternalCallRegistration s_GUIStyle_AssignRectOffset("VorlaEngine.GUIStyle::AssignRectOffset",
                                                           &GUIStyle_AssignRectOffset);
const InternalCallRegistration s_GUIStyle_get_imagePosition("VorlaEngine.GUIStyle::get_imagePosition",
                                                            &GUIStyle_get_imagePosition);
const InternalCallRegistration s_GUIStyle_set_alignment("VorlaEngine.GUIStyle::set_alignment", &GUIStyle_set_alignment);
const InternalCallRegistration s_GUIStyle_get_wordWrap("VorlaEngine.GUIStyle::get_wordWrap", &GUIStyle_get_wordWrap);
const InternalCallRegistration s_GUIStyle_set_wordWrap("VorlaEngine.GUIStyle::set_wordWrap", &GUIStyle_set_wordWrap);
const InternalCallRegistration s_GUIStyle_get_richText("VorlaEngine.GUIStyle::get_richText", &GUIStyle_get_richText);
const InternalCallRegistration s_GUIStyle_set_richText("VorlaEngine.GUIStyle::set_richText", &GUIStyle_set_richText);
const InternalCallRegistration s_GUIStyle_set_clipping("VorlaEngine.GUIStyle::set_clipping", &GUIStyle_set_clipping);
const InternalCallRegistration s_GUIStyle_get_fixedWidth("VorlaEngine.GUIStyle::get_fixedWidth",
                                                         &GUIStyle_get_fixedWidth);
const InternalCallRegistration s_GUIStyle_get_fixedHeight("VorlaEngine.GUIStyle::get_fixedHeight",
                                                          &GUIStyle_get_fixedHeight);
const InternalCallRegistration s_GUIStyle_get_stretchWidth("VorlaEngine.GUIStyle::get_stretchWidth",
                                                           &GUIStyle_get_stretchWidth);
const InternalCallRegistration s_GUIStyle_set_stretchWidth("VorlaEngine.GUIStyle::set_stretchWidth",
                                                           &GUIStyle_set_stretchWidth);
const InternalCallRegistration s_GUIStyle_get_stretchHeight("VorlaEngine.GUIStyle::get_stretchHeight",
                                                            &GUIStyle_get_stretchHeight);
const InternalCallRegistration s_GUIStyle_set_stretchHeight("VorlaEngine.GUIStyle::set_stretchHeight",
                                                            &GUIStyle_set_stretchHeight);
const InternalCallRegistration s_GUIStyle_Internal_GetLineHeight("VorlaEngine.GUIStyle::Internal_GetLineHeight",
                                                                 &GUIStyle_Internal_GetLineHeight);
const InternalCallRegistration s_GUIStyle_SetFontInternal("VorlaEngine.GUIStyle::SetFontInternal",
                                                          &GUIStyle_SetFontInternal);
const InternalCallRegistration s_GUIStyle_set_fontSize("VorlaEngine.GUIStyle::set_fontSize", &GUIStyle_set_fontSize);
const InternalCallRegistration s_GUIStyle_Internal_Draw("VorlaEngine.GUIStyle::Internal_Draw", &GUIStyle_Internal_Draw);
const InternalCallRegistration
    s_GUIStyle_INTERNAL_CALL_Internal_Draw2("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2",
                                            &GUIStyle_INTERNAL_CALL_Internal_Draw2);
const InternalCallRegistration s_GUIStyle_SetDefaultFont("VorlaEngine.GUIStyle::SetDefaultFont",
                                                         &GUIStyle_SetDefaultFont);
const InternalCallRegistration s_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(
    "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
    &GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition);
const InternalCallRegistration s_GUIStyle_Internal_CalcSize("VorlaEngine.GUIStyle::Internal_CalcSize",
                                                            &GUIStyle_Internal_CalcSize);
const InternalCallRegistration s_GUIStyle_Internal_CalcHeight("VorlaEngine.GUIStyle::Internal_CalcHeight",
                                                              &GUIStyle_Internal_CalcHeight);
const InternalCallRegistration s_GUIStyle_Internal_CalcMinMaxWidth("VorlaEngine.GUIStyle::Internal_CalcMinMaxWidth",
                                                                   &GUIStyle_Internal_CalcMinMaxWidth);
} // namespace
