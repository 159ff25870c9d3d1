/*
 * Bobs a sign around its starting place and prepares the text it carries. Start records the rest
 * position and launches FixText, which runs beside Update until the text is there. The record form
 * registered at the end lets LevelObject2 save the sign with its message.
 */
#include "Game/Scene/Play/InfoDialog.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>
#include <string>

namespace Game::Scene
{
void InfoDialog::Construct(InfoDialog* self)
{
    // The base sets the shared defaults first; only the sign's own values follow.
    LevelObject2::Construct(self);
    self->Bounce = 16.0f;
    self->BounceDamp = 1.0f;
}

void InfoDialog::Start()
{
    transform = get_transform();
    pos = transform->get_position();
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(FixText().ToObject()));
    if (auto* particles = GetComponentInChildren<VorlaEngine::ParticleSystem>())
    {
        particles->Play();
    }
}

void InfoDialog::Update()
{
    timer += VorlaEngine::Time::get_deltaTime();
    if (transform != nullptr)
    {
        // Each frame is worked out from the rest position, so no error builds up. With a bounce of
        // 16 and a damp of 1 the sign is 16 above it when the timer reaches about 1.57.
        transform->set_position(pos + VorlaEngine::Vector3::up() * (std::sin(timer) * Bounce * BounceDamp));
    }
}

Managed::Coroutine InfoDialog::FixText()
{
    // A missing text and an empty one are treated alike: the coroutine looks again at each resume
    // and never ends if no text comes.
    while (Text == nullptr || Managed::ToUtf8(Text).empty())
    {
        co_yield nullptr;
    }
    std::string text = Managed::ToUtf8(Text);
    const std::string marker = SceneNames::kInfoLineBreakMarker;
    const std::string separator = SceneNames::kInfoLineSeparator;
    // The search goes on behind the inserted separator, so a separator that held the marker itself
    // could not keep the loop running forever.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + separator.size()))
    {
        text.replace(at, marker.size(), separator);
    }
    Text = Managed::NewString(text);
}

namespace
{
using T = InfoDialog;

Game::LevelObject* InfoRecord(LevelObject2* self)
{
    auto* record = reinterpret_cast<Game::InfoPoint*>(Managed::NewObject(Managed::ClassOf<Game::InfoPoint>()));
    Game::InfoPoint::Construct(record);
    // The cast holds because this form is registered for InfoDialog and found only for it and its
    // subclasses. Once FixText has run, the message saved is the converted text.
    record->Message = static_cast<InfoDialog*>(self)->Text;
    return record;
}

Managed::Class* const s_InfoDialog = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "InfoDialog")
                                         .Parent<LevelObject2>()
                                         .Field<&T::Text>("Text")
                                         .Field<&T::Bounce>("Bounce")
                                         .Field<&T::BounceDamp>("BounceDamp")
                                         .Field<&T::timer>("timer")
                                         .Field<&T::transform>("transform")
                                         .Field<&T::pos>("pos")
                                         .Constructor<&T::Construct>()
                                         .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                         .Register();

// Stands after s_InfoDialog because statics in one file are initialized in order, and the class
// pointer is the table's key.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &InfoRecord;
    LevelObject2::RegisterOperations(s_InfoDialog, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
