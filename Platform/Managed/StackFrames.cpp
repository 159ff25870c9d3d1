/*
 * Answers managed code's questions about its own call stack by walking the calling thread's chain
 * of frame records, which starts at the thread state's top and follows each caller link outward. A
 * trace object copies that chain into managed frame objects once, while it is constructed, and its
 * getters read only the stored array, so later calls do not change it. Native code can take the
 * same walk as a plain vector of methods. The class records must be registered before a trace is
 * made, since filling one looks up the frame class to allocate.
 */
#include "Platform/Managed/StackFrames.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/RuntimeInternal.h"
#include "Platform/Managed/SystemReflection.h"

namespace Managed
{
namespace
{
// System.Diagnostics.StackFrame: one method of the shadow stack. The runtime keeps no file or line
// information, so a frame has none.
struct StackFrameObject : Object
{
    MethodBaseObject* m_Method;
};

// System.Diagnostics.StackTrace: the frames innermost first, taken when it is made.
struct StackTraceObject : Object
{
    ArrayOf<StackFrameObject*>* m_Frames;
};

// With five frames on the shadow stack, the innermost being this constructor, and skipFrames 1,
// first is 2 and the trace holds three frames. Made directly from native code there is no
// constructor frame, so nothing extra is dropped.
void FillStackTrace(StackTraceObject* self, int32_t skipFrames)
{
    // Must precede the cast to size_t below, where a negative value would become a huge index.
    if (skipFrames < 0)
    {
        RaiseArgumentOutOfRange("skipFrames");
    }
    std::vector<const Method*> methods = GetManagedFrames();
    // Called through the runtime, the constructor has a frame of its own: it is not part of the trace.
    size_t first = !methods.empty() && methods.front()->klass == GetObjectClass(self) ? 1 : 0;
    first += static_cast<size_t>(skipFrames);
    // Skipping more frames than exist gives an empty trace, not an error; comparing before
    // subtracting keeps the unsigned difference from wrapping.
    const int32_t count = first < methods.size() ? static_cast<int32_t>(methods.size() - first) : 0;
    auto* frames = reinterpret_cast<ArrayOf<StackFrameObject*>*>(NewArray(ClassOf<StackFrameObject>(), count));
    for (int32_t i = 0; frames && i < count; ++i)
    {
        auto* frame = reinterpret_cast<StackFrameObject*>(NewObject(ClassOf<StackFrameObject>()));
        if (!frame)
        {
            break;
        }
        frame->m_Method = GetMethodInfo(methods[first + static_cast<size_t>(i)]);
        (*frames)[i] = frame;
    }
    self->m_Frames = frames;
}

void StackTraceCtor(StackTraceObject* self)
{
    FillStackTrace(self, 0);
}

// The unnamed flag is accepted only to match the managed signature; it changes nothing.
void StackTraceCtorSkip(StackTraceObject* self, int32_t skipFrames, bool)
{
    FillStackTrace(self, skipFrames);
}

int32_t StackTraceGetFrameCount(StackTraceObject* self)
{
    return GetArrayLength(self->m_Frames);
}

StackFrameObject* StackTraceGetFrame(StackTraceObject* self, int32_t index)
{
    if (index < 0 || index >= GetArrayLength(self->m_Frames))
    {
        return nullptr;
    }
    return (*self->m_Frames)[index];
}

MethodBaseObject* StackFrameGetMethod(StackFrameObject* self)
{
    return self->m_Method;
}

// Null here and 0 for the line number are the class library's own answers for "unknown", so
// callers already expect them.
String* StackFrameGetFileName(StackFrameObject*)
{
    return nullptr;
}

int32_t StackFrameGetFileLineNumber(StackFrameObject*)
{
    return 0;
}
} // namespace

// A thread with no managed method running has a null top and gets an empty vector.
std::vector<const Method*> GetManagedFrames(int32_t skip)
{
    std::vector<const Method*> frames;
    for (const Internal::FrameRecord* frame = Internal::CurrentThread().top; frame; frame = frame->caller)
    {
        if (skip > 0)
        {
            --skip;
            continue;
        }
        frames.push_back(frame->method);
    }
    return frames;
}

namespace Internal
{
void RegisterStackTraces()
{
    ClassBuilder<StackFrameObject>("mscorlib.dll", "System.Diagnostics", "StackFrame")
        .Field<&StackFrameObject::m_Method>("methodBase", kFieldPrivate)
        .InstanceMethod<&StackFrameGetMethod>("GetMethod", kMethodPublic | kMethodVirtual)
        .InstanceMethod<&StackFrameGetFileName>("GetFileName", kMethodPublic | kMethodVirtual)
        .InstanceMethod<&StackFrameGetFileLineNumber>("GetFileLineNumber", kMethodPublic | kMethodVirtual)
        .Register();
    ClassBuilder<StackTraceObject>("mscorlib.dll", "System.Diagnostics", "StackTrace")
        .Field<&StackTraceObject::m_Frames>("frames", kFieldPrivate)
        .Constructor<&StackTraceCtor>()
        .Constructor<&StackTraceCtorSkip>()
        .InstanceMethod<&StackTraceGetFrameCount>("get_FrameCount", kMethodPublic | kMethodVirtual)
        .InstanceMethod<&StackTraceGetFrame>("GetFrame", kMethodPublic | kMethodVirtual)
        .Register();
}
} // namespace Internal
} // namespace Managed
