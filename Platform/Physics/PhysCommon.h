#pragma once

// What every part of the kit shares: memory through the foundation's allocator (kit objects,
// containers and, while a foundation lives, every Bullet block), reports through its error
// callback, the checks of outside numbers and the conversions to and from Bullet's types.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <LinearMath/btTransform.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

namespace VorlaPhys
{
namespace Detail
{
void* KitAllocate(size_t size, const char* file, int line);
void KitFree(void* ptr);

// Routes a report to the live foundation's error callback; dropped when there is none.
void ReportKitError(ErrorCode::Enum code, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The foundation's life: installs the allocator and error callback (and Bullet's allocation
// hooks), and takes them away again.
void InstallHost(AllocatorCallback* allocator, ErrorCallback* errorCallback);
void RemoveHost();
bool HostInstalled();

// Kit objects live in the host's memory.
struct KitObject
{
    static void* operator new(size_t size) { return KitAllocate(size, __FILE__, __LINE__); }

    static void operator delete(void* ptr) { KitFree(ptr); }
};

template <class T>
struct KitStdAllocator
{
    using value_type = T;

    KitStdAllocator() = default;

    template <class U>
    KitStdAllocator(const KitStdAllocator<U>&)
    {
    }

    T* allocate(size_t count) { return static_cast<T*>(KitAllocate(count * sizeof(T), __FILE__, __LINE__)); }

    void deallocate(T* ptr, size_t) { KitFree(ptr); }

    template <class U>
    bool operator==(const KitStdAllocator<U>&) const
    {
        return true;
    }
};

template <class T>
using KitVector = std::vector<T, KitStdAllocator<T>>;
template <class K, class V>
using KitMap = std::map<K, V, std::less<K>, KitStdAllocator<std::pair<const K, V>>>;
template <class K, class V>
using KitHashMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, KitStdAllocator<std::pair<const K, V>>>;

#define VORLAPHYS_REPORT(code, ...) ::VorlaPhys::Detail::ReportKitError((code), __FILE__, __LINE__, __VA_ARGS__)

inline bool IsFinite(float value)
{
    return std::isfinite(value);
}

inline bool IsFinite(const Vector3f& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}

// A finite pose with a rotation of unit length, give or take float rounding of the engine's math.
inline bool IsValidPose(const Transform& t)
{
    if (!IsFinite(t.p) || !IsFinite(t.q.x) || !IsFinite(t.q.y) || !IsFinite(t.q.z) || !IsFinite(t.q.w))
    {
        return false;
    }
    const float lengthSquared = t.q.x * t.q.x + t.q.y * t.q.y + t.q.z * t.q.z + t.q.w * t.q.w;
    return std::fabs(lengthSquared - 1.0f) < 1e-2f;
}

inline btVector3 ToBullet(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline Vector3f FromBullet(const btVector3& v)
{
    return Vector3f(v.x(), v.y(), v.z());
}

inline btTransform ToBullet(const Transform& t)
{
    return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBullet(t.p));
}

inline Transform FromBullet(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return Transform(FromBullet(t.getOrigin()), Quaternionf(q.x(), q.y(), q.z(), q.w()));
}

inline Bounds3 EmptyBounds()
{
    return Bounds3{Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY)};
}

// Scaled about its centre; an empty box stays empty.
Bounds3 InflateBounds(const btVector3& minimum, const btVector3& maximum, float inflation);
void UniteBounds(Bounds3& into, const Bounds3& other);

// Blocks of one size handed out from chunks of many, so that objects a step walks one after another
// (the rigid bodies) lie together in memory as they do when a program makes them in a row, not
// scattered among the engine's own objects. Chunks go with the slab.
class KitSlab
{
public:
    explicit KitSlab(size_t blockSize);
    ~KitSlab();
    KitSlab(const KitSlab&) = delete;
    KitSlab& operator=(const KitSlab&) = delete;

    void* Take();
    void Give(void* block);

private:
    size_t m_BlockSize;
    KitVector<void*> m_Chunks;
    KitVector<void*> m_Free;
};

} // namespace Detail
} // namespace VorlaPhys
