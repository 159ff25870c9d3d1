#pragma once

#include "Game/SpriteBatch/Content/GameAssets.h"
#include "tools/databuilder/AssetBundleBuilder.h"
#include "tools/databuilder/GameLevelBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Object;
class Texture2D;

// The game's two content bundles, written from the one asset-name table into a data folder's
// streaming-assets folder ("Raw"), entry names lower-cased as content loading looks them up. Each
// texture is a drawn placeholder of the entry's size (PlaceholderArt.h): what the name shows, cut to
// the cells the game draws it by, so sprites can be told apart on screen. Each clip is Ogg
// Vorbis generated from a generator seeded by its name, so every build writes the same bytes, its
// sound in a bank file of its own under "Raw/Clips/", which the clip's record names relative to the
// data folder: songs are tone sequences (the four in-game songs on distinct pitches), voice lines
// pitch sweeps, effects noise bursts, clicks or chimes, and loops whole cycles that repeat without a
// click.

inline constexpr const char* kPlaceholderClipFolder = "Clips";
inline constexpr uint32_t kPlaceholderClipRate = 22050;

enum class GeneratedClipKind
{
    Song,
    Voice,
    Effect,
    Loop,
};

// The shortest and longest length, in seconds, of a generated clip of the kind.
struct GeneratedClipLength
{
    float shortest;
    float longest;
};

// Songs and voice lines by their name's prefix, the ambient loops by name, effects otherwise.
GeneratedClipKind GeneratedClipKindOf(const std::string& name);
GeneratedClipLength GeneratedClipLengthOf(GeneratedClipKind kind);
// The mono samples of a table clip at kPlaceholderClipRate, the same for every call.
std::vector<float> GeneratedClipSamples(const std::string& name);

// The bank file of a table clip, relative to the data folder.
std::string PlaceholderClipBankPath(const std::string& name);

// Paints a made texture of the given size as the placeholder of `name`; false when it cannot be made.
bool PaintPlaceholderTexture(Texture2D& texture, const std::string& name, int32_t width, int32_t height);

// The bundle's table entries (those of its kind the builder makes) and the caller's extra entries,
// whose objects the caller made, registered and keeps, packed as a streamed container. Clips are
// made only with a data folder to write their banks into; without one the bundle holds textures only.
// An extra entry's preload objects (a prefab's components, materials, shaders) are stored beside it.
bool BuildGameContentBundle(Game::GameAssetBundle bundle, std::vector<uint8_t>& container,
                            const std::vector<BundleAssetEntry>& extra = {}, const std::string& dataFolder = {});

// Both bundles into "<dataFolder>/Raw/" under the file names content loading fetches; the main bundle
// also holds the game's effect prefabs and a text asset for each of `mainBundleTexts`.
bool WriteGameContent(const std::string& dataFolder, const std::vector<StoredText>& mainBundleTexts = {});

struct DeleteMadeAsset
{
    void operator()(Object* object) const;
};

// The placeholders of the start-up assets (Game::kStartUpAssetNames), each under its table name, for
// the engine resources; `made` owns them.
struct StartUpAssets
{
    std::vector<std::unique_ptr<Object, DeleteMadeAsset>> made;
    std::vector<std::pair<std::string, Object*>> assets;
};

// Makes them as their bundle holds them, a clip's bank written into the data folder; false, with
// `assets` untouched, when one cannot be made.
bool MakeStartUpAssets(const std::string& dataFolder, StartUpAssets& assets);
// The scene generation's prefab sprites, painted once per name at the size their descriptions give,
// each under its resources path (the prefab art folder and the name); false, with `assets`
// untouched, when one cannot be made or two descriptions give one name different sizes.
bool MakeScenePrefabArt(StartUpAssets& assets);
// The log console's panel textures, plain colours under their resources paths.
bool MakeConsoleArt(StartUpAssets& assets);
// The scene generation's mixer with its master, effects, music and voices groups and its one
// snapshot, each under its resources path in the scene mixer folder.
bool MakeSceneMixer(StartUpAssets& assets);
// The scene generation's effect clips, one under the scene sound folder for each name its sound
// manager is asked for, with its music tracks and voice lines under their folders, their banks
// written into the data folder; false, with `assets` untouched, when one cannot be made.
bool MakeSceneSounds(const std::string& dataFolder, StartUpAssets& assets);
// The marker that has the player build the game's bootstrap scene over the folder's first scene.
bool WriteGameBootstrap(const std::string& dataFolder);
