#pragma once

#include "Game/SpriteBatch/Records/Point.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VorlaEngine
{
class Material;
class Texture2D;
class WWW;
} // namespace VorlaEngine

namespace Game
{
class SpriteBatch;
struct AudioManager;
struct SpriteFont;
struct PlayerStoredInfo;
enum class LevelStyle : int32_t;
struct MKHUD;
struct MKIngame;
struct MKMainMenu;
struct MKLevelEditor;
struct MKAchievements;
struct MKMultiplayerMenu;
struct MKOptionsPC;
struct Level;
struct LevelCollection;
struct MenuSystem;
enum class SpriteSortMode : int32_t;
struct ParticleManager;
class InputManager;
struct PlayerStoredInfo;
struct PlayerOptionsInfo;
struct Message;
struct MenuSystem;
enum class SpriteEffects : int32_t;
enum class SpriteSortMode : int32_t;

enum class GameState : int32_t
{
    Setup = 0,
    MainMenu = 1,
    LevelEditor = 2,
    Preview = 3,
    Ingame = 4,
    Exiting = 5,
    MultiplayerMenu = 6,
    Options = 7,
    Credits = 8,
    Achievements = 9,
    LevelTransition = 10,
};

// The start-up steps; the state only ever moves forward.
enum class LoadState : int32_t
{
    GetPlayer = 0,
    AcquireStorage = 1,
    InitialLoad = 2,
    BriefPause = 3,
    Ready = 4,
};

enum class GameType : int32_t
{
    Xbox360 = 0,
    PC_Regular = 1,
    PC_Fenwary = 2,
    PC_Brackle = 3,
    PC_Tumblevale = 4,
};

enum class TransitionType : int32_t
{
    FadeIn = 0,
    FadeOut = 1,
};

// One screen of the per-state dispatch: whether it exists, then its update and draw.
struct ScreenEntry
{
    Game::GameState state;
    bool (*exists)();
    void (*update)();
    void (*draw)();
};

// The one behaviour that runs the sprite-batch game: the game-wide state in its statics, start-up,
// and the frame driver that updates and draws the screen of the current game state.
class MKMain : public VorlaEngine::MonoBehaviour
{
public:
    static MKMain* Instance;
    static Game::GameState GameState;
    // The start-up step; the storage handler's Update moves AcquireStorage on to InitialLoad.
    static Game::LoadState LoadState;
    // The one shared sprite batch.
    static Game::SpriteBatch* SpriteBatch;
    // Desktop platform: false until Awake, which sets it; nothing clears it.
    static bool IsOnPC;
    // A web-player build: progress lives in the preferences and bundles are fetched by path.
    static bool isWebPlayer;
    // Design pixels, written by MainCamera::RefreshCameraPosition.
    static VorlaEngine::Rect SCREENAREA;
    static VorlaEngine::Rect TITLESAFEAREA;
    // The pointer in design pixels.
    static Point MousePoint;
    // The pointer of the previous frame.
    static Point OldMousePoint;
    // Set once the console chord is held; stays set until the game restarts.
    static bool DevConsole;
    // Backing of the PlayerCrittersSaved property; write it through set_PlayerCrittersSaved.
    static int32_t PlayerCrittersSaved;
    static Managed::String* strPlayerCrittersSaved;
    static Game::InputManager* InputManager;
    static Game::MKMainMenu* MKMainMenu;
    // The screen objects; null until made.
    static Game::MKIngame* MKIngame;
    static Game::MKHUD* MKHUD;
    static Game::MKLevelEditor* MKLevelEditor;
    static VorlaEngine::Vector2 screenMatrixMultiplier;
    // The game window has the input focus; the shell clears it while the window is in the background.
    static bool isFocused;
    // The game-time factor that timers running on game time multiply the frame time by.
    static float GT;
    // The game-time step a two-player match runs at.
    static float gtCustom;
    // A screen transition runs.
    static bool bTransitioning;
    // Draws that follow skip the screen-size correction; the play session clears it before its passes.
    static bool IgnoreResizeMatrix;
    // The per-style texture arrays the content loading fills (Forest shares Tropics'), the shared
    // set texDebug, and GetTexture's scratch.
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texSwamp;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texDesert;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texTropics;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texAutumn;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texSnowy;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texStorm;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texForest;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texDebug;
    static VorlaEngine::Texture2D* retTex;
    // The player's progress record; null until loaded.
    static Game::PlayerStoredInfo* PlayerInfo;
    // The game's one particle manager; null until the bulk load makes it.
    static Game::ParticleManager* ParticleManager;
    // The game's one audio manager; null until made.
    static Game::AudioManager* Audio;
    // The 36-point font the HUD measures its counters in; null until the fonts are loaded.
    static Game::SpriteFont* Font36;
    // Texts get an outline instead of a drop shadow.
    static bool DrawOutlines;
    // The player's options record; null until loaded.
    static Game::PlayerOptionsInfo* PlayerOptions;
    // The best result of each campaign level, copied into PlayerInfo when progress is saved.
    static Managed::List<int32_t>* PlayerBestResults;
    // The best possible result of each campaign level; null until the campaign is loaded.
    static Managed::List<int32_t>* PlayerBestPossible;
    static bool Player2Active;
    // A menu slide runs; the incoming menu may move once bMenuTransitionIn is set, and the outgoing
    // one applies TransitionState when it has left if bAssignNewGameState is set.
    static bool MenuTransitioning;
    static bool bMenuTransitionIn;
    static bool bAssignNewGameState;
    static Game::GameState TransitionState;
    // The pictures under the menus, the one shown and where it is drawn.
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texMenuBottom;
    static int32_t MenuBottomIndex;
    static VorlaEngine::Vector2 vecMenuBottom;
    // The achievements screen; null until made.
    static Game::MKAchievements* MKAchieve;
    // The screens the bulk load makes beside the main menu; null until made.
    static Game::MKMultiplayerMenu* MKMultiplayerMenu;
    static Game::MKOptionsPC* MKOptions;
    // The weekly level's request while it runs, and the real time it was opened.
    static VorlaEngine::WWW* wwwLevelOfTheWeek;
    static float fLevelOfTheWeekStarted;
    // The weekly level's address is this preference; empty (the default) makes no request.
    static constexpr const char* kLevelOfTheWeekKey = "LevelOfTheWeekAddress";
    static constexpr float kLevelOfTheWeekWait = 3.0f;
    static constexpr size_t kLevelOfTheWeekMaxBytes = size_t(1) << 20;
    static constexpr int32_t kLevelOfTheWeekMaxObjects = 121;

    // Written by MainCamera::RefreshCameraPosition: the centre of the title-safe area.
    VorlaEngine::Vector2 vecCenterScreen;
    // The read-only data folder, ending in a separator.
    Managed::String* ApplicationDataPath;
    // The writable per-user folder the storage handler keeps its files in, ending in a separator.
    Managed::String* ApplicationCustomPath;
    // Random numbers drawn ahead; made empty by Awake, filled by the shell.
    Managed::Queue<float>* RandomValQueue;

    static int32_t GameVersion;
    static bool isMouseVisible;
    static VorlaEngine::Texture2D* texGrainOverlay;
    static Managed::ArrayOf<VorlaEngine::Texture2D*>* texGrain;
    static float fGrainTransparency;
    static float fGrainTimer;
    static int32_t iActiveGrainImage;
    static int32_t iActiveGrainEffect;
    // The mirrorings (SpriteEffects values) a grain frame may use.
    static Managed::ArrayOf<int32_t>* GrainEffect;
    static VorlaEngine::Rect adjust;
    static Game::GameType GameType;
    static Point MousePointLocked;
    // The locked pointer's motion below a whole design pixel, carried into the next frame.
    static VorlaEngine::Vector2 mousePointLockedRest;
    static VorlaEngine::Vector2 mouseVector;
    static float fTransitionScale;
    static float fTransitionScaleGoal;
    static float fTransitionTimer;
    static float fTransitionDivider;
    static Game::TransitionType TransitionStage;
    static bool ShowLevelNameTransition;
    static Managed::List<Managed::String*>* strPlayerBestResults;
    static Managed::List<Managed::String*>* SPCampaignList;
    static Game::SpriteFont* Font18;
    static Game::SpriteFont* Font24;
    static Game::SpriteFont* Font30;
    static Game::SpriteFont* Font42;
    static Game::SpriteFont* Font48;
    static Game::SpriteFont* Font18b;
    static Game::SpriteFont* Font24b;
    static Game::SpriteFont* Font30b;
    static Game::SpriteFont* Font36b;
    static Game::SpriteFont* Font42b;
    static Game::SpriteFont* Font48b;
    static Managed::List<Game::SpriteFont*>* FontList;
    static Managed::List<Game::SpriteFont*>* FontListB;
    static VorlaEngine::Texture2D* texMenuBackground;
    static VorlaEngine::Texture2D* texTitleMain;
    static VorlaEngine::Vector2 texTitleMainOrigin;
    static VorlaEngine::Texture2D* texDebugShape;
    // The translucent rectangle the HUD's title-safe and bounding-box overlays stretch.
    static VorlaEngine::Texture2D* texTitleSafeArea;
    static VorlaEngine::Texture2D* texInterlevelBackground;
    static Managed::ArrayOf<VorlaEngine::Vector2>* vecLevelNameTransition;
    static Managed::ArrayOf<Managed::String*>* strLevelNameTransition;
    static Managed::String* strComingUpNext;
    static VorlaEngine::Vector2 vecComingUpNext;

    // Seconds the loading caption has shown; the load-state machine's clock.
    float loadingTimer;
    bool finishedBulkLoad;
    bool startedBulkLoad;
    bool IsAsyncLoading;
    bool DoneAsyncLoading;
    int32_t LoadCritterFrame;
    float LoadCritterTimer;
    VorlaEngine::Rect LoadCritterRect;
    float fBriefPause;
    Managed::String* strLoading;
    VorlaEngine::Vector2 vecLoading;
    VorlaEngine::Vector2 vec2;
    Managed::String* strDYK;
    // The tips, and two highlighted words per tip (row-major, two per row).
    Managed::ArrayOf<Managed::String*>* strDYKMsgs;
    Managed::ArrayOf<Managed::String*>* strDYKPrompts;
    VorlaEngine::Vector2 vecDYK0;
    VorlaEngine::Vector2 vecDYK1;
    int32_t iCurrentDYK;
    Game::Message* msgLoading;
    VorlaEngine::Texture2D* texLogo;
    VorlaEngine::Texture2D* texLogoBright;
    VorlaEngine::Texture2D* texLogoWhite;
    VorlaEngine::Vector2 vecLogo;
    int32_t LogoStage;
    float LogoTimer;
    float LogoTimerThreshold;
    Managed::String* savedOptions;
    VorlaEngine::Vector2 vecCritterLoadOffsetL;
    VorlaEngine::Vector2 vecCritterLoadOffsetR;
    float fCritterOffsetAmt;
    VorlaEngine::Texture2D* texCustomCritter;
    Managed::ArrayOf<VorlaEngine::Texture2D*>* texDefaultCritters;
    Managed::ArrayOf<VorlaEngine::Texture2D*>* texCustomCritters;

    // The instance defaults, the two log lines and the stored options and progress.
    static void Construct(MKMain* self);
    // Back to the defaults of a fresh process, for tests that start the game again.
    static void ResetStatics();
    void LoadAndSetResolutionInfo();
    void Awake();
    void Start();
    // The frame driver: the shell's chores, then the current state's screen, then start-up.
    void Update();

    static Game::GameState get_GameState() { return GameState; }

    // Stores the state, marks the shown non-persistent HUD messages, rebuilds the best-result texts
    // and marks the input state as changed.
    static void set_GameState(Game::GameState value);

    static bool get_IsMouseVisible() { return isMouseVisible; }

    static void set_IsMouseVisible(bool value) { isMouseVisible = value; }

    // The shell's pointer step, first in its frame: MousePoint from the engine's pointer (from the
    // mouse axes while the cursor is locked in play) and the cursor's visibility and lock. A test's
    // session frame runs it as the shell would.
    static void UpdatePointer();

    // The pointer position MousePoint as floats, kept in mouseVector.
    // The engine's pointer in design pixels, top-down, whether or not the cursor is locked: where the
    // player's pointer is on the screen, which MousePoint is only while the cursor shows.
    static Game::Point PointerOnScreen();

    static VorlaEngine::Vector2 get_MouseVector()
    {
        mouseVector = VorlaEngine::Vector2(float(MousePoint.x), float(MousePoint.y));
        return mouseVector;
    }

    // The screen's share of the design width: Screen.width / 1280.
    static float get_ScreenFraction();

    static bool get_IsFocused() { return isFocused; }

    // The next pre-drawn random number in [0, 1] of the shell's queue; false when there is none.
    static bool TakeRandomValue(float& value);

    static int32_t get_PlayerCrittersSaved() { return PlayerCrittersSaved; }

    static void set_PlayerCrittersSaved(int32_t value);

    // SCREENAREA in device pixels: both sides scale by the screen's width, as the batch does.
    static VorlaEngine::Rect get_ADJUSTAREA();

    // The design areas of a w x h device screen; a side of 0 keeps the areas as they are.
    static void SetScreenAreas(int32_t width, int32_t height);

    // The per-state screens in dispatch order; tests may replace entries.
    static ScreenEntry* ScreenEntries(int32_t& count);

    // Slides from one menu to another and switches to `state` once the old one has left.
    static void StartMenuTransition(Game::MenuSystem*& oldSystem, Game::MenuSystem*& newSystem, Game::GameState state);
    // Slides from one menu to another in the same game state: the incoming menu waits off screen until
    // the outgoing one has left, and a pending state change of an earlier slide is dropped.
    static void StartMenuTransition(Game::MenuSystem*& oldSystem, Game::MenuSystem*& newSystem);
    // The slide that brings the first menu in at the end of start-up, with no state change.
    static void StartMenuTransition(Game::MenuSystem*& newSystem);

    static void BeginSpritebatch();
    static void BeginSpritebatch(Game::SpriteSortMode mode);
    // Every 0.07 s of game time a different grain frame, a random mirroring and a new alpha.
    static void AdvanceGrain(float gameDelta);
    // The film grain over the whole screen outside play; nothing on mobile platforms.
    static void DrawGrainOverlay();
    static void BeginSpritebatch(Game::SpriteSortMode mode, VorlaEngine::Material* mat);

    // The linear interpolation from init (percent 0) to final (percent 1).
    static float FindPointBetweenValues(float init, float final, float percent);
    // Both components truncated toward zero.
    static VorlaEngine::Vector2 MakeInt(VorlaEngine::Vector2 vec);
    // The storm style draws with the shared set's textures.
    static void SetupTextureInheritence();

    static void UISetup() {}

    static bool ReceivedAnyPadButtonPress() { return false; }

    // Swaps the critter pictures of the shared set between the defaults (saved from it on first use)
    // and the player's custom ones; nothing changes without a loaded custom picture. Sets too short
    // for the critter entries are left alone with one warning.
    void SetCustomCritterArt(bool enabled);

    // The records' one-time repair after loading: short lists padded before any index is read.
    void MigrateRecords();

    static VorlaEngine::Texture2D* LoadTexture(Managed::String* filename, Game::LevelStyle style);

    void UnloadContent() {}

    // The start-up content load in one call: shared textures and their sizes, the HUD's and the
    // audio manager's content, the screens, the particle manager and the campaign list. The weekly
    // level's request is only started; the shell's frame polls it.
    void BulkLoad();
    // The same load spread over frames behind the loading screen, with textures requested in the
    // background and the progress in fCritterOffsetAmt.
    Managed::Coroutine BulkLoadAsync();

    // One shared texture of the bulk load and the slot it fills; the entry that marks where the
    // menu bottom's position is set has no slot.
    struct SharedTexture
    {
        std::string name;
        VorlaEngine::Texture2D** slot;
        bool menuBottomPosition;
    };

    // The shared textures in load order; style slot 34 only for the synchronous load.
    static std::vector<SharedTexture> SharedTextureList(bool withExtraStyleSlot);
    // Every loaded texDebug texture's size under its id; a size already there is replaced.
    static void RegisterTextureSizes();
    // Appends each campaign level's name and best possible result; a missing or unreadable list, or
    // no campaign object, leaves the campaign empty after a log line.
    static void LoadCampaignList();
    // The campaign document, or null (after a log line) when it does not read.
    static Game::LevelCollection* ReadCampaignList(Managed::String* text);
    // The weekly level from its answer, or null when the answer is too large, holds too many
    // objects or does not read.
    static Game::Level* ReadLevelOfTheWeek(const std::string& text);
    static void StartLevelOfTheWeek();
    // Once a frame: takes the weekly answer when it is there, gives up after the wait.
    static void PollLevelOfTheWeek();

    // The shell's own drawing, once a frame before the screen's: the fade into a level the storage
    // handler loads, the menu background, the loading screen, the logos and the grain.
    void Draw();

    // Appends a tip with the two words AddRichColor highlights; the one-argument form highlights
    // between the HUD's default markers.
    void AddDYK(Managed::String* text, Managed::String* prompt, Managed::String* prompt2);
    void AddDYK(Managed::String* text);
    void AddDYKPrompt(Managed::String* prompt, Managed::String* prompt2);

    // Word wrapping: a line breaks after the word that makes it wider than `width`, and every line
    // keeps its trailing separator (the empty text gives the separator alone).
    static Managed::String* Formatstring(Managed::String* text, Game::SpriteFont* font, float width);
    // Starts loading the next campaign level behind a cover (unless one runs) and lays out its name
    // card: one entry per wrapped line, quoted, centred on the screen area under the caption.
    static void SetupLevelNameTransition(Managed::String* name, Game::SpriteFont* font, float width);

    void OnApplicationFocus(bool b) { isFocused = b; }

    void OnApplicationPause(bool b) { isFocused = !b; }

    // A save asked for before the quit, such as a won level's, is written before the process ends.
    void OnApplicationQuit();

private:
    void LoadTextures(bool withExtraStyleSlot);
    void LoadOptionsDefaults();
    void MakeScreens(bool withMultiplayerMenu);
    void MakePlaySession();
    void ApplyCritterArt();
    static void InitializeStaticArrays();
    void Dispatch();
    void UpdateLoadState(float delta);
    void UpdateLogoTiming(float delta);
    // The tip table from the player's bindings, the tip shown and the caption's layout.
    void BuildTips();
    // The fade into a storage-handler level; true in the frame the level arrives, which draws
    // nothing else of the shell.
    bool PaceFade();

public:
    // The size of a texture as the bulk load recorded it in SpriteBatch::TexToDimensions under its
    // id; zero when nothing is recorded.
    static VorlaEngine::Vector2 GetTexDimensions(Game::LevelStyle style, int32_t id);

    // The style's texture `texID`, falling back to the shared set when the style has none; none for
    // an id outside the arrays.
    static VorlaEngine::Texture2D* GetTexture(Game::LevelStyle style, int32_t texID);

    // Screen.width / 1280 on both axes; both axes use the width ratio.
    static VorlaEngine::Vector2 get_ScreenMatrixMultiplier();
    // Snaps the tall-screen offset to the 16-pixel grid: y becomes round(y / 16) x 16, halves away
    // from zero; x stays.
    static void CorrectScreenOffset(VorlaEngine::Vector2& offset);

    // Opens the platform text field.
    static void UIShowTextbox();

    // The message a new info point starts with: the empty string.
    static Managed::String* ReturnRandomstring();

    // The typed text, never null: clears the Return flag and closes the text field.
    static Managed::String* UIRetrieveText();

    // Rebuilds the level editor's list, the main menu's custom-level list and the multiplayer menu's
    // from the level files in storage. The menus and fonts must exist.
    static void UpdateCustomLevels();
    // Re-applies the level editor list's layout and gives it one delete, share and workshop button per
    // row.
    static void UpdateLevelEditorButtons();

    // The sprite name every cut texture is registered under.
    static constexpr const char* kCutSpriteName = "MKMain Cut Texture";

    // A block of pixels in the texture's bottom-up frame.
    struct TextureBlock
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    // The block a rectangle in the game's top-down frame names on a source of that size, each term
    // truncated on its own; false when the block is empty or not wholly inside the source.
    static bool CutBlock(int32_t sourceWidth, int32_t sourceHeight, const VorlaEngine::Rect& r, TextureBlock& block);

    // The rectangle r of origtex (the placeholder stands for its registered sprite's art) as a new
    // texture registered under kCutSpriteName. A rectangle not wholly inside the source is refused
    // with a report: the value form answers null and the reference form leaves outTex as it was, so
    // the caller keeps its default art.
    static VorlaEngine::Texture2D* GenerateTextureFromWholeAtomic(VorlaEngine::Texture2D* origtex, VorlaEngine::Rect r);
    static void GenerateTextureFromWholeAtomic(VorlaEngine::Texture2D*& outTex, VorlaEngine::Texture2D* origtex,
                                               VorlaEngine::Rect r);

    // Reads one XML record document (root element named after the type) into a new object of the
    // type; every error of the serializer reaches the caller as a runtime exception. The game
    // registers ReadXmlRecord (the class library's XML object serializer) as the reader when its
    // classes register; with the reader set to null every read raises the runtime's
    // invalid-operation error.
    using XmlRecordReader = Managed::Object* (*)(Managed::Class* recordType, Managed::String* text);
    static void SetXmlRecordReader(XmlRecordReader reader);
    static Managed::Object* ReadXmlRecord(Managed::Class* recordType, Managed::String* text);

    template <class T>
    static T* DeserializeFromText(Managed::String* text)
    {
        return reinterpret_cast<T*>(DeserializeFromText(Managed::ClassOf<T>(), text));
    }

    // Null, after a second log line, when no text resource has that name.
    template <class T>
    static T* Deserialize(Managed::String* assetnameInResourcePath)
    {
        return reinterpret_cast<T*>(Deserialize(Managed::ClassOf<T>(), assetnameInResourcePath));
    }

    // The result is of `type` or the runtime's cast error is raised.
    static Managed::Object* DeserializeFromText(Managed::Class* type, Managed::String* text);
    static Managed::Object* Deserialize(Managed::Class* type, Managed::String* assetnameInResourcePath);
};
} // namespace Game
