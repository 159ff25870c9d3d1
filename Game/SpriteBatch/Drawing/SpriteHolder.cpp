/*
 * Creates the pooled sprite objects and records each one in a static list as it is constructed, so
 * a holder's position in the list is its pool slot. Construction builds the game object and its
 * renderer; after that, Draw only switches the renderer on, and placing the sprite is left to the
 * caller. Nothing here removes a holder from the list, which keeps the slot numbers stable.
 */
#include "Game/SpriteBatch/Drawing/SpriteHolder.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string>

namespace Game
{
Managed::List<SpriteHolder*>* SpriteHolder::Holders = nullptr;

Managed::List<SpriteHolder*>* SpriteHolder::get_Holders()
{
    // Created on first use, so the first holder can be constructed without any setup. Code that
    // reads Holders directly has to expect null until then.
    if (Holders == nullptr)
    {
        Holders = Managed::NewList<SpriteHolder*>();
    }
    return Holders;
}

void SpriteHolder::Construct(SpriteHolder* self, VorlaEngine::Sprite* sprite, Managed::String* name)
{
    // Appending gives the holder its slot: the first one made is 0, the next 1. Constructing the
    // same holder twice would list it twice.
    get_Holders()->Add(self);
    self->Sprite = sprite;
    auto* object =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(object, name);
    self->GameObject = object;
    self->Transform = object->get_transform();
    self->SpriteRenderer = object->AddComponent<VorlaEngine::SpriteRenderer>();
    if (self->SpriteRenderer != nullptr)
    {
        self->SpriteRenderer->set_sprite(sprite);
    }
    self->ManuallyRender = true;
    self->wp = 0.0f;
    // Starts from the layer the new object really has, so the first draw's comparison is already
    // right and skips the layer call only when no change is needed.
    self->DrawnLayer = object->get_layer();
}

SpriteHolder* SpriteHolder::New(VorlaEngine::Sprite* sprite, Managed::String* name)
{
    auto* holder = reinterpret_cast<SpriteHolder*>(Managed::NewObject(Managed::ClassOf<SpriteHolder>()));
    Construct(holder, sprite, name);
    return holder;
}

void SpriteHolder::Draw()
{
    SpriteRenderer->set_enabled(true);
}

SpriteHolder* SpriteHolder::Clone()
{
    // Only the sprite and the name carry over, so a clone of "Coin" is called "Coin (Copy)".
    // Position, layer and renderer settings start fresh, and the clone takes a new slot at the end
    // of Holders.
    const std::string name = Managed::ToUtf8(GameObject->get_name()) + " (Copy)";
    return New(Sprite, Managed::NewString(name));
}

void SpriteHolder::Kill()
{
    // Destroys the engine object only. The holder's own pointers are not cleared, so it must not
    // be drawn afterwards.
    VorlaEngine::Object::Destroy(GameObject);
}

namespace
{
using H = SpriteHolder;

Managed::Class* const s_SpriteHolder = Managed::ClassBuilder<H>(kGameImage, "Game", "SpriteHolder")
                                           .StaticField<Managed::List<H*>*>("Holders", &H::Holders)
                                           .Field<&H::GameObject>("GameObject")
                                           .Field<&H::Transform>("Transform")
                                           .Field<&H::SpriteRenderer>("SpriteRenderer")
                                           .Field<&H::Sprite>("Sprite")
                                           .Field<&H::ManuallyRender>("ManuallyRender")
                                           .Field<&H::wp>("wp")
                                           .Constructor<&H::Construct>()
                                           .Method<&H::Draw>("Draw")
                                           .Method<&H::Clone>("Clone")
                                           .Method<&H::Kill>("Kill")
                                           .Register();
} // namespace
} // namespace Game
