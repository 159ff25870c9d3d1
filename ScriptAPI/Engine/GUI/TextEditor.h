#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// VorlaEngine.TextEditor: the editing state of one text field: text, cursor and selection, focus,
// the scroll offset that keeps the cursor visible, the on-screen keyboard feeding it, and the copy
// buffer operations. There are no cursor keys and no mouse selection.
namespace VorlaEngine
{
class GUIContent;
class GUIStyle;
struct TouchScreenKeyboard;

class TextEditor : public Managed::ScriptObject
{
public:
    TouchScreenKeyboard* keyboardOnScreen;
    int32_t pos;
    int32_t selectPos;
    int32_t controlID;
    GUIContent* content;
    GUIStyle* style;
    Rect position;
    bool multiline;
    bool hasHorizontalCursorPos;
    bool isPasswordField;
    bool m_HasFocus;
    Vector2 scrollOffset;
    bool m_TextHeightPotentiallyChanged;
    Vector2 graphicalCursorPos;
    int32_t m_iAltCursorPos;
    Managed::String* oldText;
    int32_t oldPos;
    int32_t oldSelectPos;

    static void Construct(TextEditor* self);

    void ClearCursorPos();
    void OnFocus();
    void OnLostFocus();
    void SelectAll();
    bool DeleteSelection();
    void ReplaceSelection(Managed::String* replace);
    void UpdateScrollOffset();
    void UpdateScrollOffsetIfNeeded();
    void SaveBackup();
    // Refused for a password field, so its clear text never reaches the copy buffer.
    void Copy();
    static Managed::String* ReplaceNewlinesWithSpaces(Managed::String* value);
    bool Paste();
    void ClampPos();

private:
    int32_t TextLength();
};
} // namespace VorlaEngine
