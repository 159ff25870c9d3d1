#include "Classes/UI/WebViewController.h"

#include "Platform/Application/AppKitApplication.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Player/PlayerInit.h"

#include <cstdio>

namespace
{
constexpr const char* kErrorPage =
    "<html><center><font size=+5 color='red'>An error occurred:<br>%s</font></center></html>";
} // namespace

std::string EscapeHTMLText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

WebViewController::WebViewController()
    : m_webView(std::make_unique<VorlaKit::WebView>(VorlaKit::Size{320, 432}))
    , m_closeButton(std::make_unique<VorlaKit::Button>(1, VorlaKit::Size{320, 32}))
{
    m_webView->SetOrigin({0, 16});
    m_webView->backgroundColor = VorlaKit::Color::White();
    m_webView->scalesPageToFit = true;
    m_webView->delegate = this;
    m_closeButton->SetOrigin({0, 448});
    m_closeButton->SetTitle("Close", VorlaKit::kControlStateNormal);
    m_closeButton->backgroundColor = VorlaKit::Color::Clear();
    m_closeButton->AddTarget([this](VorlaKit::Button& sender) { Action(sender); },
                             VorlaKit::kControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
}

void WebViewController::Load(const std::string& address)
{
    VorlaKit::Application* application = VorlaKit::Application::Shared();
    if (application != nullptr && application->GetKeyWindow() != nullptr)
    {
        application->GetKeyWindow()->AddSubview(m_webView.get());
        application->GetKeyWindow()->AddSubview(m_closeButton.get());
    }
    if (application != nullptr)
    {
        application->SetStatusBarHidden(false);
    }
    m_webView->LoadRequest(address);
}

void WebViewController::Action(VorlaKit::Button&)
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    if (VorlaKit::Application* application = VorlaKit::Application::Shared())
    {
        application->SetStatusBarHidden(true);
    }
    SetPlayerPause(kPlayerRunning);
}

void WebViewController::WebViewDidFailLoad(VorlaKit::WebView& webView, const std::string& description)
{
    const std::string escaped = EscapeHTMLText(description);
    const int length = std::snprintf(nullptr, 0, kErrorPage, escaped.c_str());
    std::string page(size_t(length > 0 ? length : 0), '\0');
    std::snprintf(page.data(), page.size() + 1, kErrorPage, escaped.c_str());
    webView.LoadHTMLString(page, "");
}
