#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

// The identity of one animated property of a legacy clip curve: path from the component's game
// object ("" for itself), class id, attribute and, for script curves, the script. The texts are the
// clips'; an id only points at them.
struct CurveID
{
    const char* path = "";
    int32_t classID = 0;
    const char* attribute = "";
    const Object* script = nullptr;
    // 0 until computed; never below 2 once computed (0 and 1 mark empty and deleted buckets).
    uint32_t hash = 0;

    CurveID() = default;

    CurveID(const char* path_, int32_t classID_, const char* attribute_, const Object* script_)
        : path(path_)
        , classID(classID_)
        , attribute(attribute_)
        , script(script_)
    {
    }

    // The ELF hashes of path and attribute, bytes taken as signed, joined with 4.
    void ComputeHash();

    bool operator==(const CurveID& other) const;
};

// Numbers distinct curve ids 0, 1, 2 ... in the order they are first inserted. An open-addressing
// table in temporary memory with triangular probing, kept less than half full.
class CurveIDSet
{
public:
    // Room for `capacity` ids before the table grows.
    explicit CurveIDSet(size_t capacity = 0);

    // The index of an equal id already stored, else the next index; computes the id's hash when
    // it has none.
    uint32_t Insert(CurveID& id);

    size_t size() const { return m_Count; }

    size_t BucketCount() const { return m_Buckets.size(); }

private:
    struct Bucket
    {
        CurveID key;
        uint32_t index = 0;
    };

    static size_t BucketsFor(size_t entries);
    void Rehash(size_t buckets);
    Bucket& Probe(const CurveID& id);

    std::vector<Bucket, stl_allocator<Bucket, kMemTempAlloc>> m_Buckets;
    size_t m_Count = 0;
};
