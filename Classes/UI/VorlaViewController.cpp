#include "Classes/UI/VorlaViewController.h"

#include "Classes/ShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/Vorla/LifeCycleListeners.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitInfo.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <string>

namespace
{
ShellOrientationDelegate* g_ShellOrientationDelegate = nullptr;

// Shell notifications carry the application delegate as their object.
void ControllerPost(const char* name)
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    VorlaKit::NotificationCenter::Default().Post(name, application != nullptr ? &application->GetDelegate() : nullptr);
}

bool ControllerAnimatesRotation()
{
    const ShellViewEngine& engine = GetShellViewEngine();
    return engine.useOSAutorotation ? engine.useOSAutorotation() : true;
}

void ControllerWillRotate(VorlaKit::ViewController&, int to, double)
{
    VorlaKit::SetViewAnimationsEnabled(ControllerAnimatesRotation());
    if (ShellOrientationDelegate* delegate = GetShellOrientationDelegate())
    {
        delegate->interfaceWillChangeOrientationTo(to);
    }
    ControllerPost(kVorlaInterfaceWillChangeOrientation);
}

void ControllerDidRotate(VorlaKit::ViewController& controller, int from)
{
    if (VorlaKit::View* view = controller.GetView())
    {
        view->LayoutSubviews();
    }
    if (ShellOrientationDelegate* delegate = GetShellOrientationDelegate())
    {
        delegate->interfaceDidChangeOrientationFrom(from);
    }
    ControllerPost(kVorlaInterfaceDidChangeOrientation);
    VorlaKit::SetViewAnimationsEnabled(true);
}

void ControllerWillTransition(VorlaKit::ViewController& controller, VorlaKit::Size,
                              VorlaKit::TransitionCoordinator& coordinator)
{
    const int current = controller.GetInterfaceOrientation();
    const int target = OrientationAfterTransform(current, OrientationAffineFromKit(coordinator.targetTransform));
    if (target < 1 || target > 4 || (controller.SupportedInterfaceOrientations() & (1 << target)) == 0)
    {
        return;
    }
    VorlaKit::SetViewAnimationsEnabled(ControllerAnimatesRotation());
    if (ShellOrientationDelegate* delegate = GetShellOrientationDelegate())
    {
        delegate->interfaceWillChangeOrientationTo(target);
    }
    VorlaKit::ViewController* hosted = &controller;
    coordinator.AnimateAlongsideTransition(
        [hosted, current]
        {
            if (VorlaKit::View* view = hosted->GetView())
            {
                view->LayoutSubviews();
            }
            if (ShellOrientationDelegate* delegate = GetShellOrientationDelegate())
            {
                delegate->interfaceDidChangeOrientationFrom(current);
            }
            VorlaKit::SetViewAnimationsEnabled(true);
        });
}
} // namespace

void SetShellOrientationDelegate(ShellOrientationDelegate* delegate)
{
    g_ShellOrientationDelegate = delegate;
}

ShellOrientationDelegate* GetShellOrientationDelegate()
{
    return g_ShellOrientationDelegate;
}

OrientationAffine OrientationAffineFromKit(const VorlaKit::AffineTransform& transform)
{
    OrientationAffine out;
    out.a = float(transform.a);
    out.b = float(transform.b);
    out.c = float(transform.c);
    out.d = float(transform.d);
    out.tx = float(transform.tx);
    out.ty = float(transform.ty);
    return out;
}

VorlaViewControllerBase::VorlaViewControllerBase()
{
    AddDefaultRotationHandling(*this);
}

bool VorlaViewControllerBase::PrefersStatusBarHidden() const
{
    static const bool hidden = []
    {
        bool value = true;
        return VorlaKit::InfoBool("UIStatusBarHidden", value) ? value : true;
    }();
    return hidden;
}

int VorlaViewControllerBase::PreferredStatusBarStyle() const
{
    static const int style = []
    {
        std::string value;
        if (!VorlaKit::InfoString("UIStatusBarStyle", value))
        {
            return 0;
        }
        return value == "UIStatusBarStyleBlackOpaque" || value == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }();
    return style;
}

void VorlaViewControllerBase::ViewWillAppear(bool animated)
{
    ViewController::ViewWillAppear(animated);
    ControllerPost(kVorlaViewWillAppear);
}

void VorlaViewControllerBase::ViewDidAppear(bool animated)
{
    ViewController::ViewDidAppear(animated);
    ControllerPost(kVorlaViewDidAppear);
}

void VorlaViewControllerBase::ViewWillDisappear(bool animated)
{
    ViewController::ViewWillDisappear(animated);
    ControllerPost(kVorlaViewWillDisappear);
}

void VorlaViewControllerBase::ViewDidDisappear(bool animated)
{
    ViewController::ViewDidDisappear(animated);
    ControllerPost(kVorlaViewDidDisappear);
}

void VorlaViewControllerBase::WillRotateToInterfaceOrientation(int to, double duration)
{
    if (rotationHandling.willRotate)
    {
        rotationHandling.willRotate(*this, to, duration);
    }
    ViewController::WillRotateToInterfaceOrientation(to, duration);
}

void VorlaViewControllerBase::DidRotateFromInterfaceOrientation(int from)
{
    if (rotationHandling.didRotate)
    {
        rotationHandling.didRotate(*this, from);
    }
    ViewController::DidRotateFromInterfaceOrientation(from);
}

void VorlaViewControllerBase::ViewWillTransitionToSize(VorlaKit::Size size,
                                                       VorlaKit::TransitionCoordinator& coordinator)
{
    if (rotationHandling.willTransition)
    {
        rotationHandling.willTransition(*this, size, coordinator);
    }
    ViewController::ViewWillTransitionToSize(size, coordinator);
}

namespace
{
void InstallRotationHooks(RotationHandling& handling, const RotationHandling& hooks)
{
    const bool system8 = VorlaKit::SystemVersionAtLeast(VorlaKit::GetCurrentDevice().systemVersion.c_str(), "8.0");
    if (system8 && hooks.willTransition)
    {
        handling.willTransition = hooks.willTransition;
    }
    else
    {
        handling.willRotate = hooks.willRotate;
        handling.didRotate = hooks.didRotate;
    }
}
} // namespace

void AddViewControllerRotationHandling(VorlaViewControllerBase& controller, const RotationHandling& hooks)
{
    InstallRotationHooks(controller.rotationHandling, hooks);
}

void AddDefaultRotationHandling(VorlaViewControllerBase& controller)
{
    AddDefaultRotationHandling(controller.rotationHandling);
}

void AddDefaultRotationHandling(RotationHandling& handling)
{
    InstallRotationHooks(handling,
                         RotationHandling{&ControllerWillRotate, &ControllerDidRotate, &ControllerWillTransition});
}

int VorlaDefaultViewController::SupportedInterfaceOrientations() const
{
    const ShellViewEngine& engine = GetShellViewEngine();
    if (!(engine.isAutorotating && engine.isAutorotating()))
    {
        AssertString("VorlaDefaultViewController should be used only if vorla is set to autorotate");
    }
    int mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
    {
        if (engine.isOrientationEnabled && engine.isOrientationEnabled(orientation))
        {
            mask |= 1 << orientation;
        }
    }
    return mask;
}

void VorlaLockedViewController::ViewWillAppear(bool animated)
{
    if (ShellOrientationDelegate* delegate = GetShellOrientationDelegate())
    {
        delegate->updateAppOrientation(m_Orientation);
    }
    VorlaViewControllerBase::ViewWillAppear(animated);
}
