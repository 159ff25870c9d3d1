// The input field: validation and content types, the text setter, editing through the on-screen
// keyboard and in place from GUI key events, focus, the label's window, caret and selection, and
// pointer presses and drags, on a label in a fixed-metrics font (letters and digits 10 units wide).
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;
using namespace VorlaEngine::EventSystems;

// The platform code scripts read: the phone's by default; a test of in-place editing sets a
// desktop code. Registered under the call's full signature, which resolves before the engine's own.
int32_t g_PlatformCode = 8;

// The value is read from the variable at the time of the call, so a test can switch platforms by
// assigning g_PlatformCode, even after its fields exist.
int32_t TestPlatformCode()
{
    return g_PlatformCode;
}

// The bool exists to give the lambda an initializer to run in: the registration happens during
// static initialization, before main starts a test, so fields find this call from the first test
// on.
const bool s_PlatformCall = []
{
    Managed::RegisterInternalCall("VorlaEngine.Application::get_platform()",
                                  reinterpret_cast<Managed::InternalCallFunction>(&TestPlatformCode));
    return true;
}();

// Must equal the initial value of g_PlatformCode; SetUp and TearDown both put this code back, so a
// test that wants in-place editing assigns kDesktop itself.
constexpr int32_t kPhone = 8;
constexpr int32_t kDesktop = 13;

// The one on-screen keyboard: what was typed, and whether it is open, done or cancelled.
struct FakeKeyboard
{
    // The state is static because the functions in the table take no context argument. A test
    // plays the user by writing these members directly, and the field learns of it when it polls
    // through the table in the next Frame.
    static inline std::string text;
    static inline bool open = false;
    static inline bool done = false;
    static inline bool canceled = false;
    static inline int opened = 0;

    // Builds the table that SetUp installs. The lambdas capture nothing and work on the static
    // members, so the returned table holds no pointer to an instance.
    static OnScreenKeyboardFunctions Functions()
    {
        OnScreenKeyboardFunctions functions;
        // Opening starts a fresh session: the done and cancelled flags of an earlier one are
        // cleared, or they would end the new edit at its first poll. A null initial text counts as
        // empty. The counter lets a test tell one opening from two.
        functions.open = [](int32_t, bool, bool, bool, bool, const char* initial, const char*)
        {
            text = initial != nullptr ? initial : "";
            open = true;
            done = false;
            canceled = false;
            ++opened;
        };
        // Closing leaves the text and the done and cancelled flags as they are, so they can still
        // be read after the keyboard has gone.
        functions.close = []
        {
            open = false;
        };
        // Takes the text the field writes back after filtering; the pointer must not be null, as
        // it is assigned to a std::string.
        functions.setText = [](const char* value)
        {
            text = value;
        };
        functions.getText = [](std::string& value)
        {
            value = text;
        };
        functions.active = []
        {
            return open;
        };
        functions.done = []
        {
            return done;
        };
        functions.canceled = []
        {
            return canceled;
        };
        // Accepts the request and drops it, as the tests check nothing about the hidden input.
        functions.setInputHidden = [](bool) {
        };
        return functions;
    }
};

// Records the fields' events in order, as "change <text>" and "end <text>".
std::vector<std::string> g_Heard;

// A managed object, so that a script delegate can have it as its target. Both handlers append to
// the one global list, which keeps the relative order of change and end events, also across
// several fields of a test.
struct FieldListener : Managed::Object
{
    void OnChange(Managed::String* text) { g_Heard.push_back("change " + Managed::ToUtf8(text)); }

    void OnEnd(Managed::String* text) { g_Heard.push_back("end " + Managed::ToUtf8(text)); }
};

// Registers the class during static initialization. The method names given here are the ones
// ListenerMethod searches for, so the strings must stay the same in both places.
Managed::Class* const s_FieldListener = Managed::ClassBuilder<FieldListener>("Assembly-CSharp.dll", "", "FieldListener")
                                            .Parent<Managed::Object>()
                                            .Method<&FieldListener::OnChange>("OnChange")
                                            .Method<&FieldListener::OnEnd>("OnEnd")
                                            .Register();

// Finds a handler by comparing names in the class's method list and gives null for a name that was
// not registered; NewField passes the result straight on to NewAction.
const Managed::Method* ListenerMethod(const char* name)
{
    for (const Managed::Method* method : Managed::ClassOf<FieldListener>()->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

std::string Str(Managed::String* text)
{
    return Managed::ToUtf8(text);
}

Managed::String* S(const char* text)
{
    return Managed::NewString(text);
}

constexpr int32_t kCtrl = 2;
constexpr int32_t kShift = 1;

// Much of what the fields touch is global: platform code, on-screen keyboard, copy buffer,
// composition string and event queue. The fixture therefore resets these before a test, so that
// the tests do not depend on the order they run in.
class UIInputFields : public UITestScene
{
protected:
    // The base scene comes first, since the canvas is made in it. The fake keyboard is in place
    // before a test can create or focus a field.
    void SetUp() override
    {
        UITestScene::SetUp();
        g_PlatformCode = kPhone;
        g_Heard.clear();
        FakeKeyboard::text.clear();
        FakeKeyboard::open = FakeKeyboard::done = FakeKeyboard::canceled = false;
        FakeKeyboard::opened = 0;
        SetOnScreenKeyboardFunctions(FakeKeyboard::Functions());
        SetCopyBuffer("");
        GetInputManager()->SetCompositionString("");
        GetInputEventQueue().Clear();
        m_Font = LayoutTest::MakeFixedFont(10);
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    void TearDown() override
    {
        // A field destroyed while focused leaves the shared keyboard open, as the device does;
        // the statics' reset would forget it.
        if (InputField::m_Keyboard != nullptr)
        {
            InputField::m_Keyboard->Destroy();
            InputField::m_Keyboard = nullptr;
        }
        // The fake keyboard functions stay installed until the scene is down, so calls made during
        // the teardown still reach the fake; the empty table replaces them afterwards.
        UITestScene::TearDown();
        SetOnScreenKeyboardFunctions(OnScreenKeyboardFunctions());
        GetInputManager()->SetCompositionString("");
        GetInputEventQueue().Clear();
        g_PlatformCode = kPhone;
        // Released after the scene teardown, because the labels made by NewField use this font.
        m_Font = nullptr;
    }

    // The cast is unchecked, so this is for objects made by NewRectObject, as the field and its
    // label are.
    static RectTransform* Rect(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    // A field centred on the screen whose label fills it; the label's text starts at the field's
    // left edge and top, one line 12 units high.
    InputField* NewField(const char* text, float width = 200, float height = 20,
                         InputField::LineType lineType = InputField::LineType::SingleLine, bool withLabel = true)
    {
        GameObject* object = NewRectObject("Field", m_Canvas->get_gameObject());
        Rect(object)->set_sizeDelta(Vector2(width, height));
        Add<VorlaEngine::CanvasRenderer>(object);
        Image* background = Add<Image>(object);
        Text* label = nullptr;
        if (withLabel)
        {
            GameObject* labelObject = NewRectObject("Text", object);
            // Anchors at opposite corners of the parent with a size delta of zero make the label
            // exactly as large as the field, so a test that picks the field's width also picks how
            // many characters fit.
            Rect(labelObject)->set_anchorMin(Vector2(0, 0));
            Rect(labelObject)->set_anchorMax(Vector2(1, 1));
            Rect(labelObject)->set_sizeDelta(Vector2(0, 0));
            Add<VorlaEngine::CanvasRenderer>(labelObject);
            label = Add<Text>(labelObject);
            label->set_font(reinterpret_cast<Font*>(GetOrCreateScriptingWrapper(m_Font.get())));
            // The same size as the fixed font was made with, so the 10 unit character width the
            // tests calculate with holds without scaling.
            label->set_fontSize(10);
            // With rich text off, markup in the text is shown as plain characters, and label
            // positions correspond to text positions.
            label->set_supportRichText(false);
            label->set_alignment(TextAnchor::UpperLeft);
            // A single line must run on without breaking, as the field itself cuts it to the part
            // that fits; the other line types wrap at the label's width.
            label->set_horizontalOverflow(lineType == InputField::LineType::SingleLine ? HorizontalWrapMode::Overflow
                                                                                       : HorizontalWrapMode::Wrap);
            label->set_verticalOverflow(VerticalWrapMode::Overflow);
        }
        // Made inactive, so its enabling finds the label as a loaded field does.
        object->SetActive(false);
        InputField* field = Add<InputField>(object);
        field->set_targetGraphic(background);
        // May be null: without withLabel the field is deliberately left with no text component.
        field->set_textComponent(label);
        field->set_lineType(lineType);
        // Set before the listeners are attached below, so the starting text does not show up in
        // g_Heard.
        field->set_text(S(text));
        object->SetActive(true);
        // One listener serves both events of this field; every call of NewField makes another one,
        // and they all write to the same list.
        auto* listener = reinterpret_cast<FieldListener*>(Managed::NewObject(Managed::ClassOf<FieldListener>()));
        field->get_onValueChange()->AddListener(
            reinterpret_cast<Events::VorlaAction<Managed::String*>*>(Events::NewAction(
                Managed::ClassOf<Events::VorlaAction<Managed::String*>>(), listener, ListenerMethod("OnChange"))));
        field->get_onEndEdit()->AddListener(reinterpret_cast<Events::VorlaAction<Managed::String*>*>(Events::NewAction(
            Managed::ClassOf<Events::VorlaAction<Managed::String*>>(), listener, ListenerMethod("OnEnd"))));
        return field;
    }

    // Focuses the field through its request and the next late update.
    void Focus(InputField* field)
    {
        // The call only asks for the focus; the field takes it during the Frame that follows.
        // ASSERT_TRUE returns from this helper alone, not from the test that called it.
        field->ActivateInputField();
        Frame();
        ASSERT_TRUE(field->get_isFocused());
        // Drops whatever was heard up to the focus, so a test's expected list begins with its own
        // edits.
        g_Heard.clear();
    }

    // One key-down event of the GUI's queue, then the field's per-frame read of the queue.
    static void Press(InputField* field, int32_t key, char16_t character = 0, int32_t modifiers = 0)
    {
        // Tests of shortcuts and caret keys pass a key code, while plain typing passes key 0 and a
        // character. Return, Escape and Tab are sent with both, like the real key events the field
        // has to tell apart.
        InputEvent event;
        event.type = kInputEventKeyDown;
        event.keycode = uint16_t(key);
        event.character = character;
        event.modifiers = modifiers;
        GetInputEventQueue().Push(event);
        // The field is called directly instead of through an input module, so a test can type
        // without selecting the field in an event system first.
        field->OnUpdateSelected(BaseEventData::New(EventSystem::get_current()));
    }

    static void Type(InputField* field, const char* text)
    {
        // Each character is pushed and consumed before the next one, so the caret has moved on
        // when the next arrives. A byte becomes one UTF-16 unit, which makes this helper fit for
        // ASCII text.
        for (const char* c = text; *c != '\0'; ++c)
        {
            Press(field, 0, char16_t(*c));
        }
    }

    // What the label displays, which can differ from get_text: it may be just the window around
    // the caret, asterisks for a password, or text with a composition inserted.
    static std::string Shown(InputField* field) { return Str(field->get_textComponent()->get_text()); }

    // The screen point of a label position: x from the label's left, y down from its top.
    static Vector2 ScreenOf(InputField* field, float x, float yFromTop)
    {
        // The field sits at the screen's centre, so rect coordinates are offsets from there. With
        // xMin -100 and yMax 10, x 17 and yFromTop 5 give a point 83 units left of the centre and
        // 5 above it. A negative yFromTop lies above the label.
        const VorlaEngine::Rect rect = field->get_textComponent()->get_rectTransform()->get_rect();
        return Vector2(kScreenWidth * 0.5f + rect.xMin() + x, kScreenHeight * 0.5f + rect.yMax() - yFromTop);
    }

    // Builds an event with just a button and a position; tests hand it to the field's handlers
    // themselves, so no raycast takes place.
    static PointerEventData* Pointer(Vector2 screen)
    {
        PointerEventData* data = PointerEventData::New(EventSystem::get_current());
        data->set_button(PointerEventData::InputButton::Left);
        data->set_position(screen);
        return data;
    }

    Canvas* m_Canvas = nullptr;
    // Holds the native font for the length of the test; the labels receive its scripting wrapper.
    ObjectPtr<TextRenderingPrivate::Font> m_Font;
};

TEST_F(UIInputFields, ValidationByKind)
{
    // One empty field serves the whole table, because Validate gets the text and position as
    // arguments and does not need them to be the field's own.
    InputField* field = NewField("");

    struct Case
    {
        const char* what;
        InputField::CharacterValidation validation;
        const char* text;
        int32_t pos;
        char16_t ch;
        char16_t expected;
    };

    using V = InputField::CharacterValidation;
    // Expected is the character that goes into the text, and 0 means it is refused. The result may
    // differ from the input: in a name, B at position 3 of "Ann" comes back as b, while b at
    // position 4 of "Ann " comes back as B.
    const Case cases[] = {
        {"a leading minus goes in front of 12", V::Integer, "12", 0, u'-', u'-'},
        {"nothing goes before a leading minus", V::Integer, "-12", 0, u'5', 0},
        {"a minus past the start", V::Integer, "12", 1, u'-', 0},
        {"an integer takes no point", V::Integer, "3", 1, u'.', 0},
        {"a digit", V::Integer, "3", 1, u'7', u'7'},
        {"a letter in a number", V::Decimal, "3", 1, u'x', 0},
        {"one decimal point", V::Decimal, "3", 1, u'.', u'.'},
        {"a second decimal point", V::Decimal, "3.1", 3, u'.', 0},
        {"alphanumeric refuses a space", V::Alphanumeric, "ab", 2, u' ', 0},
        {"alphanumeric takes a digit", V::Alphanumeric, "ab", 2, u'4', u'4'},
        {"a name starts upper case", V::Name, "", 0, u'a', u'A'},
        {"beyond Latin-1 as well", V::Name, "", 0, u'\u00E9', u'\u00C9'},
        {"a name refuses a leading space", V::Name, "", 0, u' ', 0},
        {"a name refuses a leading mark", V::Name, "", 0, u'\'', 0},
        {"inside a word upper case turns lower", V::Name, "Ann", 3, u'B', u'b'},
        {"a space after a word", V::Name, "Ann", 3, u' ', u' '},
        {"no second space", V::Name, "Ann ", 4, u' ', 0},
        {"after a space lower case turns upper", V::Name, "Ann ", 4, u'b', u'B'},
        {"a name mark after a letter", V::Name, "O", 1, u'\'', u'\''},
        {"one name mark only", V::Name, "O'Ne", 4, u'\'', 0},
        {"a name takes no digit", V::Name, "Ann", 3, u'1', 0},
        {"the first at sign", V::EmailAddress, "ann", 3, u'@', u'@'},
        {"no second at sign", V::EmailAddress, "a@b", 3, u'@', 0},
        {"a special character", V::EmailAddress, "a", 1, u'+', u'+'},
        {"a dot after a letter", V::EmailAddress, "a", 1, u'.', u'.'},
        {"no dot after a dot", V::EmailAddress, "a.", 2, u'.', 0},
        {"no space in an address", V::EmailAddress, "a", 1, u' ', 0},
        {"nothing refused without validation", V::None, "a", 1, u'\u0001', u'\u0001'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written to the member directly, which sets the rule under test without going through the
        // setter and its effect on the content type.
        field->m_CharacterValidation = c.validation;
        // Compared as int so that a failure prints character codes, and 0 for a refusal, instead
        // of raw UTF-16 units.
        EXPECT_EQ(int(field->Validate(S(c.text), c.pos, c.ch)), int(c.expected));
    }
    // A disabled field validates nothing.
    field->m_CharacterValidation = V::Integer;
    // Integer validation would refuse an x; getting it back unchanged shows that the check was
    // skipped, not passed.
    field->set_enabled(false);
    EXPECT_EQ(int(field->Validate(S("12"), 1, u'x')), int(u'x'));
}

TEST_F(UIInputFields, ContentTypesSetTheOtherSettingsAndDirectChangesMakeThemCustom)
{
    using CT = InputField::ContentType;
    InputField* field = NewField("");
    field->set_contentType(CT::Pin);
    EXPECT_EQ(field->get_inputType(), InputField::InputType::Password);
    EXPECT_EQ(field->get_keyboardType(), TouchScreenKeyboardType::NumberPad);
    EXPECT_EQ(field->get_characterValidation(), InputField::CharacterValidation::Integer);
    // Changing one of the settings a content type implies turns the type to Custom, but the
    // remaining ones keep the values that Pin gave them.
    field->set_keyboardType(TouchScreenKeyboardType::Default);
    EXPECT_EQ(field->get_contentType(), CT::Custom);
    EXPECT_EQ(field->get_inputType(), InputField::InputType::Password);
    EXPECT_EQ(field->get_characterValidation(), InputField::CharacterValidation::Integer);

    field->set_contentType(CT::Autocorrected);
    // Autocorrected puts no demand on the line type, so this change leaves the content type alone,
    // unlike the same call after IntegerNumber below.
    field->set_lineType(InputField::LineType::MultiLineNewline);
    EXPECT_EQ(field->get_contentType(), CT::Autocorrected);
    EXPECT_EQ(field->get_inputType(), InputField::InputType::AutoCorrect);

    field->set_contentType(CT::IntegerNumber);
    // The line type was MultiLineNewline just before, so this shows that choosing a number type
    // forces the field back to a single line.
    EXPECT_EQ(field->get_lineType(), InputField::LineType::SingleLine);
    field->set_lineType(InputField::LineType::MultiLineNewline);
    EXPECT_EQ(field->get_contentType(), CT::Custom);
    EXPECT_EQ(field->get_characterValidation(), InputField::CharacterValidation::Integer);
}

TEST_F(UIInputFields, TheTextSetterStoresWhatItIsGivenAndReportsTheChange)
{
    InputField* field = NewField("");
    // The limit of 3 and the integer rule would both reject "abcdef" if it were typed. The setter
    // applies neither and stores the six characters.
    field->set_characterLimit(3);
    field->set_contentType(InputField::ContentType::IntegerNumber);
    g_Heard.clear();
    field->set_text(S("abcdef"));
    EXPECT_EQ(Str(field->get_text()), "abcdef");
    // Setting an equal text reports nothing, and null is stored as the empty text. That is why the
    // five calls in this test leave four events.
    field->set_text(S("abcdef"));
    field->set_text(nullptr);
    EXPECT_EQ(Str(field->get_text()), "");
    // A shorter text brings a selection's end past it back inside.
    field->set_text(S("abcdef"));
    field->m_CaretPosition = 1;
    field->m_CaretSelectPosition = 6;
    field->set_text(S("abc"));
    // A caret at 1 is still inside the three characters of "abc" and stays; the selection's end
    // goes from 6 to the new length, 3.
    EXPECT_EQ(field->m_CaretPosition, 1);
    EXPECT_EQ(field->m_CaretSelectPosition, 3);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"change abcdef", "change ", "change abcdef", "change abc"}));
}

// The phone: the field edits through the shared keyboard, character by character.
TEST_F(UIInputFields, TheKeyboardsTextPassesValidationAndTheLimitAndIsWrittenBack)
{
    struct Case
    {
        const char* what;
        InputField::ContentType contentType;
        InputField::LineType lineType;
        int32_t limit;
        const char* typed;
        const char* kept;
        std::vector<std::string> heard;
        bool focused;
    };

    using CT = InputField::ContentType;
    using LT = InputField::LineType;
    const Case cases[] = {
        {"a line feed ends a submit field",
         CT::Standard,
         LT::MultiLineSubmit,
         0,
         "ab\r",
         "ab",
         {"change ab", "end ab"},
         false},
        {"a letter in a number", CT::IntegerNumber, LT::SingleLine, 0, "12x3", "123", {"change 123"}, true},
        {"the limit cuts", CT::Standard, LT::SingleLine, 3, "abcde", "abc", {"change abc"}, true},
        {"the limit cuts what a line feed submits",
         CT::Standard,
         LT::MultiLineSubmit,
         3,
         "abcde\rf",
         "abc",
         {"change abc", "end abc"},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InputField* field = NewField("");
        // The content type goes first because a number type sets the line type itself; the line
        // type of the case must be the last word.
        field->set_contentType(c.contentType);
        field->set_lineType(c.lineType);
        // A limit of 0 means no limit, as the first two cases show by keeping their text uncut.
        field->set_characterLimit(c.limit);
        Focus(field);
        EXPECT_TRUE(FakeKeyboard::open);
        // The fake is given the complete text at once, like a keyboard that has moved on by
        // several characters between two polls. The field filters it in one pass: "12x3" loses its
        // x and gives a single change event, not one per character.
        FakeKeyboard::text = c.typed;
        Frame();
        EXPECT_EQ(FakeKeyboard::text, c.kept) << "the keyboard shows the filtered text";
        EXPECT_EQ(Str(field->m_Text), c.kept);
        // In the last case the limit drops d and e, yet the carriage return after them still
        // submits; the f behind it is not looked at. The change is reported before the end.
        EXPECT_EQ(g_Heard, c.heard);
        EXPECT_EQ(field->get_isFocused(), c.focused);
        // Gives up the shared keyboard before the next case opens it for a new field. The submit
        // cases have lost the focus already.
        field->DeactivateInputField();
    }
}

TEST_F(UIInputFields, ACancelledKeyboardRestoresTheTextAndAnotherFieldsTextLeavesItAlone)
{
    InputField* a = NewField("old");
    InputField* b = NewField("other");
    Focus(a);
    FakeKeyboard::text = "typed";
    Frame();
    EXPECT_EQ(Str(a->get_text()), "typed");

    // Only the focused field may write to the shared keyboard. If b did so too, its text would
    // replace what the user is typing into a.
    b->set_text(S("script"));
    EXPECT_EQ(FakeKeyboard::text, "typed") << "field B's text is not A's keyboard";
    EXPECT_EQ(Str(b->get_text()), "script");

    g_Heard.clear();
    // A cancel is presented as done, cancelled and closed together, before the next poll. The
    // cancelled flag is what makes the field go back to its text from before the focus.
    FakeKeyboard::done = true;
    FakeKeyboard::canceled = true;
    FakeKeyboard::open = false;
    Frame();
    EXPECT_FALSE(a->get_isFocused());
    EXPECT_TRUE(a->get_wasCanceled());
    EXPECT_EQ(Str(a->get_text()), "old");
    // Going back to "old" is itself a change of text, so listeners hear it ahead of the end event
    // and do not keep "typed".
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"change old", "end old"}));
    EXPECT_EQ(InputField::m_Keyboard, nullptr);
}

TEST_F(UIInputFields, FocusComesInTheLateUpdateAfterTheSelection)
{
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    InputField* field = NewField("abc");
    g_PlatformCode = kDesktop;
    // Selecting calls the field at once, but that merely records a request, which the check right
    // after it confirms.
    system->SetSelectedGameObject(field->get_gameObject());
    EXPECT_FALSE(field->get_isFocused()) << "only requested";
    Frame();
    EXPECT_TRUE(field->get_isFocused());
    EXPECT_EQ(field->get_caretPosition(), 3) << "focusing in place selects all";
    // The selection runs from a fixed end at 3 to a moving end at 0, so focusing leaves the moving
    // end at the start of the text.
    EXPECT_EQ(field->get_caretSelectPos(), 0);

    // Disabling ends the focus, takes the label callbacks away and empties the caret renderer.
    Frame();
    ASSERT_NE(field->m_CachedInputRenderer, nullptr);
    g_Heard.clear();
    field->set_enabled(false);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_TRUE(g_Heard.empty()) << "a field no longer active ends its focus without an end-of-edit event";
    // Counts the vertices in the native renderer itself, so a caret left drawn after the disabling
    // would be noticed.
    EXPECT_EQ(static_cast<::UI::CanvasRenderer*>(field->m_CachedInputRenderer->GetCachedPtr())->GetVertexCount(), 0);
    // Changes the label behind the field's back. If the field were still subscribed to the label,
    // it would write its own text, "abc", over this one.
    field->get_textComponent()->set_text(S("changed"));
    Frame();
    EXPECT_EQ(Shown(field), "changed") << "no label update runs for a disabled field";
}

TEST_F(UIInputFields, APressedFieldWithoutALabelKeepsShowingItsHighlight)
{
    InputField* field = NewField("", 200, 20, InputField::LineType::SingleLine, false);
    ColorBlock colors = field->get_colors();
    // Without a fade the colour is reached at once, and three distinct colours tell which state
    // was painted.
    colors.set_fadeDuration(0);
    colors.set_normalColor(Color(1, 0, 0, 1));
    colors.set_highlightedColor(Color(0, 1, 0, 1));
    colors.set_pressedColor(Color(0, 0, 1, 1));
    field->set_colors(colors);
    field->DoStateTransition(Selectable::SelectionState::Pressed, true);
    // Going back to Normal after a press would paint red. Green is expected instead: the press
    // asked for a focus that a field with no label cannot take, so the field goes on looking
    // highlighted.
    field->DoStateTransition(Selectable::SelectionState::Normal, true);
    Frame();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(field->get_targetGraphic()->get_canvasRenderer()->GetColor(), Color(0, 1, 0, 1));
}

TEST_F(UIInputFields, InPlaceReturnKeepsTheEditAndEscapeRestoresIt)
{
    g_PlatformCode = kDesktop;
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    for (const bool escape : {false, true})
    {
        SCOPED_TRACE(escape ? "escape" : "return");
        InputField* field = NewField("old");
        system->SetSelectedGameObject(field->get_gameObject());
        Frame();
        ASSERT_TRUE(field->get_isFocused());
        g_Heard.clear();
        // Focusing in place has selected "old", so the first letter replaces it and the text
        // becomes "new", not "oldnew".
        Type(field, "new");
        Press(field, escape ? 27 : 13, escape ? 27 : 13);
        EXPECT_FALSE(field->get_isFocused());
        EXPECT_EQ(Str(field->get_text()), escape ? "old" : "new");
        // Looks at the last event alone, since a change event for each typed letter comes before
        // it.
        EXPECT_EQ(g_Heard.back(), escape ? "end old" : "end new");
        EXPECT_EQ(system->get_currentSelectedGameObject(), field->get_gameObject()) << "still selected";
    }
}

TEST_F(UIInputFields, InPlaceTypingHoldsTheLimitAndReplacesTheSelection)
{
    g_PlatformCode = kDesktop;
    InputField* field = NewField("abcde");
    field->set_characterLimit(5);
    Focus(field);
    field->set_caretPosition(5);
    field->set_caretSelectPos(5);
    // The text is at its limit of five and nothing is selected, so there is no room and not even a
    // change event is expected.
    Type(field, "x");
    EXPECT_EQ(Str(field->get_text()), "abcde");
    EXPECT_TRUE(g_Heard.empty());
    field->set_caretPosition(1);
    field->set_caretSelectPos(3);
    // The selection from 1 to 3 goes first, which frees two places: "abcde" becomes "ade", and x
    // at 1 makes it "axde". Both caret ends then stand behind the x, at 2.
    Type(field, "x");
    EXPECT_EQ(Str(field->get_text()), "axde");
    EXPECT_EQ(field->get_caretPosition(), 2);
    EXPECT_EQ(field->get_caretSelectPos(), 2);

    // Backspace at the start without a selection changes nothing; with one it removes exactly it.
    g_Heard.clear();
    field->set_caretPosition(0);
    field->set_caretSelectPos(0);
    Press(field, 8);
    EXPECT_TRUE(g_Heard.empty());
    field->set_caretPosition(2);
    field->set_caretSelectPos(3);
    // Positions 2 to 3 of "axde" hold the d. Backspace takes that alone and not also the character
    // before it, which leaves "axe" with a single event.
    Press(field, 8);
    EXPECT_EQ(Str(field->get_text()), "axe");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"change axe"}));
    // Delete at the end changes nothing.
    g_Heard.clear();
    field->set_caretPosition(3);
    field->set_caretSelectPos(3);
    Press(field, 127);
    EXPECT_TRUE(g_Heard.empty());
}

TEST_F(UIInputFields, InPlaceCaretKeys)
{
    g_PlatformCode = kDesktop;
    InputField* field = NewField("abc def");
    Focus(field);
    // Both ends have to be set to leave a bare caret. Setting just one would keep part of the
    // previous case's selection.
    const auto at = [&](int32_t caret)
    {
        field->set_caretPosition(caret);
        field->set_caretSelectPos(caret);
    };

    struct Case
    {
        const char* what;
        int32_t from;
        int32_t key;
        int32_t modifiers;
        int32_t caret;
        int32_t select;
    };

    // The words of "abc def" begin at 0 and 4 and the text ends at 7. Ctrl-left goes to the word
    // start before the caret, ctrl-right to the next one, or to 7 when there is none. With shift,
    // the caret position stays and the select position moves.
    const Case cases[] = {
        {"ctrl-left from the end", 7, 276, kCtrl, 4, 4},
        {"ctrl-left from the word", 4, 276, kCtrl, 0, 0},
        {"ctrl-right from the start", 0, 275, kCtrl, 4, 4},
        {"ctrl-right from the word", 4, 275, kCtrl, 7, 7},
        {"shift-left selects", 3, 276, kShift, 3, 2},
        {"up in a single line", 5, 273, 0, 0, 0},
        {"down in a single line", 2, 274, 0, 7, 7},
        {"home", 5, 278, 0, 0, 0},
        {"shift-end", 2, 279, kShift, 2, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        at(c.from);
        Press(field, c.key, 0, c.modifiers);
        EXPECT_EQ(field->get_caretPosition(), c.caret);
        EXPECT_EQ(field->get_caretSelectPos(), c.select);
    }
    // Left with a selection collapses it to its start without moving further.
    field->set_caretPosition(2);
    field->set_caretSelectPos(5);
    // The selection covers 2 to 5, so a plain Left ends at 2; a further step would have given 1.
    Press(field, 276);
    EXPECT_EQ(field->get_caretPosition(), 2);
    EXPECT_EQ(field->get_caretSelectPos(), 2);
}

TEST_F(UIInputFields, InPlaceLineFeedsTabsAndPastes)
{
    g_PlatformCode = kDesktop;
    InputField* single = NewField("");
    Focus(single);
    Press(single, 9, u'\t');
    EXPECT_EQ(Str(single->get_text()), "") << "a tab is ignored in one line";
    SetCopyBuffer("a\nb\tc");
    // The event carries the character v as well as ctrl, and the shortcut must use it up: the
    // expected text holds the pasted characters and no v.
    Press(single, 118, u'v', kCtrl);
    EXPECT_EQ(Str(single->get_text()), "a bc") << "line breaks become spaces, tabs go";
    single->DeactivateInputField();

    InputField* multi = NewField("", 200, 60, InputField::LineType::MultiLineNewline);
    Focus(multi);
    Type(multi, "a");
    // The Return key sends character 13, which is stored as a line feed, and the tab that a single
    // line ignores is kept in this line type.
    Press(multi, 13, 13);
    Press(multi, 9, u'\t');
    EXPECT_EQ(Str(multi->get_text()), "a\n\t");
    EXPECT_TRUE(multi->get_isFocused()) << "Return goes into the text here";
}

TEST_F(UIInputFields, APasswordFieldShowsAsterisksAndKeepsItsTextFromTheCopyBuffer)
{
    g_PlatformCode = kDesktop;
    InputField* field = NewField("abcd");
    field->set_contentType(InputField::ContentType::Password);
    Focus(field);
    EXPECT_EQ(Shown(field), "****");
    // A marker in the copy buffer. The focus has selected the whole password, so a copy or cut
    // that went through would replace it, and the cut would also empty the field.
    SetCopyBuffer("before");
    Press(field, 99, u'c', kCtrl);
    Press(field, 120, u'x', kCtrl);
    EXPECT_EQ(GetCopyBuffer(), "before");
    EXPECT_EQ(Str(field->get_text()), "abcd");

    // A plain field copies and cuts its selection.
    InputField* plain = NewField("abcd");
    Focus(plain);
    plain->set_caretPosition(1);
    plain->set_caretSelectPos(3);
    // Cuts positions 1 to 3 of "abcd": "bc" goes to the buffer and "ad" stays.
    Press(plain, 120, u'x', kCtrl);
    EXPECT_EQ(GetCopyBuffer(), "bc");
    EXPECT_EQ(Str(plain->get_text()), "ad");
}

TEST_F(UIInputFields, TheLabelShowsTheWindowAroundTheCaret)
{
    g_PlatformCode = kDesktop;
    // Ten characters of 10 units in a label 55 units wide: five fit.
    InputField* field = NewField("0123456789", 55, 20);
    Focus(field);
    Press(field, 279);
    EXPECT_EQ(Shown(field), "56789");
    // The End key puts the caret at 10, and the window of five has to slide until it ends there,
    // so it starts at 5.
    EXPECT_EQ(field->m_DrawStart, 5);
    field->set_caretPosition(2);
    field->set_caretSelectPos(2);
    // The caret setters do not redraw the label here, so the update is called by hand. A caret at
    // 2 lies left of the window start 5; the window moves to begin at the caret.
    field->UpdateLabel();
    EXPECT_EQ(Shown(field), "23456");

    // A text shortened below the window while focused: the window is kept inside the text. In a
    // label lower than one line the window's start is not moved, and was past the new text's end.
    InputField* low = NewField("ab\ncd\nef\ngh", 100, 5, InputField::LineType::MultiLineNewline);
    Focus(low);
    // Sets up a stale window by hand, with its start both behind its end and beyond the three
    // characters of the new text.
    low->m_DrawStart = 8;
    low->m_DrawEnd = 2;
    // Written past the setter, so that UpdateLabel alone has to bring the window back inside the
    // text.
    low->m_Text = S("012");
    low->set_caretPosition(3);
    low->set_caretSelectPos(3);
    low->UpdateLabel();
    EXPECT_LE(low->m_DrawEnd, 3);
    EXPECT_LE(low->m_DrawStart, low->m_DrawEnd);
    // Emptied, the window closes at the start.
    Press(low, 97, u'a', kCtrl);
    // Ctrl-A has selected the whole text, so one Backspace empties it; both ends of the window
    // must then be 0.
    Press(low, 8);
    EXPECT_EQ(Str(low->get_text()), "");
    EXPECT_EQ(low->m_DrawStart, 0);
    EXPECT_EQ(low->m_DrawEnd, 0);

    // A composition of two characters at caret 3 shows inserted there and moves the caret by two.
    InputField* composing = NewField("abcdef");
    Focus(composing);
    // Equal ends drop the selection made by the focus, so the composition is inserted at 3 and has
    // no selected text to replace.
    composing->m_CaretPosition = composing->m_CaretSelectPosition = 3;
    GetInputManager()->SetCompositionString("XY");
    composing->UpdateLabel();
    EXPECT_EQ(Shown(composing), "abcXYdef");
    EXPECT_EQ(composing->get_caretPosition(), 5);
}

TEST_F(UIInputFields, AMultiLineWindowHoldsTheLinesUpToTheCaret)
{
    g_PlatformCode = kDesktop;
    // Lines of two characters 12 units high in a label 36 units high: three lines fit.
    InputField* field = NewField("a\nb\nc\nd\ne\nf", 100, 36, InputField::LineType::MultiLineNewline);
    Focus(field);
    // The caret at the start of line 5 (index 8).
    field->set_caretPosition(8);
    field->set_caretSelectPos(8);
    field->UpdateLabel();
    // The lines start at 0, 2, 4, 6, 8 and 10. Index 8 is the fifth line, and the three lines that
    // end with it are the third to the fifth, which run from index 4 up to 10.
    EXPECT_EQ(Shown(field), "c\nd\ne\n");
}

TEST_F(UIInputFields, TheCaretQuad)
{
    g_PlatformCode = kDesktop;
    InputField* field = NewField("abc", 100, 20);
    field->set_caretBlinkRate(0);
    Focus(field);
    field->set_caretPosition(2);
    field->set_caretSelectPos(2);
    field->UpdateLabel();
    Frame(30);
    EXPECT_TRUE(field->m_CaretVisible) << "a blink rate of 0 draws steadily";
    // At 2 blinks a second the caret turns every half second, shown again after a second.
    InputField* blinking = NewField("abc", 100, 20);
    blinking->set_caretBlinkRate(2);
    Focus(blinking);
    EXPECT_TRUE(blinking->m_CaretVisible);
    // At 60 frames a second, 33 frames are 0.55 s, just past the first turn at 0.5 s. The 30 after
    // them reach 1.05 s, just past the second at 1 s. The spare frames keep the checks off the
    // exact moment of the turn.
    Frame(33);
    EXPECT_FALSE(blinking->m_CaretVisible);
    Frame(30);
    EXPECT_TRUE(blinking->m_CaretVisible);
    blinking->DeactivateInputField();
    Frame(2);
    EXPECT_EQ(blinking->m_BlickCoroutine, nullptr) << "the blink ends with the focus";
    auto* vbo = Managed::NewList<VorlaEngine::UIVertex>();
    // Fills the vertex list directly, so the geometry can be checked without reading it back from
    // the renderer.
    field->OnFillVBO(vbo);
    ASSERT_EQ(vbo->Count(), 4);
    const VorlaEngine::Rect rect = field->get_textComponent()->get_rectTransform()->get_rect();
    // Two characters of 10 units stand before the caret, which puts its left edge at 20, and the
    // quad is one unit wide. Vertices 0 and 2 are opposite corners: bottom left and top right.
    EXPECT_NEAR((*vbo)[0].position.x, rect.xMin() + 20, 1e-3f);
    EXPECT_NEAR((*vbo)[2].position.x, rect.xMin() + 21, 1e-3f);
    EXPECT_NEAR((*vbo)[2].position.y, rect.yMax(), 1e-3f);
    // The caret is as high as the font size, 10 units, and not as high as the 12 unit line.
    EXPECT_NEAR((*vbo)[0].position.y, rect.yMax() - 10, 1e-3f);

    // A selection draws one rectangle over its characters.
    field->set_caretPosition(0);
    field->set_caretSelectPos(2);
    // Emptied before each fill, so that the count of four belongs to that fill alone.
    vbo->Clear();
    field->OnFillVBO(vbo);
    ASSERT_EQ(vbo->Count(), 4);
    EXPECT_NEAR((*vbo)[0].position.x, rect.xMin(), 1e-3f);
    // Characters 0 and 1 are selected, 10 units each, so the rectangle's right edge is at 20.
    EXPECT_NEAR((*vbo)[1].position.x, rect.xMin() + 20, 1e-3f);

    // A centred label 101 units wide puts the rounding point half a unit off.
    InputField* centred = NewField("abc", 101, 20);
    centred->get_textComponent()->set_alignment(TextAnchor::MiddleCenter);
    centred->set_caretBlinkRate(0);
    Focus(centred);
    Frame();
    vbo->Clear();
    centred->set_caretPosition(0);
    centred->set_caretSelectPos(0);
    centred->OnFillVBO(vbo);
    ASSERT_EQ(vbo->Count(), 4);
    TextGenerator* gen = centred->get_textComponent()->get_cachedTextGenerator();
    // The expected place comes from the label's own layout: the first character's cursor position,
    // less the half unit by which the drawing is shifted to whole pixels.
    const float x = (*gen->get_characters())[0].cursorPos.x;
    EXPECT_NEAR((*vbo)[0].position.x, x - 0.5f, 1e-3f);
}

TEST_F(UIInputFields, APressPlacesTheCaretByTheHalfOfTheCharacter)
{
    g_PlatformCode = kDesktop;
    Add<EventSystem>(NewObject("EventSystem"));
    InputField* field = NewField("abcd", 200, 20);
    Focus(field);
    Frame();

    struct Case
    {
        const char* what;
        float x;
        int32_t caret;
    };

    const Case cases[] = {
        {"the right half of b", 17, 2},
        {"the left half of b", 12, 1},
        {"past the end", 150, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The field already has the focus, so the press places the caret straight away. The letter
        // b covers 10 to 20 with its middle at 15: 17 gives the position after it, 2, and 12 the
        // one before it, 1.
        field->OnPointerDown(Pointer(ScreenOf(field, c.x, 5)));
        EXPECT_EQ(field->get_caretPosition(), c.caret);
        EXPECT_EQ(field->get_caretSelectPos(), c.caret);
    }

    InputField* multi = NewField("ab\ncd", 200, 60, InputField::LineType::MultiLineNewline);
    Focus(multi);
    Frame();
    // Two lines of 12 units end at 24, so 50 is below the text but still inside the 60 unit label.
    // The 5 is the length of "ab\ncd".
    multi->OnPointerDown(Pointer(ScreenOf(multi, 5, 50)));
    EXPECT_EQ(multi->get_caretPosition(), 5) << "below the last line: the window's end";
    multi->OnPointerDown(Pointer(ScreenOf(multi, 5, -5)));
    EXPECT_EQ(multi->get_caretPosition(), 0) << "above the first line: the window's start";
}

TEST_F(UIInputFields, OnThePhoneAPressOnlySelects)
{
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    InputField* field = NewField("abcd", 200, 20);
    // The same point gives caret 2 on the desktop in the test above, so a caret of 0 at the end
    // shows that the phone ignored the position.
    field->OnPointerDown(Pointer(ScreenOf(field, 17, 5)));
    EXPECT_EQ(system->get_currentSelectedGameObject(), field->get_gameObject());
    EXPECT_FALSE(field->get_isFocused());
    Frame();
    EXPECT_TRUE(field->get_isFocused());
    EXPECT_TRUE(FakeKeyboard::open);
    EXPECT_EQ(field->get_caretPosition(), 0) << "the pointer places no caret";
}

TEST_F(UIInputFields, ADragOutsideTheLabelExtendsTheSelectionStepByStep)
{
    g_PlatformCode = kDesktop;
    Add<EventSystem>(NewObject("EventSystem"));
    // Twelve lines, three shown, the caret on the last.
    InputField* multi = NewField("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl", 100, 36, InputField::LineType::MultiLineNewline);
    Focus(multi);
    Press(multi, 279);
    Frame();
    // Laid out from the whole text rather than the visible window, so line numbers stay comparable
    // while the window scrolls.
    TextGenerator* whole = multi->get_cachedInputTextGenerator();
    const auto line = [&]
    {
        return multi->DetermineCharacterLine(multi->get_caretSelectPos(), whole);
    };
    PointerEventData* above = Pointer(ScreenOf(multi, 5, -20));
    // The drag has to be begun before OnDrag is taken as part of it. The pointer then rests
    // outside the label, and the steps go on from frame to frame without further drag events.
    multi->OnBeginDrag(above);
    multi->OnDrag(above);
    const int32_t first = line();
    // Half a second: a line each 0.1 s.
    Frame(30);
    // A wait ends on a whole frame. At 6 frames a step, 30 frames hold 5 steps, and at 7 frames
    // they hold 4, hence the range.
    EXPECT_GE(first - line(), 4);
    EXPECT_LE(first - line(), 5);
    multi->OnEndDrag(above);
    const int32_t ended = line();
    // Twelve frames are 0.2 s, time enough for another step if the drag were still running.
    Frame(12);
    EXPECT_EQ(line(), ended) << "the drag's end stops the steps";
    // The End key put the caret at 23, the length of twelve letters and eleven line feeds. The
    // drag moves the select position alone.
    EXPECT_EQ(multi->get_caretPosition(), 23) << "the fixed end stays";

    // Twenty characters, five shown, the caret at the start: a character each 0.05 s.
    InputField* single = NewField("abcdefghijabcdefghij", 55, 20);
    Focus(single);
    Press(single, 278);
    Frame();
    PointerEventData* right = Pointer(ScreenOf(single, 80, 5));
    single->OnBeginDrag(right);
    single->OnDrag(right);
    const int32_t from = single->get_caretSelectPos();
    Frame(30);
    // Here a step takes 3 frames, or 4 if the wait runs over, so 30 frames give between 10 and 7
    // characters.
    EXPECT_GE(single->get_caretSelectPos() - from, 7);
    EXPECT_LE(single->get_caretSelectPos() - from, 10);
    EXPECT_EQ(single->get_caretPosition(), 0);
    single->OnEndDrag(right);
}

// The level editor's way in: a finger taps the field, the keyboard opens and takes the typing, and
// its Done ends the edit with the typed text.
TEST_F(UIInputFields, AFingerTapOpensTheKeyboardAndItsDoneEndsTheEdit)
{
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    // This test takes the full route: the touch module turns touches into pointer events and the
    // raycaster finds the field under them, so neither component can be left out.
    Add<TouchInputModule>(system->get_gameObject());
    Add<GraphicRaycaster>(m_Canvas->get_gameObject());
    InputField* field = NewField("", 200, 40);
    Frame();
    Touch(0, kBegan, kScreenWidth * 0.5f, kScreenHeight * 0.5f);
    Frame();
    // Lifted at the point where it went down, with a frame in between, so the module sees a press
    // and a release as separate steps of one tap.
    Touch(0, kEnded, kScreenWidth * 0.5f, kScreenHeight * 0.5f);
    Frame();
    EXPECT_EQ(system->get_currentSelectedGameObject(), field->get_gameObject());
    ASSERT_TRUE(field->get_isFocused());
    ASSERT_TRUE(FakeKeyboard::open);
    // The tap reaches the field both as a press and as a click; together they must open the
    // keyboard once.
    EXPECT_EQ(FakeKeyboard::opened, 1) << "one keyboard for the tap";
    g_Heard.clear();
    // The keyboard reports its whole text at each poll, not the added letter, so the fake gets
    // growing strings with one frame for each. That gives the four change events expected below.
    for (const char* typed : {"S", "Si", "Sig", "Sign"})
    {
        FakeKeyboard::text = typed;
        Frame();
    }
    EXPECT_EQ(Shown(field), "Sign");
    // Done without the cancelled flag: the field keeps "Sign" and reports the end alone, with no
    // further change event.
    FakeKeyboard::done = true;
    FakeKeyboard::open = false;
    Frame();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(Str(field->get_text()), "Sign");
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"change S", "change Si", "change Sig", "change Sign", "end Sign"}));
}
} // namespace
} // namespace UITesting
