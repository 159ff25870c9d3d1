#pragma once

#include "Game/SpriteBatch/Records/SpriteEffects.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <cstdint>

namespace VorlaEngine
{
class Material;
class Object;
class Sprite;
class SpriteRenderer;
class Texture;
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
class DrawLog;
class SpriteBatch2;
class SpriteHolder;
struct SpriteFont;

enum class SpriteSortMode : int32_t
{
    Immediate = 0,
    Deferred = 1,
    BackToFront = 2,
    // Depth from the layer argument instead of the draw order.
    VorlaDeferred = 3,
};

enum class DrawPersistence : int32_t
{
    Once = 0,
    Continuous = 1,
};

enum class MaterialType : int32_t
{
    AlphaBlend = 0,
    Opaque = 1,
    Mask = 2,
    Decal = 3,
    Bubble = 4,
    Grayscale = 5,
};

inline constexpr int32_t kMaterialTypeCount = 6;

// Where a sprite lands in the world: design pixels (1280 wide, y down) mapped onto screen pixels
// (y up) by the multiplier m, turned about its origin.
struct SpritePlacement
{
    VorlaEngine::Vector3 position;
    VorlaEngine::Quaternion rotation;
    VorlaEngine::Vector3 localScale;
};

// The texture window a draw writes, in texture-size units, u from the left and v from the bottom.
struct SpriteWindow
{
    bool writeCorners = false;
    VorlaEngine::Vector4 corners{0.0f, 0.0f, 1.0f, 1.0f};
    float uStart = 0.0f;
    float vStart = 0.0f;
    float uWidth = 1.0f;
    float vWidth = 1.0f;
};

// The immediate-mode 2D drawing interface: every Draw places one pooled sprite object at once, in
// front of the orthographic main camera, nearer than everything drawn before it this frame. Nothing
// is buffered; the pool switches the objects off again at the start of the next frame.
class SpriteBatch : public Managed::Object
{
public:
    static constexpr VorlaEngine::Rect kNullRect{-999.0f, -999.0f, 1.0f, 1.0f};

    // Texture to its engine sprite, shared by every batch.
    static Managed::Dictionary<VorlaEngine::Texture2D*, VorlaEngine::Sprite*>* TexToSpriteDict;
    // Texture sizes the shell's bulk load records; the batch itself does not read it.
    static Managed::Dictionary<int32_t, VorlaEngine::Vector2>* TexToDimensions;
    static int32_t iBeginCalls;

    SpriteSortMode SortMode;
    MaterialType matCurrent;
    DrawPersistence matCurrentOptions;
    VorlaEngine::Material* matInstance;
    VorlaEngine::SpriteRenderer* tempRenderer;
    SpriteHolder* tempHolder;
    VorlaEngine::Rect nullRect;
    VorlaEngine::Vector2 vec2Zero;
    VorlaEngine::Vector2 vec2One;
    VorlaEngine::Vector3 vec3One;
    VorlaEngine::Vector3 vec3Zero;
    Managed::String* strShadeUStart;
    Managed::String* strShadeVStart;
    Managed::String* strShadeUWidth;
    Managed::String* strShadeVWidth;
    Managed::String* strShadeUFlip;
    Managed::String* strShadeVFlip;
    Managed::String* strCorners;
    // A draw with a source rectangle scales its quad by source size over sprite size; the
    // destination-rectangle draws clear it for one draw.
    bool bAnticipateRectScale;
    VorlaEngine::Quaternion qNorm;
    // The draw in progress uses a shared material, so it writes no per-sprite values.
    bool bSingleMaterialInstance;
    VorlaEngine::Vector4 vec4Normal;
    // Writes flips and windows even on shared materials.
    bool ManuallyAnimate;
    VorlaEngine::Material* thisMaterial;
    VorlaEngine::Rect tempFrame;
    int32_t iNextSpriteLayer;
    bool bResetSpriteLayer;
    Managed::String* strMainTex;
    Managed::String* strMask;
    VorlaEngine::Vector3 vecFullScreen;
    VorlaEngine::Vector3 vecCenterScreen;
    VorlaEngine::Material* matFSQuadDefault;
    // Each quad's own copy of the full-screen material, by quad: a renderer handed the shared
    // material would make a new copy each time it is asked for its own.
    Managed::List<VorlaEngine::Material*>* matFSQuadInstances;
    VorlaEngine::Material* matDecal;
    // The frame whose quad overflow was last reported, so each frame warns once.
    int32_t m_QuadOverflowFrame;
    // The id of strCorners, looked up on the first draw that writes it (-1 before): every alpha-blended
    // draw writes the corners, so the name is not looked up again each time.
    int32_t m_CornersID;

    static void Construct(SpriteBatch* self);
    static SpriteBatch* New();

    // Records every Begin, End and draw into the log from now on; null (the player's) stops it.
    static void SetDrawLog(DrawLog* log);

    // Makes sure a sprite exists for the texture and returns the texture to draw with. A missing
    // texture stands for the master sprite named `input`.
    static VorlaEngine::Texture2D* RegisterTexture(VorlaEngine::Texture2D* tex, Managed::String* input);

    void Begin();
    void Begin(SpriteSortMode sortMode);
    // The material is not used.
    void Begin(SpriteSortMode sortMode, VorlaEngine::Material* mat);
    void End();

    void SetMaterial(MaterialType mat, DrawPersistence options);
    // An override for every draw until End.
    void SetMaterial(VorlaEngine::Material* mat);
    void SetSpriteLayer(int32_t iLayer, DrawPersistence persistence);
    // The text calls go to the scene's text drawer; without one, text is not drawn.
    void SetTextLayer(int32_t iLayer, DrawPersistence persistence);
    void SetRichText(bool richText, DrawPersistence persistence);
    void Drawstring(SpriteFont* font, Managed::String* str, VorlaEngine::Vector2 pos, VorlaEngine::Color color);
    void Drawstring(SpriteFont* font, Managed::String* str, VorlaEngine::Vector2 pos, VorlaEngine::Color color,
                    float rotation, VorlaEngine::Vector2 origin, float scale, SpriteEffects effects, float layer);
    void SetMatrixMultiplier(bool enabled);

    int32_t CurrentMaterialIndex(MaterialType type);
    VorlaEngine::Material* CurrentMaterial(MaterialType type);

    // The colour is not used by either.
    void DrawFullScreenQuad(VorlaEngine::Texture* tex, VorlaEngine::Color color, float layer);
    void DrawFullScreenBlood(VorlaEngine::Texture* tex, VorlaEngine::Color color);

    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Rect rect, VorlaEngine::Color color);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Rect rect, VorlaEngine::Rect frame, VorlaEngine::Color color);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Rect rect, VorlaEngine::Rect frame, VorlaEngine::Color color,
              float rot, VorlaEngine::Vector2 origin, SpriteEffects effects, float layer);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Vector2 pos, VorlaEngine::Color color);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Vector2 pos, VorlaEngine::Rect frame, VorlaEngine::Color color);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Vector2 pos, VorlaEngine::Rect frame, VorlaEngine::Color color,
              float rot, VorlaEngine::Vector2 origin, float scale, SpriteEffects effects, float layer);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Vector2 pos, VorlaEngine::Rect frame, VorlaEngine::Color color,
              float rot, VorlaEngine::Vector2 origin, VorlaEngine::Vector2 scale, SpriteEffects effects, float layer);
    // The SpriteBatch2 argument only picks a form without a source rectangle.
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Rect rect, SpriteBatch2* nullable, VorlaEngine::Color color);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Rect rect, SpriteBatch2* nullable, VorlaEngine::Color color,
              float rot, VorlaEngine::Vector2 origin, SpriteEffects effects, float layer);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Vector2 pos, SpriteBatch2* nullable, VorlaEngine::Color color);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Vector2 pos, SpriteBatch2* nullable, VorlaEngine::Color color,
              float rot, VorlaEngine::Vector2 origin, float scale, SpriteEffects effects, float layer);
    void Draw(VorlaEngine::Texture2D* tex, VorlaEngine::Vector2 pos, SpriteBatch2* nullable, VorlaEngine::Color color,
              float rot, VorlaEngine::Vector2 origin, VorlaEngine::Vector2 scale, SpriteEffects effects, float layer);

    // Valid: not both of x and y negative, and a positive size. The null marker lies far below zero.
    static bool IsValidFrame(const VorlaEngine::Rect& frame);
    static bool IsNullFrame(const VorlaEngine::Rect& frame);

    // The design screen's scale on the screen: Screen.width / 1280 on both axes.
    static VorlaEngine::Vector2 ScreenScale();

    static SpritePlacement Place(const VorlaEngine::Vector2& m, float screenHeight, const VorlaEngine::Vector2& pos,
                                 float z, float rot, const VorlaEngine::Vector2& origin,
                                 const VorlaEngine::Vector3& scale);
    // R is the sprite's rectangle in its texture (texture pixels, y up), Tw x Th the texture's size.
    static SpriteWindow Window(SpriteEffects effects, const VorlaEngine::Rect& frame, const VorlaEngine::Rect& R,
                               float Tw, float Th);

private:
    static DrawLog* s_DrawLog;

    void Log(int32_t kind, VorlaEngine::Object* texture, VorlaEngine::Vector2 pos, VorlaEngine::Rect frame,
             VorlaEngine::Color color, float rot, VorlaEngine::Vector2 origin, VorlaEngine::Vector3 scale,
             SpriteEffects effects, float layer, Managed::String* text = nullptr, int32_t fontSize = 0);
    void ActuallyDraw(VorlaEngine::Texture2D* tex, VorlaEngine::Vector2 pos, VorlaEngine::Rect frame,
                      VorlaEngine::Color color, float rot, VorlaEngine::Vector2 origin, VorlaEngine::Vector3 scale,
                      SpriteEffects effects, float layer);
    VorlaEngine::Vector2 RectToPos(const VorlaEngine::Rect& r);
    static VorlaEngine::Vector3 RectToScale(VorlaEngine::Sprite* s, const VorlaEngine::Rect& r);
    // The scale that stretches the texture's sprite over `r`; a missing texture has no sprite to ask.
    static VorlaEngine::Vector3 TextureToScale(VorlaEngine::Texture2D* tex, const VorlaEngine::Rect& r);
    // The sprite of a drawn texture; one never registered is registered under its name, with a warning.
    static VorlaEngine::Sprite* SpriteFor(VorlaEngine::Texture2D* tex);
    // Takes the next full-screen quad, or -1 past the pool (warned once per frame).
    int32_t TakeQuad();
};
} // namespace Game
