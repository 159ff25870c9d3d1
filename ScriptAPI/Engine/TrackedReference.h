#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.TrackedReference: the script-side base of handles to native records that are not
// engine objects. It holds only the record's address; two handles are equal when they hold the same
// address, and a handle without a record equals null.
namespace VorlaEngine
{
class TrackedReference : public Managed::ScriptObject
{
public:
    // Registered as System.IntPtr.
    void* m_Ptr;

    // Null references count as handles without a record.
    static bool op_Equality(const TrackedReference* x, const TrackedReference* y);

    static bool op_Inequality(const TrackedReference* x, const TrackedReference* y) { return !op_Equality(x, y); }

    // A non-handle argument counts as null.
    bool Equals(Managed::Object* o) const;
    // The low 32 bits of the address.
    int32_t GetHashCode() const;
};
} // namespace VorlaEngine
