/*
 * Renders what its own camera sees into a mask texture and publishes that under a global shader
 * name. Start launches SetUp, which waits for the main camera, takes over its view and makes the
 * first mask. From then on Update refits the mask when the screen's shape changes, and each new
 * mask is attached to the camera and published again.
 */
#include "Game/Scene/Camera/RenderToMask.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/FitRenderTexture.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
VorlaEngine::RenderTexture* NewMask(int32_t width, int32_t height)
{
    auto* texture = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    VorlaEngine::RenderTexture::Construct(texture, width, height, 16);
    // This is just the object's name; shaders reach the mask through MaskName, set in FitScreen.
    texture->set_name(Managed::NewString(CameraNames::kCaptureTextureName));
    return texture;
}
} // namespace

void RenderToMask::Construct(RenderToMask* self)
{
    self->MaskName = Managed::NewString(CameraNames::kDefaultMaskName);
    // Only the width is chosen; FitScreen derives the height from the screen's shape.
    self->Width = 512;
}

void RenderToMask::Start()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(SetUp().ToObject()));
}

Managed::Coroutine RenderToMask::SetUp()
{
    // The main camera may appear later than this object, so SetUp tries again each time the
    // coroutine resumes. The instance is awaited first because the second loop reads through it.
    while (!Object::op_Implicit(CamMobile::Instance))
    {
        co_yield nullptr;
    }
    while (!Object::op_Implicit(CamMobile::Instance->Camera))
    {
        co_yield nullptr;
    }
    Camera = GetComponent<VorlaEngine::Camera>();
    VorlaEngine::Transform* main = CamMobile::Instance->get_transform();
    // Position, rotation and orthographic size are copied once, so that mask and main image cover
    // the same area. Later changes to the main camera are not followed here.
    get_transform()->set_position(main->get_position());
    get_transform()->set_rotation(main->get_rotation());
    Camera->set_orthographicSize(CamMobile::Instance->Camera->get_orthographicSize());
    FitScreen();
}

void RenderToMask::Update()
{
    // Until SetUp has made the first mask there is nothing to refit, and fitting earlier could
    // publish a mask before the view is copied.
    if (Object::op_Implicit(Mask))
    {
        FitScreen();
    }
}

void RenderToMask::FitScreen()
{
    if (!Object::op_Implicit(Camera))
    {
        return;
    }
    // The camera's own aspect follows its texture once it has one, so the screen gives the shape.
    const int32_t width = std::max(1, Width);
    const int32_t screenWidth = VorlaEngine::Screen::get_width();
    const int32_t screenHeight = VorlaEngine::Screen::get_height();
    const float aspect = screenWidth > 0 && screenHeight > 0 ? float(screenWidth) / float(screenHeight) : 0.0f;
    // With a width of 512, a 1920 x 1080 screen has an aspect of about 1.778 and gives a height of
    // 288. A change to 1280 x 720 gives 288 again, so the mask is kept. An unknown screen size
    // gives aspect 0 and a square mask, which avoids dividing by zero.
    const int32_t height = aspect > 0.0f ? std::max(1, int32_t(float(width) / aspect)) : width;
    VorlaEngine::RenderTexture* const fitted = FitRenderTexture(Mask, width, height, &NewMask, Camera);
    // An unchanged pointer means the size still fits, and the camera and the global texture are
    // already set.
    if (fitted == Mask)
    {
        return;
    }
    Mask = fitted;
    // FitRenderTexture moves the camera only from an old mask, so the first one is attached here.
    // The global texture must be set after each swap, since the one it named has been destroyed.
    Camera->set_targetTexture(fitted);
    VorlaEngine::Shader::SetGlobalTexture(MaskName, fitted);
}

void RenderToMask::OnDestroy()
{
    if (Object::op_Implicit(Mask))
    {
        Mask->Release();
    }
}

namespace
{
using R = RenderToMask;

// SetUp and FitScreen are not registered; they are reached through Start and Update.
Managed::Class* const s_RenderToMask = Managed::ClassBuilder<R>(kGameImage, "Game.Scene", "RenderToMask")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&R::MaskName>("MaskName")
                                           .Field<&R::Width>("Width")
                                           .Field<&R::Camera>("Camera", Managed::kFieldPrivate)
                                           .Field<&R::Mask>("Mask", Managed::kFieldPrivate)
                                           .Method<&R::Start>("Start")
                                           .Method<&R::Update>("Update")
                                           .Method<&R::OnDestroy>("OnDestroy")
                                           .Constructor<&R::Construct>()
                                           .Register();
} // namespace
} // namespace Game::Scene
