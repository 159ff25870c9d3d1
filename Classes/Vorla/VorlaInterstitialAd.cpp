/*
 * Presents a kit interstitial and pauses the game while it covers the game's view. show() moves
 * the shared presentation state to 1, the view's disappearance pauses the player and moves it to
 * 2, and the next appearance resumes the player and returns it to 0. The kit reports back through
 * the delegate methods, whose finish, unload and failure calls replace or drop the ad.
 */
#include "Classes/Vorla/VorlaInterstitialAd.h"

#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/ShellInterface.h"

#include <cstdio>

int& InterstitialPresentationState()
{
    static int state = 0;
    return state;
}

VorlaInterstitialAd::VorlaInterstitialAd(VorlaKit::ViewController* controller, bool autoReload)
    : _presentController(controller)
    , _autoReload(autoReload)
{
    m_Listener.viewDidDisappear = [](const VorlaKit::Notification&)
    {
        // The view can disappear for other reasons, so only a disappearance that follows show()
        // pauses the game.
        if (InterstitialPresentationState() == 1)
        {
            SetPlayerPause(kPlayerPaused);
            PlayerPrefs::Sync();
            InterstitialPresentationState() = 2;
        }
    };
    m_Listener.viewWillAppear = [](const VorlaKit::Notification&)
    {
        if (InterstitialPresentationState() == 2)
        {
            SetPlayerPause(kPlayerRunning);
            PlayerPrefs::Sync();
            InterstitialPresentationState() = 0;
        }
    };
    VorlaRegisterViewControllerListener(&m_Listener);
    _view = std::make_unique<VorlaKit::AdInterstitial>(this);
}

VorlaInterstitialAd::~VorlaInterstitialAd()
{
    VorlaUnregisterViewControllerListener(&m_Listener);
    unloadAD();
}

void VorlaInterstitialAd::show()
{
    // Set before presenting, so that a disappearance reported during the call below already finds
    // 1.
    InterstitialPresentationState() = 1;
    if (_view != nullptr)
    {
        _view->PresentFromViewController(_presentController);
    }
}

void VorlaInterstitialAd::unloadAD()
{
    if (_view != nullptr)
    {
        // Detached first, so the ad cannot call back into this object while it is being destroyed.
        _view->delegate = nullptr;
        _view.reset();
    }
}

void VorlaInterstitialAd::reloadAD()
{
    unloadAD();
    _view = std::make_unique<VorlaKit::AdInterstitial>(this);
}

void VorlaInterstitialAd::InterstitialAdDidLoad(VorlaKit::AdInterstitial&)
{
    VorlaADInterstitialLoaded();
}

bool VorlaInterstitialAd::InterstitialAdActionShouldBegin(VorlaKit::AdInterstitial&, bool)
{
    return true;
}

void VorlaInterstitialAd::InterstitialAdActionDidFinish(VorlaKit::AdInterstitial&)
{
    _autoReload ? reloadAD() : unloadAD();
}

void VorlaInterstitialAd::InterstitialAdDidUnload(VorlaKit::AdInterstitial&)
{
    _autoReload ? reloadAD() : unloadAD();
}

// A failure loads a replacement whatever _autoReload says, unlike the finish and unload calls.
void VorlaInterstitialAd::InterstitialAdDidFail(VorlaKit::AdInterstitial&, const std::string& description)
{
    std::printf("ADInterstitialAd error: %s\n", description.c_str());
    std::fflush(stdout);
    reloadAD();
}
