#pragma once

// Test support: wraps every entry of the GL function table with a counter that passes the call on.

// Indices of the table's entries, named as the entries.
namespace GlesEntry
{
enum : int
{

#define VORLA_GLES_ENTRY(index, name, type) name = index,
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionList.inl"
#undef VORLA_GLES_ENTRY
};
} // namespace GlesEntry

// Wraps the table's non-null entries as they are now; puts them back when destroyed. One at a time.
class CountingGlesTable
{
public:
    CountingGlesTable();
    ~CountingGlesTable();

    CountingGlesTable(const CountingGlesTable&) = delete;
    CountingGlesTable& operator=(const CountingGlesTable&) = delete;

    // Calls that reached the wrapped entry since the wrap or the last reset.
    int Calls(int entry) const;
    void ResetCalls();
};
