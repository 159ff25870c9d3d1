/*
 * Registers ContentMgr with the managed runtime as a MonoBehaviour during static initialisation,
 * with its constructor and with Awake and Update marked private; the quoted names must stay as
 * they are for lookups by name.
 */
#include "Game/SpriteBatch/Content/ContentMgr.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
namespace
{
using C = ContentMgr;

Managed::Class* const s_ContentMgr = Managed::ClassBuilder<C>(kGameImage, "Game", "ContentMgr")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Constructor<&C::Construct>()
                                         .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                         .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                         .Register();
} // namespace
} // namespace Game
