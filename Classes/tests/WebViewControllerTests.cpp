#include "Classes/UI/WebViewController.h"
#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class WebViewControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        application.SetKeyWindow(&window);
        VorlaKit::SetWebPageOpener(
            [this](const std::string& address, std::string& refusal)
            {
                opened.push_back(address);
                // An address containing "refused" is recorded first and then turned down, so it
                // still counts in opened.
                if (address.find("refused") != std::string::npos)
                {
                    refusal = "the opener said <no>";
                    return false;
                }
                return true;
            });
    }

    // The opener's lambda holds this fixture's pointer, so it must be taken out before the fixture
    // dies.
    void TearDown() override { VorlaKit::SetWebPageOpener(nullptr); }

    bool Shown(VorlaKit::View& view) const { return view.GetSuperview() == &window; }

    VorlaKit::HeadlessBackend backend{{768, 1024}};
    VorlaKit::ApplicationDelegate appDelegate;
    // Built from appDelegate and backend, so it has to stay declared after them: members are
    // constructed in declaration order.
    VorlaKit::Application application{appDelegate, backend};
    VorlaKit::Window window{{768, 1024}};
    std::vector<std::string> opened;
};
} // namespace

TEST_F(WebViewControllerTest, LoadShowsThePageAndTheButtonAtTheirFramesAndCloseTakesThemOff)
{
    WebViewController controller;
    VorlaKit::WebView& page = controller.GetWebView();
    VorlaKit::Button& close = controller.GetCloseButton();
    EXPECT_EQ(page.GetOrigin().y, 16);
    EXPECT_EQ(page.GetBounds().width, 320);
    EXPECT_EQ(page.GetBounds().height, 432);
    EXPECT_EQ(close.GetOrigin().y, 448);
    EXPECT_EQ(close.GetBounds().height, 32);
    EXPECT_EQ(close.GetTitle(VorlaKit::kControlStateNormal), "Close");
    EXPECT_TRUE(page.scalesPageToFit);
    EXPECT_EQ(page.backgroundColor, VorlaKit::Color::White());

    controller.Load("https://example.invalid/page");
    EXPECT_TRUE(Shown(page));
    EXPECT_TRUE(Shown(close));
    EXPECT_FALSE(application.IsStatusBarHidden());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/page"});

    // A touch lifted inside the button closes; a second close finds nothing to take off.
    VorlaKit::TouchEvent lift;
    VorlaKit::Touch touch;
    touch.phase = VorlaKit::kTouchEnded;
    touch.x = 100;
    // The button covers y 448 to 480, so 460 falls inside it.
    touch.y = 460;
    lift.allTouches.push_back(touch);
    close.TouchesEnded(lift);
    EXPECT_FALSE(Shown(page));
    EXPECT_FALSE(Shown(close));
    EXPECT_TRUE(application.IsStatusBarHidden());
    controller.Action(close);
    EXPECT_EQ(page.GetSuperview(), nullptr);

    controller.Load("https://example.invalid/again");
    EXPECT_TRUE(Shown(page));
}

TEST_F(WebViewControllerTest, AFailedLoadShowsTheEscapedErrorText)
{
    WebViewController controller;
    controller.Load("ftp://x");
    EXPECT_EQ(controller.GetWebView().GetHTML(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>unsupported URL</font></center></html>");
    EXPECT_TRUE(opened.empty());

    controller.Load("http://example.invalid/refused");
    EXPECT_EQ(controller.GetWebView().GetHTML(), "<html><center><font size=+5 color='red'>An error occurred:<br>the "
                                                 "opener said &lt;no&gt;</font></center></html>");
    // The ftp address was rejected before the opener ran, so the refused one is the single entry.
    EXPECT_EQ(opened.size(), 1u);
}
