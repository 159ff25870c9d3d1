#include "ScriptAPI/Engine/Attributes.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Object.h"

#include <string>

namespace VorlaEngine
{
// Each attribute constructor runs System.Attribute's, which sets nothing, before storing.

void RequireComponent::Construct(RequireComponent* self, Managed::TypeObject* requiredComponent)
{
    self->m_Type0 = requiredComponent;
}

void AddComponentMenu::Construct(AddComponentMenu* self, Managed::String* menuName)
{
    ConstructOrdered(self, menuName, 0);
}

void AddComponentMenu::ConstructOrdered(AddComponentMenu* self, Managed::String* menuName, int32_t order)
{
    self->m_AddComponentMenu = menuName;
    self->m_Ordering = order;
}

void ZintraStructAlignmentAttribute::Construct(ZintraStructAlignmentAttribute* self)
{
    self->Align = 1;
}

void TooltipAttribute::Construct(TooltipAttribute* self, Managed::String* text)
{
    self->tooltip = text;
}

void SpaceAttribute::Construct(SpaceAttribute* self, float value)
{
    self->height = value;
}

void RangeAttribute::Construct(RangeAttribute* self, float minValue, float maxValue)
{
    self->min = minValue;
    self->max = maxValue;
}

void TextAreaAttribute::Construct(TextAreaAttribute* self, int32_t minLineCount, int32_t maxLineCount)
{
    self->minLines = minLineCount;
    self->maxLines = maxLineCount;
}

void DefaultValueAttribute::Construct(DefaultValueAttribute* self, Managed::String* value)
{
    self->DefaultValue = value;
}

namespace
{
bool DefaultValuesEqual(Managed::Object* a, Managed::Object* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    const Managed::Class* stringClass = Managed::GetCorlib().string;
    if (Managed::IsInstanceOf(a, stringClass) && Managed::IsInstanceOf(b, stringClass))
    {
        return Managed::StringEquals(reinterpret_cast<Managed::String*>(a), reinterpret_cast<Managed::String*>(b));
    }
    return a == b;
}

// The default hash of an object is its identity; the collector does not move objects.
int32_t IdentityHash(const void* object)
{
    const auto bits = reinterpret_cast<uintptr_t>(object);
    return static_cast<int32_t>(bits ^ (bits >> 32));
}
} // namespace

bool DefaultValueAttribute::Equals(Managed::Object* obj)
{
    if (obj == nullptr || !Managed::IsInstanceOf(obj, Managed::ClassOf<DefaultValueAttribute>()))
    {
        return false;
    }
    return DefaultValuesEqual(DefaultValue, reinterpret_cast<DefaultValueAttribute*>(obj)->DefaultValue);
}

int32_t DefaultValueAttribute::GetHashCode()
{
    if (DefaultValue == nullptr)
    {
        return IdentityHash(this);
    }
    if (!Managed::IsInstanceOf(DefaultValue, Managed::GetCorlib().string))
    {
        return IdentityHash(DefaultValue);
    }
    const std::string text = Managed::ToUtf8(reinterpret_cast<Managed::String*>(DefaultValue));
    return static_cast<int32_t>(std::hash<std::string>()(text));
}

void TypeInferenceRuleAttribute::Construct(TypeInferenceRuleAttribute* self, Managed::String* rule)
{
    self->_rule = rule;
}

namespace
{
using Detail::EnumMember;

EnumMember<TypeInferenceRules> s_TypeInferenceRuleMembers[] = {
    {"TypeReferencedByFirstArgument", TypeInferenceRules::TypeReferencedByFirstArgument},
    {"TypeReferencedBySecondArgument", TypeInferenceRules::TypeReferencedBySecondArgument},
    {"ArrayOfTypeReferencedByFirstArgument", TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument},
    {"TypeOfFirstArgument", TypeInferenceRules::TypeOfFirstArgument},
};
} // namespace

void TypeInferenceRuleAttribute::ConstructFromRule(TypeInferenceRuleAttribute* self, TypeInferenceRules rule)
{
    // The boxed value's text is its member's name.
    for (const EnumMember<TypeInferenceRules>& member : s_TypeInferenceRuleMembers)
    {
        if (member.value == rule)
        {
            self->_rule = Managed::NewString(member.name);
            return;
        }
    }
    self->_rule = Managed::NewString(std::to_string(static_cast<int32_t>(rule)));
}

Managed::ArrayOf<DisallowMultipleComponent*>* AttributeHelperEngine::_disallowMultipleComponentArray = nullptr;
Managed::ArrayOf<ExecuteInEditMode*>* AttributeHelperEngine::_executeInEditModeArray = nullptr;
Managed::ArrayOf<RequireComponent*>* AttributeHelperEngine::_requireComponentArray = nullptr;

namespace
{
using Managed::TypeObject;

// The next class of the attribute walk: the base of type, or null past the walk's end.
TypeObject* WalkStart(TypeObject* type)
{
    return type != nullptr && Managed::GetClassFromSystemType(type) != Managed::ClassOf<MonoBehaviour>() ? type
                                                                                                         : nullptr;
}

TypeObject* WalkNext(TypeObject* type)
{
    const Managed::Class* klass = Managed::GetClassFromSystemType(type);
    Managed::Class* parent = klass != nullptr ? klass->parent : nullptr;
    return parent != nullptr ? WalkStart(static_cast<TypeObject*>(Managed::GetSystemType(parent))) : nullptr;
}

template <class A>
Managed::Array* DeclaredAttributes(TypeObject* type)
{
    return Managed::GetCustomAttributesOfType(type, Object::TypeOf(Managed::ClassOf<A>()), false);
}

template <class A>
void EnsureOneElementArray(Managed::ArrayOf<A*>*& slot)
{
    if (slot == nullptr)
    {
        slot = reinterpret_cast<Managed::ArrayOf<A*>*>(Managed::NewArray(Managed::ClassOf<A>(), 1));
    }
}

void EnsureHelperArrays()
{
    EnsureOneElementArray(AttributeHelperEngine::_disallowMultipleComponentArray);
    EnsureOneElementArray(AttributeHelperEngine::_executeInEditModeArray);
    EnsureOneElementArray(AttributeHelperEngine::_requireComponentArray);
}

Managed::ArrayOf<TypeObject*>* NewTypeArray(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<TypeObject*>*>(Managed::NewArray(Managed::GetCorlib().type, length));
}
} // namespace

TypeObject* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeObject* type)
{
    EnsureHelperArrays();
    Managed::Stack<TypeObject*>* stack = Managed::NewStack<TypeObject*>();
    for (TypeObject* walk = WalkStart(type); walk != nullptr; walk = WalkNext(walk))
    {
        stack->Push(walk);
    }
    while (stack->Count() > 0)
    {
        TypeObject* candidate = stack->Pop();
        if (Managed::GetArrayLength(DeclaredAttributes<DisallowMultipleComponent>(candidate)) != 0)
        {
            return candidate;
        }
    }
    return nullptr;
}

Managed::ArrayOf<TypeObject*>* AttributeHelperEngine::GetRequiredComponents(TypeObject* klass)
{
    EnsureHelperArrays();
    Managed::List<TypeObject*>* list = nullptr;
    for (TypeObject* walk = WalkStart(klass); walk != nullptr; walk = WalkNext(walk))
    {
        Managed::Array* attributes = DeclaredAttributes<RequireComponent>(walk);
        const int32_t count = Managed::GetArrayLength(attributes);
        for (int32_t i = 0; i < count; ++i)
        {
            auto* attribute = Managed::ArrayAt<RequireComponent*>(attributes, i);
            if (list == nullptr)
            {
                const Managed::Class* walked = Managed::GetClassFromSystemType(walk);
                if (count == 1 && walked->parent == Managed::ClassOf<MonoBehaviour>())
                {
                    Managed::ArrayOf<TypeObject*>* slots = NewTypeArray(3);
                    TypeObject** elements = slots->Elements();
                    elements[0] = attribute->m_Type0;
                    elements[1] = attribute->m_Type1;
                    elements[2] = attribute->m_Type2;
                    return slots;
                }
                list = Managed::NewList<TypeObject*>();
            }
            for (TypeObject* required : {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2})
            {
                if (required != nullptr)
                {
                    list->Add(required);
                }
            }
        }
    }
    if (list == nullptr)
    {
        return nullptr;
    }
    Managed::ArrayOf<TypeObject*>* result = NewTypeArray(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        result->Elements()[i] = (*list)[i];
    }
    return result;
}

bool AttributeHelperEngine::CheckIsEditorScript(TypeObject* klass)
{
    EnsureHelperArrays();
    for (TypeObject* walk = WalkStart(klass); walk != nullptr; walk = WalkNext(walk))
    {
        if (Managed::GetArrayLength(DeclaredAttributes<ExecuteInEditMode>(walk)) != 0)
        {
            return true;
        }
    }
    return false;
}

namespace
{
constexpr const char* kInternalNamespace = "VorlaEngineInternal";

// The constructor of a class without fields of its own: its base's, which sets nothing.
template <class A>
void ConstructNothing(A*)
{
}

// A sealed marker attribute without fields.
template <class A>
Managed::Class* RegisterMarker(const char* namespaze, const char* name)
{
    return Managed::ClassBuilder<A>(kEngineImage, namespaze, name)
        .template Parent<Managed::AttributeObject>()
        .Flags(Managed::kClassSealed)
        .template Constructor<&ConstructNothing<A>>()
        .Register();
}

Managed::Class* const s_RequireComponent =
    Managed::ClassBuilder<RequireComponent>(kEngineImage, "VorlaEngine", "RequireComponent")
        .Parent<Managed::AttributeObject>()
        .Flags(Managed::kClassSealed)
        .Field<&RequireComponent::m_Type0>("m_Type0")
        .Field<&RequireComponent::m_Type1>("m_Type1")
        .Field<&RequireComponent::m_Type2>("m_Type2")
        .Constructor<&RequireComponent::Construct>()
        .Register();

Managed::Class* const s_DisallowMultipleComponent =
    RegisterMarker<DisallowMultipleComponent>("VorlaEngine", "DisallowMultipleComponent");
Managed::Class* const s_ExecuteInEditMode = RegisterMarker<ExecuteInEditMode>("VorlaEngine", "ExecuteInEditMode");
Managed::Class* const s_HideInInspector = RegisterMarker<HideInInspector>("VorlaEngine", "HideInInspector");
Managed::Class* const s_RPC = RegisterMarker<RPC>("VorlaEngine", "RPC");
Managed::Class* const s_ImageEffectOpaque = RegisterMarker<ImageEffectOpaque>("VorlaEngine", "ImageEffectOpaque");
Managed::Class* const s_ImageEffectTransformsToLDR =
    RegisterMarker<ImageEffectTransformsToLDR>("VorlaEngine", "ImageEffectTransformsToLDR");
Managed::Class* const s_SerializePrivateVariables =
    RegisterMarker<SerializePrivateVariables>("VorlaEngine", "SerializePrivateVariables");
Managed::Class* const s_WrapperlessIcall = RegisterMarker<WrapperlessIcall>("VorlaEngine", "WrapperlessIcall");
Managed::Class* const s_WritableAttribute = RegisterMarker<WritableAttribute>("VorlaEngine", "WritableAttribute");
Managed::Class* const s_AssemblyIsEditorAssembly =
    RegisterMarker<AssemblyIsEditorAssembly>("VorlaEngine", "AssemblyIsEditorAssembly");
Managed::Class* const s_SelectionBaseAttribute =
    RegisterMarker<SelectionBaseAttribute>("VorlaEngine", "SelectionBaseAttribute");
Managed::Class* const s_SharedBetweenAnimatorsAttribute =
    RegisterMarker<SharedBetweenAnimatorsAttribute>("VorlaEngine", "SharedBetweenAnimatorsAttribute");
Managed::Class* const s_ExcludeFromDocsAttribute =
    RegisterMarker<ExcludeFromDocsAttribute>("VorlaEngine.Internal", "ExcludeFromDocsAttribute");

Managed::Class* const s_AddComponentMenu =
    Managed::ClassBuilder<AddComponentMenu>(kEngineImage, "VorlaEngine", "AddComponentMenu")
        .Parent<Managed::AttributeObject>()
        .Flags(Managed::kClassSealed)
        .Field<&AddComponentMenu::m_AddComponentMenu>("m_AddComponentMenu", Managed::kFieldPrivate)
        .Field<&AddComponentMenu::m_Ordering>("m_Ordering", Managed::kFieldPrivate)
        .Constructor<&AddComponentMenu::Construct>()
        .Constructor<&AddComponentMenu::ConstructOrdered>()
        .Register();

Managed::Class* const s_ZintraStructAlignment =
    Managed::ClassBuilder<ZintraStructAlignmentAttribute>(kEngineImage, "VorlaEngine", "ZintraStructAlignmentAttribute")
        .Parent<Managed::AttributeObject>()
        .Flags(Managed::kClassSealed)
        .Field<&ZintraStructAlignmentAttribute::Align>("Align")
        .Constructor<&ZintraStructAlignmentAttribute::Construct>()
        .Register();

Managed::Class* const s_PropertyAttribute =
    Managed::ClassBuilder<PropertyAttribute>(kEngineImage, "VorlaEngine", "PropertyAttribute")
        .Parent<Managed::AttributeObject>()
        .Abstract()
        .Constructor<&ConstructNothing<PropertyAttribute>>()
        .Register();

Managed::Class* const s_TooltipAttribute =
    Managed::ClassBuilder<TooltipAttribute>(kEngineImage, "VorlaEngine", "TooltipAttribute")
        .Parent<PropertyAttribute>()
        .Flags(Managed::kClassSealed)
        .Field<&TooltipAttribute::tooltip>("tooltip")
        .Constructor<&TooltipAttribute::Construct>()
        .Register();

Managed::Class* const s_SpaceAttribute =
    Managed::ClassBuilder<SpaceAttribute>(kEngineImage, "VorlaEngine", "SpaceAttribute")
        .Parent<PropertyAttribute>()
        .Flags(Managed::kClassSealed)
        .Field<&SpaceAttribute::height>("height")
        .Constructor<&SpaceAttribute::Construct>()
        .Register();

Managed::Class* const s_RangeAttribute =
    Managed::ClassBuilder<RangeAttribute>(kEngineImage, "VorlaEngine", "RangeAttribute")
        .Parent<PropertyAttribute>()
        .Flags(Managed::kClassSealed)
        .Field<&RangeAttribute::min>("min")
        .Field<&RangeAttribute::max>("max")
        .Constructor<&RangeAttribute::Construct>()
        .Register();

Managed::Class* const s_TextAreaAttribute =
    Managed::ClassBuilder<TextAreaAttribute>(kEngineImage, "VorlaEngine", "TextAreaAttribute")
        .Parent<PropertyAttribute>()
        .Flags(Managed::kClassSealed)
        .Field<&TextAreaAttribute::minLines>("minLines")
        .Field<&TextAreaAttribute::maxLines>("maxLines")
        .Constructor<&TextAreaAttribute::Construct>()
        .Register();

Managed::Class* const s_DefaultValueAttribute =
    Managed::ClassBuilder<DefaultValueAttribute>(kEngineImage, "VorlaEngine.Internal", "DefaultValueAttribute")
        .Parent<Managed::AttributeObject>()
        .Field<&DefaultValueAttribute::DefaultValue>("DefaultValue", Managed::kFieldPrivate)
        .Constructor<&DefaultValueAttribute::Construct>()
        .Method<&DefaultValueAttribute::get_Value>("get_Value")
        .VirtualMethod<&DefaultValueAttribute::Equals>("Equals")
        .VirtualMethod<&DefaultValueAttribute::GetHashCode>("GetHashCode")
        .Register();

Managed::Class* const s_TypeInferenceRules =
    Detail::RegisterEnum(kInternalNamespace, "TypeInferenceRules", s_TypeInferenceRuleMembers);

Managed::Class* const s_TypeInferenceRuleAttribute =
    Managed::ClassBuilder<TypeInferenceRuleAttribute>(kEngineImage, kInternalNamespace, "TypeInferenceRuleAttribute")
        .Parent<Managed::AttributeObject>()
        .Flags(Managed::kClassSealed)
        .Field<&TypeInferenceRuleAttribute::_rule>("_rule", Managed::kFieldPrivate)
        .Constructor<&TypeInferenceRuleAttribute::Construct>()
        .Constructor<&TypeInferenceRuleAttribute::ConstructFromRule>()
        .VirtualMethod<&TypeInferenceRuleAttribute::ToString>("ToString")
        .Register();

Managed::Class* const s_GenericStack =
    Managed::ClassBuilder<GenericStack>(kEngineImage, kInternalNamespace, "GenericStack")
        .Parent<Managed::ObjectStack>()
        .Constructor<&ConstructNothing<GenericStack>>()
        .Register();

Managed::Class* const s_UserAuthorizationDialog =
    Managed::ClassBuilder<UserAuthorizationDialog>(kEngineImage, "VorlaEngine", "UserAuthorizationDialog")
        .Parent<MonoBehaviour>()
        .Field<&UserAuthorizationDialog::windowRect>("windowRect", Managed::kFieldPrivate)
        .Method<&UserAuthorizationDialog::Start>("Start", Managed::kMethodPrivate)
        .Method<&UserAuthorizationDialog::OnGUI>("OnGUI", Managed::kMethodPrivate)
        .Method<&UserAuthorizationDialog::DoUserAuthorizationDialog>("DoUserAuthorizationDialog",
                                                                     Managed::kMethodPrivate)
        .Register();

using H = AttributeHelperEngine;
constexpr uint32_t kPrivateStatic = Managed::kFieldPrivate;

Managed::Class* const s_AttributeHelperEngine =
    Managed::ClassBuilder<H>(kEngineImage, "VorlaEngine", "AttributeHelperEngine")
        .StaticClass()
        .StaticField<Managed::ArrayOf<DisallowMultipleComponent*>*>("_disallowMultipleComponentArray",
                                                                    &H::_disallowMultipleComponentArray, kPrivateStatic)
        .StaticField<Managed::ArrayOf<ExecuteInEditMode*>*>("_executeInEditModeArray", &H::_executeInEditModeArray,
                                                            kPrivateStatic)
        .StaticField<Managed::ArrayOf<RequireComponent*>*>("_requireComponentArray", &H::_requireComponentArray,
                                                           kPrivateStatic)
        .Method<&H::GetParentTypeDisallowingMultipleInclusion>("GetParentTypeDisallowingMultipleInclusion",
                                                               Managed::kMethodPrivate)
        .Method<&H::GetRequiredComponents>("GetRequiredComponents", Managed::kMethodPrivate)
        .Method<&H::CheckIsEditorScript>("CheckIsEditorScript", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
