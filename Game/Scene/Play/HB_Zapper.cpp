/*
 * Switches on the robot's zapper object once at the start and has nothing to do per frame after
 * that.
 */
#include "Game/Scene/Play/HB_Zapper.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
void HB_Zapper::Construct(HB_Zapper* self)
{
    HB_DefaultAttack::Construct(self);
}

void HB_Zapper::Start()
{
    // An attachment with no zapper object set is left idle rather than failing.
    if (VorlaEngine::Object::op_Implicit(Zapper))
    {
        Zapper->SetActive(true);
    }
}

namespace
{
using Z = HB_Zapper;

// Registered as a static initialiser; HB_DefaultAttack is named as parent, which lets HateBot2
// hold this component as its Attack.
Managed::Class* const s_HB_Zapper = Managed::ClassBuilder<Z>(kGameImage, "Game.Scene", "HB_Zapper")
                                        .Parent<HB_DefaultAttack>()
                                        .Constructor<&Z::Construct>()
                                        .Field<&Z::Zapper>("Zapper")
                                        .Method<&Z::Start>("Start", Managed::kMethodPrivate)
                                        .Method<&Z::Update>("Update", Managed::kMethodPrivate)
                                        .Register();
} // namespace
} // namespace Game::Scene
