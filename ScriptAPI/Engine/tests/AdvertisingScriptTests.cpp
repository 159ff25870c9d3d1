// The script-side advertising classes over stand-in internal calls that record what reaches the shell.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "ScriptAPI/Engine/ADBannerView.h"
#include "ScriptAPI/Engine/ADInterstitialAd.h"
#include "ScriptAPI/Engine/EngineImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using VorlaEngine::Vector2;
using VorlaEngine::iOS::ADBannerView;
using VorlaEngine::iOS::ADInterstitialAd;

std::vector<std::string> g_Calls;
// The handle the stand-in creation answers; null stands for a shell that could not make one.
void* g_NextHandle = nullptr;
bool g_Answer = false;
// What BannerPosition writes out. SetUp does not reset it, so a test assigns it before reading a
// position.
Vector2 g_Center;

// Writes a handle as a decimal number, so the fixture's handle 7 appears as "7"; a null handle
// becomes "null" instead of "0".
std::string Handle(void* view)
{
    return view == nullptr ? "null" : std::to_string(reinterpret_cast<intptr_t>(view));
}

// Type and layout arrive as plain integers and are logged as such: MediumRect with CenterRight
// gives "create banner 1 6".
void* CreateBanner(int32_t type, int32_t layout)
{
    g_Calls.push_back("create banner " + std::to_string(type) + " " + std::to_string(layout));
    return g_NextHandle;
}

void ShowBanner(void* view, bool show)
{
    g_Calls.push_back("show " + Handle(view) + (show ? " yes" : " no"));
}

void LayoutBanner(void* view, int32_t layout)
{
    g_Calls.push_back("layout " + Handle(view) + " " + std::to_string(layout));
}

// The centre comes by pointer, and the cast to int drops the fraction: 40.9 would be logged as 40.
void MoveBanner(void* view, Vector2* center)
{
    g_Calls.push_back("move " + Handle(view) + " " + std::to_string(int(center->x)) + "," +
                      std::to_string(int(center->y)));
}

// The answer goes back through the pointer, not as a return value, so the log line holds the
// handle alone.
void BannerPosition(void* view, Vector2* center)
{
    g_Calls.push_back("position " + Handle(view));
    *center = g_Center;
}

bool BannerLoaded(void* view)
{
    g_Calls.push_back("loaded " + Handle(view));
    return g_Answer;
}

bool BannerVisible(void* view)
{
    g_Calls.push_back("visible " + Handle(view));
    return g_Answer;
}

void DestroyBanner(void* view)
{
    g_Calls.push_back("destroy banner " + Handle(view));
}

void* CreateInterstitial(bool autoReload)
{
    g_Calls.emplace_back(autoReload ? "create interstitial auto" : "create interstitial once");
    return g_NextHandle;
}

void ShowInterstitial(void* view)
{
    g_Calls.push_back("show interstitial " + Handle(view));
}

void ReloadInterstitial(void* view)
{
    g_Calls.push_back("reload interstitial " + Handle(view));
}

bool InterstitialLoaded(void* view)
{
    g_Calls.push_back("interstitial loaded " + Handle(view));
    return g_Answer;
}

void DestroyInterstitial(void* view)
{
    g_Calls.push_back("destroy interstitial " + Handle(view));
}

void RegisterStandIns()
{
    auto as = [](auto* function)
    {
        return reinterpret_cast<Managed::InternalCallFunction>(function);
    };
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_CreateBanner", as(&CreateBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_ShowBanner", as(&ShowBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_LayoutBanner", as(&LayoutBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_MoveBanner", as(&MoveBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_BannerPosition", as(&BannerPosition));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_BannerAdLoaded", as(&BannerLoaded));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_BannerAdVisible", as(&BannerVisible));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADBannerView::Native_DestroyBanner", as(&DestroyBanner));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_CreateInterstitial",
                                  as(&CreateInterstitial));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_ShowInterstitial", as(&ShowInterstitial));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_ReloadInterstitial",
                                  as(&ReloadInterstitial));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_InterstitialAdLoaded",
                                  as(&InterstitialLoaded));
    Managed::RegisterInternalCall("VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial",
                                  as(&DestroyInterstitial));
}

// Two listeners that differ in the word they log, so the log tells who was called and in which
// order.
struct AdListener
{
    static void First() { g_Calls.push_back("first"); }

    static void Second() { g_Calls.push_back("second"); }
};

Managed::Class* const s_AdListener =
    Managed::ClassBuilder<AdListener>(VorlaEngine::kEngineImage, "EngineAPITest", "AdListener")
        .StaticClass()
        .Method<&AdListener::First>("First")
        .Method<&AdListener::Second>("Second")
        .Register();

// Finds a method by name among those registered above and wraps it in a delegate of class D. The
// target is null because the methods are static. Each successful call makes a new delegate object.
template <class D>
D* Listener(const char* name)
{
    for (const Managed::Method* candidate : s_AdListener->methods)
    {
        if (candidate->name == name)
        {
            return static_cast<D*>(Managed::NewDelegate(Managed::ClassOf<D>(), nullptr, candidate));
        }
    }
    // An unknown name gives null and reports nothing here.
    return nullptr;
}

// The fire methods the player loop finds by name in the engine's image.
void FireByName(const char* className, const char* methodName)
{
    // Image, namespace and class are looked up as text, so a renamed class or fire method breaks
    // this at run time, not at compile time.
    Managed::Class* klass =
        Managed::FindClass(Managed::FindImage(VorlaEngine::kEngineImage), "VorlaEngine.iOS", className);
    // A fatal assertion leaves this helper but not the calling test, which runs on with the
    // failure recorded.
    ASSERT_NE(klass, nullptr) << className;
    for (const Managed::Method* method : klass->methods)
    {
        if (method->name == methodName)
        {
            // Invoke hands a managed exception back through this pointer, so it has to be compared
            // with null for the failure to show.
            Managed::Object* exception = nullptr;
            Managed::Invoke(method, nullptr, nullptr, 0, &exception);
            EXPECT_EQ(exception, nullptr);
            return;
        }
    }
    // The first match returns from the loop, so getting here means that no method of that name is
    // registered.
    ADD_FAILURE() << "no " << methodName;
}

class ScriptAdvertising : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterStandIns();
        g_Calls.clear();
        g_NextHandle = reinterpret_cast<void*>(intptr_t{7});
        g_Answer = false;
    }

    void TearDown() override
    {
        // The events are static and outlive a test; a listener left here would still be called
        // when a later test fires the event.
        ADBannerView::onBannerWasClicked = nullptr;
        ADBannerView::onBannerWasLoaded = nullptr;
        ADInterstitialAd::onInterstitialWasLoaded = nullptr;
    }

    static ADBannerView* NewBanner(ADBannerView::Type type, ADBannerView::Layout layout)
    {
        auto* banner = reinterpret_cast<ADBannerView*>(Managed::NewObject(Managed::ClassOf<ADBannerView>()));
        ADBannerView::Construct(banner, type, layout);
        return banner;
    }

    // Returns the object unconstructed, so that a test can pick the constructor; no native
    // interstitial exists until then.
    static ADInterstitialAd* NewInterstitial()
    {
        return reinterpret_cast<ADInterstitialAd*>(Managed::NewObject(Managed::ClassOf<ADInterstitialAd>()));
    }
};
} // namespace

TEST_F(ScriptAdvertising, ABannerHandsItsHandleToEveryCall)
{
    ADBannerView* banner = NewBanner(ADBannerView::Type::MediumRect, ADBannerView::Layout::CenterRight);
    EXPECT_EQ(banner->_bannerView, g_NextHandle);
    // This read has no entry in the expected log: the layout is kept on the managed side.
    EXPECT_EQ(banner->get_layout(), ADBannerView::Layout::CenterRight);
    // True differs from the fixture's default, so the two getters have to pass on the native
    // answer.
    g_Answer = true;
    EXPECT_TRUE(banner->get_loaded());
    EXPECT_TRUE(banner->get_visible());
    banner->set_visible(true);
    banner->set_layout(ADBannerView::Layout::Manual);
    banner->set_position(Vector2{40, 100});
    // Differs from the position just set, which shows that the getter asks the native side instead
    // of returning the 40, 100 it was given.
    g_Center = Vector2{160, 455};
    const Vector2 center = banner->get_position();
    EXPECT_EQ(center.x, 160);
    EXPECT_EQ(center.y, 455);
    EXPECT_EQ(banner->get_layout(), ADBannerView::Layout::Manual);
    ADBannerView::Finalize(reinterpret_cast<Managed::Object*>(banner));
    EXPECT_EQ(banner->_bannerView, nullptr);
    // Manual has the integer value -1, hence "layout 7 -1". The last entry comes from the
    // finalizer, which destroys the banner and clears the handle.
    const std::vector<std::string> expected = {
        "create banner 1 6", "loaded 7",      "visible 7",  "show 7 yes",
        "layout 7 -1",       "move 7 40,100", "position 7", "destroy banner 7",
    };
    EXPECT_EQ(g_Calls, expected);
}

TEST_F(ScriptAdvertising, AnInterstitialHandsItsHandleToEveryCall)
{
    for (const bool autoReload : {false, true})
    {
        SCOPED_TRACE(autoReload);
        // SetUp runs once for both rounds, so the second round needs the log of the first cleared.
        g_Calls.clear();
        ADInterstitialAd* ad = NewInterstitial();
        if (autoReload)
        {
            ADInterstitialAd::Construct(ad, true);
        }
        else
        {
            // The constructor without the flag is expected to create the ad with auto-reload off,
            // logged as "once".
            ADInterstitialAd::Construct(ad);
        }
        EXPECT_FALSE(ad->get_loaded());
        ad->Show();
        ad->ReloadAd();
        ADInterstitialAd::Finalize(reinterpret_cast<Managed::Object*>(ad));
        const std::vector<std::string> expected = {autoReload ? "create interstitial auto" : "create interstitial once",
                                                   "interstitial loaded 7", "show interstitial 7",
                                                   "reload interstitial 7", "destroy interstitial 7"};
        EXPECT_EQ(g_Calls, expected);
    }
}

TEST_F(ScriptAdvertising, WithoutANativeObjectEveryCallGetsTheNullHandle)
{
    // Has to be set before construction, which is when the objects take their handle.
    g_NextHandle = nullptr;
    ADBannerView* banner = NewBanner(ADBannerView::Type::Banner, ADBannerView::Layout::Bottom);
    EXPECT_FALSE(banner->get_loaded());
    banner->set_visible(false);
    ADInterstitialAd* ad = NewInterstitial();
    ADInterstitialAd::Construct(ad, true);
    ad->Show();
    // The classes do not filter out a null handle: the calls still reach the native side and are
    // logged with "null".
    const std::vector<std::string> expected = {"create banner 0 1", "loaded null", "show null no",
                                               "create interstitial auto", "show interstitial null"};
    EXPECT_EQ(g_Calls, expected);
}

TEST_F(ScriptAdvertising, TheFireMethodsRaiseTheirStaticEventsForEveryListenerLeft)
{
    using Clicked = ADBannerView::BannerWasClickedDelegate;
    using Loaded = ADBannerView::BannerWasLoadedDelegate;
    using InterstitialLoaded = ADInterstitialAd::InterstitialWasLoadedDelegate;

    // Without listeners nothing is called and nothing fails.
    FireByName("ADBannerView", "FireBannerWasClicked");
    FireByName("ADBannerView", "FireBannerWasLoaded");
    FireByName("ADInterstitialAd", "FireInterstitialWasLoaded");
    EXPECT_TRUE(g_Calls.empty());

    // Kept in a variable because it is removed again below, and Listener would make a new object.
    Clicked* second = Listener<Clicked>("Second");
    ADBannerView::add_onBannerWasClicked(Listener<Clicked>("First"));
    ADBannerView::add_onBannerWasClicked(second);
    ADBannerView::add_onBannerWasLoaded(Listener<Loaded>("Second"));
    ADInterstitialAd::add_onInterstitialWasLoaded(Listener<InterstitialLoaded>("First"));

    FireByName("ADBannerView", "FireBannerWasClicked");
    // Listeners run in the order in which they were added.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first", "second"}));
    g_Calls.clear();
    FireByName("ADBannerView", "FireBannerWasLoaded");
    FireByName("ADInterstitialAd", "FireInterstitialWasLoaded");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"second", "first"}));

    g_Calls.clear();
    ADBannerView::remove_onBannerWasClicked(second);
    // Passing the event's own current value removes all its listeners, so the interstitial event
    // adds nothing to the log. The banner event still has its first one.
    ADInterstitialAd::remove_onInterstitialWasLoaded(ADInterstitialAd::onInterstitialWasLoaded);
    FireByName("ADBannerView", "FireBannerWasClicked");
    FireByName("ADInterstitialAd", "FireInterstitialWasLoaded");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"first"}));
}
