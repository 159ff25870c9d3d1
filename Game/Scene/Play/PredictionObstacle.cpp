/*
 * Settles, once at wake-up, the values the aim prediction reads from an obstacle. Construct puts
 * in the defaults, and Awake then fills in component references, takes bounciness and friction
 * from the collider's shared material and lets a manual bounce have the last word. The rest
 * registers the enum and the class by name during static initialisation.
 */
#include "Game/Scene/Play/PredictionObstacle.h"

#include "Game/Scene/Play/TopCollide.h"
#include "Game/SpriteBatch/Records/GameEnum.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Physics2D.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void PredictionObstacle::Construct(PredictionObstacle* self)
{
    // Negative means no override, because Awake accepts ManualBounce from 0 upwards. A default of
    // 0 would wipe out the material's bounciness on each obstacle that sets nothing.
    self->ManualBounce = -1.0f;
    // Stays in force when there is no collider, no material and no override.
    self->Bounce = 1.0f;
}

void PredictionObstacle::Awake()
{
    // A collider that is already assigned wins over the lookup, whereas CircleCollider below is
    // looked up afresh whatever it held.
    if (!Object::op_Implicit(Collider))
    {
        Collider = GetComponent<VorlaEngine::Collider2D>();
    }
    CircleCollider = GetComponent<VorlaEngine::CircleCollider2D>();
    if (Object::op_Implicit(Collider))
    {
        VorlaEngine::PhysicsMaterial2D* material = Collider->get_sharedMaterial();
        if (Object::op_Implicit(material))
        {
            Bounce = material->get_bounciness();
            Friction = material->get_friction();
        }
    }
    // Has to come after the material is read for the override to win: with a material of 0.4, a
    // ManualBounce of 0 gives a Bounce of 0, while -1 leaves 0.4.
    if (ManualBounce >= 0.0f)
    {
        Bounce = ManualBounce;
    }
    if (Type == PredictionType::Dynamic && !Object::op_Implicit(Rigidbody))
    {
        Rigidbody = GetComponent<VorlaEngine::Rigidbody2D>();
    }
    if (!Object::op_Implicit(TopCollider))
    {
        TopCollider = GetComponent<TopCollide>();
    }
}

namespace
{
using P = PredictionObstacle;

EnumMember<PredictionType> s_Types[] = {{"Static", PredictionType::Static},
                                        {"Dynamic", PredictionType::Dynamic},
                                        {"StaticTrigger", PredictionType::StaticTrigger}};

Managed::Class* RegisterPredictionType()
{
    Managed::ClassBuilder<PredictionType> builder(kGameImage, "Game.Scene", "PredictionType");
    for (EnumMember<PredictionType>& member : s_Types)
    {
        builder.StaticField<PredictionType>(member.name, &member.value, Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}

// Initialisers in one source file run in order of definition, so the enum is registered before the
// class whose Type field uses it.
Managed::Class* const s_PredictionType = RegisterPredictionType();

Managed::Class* const s_PredictionObstacle = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PredictionObstacle")
                                                 .Parent<VorlaEngine::MonoBehaviour>()
                                                 .Field<&P::Type>("Type")
                                                 .Field<&P::Collider>("Collider")
                                                 .Field<&P::Rigidbody>("Rigidbody")
                                                 .Field<&P::CircleCollider>("CircleCollider")
                                                 .Field<&P::ManualBounce>("ManualBounce")
                                                 .Field<&P::Bounce>("Bounce")
                                                 .Field<&P::Friction>("Friction")
                                                 .Field<&P::Instakill>("Instakill")
                                                 .Field<&P::TopCollider>("TopCollider")
                                                 .Constructor<&P::Construct>()
                                                 .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                                 .Register();
} // namespace
} // namespace Game::Scene
