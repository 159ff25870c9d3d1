#include "Game/SpriteBatch/Shell/MKMain.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Level.h"
#include "Game/SpriteBatch/Shell/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKIngame.h"
#include "Game/SpriteBatch/SpriteBatch.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/Screen.h"

namespace Game
{
MKMain* MKMain::Instance = nullptr;
GameState MKMain::GameState = GameState::Setup;
SpriteBatch* MKMain::SpriteBatch = nullptr;
bool MKMain::IsOnPC = false;
VorlaEngine::Rect MKMain::SCREENAREA;
VorlaEngine::Rect MKMain::TITLESAFEAREA;
Point MKMain::MousePoint;
MKIngame* MKMain::MKIngame = nullptr;
MKHUD* MKMain::MKHUD = nullptr;
VorlaEngine::Vector2 MKMain::screenMatrixMultiplier{1.0f, 1.0f};

void MKMain::Awake()
{
    Instance = this;
    IsOnPC = true;
    if (RandomValQueue == nullptr)
    {
        RandomValQueue = Managed::NewQueue<float>();
    }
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

namespace
{
Managed::Class* const s_GameState = Managed::ClassBuilder<GameState>(kGameImage, "Game", "GameState").Register();

using M = MKMain;

Managed::Class* const s_MKMain =
    Managed::ClassBuilder<M>(kGameImage, "Game", "MKMain")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<M*>("Instance", &M::Instance)
        .StaticField<Game::GameState>("gameState", &M::GameState, Managed::kFieldPrivate)
        .StaticField<Game::SpriteBatch*>("SpriteBatch", &M::SpriteBatch)
        .StaticField<bool>("IsOnPC", &M::IsOnPC)
        .StaticField<VorlaEngine::Rect>("SCREENAREA", &M::SCREENAREA)
        .StaticField<VorlaEngine::Rect>("TITLESAFEAREA", &M::TITLESAFEAREA)
        .StaticField<Point>("MousePoint", &M::MousePoint)
        .StaticField<Game::MKIngame*>("MKIngame", &M::MKIngame)
        .StaticField<Game::MKHUD*>("MKHUD", &M::MKHUD)
        .StaticField<VorlaEngine::Vector2>("screenMatrixMultiplier", &M::screenMatrixMultiplier, Managed::kFieldPrivate)
        .Field<&M::vecCenterScreen>("vecCenterScreen")
        .Field<&M::ApplicationDataPath>("ApplicationDataPath")
        .Field<&M::RandomValQueue>("RandomValQueue")
        .Method<&M::GetTexDimensions>("GetTexDimensions")
        .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&M::get_GameState>("get_GameState")
        .Method<&M::get_ScreenMatrixMultiplier>("get_ScreenMatrixMultiplier")
        .Register();
} // namespace
} // namespace Game
