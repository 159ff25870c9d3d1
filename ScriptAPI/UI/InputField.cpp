/*
 * Implements an editable text field: it holds the text and two caret ends, and a label component
 * shows the part that fits. Keys arrive by one of two paths, chosen by whether a touch keyboard is
 * supported: queued key events go through KeyPressed and Append, or LateUpdate takes over the
 * keyboard's whole text and validates it anew. An edit stores a new string, moves the caret,
 * raises the change event and refreshes the label, and a queued rebuild then draws the caret or
 * highlight. Both paths run only while m_AllowInput is set, and the keyboard object is static, so
 * all fields share it.
 */
#include "ScriptAPI/UI/InputField.h"

#include "Platform/Managed/CharOperations.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/TextEditor.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Plane.h"
#include "ScriptAPI/Engine/Ray.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Layout/LayoutElement.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"
#include "ScriptAPI/UI/UITexts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace VorlaEngine::UI
{
using EventSystems::BaseEventData;
using EventSystems::EventSystem;
using EventSystems::PointerEventData;

// The field being edited opens the keyboard and stores it here, and DeactivateInputField clears
// it. Code that reads or writes text through it has to check m_AllowInput as well, or it would
// touch the text of another field.
TouchScreenKeyboard* InputField::m_Keyboard = nullptr;
// Filled by the first field constructed and kept for the later ones. The word searches below use
// IsSeparator, which tests the same three units, so a change to one set needs the same change in
// the other.
Managed::ArrayOf<char16_t>* InputField::kSeparators = nullptr;

namespace
{
// Uses the engine's own conversion of an object to bool instead of a bare pointer test, so the
// engine decides what counts as existing. Use it for engine objects; the keyboard and the
// generators are tested as plain pointers.
bool Exists(VorlaEngine::Object* object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

// The view owns nothing and is good only as long as the string behind it. Editing code therefore
// builds its result in a std::u16string of its own before it stores a new text.
std::u16string_view View(Managed::String* text)
{
    return Managed::StringView(text);
}

// The length is counted in UTF-16 units, as are all positions in this class, so a character
// outside the basic plane counts as two.
Managed::String* MakeString(std::u16string_view units)
{
    return Managed::NewStringUtf16(units.data(), static_cast<int32_t>(units.size()));
}

// Null counts as empty, so the composition string can be measured without a separate check.
int32_t Length(Managed::String* text)
{
    return text != nullptr ? text->m_Length : 0;
}

// Compares the contents unit by unit, so two different string objects with the same units are the
// same text. Case matters.
bool SameText(Managed::String* a, Managed::String* b)
{
    return View(a) == View(b);
}

bool Contains(std::u16string_view text, char16_t unit)
{
    return text.find(unit) != std::u16string_view::npos;
}

// Decides where words end for the ctrl+arrow moves. Tabs and line feeds are not among the
// separators, so a word jump runs across a line break until it meets a space, dot or comma.
bool IsSeparator(char16_t unit)
{
    return unit == u' ' || unit == u'.' || unit == u',';
}

// The command key on the desktop platforms of the other system, the control key elsewhere.
EventModifiers CtrlModifier()
{
    const RuntimePlatform platform = Application::get_platform();
    return platform == RuntimePlatform::OSXEditor || platform == RuntimePlatform(1) || platform == RuntimePlatform(3)
               ? EventModifiers::Command
               : EventModifiers::Control;
}

// Other modifiers may be held at the same time: ctrl+shift+C still counts as ctrl.
bool Has(EventModifiers modifiers, EventModifiers bit)
{
    return (int32_t(modifiers) & int32_t(bit)) != 0;
}

Managed::List<UICharInfo>* Characters(TextGenerator* gen)
{
    return gen->get_characters();
}

Managed::List<UILineInfo>* Lines(TextGenerator* gen)
{
    return gen->get_lines();
}

// The character record at `index`, or none when the generator has no such record.
const UICharInfo* CharacterAt(TextGenerator* gen, int32_t index)
{
    Managed::List<UICharInfo>* characters = Characters(gen);
    if (index < 0 || index >= characters->Count())
    {
        return nullptr;
    }
    // Points into the generator's own list, so use it at once and do not keep it past another
    // Populate.
    return &(*characters)[index];
}

int32_t LineCount(TextGenerator* gen)
{
    return Lines(gen)->Count();
}

// Unlike CharacterAt, this does not turn a bad index into null: callers must keep `line` between 0
// and LineCount - 1, and a generator may have no lines at all.
const UILineInfo& LineAt(TextGenerator* gen, int32_t line)
{
    return (*Lines(gen))[line];
}

// Searches the registered class for the first method of that name without parameters, so an
// overload that takes arguments is passed over. The name must be one given to the class builder at
// the end, otherwise the result is null.
const Managed::Method* MethodNamed(const char* name)
{
    for (const Managed::Method* method : Managed::ClassOf<InputField>()->methods)
    {
        if (method->name == name && method->GetParamCount() == 0)
        {
            return method;
        }
    }
    return nullptr;
}

// Binds the action to this field object and to a registered method, so that the label can call
// back into the field. OnEnable makes two of these.
Events::VorlaAction<>* NewFieldAction(InputField* field, const char* method)
{
    return static_cast<Events::VorlaAction<>*>(
        Events::NewAction(Managed::ClassOf<Events::VorlaAction<>>(), field->AsObject(), MethodNamed(method)));
}
} // namespace

void InputField::Construct(InputField* self)
{
    // The base part comes first, then the field's own defaults. Standard content goes with the
    // input type, keyboard and validation set here, so the preset and the single settings agree
    // from the start.
    Selectable::Construct(self);
    self->m_ContentType = ContentType::Standard;
    self->m_InputType = InputType::Standard;
    self->m_AsteriskChar = u'*';
    self->m_KeyboardType = TouchScreenKeyboardType::Default;
    self->m_LineType = LineType::SingleLine;
    self->m_CharacterValidation = CharacterValidation::None;
    self->m_EndEdit = Events::NewEvent<SubmitEvent>();
    self->m_OnValueChange = Events::NewEvent<OnChangeEvent>();
    // Channels are fractions of 255: 168 gives about 0.66, and the alpha of 192 about 0.75, so the
    // highlight is three quarters opaque.
    self->m_SelectionColor = Color(168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f);
    self->m_Text = Managed::NewString("");
    // Counted in toggles per second: CaretBlink waits 1 / 1.7, about 0.59 seconds, between
    // toggles, so a full on and off cycle takes about 1.18 seconds.
    self->m_CaretBlinkRate = 1.7f;
    // One list per field, filled and cleared again in each UpdateGeometry that draws, so no new
    // list is needed for every blink.
    self->m_Vbo = Managed::NewList<UIVertex>();
    self->m_OriginalText = Managed::NewString("");
    if (kSeparators == nullptr)
    {
        kSeparators = reinterpret_cast<Managed::ArrayOf<char16_t>*>(Managed::NewArray(Managed::ClassOf<char16_t>(), 3));
        (*kSeparators)[0] = u' ';
        (*kSeparators)[1] = u'.';
        (*kSeparators)[2] = u',';
    }
}

// ---- configuration ------------------------------------------------------------------------------

void InputField::set_textComponent(Text* value)
{
    SetPropertyUtility::SetClass(m_TextComponent, value);
}

void InputField::set_placeholder(Graphic* value)
{
    SetPropertyUtility::SetClass(m_Placeholder, value);
}

// The colour is read when GenerateHightlight builds its quads, so a selection already on screen
// takes the new one at its next rebuild.
void InputField::set_selectionColor(Color value)
{
    if (value.r != m_SelectionColor.r || value.g != m_SelectionColor.g || value.b != m_SelectionColor.b ||
        value.a != m_SelectionColor.a)
    {
        m_SelectionColor = value;
    }
}

void InputField::set_onEndEdit(SubmitEvent* value)
{
    SetPropertyUtility::SetClass(m_EndEdit, value);
}

void InputField::set_onValueChange(OnChangeEvent* value)
{
    SetPropertyUtility::SetClass(m_OnValueChange, value);
}

void InputField::set_onValidateInput(OnValidateInput* value)
{
    SetPropertyUtility::SetClass(m_OnValidateInput, value);
}

// Zero or less means no limit, since the users test for a value above 0. Text that is already
// longer is not cut here: Insert refuses further units, and the touch path cuts the text the next
// time it changes.
void InputField::set_characterLimit(int32_t value)
{
    SetPropertyUtility::SetStruct(m_CharacterLimit, value);
}

// A content type is a preset. When the value changes, EnforceContentType overwrites the input
// type, keyboard type and validation, and for the single-line presets the line type too, so set
// the preset first and single settings after it.
void InputField::set_contentType(ContentType value)
{
    if (SetPropertyUtility::SetStruct(m_ContentType, value))
    {
        EnforceContentType();
    }
}

void InputField::set_lineType(LineType value)
{
    if (SetPropertyUtility::SetStruct(m_LineType, value))
    {
        // These two presets leave the line type alone in EnforceContentType, so they go with any
        // line type. The other presets force a single line, so changing the line type by hand
        // turns them to Custom.
        auto* allowed =
            reinterpret_cast<Managed::ArrayOf<ContentType>*>(Managed::NewArray(Managed::ClassOf<ContentType>(), 2));
        (*allowed)[0] = ContentType::Standard;
        (*allowed)[1] = ContentType::Autocorrected;
        SetToCustomIfContentTypeIsNot(allowed);
    }
}

// An input type picked by hand no longer matches the preset, so the content type becomes Custom.
// That case changes nothing in EnforceContentType, so the value just stored survives. The keyboard
// type and validation setters follow the same rule.
void InputField::set_inputType(InputType value)
{
    if (SetPropertyUtility::SetStruct(m_InputType, value))
    {
        SetToCustom();
    }
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
    {
        SetToCustom();
    }
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
    {
        SetToCustom();
    }
}

void InputField::set_asteriskChar(char16_t value)
{
    SetPropertyUtility::SetStruct(m_AsteriskChar, value);
}

// The stored flag counts only on the platforms listed here; elsewhere the answer is true whatever
// was set. UpdateGeometry depends on it: when it is false, the field draws no caret or highlight
// of its own.
bool InputField::get_shouldHideMobileInput()
{
    const RuntimePlatform platform = Application::get_platform();
    if (platform == RuntimePlatform::IPhonePlayer || platform == RuntimePlatform(11) || platform == RuntimePlatform(22))
    {
        return m_HideMobileInput;
    }
    return true;
}

void InputField::set_shouldHideMobileInput(bool value)
{
    SetPropertyUtility::SetStruct(m_HideMobileInput, value);
}

void InputField::set_caretBlinkRate(float value)
{
    // A running blink reads the rate each frame by itself. The call matters at the edges: going
    // from 0 to a positive rate starts a blink, and a rate of 0 or less leaves the caret shown.
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
    {
        SetCaretActive();
    }
}

// ---- text and positions -------------------------------------------------------------------------

Managed::String* InputField::get_text()
{
    // Only the field that holds the focus reads the keyboard: another field's typing is not its text.
    if (m_AllowInput && m_Keyboard != nullptr && m_Keyboard->get_active() && TouchScreenKeyboard::get_isSupported())
    {
        Managed::String* typed = m_Keyboard->get_text();
        return typed != nullptr ? typed : Managed::NewString("");
    }
    // Both returns turn null into an empty string, so callers can view and measure the result
    // without a check.
    return m_Text != nullptr ? m_Text : Managed::NewString("");
}

// Replaces the whole text from code, and also puts the old text back after a cancel. Validation
// and the character limit are not applied here. The order matters: the text is stored first, then
// the caret is fitted to it, and only then is the event raised, so listeners see positions that
// match the new text.
void InputField::set_text(Managed::String* value)
{
    if (value == nullptr)
    {
        value = Managed::NewString("");
    }
    // Compared with get_text and not with m_Text, since during touch editing the keyboard's text
    // is what the field reads. The same text raises no event and leaves the caret alone.
    if (SameText(get_text(), value))
    {
        return;
    }
    m_Text = value;
    // Only into the keyboard this field is editing through: it may be another field's.
    if (m_Keyboard != nullptr && m_AllowInput)
    {
        m_Keyboard->set_text(m_Text);
    }
    // A caret past the new end takes the other end with it, so no selection is left: with the
    // caret at 5 in "hello", setting "hi" puts both at 2.
    if (m_Text->m_Length < m_CaretPosition)
    {
        m_CaretPosition = m_CaretSelectPosition = m_Text->m_Length;
    }
    // Both ends inside what the field now reads: the selection's end may lie past a shorter text
    // while the caret does not, and a keyboard holds the text only up to a NUL unit.
    ClampPos(m_CaretPosition);
    ClampPos(m_CaretSelectPosition);
    SendOnValueChanged();
    UpdateLabel();
}

// Keeps a position between 0 and the length, both included, because the caret may stand after the
// last unit. For "abc", -1 becomes 0 and 7 becomes 3. The length is that of get_text, so during
// touch editing the keyboard's text sets the bound.
void InputField::ClampPos(int32_t& pos)
{
    const int32_t length = Length(get_text());
    pos = pos < 0 ? 0 : (pos > length ? length : pos);
}

// Adds the length of the text the input method is still composing, so that the caret is drawn
// behind it. The stored m_CaretPosition has no such part: a stored 4 with two composed units reads
// as 6. Code that indexes the stored text must clamp this value or use the field.
int32_t InputField::get_caretPosition()
{
    return m_CaretPosition + Length(Input::get_compositionString());
}

// Clamps against the text as it is now, so store a longer text before moving the caret into it, or
// the position is held at the old end.
void InputField::set_caretPosition(int32_t value)
{
    m_CaretPosition = value;
    ClampPos(m_CaretPosition);
}

// This is the end of the selection that moves; m_CaretPosition is the end that stays. Both getters
// add the same composition length, so composing never makes equal ends look like a selection.
int32_t InputField::get_caretSelectPos()
{
    return m_CaretSelectPosition + Length(Input::get_compositionString());
}

void InputField::set_caretSelectPos(int32_t value)
{
    m_CaretSelectPosition = value;
    ClampPos(m_CaretSelectPosition);
}

// Lays out the whole text, while the label's own generator holds just the window on show.
// Positions from this one are text positions; those from the label's need m_DrawStart added.
// Mixing the two shifts the caret once the text has scrolled. Made on first use, and disposed of
// in OnDestroy.
TextGenerator* InputField::get_cachedInputTextGenerator()
{
    if (m_InputTextCache == nullptr)
    {
        m_InputTextCache = reinterpret_cast<TextGenerator*>(Managed::NewObject(Managed::ClassOf<TextGenerator>()));
        TextGenerator::Construct(m_InputTextCache);
    }
    return m_InputTextCache;
}

// Chooses between the two input paths: without a touch keyboard, key events edit the text through
// Append; with one, LateUpdate copies the keyboard's text.
bool InputField::get_InPlaceEditing()
{
    return !TouchScreenKeyboard::get_isSupported();
}

// Reads the copy buffer by pasting into a text editor object made for this one call. Missing
// content or text comes back as an empty string, so the caller can walk the result directly.
Managed::String* InputField::get_clipboard()
{
    auto* editor = reinterpret_cast<TextEditor*>(Managed::NewObject(Managed::ClassOf<TextEditor>()));
    TextEditor::Construct(editor);
    editor->Paste();
    return editor->content != nullptr && editor->content->get_text() != nullptr ? editor->content->get_text()
                                                                                : Managed::NewString("");
}

// Goes the opposite way through an editor made for this call: the text must be in place before
// Copy runs.
void InputField::set_clipboard(Managed::String* value)
{
    auto* editor = reinterpret_cast<TextEditor*>(Managed::NewObject(Managed::ClassOf<TextEditor>()));
    TextEditor::Construct(editor);
    editor->content = GUIContent::New(value);
    editor->OnFocus();
    editor->Copy();
}

// ---- model --------------------------------------------------------------------------------------

char16_t InputField::Validate(Managed::String* text, int32_t pos, char16_t ch)
{
    // Judges one unit against the text and the caret place: the result is the unit to insert,
    // perhaps with its case changed, or 0 to refuse it. Without a validation, or on a disabled
    // field, the unit passes as it is. Append passes the whole text; LateUpdate passes the part
    // accepted so far, with its length as `pos`.
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
    {
        return ch;
    }
    const std::u16string_view units = View(text);
    const int32_t length = static_cast<int32_t>(units.size());
    // Reads a neighbour without leaving the text: an index past either end gives the nearest unit,
    // and an empty text gives the `empty` argument. At the end of "ab" `pos` is 2, so index 2 is
    // held to 1 and reads 'b'.
    const auto clampedAt = [&](int32_t index, char16_t empty)
    {
        if (length == 0)
        {
            return empty;
        }
        return units[static_cast<size_t>(std::clamp(index, 0, length - 1))];
    };
    switch (m_CharacterValidation)
    {
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal:
            // Nothing may be put before a leading minus sign: a 5 typed at the start of "-3" is
            // refused, since "5-3" is no number.
            if (pos == 0 && length > 0 && units[0] == u'-')
            {
                return 0;
            }
            if (ch >= u'0' && ch <= u'9')
            {
                return ch;
            }
            // A minus sign is taken only at the very start. Together with the first test this
            // allows just one of them.
            if (ch == u'-' && pos == 0)
            {
                return ch;
            }
            // For Integer a dot falls through to the refusal below; for Decimal it is refused once
            // the text holds kDecimalMark.
            if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal)
            {
                return Contains(units, kDecimalMark) ? 0 : ch;
            }
            return 0;
        case CharacterValidation::Alphanumeric:
            // Only unaccented Latin letters and digits pass, so "é" is refused here, while the
            // Name case leaves the question to CharIsLetter.
            return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') ? ch : 0;
        case CharacterValidation::Name:
        {
            // An empty text reads as if a space stood before the caret, so the first letter of a
            // name becomes a capital. The line feed given for `next` matches neither the space nor
            // the apostrophe tests.
            const char16_t prev = clampedAt(pos, u' ');
            const char16_t next = clampedAt(pos + 1, u'\n');
            // Case is corrected instead of refused: typing s at the end of "john " gives S, and H
            // at the end of "Jo" gives h. After an apostrophe either case stays as typed.
            if (Managed::CharIsLetter(ch))
            {
                if (Managed::CharIsLower(ch) && prev == u' ')
                {
                    return Managed::CharToUpper(ch);
                }
                if (Managed::CharIsUpper(ch) && prev != u' ' && prev != u'\'')
                {
                    return Managed::CharToLower(ch);
                }
                return ch;
            }
            // A space is refused beside another space or an apostrophe: at the end of "Ann "
            // `prev` is already a space, so a second one is dropped.
            if (ch == u' ')
            {
                return prev == u' ' || prev == u'\'' || next == u' ' || next == u'\'' ? 0 : ch;
            }
            // Refused after a space, beside another apostrophe, or once the text holds kNameMark.
            if (ch == u'\'')
            {
                return prev == u' ' || prev == u'\'' || next == u'\'' || Contains(units, kNameMark) ? 0 : ch;
            }
            return 0;
        }
        // Looks at single units and their neighbours, not at the shape of the whole address, so an
        // unfinished "a@" is accepted while the user is still typing.
        case CharacterValidation::EmailAddress:
        {
            if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
            {
                return ch;
            }
            // The first @ passes here. A later one goes on to the tests below and gets in only if
            // kEmailSpecialCharacters holds it.
            if (ch == u'@' && !Contains(units, u'@'))
            {
                return ch;
            }
            if (Contains(kEmailSpecialCharacters, ch))
            {
                return ch;
            }
            // Keeps two dots from standing side by side: at the end of "a." `prev` is the dot
            // already there, so another is refused.
            if (ch == u'.')
            {
                const char16_t prev = clampedAt(pos, u' ');
                const char16_t next = clampedAt(pos + 1, u'\n');
                return prev == u'.' || (length > 0 && next == u'.') ? 0 : ch;
            }
            return 0;
        }
        // None has already returned at the top, so a value without a rule of its own refuses every
        // unit.
        default:
            return 0;
    }
}

void InputField::EnforceContentType()
{
    using KT = TouchScreenKeyboardType;
    // Writes the members directly and not through their setters: those for input type, keyboard
    // type and validation would switch the content type to Custom while its preset is being
    // applied.
    const auto set = [this](bool single, InputType input, KT keyboard, CharacterValidation validation)
    {
        // False leaves the line type as it was set, which is why Standard and Autocorrected can be
        // used with several lines.
        if (single)
        {
            m_LineType = LineType::SingleLine;
        }
        m_InputType = input;
        m_KeyboardType = keyboard;
        m_CharacterValidation = validation;
    };
    switch (m_ContentType)
    {
        case ContentType::Standard:
            set(false, InputType::Standard, KT::Default, CharacterValidation::None);
            break;
        case ContentType::Autocorrected:
            set(false, InputType::AutoCorrect, KT::Default, CharacterValidation::None);
            break;
        case ContentType::IntegerNumber:
            set(true, InputType::Standard, KT::NumberPad, CharacterValidation::Integer);
            break;
        case ContentType::DecimalNumber:
            set(true, InputType::Standard, KT::NumbersAndPunctuation, CharacterValidation::Decimal);
            break;
        case ContentType::Alphanumeric:
            set(true, InputType::Standard, KT::ASCIICapable, CharacterValidation::Alphanumeric);
            break;
        case ContentType::Name:
            set(true, InputType::Standard, KT::Default, CharacterValidation::Name);
            break;
        case ContentType::EmailAddress:
            set(true, InputType::Standard, KT::EmailAddress, CharacterValidation::EmailAddress);
            break;
        case ContentType::Password:
            set(true, InputType::Password, KT::Default, CharacterValidation::None);
            break;
        // Masked in the label like a password, since UpdateLabel looks only at the input type,
        // while the Integer rule limits what can be typed.
        case ContentType::Pin:
            set(true, InputType::Password, KT::NumberPad, CharacterValidation::Integer);
            break;
        // Custom ends up here, and the single settings stay as they were set one by one.
        default:
            break;
    }
}

void InputField::SetToCustomIfContentTypeIsNot(Managed::ArrayOf<ContentType>* allowedContentTypes)
{
    // Custom already allows any combination, so there is nothing to change.
    if (m_ContentType == ContentType::Custom)
    {
        return;
    }
    for (int32_t i = 0; i < Managed::GetArrayLength(allowedContentTypes); ++i)
    {
        if ((*allowedContentTypes)[i] == m_ContentType)
        {
            return;
        }
    }
    // Runs EnforceContentType, whose Custom case writes nothing, so the setting that led here is
    // kept.
    set_contentType(ContentType::Custom);
}

void InputField::SetToCustom()
{
    if (m_ContentType != ContentType::Custom)
    {
        set_contentType(ContentType::Custom);
    }
}

// Passes get_text, so during touch editing listeners receive the keyboard's text. Callers store
// the new text and move the caret first, because a listener may read the field or set its text
// from inside the event.
void InputField::SendOnValueChanged()
{
    if (m_OnValueChange != nullptr)
    {
        m_OnValueChange->Invoke(get_text());
    }
}

void InputField::SendOnSubmit()
{
    if (m_EndEdit != nullptr)
    {
        // Passes m_Text and not get_text: by now the focus is given up, and after a cancel the
        // original text is already back in m_Text.
        m_EndEdit->Invoke(m_Text);
    }
}

void InputField::SendOnValueChangedAndUpdateLabel()
{
    SendOnValueChanged();
    UpdateLabel();
}

// ---- display ------------------------------------------------------------------------------------

bool InputField::LabelUsable()
{
    // The label needs a font as well, because showing the text means measuring it with the label's
    // settings.
    return Exists(m_TextComponent) && Exists(m_TextComponent->get_font());
}

// Builds what the label shows: the text with any composed units spliced in, masked for a password,
// measured as a whole and then cut to the window from m_DrawStart up to, but not including,
// m_DrawEnd. The stored text is not changed. The placeholder is enabled only when there is nothing
// to show.
void InputField::UpdateLabel()
{
    if (!LabelUsable())
    {
        return;
    }
    Managed::String* text = get_text();
    Managed::String* composition = Input::get_compositionString();
    std::u16string full(View(text));
    // Composed units are not part of the field's text yet, so they go only into this copy, at the
    // stored caret: "abcd" with the caret at 2 and "x" being composed shows "abxcd".
    if (Length(composition) > 0)
    {
        const size_t at = static_cast<size_t>(std::clamp(m_CaretPosition, 0, Length(text)));
        full.insert(at, View(composition));
    }
    // One mask unit for each text unit, so a position means the same in the masked string and in
    // the text, and the caret code needs no special case.
    std::u16string shown = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    const bool empty = full.empty();
    if (Exists(m_Placeholder))
    {
        m_Placeholder->set_enabled(empty);
    }
    // Without focus the window is opened over the whole text, so a field that had scrolled during
    // editing does not stay scrolled.
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = Length(m_Text);
    }
    if (!empty)
    {
        const Vector2 extents = m_TextComponent->get_rectTransform()->get_rect().size();
        TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(extents);
        // The text outside the label's rectangle has to be laid out too, since the window is
        // chosen from this layout.
        settings.generateOutOfBounds = true;
        // The field's own string when nothing is spliced in or masked: no copy of the whole text.
        const bool plain = Length(composition) == 0 && m_InputType != InputType::Password;
        Managed::String* measured = plain ? text : MakeString(shown);
        get_cachedInputTextGenerator()->Populate(measured, settings);
        // Follows the moving end of the selection, so the window scrolls along when a drag or a
        // shift+arrow extends it.
        SetDrawRangeToContainCaretPosition(get_cachedInputTextGenerator(), get_caretSelectPos(), m_DrawStart,
                                           m_DrawEnd);
        // Kept inside the text, so a text shortened below the window's start shows its end.
        const int32_t length = static_cast<int32_t>(shown.size());
        m_DrawStart = std::clamp(m_DrawStart, 0, length);
        m_DrawEnd = std::clamp(m_DrawEnd, m_DrawStart, length);
        shown = shown.substr(static_cast<size_t>(m_DrawStart), static_cast<size_t>(m_DrawEnd - m_DrawStart));
        // Restarts the blink with the caret on, so it does not vanish while the user types or
        // moves. Without focus the call does nothing.
        SetCaretVisible();
    }
    else
    {
        // An emptied field's window would otherwise stay where the text was: the pointer and the
        // caret offset by it.
        m_DrawStart = m_DrawEnd = 0;
    }
    m_TextComponent->set_text(MakeString(shown));
    // Asked for even if the label's string came out the same, as after a caret move inside the
    // window, where only the caret has to be redrawn.
    MarkGeometryAsDirty();
}

// Moves the window so that it takes in `caretPos` and shows as much as fits. One line is measured
// by character widths, several lines by whole line heights. A caret at or past the window's end
// makes the window end there and grow backwards; any other caret keeps the start, or pulls it
// back, and grows forwards. The last window is passed in, since it decides which way to grow.
void InputField::SetDrawRangeToContainCaretPosition(TextGenerator* gen, int32_t caretPos, int32_t& drawStart,
                                                    int32_t& drawEnd)
{
    const Vector2 area = gen->get_rectExtents().size();
    const int32_t visible = gen->get_characterCountVisible();
    if (!get_multiLine())
    {
        float width = area.x;
        if (caretPos >= drawEnd)
        {
            // Walks back from the caret until the width is used up. With a width of 50, characters
            // of 10 and the caret at 8, characters 7 to 3 leave 0 and character 2 makes it
            // negative, so the window runs from 3 to 8.
            drawEnd = std::min(caretPos, visible);
            drawStart = 0;
            for (int32_t i = drawEnd - 1; i >= 0; --i)
            {
                const UICharInfo* info = CharacterAt(gen, i);
                width -= info != nullptr ? info->charWidth : 0.0f;
                if (width < 0.0f)
                {
                    drawStart = i + 1;
                    break;
                }
            }
        }
        else
        {
            // The start moves only when the caret is to the left of it, so the text stands still
            // while the caret moves within the window.
            if (caretPos < drawStart)
            {
                drawStart = caretPos;
            }
            // Without a break everything up to the last visible character fits. From a start of 3,
            // a width of 50 and characters of 10, character 8 no longer fits, and the window ends
            // there.
            drawEnd = visible;
            for (int32_t i = drawStart; i < visible; ++i)
            {
                const UICharInfo* info = CharacterAt(gen, i);
                width -= info != nullptr ? info->charWidth : 0.0f;
                if (width < 0.0f)
                {
                    drawEnd = i;
                    break;
                }
            }
        }
        return;
    }
    const int32_t lines = LineCount(gen);
    int32_t height = static_cast<int32_t>(area.y);
    const int32_t caretLine = DetermineCharacterLine(caretPos, gen);
    if (caretPos >= drawEnd)
    {
        drawEnd = GetLineEndPosition(gen, caretLine);
        if (caretLine < 0)
        {
            return;
        }
        for (int32_t i = caretLine; i >= 0 && i < lines; --i)
        {
            height -= LineAt(gen, i).height;
            if (height < 0)
            {
                break;
            }
            drawStart = GetLineStartPosition(gen, i);
        }
        return;
    }
    if (caretPos < drawStart)
    {
        // Goes to the start of the caret's line and not to the caret itself, so the window always
        // begins with a whole line here.
        drawStart = GetLineStartPosition(gen, caretLine);
    }
    int32_t start = DetermineCharacterLine(drawStart, gen);
    int32_t end = start;
    drawEnd = GetLineEndPosition(gen, end);
    if (start >= 0 && start < lines)
    {
        height -= LineAt(gen, start).height;
    }
    while (true)
    {
        if (end < lines - 1)
        {
            ++end;
            if (height < LineAt(gen, end).height)
            {
                break;
            }
            drawEnd = GetLineEndPosition(gen, end);
            height -= LineAt(gen, end).height;
        }
        else if (start > 0)
        {
            --start;
            if (height < LineAt(gen, start).height)
            {
                break;
            }
            drawStart = GetLineStartPosition(gen, start);
            height -= LineAt(gen, start).height;
        }
        else
        {
            break;
        }
    }
}

bool InputField::IsSelectionVisible()
{
    const int32_t caret = get_caretPosition();
    const int32_t select = get_caretSelectPos();
    return caret >= m_DrawStart && caret <= m_DrawEnd && select >= m_DrawStart && select <= m_DrawEnd;
}

// Draws nothing by itself: it puts the field in the canvas's rebuild queue, and the drawing
// happens when Rebuild is called back. OnEnable looks this method up by its name as text, so a
// rename must change that string and the registration too.
void InputField::MarkGeometryAsDirty()
{
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(reinterpret_cast<ICanvasElement*>(this));
}

void InputField::Rebuild(CanvasUpdate update)
{
    // The caret is placed from the label's generator, so it has to wait until the label has been
    // rebuilt. The other stages pass without any work.
    if (update == CanvasUpdate::LatePreRender)
    {
        UpdateGeometry();
    }
}

// Draws the caret or highlight with a renderer on a helper object of its own, made on first need
// beside the label. Rebuild calls it after edits, and CaretBlink calls it directly at each toggle.
void InputField::UpdateGeometry()
{
    if (!get_shouldHideMobileInput())
    {
        return;
    }
    if (!Exists(m_CachedInputRenderer) && Exists(m_TextComponent))
    {
        std::string name = Managed::ToUtf8(get_gameObject()->get_name());
        name += Texts::kInputCaretSuffix;
        auto* caret = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(caret, Managed::NewString(name));
        // Keeps the helper out of saved scenes; the next run makes its own.
        caret->set_hideFlags(HideFlags::DontSave);
        caret->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
        // Siblings in a canvas are drawn in order, so as the first one it lies behind the label,
        // and the highlight does not cover the text.
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        caretRectTrans = caret->AddComponent<RectTransform>();
        m_CachedInputRenderer = caret->AddComponent<CanvasRenderer>();
        // Untextured as every graphic without a texture of its own: the white texture, which the
        // canvas samples where no texture would read as black.
        if (!Exists(Graphic::s_WhiteTexture))
        {
            Graphic::s_WhiteTexture = Texture2D::get_whiteTexture();
        }
        m_CachedInputRenderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), Graphic::s_WhiteTexture);
        // Keeps the helper from taking up a place in a layout group on the parent; its placement
        // is copied from the label instead.
        caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    // A field without a label gets no helper, so there is nothing to draw with.
    if (!Exists(m_CachedInputRenderer))
    {
        return;
    }
    OnFillVBO(m_Vbo);
    // OnFillVBO adds nothing without focus or while the caret is in its off phase. The renderer
    // must then be emptied, or the last caret would stay on screen.
    if (m_Vbo->Count() == 0)
    {
        // The cast picks the array overload, since a bare null would fit the list overload as
        // well.
        m_CachedInputRenderer->SetVertices(static_cast<Managed::ArrayOf<UIVertex>*>(nullptr), 0);
    }
    else
    {
        // The renderer copies what it is given, so the list is handed over as it is and reused.
        m_CachedInputRenderer->SetVertices(m_Vbo);
    }
    // OnFillVBO only adds vertices, so the list has to be empty before the next call.
    m_Vbo->Clear();
}

// Gives the helper the label's placement, because the caret's vertices are worked out in the
// label's local space. LateUpdate calls this each frame during touch editing, so the transform is
// written only when something differs.
void InputField::AssignPositioningIfNeeded()
{
    if (!Exists(m_TextComponent) || !Exists(caretRectTrans))
    {
        return;
    }
    RectTransform* label = m_TextComponent->get_rectTransform();
    RectTransform* caret = caretRectTrans;
    if (caret->get_localPosition() != label->get_localPosition() ||
        caret->get_localRotation() != label->get_localRotation() ||
        caret->get_localScale() != label->get_localScale() || caret->get_anchorMin() != label->get_anchorMin() ||
        caret->get_anchorMax() != label->get_anchorMax() ||
        caret->get_anchoredPosition() != label->get_anchoredPosition() ||
        caret->get_sizeDelta() != label->get_sizeDelta() || caret->get_pivot() != label->get_pivot())
    {
        caret->set_localPosition(label->get_localPosition());
        caret->set_localRotation(label->get_localRotation());
        caret->set_localScale(label->get_localScale());
        // The anchors come before the anchored position and the size, since both of those are
        // measured from the anchors.
        caret->set_anchorMin(label->get_anchorMin());
        caret->set_anchorMax(label->get_anchorMax());
        caret->set_anchoredPosition(label->get_anchoredPosition());
        caret->set_sizeDelta(label->get_sizeDelta());
        caret->set_pivot(label->get_pivot());
    }
}

// Chooses between caret and highlight and gives both the same rounding offset. Without focus it
// leaves the list empty, which is how a caret disappears after editing ends.
void InputField::OnFillVBO(Managed::List<UIVertex>* vbo)
{
    if (!m_AllowInput || !Exists(m_TextComponent))
    {
        return;
    }
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    const Vector2 size = rect.size();
    const Vector2 pivot = Text::GetTextAnchorPivot(m_TextComponent->get_alignment());
    const Vector2 reference(Mathf::Lerp(rect.xMin(), rect.xMax(), pivot.x),
                            Mathf::Lerp(rect.yMin(), rect.yMax(), pivot.y));
    // Measures how far the label's pixel adjustment shifts its text at the alignment point, so
    // that the caret can be shifted along with the glyphs.
    Vector2 offset =
        m_TextComponent->PixelAdjustPoint(reference) - reference + Vector2(size.x * pivot.x, size.y * pivot.y);
    // Only the distance to the nearest whole number is kept, which lies between -0.5 and 0.5: 3.3
    // gives 0.3, and 3.7 gives -0.3.
    offset.x = offset.x - std::floor(offset.x + 0.5f);
    offset.y = offset.y - std::floor(offset.y + 0.5f);
    // Equal ends mean there is no selection, so a caret is drawn.
    if (get_caretPosition() == get_caretSelectPos())
    {
        GenerateCursor(vbo, offset);
    }
    else
    {
        GenerateHightlight(vbo, offset);
    }
}

// Makes the four caret vertices that are reused for every draw. GenerateCursor rewrites only their
// positions, so the colour and texture coordinates set here stay. The label must exist, which
// OnFillVBO has already checked.
void InputField::CreateCursorVerts()
{
    m_CursorVerts = reinterpret_cast<Managed::ArrayOf<UIVertex>*>(Managed::NewArray(Managed::ClassOf<UIVertex>(), 4));
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex = UIVertex::simpleVert;
        vertex.color = Color32(m_TextComponent->get_color());
        vertex.uv0 = Vector2(0, 0);
        (*m_CursorVerts)[i] = vertex;
    }
}

float InputField::SumLineHeights(int32_t endLine, TextGenerator* generator)
{
    float height = 0.0f;
    const int32_t lines = LineCount(generator);
    for (int32_t i = 0; i < endLine && i < lines; ++i)
    {
        height += float(LineAt(generator, i).height);
    }
    return height;
}

// Adds a quad one unit wide, as tall as the font size, at the caret's place in the label's local
// space.
void InputField::GenerateCursor(Managed::List<UIVertex>* vbo, Vector2 roundingOffset)
{
    // In the off phase nothing is added, so the renderer is emptied until the next toggle.
    if (!m_CaretVisible)
    {
        return;
    }
    if (m_CursorVerts == nullptr)
    {
        CreateCursorVerts();
    }
    float height = float(m_TextComponent->get_fontSize());
    // The label's generator knows only the window, so the position is taken relative to its start:
    // caret 12 with the window starting at 9 is character 3 there. A caret before the window
    // counts as character 0.
    const int32_t p = std::max(0, get_caretPosition() - m_DrawStart);
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (gen == nullptr)
    {
        return;
    }
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    if (m_TextComponent->get_resizeTextForBestFit())
    {
        // The best-fit size comes from the generator and is in its units, so it is scaled to the
        // label's units here, while the plain font size is used as it is.
        height = float(gen->get_fontSizeUsedForBestFit()) / pixelsPerUnit;
    }
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    // The caret past the characters the generator holds stands after the last one, or at the
    // line's start when there is none.
    float x = 0.0f;
    const int32_t characters = Characters(gen)->Count();
    if (p <= gen->get_characterCountVisible() || p == 0)
    {
        if (const UICharInfo* info = CharacterAt(gen, p))
        {
            x = info->cursorPos.x;
        }
        else if (const UICharInfo* last = CharacterAt(gen, characters - 1))
        {
            x = last->cursorPos.x + last->charWidth;
        }
    }
    x /= pixelsPerUnit;
    // Holds a caret beyond the right edge on the edge, so that it is drawn within the label.
    if (x > rect.xMax())
    {
        x = rect.xMax();
    }
    // The top of the caret's line, found by going down from the top of the rectangle by the
    // heights of the lines above. The quad hangs down from there.
    const float y = rect.yMax() - SumLineHeights(DetermineCharacterLine(p, gen), gen) / pixelsPerUnit;
    const Vector3 positions[4] = {Vector3(x, y - height, 0), Vector3(x + 1, y - height, 0), Vector3(x + 1, y, 0),
                                  Vector3(x, y, 0)};
    for (int32_t i = 0; i < 4; ++i)
    {
        (*m_CursorVerts)[i].position = positions[i];
    }
    const bool rounded = roundingOffset != Vector2(0, 0);
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex = (*m_CursorVerts)[i];
        if (rounded)
        {
            vertex.position.x += roundingOffset.x;
            vertex.position.y += roundingOffset.y;
        }
        vbo->Add(vertex);
    }
    Input::set_compositionCursorPos(Vector2(x, float(Screen::get_height()) - y));
}

// Adds one quad for each line the selection touches within the window. The loop walks the selected
// characters, closes a quad at the end of a line or of the selection, and starts the next one at
// the following character.
void InputField::GenerateHightlight(Managed::List<UIVertex>* vbo, Vector2 roundingOffset)
{
    const int32_t a = std::max(0, get_caretPosition() - m_DrawStart);
    const int32_t b = std::max(0, get_caretSelectPos() - m_DrawStart);
    int32_t start = std::min(a, b);
    // The last selected character itself: ends of 2 and 5 select characters 2, 3 and 4. The ends
    // may come in either order, so they are sorted first.
    const int32_t last = std::max(a, b) - 1;
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (gen == nullptr)
    {
        return;
    }
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    int32_t line = DetermineCharacterLine(start, gen);
    float height = float(m_TextComponent->get_fontSize());
    if (m_TextComponent->get_resizeTextForBestFit())
    {
        height = float(gen->get_fontSizeUsedForBestFit()) / pixelsPerUnit;
    }
    TextGenerator* measured = get_cachedInputTextGenerator();
    if (LineCount(measured) > 0)
    {
        // One height serves for all the quads: that of the first line in the layout of the whole
        // text. It is in the generator's units and is divided by pixelsPerUnit where the corner is
        // worked out.
        height = float(LineAt(measured, 0).height);
    }
    if (m_TextComponent->get_resizeTextForBestFit())
    {
        height = float(measured->get_fontSizeUsedForBestFit());
    }
    int32_t lineEnd = GetLineEndPosition(gen, line);
    UIVertex vertex = UIVertex::simpleVert;
    vertex.uv0 = Vector2(0, 0);
    vertex.color = Color32(m_SelectionColor);
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    const int32_t visible = gen->get_characterCountVisible();
    for (int32_t c = start; c <= last && c < visible; ++c)
    {
        // Only the last character of a line or of the selection closes a quad. With lines starting
        // at 0 and 6 and characters 2 to 8 selected, character 5 closes 2 to 5 and character 8
        // closes 6 to 8.
        if (c + 1 != lineEnd && c != last)
        {
            continue;
        }
        const UICharInfo* first = CharacterAt(gen, start);
        const UICharInfo* end = CharacterAt(gen, c);
        if (first != nullptr && end != nullptr)
        {
            const Vector2 s(first->cursorPos.x / pixelsPerUnit,
                            rect.yMax() - SumLineHeights(line, gen) / pixelsPerUnit);
            Vector2 e((end->cursorPos.x + end->charWidth) / pixelsPerUnit, s.y - height / pixelsPerUnit);
            // An end outside the rectangle on either side is drawn to the right edge, so the quad
            // does not stick out of the label.
            if (e.x > rect.xMax() || e.x < rect.xMin())
            {
                e.x = rect.xMax();
            }
            const Vector2 corners[4] = {{s.x, e.y}, {e.x, e.y}, {e.x, s.y}, {s.x, s.y}};
            for (const Vector2& corner : corners)
            {
                vertex.position = Vector3(corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0.0f);
                vbo->Add(vertex);
            }
        }
        // Moves on to the next line: `start`, `line` and `lineEnd` have to change together, since
        // the next quad is placed from all three.
        start = c + 1;
        ++line;
        lineEnd = GetLineEndPosition(gen, line);
    }
}

// Steps once a frame while the field has the focus and a positive rate. A toggle redraws at once
// through UpdateGeometry without touching the label. Unscaled time keeps the caret blinking when
// the game's time is slowed or stopped.
Managed::Coroutine InputField::CaretBlink()
{
    m_CaretVisible = true;
    co_yield nullptr;
    while (m_AllowInput && m_CaretBlinkRate > 0.0f)
    {
        // Worked out anew in each frame, so a changed rate takes effect at once. The loop's test
        // has already ruled out a rate of 0.
        const float period = 1.0f / m_CaretBlinkRate;
        const float now = Time::get_unscaledTime();
        // SetCaretVisible also stamps the start time, so typing pushes the next toggle a full
        // period into the future.
        if (now > m_BlinkStartTime + period)
        {
            m_CaretVisible = !m_CaretVisible;
            m_BlinkStartTime = now;
            UpdateGeometry();
        }
        co_yield nullptr;
    }
    // Without this SetCaretActive would take the ended blink for a running one, and the caret
    // would not blink at the next focus.
    m_BlickCoroutine = nullptr;
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
    {
        return;
    }
    if (m_CaretBlinkRate > 0.0f)
    {
        // Starts a blink only when none is marked as running, since two would toggle the same flag
        // against each other.
        if (m_BlickCoroutine == nullptr)
        {
            if (Managed::Object* routine = CaretBlink().ToObject())
            {
                // Kept only as the mark of a running blink: the record goes back to the scheduler,
                // which frees it when the routine ends, and the routine clears the mark itself.
                m_BlickCoroutine = StartCoroutine(reinterpret_cast<Enumerator*>(routine));
                if (m_BlickCoroutine != nullptr)
                {
                    m_BlickCoroutine->ReleaseCoroutine();
                }
            }
        }
    }
    else
    {
        // With a rate of 0 or less there is no blink, and the caret simply stays on.
        m_CaretVisible = true;
    }
}

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
    {
        return;
    }
    // Begins a fresh on phase: the flag and the time stamp go together, so the caret stays visible
    // for one whole period.
    m_CaretVisible = true;
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

// ---- focus --------------------------------------------------------------------------------------

void InputField::ActivateInputField()
{
    // Only asks for the focus; the next LateUpdate takes it. A field that could not be shown or
    // used now does not ask at all.
    if (!LabelUsable() || !IsActive() || !IsInteractable())
    {
        return;
    }
    // The field is still being edited but its keyboard has gone inactive, so it is brought back
    // with the stored text.
    if (m_AllowInput && m_Keyboard != nullptr && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    m_ShouldActivateNextUpdate = true;
}

// Takes the focus: selects the object, opens the touch keyboard or turns on the input method, then
// records the state a cancel returns to, and draws last. LateUpdate calls it only when the field
// is not focused yet.
void InputField::ActivateInputFieldInternal()
{
    EventSystem* system = EventSystem::get_current();
    // Selects the object only if it is not selected already, as this can lead to OnSelect on this
    // very field.
    if (system != nullptr && system->get_currentSelectedGameObject() != get_gameObject())
    {
        system->SetSelectedGameObject(get_gameObject(), system->get_baseEventDataCache());
    }
    if (TouchScreenKeyboard::get_isSupported())
    {
        if (Input::get_touchSupported())
        {
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        }
        m_Keyboard = m_InputType == InputType::Password
                         ? TouchScreenKeyboard::Open(m_Text, m_KeyboardType, false, get_multiLine(), true)
                         : TouchScreenKeyboard::Open(m_Text, m_KeyboardType, m_InputType == InputType::AutoCorrect,
                                                     get_multiLine());
    }
    else
    {
        // In-place editing turns composition on for the time of the edit; DeactivateInputField
        // sets it back to Auto.
        Input::set_imeCompositionMode(IMECompositionMode::On);
        OnFocus();
    }
    // Set before the calls below, because get_text reads the new keyboard only with this flag, and
    // SetCaretVisible does nothing without it.
    m_AllowInput = true;
    // The text at the start of the edit, which DeactivateInputField puts back if the user cancels.
    m_OriginalText = get_text();
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

// Ends the edit: puts the old text back after a cancel, closes the keyboard, resets the caret and
// raises the end-of-edit event. A second call, such as from OnDisable after a deselect, returns at
// the first test, so the event is not raised twice for one edit.
void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
    {
        return;
    }
    m_HasDoneFocusTransition = false;
    // Cleared before the rest so that get_text reads m_Text again and the set_text below does not
    // write into the keyboard about to be closed. It also ends the blink at its next step.
    m_AllowInput = false;
    if (Exists(m_TextComponent) && IsActive() && IsInteractable())
    {
        if (m_WasCanceled)
        {
            // If the text had changed, this raises the change event as well, so listeners learn
            // that the old text is back.
            set_text(m_OriginalText);
        }
        if (m_Keyboard != nullptr)
        {
            // Nothing refers to the closed keyboard afterwards, so its native side goes at once.
            m_Keyboard->set_active(false);
            m_Keyboard->Destroy();
            m_Keyboard = nullptr;
        }
        // Back to the start, so that the label's window begins with the first character when the
        // field is no longer edited.
        m_CaretPosition = m_CaretSelectPosition = 0;
        // Raised after the focus, the keyboard and the caret are settled, so a listener may set
        // the text or ask for the focus again.
        SendOnSubmit();
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    // The rebuild finds no focus and so removes the caret or highlight.
    MarkGeometryAsDirty();
}

// Takes a focus asked for earlier and, with a touch keyboard, carries its text into the field each
// frame. Fields edited in place get their keys in OnUpdateSelected and leave here early.
void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        if (!m_AllowInput)
        {
            ActivateInputFieldInternal();
            // Cleared after the call and not before: selecting the object in there can run
            // OnSelect, which sets the flag again.
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    if (get_InPlaceEditing() || !m_AllowInput)
    {
        return;
    }
    // The label may move during the edit, so the caret's helper is brought into line each frame.
    AssignPositioningIfNeeded();
    if (m_Keyboard == nullptr || !m_Keyboard->get_active())
    {
        // A cancel has to be noted before OnDeselect, because DeactivateInputField reads the flag
        // to decide which text to keep.
        if (m_Keyboard != nullptr && m_Keyboard->get_wasCanceled())
        {
            m_WasCanceled = true;
        }
        OnDeselect(nullptr);
        return;
    }
    // The keyboard's text is the field's text now, and may be shorter than the one the positions
    // were set in (key commands edit the stored string, not the keyboard's).
    ClampPos(m_CaretPosition);
    ClampPos(m_CaretSelectPosition);
    Managed::String* typed = m_Keyboard->get_text();
    // The keyboard hands over its whole text, not single keys, so any difference means checking
    // all of it again from the first unit.
    if (!SameText(typed, m_Text))
    {
        std::u16string built;
        bool changed = false;
        for (char16_t c : View(typed))
        {
            // Units 3 and 13 become a line feed, as in KeyPressed, so the tests further on need to
            // know only 10.
            if (c == 3 || c == 13)
            {
                c = 10;
            }
            // Validators see only what has been accepted so far. For "1a2" with the Integer rule,
            // 1 is judged against an empty text, a is refused, and 2 is judged against "1", which
            // gives "12".
            Managed::String* sofar = MakeString(built);
            // A delegate set by the user replaces the built-in rule; one unit never goes through
            // both.
            if (m_OnValidateInput != nullptr)
            {
                int32_t index = static_cast<int32_t>(built.size());
                void* args[] = {sofar, &index, &c};
                Managed::Object* result = Managed::InvokeDelegate(m_OnValidateInput, args, 3);
                // The delegate's answer replaces the unit; no result counts as 0, a refusal.
                c = result != nullptr ? *static_cast<char16_t*>(Managed::Unbox(result)) : char16_t(0);
            }
            else if (m_CharacterValidation != CharacterValidation::None)
            {
                c = Validate(sofar, static_cast<int32_t>(built.size()), c);
            }
            // Tested after validation, so a validator that answers 0 for a line feed keeps the
            // edit going. Whatever follows the line feed in the typed text is dropped.
            if (m_LineType == LineType::MultiLineSubmit && c == 10)
            {
                // The limit holds for the text the edit ends with as well.
                if (m_CharacterLimit > 0 && static_cast<int32_t>(built.size()) > m_CharacterLimit)
                {
                    built.resize(static_cast<size_t>(m_CharacterLimit));
                }
                m_Text = MakeString(built);
                m_Keyboard->set_text(m_Text);
                // The characters before the line feed are a change of their own: its listeners see
                // the text the end-of-edit event then carries.
                if (changed)
                {
                    SendOnValueChanged();
                }
                OnDeselect(nullptr);
                return;
            }
            // A unit of 0 was refused and leaves no trace in the text.
            if (c != 0)
            {
                built.push_back(c);
                changed = true;
            }
        }
        // Cut after the loop, so only accepted units count towards the limit: "1a234" with the
        // Integer rule and a limit of 3 becomes "1234" and then "123".
        if (m_CharacterLimit > 0 && static_cast<int32_t>(built.size()) > m_CharacterLimit)
        {
            built.resize(static_cast<size_t>(m_CharacterLimit));
        }
        m_Text = MakeString(built);
        // Both ends go behind the last unit, so no selection is left from the older text.
        set_caretSelectPos(Length(m_Text));
        set_caretPosition(Length(m_Text));
        // Written back only when validation or the limit changed something; otherwise the keyboard
        // holds the right text already.
        if (!SameText(m_Text, typed))
        {
            m_Keyboard->set_text(m_Text);
        }
        SendOnValueChanged();
        UpdateLabel();
    }
    // The pointer is tested again because a listener of the change event may have ended the edit,
    // which clears the keyboard.
    if (m_Keyboard != nullptr && m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
        {
            m_WasCanceled = true;
        }
        OnDeselect(nullptr);
    }
}

// Being selected is enough to ask for the focus, so reaching the field by navigation starts an
// edit as a click does.
void InputField::OnSelect(BaseEventData* eventData)
{
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData* eventData)
{
    // Comes before the base call: it clears m_HasDoneFocusTransition, so a transition the base
    // starts is no longer held at Highlighted.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

// On a field that is already being edited, a left click can bring back a keyboard that was put
// away.
void InputField::OnPointerClick(PointerEventData* eventData)
{
    if (eventData->get_button() == PointerEventData::InputButton::Left)
    {
        ActivateInputField();
    }
}

void InputField::OnSubmit(BaseEventData*)
{
    // Starts a new edit on a field that is still selected but no longer focused, for instance
    // after the return key ended the last one.
    if (IsActive() && IsInteractable() && !m_AllowInput)
    {
        m_ShouldActivateNextUpdate = true;
    }
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    // Once pressed, the field keeps its highlighted look for as long as it is edited, wherever the
    // pointer goes. DeactivateInputField clears the flag and so lets the normal states through
    // again.
    if (m_HasDoneFocusTransition)
    {
        state = SelectionState::Highlighted;
    }
    else if (state == SelectionState::Pressed)
    {
        m_HasDoneFocusTransition = true;
    }
    Selectable::DoStateTransition(state, instant);
}

// Makes the field ready to show its text and ties it to the label: when the label's vertices
// become dirty, the shown text is worked out again and the caret redrawn.
void InputField::OnEnable()
{
    Selectable::OnEnable();
    // Needed because the length is read just below.
    if (m_Text == nullptr)
    {
        m_Text = Managed::NewString("");
    }
    m_DrawStart = 0;
    m_DrawEnd = m_Text->m_Length;
    if (Exists(m_TextComponent))
    {
        // The two actions are made once and kept, so OnDisable can hand back the same objects that
        // were registered here. Their names must match those in the class registration below.
        if (m_MarkGeometryAction == nullptr)
        {
            m_MarkGeometryAction = NewFieldAction(this, "MarkGeometryAsDirty");
            m_UpdateLabelAction = NewFieldAction(this, "UpdateLabel");
        }
        m_TextComponent->RegisterDirtyVerticesCallback(m_MarkGeometryAction);
        m_TextComponent->RegisterDirtyVerticesCallback(m_UpdateLabelAction);
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    // The edit ends first, while the label and its callbacks are still connected.
    DeactivateInputField();
    // Without stored actions nothing was ever registered on the label.
    if (Exists(m_TextComponent) && m_MarkGeometryAction != nullptr)
    {
        m_TextComponent->UnregisterDirtyVerticesCallback(m_MarkGeometryAction);
        m_TextComponent->UnregisterDirtyVerticesCallback(m_UpdateLabelAction);
    }
    // Ending the edit may just have queued a redraw; it is withdrawn, so the registry does not
    // keep a disabled field.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(reinterpret_cast<ICanvasElement*>(this));
    if (Exists(m_CachedInputRenderer))
    {
        // The caret has to be removed directly, since the redraw that would have done it was
        // withdrawn above.
        m_CachedInputRenderer->SetVertices(static_cast<Managed::ArrayOf<UIVertex>*>(nullptr), 0);
    }
    Selectable::OnDisable();
}

// Releases the two helpers this field owns. The pointers are cleared, so a second call finds
// nothing left to release.
void InputField::OnDestroy()
{
    if (m_ProcessingEvent != nullptr)
    {
        Event::Finalize(reinterpret_cast<Managed::Object*>(m_ProcessingEvent));
        m_ProcessingEvent = nullptr;
    }
    if (m_InputTextCache != nullptr)
    {
        m_InputTextCache->Dispose();
        m_InputTextCache = nullptr;
    }
    Selectable::OnDestroy();
}

// ---- editing ------------------------------------------------------------------------------------

void InputField::Append(Managed::String* input)
{
    if (!get_InPlaceEditing())
    {
        return;
    }
    // A copy first: an edit replaces the string being walked when it is the field's own.
    const std::u16string units(View(input));
    for (char16_t c : units)
    {
        // Units below 32 are left out, tabs and line breaks among them, so pasting "ab" and "cd"
        // from two lines gives "abcd". The rest go in one by one, each through validation and the
        // limit.
        if (c >= 32)
        {
            Append(c);
        }
    }
}

// Typed and pasted units alike come through here when editing in place. The user's delegate or,
// without one, the built-in rule may change or refuse the unit before Insert puts it in.
void InputField::Append(char16_t input)
{
    if (!get_InPlaceEditing())
    {
        return;
    }
    if (m_OnValidateInput != nullptr)
    {
        Managed::String* text = get_text();
        int32_t index = get_caretPosition();
        void* args[] = {text, &index, &input};
        Managed::Object* result = Managed::InvokeDelegate(m_OnValidateInput, args, 3);
        // A missing result is read as 0 and so refuses the unit.
        input = result != nullptr ? *static_cast<char16_t*>(Managed::Unbox(result)) : char16_t(0);
    }
    else if (m_CharacterValidation != CharacterValidation::None)
    {
        input = Validate(get_text(), get_caretPosition(), input);
    }
    if (input == 0)
    {
        return;
    }
    Insert(input);
}

// Replaces the string and nothing else: the caret, the change event and the label are left to the
// caller, in that order.
void InputField::StoreText(std::u16string_view text)
{
    m_Text = MakeString(text);
}

void InputField::Insert(char16_t c)
{
    // The selection goes first, so the limit is measured on the shortened text. With a limit of 3
    // and the b of "abc" selected, a typed X still fits and gives "aXc".
    Delete();
    Managed::String* text = get_text();
    if (m_CharacterLimit > 0 && Length(text) >= m_CharacterLimit)
    {
        return;
    }
    std::u16string edited(View(text));
    edited.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, Length(text))), 1, c);
    StoreText(edited);
    // Both ends go behind the new unit. The text is stored before this, or the setters would hold
    // the caret at the old end.
    const int32_t next = get_caretPosition() + 1;
    set_caretSelectPos(next);
    set_caretPosition(next);
    // The label is not refreshed here: OnUpdateSelected does it once after all the keys of a
    // frame.
    SendOnValueChanged();
}

// Decides whether a unit from a key event is text at all, before the validation rules see it. The
// control unit 127 is refused, tab and line feed pass without asking the font, and everything else
// needs a glyph in the label's font.
bool InputField::IsValidChar(char16_t c)
{
    if (c == 127)
    {
        return false;
    }
    if (c == 9 || c == 10)
    {
        return true;
    }
    if (m_TextComponent == nullptr || m_TextComponent->get_font() == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return m_TextComponent->get_font()->HasCharacter(c);
}

// Removes the selection and keeps the text on both sides of it; with equal ends it does nothing.
// With the caret at 4 and the other end at 1, "hello" becomes "ho" and both ends stand at 1. No
// event is raised, so callers report the change themselves.
void InputField::Delete()
{
    const int32_t caret = get_caretPosition();
    const int32_t select = get_caretSelectPos();
    if (caret == select)
    {
        return;
    }
    const std::u16string_view text = View(get_text());
    const int32_t length = static_cast<int32_t>(text.size());
    // Sorted, because the selection may have been made in either direction, and clamped, because
    // the getters include composed units that the text does not hold.
    const size_t low = static_cast<size_t>(std::clamp(std::min(caret, select), 0, length));
    const size_t high = static_cast<size_t>(std::clamp(std::max(caret, select), 0, length));
    std::u16string edited(text.substr(0, low));
    edited += text.substr(high);
    StoreText(edited);
    // The left end is still right for the shorter text, so only the right one is moved to it.
    if (caret < select)
    {
        set_caretSelectPos(caret);
    }
    else
    {
        set_caretPosition(select);
    }
}

// Removes the selection or else the unit before the caret: "abc" with the caret at 2 becomes "ac"
// with the caret at 1. The early returns change nothing and therefore raise no event.
void InputField::Backspace()
{
    if (get_hasSelection())
    {
        Delete();
    }
    else
    {
        const int32_t caret = get_caretPosition();
        if (caret <= 0)
        {
            return;
        }
        const std::u16string_view text = View(get_text());
        // The caret includes composed units, so it can lie past the stored text.
        if (caret > static_cast<int32_t>(text.size()))
        {
            return;
        }
        std::u16string edited(text.substr(0, static_cast<size_t>(caret - 1)));
        edited += text.substr(static_cast<size_t>(caret));
        StoreText(edited);
        set_caretSelectPos(caret - 1);
        set_caretPosition(caret - 1);
    }
    SendOnValueChanged();
    UpdateLabel();
}

// Removes the selection or else the unit after the caret. The caret stays where it is, so unlike
// Backspace this needs no move; at the end of the text nothing happens.
void InputField::ForwardSpace()
{
    if (get_hasSelection())
    {
        Delete();
    }
    else
    {
        const int32_t caret = get_caretPosition();
        const std::u16string_view text = View(get_text());
        if (caret < 0 || caret >= static_cast<int32_t>(text.size()))
        {
            return;
        }
        std::u16string edited(text.substr(0, static_cast<size_t>(caret)));
        edited += text.substr(static_cast<size_t>(caret) + 1);
        StoreText(edited);
    }
    SendOnValueChanged();
    UpdateLabel();
}

Managed::String* InputField::GetSelectedString()
{
    if (!get_hasSelection())
    {
        return Managed::NewString("");
    }
    const std::u16string_view text = View(get_text());
    const int32_t length = static_cast<int32_t>(text.size());
    // Ends made from right to left are sorted first. Clamping holds them inside the stored text,
    // since the getters may count composed units.
    const int32_t low = std::clamp(std::min(get_caretPosition(), get_caretSelectPos()), 0, length);
    const int32_t high = std::clamp(std::max(get_caretPosition(), get_caretSelectPos()), 0, length);
    return MakeString(text.substr(static_cast<size_t>(low), static_cast<size_t>(high - low)));
}

// The moving end is put at the start, so the label's window shows the beginning of the text, and a
// later shift+arrow changes the selection there.
void InputField::SelectAll()
{
    set_caretPosition(Length(get_text()));
    set_caretSelectPos(0);
}

// The moving end always goes to the position. With shift the other end stays and the range between
// them is selected; without it both meet and the selection is gone.
void InputField::SetPosition(int32_t position, bool shift)
{
    set_caretSelectPos(position);
    if (!shift)
    {
        set_caretPosition(position);
    }
}

// Goes to the start of the whole text and not of the line, in a field with several lines too. With
// shift the fixed end stays, so everything back to the start is selected.
void InputField::MoveTextStart(bool shift)
{
    if (shift)
    {
        set_caretSelectPos(0);
    }
    else
    {
        set_caretPosition(0);
        set_caretSelectPos(get_caretPosition());
    }
    UpdateLabel();
}

// Mirrors MoveTextStart at the end of the whole text.
void InputField::MoveTextEnd(bool shift)
{
    const int32_t length = Length(get_text());
    if (shift)
    {
        set_caretSelectPos(length);
    }
    else
    {
        set_caretPosition(length);
        set_caretSelectPos(get_caretPosition());
    }
    UpdateLabel();
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // Without shift an arrow only drops the selection and stops at its left end: from ends 2 and 6
    // the caret goes to 2, not 1.
    if (get_hasSelection() && !shift)
    {
        const int32_t low = std::min(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(low);
        set_caretSelectPos(low);
        return;
    }
    // Counts from the moving end. At the start of the text this asks for -1, which the setters
    // turn into 0.
    SetPosition(ctrl ? FindtPrevWordBegin() : get_caretSelectPos() - 1, shift);
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    // Drops the selection at its right end: from ends 2 and 6 the caret goes to 6. A step past the
    // end of the text is clamped by the setters.
    if (get_hasSelection() && !shift)
    {
        const int32_t high = std::max(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(high);
        set_caretSelectPos(high);
        return;
    }
    SetPosition(ctrl ? FindtNextWordBegin() : get_caretSelectPos() + 1, shift);
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Unlike in MoveLeft there is no return: the selection is dropped to its low end, and the move
    // up then starts from there.
    if (get_hasSelection() && !shift)
    {
        const int32_t low = std::min(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(low);
        set_caretSelectPos(low);
    }
    // A single line has nothing above it, so the caret goes to the start of the text.
    SetPosition(get_multiLine() ? LineUpCharacterPosition(get_caretSelectPos(), goToFirstChar) : 0, shift);
}

// Mirrors MoveUp: a selection is dropped to its high end before the move, and a single line sends
// the caret to the end of the text.
void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (get_hasSelection() && !shift)
    {
        const int32_t high = std::max(get_caretPosition(), get_caretSelectPos());
        set_caretPosition(high);
        set_caretSelectPos(high);
    }
    SetPosition(get_multiLine() ? LineDownCharacterPosition(get_caretSelectPos(), goToLastChar) : Length(get_text()),
                shift);
}

// Finds the place after the next separator. In "one two" the caret at 0 meets the space at 3 and
// goes to 4; from 4 there is no further separator, so the answer is the length, 7.
int32_t InputField::FindtNextWordBegin()
{
    const std::u16string_view text = View(get_text());
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t from = get_caretSelectPos() + 1;
    if (from >= length)
    {
        return length;
    }
    for (int32_t i = std::max(from, 0); i < length; ++i)
    {
        if (IsSeparator(text[static_cast<size_t>(i)]))
        {
            return i + 1;
        }
    }
    return length;
}

// Starts two units back, to step over the separator just before a caret at a word's beginning. In
// "one two" a caret at 7 goes to 4, and one at 4 goes on to 0.
int32_t InputField::FindtPrevWordBegin()
{
    const std::u16string_view text = View(get_text());
    const int32_t from = get_caretSelectPos() - 2;
    if (from < 0)
    {
        return 0;
    }
    // Held to the last unit, because composed units can put the caret past the stored text.
    for (int32_t i = std::min(from, static_cast<int32_t>(text.size()) - 1); i >= 0; --i)
    {
        if (IsSeparator(text[static_cast<size_t>(i)]))
        {
            return i + 1;
        }
    }
    return 0;
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, TextGenerator* generator)
{
    if (!get_multiLine())
    {
        return 0;
    }
    const int32_t lines = LineCount(generator);
    for (int32_t i = 0; i < lines - 1; ++i)
    {
        if (LineAt(generator, i + 1).startCharIdx > charPos)
        {
            return i;
        }
    }
    return lines - 1;
}

int32_t InputField::GetLineStartPosition(TextGenerator* gen, int32_t line)
{
    const int32_t lines = LineCount(gen);
    if (lines == 0)
    {
        return 0;
    }
    // A line number outside the range is held to the nearest line, so the -1 of an empty layout
    // needs no check by the caller.
    return LineAt(gen, std::clamp(line, 0, lines - 1)).startCharIdx;
}

int32_t InputField::GetLineEndPosition(TextGenerator* gen, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < LineCount(gen))
    {
        return LineAt(gen, line + 1).startCharIdx;
    }
    return gen->get_characterCountVisible();
}

// Looks in the line above for the first character whose left edge is level with the caret's or to
// its right. It works on the layout of the whole text, so it takes and returns text positions.
int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    TextGenerator* gen = get_cachedInputTextGenerator();
    const UICharInfo* origin = originalPos < gen->get_characterCountVisible() ? CharacterAt(gen, originalPos) : nullptr;
    if (origin == nullptr)
    {
        return 0;
    }
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    // On the first line there is nothing above, so the flag chooses between the start of the text
    // and staying put.
    if (line < 1)
    {
        return goToFirstChar ? 0 : originalPos;
    }
    // The last place on the line above, used when that line is too short: with "abc", a line feed
    // and "defgh", the second line starts at 4, so a caret far to the right lands on 3, behind the
    // c.
    const int32_t end = LineAt(gen, line).startCharIdx - 1;
    for (int32_t i = LineAt(gen, line - 1).startCharIdx; i < end; ++i)
    {
        const UICharInfo* info = CharacterAt(gen, i);
        if (info != nullptr && info->cursorPos.x >= origin->cursorPos.x)
        {
            return i;
        }
    }
    return end;
}

// Mirrors LineUpCharacterPosition for the line below, also on the layout of the whole text.
int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    TextGenerator* gen = get_cachedInputTextGenerator();
    const UICharInfo* origin = originalPos < gen->get_characterCountVisible() ? CharacterAt(gen, originalPos) : nullptr;
    if (origin == nullptr)
    {
        return Length(get_text());
    }
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    // On the last line the flag chooses between the end of the text and staying put.
    if (line + 1 >= LineCount(gen))
    {
        return goToLastChar ? Length(get_text()) : originalPos;
    }
    const int32_t end = GetLineEndPosition(gen, line + 1);
    for (int32_t i = LineAt(gen, line + 1).startCharIdx; i < end; ++i)
    {
        const UICharInfo* info = CharacterAt(gen, i);
        if (info != nullptr && info->cursorPos.x >= origin->cursorPos.x)
        {
            return i;
        }
    }
    return end;
}

// Handles one key press. Keys that act as commands return at once; those that break out of the
// switch, such as A without ctrl, are typed as text below. Finish tells OnUpdateSelected to end
// the edit.
InputField::EditState InputField::KeyPressed(Event* evt)
{
    const EventModifiers modifiers = evt->get_modifiers();
    const bool ctrl = Has(modifiers, CtrlModifier());
    const bool shift = Has(modifiers, EventModifiers::Shift);
    const bool password = m_InputType == InputType::Password;
    switch (evt->get_keyCode())
    {
        case KeyCode::Backspace:
            Backspace();
            return EditState::Continue;
        case KeyCode::Delete:
            ForwardSpace();
            return EditState::Continue;
        case KeyCode::Return:
        case KeyCode::KeypadEnter:
            // Return ends the edit unless the field takes line feeds from it; in that case the key
            // goes on and is typed below as unit 10.
            if (m_LineType != LineType::MultiLineNewline)
            {
                return EditState::Finish;
            }
            break;
        case KeyCode::Escape:
            // Set before the edit is ended, since DeactivateInputField then puts the original text
            // back.
            m_WasCanceled = true;
            return EditState::Finish;
        case KeyCode::A:
            if (ctrl)
            {
                SelectAll();
                return EditState::Continue;
            }
            break;
        case KeyCode::C:
            if (ctrl)
            {
                // The hidden text of a password field never reaches the copy buffer.
                if (!password)
                {
                    set_clipboard(GetSelectedString());
                }
                // Also for a password: the key is used up, so it does not go on and get typed as a
                // letter.
                return EditState::Continue;
            }
            break;
        case KeyCode::V:
            if (ctrl)
            {
                // Pasting goes through the same validation and limit as typing, one unit at a
                // time.
                Append(get_clipboard());
                return EditState::Continue;
            }
            break;
        case KeyCode::X:
            if (ctrl)
            {
                if (!password)
                {
                    // Copied before Delete, which removes the selection and makes both ends equal.
                    set_clipboard(GetSelectedString());
                    Delete();
                    // Delete itself raises no event, so the change is reported here.
                    SendOnValueChanged();
                    UpdateLabel();
                }
                return EditState::Continue;
            }
            break;
        case KeyCode::UpArrow:
            MoveUp(shift, true);
            return EditState::Continue;
        case KeyCode::DownArrow:
            MoveDown(shift, true);
            return EditState::Continue;
        case KeyCode::RightArrow:
            MoveRight(shift, ctrl);
            return EditState::Continue;
        case KeyCode::LeftArrow:
            MoveLeft(shift, ctrl);
            return EditState::Continue;
        case KeyCode::Home:
            MoveTextStart(shift);
            return EditState::Continue;
        case KeyCode::End:
            MoveTextEnd(shift);
            return EditState::Continue;
        default:
            break;
    }
    char16_t c = evt->get_character();
    // Swallowed here, because IsValidChar would let a tab through.
    if (!get_multiLine() && c == u'\t')
    {
        return EditState::Continue;
    }
    // Return and the keypad's enter thus reach the text as the same line feed.
    if (c == 3 || c == 13)
    {
        c = 10;
    }
    if (IsValidChar(c))
    {
        Append(c);
    }
    // A key without a character while the input method is composing means that the composed text
    // may have changed, and the label has to show it.
    if (c == 0 && Length(Input::get_compositionString()) > 0)
    {
        UpdateLabel();
    }
    return EditState::Continue;
}

// Runs while the object is selected and works through the queued events of an edit in progress.
// Without focus it returns before touching the queue.
void InputField::OnUpdateSelected(BaseEventData* eventData)
{
    if (!m_AllowInput)
    {
        return;
    }
    // Made on first use and freed when the field goes, so fields that never edit in place own none.
    if (m_ProcessingEvent == nullptr)
    {
        m_ProcessingEvent = Event::New();
    }
    bool sawKey = false;
    // Several keys may have come in since the last call, so the queue is read until it is empty.
    // The same event object is filled again each time, so nothing may keep it.
    while (Event::PopEvent(m_ProcessingEvent))
    {
        if (m_ProcessingEvent->get_rawType() != EventType::KeyDown)
        {
            continue;
        }
        sawKey = true;
        if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
        {
            // The events still queued are left unread, since they no longer belong to this edit.
            DeactivateInputField();
            break;
        }
    }
    // One refresh for all keys together, which also shows caret moves, as the arrow methods do not
    // update the label themselves.
    if (sawKey)
    {
        UpdateLabel();
    }
    if (eventData != nullptr)
    {
        // Marks the event as used, the sign to its sender that the field has dealt with it.
        eventData->Use();
    }
}

// ---- pointer input ------------------------------------------------------------------------------

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    // Turns a screen point into the label's local space. In overlay mode screen and world
    // coordinates are the same, so the inverse transform is enough; in the other modes the point
    // is where a ray from the camera meets the label's plane.
    Canvas* canvas = m_TextComponent->get_canvas();
    if (!Exists(canvas))
    {
        return screen;
    }
    Vector3 point(screen.x, screen.y, 0.0f);
    if (canvas->get_renderMode() != RenderMode::ScreenSpaceOverlay)
    {
        Camera* camera = canvas->get_worldCamera();
        if (!Exists(camera))
        {
            return Vector2(0, 0);
        }
        const Ray ray = camera->ScreenPointToRay(point);
        Transform* label = m_TextComponent->get_transform();
        const Plane plane(label->get_forward(), label->get_position());
        float distance = 0.0f;
        plane.Raycast(ray, distance);
        point = ray.GetPoint(distance);
    }
    const Vector3 local = m_TextComponent->get_transform()->InverseTransformPoint(point);
    return Vector2(local.x, local.y);
}

int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator* generator)
{
    if (!get_multiLine())
    {
        return 0;
    }
    float top = m_TextComponent->get_rectTransform()->get_rect().yMax();
    if (pos.y > top)
    {
        return -1;
    }
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    const int32_t lines = LineCount(generator);
    for (int32_t i = 0; i < lines; ++i)
    {
        const float height = float(LineAt(generator, i).height) / pixelsPerUnit;
        // A line owns its top edge but not its bottom edge, so a point on the border belongs to
        // just one line.
        if (pos.y <= top && pos.y > top - height)
        {
            return i;
        }
        top -= height;
    }
    return lines;
}

// Gives the caret place nearest to a point in the label's space: 0 above the text, the visible
// count below it. It counts within the window, since the label's generator holds nothing else, so
// callers add m_DrawStart.
int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (LineCount(gen) == 0)
    {
        return 0;
    }
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, gen);
    if (line < 0)
    {
        return 0;
    }
    const int32_t visible = gen->get_characterCountVisible();
    if (line >= LineCount(gen))
    {
        return visible;
    }
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    const int32_t end = GetLineEndPosition(gen, line);
    for (int32_t i = LineAt(gen, line).startCharIdx; i < end && i < visible; ++i)
    {
        const UICharInfo* info = CharacterAt(gen, i);
        if (info == nullptr)
        {
            break;
        }
        const float cx = info->cursorPos.x / pixelsPerUnit;
        const float cw = info->charWidth / pixelsPerUnit;
        // The nearer edge of the character wins. For one that starts at 10 and is 8 wide, a
        // pointer at 13 is 3 from the left and 5 from the right, so the caret goes before it; at
        // 15 the search goes on to the next.
        if (pos.x - cx < cx + cw - pos.x)
        {
            return i;
        }
    }
    // The pointer is to the right of the middle of every character on the line, so the caret goes
    // to the line's end.
    return end;
}

// The common test of the pointer handlers. An open touch keyboard rules out selecting by pointer,
// and as the keyboard is shared, one opened by another field does so too.
bool InputField::MayDrag(PointerEventData* eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left &&
           Exists(m_TextComponent) && m_Keyboard == nullptr;
}

void InputField::OnBeginDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData))
    {
        // Lets the scrolling routine keep running; OnEndDrag clears it, and the routine ends at
        // its next check.
        m_UpdateDrag = true;
    }
}

void InputField::OnEndDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData))
    {
        m_UpdateDrag = false;
    }
}

// Moves only the moving end of the selection, so the other end stays where the pointer went down.
// When the pointer leaves the label, a routine takes over the scrolling.
void InputField::OnDrag(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
    {
        return;
    }
    RectTransform* label = m_TextComponent->get_rectTransform();
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(label, eventData->get_position(),
                                                             eventData->get_pressEventCamera(), &local);
    // The index counts from the window's first character, so the window's start is added to get a
    // text position.
    set_caretSelectPos(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(label, eventData->get_position(),
                                                                                    eventData->get_pressEventCamera());
    // One scrolling routine at a time. It is needed because a pointer held still outside the label
    // must go on scrolling without new drag calls.
    if (m_DragPositionOutOfBounds && m_DragCoroutine == nullptr)
    {
        if (Managed::Object* routine = MouseDragOutsideRect(eventData).ToObject())
        {
            m_DragCoroutine = StartCoroutine(reinterpret_cast<Enumerator*>(routine));
            // Kept only as the mark of a running routine, as in SetCaretActive; the routine clears
            // it when it ends.
            if (m_DragCoroutine != nullptr)
            {
                m_DragCoroutine->ReleaseCoroutine();
            }
        }
    }
    eventData->Use();
}

// Extends the selection by one character or one line per step while the drag is on and the pointer
// is outside. It reads the position from the event data anew in each step, so that object must be
// the one the running drag keeps up to date.
Managed::Coroutine InputField::MouseDragOutsideRect(PointerEventData* eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        RectTransform* label = m_TextComponent->get_rectTransform();
        Vector2 local;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(label, eventData->get_position(),
                                                                 eventData->get_pressEventCamera(), &local);
        const Rect rect = label->get_rect();
        if (get_multiLine())
        {
            if (local.y > rect.yMax())
            {
                // Shift is passed as true in all four moves, so the fixed end stays and the
                // selection grows.
                MoveUp(true, true);
            }
            else if (local.y < rect.yMin())
            {
                MoveDown(true, true);
            }
        }
        else if (local.x < rect.xMin())
        {
            MoveLeft(true, false);
        }
        else if (local.x > rect.xMax())
        {
            MoveRight(true, false);
        }
        // The move methods used above change only the positions; this scrolls the window after
        // them.
        UpdateLabel();
        // Despite their names these values are waits in seconds: a larger one makes the scrolling
        // slower.
        const float delay = get_multiLine() ? kVScrollSpeed : kHScrollSpeed;
        auto* wait = reinterpret_cast<WaitForSeconds*>(Managed::NewObject(Managed::ClassOf<WaitForSeconds>()));
        WaitForSeconds::Construct(wait, delay);
        co_yield wait;
    }
    // Lets OnDrag start a new routine the next time the pointer leaves the label.
    m_DragCoroutine = nullptr;
}

// Selects the object and then either asks for the touch keyboard or puts the caret under the
// pointer.
void InputField::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
    {
        return;
    }
    if (EventSystem* system = EventSystem::get_current())
    {
        system->SetSelectedGameObject(get_gameObject(), eventData);
    }
    // Remembered before the base handler runs. The press that brings the focus does not place the
    // caret; a press on a field already being edited does.
    const bool wasFocused = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // Where a touch keyboard is supported but not open, the press only asks for the focus, and the
    // keyboard follows in LateUpdate.
    if (TouchScreenKeyboard::get_isSupported() && (m_Keyboard == nullptr || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    if (wasFocused)
    {
        const int32_t p = GetCharacterIndexFromPosition(ScreenToLocal(eventData->get_position())) + m_DrawStart;
        // Both ends at one place drop the old selection and give a following drag its fixed end.
        set_caretPosition(p);
        set_caretSelectPos(p);
    }
    UpdateLabel();
    eventData->Use();
}

namespace
{
using T = InputField;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

void ConstructSubmitEvent(T::SubmitEvent* self)
{
    Events::VorlaEventFields::Construct(self);
}

void ConstructChangeEvent(T::OnChangeEvent* self)
{
    Events::VorlaEventFields::Construct(self);
}

// The tables pair each name the runtime knows with its value. A new content type needs an entry
// here and a case in EnforceContentType, or it would act like Custom.
Detail::EnumMember<T::ContentType> s_ContentTypes[] = {{"Standard", T::ContentType::Standard},
                                                       {"Autocorrected", T::ContentType::Autocorrected},
                                                       {"IntegerNumber", T::ContentType::IntegerNumber},
                                                       {"DecimalNumber", T::ContentType::DecimalNumber},
                                                       {"Alphanumeric", T::ContentType::Alphanumeric},
                                                       {"Name", T::ContentType::Name},
                                                       {"EmailAddress", T::ContentType::EmailAddress},
                                                       {"Password", T::ContentType::Password},
                                                       {"Pin", T::ContentType::Pin},
                                                       {"Custom", T::ContentType::Custom}};
// The slash marks a type nested in InputField. Registration happens during static initialisation,
// before any field is made.
Managed::Class* const s_ContentType = Detail::RegisterEnum("VorlaEngine.UI", "InputField/ContentType", s_ContentTypes);

Detail::EnumMember<T::InputType> s_InputTypes[] = {{"Standard", T::InputType::Standard},
                                                   {"AutoCorrect", T::InputType::AutoCorrect},
                                                   {"Password", T::InputType::Password}};
Managed::Class* const s_InputType = Detail::RegisterEnum("VorlaEngine.UI", "InputField/InputType", s_InputTypes);

Detail::EnumMember<T::CharacterValidation> s_Validations[] = {
    {"None", T::CharacterValidation::None},       {"Integer", T::CharacterValidation::Integer},
    {"Decimal", T::CharacterValidation::Decimal}, {"Alphanumeric", T::CharacterValidation::Alphanumeric},
    {"Name", T::CharacterValidation::Name},       {"EmailAddress", T::CharacterValidation::EmailAddress}};
Managed::Class* const s_Validation =
    Detail::RegisterEnum("VorlaEngine.UI", "InputField/CharacterValidation", s_Validations);

Detail::EnumMember<T::LineType> s_LineTypes[] = {{"SingleLine", T::LineType::SingleLine},
                                                 {"MultiLineSubmit", T::LineType::MultiLineSubmit},
                                                 {"MultiLineNewline", T::LineType::MultiLineNewline}};
Managed::Class* const s_LineType = Detail::RegisterEnum("VorlaEngine.UI", "InputField/LineType", s_LineTypes);

Detail::EnumMember<T::EditState> s_EditStates[] = {{"Continue", T::EditState::Continue},
                                                   {"Finish", T::EditState::Finish}};
Managed::Class* const s_EditState = Detail::RegisterEnum("VorlaEngine.UI", "InputField/EditState", s_EditStates);

// Marked as serialisable because m_EndEdit, a saved field of this type, holds the listeners.
Managed::Class* const s_SubmitEvent =
    Managed::ClassBuilder<T::SubmitEvent>(kUIImage, "VorlaEngine.UI", "InputField/SubmitEvent")
        .Parent<Events::VorlaEvent<Managed::String*>>()
        .Serializable()
        .Constructor<&ConstructSubmitEvent>()
        .Register();

Managed::Class* const s_ChangeEvent =
    Managed::ClassBuilder<T::OnChangeEvent>(kUIImage, "VorlaEngine.UI", "InputField/OnChangeEvent")
        .Parent<Events::VorlaEvent<Managed::String*>>()
        .Serializable()
        .Constructor<&ConstructChangeEvent>()
        .Register();

// Fixes the delegate's shape: text, position and unit in, unit out. The argument arrays in Append
// and LateUpdate must keep this order and these types, as the call passes them without a
// compile-time check.
Managed::Class* const s_ValidateInput = Managed::ClassHolder<T::OnValidateInput>::klass = Managed::RegisterDelegate(
    kUIImage, "VorlaEngine.UI", "InputField/OnValidateInput",
    {Managed::TypeSlot<Managed::String*>(), Managed::TypeSlot<int32_t>(), Managed::TypeSlot<char16_t>()},
    Managed::TypeSlot<char16_t>());

// Describes the class to the runtime. SerializeField belongs to the field named just before it, so
// keep the pairs together; the fields from m_CaretPosition on are state of the running program and
// have none. MarkGeometryAsDirty and UpdateLabel are looked up by these names in OnEnable.
// Overloaded methods need the cast to say which one is meant.
Managed::Class* const s_InputField =
    Managed::ClassBuilder<T>(kUIImage, "VorlaEngine.UI", "InputField")
        .Parent<Selectable>()
        .Implements<EventSystems::IBeginDragHandler>()
        .Implements<EventSystems::IDragHandler>()
        .Implements<EventSystems::IEndDragHandler>()
        .Implements<EventSystems::IUpdateSelectedHandler>()
        .Implements<EventSystems::IPointerClickHandler>()
        .Implements<EventSystems::ISubmitHandler>()
        .Implements<ICanvasElement>()
        .StaticField<TouchScreenKeyboard*>("m_Keyboard", &T::m_Keyboard, Managed::kFieldFamily)
        .StaticField<Managed::ArrayOf<char16_t>*>("kSeparators", &T::kSeparators, kPrivate)
        .Field<&T::m_TextComponent>("m_TextComponent", Managed::kFieldFamily)
        .Attribute<SerializeField>()
        .Field<&T::m_Placeholder>("m_Placeholder", Managed::kFieldFamily)
        .Attribute<SerializeField>()
        .Field<&T::m_ContentType>("m_ContentType", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_InputType>("m_InputType", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_AsteriskChar>("m_AsteriskChar", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_KeyboardType>("m_KeyboardType", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_LineType>("m_LineType", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_HideMobileInput>("m_HideMobileInput", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_CharacterValidation>("m_CharacterValidation", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_CharacterLimit>("m_CharacterLimit", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_EndEdit>("m_EndEdit", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_OnValueChange>("m_OnValueChange", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_OnValidateInput>("m_OnValidateInput", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_SelectionColor>("m_SelectionColor", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_Text>("m_Text", Managed::kFieldFamily)
        .Attribute<SerializeField>()
        .Field<&T::m_CaretBlinkRate>("m_CaretBlinkRate", kPrivate)
        .Attribute<SerializeField>()
        .Field<&T::m_CaretPosition>("m_CaretPosition", Managed::kFieldFamily)
        .Field<&T::m_CaretSelectPosition>("m_CaretSelectPosition", Managed::kFieldFamily)
        .Field<&T::caretRectTrans>("caretRectTrans", kPrivate)
        .Field<&T::m_CursorVerts>("m_CursorVerts", Managed::kFieldFamily)
        .Field<&T::m_InputTextCache>("m_InputTextCache", kPrivate)
        .Field<&T::m_CachedInputRenderer>("m_CachedInputRenderer", kPrivate)
        .Field<&T::m_Vbo>("m_Vbo", kPrivate)
        .Field<&T::m_AllowInput>("m_AllowInput", kPrivate)
        .Field<&T::m_ShouldActivateNextUpdate>("m_ShouldActivateNextUpdate", kPrivate)
        .Field<&T::m_UpdateDrag>("m_UpdateDrag", kPrivate)
        .Field<&T::m_DragPositionOutOfBounds>("m_DragPositionOutOfBounds", kPrivate)
        .Field<&T::m_CaretVisible>("m_CaretVisible", Managed::kFieldFamily)
        .Field<&T::m_BlickCoroutine>("m_BlickCoroutine", kPrivate)
        .Field<&T::m_BlinkStartTime>("m_BlinkStartTime", kPrivate)
        .Field<&T::m_DrawStart>("m_DrawStart", Managed::kFieldFamily)
        .Field<&T::m_DrawEnd>("m_DrawEnd", Managed::kFieldFamily)
        .Field<&T::m_DragCoroutine>("m_DragCoroutine", kPrivate)
        .Field<&T::m_OriginalText>("m_OriginalText", kPrivate)
        .Field<&T::m_WasCanceled>("m_WasCanceled", kPrivate)
        .Field<&T::m_HasDoneFocusTransition>("m_HasDoneFocusTransition", kPrivate)
        .Field<&T::m_ProcessingEvent>("m_ProcessingEvent", kPrivate)
        .Field<&T::m_MarkGeometryAction>("m_MarkGeometryAction", kPrivate)
        .Field<&T::m_UpdateLabelAction>("m_UpdateLabelAction", kPrivate)
        .Constructor<&T::Construct>()
        .Method<&T::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&T::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&T::OnDestroy>("OnDestroy", kFamilyVirtual)
        .Method<&T::DoStateTransition>("DoStateTransition", kFamilyVirtual)
        .Method<&T::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&T::OnSelect>("OnSelect", kVirtual)
        .Method<&T::OnDeselect>("OnDeselect", kVirtual)
        .Method<&T::LateUpdate>("LateUpdate", kFamilyVirtual)
        .Method<&T::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&T::OnDrag>("OnDrag", kVirtual)
        .Method<&T::OnEndDrag>("OnEndDrag", kVirtual)
        .Method<&T::OnUpdateSelected>("OnUpdateSelected", kVirtual)
        .Method<static_cast<void (T::*)(Managed::String*)>(&T::Append)>("Append", kFamilyVirtual)
        .Method<static_cast<void (T::*)(char16_t)>(&T::Append)>("Append", kFamilyVirtual)
        .Method<&T::Rebuild>("Rebuild", kVirtual)
        .Method<&T::OnPointerClick>("OnPointerClick", kVirtual)
        .Method<&T::OnSubmit>("OnSubmit", kVirtual)
        .Method<&T::IsDestroyed>("IsDestroyed", kVirtual)
        .Method<&T::get_transformForRebuild>("get_transform", kVirtual)
        .Method<&T::get_textComponent>("get_textComponent")
        .Method<&T::set_textComponent>("set_textComponent")
        .Method<&T::get_placeholder>("get_placeholder")
        .Method<&T::set_placeholder>("set_placeholder")
        .Method<&T::get_selectionColor>("get_selectionColor")
        .Method<&T::set_selectionColor>("set_selectionColor")
        .Method<&T::get_onEndEdit>("get_onEndEdit")
        .Method<&T::set_onEndEdit>("set_onEndEdit")
        .Method<&T::get_onValueChange>("get_onValueChange")
        .Method<&T::set_onValueChange>("set_onValueChange")
        .Method<&T::get_onValidateInput>("get_onValidateInput")
        .Method<&T::set_onValidateInput>("set_onValidateInput")
        .Method<&T::get_characterLimit>("get_characterLimit")
        .Method<&T::set_characterLimit>("set_characterLimit")
        .Method<&T::get_contentType>("get_contentType")
        .Method<&T::set_contentType>("set_contentType")
        .Method<&T::get_lineType>("get_lineType")
        .Method<&T::set_lineType>("set_lineType")
        .Method<&T::get_inputType>("get_inputType")
        .Method<&T::set_inputType>("set_inputType")
        .Method<&T::get_keyboardType>("get_keyboardType")
        .Method<&T::set_keyboardType>("set_keyboardType")
        .Method<&T::get_characterValidation>("get_characterValidation")
        .Method<&T::set_characterValidation>("set_characterValidation")
        .Method<&T::get_asteriskChar>("get_asteriskChar")
        .Method<&T::set_asteriskChar>("set_asteriskChar")
        .Method<&T::get_shouldHideMobileInput>("get_shouldHideMobileInput")
        .Method<&T::set_shouldHideMobileInput>("set_shouldHideMobileInput")
        .Method<&T::get_caretBlinkRate>("get_caretBlinkRate")
        .Method<&T::set_caretBlinkRate>("set_caretBlinkRate")
        .Method<&T::get_isFocused>("get_isFocused")
        .Method<&T::get_wasCanceled>("get_wasCanceled")
        .Method<&T::get_multiLine>("get_multiLine")
        .Method<&T::get_hasSelection>("get_hasSelection", Managed::kMethodFamily)
        .Method<&T::get_text>("get_text")
        .Method<&T::set_text>("set_text")
        .Method<&T::get_caretPosition>("get_caretPosition", Managed::kMethodFamily)
        .Method<&T::set_caretPosition>("set_caretPosition", Managed::kMethodFamily)
        .Method<&T::get_caretSelectPos>("get_caretSelectPos", Managed::kMethodFamily)
        .Method<&T::set_caretSelectPos>("set_caretSelectPos", Managed::kMethodFamily)
        .Method<&T::get_cachedInputTextGenerator>("get_cachedInputTextGenerator", Managed::kMethodFamily)
        .Method<&T::get_InPlaceEditing>("get_InPlaceEditing", Managed::kMethodPrivate)
        .Method<&T::get_clipboard>("get_clipboard", Managed::kMethodPrivate)
        .Method<&T::set_clipboard>("set_clipboard", Managed::kMethodPrivate)
        .Method<&T::Validate>("Validate", Managed::kMethodFamily)
        .Method<&T::EnforceContentType>("EnforceContentType", Managed::kMethodPrivate)
        .Method<&T::SetToCustomIfContentTypeIsNot>("SetToCustomIfContentTypeIsNot", Managed::kMethodPrivate)
        .Method<&T::SetToCustom>("SetToCustom", Managed::kMethodPrivate)
        .Method<&T::SendOnValueChanged>("SendOnValueChanged", Managed::kMethodPrivate)
        .Method<&T::SendOnSubmit>("SendOnSubmit", Managed::kMethodFamily)
        .Method<&T::SendOnValueChangedAndUpdateLabel>("SendOnValueChangedAndUpdateLabel", Managed::kMethodFamily)
        .Method<&T::UpdateLabel>("UpdateLabel", Managed::kMethodFamily)
        .Method<&T::IsSelectionVisible>("IsSelectionVisible", Managed::kMethodPrivate)
        .Method<&T::MarkGeometryAsDirty>("MarkGeometryAsDirty", Managed::kMethodPrivate)
        .Method<&T::UpdateGeometry>("UpdateGeometry", Managed::kMethodPrivate)
        .Method<&T::AssignPositioningIfNeeded>("AssignPositioningIfNeeded", Managed::kMethodPrivate)
        .Method<&T::OnFillVBO>("OnFillVBO", Managed::kMethodPrivate)
        .Method<&T::CreateCursorVerts>("CreateCursorVerts", Managed::kMethodPrivate)
        .Method<&T::GenerateCursor>("GenerateCursor", Managed::kMethodPrivate)
        .Method<&T::GenerateHightlight>("GenerateHightlight", Managed::kMethodPrivate)
        .Method<&T::SumLineHeights>("SumLineHeights", Managed::kMethodPrivate)
        .Method<&T::CaretBlink>("CaretBlink", Managed::kMethodPrivate)
        .Method<&T::SetCaretActive>("SetCaretActive", Managed::kMethodPrivate)
        .Method<&T::SetCaretVisible>("SetCaretVisible", Managed::kMethodPrivate)
        .Method<&T::ActivateInputField>("ActivateInputField")
        .Method<&T::ActivateInputFieldInternal>("ActivateInputFieldInternal", Managed::kMethodPrivate)
        .Method<&T::DeactivateInputField>("DeactivateInputField")
        .Method<&T::Insert>("Insert", Managed::kMethodPrivate)
        .Method<&T::IsValidChar>("IsValidChar", Managed::kMethodPrivate)
        .Method<&T::Delete>("Delete", Managed::kMethodPrivate)
        .Method<&T::Backspace>("Backspace", Managed::kMethodPrivate)
        .Method<&T::ForwardSpace>("ForwardSpace", Managed::kMethodPrivate)
        .Method<&T::GetSelectedString>("GetSelectedString", Managed::kMethodPrivate)
        .Method<&T::SelectAll>("SelectAll", Managed::kMethodFamily)
        .Method<&T::OnFocus>("OnFocus", Managed::kMethodFamily)
        .Method<&T::MoveTextStart>("MoveTextStart", Managed::kMethodPrivate)
        .Method<&T::MoveTextEnd>("MoveTextEnd")
        .Method<&T::MoveLeft>("MoveLeft", Managed::kMethodPrivate)
        .Method<&T::MoveRight>("MoveRight", Managed::kMethodPrivate)
        .Method<static_cast<void (T::*)(bool, bool)>(&T::MoveUp)>("MoveUp", Managed::kMethodPrivate)
        .Method<static_cast<void (T::*)(bool, bool)>(&T::MoveDown)>("MoveDown", Managed::kMethodPrivate)
        .Method<static_cast<void (T::*)(bool)>(&T::MoveUp)>("MoveUp", Managed::kMethodPrivate)
        .Method<static_cast<void (T::*)(bool)>(&T::MoveDown)>("MoveDown", Managed::kMethodPrivate)
        .Method<&T::FindtNextWordBegin>("FindtNextWordBegin", Managed::kMethodPrivate)
        .Method<&T::FindtPrevWordBegin>("FindtPrevWordBegin", Managed::kMethodPrivate)
        .Method<&T::DetermineCharacterLine>("DetermineCharacterLine", Managed::kMethodPrivate)
        .Method<&T::GetLineStartPosition>("GetLineStartPosition", Managed::kMethodPrivate)
        .Method<&T::GetLineEndPosition>("GetLineEndPosition", Managed::kMethodPrivate)
        .Method<&T::LineUpCharacterPosition>("LineUpCharacterPosition", Managed::kMethodPrivate)
        .Method<&T::LineDownCharacterPosition>("LineDownCharacterPosition", Managed::kMethodPrivate)
        .Method<&T::KeyPressed>("KeyPressed", Managed::kMethodFamily)
        .Method<&T::ProcessEvent>("ProcessEvent")
        .Method<&T::ScreenToLocal>("ScreenToLocal", Managed::kMethodFamily)
        .Method<&T::GetUnclampedCharacterLineFromPosition>("GetUnclampedCharacterLineFromPosition",
                                                           Managed::kMethodPrivate)
        .Method<&T::GetCharacterIndexFromPosition>("GetCharacterIndexFromPosition", Managed::kMethodFamily)
        .Method<&T::MayDrag>("MayDrag", Managed::kMethodPrivate)
        .Method<&T::MouseDragOutsideRect>("MouseDragOutsideRect", Managed::kMethodPrivate)
        .Register();

// Gives interface calls to IsDestroyed a body that returns its bool directly, so asking does not
// need a boxed object.
const bool s_UnboxedAnswers = []
{
    Detail::InterfaceOperation::RegisterUnboxedBody(Managed::TypeSlot<T>(), "IsDestroyed",
                                                    Detail::UnboxedBodyOf<&T::IsDestroyed>());
    return true;
}();

// The shared keyboard belongs to the scenes of one start of the engine.
const UIStaticsReset s_Reset([] { InputField::m_Keyboard = nullptr; });
} // namespace
} // namespace VorlaEngine::UI
