#include "Game/Scene/Camera/CamMobile.h"

#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
CamMobile* CamMobile::Instance = nullptr;
float CamMobile::Width = 0.0f;
bool CamTransition::IsTransitioning = false;

void CamMobile::Awake()
{
    Instance = this;
}

bool CamMobile::IsSmallScreen()
{
    return Instance != nullptr && Width < Instance->ReferenceWidth;
}

namespace
{
using C = CamMobile;

struct CamTransitionTag : Managed::Object
{
};

// The campaign's calls into the cameras.
const bool s_Linked = []
{
    GetSceneLinks().IsSmallScreen = &CamMobile::IsSmallScreen;
    GetSceneLinks().IsTransitioning = []
    {
        return CamTransition::IsTransitioning;
    };
    return true;
}();

Managed::Class* const s_CamMobile = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CamMobile")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .StaticField<C*>("Instance", &C::Instance)
                                        .StaticField<float>("Width", &C::Width)
                                        .Field<&C::ReferenceWidth>("ReferenceWidth")
                                        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
                                        .Register();

Managed::Class* const s_CamTransition =
    Managed::ClassBuilder<CamTransitionTag>(kGameImage, "Game.Scene", "CamTransition")
        .StaticField<bool>("IsTransitioning", &CamTransition::IsTransitioning)
        .Register();
} // namespace
} // namespace Game::Scene
