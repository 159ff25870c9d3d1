#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VorlaEngine
{
class RenderTexture;
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
enum class GameState : int32_t;
struct CommandButton;
struct ExitButton;
struct InfoPoint;
struct OutlineTexture;
struct Level;
struct MenuButton;
struct Message;
struct SpriteFont;
struct MessageBox;
struct SpriteFont;

// The floating score notice of a multiplayer level; the HUD moves, fades and retires it.
struct PlusOneNotice : Managed::Object
{
    VorlaEngine::Vector2 Position;
    VorlaEngine::Vector2 MovementAmount;
    float Timer;
    VorlaEngine::Color ColorFront;
    VorlaEngine::Color ColorBack;
    // On the 0 to 255 scale.
    float alpha;

    // Makes a notice at the position and appends it to MKHUD::PlusOneList.
    static PlusOneNotice* New(VorlaEngine::Vector2 position);

    float get_Alpha() const { return alpha; }

    float get_AlphaFloat() const { return alpha; }

    // The colours take the value truncated to a whole number, still on the 0 to 255 scale.
    void set_Alpha(float value);
};

// The heads-up display: the registered texts, the one box shown, the score notices, the credits
// roll, the indicators, the palette and the interface textures. Most of it is class-wide.
struct MKHUD : VorlaEngine::MonoBehaviour
{
    static Managed::String* strPlusOne;
    VorlaEngine::Vector2 CreditsPos;
    VorlaEngine::Vector2 CreditsOffset;
    static bool ShowTitleSafeArea;
    static bool ShowBoundingBoxes;
    bool ShowFPS;
    int32_t ShowFPSframes;
    int32_t ShowFPSframesDisplay;
    Managed::String* ShowFPSframesstring;
    float ShowFPStimer;
    static InfoPoint* MessageBoxIndex;
    static bool MessageBoxOpen;
    static bool showControls;
    static bool MessageDropShadowsEnabled;
    static VorlaEngine::Color ColorDropShadow;
    int32_t PeakParticles;
    // The game state of the previous frame, written by the game's input manager.
    static GameState OldState;
    static Message* msgLoading;
    static Message* msgSaving;
    static float msgSavingTimer;
    static float msgLoadingTimer;
    static Managed::List<PlusOneNotice*>* PlusOneList;
    // Every registered text in display order; made on first use.
    static Managed::List<Message*>* MessageList;
    // The box on screen; null for none.
    static MessageBox* CurrentMessageBox;
    VorlaEngine::Vector2 vec2;
    VorlaEngine::Vector2 vecMPIcon1;
    VorlaEngine::Vector2 vecMPIcon2;
    VorlaEngine::Vector2 vecUpperLeft;
    VorlaEngine::Vector2 vecUpperRight;
    static VorlaEngine::Vector2 vecSPScore;
    VorlaEngine::Vector2 vecMPScore1;
    VorlaEngine::Vector2 vecMPScore2;
    VorlaEngine::Vector2 vecCheckSize;
    static VorlaEngine::Vector2 vecTitlePos;
    static VorlaEngine::Vector2 vecTitleOrigin;
    static VorlaEngine::Rect rectReset;
    static float ResetTimer;
    static int32_t ResetWidth;

    // The palette, 0 to 1 per component (ColorDropShadow's alpha included).
    static VorlaEngine::Color cWhite;
    static VorlaEngine::Vector3 cWhite3;
    static VorlaEngine::Color cOnlyAlpha;
    static VorlaEngine::Color cWhiteA0;
    static VorlaEngine::Color cBlack;
    static VorlaEngine::Color cBlackA0;
    static VorlaEngine::Color cBlue;
    static VorlaEngine::Color cRed;
    static VorlaEngine::Color cGray;
    static VorlaEngine::Color cDarkGray;
    static VorlaEngine::Color cTranslucentDim;
    static VorlaEngine::Color cTranslucent;
    static VorlaEngine::Color cTransparentBlack;
    static VorlaEngine::Color cInvisible;
    static VorlaEngine::Color cSkyBlue;
    static VorlaEngine::Color cOrange;
    static VorlaEngine::Color cGold;
    static VorlaEngine::Color cYellow;
    static VorlaEngine::Color cSalmon;
    static VorlaEngine::Color cGoldenrod;
    static VorlaEngine::Color cMaroon;
    static VorlaEngine::Color cMaroonA0;
    static VorlaEngine::Color cObscure;
    static VorlaEngine::Color cPink;
    static VorlaEngine::Color cGrayMedium;

    using Tex = VorlaEngine::Texture2D*;
    using TexArray = Managed::ArrayOf<VorlaEngine::Texture2D*>*;

    static Tex btnA, btnB, btnX, btnY, btnStart, btnBack, btnLShoulder, btnRShoulder, btnLStick, btnRStick, btnRTrig,
        btnLTrig, btnDUp, btnDDown, btnDLeft, btnDRight, keyEscape, keyF5, keyPageUp, keyPageDown, keyQ, keyZ, keyC,
        keyR, keyDelete, mouseL, mouseR;
    static Tex texTitleCampaign, texTitleCustomMP, texTitleCustomSP, texTitleDeleteLevel, texTitleLevelEditor,
        texTitleCreateLevel, texTitleLoadLevel, texTitleNewLevel, texTitleOptions, texTitleSpecial, texTitlePowerups,
        texTitleMPcustom, texTitleMPofficial, texTitleMultiplayer, texTitleRemappingControls, texTitleAchievements;
    static TexArray texInAbout;
    static TexArray texInMP;
    Tex texControls;
    static Tex texDropdownClick, texButtonClick, texButtonLight, texExitClick, texExitLight;
    static Tex texMboxBackgroundBorder;
    static Managed::ArrayOf<VorlaEngine::Rect>* rectBorderPlacement;
    static Managed::ArrayOf<VorlaEngine::Rect>* rectBorder;
    static Tex texMboxBackground, texMboxBackShadow;
    static Tex texIconSP, texIconP1, texIconP2, texIconP1mp, texIconP2mp;
    static Tex texGood, texPerfect, texLock, texSteamWorkshopIcon, texArrowUp, texArrowDown, texArrowLeft,
        texArrowRight, texResetBar;
    static Tex texAchieve_Flay, texAchieve_Rain, texAchieve_Mirror, texAchieve_Paint, texAchieve_Youth, texAchieve_Boss;
    static TexArray texAchievement;
    static TexArray texAchievementIcon;
    static Tex texAchievementGlow, texAchievementLock, texVolume, texPurple, texFace;
    VorlaEngine::Vector2 tempVec;
    static ExitButton* CloseButton;
    static MenuButton *OkayButton, *CancelButton, *DeleteButton, *RestartButton, *QuitButton, *QuitSaveButton,
        *TutorialButton, *ControlsButton, *NextButton, *PrevButton;
    static Tex texIconButtonUp, texIconButtonDown, texIconButtonHighlight, texIconButtonDelete, texIconButtonShare,
        texWorkshopButtonUp, texWorkshopButtonDown, texWorkshopButtonHighlight;
    static Managed::String* strDebugText;
    static Managed::String* strEmpty;
    int32_t players;
    static VorlaEngine::Texture2D* texCurrentAchievement;
    VorlaEngine::Vector2 vecDisplayPos;
    VorlaEngine::Vector2 vecAchievementOrigin;
    float AchieveScale;
    float appearTime;
    float displayTime;
    float timer;
    int32_t stage;
    static Managed::List<VorlaEngine::Texture2D*>* AchievementQueue;
    VorlaEngine::Vector3 vecOne;
    VorlaEngine::Vector3 vecZero;
    Managed::String* strMult;
    VorlaEngine::RenderTexture* rtMsgBlur;
    Message* msgOldBlur;
    static Managed::String* strParticlesActive;
    static Managed::String* strParticlesMsg;
    static Managed::String* strFPS;
    static CommandButton* RefButton;

    // The last message asked for a blur and how many were asked.
    Message* LastBlurred;
    int32_t BlurRequests;
    // The outlines rendered into textures for messages whose copies the text pool could not take;
    // made on first use.
    Managed::List<OutlineTexture*>* OutlineTextures;

    // Puts the class-wide fields back to their class set-up values (the palette's cGray at 0.66).
    static void ResetStatics();
    // The component's constructor: instance defaults, the palette, the indicators, the credits roll,
    // then Initialize. Texts are measured in the shell's fonts; a missing font leaves them unmeasured.
    static void Construct(MKHUD* self);
    // A HUD object without its constructor run.
    static MKHUD* New();

    void Initialize();
    // Through Content::Load; each slot keeps what the loader answers.
    void LoadContent();
    using TextureLoader = std::function<VorlaEngine::Texture2D*(Managed::String* name)>;
    void LoadContent(const TextureLoader& load);
    // The content names LoadContent reads, in its order.
    static std::vector<std::string> ContentNamesInLoadOrder();

    static bool get_ShowControls() { return showControls; }

    // Plays the menu click when the value changes.
    static void set_ShowControls(bool value);

    // The HUD's frame: timers, the score layout and the shared box buttons' clicks.
    void Update();
    // The restart bar fills over one second of game time, then waits for the reloaded level; true
    // while the frame's update stops there.
    bool UpdateResetBar(float gameDt, GameState state);
    // The full restart bar: the level in play is built again from the editor's level, the weekly
    // level, its custom file or the storage handler's reloaded copy; a level that cannot be had
    // again returns to the main menu.
    void RebuildRestartedLevel(GameState state);
    // The achievement pop-up's grow, hold and shrink, one queued picture at a time.
    void UpdateAchievementQueue();

    // Draws the HUD over everything the frame drew so far.
    void LateUpdate() { Draw(); }

    void Draw();
    // The icon, the saved-critters count and any aiming-tool penalty of a single-player level in
    // play, faded with the rule set's icon.
    void DrawSinglePlayerScore(Level* level);
    // The two players' icons and saves faded with their icons, and the countdown of a timed match.
    void DrawMultiplayerScore(Level* level);
    // A special level's score and its long or short timer, in any game state.
    void DrawSpecialScore(Level* level);
    // Counts the frames of each second of game time and shows the particle stopwatch's reading and
    // the live particles, refreshed once a second.
    void DrawTimingOverlay();

    // Records the default button of a box; the pointer itself is not moved.
    static void MoveMouseToButton(CommandButton* button) { RefButton = button; }

    // Draws the (2n + 1)^2 - 1 copies around the text, n the offset truncated; the text itself is the
    // caller's.
    void DrawOutline(SpriteFont* font, Managed::String* str, VorlaEngine::Vector2 position, VorlaEngine::Color color,
                     float offset);
    void DrawOutline(Message* msg);
    // The message's outline from its texture, rendered first when the message changed since; false,
    // drawing nothing, when no camera can render it.
    bool DrawCachedOutline(Message* msg);
    // Black for light text, white for dark text; a tie is white.
    VorlaEngine::Color DetermineOutlineColor(Message* msg);
    // 1 for the smaller half of the regular fonts, 2 for any other font.
    static float DetermineOutlineSize(Message* msg);

    static Managed::List<Message*>* get_MessageList();
    // No check for duplicates: a message added twice is drawn twice.
    static void AddMessage(Message* msg);
    // Hides the box shown so far and shows the new one; null closes the box.
    static void set_CurrentMessageBox(MessageBox* box);

    // Announces a granted achievement: the desktop game service never runs here, so the picture
    // joins the pop-up queue.
    static void QueueAchievement(VorlaEngine::Texture2D* texture, int32_t achievementID);
    static void QueueAchievement(VorlaEngine::Texture2D* texture, int32_t achievementID, bool unlockspecial);
    // The achievement pictures and the pop-up queue, the class set up first.
    static TexArray get_texAchievement();
    static Managed::List<VorlaEngine::Texture2D*>* get_AchievementQueue();

    static MessageBox* get_CurrentMessageBox() { return CurrentMessageBox; }

    // Colours the spans between the markers of one of the game's own texts; never for outside text.
    static Managed::String* AddRichColor(Managed::String* str, Managed::String* prompt, Managed::String* prompt2,
                                         VorlaEngine::Color color);
    // Red, green, blue and alpha, each x 255 truncated to a byte, as two hexadecimal digits each.
    static Managed::String* RGBToHex(VorlaEngine::Color color);
    // The lines live for one frame; the drawing shows and empties them.
    static void DebugLine(Managed::String* str);
    static Managed::String* FormatText(Managed::String* str);

    // The icon of button token `token` (in the tokens' order); null when not loaded.
    static VorlaEngine::Texture2D* ButtonIcon(int32_t token);

    // A message's text at its position in its colour, with markup only when it is the game's own text.
    static void DrawMessageText(Message* message);

    // Renders the message alone through the text-blur camera and blurs it into rtMsgBlur, which the
    // drawing lays over the screen while the pointer stays on that message. Nothing on mobile builds.
    void DrawBlur(Message* message);
};
} // namespace Game
