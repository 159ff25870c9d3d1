// The GI kit's precomputed objects from arbitrary bytes: each kind read through its reader, then
// handed to the update manager's allocate calls, then one update with one light and an environment,
// a copy of the input lighting with its lit debug points, and a material update. A refused payload
// answers null and leaves the allocator's live count where it was; at the end every kit block is
// back. Seeds: fuzz/seeds/GIKitPayload (the precompute's output for a box room).
#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GpuTexture.h"
#include "Platform/GIKit/ThreadGroup.h"
#include "Platform/GIKit/UpdateManager.h"
#include "fuzz/GIKitPayloadFraming.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using namespace VorlaGI;

// Aborting makes the fuzzer keep the input as a crash, and unlike assert the test stays in builds
// that define NDEBUG.
void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "GIKitPayloadFuzz: %s\n", what);
        std::abort();
    }
}

// A cube-map texture in CPU memory.
class FuzzTexture : public IGpuTexture, public IGpuTextureUpdater
{
public:
    explicit FuzzTexture(int32_t resolution)
        : m_Resolution(resolution)
        , m_Texels(size_t(6) * size_t(resolution) * size_t(resolution) * 4)
    {
    }

    // The object deletes itself, so it has to come from new, and the updater pointer, being the
    // same object, dies with it.
    void Release() override { delete this; }

    IGpuTextureUpdater* GetUpdater() override { return this; }

    void* GetFacePointer(int32_t face) override
    {
        // Faces lie one after another with four bytes a texel and no row padding. At resolution 8
        // a face takes 256 bytes, so face 2 starts at byte 512 of 1536; an index outside 0 to 5
        // gives null.
        return face >= 0 && face < 6 ? m_Texels.data() + size_t(face) * size_t(m_Resolution * m_Resolution * 4)
                                     : nullptr;
    }

    int32_t GetRowByteCount() const override { return m_Resolution * 4; }

    int32_t GetSlicePitch() const override { return -1; }

    int32_t GetMipCount() const override { return 1; }

    void Upload() override {}

    void BeginWrite() override {}

    void EndWrite() override {}

    void DiscardContents() override {}

    bool HasTag(uint32_t) const override { return false; }

private:
    int32_t m_Resolution;
    std::vector<uint8_t> m_Texels;
};

// Cube maps get real memory to write into; the other three kinds answer null, so the manager also
// runs with textures it could not get.
class FuzzTextures : public IGpuTextureAllocator
{
public:
    IGpuTexture* CreateIrradianceTexture(int32_t, int32_t, uint32_t) override { return nullptr; }

    IGpuTexture* CreateDirectionalIrradianceTexture(int32_t, int32_t, uint32_t) override { return nullptr; }

    // No list of the textures is kept here: whoever receives one must call Release on it.
    IGpuTexture* CreateCubeMapTexture(int32_t resolution, uint32_t) override { return new FuzzTexture(resolution); }

    IGpuTexture* CreateProbeVolumeTexture(int32_t, int32_t, int32_t, uint32_t) override { return nullptr; }
};

// T is named by the caller because it cannot be deduced from the arguments. The stream ends with
// this call, while the object read is used long after it.
template <class T, class Reader>
T* ReadSection(const std::vector<uint8_t>& bytes, Reader read)
{
    MemoryStream stream(bytes);
    return read(stream);
}

// A refused section leaves a null pointer, which is passed on below mostly untested, so the kit's
// calls meet missing objects in many combinations as well as damaged ones.
void Exercise(const uint8_t* data, size_t size, CountingAllocator& allocator)
{
    const auto sections = SplitPayload(data, size);
    RadSystemCore* core = ReadSection<RadSystemCore>(sections[0], [](IStream& s) { return ReadRadSystemCore(s, 0); });
    InputWorkspace* workspace =
        ReadSection<InputWorkspace>(sections[1], [](IStream& s) { return ReadInputWorkspace(s, 4); });
    VisibilityData* visibility =
        ReadSection<VisibilityData>(sections[2], [](IStream& s) { return ReadVisibilityData(s); });
    RadProbeSetCore* probeCore =
        ReadSection<RadProbeSetCore>(sections[3], [](IStream& s) { return ReadRadProbeSetCore(s, 0xFFFFFFFFu); });
    TextureAlbedoWorkspaceMaterialData* albedo = ReadSection<TextureAlbedoWorkspaceMaterialData>(
        sections[4], [](IStream& s) { return ReadTextureAlbedoWorkspaceMaterialData(s, 1); });

    // Declared before the manager and on the stack: the manager holds its address and must be
    // released before this function returns.
    FuzzTextures textures;
    UpdateManagerProperties properties;
    properties.textureAllocator = &textures;
    properties.threadGroup = SerialThreadGroup::Create(2);
    UpdateManager* manager = CreateUpdateManager(properties);
    Check(manager != nullptr, "no manager");

    // Taken after the manager exists, so its own blocks are part of the baseline and a refusal has
    // to bring the count back to exactly this value.
    int64_t live = allocator.GetLiveCount();
    CpuSystem* system = manager->AllocateSystem(core, workspace, visibility, 1);
    Check(system != nullptr || allocator.GetLiveCount() == live, "a refused system left blocks");
    if (system != nullptr)
    {
        // Nothing here frees the system after this; the zero live count checked at the end relies
        // on the manager giving it back.
        Check(manager->EnqueueAddSystem(system), "a system was refused");
    }

    // Lives outside the block below because the probe set is given its address and the update runs
    // after that block has ended.
    std::vector<float> probeOutput;
    const int32_t probes = GetNumberOfProbes(probeCore);
    // A negative count would turn huge in the cast to size_t, and the upper bound limits the
    // buffer to 65536 * 12 + 12 = 786444 floats, about 3 MB.
    if (probes >= 0 && probes <= (1 << 16))
    {
        probeOutput.assign(size_t(probes) * 12 + 12, 0.0f);
        // Measured again, since allocating the system may have moved the count.
        live = allocator.GetLiveCount();
        ProbeSet* probeSet = manager->AllocateProbeSet(probeCore, 0, nullptr, 4, probeOutput.data());
        Check(probeSet != nullptr || allocator.GetLiveCount() == live, "a refused probe set left blocks");
        if (probeSet != nullptr)
        {
            manager->EnqueueAddProbeSet(probeSet);
        }
    }

    const RadSystemCore* cores[] = {core};
    RadCubeMapCore* cubeCore = CreateRadCubeMapCore(Guid::FromWords(7, 7), 2, Vector3f(0.5f, 0.5f, 0.5f), cores, 1, 8);
    if (cubeCore != nullptr)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        manager->EnqueueAddCubeMap(manager->AllocateCubeMap(cubeCore, nullptr, 1, identity));
    }

    InputLight light;
    light.type = kInputLightPoint;
    light.position = Vector4f(0.5f, 0.9f, 0.5f, 1.0f);
    light.colour = Vector4f(1, 1, 1, 1);
    light.range = 4.0f;
    manager->EnqueueUpdateLight(Guid::FromWords(9, 9), light);
    // Six faces of 8 x 8 texels with four floats each, 1536 in total; the 8 passed with the data
    // below must agree with this size.
    std::vector<float> sky(6 * 8 * 8 * 4, 0.5f);
    manager->EnqueueUpdateEnvironment(Guid::FromWords(8, 8), 8, sky.data());
    const Guid systemGuid = GetSystemGuid(core);
    // The guid is the one the environment was enqueued under, which ties the system to that sky.
    manager->EnqueueSetParameter(systemGuid,
                                 SystemGuidSetter([](CpuSystem& s, const Guid& g) { s.SetEnvironmentGuid(g); }),
                                 Guid::FromWords(8, 8));
    manager->Update();

    const int32_t points = GetNumberOfPointsInInputWorkspace(workspace);
    if (points > 0 && system != nullptr)
    {
        // Four floats a point, so 100 points take 1600 bytes. The block comes from the counted
        // allocator and must go back through KitFree, or the closing check fails.
        float* lighting = static_cast<float*>(KitAlloc(size_t(points) * 4 * sizeof(float)));
        int32_t written = 0;
        manager->EnqueueCopyInputLighting({systemGuid, lighting, points, &written});
        // The queued copy holds pointers to lighting and written, so it has to finish before the
        // loop reads them and before the block is freed. If nothing is copied, written stays 0 and
        // the loop is skipped.
        manager->Flush();
        for (int32_t p = 0; p < written; ++p)
        {
            InputWorkspaceLitDebugPoint point;
            GetInputWorkspaceLitDebugPoint(workspace, lighting, p, &point);
        }
        KitFree(lighting);
    }

    int32_t width = 0;
    int32_t height = 0;
    const int32_t lookupBytes = CalcMaterialGuidsLookupWorkspaceSize(albedo);
    // The order of the tests matters: width and height are filled in by the second before the
    // third multiplies them. An area of 1024 x 1024 still passes.
    if (lookupBytes > 0 && GetTextureAlbedoSize(core, &width, &height) && width * height <= (1 << 20))
    {
        std::vector<uint8_t> lookup(static_cast<size_t>(lookupBytes));
        // The extra element keeps the pointer valid to pass even for an area of zero.
        std::vector<uint32_t> emission(size_t(width) * size_t(height) + 1, 0);
        const Vector4f scale(97, 97, 97, 97);
        const ColorRGBAf none(0, 0, 0, 0);
        UpdateMaterialInAlbedoTextures(albedo, nullptr, emission.data(), width, height, Guid::FromWords(101, 0), {}, {},
                                       scale, none, ColorRGBAf(1, 1, 1, 1), none, scale, lookup.data());
    }

    // The manager goes first, because the objects it owns were made from the cores, workspace and
    // visibility data released after it.
    manager->Release();
    ReleaseRadCubeMapCore(cubeCore);
    ReleaseRadSystemCore(core);
    ReleaseInputWorkspace(workspace);
    ReleaseVisibilityData(visibility);
    ReleaseRadProbeSetCore(probeCore);
    ReleaseTextureAlbedoWorkspaceMaterialData(albedo);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh allocator for each input starts the count at zero, so a leak is pinned to the input
    // that caused it.
    CountingAllocator allocator;
    SetAllocator(&allocator);
    Exercise(data, size, allocator);
    Check(allocator.GetLiveCount() == 0, "kit blocks left allocated");
    // The allocator is a local, so the kit must let go of its address before this function
    // returns.
    SetAllocator(nullptr);
    return 0;
}
