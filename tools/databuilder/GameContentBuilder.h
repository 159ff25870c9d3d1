#pragma once

#include "Game/SpriteBatch/GameAssets.h"
#include "tools/databuilder/AssetBundleBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

class Texture2D;

// The game's two content bundles, written from the one asset-name table into a data folder's
// streaming-assets folder ("Raw"), entry names lower-cased as content loading looks them up. Each
// texture is a generated placeholder of the entry's size: a flat colour from the name's hash with a
// dark one-pixel border and one diagonal, so sprites can be told apart on screen.

// Paints a made texture of the given size as the placeholder of `name`; false when it cannot be made.
bool PaintPlaceholderTexture(Texture2D& texture, const std::string& name, int32_t width, int32_t height);

// The bundle's table entries (those of its kind the builder makes) and the caller's extra entries,
// whose objects the caller made, registered and keeps, packed as a streamed container.
bool BuildGameContentBundle(Game::GameAssetBundle bundle, std::vector<uint8_t>& container,
                            const std::vector<BundleAssetEntry>& extra = {});

// Both bundles into "<dataFolder>/Raw/" under the file names content loading fetches.
bool WriteGameContent(const std::string& dataFolder);
