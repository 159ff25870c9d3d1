#pragma once

#include "Classes/Vorla/LifeCycleListeners.h"
#include "Platform/Advertising/AdKit.h"

#include <memory>

// A banner of our advertising kit placed in a parent view at a layout position (or at a free centre),
// sliding off the parent's bottom while it is not to be shown, and pausing the game while its action
// shows. Layout code -1 is the free centre; otherwise bits 0-1 the vertical place (0 top, 1 bottom,
// 2 centre, 3 free) and bits 2-3 the horizontal place (0 left, 1 right, 2 centre, 3 free). A standard
// banner (type 0) takes only bit 0 vertically and is always centred horizontally.
class VorlaADBanner final : public VorlaKit::AdBannerViewDelegate
{
public:
    VorlaADBanner(VorlaKit::View* parent, int layout, int type = 0);
    ~VorlaADBanner() override;
    VorlaADBanner(const VorlaADBanner&) = delete;
    VorlaADBanner& operator=(const VorlaADBanner&) = delete;

    void layoutBanner(int layout);
    void positionForUserLayout(VorlaKit::Point center);
    void showBanner(bool show);

    VorlaKit::AdBannerView& view() { return *_view; }

    bool adVisible() const { return _showingBanner; }

    float layoutXImpl(const VorlaKit::View& parent) const;
    float layoutYImpl(const VorlaKit::View& parent) const;
    void layoutBannerImpl();

    bool BannerViewActionShouldBegin(VorlaKit::AdBannerView& banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(VorlaKit::AdBannerView& banner) override;
    void BannerViewDidLoadAd(VorlaKit::AdBannerView& banner) override;
    void BannerViewDidFailToReceiveAd(VorlaKit::AdBannerView& banner, const std::string& description) override;

private:
    void initImpl(VorlaKit::View* parent, int layout, int type);

    std::unique_ptr<VorlaKit::AdBannerView> _view;
    VorlaKit::Point _userLayoutCenter;
    int _bannerLayout = 0;
    bool _showingBanner = false;
    VorlaViewControllerListener m_Listener;
};
