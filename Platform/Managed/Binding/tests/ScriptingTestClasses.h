#pragma once

// Managed classes shaped like the engine's script-side API and a game script, for the scripting
// bridge's tests and benchmark.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"

#include <string>
#include <vector>

namespace ScriptingTest
{
class EngineObject : public Managed::ScriptObject
{
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

class Component : public EngineObject
{
};

class Behaviour : public Component
{
};

class MonoBehaviour : public Behaviour
{
public:
    // Call the engine through their internal calls, as the script-side API does.
    void Invoke(Managed::String* methodName, float time);
    void CancelInvoke(Managed::String* methodName);
};

class AudioSource : public Behaviour
{
};

class ScriptableObject : public EngineObject
{
};

struct VorlaException : Managed::ExceptionObject
{
};

// A game script.
class Counter : public MonoBehaviour
{
public:
    int32_t m_Count;
    float m_Total;

    void Update()
    {
        m_Count += 1;
        m_Total += 0.5F;
    }

    void Tick() { m_Count += 10; }

    void Fail();

    bool IsReady() { return true; }

    bool FailReady();

    int32_t Sum(int32_t a, int32_t b) { return a + b; }

    float Scale(float value, bool negate) { return negate ? -value * 2.0F : value * 2.0F; }

    int32_t Length(Managed::String* text) { return text ? text->m_Length : -1; }

    int32_t Single(int32_t value) { return value; }

    int32_t Ten(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t h, int32_t i,
                int32_t j)
    {
        return a + b + c + d + e + f + g + h + i + j;
    }

    static int32_t Overloaded(int32_t value) { return value; }
};

// The engine's managed helper for stack traces; its behaviour is steered by the tests.
struct StackTraceUtility
{
    static inline bool s_ExtractThrows = false;
    static inline bool s_PostprocessThrows = false;
    static inline bool s_ExtractStringThrows = false;
    static inline int s_ProjectFolderCalls = 0;
    static inline std::string s_Trace = "Game.Counter:Update ()";

    static Managed::String* ExtractStackTrace();
    static Managed::String* PostprocessStacktrace(Managed::String* text, bool stripEngineInternals);
    static void SetProjectFolder(Managed::String* folder);
    static void ExtractStringFromExceptionInternal(Managed::Object* exception, Managed::String*& message,
                                                   Managed::String*& stackTrace);
};

// Static methods whose bodies call the engine's raising and scheduling operations, as internal
// calls do.
struct Raiser
{
    static void RaiseLong();
    static void RaiseVorla();
    static void RaiseNullIfNull(Managed::Object* reference);
    static void InvokeRepeating(Managed::Object* self, Managed::String* methodName, float delay, float rate);
};

Managed::Class* CounterClass();
Managed::Class* MonoBehaviourClass();
Managed::Class* BehaviourClass();
Managed::Class* AudioSourceClass();
Managed::Class* EngineObjectClass();
Managed::Class* ScriptableObjectClass();
} // namespace ScriptingTest
