// The text editor's operations and the touch text field over a keyboard table the test scripts.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"
#include "ScriptAPI/Engine/GUI/TextEditor.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace GUITextFieldScriptTest
{
using VorlaEngine::GUI;
using VorlaEngine::GUIUtility;
using VorlaEngine::TextEditor;
using FieldContent = VorlaEngine::GUIContent;
using FieldStyle = VorlaEngine::GUIStyle;

// Goes from managed to UTF-8 text. A null string reads as "<null>", which keeps it distinct from
// an empty one.
std::string Text(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : "<null>";
}

// Makes an editor without a GUI call around it. The text goes straight into the content, and the
// caller sets the cursor and the selection itself.
TextEditor* NewEditor(const char* text, bool multiline)
{
    auto* editor = reinterpret_cast<TextEditor*>(Managed::NewObject(Managed::ClassOf<TextEditor>()));
    TextEditor::Construct(editor);
    editor->content->m_Text = Managed::NewString(text);
    editor->multiline = multiline;
    return editor;
}

// The keyboard the fields open: it records the text it was opened with and answers with the text
// and done flag the test sets.
struct ScriptedKeyboard
{
    std::string openedWith;
    bool secure = false;
    int opens = 0;
    std::string text;
    bool done = false;
};

// The callbacks below capture nothing, so the state they share with the tests has to live at
// namespace scope.
ScriptedKeyboard g_Keyboard;

void InstallScriptedKeyboard()
{
    // Clears the counters and text of the previous test before the callbacks can be reached again.
    g_Keyboard = ScriptedKeyboard{};
    OnScreenKeyboardFunctions functions;
    functions.open = [](int32_t, bool, bool, bool secure, bool, const char* text, const char*)
    {
        ++g_Keyboard.opens;
        g_Keyboard.openedWith = text != nullptr ? text : "";
        // The text starts as whatever the keyboard was opened with, so a field that polls before
        // anything is typed gets its own text back.
        g_Keyboard.text = g_Keyboard.openedWith;
        g_Keyboard.secure = secure;
    };
    functions.getText = [](std::string& text)
    {
        text = g_Keyboard.text;
    };
    functions.setText = [](const char* text)
    {
        g_Keyboard.text = text != nullptr ? text : "";
    };
    functions.done = []
    {
        return g_Keyboard.done;
    };
    functions.active = []
    {
        // Always the opposite of done, so setting that one flag moves both answers together.
        return !g_Keyboard.done;
    };
    SetOnScreenKeyboardFunctions(functions);
}

// Gives each test a freshly scripted keyboard, and removes it again before the base fixture is
// torn down.
class GUIScriptTextField : public IMGUITest::GUITest
{
protected:
    void SetUp() override
    {
        IMGUITest::GUITest::SetUp();
        InstallScriptedKeyboard();
        // The hot text field and the copy buffer are not part of the fixture and outlive a test,
        // so both are reset here.
        GUI::hotTextField = -1;
        GUIUtility::set_systemCopyBuffer(Managed::NewString(""));
    }

    void TearDown() override
    {
        SetOnScreenKeyboardFunctions(OnScreenKeyboardFunctions{});
        IMGUITest::GUITest::TearDown();
    }
};
} // namespace GUITextFieldScriptTest

using namespace GUITextFieldScriptTest;

// Drives TextEditor directly, with no events. The selection is the range between pos and
// selectPos, and either of them may be the larger.
TEST_F(GUIScriptTextField, EditorOperations)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool multiline;
        int32_t pos, selectPos;
        const char* buffer;
        const char* expectedText;
        int32_t expectedPos;
        bool pasted;
    };

    // In the first row "\r\n" counts as one break and the lone "\r" as another, so the pasted text
    // becomes "x y z " with 6 characters, and the cursor moves from 1 to 7. In the third row 4 and
    // 1 select "ell"; "EY" goes in at 1 and the cursor ends at 1 + 2 = 3.
    const Case cases[] = {
        {"paste into a single line turns breaks into spaces", "ab", false, 1, 1, "x\r\ny\nz\r", "ax y z b", 7, true},
        {"paste into a multiline keeps them", "ab", true, 1, 1, "x\ny", "ax\nyb", 4, true},
        {"paste replaces the selection, cursor after it", "hello", false, 4, 1, "EY", "hEYo", 3, true},
        {"an empty buffer changes nothing", "hello", false, 4, 1, "", "hello", 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextEditor* editor = NewEditor(c.text, c.multiline);
        editor->pos = c.pos;
        editor->selectPos = c.selectPos;
        GUIUtility::set_systemCopyBuffer(Managed::NewString(c.buffer));
        // The return value says whether the text was changed, so it is false for an empty buffer,
        // which leaves even the selected text in place.
        EXPECT_EQ(editor->Paste(), c.pasted);
        EXPECT_EQ(Text(editor->content->m_Text), c.expectedText);
        EXPECT_EQ(editor->pos, c.expectedPos);
        if (c.pasted)
        {
            EXPECT_EQ(editor->selectPos, editor->pos) << "nothing selected";
        }
    }

    // Either end first removes the same text and leaves both ends at its start.
    for (bool cursorFirst : {true, false})
    {
        TextEditor* editor = NewEditor("abcdef", false);
        // Both orders cover "bcd", so the results must be the same: the cursor may not stay at 4
        // when it was the far end.
        editor->pos = cursorFirst ? 1 : 4;
        editor->selectPos = cursorFirst ? 4 : 1;
        EXPECT_TRUE(editor->DeleteSelection());
        EXPECT_EQ(Text(editor->content->m_Text), "aef");
        EXPECT_EQ(editor->pos, 1);
        EXPECT_EQ(editor->selectPos, 1);
    }

    // Focus selects everything on one line and nothing in a multiline editor.
    TextEditor* single = NewEditor("four", false);
    single->OnFocus();
    EXPECT_EQ(single->pos, 0);
    // "four" has 4 characters, so the selection runs from 0 to the end of the text.
    EXPECT_EQ(single->selectPos, 4);
    TextEditor* multi = NewEditor("four", true);
    // Both ends start at 3, so the 0 below shows that OnFocus moved the selection and did not just
    // leave it alone.
    multi->pos = multi->selectPos = 3;
    multi->OnFocus();
    EXPECT_EQ(multi->selectPos, 0);

    // A password field never copies.
    GUIUtility::set_systemCopyBuffer(Managed::NewString("kept"));
    // The editor still has "four" selected from OnFocus, so the password flag alone keeps "kept"
    // in the buffer. Clearing the flag and copying again proves that there was something to copy.
    single->isPasswordField = true;
    single->Copy();
    EXPECT_EQ(Text(GUIUtility::get_systemCopyBuffer()), "kept");
    single->isPasswordField = false;
    single->Copy();
    EXPECT_EQ(Text(GUIUtility::get_systemCopyBuffer()), "four");
}

// Follows one text through the touch path: a mouse down opens the keyboard with the field's text,
// the keyboard's text changes on its own, and the next Repaint brings it into the field. A touch
// on a second field then ends the first one's hold on its keyboard.
TEST_F(GUIScriptTextField, ATouchOpensTheKeyboardWhoseTextReachesTheFieldOnRepaint)
{
    FieldStyle* style = FieldStyle::New();
    // Held outside the callback because each GUI call passes it in and stores the result back, as
    // a script would with its own variable.
    Managed::String* text = Managed::NewString("name");
    Managed::String* secure = nullptr;
    std::string seenOnRepaint;
    const VorlaEngine::Rect first(0, 0, 100, 20);
    const VorlaEngine::Rect second(0, 30, 100, 20);
    int32_t firstID = 0;
    int32_t secondID = 0;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        // Both ids are requested in the same order in every event, which is what
                        // keeps them stable from the mouse down to the Repaint.
                        firstID = GUIUtility::GetControlID(VorlaEngine::FocusType::Keyboard, first);
                        FieldContent* content = FieldContent::Temp(text);
                        GUI::DoTextField(first, firstID, content, false, 6, style, secure, u'*');
                        // Read back before Temp is called again, so the result does not depend on
                        // whether Temp reuses its content object.
                        text = content->m_Text;
                        FieldContent* other = FieldContent::Temp(Managed::NewString("other"));
                        secondID = GUIUtility::GetControlID(VorlaEngine::FocusType::Keyboard, second);
                        GUI::DoTextField(second, secondID, other, false, -1, style, nullptr, u'*');
                        if (state.GetCurrentEvent().type == kInputEventRepaint)
                        {
                            seenOnRepaint = Text(text);
                        }
                    });
    // The point (10, 10) is inside the first rectangle, which spans 0 to 20 vertically, and
    // outside the second, which starts at 30.
    IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 10, 10)});
    EXPECT_EQ(g_Keyboard.opens, 1);
    EXPECT_EQ(g_Keyboard.openedWith, "name");
    EXPECT_EQ(GUIUtility::get_keyboardControl(), firstID);
    // Saved now because the editor lets go of this reference when the second field is touched, and
    // the clean-up at the end still needs it.
    VorlaEngine::TouchScreenKeyboard* firstKeyboard = GUIUtility::GetStateObject<TextEditor>(firstID)->keyboardOnScreen;
    ASSERT_NE(firstKeyboard, nullptr);

    // Stands for typing on the device: no event is sent, and the field can learn of the change
    // only through getText.
    g_Keyboard.text = "typed text";
    GetGUIManager().Repaint();
    // "typed text" has 10 characters and the first field allows 6, which leaves "typed " with its
    // trailing space.
    EXPECT_EQ(seenOnRepaint, "typed ") << "cut to the field's maximum length on the Repaint that takes it";

    // Touching the second field drops the first field's keyboard.
    IMGUITest::Dispatch({IMGUITest::MakeEvent(kInputEventMouseDown, 10, 35)});
    EXPECT_EQ(GUIUtility::GetStateObject<TextEditor>(firstID)->keyboardOnScreen, nullptr);
    // The keyboards' records go now: the collector may not finalise them before the program ends.
    VorlaEngine::TouchScreenKeyboard::Finalize(firstKeyboard);
    VorlaEngine::TouchScreenKeyboard::Finalize(GUIUtility::GetStateObject<TextEditor>(secondID)->keyboardOnScreen);
    DrainMainThreadReleases();
    FieldStyle::Finalize(reinterpret_cast<Managed::Object*>(style));
}

// Every call leaves a mark in one string: text seen during Layout ends in a semicolon, text seen
// in any other event in a comma. The order of events and what each one showed can then be checked
// in a single comparison.
TEST_F(GUIScriptTextField, PasswordsShowTheirMaskOnRepaintAndMouseDownOnly)
{
    std::string shown;
    AddGUIBehaviour("A",
                    [&](GUIState& state)
                    {
                        if (state.GetCurrentEvent().type != kInputEventLayout)
                        {
                            shown += Text(GUI::PasswordFieldGetStrToShow(Managed::NewString("abc"), u'*')) + ",";
                        }
                        else
                        {
                            shown += Text(GUI::PasswordFieldGetStrToShow(Managed::NewString("abc"), u'*')) + ";";
                        }
                    });
    for (int64_t type : {kInputEventMouseDown, kInputEventMouseUp})
    {
        IMGUITest::Dispatch({IMGUITest::MakeEvent(type, 5, 5)});
        // Empties the queue so that nothing left from this event adds marks to the string later.
        GetInputEventQueue().Clear();
    }
    GetGUIManager().Repaint();
    // Each event is preceded by its Layout pass, which shows "abc;". Mouse down then gives "***,",
    // mouse up "abc," and Repaint "***,".
    EXPECT_EQ(shown, "abc;***,abc;abc,abc;***,");
}
