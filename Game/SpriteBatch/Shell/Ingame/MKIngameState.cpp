// The play session's construction and the rest of its state: the statics with their defaults, the
// instance fields the constructor builds, the aiming-aid penalty and the reset between game starts.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MenuButton.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Object.h"

namespace Game
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// Holds the session's class-wide state and builds its instances. New allocates the object, runs
// Construct and then SetFrameDefaults; Construct makes the shared arrays first and finishes with
// Initialize. EnsureClassArrays creates just what is null and ResetStatics sets those pointers
// back to null, so a session built after a reset gets new arrays. A static that changes during
// play needs a line in a reset function as well as its definition, or its last value carries over
// into the next game.
Managed::List<Managed::Object*>* MKIngame::JunkList = nullptr;
float MKIngame::EndLevelCircleSize = 0.0f;
float MKIngame::EndLevelWait = 0.0f;
// Null until EnsureClassArrays makes it with two entries of 1.0, so code that reads it must run
// after a session has been built.
Managed::ArrayOf<float>* MKIngame::Sensitivity = nullptr;
// ResetGhostTrail repeats the values of these four timers; a new default has to be entered in both
// places.
float MKIngame::GhostAllowedTime = 5.0f;
float MKIngame::GhostCurrentTime = 0.0f;
float MKIngame::GhostAllowedDotTime = 0.5f;
float MKIngame::GhostDotTime = 0.0f;
Vector2 MKIngame::vec2(2.0f, 2.0f);
Vector2 MKIngame::vec64(64.0f, 64.0f);
Vector2 MKIngame::vec256(256.0f, 256.0f);
// ResetStatics writes this same pair again, so a change here alone would last only until the first
// reset.
Vector2 MKIngame::vecBackgroundOrigin(640.0f, 360.0f);
Vector2 MKIngame::vecCenterScreen(0.0f, 0.0f);
Vector2 MKIngame::vecBackgroundPos(0.0f, 0.0f);
Vector2 MKIngame::vecFireOffset(0.0f, -128.0f);
float MKIngame::fireTimer = 0.0f;
Vector2 MKIngame::vecHateLogoOffsetL(-2.0f, 32.0f);
Vector2 MKIngame::vecHateLogoOffsetR(2.0f, 32.0f);
Vector2 MKIngame::vecHateLogoOrigin(64.0f, 32.0f);
VorlaEngine::Texture2D* MKIngame::texLight_MaskBackup = nullptr;
bool MKIngame::UpdateFirstBlood = true;
// The texture pointers from here on start as null and are only dropped by ResetStatics, which
// destroys no texture. A new one needs its own line there, or it would go on pointing at a texture
// of a scene that is gone.
VorlaEngine::Texture2D* MKIngame::texWaveDiffuseT = nullptr;
VorlaEngine::Texture2D* MKIngame::texWaveDiffuseS = nullptr;
VorlaEngine::Texture2D* MKIngame::texWaveDiffuseA = nullptr;
VorlaEngine::Texture2D* MKIngame::texWaveNormalHeight = nullptr;
VorlaEngine::Texture2D* MKIngame::texWaveNormalHeightTropics = nullptr;
VorlaEngine::Texture2D* MKIngame::texWaterBump = nullptr;
VorlaEngine::Texture2D* MKIngame::texPowerupBubble = nullptr;
VorlaEngine::Texture2D* MKIngame::texHateLogo = nullptr;
VorlaEngine::Texture2D* MKIngame::texLightCircle512 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBomb = nullptr;
VorlaEngine::Texture2D* MKIngame::texFXbubble = nullptr;
VorlaEngine::Texture2D* MKIngame::texFXbubbleEffect = nullptr;
VorlaEngine::Texture2D* MKIngame::texSmokeBase = nullptr;
VorlaEngine::Texture2D* MKIngame::texSmokeGlowSm = nullptr;
VorlaEngine::Texture2D* MKIngame::texSmokePart01b = nullptr;
VorlaEngine::Texture2D* MKIngame::texWindPart01 = nullptr;
VorlaEngine::Texture2D* MKIngame::texBloodBackground = nullptr;
VorlaEngine::Texture2D* MKIngame::texExplosionFlash = nullptr;
VorlaEngine::Texture2D* MKIngame::texShockwave = nullptr;
VorlaEngine::Texture2D* MKIngame::texShockwaveFX = nullptr;
VorlaEngine::Texture2D* MKIngame::texTarget = nullptr;
VorlaEngine::Texture2D* MKIngame::texTargetFillBar = nullptr;
VorlaEngine::Texture2D* MKIngame::texTargetFillRed = nullptr;
VorlaEngine::Texture2D* MKIngame::texTargetArrow = nullptr;
VorlaEngine::Texture2D* MKIngame::texBGtropicalMask = nullptr;
VorlaEngine::Texture2D* MKIngame::texBGswampMask = nullptr;
VorlaEngine::Texture2D* MKIngame::texBGautumnMask = nullptr;
VorlaEngine::Texture2D* MKIngame::texNonProLSOMask = nullptr;
bool MKIngame::IsDrawing = false;

namespace
{
// Both the element class and the cast come from T, so the array's real type and the pointer's type
// cannot drift apart.
template <typename T>
Managed::ArrayOf<T>* ArrayOfTwo()
{
    return reinterpret_cast<Managed::ArrayOf<T>*>(Managed::NewArray(Managed::ClassOf<T>(), 2));
}

// The same for a length given by the caller; the bloom arrays use it with four entries.
template <typename T>
Managed::ArrayOf<T>* ArrayOf(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T>*>(Managed::NewArray(Managed::ClassOf<T>(), length));
}

Managed::String* Text(const char* text)
{
    return Managed::NewString(text);
}

// Reads the font from MKMain at the moment of the call, so the session should be built once the
// font is there.
MenuButton* EndButton(const char* text)
{
    return MenuButton::New(MKMain::Font18, Text(text), MKHUD::cWhite);
}

// Centred on the title-safe area; without the font (content not loaded) the notice keeps its text
// unplaced rather than report a missing font on every start.
Message* SensitivityNotice(const char* text)
{
    // The display time of 2.0 appears in both paths, as an assignment here and as an argument
    // below; change them together.
    if (MKMain::Font36 == nullptr)
    {
        Message* msg = Message::New();
        msg->Text = Text(text);
        msg->DisplayTime = 2.0f;
        return msg;
    }
    return Message::New(Text(text), MKMain::Font36, MKHUD::cWhite, 2.0f, HorizontalPosition::Center,
                        VerticalPosition::Center);
}

} // namespace

// Makes each missing shared array or list and leaves existing ones with their contents, so it can
// be called repeatedly. Construct and Initialize both start with it, which covers a first session
// as well as one that follows ResetStatics.
void MKIngame::EnsureClassArrays()
{
    if (MKIngame::Sensitivity == nullptr)
    {
        MKIngame::Sensitivity = ArrayOfTwo<float>();
        (*MKIngame::Sensitivity)[0] = 1.0f;
        (*MKIngame::Sensitivity)[1] = 1.0f;
    }
    if (MKIngame::TargetPlayer == nullptr)
    {
        MKIngame::TargetPlayer = ArrayOfTwo<Target*>();
    }
    if (MKIngame::JunkList == nullptr)
    {
        MKIngame::JunkList = Managed::NewList<Managed::Object*>();
    }
    if (MKIngame::ColorList == nullptr)
    {
        MKIngame::ColorList = Managed::NewList<VorlaEngine::Color>();
    }
    // The returned array is dropped; the call is made for the getter's effect on lvlDragObject.
    // UpdateHighlight indexes the getter's result without a null test.
    MKIngame::get_lvlDragObject();
}

// Sets up memory that came from NewObject through a cast, so no C++ constructor or member
// initialiser has run on it. A field that needs a particular starting value must get it here or in
// SetFrameDefaults.
void MKIngame::Construct(MKIngame* self)
{
    EnsureClassArrays();
    self->btnRestart = EndButton(SessionTexts::kButtonRestart);
    self->btnQuit = EndButton(SessionTexts::kButtonQuit);
    self->btnNext = EndButton(SessionTexts::kButtonNext);
    self->btnMenu = EndButton(SessionTexts::kButtonMenu);
    self->btnInsufficient = EndButton(SessionTexts::kButtonInsufficient);
    self->msgSensitivity0 = SensitivityNotice(SessionTexts::kSensitivityLow);
    self->msgSensitivity1 = SensitivityNotice(SessionTexts::kSensitivityMedium);
    self->msgSensitivity2 = SensitivityNotice(SessionTexts::kSensitivityHigh);
    // This is a static written from an instance's construction: a second session replaces the
    // ghost object of the first.
    lvlGhostObject = reinterpret_cast<PhysObject*>(NewLevelObject(Managed::ClassOf<PhysObject>()));

    // Negative means that no double click is pending: UpdateInfoPoints accepts a double click only
    // above 0 and uses -2.0 to mark one already spent. This field and the next three are written
    // again by SetFrameDefaults, which New runs afterwards, so its values are the ones that last.
    self->doubleClickTimer = -1.0f;
    self->wtfvec = Vector2(-64.0f, -64.0f);
    self->vecMoveAmountSm = Vector2(128.0f, 0.0f);
    self->vecMoveAmountLg = Vector2(384.0f, 0.0f);
    self->posArrowOrigin = Vector2(128.0f, 128.0f);
    self->arrowColor = ArrayOfTwo<VorlaEngine::Color>();
    self->rectPhysSelectFrame = ArrayOfTwo<Rect>();
    self->vecPowerupLeft = ArrayOfTwo<Vector2>();
    self->vecPowerupRight = ArrayOfTwo<Vector2>();
    self->ShakeAngle = Vector2(0.95f, 0.7f);

    // Up is negative because y grows downwards in design coordinates.
    self->vecUp = Vector2(0.0f, -1.0f);
    self->vecZero = Vector2(0.0f, 0.0f);
    self->vecOne = Vector2(1.0f, 1.0f);
    self->vec128 = Vector2(128.0f, 128.0f);
    self->vec192 = Vector2(192.0f, 64.0f);
    self->vec384 = Vector2(384.0f, 128.0f);
    self->vecButtonSheathe = Vector2(64.0f, 32.0f);
    self->rectTargetFillColor = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    self->posFillBarOrigin = Vector2(0.0f, 16.0f);
    // A quarter turn in radians.
    self->fFillBarRotation = 1.5707964f;
    self->rectFillBar = ArrayOfTwo<Rect>();
    self->posDebugVertOrigin = Vector2(4.0f, 512.0f);
    self->qNorm = VorlaEngine::Quaternion::identity();
    self->ListFluidWalls = Managed::NewList<VorlaEngine::GameObject*>();

    self->rtBloomResult = ArrayOf<VorlaEngine::Texture2D*>(4);
    self->PingPongActive = 0;
    self->PingPongInactive = 1;
    self->BloomSamples = 4;
    // Four entries, equal to BloomSamples on the line above; keep the length and the count in
    // step.
    self->BloomRatios = ArrayOf<float>(4);
    self->blurRadius = 1;
    self->blurStep = 1;
    self->bloomAmount = 16.0f;
    self->bloomWeight = 1.0f;
    self->bloomWeightFinal = 0.5f;
    self->texTarget_PhysSelection = ArrayOfTwo<VorlaEngine::Texture2D*>();
    self->texTarget_PhysSelectionFinal = ArrayOfTwo<VorlaEngine::Texture2D*>();
    self->texBloodDecals = ArrayOfTwo<VorlaEngine::RenderTexture*>();
    // Starts at the second of the two decal textures; with an array of two, 0 and 1 are the valid
    // values.
    self->iActiveBloodDecalTex = 1;
    // The texts from here on are turned into managed strings once per session instead of at each
    // use.
    self->strLaser = Text(SessionTexts::kNameLaser);
    self->strMaskTex = Text(DrawingNames::kMask);
    self->strAddTex = Text(DrawingNames::kPropAddTex);
    self->strMask = Text(DrawingNames::kElevatorMask);
    self->strSceneTex = Text(DrawingNames::kSceneTex);
    self->strRelativeSize = Text(DrawingNames::kRelativeSize);
    self->strRotate90 = Text(DrawingNames::kRotate90);
    self->strVMod = Text(DrawingNames::kVMod);
    // The arrays exist by now, so what this call adds is the sensitivity of 1.0 for both entries.
    self->Initialize();
}

// SetFrameDefaults has to follow Construct because it makes the TargetAimList lists, which
// Construct does not. A failed allocation is returned as null with neither step run.
MKIngame* MKIngame::New()
{
    auto* session = reinterpret_cast<MKIngame*>(Managed::NewObject(Managed::ClassOf<MKIngame>()));
    if (session != nullptr)
    {
        Construct(session);
        session->SetFrameDefaults();
    }
    return session;
}

// Writes 1.0 even when the array already exists. EnsureClassArrays sets the values only on
// creation, so without these writes a new session would take over the sensitivity chosen in the
// one before.
void MKIngame::Initialize()
{
    EnsureClassArrays();
    (*Sensitivity)[0] = 1.0f;
    (*Sensitivity)[1] = 1.0f;
}

void MKIngame::ResetStatics()
{
    // The session's textures belong to the scene that loaded them.
    texBloodPart01 = nullptr;
    // Statics outlive a scene, so each pointer has to be cleared by hand; otherwise a null test
    // would pass for a texture left from the last game.
    texBloodPart02 = nullptr;
    texBloodPart03 = nullptr;
    texBloodSpray01 = nullptr;
    texBloodSpatter01 = nullptr;
    texBloodSpatter02 = nullptr;
    texBloodSpatter03 = nullptr;
    texBloodSpatter04 = nullptr;
    texOilPart01 = nullptr;
    texOilSpatter01 = nullptr;
    texFXstar = nullptr;
    texSmokePart01a = nullptr;
    texSmokePartSm = nullptr;
    texSmokePartLg = nullptr;
    texSparkPart01 = nullptr;
    texFirePart01 = nullptr;
    texCritterShockOverlay = nullptr;
    texGravityImpact01 = nullptr;
    texLaserImpact01 = nullptr;
    texBrokenPart01 = nullptr;
    texBrokenPart02 = nullptr;
    texWindPart02 = nullptr;
    texBullseyePart01 = nullptr;
    texWaterSpray01 = nullptr;
    texWaterPart01 = nullptr;
    texPowerupPart01 = nullptr;
    texGravityPart01 = nullptr;
    texBonePart01 = nullptr;
    texCritterEye = nullptr;
    texSnowPart01 = nullptr;
    texLeafPart01 = nullptr;
    texLeafPart02 = nullptr;
    texFirefly01 = nullptr;
    texRainPart01 = nullptr;
    texWaterSpatter01 = nullptr;
    texColoredBlockPop = nullptr;
    texMachinePart01 = nullptr;
    texMachinePart02 = nullptr;
    texHeat = nullptr;
    texFire = nullptr;
    texCharMark01 = nullptr;
    texElectricity = nullptr;
    texBossShieldSpectrum = nullptr;
    texSplash01 = nullptr;
    texSplash01Normal = nullptr;
    texWaveDiffuseT = nullptr;
    texWaveDiffuseS = nullptr;
    texWaveDiffuseA = nullptr;
    texWaveNormalHeight = nullptr;
    texWaveNormalHeightTropics = nullptr;
    texWaterBump = nullptr;
    texPowerupBubble = nullptr;
    texHateLogo = nullptr;
    texLightCircle512 = nullptr;
    texBomb = nullptr;
    texFXbubble = nullptr;
    texFXbubbleEffect = nullptr;
    texSmokeBase = nullptr;
    texSmokeGlowSm = nullptr;
    texSmokePart01b = nullptr;
    texWindPart01 = nullptr;
    texBloodBackground = nullptr;
    texExplosionFlash = nullptr;
    texShockwave = nullptr;
    texShockwaveFX = nullptr;
    texTarget = nullptr;
    texTargetFillBar = nullptr;
    texTargetFillRed = nullptr;
    texTargetArrow = nullptr;
    texBGtropicalMask = nullptr;
    texBGswampMask = nullptr;
    texBGautumnMask = nullptr;
    texNonProLSOMask = nullptr;
    // Update returns when this is null, so no simulation runs until a level is set again.
    LevelCurrent = nullptr;
    Quadtree = nullptr;
    // The whole array is dropped, not just its entries; EnsureClassArrays makes a new one when the
    // next session is built.
    TargetPlayer = nullptr;
    TargetCollisionList = nullptr;
    lvlDragObject = nullptr;
    // EnsureClassArrays does not bring this one back: in this code the ghost object is made by
    // Construct alone.
    lvlGhostObject = nullptr;
    ColorList = nullptr;
    ListCritterAudio = nullptr;
    JunkList = nullptr;
    Sensitivity = nullptr;
    msgFailureRestart = nullptr;
    msgFailureQuit = nullptr;
    OriginalCritterCount = 0;
    TotalSaveableCritters = 0;
    TotalDeadCritters = 0;
    EndLevelCheck = false;
    EndLevelCircleSize = 0.0f;
    EndLevelWait = 0.0f;
    AutoLevelEndDelay = 0.0f;
    SwitchToNextLevel = false;
    // The resting value is true: Update counts towards the hand-over to the next level only while
    // this is set.
    LevelToLevelTransitions = true;
    QuitLevelFromMenu = false;
    HasCheckedSpecialScores = false;
    deadCheck = 0;
    waitForDeadMessage = false;
    IgnoreRecentMouseMovement = false;
    ResetGhostTrail();
    shakeLimit = 0.0f;
    // A position of -4 and a size of 8 on each axis, so the box runs from -4 to 4 around no
    // offset.
    shakeBoundaries = Rect(-4.0f, -4.0f, 8.0f, 8.0f);
    ShakeOffset = Vector2(0.0f, 0.0f);
    InitOffset = -1;
    vecBackgroundOrigin = Vector2(640.0f, 360.0f);
    vecCenterScreen = Vector2(0.0f, 0.0f);
    vecBackgroundPos = Vector2(0.0f, 0.0f);
    fireTimer = 0.0f;
    texLight_Mask = nullptr;
    texLight_MaskBackup = nullptr;
    UpdateBloodFX = false;
    UpdateFirstBlood = true;
    IsDrawing = false;
    AtDOL = false;
    // The flick event's subscribers are the last game's critters.
    FlickHandler = nullptr;
}

namespace
{
// C++ does not fix the order in which static objects of different source files are constructed.
// ResetFrameStatics is registered in the same way and writes some of the same statics, but with
// the same values, so either may come first.
const GameStaticsReset s_MKIngameReset(&MKIngame::ResetStatics);
} // namespace

// Restores the trail without touching the rest of the session's state. The dot count, angles,
// alpha and visibility are defined beside the frame update and repeated in ResetFrameStatics, so a
// new default has to be entered in all three places.
void MKIngame::ResetGhostTrail()
{
    GhostLastTargetAngle = -999.0f;
    GhostAllowedTime = 5.0f;
    GhostCurrentTime = 0.0f;
    GhostAllowedDotTime = 0.5f;
    GhostDotTime = 0.0f;
    GhostDots = 8;
    GhostVisible = false;
    GhostAlpha = 1.0f;
    GhostArrowAngle = 0.0f;
}
} // namespace Game
