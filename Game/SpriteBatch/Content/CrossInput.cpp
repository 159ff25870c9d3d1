/*
 * Registers the behaviour's managed class at static initialisation and binds its two engine
 * callbacks as private methods; both callbacks are empty, so a scene that carries the component
 * gets no effect from it.
 */
#include "Game/SpriteBatch/Content/CrossInput.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
namespace
{
Managed::Class* const s_CrossInput = Managed::ClassBuilder<CrossInput>(kGameImage, "Game", "CrossInput")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Method<&CrossInput::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&CrossInput::Update>("Update", Managed::kMethodPrivate)
                                         .Register();
} // namespace
} // namespace Game
