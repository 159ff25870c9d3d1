#include "Game/Scene/Camera/PostProcessFinalize.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Camera.h"

namespace Game::Scene
{
void PostProcessFinalize::Toggle(bool enable)
{
    set_enabled(enable);
    if (VorlaEngine::Object::op_Implicit(Camera))
    {
        Camera->set_enabled(enable);
    }
}

namespace
{
using P = PostProcessFinalize;

Managed::Class* const s_PostProcessFinalize = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PostProcessFinalize")
                                                  .Parent<VorlaEngine::MonoBehaviour>()
                                                  .Field<&P::Camera>("Camera")
                                                  .Method<&P::Toggle>("Toggle")
                                                  .Register();
} // namespace
} // namespace Game::Scene
