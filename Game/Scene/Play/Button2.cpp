/*
 * Turns critter colliders entering and leaving the trigger into presses and releases of one
 * switch. OnTriggerEnter2D collects them in Colliders and, while Enabled is false, starts PopDown
 * and sends the activator signal; OnTriggerExit2D takes them out again and may start PopUp and
 * send a second one. Both coroutines move the cap a step per frame and call SinkCap after each
 * move, so the cut in the cap's picture keeps pace. Start has to run first, since it records
 * vecOrigPos, the rest position from which all cap movement is measured.
 */
#include "Game/Scene/Play/Button2.h"

#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector3;

namespace
{
constexpr int32_t kCritterLayer = 12;

// Compares by pointer and gives -1 when the collider is absent. The enter handler uses that to
// refuse duplicates, the exit handler to ignore colliders that were never counted.
int32_t IndexOf(Managed::List<VorlaEngine::Collider2D*>* list, VorlaEngine::Collider2D* collider)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i] == collider)
        {
            return i;
        }
    }
    return -1;
}
} // namespace

void Button2::Construct(Button2* self)
{
    LevelObject2::Construct(self);
    self->PressDistance = 52.0f;
    self->PressTime = 0.33f;
    self->Colliders = Managed::NewList<VorlaEngine::Collider2D*>();
    self->strDont = Managed::NewString(SceneNames::kDontPressTag);
}

void Button2::Start()
{
    Prep();
    VorlaEngine::Transform* own = get_transform();
    // Index 1 exists only with two or more children. With fewer, TransButton stays null: both
    // coroutines end at once, but the button still switches and signals.
    TransButton = own->get_childCount() > 1 ? own->GetChild(1) : nullptr;
    if (TransButton != nullptr)
    {
        vecOrigPos = TransButton->get_position();
        auto* cap = TransButton->get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>();
        if (Object::op_Implicit(cap) && Object::op_Implicit(Renderer))
        {
            cap->set_sortingOrder(Renderer->get_sortingOrder());
            cap->set_color(Renderer->get_color());
        }
        VorlaEngine::Sprite* picture = Object::op_Implicit(cap) ? cap->get_sprite() : nullptr;
        if (Object::op_Implicit(picture) && picture->get_pixelsPerUnit() > 0.0f)
        {
            // The renderer's own copy, so that each cap sinks alone.
            capMaterial = cap->get_material();
            // Picture height in units, not pixels: 96 pixels at 2 per unit give 48. The test above
            // keeps a zero pixel density out of the division.
            capHeight = picture->get_rect().height() / picture->get_pixelsPerUnit();
            // The cap is still at rest here, so this writes a cut of zero into the new material.
            SinkCap();
        }
    }
    // Enabled serves as the pressed state: false is up, true is down.
    Enabled = false;
}

void Button2::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    // A collider already listed is refused, so each stands in the list once and a single exit
    // clears it. Otherwise a leftover entry would hold a pressure button down.
    if (LevelLoader::LevelCurrent == nullptr || !Object::op_Implicit(collider) ||
        collider->get_gameObject()->get_layer() != kCritterLayer || IndexOf(Colliders, collider) >= 0 ||
        Managed::StringEquals(collider->get_gameObject()->get_tag(), strDont))
    {
        return;
    }
    Colliders->Add(collider);
    // Later arrivals are only counted. With two critters the first presses and signals; the second
    // just raises the count to 2, so the first can leave without releasing the button.
    if (!Enabled)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(PopDown().ToObject()));
        Enabled = true;
        if (Object::op_Implicit(AudioSource))
        {
            AudioSource->Play();
        }
        InputOutput::SendMessage(Managed::NewString(SceneNames::kActivatorSignal), AsObject(), nullptr);
    }
}

void Button2::OnTriggerExit2D(VorlaEngine::Collider2D* collider)
{
    // The tag needs no test here: a tagged object was not added on entry, so the search below
    // returns -1 for it.
    if (!Object::op_Implicit(collider) || collider->get_gameObject()->get_layer() != kCritterLayer)
    {
        return;
    }
    const int32_t at = IndexOf(Colliders, collider);
    if (at < 0)
    {
        return;
    }
    Colliders->RemoveAt(at);
    // The leaver is already out of the list, so the count covers those still standing on the
    // button. A one-touch button stops here with Enabled still true, which also keeps later
    // entries from signalling again.
    if (!Pressure || Colliders->Count() > 0 || !Enabled)
    {
        return;
    }
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(PopUp().ToObject()));
    Enabled = false;
    if (Object::op_Implicit(AudioSource))
    {
        AudioSource->Play();
    }
    // Enabled already holds the new state when the signal goes out, here as on entry, and the same
    // signal serves for press and release.
    InputOutput::SendMessage(Managed::NewString(SceneNames::kActivatorSignal), AsObject(), nullptr);
}

Managed::Coroutine Button2::PopDown()
{
    if (TransButton == nullptr)
    {
        co_return;
    }
    const Vector3 pressed = vecOrigPos - get_transform()->get_up() * PressDistance;
    // The loop usually stops short of the end: with frames of 0.1 s and a PressTime of 0.33, the
    // last step is 0.3 / 0.33, about 0.91 of the way. The assignment after it completes the
    // travel. A PressTime of zero skips the loop, and with it the division.
    for (float t = 0.0f; t < PressTime; t += VorlaEngine::Time::get_deltaTime())
    {
        TransButton->set_position(Vector3::Lerp(vecOrigPos, pressed, t / PressTime));
        SinkCap();
        co_yield nullptr;
    }
    TransButton->set_position(vecOrigPos - TransButton->get_up() * PressDistance);
    SinkCap();
}

// Mirrors PopDown with the ends of the interpolation swapped. It finishes on the stored vecOrigPos
// itself, so repeated presses add no drift and the cut returns to zero.
Managed::Coroutine Button2::PopUp()
{
    if (TransButton == nullptr)
    {
        co_return;
    }
    const Vector3 pressed = vecOrigPos - TransButton->get_up() * PressDistance;
    for (float t = 0.0f; t < PressTime; t += VorlaEngine::Time::get_deltaTime())
    {
        TransButton->set_position(Vector3::Lerp(pressed, vecOrigPos, t / PressTime));
        SinkCap();
        co_yield nullptr;
    }
    TransButton->set_position(vecOrigPos);
    SinkCap();
}

void Button2::SinkCap()
{
    // Without a cap picture there is no material to cut, and a height of zero would break the
    // division below.
    if (!Object::op_Implicit(capMaterial) || TransButton == nullptr || capHeight <= 0.0f)
    {
        return;
    }
    // Measured in the button's own frame, so a turned or moved button cuts its cap alike.
    VorlaEngine::Transform* own = get_transform();
    // How far the cap lies below its rest. With a height of 48, a cap sunk by 12 gives a cut of
    // 0.25; sunk by 52 it gives about 1.08, which the clamp holds at 1.
    const float sunk =
        own->InverseTransformPoint(vecOrigPos).y - own->InverseTransformPoint(TransButton->get_position()).y;
    capMaterial->SetFloat(Managed::InternString(SceneNames::kCapCutProperty), std::clamp(sunk / capHeight, 0.0f, 1.0f));
}

namespace
{
using T = Button2;

// Builds the level record for this button. The record stores the opposite sense: Pressure true
// becomes OneTouch false. The cast relies on this function being registered for Button2 alone.
Game::LevelObject* ButtonRecord(LevelObject2* self)
{
    auto* record = reinterpret_cast<Game::Button*>(Managed::NewObject(Managed::ClassOf<Game::Button>()));
    Game::Button::Construct(record);
    record->OneTouch = !static_cast<Button2*>(self)->Pressure;
    return record;
}

Managed::Class* const s_Button2 = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "Button2")
                                      .Parent<LevelObject2>()
                                      .Field<&T::Pressure>("Pressure")
                                      .Field<&T::PressDistance>("PressDistance")
                                      .Field<&T::PressTime>("PressTime")
                                      .Field<&T::vecOrigPos>("vecOrigPos")
                                      .Field<&T::Colliders>("Colliders")
                                      .Field<&T::TransButton>("TransButton")
                                      .Field<&T::strDont>("strDont")
                                      .Field<&T::capMaterial>("capMaterial", Managed::kFieldPrivate)
                                      .Field<&T::capHeight>("capHeight", Managed::kFieldPrivate)
                                      .Constructor<&T::Construct>()
                                      .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                      .Method<&T::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                      .Method<&T::OnTriggerExit2D>("OnTriggerExit2D", Managed::kMethodPrivate)
                                      .Register();

// Must stay below s_Button2: statics in one file are initialised in order of definition, and the
// registration needs the finished class.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &ButtonRecord;
    LevelObject2::RegisterOperations(s_Button2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
