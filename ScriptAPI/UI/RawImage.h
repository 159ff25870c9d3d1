#pragma once

#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/UI/MaskableGraphic.h"

// VorlaEngine.UI.RawImage: any texture on one quad, the part of it in `uvRect` (normalised). Without
// a texture it draws the white texture. An odd pixel size shortens the quad by one part in the
// padded (even) size on that axis, so texels stay whole.
namespace VorlaEngine::UI
{
class RawImage : public MaskableGraphic
{
public:
    Texture* m_Texture;
    Rect m_UVRect;

    static void Construct(RawImage* self);

    Texture* get_texture() { return m_Texture; }

    void set_texture(Texture* value);

    Rect get_uvRect() { return m_UVRect; }

    void set_uvRect(Rect value);

    Texture* get_mainTexture() override;
    void OnFillVBO(VertexList* vbo) override;
    void SetNativeSize() override;
};
} // namespace VorlaEngine::UI
