/*
 * Turns backend events into delegate calls, notifications, touch delivery and interface rotation,
 * and runs the loop that ties them to the vertical blank. A life-cycle step that would change
 * nothing returns early; otherwise it sets its flag, calls the delegate and then posts the
 * notification. Touch delivery remembers the view of each unfinished touch from one event to the
 * next, and both touches and rotation work on the borrowed key window. One pass of the loop drains
 * the main queue, lets the backend pump its events, fires the display links and drains the queue
 * again.
 */
#include "Platform/Application/AppKitApplication.h"

#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitNotifications.h"

#include <algorithm>
#include <cmath>

namespace VorlaKit
{
const char* const kScreenDidConnectNotification = "ScreenDidConnect";
const char* const kScreenDidDisconnectNotification = "ScreenDidDisconnect";

namespace
{
// Borrowed: the constructor points it at the newest application, and a destructor clears it only
// while it still points at the object being destroyed.
Application* g_SharedApplication = nullptr;

void ApplicationPost(const char* name, const void* object)
{
    NotificationCenter::Default().Post(name, object);
}

// Searched from the root down, so a view destroyed meanwhile is never dereferenced.
bool ContainsView(const View& root, const View* view)
{
    // The root counts as contained, because a touch that hit no view is recorded against the
    // window itself.
    if (&root == view)
    {
        return true;
    }
    for (const View* child : root.GetSubviews())
    {
        if (ContainsView(*child, view))
        {
            return true;
        }
    }
    return false;
}

bool IsFinishedTouchPhase(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

// Takes the difference of the two angles in radians as a plain rotation matrix. A difference of
// pi/2 gives a and d near 0, b = 1 and c = -1; equal orientations give a = d = 1 and b = c = 0.
AffineTransform RotationBetween(int from, int to)
{
    const double angle = InterfaceOrientationAngle(to) - InterfaceOrientationAngle(from);
    AffineTransform rotation;
    rotation.a = std::cos(angle);
    rotation.b = std::sin(angle);
    rotation.c = -rotation.b;
    rotation.d = rotation.a;
    return rotation;
}
} // namespace

Application::Application(ApplicationDelegate& delegate, ApplicationBackend& backend)
    : m_Delegate(delegate)
    , m_Backend(backend)
{
    // The main screen takes index 0 here and keeps it, since DisconnectScreen refuses that index;
    // GetMainScreen relies on this when it reads the front unchecked.
    m_Screens.push_back(std::make_unique<Screen>(backend.GetScreenSize(), 1.0));
    g_SharedApplication = this;
}

Application::~Application()
{
    if (g_SharedApplication == this)
    {
        g_SharedApplication = nullptr;
    }
}

Application* Application::Shared()
{
    return g_SharedApplication;
}

void Application::AddDisplayLink(DisplayLink* link)
{
    // A link added twice is kept once, so it fires once per blank and a single removal is enough.
    if (link != nullptr && std::find(m_DisplayLinks.begin(), m_DisplayLinks.end(), link) == m_DisplayLinks.end())
    {
        m_DisplayLinks.push_back(link);
    }
}

void Application::RemoveDisplayLink(DisplayLink* link)
{
    // Must run before a link is destroyed, because VerticalBlank calls through these bare
    // pointers. An unknown link changes nothing.
    m_DisplayLinks.erase(std::remove(m_DisplayLinks.begin(), m_DisplayLinks.end(), link), m_DisplayLinks.end());
}

void Application::Launch()
{
    if (m_Launched)
    {
        return;
    }
    // Set before the delegate runs, so a nested Launch from one of its callbacks returns at once.
    m_Launched = true;
    m_Delegate.WillFinishLaunching();
    m_Delegate.DidFinishLaunching();
    ApplicationPost(kApplicationDidFinishLaunchingNotification, this);
}

void Application::BecomeActive()
{
    if (m_Terminated || m_Active)
    {
        return;
    }
    if (m_Background)
    {
        // Comes first so that the delegate hears WillEnterForeground before DidBecomeActive.
        EnterForeground();
    }
    m_Active = true;
    m_Delegate.DidBecomeActive();
    ApplicationPost(kApplicationDidBecomeActiveNotification, this);
}

void Application::ResignActive()
{
    if (m_Terminated || !m_Active)
    {
        return;
    }
    // The flag drops before the callback, so IsActive already answers false inside
    // WillResignActive.
    m_Active = false;
    m_Delegate.WillResignActive();
    ApplicationPost(kApplicationWillResignActiveNotification, this);
}

void Application::EnterBackground()
{
    if (m_Terminated || m_Background)
    {
        return;
    }
    // Gives the delegate WillResignActive before DidEnterBackground; it does nothing when the
    // application is already inactive.
    ResignActive();
    m_Background = true;
    m_Delegate.DidEnterBackground();
    ApplicationPost(kApplicationDidEnterBackgroundNotification, this);
}

void Application::EnterForeground()
{
    if (m_Terminated || !m_Background)
    {
        return;
    }
    // Leaving the background does not activate: m_Active stays false until BecomeActive sets it.
    m_Background = false;
    m_Delegate.WillEnterForeground();
    ApplicationPost(kApplicationWillEnterForegroundNotification, this);
}

void Application::Terminate()
{
    if (m_Terminated)
    {
        return;
    }
    // Nothing resets this flag. From here on the active and background steps return early and Run
    // leaves its loop.
    m_Terminated = true;
    m_Delegate.WillTerminate();
    ApplicationPost(kApplicationWillTerminateNotification, this);
}

void Application::ReceiveMemoryWarning()
{
    m_Delegate.DidReceiveMemoryWarning();
}

void Application::DeliverTouches(const TouchEvent& event, int32_t changedPhase)
{
    if (m_KeyWindow == nullptr)
    {
        return;
    }
    // Each touch keeps the view it began on; the event goes to the first view up the parent chain
    // of the first changed touch's view that takes touches, so an overlay never swallows them.
    TouchEvent routed = event;
    // Stays null when all touches are stationary; the touch table is still updated then, but no
    // view is called.
    View* first = nullptr;
    for (Touch& touch : routed.allTouches)
    {
        if (touch.view == nullptr)
        {
            touch.view = ViewOfTouch(touch);
        }
        // Rebuilt for this event from the touch's view outwards, so the innermost view's
        // recognizers come first.
        touch.gestureRecognizers.clear();
        for (View* view = touch.view; view != nullptr; view = view->GetSuperview())
        {
            touch.gestureRecognizers.insert(touch.gestureRecognizers.end(), view->gestureRecognizers.begin(),
                                            view->gestureRecognizers.end());
        }
        if (first == nullptr && touch.phase != kTouchStationary)
        {
            first = touch.view;
        }
    }
    // Runs after the views are resolved, because an ending touch still needs its entry to find its
    // view. Touch 7 beginning on a view adds an entry, its moves leave the entry alone, and its
    // end looks the view up above and then erases it here.
    for (const Touch& touch : routed.allTouches)
    {
        auto found = std::find_if(m_TouchViews.begin(), m_TouchViews.end(),
                                  [&touch](const std::pair<int64_t, View*>& entry) { return entry.first == touch.id; });
        if (IsFinishedTouchPhase(touch.phase))
        {
            if (found != m_TouchViews.end())
            {
                m_TouchViews.erase(found);
            }
        }
        else if (found == m_TouchViews.end())
        {
            m_TouchViews.emplace_back(touch.id, touch.view);
        }
    }
    View* target = first;
    while (target != nullptr && !target->takesTouches)
    {
        target = target->GetSuperview();
    }
    if (target == nullptr)
    {
        return;
    }
    DeliverTouchesTo(*target, routed, changedPhase);
}

View* Application::ViewOfTouch(const Touch& touch)
{
    // A beginning touch skips the table, so an entry left under the same id cannot decide its
    // view.
    if (touch.phase != kTouchBegan)
    {
        for (const std::pair<int64_t, View*>& entry : m_TouchViews)
        {
            // The stored pointer is used only while its view is still in the key window's tree.
            // Otherwise the touch is hit-tested again at its present point.
            if (entry.first == touch.id && ContainsView(*m_KeyWindow, entry.second))
            {
                return entry.second;
            }
        }
    }
    View* hit = m_KeyWindow->HitTest({touch.x, touch.y});
    return hit != nullptr ? hit : m_KeyWindow;
}

void Application::DeliverTouchesTo(View& target, const TouchEvent& event, int32_t changedPhase)
{
    View* const view = &target;
    switch (changedPhase)
    {
        case kTouchBegan:
            view->TouchesBegan(event);
            break;
        case kTouchMoved:
        case kTouchStationary:
            view->TouchesMoved(event);
            break;
        case kTouchEnded:
            view->TouchesEnded(event);
            break;
        default:
            view->TouchesCancelled(event);
            break;
    }
}

void Application::ResizeScreen(Size size)
{
    GetMainScreen().SetBounds(size);
    if (m_KeyWindow != nullptr)
    {
        m_KeyWindow->SetBounds(size);
    }
}

void Application::RotateDevice(int orientation)
{
    // Recorded even when the interface does not follow, so a later rotation attempt can still pick
    // it up.
    GetCurrentDevice().orientation = orientation;
    AttemptRotationToDeviceOrientation();
}

void Application::AttemptRotationToDeviceOrientation()
{
    ViewController* controller = m_KeyWindow != nullptr ? m_KeyWindow->GetRootViewController() : nullptr;
    const int orientation = GetCurrentDevice().orientation;
    // The range check also keeps the shift below valid; device orientations outside 1 to 4 leave
    // the interface as it is.
    if (controller == nullptr || orientation < 1 || orientation > 4 || !controller->ShouldAutorotate())
    {
        return;
    }
    // Bit n stands for orientation n, so orientation 3 gives 1 << 3 = 8. The controller's mask and
    // the delegate's must both hold that bit.
    const int mask = 1 << orientation;
    if ((controller->SupportedInterfaceOrientations() & mask) == 0 ||
        (m_Delegate.SupportedInterfaceOrientationsForWindow(m_KeyWindow) & mask) == 0 ||
        controller->GetInterfaceOrientation() == orientation)
    {
        return;
    }
    RotateInterfaceTo(*controller, orientation);
}

void Application::RotateInterfaceTo(ViewController& controller, int orientation)
{
    // Read before SetInterfaceOrientation replaces it; the size swap, the transform and the final
    // callback need the old value.
    const int from = controller.GetInterfaceOrientation();
    Size size = m_KeyWindow->GetBounds();
    // A quarter turn swaps the window's width and height.
    if (IsLandscapeInterfaceOrientation(from) != IsLandscapeInterfaceOrientation(orientation))
    {
        std::swap(size.width, size.height);
    }
    // Both branches update orientation, status bar, screen and window in the same order and differ
    // in the calls around them. The first announces the new size beforehand, the second the new
    // orientation.
    if (SystemVersionAtLeast(GetCurrentDevice().systemVersion.c_str(), "8.0"))
    {
        TransitionCoordinator coordinator;
        coordinator.targetTransform = RotationBetween(from, orientation);
        controller.ViewWillTransitionToSize(size, coordinator);
        controller.SetInterfaceOrientation(orientation);
        m_StatusBarOrientation = orientation;
        GetMainScreen().SetBounds(size);
        m_KeyWindow->SetBounds(size);
        // Comes last so that completions see the new orientation and bounds. The coordinator is a
        // local object, so a controller must not keep a pointer to it.
        coordinator.RunCompletions();
    }
    else
    {
        controller.WillRotateToInterfaceOrientation(orientation, 0.0);
        controller.SetInterfaceOrientation(orientation);
        m_StatusBarOrientation = orientation;
        GetMainScreen().SetBounds(size);
        m_KeyWindow->SetBounds(size);
        controller.DidRotateFromInterfaceOrientation(from);
    }
}

Screen* Application::ConnectScreen(Size bounds, double scale)
{
    m_Screens.push_back(std::make_unique<Screen>(bounds, scale));
    Screen* screen = m_Screens.back().get();
    ApplicationPost(kScreenDidConnectNotification, screen);
    return screen;
}

void Application::DisconnectScreen(size_t index)
{
    if (index == 0 || index >= m_Screens.size())
    {
        return;
    }
    // Taken out of the list but kept alive to the end of the function, so observers get a valid
    // screen that GetScreens no longer lists.
    std::unique_ptr<Screen> screen = std::move(m_Screens[index]);
    m_Screens.erase(m_Screens.begin() + static_cast<std::ptrdiff_t>(index));
    ApplicationPost(kScreenDidDisconnectNotification, screen.get());
}

void Application::VerticalBlank()
{
    ++m_VerticalBlanks;
    // A link may remove itself (or others) while firing.
    const std::vector<DisplayLink*> links = m_DisplayLinks;
    for (DisplayLink* link : links)
    {
        // The copy may name a link removed, and perhaps destroyed, earlier in this blank, so the
        // live list is asked before the call. Links added meanwhile wait for the next blank.
        if (std::find(m_DisplayLinks.begin(), m_DisplayLinks.end(), link) != m_DisplayLinks.end())
        {
            link->VerticalBlank();
        }
    }
    m_MainQueue.Drain();
}

void Application::Run()
{
    // Stop's flag is not reset either, so a Run after Stop returns at once.
    while (!m_Terminated && !m_StopRequested)
    {
        // Delayed blocks posted at launch (the deferred start) run before the first blank.
        m_MainQueue.Drain();
        // The flags are tested again because the pumped events may have set them; no further blank
        // fires then.
        if (!m_Backend.PumpEvents(*this) || m_Terminated || m_StopRequested)
        {
            break;
        }
        VerticalBlank();
    }
}

int ApplicationMain(ApplicationDelegate& delegate, ApplicationBackend& backend)
{
    // Holds the delegate and the backend by reference, so both must outlive this call.
    Application application(delegate, backend);
    application.Launch();
    application.BecomeActive();
    application.Run();
    // A loop that ended without a close or a terminate request ends the application all the same.
    application.Terminate();
    return 0;
}
} // namespace VorlaKit
