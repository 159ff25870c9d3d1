/*
 * Brings the game up and holds the state its screens share: screen areas, fonts, textures, player
 * data and a pool of random values. Construct builds the paths and containers and reads the
 * player's options, Awake fills the pool and sets the first game state, and Start loads pictures,
 * fonts and audio into those containers. Texture lookups fall back to a shared set, and stored
 * records are read through a replaceable XML reader. Static initialisers hand accessors to the
 * records context and register the types with the managed runtime; ResetStatics returns the shared
 * state to its starting values.
 */
#include "Game/SpriteBatch/Shell/MKMain.h"

#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMainSupport.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MKOptionsPC.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Time/SteppedClock.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Cursor.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Game
{
// Construct publishes the object here and Awake does so again; ResetStatics clears it. Static code
// that reads it tests for null first, because the statics can be used while no object exists. The
// starting values in these definitions are repeated in ResetStatics, so a changed default has to
// be changed in both places.
MKMain* MKMain::Instance = nullptr;
GameState MKMain::GameState = GameState::Setup;
LoadState MKMain::LoadState = LoadState::GetPlayer;
SpriteBatch* MKMain::SpriteBatch = nullptr;
bool MKMain::IsOnPC = false;
bool MKMain::isWebPlayer = false;
VorlaEngine::Rect MKMain::SCREENAREA;
VorlaEngine::Rect MKMain::TITLESAFEAREA;
Point MKMain::MousePoint;
Point MKMain::OldMousePoint;
bool MKMain::DevConsole = false;
int32_t MKMain::PlayerCrittersSaved = 0;
InputManager* MKMain::InputManager = nullptr;
MKMainMenu* MKMain::MKMainMenu = nullptr;

Managed::String* MKMain::ReturnRandomstring()
{
    return Managed::NewString("");
}

void MKMain::UIShowTextbox()
{
    GUIWrapper::ShowTextInput(true);
}

MKIngame* MKMain::MKIngame = nullptr;
MKHUD* MKMain::MKHUD = nullptr;
MKLevelEditor* MKMain::MKLevelEditor = nullptr;
PlayerStoredInfo* MKMain::PlayerInfo = nullptr;
AudioManager* MKMain::Audio = nullptr;
Game::ParticleManager* MKMain::ParticleManager = nullptr;
SpriteFont* MKMain::Font36 = nullptr;
bool MKMain::DrawOutlines = true;
float MKMain::GT = 1.0f;
float MKMain::gtCustom = 0.0f;
bool MKMain::bTransitioning = false;
bool MKMain::IgnoreResizeMatrix = false;
bool MKMain::isFocused = true;
// Overwritten by each call of get_ScreenMatrixMultiplier, so between calls it holds the scale of
// the last query, not necessarily the current one.
VorlaEngine::Vector2 MKMain::screenMatrixMultiplier{1.0f, 1.0f};
// The style arrays are indexed by texture id. They stay null until InitializeStaticArrays makes
// them, and a null array is treated by GetTexture like one with an empty slot.
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texSwamp = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texDesert = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texTropics = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texAutumn = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texSnowy = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texStorm = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texForest = nullptr;
// The shared set: GetTexture falls back to it when a style has no picture of its own, and the
// records look their textures up in it directly.
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texDebug = nullptr;
// What the last GetTexture call for a style other than Debug found in that style's own array,
// before the fallback. It is null when the fallback was needed.
VorlaEngine::Texture2D* MKMain::retTex = nullptr;

namespace
{
// A missing array and an id outside it both give null, the same answer as an empty slot, so
// GetTexture needs a single test to decide on its fallback.
VorlaEngine::Texture2D* EntryOf(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures, int32_t id)
{
    return textures != nullptr && id >= 0 && id < textures->Length() ? (*textures)[id] : nullptr;
}
} // namespace

// Looks in the style's own array first and then in texDebug under the same id. For style value 0
// and id 5, texSwamp[5] is returned if it is set, otherwise texDebug[5]. The result is still null
// when both are empty or the id lies outside both arrays, so callers have to allow for that.
VorlaEngine::Texture2D* MKMain::GetTexture(Game::LevelStyle style, int32_t texID)
{
    // The position in this table is the numeric value of the style, so its order has to follow the
    // enum. Position 7 shares the tropics set with position 2.
    Managed::ArrayOf<VorlaEngine::Texture2D*>* const styles[] = {texSwamp, texDesert, texTropics, texAutumn,
                                                                 texSnowy, texStorm,  texDebug,   texTropics};
    const int32_t index = int32_t(style);
    // Debug returns before retTex is written, so the static keeps the result of the last lookup
    // for another style. It also spares a second search of the same array when the slot is empty.
    if (index == int32_t(LevelStyle::Debug))
    {
        return EntryOf(texDebug, texID);
    }
    // A style value outside the eight table positions counts as a style without pictures, which
    // sends the lookup to the shared set instead of reading past the table.
    retTex = index >= 0 && index < 8 ? EntryOf(styles[index], texID) : nullptr;
    return retTex != nullptr ? retTex : EntryOf(texDebug, texID);
}

PlayerOptionsInfo* MKMain::PlayerOptions = nullptr;
Managed::List<int32_t>* MKMain::PlayerBestResults = nullptr;
Managed::List<int32_t>* MKMain::PlayerBestPossible = nullptr;
bool MKMain::Player2Active = false;
bool MKMain::MenuTransitioning = false;
bool MKMain::bMenuTransitionIn = false;
bool MKMain::bAssignNewGameState = false;
GameState MKMain::TransitionState = GameState::Setup;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texMenuBottom = nullptr;
int32_t MKMain::MenuBottomIndex = 0;
VorlaEngine::Vector2 MKMain::vecMenuBottom;

MKAchievements* MKMain::MKAchieve = nullptr;

// Takes one value out of the instance's pool, so the same value is not handed out twice. With no
// instance, no queue or an empty queue it returns false and leaves value as the caller set it; the
// caller then needs a source of its own. Nothing is refilled here: the values come from Awake.
bool MKMain::TakeRandomValue(float& value)
{
    Managed::Queue<float>* queue = Instance != nullptr ? Instance->RandomValQueue : nullptr;
    if (queue == nullptr || queue->Count() == 0)
    {
        return false;
    }
    value = queue->Dequeue();
    return true;
}

// Sizes are kept by texture id alone, so the style has no influence on the answer. An unknown id,
// or a table not yet made, gives a size of zero; code that divides by the size has to check for
// that.
VorlaEngine::Vector2 MKMain::GetTexDimensions(Game::LevelStyle, int32_t id)
{
    const VorlaEngine::Vector2* size =
        SpriteBatch::TexToDimensions != nullptr ? SpriteBatch::TexToDimensions->Find(id) : nullptr;
    return size != nullptr ? *size : VorlaEngine::Vector2(0.0f, 0.0f);
}

// The layout is designed 1280 units wide, so this is the factor from design units to pixels: a
// screen 1920 wide gives 1.5 and one 640 wide gives 0.5.
float MKMain::get_ScreenFraction()
{
    return float(VorlaEngine::Screen::get_width()) / 1280.0f;
}

VorlaEngine::Vector2 MKMain::get_ScreenMatrixMultiplier()
{
    screenMatrixMultiplier = SpriteBatch::ScreenScale();
    return screenMatrixMultiplier;
}

void MKMain::CorrectScreenOffset(VorlaEngine::Vector2& offset)
{
    offset.y = std::round(offset.y / 16.0f) * 16.0f;
}

namespace
{
// Set before any dynamic initialiser runs, so records read during other classes' registration find it.
MKMain::XmlRecordReader g_XmlRecordReader = &MKMain::ReadXmlRecord;
} // namespace

// The reader installed by default. A null text raises an argument error before any parsing; other
// failures come from the XML deserializer itself.
Managed::Object* MKMain::ReadXmlRecord(Managed::Class* recordType, Managed::String* text)
{
    if (text == nullptr)
    {
        Managed::RaiseArgumentNull("text");
    }
    return Managed::XmlDeserialize(recordType, Managed::ToUtf8(text));
}

// Replaces the reader for all later calls of DeserializeFromText. ResetStatics does not restore
// the default, so a replacement stays until it is set again, and passing null makes the next read
// raise an invalid-operation error.
void MKMain::SetXmlRecordReader(XmlRecordReader reader)
{
    g_XmlRecordReader = reader;
}

// Passes the text to the installed reader and checks what comes back. Failures reach the caller as
// managed exceptions, which is why LoadAndSetResolutionInfo wraps its call in a try block.
Managed::Object* MKMain::DeserializeFromText(Managed::Class* type, Managed::String* text)
{
    if (g_XmlRecordReader == nullptr)
    {
        Managed::Raise(Managed::GetCorlib().invalidOperation, "No XML object serializer is installed.");
    }
    Managed::Object* record = g_XmlRecordReader(type, text);
    // The reader returns a plain object and can be replaced, so its type is checked before callers
    // cast it. A null record skips the check and is returned as null, which is not an error here.
    if (record != nullptr && !Managed::IsInstanceOf(record, type))
    {
        Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                       "The document does not hold a record of the requested type.");
    }
    return record;
}

// Reads a record from a text asset. A missing asset is logged and gives null, whereas text that
// cannot be read raises from DeserializeFromText, so callers meet two kinds of failure.
Managed::Object* MKMain::Deserialize(Managed::Class* type, Managed::String* assetnameInResourcePath)
{
    VorlaEngine::Debug::Log(
        Managed::NewString(std::string(ContentNames::kDeserializeLog) + Managed::ToUtf8(assetnameInResourcePath)));
    auto* text = VorlaEngine::Resources::Load<VorlaEngine::TextAsset>(assetnameInResourcePath);
    if (text == nullptr)
    {
        VorlaEngine::Debug::Log(Managed::NewString(std::string(ContentNames::kMissingResourceLog) +
                                                   Managed::ToUtf8(assetnameInResourcePath)));
        return nullptr;
    }
    return DeserializeFromText(type, text->get_text());
}

int32_t MKMain::GameVersion = 12;
bool MKMain::isMouseVisible = true;
// The number of saved critters as text. set_PlayerCrittersSaved renews it together with the
// number, so it need not be built again for each use.
Managed::String* MKMain::strPlayerCrittersSaved = nullptr;
VorlaEngine::Texture2D* MKMain::texGrainOverlay = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texGrain = nullptr;
float MKMain::fGrainTransparency = 0.0f;
float MKMain::fGrainTimer = 0.0f;
int32_t MKMain::iActiveGrainImage = 0;
int32_t MKMain::iActiveGrainEffect = 0;
// SpriteEffects values stored as plain integers. Start fills the three entries with no flip, a
// horizontal flip and a vertical flip.
Managed::ArrayOf<int32_t>* MKMain::GrainEffect = nullptr;
// Holds the last result of get_ADJUSTAREA and is recomputed on each call.
VorlaEngine::Rect MKMain::adjust;
// This value holds until Awake sets PC_Brackle; code that runs earlier, Construct included, still
// sees Xbox360.
GameType MKMain::GameType = GameType::Xbox360;
Point MKMain::MousePointLocked;
VorlaEngine::Vector2 MKMain::mousePointLockedRest;
VorlaEngine::Vector2 MKMain::mouseVector{0.0f, 0.0f};
float MKMain::fTransitionScale = 0.0f;
float MKMain::fTransitionScaleGoal = 0.0f;
float MKMain::fTransitionTimer = 0.0f;
float MKMain::fTransitionDivider = 0.0f;
TransitionType MKMain::TransitionStage = TransitionType::FadeOut;
bool MKMain::ShowLevelNameTransition = false;
Managed::List<Managed::String*>* MKMain::strPlayerBestResults = nullptr;
Managed::List<Managed::String*>* MKMain::SPCampaignList = nullptr;
SpriteFont* MKMain::Font18 = nullptr;
SpriteFont* MKMain::Font24 = nullptr;
SpriteFont* MKMain::Font30 = nullptr;
SpriteFont* MKMain::Font42 = nullptr;
SpriteFont* MKMain::Font48 = nullptr;
SpriteFont* MKMain::Font18b = nullptr;
SpriteFont* MKMain::Font24b = nullptr;
SpriteFont* MKMain::Font30b = nullptr;
SpriteFont* MKMain::Font36b = nullptr;
SpriteFont* MKMain::Font42b = nullptr;
SpriteFont* MKMain::Font48b = nullptr;
// Regular fonts here and bold ones in FontListB, both in rising size from 18 to 48, so index 3 is
// size 36 in either list. An entry is null where the font could not be made.
Managed::List<SpriteFont*>* MKMain::FontList = nullptr;
Managed::List<SpriteFont*>* MKMain::FontListB = nullptr;
VorlaEngine::Texture2D* MKMain::texMenuBackground = nullptr;
VorlaEngine::Texture2D* MKMain::texTitleMain = nullptr;
VorlaEngine::Vector2 MKMain::texTitleMainOrigin{512.0f, 0.0f};
VorlaEngine::Texture2D* MKMain::texDebugShape = nullptr;
VorlaEngine::Texture2D* MKMain::texInterlevelBackground = nullptr;
Managed::ArrayOf<VorlaEngine::Vector2>* MKMain::vecLevelNameTransition = nullptr;
Managed::ArrayOf<Managed::String*>* MKMain::strLevelNameTransition = nullptr;
Managed::String* MKMain::strComingUpNext = nullptr;
VorlaEngine::Vector2 MKMain::vecComingUpNext{0.0f, 0.0f};

namespace
{
// The content names and fixed texts of start-up.
constexpr const char* kLogo = "Logo";
constexpr const char* kLogoBright = "LogoBright";
constexpr const char* kLogoWhite = "LogoWhite";
constexpr const char* kLoadingCritter = "LoadingCritter";
constexpr const char* kMenuBackground = "MenuBackground";
constexpr const char* kTitleMain = "TitleMain";
constexpr const char* kGrainOverlay = "GrainOverlay";
constexpr const char* kGrainFrame = "Grain";
constexpr const char* kMenuSong = "sngMenu";
constexpr const char* kLoadingCaption = "Loading...";
constexpr const char* kTipCaption = "Did you know?";
constexpr const char* kComingUpNext = "Coming up next:";
// The loading critter's strip lives in this slot of the shared texture set.
constexpr int32_t kLoadingCritterSlot = 30;
// The length of each style array, which allows ids 0 to 127. kLoadingCritterSlot indexes one of
// these arrays and has to stay below it.
constexpr int32_t kStyleTextureCount = 128;
using ShellSupport::kRandomPoolSize;
using ShellSupport::NewValueArray;

void ShellLog(const std::string& line)
{
    ShellSupport::Log(line);
}

Managed::ArrayOf<VorlaEngine::Texture2D*>* NewTextureArray(int32_t length)
{
    return NewValueArray<VorlaEngine::Texture2D*>(Managed::ClassOf<VorlaEngine::Texture2D>(), length);
}

// File names are appended to these folders without a separator of their own, so one is added when
// it is missing: "data" becomes "data/", and "data/" stays as it is. An empty folder is left
// empty, since a lone slash would point at the file system's root.
std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
    {
        folder += '/';
    }
    return folder;
}

// A font that cannot be made (no font asset in the data) is reported and left null, so start-up goes on.
SpriteFont* LoadShellFont(const std::string& name)
{
    try
    {
        return Content::Load<SpriteFont>(Managed::NewString(name));
    }
    catch (const Managed::ManagedException&)
    {
        ShellLog("MKMain: the font " + name + " could not be made");
        return nullptr;
    }
}

// Unlike LoadShellFont this catches nothing, so an exception raised while loading a picture leaves
// Start at that point and the steps after it do not run.
VorlaEngine::Texture2D* LoadShellTexture(const char* name)
{
    return Content::Load<VorlaEngine::Texture2D>(Managed::NewString(name));
}

} // namespace

// The managed constructor: it gives the fields their starting values, makes the shared containers
// if they are missing, publishes the object and then reads the player's options. The read comes
// last because it needs both the custom path and the web player flag set here.
void MKMain::Construct(MKMain* self)
{
    self->loadingTimer = 0.0f;
    self->finishedBulkLoad = false;
    self->startedBulkLoad = false;
    self->IsAsyncLoading = false;
    self->DoneAsyncLoading = false;
    self->LoadCritterFrame = 0;
    self->LoadCritterTimer = 0.0f;
    self->LoadCritterRect = VorlaEngine::Rect(0.0f, 0.0f, 64.0f, 64.0f);
    self->fBriefPause = 0.0f;
    self->strLoading = Managed::NewString(kLoadingCaption);
    self->vec2 = VorlaEngine::Vector2(2.0f, 2.0f);
    self->strDYK = Managed::NewString(kTipCaption);
    self->strDYKMsgs = nullptr;
    self->strDYKPrompts = nullptr;
    self->vecDYK0 = VorlaEngine::Vector2(0.0f, 0.0f);
    self->vecDYK1 = VorlaEngine::Vector2(0.0f, 0.0f);
    self->iCurrentDYK = 0;
    self->vecCritterLoadOffsetL = VorlaEngine::Vector2(0.0f, 0.0f);
    self->vecCritterLoadOffsetR = VorlaEngine::Vector2(0.0f, 0.0f);
    self->texCustomCritter = nullptr;
    self->vecLogo = VorlaEngine::Vector2(512.0f, 128.0f);
    self->LogoStage = 0;
    self->LogoTimer = 0.0f;
    self->LogoTimerThreshold = 1.0f;
    self->ApplicationCustomPath =
        Managed::NewString(WithSeparator(Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath())));
    self->ApplicationDataPath =
        Managed::NewString(WithSeparator(Managed::ToUtf8(VorlaEngine::Application::get_dataPath())));
    // Created empty here; Awake puts the random values in.
    self->RandomValQueue = Managed::NewQueue<float>();
    self->fCritterOffsetAmt = 0.0f;
    self->texDefaultCritters = NewTextureArray(7);
    self->texCustomCritters = NewTextureArray(7);
    // texGrain stands for the whole group of static containers. While it is set, a further object
    // keeps the existing fonts, lists and textures; ResetStatics clears it, so the next
    // construction builds them afresh.
    if (texGrain == nullptr)
    {
        InitializeStaticArrays();
    }
    Instance = self;
    // LoadAndSetResolutionInfo branches on this flag, so it has to be set before the call at the
    // end.
    isWebPlayer = VorlaEngine::Application::get_isWebPlayer();
    ShellLog("MKMain: constructed");
    ShellLog(std::string("MKMain: custom path ") + Managed::ToUtf8(self->ApplicationCustomPath));
    self->LoadAndSetResolutionInfo();
}

// Makes the containers that Start and the lookups expect. Start reads the length of texGrain and
// adds to the font lists without testing them for null, so this has to run before it; Construct
// sees to that.
void MKMain::InitializeStaticArrays()
{
    const Managed::CorlibClasses& corlib = Managed::GetCorlib();
    texGrain = NewTextureArray(4);
    // Three entries, matching the three indices that Start writes.
    GrainEffect = NewValueArray<int32_t>(corlib.int32, 3);
    for (auto** set : {&texDebug, &texStorm, &texAutumn, &texSnowy, &texDesert, &texTropics, &texSwamp})
    {
        // A style array that already exists is kept with its textures. The lists below are
        // replaced without such a test, so calling this again empties them.
        if (*set == nullptr)
        {
            *set = NewTextureArray(kStyleTextureCount);
        }
    }
    strPlayerBestResults = Managed::NewList<Managed::String*>();
    PlayerBestResults = Managed::NewList<int32_t>();
    PlayerBestPossible = Managed::NewList<int32_t>();
    SPCampaignList = Managed::NewList<Managed::String*>();
    FontList = Managed::NewList<SpriteFont*>();
    FontListB = Managed::NewList<SpriteFont*>();
    strComingUpNext = Managed::NewString(kComingUpNext);
    texMenuBottom = NewTextureArray(4);
    strLevelNameTransition = NewValueArray<Managed::String*>(corlib.string, 1);
}

// Puts the statics back to their starting values and drops the references to managed objects, so
// that a new run does not meet objects of the previous one. A static added to the class needs a
// line here too, or its value carries over.
void MKMain::ResetStatics()
{
    Instance = nullptr;
    MKMultiplayerMenu = nullptr;
    MKOptions = nullptr;
    texTitleSafeArea = nullptr;
    wwwLevelOfTheWeek = nullptr;
    fLevelOfTheWeekStarted = 0.0f;
    DevConsole = false;
    DrawOutlines = true;
    GameVersion = 12;
    isFocused = true;
    isWebPlayer = false;
    isMouseVisible = true;
    GT = 1.0f;
    gtCustom = 0.0f;
    texGrainOverlay = nullptr;
    // Clearing this makes the next Construct call InitializeStaticArrays, which recreates the
    // containers set to null below. Keeping it while clearing the font lists would leave Start
    // adding to null lists.
    texGrain = nullptr;
    fGrainTransparency = 0.0f;
    fGrainTimer = 0.0f;
    iActiveGrainImage = 0;
    iActiveGrainEffect = 0;
    GrainEffect = nullptr;
    TITLESAFEAREA = VorlaEngine::Rect();
    SCREENAREA = VorlaEngine::Rect();
    adjust = VorlaEngine::Rect();
    GameType = Game::GameType::Xbox360;
    LoadState = Game::LoadState::GetPlayer;
    // The field is written directly, so set_GameState does not run during a reset. Awake does go
    // through the setter when it enters Setup.
    GameState = Game::GameState::Setup;
    IsOnPC = false;
    MousePoint = Point();
    MousePointLocked = Point();
    mousePointLockedRest = VorlaEngine::Vector2(0.0f, 0.0f);
    mouseVector = VorlaEngine::Vector2(0.0f, 0.0f);
    OldMousePoint = Point();
    MKIngame = nullptr;
    MKMainMenu = nullptr;
    MKMultiplayerMenu = nullptr;
    MKOptions = nullptr;
    MKLevelEditor = nullptr;
    MKAchieve = nullptr;
    ParticleManager = nullptr;
    MKHUD = nullptr;
    InputManager = nullptr;
    Audio = nullptr;
    fTransitionScale = 0.0f;
    fTransitionScaleGoal = 0.0f;
    fTransitionTimer = 0.0f;
    fTransitionDivider = 0.0f;
    bTransitioning = false;
    IgnoreResizeMatrix = false;
    TransitionStage = TransitionType::FadeOut;
    ShowLevelNameTransition = false;
    PlayerInfo = nullptr;
    PlayerOptions = nullptr;
    Player2Active = false;
    PlayerCrittersSaved = 0;
    strPlayerCrittersSaved = nullptr;
    PlayerBestResults = nullptr;
    strPlayerBestResults = nullptr;
    PlayerBestPossible = nullptr;
    SPCampaignList = nullptr;
    SpriteBatch = nullptr;
    // Clears the twelve font slots through their addresses. A new font size has to be added here
    // as well as to the tables in Start.
    for (SpriteFont** font : {&Font18, &Font24, &Font30, &Font36, &Font42, &Font48, &Font18b, &Font24b, &Font30b,
                              &Font36b, &Font42b, &Font48b})
    {
        *font = nullptr;
    }
    FontList = nullptr;
    FontListB = nullptr;
    texMenuBackground = nullptr;
    MenuBottomIndex = 0;
    vecMenuBottom = VorlaEngine::Vector2(0.0f, 0.0f);
    texTitleMain = nullptr;
    texTitleMainOrigin = VorlaEngine::Vector2(512.0f, 0.0f);
    texSwamp = texDesert = texTropics = texAutumn = texSnowy = texStorm = texForest = texDebug = nullptr;
    strComingUpNext = nullptr;
    vecComingUpNext = VorlaEngine::Vector2(0.0f, 0.0f);
    texDebugShape = nullptr;
    texTitleSafeArea = nullptr;
    texMenuBottom = nullptr;
    texInterlevelBackground = nullptr;
    vecLevelNameTransition = nullptr;
    strLevelNameTransition = nullptr;
    retTex = nullptr;
    screenMatrixMultiplier = VorlaEngine::Vector2(1.0f, 1.0f);
    TransitionState = Game::GameState::Setup;
    MenuTransitioning = false;
    bAssignNewGameState = false;
    bMenuTransitionIn = false;
}

// Reads the player's options and then the stored player info; no resolution is applied in this
// method. Whatever happens to the options file, PlayerOptions ends up with a record: the one from
// the file if it can be read, otherwise a new one.
void MKMain::LoadAndSetResolutionInfo()
{
    // The path can be joined by plain concatenation because Construct made ApplicationCustomPath
    // end in a slash. It is stored in savedOptions before the branch, so the web player has it
    // too.
    const std::string options = Managed::ToUtf8(ApplicationCustomPath) + StorageNames::kOptionsFile;
    savedOptions = Managed::NewString(options);
    // The web player does not look for an options file and starts from a new record each time.
    if (isWebPlayer)
    {
        PlayerOptions = PlayerOptionsInfo::New();
        PlayerInfo = StorageHandler::LoadPlayerInfo();
        return;
    }
    PlayerOptions = nullptr;
    std::error_code error;
    // This overload reports a file system error through error and returns false, so an unreadable
    // folder is handled like a missing file and throws nothing.
    if (std::filesystem::is_regular_file(options, error))
    {
        // Binary mode hands the bytes over unchanged, without line-end translation on Windows.
        std::ifstream file(options, std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function named text instead of reading the file.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        try
        {
            // If the file could not be opened, the stream has its fail bit set and neither test
            // holds, so the empty text is not parsed.
            if (file.good() || file.eof())
            {
                PlayerOptions = DeserializeFromText<PlayerOptionsInfo>(Managed::NewString(text));
            }
        }
        catch (const Managed::ManagedException&)
        {
            // A file that cannot be turned into a record is treated as if it were absent. Other
            // kinds of exception are not caught here and leave the method.
            PlayerOptions = nullptr;
        }
    }
    // Missing, unopened and malformed files meet here, as does a reader that returned null, and
    // all of them give a new options record.
    if (PlayerOptions == nullptr)
    {
        PlayerOptions = PlayerOptionsInfo::New();
    }
    PlayerInfo = StorageHandler::LoadPlayerInfo();
}

// Fills the random pool and then enters the first game state. The state is set last, so code run
// by the setter already finds the pool, the instance and the platform values in place.
void MKMain::Awake()
{
    ShellLog("MKMain: awake");
    // Construct normally makes the queue; this covers an object whose field is null on arrival,
    // since the loop below uses it without a test.
    if (RandomValQueue == nullptr)
    {
        RandomValQueue = Managed::NewQueue<float>();
    }
    // The values are added behind those already queued, so a second call makes the pool longer
    // instead of replacing it.
    for (int32_t i = 0; i < kRandomPoolSize; ++i)
    {
        RandomValQueue->Enqueue(VorlaEngine::Random::get_value());
    }
    Instance = this;
    IsOnPC = true;
    GameType = Game::GameType::PC_Brackle;
    set_GameState(Game::GameState::Setup);
    ShellLog("MKMain: game state set to Setup");
}

// Derives the drawing areas from the shape of the screen, keeping the width at 1280 design units.
// For 1920 by 1080 the height is 1280 / 1.7778 = 720, and nine tenths of each side give a
// title-safe area of 1152 by 648 at (64, 36). A 4:3 screen gets a height of 960 instead.
void MKMain::SetScreenAreas(int32_t width, int32_t height)
{
    // A size of zero or less would make the aspect ratio useless or divide by zero, so the areas
    // from the last good call are kept.
    if (width <= 0 || height <= 0)
    {
        return;
    }
    // In floating point: an integer w / h would give 1 on a 16:9 screen.
    const double aspect = double(width) / double(height);
    // Rounding gives a whole number of design units even for shapes that do not divide evenly:
    // 1366 by 768 comes to about 719.6 and becomes 720.
    const float designHeight = float(std::round(1280.0 / aspect));
    SCREENAREA = VorlaEngine::Rect(0.0f, 0.0f, 1280.0f, designHeight);
    const int32_t safeWidth = int32_t(0.9f * 1280.0f);
    const int32_t safeHeight = int32_t(0.9f * designHeight);
    const float centreX = SCREENAREA.x() + SCREENAREA.width() / 2.0f;
    const float centreY = SCREENAREA.y() + SCREENAREA.height() / 2.0f;
    // Half the safe size is cut to whole units before it is taken from the centre, so an odd size
    // sits up to half a unit off centre.
    TITLESAFEAREA =
        VorlaEngine::Rect(centreX - float(int32_t(float(safeWidth) * 0.5f)),
                          centreY - float(int32_t(float(safeHeight) * 0.5f)), float(safeWidth), float(safeHeight));
    // The areas are static and are set with or without an object; the centre point belongs to the
    // object, so it is stored only when there is one. For a 16:9 screen it is (640, 360).
    if (Instance != nullptr)
    {
        Instance->vecCenterScreen = VorlaEngine::Vector2(TITLESAFEAREA.x() + TITLESAFEAREA.width() / 2.0f,
                                                         TITLESAFEAREA.y() + TITLESAFEAREA.height() / 2.0f);
    }
}

// Scales the design area to real pixels: on a screen 1920 wide the ratio is 1.5, and 1280 by 720
// becomes 1920 by 1080. Fractions are cut off. SetScreenAreas has to have run before, because the
// design size comes from SCREENAREA.
VorlaEngine::Rect MKMain::get_ADJUSTAREA()
{
    const float ratio = float(VorlaEngine::Screen::get_width()) / 1280.0f;
    adjust = VorlaEngine::Rect(0.0f, 0.0f, float(int32_t(SCREENAREA.width() * ratio)),
                               float(int32_t(SCREENAREA.height() * ratio)));
    return adjust;
}

// Keeps the number and its text in step. Writing PlayerCrittersSaved directly would leave the old
// text on display.
void MKMain::set_PlayerCrittersSaved(int32_t value)
{
    PlayerCrittersSaved = value;
    strPlayerCrittersSaved = Managed::NewString(std::to_string(value));
}

// Loads what the first screens need, in an order that matters: the screen areas and the fonts come
// before the loading caption, which is placed with both, and the HUD and the loading message come
// after the fonts. It relies on the lists and arrays that Construct made.
void MKMain::Start()
{
    SetScreenAreas(VorlaEngine::Screen::get_width(), VorlaEngine::Screen::get_height());
    SpriteBatch = Game::SpriteBatch::New();
    texLogo = LoadShellTexture(kLogo);
    texLogoBright = LoadShellTexture(kLogoBright);
    texLogoWhite = LoadShellTexture(kLogoWhite);
    // The critter goes into the shared set, where GetTexture can find it for any style whose own
    // slot 30 is empty.
    if (texDebug != nullptr)
    {
        (*texDebug)[kLoadingCritterSlot] = LoadShellTexture(kLoadingCritter);
    }
    // These three tables run in parallel, so index 3 means Font36, Font36b and "36". A size has to
    // be inserted at the same place in all of them, and the count of 6 in both loops has to grow
    // with it.
    SpriteFont** const regular[] = {&Font18, &Font24, &Font30, &Font36, &Font42, &Font48};
    SpriteFont** const bold[] = {&Font18b, &Font24b, &Font30b, &Font36b, &Font42b, &Font48b};
    const char* const sizes[] = {"18", "24", "30", "36", "42", "48"};
    for (int32_t i = 0; i < 6; ++i)
    {
        *regular[i] = LoadShellFont(std::string("Font") + sizes[i]);
        // A font that failed to load is added as null too; leaving it out would shift the larger
        // sizes to lower indices.
        FontList->Add(*regular[i]);
    }
    for (int32_t i = 0; i < 6; ++i)
    {
        *bold[i] = LoadShellFont(std::string("Font") + sizes[i] + "b");
        FontListB->Add(*bold[i]);
    }
    // Without a font asset there is nothing to measure with; the caption then sits on the edge.
    const float loadingHeight =
        Font36 != nullptr && Font36->Font != nullptr ? Font36->Measurestring(strLoading).y : 0.0f;
    // Places the caption in the lower left corner of the title-safe area. On a 16:9 screen with a
    // text height of 40, that is x = 64 and y = 36 + 648 - 40 = 644.
    vecLoading = VorlaEngine::Vector2(TITLESAFEAREA.x(), TITLESAFEAREA.y() + TITLESAFEAREA.height() - loadingHeight);
    StorageHandler::Initialize();
    texMenuBackground = LoadShellTexture(kMenuBackground);
    texTitleMain = LoadShellTexture(kTitleMain);

    ShellLog("MKMain: audio at " + std::to_string(VorlaEngine::Time::get_realtimeSinceStartup()));
    Audio = AudioManager::New();
    // The song is loaded and registered before the next call makes a source from it, so these two
    // have to stay in this order.
    AudioManager::LoadAndRegister(Audio->sngMenu, Managed::NewString(kMenuSong));
    AudioManager::CreateManagedSource(Audio->sngMenu, Audio->sngMenuSE);
    const float audioReady = VorlaEngine::Time::get_realtimeSinceStartup();
    ShellLog("MKMain: audio ready at " + std::to_string(audioReady));
    // The wait aims at an absolute time counted from the moment the audio was ready, not from the
    // start of loading: ready at 3.0 seconds means a target of 3.67. Without a time manager the
    // step is skipped.
    if (TimeManager* time = GetTimeManager())
    {
        WaitForRealtime(*time, double(audioReady) + 0.67);
    }

    MKHUD = get_gameObject()->AddComponent<Game::MKHUD>();
    // Placed by its alignment, as the HUD's messages are: the loading critter runs from its corner.
    // It stays out of the HUD's list, so no display timer ever runs on it; without a font it is reported
    // and keeps its text at the origin.
    msgLoading =
        Message::New(strLoading, Font36, MKHUD::cMaroon, 0.0f, HorizontalPosition::Left, VerticalPosition::Bottom);
    // Start only prepares the message; it stays hidden until other code shows it.
    msgLoading->Visible = false;
    msgLoading->Persistent = true;

    // The frame names come from the index, so the four slots made in InitializeStaticArrays load
    // Grain0 to Grain3. A longer array there needs pictures with the following numbers.
    for (int32_t i = 0; i < texGrain->Length(); ++i)
    {
        (*texGrain)[i] = LoadShellTexture((std::string(kGrainFrame) + std::to_string(i)).c_str());
    }
    texGrainOverlay = LoadShellTexture(kGrainOverlay);
    (*GrainEffect)[0] = int32_t(SpriteEffects::None);
    (*GrainEffect)[1] = int32_t(SpriteEffects::FlipHorizontally);
    (*GrainEffect)[2] = int32_t(SpriteEffects::FlipVertically);
    BuildTips();
}

// Waits for the storage handler's outstanding saves, so that leaving the game does not cut off a
// file still being written.
void MKMain::OnApplicationQuit()
{
    StorageHandler::WaitForSaves();
}

VorlaEngine::Texture2D* MKMain::LoadTexture(Managed::String*, Game::LevelStyle)
{
    return nullptr;
}

// The messages that this code sends through ShellLog end up here and go to the engine's log as
// managed strings.
void ShellSupport::Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

namespace
{
// Constructing this static object is what hands ResetStatics to the game's reset mechanism;
// nothing refers to it by name afterwards.
const GameStaticsReset s_MKMainReset(&MKMain::ResetStatics);

// The records size new objects from the shared texture set, count them into the level in play and
// place levels on the screen through these.
const bool s_ShellInRecordsContext = []
{
    // The lambda is called on the spot during static initialisation to install the accessors. They
    // run later and read the statics at that moment, so they can be installed before any object,
    // level or screen size exists.
    RecordsContext& context = RecordsContextInUse();
    context.TextureSize = [](int32_t id)
    {
        // The style passed here makes no difference, because GetTexDimensions looks at the id
        // alone.
        return MKMain::GetTexDimensions(LevelStyle::Debug, id);
    };
    context.Texture = [](int32_t id)
    {
        // Debug sends the lookup straight to the shared set, so records get the same picture
        // whatever the level's style, and retTex is left untouched.
        return MKMain::GetTexture(LevelStyle::Debug, id);
    };
    context.LevelInPlay = []
    {
        return MKIngame::LevelCurrent;
    };
    context.MakingInPlay = []
    {
        // Objects made while a level is played or previewed count as made in play; in the other
        // states, such as Setup, they do not.
        return MKMain::GameState == GameState::Ingame || MKMain::GameState == GameState::Preview;
    };
    context.DrawOrderValues = []
    {
        // Hands out the pool itself, so values taken through it are gone for TakeRandomValue as
        // well. The result is null while there is no instance.
        return MKMain::Instance != nullptr ? MKMain::Instance->RandomValQueue : nullptr;
    };
    context.ScreenArea = []
    {
        // Read at the time of the call, so a later SetScreenAreas is picked up without installing
        // the accessor again.
        return MKMain::SCREENAREA;
    };
    context.TitleSafeArea = []
    {
        return MKMain::TITLESAFEAREA;
    };
    context.SnapScreenOffset = &MKMain::CorrectScreenOffset;
    // The value has no meaning of its own; a static needs an initialiser, and that is what makes
    // the lambda run.
    return true;
}();
// Statics in one source file are initialised from top to bottom, so these enum types are
// registered before MKMain, which has fields of three of them and of TransitionType.
Managed::Class* const s_GameState = Managed::ClassBuilder<GameState>(kGameImage, "Game", "GameState").Register();
Managed::Class* const s_LoadState = Managed::ClassBuilder<LoadState>(kGameImage, "Game", "LoadState").Register();
Managed::Class* const s_GameType = Managed::ClassBuilder<GameType>(kGameImage, "Game", "GameType").Register();
Managed::Class* const s_TransitionType =
    Managed::ClassBuilder<TransitionType>(kGameImage, "Game", "TransitionType").Register();

using M = MKMain;

// Ties the managed member names to the C++ members. The names are plain strings and can differ
// from the C++ ones, as "gameState" and "playerCrittersSaved" do, so renaming a C++ member does
// not rename the managed one. Start, Update, Awake and the application events are registered as
// private methods. GenerateTextureFromWholeAtomic needs its cast to pick the overload that takes a
// texture and a rectangle.
Managed::Class* const s_MKMain =
    Managed::ClassBuilder<M>(kGameImage, "Game", "MKMain")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<M*>("Instance", &M::Instance)
        .StaticField<Game::GameState>("gameState", &M::GameState, Managed::kFieldPrivate)
        .StaticField<Game::SpriteBatch*>("SpriteBatch", &M::SpriteBatch)
        .StaticField<bool>("IsOnPC", &M::IsOnPC)
        .StaticField<bool>("isWebPlayer", &M::isWebPlayer)
        .StaticField<VorlaEngine::Rect>("SCREENAREA", &M::SCREENAREA)
        .StaticField<VorlaEngine::Rect>("TITLESAFEAREA", &M::TITLESAFEAREA)
        .StaticField<Point>("MousePoint", &M::MousePoint)
        .StaticField<Game::MKIngame*>("MKIngame", &M::MKIngame)
        .StaticField<Point>("OldMousePoint", &M::OldMousePoint)
        .StaticField<bool>("DevConsole", &M::DevConsole)
        .StaticField<int32_t>("playerCrittersSaved", &M::PlayerCrittersSaved, Managed::kFieldPrivate)
        .StaticField<Game::InputManager*>("InputManager", &M::InputManager)
        .StaticField<Game::MKMainMenu*>("MKMainMenu", &M::MKMainMenu)
        .StaticField<Game::MKHUD*>("MKHUD", &M::MKHUD)
        .StaticField<Game::MKLevelEditor*>("MKLevelEditor", &M::MKLevelEditor)
        .StaticField<VorlaEngine::Vector2>("screenMatrixMultiplier", &M::screenMatrixMultiplier, Managed::kFieldPrivate)
        .StaticField<Game::PlayerStoredInfo*>("PlayerInfo", &M::PlayerInfo)
        .StaticField<Game::PlayerOptionsInfo*>("PlayerOptions", &M::PlayerOptions)
        .StaticField<Managed::List<int32_t>*>("PlayerBestResults", &M::PlayerBestResults)
        .Field<&M::vecCenterScreen>("vecCenterScreen")
        .Field<&M::ApplicationDataPath>("ApplicationDataPath")
        .Field<&M::ApplicationCustomPath>("ApplicationCustomPath")
        .Field<&M::RandomValQueue>("RandomValQueue")
        .StaticField<float>("GT", &M::GT)
        .StaticField<Game::ParticleManager*>("ParticleManager", &M::ParticleManager)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texSwamp", &M::texSwamp)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texDesert", &M::texDesert)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texTropics", &M::texTropics)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texAutumn", &M::texAutumn)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texSnowy", &M::texSnowy)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texStorm", &M::texStorm)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texForest", &M::texForest)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texDebug", &M::texDebug)
        .StaticField<VorlaEngine::Texture2D*>("retTex", &M::retTex, Managed::kFieldPrivate)
        .StaticField<bool>("DrawOutlines", &M::DrawOutlines)
        .StaticField<int32_t>("GameVersion", &M::GameVersion)
        .StaticField<bool>("isFocused", &M::isFocused, Managed::kFieldPrivate)
        .StaticField<bool>("isMouseVisible", &M::isMouseVisible, Managed::kFieldPrivate)
        .StaticField<VorlaEngine::Texture2D*>("texGrainOverlay", &M::texGrainOverlay)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texGrain", &M::texGrain)
        .StaticField<float>("fGrainTransparency", &M::fGrainTransparency)
        .StaticField<float>("fGrainTimer", &M::fGrainTimer)
        .StaticField<int32_t>("iActiveGrainImage", &M::iActiveGrainImage)
        .StaticField<int32_t>("iActiveGrainEffect", &M::iActiveGrainEffect)
        .StaticField<Managed::ArrayOf<int32_t>*>("GrainEffect", &M::GrainEffect)
        .StaticField<VorlaEngine::Rect>("adjust", &M::adjust, Managed::kFieldPrivate)
        .StaticField<Game::GameType>("GameType", &M::GameType)
        .StaticField<Game::LoadState>("LoadState", &M::LoadState)
        .StaticField<Point>("MousePointLocked", &M::MousePointLocked)
        .StaticField<VorlaEngine::Vector2>("mouseVector", &M::mouseVector)
        .StaticField<float>("fTransitionScale", &M::fTransitionScale)
        .StaticField<float>("fTransitionScaleGoal", &M::fTransitionScaleGoal)
        .StaticField<float>("fTransitionTimer", &M::fTransitionTimer)
        .StaticField<float>("fTransitionDivider", &M::fTransitionDivider)
        .StaticField<bool>("bTransitioning", &M::bTransitioning)
        .StaticField<Game::TransitionType>("TransitionStage", &M::TransitionStage)
        .StaticField<bool>("ShowLevelNameTransition", &M::ShowLevelNameTransition)
        .StaticField<bool>("Player2Active", &M::Player2Active)
        .StaticField<Managed::String*>("strPlayerCrittersSaved", &M::strPlayerCrittersSaved)
        .StaticField<Managed::List<Managed::String*>*>("strPlayerBestResults", &M::strPlayerBestResults)
        .StaticField<Managed::List<int32_t>*>("PlayerBestPossible", &M::PlayerBestPossible)
        .StaticField<Managed::List<Managed::String*>*>("SPCampaignList", &M::SPCampaignList)
        .StaticField<Game::SpriteFont*>("Font18", &M::Font18)
        .StaticField<Game::SpriteFont*>("Font24", &M::Font24)
        .StaticField<Game::SpriteFont*>("Font30", &M::Font30)
        .StaticField<Game::SpriteFont*>("Font36", &M::Font36)
        .StaticField<Game::SpriteFont*>("Font42", &M::Font42)
        .StaticField<Game::SpriteFont*>("Font48", &M::Font48)
        .StaticField<Game::SpriteFont*>("Font18b", &M::Font18b)
        .StaticField<Game::SpriteFont*>("Font24b", &M::Font24b)
        .StaticField<Game::SpriteFont*>("Font30b", &M::Font30b)
        .StaticField<Game::SpriteFont*>("Font36b", &M::Font36b)
        .StaticField<Game::SpriteFont*>("Font42b", &M::Font42b)
        .StaticField<Game::SpriteFont*>("Font48b", &M::Font48b)
        .StaticField<Managed::List<Game::SpriteFont*>*>("FontList", &M::FontList)
        .StaticField<Managed::List<Game::SpriteFont*>*>("FontListB", &M::FontListB)
        .StaticField<VorlaEngine::Texture2D*>("texMenuBackground", &M::texMenuBackground)
        .StaticField<VorlaEngine::Texture2D*>("texTitleMain", &M::texTitleMain)
        .StaticField<VorlaEngine::Vector2>("texTitleMainOrigin", &M::texTitleMainOrigin)
        .StaticField<int32_t>("MenuBottomIndex", &M::MenuBottomIndex)
        .StaticField<VorlaEngine::Vector2>("vecMenuBottom", &M::vecMenuBottom)
        .StaticField<Managed::String*>("strComingUpNext", &M::strComingUpNext)
        .StaticField<VorlaEngine::Vector2>("vecComingUpNext", &M::vecComingUpNext)
        .StaticField<VorlaEngine::Texture2D*>("texDebugShape", &M::texDebugShape)
        .StaticField<VorlaEngine::Texture2D*>("texTitleSafeArea", &M::texTitleSafeArea)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texMenuBottom", &M::texMenuBottom)
        .StaticField<VorlaEngine::Texture2D*>("texInterlevelBackground", &M::texInterlevelBackground)
        .StaticField<Managed::ArrayOf<VorlaEngine::Vector2>*>("vecLevelNameTransition", &M::vecLevelNameTransition)
        .StaticField<Managed::ArrayOf<Managed::String*>*>("strLevelNameTransition", &M::strLevelNameTransition)
        .StaticField<Game::GameState>("TransitionState", &M::TransitionState)
        .StaticField<bool>("MenuTransitioning", &M::MenuTransitioning)
        .StaticField<bool>("bAssignNewGameState", &M::bAssignNewGameState)
        .StaticField<bool>("bMenuTransitionIn", &M::bMenuTransitionIn)
        .StaticField<Game::AudioManager*>("Audio", &M::Audio)
        .Field<&M::loadingTimer>("loadingTimer")
        .Field<&M::finishedBulkLoad>("finishedBulkLoad")
        .Field<&M::startedBulkLoad>("startedBulkLoad")
        .Field<&M::IsAsyncLoading>("IsAsyncLoading")
        .Field<&M::DoneAsyncLoading>("DoneAsyncLoading")
        .StaticField<Game::MKMultiplayerMenu*>("MKMultiplayerMenu", &M::MKMultiplayerMenu)
        .StaticField<Game::MKOptionsPC*>("MKOptions", &M::MKOptions)
        .Field<&M::LoadCritterFrame>("LoadCritterFrame")
        .Field<&M::LoadCritterTimer>("LoadCritterTimer")
        .Field<&M::LoadCritterRect>("LoadCritterRect")
        .Field<&M::fBriefPause>("fBriefPause")
        .Field<&M::strLoading>("strLoading")
        .Field<&M::vecLoading>("vecLoading")
        .Field<&M::vec2>("vec2")
        .Field<&M::strDYK>("strDYK")
        .Field<&M::strDYKMsgs>("strDYKMsgs")
        .Field<&M::strDYKPrompts>("strDYKPrompts")
        .Field<&M::vecDYK0>("vecDYK0")
        .Field<&M::vecDYK1>("vecDYK1")
        .Field<&M::iCurrentDYK>("iCurrentDYK")
        .Field<&M::vecCritterLoadOffsetL>("vecCritterLoadOffsetL")
        .Field<&M::vecCritterLoadOffsetR>("vecCritterLoadOffsetR")
        .Field<&M::texCustomCritter>("texCustomCritter")
        .Field<&M::msgLoading>("msgLoading")
        .Field<&M::texLogo>("texLogo")
        .Field<&M::texLogoBright>("texLogoBright")
        .Field<&M::texLogoWhite>("texLogoWhite")
        .Field<&M::vecLogo>("vecLogo")
        .Field<&M::LogoStage>("LogoStage")
        .Field<&M::LogoTimer>("LogoTimer")
        .Field<&M::LogoTimerThreshold>("LogoTimerThreshold")
        .Field<&M::savedOptions>("savedOptions")
        .Field<&M::fCritterOffsetAmt>("fCritterOffsetAmt")
        .Field<&M::texDefaultCritters>("texDefaultCritters")
        .Field<&M::texCustomCritters>("texCustomCritters")
        .Constructor<&M::Construct>()
        .Method<&M::Start>("Start", Managed::kMethodPrivate)
        .Method<&M::Update>("Update", Managed::kMethodPrivate)
        .Method<&M::OnApplicationFocus>("OnApplicationFocus", Managed::kMethodPrivate)
        .Method<&M::OnApplicationPause>("OnApplicationPause", Managed::kMethodPrivate)
        .Method<&M::OnApplicationQuit>("OnApplicationQuit", Managed::kMethodPrivate)
        .Method<&M::get_IsMouseVisible>("get_IsMouseVisible")
        .Method<&M::get_MouseVector>("get_MouseVector")
        .Method<&M::get_ScreenFraction>("get_ScreenFraction")
        .Method<&M::set_IsMouseVisible>("set_IsMouseVisible")
        .Method<&M::get_IsFocused>("get_IsFocused")
        .Method<&M::get_PlayerCrittersSaved>("get_PlayerCrittersSaved")
        .Method<&M::set_PlayerCrittersSaved>("set_PlayerCrittersSaved")
        .Method<&M::get_ADJUSTAREA>("get_ADJUSTAREA")
        .Method<&M::LoadTexture>("LoadTexture")
        .Method<&M::UnloadContent>("UnloadContent")
        .Method<&M::BulkLoadAsync>("BulkLoadAsync")
        .Method<&M::GetTexDimensions>("GetTexDimensions")
        .Method<&M::GetTexture>("GetTexture")
        .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&M::get_GameState>("get_GameState")
        .Method<&M::set_GameState>("set_GameState")
        .Method<&M::get_ScreenMatrixMultiplier>("get_ScreenMatrixMultiplier")
        .Method<&M::UIShowTextbox>("UIShowTextbox")
        .Method<&M::UIRetrieveText>("UIRetrieveText")
        .Method<&M::UpdateCustomLevels>("UpdateCustomLevels")
        .Method<&M::UpdateLevelEditorButtons>("UpdateLevelEditorButtons")
        .Method<&M::FindPointBetweenValues>("FindPointBetweenValues")
        .Method<&M::MakeInt>("MakeInt")
        .Method<&M::SetupTextureInheritence>("SetupTextureInheritence")
        .Method<&M::UISetup>("UISetup")
        .Method<&M::ReceivedAnyPadButtonPress>("ReceivedAnyPadButtonPress")
        .Method<&M::SetCustomCritterArt>("SetCustomCritterArt")
        .Method<static_cast<VorlaEngine::Texture2D* (*)(VorlaEngine::Texture2D*, VorlaEngine::Rect)>(
            &M::GenerateTextureFromWholeAtomic)>("GenerateTextureFromWholeAtomic")
        .Register();
} // namespace
} // namespace Game
