#include "Game/Scene/Play/HandicapZone.h"

#include "Game/Scene/Play/PhysObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Renderer.h"

namespace Game::Scene
{
HandicapZone* HandicapZone::Create(VorlaEngine::Transform*)
{
    return nullptr;
}

namespace
{
using H = HandicapZone;

Managed::Class* const s_HandicapZone = Managed::ClassBuilder<H>(kGameImage, "Game.Scene", "HandicapZone")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&H::po2>("po2")
                                           .Field<&H::Renderer>("Renderer")
                                           .Field<&H::SpriteRenderer>("SpriteRenderer")
                                           .Method<&H::Create>("Create")
                                           .Register();
} // namespace
} // namespace Game::Scene
