/*
 * Registers Fluids with the managed runtime during static initialisation and holds the pointer
 * through which the scene's instance is reached.
 */
#include "Game/SpriteBatch/Simulation/Fluids.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game
{
// Awake overwrites this without a check, so the last holder to awake wins.
Fluids* Fluids::Instance = nullptr;

namespace
{
// Instance is registered by address, so both sides share one pointer.
Managed::Class* const s_Fluids = Managed::ClassBuilder<Fluids>(kGameImage, "Game", "Fluids")
                                     .Parent<VorlaEngine::MonoBehaviour>()
                                     .StaticField<Fluids*>("Instance", &Fluids::Instance)
                                     .Field<&Fluids::MetaballPrefab>("MetaballPrefab")
                                     .Method<&Fluids::Awake>("Awake", Managed::kMethodPrivate)
                                     .Method<&Fluids::Update>("Update", Managed::kMethodPrivate)
                                     .Register();
} // namespace
} // namespace Game
