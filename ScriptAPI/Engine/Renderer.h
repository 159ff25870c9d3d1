#pragma once

#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Component.h"

#include <cstdint>

// VorlaEngine.Renderer and the renderer kinds scripts reach: MeshRenderer (memberless, so that
// scripts can ask for it by type), LineRenderer and SpriteRenderer. Each member forwards to one
// internal call of the renderer module.
namespace VorlaEngine
{
class Material;
class MaterialPropertyBlock;
class Sprite;

class Renderer : public Component
{
public:
    bool get_enabled();
    void set_enabled(bool value);
    void set_castShadows(bool value);
    void set_receiveShadows(bool value);
    // The renderer's own copy of its first material (made on first request, named "... (Instance)").
    Material* get_material();
    void set_material(Material* value);
    Managed::ArrayOf<Material*>* get_materials();
    Bounds get_bounds();
    // The renderer copies the block; null drops its own.
    void SetPropertyBlock(MaterialPropertyBlock* properties);
    void set_sortingLayerName(Managed::String* value);
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    // Stored as a signed 16-bit value: 40000 reads back -25536.
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
};

class MeshRenderer : public Renderer
{
};

class LineRenderer : public Renderer
{
public:
    void SetWidth(float start, float end);
    void SetVertexCount(int32_t count);
    void SetPosition(int32_t index, const Vector3& position);
    // Whether the positions are world points rather than points of the renderer's own transform.
    bool get_useWorldSpace();
    void set_useWorldSpace(bool value);

    // Internal calls.
    static void INTERNAL_CALL_SetWidth(LineRenderer* self, float start, float end);
    static void INTERNAL_CALL_SetVertexCount(LineRenderer* self, int32_t count);
    static void INTERNAL_CALL_SetPosition(LineRenderer* self, int32_t index, Vector3* position);
};

class SpriteRenderer : public Renderer
{
public:
    Sprite* get_sprite();
    void set_sprite(Sprite* value);
    Color get_color();
    void set_color(const Color& value);

    // Internal calls.
    Sprite* GetSprite_INTERNAL();
    void SetSprite_INTERNAL(Sprite* sprite);
    void INTERNAL_get_color(Color* value);
    void INTERNAL_set_color(Color* value);
};
} // namespace VorlaEngine
