#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class RenderTexture;
} // namespace VorlaEngine

namespace Game
{
struct Message;
struct SpriteFont;

// A message's outline rendered once into a screen-sized texture, for frames whose text pool cannot
// take the outline's copies. The texture holds the copies at the message's place; it is rendered
// again when the message's text, font, outline colour, outline width or place changes.
struct OutlineTexture : Managed::Object
{
    static constexpr const char* kTextureName = "Outline Cache";
    // The engine layer only the text-blur camera sees.
    static constexpr int32_t kLayer = 10;
    // Each texture is screen-sized, so the cache keeps at most this many and reuses the oldest.
    static constexpr int32_t kMaxTextures = 64;

    Message* Owner;
    Managed::String* Text;
    SpriteFont* Font;
    VorlaEngine::Color Color;
    float Width;
    VorlaEngine::Vector2 Position;
    VorlaEngine::RenderTexture* Texture;
    // The frame the texture was last drawn in; the least recently drawn texture is handed to a new
    // message once the cache is full.
    int32_t LastDrawnFrame;

    static OutlineTexture* New(Message* owner);
    // The cache's texture of `msg`, made or handed over from the least recently drawn message when
    // it has none; never null.
    static OutlineTexture* For(Managed::List<OutlineTexture*>*& cache, Message* msg);

    // The texture shows the message's outline as it is now.
    bool Matches(const Message* msg) const;
    // Renders the outline copies one by one through the main camera's text-blur camera, borrowing
    // the text pool's next slot and giving it back as it was; false without a camera or a pool.
    bool Render(Message* msg);
};
} // namespace Game
