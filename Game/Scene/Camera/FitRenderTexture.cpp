/*
 * Moves a camera from a texture of the wrong size to a fitting one, retargeting it before the old
 * texture is released and destroyed.
 */
#include "Game/Scene/Camera/FitRenderTexture.h"

#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game::Scene
{
using VorlaEngine::Object;

VorlaEngine::RenderTexture* FitRenderTexture(VorlaEngine::RenderTexture* texture, int32_t width, int32_t height,
                                             RenderTextureMaker make, VorlaEngine::Camera* camera)
{
    // A destroyed texture counts as none, so it is not measured or released again.
    VorlaEngine::RenderTexture* old = Object::op_Implicit(texture) ? texture : nullptr;
    if (old != nullptr && old->get_width() == width && old->get_height() == height)
    {
        return old;
    }
    VorlaEngine::RenderTexture* fitted = make(width, height);
    if (old == nullptr)
    {
        return fitted;
    }
    // A camera that draws elsewhere, such as straight to the screen, keeps its target.
    if (Object::op_Implicit(camera) && Object::op_Equality(camera->get_targetTexture(), old))
    {
        camera->set_targetTexture(fitted);
    }
    old->Release();
    Object::Destroy(old);
    return fitted;
}
} // namespace Game::Scene
