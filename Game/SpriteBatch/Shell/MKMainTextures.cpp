// MKMain's texture cutting: a block of a texture's pixels becomes a texture of its own, registered
// with the sprite batch so it can be drawn at once.
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>
#include <string>

namespace Game
{
namespace
{
using VorlaEngine::Texture2D;

// The texture whose pixels stand behind `origtex`: the placeholder stands for the art of the sprite
// registered under it.
Texture2D* PixelSource(Texture2D* origtex)
{
    Managed::String* placeholder = Managed::InternString(DrawingNames::kPlaceholderTexture);
    // Any texture not named as the placeholder is its own source, and so is the placeholder while
    // no sprite dictionary exists.
    if (!Managed::StringEquals(origtex->get_name(), placeholder) || SpriteBatch::TexToSpriteDict == nullptr)
    {
        return origtex;
    }
    VorlaEngine::Sprite** sprite = SpriteBatch::TexToSpriteDict->Find(origtex);
    // The lookup may find no entry, an entry without a sprite, or a sprite without a texture. Each
    // case falls back to origtex, so the result is never null for a non-null argument.
    Texture2D* art = sprite != nullptr && *sprite != nullptr ? (*sprite)->get_texture() : nullptr;
    return art != nullptr ? art : origtex;
}

void RefuseCut(Texture2D* source, const MKMain::TextureBlock& block, int32_t width, int32_t height)
{
    VorlaEngine::Debug::LogWarning(
        Managed::NewString("MKMain: the block " + std::to_string(block.width) + " x " + std::to_string(block.height) +
                           " at (" + std::to_string(block.x) + ", " + std::to_string(block.y) +
                           ") does not lie inside \"" + Managed::ToUtf8(source->get_name()) + "\" of " +
                           std::to_string(width) + " x " + std::to_string(height) + "; nothing is cut"));
}
} // namespace

// Turns a rectangle measured from the top into a block measured from the bottom. For a source 256
// high and a rectangle at y 20 with height 64, block.y is 256 - 20 - 64 = 172. Returns false when
// the block is empty or leaves the source.
bool MKMain::CutBlock(int32_t sourceWidth, int32_t sourceHeight, const VorlaEngine::Rect& r, TextureBlock& block)
{
    // Every term is truncated on its own, as the rectangle's corners are in the game's top-down frame.
    const float terms[] = {r.x(), r.y(), r.width(), r.height()};
    for (float term : terms)
    {
        // Converting a NaN, an infinity or a float beyond the int32_t range to an integer is
        // undefined in C++, so these are turned away before the casts. block is not written in
        // that case.
        if (!std::isfinite(term) || std::fabs(term) >= 1.0e9f)
        {
            return false;
        }
    }
    block.x = int32_t(r.x());
    block.width = int32_t(r.width());
    block.height = int32_t(r.height());
    block.y = sourceHeight - int32_t(r.y()) - block.height;
    // The sums are made in 64 bits so that a large x plus a large width can't wrap round and pass
    // the test. Truncation comes first: a width of 0.9 becomes 0 and is refused, while an x of
    // -0.5 becomes 0 and is accepted.
    return block.width >= 1 && block.height >= 1 && block.x >= 0 && block.y >= 0 &&
           int64_t(block.x) + block.width <= sourceWidth && int64_t(block.y) + block.height <= sourceHeight;
}

Texture2D* MKMain::GenerateTextureFromWholeAtomic(Texture2D* origtex, VorlaEngine::Rect r)
{
    // Stays null when the other overload refuses the cut, so callers of this form have to expect
    // null.
    Texture2D* cut = nullptr;
    GenerateTextureFromWholeAtomic(cut, origtex, r);
    return cut;
}

// On a refusal outTex keeps whatever it held before the call, so a caller that needs to notice one
// must set it to null first, as the returning overload does.
void MKMain::GenerateTextureFromWholeAtomic(Texture2D*& outTex, Texture2D* origtex, VorlaEngine::Rect r)
{
    if (origtex == nullptr)
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString("MKMain: no texture to cut from"));
        return;
    }
    Texture2D* source = PixelSource(origtex);
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    TextureBlock block;
    if (!CutBlock(width, height, r, block))
    {
        RefuseCut(source, block, width, height);
        return;
    }
    auto* cut = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(cut, block.width, block.height);
    // outTex names the new texture while its pixels are still being copied; the last line replaces
    // it with what RegisterTexture returns, which is the one to draw with.
    outTex = cut;
    VorlaEngine::Debug::Log(Managed::NewString("MKMain: cutting from \"" + Managed::ToUtf8(source->get_name()) +
                                               "\" in format " + std::to_string(int32_t(source->get_format()))));
    // The block is read from source, not origtex, because the bounds were checked against the size
    // of source. Pixels are set and applied before registration, so the batch receives a filled
    // texture.
    cut->SetPixels(source->GetPixels(block.x, block.y, block.width, block.height));
    cut->Apply();
    outTex = SpriteBatch::RegisterTexture(cut, Managed::InternString(kCutSpriteName));
}
} // namespace Game
