#pragma once

#include "Runtime/Textures/Procedural/SubstanceKit.h"

#include <cstdint>
#include <string>
#include <vector>

// Our procedural engine and linker: a small graph renderer on the CPU behind the kit's calls, with
// a package format of our own.
const SubstanceKit& GetProceduralKit();

// Forces the result code of the next call of one kit operation (by its member's name, such as
// "handleSwitchHard"); 0 lets the calls run again.
void ForceProceduralKitResult(const char* operation, SubstanceResult result);
// The forced result of this call, taken once; 0 when none was forced.
SubstanceResult TakeForcedProceduralKitResult(const char* operation);

// Limits of one graph.
constexpr uint32_t kProceduralMaxNodes = 256;
constexpr uint32_t kProceduralMaxInputs = 64;
constexpr int32_t kProceduralMaxSizeLog2 = 11;
constexpr int32_t kProceduralDefaultSizeLog2 = 8;

enum ProceduralNodeKind : uint8_t
{
    kProceduralConstant = 0,
    // params[0]: 0 along x, 1 along y; from params[1] to params[2] in every channel.
    kProceduralGradient = 1,
    // params[0]: cells a side; the seed is "$randomseed".
    kProceduralNoise = 2,
    // a: the image input's index.
    kProceduralImage = 3,
    // a and b: earlier nodes; params[0]: the factor of b.
    kProceduralBlend = 4,
};

struct ProceduralPackageInput
{
    uint32_t uid = 0;
    // Engine types 0..5 and 8..10; 5 is an image.
    uint8_t type = 0;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::string name;
};

struct ProceduralPackageNode
{
    uint8_t kind = kProceduralConstant;
    uint16_t a = 0;
    uint16_t b = 0;
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Feeds one node parameter from component 0 of an input.
struct ProceduralPackageBinding
{
    uint16_t node = 0;
    uint8_t param = 0;
    uint16_t input = 0;
};

struct ProceduralPackageOutput
{
    uint32_t uid = 0;
    uint16_t node = 0;
    // A linker format code: RGBA32 or PVRTC at 4 bits per texel.
    uint8_t format = kSubstanceFormatRGBA32;
};

struct ProceduralPackageGraph
{
    std::string name;
    std::vector<ProceduralPackageInput> inputs;
    std::vector<ProceduralPackageNode> nodes;
    std::vector<ProceduralPackageBinding> bindings;
    std::vector<ProceduralPackageOutput> outputs;
};

// The package's bytes.
std::vector<uint8_t> WriteProceduralPackage(const std::vector<ProceduralPackageGraph>& graphs);
// False, with `graphs` untouched, for bytes that are not a whole and sound package.
bool ReadProceduralPackage(const uint8_t* data, size_t size, std::vector<ProceduralPackageGraph>& graphs);
