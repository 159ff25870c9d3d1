#pragma once

#include "Classes/Vorla/LifeCycleListeners.h"
#include "Platform/Advertising/AdKit.h"

#include <memory>

// 0 idle, 1 a presentation was asked for, 2 the game's view went behind the interstitial and the
// game is paused.
int& InterstitialPresentationState();

// An interstitial of our advertising kit, presented over a controller, loading a fresh one after it
// was shown or unloaded when asked to.
class VorlaInterstitialAd final : public VorlaKit::AdInterstitialDelegate
{
public:
    VorlaInterstitialAd(VorlaKit::ViewController* controller, bool autoReload);
    ~VorlaInterstitialAd() override;
    VorlaInterstitialAd(const VorlaInterstitialAd&) = delete;
    VorlaInterstitialAd& operator=(const VorlaInterstitialAd&) = delete;

    void show();
    void unloadAD();
    void reloadAD();

    VorlaKit::AdInterstitial* view() { return _view.get(); }

    void InterstitialAdDidLoad(VorlaKit::AdInterstitial& ad) override;
    bool InterstitialAdActionShouldBegin(VorlaKit::AdInterstitial& ad, bool willLeaveApplication) override;
    void InterstitialAdActionDidFinish(VorlaKit::AdInterstitial& ad) override;
    void InterstitialAdDidUnload(VorlaKit::AdInterstitial& ad) override;
    void InterstitialAdDidFail(VorlaKit::AdInterstitial& ad, const std::string& description) override;

private:
    std::unique_ptr<VorlaKit::AdInterstitial> _view;
    VorlaKit::ViewController* _presentController;
    bool _autoReload;
    VorlaViewControllerListener m_Listener;
};
