/*
 * Keeps one text at the font size of another that serves only as the measure. Start looks up the
 * canvas once, so a later move under another canvas is not noticed.
 */
#include "Game/Scene/Play/MatchFontSize.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void MatchFontSize::Start()
{
    Canvas = GetComponentInParent<VorlaEngine::Canvas>();
}

void MatchFontSize::Update()
{
    // Having no canvas counts as having an enabled one: the copying goes on.
    if (Object::op_Implicit(Canvas) && !Canvas->get_enabled())
    {
        return;
    }
    if (!Object::op_Implicit(DestinationText) || !Object::op_Implicit(SourceText))
    {
        return;
    }
    DestinationText->set_fontSize(SourceText->get_fontSize());
    // Tested every frame, so a source that gets enabled again is hidden at the next Update. Its
    // size is still read while it is disabled.
    if (SourceText->get_enabled())
    {
        SourceText->set_enabled(false);
    }
}

namespace
{
using M = MatchFontSize;

Managed::Class* const s_MatchFontSize = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "MatchFontSize")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&M::DestinationText>("DestinationText")
                                            .Field<&M::SourceText>("SourceText")
                                            .Field<&M::Canvas>("Canvas")
                                            .Method<&M::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&M::Update>("Update", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game::Scene
