#pragma once

#include "Platform/Application/AppKitControls.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Our advertising kit: a banner view and a full-screen interstitial, each loading one picture from
// the address of the setting "VorlaPlatform.AdvertisingAddress". Without the setting (the default)
// nothing is requested and no event comes; an address that is not https is refused with one warning.
// A picture is at most 1 MiB of PNG, 2048 pixels a side, and must arrive within 10 seconds. Pictures
// are kept, not drawn: our views draw nothing. Main thread; the loads come through the HTTP
// connections' pump.
namespace VorlaKit
{
inline constexpr const char* kAdvertisingAddressSetting = "VorlaPlatform.AdvertisingAddress";
inline constexpr size_t kMaxAdvertisementBytes = size_t(1) << 20;
inline constexpr int kMaxAdvertisementSide = 2048;
// Ten seconds of 60 Hz main-queue turns.
inline constexpr int kAdvertisementTimeoutTurns = 600;
inline constexpr const char* kNotAPictureText = "The advertisement is not a picture.";

// A decoded advertisement.
struct AdPicture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// A PNG libpng reads, no larger than the side cap; false otherwise.
bool DecodeAdPicture(const uint8_t* bytes, size_t size, AdPicture& picture);

class AdLoad;

class AdBannerView;

class AdBannerViewDelegate
{
public:
    virtual ~AdBannerViewDelegate() = default;

    virtual bool BannerViewActionShouldBegin(AdBannerView&, bool /*willLeaveApplication*/) { return true; }

    virtual void BannerViewActionDidFinish(AdBannerView&) {}

    virtual void BannerViewDidLoadAd(AdBannerView&) {}

    virtual void BannerViewDidFailToReceiveAd(AdBannerView&, const std::string& /*description*/) {}
};

// Types: 0 the standard banner, 1 the medium rectangle.
class AdBannerView final : public View
{
public:
    explicit AdBannerView(int type);
    ~AdBannerView() override;

    int GetType() const { return m_Type; }

    // The standard banner is as wide as the parent and 50 high, 66 from 768 points wide; the medium
    // rectangle is 300 by 250.
    Size SizeThatFits(Size parent) const;

    // Borrowed.
    AdBannerViewDelegate* delegate = nullptr;

    bool IsBannerLoaded() const { return m_Picture != nullptr; }

    const AdPicture* GetPicture() const { return m_Picture.get(); }

    // Whether the loaded picture is shown full screen as the banner's action.
    bool IsActionShown() const { return m_ActionShown; }

    // A touch lifted on a loaded banner starts its action (the picture over the root controller),
    // a second one ends it.
    void TouchesEnded(const TouchEvent& event) override;

    void SetCenter(Point center);
    Point GetCenter() const;

private:
    void Loaded(std::unique_ptr<AdPicture> picture);
    void Failed(const std::string& description);

    int m_Type;
    std::unique_ptr<AdLoad> m_Load;
    std::unique_ptr<AdPicture> m_Picture;
    std::unique_ptr<View> m_ActionView;
    bool m_ActionShown = false;
};

class AdInterstitial;

class AdInterstitialDelegate
{
public:
    virtual ~AdInterstitialDelegate() = default;

    virtual void InterstitialAdDidLoad(AdInterstitial&) {}

    virtual bool InterstitialAdActionShouldBegin(AdInterstitial&, bool /*willLeaveApplication*/) { return true; }

    virtual void InterstitialAdActionDidFinish(AdInterstitial&) {}

    virtual void InterstitialAdDidUnload(AdInterstitial&) {}

    virtual void InterstitialAdDidFail(AdInterstitial&, const std::string& /*description*/) {}
};

// Starts loading when made. Once shown, a tap ends its action; one loaded and not shown within 300
// seconds unloads.
class AdInterstitial
{
public:
    explicit AdInterstitial(AdInterstitialDelegate* delegate);
    ~AdInterstitial();
    AdInterstitial(const AdInterstitial&) = delete;
    AdInterstitial& operator=(const AdInterstitial&) = delete;

    // Borrowed; null stops the reports.
    AdInterstitialDelegate* delegate = nullptr;

    bool IsLoaded() const { return m_Picture != nullptr; }

    // Presents the picture's controller from the given one; false when nothing is loaded.
    bool PresentFromViewController(ViewController* controller);

    bool IsShown() const { return m_Presenter != nullptr; }

    // The tap on the shown picture.
    void Tap();

private:
    class PictureController;

    void Loaded(std::unique_ptr<AdPicture> picture);
    void Failed(const std::string& description);
    void EndAction();

    std::shared_ptr<bool> m_Alive;
    std::unique_ptr<AdLoad> m_Load;
    std::unique_ptr<AdPicture> m_Picture;
    std::unique_ptr<PictureController> m_Controller;
    ViewController* m_Presenter = nullptr;
};

// Tests only: forgets that the non-https warning was given.
void ResetAdvertisingWarnings();
} // namespace VorlaKit
