/*
 * Compares float4 and xform values lane by lane, refuses chosen allocations and builds small value
 * array constants for tests. The comparisons use EXPECT, so a mismatch fails the test but lets it
 * run on. The allocator numbers requests as they arrive, which lets a test count those of one run
 * and then refuse a chosen one in the next.
 */
#pragma once

#include "Runtime/Animation/ValueArrayConstant.h"
#include "Runtime/Animation/kinovo/Allocator.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/xform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>

namespace kinovo::fixtures
{
inline void ExpectNear(const float4& a, const float4& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// Compares q lane by lane, so q and -q differ here although they are the same rotation.
inline void ExpectNear(const xform& a, const xform& b, float tolerance)
{
    ExpectNear(a.t, b.t, tolerance);
    ExpectNear(a.q, b.q, tolerance);
    ExpectNear(a.s, b.s, tolerance);
}

// The same rotation up to sign.
inline void ExpectSameRotation(const float4& a, const float4& b, float tolerance)
{
    // A negative dot product means that a and b lie in opposite hemispheres, so b is negated
    // first.
    const float sign = math::reference::Dot4(a, b) < 0 ? -1.0f : 1.0f;
    ExpectNear(a, float4(sign * b.x, sign * b.y, sign * b.z, sign * b.w), tolerance);
}

// Passes requests to a chain, except the ones whose 0-based numbers are listed, which it refuses.
class RefusingAllocator final : public memory::Allocator
{
public:
    explicit RefusingAllocator(std::initializer_list<size_t> refused = {})
        : m_Refused(refused)
    {
    }

    void* Allocate(size_t size, size_t alignment) override
    {
        // Refused requests take a number too: with {1}, request 0 is served, 1 gets null and 2 is
        // served again.
        const size_t number = m_Requests++;
        if (m_Refused.count(number) != 0)
        {
            return nullptr;
        }
        return m_Chain.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override { m_Chain.Deallocate(pointer); }

    size_t GetRequestCount() const { return m_Requests; }

private:
    memory::ChainedAllocator m_Chain{4096};
    std::set<size_t> m_Refused;
    size_t m_Requests = 0;
};

struct Entry
{
    uint32_t id;
    uint32_t type;
    uint32_t index;
};

// A constant of these entries; the caller's allocator keeps it.
inline ValueArrayConstant* MakeConstant(std::initializer_list<Entry> entries, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kValueTypeNew, uint32_t(entries.size()), allocator);
    uint32_t i = 0;
    for (const Entry& entry : entries)
    {
        // Entries keep the order of the list, and repeated ids are stored as they come.
        ValueConstant& value = constant->m_ValueArray[i++];
        value.m_ID = entry.id;
        value.m_Type = entry.type;
        value.m_Index = entry.index;
    }
    return constant;
}
} // namespace kinovo::fixtures
