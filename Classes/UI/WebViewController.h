#pragma once

#include "Platform/Application/AppKitControls.h"

#include <memory>
#include <string>

// A web page shown over the game: the web view over the top of the screen and a Close button below
// it, both on the key window, at fixed frames in points. Close takes both off and resumes the player.
class WebViewController final : public VorlaKit::ViewController, public VorlaKit::WebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    void Load(const std::string& address);
    // The Close button's action.
    void Action(VorlaKit::Button& sender);

    void WebViewDidStartLoad(VorlaKit::WebView&) override {}

    void WebViewDidFinishLoad(VorlaKit::WebView&) override {}

    // The page becomes the red error text with the description, escaped.
    void WebViewDidFailLoad(VorlaKit::WebView& webView, const std::string& description) override;

    VorlaKit::WebView& GetWebView() { return *m_webView; }

    VorlaKit::Button& GetCloseButton() { return *m_closeButton; }

private:
    std::unique_ptr<VorlaKit::WebView> m_webView;
    std::unique_ptr<VorlaKit::Button> m_closeButton;
};

// The error page's text as written into the page: "&", "<", ">", '"' and "'" as entities.
std::string EscapeHTMLText(const std::string& text);
