/*
 * Turns touches on a button into target actions and hands a web view's addresses to a page opener.
 * The button acts on the first touch of the event in the wanted phase and runs the actions whose
 * mask shares a bit with the resulting control event. Web views share one opener, and the
 * delegate, when set, hears how a request went.
 */
#include "Platform/Application/AppKitControls.h"

namespace VorlaKit
{
namespace
{
WebPageOpener& PageOpener()
{
    // Created on first use, so installing an opener does not depend on the order in which globals
    // are initialised.
    static WebPageOpener opener;
    return opener;
}

bool IsWebAddress(const std::string& address)
{
    const auto startsWith = [&](const char* scheme)
    {
        const std::string prefix(scheme);
        if (address.size() <= prefix.size())
        {
            return false;
        }
        for (size_t i = 0; i < prefix.size(); ++i)
        {
            const char c = address[i];
            if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != prefix[i])
            {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}
} // namespace

Button::Button(int type, Size frame)
    : View(frame)
    , m_Type(type)
{
    takesTouches = true;
}

void Button::SetTitle(const std::string& title, uint32_t state)
{
    m_Titles[state] = title;
}

const std::string& Button::GetTitle(uint32_t state) const
{
    // Static because the function returns a reference, which must stay valid when neither the
    // state nor the normal state has a title.
    static const std::string none;
    auto found = m_Titles.find(state);
    if (found == m_Titles.end())
    {
        found = m_Titles.find(kControlStateNormal);
    }
    return found != m_Titles.end() ? found->second : none;
}

void Button::AddTarget(std::function<void(Button&)> action, uint32_t eventMask)
{
    m_Targets.push_back({std::move(action), eventMask});
}

void Button::SendActions(uint32_t event)
{
    // An action may add targets or take the button off the screen; the list is copied.
    const std::vector<Target> targets = m_Targets;
    for (const Target& target : targets)
    {
        if ((target.eventMask & event) != 0 && target.action)
        {
            target.action(*this);
        }
    }
}

void Button::TouchesBegan(const TouchEvent& event)
{
    for (const Touch& touch : event.allTouches)
    {
        if (touch.phase == kTouchBegan)
        {
            SendActions(kControlEventTouchDown);
            return;
        }
    }
}

void Button::TouchesEnded(const TouchEvent& event)
{
    for (const Touch& touch : event.allTouches)
    {
        if (touch.phase != kTouchEnded)
        {
            continue;
        }
        const Point local = ConvertFromWindow({touch.x, touch.y});
        const Size bounds = GetBounds();
        // The far edges are outside: with a width of 100, x = 0 counts as inside and x = 100 does
        // not.
        const bool inside = local.x >= 0 && local.y >= 0 && local.x < bounds.width && local.y < bounds.height;
        SendActions(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
        return;
    }
}

void SetWebPageOpener(WebPageOpener opener)
{
    PageOpener() = std::move(opener);
}

WebView::WebView(Size frame)
    : View(frame)
{
}

void WebView::LoadRequest(const std::string& address)
{
    // Stored before the check, so GetRequestedAddress also answers an address that was refused.
    m_Address = address;
    if (!IsWebAddress(address))
    {
        if (delegate != nullptr)
        {
            delegate->WebViewDidFailLoad(*this, "unsupported URL");
        }
        return;
    }
    if (delegate != nullptr)
    {
        delegate->WebViewDidStartLoad(*this);
    }
    // Remains the reported reason when no opener is set, or when one fails without writing its
    // own.
    std::string refusal = "no page opener is installed";
    const WebPageOpener& opener = PageOpener();
    const bool opened = opener && opener(address, refusal);
    if (delegate == nullptr)
    {
        return;
    }
    if (opened)
    {
        delegate->WebViewDidFinishLoad(*this);
    }
    else
    {
        delegate->WebViewDidFailLoad(*this, refusal);
    }
}

void WebView::LoadHTMLString(const std::string& html, const std::string&)
{
    m_HTML = html;
}
} // namespace VorlaKit
