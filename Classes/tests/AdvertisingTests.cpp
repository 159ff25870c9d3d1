// The advertising wrappers over our kit: banner layout on the headless kit, and loads against the
// loopback TLS listener with its test authority.
#include "Classes/Vorla/LifeCycleListeners.h"
#include "Classes/Vorla/VorlaADBanner.h"
#include "Classes/Vorla/VorlaInterstitialAd.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitNotifications.h"
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace
{
std::string PngBytes(int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

class BannerLayoutTest : public testing::Test
{
protected:
    void SetUp() override { GetUserDefaults().Remove(VorlaKit::kAdvertisingAddressSetting); }

    VorlaKit::Point Center(VorlaADBanner& banner) { return banner.view().GetCenter(); }
};

class AdvertisingLoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = testing::TempDir() + "ads-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        server = std::make_unique<LoopbackHttpsServer>(folder);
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
        application.SetKeyWindow(&window);
        root.SetView(&rootView);
        window.SetRootViewController(&root);
        GetPendingPlatformEvents() = PendingPlatformEvents();
        VorlaKit::ResetAdvertisingWarnings();
    }

    void TearDown() override
    {
        GetUserDefaults().Remove(VorlaKit::kAdvertisingAddressSetting);
        SetHttpConnectionProvider(nullptr);
        GetPendingPlatformEvents() = PendingPlatformEvents();
        server.reset();
        std::filesystem::remove_all(folder);
    }

    void UseAddress(const std::string& path)
    {
        SetStringSetting(VorlaKit::kAdvertisingAddressSetting, server->URL(path).c_str());
    }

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
    VorlaKit::Application application{appDelegate, backend};
    VorlaKit::Window window{{320, 480}};
    VorlaKit::View rootView{{320, 480}};
    VorlaKit::ViewController root;
};
} // namespace

TEST_F(BannerLayoutTest, TheBannerSitsAtItsPlaceWhenShownAndBelowTheParentWhenNot)
{
    VorlaKit::View parent({320, 480});
    VorlaADBanner banner(&parent, 1);
    EXPECT_EQ(Center(banner).x, 160);
    EXPECT_EQ(Center(banner).y, 960) << "the first layout uses the parent's bounds";
    EXPECT_EQ(banner.view().GetSuperview(), &parent);
    banner.showBanner(true);
    EXPECT_EQ(Center(banner).x, 160);
    EXPECT_EQ(Center(banner).y, 455);
    banner.showBanner(false);
    EXPECT_EQ(Center(banner).y, 530);

    VorlaKit::View large({768, 1024});
    VorlaADBanner rectangle(&large, 6, 1);
    rectangle.showBanner(true);
    rectangle.showBanner(true);
    EXPECT_EQ(Center(rectangle).x, 618);
    EXPECT_EQ(Center(rectangle).y, 512);
    EXPECT_EQ(rectangle.view().GetBounds().width, 300);

    VorlaADBanner free(&parent, -1);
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
        const size_t before = server->GetRequestCount();
        testing::internal::CaptureStdout();
        VorlaADBanner banner(&rootView, 1);
        banner.showBanner(true);
        EXPECT_EQ(banner.view().GetCenter().y, 455);
        ASSERT_TRUE(PumpUntil([&] { return server->GetRequestCount() > before && !banner.adVisible(); }));
        const std::string out = testing::internal::GetCapturedStdout();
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
    plain.replace(0, 5, "http");
    SetStringSetting(VorlaKit::kAdvertisingAddressSetting, plain.c_str());
    log = CaptureReports(
        [&]
        {
            VorlaADBanner first(&rootView, 1);
            VorlaADBanner second(&rootView, 1);
        });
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
    ASSERT_TRUE(PumpUntil([&] { return server->GetRequestCount() >= before + 2; }));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ADInterstitialAd error: 404: Not Found\n"), std::string::npos) << out;
}
