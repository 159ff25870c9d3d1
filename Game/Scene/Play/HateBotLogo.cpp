/*
 * Keeps an object at a fixed world offset from whatever was its parent at the start. Start notes
 * that parent and the offset, then hands the object to the level; after that LateUpdate copies the
 * position and Update watches for the parent's end.
 */
#include "Game/Scene/Play/HateBotLogo.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
void HateBotLogo::Start()
{
    VorlaEngine::Transform* own = get_transform();
    Parent = own->get_parent();
    if (VorlaEngine::Object::op_Implicit(Parent))
    {
        offset = own->get_position() - Parent->get_position();
    }
    // The parent and offset must be read before this call: once the object is out from under the
    // boss, get_parent no longer gives the boss.
    LevelLoader::Grab(get_gameObject());
}

void HateBotLogo::Update()
{
    if (!VorlaEngine::Object::op_Implicit(Parent))
    {
        VorlaEngine::Object::Destroy(get_gameObject());
    }
}

void HateBotLogo::LateUpdate()
{
    if (VorlaEngine::Object::op_Implicit(Parent))
    {
        // Only the position is taken over, so the boss's turning does not reach the logo.
        get_transform()->set_position(Parent->get_position() + offset);
    }
}

namespace
{
using H = HateBotLogo;

Managed::Class* const s_HateBotLogo = Managed::ClassBuilder<H>(kGameImage, "Game.Scene", "HateBotLogo")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Field<&H::Parent>("Parent")
                                          .Field<&H::offset>("offset")
                                          .Method<&H::Start>("Start", Managed::kMethodPrivate)
                                          .Method<&H::Update>("Update", Managed::kMethodPrivate)
                                          .Method<&H::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
                                          .Register();
} // namespace
} // namespace Game::Scene
