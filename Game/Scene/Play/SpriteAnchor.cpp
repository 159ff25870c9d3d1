/*
 * Turns a viewport point into a world position and shifts the sprite so that the chosen point of
 * its picture lands there. Reposition scales first, then asks the camera, then measures the
 * picture, because the shift depends on the final scale.
 */
#include "Game/Scene/Play/SpriteAnchor.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

void SpriteAnchor::Construct(SpriteAnchor* self)
{
    // The centre. This has to agree with the pivot the sprite itself uses, since the shift is
    // worked out from it.
    self->ImagePivot = VorlaEngine::Vector2(0.5f, 0.5f);
}

void SpriteAnchor::Reposition()
{
    VorlaEngine::Transform* own = get_transform();
    // Kept aside because the converted point carries the camera's depth of 100, which would
    // otherwise change the sprite's place in depth.
    const float z = own->get_position().z;
    if (AdjustForScale)
    {
        // Multiplies the scale already present, so repeated calls build up: a multiplier of 2
        // gives 2 after one call and 4 after two, starting from 1.
        own->set_localScale(own->get_localScale() * CamMobile::get_SizeMultiplier());
    }
    VorlaEngine::Camera* camera =
        Object::op_Implicit(CamMobile::Instance) ? CamMobile::Instance->Camera : VorlaEngine::Camera::get_main();
    if (!Object::op_Implicit(camera))
    {
        return;
    }
    Vector3 position = camera->ViewportToWorldPoint(Vector3(ScreenAnchor.x, ScreenAnchor.y, 100.0f));
    auto* renderer = GetComponent<VorlaEngine::SpriteRenderer>();
    VorlaEngine::Sprite* picture = Object::op_Implicit(renderer) ? renderer->get_sprite() : nullptr;
    if (Object::op_Implicit(picture))
    {
        const VorlaEngine::Rect rect = picture->get_textureRect();
        // The x scale serves both directions, and a texture pixel counts as one world unit at
        // scale 1.
        const float scale = own->get_localScale().x;
        const float w = rect.width() * scale;
        const float h = rect.height() * scale;
        // For a width of 200 with the pivot at 0.5, an ImageAnchor x of 0 shifts by +100 and puts
        // the left edge on the point; 1 shifts by -100 and puts the right edge there. Without a
        // picture the object's own position lands on the point.
        position = position + Vector3(w * ImagePivot.x - w * ImageAnchor.x, h * ImagePivot.y - h * ImageAnchor.y, 0.0f);
    }
    position.z = z;
    own->set_position(position);
}

namespace
{
using S = SpriteAnchor;

Managed::Class* const s_SpriteAnchor = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SpriteAnchor")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Constructor<&S::Construct>()
                                           .Field<&S::AdjustForScale>("AdjustForScale")
                                           .Field<&S::ScreenAnchor>("ScreenAnchor")
                                           .Field<&S::ImageAnchor>("ImageAnchor")
                                           .Field<&S::ImagePivot>("ImagePivot")
                                           .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&S::Reposition>("Reposition")
                                           .Register();
} // namespace
} // namespace Game::Scene
