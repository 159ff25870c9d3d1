#include "Game/Scene/Play/LevelObject2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>
#include <numbers>

namespace Game::Scene
{
namespace
{
// The design area is 720 high with y downwards; the world has its origin at the lower left.
constexpr float kDesignHeight = 720.0f;

// A placeholder's colour: the record's own when it is coloured, else one of a few by kind.
VorlaEngine::Color PlaceholderColor(const Game::LevelObject& record)
{
    if (record.Colorable && record.Color.a > 0.0f)
    {
        return VorlaEngine::Color(record.Color.r, record.Color.g, record.Color.b, 1.0f);
    }
    static const VorlaEngine::Color kColors[] = {
        {0.85f, 0.55f, 0.25f, 1.0f}, {0.35f, 0.65f, 0.35f, 1.0f}, {0.35f, 0.5f, 0.85f, 1.0f},
        {0.8f, 0.3f, 0.35f, 1.0f},   {0.75f, 0.75f, 0.3f, 1.0f},  {0.6f, 0.4f, 0.75f, 1.0f},
    };
    const int32_t kind = int32_t(record.Kind) < 0 ? -int32_t(record.Kind) : int32_t(record.Kind);
    return kColors[kind % int32_t(std::size(kColors))];
}
} // namespace

void LevelObject2::Construct(LevelObject2* self)
{
    self->HP = 1.0f;
}

VorlaEngine::Vector2 LevelObject2::get_Origin()
{
    if (origin.x == 0.0f && TextureID > 0)
    {
        VorlaEngine::Texture2D* texture = Game::MKMain::GetTexture(Game::LevelStyle::Debug, TextureID);
        if (!VorlaEngine::Object::op_Implicit(texture))
        {
            Managed::RaiseNullReference();
        }
        origin = VorlaEngine::Vector2(float(texture->get_width()) * 0.5f, float(texture->get_height()) * 0.5f);
    }
    return origin;
}

LevelObject2* LevelObject2::InstantiateMobile(Game::LevelObject* lo, VorlaEngine::Transform* parent,
                                              VorlaEngine::GameObject* placeholder)
{
    if (lo == nullptr || !VorlaEngine::Object::op_Implicit(placeholder))
    {
        Managed::RaiseNullReference();
    }
    auto* object = static_cast<VorlaEngine::GameObject*>(VorlaEngine::Object::CastTo(
        VorlaEngine::Object::Instantiate(placeholder, VorlaEngine::Vector3(0.0f, 0.0f, 0.0f),
                                         VorlaEngine::Quaternion::identity()),
        Managed::ClassOf<VorlaEngine::GameObject>()));
    const char* typeName = "Level Object";
    if (lo->Type != nullptr)
    {
        if (const Managed::Class* type = reinterpret_cast<const Managed::TypeObject*>(lo->Type)->m_Class)
        {
            typeName = type->name.c_str();
        }
    }
    object->set_name(Managed::NewString(typeName));
    VorlaEngine::Transform* transform = object->get_transform();
    if (parent != nullptr)
    {
        transform->set_parent(parent);
    }
    const VorlaEngine::Rect& box = lo->BoundingRect;
    const float width = box.width() > 0.0f ? box.width() : 1.0f;
    const float height = box.height() > 0.0f ? box.height() : 1.0f;
    transform->set_localPosition(
        VorlaEngine::Vector3(box.x() + width * 0.5f, kDesignHeight - (box.y() + height * 0.5f), 0.0f));
    transform->set_localScale(VorlaEngine::Vector3(width, height, 1.0f));
    if (lo->Rotation != 0.0f && std::isfinite(lo->Rotation))
    {
        // Clockwise on the y-down design screen is counter-clockwise in the world.
        transform->set_localRotation(
            VorlaEngine::Quaternion::Euler(0.0f, 0.0f, -lo->Rotation * 180.0f / std::numbers::pi_v<float>));
    }
    auto* renderer = object->GetComponent<VorlaEngine::SpriteRenderer>();
    if (renderer != nullptr)
    {
        renderer->set_color(PlaceholderColor(*lo));
    }
    LevelObject2* self = object->AddComponent<LevelObject2>();
    self->Renderer = renderer;
    self->TextureID = lo->TextureID;
    self->IsExplosive = lo->IsExplosive;
    self->HP = lo->HP;
    self->origin = VorlaEngine::Vector2(width * 0.5f, height * 0.5f);
    self->Record = lo;
    return self;
}

namespace
{
using L = LevelObject2;

Managed::Class* const s_LevelObject2 = Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "LevelObject2")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&L::origin>("origin")
                                           .Field<&L::TextureID>("TextureID")
                                           .Field<&L::InitAdjustOrigin>("InitAdjustOrigin")
                                           .Field<&L::Renderer>("Renderer")
                                           .Field<&L::IsExplosive>("IsExplosive")
                                           .Field<&L::HP>("HP")
                                           .Field<&L::Record>("Record")
                                           .Method<&L::get_Origin>("get_Origin")
                                           .Constructor<&L::Construct>()
                                           .Register();
} // namespace
} // namespace Game::Scene
