/*
 * Exposes a native banner to managed scripts by forwarding each operation, with the stored handle,
 * through an internal call bound by name. Construction obtains the handle, the properties pass it
 * on, and the finalizer gives it back and clears it. The layout is also kept on the managed side,
 * so reading it needs no native call. Click and load events are static delegate chains shared by
 * all banners. Static initialisers at the end register the enums, the delegates and then the class
 * with the managed runtime.
 */
#include "ScriptAPI/Engine/ADBannerView.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"

namespace VorlaEngine::iOS
{
// Null until the first handler is added, which the Fire methods test for. The chains belong to the
// class and pass no argument, so a handler is not told which banner raised the event.
ADBannerView::BannerWasClickedDelegate* ADBannerView::onBannerWasClicked = nullptr;
ADBannerView::BannerWasLoadedDelegate* ADBannerView::onBannerWasLoaded = nullptr;

namespace
{
// Each string names the managed method and its parameter types, and has to agree with the function
// type given to Get in the matching wrapper: System.IntPtr is void*, System.Boolean is bool, and
// VorlaEngine.Vector2& is Vector2*. A change to one side needs the same change to the other and to
// the registration below. constinit guarantees that the sites are ready before any dynamic
// initialiser runs.
constinit Managed::InternalCallSite
    s_CreateBanner("VorlaEngine.iOS.ADBannerView::Native_CreateBanner(System.Int32,System.Int32)");
constinit Managed::InternalCallSite
    s_ShowBanner("VorlaEngine.iOS.ADBannerView::Native_ShowBanner(System.IntPtr,System.Boolean)");
constinit Managed::InternalCallSite
    s_LayoutBanner("VorlaEngine.iOS.ADBannerView::Native_LayoutBanner(System.IntPtr,System.Int32)");
constinit Managed::InternalCallSite
    s_MoveBanner("VorlaEngine.iOS.ADBannerView::Native_MoveBanner(System.IntPtr,VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite
    s_BannerPosition("VorlaEngine.iOS.ADBannerView::Native_BannerPosition(System.IntPtr,VorlaEngine.Vector2&)");
constinit Managed::InternalCallSite
    s_BannerAdLoaded("VorlaEngine.iOS.ADBannerView::Native_BannerAdLoaded(System.IntPtr)");
constinit Managed::InternalCallSite
    s_BannerAdVisible("VorlaEngine.iOS.ADBannerView::Native_BannerAdVisible(System.IntPtr)");
constinit Managed::InternalCallSite
    s_DestroyBanner("VorlaEngine.iOS.ADBannerView::Native_DestroyBanner(System.IntPtr)");

// Restores the concrete delegate type after a combine or remove, which return the base type. The
// cast is unchecked; it holds because both operands passed in have type D.
template <class D>
D* AsDelegate(Managed::Delegate* combined)
{
    return static_cast<D*>(combined);
}
} // namespace

// Both enums cross the native boundary as int32_t, matching the two System.Int32 parameters. The
// layout is stored as well because get_layout answers from the field and does not ask the native
// side.
void ADBannerView::Construct(ADBannerView* self, Type type, Layout layout)
{
    self->_layout = layout;
    self->_bannerView = Native_CreateBanner(static_cast<int32_t>(type), static_cast<int32_t>(layout));
}

bool ADBannerView::get_loaded()
{
    return Native_BannerAdLoaded(_bannerView);
}

bool ADBannerView::get_visible()
{
    return Native_BannerAdVisible(_bannerView);
}

void ADBannerView::set_visible(bool value)
{
    Native_ShowBanner(_bannerView, value);
}

ADBannerView::Layout ADBannerView::get_layout()
{
    return _layout;
}

// The field is written before the native call, so get_layout already reports the new value if that
// call throws.
void ADBannerView::set_layout(Layout value)
{
    _layout = value;
    Native_LayoutBanner(_bannerView, static_cast<int32_t>(value));
}

// The native side fills the result through a pointer, the C++ form of the by-reference parameter
// in the signature string.
Vector2 ADBannerView::get_position()
{
    Vector2 center;
    Native_BannerPosition(_bannerView, &center);
    return center;
}

// Passes the address of the by-value parameter, which is valid only while the call runs. The
// layout field is left alone, so moving a banner does not switch it to Manual.
void ADBannerView::set_position(Vector2 value)
{
    Native_MoveBanner(_bannerView, &value);
}

// Replaces the static chain with the combined one; the first subscription combines with null. The
// other three accessors follow the same pattern.
void ADBannerView::add_onBannerWasClicked(BannerWasClickedDelegate* value)
{
    onBannerWasClicked = AsDelegate<BannerWasClickedDelegate>(Managed::CombineDelegates(onBannerWasClicked, value));
}

void ADBannerView::remove_onBannerWasClicked(BannerWasClickedDelegate* value)
{
    onBannerWasClicked = AsDelegate<BannerWasClickedDelegate>(Managed::RemoveDelegate(onBannerWasClicked, value));
}

void ADBannerView::add_onBannerWasLoaded(BannerWasLoadedDelegate* value)
{
    onBannerWasLoaded = AsDelegate<BannerWasLoadedDelegate>(Managed::CombineDelegates(onBannerWasLoaded, value));
}

void ADBannerView::remove_onBannerWasLoaded(BannerWasLoadedDelegate* value)
{
    onBannerWasLoaded = AsDelegate<BannerWasLoadedDelegate>(Managed::RemoveDelegate(onBannerWasLoaded, value));
}

// With no handlers this does nothing. The null and 0 are the empty argument list, matching the
// empty parameter list the delegate is registered with.
void ADBannerView::FireBannerWasClicked()
{
    if (onBannerWasClicked != nullptr)
    {
        Managed::InvokeDelegate(onBannerWasClicked, nullptr, 0);
    }
}

void ADBannerView::FireBannerWasLoaded()
{
    if (onBannerWasLoaded != nullptr)
    {
        Managed::InvokeDelegate(onBannerWasLoaded, nullptr, 0);
    }
}

// The Native_ wrappers take the handle as a plain argument and add no checks of their own, so a
// null handle is passed on unchanged.
void* ADBannerView::Native_CreateBanner(int32_t type, int32_t layout)
{
    return s_CreateBanner.Get<void*(int32_t, int32_t)>()(type, layout);
}

void ADBannerView::Native_ShowBanner(void* view, bool show)
{
    s_ShowBanner.Get<void(void*, bool)>()(view, show);
}

void ADBannerView::Native_LayoutBanner(void* view, int32_t layout)
{
    s_LayoutBanner.Get<void(void*, int32_t)>()(view, layout);
}

void ADBannerView::Native_MoveBanner(void* view, Vector2* center)
{
    s_MoveBanner.Get<void(void*, Vector2*)>()(view, center);
}

void ADBannerView::Native_BannerPosition(void* view, Vector2* center)
{
    s_BannerPosition.Get<void(void*, Vector2*)>()(view, center);
}

bool ADBannerView::Native_BannerAdLoaded(void* view)
{
    return s_BannerAdLoaded.Get<bool(void*)>()(view);
}

bool ADBannerView::Native_BannerAdVisible(void* view)
{
    return s_BannerAdVisible.Get<bool(void*)>()(view);
}

void ADBannerView::Native_DestroyBanner(void* view)
{
    s_DestroyBanner.Get<void(void*)>()(view);
}

// Receives the base object type, as the finalizer hook requires, and casts it back to the banner.
// A managed exception from the destroy call is swallowed so that it does not leave the finalizer;
// other C++ exception types still propagate.
void ADBannerView::Finalize(Managed::Object* self)
{
    auto* banner = reinterpret_cast<ADBannerView*>(self);
    try
    {
        Native_DestroyBanner(banner->_bannerView);
    }
    catch (const Managed::ManagedException&)
    {
    }
    // Runs after a caught exception too, so the object does not keep a handle that was already
    // passed to destroy.
    banner->_bannerView = nullptr;
}

namespace
{
using Detail::EnumMember;
using B = ADBannerView;

EnumMember<B::Type> s_TypeMembers[] = {
    {"Banner", B::Type::Banner},
    {"MediumRect", B::Type::MediumRect},
};

// Twelve names cover ten values: Top and TopLeft are both 0, Bottom and BottomLeft both 1, so a
// value alone cannot tell such a pair apart. CenterRight, for example, is 2 for the vertical
// centre plus 1 << 2 for the right, giving 6.
EnumMember<B::Layout> s_LayoutMembers[] = {
    {"Top", B::Layout::Top},
    {"Bottom", B::Layout::Bottom},
    {"TopLeft", B::Layout::TopLeft},
    {"TopRight", B::Layout::TopRight},
    {"TopCenter", B::Layout::TopCenter},
    {"BottomLeft", B::Layout::BottomLeft},
    {"BottomRight", B::Layout::BottomRight},
    {"BottomCenter", B::Layout::BottomCenter},
    {"CenterLeft", B::Layout::CenterLeft},
    {"CenterRight", B::Layout::CenterRight},
    {"Center", B::Layout::Center},
    {"Manual", B::Layout::Manual},
};

// These constants exist for their initialisers, which do the registering during static
// initialisation. The slash marks a type nested in ADBannerView.
Managed::Class* const s_Type = Detail::RegisterEnum("VorlaEngine.iOS", "ADBannerView/Type", s_TypeMembers);
Managed::Class* const s_Layout = Detail::RegisterEnum("VorlaEngine.iOS", "ADBannerView/Layout", s_LayoutMembers);

// The chained assignment also fills the ClassHolder entry for the delegate type. Initialisers
// within one file run from top to bottom, so the entry is set before the class builder below names
// that type in its fields and methods.
Managed::Class* const s_ClickedDelegate = Managed::ClassHolder<B::BannerWasClickedDelegate>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine.iOS", "ADBannerView/BannerWasClickedDelegate", {});
Managed::Class* const s_LoadedDelegate = Managed::ClassHolder<B::BannerWasLoadedDelegate>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine.iOS", "ADBannerView/BannerWasLoadedDelegate", {});

constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// Static fields are registered by the address of the C++ variables, so managed code and the Fire
// methods see the same chains. The name strings are written separately from the member pointers,
// so renaming a C++ member does not rename what scripts look up.
Managed::Class* const s_ADBannerView =
    Managed::ClassBuilder<B>(kEngineImage, "VorlaEngine.iOS", "ADBannerView")
        .Flags(Managed::kClassSealed)
        .Field<&B::_bannerView>("_bannerView", Managed::kFieldPrivate)
        .Field<&B::_layout>("_layout", Managed::kFieldPrivate)
        .StaticField<B::BannerWasClickedDelegate*>("onBannerWasClicked", &B::onBannerWasClicked, Managed::kFieldPrivate)
        .StaticField<B::BannerWasLoadedDelegate*>("onBannerWasLoaded", &B::onBannerWasLoaded, Managed::kFieldPrivate)
        .Constructor<&B::Construct>()
        .Method<&B::get_loaded>("get_loaded")
        .Method<&B::get_visible>("get_visible")
        .Method<&B::set_visible>("set_visible")
        .Method<&B::get_layout>("get_layout")
        .Method<&B::set_layout>("set_layout")
        .Method<&B::get_position>("get_position")
        .Method<&B::set_position>("set_position")
        .Method<&B::add_onBannerWasClicked>("add_onBannerWasClicked")
        .Method<&B::remove_onBannerWasClicked>("remove_onBannerWasClicked")
        .Method<&B::add_onBannerWasLoaded>("add_onBannerWasLoaded")
        .Method<&B::remove_onBannerWasLoaded>("remove_onBannerWasLoaded")
        .Method<&B::FireBannerWasClicked>("FireBannerWasClicked", kPrivate)
        .Method<&B::FireBannerWasLoaded>("FireBannerWasLoaded", kPrivate)
        .Method<&B::Native_CreateBanner>("Native_CreateBanner", kPrivate)
        .Method<&B::Native_ShowBanner>("Native_ShowBanner", kPrivate)
        .Method<&B::Native_LayoutBanner>("Native_LayoutBanner", kPrivate)
        .Method<&B::Native_MoveBanner>("Native_MoveBanner", kPrivate)
        .Method<&B::Native_BannerPosition>("Native_BannerPosition", kPrivate)
        .Method<&B::Native_BannerAdLoaded>("Native_BannerAdLoaded", kPrivate)
        .Method<&B::Native_BannerAdVisible>("Native_BannerAdVisible", kPrivate)
        .Method<&B::Native_DestroyBanner>("Native_DestroyBanner", kPrivate)
        .Finalizer(&B::Finalize)
        .Register();
} // namespace
} // namespace VorlaEngine::iOS
