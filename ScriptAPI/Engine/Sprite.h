#pragma once

#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <cstdint>

// VorlaEngine.Sprite, made at run time from a texture or read from data, and the atlas questions of
// VorlaEngine.Sprites.DataUtility.
namespace VorlaEngine
{
class Texture2D;

enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};

class Sprite : public Object
{
public:
    // Null, with no message, for a null or destroyed texture.
    static Sprite* Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                          uint32_t extrude, SpriteMeshType meshType);
    Rect get_rect();
    float get_pixelsPerUnit();
    Texture2D* get_texture();
    // Raises VorlaEngine.VorlaException for a tightly packed sprite.
    Rect get_textureRect();
    // Left, bottom, right, top in pixels.
    Vector4 get_border();

    // Internal calls.
    static Sprite* INTERNAL_CALL_Create(Texture2D* texture, Rect* rect, Vector2* pivot, float pixelsPerUnit,
                                        uint32_t extrude, SpriteMeshType meshType, Vector4* border);
};

namespace Sprites
{
struct DataUtility
{
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    static Vector4 GetPadding(Sprite* sprite);
    // (border left + right, border bottom + top).
    static Vector2 GetMinSize(Sprite* sprite);

    // Internal call.
    static void Internal_GetMinSize(Sprite* sprite, Vector2* output);
};
} // namespace Sprites
} // namespace VorlaEngine
