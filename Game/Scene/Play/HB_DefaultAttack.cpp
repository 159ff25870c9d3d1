/*
 * Holds what the robot's attacks share and looks up the two objects they work with.
 */
#include "Game/Scene/Play/HB_DefaultAttack.h"

#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioClip.h"

namespace Game::Scene
{
// Derived constructors call this first and then set their own values. AnimSuffix gets a string
// object here, so it is not null when an attack sets none.
void HB_DefaultAttack::Construct(HB_DefaultAttack* self)
{
    self->AnimSuffix = Managed::NewString("");
}

// Parent is sought on this object only, Critter in the whole scene. Both are looked up once per
// call and may come back empty, so the attacks test them before use.
void HB_DefaultAttack::Prep()
{
    Parent = GetComponent<HateBot2>();
    Critter = VorlaEngine::Object::FindObjectOfType<Critter2>();
}

namespace
{
using A = HB_DefaultAttack;

Managed::Class* const s_HB_DefaultAttack = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "HB_DefaultAttack")
                                               .Parent<VorlaEngine::MonoBehaviour>()
                                               .Constructor<&A::Construct>()
                                               .Field<&A::AnimSuffix>("AnimSuffix")
                                               .Field<&A::AudioPhrase>("AudioPhrase")
                                               .Field<&A::Parent>("Parent")
                                               .Field<&A::Critter>("Critter")
                                               .VirtualMethod<&A::Prep>("Prep")
                                               .Register();
} // namespace
} // namespace Game::Scene
