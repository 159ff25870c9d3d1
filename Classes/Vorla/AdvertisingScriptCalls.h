#pragma once

#include "Platform/Application/AppKitViews.h"

// The internal calls of VorlaEngine.iOS.ADBannerView and ADInterstitialAd over the advertising
// wrappers. A script's banner sits in the view of the key window's root view controller and its
// interstitial is presented over that controller; without a key window, root controller or view (or
// for an unknown banner type) creation answers the null handle, which every other call ignores.
// Handles released off the main thread are deleted at the main thread's next drain.
void InstallAdvertisingScriptCalls();

// What the calls take as the parent controller; the key window's root view controller.
VorlaKit::ViewController* AdvertisingParentController();
