/*
 * Draws an outline by placing eight shifted copies of an object's sprite behind it. Start builds a
 * container and the copies, and Match then carries the source's picture, layer and order over to
 * them, again on each LateUpdate. Renderers links the steps: CreateSprite fills it, while Match
 * and SetVisibility walk it.
 */
#include "Game/Scene/Play/SpriteOutline.h"

#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

namespace
{
// Allocation and construction are separate steps, and the constructor is what gives the object its
// name.
GameObject* NewObject(const char* name)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    return object;
}
} // namespace

void SpriteOutline::Construct(SpriteOutline* self)
{
    self->Color = VorlaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    self->Offset = 3.0f;
    // The list is made here rather than in Start, so SetVisibility can be called before the copies
    // exist; it then finds an empty list, and the request is not remembered.
    self->Renderers = Managed::NewList<SpriteRenderer*>();
}

void SpriteOutline::Start()
{
    Parent = GetComponent<LevelObject2>();
    VorlaEngine::Transform* own = get_transform();
    // The container must exist before CreateSprite runs, which parents each copy to it.
    Container = NewObject(SceneNames::kOutlineContainerName);
    VorlaEngine::Transform* container = Container->get_transform();
    container->set_position(own->get_position());
    container->set_rotation(own->get_rotation());
    container->set_localScale(own->get_localScale());
    // Attached to the level object, the container and its copies move along with it. Without one
    // the container stays unparented, and Match leaves the copies without a picture.
    if (Object::op_Implicit(Parent))
    {
        container->set_parent(Parent->get_transform());
    }
    // The offsets step by Offset, so a zero or negative one would never end the walk: no outline.
    if (Offset > 0.0f)
    {
        // Walks a 3 by 3 grid without its centre. With an Offset of 3 the copies sit at (-3, -3),
        // (0, -3), (3, -3), (-3, 0), (3, 0) and so on, eight in all; a larger Offset moves them
        // outwards but adds none.
        for (int32_t row = -1; row <= 1; ++row)
        {
            for (int32_t column = -1; column <= 1; ++column)
            {
                if (row != 0 || column != 0)
                {
                    CreateSprite(Vector3(float(column) * Offset, float(row) * Offset, 0.0f));
                }
            }
        }
    }
    Match();
}

void SpriteOutline::CreateSprite(Vector3 offset)
{
    GameObject* object = NewObject(SceneNames::kOutlineSpriteName);
    VorlaEngine::Transform* own = get_transform();
    VorlaEngine::Transform* transform = object->get_transform();
    transform->set_parent(Container->get_transform());
    // The offset is added in world axes, so a rotated object's copies are still shifted straight
    // along x and y when they are created.
    transform->set_position(own->get_position() + offset);
    transform->set_rotation(own->get_rotation());
    transform->set_localScale(own->get_localScale());
    auto* renderer = object->AddComponent<SpriteRenderer>();
    // Without the prefab store the renderer keeps the material it was created with.
    if (Object::op_Implicit(LevelPrefabs::Instance))
    {
        renderer->set_material(LevelPrefabs::Instance->SelectionMaterial);
    }
    Renderers->Add(renderer);
}

void SpriteOutline::Match()
{
    // Also covers a level object that has no renderer: the copies then keep whatever they showed
    // last.
    if (!Object::op_Implicit(Parent) || !Object::op_Implicit(Parent->Renderer))
    {
        return;
    }
    SpriteRenderer* source = Parent->Renderer;
    for (int32_t i = 0; i < Renderers->Count(); ++i)
    {
        SpriteRenderer* renderer = (*Renderers)[i];
        renderer->set_sprite(source->get_sprite());
        renderer->set_sortingLayerID(source->get_sortingLayerID());
        // One below the source, on the same layer, so that the copies show only around its edge: a
        // source at order 5 puts them at 4.
        renderer->set_sortingOrder(source->get_sortingOrder() - 1);
    }
}

void SpriteOutline::LateUpdate()
{
    // Repeated because the source's sprite or sorting may change during play, and the copies hold
    // no link to it.
    Match();
}

void SpriteOutline::SetVisibility(bool enable)
{
    // Color is written to the renderers only here, so a changed Color shows after the next call,
    // and hiding writes it as well.
    for (int32_t i = 0; i < Renderers->Count(); ++i)
    {
        (*Renderers)[i]->set_color(Color);
        (*Renderers)[i]->set_enabled(enable);
    }
}

namespace
{
using S = SpriteOutline;

Managed::Class* const s_SpriteOutline = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SpriteOutline")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&S::Color>("Color")
                                            .Field<&S::Offset>("Offset")
                                            .Field<&S::Renderers>("Renderers", Managed::kFieldPrivate)
                                            .Field<&S::Parent>("Parent", Managed::kFieldPrivate)
                                            .Field<&S::Container>("Container")
                                            .Constructor<&S::Construct>()
                                            .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&S::CreateSprite>("CreateSprite")
                                            .Method<&S::Match>("Match")
                                            .Method<&S::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
                                            .Method<&S::SetVisibility>("SetVisibility")
                                            .Register();
} // namespace
} // namespace Game::Scene
