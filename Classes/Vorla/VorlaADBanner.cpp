/*
 * Keeps an advertisement banner placed inside its parent view and ties it to the game's pause
 * state. Changes of layout, centre, visibility or orientation update a little state and then run
 * one common layout step, which works out the centre and applies the fitted size. A banner not
 * being shown is normally moved below the parent rather than hidden; the hidden flag covers it
 * during rotation.
 */
#include "Classes/Vorla/VorlaADBanner.h"

#include "Platform/Application/AppKitApplication.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/ShellInterface.h"

#include <cstdio>

namespace
{
void PauseForAdvertisement(bool paused)
{
    SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning);
    // Preferences are saved both on pausing and on resuming.
    PlayerPrefs::Sync();
}
} // namespace

VorlaADBanner::VorlaADBanner(VorlaKit::View* parent, int layout, int type)
{
    initImpl(parent, layout, type);
}

// Starts with the banner not showing, so the first layout puts it out of sight until
// showBanner(true). Without a parent the layout step does nothing.
void VorlaADBanner::initImpl(VorlaKit::View* parent, int layout, int type)
{
    m_Listener.interfaceWillChangeOrientation = [this](const VorlaKit::Notification&)
    {
        _view->hidden = true;
    };
    m_Listener.interfaceDidChangeOrientation = [this](const VorlaKit::Notification&)
    {
        // A banner that was not showing stays hidden after the rotation until showBanner clears
        // the flag.
        if (_showingBanner)
        {
            _view->hidden = false;
        }
        layoutBannerImpl();
    };
    VorlaRegisterViewControllerListener(&m_Listener);
    _view = std::make_unique<VorlaKit::AdBannerView>(type);
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        _view->SetContentScale(application->GetMainScreen().GetScale());
    }
    _view->SetBounds(parent != nullptr ? parent->GetBounds() : VorlaKit::Size{});
    _view->resizesWithParent = true;
    _view->delegate = this;
    _bannerLayout = layout;
    _showingBanner = false;
    if (parent != nullptr)
    {
        parent->AddSubview(_view.get());
    }
    layoutBannerImpl();
    SetTouchViewPolicy(_view.get(), int32_t(TouchesInMainView));
}

// The listener's callbacks and the parent both refer to the view, so they are detached before the
// view is destroyed.
VorlaADBanner::~VorlaADBanner()
{
    VorlaUnregisterViewControllerListener(&m_Listener);
    ClearTouchViewPolicy(_view.get());
    _view->delegate = nullptr;
    _view->RemoveFromSuperview();
}

void VorlaADBanner::layoutBanner(int layout)
{
    _bannerLayout = layout;
    layoutBannerImpl();
}

void VorlaADBanner::positionForUserLayout(VorlaKit::Point center)
{
    _userLayoutCenter = center;
    layoutBannerImpl();
}

void VorlaADBanner::showBanner(bool show)
{
    _view->hidden = false;
    _showingBanner = show;
    layoutBannerImpl();
}

// Returns the centre, not the left edge. With a parent 320 wide and a type 1 banner 100 wide,
// layout 6 (binary 0110) has horizontal bits 1 and gives 320 - 50 = 270. Other types return 160
// even for layout -1, because the type is tested first.
float VorlaADBanner::layoutXImpl(const VorlaKit::View& parent) const
{
    const double W = parent.GetBounds().width;
    const double w = _view->GetBounds().width;
    if (_view->GetType() != 1)
    {
        return float(W / 2);
    }
    const int horizontal = (_bannerLayout >> 2) & 3;
    if (_bannerLayout == -1 || horizontal == 3)
    {
        return float(_userLayoutCenter.x);
    }
    return float(horizontal == 0 ? w / 2 : horizontal == 1 ? W - w / 2 : W / 2);
}

float VorlaADBanner::layoutYImpl(const VorlaKit::View& parent) const
{
    const double H = parent.GetBounds().height;
    const double h = _view->GetBounds().height;
    if (!_showingBanner)
    {
        // With a parent 480 high and a banner 50 high the centre is 530, so the top edge at 505
        // lies below the parent.
        return float(H + h);
    }
    if (_bannerLayout == -1)
    {
        return float(_userLayoutCenter.y);
    }
    // Layout 6 has vertical bits 2, the middle, for type 1; other types keep only the lowest bit,
    // 0, and go to the top.
    const int vertical = _view->GetType() == 1 ? (_bannerLayout & 3) : (_bannerLayout & 1);
    switch (vertical)
    {
        case 0:
            return float(h / 2);
        case 1:
            return float(H - h / 2);
        case 2:
            return float(H / 2);
        default:
            return float(_userLayoutCenter.y);
    }
}

void VorlaADBanner::layoutBannerImpl()
{
    VorlaKit::View* parent = _view->GetSuperview();
    if (parent == nullptr)
    {
        return;
    }
    // The centre comes from the size before the fitted one is applied.
    const float x = layoutXImpl(*parent);
    const float y = layoutYImpl(*parent);
    const VorlaKit::Size fitted = _view->SizeThatFits(parent->GetBounds());
    // A new size keeps the centre, as a view's bounds change does.
    _view->SetBounds(fitted);
    _view->SetCenter({x, y});
    parent->LayoutSubviews();
}

bool VorlaADBanner::BannerViewActionShouldBegin(VorlaKit::AdBannerView&, bool willLeaveApplication)
{
    // An action that leaves the application does not pause the game here.
    if (!willLeaveApplication)
    {
        PauseForAdvertisement(true);
    }
    return true;
}

void VorlaADBanner::BannerViewActionDidFinish(VorlaKit::AdBannerView&)
{
    PauseForAdvertisement(false);
    VorlaADBannerClicked();
}

void VorlaADBanner::BannerViewDidLoadAd(VorlaKit::AdBannerView&)
{
    VorlaADBannerLoaded();
}

void VorlaADBanner::BannerViewDidFailToReceiveAd(VorlaKit::AdBannerView&, const std::string& description)
{
    std::printf("ADBannerView error: %s\n", description.c_str());
    std::fflush(stdout);
    // Moves the failed banner out of sight. A later successful load does not bring it back by
    // itself; showBanner(true) does.
    _showingBanner = false;
    layoutBannerImpl();
}
