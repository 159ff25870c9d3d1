/*
 * Copies chosen parts of another transform onto its own object every frame, and destroys the
 * object when that transform is gone. Start has to run before the first Update, because it records
 * the rotation that Update writes back.
 */
#include "Game/Scene/Play/ParentCustom.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
void ParentCustom::Start()
{
    transform = get_transform();
    myRotation = transform->get_rotation();
}

void ParentCustom::Update()
{
    // A target that was never assigned counts as gone too, so ParentTransform must be set before
    // the first Update.
    if (!VorlaEngine::Object::op_Implicit(ParentTransform))
    {
        VorlaEngine::Object::Destroy(get_gameObject());
        return;
    }
    if (transform == nullptr)
    {
        transform = get_transform();
    }
    if (MatchPosition)
    {
        transform->set_position(ParentTransform->get_position());
    }
    if (MatchScale)
    {
        // The position is copied in world space but the scale is the local one, so scaling by the
        // parents of either object is not evened out.
        transform->set_localScale(ParentTransform->get_localScale());
    }
    // An object that started at 30 degrees and was since turned to 50 is back at 30 after this
    // line.
    if (!MatchRotation)
    {
        transform->set_rotation(myRotation);
    }
}

namespace
{
using P = ParentCustom;

Managed::Class* const s_ParentCustom = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "ParentCustom")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&P::ParentTransform>("ParentTransform")
                                           .Field<&P::transform>("transform")
                                           .Field<&P::MatchPosition>("MatchPosition")
                                           .Field<&P::MatchRotation>("MatchRotation")
                                           .Field<&P::myRotation>("myRotation")
                                           .Field<&P::MatchScale>("MatchScale")
                                           .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&P::Update>("Update", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
