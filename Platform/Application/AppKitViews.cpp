/*
 * Keeps the tree of views and moves controllers' views in and out of it. A parent's list and its
 * child's back pointer are kept in step, which is why attaching detaches first. Sizes flow down
 * from SetBounds, while a hit test searches from the front subview back. Controllers get their
 * will calls before a view is attached or detached and their did calls after it. Nothing here
 * deletes a view or a controller.
 */
#include "Platform/Application/AppKitViews.h"

#include <algorithm>
#include <numbers>

namespace VorlaKit
{
namespace
{
bool g_ViewAnimationsEnabled = true;
} // namespace

// Orientations 0 and 1, and values outside the list, give no turn; the two landscapes turn a
// quarter in opposite directions, 3 by pi/2 and 4 by -pi/2.
double InterfaceOrientationAngle(int orientation)
{
    switch (orientation)
    {
        case 2:
            return std::numbers::pi;
        case 3:
            return std::numbers::pi / 2;
        case 4:
            return -std::numbers::pi / 2;
        default:
            return 0;
    }
}

bool IsLandscapeInterfaceOrientation(int orientation)
{
    return orientation == 3 || orientation == 4;
}

View::View(Size frame)
    : m_Bounds(frame)
{
}

View::~View()
{
    // The parent must forget this view before its memory goes. The subviews are borrowed, so they
    // live on without a parent.
    RemoveFromSuperview();
    for (View* child : m_Subviews)
    {
        child->m_Superview = nullptr;
    }
}

void View::SetBounds(Size bounds)
{
    m_Bounds = bounds;
    if (autoresizesSubviews)
    {
        // A following child takes the parent's full size and keeps its origin. Children come
        // before this view's own layout step, so an override of LayoutSubviews sees their new
        // sizes and can still change them.
        for (View* child : m_Subviews)
        {
            if (child->resizesWithParent)
            {
                child->SetBounds(bounds);
            }
        }
    }
    LayoutSubviews();
}

Point View::ConvertFromWindow(Point point) const
{
    // Stops at the root without subtracting its origin, since window points already start there.
    // With a view at (10, 400) in a parent at (0, 0), the point (15, 405) becomes (5, 5).
    for (const View* view = this; view != nullptr && view->m_Superview != nullptr; view = view->m_Superview)
    {
        point.x -= view->m_Origin.x;
        point.y -= view->m_Origin.y;
    }
    return point;
}

View* View::HitTest(Point point)
{
    // The right and bottom edges are outside: a view 320 wide holds x from 0 to just under 320.
    // Returning here also means that a part of a subview outside its parent cannot be hit.
    if (hidden || point.x < 0 || point.y < 0 || point.x >= m_Bounds.width || point.y >= m_Bounds.height)
    {
        return nullptr;
    }
    // The last subview is the frontmost, so the search runs backwards.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        const Point origin = (*it)->m_Origin;
        if (View* hit = (*it)->HitTest({point.x - origin.x, point.y - origin.y}))
        {
            return hit;
        }
    }
    return this;
}

void View::AddSubview(View* view)
{
    if (view == nullptr || view == this)
    {
        return;
    }
    // Keeps a view in one list at a time; adding it again to the same parent moves it to the
    // front.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void View::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
    {
        return;
    }
    std::vector<View*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void View::BringSubviewToFront(View* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found != m_Subviews.end())
    {
        m_Subviews.erase(found);
        m_Subviews.push_back(view);
    }
}

void SetViewAnimationsEnabled(bool enabled)
{
    g_ViewAnimationsEnabled = enabled;
}

bool AreViewAnimationsEnabled()
{
    return g_ViewAnimationsEnabled;
}

void TransitionCoordinator::RunCompletions()
{
    std::vector<std::function<void()>> completions;
    // Taken out before running, so a completion that adds another one does not change the list
    // being walked; the added one waits for the next call.
    completions.swap(m_Completions);
    for (std::function<void()>& completion : completions)
    {
        completion();
    }
}

void Window::SetRootViewController(ViewController* controller)
{
    if (controller == m_RootViewController)
    {
        return;
    }
    ViewController* previous = m_RootViewController;
    if (previous != nullptr)
    {
        previous->ViewWillDisappear(false);
    }
    if (controller != nullptr)
    {
        controller->ViewWillAppear(false);
    }
    // Changes between the will and the did calls: GetRootViewController still gives the old
    // controller in the former and gives the new one in the latter.
    m_RootViewController = controller;
    if (controller != nullptr && controller->GetView() != nullptr && controller->GetView()->GetSuperview() != this)
    {
        AddSubview(controller->GetView());
    }
    if (previous != nullptr)
    {
        previous->ViewDidDisappear(false);
    }
    if (controller != nullptr)
    {
        controller->ViewDidAppear(false);
    }
}
} // namespace VorlaKit

namespace VorlaKit
{
void ViewController::PresentViewController(ViewController* presented)
{
    // A controller presents one other at a time and is presented by one at a time; a request that
    // breaks this does nothing.
    if (presented == nullptr || m_Presented != nullptr || presented->m_Presenting != nullptr)
    {
        return;
    }
    m_Presented = presented;
    presented->m_Presenting = this;
    ViewWillDisappear(false);
    presented->ViewWillAppear(false);
    View* root = m_View;
    // Climbs to the top of the tree, so the presented view covers the whole window and not just
    // this controller's view.
    while (root != nullptr && root->GetSuperview() != nullptr)
    {
        root = root->GetSuperview();
    }
    if (root != nullptr && presented->GetView() != nullptr)
    {
        presented->GetView()->SetBounds(root->GetBounds());
        root->AddSubview(presented->GetView());
    }
    ViewDidDisappear(false);
    presented->ViewDidAppear(false);
}

void ViewController::DismissPresentedViewController()
{
    ViewController* presented = m_Presented;
    if (presented == nullptr)
    {
        return;
    }
    presented->ViewWillDisappear(false);
    ViewWillAppear(false);
    if (presented->GetView() != nullptr)
    {
        presented->GetView()->RemoveFromSuperview();
    }
    // Both links are cut before the did calls, so an override may present again from there.
    m_Presented = nullptr;
    presented->m_Presenting = nullptr;
    presented->ViewDidDisappear(false);
    ViewDidAppear(false);
}
} // namespace VorlaKit
