/*
 * Wraps news messages to a width, puts markup around links and decides which link a click may
 * open. ComposePanelText joins the link steps: IsKeptLink judges the record's link first, and
 * MarkFirstLink changes the text only if that passes. No state is kept between calls.
 */
#include "Game/Scene/Services/NewsText.h"

#include "Game/Scene/Services/ServiceNames.h"
#include "Runtime/Platform/UrlOpener.h"

namespace Game::Scene::NewsText
{
namespace
{
namespace N = ServiceNames;

// The search term's date separator, which also ends a word of the wrapped message.
constexpr char16_t kDateSeparator = char16_t(N::kNewsDateSeparator[0]);
} // namespace

std::u16string Wrap(std::u16string_view message, float width, const Measure& measure)
{
    std::u16string wrapped;
    std::u16string line;
    std::u16string word;
    for (size_t i = 0; i < message.size(); ++i)
    {
        const char16_t c = message[i];
        word += c;
        if (c != N::kNewsWordSeparator && c != kDateSeparator && i + 1 != message.size())
        {
            continue;
        }
        // Reaching the width already breaks: at one unit per character and a width of 10, a line
        // of 4 and a word of 6 are split.
        if (measure(line + word) >= width)
        {
            wrapped += line;
            wrapped += N::kNewsLineBreak;
            wrapped += word;
            line.clear();
        }
        else
        {
            line += word;
        }
        word.clear();
    }
    return wrapped + line;
}

std::u16string MarkEveryLink(std::u16string_view text, std::u16string_view link)
{
    if (link.empty())
    {
        return std::u16string(text);
    }
    std::u16string marked;
    size_t at = 0;
    for (size_t found = text.find(link); found != std::u16string_view::npos; found = text.find(link, at))
    {
        marked.append(text.substr(at, found - at));
        marked += N::kNewsLinkOpen;
        marked.append(link);
        marked += N::kNewsLinkClose;
        // The search goes on behind the match in the source text, so matches do not overlap and
        // inserted markup is not searched: "aa" is marked once in "aaa".
        at = found + link.size();
    }
    marked.append(text.substr(at));
    return marked;
}

bool MarkFirstLink(std::u16string& text)
{
    const std::u16string_view secure = N::kNewsLinkStartSecure;
    const std::u16string_view start = text.find(secure) != std::u16string::npos ? secure : N::kNewsLinkStartPlain;
    const size_t p = text.find(start);
    if (p == std::u16string::npos)
    {
        return false;
    }
    text.insert(p, N::kNewsLinkOpen);
    // The scan starts on the markup just inserted, so kNewsLinkOpen must hold no word separator,
    // or the close markup would land inside it.
    size_t q = p;
    while (q < text.size() && text[q] != N::kNewsWordSeparator)
    {
        ++q;
    }
    text.insert(q, N::kNewsLinkClose);
    return true;
}

PanelText ComposePanelText(std::u16string_view message, std::u16string_view link, bool mobile)
{
    PanelText shown;
    if (mobile)
    {
        shown.text = N::kNewsMobilePrefix;
    }
    shown.text.append(message);
    if (IsKeptLink(link) && MarkFirstLink(shown.text))
    {
        shown.link = link;
    }
    return shown;
}

bool IsKeptLink(std::u16string_view link)
{
    std::string ascii;
    for (char16_t c : link)
    {
        // A link the answer should have percent-encoded is not one the opener is handed.
        if (c > 0x7E)
        {
            return false;
        }
        // The unit is at most 0x7E here, so the cast loses nothing.
        ascii += char(c);
    }
    return IsOpenableWebAddress(ascii);
}
} // namespace Game::Scene::NewsText
