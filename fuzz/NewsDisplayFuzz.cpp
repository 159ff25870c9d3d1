// Arbitrary bytes as a news record (message, name, handle, date and link, split at 0xFF bytes, each
// read as UTF-8) through the panel's text and the tweet's wrapping with a measurer of fixed glyph
// widths. No picture address is involved, so nothing is requested. No crash and no read past the
// text; the wrapping only adds line breaks; the panel text is the message with at most the two link
// markups added; and a link is kept only when it is an http or https address.
#include "Game/Scene/Services/NewsText.h"
#include "Game/Scene/Services/ServiceNames.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
namespace NewsText = Game::Scene::NewsText;
namespace N = Game::Scene::ServiceNames;

// Bytes as UTF-16 units, one unit a byte above 0x7F too: the checks need no valid UTF-8.
std::u16string Units(std::string_view bytes)
{
    std::u16string units;
    for (unsigned char c : bytes)
    {
        units += char16_t(c < 0x80 ? c : 0x100 + c);
    }
    return units;
}

std::u16string WithoutLineBreaks(std::u16string text)
{
    std::erase(text, u'\n');
    return text;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view start)
{
    if (text.size() < start.size())
    {
        return false;
    }
    for (size_t i = 0; i < start.size(); ++i)
    {
        const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] + 32) : text[i];
        if (c != start[i])
        {
            return false;
        }
    }
    return true;
}

void Check(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::u16string> fields;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int32_t i = 0; i < 5; ++i)
    {
        const size_t cut = rest.find('\xFF');
        fields.push_back(Units(rest.substr(0, cut)));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    const std::u16string& message = fields[0];
    const std::u16string& link = fields[4];
    const bool mobile = size > 0 && (data[0] & 1) != 0;

    const NewsText::PanelText panel = NewsText::ComposePanelText(message, link, mobile);
    const std::u16string shown = (mobile ? std::u16string(N::kNewsMobilePrefix) : std::u16string()) + message;
    if (panel.link.empty())
    {
        Check(panel.text == shown);
    }
    else
    {
        Check(panel.link == link && NewsText::IsKeptLink(panel.link));
        Check(StartsWithIgnoringCase(panel.link, u"http://") || StartsWithIgnoringCase(panel.link, u"https://"));
        Check(panel.text.size() == shown.size() + 2);
    }

    const float width = size > 1 ? float(data[1] % 64) : 10.0f;
    for (const std::u16string& field : fields)
    {
        const std::u16string wrapped = NewsText::Wrap(field, width,
                                                      [](std::u16string_view text)
                                                      {
                                                          float measured = 0.0f;
                                                          for (char16_t c : text)
                                                          {
                                                              measured += c == u' ' ? 0.5f : 1.0f;
                                                          }
                                                          return measured;
                                                      });
        Check(WithoutLineBreaks(wrapped) == WithoutLineBreaks(field));
        const std::u16string marked = NewsText::MarkEveryLink(wrapped, link);
        Check(link.empty() ? marked == wrapped : marked.size() >= wrapped.size());
    }
    return 0;
}
