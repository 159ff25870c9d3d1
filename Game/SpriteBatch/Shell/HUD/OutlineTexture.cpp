/*
 * Draws a message's outline once into a screen-sized texture and remembers what it was drawn from,
 * so later frames can reuse the picture. The expected order is For to get the message's entry,
 * Matches to see whether its picture is still current, and Render when it is not. Render borrows a
 * slot of the text pool and the text-blur camera and puts both back before it returns.
 * LastDrawnFrame decides which entry is handed over when the cache is full, but it is only read
 * here, so the code that draws the texture has to store it.
 */
#include "Game/SpriteBatch/Shell/HUD/OutlineTexture.h"

#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/RenderTarget.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cmath>

namespace Game
{
namespace
{
using VorlaEngine::Vector2;

// Compares characters and not pointers, so a new string object with the same content does not
// cause another render. Null equals only null.
bool SameText(const Managed::String* a, const Managed::String* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    return Managed::StringView(a) == Managed::StringView(b);
}

// The comparison is exact, so an outline whose colour or alpha fades is rendered again at each
// change.
bool SameColor(const VorlaEngine::Color& a, const VorlaEngine::Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

Managed::Class* const s_OutlineTexture = Managed::ClassBuilder<OutlineTexture>(kGameImage, "Game", "OutlineTexture")
                                             .Field<&OutlineTexture::Owner>("Owner")
                                             .Field<&OutlineTexture::Text>("Text")
                                             .Field<&OutlineTexture::Font>("Font")
                                             .Field<&OutlineTexture::Color>("Color")
                                             .Field<&OutlineTexture::Width>("Width")
                                             .Field<&OutlineTexture::Position>("Position")
                                             .Field<&OutlineTexture::Texture>("Texture")
                                             .Field<&OutlineTexture::LastDrawnFrame>("LastDrawnFrame")
                                             .Register();
} // namespace

// Sets the owner only. Render makes the texture when it finds Texture null, so this relies on
// NewObject returning cleared fields.
OutlineTexture* OutlineTexture::New(Message* owner)
{
    auto* made = reinterpret_cast<OutlineTexture*>(Managed::NewObject(s_OutlineTexture));
    made->Owner = owner;
    return made;
}

// One pass finds both the message's own entry and the one to hand over if there is none. The cache
// is taken by reference because the first call creates the list. With a full cache, an entry
// handed over keeps its old LastDrawnFrame, so its new frame must be stored before another new
// message is looked up, or that message takes the same entry.
OutlineTexture* OutlineTexture::For(Managed::List<OutlineTexture*>*& cache, Message* msg)
{
    if (cache == nullptr)
    {
        cache = Managed::NewList<OutlineTexture*>();
    }
    OutlineTexture* oldest = nullptr;
    for (int32_t i = 0; i < cache->Count(); ++i)
    {
        OutlineTexture* entry = (*cache)[i];
        if (entry->Owner == msg)
        {
            return entry;
        }
        // The strict comparison keeps the first of equals: with frames 120, 95 and 95 the second
        // entry is chosen.
        if (oldest == nullptr || entry->LastDrawnFrame < oldest->LastDrawnFrame)
        {
            oldest = entry;
        }
    }
    if (cache->Count() < kMaxTextures || oldest == nullptr)
    {
        OutlineTexture* made = New(msg);
        cache->Add(made);
        return made;
    }
    // The texture goes to the new message and is rendered again before it is drawn.
    oldest->Owner = msg;
    // Font, colour, width and place still describe the previous message and may equal the new
    // one's. Clearing the text makes Matches fail for a message that has a text. Texture is kept,
    // so a handover allocates no new one.
    oldest->Text = nullptr;
    return oldest;
}

bool OutlineTexture::Matches(const Message* msg) const
{
    // Numbers are compared exactly, so even a move by part of a pixel counts as a change. The null
    // test comes first because an entry without a texture has no picture to reuse, and the text
    // comes last as the longest comparison.
    return Texture != nullptr && msg == Owner && msg->Font == Font && Width == msg->OutlineOffset &&
           SameColor(Color, msg->OutlineColor) && Position.x == msg->Position.x && Position.y == msg->Position.y &&
           SameText(Text, msg->Text);
}

bool OutlineTexture::Render(Message* msg)
{
    DynamicTexter* texter = DynamicTexter::Instance;
    MainCamera* main = MainCamera::Instance;
    RenderTarget* target = main != nullptr ? main->rtTextBlur : nullptr;
    VorlaEngine::Camera* camera = target != nullptr ? target->Camera : nullptr;
    // Everything is checked before the camera, the pool or this entry is touched, so a false
    // return leaves the previous picture and its record intact.
    if (texter == nullptr || camera == nullptr || texter->TextMeshes == nullptr || texter->TextMeshes->Count() == 0 ||
        msg->Font == nullptr || msg->Text == nullptr)
    {
        return false;
    }
    // Made at the first render and kept for later ones, also when the entry passes to another
    // message.
    if (Texture == nullptr)
    {
        Texture = reinterpret_cast<VorlaEngine::RenderTexture*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
        VorlaEngine::RenderTexture::Construct(Texture, VorlaEngine::Screen::get_width(),
                                              VorlaEngine::Screen::get_height(), 0,
                                              VorlaEngine::RenderTextureFormat(0));
        Texture->Create();
        Texture->set_name(Managed::NewString(kTextureName));
    }

    const int32_t slot = texter->get_AvailableText();
    ClearSprites* pool = ClearSprites::Instance;
    // The draws below may move the pool's depth on. It is saved here and written back at the end,
    // so that rendering an outline does not shift what is drawn afterwards.
    const float depth = pool != nullptr ? pool->fCurrentIncrement : 0.0f;
    VorlaEngine::RenderTexture* previousTarget = camera->get_targetTexture();
    const VorlaEngine::CameraClearFlags previousClear = camera->get_clearFlags();
    camera->set_targetTexture(Texture);
    camera->set_clearFlags(VorlaEngine::CameraClearFlags::SolidColor);

    // Fractions are cut off, and a NaN or infinite width counts as 0 because converting it to an
    // integer is undefined. A width of 2.7 gives n = 2, a grid of 5 by 5 without its centre, which
    // makes 24 copies.
    const int32_t n = std::isfinite(msg->OutlineOffset) ? int32_t(msg->OutlineOffset) : 0;
    for (int32_t i = -n; i <= n; ++i)
    {
        for (int32_t j = -n; j <= n; ++j)
        {
            // The centre is the place of the message's own text, so the texture holds only the
            // copies around it.
            if (i == 0 && j == 0)
            {
                continue;
            }
            // Every copy takes the same slot, so the outline costs the pool nothing.
            texter->set_AvailableText(slot);
            texter->SetTextLayer(kLayer, DrawPersistence::Once);
            texter->SetRichText(msg->RichText, DrawPersistence::Once);
            // The outer index moves the copy down and the inner one across, so the copies are made
            // row by row from the top left.
            texter->DrawText(msg->Font, msg->Text, Vector2(msg->Position.x + float(j), msg->Position.y + float(i)),
                             msg->OutlineColor, 0.0f, Vector2(0.0f, 0.0f), 1.0f, SpriteEffects::None, 0.0f);
            // Each copy has to be rendered at once, since the next one overwrites the same slot.
            camera->Render();
            // Only the first copy clears the texture. Clearing again would erase the copies
            // already in it and leave just the last.
            camera->set_clearFlags(VorlaEngine::CameraClearFlags::Nothing);
        }
    }

    // The slot goes back to the pool as it was: off, on the default layer and next to be taken.
    (*texter->TextRenderers)[slot]->set_enabled(false);
    (*texter->TextGameObjs)[slot]->set_layer(0);
    texter->set_AvailableText(slot);
    if (pool != nullptr)
    {
        pool->fCurrentIncrement = depth;
    }
    // The camera is shared, so its own target and clear flags have to be back before anything else
    // renders with it.
    camera->set_clearFlags(previousClear);
    camera->set_targetTexture(previousTarget);

    // Recorded only after the copies are rendered, as the state Matches compares with. Owner is
    // not set here, so Render must be given the message that For returned this entry for; with
    // another one Matches would keep failing.
    Text = msg->Text;
    Font = msg->Font;
    Color = msg->OutlineColor;
    Width = msg->OutlineOffset;
    Position = msg->Position;
    return true;
}
} // namespace Game
