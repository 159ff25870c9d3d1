#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"

#include "Platform/Managed/Corlib.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace FieldTest
{
using Managed::ClassBuilder;

namespace
{
// Native values of wrapper objects; kept for the process, as the tests make few.
std::deque<RectOffsetValue> g_Offsets;
std::deque<GUIStyleValue> g_Styles;
std::map<int32_t, ScriptingGCHandle> g_EngineObjects;

struct SerializeFieldAttribute : Managed::Object
{
};

struct SerializePrivateVariablesAttribute : Managed::Object
{
};

struct ISerializationCallbackReceiver
{
};

struct DelegateBase : Managed::Object
{
};

void InnerCtor(Inner*)
{
    ++Inner::s_Constructed;
}

constexpr const char* kEngine = "VorlaEngine.dll";
constexpr const char* kGame = "Assembly-CSharp.dll";

Managed::Class* const s_EngineObject = ClassBuilder<EngineObject>(kEngine, "VorlaEngine", "Object")
                                           .Field<&EngineObject::m_InstanceID>("m_InstanceID", Managed::kFieldPrivate)
                                           .Field<&EngineObject::m_CachedPtr>("m_CachedPtr", Managed::kFieldPrivate)
                                           .Register();
Managed::Class* const s_MonoBehaviour =
    ClassBuilder<MonoBehaviour>(kEngine, "VorlaEngine", "MonoBehaviour").Parent<EngineObject>().Register();
Managed::Class* const s_Texture =
    ClassBuilder<Texture>(kEngine, "VorlaEngine", "Texture").Parent<EngineObject>().Register();
Managed::Class* const s_Mesh = ClassBuilder<Mesh>(kEngine, "VorlaEngine", "Mesh").Parent<EngineObject>().Register();
Managed::Class* const s_SerializeField =
    ClassBuilder<SerializeFieldAttribute>(kEngine, "VorlaEngine", "SerializeField").Register();
Managed::Class* const s_SerializePrivate =
    ClassBuilder<SerializePrivateVariablesAttribute>(kEngine, "VorlaEngine", "SerializePrivateVariables").Register();
Managed::Class* const s_Receiver =
    ClassBuilder<ISerializationCallbackReceiver>(kEngine, "VorlaEngine", "ISerializationCallbackReceiver")
        .Interface()
        .AbstractMethod<void()>("OnBeforeSerialize")
        .AbstractMethod<void()>("OnAfterDeserialize")
        .Register();
Managed::Class* const s_Vector3 = ClassBuilder<Vector3>(kEngine, "VorlaEngine", "Vector3")
                                      .Field<&Vector3::x>("x")
                                      .Field<&Vector3::y>("y")
                                      .Field<&Vector3::z>("z")
                                      .Register();
Managed::Class* const s_Vector2 =
    ClassBuilder<Vector2>(kEngine, "VorlaEngine", "Vector2").Field<&Vector2::x>("x").Field<&Vector2::y>("y").Register();
Managed::Class* const s_Color = ClassBuilder<Color>(kEngine, "VorlaEngine", "Color")
                                    .Field<&Color::r>("r")
                                    .Field<&Color::g>("g")
                                    .Field<&Color::b>("b")
                                    .Field<&Color::a>("a")
                                    .Register();
Managed::Class* const s_Color32 = ClassBuilder<Color32>(kEngine, "VorlaEngine", "Color32")
                                      .Field<&Color32::r>("r")
                                      .Field<&Color32::g>("g")
                                      .Field<&Color32::b>("b")
                                      .Field<&Color32::a>("a")
                                      .Register();
Managed::Class* const s_LayerMask =
    ClassBuilder<LayerMask>(kEngine, "VorlaEngine", "LayerMask").Field<&LayerMask::m_Bits>("m_Mask").Register();
Managed::Class* const s_Matrix = ClassBuilder<Matrix4x4>(kEngine, "VorlaEngine", "Matrix4x4").Register();
Managed::Class* const s_RectOffset =
    ClassBuilder<RectOffset>(kEngine, "VorlaEngine", "RectOffset").Constructor<&RectOffset::Ctor>().Register();
Managed::Class* const s_GUIStyle = ClassBuilder<GUIStyle>(kEngine, "VorlaEngine", "GUIStyle")
                                       .Constructor<&GUIStyle::Ctor>()
                                       .Method<&GUIStyle::InternalOnAfterDeserialize>("InternalOnAfterDeserialize")
                                       .Register();
Managed::Class* const s_DelegateBase = ClassBuilder<DelegateBase>(kGame, "Test", "DelegateBase").Register();

Managed::Class* const s_Mood = ClassBuilder<Mood>(kGame, "", "Mood").Register();
Managed::Class* const s_Size = ClassBuilder<Size>(kGame, "", "Size").Register();
Managed::Class* const s_Narrow = ClassBuilder<Narrow>(kGame, "Game", "Narrow").Register();

Managed::Class* const s_Inner = ClassBuilder<Inner>(kGame, "", "Inner")
                                    .Serializable()
                                    .Field<&Inner::m_Value>("m_Value")
                                    .Field<&Inner::m_Texture>("m_Texture")
                                    .Constructor<&InnerCtor>()
                                    .Register();
Managed::Class* const s_Point =
    ClassBuilder<Point>(kGame, "", "Point").Serializable().Field<&Point::x>("x").Field<&Point::y>("y").Register();
Managed::Class* const s_Empty = ClassBuilder<Empty>(kGame, "", "Empty").Serializable().Register();

Managed::Class* const s_RuleBase = ClassBuilder<RuleBase>(kGame, "", "RuleBase")
                                       .Parent<MonoBehaviour>()
                                       .Field<&RuleBase::m_BaseValue>("m_BaseValue")
                                       .Register();
Managed::Class* const s_GameEvent = ClassBuilder<GameEvent>(kGame, "", "GameEvent").Parent<DelegateBase>().Register();
Managed::Class* const s_Rules =
    ClassBuilder<Rules>(kGame, "", "Rules")
        .Parent<RuleBase>()
        .StaticField("s_Static", &Rules::s_Static)
        .Field<&Rules::m_Public>("m_Public")
        .Field<&Rules::m_ReadOnly>("m_ReadOnly", Managed::kFieldPublic | Managed::kFieldInitOnly)
        .Field<&Rules::m_NotSerialized>("m_NotSerialized", Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field<&Rules::m_Private>("m_Private", Managed::kFieldPrivate)
        .Field<&Rules::m_Marked>("m_Marked", Managed::kFieldPrivate)
        .Attribute<SerializeFieldAttribute>()
        .Field<&Rules::m_Dotted>("m.Dotted")
        .Field<&Rules::m_Event>("m_Event")
        .Register();
Managed::Class* const s_PrivateHolder = ClassBuilder<PrivateHolder>(kGame, "", "PrivateHolder")
                                            .Attribute<SerializePrivateVariablesAttribute>()
                                            .Field<&PrivateHolder::m_Hidden>("m_Hidden", Managed::kFieldPrivate)
                                            .Register();
Managed::Class* const s_Node = ClassBuilder<Node>(kGame, "", "Node")
                                   .Serializable()
                                   .Field<&Node::m_Value>("m_Value")
                                   .Field<&Node::m_Next>("m_Next")
                                   .Register();
Managed::Class* const s_NarrowHolder = ClassBuilder<NarrowEnumHolder>(kGame, "", "NarrowEnumHolder")
                                           .Field<&NarrowEnumHolder::m_Narrow>("m_Narrow")
                                           .Field<&NarrowEnumHolder::m_After>("m_After")
                                           .Register();
Managed::Class* const s_CycleA = ClassBuilder<CycleA>(kGame, "Game", "CycleA")
                                     .Serializable()
                                     .Field<&CycleA::m_A>("m_A")
                                     .Field<&CycleA::m_B>("m_B")
                                     .Register();
Managed::Class* const s_CycleB = ClassBuilder<CycleB>(kGame, "Game", "CycleB")
                                     .Serializable()
                                     .Field<&CycleB::m_B>("m_B")
                                     .Field<&CycleB::m_A>("m_A")
                                     .Register();
Managed::Class* const s_CycleHost = ClassBuilder<CycleHost>(kGame, "", "CycleHost")
                                        .Parent<MonoBehaviour>()
                                        .Field<&CycleHost::m_Cycle>("m_Cycle")
                                        .Register();
Managed::Class* const s_Simple = ClassBuilder<Simple>(kGame, "", "Simple")
                                     .Parent<MonoBehaviour>()
                                     .Field<&Simple::m_Flag>("m_Flag")
                                     .Field<&Simple::m_Number>("m_Number")
                                     .Field<&Simple::m_Text>("m_Text")
                                     .Register();
Managed::Class* const s_PlainOnly = ClassBuilder<PlainOnly>(kGame, "", "PlainOnly")
                                        .Parent<MonoBehaviour>()
                                        .Field<&PlainOnly::m_Number>("m_Number")
                                        .Field<&PlainOnly::m_Text>("m_Text")
                                        .Field<&PlainOnly::m_Position>("m_Position")
                                        .Register();
Managed::Class* const s_Everything = ClassBuilder<Everything>(kGame, "", "Everything")
                                         .Parent<MonoBehaviour>()
                                         .Implements<ISerializationCallbackReceiver>()
                                         .Field<&Everything::m_Bool>("m_Bool")
                                         .Field<&Everything::m_Char>("m_Char")
                                         .Field<&Everything::m_SByte>("m_SByte")
                                         .Field<&Everything::m_Byte>("m_Byte")
                                         .Field<&Everything::m_Short>("m_Short")
                                         .Field<&Everything::m_UShort>("m_UShort")
                                         .Field<&Everything::m_Int>("m_Int")
                                         .Field<&Everything::m_UInt>("m_UInt")
                                         .Field<&Everything::m_Long>("m_Long")
                                         .Field<&Everything::m_ULong>("m_ULong")
                                         .Field<&Everything::m_Float>("m_Float")
                                         .Field<&Everything::m_Double>("m_Double")
                                         .Field<&Everything::m_String>("m_String")
                                         .Field<&Everything::m_Vector3>("m_Vector3")
                                         .Field<&Everything::m_Vector2>("m_Vector2")
                                         .Field<&Everything::m_Color>("m_Color")
                                         .Field<&Everything::m_Matrix>("m_Matrix")
                                         .Field<&Everything::m_Mood>("m_Mood")
                                         .Field<&Everything::m_Size>("m_Size")
                                         .Field<&Everything::m_Offset>("m_Offset")
                                         .Field<&Everything::m_Style>("m_Style")
                                         .Field<&Everything::m_Texture>("m_Texture")
                                         .Field<&Everything::m_Inner>("m_Inner")
                                         .Field<&Everything::m_Point>("m_Point")
                                         .Field<&Everything::m_Empty>("m_Empty")
                                         .Field<&Everything::m_Ints>("m_Ints")
                                         .Field<&Everything::m_UShorts>("m_UShorts")
                                         .Field<&Everything::m_Strings>("m_Strings")
                                         .Field<&Everything::m_Textures>("m_Textures")
                                         .Field<&Everything::m_Inners>("m_Inners")
                                         .Field<&Everything::m_Points>("m_Points")
                                         .Field<&Everything::m_Styles>("m_Styles")
                                         .Field<&Everything::m_IntList>("m_IntList")
                                         .Field<&Everything::m_TextureList>("m_TextureList")
                                         .VirtualMethod<&Everything::OnBeforeSerialize>("OnBeforeSerialize")
                                         .VirtualMethod<&Everything::OnAfterDeserialize>("OnAfterDeserialize")
                                         .Register();
Managed::Class* const s_Shorts =
    ClassBuilder<Shorts>(kGame, "", "Shorts").Parent<MonoBehaviour>().Field<&Shorts::m_Values>("m_Values").Register();
Managed::Class* const s_Masked =
    ClassBuilder<Masked>(kGame, "", "Masked").Parent<MonoBehaviour>().Field<&Masked::m_Mask>("m_Mask").Register();
Managed::Class* const s_OldSimple = ClassBuilder<OldSimple>(kGame, "", "OldSimple")
                                        .Parent<MonoBehaviour>()
                                        .Field<&OldSimple::m_Number>("m_Number")
                                        .Field<&OldSimple::m_Text>("m_Text")
                                        .Register();
Managed::Class* const s_TreeShapes = ClassBuilder<TreeShapes>(kGame, "", "TreeShapes")
                                         .Parent<MonoBehaviour>()
                                         .Field<&TreeShapes::m_Flag>("m_Flag")
                                         .Field<&TreeShapes::m_Small>("m_Small")
                                         .Field<&TreeShapes::m_Number>("m_Number")
                                         .Field<&TreeShapes::m_Tint>("m_Tint")
                                         .Field<&TreeShapes::m_Color>("m_Color")
                                         .Field<&TreeShapes::m_Inners>("m_Inners")
                                         .Field<&TreeShapes::m_Names>("m_Names")
                                         .Field<&TreeShapes::m_Bytes>("m_Bytes")
                                         .Field<&TreeShapes::m_SBytes>("m_SBytes")
                                         .Field<&TreeShapes::m_Texture>("m_Texture")
                                         .Field<&TreeShapes::m_Inner>("m_Inner")
                                         .Register();
Managed::Class* const s_Twenty = ClassBuilder<Twenty>(kGame, "", "Twenty")
                                     .Parent<MonoBehaviour>()
                                     .Field<&Twenty::m_I0>("m_I0")
                                     .Field<&Twenty::m_I1>("m_I1")
                                     .Field<&Twenty::m_I2>("m_I2")
                                     .Field<&Twenty::m_I3>("m_I3")
                                     .Field<&Twenty::m_I4>("m_I4")
                                     .Field<&Twenty::m_I5>("m_I5")
                                     .Field<&Twenty::m_I6>("m_I6")
                                     .Field<&Twenty::m_I7>("m_I7")
                                     .Field<&Twenty::m_F0>("m_F0")
                                     .Field<&Twenty::m_F1>("m_F1")
                                     .Field<&Twenty::m_F2>("m_F2")
                                     .Field<&Twenty::m_F3>("m_F3")
                                     .Field<&Twenty::m_F4>("m_F4")
                                     .Field<&Twenty::m_F5>("m_F5")
                                     .Field<&Twenty::m_F6>("m_F6")
                                     .Field<&Twenty::m_F7>("m_F7")
                                     .Field<&Twenty::m_V0>("m_V0")
                                     .Field<&Twenty::m_V1>("m_V1")
                                     .Field<&Twenty::m_V2>("m_V2")
                                     .Field<&Twenty::m_V3>("m_V3")
                                     .Register();

ScriptingClassPtr C(Managed::Class* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(klass);
}

ScriptingMethodPtr InterfaceMethod(const char* name)
{
    std::vector<ScriptingMethodPtr> methods;
    GetScriptingClassMethods(C(s_Receiver), methods);
    for (ScriptingMethodPtr method : methods)
    {
        if (std::string(GetScriptingMethodName(method)) == name)
        {
            return method;
        }
    }
    return nullptr;
}

ScriptingObjectPtr LookUpEngineObject(int32_t instanceID, uint32_t)
{
    auto it = g_EngineObjects.find(instanceID);
    return it == g_EngineObjects.end() ? nullptr : GetScriptingGCHandleTarget(it->second);
}

std::vector<std::string> g_Reports;

bool CaptureConsole(int, const char* format, va_list args)
{
    char text[2048];
    vsnprintf(text, sizeof(text), format, args);
    g_Reports.emplace_back(text);
    return false;
}
} // namespace

ReportCapture::ReportCapture()
{
    g_Reports.clear();
    SetConsoleHook(&CaptureConsole);
}

ReportCapture::~ReportCapture()
{
    SetConsoleHook(nullptr);
}

int ReportCapture::Count(const std::string& text) const
{
    int count = 0;
    for (const std::string& report : g_Reports)
    {
        count += report.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

void RectOffset::Ctor()
{
    m_Ptr = &g_Offsets.emplace_back();
}

void GUIStyle::Ctor()
{
    m_Ptr = &g_Styles.emplace_back();
}

void GUIStyle::InternalOnAfterDeserialize()
{
    ++s_AfterDeserializeCalls;
}

void InstallTestSerializationClasses()
{
    ScriptSerializationClasses classes;
    classes.monoBehaviour = C(s_MonoBehaviour);
    classes.systemObject = reinterpret_cast<ScriptingClassPtr>(Managed::GetCorlib().object);
    classes.multicastDelegate = C(s_DelegateBase);
    classes.engineObject = C(s_EngineObject);
    classes.serializeField = C(s_SerializeField);
    classes.serializePrivateVariables = C(s_SerializePrivate);
    classes.serializationCallbackReceiver = C(s_Receiver);
    classes.onBeforeSerialize = InterfaceMethod("OnBeforeSerialize");
    classes.onAfterDeserialize = InterfaceMethod("OnAfterDeserialize");
    classes.vector3 = C(s_Vector3);
    classes.vector2 = C(s_Vector2);
    classes.color = C(s_Color);
    classes.color32 = C(s_Color32);
    classes.layerMask = C(s_LayerMask);
    classes.matrix4x4 = C(s_Matrix);
    classes.rectOffset = C(s_RectOffset);
    classes.guiStyle = C(s_GUIStyle);
    classes.instanceIDToObject = &LookUpEngineObject;
    SetScriptSerializationClasses(classes);
}

ScriptingObjectPtr NewEngineObject(Managed::Class* klass, int32_t instanceID)
{
    ScriptingObjectPtr object = NewScriptingObject(C(klass));
    SetScriptingObjectInstanceID(object, instanceID);
    ForgetEngineObject(instanceID);
    g_EngineObjects[instanceID] = NewScriptingGCHandle(object);
    return object;
}

void ForgetEngineObject(int32_t instanceID)
{
    auto it = g_EngineObjects.find(instanceID);
    if (it != g_EngineObjects.end())
    {
        FreeScriptingGCHandle(it->second);
        g_EngineObjects.erase(it);
    }
}
} // namespace FieldTest
