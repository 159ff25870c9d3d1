/*
 * Scales and places a panel's children side by side, checking each frame whether that work is
 * needed. Update compares the active child count, screen width and panel size with the values kept
 * from the last pass, and on a difference measures the children, picks one scale for all of them
 * and sets them from left to right. The old values are the only state carried between frames, so
 * spoiling oldChildCount is how both Dynamic and reset() ask for a new layout.
 */
#include "Game/Scene/Front/ClusterHorizontal.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Transform.h"

#include <vector>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using Edge = VorlaEngine::RectTransform::Edge;

// With AttemptSnugFit off the scale stays 1, so children keep their sizes and are just lined up
// and centred.
void ClusterHorizontal::Construct(ClusterHorizontal* self)
{
    self->AttemptSnugFit = true;
}

// Serves to detect change, not to size the row: it also counts active children that Update leaves
// out for having no rect or no area.
int32_t ClusterHorizontal::get_ChildCount()
{
    VorlaEngine::Transform* own = get_transform();
    int32_t count = 0;
    for (int32_t k = 0; k < own->get_childCount(); ++k)
    {
        if (own->GetChild(k)->get_gameObject()->get_activeInHierarchy())
        {
            ++count;
        }
    }
    return count;
}

void ClusterHorizontal::Start()
{
    Canvas = GetComponentInParent<VorlaEngine::Canvas>();
}

void ClusterHorizontal::Update()
{
    if (!Object::op_Implicit(myRectTransform))
    {
        myRectTransform = dynamic_cast<RectTransform*>(get_transform());
    }
    if (!Object::op_Implicit(Canvas))
    {
        Canvas = GetComponentInParent<VorlaEngine::Canvas>();
    }
    // Returns before the old values are stored, so a change made while the canvas is disabled is
    // still noticed once it is enabled. Having no canvas at all does not stop the layout.
    if (!Object::op_Implicit(myRectTransform) || (Object::op_Implicit(Canvas) && !Canvas->get_enabled()))
    {
        return;
    }
    if (Dynamic || VorlaEngine::Application::get_isEditor())
    {
        // No count can be -1, so the comparison below fails and the row is laid out.
        oldChildCount = -1;
    }
    const int32_t childCount = get_ChildCount();
    const int32_t screenWidth = VorlaEngine::Screen::get_width();
    const VorlaEngine::Rect own = myRectTransform->get_rect();
    // Exact float comparison works here because the stored values came from the same getters. A
    // child that changes its own size is not among the things compared.
    const bool unchanged = oldChildCount == childCount && oldScreenWidth == screenWidth &&
                           oldRectWidth == own.width() && oldRectHeight == own.height();
    if (!unchanged)
    {
        // Sizes are taken for the whole row before any child is moved, as the scale depends on
        // their sum.
        struct Placed
        {
            RectTransform* rect;
            float width;
            float height;
        };

        std::vector<Placed> row;
        float sum = 0.0f;
        VorlaEngine::Transform* panel = get_transform();
        for (int32_t k = 0; k < panel->get_childCount(); ++k)
        {
            auto* child = dynamic_cast<RectTransform*>(panel->GetChild(k));
            if (child == nullptr || !child->get_gameObject()->get_activeInHierarchy())
            {
                continue;
            }
            const VorlaEngine::Rect r = child->get_rect();
            // No aspect ratio without an area: the division would spread non-numbers along the row.
            if (!(r.width() > 0.0f) || !(r.height() > 0.0f))
            {
                continue;
            }
            row.push_back({child, r.width(), r.height()});
            sum += r.width();
        }
        if (!row.empty())
        {
            const float W = own.width();
            const float H = own.height();
            float c = 1.0f;
            if (AttemptSnugFit)
            {
                float fitted = 0.0f;
                for (const Placed& p : row)
                {
                    // The child's width if it were as high as the panel.
                    fitted += p.width * H / p.height;
                }
                // Take children of 200 x 100 and 100 x 50 in a panel 100 high: fitted is 400 and
                // sum is 300. A panel 500 wide has room, so c is 100 / 100 = 1; one 150 wide has
                // not, so c is 150 / 300 = 0.5.
                c = fitted > W ? W / sum : H / row.front().height;
            }
            // Half the spare width goes on each side. A row wider than the panel gives a negative
            // x and sticks out equally at both ends.
            float x = W / 2.0f - sum / 2.0f * c;
            for (const Placed& p : row)
            {
                const float width = c * p.width;
                p.rect->SetInsetAndSizeFromParentEdge(Edge::Left, x, width);
                // Dividing by the aspect ratio gives c times the old height: 200 x 100 at 0.5
                // becomes 100 / 2 = 50 high.
                p.rect->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, width / (p.width / p.height));
                x += width;
            }
        }
    }
    oldChildCount = childCount;
    oldScreenWidth = screenWidth;
    oldRectHeight = own.height();
    oldRectWidth = own.width();
}

Managed::Coroutine ClusterHorizontal::reset()
{
    co_yield nullptr;
    // Zero differs from the count whenever some child is active; with none active there is nothing
    // to lay out.
    oldChildCount = 0;
}

namespace
{
using C = ClusterHorizontal;

Managed::Class* const s_ClusterHorizontal = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "ClusterHorizontal")
                                                .Parent<VorlaEngine::MonoBehaviour>()
                                                .Field<&C::Canvas>("Canvas")
                                                .Field<&C::Dynamic>("Dynamic")
                                                .Field<&C::AttemptSnugFit>("AttemptSnugFit")
                                                .Field<&C::myRectTransform>("myRectTransform", Managed::kFieldPrivate)
                                                .Field<&C::oldScreenWidth>("oldScreenWidth", Managed::kFieldPrivate)
                                                .Field<&C::oldRectWidth>("oldRectWidth", Managed::kFieldPrivate)
                                                .Field<&C::oldRectHeight>("oldRectHeight", Managed::kFieldPrivate)
                                                .Field<&C::oldChildCount>("oldChildCount", Managed::kFieldPrivate)
                                                .Constructor<&C::Construct>()
                                                .Method<&C::get_ChildCount>("get_ChildCount")
                                                .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                                .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                                .Method<&C::OnEnable>("OnEnable", Managed::kMethodPrivate)
                                                .Method<&C::OnDisable>("OnDisable", Managed::kMethodPrivate)
                                                .Method<&C::Reset>("Reset", Managed::kMethodPrivate)
                                                .Method<&C::OnBecameVisible>("OnBecameVisible", Managed::kMethodPrivate)
                                                .Method<&C::reset>("reset", Managed::kMethodPrivate)
                                                .Register();
} // namespace
} // namespace Game::Scene
