/*
 * Lets overlays block what lies beneath them, fits scroll views to their content, keeps dragged
 * panels inside their parent and ties an aspect ratio to the number of active children. An overlay
 * finds the top of its hierarchy once and broadcasts a boxed BlockInfo from there when enabled or
 * disabled; a DisableScrolling receiving it compares its own place in the tree and stores the
 * verdict. That class also measures content against viewport in a coroutine, because sizes may
 * still be zero at first. The end registers the types with the managed runtime.
 */
#include "Game/Scene/Front/BlockUI.h"

#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Layout/AspectRatioFitter.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using Edge = VorlaEngine::RectTransform::Edge;

namespace
{
// Bounds the upward walks in both BlockDepth and BlockUI::Start. They must share it, because the
// depths they produce are compared with each other.
constexpr int32_t kMaxDepth = 12;

Managed::ArrayOf<Vector3>* NewCorners()
{
    return reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 4));
}

// A missing rect counts as zero wide, so an absent scroll bar can go straight into the arithmetic.
float Width(RectTransform* rect)
{
    return Object::op_Implicit(rect) ? rect->get_rect().width() : 0.0f;
}

float Height(RectTransform* rect)
{
    return Object::op_Implicit(rect) ? rect->get_rect().height() : 0.0f;
}
} // namespace

// A root, like null, gives 0. Nesting past the cap gives 12, so objects with 13 and 15 ancestors
// compare as equally deep and their sibling indices decide.
int32_t BlockDepth(VorlaEngine::Transform* transform)
{
    int32_t depth = 0;
    while (transform != nullptr && depth < kMaxDepth && Object::op_Implicit(transform->get_parent()))
    {
        transform = transform->get_parent();
        ++depth;
    }
    return depth;
}

bool IsBlockedBy(VorlaEngine::Transform* receiver, const BlockInfo& info)
{
    if (!info.IsBlocked)
    {
        return false;
    }
    const int32_t own = BlockDepth(receiver);
    // Different depths settle it alone: an overlay at depth 5 blocks a receiver at depth 3 but not
    // one at depth 6.
    if (own != info.Depth)
    {
        return own < info.Depth;
    }
    // The comparison is strict: against overlay index 4, a receiver at index 2 is blocked and one
    // at index 4 is not, so an overlay does not block a receiver on its own object.
    return receiver->GetSiblingIndex() < info.Sibling;
}

void BlockUI::Construct(BlockUI* self)
{
    self->depth = -1;
}

// Caches the topmost ancestor, the depth and the sibling index for later broadcasts. Moving the
// object in the hierarchy afterwards does not update them.
void BlockUI::Start()
{
    VorlaEngine::Transform* top = get_transform();
    depth = 0;
    // The same walk as BlockDepth, written out because the ancestor it ends on is needed too.
    while (depth < kMaxDepth && Object::op_Implicit(top->get_parent()))
    {
        top = top->get_parent();
        ++depth;
    }
    ParentTrans = top;
    siblingIndex = get_transform()->GetSiblingIndex();
    // Set before the call below, since OnEnable does nothing while it is false.
    bStarted = true;
    OnEnable();
}

// The first enable comes before Start, when there is no root to broadcast from yet; Start repeats
// the call. Later enables broadcast at once.
void BlockUI::OnEnable()
{
    if (bStarted)
    {
        Broadcast(true);
    }
}

void BlockUI::OnDisable()
{
    if (Object::op_Implicit(ParentTrans))
    {
        Broadcast(false);
    }
}

void BlockUI::Broadcast(bool isBlocked)
{
    if (!Object::op_Implicit(ParentTrans))
    {
        return;
    }
    BlockInfo info{isBlocked, depth, siblingIndex};
    // The struct is boxed because the message carries its argument as an object. Receivers are
    // optional, so a hierarchy with nothing to block is no error.
    ParentTrans->get_gameObject()->BroadcastMessage(Managed::InternString(FrontNames::kBlockingMessage),
                                                    Managed::Box(Managed::ClassOf<BlockInfo>(), &info),
                                                    VorlaEngine::SendMessageOptions::DontRequireReceiver);
}

void DisableScrolling::Construct(DisableScrolling* self)
{
    self->DisableForSingleScreen = true;
    self->Dynamic = true;
    self->strMouseWheel = Managed::InternString(FrontNames::kMouseWheelAxis);
}

// Fills in parts left unassigned. Despite its name, ScrollRect is the content's RectTransform,
// while Scroller is the scrolling component found on the viewport, ScrollArea.
void DisableScrolling::Awake()
{
    raycaster = GetComponentInParent<VorlaEngine::UI::GraphicRaycaster>();
    if (!Object::op_Implicit(ScrollRect))
    {
        ScrollRect = static_cast<RectTransform*>(get_transform());
    }
    if (!Object::op_Implicit(ScrollBar))
    {
        ScrollBar = GetComponent<VorlaEngine::UI::Scrollbar>();
    }
    // The viewport's parent gives the width that viewport and bar have to share. It replaces an
    // assigned AvailableRect when there is one.
    if (Object::op_Implicit(ScrollArea))
    {
        Scroller = ScrollArea->GetComponent<VorlaEngine::UI::ScrollRect>();
        if (auto* parent = ScrollArea->get_parent(); Object::op_Implicit(parent))
        {
            AvailableRect = static_cast<RectTransform*>(parent);
        }
    }
    // Must follow the lookup above, or a bar found there would have no rect and count as zero wide
    // in Apply.
    if (Object::op_Implicit(ScrollBar))
    {
        ScrollBarRectTransform = static_cast<RectTransform*>(ScrollBar->get_transform());
    }
}

void DisableScrolling::Start()
{
    Adjust();
}

// A dynamic view starts a new check on each frame its canvas is shown. A static one gets a single
// pass here; if its canvas is hidden then, the coroutine begun by Start is still waiting for it.
void DisableScrolling::Update()
{
    if (bAdjusted)
    {
        return;
    }
    if (Object::op_Implicit(Canvas) && Canvas->get_enabled())
    {
        Adjust();
    }
    if (!Dynamic)
    {
        bAdjusted = true;
    }
}

// Each call starts a coroutine of its own, so sizes change a frame or more later, not on return.
void DisableScrolling::Adjust()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(adjust().ToObject()));
}

// Equal heights count as fitting: content 600 high in a viewport of 600 is a single screen, 601 is
// not.
bool DisableScrolling::IsSingleScreen()
{
    return Height(ScrollRect) <= Height(ScrollArea);
}

void DisableScrolling::SetMouseWheelScrollAmount(int32_t tickCount)
{
    // Cleared first, so a call that fails the test below leaves no old step behind.
    MouseWheelScrollAmount = 0.0f;
    // A count of zero or less has no step; a refused count keeps the wheel still.
    if (Object::op_Implicit(ScrollRect) && ScrollRect->get_childCount() > 0 && tickCount > 0)
    {
        MouseWheelScrollAmount = Height(ScrollRect) / float(tickCount);
    }
}

void DisableScrolling::OnReceiveBlockingUpdate(BlockInfo info)
{
    checkTransform = get_transform();
    IsBlocked = IsBlockedBy(checkTransform, info);
}

Managed::Coroutine DisableScrolling::adjust()
{
    co_yield nullptr;
    const auto shown = [this]
    {
        return Object::op_Implicit(Canvas) && Canvas->get_enabled();
    };
    // Giving up is enough here because Update starts another pass once the canvas is shown. A
    // static view has no such retry and waits in the loop below.
    if (Dynamic && !shown())
    {
        co_return;
    }
    while (!Dynamic && !shown())
    {
        co_yield nullptr;
    }
    // A width of exactly zero is taken as a layout not yet done. If the viewport is missing the
    // loop ends, and Apply returns without changes.
    while (Object::op_Implicit(ScrollArea) && Width(ScrollArea) == 0.0f)
    {
        co_yield nullptr;
    }
    Apply();
}

void DisableScrolling::Apply()
{
    if (!Object::op_Implicit(ScrollArea) || !Object::op_Implicit(ScrollRect))
    {
        return;
    }
    const bool mobile = Game::XNAGame::get_IsMobile();
    // Taken before the resizing below, so both heights belong to the same layout.
    const bool single = IsSingleScreen();
    const float available = Width(AvailableRect);
    if ((DisableOnMobile && mobile) || (DisableForSingleScreen && single))
    {
        if (Object::op_Implicit(ScrollBar))
        {
            ScrollBar->get_gameObject()->SetActive(false);
        }
        // The viewport goes first because the next line reads its new width for the content.
        ScrollArea->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, available);
        ScrollRect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, Width(ScrollArea));
        if (Object::op_Implicit(Scroller))
        {
            // Touch scrolling without a bar, where the content does not fit.
            Scroller->set_enabled(mobile && DisableOnMobile && !single);
        }
        return;
    }
    if (Object::op_Implicit(ScrollBar))
    {
        ScrollBar->get_gameObject()->SetActive(true);
    }
    // With 800 available and a bar 20 wide, the viewport becomes 780 and the content then takes
    // the same 780. Without a bar nothing is subtracted.
    ScrollArea->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, available - Width(ScrollBarRectTransform));
    ScrollRect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, Width(ScrollArea));
    if (Object::op_Implicit(Scroller))
    {
        Scroller->set_enabled(true);
    }
    // A manual step is left alone; otherwise each pass works it out again, so it follows a changed
    // content height. With TickCount 0 and ten children in a height of 1200, the step is 120.
    if (!ManualMouseTick)
    {
        SetMouseWheelScrollAmount(TickCount > 0 ? TickCount : ScrollRect->get_childCount());
    }
}

void DragPanel::Construct(DragPanel* self)
{
    // Update refills both arrays in place instead of allocating new ones each frame.
    self->childPoints = NewCorners();
    self->parentPoints = NewCorners();
}

// The parent is looked up only under a canvas. Without one neither rect is filled in here, and
// OnDrag and Update return early while theirs is missing.
void DragPanel::Awake()
{
    auto* canvas = GetComponentInParent<VorlaEngine::Canvas>();
    myRectTransform = static_cast<RectTransform*>(get_transform());
    if (Object::op_Implicit(canvas))
    {
        canvasRectTransform = static_cast<RectTransform*>(canvas->get_transform());
        if (auto* parent = get_transform()->get_parent(); Object::op_Implicit(parent))
        {
            parentRectTransform = static_cast<RectTransform*>(parent);
            parentRectTransform->GetWorldCorners(parentPoints);
        }
    }
    // Starting from the current position keeps the first Update from taking it for a drag.
    oldAnchoredPos = myRectTransform->get_anchoredPosition();
}

// Moves by the pointer axes and ignores the event's data. Nothing is clamped here; Update pulls
// the panel back inside afterwards.
void DragPanel::OnDrag(VorlaEngine::EventSystems::PointerEventData*)
{
    if (!Object::op_Implicit(canvasRectTransform) || !Object::op_Implicit(myRectTransform))
    {
        return;
    }
    const float screenWidth = float(VorlaEngine::Screen::get_width());
    const float screenHeight = float(VorlaEngine::Screen::get_height());
    if (screenWidth <= 0.0f || screenHeight <= 0.0f)
    {
        return;
    }
    Vector2 move(VorlaEngine::Input::GetAxis(Managed::InternString(FrontNames::kPointerAxisX)),
                 VorlaEngine::Input::GetAxis(Managed::InternString(FrontNames::kPointerAxisY)));
    // Converts from screen to canvas units: a canvas 1920 wide on a screen 960 wide doubles the
    // movement, so an axis value of 3 moves the panel by 6.
    move.x *= Width(canvasRectTransform) / screenWidth;
    move.y *= Height(canvasRectTransform) / screenHeight;
    myRectTransform->set_anchoredPosition(myRectTransform->get_anchoredPosition() + move);
}

void DragPanel::Update()
{
    if (!Object::op_Implicit(myRectTransform) || !Object::op_Implicit(parentRectTransform))
    {
        return;
    }
    // A moved panel tells the editor, so that the release ending the drag presses nothing.
    const Vector2 at = myRectTransform->get_anchoredPosition();
    // TargetBehaviour and TargetRoutine merely switch the notice on; the call goes straight to the
    // editor instance, not to the named routine.
    if ((at.x != oldAnchoredPos.x || at.y != oldAnchoredPos.y) && Object::op_Implicit(TargetBehaviour) &&
        TargetRoutine != nullptr && TargetRoutine->m_Length > 0 && Object::op_Implicit(LevelEditor2::Instance))
    {
        LevelEditor2::Instance->ResolveDrag();
    }
    myRectTransform->GetWorldCorners(childPoints);
    parentRectTransform->GetWorldCorners(parentPoints);
    // Corners: bottom-left, top-left, top-right, bottom-right; every check reads them as they were.
    const Vector3 childBottomLeft = (*childPoints)[0];
    const Vector3 childTopRight = (*childPoints)[2];
    const Vector3 parentBottomLeft = (*parentPoints)[0];
    const Vector3 parentTopRight = (*parentPoints)[2];
    // The setter needs the panel's local size, while the corners are in world space and serve just
    // for comparing.
    const float width = myRectTransform->get_rect().width();
    const float height = myRectTransform->get_rect().height();
    // A panel larger than its parent can fail opposite checks, and the later one wins. Unscaled,
    // spanning -5 to 110 in a parent of 0 to 100, it is first set to the left edge and then ends
    // flush right, from -15 to 100. Vertically the bottom wins over the top.
    if (childBottomLeft.x < parentBottomLeft.x)
    {
        myRectTransform->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, width);
    }
    if (childTopRight.y > parentTopRight.y)
    {
        myRectTransform->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, height);
    }
    if (childTopRight.x > parentTopRight.x)
    {
        myRectTransform->SetInsetAndSizeFromParentEdge(Edge::Right, 0.0f, width);
    }
    if (childBottomLeft.y < parentBottomLeft.y)
    {
        myRectTransform->SetInsetAndSizeFromParentEdge(Edge::Bottom, 0.0f, height);
    }
    // Stored after clamping, so the pull back to an edge is not mistaken for a drag on the next
    // frame.
    oldAnchoredPos = myRectTransform->get_anchoredPosition();
}

void DynamicAspectRatio::Construct(DynamicAspectRatio* self)
{
    self->DefaultAspectRatio = 1.0f;
}

// Fixes the set of children to watch: those active now. A child that is inactive at this point is
// not counted when it is switched on later.
void DynamicAspectRatio::Start()
{
    if (!Object::op_Implicit(Fitter))
    {
        Fitter = GetComponent<VorlaEngine::UI::AspectRatioFitter>();
    }
    VorlaEngine::Transform* own = get_transform();
    const int32_t total = own->get_childCount();
    int32_t active = 0;
    for (int32_t k = 0; k < total; ++k)
    {
        active += own->GetChild(k)->get_gameObject()->get_activeInHierarchy() ? 1 : 0;
    }
    // Sized by the first pass, so the second must apply the same test or it would overrun the
    // array or leave gaps.
    children = reinterpret_cast<Managed::ArrayOf<VorlaEngine::GameObject*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::GameObject>(), active));
    int32_t at = 0;
    for (int32_t k = 0; k < total; ++k)
    {
        if (VorlaEngine::GameObject* child = own->GetChild(k)->get_gameObject(); child->get_activeInHierarchy())
        {
            (*children)[at++] = child;
        }
    }
    maxChildren = active;
    aspectmult = maxChildren > 0 ? DefaultAspectRatio / float(maxChildren) : 0.0f;
    hasStarted = true;
}

void DynamicAspectRatio::Update()
{
    if (!hasStarted)
    {
        Start();
    }
    // With no active child at start the ratio is left as the fitter has it, not divided by zero.
    if (maxChildren <= 0 || !Object::op_Implicit(Fitter))
    {
        return;
    }
    int32_t shown = 0;
    for (int32_t k = 0; k < children->Length(); ++k)
    {
        // A child destroyed since Start counts as inactive.
        shown += Object::op_Implicit((*children)[k]) && (*children)[k]->get_activeInHierarchy() ? 1 : 0;
    }
    count = float(shown);
    // The ratio follows the active count: with a default of 4 and four children at start, three
    // active give 3 and all four give 4.
    Fitter->set_aspectRatio(count * (DefaultAspectRatio / float(maxChildren)));
}

namespace
{
// These initialisers run in file order, so BlockInfo is registered before the interface whose
// method takes it, and the interface before the class implementing it. The names are separate
// strings: renaming a C++ member does not rename its managed entry.
Managed::Class* const s_BlockInfo = Managed::ClassBuilder<BlockInfo>(kGameImage, "Game.Scene", "BlockInfo")
                                        .Field<&BlockInfo::IsBlocked>("IsBlocked")
                                        .Field<&BlockInfo::Depth>("Depth")
                                        .Field<&BlockInfo::Sibling>("Sibling")
                                        .Register();

Managed::Class* const s_IBlockable = Managed::ClassBuilder<IBlockable>(kGameImage, "Game.Scene", "IBlockable")
                                         .Interface()
                                         .AbstractMethod<void(BlockInfo)>("OnReceiveBlockingUpdate")
                                         .Register();

using B = BlockUI;
Managed::Class* const s_BlockUI = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "BlockUI")
                                      .Parent<VorlaEngine::MonoBehaviour>()
                                      .Field<&B::depth>("depth")
                                      .Field<&B::siblingIndex>("siblingIndex")
                                      .Field<&B::ParentTrans>("ParentTrans")
                                      .Field<&B::bStarted>("bStarted")
                                      .Constructor<&B::Construct>()
                                      .Method<&B::Start>("Start", Managed::kMethodPrivate)
                                      .Method<&B::OnEnable>("OnEnable", Managed::kMethodPrivate)
                                      .Method<&B::OnDisable>("OnDisable", Managed::kMethodPrivate)
                                      .Register();

using D = DisableScrolling;
// OnReceiveBlockingUpdate is registered as virtual to fill the interface's abstract method. Apply
// is a C++ helper and has no entry.
Managed::Class* const s_DisableScrolling =
    Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "DisableScrolling")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Implements<IBlockable>()
        .Field<&D::DisableForSingleScreen>("DisableForSingleScreen")
        .Field<&D::DisableOnMobile>("DisableOnMobile")
        .Field<&D::Dynamic>("Dynamic")
        .Field<&D::ManualMouseTick>("ManualMouseTick")
        .Field<&D::ScrollArea>("ScrollArea")
        .Field<&D::Scroller>("Scroller")
        .Field<&D::ScrollRect>("ScrollRect")
        .Field<&D::ScrollBar>("ScrollBar")
        .Field<&D::ScrollBarRectTransform>("ScrollBarRectTransform")
        .Field<&D::AvailableRect>("AvailableRect")
        .Field<&D::Canvas>("Canvas")
        .Field<&D::TickCount>("TickCount")
        .Field<&D::raycaster>("raycaster")
        .Field<&D::IsBlocked>("IsBlocked")
        .Field<&D::checkTransform>("checkTransform")
        .Field<&D::bAdjusted>("bAdjusted")
        .Field<&D::strMouseWheel>("strMouseWheel")
        .Field<&D::MouseWheelScrollAmount>("MouseWheelScrollAmount")
        .Constructor<&D::Construct>()
        .Method<&D::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&D::Start>("Start", Managed::kMethodPrivate)
        .Method<&D::Update>("Update", Managed::kMethodPrivate)
        .Method<&D::Adjust>("Adjust")
        .Method<&D::IsSingleScreen>("IsSingleScreen")
        .Method<&D::SetMouseWheelScrollAmount>("SetMouseWheelScrollAmount")
        .Method<&D::OnReceiveBlockingUpdate>("OnReceiveBlockingUpdate", Managed::kMethodVirtual)
        .Method<&D::adjust>("adjust", Managed::kMethodPrivate)
        .Register();

using P = DragPanel;
Managed::Class* const s_DragPanel = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "DragPanel")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .Implements<VorlaEngine::EventSystems::IDragHandler>()
                                        .Field<&P::TargetBehaviour>("TargetBehaviour")
                                        .Field<&P::TargetRoutine>("TargetRoutine")
                                        .Field<&P::pointerOffset>("pointerOffset")
                                        .Field<&P::canvasRectTransform>("canvasRectTransform")
                                        .Field<&P::myRectTransform>("myRectTransform")
                                        .Field<&P::parentRectTransform>("parentRectTransform")
                                        .Field<&P::childPoints>("childPoints")
                                        .Field<&P::parentPoints>("parentPoints")
                                        .Field<&P::oldAnchoredPos>("oldAnchoredPos")
                                        .Constructor<&P::Construct>()
                                        .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                        .Method<&P::Update>("Update", Managed::kMethodPrivate)
                                        .Method<&P::ManualClamp>("ManualClamp")
                                        .Method<&P::OnDrag>("OnDrag", Managed::kMethodVirtual)
                                        .Register();

using A = DynamicAspectRatio;
Managed::Class* const s_DynamicAspectRatio = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "DynamicAspectRatio")
                                                 .Parent<VorlaEngine::MonoBehaviour>()
                                                 .Field<&A::DefaultAspectRatio>("DefaultAspectRatio")
                                                 .Field<&A::Fitter>("Fitter")
                                                 .Field<&A::children>("children")
                                                 .Field<&A::maxChildren>("maxChildren")
                                                 .Field<&A::aspectmult>("aspectmult")
                                                 .Field<&A::hasStarted>("hasStarted")
                                                 .Field<&A::count>("count")
                                                 .Constructor<&A::Construct>()
                                                 .Method<&A::Start>("Start", Managed::kMethodPrivate)
                                                 .Method<&A::Update>("Update", Managed::kMethodPrivate)
                                                 .Register();
} // namespace
} // namespace Game::Scene
