/*
 * Bridges script-side GUI styles, their states and their rect offsets to the engine's native
 * records. A method takes a native function from its call site and passes it either the wrapper
 * object or the raw `m_Ptr`, whichever the signature text names. Style parts are wrapped on first
 * request, kept in the style's own fields, and marked as borrowed through `m_SourceStyle`, which
 * the finalizers read to decide whether to free. Objects are allocated bare, so a construct
 * function has to run before anything else touches them. The static initializers at the end
 * register the classes, fields and methods with the managed runtime.
 */
#include "ScriptAPI/Engine/GUI/GUIStyle.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace VorlaEngine
{
namespace
{
// Each call site names its native function by full signature text, and the type given to `Get` at
// the point of use has to agree with that text, since the compiler can't compare the two.
// `constinit` guarantees that the sites are set up at compile time, before the registration
// statics at the bottom run.
constinit Managed::InternalCallSite s_StateInit("VorlaEngine.GUIStyleState::Init()");
constinit Managed::InternalCallSite s_StateCleanup("VorlaEngine.GUIStyleState::Cleanup()");
constinit Managed::InternalCallSite s_StateGetBackground("VorlaEngine.GUIStyleState::GetBackgroundInternal()");
constinit Managed::InternalCallSite
    s_StateSetBackground("VorlaEngine.GUIStyleState::SetBackgroundInternal(VorlaEngine.Texture2D)");
constinit Managed::InternalCallSite
    s_StateSetTextColor("VorlaEngine.GUIStyleState::INTERNAL_set_textColor(VorlaEngine.Color&)");

// The offset sites, apart from the last, take the wrapper and plain integers. The sides are
// separate calls, so setting all four is four trips to the native side.
constinit Managed::InternalCallSite s_OffsetInit("VorlaEngine.RectOffset::Init()");
constinit Managed::InternalCallSite s_OffsetCleanup("VorlaEngine.RectOffset::Cleanup()");
constinit Managed::InternalCallSite s_OffsetGetLeft("VorlaEngine.RectOffset::get_left()");
constinit Managed::InternalCallSite s_OffsetSetLeft("VorlaEngine.RectOffset::set_left(System.Int32)");
constinit Managed::InternalCallSite s_OffsetGetRight("VorlaEngine.RectOffset::get_right()");
constinit Managed::InternalCallSite s_OffsetSetRight("VorlaEngine.RectOffset::set_right(System.Int32)");
constinit Managed::InternalCallSite s_OffsetGetTop("VorlaEngine.RectOffset::get_top()");
constinit Managed::InternalCallSite s_OffsetSetTop("VorlaEngine.RectOffset::set_top(System.Int32)");
constinit Managed::InternalCallSite s_OffsetGetBottom("VorlaEngine.RectOffset::get_bottom()");
constinit Managed::InternalCallSite s_OffsetSetBottom("VorlaEngine.RectOffset::set_bottom(System.Int32)");
constinit Managed::InternalCallSite s_OffsetGetHorizontal("VorlaEngine.RectOffset::get_horizontal()");
constinit Managed::InternalCallSite s_OffsetGetVertical("VorlaEngine.RectOffset::get_vertical()");
constinit Managed::InternalCallSite
    s_OffsetRemove("VorlaEngine.RectOffset::INTERNAL_CALL_Remove(VorlaEngine.RectOffset,VorlaEngine.Rect&)");

// Two calling styles are mixed among the style sites. Those whose text starts with `System.IntPtr`
// get `m_Ptr`, the others get the `GUIStyle` object itself; passing the wrong one would still
// compile wherever the `Get` type was changed along with it.
constinit Managed::InternalCallSite s_StyleInit("VorlaEngine.GUIStyle::Init()");
constinit Managed::InternalCallSite s_StyleCleanup("VorlaEngine.GUIStyle::Cleanup()");
constinit Managed::InternalCallSite s_StyleGetName("VorlaEngine.GUIStyle::get_name()");
constinit Managed::InternalCallSite s_StyleSetName("VorlaEngine.GUIStyle::set_name(System.String)");
constinit Managed::InternalCallSite s_StyleGetStatePtr("VorlaEngine.GUIStyle::GetStyleStatePtr(System.Int32)");
constinit Managed::InternalCallSite s_StyleGetOffsetPtr("VorlaEngine.GUIStyle::GetRectOffsetPtr(System.Int32)");
constinit Managed::InternalCallSite
    s_StyleAssignOffset("VorlaEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)");
constinit Managed::InternalCallSite s_StyleGetImagePosition("VorlaEngine.GUIStyle::get_imagePosition()");
constinit Managed::InternalCallSite s_StyleSetAlignment("VorlaEngine.GUIStyle::set_alignment(VorlaEngine.TextAnchor)");
constinit Managed::InternalCallSite s_StyleGetWordWrap("VorlaEngine.GUIStyle::get_wordWrap()");
constinit Managed::InternalCallSite s_StyleSetWordWrap("VorlaEngine.GUIStyle::set_wordWrap(System.Boolean)");
constinit Managed::InternalCallSite s_StyleGetRichText("VorlaEngine.GUIStyle::get_richText()");
constinit Managed::InternalCallSite s_StyleSetRichText("VorlaEngine.GUIStyle::set_richText(System.Boolean)");
constinit Managed::InternalCallSite s_StyleSetClipping("VorlaEngine.GUIStyle::set_clipping(VorlaEngine.TextClipping)");
constinit Managed::InternalCallSite s_StyleGetFixedWidth("VorlaEngine.GUIStyle::get_fixedWidth()");
constinit Managed::InternalCallSite s_StyleGetFixedHeight("VorlaEngine.GUIStyle::get_fixedHeight()");
constinit Managed::InternalCallSite s_StyleGetStretchWidth("VorlaEngine.GUIStyle::get_stretchWidth()");
constinit Managed::InternalCallSite s_StyleSetStretchWidth("VorlaEngine.GUIStyle::set_stretchWidth(System.Boolean)");
constinit Managed::InternalCallSite s_StyleGetStretchHeight("VorlaEngine.GUIStyle::get_stretchHeight()");
constinit Managed::InternalCallSite s_StyleSetStretchHeight("VorlaEngine.GUIStyle::set_stretchHeight(System.Boolean)");
constinit Managed::InternalCallSite s_StyleSetFontSize("VorlaEngine.GUIStyle::set_fontSize(System.Int32)");
constinit Managed::InternalCallSite s_StyleSetFont("VorlaEngine.GUIStyle::SetFontInternal(VorlaEngine.Font)");
constinit Managed::InternalCallSite s_StyleLineHeight("VorlaEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)");
constinit Managed::InternalCallSite
    s_StyleDraw("VorlaEngine.GUIStyle::Internal_Draw(VorlaEngine.GUIContent,VorlaEngine.Internal_DrawArguments&)");
// Adjacent string literals are joined by the compiler, so the split adds no character to the
// signature.
constinit Managed::InternalCallSite
    s_StyleDraw2("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,"
                 "VorlaEngine.Rect&,VorlaEngine.GUIContent,System.Int32,System.Boolean)");
constinit Managed::InternalCallSite
    s_StyleCursorPosition("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,"
                          "VorlaEngine.Rect&,VorlaEngine.GUIContent,System.Int32,VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite s_StyleCalcSize(
    "VorlaEngine.GUIStyle::Internal_CalcSize(System.IntPtr,VorlaEngine.GUIContent,VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite
    s_StyleCalcHeight("VorlaEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,VorlaEngine.GUIContent,System.Single)");
constinit Managed::InternalCallSite
    s_StyleCalcMinMaxWidth("VorlaEngine.GUIStyle::Internal_CalcMinMaxWidth(System."
                           "IntPtr,VorlaEngine.GUIContent,System.Single&,System.Single&)");
constinit Managed::InternalCallSite s_StyleSetDefaultFont("VorlaEngine.GUIStyle::SetDefaultFont(VorlaEngine.Font)");

// Offsets and state indices of the native style.
constexpr int32_t kBorderIndex = 0;
// Offset and state indices are two separate number ranges: 2 means padding when it goes to
// `GetRectOffsetPtr` or `AssignRectOffset`, but the active state when it goes to
// `GetStyleStatePtr`.
constexpr int32_t kMarginIndex = 1;
constexpr int32_t kPaddingIndex = 2;
constexpr int32_t kNormalIndex = 0;
constexpr int32_t kActiveIndex = 2;

// Allocates an object of the class registered for `T` without running a constructor. The caller
// must follow with one of the construct functions, which is where `m_Ptr` gets its value.
template <class T>
T* NewBare()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// Builds a managed string from a printf-style format in two passes, one to measure and one to
// write. The values travel as C variadic arguments, so their types must match the placeholders
// exactly and a string has to come as `const char*`.
Managed::String* Formatted(const char* format, auto... values)
{
    // With a null buffer and size 0, `snprintf` writes nothing and returns the length the text
    // needs, without its terminator; a result of "abc" gives 3.
    const int length = std::snprintf(nullptr, 0, format, values...);
    // A negative length reports a formatting error and is turned into 0, so the outcome is an
    // empty string and not a huge allocation from the cast to `size_t`.
    std::string text(size_t(length > 0 ? length : 0), '\0');
    // The extra 1 makes room for the terminator. Without it the last character would be cut: for
    // length 3, a size of 3 stores two characters and the zero.
    std::snprintf(text.data(), text.size() + 1, format, values...);
    return Managed::NewString(text);
}
} // namespace

// Makes a state that owns its native record. `m_SourceStyle` isn't set here, and `Finalize` relies
// on it being null for such a state to release the record.
void GUIStyleState::Construct(GUIStyleState* self)
{
    s_StateInit.Get<void(GUIStyleState*)>()(self);
}

// Makes a state that borrows a part of `sourceStyle`. A non-null `sourceStyle` both marks the
// state as borrowed and keeps a reference to the style whose memory `source` points into.
void GUIStyleState::ConstructWrapping(GUIStyleState* self, GUIStyle* sourceStyle, void* source)
{
    self->m_SourceStyle = sourceStyle;
    self->m_Ptr = source;
    // This call is handed only the wrapper, so `m_Ptr` has to be filled in before it. The result
    // gives `m_Background` the texture the native state already has.
    self->m_Background = s_StateGetBackground.Get<Texture2D*(GUIStyleState*)>()(self);
}

void GUIStyleState::Finalize(Managed::Object* self)
{
    // A borrowed state belongs to its style, which frees it; the native call frees only owned ones.
    auto* state = reinterpret_cast<GUIStyleState*>(self);
    if (state->m_SourceStyle != nullptr)
    {
        return;
    }
    // A managed exception is swallowed here so that it doesn't escape from a finalizer, where no
    // script code could handle it. Other C++ exceptions still pass through.
    try
    {
        s_StateCleanup.Get<void(GUIStyleState*)>()(state);
    }
    catch (const Managed::ManagedException&)
    {
    }
}

// Updates the native state first and the managed field second, so a throwing call leaves
// `m_Background` at its former texture. Both must change together, as the field mirrors what the
// native side was given.
void GUIStyleState::set_background(Texture2D* value)
{
    s_StateSetBackground.Get<void(GUIStyleState*, Texture2D*)>()(this, value);
    m_Background = value;
}

void GUIStyleState::set_textColor(Color value)
{
    // `value` is this function's own copy, so the address passed is valid only until the call
    // returns.
    s_StateSetTextColor.Get<void(GUIStyleState*, Color*)>()(this, &value);
}

// Makes an offset that owns its native record, the counterpart of `ConstructWrapping`, which
// allocates nothing.
void RectOffset::Construct(RectOffset* self)
{
    s_OffsetInit.Get<void(RectOffset*)>()(self);
}

// The order is left, right, top, bottom, not clockwise: 1, 2, 3, 4 puts 2 on the right and 3 on
// top. All four are plain integers, so swapped arguments compile without a complaint.
void RectOffset::ConstructSides(RectOffset* self, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // The setters work on the native record, so it has to be created before them.
    Construct(self);
    self->set_left(left);
    self->set_right(right);
    self->set_top(top);
    self->set_bottom(bottom);
}

// Stores the two pointers and makes no native call, because the sides are read from the native
// record on demand and there is no managed field to fill.
void RectOffset::ConstructWrapping(RectOffset* self, GUIStyle* sourceStyle, void* source)
{
    self->m_SourceStyle = sourceStyle;
    self->m_Ptr = source;
}

void RectOffset::Finalize(Managed::Object* self)
{
    auto* offset = reinterpret_cast<RectOffset*>(self);
    // A borrowed offset lies inside its style's native record, which the style's own finalizer
    // releases. Freeing it here as well would release the same memory twice.
    if (offset->m_SourceStyle != nullptr)
    {
        return;
    }
    try
    {
        s_OffsetCleanup.Get<void(RectOffset*)>()(offset);
    }
    catch (const Managed::ManagedException&)
    {
    }
}

// Shortcut for native callers that joins allocation and construction. It isn't registered below,
// so scripts go through the four-sided constructor instead.
RectOffset* RectOffset::New(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    auto* offset = NewBare<RectOffset>();
    ConstructSides(offset, left, right, top, bottom);
    return offset;
}

// The sides have no copy in the wrapper. Reading goes to the native record each time, so a change
// made there through another path is seen at once.
int32_t RectOffset::get_left()
{
    return s_OffsetGetLeft.Get<int32_t(RectOffset*)>()(this);
}

// On an offset obtained from `GUIStyle::get_margin` or `get_padding`, this changes the style
// itself, since `m_Ptr` then points at the style's own part.
void RectOffset::set_left(int32_t value)
{
    s_OffsetSetLeft.Get<void(RectOffset*, int32_t)>()(this, value);
}

int32_t RectOffset::get_right()
{
    return s_OffsetGetRight.Get<int32_t(RectOffset*)>()(this);
}

void RectOffset::set_right(int32_t value)
{
    s_OffsetSetRight.Get<void(RectOffset*, int32_t)>()(this, value);
}

int32_t RectOffset::get_top()
{
    return s_OffsetGetTop.Get<int32_t(RectOffset*)>()(this);
}

void RectOffset::set_top(int32_t value)
{
    s_OffsetSetTop.Get<void(RectOffset*, int32_t)>()(this, value);
}

int32_t RectOffset::get_bottom()
{
    return s_OffsetGetBottom.Get<int32_t(RectOffset*)>()(this);
}

void RectOffset::set_bottom(int32_t value)
{
    s_OffsetSetBottom.Get<void(RectOffset*, int32_t)>()(this, value);
}

// Asks the native side in a single call and doesn't combine `get_left` and `get_right` here.
int32_t RectOffset::get_horizontal()
{
    return s_OffsetGetHorizontal.Get<int32_t(RectOffset*)>()(this);
}

int32_t RectOffset::get_vertical()
{
    return s_OffsetGetVertical.Get<int32_t(RectOffset*)>()(this);
}

// `rect` comes in by value and the result is returned as a new one, so the caller's rectangle
// stays as it was.
Rect RectOffset::Remove(Rect rect)
{
    return s_OffsetRemove.Get<Rect(RectOffset*, const Rect&)>()(this, rect);
}

Managed::String* RectOffset::ToString()
{
    // The argument order has to follow the placeholders of the format text: left, right, top,
    // bottom, each an `int32_t`.
    return Formatted(ScriptTexts::kRectOffsetTextFormat, get_left(), get_right(), get_top(), get_bottom());
}

// Creates the native style only. The state and offset fields are not touched here; `CachedState`
// and `CachedOffset` fill a field when its part is first asked for.
void GUIStyle::Construct(GUIStyle* self)
{
    s_StyleInit.Get<void(GUIStyle*)>()(self);
}

// There is no `m_SourceStyle` test as in the states and offsets, because a style has no borrowed
// form and always owns its native record.
void GUIStyle::Finalize(Managed::Object* self)
{
    // The native call hands the free to the main thread when the collector's thread runs this.
    try
    {
        s_StyleCleanup.Get<void(GUIStyle*)>()(reinterpret_cast<GUIStyle*>(self));
    }
    catch (const Managed::ManagedException&)
    {
    }
}

// Gives native code a fully constructed style; `get_none` uses it for the shared instance.
GUIStyle* GUIStyle::New()
{
    auto* style = NewBare<GUIStyle>();
    Construct(style);
    return style;
}

Managed::String* GUIStyle::get_name()
{
    return s_StyleGetName.Get<Managed::String*(GUIStyle*)>()(this);
}

void GUIStyle::set_name(Managed::String* name)
{
    s_StyleSetName.Get<void(GUIStyle*, Managed::String*)>()(this, name);
}

// Returns the wrapper for one native state and creates it on the first call. `slot` refers to the
// style's own field, so later calls hand back the same object and scripts can hold on to it. The
// index must belong to the same state as the slot.
GUIStyleState* GUIStyle::CachedState(GUIStyleState*& slot, int32_t index)
{
    if (slot == nullptr)
    {
        void* source = s_StyleGetStatePtr.Get<void*(GUIStyle*, int32_t)>()(this, index);
        auto* state = NewBare<GUIStyleState>();
        // Passing `this` marks the state as borrowed, so its finalizer leaves the native part
        // alone.
        GUIStyleState::ConstructWrapping(state, this, source);
        // The slot is filled last. If the lookup or the construction throws, it stays null and the
        // next call starts afresh instead of returning a half-built wrapper.
        slot = state;
    }
    return slot;
}

// Does for offsets what `CachedState` does for states. `get_padding`, for example, passes
// `m_Padding` with index 2: the first call wraps native part 2 and stores it, the second returns
// the stored object without a native call.
RectOffset* GUIStyle::CachedOffset(RectOffset*& slot, int32_t index)
{
    if (slot == nullptr)
    {
        void* source = s_StyleGetOffsetPtr.Get<void*(GUIStyle*, int32_t)>()(this, index);
        auto* offset = NewBare<RectOffset>();
        RectOffset::ConstructWrapping(offset, this, source);
        slot = offset;
    }
    return slot;
}

GUIStyleState* GUIStyle::get_normal()
{
    return CachedState(m_Normal, kNormalIndex);
}

GUIStyleState* GUIStyle::get_active()
{
    return CachedState(m_Active, kActiveIndex);
}

RectOffset* GUIStyle::get_margin()
{
    return CachedOffset(m_Margin, kMarginIndex);
}

RectOffset* GUIStyle::get_padding()
{
    return CachedOffset(m_Padding, kPaddingIndex);
}

// Hands the raw native pointer of `value` to the style and leaves the cached field alone. A margin
// wrapper fetched earlier therefore remains the object that `get_margin` returns, and never
// becomes `value`.
void GUIStyle::AssignOffset(int32_t index, RectOffset* value)
{
    // The check comes before `value->m_Ptr` is read, so scripts get the managed null-reference
    // exception in place of a native crash.
    if (value == nullptr)
    {
        Managed::RaiseNullReference();
    }
    s_StyleAssignOffset.Get<void(GUIStyle*, int32_t, void*)>()(this, index, value->m_Ptr);
}

void GUIStyle::set_border(RectOffset* value)
{
    AssignOffset(kBorderIndex, value);
}

void GUIStyle::set_margin(RectOffset* value)
{
    AssignOffset(kMarginIndex, value);
}

void GUIStyle::set_padding(RectOffset* value)
{
    AssignOffset(kPaddingIndex, value);
}

ImagePosition GUIStyle::get_imagePosition()
{
    // The native side answers with a plain integer that is cast unchecked, so the numbers in
    // `ImagePosition` have to stay equal to the native ones.
    return static_cast<ImagePosition>(s_StyleGetImagePosition.Get<int32_t(GUIStyle*)>()(this));
}

void GUIStyle::set_alignment(TextAnchor value)
{
    // Enums cross the boundary as `int32_t`, so the `Get` type says `int32_t` although the
    // signature text names the enum.
    s_StyleSetAlignment.Get<void(GUIStyle*, int32_t)>()(this, static_cast<int32_t>(value));
}

bool GUIStyle::get_wordWrap()
{
    return s_StyleGetWordWrap.Get<bool(GUIStyle*)>()(this);
}

void GUIStyle::set_wordWrap(bool value)
{
    s_StyleSetWordWrap.Get<void(GUIStyle*, bool)>()(this, value);
}

bool GUIStyle::get_richText()
{
    return s_StyleGetRichText.Get<bool(GUIStyle*)>()(this);
}

void GUIStyle::set_richText(bool value)
{
    s_StyleSetRichText.Get<void(GUIStyle*, bool)>()(this, value);
}

void GUIStyle::set_clipping(TextClipping value)
{
    s_StyleSetClipping.Get<void(GUIStyle*, int32_t)>()(this, static_cast<int32_t>(value));
}

float GUIStyle::get_fixedWidth()
{
    return s_StyleGetFixedWidth.Get<float(GUIStyle*)>()(this);
}

float GUIStyle::get_fixedHeight()
{
    return s_StyleGetFixedHeight.Get<float(GUIStyle*)>()(this);
}

bool GUIStyle::get_stretchWidth()
{
    return s_StyleGetStretchWidth.Get<bool(GUIStyle*)>()(this);
}

void GUIStyle::set_stretchWidth(bool value)
{
    s_StyleSetStretchWidth.Get<void(GUIStyle*, bool)>()(this, value);
}

bool GUIStyle::get_stretchHeight()
{
    return s_StyleGetStretchHeight.Get<bool(GUIStyle*)>()(this);
}

void GUIStyle::set_stretchHeight(bool value)
{
    s_StyleSetStretchHeight.Get<void(GUIStyle*, bool)>()(this, value);
}

void GUIStyle::set_fontSize(int32_t value)
{
    s_StyleSetFontSize.Get<void(GUIStyle*, int32_t)>()(this, value);
}

// Keeps the font in `m_FontInternal` after the native call has accepted it. A null is stored like
// any other value, which clears the reference.
void GUIStyle::set_font(Font* value)
{
    s_StyleSetFont.Get<void(GUIStyle*, Font*)>()(this, value);
    m_FontInternal = value;
}

// Uses `m_Ptr`, not the wrapper, as the signature asks. A native 14.4 becomes 14, and 14.5 becomes
// 15.
float GUIStyle::get_lineHeight()
{
    // Rounded to the nearest integer, halves away from zero.
    return std::round(s_StyleLineHeight.Get<float(void*)>()(m_Ptr));
}

// True only if no fixed height is set, wrapping is on and text is shown. With fixed height 0,
// wrapping on and `ImageLeft` it is true; a fixed height of 20 gives false at the first test, and
// the other two native calls are skipped. The comparison with 0 is exact, so even 0.5 counts as
// fixed.
bool GUIStyle::get_isHeightDependantOnWidth()
{
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

// Same as the four-argument form with `on` off, including its handling of a null content.
void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID)
{
    Draw(position, content, controlID, false);
}

void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    if (content == nullptr)
    {
        // Logs and returns where other code here raises, so one bad control doesn't abort the rest
        // of the script's GUI code.
        Debug::LogError(Managed::NewString(ScriptTexts::kGUIStyleNullContentMessage));
        return;
    }
    s_StyleDraw2.Get<void(void*, const Rect&, GUIContent*, int32_t, bool)>()(m_Ptr, position, content, controlID, on);
}

// Draws with the interaction flags given by the caller instead of a control id. No content is
// taken, so the shared `GUIContent::get_none()` goes in its place.
void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // The values fill the struct by position, and the four flags share one type, so their order
    // must follow the declaration. Hover and on set, with the others clear, gives 1, 0, 1, 0.
    Internal_DrawArguments arguments{
        m_Ptr, position, isHover ? 1 : 0, isActive ? 1 : 0, on ? 1 : 0, hasKeyboardFocus ? 1 : 0};
    s_StyleDraw.Get<void(GUIContent*, const Internal_DrawArguments&)>()(GUIContent::get_none(), arguments);
}

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex)
{
    Vector2 result;
    // The position comes back through the last argument, which points at the local, and is then
    // returned by value.
    s_StyleCursorPosition.Get<void(void*, const Rect&, GUIContent*, int32_t, Vector2*)>()(m_Ptr, position, content,
                                                                                          cursorStringIndex, &result);
    return result;
}

Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 result;
    s_StyleCalcSize.Get<void(void*, GUIContent*, Vector2*)>()(m_Ptr, content, &result);
    return result;
}

// The height depends on `width` for a style where `get_isHeightDependantOnWidth` is true, so
// callers need to settle the width first.
float GUIStyle::CalcHeight(GUIContent* content, float width)
{
    return s_StyleCalcHeight.Get<float(void*, GUIContent*, float)>()(m_Ptr, content, width);
}

// Both pointers are forwarded as the places for the two results, so the caller must supply valid
// floats for them.
void GUIStyle::CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth)
{
    s_StyleCalcMinMaxWidth.Get<void(void*, GUIContent*, float*, float*)>()(m_Ptr, content, minWidth, maxWidth);
}

// Takes no style, because the setting isn't tied to one object; the font goes straight to the
// native side.
void GUIStyle::SetDefaultFont(Font* font)
{
    s_StyleSetDefaultFont.Get<void(Font*)>()(font);
}

// Creates the empty style on first use and returns that same object from then on. As it is shared,
// setting a property on it affects all who use it.
GUIStyle* GUIStyle::get_none()
{
    if (s_None == nullptr)
    {
        s_None = New();
    }
    return s_None;
}

Managed::String* GUIStyle::ToString()
{
    // The UTF-8 string is a temporary that lives until the end of this full expression, so the
    // pointer from `c_str()` stays valid while `Formatted` copies the text.
    return Formatted(ScriptTexts::kGUIStyleTextFormat, Managed::ToUtf8(get_name()).c_str());
}

namespace
{
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// Pairs the names scripts see with the header's values. A member added to the enum has to be added
// here too. The table must stand above its registration, as statics in one source file are
// initialized from top to bottom.
Detail::EnumMember<ImagePosition> s_ImagePositionMembers[] = {
    {"ImageLeft", ImagePosition::ImageLeft},
    {"ImageAbove", ImagePosition::ImageAbove},
    {"ImageOnly", ImagePosition::ImageOnly},
    {"TextOnly", ImagePosition::TextOnly},
};

// The registration happens as a side effect of initializing this static, so no function has to
// call it.
Managed::Class* const s_ImagePosition = Detail::RegisterEnum("VorlaEngine", "ImagePosition", s_ImagePositionMembers);

Detail::EnumMember<TextClipping> s_TextClippingMembers[] = {
    {"Overflow", TextClipping::Overflow},
    {"Clip", TextClipping::Clip},
};

Managed::Class* const s_TextClipping = Detail::RegisterEnum("VorlaEngine", "TextClipping", s_TextClippingMembers);

using SS = GUIStyleState;

// The quoted names are what managed code looks up, so renaming a C++ member doesn't require
// changing them. Both construct functions become constructors, told apart by their parameters.
Managed::Class* const s_GUIStyleState = Managed::ClassBuilder<SS>(kEngineImage, "VorlaEngine", "GUIStyleState")
                                            .Serializable()
                                            .Field<&SS::m_Ptr>("m_Ptr", kPrivate)
                                            .Field<&SS::m_SourceStyle>("m_SourceStyle", kPrivate)
                                            .Field<&SS::m_Background>("m_Background", kPrivate)
                                            .Finalizer(&SS::Finalize)
                                            .Constructor<&SS::Construct>()
                                            .Constructor<&SS::ConstructWrapping>()
                                            .Method<&SS::set_background>("set_background")
                                            .Method<&SS::set_textColor>("set_textColor")
                                            .Register();

using RO = RectOffset;

// Three constructors are exposed: an owned offset, an owned one with its sides set, and a borrowed
// one. `New` is left out because it serves native callers.
Managed::Class* const s_RectOffset = Managed::ClassBuilder<RO>(kEngineImage, "VorlaEngine", "RectOffset")
                                         .Serializable()
                                         .Field<&RO::m_Ptr>("m_Ptr", kPrivate)
                                         .Field<&RO::m_SourceStyle>("m_SourceStyle", kPrivate)
                                         .Finalizer(&RO::Finalize)
                                         .Constructor<&RO::Construct>()
                                         .Constructor<&RO::ConstructSides>()
                                         .Constructor<&RO::ConstructWrapping>()
                                         .Method<&RO::get_left>("get_left")
                                         .Method<&RO::set_left>("set_left")
                                         .Method<&RO::get_right>("get_right")
                                         .Method<&RO::set_right>("set_right")
                                         .Method<&RO::get_top>("get_top")
                                         .Method<&RO::set_top>("set_top")
                                         .Method<&RO::get_bottom>("get_bottom")
                                         .Method<&RO::set_bottom>("set_bottom")
                                         .Method<&RO::get_horizontal>("get_horizontal")
                                         .Method<&RO::get_vertical>("get_vertical")
                                         .Method<&RO::Remove>("Remove")
                                         .Method<&RO::ToString>("ToString")
                                         .Register();

using S = GUIStyle;

// `&S::Draw` alone is ambiguous, so each overload is picked by a cast to its exact type. The
// static fields are registered by address, which gives scripts and native code the same storage
// for `s_None` and `showKeyboardFocus`.
Managed::Class* const s_GUIStyle =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "GUIStyle")
        .Serializable()
        .Field<&S::m_Ptr>("m_Ptr", kPrivate)
        .Field<&S::m_Normal>("m_Normal", kPrivate)
        .Field<&S::m_Hover>("m_Hover", kPrivate)
        .Field<&S::m_Active>("m_Active", kPrivate)
        .Field<&S::m_Focused>("m_Focused", kPrivate)
        .Field<&S::m_OnNormal>("m_OnNormal", kPrivate)
        .Field<&S::m_OnHover>("m_OnHover", kPrivate)
        .Field<&S::m_OnActive>("m_OnActive", kPrivate)
        .Field<&S::m_OnFocused>("m_OnFocused", kPrivate)
        .Field<&S::m_Border>("m_Border", kPrivate)
        .Field<&S::m_Padding>("m_Padding", kPrivate)
        .Field<&S::m_Margin>("m_Margin", kPrivate)
        .Field<&S::m_Overflow>("m_Overflow", kPrivate)
        .Field<&S::m_FontInternal>("m_FontInternal", kPrivate)
        .StaticField<bool>("showKeyboardFocus", &S::showKeyboardFocus)
        .StaticField<GUIStyle*>("s_None", &S::s_None, kPrivate)
        .Finalizer(&S::Finalize)
        .Constructor<&S::Construct>()
        .Method<&S::get_name>("get_name")
        .Method<&S::set_name>("set_name")
        .Method<&S::get_normal>("get_normal")
        .Method<&S::get_active>("get_active")
        .Method<&S::get_margin>("get_margin")
        .Method<&S::get_padding>("get_padding")
        .Method<&S::set_border>("set_border")
        .Method<&S::set_margin>("set_margin")
        .Method<&S::set_padding>("set_padding")
        .Method<&S::get_imagePosition>("get_imagePosition")
        .Method<&S::set_alignment>("set_alignment")
        .Method<&S::get_wordWrap>("get_wordWrap")
        .Method<&S::set_wordWrap>("set_wordWrap")
        .Method<&S::get_richText>("get_richText")
        .Method<&S::set_richText>("set_richText")
        .Method<&S::set_clipping>("set_clipping")
        .Method<&S::get_fixedWidth>("get_fixedWidth")
        .Method<&S::get_fixedHeight>("get_fixedHeight")
        .Method<&S::get_stretchWidth>("get_stretchWidth")
        .Method<&S::set_stretchWidth>("set_stretchWidth")
        .Method<&S::get_stretchHeight>("get_stretchHeight")
        .Method<&S::set_stretchHeight>("set_stretchHeight")
        .Method<&S::set_fontSize>("set_fontSize")
        .Method<&S::set_font>("set_font")
        .Method<&S::get_lineHeight>("get_lineHeight")
        .Method<&S::get_isHeightDependantOnWidth>("get_isHeightDependantOnWidth")
        .Method<static_cast<void (S::*)(Rect, GUIContent*, int32_t)>(&S::Draw)>("Draw")
        .Method<static_cast<void (S::*)(Rect, GUIContent*, int32_t, bool)>(&S::Draw)>("Draw")
        .Method<static_cast<void (S::*)(Rect, bool, bool, bool, bool)>(&S::Draw)>("Draw")
        .Method<&S::GetCursorPixelPosition>("GetCursorPixelPosition")
        .Method<&S::CalcSize>("CalcSize")
        .Method<&S::CalcHeight>("CalcHeight")
        .Method<&S::CalcMinMaxWidth>("CalcMinMaxWidth")
        .Method<&S::SetDefaultFont>("SetDefaultFont")
        .Method<&S::get_none>("get_none")
        .Method<&S::ToString>("ToString")
        .Register();
} // namespace
} // namespace VorlaEngine
