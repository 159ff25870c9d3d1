#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"

// The attribute classes the engine reads from script classes (required components, multiple
// inclusion, edit mode, menus and field display), the queries native code runs over them when it
// adds a script component, and the small remaining classes of the group. Every attribute is a plain
// record: its constructor stores its arguments. In C++ registrations an attribute with one argument
// takes it as the attribute's text: `.Attribute<RequireComponent>("VorlaEngine.Transform")` names
// the required class by its full name.
namespace VorlaEngine
{
struct RequireComponent : Managed::AttributeObject
{
    Managed::TypeObject* m_Type0;
    Managed::TypeObject* m_Type1;
    Managed::TypeObject* m_Type2;

    static void Construct(RequireComponent* self, Managed::TypeObject* requiredComponent);
};

struct DisallowMultipleComponent : Managed::AttributeObject
{
};

struct ExecuteInEditMode : Managed::AttributeObject
{
};

struct AddComponentMenu : Managed::AttributeObject
{
    Managed::String* m_AddComponentMenu;
    int32_t m_Ordering;

    static void Construct(AddComponentMenu* self, Managed::String* menuName);
    static void ConstructOrdered(AddComponentMenu* self, Managed::String* menuName, int32_t order);
};

// The image-effect marks the camera's image filters look for: run in the opaque stage, and turn a
// high-dynamic-range image into a low one.
struct ImageEffectOpaque : Managed::AttributeObject
{
};

struct ImageEffectTransformsToLDR : Managed::AttributeObject
{
};

// Marks a script method that other peers of a network game may call on its network view.
struct RPC : Managed::AttributeObject
{
};

struct HideInInspector : Managed::AttributeObject
{
};

struct SerializePrivateVariables : Managed::AttributeObject
{
};

struct WrapperlessIcall : Managed::AttributeObject
{
};

struct ZintraStructAlignmentAttribute : Managed::AttributeObject
{
    int32_t Align;

    static void Construct(ZintraStructAlignmentAttribute* self);
};

struct WritableAttribute : Managed::AttributeObject
{
};

struct AssemblyIsEditorAssembly : Managed::AttributeObject
{
};

struct PropertyAttribute : Managed::AttributeObject
{
};

struct TooltipAttribute : PropertyAttribute
{
    Managed::String* tooltip;

    static void Construct(TooltipAttribute* self, Managed::String* text);
};

struct SpaceAttribute : PropertyAttribute
{
    float height;

    static void Construct(SpaceAttribute* self, float value);
};

struct RangeAttribute : PropertyAttribute
{
    float min;
    float max;

    static void Construct(RangeAttribute* self, float minValue, float maxValue);
};

struct TextAreaAttribute : PropertyAttribute
{
    int32_t minLines;
    int32_t maxLines;

    static void Construct(TextAreaAttribute* self, int32_t minLineCount, int32_t maxLineCount);
};

struct SelectionBaseAttribute : Managed::AttributeObject
{
};

struct SharedBetweenAnimatorsAttribute : Managed::AttributeObject
{
};

// VorlaEngine.Internal.DefaultValueAttribute.
struct DefaultValueAttribute : Managed::AttributeObject
{
    Managed::Object* DefaultValue;

    static void Construct(DefaultValueAttribute* self, Managed::String* value);

    Managed::Object* get_Value() { return DefaultValue; }

    // Another default-value attribute with an equal value (both null counts as equal).
    bool Equals(Managed::Object* obj);
    int32_t GetHashCode();
};

// VorlaEngine.Internal.ExcludeFromDocsAttribute.
struct ExcludeFromDocsAttribute : Managed::AttributeObject
{
};

// VorlaEngineInternal.TypeInferenceRules.
enum class TypeInferenceRules : int32_t
{
    TypeReferencedByFirstArgument = 0,
    TypeReferencedBySecondArgument = 1,
    ArrayOfTypeReferencedByFirstArgument = 2,
    TypeOfFirstArgument = 3,
};

// VorlaEngineInternal.TypeInferenceRuleAttribute.
struct TypeInferenceRuleAttribute : Managed::AttributeObject
{
    Managed::String* _rule;

    static void Construct(TypeInferenceRuleAttribute* self, Managed::String* rule);
    // The member's name, taken from the boxed value's text.
    static void ConstructFromRule(TypeInferenceRuleAttribute* self, TypeInferenceRules rule);

    Managed::String* ToString() { return _rule; }
};

// VorlaEngineInternal.GenericStack: the class library's object stack.
struct GenericStack : Managed::ObjectStack
{
};

// A behaviour that asks for the user's authorization; it does nothing on this platform.
class UserAuthorizationDialog : public MonoBehaviour
{
public:
    Rect windowRect;

    void Start() {}

    void OnGUI() {}

    void DoUserAuthorizationDialog(int32_t) {}
};

// The queries native code calls with a script class's System.Type when it adds a script component.
// Each walks the type and its bases up to, not including, VorlaEngine.MonoBehaviour.
struct AttributeHelperEngine
{
    static Managed::ArrayOf<DisallowMultipleComponent*>* _disallowMultipleComponentArray;
    static Managed::ArrayOf<ExecuteInEditMode*>* _executeInEditModeArray;
    static Managed::ArrayOf<RequireComponent*>* _requireComponentArray;

    // The most basic class of the walk that carries DisallowMultipleComponent, or null.
    static Managed::TypeObject* GetParentTypeDisallowingMultipleInclusion(Managed::TypeObject* type);
    // The types the walk's RequireComponent attributes name, or null for none. A class directly
    // below MonoBehaviour with exactly one such attribute gets its three slots, nulls included.
    static Managed::ArrayOf<Managed::TypeObject*>* GetRequiredComponents(Managed::TypeObject* klass);
    static bool CheckIsEditorScript(Managed::TypeObject* klass);
};
} // namespace VorlaEngine
