#pragma once

#include <cstdint>

// The HUD's fixed texts: the layout characters and reference texts of messages, the button tokens,
// the box captions, the colour markup, the indicator captions, the content names of the HUD's
// textures and the credits. Equal roles share one entry.
namespace Game::HudTexts
{
// Wrapping breaks at this one character and writes kLineBreak in its place.
inline constexpr char16_t kWordSeparator = u' ';
inline constexpr char16_t kLineBreak = u'\n';
// Stands in for a box text holding a word no line of the box can take.
inline constexpr const char16_t* kLongWordFallback = u"This text does not fit its box.";
// AddButtons' blank unit is this text's width / 2.5; the icons centre on this text's height.
inline constexpr const char16_t* kSpacingReference = u"nn";
inline constexpr const char16_t* kLineHeightReference = u"Ag";

// The four-character button tokens, in the order AddButtons tests them, each with its icon.
inline constexpr int32_t kButtonTokenCount = 27;
inline constexpr int32_t kButtonTokenLength = 4;
inline constexpr const char16_t* kButtonTokens[kButtonTokenCount] = {
    u"[BA]", u"[BB]", u"[BX]", u"[BY]", u"[ST]", u"[BK]", u"[LS]", u"[RS]", u"[LT]",
    u"[RT]", u"[LB]", u"[RB]", u"[DU]", u"[DD]", u"[DL]", u"[DR]", u"[ES]", u"[F5]",
    u"[DE]", u"[PD]", u"[PU]", u"[KQ]", u"[KZ]", u"[KC]", u"[KR]", u"[ML]", u"[MR]",
};

// Box captions.
inline constexpr const char* kAffirm = "Okay";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kYes = "Yes";
inline constexpr const char* kNo = "No";
inline constexpr const char* kDelete = "Delete";
inline constexpr const char* kDeleteMulti = "Delete level";
inline constexpr const char* kPause1 = "Resume";
inline constexpr const char* kPause1Multi = "Resume match";
inline constexpr const char* kPause2 = "Restart";
inline constexpr const char* kPause3 = "Quit";
inline constexpr const char* kPause4 = "Controls";
inline constexpr const char* kInstructions1 = "Previous";
inline constexpr const char* kInstructions2 = "Next";
inline constexpr const char* kInstructions3 = "Close";

// Said in the name box in place of its question when a new level's name is left blank.
inline constexpr const char* kBlankLevelName = "A new level needs a name. Type one:";
// The box buttons' captions, in the order Initialize makes them.
inline constexpr const char* kButtonOkay = "Okay";
inline constexpr const char* kButtonCancel = "Cancel";
inline constexpr const char* kButtonDelete = "Delete";
inline constexpr const char* kButtonRestart = "Restart";
inline constexpr const char* kButtonQuit = "Quit";
inline constexpr const char* kButtonControls = "Controls";
inline constexpr const char* kButtonNext = "Next";
inline constexpr const char* kButtonPrev = "Back";
inline constexpr const char* kButtonQuitSave = "Save and quit";
inline constexpr const char* kButtonTutorial = "Tutorial";

// The indicators, the score notice and the timing overlay.
inline constexpr const char* kSaving = "Saving...";
inline constexpr const char* kLoading = "Loading...";
inline constexpr const char* kPlusOne = "+1";
inline constexpr const char* kParticlesLabel = "Particles: ";
inline constexpr const char* kFpsLabel = "FPS: ";
inline constexpr const char* kBlurStrength = "_Mult";
// Pads numbers below 10 to two digits and stands for an empty count.
inline constexpr const char* kFiller = "0";

// The text renderer's colour markup: AddRichColor wraps the span between the markers.
inline constexpr const char* kStartMarker = "[";
inline constexpr const char* kEndMarker = "]";
inline constexpr const char* kColorTagOpen = "<color=#";
inline constexpr const char* kColorTagClose = ">";
inline constexpr const char* kColorTagEnd = "</color>";
// Two hexadecimal digits per byte, red, green, blue then alpha.
inline constexpr const char* kHexFormat = "%02X%02X%02X%02X";

// DebugLine joins the lines of a frame with the separator; FormatText turns the placeholder into it.
inline constexpr const char* kDebugSeparator = "\n";
inline constexpr const char* kPlaceholder = "|";
// The editor tutorial the help box's button opens.
inline constexpr const char* kTutorialAddress = "https://www.example.com/editor-tutorial";
// The desktop service's statistics a level restart counts in.
inline constexpr const char* kRestartStat = "LevelRestarts";
inline constexpr const char* kRestartAchievementStat = "RestartAchievement";
// Shown instead of the storage indicators in the browser build.
inline constexpr const char* kWebPlayerCaption = "Progress is kept for this session only";
} // namespace Game::HudTexts
