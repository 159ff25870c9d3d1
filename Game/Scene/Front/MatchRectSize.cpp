/*
 * Copies the size of one rectangle to another and pins the copy at fixed insets from its parent's
 * edges. Update does the work and Start borrows it for a single pass when continuous matching is
 * off.
 */
#include "Game/Scene/Front/MatchRectSize.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Rect.h"

namespace Game::Scene
{
void MatchRectSize::Construct(MatchRectSize* self)
{
    self->Realtime = true;
    self->HorizontalEdge = VorlaEngine::RectTransform::Edge::Left;
    self->VerticalEdge = VorlaEngine::RectTransform::Edge::Top;
}

void MatchRectSize::Start()
{
    if (!Realtime)
    {
        // Update returns early while Realtime is false, so the flag is raised for this one call
        // and put back afterwards. If either rectangle is missing at that moment nothing is
        // copied, and no later frame tries again.
        Realtime = true;
        Update();
        Realtime = false;
    }
}

void MatchRectSize::Update()
{
    using VorlaEngine::Object;
    if (!Realtime || !Object::op_Implicit(DestinationRect) || !Object::op_Implicit(SourceRect))
    {
        return;
    }
    const VorlaEngine::Rect source = SourceRect->get_rect();
    // Each call sets position and size along the axis of its edge, so HorizontalEdge has to be
    // Left or Right and VerticalEdge Top or Bottom. With a 300 by 80 source and offsets of 10 and
    // 5 on the default edges, the result is 300 wide, 10 from the left, and 80 high, 5 from the
    // top.
    DestinationRect->SetInsetAndSizeFromParentEdge(HorizontalEdge, Offsets.x, source.width());
    DestinationRect->SetInsetAndSizeFromParentEdge(VerticalEdge, Offsets.y, source.height());
}

namespace
{
using M = MatchRectSize;

Managed::Class* const s_MatchRectSize = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "MatchRectSize")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&M::DestinationRect>("DestinationRect")
                                            .Field<&M::SourceRect>("SourceRect")
                                            .Field<&M::Realtime>("Realtime")
                                            .Field<&M::HorizontalEdge>("HorizontalEdge")
                                            .Field<&M::VerticalEdge>("VerticalEdge")
                                            .Field<&M::Offsets>("Offsets")
                                            .Constructor<&M::Construct>()
                                            .Method<&M::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&M::Update>("Update", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game::Scene
