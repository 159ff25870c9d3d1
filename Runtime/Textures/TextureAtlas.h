#pragma once

#include <cstdint>
#include <memory>

class Texture2D;
struct Rectf;

// A node of the rectangle-splitting tree that places atlas entries: internal with both children,
// else a free or taken leaf. Rectangles are in atlas pixels.
struct AtlasNode
{
    std::unique_ptr<AtlasNode> left;
    std::unique_ptr<AtlasNode> right;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool taken = false;

    // The leaf that now holds a width x height entry, or none when it does not fit. alignTo4 puts
    // splits on multiples of 4 pixels (whole compressed blocks).
    static AtlasNode* Insert(AtlasNode* node, bool alignTo4, int32_t width, int32_t height, int32_t padding);
    // Frees both subtrees and clears the taken flag.
    static void Reset(AtlasNode* node);
};

// Packs the textures into the atlas texture and writes each entry's place in 0..1 of the atlas (a
// null entry gets an empty rectangle; repeated textures share one place). With finish the atlas
// gets its mip levels and is uploaded. False when packing fails; true for no textures too.
bool PackTextures(Texture2D* atlas, int32_t maxAtlasSize, int32_t count, Texture2D* const* textures, Rectf* rectsOut,
                  int32_t padding, bool finish, bool makeNoLongerReadable);
// Packs distinct textures; the atlas's size and format are chosen here.
bool PackAtlas(Texture2D* atlas, int32_t maxAtlasSize, int32_t count, Texture2D* const* textures, Rectf* rectsOut,
               int32_t padding, bool mipMaps);
// Rebuilds mip levels of an uncompressed atlas and uploads it; makeNoLongerReadable gives up the
// pixels after the upload.
void FinishAtlas(Texture2D* atlas, bool makeNoLongerReadable);
