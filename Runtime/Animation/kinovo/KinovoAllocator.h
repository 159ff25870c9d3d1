#pragma once

#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstddef>

namespace kinovo::memory
{
// Record by record in the engine's labelled heap: every block comes from, and goes back to, the
// memory manager under one label (which reports an exhausted heap itself).
class KinovoAllocator : public Allocator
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
