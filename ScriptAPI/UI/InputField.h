/*
 * Declares a GUI text field: the string being edited, its settings, its focus state and the
 * operations that turn key and pointer events into edits and redraws. Two positions,
 * m_CaretPosition and m_CaretSelectPosition, describe both the caret and the selection, and
 * comparing them tells whether anything is selected. Key events enter through KeyPressed, whose
 * EditState result goes back to the caller; ProcessEvent is the same entry with the result
 * dropped. The settings sit side by side in separate fields, and their getters return the stored
 * value without deriving one from another.
 */
#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Selectable.h"

#include <cstdint>
#include <string_view>

// VorlaEngine.UI.InputField: one string edited in place from the GUI's key events or through the
// shared on-screen keyboard, shown by a label that holds the window of the string around the
// caret, with the caret and the selection drawn on a caret object of its own behind the label.
// Characters pass the field's validation and its character limit; the text of a password field
// never reaches the copy buffer.
namespace VorlaEngine
{
class CanvasRenderer;
class Event;
class GameObject;
class RectTransform;
// Two unrelated types share the name Coroutine. Inside VorlaEngine::UI the bare name finds this
// one, used for the stored handles; the coroutine methods below return Managed::Coroutine and have
// to spell out the namespace.
struct Coroutine;
} // namespace VorlaEngine

namespace Managed
{
// A forward declaration is enough to declare methods returning this type by value, but code that
// defines or calls them needs the full type.
class Coroutine;
}

namespace VorlaEngine::UI
{
class Graphic;
class Text;

class InputField : public Selectable
{
public:
    // The enums share member names but not numbers, so a value must be mapped and never cast from
    // one to another: Name is 5 here and 4 in CharacterValidation, Password is 7 here and 2 in
    // InputType.
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };

    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };

    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };

    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };

    // Result of KeyPressed for one event, the caller's way to learn whether to go on feeding
    // events to the field.
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };

    // Carries the same single string as OnChangeEvent but is a type of its own, so the end-of-edit
    // and value-change events cannot be assigned to each other by mistake.
    class SubmitEvent : public Events::VorlaEvent<Managed::String*>
    {
    };

    class OnChangeEvent : public Events::VorlaEvent<Managed::String*>
    {
    };

    // (text, charIndex, addedChar) -> the character to insert, 0 to refuse it.
    struct OnValidateInput : Managed::Delegate
    {
    };

    static constexpr float kHScrollSpeed = 0.05f;
    static constexpr float kVScrollSpeed = 0.1f;
    // Neither '@' nor '.': the at sign is taken once and the dot by its own rule.
    static constexpr const char16_t* kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";
    // Fixed at compile time, so it does not follow the decimal separator of the user's locale.
    static constexpr char16_t kDecimalMark = u'.';
    static constexpr char16_t kNameMark = u'\'';

    // The one keyboard every field shares; null when none is open.
    static TouchScreenKeyboard* m_Keyboard;
    // A managed array rather than a compile-time constant, so it has to be created at run time;
    // one array serves all fields.
    static Managed::ArrayOf<char16_t>* kSeparators;

    Text* m_TextComponent;
    Graphic* m_Placeholder;
    // Stored apart from the input type, keyboard type, line type and validation. Their getters
    // never consult this field, so a new content type affects them only once their own fields are
    // rewritten.
    ContentType m_ContentType;
    InputType m_InputType;
    char16_t m_AsteriskChar;
    TouchScreenKeyboardType m_KeyboardType;
    LineType m_LineType;
    bool m_HideMobileInput;
    CharacterValidation m_CharacterValidation;
    int32_t m_CharacterLimit;
    SubmitEvent* m_EndEdit;
    OnChangeEvent* m_OnValueChange;
    OnValidateInput* m_OnValidateInput;
    Color m_SelectionColor;
    Managed::String* m_Text;
    float m_CaretBlinkRate;
    // One end of the selection, m_CaretSelectPosition being the other. The two are equal when
    // there is only a caret.
    int32_t m_CaretPosition;
    int32_t m_CaretSelectPosition;
    RectTransform* caretRectTrans;
    Managed::ArrayOf<UIVertex>* m_CursorVerts;
    TextGenerator* m_InputTextCache;
    CanvasRenderer* m_CachedInputRenderer;
    Managed::List<UIVertex>* m_Vbo;
    // This flag alone is what get_isFocused reports.
    bool m_AllowInput;
    bool m_ShouldActivateNextUpdate;
    bool m_UpdateDrag;
    bool m_DragPositionOutOfBounds;
    bool m_CaretVisible;
    // Handle of engine type VorlaEngine::Coroutine, not the Managed::Coroutine object that
    // CaretBlink returns.
    Coroutine* m_BlickCoroutine;
    float m_BlinkStartTime;
    // Bounds of the part of the string the label shows, the kind of pair
    // SetDrawRangeToContainCaretPosition hands back.
    int32_t m_DrawStart;
    int32_t m_DrawEnd;
    Coroutine* m_DragCoroutine;
    Managed::String* m_OriginalText;
    bool m_WasCanceled;
    bool m_HasDoneFocusTransition;
    Event* m_ProcessingEvent;
    // The label callbacks, kept so disabling removes exactly what enabling added.
    Events::VorlaAction<>* m_MarkGeometryAction;
    Events::VorlaAction<>* m_UpdateLabelAction;

    // Static because it fills in an object that already exists. The fields have no initializers in
    // the class, so a new field that needs a starting value other than what the memory holds must
    // be set there.
    static void Construct(InputField* self);

    // Configuration.
    Text* get_textComponent() { return m_TextComponent; }

    void set_textComponent(Text* value);

    Graphic* get_placeholder() { return m_Placeholder; }

    void set_placeholder(Graphic* value);

    Color get_selectionColor() { return m_SelectionColor; }

    void set_selectionColor(Color value);

    SubmitEvent* get_onEndEdit() { return m_EndEdit; }

    void set_onEndEdit(SubmitEvent* value);

    OnChangeEvent* get_onValueChange() { return m_OnValueChange; }

    void set_onValueChange(OnChangeEvent* value);

    OnValidateInput* get_onValidateInput() { return m_OnValidateInput; }

    void set_onValidateInput(OnValidateInput* value);

    int32_t get_characterLimit() { return m_CharacterLimit; }

    void set_characterLimit(int32_t value);

    ContentType get_contentType() { return m_ContentType; }

    void set_contentType(ContentType value);

    LineType get_lineType() { return m_LineType; }

    void set_lineType(LineType value);

    InputType get_inputType() { return m_InputType; }

    void set_inputType(InputType value);

    TouchScreenKeyboardType get_keyboardType() { return m_KeyboardType; }

    void set_keyboardType(TouchScreenKeyboardType value);

    CharacterValidation get_characterValidation() { return m_CharacterValidation; }

    void set_characterValidation(CharacterValidation value);

    char16_t get_asteriskChar() { return m_AsteriskChar; }

    void set_asteriskChar(char16_t value);
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value);

    float get_caretBlinkRate() { return m_CaretBlinkRate; }

    void set_caretBlinkRate(float value);

    // Reads the editing flag and asks nothing of the event system, so being the selected object
    // does not by itself make the field count as focused.
    bool get_isFocused() { return m_AllowInput; }

    bool get_wasCanceled() { return m_WasCanceled; }

    // Lists the multi-line values by name: a value added to LineType counts as single-line until
    // it is added here too.
    bool get_multiLine() { return m_LineType == LineType::MultiLineSubmit || m_LineType == LineType::MultiLineNewline; }

    // Tests only for a difference, so the direction of the selection does not matter: positions 2
    // and 5 count as a selection, as do 5 and 2, while 3 and 3 are a bare caret. It goes through
    // the getters, not the fields, so it follows whatever positions they report.
    bool get_hasSelection() { return get_caretPosition() != get_caretSelectPos(); }

    // The keyboard's text while this field edits through it, else the stored string; never null.
    Managed::String* get_text();
    // Stores the value as given (no validation, no limit; null as the empty string).
    void set_text(Managed::String* value);
    int32_t get_caretPosition();
    void set_caretPosition(int32_t value);
    int32_t get_caretSelectPos();
    void set_caretSelectPos(int32_t value);
    TextGenerator* get_cachedInputTextGenerator();
    bool get_InPlaceEditing();
    static Managed::String* get_clipboard();
    static void set_clipboard(Managed::String* value);

    // Model.
    char16_t Validate(Managed::String* text, int32_t pos, char16_t ch);
    void EnforceContentType();
    void SetToCustomIfContentTypeIsNot(Managed::ArrayOf<ContentType>* allowedContentTypes);
    void SetToCustom();
    void SendOnValueChanged();
    void SendOnSubmit();
    void SendOnValueChangedAndUpdateLabel();

    // Display.
    void UpdateLabel();
    // The last two parameters are references the method can write, so the caller passes variables
    // holding the range and reads the result from them.
    void SetDrawRangeToContainCaretPosition(TextGenerator* gen, int32_t caretPos, int32_t& drawStart, int32_t& drawEnd);
    bool IsSelectionVisible();
    void MarkGeometryAsDirty();
    virtual void Rebuild(CanvasUpdate update);
    void UpdateGeometry();
    void AssignPositioningIfNeeded();
    void OnFillVBO(Managed::List<UIVertex>* vbo);
    void CreateCursorVerts();
    void GenerateCursor(Managed::List<UIVertex>* vbo, Vector2 roundingOffset);
    void GenerateHightlight(Managed::List<UIVertex>* vbo, Vector2 roundingOffset);
    // Static, so the sum rests on the generator passed in and not on the state of a field.
    static float SumLineHeights(int32_t endLine, TextGenerator* generator);
    Managed::Coroutine CaretBlink();
    void SetCaretActive();
    void SetCaretVisible();

    Transform* get_transformForRebuild() { return get_transform(); }

    // Focus.
    void ActivateInputField();
    void ActivateInputFieldInternal();
    void DeactivateInputField();
    virtual void LateUpdate();
    void OnSelect(EventSystems::BaseEventData* eventData) override;
    void OnDeselect(EventSystems::BaseEventData* eventData) override;
    virtual void OnPointerClick(EventSystems::PointerEventData* eventData);
    virtual void OnSubmit(EventSystems::BaseEventData* eventData);
    void DoStateTransition(SelectionState state, bool instant) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Editing.
    virtual void Append(Managed::String* input);
    // The argument type picks the overload: u'x' appends a character and nullptr selects the
    // string form, while a bare 0 fits both equally well and does not compile.
    virtual void Append(char16_t input);
    void Insert(char16_t c);
    bool IsValidChar(char16_t c);
    void Delete();
    void Backspace();
    void ForwardSpace();
    Managed::String* GetSelectedString();
    void SelectAll();

    // Gaining focus this way selects the whole text instead of leaving the caret where it was.
    void OnFocus() { SelectAll(); }

    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift, bool goToLastChar);

    // Shorthand with goToFirstChar set to true; a caller that wants false has to use the
    // two-argument form.
    void MoveUp(bool shift) { MoveUp(shift, true); }

    void MoveDown(bool shift) { MoveDown(shift, true); }

    int32_t FindtNextWordBegin();
    int32_t FindtPrevWordBegin();
    int32_t DetermineCharacterLine(int32_t charPos, TextGenerator* generator);
    static int32_t GetLineStartPosition(TextGenerator* gen, int32_t line);
    static int32_t GetLineEndPosition(TextGenerator* gen, int32_t line);
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    EditState KeyPressed(Event* evt);

    // Drops the EditState, so a caller that must notice Finish has to call KeyPressed itself.
    void ProcessEvent(Event* e) { KeyPressed(e); }

    virtual void OnUpdateSelected(EventSystems::BaseEventData* eventData);

    // Pointer input.
    Vector2 ScreenToLocal(Vector2 screen);
    int32_t GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator* generator);
    int32_t GetCharacterIndexFromPosition(Vector2 pos);
    bool MayDrag(EventSystems::PointerEventData* eventData);
    virtual void OnBeginDrag(EventSystems::PointerEventData* eventData);
    virtual void OnDrag(EventSystems::PointerEventData* eventData);
    virtual void OnEndDrag(EventSystems::PointerEventData* eventData);
    Managed::Coroutine MouseDragOutsideRect(EventSystems::PointerEventData* eventData);
    void OnPointerDown(EventSystems::PointerEventData* eventData) override;

private:
    // Changes its argument in place and returns nothing, so it needs a variable and cannot take a
    // temporary.
    void ClampPos(int32_t& pos);
    bool LabelUsable();
    void SetPosition(int32_t position, bool shift);
    // The view does not own its characters, so the buffer behind it must stay alive and unchanged
    // during the call.
    void StoreText(std::u16string_view text);
};
} // namespace VorlaEngine::UI
