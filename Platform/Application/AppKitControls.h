#pragma once

#include "Platform/Application/AppKitViews.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The kit's controls: a colour, a button with titles per state and target-actions per event, and a
// web view. Our views draw nothing; there is no page renderer here: a web view hands web addresses
// to the page opener the shell installs.
namespace VorlaKit
{
struct Color
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static Color White() { return {1, 1, 1, 1}; }

    static Color Clear() { return {0, 0, 0, 0}; }

    bool operator==(const Color&) const = default;
};

// Control states and events as the phone's kit numbers them.
enum : uint32_t
{
    kControlStateNormal = 0,
    kControlStateHighlighted = 1,
    kControlEventTouchDown = 1,
    kControlEventTouchUpInside = 64,
    kControlEventTouchUpOutside = 128,
};

// Button types: 0 custom, 1 rounded rectangle.
class Button : public View
{
public:
    explicit Button(int type, Size frame = {});

    int GetType() const { return m_Type; }

    void SetTitle(const std::string& title, uint32_t state);
    // The state's title, else the normal state's.
    const std::string& GetTitle(uint32_t state) const;

    Color backgroundColor;

    // The action runs for every event of the mask, with the button.
    void AddTarget(std::function<void(Button&)> action, uint32_t eventMask);
    // Runs the actions whose mask holds the event.
    void SendActions(uint32_t event);

    void TouchesBegan(const TouchEvent& event) override;
    void TouchesEnded(const TouchEvent& event) override;

private:
    struct Target
    {
        std::function<void(Button&)> action;
        uint32_t eventMask;
    };

    int m_Type;
    std::map<uint32_t, std::string> m_Titles;
    std::vector<Target> m_Targets;
};

class WebView;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;

    virtual void WebViewDidStartLoad(WebView&) {}

    virtual void WebViewDidFinishLoad(WebView&) {}

    virtual void WebViewDidFailLoad(WebView&, const std::string& /*description*/) {}
};

// Takes a web address for showing; false, with the reason, when it cannot.
using WebPageOpener = std::function<bool(const std::string& address, std::string& refusal)>;
// Null removes it; without one every request fails.
void SetWebPageOpener(WebPageOpener opener);

class WebView : public View
{
public:
    explicit WebView(Size frame = {});

    Color backgroundColor;
    bool scalesPageToFit = false;
    // Borrowed.
    WebViewDelegate* delegate = nullptr;

    // An http or https address goes to the page opener: start, then finish, or the opener's refusal
    // as the failure. Any other text fails with "unsupported URL".
    void LoadRequest(const std::string& address);
    // Keeps the text as the page shown.
    void LoadHTMLString(const std::string& html, const std::string& baseURL);

    const std::string& GetRequestedAddress() const { return m_Address; }

    const std::string& GetHTML() const { return m_HTML; }

private:
    std::string m_Address;
    std::string m_HTML;
};
} // namespace VorlaKit
