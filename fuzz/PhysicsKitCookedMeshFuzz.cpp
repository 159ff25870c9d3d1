// Kit meshes from cooked bytes: a convex or a triangle mesh made from arbitrary bytes through the
// kit's input stream, then one ray cast against it when one was made.
//
// Input: a kind byte (bit 0 clear: convex, set: triangles), then the bytes the stream hands out.
// The stream copies only from the input, so a read past its end shows, and the allocator counts
// what the kit takes and fails the run when a mesh takes far more than its bytes could describe.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
class Allocator final : public VorlaPhys::AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        live += size;
        peak = live > peak ? live : peak;
        void* block = std::aligned_alloc(16, (size + 15) / 16 * 16 + 16);
        std::memcpy(block, &size, sizeof(size));
        return static_cast<uint8_t*>(block) + 16;
    }

    void deallocate(void* ptr) override
    {
        if (ptr == nullptr)
        {
            return;
        }
        uint8_t* block = static_cast<uint8_t*>(ptr) - 16;
        size_t size;
        std::memcpy(&size, block, sizeof(size));
        live -= size;
        std::free(block);
    }

    size_t live = 0;
    size_t peak = 0;
};

class Quiet final : public VorlaPhys::ErrorCallback
{
public:
    void reportError(VorlaPhys::ErrorCode::Enum, const char*, const char*, int) override {}
};

class Bytes final : public VorlaPhys::InputStream
{
public:
    Bytes(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    uint32_t read(void* dest, uint32_t count) override
    {
        const size_t available = count < m_Size - m_At ? count : m_Size - m_At;
        if (available > 0)
        {
            std::memcpy(dest, m_Data + m_At, available);
        }
        m_At += available;
        return uint32_t(available);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    VorlaPhys::InstallVorlaPhys();
    const VorlaPhys::KitEntries& kit = *VorlaPhys::GetKit();
    Allocator allocator;
    Quiet quiet;
    VorlaPhys::Foundation* foundation = kit.CreateFoundation(VorlaPhys::kPhysicsVersion, allocator, quiet);
    VorlaPhys::Physics* physics =
        kit.CreatePhysics(VorlaPhys::kPhysicsVersion, *foundation, VorlaPhys::TolerancesScale());
    const size_t before = allocator.live;
    allocator.peak = before;
    Bytes stream(data + 1, size - 1);
    const Vector3f origin(0.1f, 10.0f, 0.2f);
    const Vector3f down(0.0f, -1.0f, 0.0f);
    VorlaPhys::RaycastHit hit;
    if ((data[0] & 1) == 0)
    {
        if (VorlaPhys::ConvexMesh* mesh = physics->createConvexMesh(stream))
        {
            kit.RaycastGeometry(origin, down, VorlaPhys::ConvexMeshGeometry(mesh), VorlaPhys::Transform(), 100.0f,
                                VorlaPhys::HitFlag::eDEFAULT, 1, &hit);
            mesh->release();
        }
    }
    else if (VorlaPhys::TriangleMesh* mesh = physics->createTriangleMesh(stream))
    {
        kit.RaycastGeometry(origin, down, VorlaPhys::TriangleMeshGeometry(mesh), VorlaPhys::Transform(), 100.0f,
                            VorlaPhys::HitFlag::eDEFAULT, 1, &hit);
        mesh->release();
    }
    // A mesh's own arrays take a few times its bytes, Bullet's tree some more; anything far past
    // that is an allocation the bytes did not back.
    if (allocator.peak - before > 64 * size + (1u << 20))
    {
        std::abort();
    }
    physics->release();
    foundation->release();
    return 0;
}
