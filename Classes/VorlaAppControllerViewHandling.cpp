/*
 * Owns the window, the rendering view and the root view controllers, and keeps them in step with
 * the orientation the engine asks for. createWindowAndView, createUI and showGameUI run in that
 * order during start-up: the first makes window and view, the second shows the window with a
 * splash screen, the third puts the rendering view in place and draws the first frames. After that
 * checkOrientationRequest follows the engine's wishes, moving the one rendering view between
 * controllers as needed. The free getters at the end read the running instance through a global
 * pointer.
 */
#include "Classes/VorlaAppControllerViewHandling.h"

#include "Classes/ShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// The most recently built instance, or null when that one is gone.
ViewHandling* g_RunningViewHandling = nullptr;
} // namespace

ViewHandling::ViewHandling(FramePump& framePump)
    : m_FramePump(framePump)
{
    SetShellOrientationDelegate(this);
    g_RunningViewHandling = this;
}

// Each global is cleared only if it still points here, so destroying an old instance does not
// unhook a newer one. The indicator and splash screen are hidden in the body, while the window
// member still exists.
ViewHandling::~ViewHandling()
{
    if (GetShellOrientationDelegate() == this)
    {
        SetShellOrientationDelegate(nullptr);
    }
    if (g_RunningViewHandling == this)
    {
        g_RunningViewHandling = nullptr;
    }
    HideActivityIndicator();
    HideSplashScreen();
}

void ViewHandling::createWindowAndView()
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    const VorlaKit::Size bounds =
        application != nullptr ? application->GetMainScreen().GetBounds() : VorlaKit::Size{640, 480};
    // Made before the view, because createVorlaView falls back to the window's bounds.
    _window = std::make_unique<VorlaKit::Window>(bounds);
    if (application != nullptr)
    {
        application->SetKeyWindow(_window.get());
    }
    _vorlaView.reset(createVorlaView());
}

VorlaView* ViewHandling::createVorlaView()
{
    VorlaView* view = VorlaView::initFromMainScreen();
    return view != nullptr ? view : new VorlaView(_window != nullptr ? _window->GetBounds() : VorlaKit::Size{640, 480});
}

VorlaViewControllerBase* ViewHandling::createAutorotatingVorlaViewController()
{
    return new VorlaDefaultViewController();
}

VorlaViewControllerBase* ViewHandling::createVorlaViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
        case 1:
            return new VorlaPortraitOnlyViewController();
        case 2:
            return new VorlaPortraitUpsideDownOnlyViewController();
        case 3:
            return new VorlaLandscapeRightOnlyViewController();
        case 4:
            return new VorlaLandscapeLeftOnlyViewController();
        default:
            AssertString("bad UIInterfaceOrientation provided");
            return nullptr;
    }
}

// Slots 1 to 4 hold one controller per fixed orientation, made on first use and reused, so
// returning to an orientation gives the same object. Slot 0 belongs to the autorotating
// controller, which is why 0 is refused here.
VorlaViewControllerBase* ViewHandling::createRootViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        AssertString("Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    if (_viewControllerForOrientation[orientation] == nullptr)
    {
        _viewControllerForOrientation[orientation].reset(createVorlaViewControllerForOrientation(orientation));
    }
    return _viewControllerForOrientation[orientation].get();
}

VorlaViewControllerBase* ViewHandling::createRootViewController()
{
    const ShellViewEngine& engine = GetShellViewEngine();
    VorlaViewControllerBase* controller = nullptr;
    if (ShellAsk(engine.isAutorotating))
    {
        if (_viewControllerForOrientation[0] == nullptr)
        {
            _viewControllerForOrientation[0].reset(createAutorotatingVorlaViewController());
        }
        controller = _viewControllerForOrientation[0].get();
    }
    else
    {
        controller = createRootViewControllerForOrientation(
            ConvertToIosScreenOrientation(ShellAsk(engine.requestedOrientation)));
    }
    // 0 means no orientation has been set yet. The first controller supplies it here, before
    // createUI has the view laid out for the first time.
    if (_curOrientation == 0 && controller != nullptr)
    {
        updateAppOrientation(controller->GetInterfaceOrientation());
    }
    return controller;
}

void ViewHandling::willStartWithViewController(VorlaViewControllerBase* controller)
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    _vorlaView->SetContentScale(application != nullptr ? application->GetMainScreen().GetScale() : 1.0);
    _vorlaView->resizesWithParent = true;
    _rootView = _vorlaView.get();
    if (controller != nullptr)
    {
        controller->SetView(_rootView);
        controller->wantsFullScreenLayout = true;
    }
    // Shown, the view lays itself out: the engine learns its size with the orientation just set.
    _rootView->LayoutSubviews();
}

// Detaches before attaching, so the shared view is not held by both controllers at once. If both
// are the same controller, it ends up with the view again.
void ViewHandling::willTransitionToViewController(VorlaViewControllerBase* to, VorlaViewControllerBase* from)
{
    if (from != nullptr)
    {
        from->SetView(nullptr);
    }
    if (to != nullptr)
    {
        to->SetView(_rootView);
    }
}

void ViewHandling::transitionToViewController(VorlaViewControllerBase* controller)
{
    willTransitionToViewController(controller, _rootController);
    _rootController = controller;
    if (_window != nullptr)
    {
        _window->SetRootViewController(controller);
    }
    if (_rootView != nullptr)
    {
        _rootView->LayoutSubviews();
    }
}

void ViewHandling::interfaceWillChangeOrientationTo(int orientation)
{
    const int old = _curOrientation;
    _curOrientation = orientation;
    if (_vorlaView != nullptr)
    {
        _vorlaView->willRotateToOrientation(orientation, old);
    }
}

void ViewHandling::interfaceDidChangeOrientationFrom(int)
{
    if (_vorlaView != nullptr)
    {
        _vorlaView->didRotate();
    }
}

// Sets the orientation without a turn: the view gets the will and did calls back to back, with 0
// as the old orientation, and window and controller are left alone.
void ViewHandling::updateAppOrientation(int orientation)
{
    _curOrientation = orientation;
    if (_vorlaView != nullptr)
    {
        _vorlaView->willRotateToOrientation(orientation, 0);
        _vorlaView->didRotate();
    }
}

void ViewHandling::orientInterface(int orientation)
{
    // An autorotating root is replaced even when the orientation already matches, because a fixed
    // orientation has its own controller.
    const bool autorotatingRoot =
        _rootController != nullptr && _rootController == _viewControllerForOrientation[0].get();
    if (orientation == _curOrientation && !autorotatingRoot)
    {
        return;
    }
    const ShellViewEngine& engine = GetShellViewEngine();
    if (GetShellFlags().gameUIShown)
    {
        ShellRun(engine.finishRendering);
    }
    ShellRun(engine.startReorientation);
    const int old = _curOrientation;
    interfaceWillChangeOrientationTo(orientation);
    VorlaViewControllerBase* controller = createRootViewControllerForOrientation(orientation);
    // A refused orientation gives null: the window and controller stay as they are, but the
    // did-change and finish calls below still run, so each start has its end.
    if (controller != nullptr)
    {
        // A quarter turn by hand swaps the window's width and height, as the system's rotation does.
        if (_window != nullptr &&
            VorlaKit::IsLandscapeInterfaceOrientation(old) != VorlaKit::IsLandscapeInterfaceOrientation(orientation) &&
            old != 0)
        {
            // From 1 to 3 a 640 by 960 window becomes 960 by 640; from 3 to 4 it keeps its size.
            // With old at 0 there is no earlier orientation to turn from. The swap precedes the
            // transition, which lays out the root view.
            const VorlaKit::Size size = _window->GetBounds();
            _window->SetBounds({size.height, size.width});
        }
        controller->SetInterfaceOrientation(orientation);
        transitionToViewController(controller);
    }
    interfaceDidChangeOrientationFrom(old);
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        application->SetStatusBarOrientation(orientation);
    }
    ShellRun(engine.finishReorientation);
}

void ViewHandling::orientVorla(int screenOrientation)
{
    orientInterface(ConvertToIosScreenOrientation(screenOrientation));
}

// Can run on every frame, as it settles once the request is met. While autorotating, the
// controller changes only if the root is not yet the one in slot 0; otherwise orientInterface
// returns early when the requested orientation is already current.
void ViewHandling::checkOrientationRequest()
{
    const ShellViewEngine& engine = GetShellViewEngine();
    if (ShellAsk(engine.isAutorotating))
    {
        if (_rootController != _viewControllerForOrientation[0].get() || _rootController == nullptr)
        {
            transitionToViewController(createRootViewController());
            AttemptRotationToDeviceOrientation();
        }
        return;
    }
    orientVorla(ShellAsk(engine.requestedOrientation));
}

// createWindowAndView must have run. The root controller is made before the view is set up, since
// making it also sets the first orientation.
void ViewHandling::createUI()
{
    if (_vorlaView == nullptr)
    {
        AssertString("_vorlaView should be inited at this point");
    }
    if (_window == nullptr)
    {
        AssertString("_window should be inited at this point");
        return;
    }
    _rootController = createRootViewController();
    if (_vorlaView != nullptr)
    {
        willStartWithViewController(_rootController);
    }
    if (_rootView == nullptr)
    {
        AssertString("_rootView  should be inited at this point");
    }
    if (_rootController == nullptr)
    {
        AssertString("_rootController should be inited at this point");
    }
    _window->MakeKeyAndVisible();
    // Animations stay off until showGameUI turns them on again.
    VorlaKit::SetViewAnimationsEnabled(false);
    ShowSplashScreen(_window.get());
    int style = -1;
    if (!VorlaKit::InfoInteger("Vorla_LoadingActivityIndicatorStyle", style))
    {
        style = -1;
    }
    // The splash screen must have been shown first, as the indicator is given its view.
    ShowActivityIndicator(GetSplashScreenView(), style);
}

void ViewHandling::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    if (_vorlaView != nullptr)
    {
        _vorlaView->recreateGLESSurface();
    }
    if (_window != nullptr && _rootView != nullptr)
    {
        _window->AddSubview(_rootView);
        _window->SetRootViewController(_rootController);
        _window->BringSubviewToFront(_rootView);
    }
    ShellFlags& flags = GetShellFlags();
    // Set before the frames below, since the repaint may turn the interface and orientInterface
    // reads this flag.
    flags.gameUIShown = true;
    const ShellViewEngine& engine = GetShellViewEngine();
    // One frame runs unseen: CallbackPresent does nothing while the flag is set. The repaint that
    // follows runs another frame, which may be presented.
    flags.presentSuppressed = true;
    if (!ShellAsk(engine.isPaused))
    {
        ShellRun(engine.runFrame);
    }
    flags.presentSuppressed = false;
    m_FramePump.Repaint();
    VorlaKit::SetViewAnimationsEnabled(true);
}

void AttemptRotationToDeviceOrientation()
{
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        application->AttemptRotationToDeviceOrientation();
    }
}

VorlaViewControllerBase* VorlaGetRootViewController()
{
    return g_RunningViewHandling != nullptr ? g_RunningViewHandling->rootViewController() : nullptr;
}

VorlaKit::Window* VorlaGetMainWindow()
{
    return g_RunningViewHandling != nullptr ? g_RunningViewHandling->window() : nullptr;
}

VorlaView* VorlaGetRenderingView()
{
    return g_RunningViewHandling != nullptr ? g_RunningViewHandling->vorlaView() : nullptr;
}

int VorlaCurrentOrientation()
{
    const VorlaView* view = VorlaGetRenderingView();
    return view != nullptr ? view->contentOrientation() : 0;
}

// The root controller is the sender, or null while no view handling is running.
void VorlaPostNotificationFromRootViewController(const char* name, const void* userInfo)
{
    VorlaKit::NotificationCenter::Default().Post(name, VorlaGetRootViewController(), userInfo);
}
