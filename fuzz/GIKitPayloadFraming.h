#pragma once

// The input of GIKitPayloadFuzz: five sections, each a 32-bit length and that many bytes, holding
// in order a system core, an input workspace, visibility data, a probe-set core and albedo material
// data as their writers write them. A short input leaves the later sections empty.
#include "Platform/GIKit/GIStream.h"
#include "Platform/GIKit/Precompute.h"
#include "Platform/GIKit/PrecomputedData.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace VorlaGI
{
constexpr int kPayloadSections = 5;

inline std::array<std::vector<uint8_t>, kPayloadSections> SplitPayload(const uint8_t* data, size_t size)
{
    std::array<std::vector<uint8_t>, kPayloadSections> sections;
    size_t offset = 0;
    for (std::vector<uint8_t>& section : sections)
    {
        uint32_t length = 0;
        if (size - offset < sizeof(length))
        {
            break;
        }
        std::memcpy(&length, data + offset, sizeof(length));
        offset += sizeof(length);
        const size_t taken = length < size - offset ? length : size - offset;
        section.assign(data + offset, data + offset + taken);
        offset += taken;
    }
    return sections;
}

// The first system and probe set of a precompute, framed.
inline std::vector<uint8_t> FramePayload(const PrecomputeOutput& output)
{
    std::array<MemoryStream, kPayloadSections> streams;
    const PrecomputedSystem& system = output.systems.at(0);
    WriteRadSystemCore(streams[0], *system.core);
    WriteInputWorkspace(streams[1], *system.workspace);
    WriteVisibilityData(streams[2], *system.visibility);
    WriteRadProbeSetCore(streams[3], *output.probeSets.at(0).core);
    WriteTextureAlbedoWorkspaceMaterialData(streams[4], *system.albedo);
    std::vector<uint8_t> bytes;
    for (const MemoryStream& stream : streams)
    {
        const uint32_t length = uint32_t(stream.GetBytes().size());
        const auto* raw = reinterpret_cast<const uint8_t*>(&length);
        bytes.insert(bytes.end(), raw, raw + sizeof(length));
        bytes.insert(bytes.end(), stream.GetBytes().begin(), stream.GetBytes().end());
    }
    return bytes;
}
} // namespace VorlaGI
