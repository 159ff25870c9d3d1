/*
 * Keeps the open SDL controllers and the START presses waiting to be reported in two lists that
 * the free functions share. A pump takes events off SDL's queue, matches the open controllers to
 * the devices now present, and then turns the kept presses into indexes for the callback. Readings
 * are polled by the same index, which holds only until the next pump may reorder the list. Until
 * loading succeeds, the pumps return at once and no controller can be read. The virtual controller
 * attaches a simulated joystick that a later pump finds like a real one.
 */
#include "Platform/Application/AppKitControllers.h"

#include "Platform/Application/AppKitSdlLibrary.h"

#include <algorithm>
#include <vector>

namespace VorlaKit
{
namespace
{
// The instance id stays with a connected device while its device index can shift, so controllers
// are matched by id.
struct OpenController
{
    SDL_GameController* controller;
    SDL_JoystickID joystick;
};

bool g_Loaded = false;
// A position in this list is the index that callers read by and that the pause callback receives.
std::vector<OpenController> g_Controllers;
// START presses taken off the queue by the window's pump, by joystick, in order.
std::vector<SDL_JoystickID> g_PendingPauses;

void CloseController(const OpenController& open)
{
    Sdl().gameControllerClose(open.controller);
}

// The device indexes' controllers in SDL's order: new ones opened, vanished ones closed.
void RefreshControllers()
{
    // Known controllers move from the old list to this one, so whatever remains in the old list
    // has vanished. With ids 4 and 5 open and devices 5 and 6 present, 5 moves over, 6 is opened
    // and 4 is closed.
    std::vector<OpenController> current;
    const int count = Sdl().numJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (!Sdl().isGameController(index))
        {
            continue;
        }
        const SDL_JoystickID id = Sdl().joystickGetDeviceInstanceID(index);
        const auto known = std::find_if(g_Controllers.begin(), g_Controllers.end(),
                                        [id](const OpenController& open) { return open.joystick == id; });
        if (known != g_Controllers.end())
        {
            current.push_back(*known);
            // The entry was copied just above, because erasing invalidates the iterator.
            g_Controllers.erase(known);
            continue;
        }
        // A controller that fails to open is left out and, being still unknown, is tried again at
        // the next refresh. Indexes here can therefore differ from SDL's device indexes.
        if (SDL_GameController* controller = Sdl().gameControllerOpen(index))
        {
            current.push_back({controller, id});
        }
    }
    for (const OpenController& gone : g_Controllers)
    {
        CloseController(gone);
    }
    g_Controllers = std::move(current);
}
} // namespace

void NoteControllerButtonDown(SDL_JoystickID joystick, uint8_t button)
{
    // Presses are dropped while the subsystem is closed, as no pump would clear them. The joystick
    // need not be in the open list yet; that is settled at the pump.
    if (g_Loaded && button == SDL_CONTROLLER_BUTTON_START)
    {
        g_PendingPauses.push_back(joystick);
    }
}

bool LoadGameControllerFramework(std::string& error)
{
    // Only success is remembered: after a failure, the next call goes through the steps below
    // again.
    if (g_Loaded)
    {
        return true;
    }
    if (LoadSdlLibrary(error) == nullptr)
    {
        return false;
    }
    // Controllers are read whether or not a window has the focus: a headless run has none.
    Sdl().setHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (Sdl().initSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        error = Sdl().getError();
        return false;
    }
    g_Loaded = true;
    return true;
}

bool IsGameControllerFrameworkLoaded()
{
    return g_Loaded;
}

void CloseGameControllerFramework()
{
    if (!g_Loaded)
    {
        return;
    }
    // The handles are closed while the subsystem still runs. The kept presses go as well, so a
    // later load does not report old pauses.
    for (const OpenController& open : g_Controllers)
    {
        CloseController(open);
    }
    g_Controllers.clear();
    g_PendingPauses.clear();
    Sdl().quitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_Loaded = false;
}

void TakeGameControllerEvents(bool pumpQueue)
{
    if (!g_Loaded)
    {
        return;
    }
    if (pumpQueue)
    {
        Sdl().pumpEvents();
    }
    // Every joystick and controller event is taken, so none piles up in the queue; only the START
    // presses are kept. Other events stay for the window's pump.
    SDL_Event events[64];
    int taken = 0;
    // Repeats until SDL answers 0 for an empty queue or a negative number for an error; 70 waiting
    // events come as 64, then 6, then 0. The range includes device arrivals and removals, which is
    // no loss because RefreshControllers compares the device list itself.
    while ((taken = Sdl().peepEvents(events, int(std::size(events)), SDL_GETEVENT, SDL_JOYAXISMOTION,
                                     SDL_CONTROLLERSENSORUPDATE)) > 0)
    {
        for (int i = 0; i < taken; ++i)
        {
            if (events[i].type == SDL_CONTROLLERBUTTONDOWN)
            {
                NoteControllerButtonDown(events[i].cbutton.which, events[i].cbutton.button);
            }
        }
    }
}

void PumpGameControllers(bool pumpQueue, void (*onPause)(size_t index))
{
    if (!g_Loaded)
    {
        return;
    }
    TakeGameControllerEvents(pumpQueue);
    // Must come between taking the events and reporting them, so that a press on a controller that
    // has just arrived finds its index.
    RefreshControllers();
    for (SDL_JoystickID joystick : g_PendingPauses)
    {
        const auto found = std::find_if(g_Controllers.begin(), g_Controllers.end(),
                                        [joystick](const OpenController& open) { return open.joystick == joystick; });
        // A press whose controller has gone is discarded, and a null callback discards them all.
        if (found != g_Controllers.end() && onPause != nullptr)
        {
            // Runs while g_PendingPauses is being walked, so the callback must not pump or close
            // the controllers, which would change that list.
            onPause(size_t(found - g_Controllers.begin()));
        }
    }
    g_PendingPauses.clear();
}

size_t GetGameControllerCount()
{
    return g_Controllers.size();
}

bool ReadGameController(size_t index, ControllerReading& reading)
{
    // A controller unplugged since the last pump is still listed, hence the attachment test. On
    // failure `reading` is left untouched.
    if (index >= g_Controllers.size() || !Sdl().gameControllerGetAttached(g_Controllers[index].controller))
    {
        return false;
    }
    SDL_GameController* controller = g_Controllers[index].controller;
    reading = ControllerReading();
    for (int axis = 0; axis < int(ControllerAxis::Count); ++axis)
    {
        // The loop counter is cast straight to SDL's number, so reordering ControllerAxis would
        // read the wrong element.
        reading.hasAxis[axis] = Sdl().gameControllerHasAxis(controller, SDL_GameControllerAxis(axis)) == SDL_TRUE;
        reading.axis[axis] = Sdl().gameControllerGetAxis(controller, SDL_GameControllerAxis(axis));
    }
    for (int button = 0; button < int(ControllerButton::Count); ++button)
    {
        reading.button[button] = Sdl().gameControllerGetButton(controller, SDL_GameControllerButton(button)) != 0;
    }
    return true;
}

std::unique_ptr<VirtualGameController> VirtualGameController::Attach(bool sticksAndTriggers, std::string& error)
{
    if (!g_Loaded)
    {
        error = "the game-controller subsystem is not open";
        return nullptr;
    }
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = sticksAndTriggers ? Uint16(ControllerAxis::Count) : 0;
    description.nbuttons = Uint16(ControllerButton::Count);
    // Every axis and button in SDL's own order, so joystick element k is controller element k.
    description.axis_mask = sticksAndTriggers ? (1u << int(ControllerAxis::Count)) - 1 : 0;
    // The 15 buttons give (1 << 15) - 1 = 32767, bits 0 to 14; with sticks and triggers, the six
    // axes give 63 in the same way.
    description.button_mask = (1u << int(ControllerButton::Count)) - 1;
    description.name = sticksAndTriggers ? "Virtual extended controller" : "Virtual standard controller";
    const int deviceIndex = Sdl().joystickAttachVirtualEx(&description);
    if (deviceIndex < 0)
    {
        error = Sdl().getError();
        return nullptr;
    }
    SDL_Joystick* joystick = Sdl().joystickOpen(deviceIndex);
    if (joystick == nullptr)
    {
        error = Sdl().getError();
        // The device is already attached at this point and has no owner yet. The error text is
        // copied first, since another SDL call could replace it.
        Sdl().joystickDetachVirtual(deviceIndex);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<VirtualGameController>(new VirtualGameController(deviceIndex, joystick, sticksAndTriggers));
}

VirtualGameController::VirtualGameController(int deviceIndex, void* joystick, bool sticksAndTriggers)
    : m_DeviceIndex(deviceIndex)
    , m_Joystick(joystick)
    , m_SticksAndTriggers(sticksAndTriggers)
{
}

VirtualGameController::~VirtualGameController()
{
    // The device index may have moved as other joysticks went; the open joystick names it.
    const SDL_JoystickID id = Sdl().joystickInstanceID(static_cast<SDL_Joystick*>(m_Joystick));
    // The id had to be read before this call, because the handle is invalid once closed.
    Sdl().joystickClose(static_cast<SDL_Joystick*>(m_Joystick));
    for (int index = 0; index < Sdl().numJoysticks(); ++index)
    {
        if (Sdl().joystickGetDeviceInstanceID(index) == id)
        {
            Sdl().joystickDetachVirtual(index);
            return;
        }
    }
    Sdl().joystickDetachVirtual(m_DeviceIndex);
}

void VirtualGameController::SetAxis(ControllerAxis axis, int16_t value)
{
    // Without sticks and triggers the joystick was described with no axes, so the call is ignored.
    if (m_SticksAndTriggers)
    {
        Sdl().joystickSetVirtualAxis(static_cast<SDL_Joystick*>(m_Joystick), int(axis), value);
    }
}

void VirtualGameController::SetButton(ControllerButton button, bool pressed)
{
    Sdl().joystickSetVirtualButton(static_cast<SDL_Joystick*>(m_Joystick), int(button), pressed ? 1 : 0);
}
} // namespace VorlaKit
