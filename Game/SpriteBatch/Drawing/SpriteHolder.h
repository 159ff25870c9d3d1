#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

namespace VorlaEngine
{
class GameObject;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game
{
// One pooled sprite object: a game object with a sprite renderer, switched on by a draw and off by
// the pool's clear. Every holder ever made is in Holders, index = pool slot.
class SpriteHolder : public Managed::Object
{
public:
    static Managed::List<SpriteHolder*>* Holders;

    VorlaEngine::GameObject* GameObject;
    VorlaEngine::Transform* Transform;
    VorlaEngine::SpriteRenderer* SpriteRenderer;
    VorlaEngine::Sprite* Sprite;
    bool ManuallyRender;
    float wp;
    // The layer the batch last gave the game object. Only the batch sets a holder's layer, so a draw
    // on the layer the holder already has skips the call and the change message it sends.
    int32_t DrawnLayer;

    static void Construct(SpriteHolder* self, VorlaEngine::Sprite* sprite, Managed::String* name);
    static SpriteHolder* New(VorlaEngine::Sprite* sprite, Managed::String* name);
    static Managed::List<SpriteHolder*>* get_Holders();

    void Draw();
    SpriteHolder* Clone();
    // The holder stays in Holders.
    void Kill();
};
} // namespace Game
