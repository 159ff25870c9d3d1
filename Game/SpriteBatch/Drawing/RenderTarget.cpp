/*
 * Builds a camera and a texture that belong together, so that a pass can draw part of the scene
 * off screen. New allocates the managed object and passes it to Construct, which copies the source
 * camera, changes what must differ, and points the copy at the new texture.
 */
#include "Game/SpriteBatch/Drawing/RenderTarget.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"

#include <string>

namespace Game
{
namespace
{
constexpr auto kARGB32 = VorlaEngine::RenderTextureFormat(0);
} // namespace

// The name labels both halves: "Blood" gives the game object "RenderTarget Blood" and the texture
// "Blood Texture". If no camera could be added, Camera is null but Texture is still created, so
// users have to test Camera.
void RenderTarget::Construct(RenderTarget* self, Managed::String* name, VorlaEngine::Camera* sourceCamera, float depth)
{
    const std::string text = Managed::ToUtf8(name);
    auto* object =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(object, Managed::NewString(kObjectPrefix + text));
    VorlaEngine::Camera* camera = object->AddComponent<VorlaEngine::Camera>();
    self->Camera = camera;
    if (camera != nullptr)
    {
        if (sourceCamera != nullptr)
        {
            // Must come before the setters below, since it would overwrite them. Without a source
            // the camera keeps its default settings apart from those.
            camera->CopyFrom(sourceCamera);
        }
        camera->set_depth(depth);
        camera->set_clearFlags(VorlaEngine::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(VorlaEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    }
    auto* texture = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    // The size is read from the screen once; a later change of screen size does not reach this
    // texture.
    VorlaEngine::RenderTexture::Construct(texture, VorlaEngine::Screen::get_width(), VorlaEngine::Screen::get_height(),
                                          16, kARGB32);
    // Allocates the texture now instead of at its first use.
    texture->Create();
    texture->DiscardContents();
    texture->set_name(Managed::NewString(text + kTextureSuffix));
    texture->set_filterMode(VorlaEngine::FilterMode::Trilinear);
    texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    texture->set_anisoLevel(1);
    self->Texture = texture;
    if (camera != nullptr)
    {
        camera->set_targetTexture(texture);
        // Keeps the engine from drawing this camera every frame; it has to be rendered explicitly.
        camera->set_enabled(false);
    }
}

RenderTarget* RenderTarget::New(const char* name, VorlaEngine::Camera* sourceCamera, float depth)
{
    // Allocation and construction are separate steps, so the object must go through Construct
    // before its fields are used.
    auto* target = reinterpret_cast<RenderTarget*>(Managed::NewObject(Managed::ClassOf<RenderTarget>()));
    Construct(target, Managed::NewString(name), sourceCamera, depth);
    return target;
}

namespace
{
Managed::Class* const s_RenderTarget = Managed::ClassBuilder<RenderTarget>(kGameImage, "Game", "RenderTarget")
                                           .Field<&RenderTarget::Camera>("Camera")
                                           .Field<&RenderTarget::Texture>("Texture")
                                           .Constructor<&RenderTarget::Construct>()
                                           .Register();
} // namespace
} // namespace Game
