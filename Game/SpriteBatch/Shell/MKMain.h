#pragma once

#include "Game/SpriteBatch/Point.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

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
struct MKAchievements;
struct MenuSystem;
enum class SpriteSortMode : int32_t;
struct ParticleManager;
class InputManager;
struct PlayerStoredInfo;
struct PlayerOptionsInfo;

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

// The shell's start-up steps, in the order they run.
enum class LoadState : int32_t
{
    GetPlayer = 0,
    AcquireStorage = 1,
    InitialLoad = 2,
    BriefPause = 3,
    Ready = 4,
};

// The game shell, as far as the drawing layer needs it; the shell issue grows it.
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
    static int32_t PlayerCrittersSaved;
    static Game::InputManager* InputManager;
    static Game::MKMainMenu* MKMainMenu;
    // The platform text-entry box: shown by UIShowTextbox, its text read by UIRetrieveText. The
    // desktop has no such box; the slot holds what the player (or a test) typed.
    static bool TextboxShown;
    static Managed::String* TextboxText;
    // The screen objects; null until made.
    static Game::MKIngame* MKIngame;
    static Game::MKHUD* MKHUD;
    static VorlaEngine::Vector2 screenMatrixMultiplier;
    // The game window has the input focus; the shell clears it while the window is in the background.
    static bool isFocused;
    // The game-time factor that timers running on game time multiply the frame time by.
    static float GT;
    // A screen transition runs.
    static bool bTransitioning;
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
    // The 24-point font of the console's box; null until the fonts are loaded.
    static Game::SpriteFont* Font24;
    // The fonts the HUD lays its texts out in, and the two size ladders (smallest first) that box
    // texts shrink through; null and empty until the fonts are loaded.
    static Game::SpriteFont* Font18;
    static Game::SpriteFont* Font24b;
    static Game::SpriteFont* Font48;
    static Game::SpriteFont* Font48b;
    static Managed::List<Game::SpriteFont*>* FontList;
    static Managed::List<Game::SpriteFont*>* FontListB;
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

    // Written by MainCamera::RefreshCameraPosition: the centre of the title-safe area.
    VorlaEngine::Vector2 vecCenterScreen;
    // The read-only data folder, ending in a separator.
    Managed::String* ApplicationDataPath;
    // The writable per-user folder the storage handler keeps its files in, ending in a separator.
    Managed::String* ApplicationCustomPath;
    // Random numbers drawn ahead; made empty by Awake, filled by the shell.
    Managed::Queue<float>* RandomValQueue;

    void Awake();

    static Game::GameState get_GameState() { return GameState; }

    static void set_GameState(Game::GameState value);

    // Begins the shared batch; nothing without one.
    static void BeginSpritebatch();
    static void BeginSpritebatch(Game::SpriteSortMode mode);
    // Slides the old menu out and the new one in, and switches to `state` once the old one has left.
    static void StartMenuTransition(Game::MenuSystem*& oldSystem, Game::MenuSystem*& newSystem, Game::GameState state);

    static bool get_IsFocused() { return isFocused; }

    // The next pre-drawn random number in [0, 1] of the shell's queue; false when there is none.
    static bool TakeRandomValue(float& value);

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

    static void UIShowTextbox() { TextboxShown = true; }

    // The typed text, never null; hides the entry box.
    static Managed::String* UIRetrieveText();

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
