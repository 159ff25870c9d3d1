// The play session's one-time content (textures, palette, the end-of-level texts and their layout,
// the bloom settings) and the per-level background placement and ambient zones of the level's style.
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

#include <string>
#include <vector>

namespace Game
{
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

namespace
{
// Slots of the shell's debug textures that the session's particle textures also fill.
constexpr int32_t kDebugFirePartSlot = 41;
constexpr int32_t kDebugShockwaveSlot = 43;

// Holds the address of a texture field, not the texture, so that LoadContent can fill static and
// per-session fields through one loop.
struct TextureSlot
{
    VorlaEngine::Texture2D** slot;
    const char* name;
};

// Every texture in the order it is loaded; the content name is the field's name.
std::vector<TextureSlot> LoadPlan(MKIngame* self)
{
    using S = MKIngame;
    // Static fields are addressed through the class and the others through the session passed in,
    // so the plan must not be used after that session is gone. A new entry here reaches both
    // LoadContent and ContentNamesInLoadOrder, and its place in the list decides when it is
    // loaded.
    return {
        {&S::texWaveDiffuseT, "texWaveDiffuseT"},
        {&S::texWaveDiffuseS, "texWaveDiffuseS"},
        {&S::texWaveDiffuseA, "texWaveDiffuseA"},
        {&S::texWaveNormalHeight, "texWaveNormalHeight"},
        {&S::texWaveNormalHeightTropics, "texWaveNormalHeightTropics"},
        {&S::texWaterBump, "texWaterBump"},
        {&self->texTargetShadow, "texTargetShadow"},
        {&self->texButtonSheathe, "texButtonSheathe"},
        {&self->texButtonLightOverlay, "texButtonLightOverlay"},
        {&self->texGlass, "texGlass"},
        {&self->texLightSource, "texLightSource"},
        {&self->texLightGlow, "texLightGlow"},
        {&self->texPowerupSlot, "texPowerupSlot"},
        {&S::texPowerupBubble, "texPowerupBubble"},
        {&S::texHateLogo, "texHateLogo"},
        {&self->texLightCircle256, "texLightCircle256"},
        {&S::texLightCircle512, "texLightCircle512"},
        {&S::texBomb, "texBomb"},
        {&S::texFXbubble, "texFXbubble"},
        {&S::texFXbubbleEffect, "texFXbubbleEffect"},
        {&S::texFXstar, "texFXstar"},
        {&S::texBloodPart01, "texBloodPart01"},
        {&S::texBloodPart02, "texBloodPart02"},
        {&S::texBloodPart03, "texBloodPart03"},
        {&S::texBloodSpray01, "texBloodSpray01"},
        {&S::texBrokenPart01, "texBrokenPart01"},
        {&S::texBrokenPart02, "texBrokenPart02"},
        {&S::texBonePart01, "texBonePart01"},
        {&S::texOilPart01, "texOilPart01"},
        {&S::texSparkPart01, "texSparkPart01"},
        {&S::texFirePart01, "texFirePart01"},
        {&S::texSmokeBase, "texSmokeBase"},
        {&S::texSmokeGlowSm, "texSmokeGlowSm"},
        {&S::texSmokePartLg, "texSmokePartLg"},
        {&S::texSmokePartSm, "texSmokePartSm"},
        {&S::texSmokePart01a, "texSmokePart01a"},
        {&S::texSmokePart01b, "texSmokePart01b"},
        {&S::texWindPart01, "texWindPart01"},
        {&S::texWindPart02, "texWindPart02"},
        {&S::texCritterEye, "texCritterEye"},
        {&S::texFirefly01, "texFirefly01"},
        {&S::texRainPart01, "texRainPart01"},
        {&S::texMachinePart01, "texMachinePart01"},
        {&S::texMachinePart02, "texMachinePart02"},
        {&S::texGravityPart01, "texGravityPart01"},
        {&S::texPowerupPart01, "texPowerupPart01"},
        {&S::texWaterPart01, "texWaterPart01"},
        {&S::texBullseyePart01, "texBullseyePart01"},
        {&S::texSnowPart01, "texSnowPart01"},
        {&S::texLeafPart01, "texLeafPart01"},
        {&S::texLeafPart02, "texLeafPart02"},
        {&S::texCritterShockOverlay, "texCritterShockOverlay"},
        {&S::texBloodBackground, "texBloodBackground"},
        {&S::texBloodSpatter01, "texBloodSpatter01"},
        {&S::texBloodSpatter02, "texBloodSpatter02"},
        {&S::texBloodSpatter03, "texBloodSpatter03"},
        {&S::texBloodSpatter04, "texBloodSpatter04"},
        {&S::texOilSpatter01, "texOilSpatter01"},
        {&S::texCharMark01, "texCharMark01"},
        {&S::texWaterSpatter01, "texWaterSpatter01"},
        {&S::texWaterSpray01, "texWaterSpray01"},
        {&S::texLaserImpact01, "texLaserImpact01"},
        {&S::texGravityImpact01, "texGravityImpact01"},
        {&S::texColoredBlockPop, "texColoredBlockPop"},
        {&S::texExplosionFlash, "texExplosionFlash"},
        {&S::texFire, "texFire"},
        {&S::texHeat, "texHeat"},
        {&S::texElectricity, "texElectricity"},
        {&S::texShockwave, "texShockwave"},
        {&S::texShockwaveFX, "texShockwaveFX"},
        {&S::texSplash01, "texSplash01"},
        {&S::texSplash01Normal, "texSplash01Normal"},
        {&S::texBossShieldSpectrum, "texBossShieldSpectrum"},
        {&self->texElevatorMask, "texElevatorMask"},
        {&S::texTarget, "texTarget"},
        {&S::texTargetFillBar, "texTargetFillBar"},
        {&S::texTargetFillRed, "texTargetFillRed"},
        {&S::texTargetArrow, "texTargetArrow"},
        {&self->texTargetFillColor, "texTargetFillColor"},
        {&self->texPreviewArrow, "texPreviewArrow"},
        {&self->texPreviewDot, "texPreviewDot"},
        {&self->texDebugVert, "texDebugVert"},
    };
}

// Does nothing when the debug array is missing or too short, so the session loads without it; slot
// 43 needs a length of at least 44.
void StoreDebugTexture(int32_t slot, VorlaEngine::Texture2D* texture)
{
    if (MKMain::texDebug != nullptr && slot < MKMain::texDebug->Length())
    {
        (*MKMain::texDebug)[slot] = texture;
    }
}

Managed::String* Text(const char* text)
{
    return Managed::NewString(text);
}

// The choice is made when the text is built, so the platform flag has to be settled before
// LoadContent runs.
const char* Wording(const char* desktop, const char* touch)
{
    return MKMain::IsOnPC ? desktop : touch;
}

// The position follows from the alignment, and LoadContent reads it back from some of these
// messages to place other rows beneath them.
Message* Aligned(const char* text, SpriteFont* font, float time, VerticalPosition vpos)
{
    return Message::New(Text(text), font, MKHUD::cWhite, time, HorizontalPosition::Center, vpos);
}

// Starts at the origin and relies on LoadContent to set both coordinates once the neighbouring
// texts can be measured.
Message* Unplaced(const char* text)
{
    return Message::New(Text(text), MKMain::Font24, MKHUD::cWhite, 0.0f, Vector2(0.0f, 0.0f));
}

// The size of the message's text in its own font; nothing without a font.
Vector2 SizeOf(Message* msg)
{
    // With no font the height counts as 0, so the rows that follow are kept apart by their gaps
    // alone.
    return msg->Font != nullptr ? msg->Font->Measurestring(msg->Text) : Vector2(0.0f, 0.0f);
}

// Builds a new managed string and swaps it in; the message's position is not touched, so a longer
// text does not move its row.
void Prefix(Message* msg, const char* prefix)
{
    std::u16string text(Managed::StringView(Text(prefix)));
    text += Managed::StringView(msg->Text);
    msg->Text = Managed::NewString(std::u16string_view(text));
}

// The channels are summed without a limit here, so a sum can go above 1.
Color Plus(Color c, Color d)
{
    return Color(c.r + d.r, c.g + d.g, c.b + d.b, c.a + d.a);
}

// Width over height of the device screen, or of the design screen area while there is no screen.
float AspectRatio()
{
    const int32_t width = VorlaEngine::Screen::get_width();
    const int32_t height = VorlaEngine::Screen::get_height();
    // Either side can be 0 while there is no screen, and dividing then would give no usable ratio.
    // A screen of 1280 by 720 gives about 1.78.
    if (width > 0 && height > 0)
    {
        return float(width) / float(height);
    }
    const Rect& area = MKMain::SCREENAREA;
    // The result 0 lies outside both bands in PrepSpecialLevelBackgrounds, so the default origin
    // is kept.
    return area.height() > 0.0f ? area.width() / area.height() : 0.0f;
}

// The y of the background's origin for one style, with one value for each band of screen ratios
// that PrepSpecialLevelBackgrounds recognises.
struct StyleOrigins
{
    LevelStyle style;
    float wide;
    float medium;
};

// Each style appears once, so at most one row applies. A style without a row keeps the default y
// of 480.
constexpr StyleOrigins kStyleOrigins[] = {
    {LevelStyle::Storm, 507.0f, 483.0f},  {LevelStyle::Swamp, 526.0f, 481.0f}, {LevelStyle::Tropics, 508.0f, 537.0f},
    {LevelStyle::Autumn, 490.0f, 457.0f}, {LevelStyle::Debug, 544.0f, 502.0f}, {LevelStyle::Snowy, 458.0f, 499.0f},
    {LevelStyle::Desert, 600.0f, 560.0f},
};
} // namespace

// Lists the names without loading anything.
std::vector<std::string> MKIngame::ContentNamesInLoadOrder()
{
    // The plan needs a session whose fields it can point at. This one is never written through the
    // slots and serves only to give addresses, and the names outlive it because they are copied
    // into strings.
    MKIngame scratch{};
    std::vector<std::string> names;
    for (const TextureSlot& step : LoadPlan(&scratch))
    {
        names.push_back(step.name);
    }
    return names;
}

void MKIngame::LoadBloomSettings()
{
    BloomSamples = 4;
    BloomFraction = 4.0f;
    // An array that is already long enough is reused and only its first four values are written; a
    // missing or shorter one is replaced.
    if (BloomRatios == nullptr || BloomRatios->Length() < 4)
    {
        BloomRatios = reinterpret_cast<Managed::ArrayOf<float>*>(Managed::NewArray(Managed::ClassOf<float>(), 4));
    }
    const float ratios[] = {1.0f, 0.9f, 0.7f, 0.3f};
    for (int32_t i = 0; i < 4; ++i)
    {
        (*BloomRatios)[i] = ratios[i];
    }
}

// The normal entry: it hands the other overload a loader that reads textures from the content
// store, while a caller with its own loader can use that overload directly.
void MKIngame::LoadContent()
{
    LoadContent([](Managed::String* name) { return Content::Load<VorlaEngine::Texture2D>(name); });
}

// Reads the screen areas, the fonts, the HUD colours and the platform flag, so those have to be
// set up first. The steps depend on each other: texts are created, then placed by their measured
// sizes, then given their touch prefixes, and finally handed to the HUD.
void MKIngame::LoadContent(const TextureLoader& load)
{
    LoadBloomSettings();
    const float w = MKMain::SCREENAREA.width();
    const float h = MKMain::SCREENAREA.height();
    // The four areas lie outside the screen. The left one spans x -576 to -64, the right one
    // starts 64 past the right edge and the lower one 128 below the bottom; the upper one ends
    // exactly at y 0. For a width of 1280 the right one starts at 1344.
    BoundLeft = Rect(-576.0f, 0.0f, 512.0f, 2048.0f);
    BoundRight = Rect(w + 64.0f, 0.0f, 512.0f, 2048.0f);
    BoundDown = Rect(-64.0f, h + 128.0f, w + 128.0f, 1024.0f);
    BoundUp = Rect(-1024.0f, -1024.0f, w + 1024.0f, 1024.0f);
    // Fresh lists drop whatever aim was still waiting, so no old pull can turn into a flick after
    // loading.
    TargetAimList[0] = Managed::NewList<Vector2>();
    TargetAimList[1] = Managed::NewList<Vector2>();

    for (const TextureSlot& step : LoadPlan(this))
    {
        *step.slot = load(Text(step.name));
        // The field's address identifies the two textures that the debug array shares. The copy is
        // made straight after the load, when the field holds its new value.
        if (step.slot == &texFirePart01)
        {
            StoreDebugTexture(kDebugFirePartSlot, texFirePart01);
        }
        else if (step.slot == &texShockwave)
        {
            StoreDebugTexture(kDebugShockwaveSlot, texShockwave);
        }
    }

    if (ColorList == nullptr)
    {
        ColorList = Managed::NewList<Color>();
    }
    // The list object is kept if it exists, and emptying it stops a second load from appending the
    // ten colours again. Their order fixes the index of each colour.
    ColorList->Clear();
    const Color alpha = MKHUD::cOnlyAlpha;
    const Color palette[] = {
        Plus(Color::white(), alpha),      Plus(Color::red(), alpha),     Color(1.0f, 0.5f, 0.0f, 1.0f),
        Plus(Color::yellow(), alpha),     Color(0.5f, 1.0f, 0.0f, 1.0f), Plus(Color::blue(), alpha),
        Plus(Color::magenta(), alpha),    Color(1.0f, 0.5f, 0.5f, 1.0f), Color(0.5f, 0.25f, 0.0f, 1.0f),
        Color(0.25f, 0.25f, 0.25f, 1.0f),
    };
    for (const Color& c : palette)
    {
        ColorList->Add(c);
    }

    msgEndLevel = Aligned(SessionTexts::kEndLevel, MKMain::Font24, 0.0f, VerticalPosition::Bottom);
    msgEverythingDied = Aligned(SessionTexts::kEverythingDied, MKMain::Font48, 3.0f, VerticalPosition::Center);
    msgReadMessage = Aligned(Wording(SessionTexts::kReadMessagePC, SessionTexts::kReadMessageTouch), MKMain::Font24,
                             0.0f, VerticalPosition::Bottom);
    mboxPause = MessageBox::New(Text(SessionTexts::kPauseBox), MKMain::Font48, MessageBoxPrompt::Paused, 640, 480);
    msgResetLevel = Aligned(SessionTexts::kResetLevel, MKMain::Font36, 0.0f, VerticalPosition::Center);
    msgFailureRestart = Unplaced(Wording(SessionTexts::kFailureRestartPC, SessionTexts::kFailureRestartTouch));
    msgFailureQuit = Unplaced(Wording(SessionTexts::kFailureQuitPC, SessionTexts::kFailureQuitTouch));
    msgVictoryNext = Unplaced(Wording(SessionTexts::kVictoryNextPC, SessionTexts::kVictoryNextTouch));
    msgVictoryMenu = Aligned(Wording(SessionTexts::kVictoryMenuPC, SessionTexts::kVictoryMenuTouch), MKMain::Font24,
                             0.0f, VerticalPosition::Center);
    msgVictoryIns = Aligned(Wording(SessionTexts::kVictoryInsPC, SessionTexts::kVictoryInsTouch), MKMain::Font24, 0.0f,
                            VerticalPosition::Center);
    msgSpecialComplete = Aligned(SessionTexts::kSpecialComplete, MKMain::Font48, 0.0f, VerticalPosition::Center);
    msgSpecialRetry = Unplaced(SessionTexts::kSpecialRetry);
    msgSpecialQuit = Unplaced(SessionTexts::kSpecialQuit);
    const Color black = MKHUD::cBlack;
    // The outline follows the size of the text: these messages use the 24 font and get a width of
    // 1, while the 36 and 48 fonts in the next loop get 2.
    for (Message* msg : {msgEndLevel, msgReadMessage, msgVictoryMenu, msgVictoryIns})
    {
        msg->AddOutline(1.0f, black);
    }
    for (Message* msg : {msgEverythingDied, msgResetLevel, msgSpecialComplete})
    {
        msg->AddOutline(2.0f, black);
    }

    // The clickable rows sit under the big message, a wider gap on the desktop where a pointer aims.
    const float gap = MKMain::IsOnPC ? 64.0f : 24.0f;
    const Vector2 centre(MKMain::TITLESAFEAREA.x() + MKMain::TITLESAFEAREA.width() * 0.5f,
                         MKMain::TITLESAFEAREA.y() + MKMain::TITLESAFEAREA.height() * 0.5f);
    // Both the failure rows and the victory rows hang from this height. With the big message at y
    // 300, a text height of 60 and the desktop gap of 64, it is 424.
    const float belowDied = msgEverythingDied->Position.y + SizeOf(msgEverythingDied).y + gap;
    msgFailureRestart->Position.y = belowDied;
    // Placement runs from top to bottom, because each row needs the final y and the height of the
    // one above it.
    msgFailureQuit->Position.y = msgFailureRestart->Position.y + SizeOf(msgFailureRestart).y + 16.0f;
    // The lower row is centred and then shifted 16 to the left; with the centre at 640 and a width
    // of 200 it starts at 524. The upper row copies this x so that both begin on the same line.
    msgFailureQuit->Position.x = centre.x - 0.5f * SizeOf(msgFailureQuit).x - 16.0f;
    msgFailureRestart->Position.x = msgFailureQuit->Position.x;
    msgVictoryNext->Position.y = belowDied;
    msgVictoryMenu->Position.y = msgVictoryNext->Position.y + SizeOf(msgVictoryNext).y + 16.0f;
    // The next row takes over the x that the menu row received from its centred alignment. The
    // third victory text shares the next row's height and keeps its own x.
    msgVictoryNext->Position.x = msgVictoryMenu->Position.x;
    msgVictoryIns->Position.y = msgVictoryNext->Position.y;
    // The special-level rows repeat the scheme of the failure rows, but hang from their own
    // headline, whose position and height can differ.
    msgSpecialRetry->Position.y = msgSpecialComplete->Position.y + SizeOf(msgSpecialComplete).y + gap;
    msgSpecialQuit->Position.y = msgSpecialRetry->Position.y + SizeOf(msgSpecialRetry).y + 16.0f;
    msgSpecialQuit->Position.x = centre.x - 0.5f * SizeOf(msgSpecialQuit).x - 16.0f;
    msgSpecialRetry->Position.x = msgSpecialQuit->Position.x;
    // These five were created without an alignment and have no outline yet; the two aligned
    // victory texts got theirs above and are left out here.
    for (Message* msg : {msgFailureRestart, msgFailureQuit, msgVictoryNext, msgSpecialRetry, msgSpecialQuit})
    {
        msg->AddOutline(1.0f, black);
    }
    for (Message* msg : {msgFailureRestart, msgFailureQuit, msgVictoryNext, msgVictoryMenu, msgVictoryIns,
                         msgSpecialRetry, msgSpecialQuit})
    {
        // Called once the rows have their final positions. On touch devices the prefixes are added
        // only afterwards, so they play no part in the sizes measured above.
        msg->StoreDimensions();
    }

    // Seven texts get a prefix on touch devices: four take the quit one and three the go-on one. A
    // clickable text added later has to join one of the two groups to get its prefix.
    if (!MKMain::IsOnPC)
    {
        for (Message* msg : {msgFailureQuit, msgSpecialQuit, msgVictoryMenu, msgVictoryIns})
        {
            Prefix(msg, SessionTexts::kTouchPrefixQuit);
        }
        for (Message* msg : {msgFailureRestart, msgSpecialRetry, msgVictoryNext})
        {
            Prefix(msg, SessionTexts::kTouchPrefixGoOn);
        }
    }
    // The sensitivity messages are not created here and may be absent, hence the null test both
    // here and in the registration loop.
    for (Message* msg : {msgSensitivity0, msgSensitivity1, msgSensitivity2})
    {
        if (msg != nullptr)
        {
            msg->AddOutline(2.0f, black);
        }
    }
    // Registration comes last, so the HUD receives the texts with their wording, outlines and
    // places complete.
    for (Message* msg : {msgEndLevel, msgEverythingDied, msgReadMessage, msgResetLevel, msgFailureRestart,
                         msgFailureQuit, msgSensitivity0, msgSensitivity1, msgSensitivity2, msgSpecialComplete,
                         msgSpecialQuit, msgSpecialRetry, msgVictoryMenu, msgVictoryNext, msgVictoryIns})
    {
        if (msg != nullptr)
        {
            MKHUD::AddMessage(msg);
        }
    }
    if (mboxPause != nullptr && mboxPause->Input != nullptr)
    {
        for (int32_t i = 0; i < mboxPause->Input->Length(); ++i)
        {
            // Empty entries are skipped, and a box without an input array simply gets no buttons
            // from this step.
            if ((*mboxPause->Input)[i] != nullptr)
            {
                (*mboxPause->Input)[i]->AddButtons();
            }
        }
    }
    // PrepSpecialLevelBackgrounds places the background at this point, so LoadContent has to run
    // before it.
    vecCenterScreen = centre;
}

// Restores the default origin and position first, so a level never inherits the offset of the
// previous level's style. The ambient zones and the origin are then chosen independently: the
// origin is set even without a particle manager.
void MKIngame::PrepSpecialLevelBackgrounds()
{
    vecBackgroundOrigin = Vector2(640.0f, 480.0f);
    vecBackgroundPos = vecCenterScreen;
    const Level* level = LevelCurrent;
    ParticleManager* particles = MKMain::ParticleManager;
    if (particles != nullptr)
    {
        // Made before the level is tested, so the splash effect exists for every style and even
        // when there is no current level.
        particles->peRainSplash = particles->CreateFX_RainSplash();
    }
    if (level == nullptr)
    {
        return;
    }
    if (particles != nullptr)
    {
        switch (level->LevelStyle)
        {
            case LevelStyle::Storm:
                // Rain is too heavy for the phones.
                if (!XNAGame::get_IsMobile())
                {
                    particles->CreateFX_RainZone();
                }
                break;
            case LevelStyle::Swamp:
                // One group of fireflies for each of the four diagonal directions.
                for (const Vector2 dir : {Vector2(1, 1), Vector2(-1, 1), Vector2(1, -1), Vector2(-1, -1)})
                {
                    particles->CreateFX_Fireflies(dir);
                }
                break;
            case LevelStyle::Autumn:
                particles->CreateFX_LeafZone1();
                particles->CreateFX_LeafZone2();
                break;
            case LevelStyle::Snowy:
                particles->CreateFX_SnowZone();
                break;
            // The remaining styles have no ambient particles of their own.
            default:
                break;
        }
    }
    const float r = AspectRatio();
    // The bands are open ranges around common ratios: 1280 by 720 is about 1.78 and counts as
    // wide, 1280 by 800 is 1.6 and counts as medium. 1024 by 768 is about 1.33 and fits neither,
    // as does exactly 1.5.
    const bool wide = r > 1.7f && r < 1.8f;
    const bool medium = !wide && r > 1.5f && r < 1.65f;
    for (const StyleOrigins& row : kStyleOrigins)
    {
        if (row.style == level->LevelStyle && (wide || medium))
        {
            // Only y changes, and x stays at 640. A Storm level gets 507 on a wide screen, 483 on
            // a medium one and keeps 480 on others.
            vecBackgroundOrigin.y = wide ? row.wide : row.medium;
        }
    }
}
} // namespace Game
