/*
 * Exposes a native full-screen advertisement to managed scripts through one handle, obtained at
 * construction and released by the finalizer. Showing, reloading and the loaded query all forward
 * that handle through internal calls bound by name. The loaded event is a static delegate chain
 * shared by all instances, raised separately from any of these calls. Static initialisers at the
 * end register the delegate first and then the class.
 */
#include "ScriptAPI/Engine/ADInterstitialAd.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine::iOS
{
// Null while nothing has subscribed. Handlers receive no argument, so one that serves several
// advertisements has to query get_loaded on each to find which is ready.
ADInterstitialAd::InterstitialWasLoadedDelegate* ADInterstitialAd::onInterstitialWasLoaded = nullptr;

namespace
{
// The text in parentheses lists the managed parameter types and must stay in step with the
// function type used in the wrapper of the same name: System.Boolean pairs with bool,
// System.IntPtr with void*.
constinit Managed::InternalCallSite
    s_CreateInterstitial("VorlaEngine.iOS.ADInterstitialAd::Native_CreateInterstitial(System.Boolean)");
constinit Managed::InternalCallSite
    s_ShowInterstitial("VorlaEngine.iOS.ADInterstitialAd::Native_ShowInterstitial(System.IntPtr)");
constinit Managed::InternalCallSite
    s_ReloadInterstitial("VorlaEngine.iOS.ADInterstitialAd::Native_ReloadInterstitial(System.IntPtr)");
constinit Managed::InternalCallSite
    s_InterstitialAdLoaded("VorlaEngine.iOS.ADInterstitialAd::Native_InterstitialAdLoaded(System.IntPtr)");
constinit Managed::InternalCallSite
    s_DestroyInterstitial("VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial(System.IntPtr)");

using LoadedDelegate = ADInterstitialAd::InterstitialWasLoadedDelegate;

// Unchecked downcast from the base type that combine and remove return; it is valid because only
// delegates of this one type are passed to them.
LoadedDelegate* AsLoaded(Managed::Delegate* combined)
{
    return static_cast<LoadedDelegate*>(combined);
}
} // namespace

// The parameterless form turns automatic reloading off and shares the other overload's path, so
// the handle is created in one place.
void ADInterstitialAd::Construct(ADInterstitialAd* self)
{
    Construct(self, false);
}

void ADInterstitialAd::Construct(ADInterstitialAd* self, bool autoReload)
{
    self->interstitialView = Native_CreateInterstitial(autoReload);
}

// Asks the native side on every call and keeps no copy, so the answer can change between two
// reads.
bool ADInterstitialAd::get_loaded()
{
    return Native_InterstitialAdLoaded(interstitialView);
}

// Does not test get_loaded first; the request goes to the native side whether or not an
// advertisement is ready.
void ADInterstitialAd::Show()
{
    Native_ShowInterstitial(interstitialView);
}

// Keeps the same handle: the field is not replaced, so later calls to Show and get_loaded still
// refer to this object.
void ADInterstitialAd::ReloadAd()
{
    Native_ReloadInterstitial(interstitialView);
}

void ADInterstitialAd::add_onInterstitialWasLoaded(InterstitialWasLoadedDelegate* value)
{
    onInterstitialWasLoaded = AsLoaded(Managed::CombineDelegates(onInterstitialWasLoaded, value));
}

// The result is stored back because removal yields a chain instead of editing the field; a null
// result makes the Fire method do nothing.
void ADInterstitialAd::remove_onInterstitialWasLoaded(InterstitialWasLoadedDelegate* value)
{
    onInterstitialWasLoaded = AsLoaded(Managed::RemoveDelegate(onInterstitialWasLoaded, value));
}

void ADInterstitialAd::FireInterstitialWasLoaded()
{
    if (onInterstitialWasLoaded != nullptr)
    {
        Managed::InvokeDelegate(onInterstitialWasLoaded, nullptr, 0);
    }
}

// autoReload is handed over only here and is not stored in the object, so it cannot be read back
// or changed later.
void* ADInterstitialAd::Native_CreateInterstitial(bool autoReload)
{
    return s_CreateInterstitial.Get<void*(bool)>()(autoReload);
}

void ADInterstitialAd::Native_ShowInterstitial(void* view)
{
    s_ShowInterstitial.Get<void(void*)>()(view);
}

void ADInterstitialAd::Native_ReloadInterstitial(void* view)
{
    s_ReloadInterstitial.Get<void(void*)>()(view);
}

bool ADInterstitialAd::Native_InterstitialAdLoaded(void* view)
{
    return s_InterstitialAdLoaded.Get<bool(void*)>()(view);
}

void ADInterstitialAd::Native_DestroyInterstitial(void* view)
{
    s_DestroyInterstitial.Get<void(void*)>()(view);
}

// Catches managed exceptions from the native destroy call so they do not escape into the code that
// runs finalizers. Exceptions of other types are not caught.
void ADInterstitialAd::Finalize(Managed::Object* self)
{
    auto* ad = reinterpret_cast<ADInterstitialAd*>(self);
    try
    {
        Native_DestroyInterstitial(ad->interstitialView);
    }
    catch (const Managed::ManagedException&)
    {
    }
    // Placed after the try block so that the handle is cleared whether the destroy call returned
    // or threw a managed exception.
    ad->interstitialView = nullptr;
}

namespace
{
using I = ADInterstitialAd;
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// Fills the ClassHolder entry as a side effect. It stands above the class registration because
// initialisers in one file run in order, and the builder below uses this delegate type.
Managed::Class* const s_LoadedDelegate = Managed::ClassHolder<LoadedDelegate>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine.iOS", "ADInterstitialAd/InterstitialWasLoadedDelegate", {});

// Construct is overloaded, so each constructor entry needs a static_cast to select one function; a
// bare &Construct would be ambiguous as a template argument. Both overloads take the object first,
// and what remains forms the script-visible parameters: none, or one bool.
Managed::Class* const s_ADInterstitialAd =
    Managed::ClassBuilder<I>(kEngineImage, "VorlaEngine.iOS", "ADInterstitialAd")
        .Flags(Managed::kClassSealed)
        .Field<&I::interstitialView>("interstitialView", Managed::kFieldPrivate)
        .StaticField<LoadedDelegate*>("onInterstitialWasLoaded", &I::onInterstitialWasLoaded, Managed::kFieldPrivate)
        .Constructor<static_cast<void (*)(I*)>(&I::Construct)>()
        .Constructor<static_cast<void (*)(I*, bool)>(&I::Construct)>()
        .Method<&I::get_loaded>("get_loaded")
        .Method<&I::Show>("Show")
        .Method<&I::ReloadAd>("ReloadAd")
        .Method<&I::add_onInterstitialWasLoaded>("add_onInterstitialWasLoaded")
        .Method<&I::remove_onInterstitialWasLoaded>("remove_onInterstitialWasLoaded")
        .Method<&I::FireInterstitialWasLoaded>("FireInterstitialWasLoaded", kPrivate)
        .Method<&I::Native_CreateInterstitial>("Native_CreateInterstitial", kPrivate)
        .Method<&I::Native_ShowInterstitial>("Native_ShowInterstitial", kPrivate)
        .Method<&I::Native_ReloadInterstitial>("Native_ReloadInterstitial", kPrivate)
        .Method<&I::Native_InterstitialAdLoaded>("Native_InterstitialAdLoaded", kPrivate)
        .Method<&I::Native_DestroyInterstitial>("Native_DestroyInterstitial", kPrivate)
        .Finalizer(&I::Finalize)
        .Register();
} // namespace
} // namespace VorlaEngine::iOS
