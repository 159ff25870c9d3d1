/*
 * Turns 2D draw calls in a 1280-wide, y-down design space into pooled engine objects placed in
 * world space. Draw overloads reduce their arguments to one ActuallyDraw call, which takes the
 * next sprite holder, chooses a material, places the holder and writes its texture window;
 * full-screen images take quads from a second pool, and text goes to DynamicTexter. Draw order is
 * depth: the pool's fCurrentIncrement falls with each Begin and with most draws. Callers set the
 * sort mode and materials around Begin, draw, then call End, which clears the sort mode and the
 * explicit material. The texture-to-sprite dictionary is shared by all batches.
 */
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"

#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/DrawLog.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Drawing/SpriteHolder.h"
#include "Game/SpriteBatch/Records/GameEnum.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>
#include <string>

namespace Game
{
using VorlaEngine::Color;
using VorlaEngine::Material;
using VorlaEngine::Quaternion;
using VorlaEngine::Rect;
using VorlaEngine::Sprite;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

// Keyed by the texture object, not by its name, so two textures with equal names have separate
// entries.
Managed::Dictionary<Texture2D*, Sprite*>* SpriteBatch::TexToSpriteDict = nullptr;
Managed::Dictionary<int32_t, Vector2>* SpriteBatch::TexToDimensions = nullptr;
// Counts Begin calls across all batches. Log stores it in each record as the run, which ties a
// draw to the Begin before it.
int32_t SpriteBatch::iBeginCalls = 0;

namespace
{
// The depth steps live on the pool; before it exists the defaults hold.
float BeginIncrement()
{
    return ClearSprites::Instance ? ClearSprites::Instance->BeginIncrement : 20.0f;
}

float IndividualIncrement()
{
    return ClearSprites::Instance ? ClearSprites::Instance->IndividualIncrement : 0.25f;
}

// Creates the dictionary on first use, because a texture can be registered before any batch
// exists. Code here goes through this function and not the static, which may still be null.
Managed::Dictionary<Texture2D*, Sprite*>* SpriteDictionary()
{
    if (SpriteBatch::TexToSpriteDict == nullptr)
    {
        SpriteBatch::TexToSpriteDict = Managed::NewDictionary<Texture2D*, Sprite*>();
    }
    return SpriteBatch::TexToSpriteDict;
}

Texture2D* NewTexture(int32_t width, int32_t height)
{
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, width, height);
    return texture;
}

// A separate material with the source's settings, so properties set on the copy leave the source
// as it was.
Material* CopyOf(Material* source)
{
    auto* material = reinterpret_cast<Material*>(Managed::NewObject(Managed::ClassOf<Material>()));
    Material::Construct(material, source);
    return material;
}

// Rotates the 2D offset by the turn: normalised, rotated, normalised again, times its former length.
Vector3 RotateOffset(const Quaternion& q, const Vector3& offset)
{
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // A zero offset has no direction, and dividing by its length would fill the position with NaN.
    if (length <= 0.0f)
    {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    Vector3 turned = q * (offset / length);
    // The second normalising removes any length error the quaternion product brings in, so the
    // offset keeps its length and the sprite turns about a fixed point.
    const float turnedLength = std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z);
    if (turnedLength > 0.0f)
    {
        turned = turned / turnedLength;
    }
    return turned * length;
}
} // namespace

// Sets the fields of an object that NewObject has allocated. It is static and takes the object so
// that New and the class registration at the end of the file can share it.
void SpriteBatch::Construct(SpriteBatch* self)
{
    self->SortMode = SpriteSortMode::Deferred;
    self->matCurrent = MaterialType::AlphaBlend;
    self->matCurrentOptions = DrawPersistence::Once;
    self->matInstance = nullptr;
    self->tempRenderer = nullptr;
    self->tempHolder = nullptr;
    self->nullRect = kNullRect;
    self->vec2Zero = Vector2(0.0f, 0.0f);
    self->vec2One = Vector2(1.0f, 1.0f);
    self->vec3One = Vector3(1.0f, 1.0f, 1.0f);
    self->vec3Zero = Vector3(0.0f, 0.0f, 0.0f);
    // The property names are interned once per batch, so a draw passes ready strings and builds
    // none.
    self->strShadeUStart = Managed::InternString(DrawingNames::kUStart);
    self->strShadeVStart = Managed::InternString(DrawingNames::kVStart);
    self->strShadeUWidth = Managed::InternString(DrawingNames::kUWidth);
    self->strShadeVWidth = Managed::InternString(DrawingNames::kVWidth);
    self->strShadeUFlip = Managed::InternString(DrawingNames::kUFlip);
    self->strShadeVFlip = Managed::InternString(DrawingNames::kVFlip);
    self->strCorners = Managed::InternString(DrawingNames::kCorners);
    // Negative means the ID has not been looked up; ActuallyDraw asks the shader system for it on
    // the first draw that needs it.
    self->m_CornersID = -1;
    self->bAnticipateRectScale = true;
    self->qNorm = Quaternion::identity();
    self->bSingleMaterialInstance = false;
    self->vec4Normal = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    self->ManuallyAnimate = false;
    self->thisMaterial = nullptr;
    self->tempFrame = Rect();
    self->iNextSpriteLayer = 0;
    self->bResetSpriteLayer = true;
    self->strMainTex = Managed::InternString(DrawingNames::kMainTex);
    self->strMask = Managed::InternString(DrawingNames::kMask);
    self->vecFullScreen = Vector3(0.0f, 0.0f, 0.0f);
    self->vecCenterScreen = Vector3(0.0f, 0.0f, 0.0f);
    self->matFSQuadDefault = nullptr;
    self->matFSQuadInstances = nullptr;
    self->matDecal = nullptr;
    // No real frame has the number -1, so the first overflow is reported whichever frame it falls
    // in.
    self->m_QuadOverflowFrame = -1;
    // Static, so only the first batch constructed creates it and later ones keep what it holds.
    if (TexToDimensions == nullptr)
    {
        TexToDimensions = Managed::NewDictionary<int32_t, Vector2>();
    }
}

SpriteBatch* SpriteBatch::New()
{
    auto* batch = reinterpret_cast<SpriteBatch*>(Managed::NewObject(Managed::ClassOf<SpriteBatch>()));
    Construct(batch);
    return batch;
}

// Makes sure a texture has a sprite and returns the texture to draw with, which callers must use
// in place of the one they passed. A null texture becomes an 8 by 8 placeholder, and a texture
// already in the dictionary comes back unchanged. The sprite is the first in MasterSpriteList
// whose name equals input; with no list, no input or no match, one is made over the whole texture.
Texture2D* SpriteBatch::RegisterTexture(Texture2D* tex, Managed::String* input)
{
    Managed::String* placeholder = Managed::InternString(DrawingNames::kPlaceholderTexture);
    if (tex == nullptr)
    {
        tex = NewTexture(8, 8);
        tex->set_name(placeholder);
    }
    Managed::Dictionary<Texture2D*, Sprite*>* dictionary = SpriteDictionary();
    if (dictionary->Find(tex) != nullptr)
    {
        return tex;
    }
    Sprite* sprite = nullptr;
    SpriteBatch2* configuration = SpriteBatch2::Instance;
    if (configuration != nullptr && configuration->MasterSpriteList != nullptr && input != nullptr)
    {
        for (int32_t i = 0; i < configuration->MasterSpriteList->Length(); ++i)
        {
            Sprite* candidate = (*configuration->MasterSpriteList)[i];
            if (candidate != nullptr && Managed::StringEquals(candidate->get_name(), input))
            {
                sprite = candidate;
                break;
            }
        }
    }
    if (sprite == nullptr)
    {
        const Rect whole(0.0f, 0.0f, float(tex->get_width()), float(tex->get_height()));
        // Pivot (0, 1) is the top left corner with y up, the point that Place positions. At one
        // pixel per unit a sprite is as many world units wide as it has texels, so local scale
        // alone sets its size on screen.
        sprite = Sprite::Create(tex, whole, Vector2(0.0f, 1.0f), 1.0f, 1, VorlaEngine::SpriteMeshType::FullRect);
        if (sprite == nullptr)
        {
            // Without a sprite nothing is stored, so a later SpriteFor on this texture finds no
            // entry and tries again.
            return tex;
        }
        sprite->set_name(tex->get_name());
    }
    Texture2D* key = tex;
    // A placeholder has the wrong size for the sprite found by name, so the key becomes a new
    // texture with the sprite's size. For a 64 by 32 sprite the caller gets a 64 by 32 texture,
    // and measurements taken from it match what is drawn.
    if (Managed::StringEquals(tex->get_name(), placeholder))
    {
        const Rect bounds = sprite->get_rect();
        key = NewTexture(int32_t(bounds.width()), int32_t(bounds.height()));
    }
    dictionary->Set(key, sprite);
    return key;
}

// Needs a non-null texture, since a miss reads its name. The result can still be null when no
// sprite could be made, and ActuallyDraw then skips the draw.
Sprite* SpriteBatch::SpriteFor(Texture2D* tex)
{
    if (Sprite** found = SpriteDictionary()->Find(tex))
    {
        return *found;
    }
    // Registered as content loading would, so one missing registration costs a warning, not the frame.
    Managed::String* name = tex->get_name();
    const std::string text =
        "SpriteBatch: texture \"" + Managed::ToUtf8(name) + "\" was drawn before it was registered";
    VorlaEngine::Debug::LogWarning(Managed::NewString(text));
    Texture2D* key = RegisterTexture(tex, name);
    // Looked up by the returned key, because RegisterTexture may have stored the sprite under a
    // different texture than tex.
    Sprite** found = SpriteDictionary()->Find(key);
    return found ? *found : nullptr;
}

// Null means logging is off. The pointer is only borrowed: nothing here deletes it, so the log
// must outlive its use or be unset first.
DrawLog* SpriteBatch::s_DrawLog = nullptr;

void SpriteBatch::SetDrawLog(DrawLog* log)
{
    s_DrawLog = log;
}

namespace
{
// Gives an empty string for a null object or a null name, so a record can be filled without checks
// at each call.
std::string NameOf(VorlaEngine::Object* object)
{
    Managed::String* name = object != nullptr ? object->get_name() : nullptr;
    return name != nullptr ? Managed::ToUtf8(name) : std::string();
}
} // namespace

// Copies one call into a record and hands it to the log. Callers test s_DrawLog first, as it is
// dereferenced here without a check. Position, origin and scale are the caller's design values,
// before any screen scaling, and sort mode and material are the batch's state at the moment of the
// call.
void SpriteBatch::Log(int32_t kind, VorlaEngine::Object* texture, Vector2 pos, Rect frame, Color color, float rot,
                      Vector2 origin, Vector3 scale, SpriteEffects effects, float layer, Managed::String* text,
                      int32_t fontSize)
{
    DrawRecord record;
    record.kind = DrawRecord::Kind(kind);
    record.run = iBeginCalls;
    record.sortMode = int32_t(SortMode);
    record.material = NameOf(matInstance != nullptr ? matInstance : nullptr);
    record.materialType = int32_t(matCurrent);
    record.texture = NameOf(texture);
    record.position[0] = pos.x;
    record.position[1] = pos.y;
    record.frame[0] = frame.x();
    record.frame[1] = frame.y();
    record.frame[2] = frame.width();
    record.frame[3] = frame.height();
    record.color[0] = color.r;
    record.color[1] = color.g;
    record.color[2] = color.b;
    record.color[3] = color.a;
    record.rotation = rot;
    record.origin[0] = origin.x;
    record.origin[1] = origin.y;
    record.scale[0] = scale.x;
    record.scale[1] = scale.y;
    record.scale[2] = scale.z;
    record.effects = int32_t(effects);
    record.layer = layer;
    record.text = text != nullptr ? Managed::ToUtf8(text) : std::string();
    record.fontSize = fontSize;
    s_DrawLog->Add(std::move(record));
}

void SpriteBatch::Begin()
{
    // Counted before logging, so the Begin record already carries the number that the draws after
    // it will have.
    ++iBeginCalls;
    if (s_DrawLog != nullptr)
    {
        Log(int32_t(DrawRecord::Kind::Begin), nullptr, vec2Zero, Rect(), Color(), 0.0f, vec2Zero, vec3One,
            SpriteEffects::None, 0.0f);
    }
    if (ClearSprites::Instance != nullptr)
    {
        // Moves the whole run to a lower z than the one before. With the default step of 20, a
        // depth of 1000 becomes 980 for this run and 960 for the next.
        ClearSprites::Instance->fCurrentIncrement -= BeginIncrement();
    }
}

void SpriteBatch::Begin(SpriteSortMode sortMode)
{
    // Set before the plain Begin so that its log record shows the new mode.
    SortMode = sortMode;
    Begin();
}

// The material argument is ignored; a material for the run is set through SetMaterial.
void SpriteBatch::Begin(SpriteSortMode sortMode, Material*)
{
    Begin(sortMode);
}

void SpriteBatch::End()
{
    // Logged before the reset below, so the End record still shows the sort mode and material of
    // the run it closes.
    if (s_DrawLog != nullptr)
    {
        Log(int32_t(DrawRecord::Kind::End), nullptr, vec2Zero, Rect(), Color(), 0.0f, vec2Zero, vec3One,
            SpriteEffects::None, 0.0f);
    }
    // An explicit material lasts until here, however many sprites use it. matCurrent is not
    // touched, so a Continuous material type carries over into the next run.
    matInstance = nullptr;
    SortMode = SpriteSortMode::Deferred;
}

// Chooses by type. With Once the type falls back to AlphaBlend after the next sprite that is
// really drawn; with Continuous it stays until set again. An explicit material, while set, wins
// over it.
void SpriteBatch::SetMaterial(MaterialType mat, DrawPersistence options)
{
    matCurrent = mat;
    matCurrentOptions = options;
}

void SpriteBatch::SetMaterial(Material* mat)
{
    matInstance = mat;
}

// Applies to the next drawn sprite and then returns to 0, unless the persistence is Continuous.
void SpriteBatch::SetSpriteLayer(int32_t iLayer, DrawPersistence persistence)
{
    iNextSpriteLayer = iLayer;
    bResetSpriteLayer = persistence != DrawPersistence::Continuous;
}

void SpriteBatch::SetTextLayer(int32_t iLayer, DrawPersistence persistence)
{
    if (DynamicTexter::Instance != nullptr)
    {
        DynamicTexter::Instance->SetTextLayer(iLayer, persistence);
    }
}

void SpriteBatch::SetRichText(bool richText, DrawPersistence persistence)
{
    if (DynamicTexter::Instance != nullptr)
    {
        DynamicTexter::Instance->SetRichText(richText, persistence);
    }
}

void SpriteBatch::Drawstring(SpriteFont* font, Managed::String* str, Vector2 pos, Color color)
{
    Drawstring(font, str, pos, color, 0.0f, vec2Zero, 1.0f, SpriteEffects::None, 0.0f);
}

// Logs the call, then leaves all layout and drawing to DynamicTexter. Without an instance the text
// is dropped, though its record remains. A null font is logged with size 0.
void SpriteBatch::Drawstring(SpriteFont* font, Managed::String* str, Vector2 pos, Color color, float rotation,
                             Vector2 origin, float scale, SpriteEffects effects, float layer)
{
    if (s_DrawLog != nullptr)
    {
        Log(int32_t(DrawRecord::Kind::Text), nullptr, pos, Rect(), color, rotation, origin,
            Vector3(scale, scale, scale), effects, layer, str, font != nullptr ? font->Size : 0);
    }
    if (DynamicTexter::Instance != nullptr)
    {
        DynamicTexter::Instance->DrawText(font, str, pos, color, rotation, origin, scale, effects, layer);
    }
}

// Accepts the call and changes no state; it is still bound by name in the class registration.
void SpriteBatch::SetMatrixMultiplier(bool) {}

// The position in this type's row of materials that the next sprite will use. ActuallyDraw
// advances it after each draw. The array needs one entry for each MaterialType, as the type is
// used as an index unchecked.
int32_t SpriteBatch::CurrentMaterialIndex(MaterialType type)
{
    SpriteBatch2* configuration = SpriteBatch2::Instance;
    if (configuration == nullptr || configuration->iAvailableMaterial == nullptr)
    {
        return 0;
    }
    return (*configuration->iAvailableMaterial)[int32_t(type)];
}

Material* SpriteBatch::CurrentMaterial(MaterialType type)
{
    SpriteBatch2* configuration = SpriteBatch2::Instance;
    return configuration ? configuration->QueueMaterial(type, CurrentMaterialIndex(type)) : nullptr;
}

// Both axes use the width ratio, so sprites keep their proportions on any screen shape. A
// 1920-wide screen gives 1.5 for x and y, whatever its height.
Vector2 SpriteBatch::ScreenScale()
{
    const float ratio = float(VorlaEngine::Screen::get_width()) / 1280.0f;
    return Vector2(ratio, ratio);
}

// True for a frame that selects part of a sprite. It needs a positive size, and x and y may not
// both be negative; one negative coordinate alone is accepted. An all-zero Rect fails on its size.
bool SpriteBatch::IsValidFrame(const Rect& frame)
{
    return !(frame.x() < 0.0f && frame.y() < 0.0f) && frame.width() > 0.0f && frame.height() > 0.0f;
}

// Stricter than not being valid: both coordinates must lie below -100. A frame at (-50, -50) or an
// all-zero Rect is neither valid nor null, and that decides whether ActuallyDraw can use the
// shared default material.
bool SpriteBatch::IsNullFrame(const Rect& frame)
{
    return frame.x() < -100.0f && frame.y() < -100.0f;
}

SpritePlacement SpriteBatch::Place(const Vector2& m, float screenHeight, const Vector2& pos, float z, float rot,
                                   const Vector2& origin, const Vector3& scale)
{
    SpritePlacement placement;
    placement.position = Vector3(m.x * pos.x, screenHeight - m.y * pos.y, z);
    const Vector3 offset(m.x * origin.x * scale.x, -m.y * origin.y * scale.y, 0.0f);
    if (rot == 0.0f)
    {
        placement.position = placement.position - offset;
        placement.rotation = Quaternion::identity();
    }
    else
    {
        // Design y points down and world y up, so the turn is mirrored.
        const float half = -rot * 0.5f;
        // For a quarter turn, rot = 1.5708, half is -0.7854, z is -0.7071 and w is 0.7071:
        // clockwise with y up. The offset (30, -60) turns to (-60, -30), so a sprite anchored at
        // (150, 1005) has its corner at (210, 1035).
        const Quaternion q(0.0f, 0.0f, std::sin(half), std::cos(half));
        placement.position = placement.position - RotateOffset(q, offset);
        placement.rotation = q;
    }
    // The sprite is flat, so local z stays 1 and scale.z has no effect on placement.
    placement.localScale = Vector3(m.x * scale.x, m.y * scale.y, 1.0f);
    return placement;
}

// Converts a frame in sprite texels to a window in texture coordinates from 0 to 1. R is the
// sprite's rectangle in a texture of Tw by Th, both of which the caller must have checked to be
// above zero. An invalid frame without a flip returns the window as it was default-built.
SpriteWindow SpriteBatch::Window(SpriteEffects effects, const Rect& frame, const Rect& R, float Tw, float Th)
{
    SpriteWindow window;
    const bool valid = IsValidFrame(frame);
    const Vector4 bounds(R.x() / Tw, R.y() / Th, (R.x() + R.width()) / Tw, (R.y() + R.height()) / Th);
    if (!valid)
    {
        if (effects != SpriteEffects::None)
        {
            // The whole sprite, mirrored: its own bounds as both corners and window.
            window.writeCorners = true;
            window.corners = bounds;
            window.uStart = bounds.x;
            window.vStart = bounds.y;
            window.uWidth = R.width() / Tw;
            window.vWidth = R.height() / Th;
        }
        return window;
    }
    // A sprite that fills only part of its texture needs its own bounds as corners. For R = (64,
    // 32, 128, 64) in a 256 by 128 texture they are (0.25, 0.25, 0.75, 0.75).
    if (R.width() != Tw || R.height() != Th)
    {
        window.writeCorners = true;
        window.corners = bounds;
    }
    window.uStart = (R.x() + frame.x()) / Tw;
    // Frame y counts down from the sprite's top while v counts up, so the start is the frame's
    // bottom edge. With that same R, a 32 by 16 frame at (0, 0) gives vStart = (32 + 64 - 0 - 16)
    // / 128 = 0.625 and vWidth = 0.125, which ends at the sprite's top, 0.75.
    window.vStart = (R.y() + R.height() - frame.y() - frame.height()) / Th;
    window.uWidth = frame.width() / Tw;
    window.vWidth = frame.height() / Th;
    return window;
}

// Every Draw overload ends here. The order matters: the holder is taken and its material chosen
// before properties are written, the holder is drawn after all of them are set, and the pool
// index, depth and material index advance last. A draw that returns early uses up no holder, depth
// step or material.
void SpriteBatch::ActuallyDraw(Texture2D* tex, Vector2 pos, Rect frame, Color color, float rot, Vector2 origin,
                               Vector3 scale, SpriteEffects effects, float layer)
{
    // Logged ahead of the checks, so the log also shows draws that are then skipped.
    if (s_DrawLog != nullptr)
    {
        Log(int32_t(DrawRecord::Kind::Sprite), tex, pos, frame, color, rot, origin, scale, effects, layer);
    }
    SpriteBatch2* configuration = SpriteBatch2::Instance;
    ClearSprites* pool = ClearSprites::Instance;
    if (configuration == nullptr || pool == nullptr || SpriteHolder::Holders == nullptr ||
        SpriteHolder::Holders->Count() == 0 || tex == nullptr)
    {
        return;
    }
    if (configuration->DisableDrawing)
    {
        return;
    }
    Sprite* sprite = SpriteFor(tex);
    if (sprite == nullptr)
    {
        return;
    }
    tempHolder = (*SpriteHolder::Holders)[pool->get_AvailableSprite()];
    tempRenderer = tempHolder->SpriteRenderer;
    tempRenderer->set_sprite(sprite);

    bSingleMaterialInstance = false;
    // Choice of material: an explicit one first, then the shared default for a plain alpha-blended
    // whole sprite, otherwise the next material in the type's queue. The first two are shared by
    // several sprites, so per-sprite values are normally not written to them; one sprite's window
    // would otherwise change the others.
    if (matInstance != nullptr)
    {
        thisMaterial = matInstance;
        bSingleMaterialInstance = true;
    }
    else if (matCurrent == MaterialType::AlphaBlend && IsNullFrame(frame) && effects == SpriteEffects::None)
    {
        thisMaterial = configuration->MatDefault;
        bSingleMaterialInstance = true;
    }
    else
    {
        thisMaterial = CurrentMaterial(matCurrent);
    }
    tempRenderer->set_material(thisMaterial);
    tempRenderer->set_color(color);

    // In VorlaDeferred, layer spreads sprites over one Begin step. At depth 980 with a step of 20,
    // layer 1 gives z = 980, layer 0.25 gives 965 and layer 0 gives 960, where the next run
    // starts. In other modes layer is subtracted as it is, and call order does the rest through
    // the step taken after the draw.
    const float L = SortMode == SpriteSortMode::VorlaDeferred ? (1.0f - layer) * BeginIncrement() : layer;
    const float z = pool->fCurrentIncrement - L;
    const Vector2 m = ScreenScale();
    const SpritePlacement placement = Place(m, float(VorlaEngine::Screen::get_height()), pos, z, rot, origin, scale);

    // ManuallyAnimate forces the flip and window values to be written even to a shared material.
    const bool writesPerSprite = !bSingleMaterialInstance || ManuallyAnimate;
    if (writesPerSprite && thisMaterial != nullptr)
    {
        thisMaterial->SetFloat(strShadeUFlip, effects == SpriteEffects::FlipHorizontally ? 1.0f : 0.0f);
        thisMaterial->SetFloat(strShadeVFlip, effects == SpriteEffects::FlipVertically ? 1.0f : 0.0f);
    }

    const Rect R = sprite->get_rect();
    Vector3 localScale = placement.localScale;
    // Shrinks the sprite to its frame, since the renderer's geometry covers the whole sprite. A
    // frame 32 wide on a sprite 128 wide multiplies x by 0.25. It is skipped when RectToPos
    // cleared the flag, because the scale then already comes from the target rectangle.
    if (bAnticipateRectScale && IsValidFrame(frame) && R.width() > 0.0f && R.height() > 0.0f)
    {
        localScale.x *= frame.width() / R.width();
        localScale.y *= frame.height() / R.height();
    }
    VorlaEngine::Transform* transform = tempHolder->Transform;
    transform->set_position(placement.position);
    transform->set_rotation(placement.rotation);
    transform->set_localScale(localScale);

    // Resets the corners to the full 0 to 1 range, clearing what an earlier sprite left on a
    // reused material. It must come before the window code below, which may write narrower corners
    // to the same property.
    if (matCurrent == MaterialType::AlphaBlend && thisMaterial != nullptr)
    {
        if (m_CornersID < 0)
        {
            m_CornersID = VorlaEngine::Shader::PropertyToID(strCorners);
        }
        thisMaterial->SetColor(m_CornersID, Color(vec4Normal.x, vec4Normal.y, vec4Normal.z, vec4Normal.w));
    }
    if (writesPerSprite && thisMaterial != nullptr)
    {
        Texture2D* texture = sprite->get_texture();
        // Without a texture the sprite's own size stands in for it, and the size check below
        // guards the divisions in Window.
        const float Tw = texture ? float(texture->get_width()) : R.width();
        const float Th = texture ? float(texture->get_height()) : R.height();
        if (Tw > 0.0f && Th > 0.0f)
        {
            const SpriteWindow window = Window(effects, frame, R, Tw, Th);
            if (window.writeCorners)
            {
                thisMaterial->SetVector(strCorners, window.corners);
            }
            thisMaterial->SetFloat(strShadeUStart, window.uStart);
            thisMaterial->SetFloat(strShadeVStart, window.vStart);
            thisMaterial->SetFloat(strShadeUWidth, window.uWidth);
            thisMaterial->SetFloat(strShadeVWidth, window.vWidth);
        }
    }

    tempHolder->Draw();
    // Outside VorlaDeferred each sprite takes its own depth step, so later calls get a lower z:
    // 980, then 979.75 with the default of 0.25. In VorlaDeferred the depth stays put and sprites
    // with equal layers share one z.
    if (SortMode != SpriteSortMode::VorlaDeferred)
    {
        pool->fCurrentIncrement -= IndividualIncrement();
    }
    // The layer is set only when it differs from the one this holder had at its last draw, which
    // saves an engine call for most reused holders.
    if (tempHolder->DrawnLayer != iNextSpriteLayer)
    {
        tempHolder->GameObject->set_layer(iNextSpriteLayer);
        tempHolder->DrawnLayer = tempHolder->GameObject->get_layer();
    }
    if (bResetSpriteLayer)
    {
        iNextSpriteLayer = 0;
    }
    pool->set_AvailableSprite(pool->get_AvailableSprite() + 1);
    if (configuration->iAvailableMaterial != nullptr)
    {
        int32_t& next = (*configuration->iAvailableMaterial)[int32_t(matCurrent)];
        // Moves on so the next sprite of this type does not overwrite this one's values. The index
        // stops at the last column and never runs past the row.
        next = std::min(next + 1, configuration->m_QueueColumns - 1);
    }
    // Must follow the queue update above, which still needs the type this sprite was drawn with.
    if (matCurrentOptions == DrawPersistence::Once)
    {
        matCurrent = MaterialType::AlphaBlend;
    }
    // RectToPos clears this flag for a single draw, so it is set again for the next one.
    bAnticipateRectScale = true;
}

// Also clears bAnticipateRectScale, so call it only for the draw that follows. The rectangle
// already fixes the final size, and scaling by the frame as well would shrink the sprite twice.
Vector2 SpriteBatch::RectToPos(const Rect& r)
{
    bAnticipateRectScale = false;
    return Vector2(r.x(), r.y());
}

// The factor that stretches the sprite to the rectangle: 200 by 50 on a 100 by 100 sprite gives
// (2, 0.5, 1). A null sprite counts as 1 by 1, so the factor is the rectangle's size. The sprite's
// bounds must not be zero.
Vector3 SpriteBatch::RectToScale(Sprite* s, const Rect& r)
{
    const Rect bounds = s ? s->get_rect() : Rect(0.0f, 0.0f, 1.0f, 1.0f);
    return Vector3(r.width() / bounds.width(), r.height() / bounds.height(), 1.0f);
}

// A null texture gets a scale of 1 here, since SpriteFor cannot take null; ActuallyDraw then drops
// the draw.
Vector3 SpriteBatch::TextureToScale(Texture2D* tex, const Rect& r)
{
    return tex != nullptr ? RectToScale(SpriteFor(tex), r) : Vector3(1.0f, 1.0f, 1.0f);
}

// Returns the index of the next free quad, or -1 when there is none. It does not claim the quad:
// the caller advances AvailableQuad once it has set the quad up. Ordinary quads and blood quads
// share this one pool.
int32_t SpriteBatch::TakeQuad()
{
    ClearSprites* pool = ClearSprites::Instance;
    if (pool == nullptr || SpriteBatch2::TexQuadRenderers == nullptr)
    {
        return -1;
    }
    if (pool->AvailableQuad >= SpriteBatch2::TexQuadRenderers->Count())
    {
        // The quad index does not wrap: the overflow is dropped and reported once a frame.
        const int32_t frame = VorlaEngine::Time::get_frameCount();
        if (m_QuadOverflowFrame != frame)
        {
            m_QuadOverflowFrame = frame;
            VorlaEngine::Debug::LogWarning(
                Managed::NewString("SpriteBatch: more full-screen quads this frame than the pool holds; the rest "
                                   "are not drawn"));
        }
        return -1;
    }
    return pool->AvailableQuad;
}

// Stretches a texture over the screen on a pooled quad, centred at half the width and height. Each
// quad index keeps a material of its own, so quads in the same frame can show different textures.
void SpriteBatch::DrawFullScreenQuad(VorlaEngine::Texture* tex, Color color, float layer)
{
    if (s_DrawLog != nullptr)
    {
        Log(int32_t(DrawRecord::Kind::FullScreenQuad), tex, vec2Zero, Rect(), color, 0.0f, vec2Zero, vec3One,
            SpriteEffects::None, layer);
    }
    if (tex == nullptr)
    {
        return;
    }
    SpriteBatch2* configuration = SpriteBatch2::Instance;
    ClearSprites* pool = ClearSprites::Instance;
    if (configuration == nullptr || pool == nullptr)
    {
        return;
    }
    // Copied once from the default material, so full-screen quads do not start from the very
    // object that plain sprites share.
    if (matFSQuadDefault == nullptr && configuration->MatDefault != nullptr)
    {
        matFSQuadDefault = CopyOf(configuration->MatDefault);
    }
    const float width = float(VorlaEngine::Screen::get_width());
    const float height = float(VorlaEngine::Screen::get_height());
    vecFullScreen = Vector3(width, height, 1.0f);
    float z = pool->fCurrentIncrement;
    // Here layer raises z from the current depth: at 980 with a step of 20, layer 0.5 gives 990.
    if (SortMode == SpriteSortMode::VorlaDeferred)
    {
        z += BeginIncrement() * layer;
    }
    vecCenterScreen = Vector3(width / 2.0f, height / 2.0f, z);
    const int32_t quad = TakeQuad();
    if (quad < 0)
    {
        return;
    }
    VorlaEngine::MeshRenderer* renderer = (*SpriteBatch2::TexQuadRenderers)[quad];
    renderer->set_enabled(true);
    VorlaEngine::Transform* transform = (*SpriteBatch2::TexQuadTransforms)[quad];
    transform->set_localScale(vecFullScreen);
    transform->set_position(vecCenterScreen);
    if (matFSQuadInstances == nullptr)
    {
        matFSQuadInstances = Managed::NewList<Material*>();
    }
    // Fills the list with nulls up to this index, so the slot can be read and assigned directly
    // below.
    while (matFSQuadInstances->Count() <= quad)
    {
        matFSQuadInstances->Add(nullptr);
    }
    Material* own = (*matFSQuadInstances)[quad];
    // An empty slot, or a stored material that fails the object test, falls back to the default
    // copy.
    renderer->set_material(VorlaEngine::Object::op_Implicit(own) ? own : matFSQuadDefault);
    // The material the renderer reports is stored for this quad and given the texture. The next
    // draw on the same quad assigns it again in place of the default.
    if (Material* first = renderer->get_material())
    {
        (*matFSQuadInstances)[quad] = first;
        first->SetTexture(strMainTex, tex);
    }
    // A full-screen quad takes a depth step in every sort mode, unlike a sprite, so whatever is
    // drawn next gets a lower base depth.
    pool->fCurrentIncrement -= IndividualIncrement();
    ++pool->AvailableQuad;
}

// Works like DrawFullScreenQuad but draws with one decal material kept by the batch, masked by the
// main camera's render texture. It takes no layer, so the quad sits at the current depth.
void SpriteBatch::DrawFullScreenBlood(VorlaEngine::Texture* tex, Color color)
{
    if (s_DrawLog != nullptr)
    {
        Log(int32_t(DrawRecord::Kind::Blood), tex, vec2Zero, Rect(), color, 0.0f, vec2Zero, vec3One,
            SpriteEffects::None, 0.0f);
    }
    if (tex == nullptr)
    {
        return;
    }
    SpriteBatch2* configuration = SpriteBatch2::Instance;
    ClearSprites* pool = ClearSprites::Instance;
    if (configuration == nullptr || pool == nullptr)
    {
        return;
    }
    if (matDecal == nullptr)
    {
        VorlaEngine::Shader* shader = VorlaEngine::Shader::Find(Managed::InternString(DrawingNames::kBloodShader));
        // matDecal stays null when the shader is not found, so each later call searches and warns
        // again.
        if (shader == nullptr)
        {
            VorlaEngine::Debug::LogWarning(Managed::NewString("SpriteBatch: the blood shader is missing"));
            return;
        }
        matDecal = reinterpret_cast<Material*>(Managed::NewObject(Managed::ClassOf<Material>()));
        Material::Construct(matDecal, shader);
    }
    const float width = float(VorlaEngine::Screen::get_width());
    const float height = float(VorlaEngine::Screen::get_height());
    vecFullScreen = Vector3(width, height, 1.0f);
    vecCenterScreen = Vector3(width / 2.0f, height / 2.0f, pool->fCurrentIncrement);
    const int32_t quad = TakeQuad();
    if (quad < 0)
    {
        return;
    }
    VorlaEngine::MeshRenderer* renderer = (*SpriteBatch2::TexQuadRenderers)[quad];
    renderer->set_enabled(true);
    VorlaEngine::Transform* transform = (*SpriteBatch2::TexQuadTransforms)[quad];
    transform->set_localScale(vecFullScreen);
    transform->set_position(vecCenterScreen);
    matDecal->SetTexture(strMainTex, tex);
    // Set on each call, so a changed MaskRT is picked up. Without a main camera the material keeps
    // the mask it had.
    if (MainCamera::Instance != nullptr)
    {
        matDecal->SetTexture(strMask, reinterpret_cast<VorlaEngine::Texture*>(MainCamera::Instance->MaskRT));
    }
    renderer->set_material(matDecal);
    // Publishes the material on the configuration object, where code outside this batch can reach
    // it.
    configuration->PeekDecal = matDecal;
    pool->fCurrentIncrement -= IndividualIncrement();
    ++pool->AvailableQuad;
}

// The scale is computed first and RectToPos runs before ActuallyDraw starts, so the flag it clears
// holds for this draw. The all-zero frame is not a null frame, so without an explicit material the
// sprite takes a queued material and not the shared default.
void SpriteBatch::Draw(Texture2D* tex, Rect rect, Color color)
{
    const Vector3 scale = TextureToScale(tex, rect);
    ActuallyDraw(tex, RectToPos(rect), Rect(), color, 0.0f, vec2Zero, scale, SpriteEffects::None, 0.0f);
}

// Fits the framed part to the rectangle. A rectangle 100 wide on a sprite 50 wide gives scale 2,
// and the result stays 100 wide even if the frame covers only 25 texels.
void SpriteBatch::Draw(Texture2D* tex, Rect rect, Rect frame, Color color)
{
    const Vector3 scale = TextureToScale(tex, rect);
    ActuallyDraw(tex, RectToPos(rect), frame, color, 0.0f, vec2Zero, scale, SpriteEffects::None, 0.0f);
}

// The origin is in the sprite's texels and is scaled along with it: for a rectangle 200 wide on a
// sprite 100 wide, an origin x of 50 is the rectangle's middle, 100 design units in.
void SpriteBatch::Draw(Texture2D* tex, Rect rect, Rect frame, Color color, float rot, Vector2 origin,
                       SpriteEffects effects, float layer)
{
    const Vector3 scale = TextureToScale(tex, rect);
    ActuallyDraw(tex, RectToPos(rect), frame, color, rot, origin, scale, effects, layer);
}

// Passes nullRect as the frame, meaning the whole sprite at its own size.
void SpriteBatch::Draw(Texture2D* tex, Vector2 pos, Color color)
{
    ActuallyDraw(tex, pos, nullRect, color, 0.0f, vec2Zero, vec3One, SpriteEffects::None, 0.0f);
}

// Draws the framed part at its own size: the frame scaling in ActuallyDraw is on here, since
// RectToPos is not involved.
void SpriteBatch::Draw(Texture2D* tex, Vector2 pos, Rect frame, Color color)
{
    ActuallyDraw(tex, pos, frame, color, 0.0f, vec2Zero, vec3One, SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(Texture2D* tex, Vector2 pos, Rect frame, Color color, float rot, Vector2 origin, float scale,
                       SpriteEffects effects, float layer)
{
    ActuallyDraw(tex, pos, frame, color, rot, origin, Vector3(scale, scale, scale), effects, layer);
}

void SpriteBatch::Draw(Texture2D* tex, Vector2 pos, Rect frame, Color color, float rot, Vector2 origin, Vector2 scale,
                       SpriteEffects effects, float layer)
{
    ActuallyDraw(tex, pos, frame, color, rot, origin, Vector3(scale.x, scale.y, 1.0f), effects, layer);
}

// The SpriteBatch2 pointer is never read. It only selects this overload, which stands for a draw
// without a frame and passes nullRect.
void SpriteBatch::Draw(Texture2D* tex, Rect rect, SpriteBatch2*, Color color)
{
    const Vector3 scale = TextureToScale(tex, rect);
    ActuallyDraw(tex, RectToPos(rect), nullRect, color, 0.0f, vec2Zero, scale, SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(Texture2D* tex, Rect rect, SpriteBatch2*, Color color, float rot, Vector2 origin,
                       SpriteEffects effects, float layer)
{
    const Vector3 scale = TextureToScale(tex, rect);
    ActuallyDraw(tex, RectToPos(rect), nullRect, color, rot, origin, scale, effects, layer);
}

void SpriteBatch::Draw(Texture2D* tex, Vector2 pos, SpriteBatch2*, Color color)
{
    ActuallyDraw(tex, pos, nullRect, color, 0.0f, vec2Zero, vec3One, SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(Texture2D* tex, Vector2 pos, SpriteBatch2*, Color color, float rot, Vector2 origin, float scale,
                       SpriteEffects effects, float layer)
{
    ActuallyDraw(tex, pos, nullRect, color, rot, origin, Vector3(scale, scale, scale), effects, layer);
}

void SpriteBatch::Draw(Texture2D* tex, Vector2 pos, SpriteBatch2*, Color color, float rot, Vector2 origin,
                       Vector2 scale, SpriteEffects effects, float layer)
{
    ActuallyDraw(tex, pos, nullRect, color, rot, origin, Vector3(scale.x, scale.y, 1.0f), effects, layer);
}

namespace
{
// The names and values that RegisterGameEnum receives. A new enumerator needs a row here to be
// registered by name.
EnumMember<SpriteSortMode> s_SortModes[] = {{"Immediate", SpriteSortMode::Immediate},
                                            {"Deferred", SpriteSortMode::Deferred},
                                            {"BackToFront", SpriteSortMode::BackToFront},
                                            {"VorlaDeferred", SpriteSortMode::VorlaDeferred}};
EnumMember<DrawPersistence> s_Persistences[] = {{"Once", DrawPersistence::Once},
                                                {"Continuous", DrawPersistence::Continuous}};
EnumMember<MaterialType> s_MaterialTypes[] = {
    {"AlphaBlend", MaterialType::AlphaBlend}, {"Opaque", MaterialType::Opaque}, {"Mask", MaterialType::Mask},
    {"Decal", MaterialType::Decal},           {"Bubble", MaterialType::Bubble}, {"Grayscale", MaterialType::Grayscale}};
EnumMember<SpriteEffects> s_Effects[] = {{"None", SpriteEffects::None},
                                         {"FlipHorizontally", SpriteEffects::FlipHorizontally},
                                         {"FlipVertically", SpriteEffects::FlipVertically}};

// Initialisers at namespace scope in one source file run from top to bottom, so the enums are
// registered before the class whose members use them.
Managed::Class* const s_SortModeEnum = RegisterGameEnum("SpriteSortMode", s_SortModes);
Managed::Class* const s_PersistenceEnum = RegisterGameEnum("DrawPersistence", s_Persistences);
Managed::Class* const s_MaterialTypeEnum = RegisterGameEnum("MaterialType", s_MaterialTypes);
Managed::Class* const s_EffectsEnum = RegisterGameEnum("SpriteEffects", s_Effects);

using B = SpriteBatch;

// Binds the members to the names they are looked up by, so renaming a C++ member must leave its
// string alone. Begin, SetMaterial and Draw are overloaded, and each cast picks one signature.
// Only four Draw overloads are bound, and fields such as m_CornersID are not listed, so they
// cannot be found through this class.
Managed::Class* const s_SpriteBatch =
    Managed::ClassBuilder<B>(kGameImage, "Game", "SpriteBatch")
        .StaticField<Managed::Dictionary<Texture2D*, Sprite*>*>("TexToSpriteDict", &B::TexToSpriteDict)
        .StaticField<Managed::Dictionary<int32_t, Vector2>*>("TexToDimensions", &B::TexToDimensions)
        .StaticField<int32_t>("iBeginCalls", &B::iBeginCalls)
        .Field<&B::SortMode>("SortMode")
        .Field<&B::matCurrent>("matCurrent", Managed::kFieldPrivate)
        .Field<&B::matCurrentOptions>("matCurrentOptions", Managed::kFieldPrivate)
        .Field<&B::matInstance>("matInstance", Managed::kFieldPrivate)
        .Field<&B::tempRenderer>("tempRenderer", Managed::kFieldPrivate)
        .Field<&B::tempHolder>("tempHolder", Managed::kFieldPrivate)
        .Field<&B::nullRect>("nullRect", Managed::kFieldPrivate)
        .Field<&B::strShadeUStart>("strShadeUStart", Managed::kFieldPrivate)
        .Field<&B::strShadeVStart>("strShadeVStart", Managed::kFieldPrivate)
        .Field<&B::strShadeUWidth>("strShadeUWidth", Managed::kFieldPrivate)
        .Field<&B::strShadeVWidth>("strShadeVWidth", Managed::kFieldPrivate)
        .Field<&B::strShadeUFlip>("strShadeUFlip", Managed::kFieldPrivate)
        .Field<&B::strShadeVFlip>("strShadeVFlip", Managed::kFieldPrivate)
        .Field<&B::strCorners>("strCorners", Managed::kFieldPrivate)
        .Field<&B::bAnticipateRectScale>("bAnticipateRectScale", Managed::kFieldPrivate)
        .Field<&B::bSingleMaterialInstance>("bSingleMaterialInstance", Managed::kFieldPrivate)
        .Field<&B::ManuallyAnimate>("ManuallyAnimate")
        .Field<&B::thisMaterial>("thisMaterial", Managed::kFieldPrivate)
        .Field<&B::iNextSpriteLayer>("iNextSpriteLayer", Managed::kFieldPrivate)
        .Field<&B::bResetSpriteLayer>("bResetSpriteLayer", Managed::kFieldPrivate)
        .Field<&B::strMainTex>("strMainTex", Managed::kFieldPrivate)
        .Field<&B::strMask>("strMask", Managed::kFieldPrivate)
        .Field<&B::matFSQuadDefault>("matFSQuadDefault", Managed::kFieldPrivate)
        .Field<&B::matFSQuadInstances>("matFSQuadInstances", Managed::kFieldPrivate)
        .Field<&B::matDecal>("matDecal", Managed::kFieldPrivate)
        .Constructor<&B::Construct>()
        .Method<&B::RegisterTexture>("RegisterTexture")
        .Method<static_cast<void (B::*)()>(&B::Begin)>("Begin")
        .Method<static_cast<void (B::*)(SpriteSortMode)>(&B::Begin)>("Begin")
        .Method<static_cast<void (B::*)(SpriteSortMode, Material*)>(&B::Begin)>("Begin")
        .Method<&B::End>("End")
        .Method<static_cast<void (B::*)(MaterialType, DrawPersistence)>(&B::SetMaterial)>("SetMaterial")
        .Method<static_cast<void (B::*)(Material*)>(&B::SetMaterial)>("SetMaterial")
        .Method<&B::SetSpriteLayer>("SetSpriteLayer")
        .Method<&B::SetTextLayer>("SetTextLayer")
        .Method<&B::SetRichText>("SetRichText")
        .Method<&B::SetMatrixMultiplier>("SetMatrixMultiplier")
        .Method<&B::CurrentMaterialIndex>("CurrentMaterialIndex")
        .Method<&B::CurrentMaterial>("CurrentMaterial")
        .Method<&B::DrawFullScreenQuad>("DrawFullScreenQuad")
        .Method<&B::DrawFullScreenBlood>("DrawFullScreenBlood")
        .Method<static_cast<void (B::*)(Texture2D*, Rect, Color)>(&B::Draw)>("Draw")
        .Method<static_cast<void (B::*)(Texture2D*, Rect, Rect, Color)>(&B::Draw)>("Draw")
        .Method<static_cast<void (B::*)(Texture2D*, Vector2, Color)>(&B::Draw)>("Draw")
        .Method<static_cast<void (B::*)(Texture2D*, Vector2, Rect, Color)>(&B::Draw)>("Draw")
        .Register();
} // namespace
} // namespace Game
