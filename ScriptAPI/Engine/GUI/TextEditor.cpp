/*
 * Edits the text of one field by copying it into a UTF-16 buffer, changing the copy and storing a
 * new managed string in content. Positions count UTF-16 units, and pos and selectPos may stand in
 * either order; equal means no selection. Paste goes through ReplaceSelection, which deletes the
 * selection, inserts, and then scrolls to the cursor. Since the text, the positions and the
 * keyboard control can change from outside between calls, ClampPos brings focus and positions back
 * in line with them.
 */
#include "ScriptAPI/Engine/GUI/TextEditor.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIScriptChecks.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUI/GUIUtility.h"
#include "ScriptAPI/Engine/TouchScreenKeyboard.h"

#include <algorithm>
#include <string>

namespace VorlaEngine
{
using GUIChecks::Checked;
using GUIChecks::CurrentEvent;

namespace
{
// A null string reads as empty, so callers can edit a field that has no text yet.
std::u16string Units(const Managed::String* text)
{
    return text != nullptr ? std::u16string(text->Chars(), size_t(text->m_Length)) : std::u16string();
}

Managed::String* FromUnits(const std::u16string& units)
{
    return Managed::NewStringUtf16(units.data(), int32_t(units.size()));
}

} // namespace

void TextEditor::Construct(TextEditor* self)
{
    auto* content = reinterpret_cast<GUIContent*>(Managed::NewObject(Managed::ClassOf<GUIContent>()));
    GUIContent::Construct(content);
    self->content = content;
    self->style = GUIStyle::get_none();
    self->scrollOffset = Vector2(0.0f, 0.0f);
    self->graphicalCursorPos = Vector2(0.0f, 0.0f);
    self->m_iAltCursorPos = -1;
}

int32_t TextEditor::TextLength()
{
    Managed::String* text = Checked(content).m_Text;
    return text != nullptr ? text->m_Length : 0;
}

void TextEditor::ClearCursorPos()
{
    hasHorizontalCursorPos = false;
    m_iAltCursorPos = -1;
}

void TextEditor::OnFocus()
{
    // A single-line field selects everything, so the next ReplaceSelection overwrites the old
    // text; a multiline field starts with nothing selected and its cursor at the top.
    if (multiline)
    {
        pos = selectPos = 0;
    }
    else
    {
        SelectAll();
    }
    m_HasFocus = true;
}

void TextEditor::OnLostFocus()
{
    m_HasFocus = false;
    scrollOffset = Vector2(0.0f, 0.0f);
}

void TextEditor::SelectAll()
{
    // The cursor end of the selection is put at the start, and UpdateScrollOffset follows pos, so
    // a long text shows its beginning.
    pos = 0;
    selectPos = TextLength();
    ClearCursorPos();
}

bool TextEditor::DeleteSelection()
{
    const int32_t length = TextLength();
    // The text may have become shorter since the positions were set. This happens even when the
    // method then returns false.
    pos = std::min(pos, length);
    selectPos = std::min(selectPos, length);
    if (pos == selectPos)
    {
        return false;
    }
    // With "hello", pos 4 and selectPos 1, units 1 to 3 go, leaving "ho" with both positions at 1.
    const int32_t from = std::max(std::min(pos, selectPos), 0);
    const int32_t to = std::max(pos, selectPos);
    std::u16string text = Units(content->m_Text);
    text.erase(size_t(from), size_t(to - from));
    content->m_Text = FromUnits(text);
    pos = selectPos = from;
    ClearCursorPos();
    return true;
}

void TextEditor::ReplaceSelection(Managed::String* replace)
{
    DeleteSelection();
    std::u16string text = Units(Checked(content).m_Text);
    const std::u16string inserted = Units(replace);
    // DeleteSelection leaves a negative pos alone when nothing is selected, hence the clamp at
    // both ends. Putting "all" over units 1 to 3 of "hello" gives "hallo" and a cursor at 4.
    const int32_t at = std::clamp(pos, 0, int32_t(text.size()));
    text.insert(size_t(at), inserted);
    content->m_Text = FromUnits(text);
    pos = selectPos = at + int32_t(inserted.size());
    ClearCursorPos();
    UpdateScrollOffset();
    m_TextHeightPotentiallyChanged = true;
}

void TextEditor::UpdateScrollOffset()
{
    GUIStyle& fieldStyle = Checked(style);
    // The rectangle starts at 0, 0, so the cursor position does not depend on where the field lies
    // on screen and can be compared with the scroll offset.
    graphicalCursorPos =
        fieldStyle.GetCursorPixelPosition(Rect(0.0f, 0.0f, position.width(), position.height()), content, pos);
    RectOffset* padding = fieldStyle.get_padding();
    const Rect inner = padding->Remove(position);
    const Vector2 contentSize(fieldStyle.CalcSize(content).x, fieldStyle.CalcHeight(content, position.width()));
    const float left = static_cast<float>(padding->get_left());
    const float top = static_cast<float>(padding->get_top());
    const float bottom = static_cast<float>(padding->get_bottom());
    if (contentSize.x < position.width())
    {
        scrollOffset.x = 0.0f;
    }
    else
    {
        // With an inner width of 100, left padding 3 and offset 0, a cursor at 180 moves the
        // offset to 80. If the cursor then goes to 40, which is below 83, the offset becomes 37.
        if (graphicalCursorPos.x + 1.0f > scrollOffset.x + inner.width())
        {
            scrollOffset.x = graphicalCursorPos.x - inner.width();
        }
        if (graphicalCursorPos.x < scrollOffset.x + left)
        {
            scrollOffset.x = graphicalCursorPos.x - left;
        }
    }
    if (contentSize.y < inner.height())
    {
        scrollOffset.y = 0.0f;
        return;
    }
    const float lineHeight = fieldStyle.get_lineHeight();
    // The cursor's y is the top of its line, so the line height is added to keep the whole line
    // visible. Inner height 50, top 2, line height 15 and a cursor at 80 turn offset 0 into 43.
    if (graphicalCursorPos.y + lineHeight > scrollOffset.y + inner.height() + top)
    {
        scrollOffset.y = graphicalCursorPos.y - inner.height() - top + lineHeight;
    }
    if (graphicalCursorPos.y < scrollOffset.y + top)
    {
        scrollOffset.y = graphicalCursorPos.y - top;
    }
    // After text is removed the old offset can leave a gap below the last line. Content height
    // 104, inner height 50 and padding of 2 at both ends pull offset 70 back to 50.
    if (scrollOffset.y > 0.0f && contentSize.y - scrollOffset.y < inner.height())
    {
        scrollOffset.y = contentSize.y - inner.height() - top - bottom;
    }
    // The steps above can go below zero: a cursor at 0 with top padding 2 yields -2.
    if (scrollOffset.y < 0.0f)
    {
        scrollOffset.y = 0.0f;
    }
}

void TextEditor::UpdateScrollOffsetIfNeeded()
{
    if (m_TextHeightPotentiallyChanged)
    {
        UpdateScrollOffset();
        m_TextHeightPotentiallyChanged = false;
    }
}

void TextEditor::SaveBackup()
{
    // Keeping the reference is enough, because the edits here store a new string instead of
    // changing the old one.
    oldText = Checked(content).m_Text;
    oldPos = pos;
    oldSelectPos = selectPos;
}

void TextEditor::Copy()
{
    if (pos == selectPos || isPasswordField)
    {
        return;
    }
    const std::u16string text = Units(Checked(content).m_Text);
    const int32_t length = int32_t(text.size());
    const int32_t from = std::clamp(std::min(pos, selectPos), 0, length);
    const int32_t to = std::clamp(std::max(pos, selectPos), 0, length);
    GUIUtility::set_systemCopyBuffer(FromUnits(text.substr(size_t(from), size_t(to - from))));
}

Managed::String* TextEditor::ReplaceNewlinesWithSpaces(Managed::String* value)
{
    std::u16string text = Units(value);
    // A Windows line break is one break: it becomes one space.
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at + 1))
    {
        // Pairs go first, or the loop below would make two spaces of each: "a\r\nb\nc" becomes "a
        // b c".
        text.replace(at, 2, u" ");
    }
    for (char16_t& unit : text)
    {
        if (unit == u'\n' || unit == u'\r')
        {
            unit = u' ';
        }
    }
    return FromUnits(text);
}

bool TextEditor::Paste()
{
    Managed::String* buffer = GUIUtility::get_systemCopyBuffer();
    // An empty buffer leaves the selection in place rather than deleting it.
    if (buffer == nullptr || buffer->m_Length == 0)
    {
        return false;
    }
    if (!multiline)
    {
        buffer = ReplaceNewlinesWithSpaces(buffer);
    }
    ReplaceSelection(buffer);
    return true;
}

void TextEditor::ClampPos()
{
    const int32_t keyboard = GUIUtility::get_keyboardControl();
    // Focus is settled before the clamping, since OnFocus moves the positions. At most one of the
    // two branches runs, as they need opposite results from the same comparison.
    if (m_HasFocus && controlID != keyboard)
    {
        OnLostFocus();
    }
    if (!m_HasFocus && controlID == keyboard)
    {
        OnFocus();
    }
    const int32_t length = TextLength();
    pos = std::clamp(pos, 0, length);
    selectPos = std::clamp(selectPos, 0, length);
    // Limited from above only, so the -1 set by ClearCursorPos survives.
    m_iAltCursorPos = std::min(m_iAltCursorPos, length);
}

namespace
{
using T = TextEditor;

Managed::Class* const s_TextEditor =
    Managed::ClassBuilder<T>(kEngineImage, "VorlaEngine", "TextEditor")
        .Field<&T::keyboardOnScreen>("keyboardOnScreen")
        .Field<&T::pos>("pos")
        .Field<&T::selectPos>("selectPos")
        .Field<&T::controlID>("controlID")
        .Field<&T::content>("content")
        .Field<&T::style>("style")
        .Field<&T::position>("position")
        .Field<&T::multiline>("multiline")
        .Field<&T::hasHorizontalCursorPos>("hasHorizontalCursorPos")
        .Field<&T::isPasswordField>("isPasswordField")
        .Field<&T::m_HasFocus>("m_HasFocus", Managed::kFieldPrivate)
        .Field<&T::scrollOffset>("scrollOffset")
        .Field<&T::m_TextHeightPotentiallyChanged>("m_TextHeightPotentiallyChanged", Managed::kFieldPrivate)
        .Field<&T::graphicalCursorPos>("graphicalCursorPos")
        .Field<&T::m_iAltCursorPos>("m_iAltCursorPos", Managed::kFieldPrivate)
        .Field<&T::oldText>("oldText")
        .Field<&T::oldPos>("oldPos")
        .Field<&T::oldSelectPos>("oldSelectPos")
        .Constructor<&T::Construct>()
        .Method<&T::ClearCursorPos>("ClearCursorPos")
        .Method<&T::OnFocus>("OnFocus")
        .Method<&T::OnLostFocus>("OnLostFocus")
        .Method<&T::SelectAll>("SelectAll")
        .Method<&T::DeleteSelection>("DeleteSelection")
        .Method<&T::ReplaceSelection>("ReplaceSelection")
        .Method<&T::UpdateScrollOffset>("UpdateScrollOffset")
        .Method<&T::UpdateScrollOffsetIfNeeded>("UpdateScrollOffsetIfNeeded")
        .Method<&T::SaveBackup>("SaveBackup")
        .Method<&T::Copy>("Copy")
        .Method<&T::ReplaceNewlinesWithSpaces>("ReplaceNewlinesWithSpaces")
        .Method<&T::Paste>("Paste")
        .Method<&T::ClampPos>("ClampPos")
        .Register();
} // namespace
} // namespace VorlaEngine
