#pragma once

#include "Classes/UI/VorlaViewController.h"

#include <memory>

class FramePump;
class VorlaView;

namespace VorlaKit
{
class Window;
} // namespace VorlaKit

// The application controller's view handling: it creates the window, the rendering view and the
// root controller, shows the launch screen until the game is ready, and carries out the orientation
// changes the engine asks for or the device makes. Main thread.
class ViewHandling final : public ShellOrientationDelegate
{
public:
    // Frames of showGameUI go through the frame pump's repaint.
    explicit ViewHandling(FramePump& framePump);
    ~ViewHandling() override;
    ViewHandling(const ViewHandling&) = delete;
    ViewHandling& operator=(const ViewHandling&) = delete;

    // The window with the main screen's bounds, made key for touches, and the rendering view.
    void createWindowAndView();
    VorlaView* createVorlaView();
    VorlaViewControllerBase* createAutorotatingVorlaViewController();
    VorlaViewControllerBase* createVorlaViewControllerForOrientation(int orientation);
    // Cached per orientation, made on first use.
    VorlaViewControllerBase* createRootViewControllerForOrientation(int orientation);
    VorlaViewControllerBase* createRootViewController();
    void willStartWithViewController(VorlaViewControllerBase* controller);
    void willTransitionToViewController(VorlaViewControllerBase* to, VorlaViewControllerBase* from);
    void transitionToViewController(VorlaViewControllerBase* controller);

    void interfaceWillChangeOrientationTo(int orientation) override;
    void interfaceDidChangeOrientationFrom(int orientation) override;
    void updateAppOrientation(int orientation) override;

    void orientInterface(int orientation);
    void orientVorla(int screenOrientation);
    // At the start of every repaint: a pending orientation request is carried out.
    void checkOrientationRequest();
    void createUI();
    void showGameUI();

    VorlaKit::Window* window() const { return _window.get(); }

    VorlaView* vorlaView() const { return _vorlaView.get(); }

    VorlaView* rootView() const { return _rootView; }

    VorlaViewControllerBase* rootViewController() const { return _rootController; }

    int interfaceOrientation() const { return _curOrientation; }

private:
    FramePump& m_FramePump;
    std::unique_ptr<VorlaKit::Window> _window;
    std::unique_ptr<VorlaView> _vorlaView;
    VorlaView* _rootView = nullptr;
    VorlaViewControllerBase* _rootController = nullptr;
    // 0 the autorotating controller, 1 to 4 one per interface orientation.
    std::unique_ptr<VorlaViewControllerBase> _viewControllerForOrientation[5];
    int _curOrientation = 0;
};

// Asks the view-controller system to rotate the interface to the device's orientation.
void AttemptRotationToDeviceOrientation();

// The shell's accessors over the running application controller's views (null or 0 while none runs).
VorlaViewControllerBase* VorlaGetRootViewController();
VorlaKit::Window* VorlaGetMainWindow();
VorlaView* VorlaGetRenderingView();
// The rendering view's content orientation.
int VorlaCurrentOrientation();
// Posts the named notification with the root view controller as object.
void VorlaPostNotificationFromRootViewController(const char* name, const void* userInfo = nullptr);
