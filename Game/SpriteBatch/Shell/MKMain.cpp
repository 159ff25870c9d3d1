#include "Game/SpriteBatch/Shell/MKMain.h"

#include "Game/SpriteBatch/ContentNames.h"
#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/InputManager.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/ParticleManager.h"
#include "Game/SpriteBatch/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/MenuSystem.h"
#include "Game/SpriteBatch/SpriteBatch.h"
#include "Game/SpriteBatch/SpriteFont.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>
#include <string>

namespace Game
{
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
bool MKMain::TextboxShown = false;
Managed::String* MKMain::TextboxText = nullptr;

Managed::String* MKMain::UIRetrieveText()
{
    TextboxShown = false;
    return TextboxText != nullptr ? TextboxText : Managed::NewString("");
}

MKIngame* MKMain::MKIngame = nullptr;
MKHUD* MKMain::MKHUD = nullptr;
PlayerStoredInfo* MKMain::PlayerInfo = nullptr;
AudioManager* MKMain::Audio = nullptr;
Game::ParticleManager* MKMain::ParticleManager = nullptr;
SpriteFont* MKMain::Font36 = nullptr;
SpriteFont* MKMain::Font24 = nullptr;
SpriteFont* MKMain::Font18 = nullptr;
SpriteFont* MKMain::Font24b = nullptr;
SpriteFont* MKMain::Font48 = nullptr;
SpriteFont* MKMain::Font48b = nullptr;
Managed::List<SpriteFont*>* MKMain::FontList = nullptr;
Managed::List<SpriteFont*>* MKMain::FontListB = nullptr;
bool MKMain::DrawOutlines = true;
float MKMain::GT = 1.0f;
bool MKMain::bTransitioning = false;
bool MKMain::isFocused = true;
VorlaEngine::Vector2 MKMain::screenMatrixMultiplier{1.0f, 1.0f};
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texSwamp = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texDesert = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texTropics = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texAutumn = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texSnowy = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texStorm = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texForest = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* MKMain::texDebug = nullptr;
VorlaEngine::Texture2D* MKMain::retTex = nullptr;

namespace
{
VorlaEngine::Texture2D* EntryOf(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures, int32_t id)
{
    return textures != nullptr && id >= 0 && id < textures->Length() ? (*textures)[id] : nullptr;
}
} // namespace

VorlaEngine::Texture2D* MKMain::GetTexture(Game::LevelStyle style, int32_t texID)
{
    Managed::ArrayOf<VorlaEngine::Texture2D*>* const styles[] = {texSwamp, texDesert, texTropics, texAutumn,
                                                                 texSnowy, texStorm,  texDebug,   texTropics};
    const int32_t index = int32_t(style);
    if (index == int32_t(LevelStyle::Debug))
    {
        return EntryOf(texDebug, texID);
    }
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

void MKMain::set_GameState(Game::GameState value)
{
    GameState = value;
}

void MKMain::BeginSpritebatch()
{
    if (SpriteBatch != nullptr)
    {
        SpriteBatch->Begin();
    }
}

void MKMain::BeginSpritebatch(Game::SpriteSortMode mode)
{
    if (SpriteBatch != nullptr)
    {
        SpriteBatch->Begin(mode);
    }
}

void MKMain::StartMenuTransition(Game::MenuSystem*& oldSystem, Game::MenuSystem*& newSystem, Game::GameState state)
{
    if (oldSystem == nullptr || newSystem == nullptr)
    {
        return;
    }
    oldSystem->TransitionOut = true;
    newSystem->set_Active(true);
    newSystem->TransitionIn = true;
    newSystem->TransitionOffset.x = SCREENAREA.xMax() - newSystem->OffsetX + 16.0f;
    MenuTransitioning = true;
    TransitionState = state;
    bAssignNewGameState = true;
}

void MKMain::Awake()
{
    Instance = this;
    IsOnPC = true;
    if (RandomValQueue == nullptr)
    {
        RandomValQueue = Managed::NewQueue<float>();
    }
}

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

VorlaEngine::Vector2 MKMain::GetTexDimensions(Game::LevelStyle, int32_t id)
{
    const VorlaEngine::Vector2* size =
        SpriteBatch::TexToDimensions != nullptr ? SpriteBatch::TexToDimensions->Find(id) : nullptr;
    return size != nullptr ? *size : VorlaEngine::Vector2(0.0f, 0.0f);
}

VorlaEngine::Vector2 MKMain::get_ScreenMatrixMultiplier()
{
    const float ratio = float(VorlaEngine::Screen::get_width()) / 1280.0f;
    screenMatrixMultiplier = VorlaEngine::Vector2(ratio, ratio);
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

Managed::Object* MKMain::ReadXmlRecord(Managed::Class* recordType, Managed::String* text)
{
    if (text == nullptr)
    {
        Managed::RaiseArgumentNull("text");
    }
    return Managed::XmlDeserialize(recordType, Managed::ToUtf8(text));
}

void MKMain::SetXmlRecordReader(XmlRecordReader reader)
{
    g_XmlRecordReader = reader;
}

Managed::Object* MKMain::DeserializeFromText(Managed::Class* type, Managed::String* text)
{
    if (g_XmlRecordReader == nullptr)
    {
        Managed::Raise(Managed::GetCorlib().invalidOperation, "No XML object serializer is installed.");
    }
    Managed::Object* record = g_XmlRecordReader(type, text);
    if (record != nullptr && !Managed::IsInstanceOf(record, type))
    {
        Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                       "The document does not hold a record of the requested type.");
    }
    return record;
}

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

namespace
{
Managed::Class* const s_GameState = Managed::ClassBuilder<GameState>(kGameImage, "Game", "GameState").Register();
Managed::Class* const s_LoadState = Managed::ClassBuilder<LoadState>(kGameImage, "Game", "LoadState").Register();

using M = MKMain;

Managed::Class* const s_MKMain =
    Managed::ClassBuilder<M>(kGameImage, "Game", "MKMain")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<M*>("Instance", &M::Instance)
        .StaticField<Game::GameState>("gameState", &M::GameState, Managed::kFieldPrivate)
        .StaticField<Game::LoadState>("LoadState", &M::LoadState)
        .StaticField<Game::SpriteBatch*>("SpriteBatch", &M::SpriteBatch)
        .StaticField<bool>("IsOnPC", &M::IsOnPC)
        .StaticField<bool>("isWebPlayer", &M::isWebPlayer)
        .StaticField<VorlaEngine::Rect>("SCREENAREA", &M::SCREENAREA)
        .StaticField<VorlaEngine::Rect>("TITLESAFEAREA", &M::TITLESAFEAREA)
        .StaticField<Point>("MousePoint", &M::MousePoint)
        .StaticField<Game::MKIngame*>("MKIngame", &M::MKIngame)
        .StaticField<Point>("OldMousePoint", &M::OldMousePoint)
        .StaticField<bool>("DevConsole", &M::DevConsole)
        .StaticField<int32_t>("PlayerCrittersSaved", &M::PlayerCrittersSaved)
        .StaticField<Game::InputManager*>("InputManager", &M::InputManager)
        .StaticField<Game::MKMainMenu*>("MKMainMenu", &M::MKMainMenu)
        .StaticField<Managed::String*>("textboxText", &M::TextboxText, Managed::kFieldPrivate)
        .StaticField<Game::MKHUD*>("MKHUD", &M::MKHUD)
        .StaticField<VorlaEngine::Vector2>("screenMatrixMultiplier", &M::screenMatrixMultiplier, Managed::kFieldPrivate)
        .StaticField<Game::PlayerStoredInfo*>("PlayerInfo", &M::PlayerInfo)
        .StaticField<Game::PlayerOptionsInfo*>("PlayerOptions", &M::PlayerOptions)
        .StaticField<Managed::List<int32_t>*>("PlayerBestResults", &M::PlayerBestResults)
        .Field<&M::vecCenterScreen>("vecCenterScreen")
        .Field<&M::ApplicationDataPath>("ApplicationDataPath")
        .Field<&M::ApplicationCustomPath>("ApplicationCustomPath")
        .Field<&M::RandomValQueue>("RandomValQueue")
        .StaticField<float>("GT", &M::GT)
        .StaticField<bool>("bTransitioning", &M::bTransitioning)
        .StaticField<bool>("isFocused", &M::isFocused)
        .StaticField<Game::ParticleManager*>("ParticleManager", &M::ParticleManager)
        .StaticField<Game::SpriteFont*>("Font18", &M::Font18)
        .StaticField<Game::SpriteFont*>("Font24", &M::Font24)
        .StaticField<Game::SpriteFont*>("Font24b", &M::Font24b)
        .StaticField<Game::SpriteFont*>("Font36", &M::Font36)
        .StaticField<Game::SpriteFont*>("Font48", &M::Font48)
        .StaticField<Game::SpriteFont*>("Font48b", &M::Font48b)
        .StaticField<Managed::List<Game::SpriteFont*>*>("FontList", &M::FontList)
        .StaticField<Managed::List<Game::SpriteFont*>*>("FontListB", &M::FontListB)
        .StaticField<bool>("DrawOutlines", &M::DrawOutlines)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texSwamp", &M::texSwamp)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texDesert", &M::texDesert)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texTropics", &M::texTropics)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texAutumn", &M::texAutumn)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texSnowy", &M::texSnowy)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texStorm", &M::texStorm)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texForest", &M::texForest)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texDebug", &M::texDebug)
        .StaticField<VorlaEngine::Texture2D*>("retTex", &M::retTex, Managed::kFieldPrivate)
        .Method<&M::GetTexDimensions>("GetTexDimensions")
        .Method<&M::GetTexture>("GetTexture")
        .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&M::get_GameState>("get_GameState")
        .Method<&M::set_GameState>("set_GameState")
        .StaticField<Managed::List<int32_t>*>("PlayerBestPossible", &M::PlayerBestPossible)
        .StaticField<bool>("Player2Active", &M::Player2Active)
        .StaticField<bool>("MenuTransitioning", &M::MenuTransitioning)
        .StaticField<bool>("bMenuTransitionIn", &M::bMenuTransitionIn)
        .StaticField<bool>("bAssignNewGameState", &M::bAssignNewGameState)
        .StaticField<Game::GameState>("TransitionState", &M::TransitionState)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texMenuBottom", &M::texMenuBottom)
        .StaticField<int32_t>("MenuBottomIndex", &M::MenuBottomIndex)
        .StaticField<VorlaEngine::Vector2>("vecMenuBottom", &M::vecMenuBottom)
        .Method<&M::get_ScreenMatrixMultiplier>("get_ScreenMatrixMultiplier")
        .Register();
} // namespace
} // namespace Game
