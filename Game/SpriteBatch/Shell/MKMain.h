#pragma once

#include "Game/SpriteBatch/Point.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace Game
{
class SpriteBatch;
enum class LevelStyle : int32_t;
struct MKHUD;
struct MKIngame;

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

// The game shell, as far as the drawing layer needs it; the shell issue grows it.
class MKMain : public VorlaEngine::MonoBehaviour
{
public:
    static MKMain* Instance;
    static Game::GameState GameState;
    // The one shared sprite batch.
    static Game::SpriteBatch* SpriteBatch;
    // Desktop platform: false until Awake, which sets it; nothing clears it.
    static bool IsOnPC;
    // Design pixels, written by MainCamera::RefreshCameraPosition.
    static VorlaEngine::Rect SCREENAREA;
    static VorlaEngine::Rect TITLESAFEAREA;
    // The pointer in design pixels.
    static Point MousePoint;
    // The screen objects; null until made.
    static Game::MKIngame* MKIngame;
    static Game::MKHUD* MKHUD;
    static VorlaEngine::Vector2 screenMatrixMultiplier;

    // Written by MainCamera::RefreshCameraPosition: the centre of the title-safe area.
    VorlaEngine::Vector2 vecCenterScreen;
    // The read-only data folder, ending in a separator.
    Managed::String* ApplicationDataPath;
    // Random numbers drawn ahead; made empty by Awake, filled by the shell.
    Managed::Queue<float>* RandomValQueue;

    void Awake();

    static Game::GameState get_GameState() { return GameState; }

    // The size of a texture as the bulk load recorded it in SpriteBatch::TexToDimensions under its
    // id; zero when nothing is recorded.
    static VorlaEngine::Vector2 GetTexDimensions(Game::LevelStyle style, int32_t id);

    // Screen.width / 1280 on both axes; both axes use the width ratio.
    static VorlaEngine::Vector2 get_ScreenMatrixMultiplier();
};
} // namespace Game
