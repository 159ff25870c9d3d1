// The advertising wrappers over our kit: banner layout on the headless kit, and loads against the
// loopback TLS listener with its test authority.
#include "Classes/Vorla/AdvertisingScriptCalls.h"
#include "Classes/Vorla/LifeCycleListeners.h"
#include "Classes/Vorla/VorlaADBanner.h"
#include "Classes/Vorla/VorlaInterstitialAd.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace
{
// Encodes an RGBA picture in which every byte, alpha included, is 0x80, so the listener can serve
// a real PNG without a picture file on disk. A 4 by 3 picture starts as 4 * 3 * 4 = 48 bytes of
// pixels.
std::string PngBytes(int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
    png_alloc_size_t size = 0;
    // Given a null buffer, libpng encodes nothing for the caller and just stores the size needed.
    // The second call writes into a string of that size and sets size to the bytes written, which
    // the resize then applies.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

// Placement needs no server: with the address setting removed, a banner has nothing to load. The
// setting lives in the user defaults, outside the fixture, so it is cleared up front rather than
// assumed absent.
class BannerLayoutTest : public testing::Test
{
protected:
    void SetUp() override { GetUserDefaults().Remove(VorlaKit::kAdvertisingAddressSetting); }

    VorlaKit::Point Center(VorlaADBanner& banner) { return banner.view().GetCenter(); }
};

// Loads run over TLS to a listener on this machine, and a headless window supplies the view and
// controller that the advertisements attach to. Connections advance through Pump on the test's own
// thread, so a test that waits for a load has to pump, not sleep.
class AdvertisingLoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder,
        // which TearDown deletes whole.
        folder = testing::TempDir() + "ads-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        server = std::make_unique<LoopbackHttpsServer>(folder);
        // The server has to exist first, because it names the authority file. Without that
        // authority the connections would have no ground to accept the listener's certificate, and
        // the loads would fail before a route is reached.
        connections.SetCertificateAuthorityFile(server->GetAuthorityFile().c_str());
        SetHttpConnectionProvider(&connections);
        LoopbackHttpServer::Route picture;
        picture.body = PngBytes(4, 3);
        picture.contentType = "image/png";
        server->Serve("/ad.png", picture);
        LoopbackHttpServer::Route missing;
        missing.status = 404;
        missing.body = "gone";
        server->Serve("/missing", missing);
        LoopbackHttpServer::Route text;
        text.body = "hello";
        server->Serve("/text", text);
        // Script calls find their parent along this chain: the key window, its root controller,
        // that controller's view. Take out the window or the view and creation returns null, as a
        // later test checks.
        application.SetKeyWindow(&window);
        root.SetView(&rootView);
        window.SetRootViewController(&root);
        // The event flags and the record of warnings already given outlive a fixture. Left over
        // from an earlier test, a set flag would pass for a load here, and a given warning would
        // stay silent.
        GetPendingPlatformEvents() = PendingPlatformEvents();
        VorlaKit::ResetAdvertisingWarnings();
    }

    void TearDown() override
    {
        GetUserDefaults().Remove(VorlaKit::kAdvertisingAddressSetting);
        // The provider was handed a pointer to the connections member, so it is withdrawn before
        // that member is destroyed. Likewise the server goes before the folder it was given.
        SetHttpConnectionProvider(nullptr);
        GetPendingPlatformEvents() = PendingPlatformEvents();
        server.reset();
        std::filesystem::remove_all(folder);
    }

    // Call this before creating an advertisement: loading begins with the object's construction,
    // without a further call to start it.
    void UseAddress(const std::string& path)
    {
        SetStringSetting(VorlaKit::kAdvertisingAddressSetting, server->URL(path).c_str());
    }

    // Checks the condition before the first pump, so one that already holds returns at once. After
    // about ten seconds it gives up and returns false, which callers turn into a test failure
    // instead of a hang. The steady clock keeps that limit independent of changes to the system
    // time.
    bool PumpUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                return false;
            }
            connections.Pump(5);
        }
        return true;
    }

    std::string folder;
    std::unique_ptr<LoopbackHttpsServer> server;
    VorlaWWWConnectionDelegate connections;
    VorlaKit::HeadlessBackend backend{{320, 480}};
    VorlaKit::ApplicationDelegate appDelegate;
    // Built from references to the delegate and the backend, so both must stay declared above it;
    // members are destroyed in reverse order, which also keeps them alive until the application is
    // gone.
    VorlaKit::Application application{appDelegate, backend};
    VorlaKit::Window window{{320, 480}};
    VorlaKit::View rootView{{320, 480}};
    VorlaKit::ViewController root;
};

// The shell's internal calls as the script classes reach them, by name.
template <class Function>
Function* ScriptCall(const char* name)
{
    // The cast checks nothing: the signature named at the call must match the registered function
    // exactly, or calling through the pointer is undefined behaviour.
    return reinterpret_cast<Function*>(Managed::ResolveInternalCall(name));
}

// Default member initialisers run in declaration order, so the flag has to remain the first
// member. Its comma expression performs the installation and then yields true; moved below a
// pointer, it would let that look-up run before the installation.
struct BannerCalls
{
    // Installed before the look-ups below.
    bool installed = (InstallAdvertisingScriptCalls(), true);

    void* (*create)(int32_t,
                    int32_t) = ScriptCall<void*(int32_t, int32_t)>("VorlaEngine.iOS.ADBannerView::Native_CreateBanner");
    void (*show)(void*, bool) = ScriptCall<void(void*, bool)>("VorlaEngine.iOS.ADBannerView::Native_ShowBanner");
    void (*layout)(void*,
                   int32_t) = ScriptCall<void(void*, int32_t)>("VorlaEngine.iOS.ADBannerView::Native_LayoutBanner");
    void (*move)(void*, VorlaEngine::Vector2*) =
        ScriptCall<void(void*, VorlaEngine::Vector2*)>("VorlaEngine.iOS.ADBannerView::Native_MoveBanner");
    void (*position)(void*, VorlaEngine::Vector2*) =
        ScriptCall<void(void*, VorlaEngine::Vector2*)>("VorlaEngine.iOS.ADBannerView::Native_BannerPosition");
    bool (*loaded)(void*) = ScriptCall<bool(void*)>("VorlaEngine.iOS.ADBannerView::Native_BannerAdLoaded");
    bool (*visible)(void*) = ScriptCall<bool(void*)>("VorlaEngine.iOS.ADBannerView::Native_BannerAdVisible");
    void (*destroy)(void*) = ScriptCall<void(void*)>("VorlaEngine.iOS.ADBannerView::Native_DestroyBanner");
    void* (*createInterstitial)(bool) =
        ScriptCall<void*(bool)>("VorlaEngine.iOS.ADInterstitialAd::Native_CreateInterstitial");
    void (*showInterstitial)(void*) =
        ScriptCall<void(void*)>("VorlaEngine.iOS.ADInterstitialAd::Native_ShowInterstitial");
    void (*reloadInterstitial)(void*) =
        ScriptCall<void(void*)>("VorlaEngine.iOS.ADInterstitialAd::Native_ReloadInterstitial");
    bool (*interstitialLoaded)(void*) =
        ScriptCall<bool(void*)>("VorlaEngine.iOS.ADInterstitialAd::Native_InterstitialAdLoaded");
    void (*destroyInterstitial)(void*) =
        ScriptCall<void(void*)>("VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial");
};
} // namespace

TEST_F(BannerLayoutTest, TheBannerSitsAtItsPlaceWhenShownAndBelowTheParentWhenNot)
{
    VorlaKit::View parent({320, 480});
    VorlaADBanner banner(&parent, 1);
    EXPECT_EQ(Center(banner).x, 160);
    // A hidden banner's centre lies one banner height below the parent's lower edge. At this point
    // the banner still has the parent's height, which gives 480 + 480 = 960.
    EXPECT_EQ(Center(banner).y, 960) << "the first layout uses the parent's bounds";
    EXPECT_EQ(banner.view().GetSuperview(), &parent);
    banner.showBanner(true);
    EXPECT_EQ(Center(banner).x, 160);
    // Now the banner is 50 high and rests on the lower edge: 480 - 25 = 455. Hiding it again gives
    // 480 + 50 = 530, no longer 960.
    EXPECT_EQ(Center(banner).y, 455);
    banner.showBanner(false);
    EXPECT_EQ(Center(banner).y, 530);

    VorlaKit::View large({768, 1024});
    // The constructor takes the layout before the type. Type 1 is 300 wide, and layout 6 puts it
    // against the right edge at mid height: 768 - 150 = 618 and 1024 / 2 = 512. Showing it twice
    // must not shift it.
    VorlaADBanner rectangle(&large, 6, 1);
    rectangle.showBanner(true);
    rectangle.showBanner(true);
    EXPECT_EQ(Center(rectangle).x, 618);
    EXPECT_EQ(Center(rectangle).y, 512);
    EXPECT_EQ(rectangle.view().GetBounds().width, 300);

    VorlaADBanner free(&parent, -1);
    // Layout -1 takes the place from the caller. Of {40, 100} just the 100 is used, since a
    // standard banner keeps the parent's middle, 320 / 2 = 160, as its x.
    free.positionForUserLayout({40, 100});
    free.showBanner(true);
    EXPECT_EQ(Center(free).x, 160) << "a standard banner stays centred";
    EXPECT_EQ(Center(free).y, 100);
}

TEST_F(BannerLayoutTest, ARotationHidesTheBannerAndShowsItAfterOnlyWhenShown)
{
    VorlaKit::View parent({320, 480});
    VorlaADBanner shown(&parent, 0);
    VorlaADBanner away(&parent, 0);
    shown.showBanner(true);
    // Both banners get hidden on the first notification, whatever their state. The second restores
    // the one that had been shown, so a rotation cannot reveal a banner the game keeps away.
    VorlaKit::NotificationCenter::Default().Post(kVorlaInterfaceWillChangeOrientation);
    EXPECT_TRUE(shown.view().hidden);
    EXPECT_TRUE(away.view().hidden);
    VorlaKit::NotificationCenter::Default().Post(kVorlaInterfaceDidChangeOrientation);
    EXPECT_FALSE(shown.view().hidden);
    EXPECT_TRUE(away.view().hidden);
}

TEST_F(AdvertisingLoadTest, APictureLoadsTheBannerAndItsActionPausesUntilItsEnd)
{
    UseAddress("/ad.png");
    VorlaADBanner banner(&rootView, 1);
    ASSERT_TRUE(PumpUntil([&] { return banner.view().IsBannerLoaded(); }));
    EXPECT_TRUE(GetPendingPlatformEvents().bannerLoaded);
    EXPECT_EQ(banner.view().GetPicture()->width, 4);
    banner.view().TouchesEnded(VorlaKit::TouchEvent{});
    EXPECT_TRUE(banner.view().IsActionShown());
    EXPECT_FALSE(GetPendingPlatformEvents().bannerClicked);
    // The opened action is the window's last subview, and a touch there closes it. The click is
    // reported at that moment and not when the banner is touched, hence the false check before and
    // the true one after.
    window.GetSubviews().back()->TouchesEnded(VorlaKit::TouchEvent{});
    EXPECT_FALSE(banner.view().IsActionShown());
    EXPECT_TRUE(GetPendingPlatformEvents().bannerClicked);
}

TEST_F(AdvertisingLoadTest, FailuresAreReportedAndSendTheBannerAway)
{
    struct Case
    {
        const char* path;
        const char* line;
    };

    for (const Case c : {Case{"/missing", "ADBannerView error: 404: Not Found\n"},
                         Case{"/text", "ADBannerView error: The advertisement is not a picture.\n"}})
    {
        SCOPED_TRACE(c.path);
        UseAddress(c.path);
        // Counted before the banner exists, so that its own request makes the difference. The wait
        // also asks for the banner to be gone, because a request reaching the server does not mean
        // the answer has been handled.
        const size_t before = server->GetRequestCount();
        testing::internal::CaptureStdout();
        VorlaADBanner banner(&rootView, 1);
        banner.showBanner(true);
        EXPECT_EQ(banner.view().GetCenter().y, 455);
        ASSERT_TRUE(PumpUntil([&] { return server->GetRequestCount() > before && !banner.adVisible(); }));
        const std::string out = testing::internal::GetCapturedStdout();
        // For the 404 the line carries the status and its standard phrase, not the served body
        // "gone". The other route does deliver a body, but "hello" does not decode as a picture.
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(banner.view().GetCenter().y, 530);
        EXPECT_FALSE(GetPendingPlatformEvents().bannerLoaded);
    }
}

TEST_F(AdvertisingLoadTest, NoAddressOrAPlainOneRequestsNothing)
{
    GetUserDefaults().Remove(VorlaKit::kAdvertisingAddressSetting);
    std::string log = CaptureReports([&] { VorlaADBanner banner(&rootView, 1); });
    EXPECT_EQ(log, "");
    std::string plain = server->URL("/ad.png");
    // Replaces the five characters of "https" with four, leaving the rest of the address intact,
    // so the scheme is the sole difference from an address that loads.
    plain.replace(0, 5, "http");
    SetStringSetting(VorlaKit::kAdvertisingAddressSetting, plain.c_str());
    log = CaptureReports(
        [&]
        {
            VorlaADBanner first(&rootView, 1);
            VorlaADBanner second(&rootView, 1);
        });
    // Two banners with the same plain address give one report between them. The pump that follows
    // gives a request, had one been started, the chance to reach the server before the count is
    // checked.
    EXPECT_EQ(CountOccurrences(log, "is not an https address"), 1u) << log;
    connections.Pump(20);
    EXPECT_EQ(server->GetRequestCount(), 0u);
}

TEST_F(AdvertisingLoadTest, AnInterstitialPausesWhileShownAndAFailedOneLoadsAgain)
{
    UseAddress("/ad.png");
    VorlaInterstitialAd ad(&root, false);
    ASSERT_TRUE(PumpUntil([&] { return ad.view() != nullptr && ad.view()->IsLoaded(); }));
    EXPECT_TRUE(GetPendingPlatformEvents().interstitialLoaded);
    ad.show();
    EXPECT_EQ(InterstitialPresentationState(), 1);
    EXPECT_NE(root.GetPresentedViewController(), nullptr);
    // The presentation state goes 1 on show, 2 once the game's view has disappeared, and 0 when
    // that view is about to appear again. The test posts both notifications itself.
    VorlaKit::NotificationCenter::Default().Post(kVorlaViewDidDisappear);
    EXPECT_EQ(InterstitialPresentationState(), 2);
    VorlaKit::NotificationCenter::Default().Post(kVorlaViewWillAppear);
    EXPECT_EQ(InterstitialPresentationState(), 0);
    ad.view()->Tap();
    EXPECT_EQ(root.GetPresentedViewController(), nullptr);
    EXPECT_EQ(ad.view(), nullptr) << "without auto-reload the finished one is unloaded";

    UseAddress("/missing");
    const size_t before = server->GetRequestCount();
    testing::internal::CaptureStdout();
    VorlaInterstitialAd failing(&root, false);
    // The second request is the retry: a failed load is tried again even though auto-reload is
    // off. Waiting for two also means the first failure has been handled, so its line is in the
    // captured output.
    ASSERT_TRUE(PumpUntil([&] { return server->GetRequestCount() >= before + 2; }));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ADInterstitialAd error: 404: Not Found\n"), std::string::npos) << out;
}

TEST_F(AdvertisingLoadTest, ScriptBannersSitInTheRootViewAndFollowTheirCalls)
{
    BannerCalls calls;
    // Scripts pass the type first and the layout second, the reverse of the wrapper's constructor.
    // The handle returned is the wrapper object itself, which is why the cast below works.
    void* banner = calls.create(0, 1);
    ASSERT_NE(banner, nullptr);
    auto& wrapper = *static_cast<VorlaADBanner*>(banner);
    EXPECT_EQ(wrapper.view().GetSuperview(), &rootView);
    EXPECT_FALSE(calls.visible(banner));
    calls.show(banner, true);
    EXPECT_TRUE(calls.visible(banner));
    VorlaEngine::Vector2 center;
    calls.position(banner, &center);
    EXPECT_EQ(center.x, 160);
    EXPECT_EQ(center.y, 455);
    VorlaEngine::Vector2 free{40, 100};
    calls.move(banner, &free);
    calls.layout(banner, -1);
    calls.position(banner, &center);
    EXPECT_EQ(center.x, 160) << "a standard banner stays centred";
    EXPECT_EQ(center.y, 100);
    calls.show(banner, false);
    EXPECT_FALSE(calls.visible(banner));
    EXPECT_FALSE(calls.loaded(banner)) << "no address, no advertisement";
    calls.destroy(banner);
    EXPECT_TRUE(rootView.GetSubviews().empty());

    void* rectangle = calls.create(1, 10);
    ASSERT_NE(rectangle, nullptr);
    calls.show(rectangle, true);
    calls.position(rectangle, &center);
    EXPECT_EQ(center.x, 160);
    EXPECT_EQ(center.y, 240);
    // The finalizer's release on the collector's thread waits for the main thread.
    std::thread([&] { calls.destroy(rectangle); }).join();
    // Joining the thread first makes the count exact. The release is merely queued, so the view
    // stays in the root view until the drain on this thread; the earlier destroy, called on the
    // main thread, took effect at once.
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), 1u);
    EXPECT_EQ(rootView.GetSubviews().size(), 1u);
    EXPECT_EQ(DrainMainThreadReleases(), 1u);
    EXPECT_TRUE(rootView.GetSubviews().empty());
}

TEST_F(AdvertisingLoadTest, ScriptCallsWithoutAParentOrWithAnUnknownTypeGetTheNullHandle)
{
    BannerCalls calls;
    EXPECT_EQ(calls.create(2, 1), nullptr);
    EXPECT_EQ(calls.create(-1, 1), nullptr);
    application.SetKeyWindow(nullptr);
    EXPECT_EQ(calls.create(0, 1), nullptr);
    EXPECT_EQ(calls.createInterstitial(true), nullptr);
    application.SetKeyWindow(&window);
    root.SetView(nullptr);
    EXPECT_EQ(calls.create(0, 1), nullptr);
    root.SetView(&rootView);

    VorlaEngine::Vector2 center{1, 2};
    calls.show(nullptr, true);
    calls.layout(nullptr, 1);
    calls.move(nullptr, &center);
    // A null handle still writes the result, so {1, 2} becomes {0, 0} and a script never reads a
    // stale position.
    calls.position(nullptr, &center);
    EXPECT_EQ(center.x, 0);
    EXPECT_EQ(center.y, 0);
    EXPECT_FALSE(calls.loaded(nullptr));
    EXPECT_FALSE(calls.visible(nullptr));
    calls.destroy(nullptr);
    calls.showInterstitial(nullptr);
    calls.reloadInterstitial(nullptr);
    EXPECT_FALSE(calls.interstitialLoaded(nullptr));
    calls.destroyInterstitial(nullptr);
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), 0u);
}

TEST_F(AdvertisingLoadTest, ScriptAdvertisementsLoadAndAnInterstitialShowsOverTheRootController)
{
    UseAddress("/ad.png");
    BannerCalls calls;
    void* banner = calls.create(0, 0);
    void* ad = calls.createInterstitial(false);
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(ad, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return calls.loaded(banner) && calls.interstitialLoaded(ad); }));
    EXPECT_TRUE(GetPendingPlatformEvents().bannerLoaded);
    EXPECT_TRUE(GetPendingPlatformEvents().interstitialLoaded);
    calls.showInterstitial(ad);
    EXPECT_NE(root.GetPresentedViewController(), nullptr);
    EXPECT_EQ(InterstitialPresentationState(), 1);
    static_cast<VorlaInterstitialAd*>(ad)->view()->Tap();
    EXPECT_EQ(root.GetPresentedViewController(), nullptr);
    EXPECT_FALSE(calls.interstitialLoaded(ad)) << "without auto-reload the finished one is unloaded";
    const size_t before = server->GetRequestCount();
    calls.reloadInterstitial(ad);
    ASSERT_TRUE(PumpUntil([&] { return calls.interstitialLoaded(ad); }));
    EXPECT_EQ(server->GetRequestCount(), before + 1);
    calls.destroyInterstitial(ad);
    calls.destroy(banner);
    // This test posts no view notifications, so the state is put back by hand; left at 1, it would
    // carry over into later tests.
    InterstitialPresentationState() = 0;
}
