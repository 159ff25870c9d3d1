/*
 * Gives the script classes their native side through free functions that work on untyped handles.
 * A create call allocates a wrapper and returns its address; the script passes that address back
 * to later calls, which cast it and forward to the wrapper's methods. Nothing here keeps a list of
 * live wrappers, so the handle is the only reference and its destroy call the only way to free
 * one.
 */
#include "Classes/Vorla/AdvertisingScriptCalls.h"

#include "Classes/Vorla/VorlaADBanner.h"
#include "Classes/Vorla/VorlaInterstitialAd.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace
{
using VorlaEngine::Vector2;

// The cast checks nothing: the handle must come from CreateBanner and must not have been destroyed
// yet.
VorlaADBanner* BannerOf(void* view)
{
    return static_cast<VorlaADBanner*>(view);
}

VorlaInterstitialAd* InterstitialOf(void* view)
{
    return static_cast<VorlaInterstitialAd*>(view);
}

void* CreateBanner(int32_t type, int32_t layout)
{
    VorlaKit::ViewController* controller = AdvertisingParentController();
    VorlaKit::View* parent = controller != nullptr ? controller->GetView() : nullptr;
    // Only types 0 and 1 pass, while the layout goes to the wrapper unchecked.
    if (parent == nullptr || (type != 0 && type != 1))
    {
        return nullptr;
    }
    // The wrapper takes layout before type, the reverse of this function's parameters. Both are
    // int32_t, so the compiler would not notice a swap.
    return new VorlaADBanner(parent, layout, type);
}

void ShowBanner(void* view, bool show)
{
    if (view != nullptr)
    {
        BannerOf(view)->showBanner(show);
    }
}

void LayoutBanner(void* view, int32_t layout)
{
    if (view != nullptr)
    {
        BannerOf(view)->layoutBanner(layout);
    }
}

void MoveBanner(void* view, Vector2* center)
{
    if (view != nullptr)
    {
        BannerOf(view)->positionForUserLayout({center->x, center->y});
    }
}

void BannerPosition(void* view, Vector2* center)
{
    // The zero vector gives the script's out value defined contents even without a banner.
    if (view == nullptr)
    {
        *center = Vector2{};
        return;
    }
    const VorlaKit::Point point = BannerOf(view)->view().GetCenter();
    *center = Vector2{static_cast<float>(point.x), static_cast<float>(point.y)};
}

bool BannerAdLoaded(void* view)
{
    return view != nullptr && BannerOf(view)->view().IsBannerLoaded();
}

bool BannerAdVisible(void* view)
{
    return view != nullptr && BannerOf(view)->adVisible();
}

// Has the plain void* signature the main-thread queue takes as its callback. Deleting a null
// handle does nothing.
void DeleteBanner(void* view)
{
    delete BannerOf(view);
}

// The finalizer calls the destroy calls on the collector's thread.
void DestroyBanner(void* view)
{
    if (view == nullptr)
    {
        return;
    }
    // The wrapper owns views, which belong to the main thread, so a finalizer's call only queues
    // the delete. The handle counts as gone from here on, though the object lives until the queue
    // drains.
    if (!CurrentThreadIsMainThread())
    {
        QueueMainThreadRelease(&DeleteBanner, view);
        return;
    }
    DeleteBanner(view);
}

void* CreateInterstitial(bool autoReload)
{
    VorlaKit::ViewController* controller = AdvertisingParentController();
    // Unlike a banner, an interstitial needs just the controller; the controller's view is not
    // asked for.
    if (controller == nullptr)
    {
        return nullptr;
    }
    return new VorlaInterstitialAd(controller, autoReload);
}

void ShowInterstitial(void* view)
{
    if (view != nullptr)
    {
        InterstitialOf(view)->show();
    }
}

void ReloadInterstitial(void* view)
{
    if (view != nullptr)
    {
        InterstitialOf(view)->reloadAD();
    }
}

bool InterstitialAdLoaded(void* view)
{
    // The interstitial's view is a pointer that may be null, so it is tested before use; the
    // banner's view() gives an object directly.
    return view != nullptr && InterstitialOf(view)->view() != nullptr && InterstitialOf(view)->view()->IsLoaded();
}

void DeleteInterstitial(void* view)
{
    delete InterstitialOf(view);
}

void DestroyInterstitial(void* view)
{
    if (view == nullptr)
    {
        return;
    }
    if (!CurrentThreadIsMainThread())
    {
        QueueMainThreadRelease(&DeleteInterstitial, view);
        return;
    }
    DeleteInterstitial(view);
}

// Erases the signature for registration. A function whose parameters differ from the script's
// declaration still compiles, so the two have to be kept in step by hand.
template <class Function>
Managed::InternalCallFunction Call(Function* function)
{
    return reinterpret_cast<Managed::InternalCallFunction>(function);
}
} // namespace

// Walks application, key window and root controller afresh on each call, so a changed key window
// counts from the next creation on.
VorlaKit::ViewController* AdvertisingParentController()
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    VorlaKit::Window* window = application != nullptr ? application->GetKeyWindow() : nullptr;
    return window != nullptr ? window->GetRootViewController() : nullptr;
}

void InstallAdvertisingScriptCalls()
{
    // The string is the lookup key, namespace and class before "::" and method after it, and has
    // to match the script class exactly.
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_CreateBanner", Call(&CreateBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_ShowBanner", Call(&ShowBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_LayoutBanner", Call(&LayoutBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_MoveBanner", Call(&MoveBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_BannerPosition", Call(&BannerPosition));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_BannerAdLoaded", Call(&BannerAdLoaded));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_BannerAdVisible", Call(&BannerAdVisible));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_DestroyBanner", Call(&DestroyBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_CreateInterstitial",
                                  Call(&CreateInterstitial));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_ShowInterstitial", Call(&ShowInterstitial));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_ReloadInterstitial",
                                  Call(&ReloadInterstitial));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_InterstitialAdLoaded",
                                  Call(&InterstitialAdLoaded));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial",
                                  Call(&DestroyInterstitial));
}
