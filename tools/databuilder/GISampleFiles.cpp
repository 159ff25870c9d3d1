/*
 * Describes a small room as coloured quads, runs the GI precompute over it and saves the results
 * as files named by hashes of the core data. BuildGISampleFiles takes the room from
 * MakeGISampleScene, turns each result into bytes in memory, hashes the core's bytes and passes
 * everything through one save step. The hashes, output sizes and atlas offsets are gathered in a
 * GISample, by which a scene can refer to the same files. Input and output systems are paired by
 * index, as are the probe sets, so their order must stay the same.
 */
#include "tools/databuilder/GISampleFiles.h"

#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GIStream.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"

#include <cmath>
#include <cstring>
#include <functional>

using namespace VorlaGI;

namespace
{
constexpr float kAlbedo = 0.8f;
// The room spans x 0 to 4, y 0 to 3 and z 0 to 4. The probe positions below are plain numbers
// inside it and do not follow a change of these sizes.
constexpr float kWidth = 4.0f;
constexpr float kHeight = 3.0f;
constexpr float kDepth = 4.0f;

// The front faces along cross(edgeU, edgeV), so swapping the edges turns the quad round. The
// height is the full 32 rows of a system, which leaves only the widths to share out between its
// quads.
PrecomputeQuad Quad(const Vector3f& origin, const Vector3f& edgeU, const Vector3f& edgeV, const Vector3f& albedo,
                    int32_t outputWidth, uint64_t material)
{
    PrecomputeQuad quad;
    quad.origin = origin;
    quad.edgeU = edgeU;
    quad.edgeV = edgeV;
    quad.albedo = albedo;
    quad.outputWidth = outputWidth;
    quad.outputHeight = GISample::kSystemSize;
    quad.clustersU = 4;
    quad.clustersV = 4;
    // Quads given the same number get the same material Guid, as the white ones do in both
    // systems.
    quad.material = Guid::FromWords(material, 0x4d41544552494131ull);
    return quad;
}

Hash128 HashOfBytes(const std::vector<uint8_t>& bytes)
{
    Hash128 hash;
    SpookyHashInto(bytes.data(), bytes.size(), hash);
    return hash;
}

// Copies the Guid's bytes as they are instead of hashing them, so the result still identifies the
// system by its Guid.
Hash128 HashOfGuid(const Guid& guid)
{
    Hash128 hash;
    static_assert(sizeof(Guid) == sizeof(Hash128));
    std::memcpy(hash.hashData.bytes, &guid, sizeof(hash));
    return hash;
}

// A refused write gives an empty vector, which the save step below counts as a failed file.
std::vector<uint8_t> Bytes(const std::function<bool(IStream&)>& write)
{
    MemoryStream stream;
    return write(stream) ? stream.GetBytes() : std::vector<uint8_t>();
}

// Maps -1..1 to 0..255 per channel, x in the lowest byte and 255 in the highest. The floor's
// normal (0, 1, 0) gives 128, 255, 128, as 127.5 rounds up, and packs to 0xFF80FF80.
uint32_t PackNormal(const Vector3f& normal)
{
    const auto channel = [](float v)
    {
        return uint32_t(std::lround((v * 0.5f + 0.5f) * 255.0f)) & 0xFFu;
    };
    return channel(normal.x) | (channel(normal.y) << 8) | (channel(normal.z) << 16) | (0xFFu << 24);
}

// Each quad's texels sit side by side in the system's output: normal and chart (quad index + 1).
void MakeTexels(const PrecomputeSystem& system, int32_t width, int32_t height, std::vector<uint32_t>& normals,
                std::vector<uint32_t>& charts)
{
    // Texels that no quad covers keep 0, which is why the chart numbers start at 1.
    normals.assign(size_t(width) * size_t(height), 0);
    charts.assign(size_t(width) * size_t(height), 0);
    int32_t column = 0;
    for (size_t q = 0; q < system.quads.size(); ++q)
    {
        const PrecomputeQuad& quad = system.quads[q];
        Vector3f normal = Cross(quad.edgeU, quad.edgeV);
        // The edges must be neither parallel nor of zero length, or this divides by zero.
        normal = normal / Magnitude(normal);
        // The limits on width and height keep the writes inside the arrays when the output is
        // smaller than the quads' sizes add up to.
        for (int32_t y = 0; y < quad.outputHeight && y < height; ++y)
        {
            for (int32_t x = column; x < column + quad.outputWidth && x < width; ++x)
            {
                normals[size_t(y) * size_t(width) + size_t(x)] = PackNormal(normal);
                charts[size_t(y) * size_t(width) + size_t(x)] = uint32_t(q + 1);
            }
        }
        // Widths 16, 8 and 8 put the second system's quads at columns 0, 16 and 24. The scene's
        // lightmap coordinates count columns the same way.
        column += quad.outputWidth;
    }
}
} // namespace

// The files and the scene are both made from this room, so the order of systems and quads is
// shared between them. The widths in each system add up to 32, the distance between systems in the
// atlas.
PrecomputeScene MakeGISampleScene()
{
    const Vector3f white(kAlbedo, kAlbedo, kAlbedo);
    const Vector3f red(kAlbedo, 0.1f, 0.1f);
    const Vector3f green(0.1f, kAlbedo, 0.1f);
    PrecomputeScene scene;
    PrecomputeSystem first;
    first.guid = Guid::FromWords(0x0000000053595331ull, 0x47492d53414d504cull);
    // Edges +z then +x give a normal of +y, so the floor faces up into the room; the other quads
    // order their edges to face inwards too.
    first.quads.push_back(Quad(Vector3f(0, 0, 0), Vector3f(0, 0, kDepth), Vector3f(kWidth, 0, 0), white, 16, 1));
    first.quads.push_back(Quad(Vector3f(0, 0, 0), Vector3f(0, kHeight, 0), Vector3f(0, 0, kDepth), red, 16, 2));
    PrecomputeSystem second;
    second.guid = Guid::FromWords(0x0000000053595332ull, 0x47492d53414d504cull);
    second.quads.push_back(Quad(Vector3f(0, 0, kDepth), Vector3f(0, kHeight, 0), Vector3f(kWidth, 0, 0), white, 16, 1));
    second.quads.push_back(Quad(Vector3f(0, kHeight, 0), Vector3f(kWidth, 0, 0), Vector3f(0, 0, kDepth), white, 8, 1));
    second.quads.push_back(Quad(Vector3f(kWidth, 0, 0), Vector3f(0, 0, kDepth), Vector3f(0, kHeight, 0), green, 8, 3));
    scene.systems = {first, second};

    PrecomputeProbeSet probes;
    probes.guid = Guid::FromWords(0x0000000050524231ull, 0x47492d53414d504cull);
    // x changes fastest, then z, then y: the eight corners of a box, from (1, 1, 1) and (3, 1, 1)
    // to (3, 2, 3).
    for (float y : {1.0f, 2.0f})
    {
        for (float z : {1.0f, 3.0f})
        {
            for (float x : {1.0f, 3.0f})
            {
                probes.positions.push_back(Vector3f(x, y, z));
            }
        }
    }
    scene.probeSets = {probes};
    return scene;
}

std::string GISampleGIFolder(const char* dataFolder)
{
    return JoinPaths(JoinPaths(dataFolder, "GI").c_str(), "mainData").c_str();
}

// When the precompute or a file fails, `sample` keeps its earlier value, since the results are
// gathered in `made` first.
bool BuildGISampleFiles(const char* dataFolder, GISample& sample, std::string& error)
{
    CountingAllocator allocator;
    ScopedAllocator scoped(allocator);
    const PrecomputeScene scene = MakeGISampleScene();
    bool ok = true;
    {
        // The inner scope ends the output's life before the allocator's live blocks are counted
        // below.
        PrecomputeOutput output;
        if (!Precompute(scene, PrecomputeSettings(), output))
        {
            error = "the GI sample's precompute refused the room";
            return false;
        }
        const std::string folder = GISampleGIFolder(dataFolder);
        GISample made;
        // A failure does not stop the later files from being tried, but `ok` stays false and
        // `error` keeps the first file that failed.
        const auto save = [&](const Hash128& hash, const char* kind, const std::vector<uint8_t>& bytes)
        {
            const bool saved =
                !bytes.empty() && SaveGIFile(folder.c_str(), hash, GetGIFileKind(kind, kGIRunningPlatform).c_str(),
                                             [&](IStream& stream)
                                             { return stream.Write(bytes.data(), 1, bytes.size()) == bytes.size(); });
            if (!saved && ok)
            {
                error = "the GI sample's file " + std::string(GetGIFileName(hash, kind).c_str()) + " was not written";
            }
            ok = ok && saved;
        };
        Hash128 atlas;
        for (size_t s = 0; s < output.systems.size(); ++s)
        {
            const PrecomputedSystem& system = output.systems[s];
            GISampleSystem record;
            if (!GetOutputSize(system.core, &record.outputWidth, &record.outputHeight))
            {
                error = "the GI sample's precompute made an unusable system";
                return false;
            }
            const std::vector<uint8_t> core = Bytes([&](IStream& st) { return WriteRadSystemCore(st, *system.core); });
            record.inputSystemHash = HashOfGuid(system.guid);
            // The core is turned into bytes before anything is saved because its hash names all
            // six files of the system.
            record.radiositySystemHash = HashOfBytes(core);
            // System 0 starts at texel 0 and system 1 at 32, which fills the 64-texel atlas; the y
            // offset stays 0.
            record.atlasOffsetX = int32_t(s) * GISample::kSystemSize;
            std::vector<uint32_t> normals;
            std::vector<uint32_t> charts;
            MakeTexels(scene.systems[s], record.outputWidth, record.outputHeight, normals, charts);
            const Hash128& hash = record.radiositySystemHash;
            save(hash, kGISystemCoreKind, core);
            save(hash, kGIInputWorkspaceKind,
                 Bytes([&](IStream& st) { return WriteInputWorkspace(st, *system.workspace); }));
            save(hash, kGIVisibilityKind,
                 Bytes([&](IStream& st) { return WriteVisibilityData(st, *system.visibility); }));
            save(hash, kGIAlbedoMaterialKind,
                 Bytes([&](IStream& st) { return WriteTextureAlbedoWorkspaceMaterialData(st, *system.albedo); }));
            save(hash, kGINormalTextureKind,
                 Bytes([&](IStream& st)
                       { return WriteGITexels(st, record.outputWidth, record.outputHeight, normals.data()); }));
            save(hash, kGIChartMapKind,
                 Bytes([&](IStream& st)
                       { return WriteGITexels(st, record.outputWidth, record.outputHeight, charts.data()); }));
            // Each system's hash is mixed into the running value, so the atlas hash depends on all
            // the systems and on their order.
            SpookyHashInto(&hash, sizeof(hash), atlas);
            made.systems.push_back(record);
        }
        made.atlasHash = atlas;
        for (size_t p = 0; p < output.probeSets.size(); ++p)
        {
            const std::vector<uint8_t> core =
                Bytes([&](IStream& st) { return WriteRadProbeSetCore(st, *output.probeSets[p].core); });
            GISampleProbeSet record;
            record.hash = HashOfBytes(core);
            // The positions come from the input, in the order the precompute took them, so a
            // probe's index means the same probe in the file and in the scene.
            record.positions = scene.probeSets[p].positions;
            save(record.hash, kGIProbeSetCoreKind, core);
            made.probeSets.push_back(record);
        }
        if (ok)
        {
            sample = std::move(made);
        }
    }
    // Tested only when nothing failed before, so that an earlier message is not replaced.
    if (allocator.GetLiveCount() != 0 && ok)
    {
        error = "the GI sample's precompute left kit blocks allocated";
        ok = false;
    }
    return ok;
}
