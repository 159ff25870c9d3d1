/*
 * Samples the centre of a physics object's collider once per physics step and keeps the sample
 * before it, so that other code can read where the object was one step ago.
 */
#include "Game/Scene/Play/TrackPos.h"

#include "Game/Scene/Play/PhysObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Physics2D.h"

namespace Game::Scene
{
void TrackPos::Start()
{
    Parent = GetComponent<PhysObject2>();
}

void TrackPos::FixedUpdate()
{
    // The old sample moves out before the new one is taken; in the other order both would be
    // equal. Without a live parent or collider tempPosition stays, and LastPosition becomes equal
    // to it.
    LastPosition = tempPosition;
    if (VorlaEngine::Object::op_Implicit(Parent) && VorlaEngine::Object::op_Implicit(Parent->Collider))
    {
        tempPosition = Parent->Collider->get_bounds().center();
    }
}

namespace
{
using T = TrackPos;

Managed::Class* const s_TrackPos = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TrackPos")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Field<&T::Parent>("Parent")
                                       .Field<&T::LastPosition>("LastPosition")
                                       .Field<&T::tempPosition>("tempPosition")
                                       .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                       .Method<&T::FixedUpdate>("FixedUpdate", Managed::kMethodPrivate)
                                       .Register();
} // namespace
} // namespace Game::Scene
