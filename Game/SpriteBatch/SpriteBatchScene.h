#pragma once

#include <cstdint>

namespace Vorla
{
class GameObject;
}

namespace VorlaEngine
{
class Font;
class GameObject;
class Material;
class Shader;
class Sprite;
class TextAsset;
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
class ClearSprites;
class MainCamera;
class MKMain;
class SpriteBatch2;

struct SpriteBatchSceneSettings
{
    int32_t totalSprites = 2048;
    int32_t texQuads = 128;
    // The least shell on the shell object; the bootstrap scene leaves it to XNAGame.
    bool addShell = true;
};

struct BootstrapSceneSettings
{
    SpriteBatchSceneSettings spriteBatch;
    // A test may leave the game's bring-up out and drive the shell itself.
    bool addXNAGame = true;
    // The font every text of the game is drawn in, with its material over the game's font shader
    // and the measuring style; none leaves the texts without a font.
    VorlaEngine::Font* defaultFont = nullptr;
    // The campaign's name list, one level a line; none leaves the campaign empty.
    VorlaEngine::TextAsset* campaignList = nullptr;
    // The asset streamer fetches the two content bundles; without bundles content comes from the
    // resources alone.
    bool streamContent = true;
};

// What the drawing layer's scene is made of, for callers that extend it (the bootstrap scene) and
// for tests. The game objects are the scene's roots: destroying them takes the pools along.
struct SpriteBatchSceneObjects
{
    Vorla::GameObject* camera = nullptr;
    Vorla::GameObject* shell = nullptr;
    Vorla::GameObject* quadPrefab = nullptr;
    MainCamera* mainCamera = nullptr;
    ClearSprites* clearSprites = nullptr;
    MKMain* main = nullptr;
    SpriteBatch2* configuration = nullptr;
    // The generated texture the two master sprites lie on.
    VorlaEngine::Texture2D* sheet = nullptr;
};

// The game's shader of that name made from its compiled-in text, or null for an unknown name.
VorlaEngine::Shader* MakeGameShader(const char* shaderName);

// Texture generators: one colour, a left and a right half, and a checkerboard of `cell`-pixel squares.
VorlaEngine::Texture2D* MakeSolidTexture(int32_t width, int32_t height, float r, float g, float b, float a);
VorlaEngine::Texture2D* MakeHalvesTexture(int32_t width, int32_t height, const float left[4], const float right[4]);
VorlaEngine::Texture2D* MakeCheckerTexture(int32_t width, int32_t height, int32_t cell);

// Builds the drawing layer's scene in code: a main camera at the world origin in its default
// orientation with MainCamera; one shell object with ClearSprites, the least MKMain and SpriteBatch2
// with the six base materials over the game's shaders and a master list of two sprites; the quad
// template (the built-in quad mesh with a mesh renderer); the shared sprite batch when none exists.
// Every Awake runs here; the Starts come as the engine's delayed starts.
SpriteBatchSceneObjects BuildSpriteBatchScene(const SpriteBatchSceneSettings& settings = {});

// The game's first scene, made in code: the drawing layer's scene without its least shell, and the
// game's systems object with the asset streamer, the text-mesh pool, the campaign list and XNAGame
// (whose Start adds the shell and the game's input manager beside it). The script
// assets of the classes added later carry their execution orders.
SpriteBatchSceneObjects BuildBootstrapScene(const BootstrapSceneSettings& settings = {});

// The main menu's special-level alert made in code: a game object with an engine particle system and
// its renderer (a program that makes it links the particle module).
VorlaEngine::GameObject* BuildSpecialLevelAlert();

// A game data folder, as the data builder writes it with --game: this file beside mainData says
// the first scene is the bootstrap scene, and the game's font is this TrueType file.
// The layer the transition's cover quad lies on; only the cover camera draws it.
inline constexpr uint32_t kTransitionLayer = 30;
inline constexpr const char* kBootstrapSceneMarkerFile = "GameScene";
inline constexpr const char* kGameFontFile = "Raw/DefaultFont.ttf";
// The campaign's level names, one a line, for the campaign object of the bootstrap scene.
inline constexpr const char* kCampaignNameListFile = "Raw/CampaignList.txt";
} // namespace Game
