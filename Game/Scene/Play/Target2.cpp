/*
 * Turns a held object and the pointer position into a flick power and direction, and recognises a
 * second tap on the same object. Start prepares the hidden target sprites, the arrow and the two
 * template bodies shared through PhysObject2. Update then refreshes Reverse, runs UpdateHeld,
 * which moves the arrow onto the held object, and after it UpdateArrow, which measures the pull
 * from that arrow. Outside code sets IsFlicking; PopDown shrinks the visible target away and
 * finally lets go of DragObject.
 */
#include "Game/Scene/Play/Target2.h"

#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/PlayState.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

Target2* Target2::Instance = nullptr;

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;
// The weakest flick power that throws: a tenth of a full throw lifts a critter off the floor and
// carries it a hop forward; less only twitches it where it stands.
constexpr float kWeakestThrow = 0.1f;

// Accepts a null array and skips entries that are unset.
void Hide(Managed::ArrayOf<VorlaEngine::SpriteRenderer*>* renderers)
{
    for (int32_t i = 0; renderers != nullptr && i < renderers->Length(); ++i)
    {
        if (Object::op_Implicit((*renderers)[i]))
        {
            (*renderers)[i]->set_enabled(false);
        }
    }
}

// Gives null when there is no loader or no container; Start then leaves the target and its arrow
// where they are.
VorlaEngine::Transform* LevelContainer()
{
    LevelLoader* loader = LevelLoader::Instance;
    return Object::op_Implicit(loader) && Object::op_Implicit(loader->LevelContainer) ? loader->LevelContainer
                                                                                      : nullptr;
}

// Where the flick is measured from without an arrow: the held object's collider centre, as the arrow
// would stand. An object's transform may hang from its picture's corner, which would tilt every flick.
Vector3 HeldCentre(Target2* target)
{
    PhysObject2* held = target->DragObject;
    if (!Object::op_Implicit(held))
    {
        return target->get_transform()->get_position();
    }
    if (Object::op_Implicit(held->Collider))
    {
        return held->Collider->get_bounds().center();
    }
    return held->get_transform()->get_position();
}

// The template's body, the template placed under the level container.
VorlaEngine::Rigidbody2D* TemplateBody(GameObject* original)
{
    if (!Object::op_Implicit(original))
    {
        return nullptr;
    }
    GameObject* copy = Object::Instantiate(original);
    LevelLoader::Grab(copy);
    return copy->GetComponent<VorlaEngine::Rigidbody2D>();
}
} // namespace

// The two scale limits bound the pull, measured in multiples of Radius, that maps to a power of 0
// and 1. They must differ, since UpdateArrow divides by their difference.
void Target2::Construct(Target2* self)
{
    self->MaxDoubleTapTime = 0.5f;
    self->PopUpTime = 0.5f;
    self->MinArrowScale = 0.33f;
    self->MaxArrowScale = 1.5f;
}

void Target2::Awake()
{
    if (Object::op_Implicit(Instance) && Instance != this)
    {
        // The whole object of the earlier target goes, not just its component. The check against
        // this keeps a target from destroying itself.
        Object::Destroy(Instance->get_gameObject());
    }
    Instance = this;
}

void Target2::Start()
{
    Instance = this;
    AudioSource = GetComponent<VorlaEngine::AudioSource>();
    Emitter = GetComponentInChildren<VorlaEngine::ParticleSystem>();
    EmitterArc = GetComponentInChildren<ParticlesArc>();
    transform = get_transform();

    // Collected before the arrow is created, so hiding or showing these renderers does not touch
    // the arrow, which is switched by UpdateArrow.
    Renderers = GetComponentsInChildren<VorlaEngine::SpriteRenderer>();
    Hide(Renderers);
    // The full size that popDown shrinks from and restores, so it has to be read before any
    // animation changes the scale.
    Scale3 = transform->get_localScale();

    if (Object::op_Implicit(TargetArrowPrefab))
    {
        GameObject* arrow = Object::Instantiate(TargetArrowPrefab);
        ArrowTransform = arrow->get_transform();
        ArrowRenderer = arrow->GetComponent<VorlaEngine::SpriteRenderer>();
        if (Object::op_Implicit(ArrowRenderer))
        {
            ArrowRenderer->set_enabled(false);
        }
    }

    auto* own = GetComponent<VorlaEngine::SpriteRenderer>();
    if (Object::op_Implicit(own) && Object::op_Implicit(own->get_sprite()))
    {
        // Radius is the unit of the pull: UpdateArrow divides the pointer's distance by it.
        Radius = own->get_sprite()->get_textureRect().width() * 0.5f;
    }

    if (VorlaEngine::Transform* container = LevelContainer())
    {
        if (Object::op_Implicit(ArrowTransform))
        {
            ArrowTransform->set_parent(container);
        }
        transform->set_parent(container);
    }

    // These are statics of PhysObject2, so a new target's Start replaces the bodies left by the
    // one before. A missing template sets its body to null.
    PhysObject2::DummySquare = TemplateBody(SquareTemplate);
    PhysObject2::DummyCircle = TemplateBody(CircleTemplate);
    Reverse = !Options2::CurrentInverted();
}

void Target2::Update()
{
    // Read again every frame, so a change of the option takes effect during play.
    Reverse = !Options2::CurrentInverted();
    UpdateHeld();
    UpdateArrow();
}

// Times the gap between two holds. The timer is refilled while something is held and runs down
// while nothing is, so a value strictly between 0 and MaxDoubleTapTime means the object was let go
// recently. With the default 0.5, a gap of 0.2 seconds leaves 0.3 and counts; after 0.6 seconds
// the timer is back at 0 and does not.
void Target2::UpdateHeld()
{
    if (!Object::op_Implicit(DragObject))
    {
        DoubleTapAiming = false;
        fDoubleTapTimer -= VorlaEngine::Time::get_deltaTime();
        if (fDoubleTapTimer <= 0.0f)
        {
            fDoubleTapTimer = 0.0f;
            // Once the gap has run out there is no double tap left to suppress, so the mark of an
            // earlier drag is dropped too.
            bResetDoubleTap = false;
        }
        return;
    }
    // The mark belongs to the object that was dragged; taking hold of another one clears it.
    if (DragObject != DragObjectPrev && bResetDoubleTap)
    {
        bResetDoubleTap = false;
    }
    // During an unbroken hold the timer equals MaxDoubleTapTime exactly, so the strict comparison
    // fails and this runs just on the first frame of a new hold.
    if (fDoubleTapTimer > 0.0f && fDoubleTapTimer < MaxDoubleTapTime && DragObjectPrev == DragObject &&
        !DoubleTapAiming)
    {
        // A drag came before this touch: the mark is used up and aiming does not start, but the
        // next quick tap can start it.
        if (bResetDoubleTap)
        {
            bResetDoubleTap = false;
        }
        else
        {
            DoubleTapAiming = true;
            if (Object::op_Implicit(DoubleTapNoise))
            {
                DoubleTapNoise->Play();
            }
            if (Object::op_Implicit(DoubleTapFX))
            {
                DoubleTapFX->Emit(DragObject->get_transform()->get_position(), Vector3(0.0f, 0.0f, 0.0f),
                                  DoubleTapFX->get_startSize(), DoubleTapFX->get_startLifetime(),
                                  VorlaEngine::Color32(DoubleTapFX->get_startColor()));
            }
        }
    }
    // Must follow the test above, which needs the timer and the previous object as the last hold
    // left them.
    fDoubleTapTimer = MaxDoubleTapTime;
    DragObjectPrev = DragObject;
    if (Object::op_Implicit(ArrowTransform) && Object::op_Implicit(DragObject->Collider))
    {
        ArrowTransform->set_position(DragObject->Collider->get_bounds().center());
    }
    if (!DragObject->IsGrabbable)
    {
        DragObject->SelectionEnd();
    }
}

// Maps the pull to a power w from 0 to 1. With the default scales 0.33 and 1.5, sensitivity 1 and
// Radius 64, a distance of 64 gives e = 1 and w = 0.67 / 1.17, about 0.57; from a distance of 96
// on, e is capped at 1.5 and w stays 1.
void Target2::UpdateArrow()
{
    // FlickPower and FlickVector are left as they are, so the last aim can still be read after
    // IsFlicking goes false.
    if (!IsFlicking)
    {
        if (Object::op_Implicit(ArrowRenderer))
        {
            ArrowRenderer->set_enabled(false);
        }
        return;
    }
    const Vector3 finger = PlayState::PointerWorldPosition();
    const Vector3 at = Object::op_Implicit(ArrowTransform) ? ArrowTransform->get_position() : HeldCentre(this);
    const float d = Vector3::Distance(finger, at);
    const float e = Options2::CurrentSensitivity() * d / Radius;
    const float u = std::min(e, MaxArrowScale);
    const float w = (u - MinArrowScale) / (MaxArrowScale - MinArrowScale);
    // The power rises from nothing at the minimum: a pull barely past it would show an arrow and dots
    // and then throw nothing a person can see. Below the weakest throw it is no throw at all.
    if (!(w >= kWeakestThrow))
    {
        FlickPower = 0.0f;
        if (Object::op_Implicit(ArrowRenderer))
        {
            ArrowRenderer->set_enabled(false);
        }
        return;
    }
    // The direction runs from the finger to the object, like a slingshot: a finger to the left
    // gives a throw to the right. Reverse turns it towards the finger. The finger takes the
    // target's depth so that its own does not enter the direction.
    Vector3 dir = Vector3::Normalize(at - Vector3(finger.x, finger.y, get_transform()->get_position().z));
    if (Reverse)
    {
        dir = -dir;
    }
    if (Object::op_Implicit(ArrowTransform))
    {
        // The arrow grows with the power: at w = 0.5 it has half the target's scale.
        ArrowTransform->set_localScale(Vector3(1.0f, 1.0f, 1.0f) * (get_transform()->get_localScale().x * w));
        // An unrotated arrow stands for the direction (1, 0); straight up, (0, 1), gives 90
        // degrees.
        ArrowTransform->set_rotation(
            VorlaEngine::Quaternion::Euler(0.0f, 0.0f, std::atan2(dir.y, dir.x) * kDegreesPerRadian));
    }
    FlickVector = dir;
    if (Object::op_Implicit(ArrowRenderer))
    {
        ArrowRenderer->set_enabled(true);
        // Without a strip the arrow keeps its colour.
        if (Object::op_Implicit(Spectrum))
        {
            const int32_t width = Spectrum->get_width();
            // The strip is read from right to left as the power rises: with 256 texels, w = 0.1
            // reads column 231 and w = 1 column 0. The minimum power also keeps w = 0, which would
            // give column 256 beyond the edge, from getting here.
            ArrowRenderer->set_color(Spectrum->GetPixel(width - int32_t(w * float(width)), 0));
        }
    }
    FlickPower = w;
}

void Target2::HandleDragForDoubleTap()
{
    ++DragsForDoubleTap;
    // UpdateHeld uses up this mark at the next touch, or clears it when the gap runs out or
    // another object is taken.
    bResetDoubleTap = true;
}

// The first renderer speaks for all of them: if it is missing or hidden the target is not showing
// and no animation is started.
void Target2::PopDown()
{
    if (Renderers == nullptr || Renderers->Length() == 0 || !Object::op_Implicit((*Renderers)[0]) ||
        !(*Renderers)[0]->get_enabled())
    {
        return;
    }
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(popDown().ToObject()));
}

Managed::Coroutine Target2::popDown()
{
    const Vector3 orig = Scale3;
    const Vector3 goal(0.01f, 0.01f, 0.01f);
    // A scale below full size means a shrink is already under way; a second one would fight with
    // it over the scale.
    if (get_transform()->get_localScale().x < orig.x)
    {
        co_return;
    }
    // Shrinking takes half of PopUpTime, 0.25 seconds by default. Halfway through, a full scale of
    // 1 has come down to about 0.5.
    const float half = PopUpTime * 0.5f;
    for (float f = 0.0f; f < half; f += VorlaEngine::Time::get_deltaTime())
    {
        get_transform()->set_localScale(Vector3::Lerp(orig, goal, f / half));
        co_yield nullptr;
    }
    // Full size has to come back, or the check at the top would end every later run at once. The
    // renderers are hidden in the same step, with no yield between.
    get_transform()->set_localScale(Scale3);
    Hide(Renderers);
    // Released only now, so the object stays held until the animation has finished.
    DragObject = nullptr;
}

namespace
{
using T = Target2;

// The static pointer would otherwise outlive the target it refers to.
const GameStaticsReset s_Reset([] { Target2::Instance = nullptr; });

Managed::Class* const s_Target2 = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "Target2")
                                      .Parent<VorlaEngine::MonoBehaviour>()
                                      .StaticField<T*>("Instance", &T::Instance)
                                      .Field<&T::Reverse>("Reverse")
                                      .Field<&T::DragObject>("DragObject")
                                      .Field<&T::IsDragging>("IsDragging")
                                      .Field<&T::IsFlicking>("IsFlicking")
                                      .Field<&T::MaxDoubleTapTime>("MaxDoubleTapTime")
                                      .Field<&T::PopUpTime>("PopUpTime")
                                      .Field<&T::MinArrowScale>("MinArrowScale")
                                      .Field<&T::MaxArrowScale>("MaxArrowScale")
                                      .Field<&T::transform>("transform")
                                      .Field<&T::Renderers>("Renderers")
                                      .Field<&T::Scale3>("Scale3")
                                      .Field<&T::TargetArrowPrefab>("TargetArrowPrefab")
                                      .Field<&T::ArrowTransform>("ArrowTransform")
                                      .Field<&T::ArrowRenderer>("ArrowRenderer")
                                      .Field<&T::Radius>("Radius")
                                      .Field<&T::Spectrum>("Spectrum")
                                      .Field<&T::FlickPower>("FlickPower")
                                      .Field<&T::FlickVector>("FlickVector")
                                      .Field<&T::SquareTemplate>("SquareTemplate")
                                      .Field<&T::CircleTemplate>("CircleTemplate")
                                      .Field<&T::AudioSource>("AudioSource")
                                      .Field<&T::Emitter>("Emitter")
                                      .Field<&T::EmitterArc>("EmitterArc")
                                      .Field<&T::DragObjectPrev>("DragObjectPrev")
                                      .Field<&T::fDoubleTapTimer>("fDoubleTapTimer")
                                      .Field<&T::DoubleTapAiming>("DoubleTapAiming")
                                      .Field<&T::DoubleTapNoise>("DoubleTapNoise")
                                      .Field<&T::bResetDoubleTap>("bResetDoubleTap")
                                      .Field<&T::DoubleTapFX>("DoubleTapFX")
                                      .Constructor<&T::Construct>()
                                      .Method<&T::Awake>("Awake", Managed::kMethodPrivate)
                                      .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                      .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                      .Method<&T::HandleDragForDoubleTap>("HandleDragForDoubleTap")
                                      .Method<&T::PopDown>("PopDown")
                                      .Register();
} // namespace
} // namespace Game::Scene
