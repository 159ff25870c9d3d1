#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.YieldInstruction and what a coroutine yields to wait on: a number of seconds, the
// next fixed-update step, the end of the frame, or another coroutine. The scheduler reads the
// yielded object's class and fields; the classes themselves only carry the data.
namespace VorlaEngine
{
// The field-less base. It crosses to native code as an empty record: nothing is copied either way.
struct YieldInstruction : Managed::Object
{
    struct Marshalled
    {
    };

    static void Construct(YieldInstruction*) {}

    Marshalled ToMarshalled() const { return {}; }

    void FromMarshalled(const Marshalled&) {}
};

// Steps the coroutine again once m_Seconds have passed on the delayed-call clock. Crosses to native
// code as the float's 32-bit pattern.
struct WaitForSeconds : YieldInstruction
{
    float m_Seconds;

    struct Marshalled
    {
        uint32_t seconds;
    };

    static void Construct(WaitForSeconds* self, float seconds);
    // A new instance made through its constructor, as script code's `new WaitForSeconds(seconds)`.
    static WaitForSeconds* New(float seconds);

    Marshalled ToMarshalled() const;
    void FromMarshalled(const Marshalled& record);
};

struct WaitForFixedUpdate : YieldInstruction
{
    static void Construct(WaitForFixedUpdate*) {}
};

struct WaitForEndOfFrame : YieldInstruction
{
    static void Construct(WaitForEndOfFrame*) {}
};

// The script handle of a running coroutine, made by native code only. Crosses to native code as its
// record pointer.
struct Coroutine : YieldInstruction
{
    // The native coroutine record; set by native code, cleared when the handle gives it back.
    void* m_Ptr;

    struct Marshalled
    {
        void* ptr;
    };

    static void Construct(Coroutine*) {}

    // Internal call: gives the record back to the scheduler (freed at once when the coroutine has
    // ended). The native side hands the release to the main thread when called elsewhere.
    void ReleaseCoroutine();
    // The collector's finalizer: ReleaseCoroutine; an exception from it reaches no script frame.
    static void Finalize(Managed::Object* self);

    Marshalled ToMarshalled() const { return {m_Ptr}; }

    void FromMarshalled(const Marshalled& record) { m_Ptr = record.ptr; }
};
} // namespace VorlaEngine
