#pragma once

#include "Platform/Application/AppKitViews.h"

#include <functional>

// The view controllers that host the rendering view: the base posts the view notifications and
// carries the rotation hooks, the default one rotates with the engine's allowed orientations, and
// four are locked to one orientation each.

// What the view controllers tell the application controller about orientation changes.
class ShellOrientationDelegate
{
public:
    virtual ~ShellOrientationDelegate() = default;

    virtual void interfaceWillChangeOrientationTo(int orientation) = 0;
    virtual void interfaceDidChangeOrientationFrom(int orientation) = 0;
    virtual void updateAppOrientation(int orientation) = 0;
};

// Borrowed; null while no application controller handles views.
void SetShellOrientationDelegate(ShellOrientationDelegate* delegate);
ShellOrientationDelegate* GetShellOrientationDelegate();

// The three rotation calls a controller can be given in place of its own.
struct RotationHandling
{
    std::function<void(VorlaKit::ViewController&, int to, double duration)> willRotate;
    std::function<void(VorlaKit::ViewController&, int from)> didRotate;
    std::function<void(VorlaKit::ViewController&, VorlaKit::Size, VorlaKit::TransitionCoordinator&)> willTransition;
};

class VorlaViewControllerBase : public VorlaKit::ViewController
{
public:
    // Installs the default rotation handling.
    VorlaViewControllerBase();

    bool ShouldAutorotate() const override { return true; }

    // From "UIStatusBarHidden", read once: a missing key means hidden.
    bool PrefersStatusBarHidden() const override;
    // From "UIStatusBarStyle", read once: the two black styles give 1, anything else 0.
    int PreferredStatusBarStyle() const override;

    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

    void WillRotateToInterfaceOrientation(int to, double duration) override;
    void DidRotateFromInterfaceOrientation(int from) override;
    void ViewWillTransitionToSize(VorlaKit::Size size, VorlaKit::TransitionCoordinator& coordinator) override;

    RotationHandling rotationHandling;
};

// From system 8.0 on the transition hook is installed when one is given, else the two rotation hooks.
void AddViewControllerRotationHandling(VorlaViewControllerBase& controller, const RotationHandling& hooks);
// The base controller's hooks, on another controller.
void AddDefaultRotationHandling(VorlaViewControllerBase& controller);
// The same hooks into the handling of a controller of another family (the movie's).
void AddDefaultRotationHandling(RotationHandling& handling);

class VorlaDefaultViewController final : public VorlaViewControllerBase
{
public:
    // The orientations the engine allows for automatic rotation; asserts that it is autorotating.
    int SupportedInterfaceOrientations() const override;
};

// Locked to one interface orientation; before appearing it tells the application controller.
class VorlaLockedViewController : public VorlaViewControllerBase
{
public:
    explicit VorlaLockedViewController(int orientation)
        : m_Orientation(orientation)
    {
    }

    int SupportedInterfaceOrientations() const override { return 1 << m_Orientation; }

    void ViewWillAppear(bool animated) override;

private:
    int m_Orientation;
};

class VorlaPortraitOnlyViewController final : public VorlaLockedViewController
{
public:
    VorlaPortraitOnlyViewController()
        : VorlaLockedViewController(1)
    {
    }
};

class VorlaPortraitUpsideDownOnlyViewController final : public VorlaLockedViewController
{
public:
    VorlaPortraitUpsideDownOnlyViewController()
        : VorlaLockedViewController(2)
    {
    }
};

class VorlaLandscapeRightOnlyViewController final : public VorlaLockedViewController
{
public:
    VorlaLandscapeRightOnlyViewController()
        : VorlaLockedViewController(3)
    {
    }
};

class VorlaLandscapeLeftOnlyViewController final : public VorlaLockedViewController
{
public:
    VorlaLandscapeLeftOnlyViewController()
        : VorlaLockedViewController(4)
    {
    }
};

// The kit's affine transform as the orientation helpers take it.
struct OrientationAffine;
OrientationAffine OrientationAffineFromKit(const VorlaKit::AffineTransform& transform);
