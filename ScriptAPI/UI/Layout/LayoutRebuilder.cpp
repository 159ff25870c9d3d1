/*
 * Finds the rectangle from which a layout change has to be recomputed, queues one rebuilder for it
 * and runs the layout pass when the canvas registry calls Rebuild. MarkLayoutForRebuild climbs to
 * the outermost connected group, and MarkLayoutRootForRebuild skips roots that are already queued.
 * A pass is four walks over the tree: calculate children first, then control parents first, for
 * widths and then for heights. Rebuilders come from a pool; those handed out are listed and taken
 * back in bulk once the registry has dropped them.
 */
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/ComponentListPool.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/InstanceCheck.h"
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"
#include "ScriptAPI/UI/Layout/LayoutUtility.h"
#include "ScriptAPI/UI/ObjectPool.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"
#include "ScriptAPI/UI/UITexts.h"

#include <string>

namespace VorlaEngine::UI
{
// Null until the first rebuilder is taken, and again after the statics reset. It is created
// together with s_HandedOut, so Reclaim needs to test only that list.
ObjectPool<LayoutRebuilder>* LayoutRebuilder::s_Rebuilders = nullptr;

namespace
{
// Every rebuilder handed out and not yet known to be back in the pool.
Managed::List<LayoutRebuilder*>* s_HandedOut = nullptr;

// Gives null for a null or plain Transform, which ends the climb in MarkLayoutForRebuild at the
// first parent without a rectangle.
RectTransform* AsRect(Transform* transform)
{
    if (transform == nullptr || !Managed::IsInstanceOf(transform->AsObject(), Managed::ClassOf<RectTransform>()))
    {
        return nullptr;
    }
    return static_cast<RectTransform*>(transform);
}

// The class checks of one layout walk, shared by every rectangle it visits.
struct WalkChecks
{
    // Built once for a walk and passed down by reference, so the recursion does not set the checks
    // up again for each rectangle.
    Detail::InstanceCheck isRect{Managed::ClassOf<RectTransform>()};
    Detail::InstanceCheck isBehaviour{Managed::ClassOf<Behaviour>()};
    Detail::InstanceCheck isSelfController{Managed::ClassOf<ILayoutSelfController>()};

    RectTransform* AsRect(Transform* transform)
    {
        return transform != nullptr && isRect(transform->AsObject()) ? static_cast<RectTransform*>(transform) : nullptr;
    }

    // StripDisabledBehavioursFromList.
    void StripDisabled(Managed::List<Component*>* components)
    {
        // Runs from the end because RemoveAt shifts later entries down. Removing index 1 of 3
        // moves the last entry to 1, and that one has already been tested; a forward loop would
        // skip it.
        for (int32_t i = components->Count() - 1; i >= 0; --i)
        {
            if (!LayoutUtility::IsEnabledForLayout((*components)[i], isBehaviour))
            {
                components->RemoveAt(i);
            }
        }
    }
};

// Children are visited before the rectangle's own components, since a group adds up the sizes its
// children report. A rectangle with no enabled ILayoutElement stops the walk: nothing below it is
// calculated from here.
void Calculate(RectTransform* rect, LayoutRebuilder::ComponentAction action, WalkChecks& checks)
{
    if (!VorlaEngine::Object::op_Implicit(rect))
    {
        return;
    }
    // Every level of the recursion holds its own pooled list until its children are done. The
    // early return above comes before Get, so it has nothing to release.
    ComponentListPool::ListType* components = ComponentListPool::Get();
    rect->GetComponents(VorlaEngine::Object::TypeOf<ILayoutElement>(), components);
    checks.StripDisabled(components);
    if (components->Count() > 0)
    {
        const int32_t childCount = rect->get_childCount();
        for (int32_t i = 0; i < childCount; ++i)
        {
            Calculate(checks.AsRect(rect->GetChild(i)), action, checks);
        }
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            action((*components)[i]);
        }
    }
    ComponentListPool::Release(components);
}

// The reverse order of Calculate: a rectangle's own controllers run before its children, because a
// nested group divides the size its parent has just given it. A rectangle without an enabled
// controller ends the walk on that branch.
void Control(RectTransform* rect, LayoutRebuilder::ComponentAction action, WalkChecks& checks)
{
    if (!VorlaEngine::Object::op_Implicit(rect))
    {
        return;
    }
    ComponentListPool::ListType* components = ComponentListPool::Get();
    rect->GetComponents(VorlaEngine::Object::TypeOf<ILayoutController>(), components);
    checks.StripDisabled(components);
    if (components->Count() > 0)
    {
        // Self controllers go first: they change this rectangle's own size, which the groups in
        // the second loop read when they place the children.
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            if (checks.isSelfController((*components)[i]->AsObject()))
            {
                action((*components)[i]);
            }
        }
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            if (!checks.isSelfController((*components)[i]->AsObject()))
            {
                action((*components)[i]);
            }
        }
        const int32_t childCount = rect->get_childCount();
        for (int32_t i = 0; i < childCount; ++i)
        {
            Control(checks.AsRect(rect->GetChild(i)), action, checks);
        }
    }
    ComponentListPool::Release(components);
}

// These four adapters give the interface calls the common ComponentAction form. The casts rely on
// the walks having fetched the components by that same interface.
void CalculateHorizontal(Component* component)
{
    reinterpret_cast<ILayoutElement*>(component)->CalculateLayoutInputHorizontal();
}

void CalculateVertical(Component* component)
{
    reinterpret_cast<ILayoutElement*>(component)->CalculateLayoutInputVertical();
}

void SetHorizontal(Component* component)
{
    reinterpret_cast<ILayoutController*>(component)->SetLayoutHorizontal();
}

void SetVertical(Component* component)
{
    reinterpret_cast<ILayoutController*>(component)->SetLayoutVertical();
}

// Tells whether the rectangle carries a component of the type that takes part in layout. Null or
// destroyed rectangles give false, so callers can pass the result of AsRect directly.
bool HasEnabledComponent(RectTransform* rect, Managed::TypeObject* type)
{
    if (!VorlaEngine::Object::op_Implicit(rect))
    {
        return false;
    }
    // The first component of the type answers alone when there is none or it takes part in layout.
    Component* first = rect->GetComponent(type);
    if (first == nullptr)
    {
        return false;
    }
    if (LayoutUtility::IsEnabledForLayout(first))
    {
        return true;
    }
    // Reached when the first component is switched off; another one of the same type may still be
    // enabled, so the full list is needed.
    ComponentListPool::ListType* components = ComponentListPool::Get();
    rect->GetComponents(type, components);
    LayoutRebuilder::StripDisabledBehavioursFromList(components);
    const bool valid = components->Count() > 0;
    ComponentListPool::Release(components);
    return valid;
}

bool InLayoutQueue(LayoutRebuilder* rebuilder)
{
    CanvasUpdateRegistry* registry = CanvasUpdateRegistry::get_instance();
    return registry->m_LayoutRebuildQueue->Contains(reinterpret_cast<ICanvasElement*>(rebuilder));
}

// The queued rebuilder of `root`, or null.
LayoutRebuilder* QueuedFor(RectTransform* root)
{
    // A scan by root, so that no rebuilder has to be taken from the pool just to discover a
    // duplicate. The queue holds other kinds of canvas elements too, hence the exact class test
    // before the cast.
    CanvasUpdateRegistry::ElementSet* queue = CanvasUpdateRegistry::get_instance()->m_LayoutRebuildQueue;
    const Managed::Class* rebuilderClass = Managed::ClassOf<LayoutRebuilder>();
    for (int32_t i = 0; i < queue->Count(); ++i)
    {
        ICanvasElement* element = (*queue)[i];
        if (element != nullptr && Managed::GetObjectClass(element) == rebuilderClass &&
            reinterpret_cast<LayoutRebuilder*>(element)->m_ToRebuild == root)
        {
            return reinterpret_cast<LayoutRebuilder*>(element);
        }
    }
    return nullptr;
}

// Gives back to the pool every handed-out rebuilder the registry no longer holds. Run only when the
// pool is empty and the layout stages are not running, so its cost is spread over many marks.
void Reclaim()
{
    if (s_HandedOut == nullptr || CanvasUpdateRegistry::IsRebuildingLayout())
    {
        return;
    }
    // Backwards, because entries are removed on the way. The rebuilder leaves the list before it
    // enters the pool, so it is not listed twice when it is handed out again.
    for (int32_t i = s_HandedOut->Count() - 1; i >= 0; --i)
    {
        LayoutRebuilder* rebuilder = (*s_HandedOut)[i];
        if (!InLayoutQueue(rebuilder))
        {
            s_HandedOut->RemoveAt(i);
            // Cleared so that an idle rebuilder does not keep a reference to its last rectangle.
            rebuilder->m_ToRebuild = nullptr;
            LayoutRebuilder::s_Rebuilders->Release(rebuilder);
        }
    }
}

// ReapplyDrivenProperties as the rect transforms' static notification calls it, kept to unsubscribe.
RectTransform::ReapplyDrivenProperties* s_Reapply = nullptr;

// Hooks into the rect transforms' notification once; a non-null s_Reapply means that it is done.
void Subscribe()
{
    if (s_Reapply != nullptr)
    {
        return;
    }
    // The handler is found by its registered name, so the text here and the name in the class
    // registration below must change together.
    const Managed::Method* handler = nullptr;
    for (const Managed::Method* method : Managed::ClassOf<LayoutRebuilder>()->methods)
    {
        if (method->name == "ReapplyDrivenProperties")
        {
            handler = method;
        }
    }
    // The null target fits a static method, which has no object to be called on.
    s_Reapply = reinterpret_cast<RectTransform::ReapplyDrivenProperties*>(
        Managed::NewDelegate(Managed::ClassOf<RectTransform::ReapplyDrivenProperties>(), nullptr, handler));
    RectTransform::add_reapplyDrivenProperties(s_Reapply);
}

// Returns a rebuilder set up for `controller` and listed as handed out. Taking back is tried only
// when the pool has run dry: with three idle rebuilders, the next three calls do not scan the
// list. Callers do not release the result; Reclaim does.
LayoutRebuilder* TakeRebuilder(RectTransform* controller)
{
    Subscribe();
    if (LayoutRebuilder::s_Rebuilders == nullptr)
    {
        LayoutRebuilder::s_Rebuilders = ObjectPool<LayoutRebuilder>::New(nullptr, nullptr);
        s_HandedOut = Managed::NewList<LayoutRebuilder*>();
    }
    if (LayoutRebuilder::s_Rebuilders->get_countInactive() == 0)
    {
        Reclaim();
    }
    LayoutRebuilder* rebuilder = LayoutRebuilder::s_Rebuilders->Get();
    s_HandedOut->Add(rebuilder);
    LayoutRebuilder::Initialize(rebuilder, controller);
    return rebuilder;
}
} // namespace

// Pooled rebuilders are set up here instead of in a constructor. The hash is taken once, at this
// moment, and is 0 for a null controller.
void LayoutRebuilder::Initialize(LayoutRebuilder* self, RectTransform* controller)
{
    self->m_ToRebuild = controller;
    self->m_CachedHasFromTrasnform = controller != nullptr ? controller->GetHashCode() : 0;
}

// Same filter as WalkChecks::StripDisabled, for callers without a walk's checks at hand.
void LayoutRebuilder::StripDisabledBehavioursFromList(Managed::List<Component*>* components)
{
    for (int32_t i = components->Count() - 1; i >= 0; --i)
    {
        if (!LayoutUtility::IsEnabledForLayout((*components)[i]))
        {
            components->RemoveAt(i);
        }
    }
}

// Lays out at once, without the queue. The given rectangle is taken as the root as it stands:
// there is no climb to an outer group. The rebuilder is not in the layout queue on account of this
// call, so a later Reclaim can pick it up.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* layoutRoot)
{
    if (!VorlaEngine::Object::op_Implicit(layoutRoot))
    {
        return;
    }
    LayoutRebuilder* rebuilder = TakeRebuilder(layoutRoot);
    rebuilder->Rebuild(CanvasUpdate::Layout);
}

// Does its work in the Layout stage and ignores the others. Widths are set before heights are
// calculated, because a height can depend on the width, as with wrapped text. The horizontal
// calculation also gathers the children that the vertical steps of a LayoutGroup reuse.
void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::Layout)
    {
        return;
    }
    PerformLayoutCalculation(m_ToRebuild, &CalculateHorizontal);
    PerformLayoutControl(m_ToRebuild, &SetHorizontal);
    PerformLayoutCalculation(m_ToRebuild, &CalculateVertical);
    PerformLayoutControl(m_ToRebuild, &SetVertical);
}

void LayoutRebuilder::PerformLayoutCalculation(RectTransform* rect, ComponentAction action)
{
    WalkChecks checks;
    Calculate(rect, action, checks);
}

void LayoutRebuilder::PerformLayoutControl(RectTransform* rect, ComponentAction action)
{
    WalkChecks checks;
    Control(rect, action, checks);
}

// Asks about groups only. A self controller on the parent does not size its children, so it must
// not extend the climb.
bool LayoutRebuilder::ValidLayoutGroup(RectTransform* parent)
{
    return HasEnabledComponent(parent, VorlaEngine::Object::TypeOf<ILayoutGroup>());
}

// Accepts groups and self controllers alike, since either gives a pass something to set.
bool LayoutRebuilder::ValidController(RectTransform* layoutRoot)
{
    return HasEnabledComponent(layoutRoot, VorlaEngine::Object::TypeOf<ILayoutController>());
}

// For a text inside group B inside group A, the climb goes from the text to B to A and queues A,
// because a new text size can change B and then A. It stops at the first parent without an enabled
// group, even if there is another group further up.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect)
{
    if (!VorlaEngine::Object::op_Implicit(rect))
    {
        return;
    }
    Subscribe();
    RectTransform* layoutRoot = rect;
    for (;;)
    {
        RectTransform* parent = AsRect(layoutRoot->get_parent());
        if (!ValidLayoutGroup(parent))
        {
            break;
        }
        layoutRoot = parent;
    }
    // No parent group was found and the rectangle controls nothing itself, so a pass would have
    // nothing to set.
    if (layoutRoot == rect && !ValidController(rect))
    {
        return;
    }
    MarkLayoutRootForRebuild(layoutRoot);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(RectTransform* controller)
{
    if (!VorlaEngine::Object::op_Implicit(controller))
    {
        return;
    }
    // Many changes in one frame lead to the same root; the first queues it and the rest end here.
    if (QueuedFor(controller) != nullptr)
    {
        return;
    }
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(
        reinterpret_cast<ICanvasElement*>(TakeRebuilder(controller)));
}

// Target of the delegate made in Subscribe.
void LayoutRebuilder::ReapplyDrivenProperties(RectTransform* driven)
{
    MarkLayoutForRebuild(driven);
}

Transform* LayoutRebuilder::get_transform()
{
    return m_ToRebuild;
}

// Decided by the engine's equality and not by a pointer test, so a rectangle that the engine
// counts as null is reported as destroyed.
bool LayoutRebuilder::IsDestroyed()
{
    return VorlaEngine::Object::op_Equality(m_ToRebuild, nullptr);
}

// Two rebuilders are equal when they serve the same rectangle, whichever pooled objects they are.
bool LayoutRebuilder::Equals(LayoutRebuilder* other)
{
    if (other == nullptr)
    {
        return false;
    }
    return VorlaEngine::Object::op_Equality(m_ToRebuild, other->m_ToRebuild);
}

// A rebuilder without a rectangle, such as one lying in the pool, prints the prefix followed by
// "null".
Managed::String* LayoutRebuilder::ToString()
{
    std::string text = Texts::kLayoutRebuilderPrefix;
    text += m_ToRebuild != nullptr ? Managed::ToUtf8(m_ToRebuild->ToString()) : std::string("null");
    return Managed::NewString(text);
}

namespace
{
using L = LayoutRebuilder;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// The pool, the handed-out list and the delegate are native variables registered as static fields
// of the managed class. MarkLayoutRootForRebuild and the validity checks are not registered and
// stay native.
Managed::Class* const s_LayoutRebuilder =
    Managed::ClassBuilder<L>(kUIImage, "VorlaEngine.UI", "LayoutRebuilder")
        .Implements<ICanvasElement>()
        .Field<&L::m_ToRebuild>("m_ToRebuild", Managed::kFieldPrivate)
        .Field<&L::m_CachedHasFromTrasnform>("m_CachedHasFromTrasnform", Managed::kFieldPrivate)
        .StaticField<ObjectPool<L>*>("s_Rebuilders", &L::s_Rebuilders, Managed::kFieldPrivate)
        .StaticField<Managed::List<L*>*>("s_HandedOut", &s_HandedOut, Managed::kFieldPrivate)
        .Method<&L::MarkLayoutForRebuild>("MarkLayoutForRebuild")
        .Method<&L::ForceRebuildLayoutImmediate>("ForceRebuildLayoutImmediate")
        .Method<&L::ReapplyDrivenProperties>("ReapplyDrivenProperties", Managed::kMethodPrivate)
        .Method<&L::Rebuild>("Rebuild", kVirtual)
        .Method<&L::get_transform>("get_transform", kVirtual)
        .Method<&L::IsDestroyed>("IsDestroyed", kVirtual)
        .Method<&L::Equals>("Equals")
        .Method<&L::GetHashCode>("GetHashCode", kVirtual)
        .Method<&L::ToString>("ToString", kVirtual)
        .StaticField<RectTransform::ReapplyDrivenProperties*>("s_Reapply", &s_Reapply, Managed::kFieldPrivate)
        .Register();

// The comma expression drops the call's result and yields true, which lets the registration run as
// a static initialiser.
const bool s_UnboxedIsDestroyed = (Detail::InterfaceOperation::RegisterUnboxedBody(
                                       Managed::TypeSlot<L>(), "IsDestroyed", Detail::UnboxedBodyOf<&L::IsDestroyed>()),
                                   true);

// Unsubscribes while s_Reapply still holds the delegate that was added, then clears the statics.
// The nulls make Subscribe and TakeRebuilder set everything up again on their next use.
const UIStaticsReset s_Reset(
    []
    {
        if (s_Reapply != nullptr)
        {
            RectTransform::remove_reapplyDrivenProperties(s_Reapply);
        }
        s_Reapply = nullptr;
        LayoutRebuilder::s_Rebuilders = nullptr;
        s_HandedOut = nullptr;
    });
} // namespace
} // namespace VorlaEngine::UI
