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
    // The font's material; none makes one over the game's font shader.
    VorlaEngine::Material* fontMaterial = nullptr;
    // Text slots of the text drawer. The busiest screens, the level lists, draw each caption and
    // each result counter with an eight-copy outline: over 200 texts a frame for eight rows.
    int32_t textPool = 512;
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

// The layer the transition's cover quad lies on; only the cover camera draws it.
inline constexpr uint32_t kTransitionLayer = 30;
// A game data folder, as the data builder writes it with --game: this file beside mainData says
// the first scene is the bootstrap scene.
inline constexpr const char* kBootstrapSceneMarkerFile = "GameScene";
// The game's font and its material, stored with the folder's first scene under these names and
// named there by the text mesh and renderer of the inactive object kGameFontObject.
inline constexpr const char* kGameFontName = "DefaultFont";
inline constexpr const char* kGameFontMaterialName = "FontMaterial";
inline constexpr const char* kGameFontObject = "Game Font";
// The file the data builder embeds in the font, found in the system font folders, and its family.
inline constexpr const char* kGameFontSourceFile = "DejaVuSans.ttf";
inline constexpr const char* kGameFontFamily = "DejaVu Sans";
inline constexpr int32_t kGameFontSize = 16;

// The font and material the loaded first scene names through kGameFontObject, set into the
// settings; false, with the settings untouched, when the scene names no font.
bool FindStoredGameFont(BootstrapSceneSettings& settings);
} // namespace Game
