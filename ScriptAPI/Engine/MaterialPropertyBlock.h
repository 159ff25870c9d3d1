#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

// The handle classes of this part of the API, each owning one native object through m_Ptr (0 when
// there is none): VorlaEngine.MaterialPropertyBlock (per-renderer property overrides, which a
// renderer copies) and VorlaEngine.Gradient with its key values. Their finalizers free the native
// object; both frees touch memory only, so they may run on the collector's thread.
namespace VorlaEngine
{
class Texture;

class MaterialPropertyBlock : public Managed::ScriptObject
{
public:
    // Registered as System.IntPtr; native code reads it at byte 16.
    void* m_Ptr;

    static void Construct(MaterialPropertyBlock* self);
    void AddTexture(Managed::String* name, Texture* value);
    // A null or destroyed texture is reported and adds nothing.
    void AddTexture(int32_t nameID, Texture* value);

    // Internal calls.
    void InitBlock();
    void DestroyBlock();

    static void Finalize(Managed::Object* self);
};

class Gradient : public Managed::ScriptObject
{
public:
    void* m_Ptr;

    static void Construct(Gradient* self);

    // Internal calls.
    void Init();
    void Cleanup();

    static void Finalize(Managed::Object* self);
};

struct GradientColorKey
{
    Color color;
    float time = 0.0f;

    static void Construct(GradientColorKey* self, const Color& col, float time);
};

struct GradientAlphaKey
{
    float alpha = 0.0f;
    float time = 0.0f;

    static void Construct(GradientAlphaKey* self, float alpha, float time);
};
} // namespace VorlaEngine
