#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/TransferAllocator.h"

#include <cstddef>

namespace kinovo::memory
{
// The blob allocator of the animation and mixer constants: every block comes from, and goes back
// to, the engine's memory manager under one label.
class KinovoAllocator : public TransferAllocator
{
public:
    explicit KinovoAllocator(MemLabelIdentifier label)
        : m_Label(label)
    {
    }

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
};
} // namespace kinovo::memory
