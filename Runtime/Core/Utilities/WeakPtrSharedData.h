#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/ThreadSharedObject.h"

// The shared record behind weak pointers: objects that hand out weak pointers derive their own
// shared-data type from it, holding a pointer to themselves. The last Release frees the record
// under the label it was allocated with.
class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemLabelIdentifier label)
        : m_Label(label)
    {
    }

    MemLabelIdentifier GetLabel() const { return m_Label; }

    // Drops one reference under the recorded label.
    void Release() const { ThreadSharedObject::Release(this, m_Label); }

private:
    MemLabelIdentifier m_Label;
};
