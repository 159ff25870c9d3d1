#pragma once

#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.iOS.ADInterstitialAd: a full-screen advertisement the shell loads and, on Show, presents
// over the game, kept in interstitialView (0 when the shell could not make one). With autoReload a
// fresh one loads after each was shown. Its static event is raised once per frame by the player loop
// after the shell noticed a loaded interstitial.
namespace VorlaEngine::iOS
{
class ADInterstitialAd : public Managed::ScriptObject
{
public:
    struct InterstitialWasLoadedDelegate : Managed::Delegate
    {
    };

    // Registered as System.IntPtr.
    void* interstitialView;

    static InterstitialWasLoadedDelegate* onInterstitialWasLoaded;

    static void Construct(ADInterstitialAd* self);
    static void Construct(ADInterstitialAd* self, bool autoReload);

    bool get_loaded();
    void Show();
    void ReloadAd();

    static void add_onInterstitialWasLoaded(InterstitialWasLoadedDelegate* value);
    static void remove_onInterstitialWasLoaded(InterstitialWasLoadedDelegate* value);

    // Called by the player loop.
    static void FireInterstitialWasLoaded();

    // Internal calls.
    static void* Native_CreateInterstitial(bool autoReload);
    static void Native_ShowInterstitial(void* view);
    static void Native_ReloadInterstitial(void* view);
    static bool Native_InterstitialAdLoaded(void* view);
    static void Native_DestroyInterstitial(void* view);

    static void Finalize(Managed::Object* self);
};
} // namespace VorlaEngine::iOS
