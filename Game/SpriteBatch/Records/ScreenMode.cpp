/*
 * Turns a stored options document, or a pair of list indices, into a window size and a full-screen
 * flag. ReadStored gathers the values into locals and passes them to OfChoice, the one place that
 * checks the indices and writes the mode. That order is what leaves the caller's mode unchanged on
 * every failure.
 */
#include "Game/SpriteBatch/Records/ScreenMode.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Game
{
namespace
{
// The options record's defaults for the fields read here.
constexpr int32_t kDefaultAspect = 1;
constexpr int32_t kDefaultResolution = 3;

// A whole decimal number that fits 32 bits, as the serializer writes one (surrounding blanks allowed).
bool ReadInt(const pugi::xml_node& element, int32_t& value)
{
    // An element without text yields an empty string here, so strtol consumes nothing and the read
    // fails; an empty element is therefore an error, while an absent one keeps its default.
    const char* text = element.child_value();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long read = std::strtol(text, &end, 10);
    // The explicit 32-bit limits matter where long is 64 bits wide: 3000000000 then parses without
    // an error but must still be refused.
    if (end == text || errno != 0 || read < INT32_MIN || read > INT32_MAX)
    {
        return false;
    }
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
    {
        ++end;
    }
    // Written before the last check, so text such as "12abc" returns false with value already 12;
    // callers must not use value after a failure.
    value = int32_t(read);
    return *end == '\0';
}
} // namespace

bool ScreenMode::OfChoice(int32_t aspect, int32_t resolution, bool fullScreen, ScreenMode& mode)
{
    // Both indices are checked before the table is read, because they can come straight from a
    // file.
    if (aspect < 0 || aspect >= kAspectRatios || resolution < 0 || resolution >= kResolutionsPerAspect)
    {
        return false;
    }
    mode.width = kSizes[aspect][resolution][0];
    mode.height = kSizes[aspect][resolution][1];
    mode.fullScreen = fullScreen;
    return true;
}

bool ScreenMode::ReadStored(std::string_view document, ScreenMode& mode, std::string& error)
{
    pugi::xml_document parsed;
    const pugi::xml_parse_result result = parsed.load_buffer(document.data(), document.size());
    if (!result)
    {
        error = std::string("not an XML document (") + result.description() + ")";
        return false;
    }
    const pugi::xml_node root = parsed.document_element();
    if (std::strcmp(root.name(), "PlayerOptionsInfo") != 0)
    {
        error = "not an options document";
        return false;
    }
    bool fullScreen = false;
    if (const pugi::xml_node element = root.child("FullScreen"))
    {
        const std::string_view text = element.child_value();
        if (text != "true" && text != "false")
        {
            error = "FullScreen is neither true nor false";
            return false;
        }
        fullScreen = text == "true";
    }
    int32_t aspect = kDefaultAspect;
    int32_t resolution = kDefaultResolution;
    // The two coordinates default independently: with x = 2 and no y the choice is (2, 3), which
    // is 1680 by 1050.
    if (const pugi::xml_node element = root.child("Resolution"))
    {
        const pugi::xml_node x = element.child("x");
        const pugi::xml_node y = element.child("y");
        if ((x && !ReadInt(x, aspect)) || (y && !ReadInt(y, resolution)))
        {
            error = "Resolution holds a value that is not a whole number";
            return false;
        }
    }
    if (!OfChoice(aspect, resolution, fullScreen, mode))
    {
        error = "Resolution (" + std::to_string(aspect) + ", " + std::to_string(resolution) + ") is in no list";
        return false;
    }
    return true;
}
} // namespace Game
