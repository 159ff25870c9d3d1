/*
 * Collects the engine's log messages for an on-screen console and decides when that console opens.
 * Each message enters through CaptureLog, which keeps one record per distinct text, lists records
 * both by arrival and collapsed, and appends visible ones to currentLog, the list filtered by the
 * switches. The counters run alongside the lists and supply both the caps and the scroll range, so
 * lists and counters have to change together. Awake claims the single running console and installs
 * the log handler, Start reads the stored switches, and OnApplicationQuit writes them back. While
 * the console is closed, Update watches for the opening gesture. The class registration at the end
 * exposes the methods by name, which the handler lookup depends on.
 */
#include "Game/Scene/Front/InGameLog.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>

namespace Game::Scene
{
// Shared by all consoles: Awake sets it once a console has taken over, and the statics reset
// further down puts it back to false.
bool InGameLog::created = false;

namespace
{
using VorlaEngine::LogType;
using VorlaEngine::Vector2;

// The three groups that have their own counters and caps; CaptureLog uses them to choose which
// pair of counters a message belongs to.
enum class Kind
{
    Plain,
    Warning,
    Error,
};

// Whatever is neither plain nor a warning counts as an error, so asserts share the error counters
// even though IsVisible treats them separately.
Kind KindOf(LogType type)
{
    switch (type)
    {
        case LogType::Log:
            return Kind::Plain;
        case LogType::Warning:
            return Kind::Warning;
        default:
            return Kind::Error;
    }
}

// Interning gives equal key texts one shared managed string, so reading and storing a switch use
// the same key object.
Managed::String* Key(const char* key)
{
    return Managed::InternString(key);
}

// Only a stored 1 reads as true; any other stored number is false. The fallback applies when the
// key has no stored value yet, as on a first run.
bool StoredSwitch(const char* key, bool fallback)
{
    return VorlaEngine::PlayerPrefs::GetInt(Key(key), fallback ? 1 : 0) == 1;
}

// Writes the 1 or 0 that StoredSwitch expects. The value reaches permanent storage with the Save
// call in OnApplicationQuit.
void StoreSwitch(const char* key, bool value)
{
    VorlaEngine::PlayerPrefs::SetInt(Key(key), value ? 1 : 0);
}

// Chooses between touch and mouse input. setStartPos, getDrag and isGestureDone all ask here, so a
// drag's start and its later positions come from the same device.
bool IsTouchPlatform()
{
    const auto code = int32_t(VorlaEngine::Application::get_platform());
    return code == 8 || code == 11;
}

// Drops the z component so that mouse positions can be compared with touch positions, which are
// two-dimensional.
Vector2 MousePosition()
{
    const VorlaEngine::Vector3 mouse = VorlaEngine::Input::get_mousePosition();
    return Vector2(mouse.x, mouse.y);
}

// Keeps a stroke's samples at least this far apart, in pixels.
constexpr float kSampleSpacing = 10.0f;
// A stroke with fewer samples is not judged at all. Ten samples have nine gaps of more than 10
// pixels each, so the pointer has travelled over 90 pixels by then.
constexpr int32_t kFewestSamples = 10;

// The first position is taken unconditionally; later ones must lie more than the spacing from the
// last kept sample. After (0, 0), a pointer at (0, 10) adds nothing and one at (0, 11) does, so a
// resting finger doesn't fill the list and tiny jitters don't look like reversals.
void Sample(Managed::List<Vector2>* samples, Vector2 position)
{
    if (samples->Count() == 0 || Vector2::Distance(position, (*samples)[samples->Count() - 1]) > kSampleSpacing)
    {
        samples->Add(position);
    }
}
} // namespace

void Log::Construct(Log* self)
{
    // A new record already stands for its first occurrence, so CaptureLog raises the count only
    // for repeats: a message seen three times ends at 3.
    self->count = 1;
    self->logType = LogType::Log;
    self->condition = nullptr;
    self->stacktrace = nullptr;
}

// Allocates through the managed class registered below, sets the defaults, then fills in the
// message. The caller has to add the record to the lists and the dictionary itself.
Log* Log::New(Managed::String* condition, Managed::String* stacktrace, LogType type)
{
    auto* entry = reinterpret_cast<Log*>(Managed::NewObject(Managed::ClassOf<Log>()));
    Construct(entry);
    entry->logType = type;
    entry->condition = condition;
    entry->stacktrace = stacktrace;
    return entry;
}

// Sets the state a console has before Awake and Start run. The switch values here equal the
// fallbacks in Start, so a run with nothing stored keeps them. The icons and styles are not set
// here; they are built from Awake.
void InGameLog::Construct(InGameLog* self)
{
    self->logs = Managed::NewList<Log*>();
    self->collapsedLogs = Managed::NewList<Log*>();
    self->currentLog = Managed::NewList<Log*>();
    self->logsDic = Managed::NewDictionary<Managed::String*, Log*>();
    self->show = false;
    self->collapse = false;
    self->clearOnNewSceneLoaded = false;
    self->showLog = true;
    self->showWarning = true;
    self->showError = true;
    self->numOfLogs = 0;
    self->numOfLogsWarning = 0;
    self->numOfLogsError = 0;
    self->numOfCollapsedLogs = 0;
    self->numOfCollapsedLogsWarning = 0;
    self->numOfCollapsedLogsError = 0;
    // The cap holds per kind and per list, not for the whole console: logs can hold 1000 plain
    // messages, 1000 warnings and 1000 errors, and collapsedLogs as many again.
    self->maxAllowedLog = 1000;
    self->fps = 0;
    self->alwaysShowFps = false;
    // -1 means that no row is selected, since 0 is a valid row.
    self->selectedIndex = -1;
    self->selectedLog = nullptr;
    self->scrollPosition = Vector2();
    self->scrollPosition2 = Vector2();
    self->oldDrag = 0.0f;
    self->oldDrag2 = 0.0f;
    self->startIndex = 0;
    self->gestureDetector = Managed::NewList<Vector2>();
    self->gestureSum = Vector2();
    self->gestureLength = 0.0f;
    self->startPos = Vector2();
    self->elapsed = 0.0f;
    self->_fps = 0;
    self->lastPanelRows = 0;
    self->lastPanelCountLabels = 0;
}

// The first console survives scene changes and takes the log handler. A later one leaves before
// RegisterCapture, so the running console keeps receiving messages, including the warning logged
// here.
void InGameLog::Awake()
{
    BuildPanelLook();
    if (created)
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString(kSecondConsoleWarning));
        // At the frame's end: destroying the object at once pulls it from under the engine call
        // that is waking it (adding the component, activating the scene).
        set_enabled(false);
        VorlaEngine::Object::Destroy(get_gameObject());
        return;
    }
    VorlaEngine::Object::DontDestroyOnLoad(get_gameObject());
    RegisterCapture();
    // Set last, on the path of the console that stays, so a console that removes itself never
    // changes it.
    created = true;
}

// Builds a delegate from the managed method record, found by its registered name. The text must
// match the name given to the class builder below; without a match the loop ends and the current
// handler stays as it was. Calling this repeatedly is fine, as it just installs a fresh delegate
// for the same console.
void InGameLog::RegisterCapture()
{
    auto* self = reinterpret_cast<Managed::Object*>(this);
    for (const Managed::Method* method : Managed::GetObjectClass(self)->methods)
    {
        if (method->name == "CaptureLog")
        {
            VorlaEngine::Application::RegisterLogCallback(static_cast<VorlaEngine::Application::LogCallback*>(
                Managed::NewDelegate(Managed::ClassOf<VorlaEngine::Application::LogCallback>(), self, method)));
            return;
        }
    }
}

void InGameLog::OnDestroy()
{
    // A console that goes (the test's scene, the duplicate) leaves no handler pointing at it.
    VorlaEngine::Application::LogCallback* handler = VorlaEngine::Application::s_RegisterLogCallbackDeprecated;
    // The target check matters when a second console is destroyed: the handler then belongs to the
    // first one and must stay in place.
    if (handler != nullptr && handler->m_Target == reinterpret_cast<Managed::Object*>(this))
    {
        VorlaEngine::Application::RegisterLogCallback(nullptr);
    }
}

// Replaces the constructed switch values with the stored ones. The keys must stay paired with
// those in OnApplicationQuit, or a setting would be lost between runs.
void InGameLog::Start()
{
    show = StoredSwitch(kShowKey, false);
    collapse = StoredSwitch(kCollapseKey, false);
    clearOnNewSceneLoaded = StoredSwitch(kClearOnLoadKey, false);
    showLog = StoredSwitch(kShowLogKey, true);
    showWarning = StoredSwitch(kShowWarningKey, true);
    showError = StoredSwitch(kShowErrorKey, true);
    alwaysShowFps = StoredSwitch(kAlwaysShowFpsKey, false);
}

void InGameLog::OnEnable()
{
    // Brings the counters to zero along with an empty list. If messages were already captured,
    // enabling the console again keeps them.
    if (logs->Count() == 0)
    {
        clear();
    }
}

// The console outlives the scene it came from, so its messages carry over into the next one unless
// this switch is on.
void InGameLog::OnLevelWasLoaded(int32_t)
{
    if (clearOnNewSceneLoaded)
    {
        clear();
    }
}

void InGameLog::OnApplicationQuit()
{
    StoreSwitch(kShowKey, show);
    StoreSwitch(kCollapseKey, collapse);
    StoreSwitch(kClearOnLoadKey, clearOnNewSceneLoaded);
    StoreSwitch(kShowLogKey, showLog);
    StoreSwitch(kShowWarningKey, showWarning);
    StoreSwitch(kShowErrorKey, showError);
    StoreSwitch(kAlwaysShowFpsKey, alwaysShowFps);
    VorlaEngine::PlayerPrefs::Save();
}

// Empties lists, dictionary and counters in one go. A text left in logsDic would be found by
// CaptureLog and only counted up, never returning to collapsedLogs; a counter left high would use
// up the cap and stretch the scroll range.
void InGameLog::clear()
{
    logs->Clear();
    collapsedLogs->Clear();
    currentLog->Clear();
    logsDic->Clear();
    selectedIndex = -1;
    numOfLogs = 0;
    numOfLogsWarning = 0;
    numOfLogsError = 0;
    numOfCollapsedLogs = 0;
    numOfCollapsedLogsWarning = 0;
    numOfCollapsedLogsError = 0;
}

// Decides by a record's own type whether its row is listed. Asserts have no switch and stay
// visible; the remaining types follow the error switch.
bool InGameLog::IsVisible(LogType type) const
{
    switch (type)
    {
        case LogType::Log:
            return showLog;
        case LogType::Warning:
            return showWarning;
        case LogType::Assert:
            return true;
        default:
            return showError;
    }
}

// Three quarters of the screen height divided by the row height, with a partial row cut off: a
// height of 720 gives 540 / 30 = 18 rows.
int32_t InGameLog::RowsInView()
{
    return int32_t(float(VorlaEngine::Screen::get_height()) * 0.75f / kRowHeight);
}

// Keeps the newest row in sight if the view was already at the end, and leaves the position alone
// if the user has scrolled back. With 20 rows in view and 50 in total after the new one, a first
// row of 30 moves on by one row, while 29 stays. Call it after the counter has been raised,
// because the total must include the new row.
void InGameLog::FollowView()
{
    calculateStartIndex();
    if (startIndex >= getTotalCount() - RowsInView())
    {
        scrollPosition.y += kRowHeight;
    }
}

// The log handler. It first finds or creates the record for the text, then adds that record to the
// arrival list. Records are keyed by text alone, so a repeat with a different stack trace keeps
// the first trace. A repeated text appears several times in logs, as the same record each time, so
// all its rows show the same count.
void InGameLog::CaptureLog(Managed::String* condition, Managed::String* stacktrace, LogType type)
{
    // Done before the lookup because the message serves as the dictionary key, which must not be
    // null.
    if (condition == nullptr)
    {
        condition = Managed::NewString("");
    }
    const Kind kind = KindOf(type);
    // Both counters are taken by reference, so the increments below change the console's own
    // fields for the message's kind.
    int32_t& collapsedCount = kind == Kind::Plain     ? numOfCollapsedLogs
                              : kind == Kind::Warning ? numOfCollapsedLogsWarning
                                                      : numOfCollapsedLogsError;
    int32_t& arrivalCount = kind == Kind::Plain ? numOfLogs : kind == Kind::Warning ? numOfLogsWarning : numOfLogsError;

    Log* entry = nullptr;
    bool followed = false;
    if (Log** known = logsDic->Find(condition))
    {
        entry = *known;
        ++entry->count;
    }
    else
    {
        // At the cap a new text is dropped altogether: returning here also skips the arrival list.
        // With 1000 distinct warnings held, a further new warning leaves no trace, while a repeat
        // of a known one is still counted.
        if (collapsedCount >= maxAllowedLog)
        {
            return;
        }
        ++collapsedCount;
        entry = Log::New(condition, stacktrace, type);
        collapsedLogs->Add(entry);
        logsDic->Set(condition, entry);
        // In collapsed mode only a new text adds a row; a repeat merely raises the count on the
        // row already there.
        if (collapse && IsVisible(entry->logType))
        {
            currentLog->Add(entry);
            FollowView();
            followed = true;
        }
    }
    // A repeat that arrives at this cap has already raised its record's count above, so the
    // collapsed view goes on counting after the arrival list is full.
    if (arrivalCount >= maxAllowedLog)
    {
        return;
    }
    ++arrivalCount;
    logs->Add(entry);
    if (!collapse && IsVisible(entry->logType) && !followed)
    {
        currentLog->Add(entry);
        FollowView();
    }
}

// Rebuilds the filtered list from its source in the original order. CaptureLog only ever appends
// under the current switches, so a change to collapse or to a visibility switch needs this call
// for older messages to appear or disappear.
void InGameLog::calculateCurrentLog()
{
    currentLog->Clear();
    Managed::List<Log*>* source = collapse ? collapsedLogs : logs;
    for (int32_t i = 0; i < source->Count(); ++i)
    {
        Log* entry = (*source)[i];
        if (IsVisible(entry->logType))
        {
            currentLog->Add(entry);
        }
    }
}

// Adds up the counters of the kinds switched on, from the set that fits the collapse mode. With 5
// plain messages, 3 warnings and 2 errors, hiding warnings gives 7.
int32_t InGameLog::getTotalCount()
{
    int32_t total = 0;
    if (showLog)
    {
        total += collapse ? numOfCollapsedLogs : numOfLogs;
    }
    if (showWarning)
    {
        total += collapse ? numOfCollapsedLogsWarning : numOfLogsWarning;
    }
    if (showError)
    {
        total += collapse ? numOfCollapsedLogsError : numOfLogsError;
    }
    return total;
}

// Turns the scroll offset into the first row's index by cutting off the fraction: an offset of 95
// gives row 3. The clamp keeps a negative or overlong offset between 0 and the total.
void InGameLog::calculateStartIndex()
{
    startIndex = std::clamp(int32_t(scrollPosition.y / kRowHeight), 0, std::max(0, getTotalCount()));
}

void InGameLog::Update()
{
    elapsed += VorlaEngine::Time::get_deltaTime();
    ++_fps;
    // About once a second the frame count becomes the displayed rate, so 60 frames of 1/60 s show
    // as roughly 60. The handler is installed again at the same pace, which wins it back if other
    // code has registered its own in the meantime.
    if (elapsed >= 1.0f)
    {
        fps = _fps;
        _fps = 0;
        elapsed = 0.0f;
        RegisterCapture();
    }
    calculateStartIndex();
    // The gesture is examined only while the console is closed, so strokes made in the open panel
    // are not collected as samples.
    if (!show && isGestureDone())
    {
        show = true;
    }
}

// Remembers where a press began; getDrag measures from this point. On touch platforms only a
// single finger's first frame counts, so adding a second finger does not move the start.
void InGameLog::setStartPos()
{
    if (IsTouchPlatform())
    {
        if (VorlaEngine::Input::get_touchCount() == 1)
        {
            const VorlaEngine::Touch touch = VorlaEngine::Input::GetTouch(0);
            if (touch.get_phase() == VorlaEngine::TouchPhase::Began)
            {
                startPos = touch.get_position();
            }
        }
    }
    else if (VorlaEngine::Input::GetMouseButtonDown(0))
    {
        startPos = MousePosition();
    }
}

// The vertical distance from the start point to the current pointer, in pixels, positive when the
// pointer has moved towards larger y. It is 0 when nothing is pressed, and on touch platforms also
// when more than one finger is down.
float InGameLog::getDrag()
{
    if (IsTouchPlatform())
    {
        if (VorlaEngine::Input::get_touchCount() == 1)
        {
            return VorlaEngine::Input::GetTouch(0).get_position().y - startPos.y;
        }
        return 0.0f;
    }
    if (VorlaEngine::Input::GetMouseButton(0))
    {
        return MousePosition().y - startPos.y;
    }
    return 0.0f;
}

// Returns true once when a stroke forms a loop, or whenever exactly three fingers are down. Call
// it once per frame, since each call also collects the frame's sample. Lifting the finger or the
// button discards the stroke, so the loop has to be closed while still pressed.
bool InGameLog::isGestureDone()
{
    if (IsTouchPlatform())
    {
        const int32_t touches = VorlaEngine::Input::get_touchCount();
        if (touches == 3)
        {
            return true;
        }
        if (touches >= 1)
        {
            // With two fingers down, or more than three, only the first one is followed, so the
            // samples come from a single stroke.
            const VorlaEngine::Touch first = VorlaEngine::Input::GetTouch(0);
            const VorlaEngine::TouchPhase phase = first.get_phase();
            if (phase == VorlaEngine::TouchPhase::Ended || phase == VorlaEngine::TouchPhase::Canceled)
            {
                gestureDetector->Clear();
            }
            else if (phase == VorlaEngine::TouchPhase::Moved)
            {
                Sample(gestureDetector, first.get_position());
            }
        }
        else
        {
            gestureDetector->Clear();
        }
    }
    else if (VorlaEngine::Input::GetMouseButtonUp(0))
    {
        gestureDetector->Clear();
    }
    else if (VorlaEngine::Input::GetMouseButton(0))
    {
        Sample(gestureDetector, MousePosition());
    }

    if (gestureDetector->Count() < kFewestSamples)
    {
        return false;
    }
    // Both sums start afresh on each call because the loop walks the whole stroke again; carrying
    // them over would count earlier segments twice.
    gestureSum = Vector2();
    gestureLength = 0.0f;
    Vector2 previous;
    for (int32_t i = 0; i < gestureDetector->Count() - 2; ++i)
    {
        const Vector2 segment = (*gestureDetector)[i + 1] - (*gestureDetector)[i];
        gestureSum = gestureSum + segment;
        gestureLength += segment.magnitude();
        // A negative dot product means that the stroke turned by more than 90 degrees between two
        // segments. A circle bends gradually, so such a jump rules it out, and sampling starts
        // over. This keeps scribbling back and forth from opening the console.
        if (Vector2::Dot(segment, previous) < 0.0f)
        {
            gestureDetector->Clear();
            return false;
        }
        previous = segment;
    }
    // The path must be long while its ends lie close together. On a 1280 by 720 screen s is 2000,
    // so the path must exceed 500 pixels and the net movement stay under 250. A circle 200 pixels
    // across has a path of about 628 and ends near its start, so it passes; a straight line's net
    // movement equals its length, so it fails.
    const int32_t s = VorlaEngine::Screen::get_width() + VorlaEngine::Screen::get_height();
    if (gestureLength > float(s / 4) && gestureSum.magnitude() < float(s / 8))
    {
        // Discards the finished loop so that the same samples can't trigger again on the next
        // call. A stroke that doesn't qualify yet keeps its samples and can still grow into a
        // loop.
        gestureDetector->Clear();
        return true;
    }
    return false;
}

// The two size arguments are ignored; the texture comes back as the resource load delivers it.
VorlaEngine::Texture2D* InGameLog::getImage(Managed::String* path, int32_t, int32_t)
{
    return VorlaEngine::Resources::Load<VorlaEngine::Texture2D>(path);
}

namespace
{
// Log::New allocates through this registration, so a new field of Log that managed code should see
// has to be added here too.
Managed::Class* const s_Log = Managed::ClassBuilder<Log>(kGameImage, "Game.Scene", "Log")
                                  .Field<&Log::count>("count")
                                  .Field<&Log::logType>("logType")
                                  .Field<&Log::condition>("condition")
                                  .Field<&Log::stacktrace>("stacktrace")
                                  .Constructor<&Log::Construct>()
                                  .Register();

using L = InGameLog;

// Lets a new console start after the game's statics are reset; with the flag still true, Awake
// would make it remove itself.
const GameStaticsReset s_Reset([] { L::created = false; });

// Describes the console to the managed side, where methods are found by the names given here.
// Renaming "CaptureLog" in this list without changing RegisterCapture would leave the console
// without messages. The captured records and the panel's look are marked as not serialized, as
// they are rebuilt on each run.
Managed::Class* const s_InGameLog =
    Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "InGameLog")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&L::logs>("logs", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::collapsedLogs>("collapsedLogs", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::currentLog>("currentLog", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::logsDic>("logsDic", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::show>("show")
        .Field<&L::collapse>("collapse")
        .Field<&L::clearOnNewSceneLoaded>("clearOnNewSceneLoaded")
        .Field<&L::showLog>("showLog")
        .Field<&L::showWarning>("showWarning")
        .Field<&L::showError>("showError")
        .Field<&L::numOfLogs>("numOfLogs", Managed::kFieldPrivate)
        .Field<&L::numOfLogsWarning>("numOfLogsWarning", Managed::kFieldPrivate)
        .Field<&L::numOfLogsError>("numOfLogsError", Managed::kFieldPrivate)
        .Field<&L::numOfCollapsedLogs>("numOfCollapsedLogs", Managed::kFieldPrivate)
        .Field<&L::numOfCollapsedLogsWarning>("numOfCollapsedLogsWarning", Managed::kFieldPrivate)
        .Field<&L::numOfCollapsedLogsError>("numOfCollapsedLogsError", Managed::kFieldPrivate)
        .Field<&L::maxAllowedLog>("maxAllowedLog")
        .Field<&L::fps>("fps", Managed::kFieldPrivate)
        .Field<&L::alwaysShowFps>("alwaysShowFps")
        .StaticField<bool>("created", &L::created)
        .Field<&L::selectedIndex>("selectedIndex", Managed::kFieldPrivate)
        .Field<&L::selectedLog>("selectedLog", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::scrollPosition>("scrollPosition", Managed::kFieldPrivate)
        .Field<&L::scrollPosition2>("scrollPosition2", Managed::kFieldPrivate)
        .Field<&L::oldDrag>("oldDrag", Managed::kFieldPrivate)
        .Field<&L::oldDrag2>("oldDrag2", Managed::kFieldPrivate)
        .Field<&L::startIndex>("startIndex", Managed::kFieldPrivate)
        .Field<&L::gestureDetector>("gestureDetector", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::gestureSum>("gestureSum", Managed::kFieldPrivate)
        .Field<&L::gestureLength>("gestureLength", Managed::kFieldPrivate)
        .Field<&L::startPos>("startPos", Managed::kFieldPrivate)
        .Field<&L::elapsed>("elapsed", Managed::kFieldPrivate)
        .Field<&L::_fps>("_fps", Managed::kFieldPrivate)
        .Field<&L::logIcon>("logIcon", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::warningIcon>("warningIcon", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::errorIcon>("errorIcon", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::logContent>("logContent", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::warningContent>("warningContent", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::errorContent>("errorContent", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::barStyle>("barStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::buttonActiveStyle>("buttonActiveStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::backStyle>("backStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::evenLogStyle>("evenLogStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::oddLogStyle>("oddLogStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::logButtonStyle>("logButtonStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::selectedLogStyle>("selectedLogStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::stackLabelStyle>("stackLabelStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::scrollerStyle>("scrollerStyle", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::inGameLogsScrollerSkin>("inGameLogsScrollerSkin",
                                           Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::logsRect>("logsRect", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::stackRect>("stackRect", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::lastPanelRows>("lastPanelRows", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field<&L::lastPanelCountLabels>("lastPanelCountLabels", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Constructor<&L::Construct>()
        .Method<&L::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&L::Start>("Start", Managed::kMethodPrivate)
        .Method<&L::OnEnable>("OnEnable", Managed::kMethodPrivate)
        .Method<&L::OnDisable>("OnDisable", Managed::kMethodPrivate)
        .Method<&L::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
        .Method<&L::Update>("Update", Managed::kMethodPrivate)
        .Method<&L::OnGUI>("OnGUI", Managed::kMethodPrivate)
        .Method<&L::OnLevelWasLoaded>("OnLevelWasLoaded", Managed::kMethodPrivate)
        .Method<&L::OnApplicationQuit>("OnApplicationQuit", Managed::kMethodPrivate)
        .Method<&L::CaptureLog>("CaptureLog", Managed::kMethodPrivate)
        .Method<&L::clear>("clear", Managed::kMethodPrivate)
        .Method<&L::calculateCurrentLog>("calculateCurrentLog", Managed::kMethodPrivate)
        .Method<&L::getTotalCount>("getTotalCount", Managed::kMethodPrivate)
        .Method<&L::calculateStartIndex>("calculateStartIndex", Managed::kMethodPrivate)
        .Method<&L::setStartPos>("setStartPos", Managed::kMethodPrivate)
        .Method<&L::getDrag>("getDrag", Managed::kMethodPrivate)
        .Method<&L::isGestureDone>("isGestureDone", Managed::kMethodPrivate)
        .Method<&L::getImage>("getImage", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
