/*
 * Holds the HUD's shared state: palette, textures, box buttons, message and notice lists, and
 * debug text. Native statics start out plain, and EnsureClassSetUp adds their managed strings,
 * lists and arrays once the runtime is up; ResetStatics puts both halves back. Construct fills the
 * palette, makes the indicators and ends in Initialize, which makes the buttons. LoadContent walks
 * the plan from LoadPlan and writes each texture into its slot. The rest marks up text, blurs a
 * message through an off-screen camera and stacks floating notices, and the tables at the end
 * drive both registration and clearing.
 */
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Drawing/SelectionGlow.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/HUD/OutlineTexture.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/CreditsText.h"
#include "Game/SpriteBatch/Shell/Menus/ExitButton.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/AchievementManager.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace Game
{
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// The class set-up's values of the plain statics; ResetStatics writes the same ones.
constexpr Color kSetUpGray(0.66f, 0.66f, 0.66f, 1.0f);
// The alpha is 48 on the 0 to 255 scale, like the text it shades.
constexpr Color kDropShadow(0.0f, 0.0f, 0.0f, 48.0f / 255.0f);
constexpr Vector3 kWhite3(1.0f, 1.0f, 1.0f);
constexpr Color kOnlyAlpha(0.0f, 0.0f, 0.0f, 1.0f);
constexpr Color kWhiteA0(1.0f, 1.0f, 1.0f, 0.0f);
constexpr Color kBlackA0(0.0f, 0.0f, 0.0f, 0.0f);
constexpr Color kSkyBlue(0.5f, 1.0f, 1.0f, 1.0f);
constexpr Color kOrange(1.0f, 160.0f / 255.0f, 0.0f, 1.0f);
constexpr Color kYellow(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f);
constexpr Vector2 kTitleOrigin(256.0f, 64.0f);

// The frame sheet's eight pieces, clockwise from the top-left corner; together an 80 x 80 square.
constexpr Rect kFramePieces[8] = {
    {0, 0, 24, 24},   {24, 0, 24, 24},  {56, 0, 24, 24}, {56, 24, 24, 24},
    {56, 56, 24, 24}, {24, 56, 24, 24}, {0, 56, 24, 24}, {0, 24, 24, 24},
};

// Guards EnsureClassSetUp. ResetStatics clears it to make the set-up run again.
bool g_ClassSetUp = false;

// NewArray's result is cast without a check, so the class passed in has to be that of the element
// type in the cast.
Managed::ArrayOf<VorlaEngine::Texture2D*>* NewTextures(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), length));
}

Managed::ArrayOf<Rect>* NewRects(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<Rect>*>(Managed::NewArray(Managed::ClassOf<Rect>(), length));
}

// The managed half of the class set-up, made on first use since the runtime starts after the
// native statics.
void EnsureClassSetUp()
{
    if (g_ClassSetUp)
    {
        return;
    }
    // Set before anything is allocated, so a call that came back here during the set-up would
    // return at once instead of starting over.
    g_ClassSetUp = true;
    MKHUD::strPlusOne = Managed::NewString(HudTexts::kPlusOne);
    // A list that already exists is kept with its entries, while the arrays and strings below are
    // replaced whenever the set-up runs.
    if (MKHUD::PlusOneList == nullptr)
    {
        MKHUD::PlusOneList = Managed::NewList<PlusOneNotice*>();
    }
    if (MKHUD::MessageList == nullptr)
    {
        MKHUD::MessageList = Managed::NewList<Message*>();
    }
    // The lengths here and below are the bounds LoadPlan indexes: 3 about pages, 6 multiplayer
    // pages and 24 achievements with as many icons. A longer plan needs a longer array here first.
    MKHUD::texInAbout = NewTextures(3);
    MKHUD::texInMP = NewTextures(6);
    MKHUD::rectBorderPlacement = NewRects(8);
    // Eight entries, one for each of kFramePieces, which LoadContent copies in.
    MKHUD::rectBorder = NewRects(8);
    MKHUD::texAchievement = NewTextures(24);
    MKHUD::texAchievementIcon = NewTextures(24);
    MKHUD::strEmpty = Managed::NewString("");
    // The debug text starts out equal to strEmpty, which is how DebugLine recognises that nothing
    // has been added yet.
    MKHUD::strDebugText = MKHUD::strEmpty;
    MKHUD::AchievementQueue = Managed::NewList<VorlaEngine::Texture2D*>();
    MKHUD::strParticlesActive = Managed::NewString(HudTexts::kFiller);
    MKHUD::strParticlesMsg = Managed::NewString(HudTexts::kParticlesLabel);
    MKHUD::strFPS = Managed::NewString(HudTexts::kFpsLabel);
    if (CreditsText::CreditsList == nullptr)
    {
        CreditsText::CreditsList = Managed::NewList<CreditsText>();
    }
}

// Replaces the matches from left to right and never looks again at text it has just put in.
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to)
{
    // An empty search text matches at every position, so the loop below would never end.
    if (from.empty())
    {
        return text;
    }
    // The search goes on behind the inserted text. AddRichColor relies on this, since its
    // replacements contain the marker they replace: searching from the match itself would find the
    // same marker for ever.
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Converts by way of a managed string, so it allocates and can be called only once the runtime has
// started.
std::u16string U16(const char* utf8)
{
    return std::u16string(Managed::StringView(Managed::NewString(utf8)));
}

// x 255 truncated toward zero, low eight bits; non-finite values give 0.
uint32_t ByteOf(float component)
{
    // For example 1.0 gives 255 and 0.5 gives 127. Out-of-range input wraps instead of saturating:
    // 2.0 makes 510, whose low eight bits are 254.
    const double scaled = double(component) * 255.0;
    if (!std::isfinite(scaled))
    {
        return 0;
    }
    // Converting a double that does not fit the integer type is undefined in C++, so the value is
    // brought into the 32-bit range before the cast.
    const double clamped = std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(scaled)));
    return uint32_t(int64_t(clamped)) & 0xFFu;
}

// Without a font the height counts as zero, so the layout sums in Initialize still work out,
// merely without the text's share.
float HeightOf(SpriteFont* font, const char* text)
{
    return font != nullptr ? font->Measurestring(Managed::NewString(text)).y : 0.0f;
}

// The same rule for widths; Construct uses it to place the right credits column.
float WidthOf(SpriteFont* font, const char* text)
{
    return font != nullptr ? font->Measurestring(Managed::NewString(text)).x : 0.0f;
}
} // namespace

// The plain values given from here on are written again by ResetStatics, so a changed default has
// to be changed in both places.
Managed::String* MKHUD::strPlusOne = nullptr;
bool MKHUD::ShowTitleSafeArea = false;
bool MKHUD::ShowBoundingBoxes = false;
InfoPoint* MKHUD::MessageBoxIndex = nullptr;
bool MKHUD::MessageBoxOpen = false;
bool MKHUD::showControls = false;
bool MKHUD::MessageDropShadowsEnabled = true;
Color MKHUD::ColorDropShadow = kDropShadow;
GameState MKHUD::OldState = GameState::Setup;
Message* MKHUD::msgLoading = nullptr;
Message* MKHUD::msgSaving = nullptr;
float MKHUD::msgSavingTimer = 0.0f;
float MKHUD::msgLoadingTimer = 0.0f;
Managed::List<PlusOneNotice*>* MKHUD::PlusOneList = nullptr;
Managed::List<Message*>* MKHUD::MessageList = nullptr;
MessageBox* MKHUD::CurrentMessageBox = nullptr;
Vector2 MKHUD::vecSPScore;
Vector2 MKHUD::vecTitlePos;
Vector2 MKHUD::vecTitleOrigin = kTitleOrigin;
Rect MKHUD::rectReset;
float MKHUD::ResetTimer = 0.0f;
int32_t MKHUD::ResetWidth = 0;

// The colours without a value here are default-constructed, and most of them get their real value
// in Construct. Code that runs before a HUD has been constructed does not see white in cWhite.
Color MKHUD::cWhite;
Vector3 MKHUD::cWhite3 = kWhite3;
Color MKHUD::cOnlyAlpha = kOnlyAlpha;
Color MKHUD::cWhiteA0 = kWhiteA0;
Color MKHUD::cBlack;
Color MKHUD::cBlackA0 = kBlackA0;
Color MKHUD::cBlue;
Color MKHUD::cRed;
// This 0.66 grey lasts until Construct, which writes 0.5.
Color MKHUD::cGray = kSetUpGray;
Color MKHUD::cDarkGray;
Color MKHUD::cTranslucentDim;
Color MKHUD::cTranslucent;
Color MKHUD::cTransparentBlack;
Color MKHUD::cInvisible;
Color MKHUD::cSkyBlue = kSkyBlue;
Color MKHUD::cOrange = kOrange;
Color MKHUD::cGold;
Color MKHUD::cYellow = kYellow;
Color MKHUD::cSalmon;
Color MKHUD::cGoldenrod;
Color MKHUD::cMaroon;
Color MKHUD::cMaroonA0;
Color MKHUD::cObscure;
Color MKHUD::cPink;
Color MKHUD::cGrayMedium;

// A texture static defined here also needs its entry in kTextureStatics, which both registers it
// and lets ClearHudTextureStatics forget it.
MKHUD::Tex MKHUD::btnA, MKHUD::btnB, MKHUD::btnX, MKHUD::btnY, MKHUD::btnStart, MKHUD::btnBack, MKHUD::btnLShoulder,
    MKHUD::btnRShoulder, MKHUD::btnLStick, MKHUD::btnRStick, MKHUD::btnRTrig, MKHUD::btnLTrig, MKHUD::btnDUp,
    MKHUD::btnDDown, MKHUD::btnDLeft, MKHUD::btnDRight, MKHUD::keyEscape, MKHUD::keyF5, MKHUD::keyPageUp,
    MKHUD::keyPageDown, MKHUD::keyQ, MKHUD::keyZ, MKHUD::keyC, MKHUD::keyR, MKHUD::keyDelete, MKHUD::mouseL,
    MKHUD::mouseR;
MKHUD::Tex MKHUD::texTitleCampaign, MKHUD::texTitleCustomMP, MKHUD::texTitleCustomSP, MKHUD::texTitleDeleteLevel,
    MKHUD::texTitleLevelEditor, MKHUD::texTitleCreateLevel, MKHUD::texTitleLoadLevel, MKHUD::texTitleNewLevel,
    MKHUD::texTitleOptions, MKHUD::texTitleSpecial, MKHUD::texTitlePowerups, MKHUD::texTitleMPcustom,
    MKHUD::texTitleMPofficial, MKHUD::texTitleMultiplayer, MKHUD::texTitleRemappingControls,
    MKHUD::texTitleAchievements;
// The texture arrays are managed objects, so they stay null until EnsureClassSetUp makes them.
// They are not in kTextureStatics; a reset replaces the whole array instead of clearing its slots.
MKHUD::TexArray MKHUD::texInAbout = nullptr;
MKHUD::TexArray MKHUD::texInMP = nullptr;
MKHUD::Tex MKHUD::texDropdownClick, MKHUD::texButtonClick, MKHUD::texButtonLight, MKHUD::texExitClick,
    MKHUD::texExitLight;
MKHUD::Tex MKHUD::texMboxBackgroundBorder;
Managed::ArrayOf<Rect>* MKHUD::rectBorderPlacement = nullptr;
Managed::ArrayOf<Rect>* MKHUD::rectBorder = nullptr;
MKHUD::Tex MKHUD::texMboxBackground, MKHUD::texMboxBackShadow;
MKHUD::Tex MKHUD::texIconSP, MKHUD::texIconP1, MKHUD::texIconP2, MKHUD::texIconP1mp, MKHUD::texIconP2mp;
MKHUD::Tex MKHUD::texGood, MKHUD::texPerfect, MKHUD::texLock, MKHUD::texSteamWorkshopIcon, MKHUD::texArrowUp,
    MKHUD::texArrowDown, MKHUD::texArrowLeft, MKHUD::texArrowRight, MKHUD::texResetBar;
MKHUD::Tex MKHUD::texAchieve_Flay, MKHUD::texAchieve_Rain, MKHUD::texAchieve_Mirror, MKHUD::texAchieve_Paint,
    MKHUD::texAchieve_Youth, MKHUD::texAchieve_Boss;
MKHUD::TexArray MKHUD::texAchievement = nullptr;
MKHUD::TexArray MKHUD::texAchievementIcon = nullptr;
MKHUD::Tex MKHUD::texAchievementGlow, MKHUD::texAchievementLock, MKHUD::texVolume, MKHUD::texPurple, MKHUD::texFace;
ExitButton* MKHUD::CloseButton = nullptr;
MenuButton *MKHUD::OkayButton, *MKHUD::CancelButton, *MKHUD::DeleteButton, *MKHUD::RestartButton, *MKHUD::QuitButton,
    *MKHUD::QuitSaveButton, *MKHUD::TutorialButton, *MKHUD::ControlsButton, *MKHUD::NextButton, *MKHUD::PrevButton;
MKHUD::Tex MKHUD::texIconButtonUp, MKHUD::texIconButtonDown, MKHUD::texIconButtonHighlight, MKHUD::texIconButtonDelete,
    MKHUD::texIconButtonShare, MKHUD::texWorkshopButtonUp, MKHUD::texWorkshopButtonDown,
    MKHUD::texWorkshopButtonHighlight;
Managed::String* MKHUD::strDebugText = nullptr;
Managed::String* MKHUD::strEmpty = nullptr;
VorlaEngine::Texture2D* MKHUD::texCurrentAchievement = nullptr;
Managed::List<VorlaEngine::Texture2D*>* MKHUD::AchievementQueue = nullptr;
Managed::String* MKHUD::strParticlesActive = nullptr;
Managed::String* MKHUD::strParticlesMsg = nullptr;
Managed::String* MKHUD::strFPS = nullptr;
CommandButton* MKHUD::RefButton = nullptr;

// Forgets every texture static (they name objects a scene owns, which go with it).
void ClearHudTextureStatics();

// Puts the class-wide state back to what it was before any HUD existed. The plain values are
// written here and the managed ones are made anew by the set-up at the end. Instances are not
// touched.
void MKHUD::ResetStatics()
{
    ClearHudTextureStatics();
    ShowTitleSafeArea = false;
    ShowBoundingBoxes = false;
    MessageBoxIndex = nullptr;
    MessageBoxOpen = false;
    showControls = false;
    MessageDropShadowsEnabled = true;
    ColorDropShadow = kDropShadow;
    OldState = GameState::Setup;
    msgLoading = nullptr;
    msgSaving = nullptr;
    msgSavingTimer = 0.0f;
    msgLoadingTimer = 0.0f;
    // Set to null rather than emptied: EnsureClassSetUp keeps a list it finds, so the old entries
    // would otherwise survive the reset.
    PlusOneList = nullptr;
    MessageList = nullptr;
    CurrentMessageBox = nullptr;
    vecSPScore = Vector2();
    vecTitlePos = Vector2();
    vecTitleOrigin = kTitleOrigin;
    rectReset = Rect();
    ResetTimer = 0.0f;
    ResetWidth = 0;
    // These go back to the default colour, not to their working values; the next Construct fills
    // the palette again.
    cWhite = cBlack = cBlue = cRed = cDarkGray = cTranslucentDim = cTranslucent = cTransparentBlack = Color();
    cInvisible = cGold = cSalmon = cGoldenrod = cMaroon = cMaroonA0 = cObscure = cPink = cGrayMedium = Color();
    cWhite3 = kWhite3;
    cOnlyAlpha = kOnlyAlpha;
    cWhiteA0 = kWhiteA0;
    cBlackA0 = kBlackA0;
    cGray = kSetUpGray;
    cSkyBlue = kSkyBlue;
    cOrange = kOrange;
    cYellow = kYellow;
    CloseButton = nullptr;
    OkayButton = CancelButton = DeleteButton = RestartButton = QuitButton = QuitSaveButton = TutorialButton =
        ControlsButton = NextButton = PrevButton = nullptr;
    texCurrentAchievement = nullptr;
    RefButton = nullptr;
    // Comes before the set-up below, which makes a credits list only if it finds none.
    CreditsText::ResetStatics();
    // Without clearing the flag the call below would return at once, leaving both lists null and
    // the old arrays, with their textures, in place.
    g_ClassSetUp = false;
    EnsureClassSetUp();
}

namespace
{
// The harness puts the HUD's class-wide state back before each session, as it does the shell's.
const GameStaticsReset s_MKHUDReset(&MKHUD::ResetStatics);
} // namespace

// The set-up comes first so that the shared lists and arrays exist before any instance does.
MKHUD* MKHUD::New()
{
    EnsureClassSetUp();
    return reinterpret_cast<MKHUD*>(Managed::NewObject(Managed::ClassOf<MKHUD>()));
}

// Registered as the managed constructor, hence static with the instance passed in. Besides the
// instance's fields it writes shared statics (palette, title position, indicators, credits
// indents), so constructing another HUD replaces those for everyone.
void MKHUD::Construct(MKHUD* self)
{
    EnsureClassSetUp();
    // The y is 128 below the top of the title-safe area, while the x is fixed at 640.
    vecTitlePos = Vector2(640.0f, MKMain::TITLESAFEAREA.y() + 128.0f);

    self->CreditsPos = Vector2();
    self->CreditsOffset = Vector2(0.0f, 28.0f);
    self->ShowFPSframesstring = Managed::NewString("");
    self->vec2 = Vector2(2.0f, 2.0f);
    self->vecMPIcon1 = Vector2(32.0f, 32.0f);
    self->vecMPIcon2 = Vector2(-96.0f, 32.0f);
    self->vecMPScore1 = Vector2();
    self->vecMPScore2 = Vector2();
    self->players = 1;
    const Rect& safe = MKMain::TITLESAFEAREA;
    // Centred across the safe area and 80 above its bottom edge. An area with x 64, width 1152 and
    // a bottom at 684 gives (640, 604).
    self->vecDisplayPos = Vector2(safe.x() + safe.width() * 0.5f, safe.yMax() - 80.0f);
    self->vecAchievementOrigin = Vector2(256.0f, 64.0f);
    self->appearTime = 0.25f;
    self->displayTime = 4.0f;
    self->vecOne = Vector3(255.0f, 255.0f, 255.0f);
    self->vecZero = Vector3(0.0f, 0.0f, 0.0f);
    self->strMult = Managed::NewString(HudTexts::kBlurStrength);

    // The palette has to be filled before the indicators and buttons are made: they are handed
    // cRed and cWhite as arguments, so they would get the default colours otherwise.
    cWhite = Color(1.0f, 1.0f, 1.0f, 1.0f);
    cBlack = Color(0.0f, 0.0f, 0.0f, 1.0f);
    cBlue = Color(0.0f, 0.0f, 1.0f, 1.0f);
    cRed = Color(1.0f, 0.0f, 0.0f, 1.0f);
    cGray = Color(0.5f, 0.5f, 0.5f, 1.0f);
    cDarkGray = Color(48.0f / 255.0f, 48.0f / 255.0f, 48.0f / 255.0f, 1.0f);
    cTranslucentDim = Color(1.0f, 1.0f, 1.0f, 0.25f);
    cTranslucent = Color(1.0f, 1.0f, 1.0f, 0.5f);
    cTransparentBlack = Color(0.0f, 0.0f, 0.0f, 0.0f);
    cMaroon = Color(0.5f, 0.0f, 0.0f, 1.0f);
    cMaroonA0 = Color(0.5f, 0.0f, 0.0f, 0.0f);
    cObscure = Color(0.0f, 0.0f, 0.0f, 192.0f / 255.0f);
    cPink = Color(155.0f / 255.0f, 33.0f / 255.0f, 33.0f / 255.0f, 1.0f);
    cGrayMedium = Color(177.0f / 255.0f, 177.0f / 255.0f, 177.0f / 255.0f, 1.0f);

    // The two indicators stand one above the other at the top right, clear of each other, of the
    // start-up's own caption and of the lists' page hints along the bottom.
    msgSaving = Message::New(Managed::NewString(HudTexts::kSaving), MKMain::Font36, cRed, 1.0f,
                             HorizontalPosition::Right, VerticalPosition::Top);
    msgLoading = Message::New(Managed::NewString(HudTexts::kLoading), MKMain::Font36, cRed, 1.0f,
                              HorizontalPosition::Right, VerticalPosition::Top);
    // The offset can be measured only with a loaded font. Without one it is left out and both
    // indicators keep the place Message::New gave them.
    if (MKMain::Font36 != nullptr && MKMain::Font36->Font != nullptr)
    {
        // Moves the loading indicator down by the height of the saving text, so that it starts
        // where the other ends.
        msgLoading->Position.y += MKMain::Font36->Measurestring(msgSaving->Text).y;
    }
    // Both indicators are marked persistent and go into the shared message list like any other
    // message.
    for (Message* indicator : {msgSaving, msgLoading})
    {
        indicator->Persistent = true;
        AddMessage(indicator);
    }

    CreditsText::LeftIndent = 320.0f;
    // Leaves the same 320 margin on the right as on the left, measured from the end of the
    // reference text. With a right edge at 1280 and a text 200 wide the column starts at 760.
    CreditsText::RightIndent =
        MKMain::SCREENAREA.xMax() - 320.0f - WidthOf(MKMain::Font24, CreditsText::RightColumnReference());
    CreditsText::BuildRoll();
    // Replaces the zero written above: the credits start one full screen height down.
    self->CreditsPos = Vector2(0.0f, MKMain::SCREENAREA.height());
    // Has to stay last, since Initialize reads vecMPIcon1 and cWhite, which are set above.
    self->Initialize();
}

// Derives the corner positions from the title-safe area and makes a fresh set of box buttons. The
// buttons are statics, so a second call replaces the earlier ones, and pointers kept from before
// no longer name the HUD's current buttons.
void MKHUD::Initialize()
{
    EnsureClassSetUp();
    const Rect& safe = MKMain::TITLESAFEAREA;
    vecUpperLeft = Vector2(safe.x(), safe.y());
    vecUpperRight = Vector2(safe.xMax(), safe.y());
    // With vecMPIcon1 at (32, 32) this is 128 right of the safe corner, and the text's middle lies
    // 64 below it. A digit 40 high therefore starts at 44.
    vecSPScore = Vector2(vecUpperLeft.x + vecMPIcon1.x + 96.0f,
                         vecUpperLeft.y + vecMPIcon1.y + 32.0f - HeightOf(MKMain::Font36, HudTexts::kFiller) * 0.5f);

    CloseButton = ExitButton::New();
    // ExitButton::New leaves the button visible, so it is hidden here.
    CloseButton->set_Visible(false);
    // The text buttons differ in their caption alone; font and colour are the ones current at this
    // call, so Font18 should be loaded by then.
    auto button = [](const char* caption)
    {
        return MenuButton::New(MKMain::Font18, Managed::NewString(caption), cWhite);
    };
    OkayButton = button(HudTexts::kButtonOkay);
    CancelButton = button(HudTexts::kButtonCancel);
    DeleteButton = button(HudTexts::kButtonDelete);
    RestartButton = button(HudTexts::kButtonRestart);
    QuitButton = button(HudTexts::kButtonQuit);
    ControlsButton = button(HudTexts::kButtonControls);
    NextButton = button(HudTexts::kButtonNext);
    PrevButton = button(HudTexts::kButtonPrev);
    QuitSaveButton = button(HudTexts::kButtonQuitSave);
    TutorialButton = button(HudTexts::kButtonTutorial);
    // Of the buttons made here this is the only one given the two sticky settings.
    ControlsButton->IsSticky = true;
    ControlsButton->UnstickManually = true;
    // Holds the close button and the ten text buttons through their common base. A new box button
    // has to be added here too, or it goes without the MessageBoxButton mark.
    CommandButton* const boxButtons[] = {CloseButton,    OkayButton, CancelButton,   DeleteButton,
                                         RestartButton,  QuitButton, QuitSaveButton, TutorialButton,
                                         ControlsButton, NextButton, PrevButton};
    for (CommandButton* b : boxButtons)
    {
        b->MessageBoxButton = true;
    }
}

namespace
{
// What LoadContent reads, in its order: a slot and its content name. An entry without a slot marks
// where the frame's source rectangles are laid out.
struct LoadStep
{
    // The address of the texture variable, not the texture, so that LoadContent can store its
    // result through it. For array entries it points into the managed array, so a plan must not
    // outlive the arrays it was built from.
    VorlaEngine::Texture2D** slot;
    std::string name;
};

constexpr const char* kDesktopSuffix = "PC";
constexpr const char* kAchievementPrefix = "Achievement";
constexpr const char* kAchievementIconPrefix = "AchievementIcon";
constexpr const char* kPlaceholderIcon = "AchievementIconHidden";

// Takes a zero-based index and writes a one-based number of at least two digits: 0 gives "01", 8
// gives "09", 9 gives "10" and 23 gives "24".
std::string Numbered(const char* prefix, int32_t i)
{
    return std::string(prefix) + (i < 9 ? HudTexts::kFiller : "") + std::to_string(i + 1);
}

// Lists the loads in order without loading anything. The instance is needed for texControls alone,
// as the other slots are static. EnsureClassSetUp must have run, because the addresses of array
// elements are taken here.
std::vector<LoadStep> LoadPlan(MKHUD* hud)
{
    using H = MKHUD;
    std::vector<LoadStep> plan = {
        {&hud->texControls, std::string("HudControls") + kDesktopSuffix},
        {&H::btnA, "GlyphA"},
        {&H::btnB, "GlyphB"},
        {&H::btnX, "GlyphX"},
        {&H::btnY, "GlyphY"},
        {&H::btnStart, "GlyphStart"},
        {&H::btnBack, "GlyphBack"},
        {&H::btnLShoulder, "GlyphLShoulder"},
        {&H::btnRShoulder, "GlyphRShoulder"},
        {&H::btnLStick, "GlyphLStick"},
        {&H::btnRStick, "GlyphRStick"},
        {&H::btnRTrig, "GlyphRTrigger"},
        {&H::btnLTrig, "GlyphLTrigger"},
        {&H::btnDUp, "GlyphPadUp"},
        {&H::btnDDown, "GlyphPadDown"},
        {&H::btnDLeft, "GlyphPadLeft"},
        {&H::btnDRight, "GlyphPadRight"},
        {&H::keyEscape, "KeyEscape"},
        {&H::keyF5, "KeyF5"},
        {&H::keyPageUp, "KeyPageUp"},
        {&H::keyPageDown, "KeyPageDown"},
        {&H::keyQ, "KeyQ"},
        {&H::keyZ, "KeyZ"},
        {&H::keyC, "KeyC"},
        {&H::keyR, "KeyR"},
        {&H::keyDelete, "KeyDelete"},
        {&H::mouseL, "MouseLeft"},
        {&H::mouseR, "MouseRight"},
        {&H::texTitleCampaign, "TitleCampaign"},
        {&H::texTitleCustomMP, "TitleCustomMP"},
        {&H::texTitleCustomSP, "TitleCustomSP"},
        {&H::texTitleCreateLevel, "TitleCreateLevel"},
        {&H::texTitleDeleteLevel, "TitleDeleteLevel"},
        {&H::texTitleLevelEditor, "TitleLevelEditor"},
        {&H::texTitleLoadLevel, "TitleLoadLevel"},
        {&H::texTitleNewLevel, "TitleNewLevel"},
        {&H::texTitleOptions, "TitleOptions"},
        {&H::texTitleSpecial, "TitleSpecial"},
        {&H::texTitlePowerups, "TitlePowerups"},
        {&H::texTitleMPcustom, "TitleMPCustom"},
        {&H::texTitleMPofficial, "TitleMPOfficial"},
        {&H::texTitleMultiplayer, "TitleMultiplayer"},
        {&H::texTitleRemappingControls, "TitleRemapping"},
        {&H::texTitleAchievements, std::string("TitleAchievements") + kDesktopSuffix},
        {&H::texResetBar, "HudResetBar"},
        {&(*H::texInAbout)[0], "AboutCredits"},
        {&(*H::texInAbout)[1], "AboutPage"},
        {&(*H::texInAbout)[2], "AboutLinks"},
    };
    // The sixth page is loaded before the fifth. Each name is still built from its own slot, so
    // slot 5 gets "MultiplayerPage6" and slot 4 then gets "MultiplayerPage5".
    for (int32_t slot : {0, 1, 2, 3, 5, 4})
    {
        plan.push_back({&(*H::texInMP)[slot], "MultiplayerPage" + std::to_string(slot + 1)});
    }
    plan.push_back({&H::texMboxBackgroundBorder, "BoxFrame"});
    // The marker without a slot: LoadContent copies the frame's rectangles at this point, right
    // after the frame sheet is loaded.
    plan.push_back({nullptr, ""});
    const std::pair<VorlaEngine::Texture2D**, const char*> panels[] = {
        {&H::texMboxBackground, "BoxBackground"}, {&H::texMboxBackShadow, "BoxShadow"},
        {&H::texIconSP, "ScoreIconSP"},           {&H::texIconP1, "ScoreIconP1"},
        {&H::texIconP2, "ScoreIconP2"},           {&H::texIconP1mp, "ScoreIconP1MP"},
        {&H::texIconP2mp, "ScoreIconP2MP"},       {&H::texGood, "MarkGood"},
        {&H::texPerfect, "MarkPerfect"},          {&H::texLock, "MarkLock"},
        {&H::texSteamWorkshopIcon, "MarkShared"}, {&H::texArrowUp, "ArrowUp"},
        {&H::texArrowDown, "ArrowDown"},          {&H::texArrowLeft, "ArrowLeft"},
        {&H::texArrowRight, "ArrowRight"},        {&H::texAchieve_Boss, "AchieveBoss"},
        {&H::texAchieve_Flay, "AchieveFlay"},     {&H::texAchieve_Rain, "AchieveRain"},
        {&H::texAchieve_Youth, "AchieveYouth"},   {&H::texAchieve_Mirror, "AchieveMirror"},
        {&H::texAchieve_Paint, "AchievePaint"},
    };
    for (const auto& [slot, name] : panels)
    {
        plan.push_back({slot, name});
    }
    for (int32_t i = 0; i < 24; ++i)
    {
        // Index 14 is the one picture with the desktop suffix, so its name comes out as
        // "Achievement15PC".
        plan.push_back({&(*H::texAchievement)[i], Numbered(kAchievementPrefix, i) + (i == 14 ? kDesktopSuffix : "")});
        // Every icon slot first gets the shared placeholder. The loop below names the same slots
        // again, and since the later load overwrites the earlier one, its order after this loop
        // matters.
        plan.push_back({&(*H::texAchievementIcon)[i], kPlaceholderIcon});
    }
    for (int32_t i = 0; i < 24; ++i)
    {
        plan.push_back({&(*H::texAchievementIcon)[i], Numbered(kAchievementIconPrefix, i)});
    }
    const std::pair<VorlaEngine::Texture2D**, const char*> rest[] = {
        {&H::texAchievementGlow, "AchievementGlow"},
        {&H::texAchievementLock, "AchievementLock"},
        {&H::texDropdownClick, "FaceDropdown"},
        {&H::texButtonClick, "FaceButton"},
        {&H::texButtonLight, "FaceButtonLight"},
        {&H::texExitClick, "FaceExit"},
        {&H::texExitLight, "FaceExitLight"},
        {&H::texPurple, "HudPurple"},
        {&H::texFace, "HudFace"},
        {&H::texVolume, "HudVolume"},
        {&H::texIconButtonDelete, "RowDelete"},
        {&H::texIconButtonShare, "RowShare"},
        {&H::texIconButtonUp, "RowUp"},
        {&H::texIconButtonDown, "RowDown"},
        {&H::texIconButtonHighlight, "RowHighlight"},
        {&H::texWorkshopButtonUp, "RowSharedUp"},
        {&H::texWorkshopButtonDown, "RowSharedDown"},
        {&H::texWorkshopButtonHighlight, "RowSharedHighlight"},
    };
    // Appended last; these include the exit faces that ExitButton::New reads.
    for (const auto& [slot, name] : rest)
    {
        plan.push_back({slot, name});
    }
    return plan;
}
} // namespace

// Gives the names LoadContent would ask for, in the same order and without loading. Names are not
// made unique: the placeholder icon appears 24 times, once for each achievement.
std::vector<std::string> MKHUD::ContentNamesInLoadOrder()
{
    EnsureClassSetUp();
    // Stands in for a real HUD so that LoadPlan has a texControls to take the address of; nothing
    // is written to it.
    MKHUD scratch{};
    std::vector<std::string> names;
    for (const LoadStep& step : LoadPlan(&scratch))
    {
        // Leaves out the marker, which has no content to name.
        if (step.slot != nullptr)
        {
            names.push_back(step.name);
        }
    }
    return names;
}

// The overload registered with the runtime. It hands the content manager's load to the other
// overload, which does the work with any loader.
void MKHUD::LoadContent()
{
    LoadContent([](Managed::String* name) { return Content::Load<VorlaEngine::Texture2D>(name); });
}

// Calls the loader once for each named entry of the plan and stores whatever it returns, null
// included. A slot named twice keeps the later result.
void MKHUD::LoadContent(const TextureLoader& load)
{
    EnsureClassSetUp();
    for (const LoadStep& step : LoadPlan(this))
    {
        // The marker entry: the eight frame pieces are copied into the managed rectBorder array
        // and the loader is not called.
        if (step.slot == nullptr)
        {
            for (int32_t i = 0; i < 8; ++i)
            {
                (*rectBorder)[i] = kFramePieces[i];
            }
            continue;
        }
        *step.slot = load(Managed::NewString(step.name));
    }
}

// Maps an index into HudTexts::kButtonTokens to its icon, so both lists must keep the same order.
// It differs from the order of the declarations: token 6, "[LS]", is the left stick and token 19,
// "[PD]", is page down. The table is filled anew on each call, so it gives the textures loaded at
// present.
VorlaEngine::Texture2D* MKHUD::ButtonIcon(int32_t token)
{
    VorlaEngine::Texture2D* const icons[HudTexts::kButtonTokenCount] = {
        btnA,      btnB,         btnX,         btnY,   btnStart, btnBack,  btnLStick, btnRStick, btnLTrig,
        btnRTrig,  btnLShoulder, btnRShoulder, btnDUp, btnDDown, btnDLeft, btnDRight, keyEscape, keyF5,
        keyDelete, keyPageDown,  keyPageUp,    keyQ,   keyZ,     keyC,     keyR,      mouseL,    mouseR,
    };
    // An index outside the 27 tokens gives null instead of reading past the table.
    return token >= 0 && token < HudTexts::kButtonTokenCount ? icons[token] : nullptr;
}

void MKHUD::set_ShowControls(bool value)
{
    // The click sounds only when the value really changes, so setting the same state again is
    // silent. The comparison has to come before the assignment.
    if (value != showControls && MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndMenuClick);
    }
    showControls = value;
}

Managed::List<Message*>* MKHUD::get_MessageList()
{
    EnsureClassSetUp();
    // The set-up returns early once it has run, so it would not replace a list that was set to
    // null afterwards; this check does.
    if (MessageList == nullptr)
    {
        MessageList = Managed::NewList<Message*>();
    }
    return MessageList;
}

void MKHUD::AddMessage(Message* msg)
{
    get_MessageList()->Add(msg);
}

void MKHUD::QueueAchievement(VorlaEngine::Texture2D* texture, int32_t achievementID)
{
    QueueAchievement(texture, achievementID, false);
}

// Takes one of two ways. Without the desktop service the picture is queued for the game's own
// display; with it, the sound is played here and the unlock is passed to the service by name,
// leaving the picture unused.
void MKHUD::QueueAchievement(VorlaEngine::Texture2D* texture, int32_t achievementID, bool unlockspecial)
{
    // Done before the ways part, so the notice is recorded whether or not the service is running.
    if (unlockspecial && MKMain::PlayerInfo != nullptr)
    {
        // The main menu shows its special-level notice.
        MKMain::PlayerInfo->Notice_AchievemintFirstTime = true;
    }
    // No sound is played on this way; the picture is only added to the queue.
    if (!SteamMgr::get_IsRunning())
    {
        get_AchievementQueue()->Add(texture);
        return;
    }
    // A missing sound or audio manager leaves out the sound but not the unlock below.
    if (MKMain::Audio != nullptr && AudioManager::sndAchievemint != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndAchievemint);
    }
    SteamMgr::SetAchievement(Managed::NewString(AchievementManager::ServiceName(achievementID)));
}

// Going through the accessor ensures that the array exists, even if no HUD has been made yet.
MKHUD::TexArray MKHUD::get_texAchievement()
{
    EnsureClassSetUp();
    return texAchievement;
}

Managed::List<VorlaEngine::Texture2D*>* MKHUD::get_AchievementQueue()
{
    EnsureClassSetUp();
    return AchievementQueue;
}

// Colours each span between the two markers and keeps the markers in the text. With the default
// markers and opaque red, "Press [A]" becomes "Press <color=#FF0000FF>[A]</color>". A null text is
// treated as empty, and the result is a new string.
Managed::String* MKHUD::AddRichColor(Managed::String* str, Managed::String* prompt, Managed::String* prompt2,
                                     Color color)
{
    // A null or empty prompt means the default marker, so ReplaceAll is never given an empty
    // search text here.
    const std::u16string start = prompt != nullptr && prompt->m_Length > 0 ? std::u16string(Managed::StringView(prompt))
                                                                           : U16(HudTexts::kStartMarker);
    const std::u16string end = prompt2 != nullptr && prompt2->m_Length > 0
                                   ? std::u16string(Managed::StringView(prompt2))
                                   : U16(HudTexts::kEndMarker);
    const std::u16string hex(Managed::StringView(RGBToHex(color)));
    const std::u16string open = U16(HudTexts::kColorTagOpen);
    const std::u16string endTag = U16(HudTexts::kColorTagEnd);
    std::u16string text = str != nullptr ? std::u16string(Managed::StringView(str)) : std::u16string();
    // The start marker goes back in behind the opening tag, so it takes the colour as well.
    text = ReplaceAll(std::move(text), start, open + hex + U16(HudTexts::kColorTagClose) + start);
    text = ReplaceAll(std::move(text), end, end + endTag);
    // A start marker with no end marker after it would leave the tag open. If the text holds no
    // closing tag at all, one is added at the end, so "[A" is coloured to its end.
    if (text.find(open) != std::u16string::npos && text.find(endTag) == std::u16string::npos)
    {
        text += endTag;
    }
    return Managed::NewString(text);
}

// Gives eight digits, alpha last: a grey of 0.5 with full alpha becomes "7F7F7FFF". ByteOf keeps
// each part within two digits, so eight characters and the terminator fit the buffer.
Managed::String* MKHUD::RGBToHex(Color color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, HudTexts::kHexFormat, ByteOf(color.r), ByteOf(color.g), ByteOf(color.b),
                  ByteOf(color.a));
    return Managed::NewString(buffer);
}

// Collects debug text across calls. The first line takes the place of the blank text and later
// ones are joined to it with a line break, so "a" then "b" gives "a", a break and "b". Null is
// ignored.
void MKHUD::DebugLine(Managed::String* str)
{
    EnsureClassSetUp();
    if (str == nullptr)
    {
        return;
    }
    // Compared by content, so adding an empty string first still counts as nothing added and
    // leaves no blank line at the top.
    if (Managed::StringEquals(strDebugText, strEmpty))
    {
        strDebugText = str;
        return;
    }
    strDebugText = Managed::NewString(std::u16string(Managed::StringView(strDebugText)) +
                                      U16(HudTexts::kDebugSeparator) + std::u16string(Managed::StringView(str)));
}

// Lets a one-line text carry line breaks: "One|Two" comes out as two lines. Null stays null, and
// other input gives a new string.
Managed::String* MKHUD::FormatText(Managed::String* str)
{
    if (str == nullptr)
    {
        return nullptr;
    }
    return Managed::NewString(ReplaceAll(std::u16string(Managed::StringView(str)), U16(HudTexts::kPlaceholder),
                                         U16(HudTexts::kDebugSeparator)));
}

// Draws into the batch as it stands, so the caller must have begun it, as DrawBlur does. Nothing
// is drawn without a message, a font or a batch.
void MKHUD::DrawMessageText(Message* message)
{
    if (message == nullptr || message->Font == nullptr || MKMain::SpriteBatch == nullptr)
    {
        return;
    }
    // The rich-text setting is given for each message just before its draw, so a message does not
    // depend on what the one before it used.
    MKMain::SpriteBatch->SetRichText(message->RichText, DrawPersistence::Once);
    MKMain::SpriteBatch->Drawstring(message->Font, message->Text, message->Position, message->Color);
}

// Renders the message alone into the text-blur target, then turns that picture into the glow kept
// in rtMsgBlur. The steps depend on each other: draw on the text layer, end the batch, render the
// camera, restore the layer's users, then blur.
void MKHUD::DrawBlur(Message* message)
{
    if (XNAGame::get_IsMobile() || message == nullptr)
    {
        return;
    }
    // Recorded before the checks for a batch and a camera, so requests are counted even where
    // nothing can be rendered. msgOldBlur, by contrast, is set only once the whole routine has
    // run.
    LastBlurred = message;
    ++BlurRequests;
    SpriteBatch* batch = MKMain::SpriteBatch;
    MainCamera* main = MainCamera::Instance;
    RenderTarget* target = main != nullptr ? main->rtTextBlur : nullptr;
    if (batch == nullptr || target == nullptr || target->Camera == nullptr)
    {
        return;
    }
    // Called once before the text is drawn and once after the camera has rendered, so that sprites
    // of other draws and of this one are kept apart.
    const auto clearPool = []
    {
        if (ClearSprites::Instance != nullptr)
        {
            ClearSprites::Instance->ManuallyClear();
        }
    };

    // Only the text-blur camera sees the text's layer, so the text shows in no other view.
    clearPool();
    batch->SetTextLayer(OutlineTexture::kLayer, DrawPersistence::Continuous);
    batch->Begin();
    // The outline goes into the batch ahead of the text it surrounds.
    if (message->OutlineEnabled)
    {
        DrawOutline(message);
    }
    DrawMessageText(message);
    batch->End();
    // Puts the layer back to 0. The setting above was continuous, so later text would otherwise
    // stay on the blur camera's layer.
    batch->SetTextLayer(0, DrawPersistence::Once);
    target->Camera->Render();
    clearPool();

    // Made on first use at the screen's size of that moment, then kept in the instance and reused
    // by later calls.
    if (rtMsgBlur == nullptr)
    {
        rtMsgBlur = reinterpret_cast<VorlaEngine::RenderTexture*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
        VorlaEngine::RenderTexture::Construct(rtMsgBlur, VorlaEngine::Screen::get_width(),
                                              VorlaEngine::Screen::get_height(), 0);
    }
    SelectionGlow* glow = SelectionGlow::Instance;
    if (glow == nullptr)
    {
        // Without the blur the text's own picture is shown under the pointer.
        VorlaEngine::Graphics::Blit(target->Texture, rtMsgBlur);
    }
    else
    {
        // The colour reaches the glow's material inside RenderImage, so it is set first: set after,
        // the text would glow in the colour of the last object highlighted.
        glow->GlowColor = cWhite;
        glow->RenderImage(target->Texture, rtMsgBlur);
        if (glow->GlowMaterial != nullptr)
        {
            // The strength has to be set before the blit, which draws with this same material. Its
            // property name, "_Mult", was stored in strMult by Construct.
            glow->GlowMaterial->SetFloat(strMult, 6.0f);
            VorlaEngine::Graphics::Blit(rtMsgBlur, glow->GlowMaterial, 3);
        }
        glow->texTemporary = rtMsgBlur;
    }
    msgOldBlur = message;
}

// Makes a notice at a free place and adds it to PlusOneList itself, so callers must not add it
// again. Only y is changed to find the place. With notices at (100, 200) and then (100, 160), one
// asked for at (110, 210) moves to y 152, and then to 112.
PlusOneNotice* PlusOneNotice::New(Vector2 position)
{
    EnsureClassSetUp();
    auto* notice = reinterpret_cast<PlusOneNotice*>(Managed::NewObject(Managed::ClassOf<PlusOneNotice>()));
    // A notice made where another still floats goes up a line, so quick saves stack rather than knot.
    constexpr float kLine = 48.0f;
    // Moving clear of one notice can bring the new one near another that was already passed over,
    // so the list is gone through again until nothing moves. The list's length limits the passes,
    // which keeps the loop finite.
    for (int32_t pass = 0; MKHUD::PlusOneList != nullptr && pass < MKHUD::PlusOneList->Count(); ++pass)
    {
        bool moved = false;
        for (int32_t i = 0; i < MKHUD::PlusOneList->Count(); ++i)
        {
            const PlusOneNotice* other = (*MKHUD::PlusOneList)[i];
            if (other != nullptr && std::abs(other->Position.x - position.x) < kLine &&
                std::abs(other->Position.y - position.y) < kLine)
            {
                // Exactly one line above the other is no longer a clash, because the test asks for
                // a distance of less than 48.
                position.y = other->Position.y - kLine;
                moved = true;
            }
        }
        if (!moved)
        {
            break;
        }
    }
    notice->Position = position;
    notice->MovementAmount = Vector2(64.0f, -64.0f);
    notice->Timer = 0.0f;
    notice->ColorFront = Color(1.0f, 1.0f, 1.0f, 1.0f);
    notice->ColorBack = Color(0.0f, 0.0f, 0.0f, 1.0f);
    notice->alpha = 255.0f;
    if (MKHUD::PlusOneList == nullptr)
    {
        MKHUD::PlusOneList = Managed::NewList<PlusOneNotice*>();
    }
    MKHUD::PlusOneList->Add(notice);
    return notice;
}

// Keeps the exact value in alpha, so a gradual fade loses nothing to rounding, while the two
// colours get the whole part: 200.7 is stored as such but gives them 200. A value that is not
// finite gives the colours 0.
void PlusOneNotice::set_Alpha(float value)
{
    alpha = value;
    const float whole = std::isfinite(value) ? std::trunc(value) : 0.0f;
    ColorFront.a = whole;
    ColorBack.a = whole;
}

namespace
{
using H = MKHUD;
using TexField = std::pair<const char*, VorlaEngine::Texture2D**>;

// Every texture static by its field name, in declaration order; registered so the collector keeps them.
const TexField kTextureStatics[] = {
    {"btnA", &H::btnA},
    {"btnB", &H::btnB},
    {"btnX", &H::btnX},
    {"btnY", &H::btnY},
    {"btnStart", &H::btnStart},
    {"btnBack", &H::btnBack},
    {"btnLShoulder", &H::btnLShoulder},
    {"btnRShoulder", &H::btnRShoulder},
    {"btnLStick", &H::btnLStick},
    {"btnRStick", &H::btnRStick},
    {"btnRTrig", &H::btnRTrig},
    {"btnLTrig", &H::btnLTrig},
    {"btnDUp", &H::btnDUp},
    {"btnDDown", &H::btnDDown},
    {"btnDLeft", &H::btnDLeft},
    {"btnDRight", &H::btnDRight},
    {"keyEscape", &H::keyEscape},
    {"keyF5", &H::keyF5},
    {"keyPageUp", &H::keyPageUp},
    {"keyPageDown", &H::keyPageDown},
    {"keyQ", &H::keyQ},
    {"keyZ", &H::keyZ},
    {"keyC", &H::keyC},
    {"keyR", &H::keyR},
    {"keyDelete", &H::keyDelete},
    {"mouseL", &H::mouseL},
    {"mouseR", &H::mouseR},
    {"texTitleCampaign", &H::texTitleCampaign},
    {"texTitleCustomMP", &H::texTitleCustomMP},
    {"texTitleCustomSP", &H::texTitleCustomSP},
    {"texTitleDeleteLevel", &H::texTitleDeleteLevel},
    {"texTitleLevelEditor", &H::texTitleLevelEditor},
    {"texTitleCreateLevel", &H::texTitleCreateLevel},
    {"texTitleLoadLevel", &H::texTitleLoadLevel},
    {"texTitleNewLevel", &H::texTitleNewLevel},
    {"texTitleOptions", &H::texTitleOptions},
    {"texTitleSpecial", &H::texTitleSpecial},
    {"texTitlePowerups", &H::texTitlePowerups},
    {"texTitleMPcustom", &H::texTitleMPcustom},
    {"texTitleMPofficial", &H::texTitleMPofficial},
    {"texTitleMultiplayer", &H::texTitleMultiplayer},
    {"texTitleRemappingControls", &H::texTitleRemappingControls},
    {"texTitleAchievements", &H::texTitleAchievements},
    {"texDropdownClick", &H::texDropdownClick},
    {"texButtonClick", &H::texButtonClick},
    {"texButtonLight", &H::texButtonLight},
    {"texExitClick", &H::texExitClick},
    {"texExitLight", &H::texExitLight},
    {"texMboxBackgroundBorder", &H::texMboxBackgroundBorder},
    {"texMboxBackground", &H::texMboxBackground},
    {"texMboxBackShadow", &H::texMboxBackShadow},
    {"texIconSP", &H::texIconSP},
    {"texIconP1", &H::texIconP1},
    {"texIconP2", &H::texIconP2},
    {"texIconP1mp", &H::texIconP1mp},
    {"texIconP2mp", &H::texIconP2mp},
    {"texGood", &H::texGood},
    {"texPerfect", &H::texPerfect},
    {"texLock", &H::texLock},
    {"texSteamWorkshopIcon", &H::texSteamWorkshopIcon},
    {"texArrowUp", &H::texArrowUp},
    {"texArrowDown", &H::texArrowDown},
    {"texArrowLeft", &H::texArrowLeft},
    {"texArrowRight", &H::texArrowRight},
    {"texResetBar", &H::texResetBar},
    {"texAchieve_Flay", &H::texAchieve_Flay},
    {"texAchieve_Rain", &H::texAchieve_Rain},
    {"texAchieve_Mirror", &H::texAchieve_Mirror},
    {"texAchieve_Paint", &H::texAchieve_Paint},
    {"texAchieve_Youth", &H::texAchieve_Youth},
    {"texAchieve_Boss", &H::texAchieve_Boss},
    {"texAchievementGlow", &H::texAchievementGlow},
    {"texAchievementLock", &H::texAchievementLock},
    {"texVolume", &H::texVolume},
    {"texPurple", &H::texPurple},
    {"texFace", &H::texFace},
    {"texIconButtonUp", &H::texIconButtonUp},
    {"texIconButtonDown", &H::texIconButtonDown},
    {"texIconButtonHighlight", &H::texIconButtonHighlight},
    {"texIconButtonDelete", &H::texIconButtonDelete},
    {"texIconButtonShare", &H::texIconButtonShare},
    {"texWorkshopButtonUp", &H::texWorkshopButtonUp},
    {"texWorkshopButtonDown", &H::texWorkshopButtonDown},
    {"texWorkshopButtonHighlight", &H::texWorkshopButtonHighlight},
    {"texCurrentAchievement", &H::texCurrentAchievement},
};

} // namespace

// Defined down here because it walks the table above, and declared earlier for ResetStatics. It
// covers the single textures only: the arrays are replaced by the set-up, and texControls belongs
// to an instance.
void ClearHudTextureStatics()
{
    for (const auto& [name, field] : kTextureStatics)
    {
        *field = nullptr;
    }
}

namespace
{

// The statics of type Color, registered in one loop by RegisterMKHUD. cWhite3 is a Vector3 and is
// therefore registered separately there.
const std::pair<const char*, Color*> kPalette[] = {
    {"cWhite", &H::cWhite},
    {"cOnlyAlpha", &H::cOnlyAlpha},
    {"cWhiteA0", &H::cWhiteA0},
    {"cBlack", &H::cBlack},
    {"cBlackA0", &H::cBlackA0},
    {"cBlue", &H::cBlue},
    {"cRed", &H::cRed},
    {"cGray", &H::cGray},
    {"cDarkGray", &H::cDarkGray},
    {"cTranslucentDim", &H::cTranslucentDim},
    {"cTranslucent", &H::cTranslucent},
    {"cTransparentBlack", &H::cTransparentBlack},
    {"cInvisible", &H::cInvisible},
    {"cSkyBlue", &H::cSkyBlue},
    {"cOrange", &H::cOrange},
    {"cGold", &H::cGold},
    {"cYellow", &H::cYellow},
    {"cSalmon", &H::cSalmon},
    {"cGoldenrod", &H::cGoldenrod},
    {"cMaroon", &H::cMaroon},
    {"cMaroonA0", &H::cMaroonA0},
    {"cObscure", &H::cObscure},
    {"cPink", &H::cPink},
    {"cGrayMedium", &H::cGrayMedium},
    {"ColorDropShadow", &H::ColorDropShadow},
};

// The text buttons only. CloseButton has another type, so it has its own line in RegisterMKHUD.
const std::pair<const char*, MenuButton**> kMenuButtons[] = {
    {"OkayButton", &H::OkayButton},         {"CancelButton", &H::CancelButton},
    {"DeleteButton", &H::DeleteButton},     {"RestartButton", &H::RestartButton},
    {"QuitButton", &H::QuitButton},         {"QuitSaveButton", &H::QuitSaveButton},
    {"TutorialButton", &H::TutorialButton}, {"ControlsButton", &H::ControlsButton},
    {"NextButton", &H::NextButton},         {"PrevButton", &H::PrevButton},
};

// Describes the class to the managed runtime: first the members that are listed singly, then the
// three tables, and Register last, when the description is complete. A new managed static needs an
// entry here or in one of the tables.
Managed::Class* RegisterMKHUD()
{
    using Str = Managed::String*;
    using TexArray = Managed::ArrayOf<VorlaEngine::Texture2D*>*;
    using RectArray = Managed::ArrayOf<Rect>*;
    auto builder = Managed::ClassBuilder<H>(kGameImage, "Game", "MKHUD");
    // The registered names are spelled separately from the C++ members and can differ:
    // CurrentMessageBox is registered as the private "currentMessageBox" beside its accessors.
    // LoadContent is overloaded, so the cast picks the version without parameters.
    builder.Parent<VorlaEngine::MonoBehaviour>()
        .Method<&H::Update>("Update", Managed::kMethodPrivate)
        .Method<&H::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
        .StaticField<Str>("strPlusOne", &H::strPlusOne)
        .Field<&H::CreditsPos>("CreditsPos")
        .Field<&H::CreditsOffset>("CreditsOffset")
        .StaticField<bool>("ShowTitleSafeArea", &H::ShowTitleSafeArea)
        .StaticField<bool>("ShowBoundingBoxes", &H::ShowBoundingBoxes)
        .Field<&H::ShowFPS>("ShowFPS")
        .Field<&H::ShowFPSframes>("ShowFPSframes")
        .Field<&H::ShowFPSframesDisplay>("ShowFPSframesDisplay")
        .Field<&H::ShowFPSframesstring>("ShowFPSframesstring")
        .Field<&H::ShowFPStimer>("ShowFPStimer")
        .StaticField<InfoPoint*>("MessageBoxIndex", &H::MessageBoxIndex)
        .StaticField<bool>("MessageBoxOpen", &H::MessageBoxOpen)
        .StaticField<bool>("showControls", &H::showControls, Managed::kFieldPrivate)
        .StaticField<bool>("MessageDropShadowsEnabled", &H::MessageDropShadowsEnabled)
        .Field<&H::PeakParticles>("PeakParticles")
        .StaticField<GameState>("OldState", &H::OldState)
        .StaticField<Message*>("msgLoading", &H::msgLoading)
        .StaticField<Message*>("msgSaving", &H::msgSaving)
        .StaticField<float>("msgSavingTimer", &H::msgSavingTimer)
        .StaticField<float>("msgLoadingTimer", &H::msgLoadingTimer)
        .StaticField<Managed::List<PlusOneNotice*>*>("PlusOneList", &H::PlusOneList)
        .StaticField<Managed::List<Message*>*>("MessageList", &H::MessageList)
        .StaticField<MessageBox*>("currentMessageBox", &H::CurrentMessageBox, Managed::kFieldPrivate)
        .Field<&H::vec2>("vec2")
        .Field<&H::vecMPIcon1>("vecMPIcon1")
        .Field<&H::vecMPIcon2>("vecMPIcon2")
        .Field<&H::vecUpperLeft>("vecUpperLeft")
        .Field<&H::vecUpperRight>("vecUpperRight")
        .StaticField<Vector2>("vecSPScore", &H::vecSPScore)
        .Field<&H::vecMPScore1>("vecMPScore1")
        .Field<&H::vecMPScore2>("vecMPScore2")
        .Field<&H::vecCheckSize>("vecCheckSize")
        .StaticField<Vector2>("vecTitlePos", &H::vecTitlePos)
        .StaticField<Vector2>("vecTitleOrigin", &H::vecTitleOrigin)
        .StaticField<Rect>("rectReset", &H::rectReset)
        .StaticField<float>("ResetTimer", &H::ResetTimer)
        .StaticField<int32_t>("ResetWidth", &H::ResetWidth)
        .StaticField<Vector3>("cWhite3", &H::cWhite3)
        .StaticField<TexArray>("texInAbout", &H::texInAbout)
        .StaticField<TexArray>("texInMP", &H::texInMP)
        .Field<&H::texControls>("texControls")
        .StaticField<RectArray>("rectBorderPlacement", &H::rectBorderPlacement)
        .StaticField<RectArray>("rectBorder", &H::rectBorder)
        .StaticField<TexArray>("texAchievement", &H::texAchievement)
        .StaticField<TexArray>("texAchievementIcon", &H::texAchievementIcon)
        .Field<&H::tempVec>("tempVec")
        .StaticField<ExitButton*>("CloseButton", &H::CloseButton)
        .StaticField<Str>("strDebugText", &H::strDebugText)
        .StaticField<Str>("strEmpty", &H::strEmpty)
        .Field<&H::players>("players")
        .Field<&H::vecDisplayPos>("vecDisplayPos")
        .Field<&H::vecAchievementOrigin>("vecAchievementOrigin")
        .Field<&H::AchieveScale>("AchieveScale")
        .Field<&H::appearTime>("appearTime")
        .Field<&H::displayTime>("displayTime")
        .Field<&H::timer>("timer")
        .Field<&H::stage>("stage")
        .StaticField<Managed::List<VorlaEngine::Texture2D*>*>("AchievementQueue", &H::AchievementQueue)
        .Field<&H::vecOne>("vecOne")
        .Field<&H::vecZero>("vecZero")
        .Field<&H::strMult>("strMult")
        .Field<&H::rtMsgBlur>("rtMsgBlur")
        .Field<&H::msgOldBlur>("msgOldBlur")
        .StaticField<Str>("strParticlesActive", &H::strParticlesActive)
        .StaticField<Str>("strParticlesMsg", &H::strParticlesMsg)
        .StaticField<Str>("strFPS", &H::strFPS)
        .StaticField<CommandButton*>("RefButton", &H::RefButton)
        .Field<&H::LastBlurred>("LastBlurred")
        .Field<&H::BlurRequests>("BlurRequests")
        .Field<&H::OutlineTextures>("OutlineTextures")
        .Constructor<&H::Construct>()
        .Method<&H::Initialize>("Initialize")
        .Method<static_cast<void (H::*)()>(&H::LoadContent)>("LoadContent")
        .Method<&H::get_ShowControls>("get_ShowControls")
        .Method<&H::set_ShowControls>("set_ShowControls")
        .Method<&H::AddMessage>("AddMessage")
        .Method<&H::AddRichColor>("AddRichColor")
        .Method<&H::RGBToHex>("RGBToHex")
        .Method<&H::DebugLine>("DebugLine")
        .Method<&H::FormatText>("FormatText")
        .Method<&H::DrawMessageText>("DrawMessageText")
        .Method<&H::DrawBlur>("DrawBlur")
        .Method<&H::set_CurrentMessageBox>("set_CurrentMessageBox")
        .Method<&H::get_CurrentMessageBox>("get_CurrentMessageBox");
    for (const auto& [name, field] : kPalette)
    {
        builder.StaticField<Color>(name, field);
    }
    for (const auto& [name, field] : kTextureStatics)
    {
        builder.StaticField<VorlaEngine::Texture2D*>(name, field);
    }
    for (const auto& [name, field] : kMenuButtons)
    {
        builder.StaticField<MenuButton*>(name, field);
    }
    return builder.Register();
}

// Runs the registration during static initialisation. Statics of one file are initialised from top
// to bottom, so the tables it reads have to stay above this line.
Managed::Class* const s_MKHUD = RegisterMKHUD();
// The alpha field is registered as private and reached through its accessors, as a direct write
// would leave the two colours behind.
Managed::Class* const s_PlusOneNotice = Managed::ClassBuilder<PlusOneNotice>(kGameImage, "Game", "PlusOneNotice")
                                            .Field<&PlusOneNotice::Position>("Position")
                                            .Field<&PlusOneNotice::MovementAmount>("MovementAmount")
                                            .Field<&PlusOneNotice::Timer>("Timer")
                                            .Field<&PlusOneNotice::ColorFront>("ColorFront")
                                            .Field<&PlusOneNotice::ColorBack>("ColorBack")
                                            .Field<&PlusOneNotice::alpha>("alpha", Managed::kFieldPrivate)
                                            .Method<&PlusOneNotice::get_Alpha>("get_Alpha")
                                            .Method<&PlusOneNotice::get_AlphaFloat>("get_AlphaFloat")
                                            .Method<&PlusOneNotice::set_Alpha>("set_Alpha")
                                            .Register();
} // namespace
} // namespace Game
