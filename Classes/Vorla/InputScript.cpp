/*
 * Turns the text of a scripted session into commands sorted by frame. Parse cuts the text at
 * newlines and gives each line to ParseLine, which drops the comment, takes words off the front
 * and picks the argument rules by verb. The small parsers answer true or false, ParseLine turns a
 * failure into a reason, and Parse puts the line number before it. The first bad line ends the
 * work, and the caller's script is written only after the last line has passed.
 */
#include "Classes/Vorla/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
// The carriage return counts as space, so a file with CRLF line ends parses the same although
// lines are cut at the newline alone.
constexpr std::string_view kSpaces = " \t\r";

std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos)
    {
        return {};
    }
    const size_t last = text.find_last_not_of(kSpaces);
    return text.substr(first, last - first + 1);
}

// The next word, and `rest` moved past it.
std::string_view NextWord(std::string_view& rest)
{
    rest = Trim(rest);
    // For the last word find_first_of gives npos; the minimum turns it into the size, so the later
    // substr(end) yields an empty rest instead of throwing.
    const size_t end = std::min(rest.find_first_of(kSpaces), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest = Trim(rest.substr(end));
    return word;
}

// A comment starts at the first '#' outside a quoted text.
std::string_view WithoutComment(std::string_view line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        // Steps over the character after a backslash, so an escaped quote does not close the text:
        // in "a\"#b" the '#' is still quoted and stays.
        if (quoted && line[i] == '\\')
        {
            ++i;
        }
        else if (line[i] == '"')
        {
            quoted = !quoted;
        }
        else if (!quoted && line[i] == '#')
        {
            return line.substr(0, i);
        }
    }
    return line;
}

bool ParseFrame(std::string_view word, int64_t& frame)
{
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, frame);
    // Requiring the whole word refuses "12x"; an empty word or a number too large for 64 bits
    // already fails in from_chars.
    return error == std::errc() && at == end && frame >= 0 && frame <= InputScript::kMaxFrame;
}

// Read in the "C" locale whatever the process's locale is: from_chars for floats never looks at it.
bool ParseCoordinate(std::string_view word, float limit, float& value)
{
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, value);
    // from_chars also reads "inf" and "nan", and neither passes here. Both edges are allowed: with
    // a limit of 1280, "1280" passes and "1280.5" does not.
    return error == std::errc() && at == end && std::isfinite(value) && value >= 0.0f && value <= limit;
}

// A double-quoted text with \" and \\ escapes, and nothing after it.
bool ParseQuoted(std::string_view rest, std::string& text)
{
    if (rest.size() < 2 || rest.front() != '"')
    {
        return false;
    }
    std::string parsed;
    for (size_t i = 1; i < rest.size(); ++i)
    {
        const char c = rest[i];
        // A backslash before any other character is kept as it is, so \n stays two characters and
        // makes no newline.
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\'))
        {
            parsed += rest[++i];
        }
        else if (c == '"')
        {
            if (!Trim(rest.substr(i + 1)).empty())
            {
                return false;
            }
            text = std::move(parsed);
            return true;
        }
        else
        {
            parsed += c;
        }
    }
    // The line ended before a closing quote.
    return false;
}

bool EndsWithPng(std::string_view path)
{
    constexpr std::string_view kPng = ".png";
    // The strict comparison refuses a bare ".png", which has no name before the ending. Case
    // matters.
    return path.size() > kPng.size() && path.substr(path.size() - kPng.size()) == kPng;
}

// Empty when the line is well formed.
std::string ParseLine(std::string_view line, const InputScript::KeyLookup& keys, InputScriptCommand& command,
                      bool& isCommand)
{
    std::string_view rest = Trim(WithoutComment(line));
    isCommand = !rest.empty();
    if (!isCommand)
    {
        return {};
    }
    const std::string_view frameWord = NextWord(rest);
    if (!ParseFrame(frameWord, command.frame))
    {
        return "\"" + std::string(frameWord) + "\" is not a frame number from 0 to " +
               std::to_string(InputScript::kMaxFrame);
    }
    const std::string_view verb = NextWord(rest);
    using Verb = InputScriptCommand::Verb;
    if (verb == "down" || verb == "move" || verb == "up")
    {
        command.verb = verb == "down" ? Verb::Down : (verb == "move" ? Verb::Move : Verb::Up);
        const std::string_view x = NextWord(rest);
        const std::string_view y = NextWord(rest);
        // A missing word arrives empty and fails as a coordinate; a third word is left in the rest
        // and fails the last test.
        if (!ParseCoordinate(x, InputScript::kDesignWidth, command.x) ||
            !ParseCoordinate(y, InputScript::kDesignHeight, command.y) || !rest.empty())
        {
            return std::string(verb) + " needs X Y inside the 1280 x 720 screen area";
        }
        return {};
    }
    if (verb == "key" || verb == "keyup")
    {
        command.verb = verb == "key" ? Verb::Key : Verb::KeyUp;
        // The name is everything left on the line, so it may hold inner spaces. The lookup is not
        // asked about an empty name.
        command.keyCode = rest.empty() ? 0 : keys(rest);
        if (command.keyCode == 0)
        {
            return std::string(verb) + ": no key is named \"" + std::string(rest) + "\"";
        }
        return {};
    }
    if (verb == "text")
    {
        command.verb = Verb::Text;
        if (!ParseQuoted(rest, command.text))
        {
            return "text needs one double-quoted text";
        }
        return {};
    }
    if (verb == "capture")
    {
        command.verb = Verb::Capture;
        // The path is also the whole rest, taken literally: one wrapped in quotes ends in a quote
        // and is refused.
        if (!EndsWithPng(rest))
        {
            return "capture needs a path ending in .png";
        }
        command.text = std::string(rest);
        return {};
    }
    if (verb == "quit" || verb == "summary")
    {
        command.verb = verb == "quit" ? Verb::Quit : Verb::Summary;
        if (!rest.empty())
        {
            return std::string(verb) + " takes nothing after it";
        }
        return {};
    }
    return verb.empty() ? std::string("a verb must follow the frame")
                        : "\"" + std::string(verb) +
                              "\" is not a verb (down, move, up, key, keyup, text, capture, summary, quit)";
}
} // namespace

bool InputScript::Parse(std::string_view text, const KeyLookup& keys, InputScript& script, std::string& error)
{
    InputScript parsed;
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        // Steps past the newline. For "a\nb" start goes 0, 2, 4 and the loop ends; a final newline
        // adds no extra line.
        start = end + 1;
        ++lineNumber;
        if (line.find('\0') != std::string_view::npos)
        {
            error = "line " + std::to_string(lineNumber) + ": the line holds a NUL byte";
            return false;
        }
        InputScriptCommand command;
        bool isCommand = false;
        const std::string reason = ParseLine(line, keys, command, isCommand);
        if (!reason.empty())
        {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
        if (isCommand)
        {
            command.line = lineNumber;
            parsed.commands.push_back(std::move(command));
        }
    }
    // The sort must be stable: a down and an up on the same frame would otherwise be free to swap.
    // Frames 20, 5, 5 become 5, 5, 20, with the two fives in file order.
    std::stable_sort(parsed.commands.begin(), parsed.commands.end(),
                     [](const InputScriptCommand& a, const InputScriptCommand& b) { return a.frame < b.frame; });
    script = std::move(parsed);
    return true;
}
