// The console's immediate-mode panel: the look built once, then the header, the list and the stack
// trace drawn every GUI pass while it is open.
#include "Game/Scene/Front/InGameLog.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUILayout.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace Game::Scene
{
namespace
{
using VorlaEngine::GUIContent;
using VorlaEngine::GUILayout;
using VorlaEngine::GUILayoutOptions;
using VorlaEngine::GUIStyle;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// Copies the list into a managed array of exactly its length, because the layout calls take
// managed arrays. An empty list gives an array of length zero, not null.
GUILayoutOptions* Options(std::initializer_list<VorlaEngine::GUILayoutOption*> options)
{
    auto* array = reinterpret_cast<GUILayoutOptions*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::GUILayoutOption>(), int32_t(options.size())));
    int32_t i = 0;
    for (VorlaEngine::GUILayoutOption* option : options)
    {
        (*array)[i++] = option;
    }
    return array;
}

GUILayoutOptions* NoOptions()
{
    return Options({});
}

// Every style of the console shows text as written: a message holding markup stays markup.
GUIStyle* PlainStyle()
{
    GUIStyle* style = GUIStyle::New();
    style->set_richText(false);
    style->get_normal()->set_textColor(VorlaEngine::Color(0.9f, 0.9f, 0.9f, 1.0f));
    return style;
}

VorlaEngine::RectOffset* Sides(int32_t n)
{
    return VorlaEngine::RectOffset::New(n, n, n, n);
}

Managed::String* Text(const std::string& text)
{
    return Managed::NewString(text);
}

// Allocation and construction are separate steps here, so ConstructFull has to run on the new
// object before it is used. The text given here is only a start: OnGUI sets a new one before it
// draws the content.
GUIContent* Content(VorlaEngine::Texture2D* icon, const char* tooltip)
{
    auto* content = reinterpret_cast<GUIContent*>(Managed::NewObject(Managed::ClassOf<GUIContent>()));
    GUIContent::ConstructFull(content, Managed::NewString(""), reinterpret_cast<VorlaEngine::Texture*>(icon),
                              Managed::NewString(tooltip));
    return content;
}
} // namespace

// Must have run before OnGUI, which uses these styles and contents without checking them for null.
void InGameLog::BuildPanelLook()
{
    const auto load = [](const char* path)
    {
        return getImage(Managed::NewString(path), 32, 32);
    };
    logIcon = load(kLogIconPath);
    warningIcon = load(kWarningIconPath);
    errorIcon = load(kErrorIconPath);
    logContent = Content(logIcon, kLogTooltip);
    warningContent = Content(warningIcon, kWarningTooltip);
    errorContent = Content(errorIcon, kErrorTooltip);
    // Both bar textures are loaded once and shared: bar backs barStyle and scrollerStyle,
    // activeBar backs the pressed look of barStyle and the whole of buttonActiveStyle.
    VorlaEngine::Texture2D* bar = load(kBarPath);
    VorlaEngine::Texture2D* activeBar = load(kActiveBarPath);

    barStyle = PlainStyle();
    barStyle->set_border(Sides(1));
    barStyle->get_normal()->set_background(bar);
    barStyle->get_active()->set_background(activeBar);
    barStyle->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
    barStyle->set_margin(Sides(1));
    barStyle->set_padding(Sides(4));
    barStyle->set_wordWrap(true);
    barStyle->set_clipping(VorlaEngine::TextClipping::Clip);

    buttonActiveStyle = PlainStyle();
    buttonActiveStyle->set_border(Sides(1));
    buttonActiveStyle->get_normal()->set_background(activeBar);
    buttonActiveStyle->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
    buttonActiveStyle->set_margin(Sides(1));
    buttonActiveStyle->set_padding(Sides(4));

    backStyle = PlainStyle();
    backStyle->get_normal()->set_background(load(kBackPath));
    evenLogStyle = PlainStyle();
    evenLogStyle->set_wordWrap(true);
    oddLogStyle = PlainStyle();
    oddLogStyle->get_normal()->set_background(load(kOddRowPath));
    oddLogStyle->set_wordWrap(true);
    logButtonStyle = PlainStyle();
    logButtonStyle->set_wordWrap(true);
    selectedLogStyle = PlainStyle();
    selectedLogStyle->get_normal()->set_background(load(kSelectedRowPath));
    // Replaces the light grey that PlainStyle has just set, so the selected row stands out by its
    // text as well as by its background.
    selectedLogStyle->get_normal()->set_textColor(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    selectedLogStyle->set_wordWrap(true);
    stackLabelStyle = PlainStyle();
    stackLabelStyle->set_wordWrap(true);
    scrollerStyle = PlainStyle();
    scrollerStyle->get_normal()->set_background(bar);
    inGameLogsScrollerSkin = VorlaEngine::Resources::Load<VorlaEngine::GUISkin>(Managed::NewString(kSkinPath));
}

// The cap marker goes in front of the number once the count reaches maxAllowedLog. With a limit of
// 1000, 999 is shown plain and 1000 carries the marker.
Managed::String* InGameLog::CounterText(int32_t count) const
{
    return Text(std::string(kCountPrefix) + (count >= maxAllowedLog ? kCapMarker : "") + std::to_string(count));
}

void InGameLog::OnGUI()
{
    const float width = float(VorlaEngine::Screen::get_width());
    const float height = float(VorlaEngine::Screen::get_height());
    // The closed console leaves before any area or group has been opened, so nothing has to be
    // closed on this path.
    if (!show)
    {
        if (alwaysShowFps)
        {
            GUILayout::Label(Text(kFpsPrefix + std::to_string(fps)), barStyle, NoOptions());
        }
        return;
    }
    // The list takes the upper three quarters and the stack trace the rest: a screen 800 high
    // gives 600 and 200, with the second area starting at 600.
    logsRect = Rect(0.0f, 0.0f, width, height * 0.75f);
    stackRect = Rect(0.0f, height * 0.75f, width, height * 0.25f);
    if (inGameLogsScrollerSkin != nullptr)
    {
        VorlaEngine::GUI::set_skin(inGameLogsScrollerSkin);
    }
    GUILayout::Space(10.0f);
    // From here to the last EndArea the method must not return early. Each Begin call needs its
    // End call in the same pass, or the layout groups no longer match.
    GUILayout::BeginArea(logsRect, backStyle);
    GUILayout::BeginHorizontal(barStyle, NoOptions());
    // Draws one caption button and returns true in the pass in which it is clicked. The active
    // flag only picks the style; the caller changes the setting itself.
    const auto header = [this](const char* caption, bool active)
    {
        return GUILayout::Button(Text(caption), active ? buttonActiveStyle : barStyle,
                                 Options({GUILayout::Height(50.0f)}));
    };
    if (header(kClearCaption, false))
    {
        clear();
    }
    if (header(kCollapseCaption, collapse))
    {
        // The flag is flipped before the call, so calculateCurrentLog already works with the new
        // mode.
        collapse = !collapse;
        calculateCurrentLog();
    }
    if (header(kClearOnLoadCaption, clearOnNewSceneLoaded))
    {
        clearOnNewSceneLoaded = !clearOnNewSceneLoaded;
    }
    if (header(kFpsCaption, alwaysShowFps))
    {
        alwaysShowFps = !alwaysShowFps;
    }
    GUILayout::FlexibleSpace();
    GUILayout::Label(Text(std::to_string(fps)), barStyle, NoOptions());

    // The three contents serve twice in a pass: first for the counters here, later for the rows,
    // which overwrite the text with their message. The counter text therefore has to be set again
    // in each pass before the counter buttons are drawn.
    logContent->set_text(CounterText(collapse ? numOfCollapsedLogs : numOfLogs));
    warningContent->set_text(CounterText(collapse ? numOfCollapsedLogsWarning : numOfLogsWarning));
    errorContent->set_text(CounterText(collapse ? numOfCollapsedLogsError : numOfLogsError));
    // Takes the filter flag by reference, so one lambda serves the three types. A click flips the
    // flag and then recalculates the list.
    const auto counter = [this](GUIContent* content, bool& shown)
    {
        if (GUILayout::Button(content, shown ? buttonActiveStyle : barStyle, Options({GUILayout::Height(50.0f)})))
        {
            shown = !shown;
            calculateCurrentLog();
        }
    };
    counter(logContent, showLog);
    counter(warningContent, showWarning);
    counter(errorContent, showError);
    if (header(kCloseCaption, false))
    {
        // Only the flag changes here. The rest of this pass is still drawn, which keeps the groups
        // balanced, and the next pass takes the short path at the top.
        show = false;
    }
    GUILayout::EndHorizontal();

    setStartPos();
    const float drag = getDrag();
    // The start position counts y from the bottom and the GUI rectangles count it from the top,
    // hence height - startPos.y. A drag moves the list only if it began inside the list's area.
    if (drag != 0.0f && logsRect.Contains(Vector2(startPos.x, height - startPos.y)))
    {
        // Adds just the change since the last pass: a drag of 30 after one of 22 scrolls by 8. It
        // happens before BeginScrollView so that this pass already shows it.
        scrollPosition.y += drag - oldDrag;
    }
    scrollPosition = GUILayout::BeginScrollView(scrollPosition, NoOptions());
    oldDrag = drag;

    const int32_t total = getTotalCount();
    // Near the end of the list fewer rows are left than fit: with 100 rows, room for 12 and
    // startIndex 95, this is 5.
    const int32_t visible = std::min(RowsInView(), total - startIndex);
    // Keeps the selection valid when the list shrinks. With no rows both bounds are -1, which
    // means that nothing is selected.
    selectedIndex = std::clamp(selectedIndex, -1, total - 1);
    // One blank group stands in for the rows above the window, so the scroll range stays that of
    // the full list. With startIndex 20 it is 20 row heights tall.
    if (startIndex > 0)
    {
        GUILayout::BeginHorizontal(Options({GUILayout::Height(float(startIndex) * kRowHeight)}));
        GUILayout::Label(Text(kCountPrefix), evenLogStyle, NoOptions());
        GUILayout::EndHorizontal();
    }
    const int32_t end = std::clamp(startIndex + visible, 0, total);
    lastPanelRows = 0;
    lastPanelCountLabels = 0;
    int32_t j = 0;
    // i walks through the log and j counts rows drawn. A hidden entry advances only i, so it takes
    // up no row. The exits from the loop come before a row's group is opened, which keeps Begin
    // and End paired.
    for (int32_t i = startIndex; startIndex + j < end; ++i)
    {
        if (i >= currentLog->Count())
        {
            break;
        }
        Log* entry = (*currentLog)[i];
        if (!IsVisible(entry->logType))
        {
            continue;
        }
        if (j >= visible)
        {
            break;
        }
        // Types other than Log and Warning share the error icon.
        GUIContent* content = entry->logType == VorlaEngine::LogType::Log       ? logContent
                              : entry->logType == VorlaEngine::LogType::Warning ? warningContent
                                                                                : errorContent;
        content->set_text(entry->condition);
        const int32_t row = startIndex + j;
        // The selected row gets no fixed height, so its wrapped message can show in full, while
        // the others are held to kRowHeight. selectedLog is set only here, so after a click it
        // follows in the next pass that draws the row as selected.
        if (row == selectedIndex)
        {
            selectedLog = entry;
            GUILayout::BeginHorizontal(NoOptions());
            GUILayout::Label(content, selectedLogStyle, NoOptions());
        }
        else
        {
            // The stripe depends on the row's place in the list, not in the window, so row 21
            // keeps its background while the list scrolls.
            GUILayout::BeginHorizontal(row % 2 == 1 ? oddLogStyle : evenLogStyle,
                                       Options({GUILayout::Height(kRowHeight)}));
            if (GUILayout::Button(content, logButtonStyle, NoOptions()))
            {
                selectedIndex = row;
            }
        }
        if (collapse)
        {
            GUILayout::Label(Text(std::to_string(entry->count)), barStyle, Options({GUILayout::Width(50.0f)}));
            ++lastPanelCountLabels;
        }
        GUILayout::EndHorizontal();
        ++lastPanelRows;
        ++j;
    }
    // The counterpart below the window: with 100 rows, 12 visible and startIndex 20, it stands for
    // the remaining 68.
    if (total - visible - startIndex > 0)
    {
        GUILayout::BeginHorizontal(Options({GUILayout::Height(float(total - visible - startIndex) * kRowHeight)}));
        GUILayout::Label(Text(kCountPrefix), evenLogStyle, NoOptions());
        GUILayout::EndHorizontal();
    }
    GUILayout::EndScrollView();
    GUILayout::EndArea();

    GUILayout::BeginArea(stackRect, backStyle);
    if (selectedIndex != -1)
    {
        const float drag2 = getDrag();
        // The lower area reads the same drag but keeps its own previous value and scroll position,
        // so the two lists move independently.
        if (drag2 != 0.0f && stackRect.Contains(Vector2(startPos.x, height - startPos.y)))
        {
            scrollPosition2.y += drag2 - oldDrag2;
        }
        oldDrag2 = drag2;
        scrollPosition2 = GUILayout::BeginScrollView(scrollPosition2, NoOptions());
        GUILayout::BeginHorizontal(NoOptions());
        Managed::String* trace = selectedLog != nullptr ? selectedLog->stacktrace : nullptr;
        if (trace == nullptr || trace->m_Length == 0)
        {
            trace = Text(kNoStackTrace);
        }
        GUILayout::Label(trace, stackLabelStyle, NoOptions());
        GUILayout::EndHorizontal();
        GUILayout::EndScrollView();
    }
    // Stands outside the condition because the area is opened whether or not a row is selected.
    GUILayout::EndArea();
}
} // namespace Game::Scene
