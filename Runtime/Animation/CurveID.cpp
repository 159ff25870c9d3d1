#include "Runtime/Animation/CurveID.h"

#include <cstring>

namespace
{
// Each byte counts as signed, so bytes of 0x80 and above fold differently from unsigned hashes.
uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(int8_t(*c)));
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
        {
            h ^= g >> 24;
        }
        h &= ~g;
    }
    return h;
}

constexpr size_t kMinimumBuckets = 32;
} // namespace

void CurveID::ComputeHash()
{
    const uint32_t h = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    hash = h < 2 ? 2 : h;
}

bool CurveID::operator==(const CurveID& other) const
{
    return hash == other.hash && classID == other.classID && script == other.script &&
           std::strcmp(path, other.path) == 0 && std::strcmp(attribute, other.attribute) == 0;
}

CurveIDSet::CurveIDSet(size_t capacity)
{
    Rehash(BucketsFor(capacity));
}

size_t CurveIDSet::BucketsFor(size_t entries)
{
    size_t buckets = kMinimumBuckets;
    while (entries * 2 >= buckets)
    {
        buckets *= 2;
    }
    return buckets;
}

CurveIDSet::Bucket& CurveIDSet::Probe(const CurveID& id)
{
    const size_t mask = m_Buckets.size() - 1;
    size_t at = id.hash & mask;
    for (size_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[at];
        if (bucket.key.hash == 0 || bucket.key == id)
        {
            return bucket;
        }
        at = (at + step) & mask;
    }
}

void CurveIDSet::Rehash(size_t buckets)
{
    std::vector<Bucket, stl_allocator<Bucket, kMemTempAlloc>> old(buckets);
    old.swap(m_Buckets);
    for (const Bucket& bucket : old)
    {
        if (bucket.key.hash >= 2)
        {
            Probe(bucket.key) = bucket;
        }
    }
}

uint32_t CurveIDSet::Insert(CurveID& id)
{
    if (id.hash == 0)
    {
        id.ComputeHash();
    }
    Bucket* bucket = &Probe(id);
    if (bucket->key.hash != 0)
    {
        return bucket->index;
    }
    if ((m_Count + 1) * 2 > m_Buckets.size())
    {
        Rehash(BucketsFor(m_Count + 1));
        bucket = &Probe(id);
    }
    bucket->key = id;
    bucket->index = uint32_t(m_Count++);
    return bucket->index;
}
