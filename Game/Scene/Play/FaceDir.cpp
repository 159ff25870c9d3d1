/*
 * Keeps a sprite's rotation in step with the sign of its body's horizontal velocity. Construct
 * prepares the two target rotations, Awake looks up the body, and LateUpdate picks one of the two
 * from the current velocity. LateUpdate uses the body without testing it, so a Rigidbody2D has to
 * sit on the same object.
 */
#include "Game/Scene/Play/FaceDir.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
namespace
{
// Exact comparison, with no tolerance. A rotation that differs only by rounding counts as
// different, which costs one more write and nothing else.
bool Same(const VorlaEngine::Quaternion& a, const VorlaEngine::Quaternion& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void FaceDir::Construct(FaceDir* self)
{
    self->qRight = VorlaEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f);
    self->qLeft = VorlaEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f);
}

void FaceDir::Awake()
{
    Rigidbody = GetComponent<VorlaEngine::Rigidbody2D>();
}

void FaceDir::LateUpdate()
{
    const float velX = Rigidbody->get_velocity().x;
    VorlaEngine::Transform* transform = get_transform();
    // The rotation is written only when it differs from the target. A velocity of exactly zero
    // enters neither branch, so the last facing stays.
    if (velX > 0.0f && !Same(transform->get_rotation(), qRight))
    {
        transform->set_rotation(qRight);
    }
    else if (velX < 0.0f && !Same(transform->get_rotation(), qLeft))
    {
        transform->set_rotation(qLeft);
    }
}

namespace
{
using F = FaceDir;

Managed::Class* const s_FaceDir = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "FaceDir")
                                      .Parent<VorlaEngine::MonoBehaviour>()
                                      .Field<&F::fOldVelX>("fOldVelX", Managed::kFieldPrivate)
                                      .Field<&F::Rigidbody>("Rigidbody", Managed::kFieldPrivate)
                                      .Field<&F::qRight>("qRight", Managed::kFieldPrivate)
                                      .Field<&F::qLeft>("qLeft", Managed::kFieldPrivate)
                                      .Constructor<&F::Construct>()
                                      .Method<&F::Awake>("Awake", Managed::kMethodPrivate)
                                      .Method<&F::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
                                      .Register();
} // namespace
} // namespace Game::Scene
