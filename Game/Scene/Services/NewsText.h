#pragma once

#include <functional>
#include <string>
#include <string_view>

// The text work of the news display, on UTF-16 text as the managed strings hold it, apart from the
// objects so it can be checked on its own.
namespace Game::Scene::NewsText
{
// The width a text takes on screen, in the units of the width it is wrapped to.
using Measure = std::function<float(std::u16string_view text)>;

// Breaks the message only after a word separator, after a date separator or at its end. A word
// whose line would reach `width` goes, with a line break before it, straight into the result; the
// line after it starts empty, so that word is not counted in its width.
std::u16string Wrap(std::u16string_view message, float width, const Measure& measure);

// Every occurrence of `link` between the link markups; the text unchanged for an empty link.
std::u16string MarkEveryLink(std::u16string_view text, std::u16string_view link);

// Marks the first link of a panel text: the open markup at the first secure link start (or, without
// one, the first plain one) and the close markup at the next word separator or the end. False, with
// the text unchanged, when the text holds neither link start.
bool MarkFirstLink(std::u16string& text);

// What the panel shows of a message and the link a click on it opens.
struct PanelText
{
    std::u16string text;
    std::u16string link;
};

// The message (after the mobile prefix on a phone) with its first link marked, and the record's
// link when it is kept and the text holds a link start; otherwise the text unmarked and no link.
PanelText ComposePanelText(std::u16string_view message, std::u16string_view link, bool mobile);

// An http or https address in printable ASCII that the engine's opener accepts.
bool IsKeptLink(std::u16string_view link);
} // namespace Game::Scene::NewsText
