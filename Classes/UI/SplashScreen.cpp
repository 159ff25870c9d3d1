/*
 * Puts the launch view in the window, keeps it right through rotations and takes it down again,
 * with an optional activity indicator handled separately. ShowSplashScreen makes the one
 * controller, whose create works out the flags, builds the view and loads its picture; the
 * rotation hooks then find that view through GetSplashScreenView. An orientable view gets a new
 * picture on rotation, while a fixed one is turned back by hand with OrientView. The bundle path
 * and image loader have to be set before ShowSplashScreen for the first picture to load.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/UI/OrientationSupport.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitInfo.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
std::unique_ptr<SplashScreenController> g_SplashController;
std::unique_ptr<ActivityIndicator> g_ActivityIndicator;
// Set by the first indicator shown and not cleared by HideActivityIndicator, so a later
// ShowActivityIndicator does nothing.
bool g_ActivityIndicatorShown = false;
std::string g_SplashBundlePath;
SplashImageLoader g_SplashImageLoader = nullptr;

int SplashSupportedMaskFromInfo()
{
    std::vector<std::string> names;
    if (!VorlaKit::InfoStringArray("UISupportedInterfaceOrientations", names))
    {
        return 0;
    }
    int mask = 0;
    for (const std::string& name : names)
    {
        // Each bit is 1 shifted left by the orientation number, so portrait with landscape left
        // gives 2 | 16 = 18. Unknown names add nothing and repeated ones do no harm.
        mask |= name == "UIInterfaceOrientationPortrait"             ? 2
                : name == "UIInterfaceOrientationPortraitUpsideDown" ? 4
                : name == "UIInterfaceOrientationLandscapeRight"     ? 8
                : name == "UIInterfaceOrientationLandscapeLeft"      ? 16
                                                                     : 0;
    }
    return mask;
}

SplashScreenDevice SplashCurrentDevice()
{
    SplashScreenDevice device;
    const VorlaKit::DeviceDescription& kitDevice = VorlaKit::GetCurrentDevice();
    device.phone = kitDevice.phoneIdiom;
    // atoi stops at the first dot, so "13.4" gives 13; text that does not start with a number
    // gives 0.
    device.systemMajor = std::atoi(kitDevice.systemVersion.c_str());
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        const VorlaKit::Screen& screen = application->GetMainScreen();
        device.boundsWidth = float(screen.GetBounds().width);
        device.boundsHeight = float(screen.GetBounds().height);
        device.scale = float(screen.GetScale());
    }
    return device;
}

void SplashRotationWill(VorlaKit::ViewController&, int to, double)
{
    SplashScreen* screen = GetSplashScreenView();
    if (screen != nullptr && screen->flags.isOrientable)
    {
        screen->updateOrientation(ConvertToVorlaScreenOrientation(to));
    }
}

// Serves only a fixed launch view: once the interface has turned, the view is rotated from the
// controller's new orientation to its own fixed one.
void SplashRotationDid(VorlaKit::ViewController& controller, int)
{
    SplashScreen* screen = GetSplashScreenView();
    if (screen != nullptr && !screen->flags.isOrientable)
    {
        OrientView(&controller, screen, SplashScreenFixedOrientation(screen->flags));
    }
}

void SplashRotationTransition(VorlaKit::ViewController& controller, VorlaKit::Size,
                              VorlaKit::TransitionCoordinator& coordinator)
{
    SplashScreen* screen = GetSplashScreenView();
    if (screen == nullptr)
    {
        return;
    }
    // The coordinator supplies a rotation, not an orientation, so the target is worked out from
    // the current one: 1 with a turn of 90 degrees gives 3.
    const int target = OrientationAfterTransform(ConvertToVorlaScreenOrientation(controller.GetInterfaceOrientation()),
                                                 OrientationAffineFromKit(coordinator.targetTransform));
    if (screen->flags.isOrientable)
    {
        screen->updateOrientation(target);
    }
    VorlaKit::ViewController* hosted = &controller;
    coordinator.AnimateAlongsideTransition(
        [hosted]
        {
            // The view is looked up again instead of captured, so if HideSplashScreen has run by
            // then, this finds null and does nothing.
            SplashScreen* current = GetSplashScreenView();
            if (current != nullptr && !current->flags.isOrientable)
            {
                OrientView(hosted, current, SplashScreenFixedOrientation(current->flags));
            }
        });
}
} // namespace

// Picks one of two contents by the flags: an empty view for a launch storyboard, whatever the
// orientation, or the picture named for the flags, device and orientation. Either subview is made
// on the first call and reused afterwards, so `flags` and `device` must be set beforehand.
void SplashScreen::updateOrientation(int orientation)
{
    if (flags.usesLaunchStoryboard)
    {
        // The launch interface file "LaunchScreen": this platform has no interface files to load, so
        // the view stays empty.
        if (m_XibView == nullptr)
        {
            m_XibView = std::make_unique<VorlaKit::View>(GetBounds());
            AddSubview(m_XibView.get());
        }
        return;
    }
    const std::string name = SplashScreenImageName(flags, device, orientation);
    if (m_ImageView == nullptr)
    {
        m_ImageView = std::make_unique<SplashImageView>(GetBounds());
        AddSubview(m_ImageView.get());
    }
    SplashImageView& image = *m_ImageView;
    // The old picture is dropped before any early exit, so a failed load cannot leave the previous
    // orientation's image behind. The image size means something only while `loaded` is true.
    image.loaded = false;
    image.pixels.clear();
    image.imagePath.clear();
    if (g_SplashBundlePath.empty())
    {
        return;
    }
    image.imagePath = (std::filesystem::path(g_SplashBundlePath) / (name + ".png")).string();
    // With an error code the file check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code error;
    // A missing file leaves the image view empty; nothing is reported.
    if (g_SplashImageLoader != nullptr && std::filesystem::is_regular_file(image.imagePath, error))
    {
        image.loaded = g_SplashImageLoader(image.imagePath, image.imageWidth, image.imageHeight, image.pixels);
    }
}

void SplashScreen::LayoutSubviews()
{
    if (m_XibView != nullptr)
    {
        m_XibView->SetBounds(GetBounds());
    }
    else if (m_ImageView != nullptr)
    {
        m_ImageView->SetBounds(GetBounds());
    }
}

void SplashScreen::FreeSubviews()
{
    m_ImageView.reset();
    m_XibView.reset();
}

SplashScreenController::SplashScreenController()
{
    AddViewControllerRotationHandling(
        *this, RotationHandling{&SplashRotationWill, &SplashRotationDid, &SplashRotationTransition});
}

void SplashScreenController::create(VorlaKit::Window* window)
{
    const SplashScreenDevice device = SplashCurrentDevice();
    std::string storyboard;
    const bool hasStoryboard = VorlaKit::InfoString("UILaunchStoryboardName", storyboard);
    const SplashScreenFlags flags =
        MakeSplashScreenFlags(SplashSupportedMaskFromInfo(), device, hasStoryboard ? storyboard.c_str() : nullptr);
    VorlaKit::Size bounds{device.boundsWidth, device.boundsHeight};
    // Without a shared application the device may have no usable screen size; the window's size
    // then stands in.
    if (bounds.width <= 0 && window != nullptr)
    {
        bounds = window->GetBounds();
    }
    m_Screen = std::make_unique<SplashScreen>(bounds);
    m_Screen->flags = flags;
    m_Screen->device = device;
    m_Screen->SetContentScale(device.scale);
    // A fixed view is left out because OrientView sets its bounds by hand after each rotation.
    if (flags.isOrientable)
    {
        m_Screen->resizesWithParent = true;
        m_Screen->autoresizesSubviews = true;
    }
    SetView(m_Screen.get());
    wantsFullScreenLayout = true;
    m_Window = window;
    if (window != nullptr)
    {
        window->AddSubview(m_Screen.get());
        window->SetRootViewController(this);
        window->BringSubviewToFront(m_Screen.get());
    }
    const int orientation = ConvertToVorlaScreenOrientation(GetInterfaceOrientation());
    m_Screen->updateOrientation(orientation);
    // For an orientable view both orientations are the same, so the transform between them is the
    // identity. A fixed view is counter-rotated: with the controller at 3 and a fixed orientation
    // of 1, an unrotated 480 by 320 view becomes 320 by 480, turned by -pi/2.
    OrientView(this, m_Screen.get(), flags.isOrientable ? orientation : SplashScreenFixedOrientation(flags));
}

// The mask is 0 before create has made the view and after releaseScreen.
int SplashScreenController::SupportedInterfaceOrientations() const
{
    return m_Screen != nullptr ? SplashScreenSupportedOrientations(m_Screen->flags) : 0;
}

void SplashScreenController::releaseScreen()
{
    // A root controller installed by someone else in the meantime is left in place. The window is
    // not owned and must still exist here.
    if (m_Window != nullptr && m_Window->GetRootViewController() == this)
    {
        m_Window->SetRootViewController(nullptr);
    }
    if (m_Screen != nullptr)
    {
        m_Screen->RemoveFromSuperview();
        m_Screen->FreeSubviews();
    }
    // The base controller holds a plain pointer to the view, so it is cleared before the view is
    // destroyed.
    SetView(nullptr);
    m_Screen.reset();
}

// With a null parent the indicator still counts as animating but joins no view and keeps its
// centre. The parent is not owned, and later layouts read its bounds.
void ActivityIndicator::show(VorlaKit::View* parent)
{
    _parent = parent;
    if (parent != nullptr)
    {
        parent->AddSubview(this);
    }
    m_Animating = true;
    LayoutSubviews();
}

void ActivityIndicator::LayoutSubviews()
{
    if (_parent != nullptr)
    {
        centerX = _parent->GetBounds().width / 2;
        centerY = _parent->GetBounds().height / 2;
    }
}

void ShowSplashScreen(VorlaKit::Window* window)
{
    // Stored in the global before create runs, so GetSplashScreenView can already find the view if
    // a rotation hook fires during the set-up.
    g_SplashController = std::make_unique<SplashScreenController>();
    g_SplashController->create(window);
}

void HideSplashScreen()
{
    if (g_SplashController != nullptr)
    {
        // Detaches the view from the window and the controller before both are destroyed. A second
        // call finds no controller and does nothing.
        g_SplashController->releaseScreen();
        g_SplashController.reset();
    }
}

void ShowActivityIndicator(VorlaKit::View* parent, int style)
{
    if (g_ActivityIndicatorShown || !SplashScreenShowsActivityIndicator(style))
    {
        return;
    }
    g_ActivityIndicatorShown = true;
    g_ActivityIndicator = std::make_unique<ActivityIndicator>(style);
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        g_ActivityIndicator->SetContentScale(application->GetMainScreen().GetScale());
    }
    g_ActivityIndicator->show(parent);
}

void HideActivityIndicator()
{
    if (g_ActivityIndicator != nullptr)
    {
        g_ActivityIndicator->stopAnimating();
        g_ActivityIndicator->RemoveFromSuperview();
        g_ActivityIndicator.reset();
    }
}

SplashScreenController* GetSplashScreenController()
{
    return g_SplashController.get();
}

// Null before the first show, after HideSplashScreen, and while the controller exists without its
// view.
SplashScreen* GetSplashScreenView()
{
    return g_SplashController != nullptr ? g_SplashController->splashScreen() : nullptr;
}

ActivityIndicator* GetActivityIndicator()
{
    return g_ActivityIndicator.get();
}

// Only stored here; a view already showing picks it up at its next updateOrientation. The same
// holds for the loader below.
void SetSplashScreenBundlePath(const std::string& path)
{
    g_SplashBundlePath = path;
}

void SetSplashImageLoader(SplashImageLoader loader)
{
    g_SplashImageLoader = loader;
}

// Carries the kit view's transform and bounds into an OrientedView, lets the plain OrientView do
// the arithmetic in floats, and writes both results back. A null controller counts as portrait.
void OrientView(const VorlaKit::ViewController* controller, VorlaKit::View* view, int orientation)
{
    if (view == nullptr)
    {
        return;
    }
    const VorlaKit::AffineTransform kit = view->GetTransform();
    OrientedView oriented;
    oriented.transform = OrientationAffineFromKit(kit);
    oriented.width = float(view->GetBounds().width);
    oriented.height = float(view->GetBounds().height);
    OrientView(controller != nullptr ? controller->GetInterfaceOrientation() : 1, &oriented, orientation);
    VorlaKit::AffineTransform next;
    next.a = oriented.transform.a;
    next.b = oriented.transform.b;
    next.c = oriented.transform.c;
    next.d = oriented.transform.d;
    next.tx = oriented.transform.tx;
    next.ty = oriented.transform.ty;
    view->SetTransform(next);
    view->SetBounds({oriented.width, oriented.height});
}
