#pragma once

#include "Game/Scene/Front/ConsoleResources.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class GUIContent;
class GUISkin;
class GUIStyle;
class Texture2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// One captured message. A repeated message is the same record, counted up.
class Log : public Managed::ScriptObject
{
public:
    int32_t count;
    VorlaEngine::LogType logType;
    Managed::String* condition;
    Managed::String* stacktrace;

    static void Construct(Log* self);
    static Log* New(Managed::String* condition, Managed::String* stacktrace, VorlaEngine::LogType type);
};

// The on-screen console: every message of the engine's log in capped lists counted by kind, with
// repeats collapsed on request and kinds filtered, opened by a circle drawn on the screen or three
// fingers. One lives for the whole run; a second one warns and removes itself. Captured text is only
// ever shown as text (no rich text, never a format).
class InGameLog : public VorlaEngine::MonoBehaviour
{
public:
    // The rows are this high; the list takes the screen's top three quarters.
    static constexpr float kRowHeight = 30.0f;
    // The seven stored switches.
    static constexpr const char* kShowKey = "InGameLog.show";
    static constexpr const char* kCollapseKey = "InGameLog.collapse";
    static constexpr const char* kClearOnLoadKey = "InGameLog.clearOnNewSceneLoaded";
    static constexpr const char* kShowLogKey = "InGameLog.showLog";
    static constexpr const char* kShowWarningKey = "InGameLog.showWarning";
    static constexpr const char* kShowErrorKey = "InGameLog.showError";
    static constexpr const char* kAlwaysShowFpsKey = "InGameLog.alwaysShowFps";
    static constexpr const char* kSecondConsoleWarning = "InGameLog: a console already runs; this one removes itself";
    // Resources the panel loads (the data builder writes them).
    static constexpr const char* kLogIconPath = ConsoleResources::kLogIcon;
    static constexpr const char* kWarningIconPath = ConsoleResources::kWarningIcon;
    static constexpr const char* kErrorIconPath = ConsoleResources::kErrorIcon;
    static constexpr const char* kBarPath = ConsoleResources::kBar;
    static constexpr const char* kActiveBarPath = ConsoleResources::kActiveBar;
    static constexpr const char* kBackPath = ConsoleResources::kBack;
    static constexpr const char* kOddRowPath = ConsoleResources::kOddRow;
    static constexpr const char* kSelectedRowPath = ConsoleResources::kSelectedRow;
    static constexpr const char* kSkinPath = ConsoleResources::kSkin;
    // What the panel says.
    static constexpr const char* kClearCaption = "Clear";
    static constexpr const char* kCollapseCaption = "Collapse";
    static constexpr const char* kClearOnLoadCaption = "Clear on new scene";
    static constexpr const char* kFpsCaption = "Show FPS";
    static constexpr const char* kCloseCaption = "Close";
    static constexpr const char* kCountPrefix = " ";
    static constexpr const char* kCapMarker = ">";
    static constexpr const char* kFpsPrefix = "FPS: ";
    static constexpr const char* kNoStackTrace = "(no stack trace)";
    static constexpr const char* kLogTooltip = "Show or hide plain messages";
    static constexpr const char* kWarningTooltip = "Show or hide warnings";
    static constexpr const char* kErrorTooltip = "Show or hide errors";

    Managed::List<Log*>* logs;
    Managed::List<Log*>* collapsedLogs;
    Managed::List<Log*>* currentLog;
    Managed::Dictionary<Managed::String*, Log*>* logsDic;
    bool show;
    bool collapse;
    bool clearOnNewSceneLoaded;
    bool showLog;
    bool showWarning;
    bool showError;
    int32_t numOfLogs;
    int32_t numOfLogsWarning;
    int32_t numOfLogsError;
    int32_t numOfCollapsedLogs;
    int32_t numOfCollapsedLogsWarning;
    int32_t numOfCollapsedLogsError;
    int32_t maxAllowedLog;
    int32_t fps;
    bool alwaysShowFps;
    static bool created;
    int32_t selectedIndex;
    Log* selectedLog;
    VorlaEngine::Vector2 scrollPosition;
    VorlaEngine::Vector2 scrollPosition2;
    float oldDrag;
    float oldDrag2;
    int32_t startIndex;
    Managed::List<VorlaEngine::Vector2>* gestureDetector;
    VorlaEngine::Vector2 gestureSum;
    float gestureLength;
    VorlaEngine::Vector2 startPos;
    float elapsed;
    int32_t _fps;

    // The panel's look, built once in Awake.
    VorlaEngine::Texture2D* logIcon;
    VorlaEngine::Texture2D* warningIcon;
    VorlaEngine::Texture2D* errorIcon;
    VorlaEngine::GUIContent* logContent;
    VorlaEngine::GUIContent* warningContent;
    VorlaEngine::GUIContent* errorContent;
    VorlaEngine::GUIStyle* barStyle;
    VorlaEngine::GUIStyle* buttonActiveStyle;
    VorlaEngine::GUIStyle* backStyle;
    VorlaEngine::GUIStyle* evenLogStyle;
    VorlaEngine::GUIStyle* oddLogStyle;
    VorlaEngine::GUIStyle* logButtonStyle;
    VorlaEngine::GUIStyle* selectedLogStyle;
    VorlaEngine::GUIStyle* stackLabelStyle;
    VorlaEngine::GUIStyle* scrollerStyle;
    VorlaEngine::GUISkin* inGameLogsScrollerSkin;
    VorlaEngine::Rect logsRect;
    VorlaEngine::Rect stackRect;
    // What the last panel pass drew: message rows, and count columns among them.
    int32_t lastPanelRows;
    int32_t lastPanelCountLabels;

    static void Construct(InGameLog* self);

    void Awake();
    void Start();
    void OnEnable();

    void OnDisable() {}

    // Lets go of the log handler when it is this console's.
    void OnDestroy();

    void Update();
    // The panel (open) or the frame-rate line (closed, when asked for).
    void OnGUI();
    void OnLevelWasLoaded(int32_t level);
    void OnApplicationQuit();

    void CaptureLog(Managed::String* condition, Managed::String* stacktrace, VorlaEngine::LogType type);

    void clear();
    void calculateCurrentLog();
    int32_t getTotalCount();
    void calculateStartIndex();
    void setStartPos();
    float getDrag();
    bool isGestureDone();
    static VorlaEngine::Texture2D* getImage(Managed::String* path, int32_t width, int32_t height);

    // The rows the list shows at the present screen height.
    static int32_t RowsInView();
    // A counter button's text: the prefix, the cap marker once the cap is reached, the count.
    Managed::String* CounterText(int32_t count) const;

private:
    void BuildPanelLook();
    void RegisterCapture();
    void FollowView();
    bool IsVisible(VorlaEngine::LogType type) const;
};
} // namespace Game::Scene
