#include "Game/Scene/Camera/RenderToMask.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;

void RenderToMask::Construct(RenderToMask* self)
{
    self->MaskName = Managed::NewString(CameraNames::kDefaultMaskName);
    self->Width = 512;
}

void RenderToMask::Start()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(SetUp().ToObject()));
}

Managed::Coroutine RenderToMask::SetUp()
{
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
    get_transform()->set_position(main->get_position());
    get_transform()->set_rotation(main->get_rotation());
    Camera->set_orthographicSize(CamMobile::Instance->Camera->get_orthographicSize());
    const int32_t width = std::max(1, Width);
    const float aspect = Camera->get_aspect();
    const int32_t height = aspect > 0.0f ? std::max(1, int32_t(float(width) / aspect)) : width;
    auto* texture = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    VorlaEngine::RenderTexture::Construct(texture, width, height, 16);
    Camera->set_targetTexture(texture);
    texture->set_name(Managed::NewString(CameraNames::kCaptureTextureName));
    VorlaEngine::Shader::SetGlobalTexture(MaskName, texture);
}

void RenderToMask::OnDestroy()
{
    if (Object::op_Implicit(Camera) && Object::op_Implicit(Camera->get_targetTexture()))
    {
        Camera->get_targetTexture()->Release();
    }
}

namespace
{
using R = RenderToMask;

Managed::Class* const s_RenderToMask = Managed::ClassBuilder<R>(kGameImage, "Game.Scene", "RenderToMask")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&R::MaskName>("MaskName")
                                           .Field<&R::Width>("Width")
                                           .Field<&R::Camera>("Camera", Managed::kFieldPrivate)
                                           .Method<&R::Start>("Start")
                                           .Method<&R::Update>("Update")
                                           .Method<&R::OnDestroy>("OnDestroy")
                                           .Constructor<&R::Construct>()
                                           .Register();
} // namespace
} // namespace Game::Scene
