/*
 * Converts between a list of results and a string of two-character slices. Encode writes {7, 12}
 * as "0712", and Decode reads that back as 7 and 12. The slices carry no separator, so values must
 * lie in 0 to 99 to keep later ones aligned.
 */
#include "Game/SpriteBatch/Records/WebProgress.h"

#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/NumberParsing.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

namespace Game
{
std::u16string WebProgress::Encode(const std::vector<int32_t>& bestResults)
{
    std::u16string text;
    for (int32_t value : bestResults)
    {
        if (value <= 9)
        {
            text += kPad;
        }
        for (char c : std::to_string(value))
        {
            text += char16_t(c);
        }
    }
    return text;
}

std::vector<int32_t> WebProgress::Decode(std::u16string_view stored)
{
    std::vector<int32_t> values;
    for (size_t at = 0; at + 2 <= stored.size(); at += 2)
    {
        try
        {
            values.push_back(Managed::ParseInt16(Managed::NewString(stored.substr(at, 2))));
        }
        catch (const Managed::ManagedException&)
        {
            // Stopping, not skipping, keeps each value's index equal to its place in the string.
            break;
        }
    }
    return values;
}
} // namespace Game
