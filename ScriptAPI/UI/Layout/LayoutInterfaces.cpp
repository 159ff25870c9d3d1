/*
 * Registers the layout interfaces with the managed type system and defines their native members as
 * calls to the implementing object. A component is reached as a pointer cast to the interface
 * struct; the member then uses an InterfaceOperation, named after itself, to run the object's own
 * method. The registered names, the member names and the names under which components register
 * their methods therefore have to agree.
 */
#include "ScriptAPI/UI/Layout/LayoutInterfaces.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/UI/EventSystems/InterfaceOperation.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
namespace
{
constexpr const char* kNamespace = "VorlaEngine.UI";

// The two calculation steps come before the size questions in use: an element may compute its
// answers in them, and the getters then report what was stored.
Managed::Class* const s_ILayoutElement = Managed::ClassBuilder<ILayoutElement>(kUIImage, kNamespace, "ILayoutElement")
                                             .Interface()
                                             .AbstractMethod<void()>("CalculateLayoutInputHorizontal")
                                             .AbstractMethod<void()>("CalculateLayoutInputVertical")
                                             .AbstractMethod<float()>("get_minWidth")
                                             .AbstractMethod<float()>("get_preferredWidth")
                                             .AbstractMethod<float()>("get_flexibleWidth")
                                             .AbstractMethod<float()>("get_minHeight")
                                             .AbstractMethod<float()>("get_preferredHeight")
                                             .AbstractMethod<float()>("get_flexibleHeight")
                                             .AbstractMethod<int32_t()>("get_layoutPriority")
                                             .Register();

// The base of both controller kinds. The control walk of LayoutRebuilder asks for this interface,
// so it finds groups and self controllers with one query.
Managed::Class* const s_ILayoutController =
    Managed::ClassBuilder<ILayoutController>(kUIImage, kNamespace, "ILayoutController")
        .Interface()
        .AbstractMethod<void()>("SetLayoutHorizontal")
        .AbstractMethod<void()>("SetLayoutVertical")
        .Register();

// Adds no methods; the type itself is the information. LayoutRebuilder tests for it to decide
// whether a parent lays out its children.
Managed::Class* const s_ILayoutGroup = Managed::ClassBuilder<ILayoutGroup>(kUIImage, kNamespace, "ILayoutGroup")
                                           .Interface()
                                           .Implements<ILayoutController>()
                                           .Register();

// Also without methods of its own. The control walk uses the type to run these controllers ahead
// of the others on the same rectangle.
Managed::Class* const s_ILayoutSelfController =
    Managed::ClassBuilder<ILayoutSelfController>(kUIImage, kNamespace, "ILayoutSelfController")
        .Interface()
        .Implements<ILayoutController>()
        .Register();

// Separate from ILayoutElement, so a component can take its rectangle out of a group without
// answering size questions.
Managed::Class* const s_ILayoutIgnorer = Managed::ClassBuilder<ILayoutIgnorer>(kUIImage, kNamespace, "ILayoutIgnorer")
                                             .Interface()
                                             .AbstractMethod<bool()>("get_ignoreLayout")
                                             .Register();

} // namespace

// Defines a member without a result. The static operation is built on the first call and reused by
// later ones for every object, so `this` is passed in with each call. `#Name` turns the member's
// name into the text to look up, which means renaming a member also changes the method it calls.
#define VORLA_LAYOUT_VOID(Interface, Name)                                                                             \
    void Interface::Name()                                                                                             \
    {                                                                                                                  \
        static Detail::InterfaceOperation operation(Managed::TypeSlot<Interface>(), #Name);                            \
        operation.Call(this, nullptr);                                                                                 \
    }

// The same for a member that returns a value. CallValue gives back the plain type, and it is the
// path served by the bodies that RegisterUnboxedBody adds for a class.
#define VORLA_LAYOUT_VALUE(Interface, Type, Name)                                                                      \
    Type Interface::Name()                                                                                             \
    {                                                                                                                  \
        static Detail::InterfaceOperation operation(Managed::TypeSlot<Interface>(), #Name);                            \
        return operation.CallValue<Type>(this);                                                                        \
    }

// One line for each member declared in the header. ILayoutGroup and ILayoutSelfController need
// none, as they inherit both SetLayout members from ILayoutController.
VORLA_LAYOUT_VOID(ILayoutElement, CalculateLayoutInputHorizontal)
VORLA_LAYOUT_VOID(ILayoutElement, CalculateLayoutInputVertical)
VORLA_LAYOUT_VALUE(ILayoutElement, float, get_minWidth)
VORLA_LAYOUT_VALUE(ILayoutElement, float, get_preferredWidth)
VORLA_LAYOUT_VALUE(ILayoutElement, float, get_flexibleWidth)
VORLA_LAYOUT_VALUE(ILayoutElement, float, get_minHeight)
VORLA_LAYOUT_VALUE(ILayoutElement, float, get_preferredHeight)
VORLA_LAYOUT_VALUE(ILayoutElement, float, get_flexibleHeight)
VORLA_LAYOUT_VALUE(ILayoutElement, int32_t, get_layoutPriority)
VORLA_LAYOUT_VOID(ILayoutController, SetLayoutHorizontal)
VORLA_LAYOUT_VOID(ILayoutController, SetLayoutVertical)
VORLA_LAYOUT_VALUE(ILayoutIgnorer, bool, get_ignoreLayout)

#undef VORLA_LAYOUT_VALUE
#undef VORLA_LAYOUT_VOID
} // namespace VorlaEngine::UI
