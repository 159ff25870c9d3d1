#pragma once

// The fixed texts of the text drawer and the text measurer: object names, the slots' first text,
// the measuring probes and the log lines.
namespace Game::TextNames
{
inline constexpr const char* kTextContainer = "Text Container";
inline constexpr const char* kTextSlot = "Text Slot";
inline constexpr const char* kInitialText = "Text";
// The measurer stores the first probe's width as the letter's and the second's rest as the space's.
inline constexpr const char16_t* kLetterProbe = u"a";
inline constexpr const char16_t* kSpaceProbe = u"a a";
inline constexpr char16_t kProbeLetter = u'a';
inline constexpr int32_t kTestStyleFontSize = 36;
inline constexpr const char* kTextPoolReadyLog = "DynamicTexter: text pool ready";
inline constexpr const char* kSpaceWidthLog = "TextSize: space width ";
} // namespace Game::TextNames
