#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

struct Matrix4x4f;

namespace Prismark
{
struct TextureStageDesc;
} // namespace Prismark

// Resolves `count` texture stages of a fixed-function pass against the property sheet and the
// global state, as SetTextureCombinersThreadable takes them: each stage's texture binding, its
// matrix (the slot's UV scale times its scale on the diagonal, its offset in the last column; the
// identity without a slot) and its constant colour (the colour property, else each component's
// float property or literal).
void ResolveTextureStages(const Prismark::TextureStageDesc* stages, int32_t count, const Prismark::PropertySheet* sheet,
                          Prismark::TexEnvBindingValue* textures, Matrix4x4f* matrices, Vector4f* colors);

// A real device that may run on a render thread. Callers resolve shader values themselves and
// call SetShadersThreadable; SetShadersMainThread is refused.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice();

    // Reports the misuse and binds nothing.
    void SetShadersMainThread(const ShaderStageBinding stages[kShaderTypeCount]) override;

    // The device is now driven from the render thread (true) or the main thread (false).
    virtual void NotifyThreadChange(bool onRenderThread);
    virtual bool IsCombineModeSupported(uint32_t combineMode);
    // Per stage: the texture binding (texture id, mip bias, dimension), the texture matrix (scale on
    // the diagonal, offset in the last column) and the constant colour.
    virtual void SetTextureCombinersThreadable(TextureCombiners* combiners,
                                               const Prismark::TexEnvBindingValue* textures, const Matrix4x4f* matrices,
                                               const Vector4f* colors) = 0;
    virtual void SetShadersThreadable(const ShaderStageBinding stages[kShaderTypeCount]) = 0;
};
