/*
 * Gathers elements in a layout set and a graphic set and rebuilds them in one pass when the
 * canvases are about to render. The static calls reach the sets through an instance made on
 * demand, whose construction subscribes PerformUpdate. That pass drops dead elements, sorts the
 * layout set by depth and gives each set to RunStage once per stage. One flag per half of the pass
 * tells the register and unregister methods when a set is being walked and which changes to
 * refuse.
 */
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"

#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Reflection.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/InstanceCheck.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"
#include "ScriptAPI/UI/UITexts.h"

#include <cstdio>
#include <string>

namespace VorlaEngine::UI
{
CanvasUpdateRegistry* CanvasUpdateRegistry::s_Instance = nullptr;
const CanvasUpdateRegistry::ElementSet::Comparison CanvasUpdateRegistry::s_SortLayoutFunction =
    &CanvasUpdateRegistry::SortLayoutList;

namespace
{
// The delegate PerformUpdate is subscribed with, kept to unsubscribe it.
Canvas::WillRenderCanvases* s_Subscription = nullptr;
// Both true for a null or destroyed element; made by the first pass.
CanvasUpdateRegistry::ElementSet::Predicate s_LayoutPredicate = nullptr;
CanvasUpdateRegistry::ElementSet::Predicate s_GraphicPredicate = nullptr;

bool NullOrDestroyed(ICanvasElement* element)
{
    // The null test has to come first, because IsDestroyed is called on the element itself.
    return element == nullptr || element->IsDestroyed();
}

// The element's own ToString, the most derived one, or its class name.
std::string ElementText(ICanvasElement* element)
{
    if (element == nullptr)
    {
        return "null";
    }
    for (const Managed::Class* klass = Managed::GetObjectClass(element); klass != nullptr; klass = klass->parent)
    {
        for (const Managed::Method* method : klass->methods)
        {
            // The method is invoked on the element without arguments, so static methods and
            // overloads with parameters do not qualify.
            if (method->name != "ToString" || method->GetParamCount() != 0 || method->IsStatic())
            {
                continue;
            }
            Managed::Object* exception = nullptr;
            Managed::Object* text = Managed::Invoke(method, element, nullptr, 0, &exception);
            if (exception == nullptr && text != nullptr)
            {
                return Managed::ToUtf8(reinterpret_cast<Managed::String*>(text));
            }
            // A ToString that throws or returns null ends the search: the class name is used, and
            // the parents' versions are not tried.
            return Managed::GetClassFullName(Managed::GetObjectClass(element));
        }
    }
    return Managed::GetClassFullName(Managed::GetObjectClass(element));
}

void LogFormatted(const char* format, ICanvasElement* element)
{
    const std::string argument = ElementText(element);
    // The first call only measures. For the format "bad %s" and the argument "Box" it returns 7,
    // the string gets 7 characters, and the second call is allowed 8 so that the terminator lands
    // on the string's own. The format must take exactly one string argument.
    const int size = std::snprintf(nullptr, 0, format, argument.c_str());
    std::string text(size > 0 ? size_t(size) : 0u, '\0');
    std::snprintf(text.data(), text.size() + 1, format, argument.c_str());
    Debug::LogError(Managed::NewString(text));
}

// Compares names only and looks at this class alone, not its parents. With overloads the first one
// listed wins, and without a match the result is null.
const Managed::Method* FindMethod(Managed::Class* klass, const char* name)
{
    for (const Managed::Method* method : klass->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// Clears a flag however its scope ends, a native error escaping from a rebuild included.
struct FlagScope
{
    explicit FlagScope(bool& flag)
        : m_Flag(flag)
    {
        m_Flag = true;
    }

    ~FlagScope() { m_Flag = false; }

    // A copy would clear the flag at the end of its own life, while the first scope still needs it
    // set.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

    bool& m_Flag;
};
} // namespace

void ICanvasElement::Rebuild(CanvasUpdate executing)
{
    // The operation is a function static, so it is set up on the first call and shared by all
    // elements; the object to act on is passed with each call.
    static Detail::InterfaceOperation operation(Managed::TypeSlot<ICanvasElement>(), "Rebuild");
    // Arguments travel as pointers to their values. The array points at the local parameter, which
    // lives until the call returns.
    void* args[] = {&executing};
    operation.Call(this, args);
}

Transform* ICanvasElement::get_transform()
{
    static Detail::InterfaceOperation operation(Managed::TypeSlot<ICanvasElement>(), "get_transform");
    return reinterpret_cast<Transform*>(operation.Call(this, nullptr));
}

bool ICanvasElement::IsDestroyed()
{
    static Detail::InterfaceOperation operation(Managed::TypeSlot<ICanvasElement>(), "IsDestroyed");
    return operation.CallValue<bool>(this);
}

void CanvasUpdateRegistry::Construct(CanvasUpdateRegistry* self)
{
    self->m_LayoutRebuildQueue = ElementSet::New();
    self->m_GraphicRebuildQueue = ElementSet::New();
    const Managed::Method* perform = FindMethod(Managed::ClassOf<CanvasUpdateRegistry>(), "PerformUpdate");
    // The delegate is kept because ResetInstance needs the same one to unsubscribe. Subscribing
    // comes last, when both queues exist, since PerformUpdate uses them without a null test.
    s_Subscription = reinterpret_cast<Canvas::WillRenderCanvases*>(
        Managed::NewDelegate(Managed::ClassOf<Canvas::WillRenderCanvases>(), self, perform));
    Canvas::add_willRenderCanvases(s_Subscription);
}

CanvasUpdateRegistry* CanvasUpdateRegistry::get_instance()
{
    if (s_Instance == nullptr)
    {
        auto* registry =
            reinterpret_cast<CanvasUpdateRegistry*>(Managed::NewObject(Managed::ClassOf<CanvasUpdateRegistry>()));
        // The class registers no constructor, so the new object is set up by this direct call.
        // s_Instance is assigned only afterwards, so other callers do not find a registry without
        // queues.
        Construct(registry);
        s_Instance = registry;
    }
    return s_Instance;
}

// Does nothing harmful when no registry was made. Elements still queued are forgotten with the old
// instance, and the next get_instance builds and subscribes a new one. The two predicates stay, as
// they hold no state of the instance.
void CanvasUpdateRegistry::ResetInstance()
{
    if (s_Subscription != nullptr)
    {
        Canvas::remove_willRenderCanvases(s_Subscription);
        s_Subscription = nullptr;
    }
    s_Instance = nullptr;
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
}

// The queues are guarded by separate flags, so the outcome can differ: during the layout stages
// the element stays in the layout queue, with an error logged, but still leaves the graphic queue.
void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry* registry = get_instance();
    registry->InternalUnRegisterCanvasElementForLayoutRebuild(element);
    registry->InternalUnRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    // Even this query creates and subscribes the registry when there is none yet.
    return get_instance()->m_PerformingLayoutUpdate;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    return get_instance()->m_PerformingGraphicUpdate;
}

void CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    // No flag is tested, because a layout rebuild may ask for further elements; RunStage copes by
    // reading the count again on each turn.
    m_LayoutRebuildQueue->Add(element);
}

void CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    if (m_PerformingGraphicUpdate)
    {
        LogFormatted(Texts::kGraphicRebuildDuringRender, element);
        return;
    }
    m_GraphicRebuildQueue->Add(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    if (m_PerformingLayoutUpdate)
    {
        LogFormatted(Texts::kUnregisterDuringRebuild, element);
        return;
    }
    m_LayoutRebuildQueue->Remove(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    if (m_PerformingGraphicUpdate)
    {
        LogFormatted(Texts::kUnregisterDuringRebuild, element);
        return;
    }
    m_GraphicRebuildQueue->Remove(element);
}

bool CanvasUpdateRegistry::ObjectValidForUpdate(ICanvasElement* element)
{
    if (element == nullptr)
    {
        return false;
    }
    if (Managed::IsInstanceOf(element, Managed::ClassOf<VorlaEngine::Object>()))
    {
        return VorlaEngine::Object::op_Implicit(reinterpret_cast<VorlaEngine::Object*>(element));
    }
    return true;
}

// Gives the depth in the hierarchy: a root has 0, its child 1, a grandchild 2. A null or dead
// transform also counts as 0, so it sorts with the roots.
int32_t CanvasUpdateRegistry::ParentCount(Transform* child)
{
    if (!VorlaEngine::Object::op_Implicit(child))
    {
        return 0;
    }
    int32_t count = 0;
    for (Transform* parent = child->get_parent(); VorlaEngine::Object::op_Implicit(parent);
         parent = parent->get_parent())
    {
        ++count;
    }
    return count;
}

int32_t CanvasUpdateRegistry::SortLayoutList(ICanvasElement* x, ICanvasElement* y)
{
    // A negative result puts x first: depth 1 against depth 3 gives -2, so the parent is laid out
    // before its descendants. Neither element is tested for null, so the sort relies on RemoveAll
    // having run before it.
    return ParentCount(x->get_transform()) - ParentCount(y->get_transform());
}

void CanvasUpdateRegistry::RunStage(ElementSet* queue, CanvasUpdate stage)
{
    Detail::InstanceCheck isEngineObject(Managed::ClassOf<VorlaEngine::Object>());
    // Count is read on every turn since a Rebuild can make the layout queue grow. The sort is not
    // repeated, so such late elements are not placed by depth.
    for (int32_t j = 0; j < queue->Count(); ++j)
    {
        ICanvasElement* element = (*queue)[j];
        try
        {
            // ObjectValidForUpdate, with the class check shared along the queue.
            const bool valid = element != nullptr &&
                               (!isEngineObject(reinterpret_cast<const Managed::Object*>(element)) ||
                                VorlaEngine::Object::op_Implicit(reinterpret_cast<VorlaEngine::Object*>(element)));
            if (valid)
            {
                element->Rebuild(stage);
            }
        }
        catch (const Managed::ManagedException& exception)
        {
            // The try block surrounds a single element, so one that throws is logged and the rest
            // of the queue still runs. Only managed exceptions are handled; others leave the pass
            // through FlagScope.
            Transform* context = nullptr;
            try
            {
                // get_transform runs the element's own code and can throw as well. The first
                // exception is then logged without a context instead of being lost.
                context = element != nullptr ? element->get_transform() : nullptr;
            }
            catch (const Managed::ManagedException&)
            {
                context = nullptr;
            }
            Debug::LogException(reinterpret_cast<Managed::ExceptionObject*>(exception.GetObject()), context);
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    // This return must stay ahead of the FlagScope objects: an inner call that created one would
    // clear the flag of the outer pass on its way out.
    if (m_PerformingLayoutUpdate || m_PerformingGraphicUpdate)
    {
        Debug::LogError(Managed::NewString(Texts::kNestedCanvasUpdate));
        return;
    }
    if (s_LayoutPredicate == nullptr)
    {
        s_LayoutPredicate = &NullOrDestroyed;
        s_GraphicPredicate = &NullOrDestroyed;
    }
    {
        // Set before the cleaning, because IsDestroyed runs element code that must not unregister
        // from the layout queue while RemoveAll walks it.
        FlagScope layout(m_PerformingLayoutUpdate);
        m_LayoutRebuildQueue->RemoveAll(s_LayoutPredicate);
        m_GraphicRebuildQueue->RemoveAll(s_GraphicPredicate);
        m_LayoutRebuildQueue->Sort(s_SortLayoutFunction);
        // Each stage covers the whole queue before the next begins. For A and its child B the
        // order is A and B in Prelayout, then A and B in Layout, then both in PostLayout.
        for (CanvasUpdate stage : {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout})
        {
            RunStage(m_LayoutRebuildQueue, stage);
        }
        // Emptied while the flag is still set; the flag falls at the end of this block, before the
        // graphic half starts.
        m_LayoutRebuildQueue->Clear();
    }
    // Graphic requests made by the layout stages are already queued and run in this same pass.
    // Layout requests made from here on enter the emptied layout queue and wait for the next pass.
    FlagScope graphic(m_PerformingGraphicUpdate);
    for (CanvasUpdate stage : {CanvasUpdate::PreRender, CanvasUpdate::LatePreRender})
    {
        RunStage(m_GraphicRebuildQueue, stage);
    }
    // Runs before the scope ends, so the graphic queue is empty again by the time new requests are
    // accepted.
    m_GraphicRebuildQueue->Clear();
}

namespace
{
using R = CanvasUpdateRegistry;
constexpr const char* kNamespace = "VorlaEngine.UI";

// Pairs each stage with the name managed code sees, so a stage added to the enum needs an entry
// here too.
Detail::EnumMember<CanvasUpdate> s_Stages[] = {
    {"Prelayout", CanvasUpdate::Prelayout},         {"Layout", CanvasUpdate::Layout},
    {"PostLayout", CanvasUpdate::PostLayout},       {"PreRender", CanvasUpdate::PreRender},
    {"LatePreRender", CanvasUpdate::LatePreRender}, {"MaxUpdateValue", CanvasUpdate::MaxUpdateValue}};
Managed::Class* const s_CanvasUpdate = Detail::RegisterEnum(kNamespace, "CanvasUpdate", s_Stages);

// The names must match the strings given to InterfaceOperation above, and those of the
// implementing classes.
Managed::Class* const s_ICanvasElement = Managed::ClassBuilder<ICanvasElement>(kUIImage, kNamespace, "ICanvasElement")
                                             .Interface()
                                             .AbstractMethod<void(CanvasUpdate)>("Rebuild")
                                             .AbstractMethod<Transform*()>("get_transform")
                                             .AbstractMethod<bool()>("IsDestroyed")
                                             .Register();

// Construct looks up PerformUpdate by its registered name, so the entry and that string have to
// change together.
Managed::Class* const s_CanvasUpdateRegistry =
    Managed::ClassBuilder<R>(kUIImage, kNamespace, "CanvasUpdateRegistry")
        .StaticField<R*>("s_Instance", &R::s_Instance, Managed::kFieldPrivate)
        .Field<&R::m_PerformingLayoutUpdate>("m_PerformingLayoutUpdate", Managed::kFieldPrivate)
        .Field<&R::m_PerformingGraphicUpdate>("m_PerformingGraphicUpdate", Managed::kFieldPrivate)
        .Field<&R::m_LayoutRebuildQueue>("m_LayoutRebuildQueue", Managed::kFieldPrivate)
        .Field<&R::m_GraphicRebuildQueue>("m_GraphicRebuildQueue", Managed::kFieldPrivate)
        .Method<&R::get_instance>("get_instance")
        .Method<&R::RegisterCanvasElementForLayoutRebuild>("RegisterCanvasElementForLayoutRebuild")
        .Method<&R::RegisterCanvasElementForGraphicRebuild>("RegisterCanvasElementForGraphicRebuild")
        .Method<&R::UnRegisterCanvasElementForRebuild>("UnRegisterCanvasElementForRebuild")
        .Method<&R::IsRebuildingLayout>("IsRebuildingLayout")
        .Method<&R::IsRebuildingGraphics>("IsRebuildingGraphics")
        .Method<&R::PerformUpdate>("PerformUpdate", Managed::kMethodPrivate)
        .Register();

// Hands ResetInstance to the shared reset of the UI statics, so the subscription and the instance
// go together.
const UIStaticsReset s_Reset(&CanvasUpdateRegistry::ResetInstance);
} // namespace
} // namespace VorlaEngine::UI
