#pragma once

// Managed classes shaped like the engine's script-side value and wrapper classes and like game
// scripts, for the script-field serialization tests and benchmark.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"

#include <map>
#include <string>
#include <vector>

namespace FieldTest
{
class EngineObject : public Managed::ScriptObject
{
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

class MonoBehaviour : public EngineObject
{
};

class Texture : public EngineObject
{
};

class Mesh : public EngineObject
{
};

struct Vector3
{
    float x, y, z;
};

struct Vector2
{
    float x, y;
};

struct Color
{
    float r, g, b, a;
};

struct Color32
{
    uint8_t r, g, b, a;
};

struct LayerMask
{
    uint32_t m_Bits;
};

struct Matrix4x4
{
    float m[16];
};

enum class Mood : int32_t
{
    Calm = 0,
    Angry = 7,
};

enum class Size : uint8_t
{
    Small = 1,
    Large = 200,
};

enum class Narrow : int16_t
{
};

// Wrappers: the first field holds the native value the constructor makes.
class RectOffset : public Managed::ScriptObject
{
public:
    RectOffsetValue* m_Ptr;
    void Ctor();
};

class GUIStyle : public Managed::ScriptObject
{
public:
    GUIStyleValue* m_Ptr;
    void Ctor();
    void InternalOnAfterDeserialize();
    static inline int s_AfterDeserializeCalls = 0;
};

// A serializable class with a reference, and a serializable struct.
struct Inner : Managed::Object
{
    int32_t m_Value;
    Texture* m_Texture;
    static inline int s_Constructed = 0;
};

struct Point
{
    int32_t x;
    int32_t y;
};

// A serializable class with no serializable fields.
struct Empty : Managed::Object
{
};

// Field rules.
class RuleBase : public MonoBehaviour
{
public:
    int32_t m_BaseValue;
};

struct GameEvent : Managed::Object
{
};

class Rules : public RuleBase
{
public:
    int32_t m_Public;
    int32_t m_ReadOnly;
    int32_t m_NotSerialized;
    int32_t m_Private;
    int32_t m_Marked;
    int32_t m_Dotted;
    GameEvent* m_Event;
    static inline int32_t s_Static = 0;
};

struct PrivateHolder : Managed::Object
{
    int32_t m_Hidden;
};

struct Node : Managed::Object
{
    int32_t m_Value;
    Node* m_Next;
};

struct NarrowEnumHolder : Managed::Object
{
    Narrow m_Narrow;
    int32_t m_After;
};

// A composition cycle: A holds B, B holds A.
struct CycleB;

struct CycleA : Managed::Object
{
    int32_t m_A;
    CycleB* m_B;
};

struct CycleB : Managed::Object
{
    int32_t m_B;
    CycleA* m_A;
};

class CycleHost : public MonoBehaviour
{
public:
    CycleA* m_Cycle;
};

// Bool, int, string: the layout case.
class Simple : public MonoBehaviour
{
public:
    bool m_Flag;
    int32_t m_Number;
    Managed::String* m_Text;
};

class PlainOnly : public MonoBehaviour
{
public:
    int32_t m_Number;
    Managed::String* m_Text;
    Vector3 m_Position;
};

// Every kind of field, with both callbacks counted.
class Everything : public MonoBehaviour
{
public:
    bool m_Bool;
    char16_t m_Char;
    int8_t m_SByte;
    uint8_t m_Byte;
    int16_t m_Short;
    uint16_t m_UShort;
    int32_t m_Int;
    uint32_t m_UInt;
    int64_t m_Long;
    uint64_t m_ULong;
    float m_Float;
    double m_Double;
    Managed::String* m_String;
    Vector3 m_Vector3;
    Vector2 m_Vector2;
    Color m_Color;
    Matrix4x4 m_Matrix;
    Mood m_Mood;
    Size m_Size;
    RectOffset* m_Offset;
    GUIStyle* m_Style;
    Texture* m_Texture;
    Inner* m_Inner;
    Point m_Point;
    Empty* m_Empty;
    Managed::ArrayOf<int32_t>* m_Ints;
    Managed::ArrayOf<uint16_t>* m_UShorts;
    Managed::ArrayOf<Managed::String*>* m_Strings;
    Managed::ArrayOf<Texture*>* m_Textures;
    Managed::ArrayOf<Inner*>* m_Inners;
    Managed::ArrayOf<Point>* m_Points;
    Managed::ArrayOf<GUIStyle*>* m_Styles;
    Managed::List<int32_t>* m_IntList;
    Managed::List<Texture*>* m_TextureList;

    void OnBeforeSerialize() { ++s_BeforeCalls; }

    void OnAfterDeserialize() { ++s_AfterCalls; }

    static inline int s_BeforeCalls = 0;
    static inline int s_AfterCalls = 0;
};

class Shorts : public MonoBehaviour
{
public:
    Managed::ArrayOf<uint16_t>* m_Values;
};

class Masked : public MonoBehaviour
{
public:
    LayerMask m_Mask;
};

// Simple's fields as an older version stored them: a short number, an int text and no flag.
class OldSimple : public MonoBehaviour
{
public:
    int16_t m_Number;
    int32_t m_Text;
};

// Type-tree shapes.
class TreeShapes : public MonoBehaviour
{
public:
    bool m_Flag;
    int8_t m_Small;
    int32_t m_Number;
    Color32 m_Tint;
    Color m_Color;
    Managed::ArrayOf<Inner*>* m_Inners;
    Managed::List<Managed::String*>* m_Names;
    Managed::ArrayOf<uint8_t>* m_Bytes;
    Managed::ArrayOf<int8_t>* m_SBytes;
    Texture* m_Texture;
    Inner* m_Inner;
};

// Twenty plain fields, for the benchmark.
class Twenty : public MonoBehaviour
{
public:
    int32_t m_I0, m_I1, m_I2, m_I3, m_I4, m_I5, m_I6, m_I7;
    float m_F0, m_F1, m_F2, m_F3, m_F4, m_F5, m_F6, m_F7;
    Vector3 m_V0, m_V1, m_V2, m_V3;
};

// Captures the console text of engine reports while alive.
class ReportCapture
{
public:
    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    // Reports whose text contains `text`.
    int Count(const std::string& text) const;
};

// Installs the test classes as the serialization classes, with the instance-id table below.
void InstallTestSerializationClasses();

// Engine objects the reference look-up knows, by instance id (kept alive by handles).
ScriptingObjectPtr NewEngineObject(Managed::Class* klass, int32_t instanceID);
void ForgetEngineObject(int32_t instanceID);

template <class T>
ScriptingClassPtr ScriptingClassOf()
{
    return reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<T>());
}

template <class T>
T* NewInstance()
{
    return reinterpret_cast<T*>(NewScriptingObject(ScriptingClassOf<T>()));
}
} // namespace FieldTest
