/*
 * Registers a component that holds one object reference, with a method to set it; a second
 * AddReference replaces the first, since there is a single field and no list.
 */
#include "Game/Scene/Play/ObjRef.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
namespace
{
Managed::Class* const s_ObjRef = Managed::ClassBuilder<ObjRef>(kGameImage, "Game.Scene", "ObjRef")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .Field<&ObjRef::Reference>("Reference")
                                     .Method<&ObjRef::AddReference>("AddReference")
                                     .Register();
} // namespace
} // namespace Game::Scene
