/*
 * Drives the touch pool and mouse emulation the way a platform shell would, for tests built on the
 * fixture. A setup object provides the input and screen managers, and SetUp brings the shared
 * input state back to a known start before each test. Change then feeds one touch event at a time
 * from the fixture's list of held touches, and Close ends the frame and reads back what the pool
 * reports. Events posted by the emulation collect in one shared vector.
 */
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Platform/tests/PlatformInputTestSupport.h"
#include "Runtime/Testing/TestSetup.h"

namespace
{
// The input manager a new project would have and the base screen manager, whose size tests set.
class PlatformInputManagers
{
public:
    PlatformInputManagers()
    {
        SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
        InitializeScreenManager();
    }

    ~PlatformInputManagers() { CleanupScreenManager(); }

    PlatformInputManagers(const PlatformInputManagers&) = delete;
    PlatformInputManagers& operator=(const PlatformInputManagers&) = delete;
};

// The poster lambda captures nothing, so it needs a vector at file level to record into.
std::vector<InputEvent> g_PostedEvents;
} // namespace

// PlatformInputManagers fills a slot of the manager table, so it is listed after the table's own
// setup.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable, PlatformInputManagers);

std::vector<InputEvent>& PostedEvents()
{
    return g_PostedEvents;
}

void PlatformInputTest::SetUp()
{
    GetScreenManager().SetWidthAndHeight(640.0f, 960.0f);
    InputManager& input = *GetInputManager();
    input.ResetInputAxes();
    input.InputEndFrame();
    input.SetMousePosition(Vector2f(0.0f, 0.0f));
    input.SetSimulateMouseWithTouches(true);
    ResetMouseEmulationForTests();
    ResetInput();
    // Emptied after the resets and before the poster is installed, so the list holds nothing from
    // an earlier test or from the resets.
    g_PostedEvents.clear();
    m_Held.clear();
    SetInputEventPoster([](const InputEvent& event) { g_PostedEvents.push_back(event); });
}

void PlatformInputTest::TearDown()
{
    // Taken out first, so the clean-up below records no events.
    SetInputEventPoster(nullptr);
    ResetTouchPool();
    GetInputManager()->InputEndFrame();
    GetInputManager()->ResetInputAxes();
}

// Previous and current positions start equal, so a new touch has no movement. The view and
// rendering positions can share values because both sizes are 320 x 480.
PlatformTouch PlatformInputTest::MakeTouch(int64_t id, int32_t phase, float x, float y, double time)
{
    PlatformTouch touch;
    touch.id = id;
    touch.phase = phase;
    touch.x = touch.previousX = touch.viewX = touch.viewPreviousX = x;
    touch.y = touch.previousY = touch.viewY = touch.viewPreviousY = y;
    touch.timestamp = time;
    touch.renderingWidth = touch.viewWidth = 320.0f;
    touch.renderingHeight = touch.viewHeight = 480.0f;
    touch.view = kRenderingView;
    return touch;
}

// Updates the held list first, then reports the changed touch together with that whole list.
void PlatformInputTest::Change(int64_t id, int32_t phase, float x, float y, double time)
{
    auto found = std::find_if(m_Held.begin(), m_Held.end(), [id](const PlatformTouch& t) { return t.id == id; });
    for (PlatformTouch& touch : m_Held)
    {
        touch.phase = 2;
    }
    // Phase 0 adds a new entry even if the id is already held, and an unknown id is added whatever
    // its phase. The push can move the vector's storage, so the iterator is taken again.
    if (phase == 0 || found == m_Held.end())
    {
        m_Held.push_back(MakeTouch(id, phase, x, y, time));
        found = m_Held.end() - 1;
    }
    // The old position has to be saved before the new one is written: down at x 10 and then a move
    // to 14 gives previousX 10 and x 14.
    found->previousX = found->viewPreviousX = found->x;
    found->previousY = found->viewPreviousY = found->y;
    found->x = found->viewX = x;
    found->y = found->viewY = y;
    found->phase = phase;
    found->timestamp = time;
    const PlatformTouch changed = *found;
    ProcessTouchEvent(std::span<const PlatformTouch>(&changed, 1), m_Held);
    // Removed only after the event is processed, so the pool still sees the ended touch in the
    // held set with its final phase.
    if (phase == 3 || phase == 4)
    {
        m_Held.erase(std::find_if(m_Held.begin(), m_Held.end(), [id](const PlatformTouch& t) { return t.id == id; }));
    }
}

std::vector<TouchRecord> PlatformInputTest::Close()
{
    GetInputManager()->InputEndFrame();
    EndInputFrame();
    std::vector<TouchRecord> reported;
    for (uint32_t i = 0; i < GetTouchCount(); ++i)
    {
        TouchRecord record{};
        EXPECT_TRUE(GetTouchRecord(i, record));
        reported.push_back(record);
    }
    // The index equal to the count is the first invalid one and has to be refused.
    TouchRecord past{};
    EXPECT_FALSE(GetTouchRecord(GetTouchCount(), past));
    return reported;
}
