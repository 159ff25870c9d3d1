/*
 * Swaps each non-null GL table entry for a static function that counts the call and forwards it to
 * the saved pointer. The saved pointers and counts are file-level arrays indexed by table entry,
 * since a plain GL function pointer carries no object.
 */
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"

#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <cassert>

namespace
{
void* gForward[GlesFunctionTable::kEntryCount] = {};
int gCalls[GlesFunctionTable::kEntryCount] = {};
bool gWrapped = false;

template <int Index, class F>
struct Counted;

template <int Index, class R, class... Args>
struct Counted<Index, R (*)(Args...)>
{
    static R Call(Args... args)
    {
        ++gCalls[Index];
        return reinterpret_cast<R (*)(Args...)>(gForward[Index])(args...);
    }
};
} // namespace

CountingGlesTable::CountingGlesTable()
{
    // A second wrap would save the counters themselves as the forward targets, and each call would
    // then recurse without end.
    assert(!gWrapped && "one counting table at a time");
    gWrapped = true;
    // The counts are static and would otherwise carry over from an earlier table.
    ResetCalls();
#define VORLA_GLES_ENTRY(index, name, type)                                                                            \
    gForward[index] = reinterpret_cast<void*>(gGles.name);                                                             \
    if (gGles.name != nullptr)                                                                                         \
    {                                                                                                                  \
        gGles.name = &Counted<index, type>::Call;                                                                      \
    }
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionList.inl"
#undef VORLA_GLES_ENTRY
}

CountingGlesTable::~CountingGlesTable()
{
    // Null entries were saved as null, so they go back unchanged.
    for (int i = 0; i < GlesFunctionTable::kEntryCount; ++i)
    {
        gGles.SetEntryAt(i, gForward[i]);
        gForward[i] = nullptr;
    }
    gWrapped = false;
}

int CountingGlesTable::Calls(int entry) const
{
    return gCalls[entry];
}

void CountingGlesTable::ResetCalls()
{
    for (int& calls : gCalls)
    {
        calls = 0;
    }
}
