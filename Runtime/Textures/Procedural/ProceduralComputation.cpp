/*
 * Runs one computation of a procedural material on the Substance engine and supplies the pixels of
 * its image inputs. StartComputation tries the output cache first, then pushes changed inputs and
 * the outputs they alter, repeats both as hints, starts and flushes the engine and writes the
 * cache. The passes are tied together by the input flags and a set of altered output identifiers;
 * the flags are cleared only in the hint pass, so the value pass has to come first.
 * ApplyTextureInput works apart from this, turning a source texture into the pixel format a
 * request asks for.
 */
#include "Runtime/Textures/Procedural/ProceduralComputation.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceOutputCache.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kEngineImageType = 5;
constexpr uint32_t kOutputsHint = kSubstancePushOutputsByUID | kSubstancePushHint;

// These two inputs are skipped while kConstantSizeAndSeed is set. Their flags stay untouched
// meanwhile, so a pending change is pushed once that flag is cleared.
bool IsLinkTimeInput(const SubstanceInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}

SubstanceHandle* EngineHandleOf(const ProceduralMaterial& material)
{
    SubstanceEngineData* data = material.GetEngineData();
    return data != nullptr ? static_cast<SubstanceHandle*>(data->engineHandle) : nullptr;
}

// The upper half of a texture's UID is what the altered and cached sets hold; the lower half is
// the number pushed to the engine. A UID of 0x0000000700000003 is matched as 7 and requested as 3.
uint32_t OutputIdentifier(uint64_t uid)
{
    return uint32_t(uid >> 32);
}
} // namespace

// With hint false, pushes the values of marked inputs and collects the outputs they alter. With
// hint true, announces changed inputs without a value, sets changed and clears the marks that the
// value pass left standing.
void ProceduralMaterial::ApplyInputs(bool& changed, bool hint, std::set<uint32_t>& altered)
{
    const SubstanceKit* kit = GetSubstanceKit();
    SubstanceHandle* handle = EngineHandleOf(*this);
    if (kit == nullptr || handle == nullptr)
    {
        return;
    }
    size_t imageIndex = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (HasFlag(kConstantSizeAndSeed) && IsLinkTimeInput(input))
        {
            continue;
        }
        // Taken before the counter moves on and ahead of the exits below, so an unchanged image
        // input still uses up its index into m_ImageInputs.
        const size_t k = imageIndex;
        if (input.internalType == kEngineImageType)
        {
            ++imageIndex;
        }
        if (hint)
        {
            // kHintAsChanged is not cleared, so such an input counts as changed in each hint pass.
            // kNeverHint holds back only the push; changed is set all the same.
            if ((input.flags & (SubstanceInput::kValueChanged | SubstanceInput::kHintAsChanged)) != 0)
            {
                if ((input.flags & SubstanceInput::kNeverHint) == 0 &&
                    kit->handlePushSetInput(handle, kSubstancePushHint, input.internalIndex,
                                            uint32_t(input.internalType), nullptr, 0) != 0)
                {
                    ErrorStringObject("Failed to apply substance input as hint", GetInstanceID());
                }
                changed = true;
                input.flags &= ~SubstanceInput::kValueChanged;
            }
            if ((input.flags & SubstanceInput::kToPush) != 0)
            {
                changed = true;
                input.flags &= ~SubstanceInput::kToPush;
            }
            continue;
        }
        if ((input.flags & (SubstanceInput::kValueChanged | SubstanceInput::kToPush)) == 0)
        {
            continue;
        }
        const void* value = nullptr;
        int32_t integers[4];
        if (input.internalType >= 0 && input.internalType <= 3)
        {
            value = input.value.scalar;
        }
        else if (IsSubstanceIntegerType(input.internalType))
        {
            // Values are held as floats, but these types are handed over as integers, so they need
            // converting first.
            for (int c = 0; c < 4; ++c)
            {
                integers[c] = int32_t(input.value.scalar[c]);
            }
            value = integers;
        }
        else if (input.internalType == kEngineImageType)
        {
            if (k < m_ImageInputs.size())
            {
                // The push hands over the input's texture record, not its pixels;
                // ApplyTextureInput fills that record.
                value = m_ImageInputs[k]->inputTexture;
            }
            else
            {
                ErrorStringObject("failed to apply substance input image", GetInstanceID());
            }
        }
        else
        {
            ErrorStringObject("unsupported substance input type", GetInstanceID());
        }
        if (value != nullptr &&
            kit->handlePushSetInput(handle, 0, input.internalIndex, uint32_t(input.internalType), value, 0) != 0)
        {
            ErrorStringObject("Failed to apply substance input", GetInstanceID());
        }
        altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Requests the outputs that are altered and did not come from the cache, and records which texture
// each pushed number belongs to. If none is left it clears both altered and changed, so the hint
// round that follows also ends with changed false, and a material that is not readable starts no
// computation.
void ProceduralMaterial::ApplyOutputs(bool& changed, bool hint, std::set<uint32_t>& altered,
                                      const std::set<uint32_t>& cached)
{
    const SubstanceKit* kit = GetSubstanceKit();
    SubstanceSystem* system = GetSubstanceSystemInstance();
    SubstanceHandle* handle = EngineHandleOf(*this);
    if (kit == nullptr || system == nullptr || handle == nullptr)
    {
        return;
    }
    // A texture with a data width of zero is requested even if no input changed.
    if (!hint)
    {
        for (ProceduralTexture* texture : m_PTextures)
        {
            if (texture != nullptr && texture->GetDataWidth() == 0)
            {
                altered.insert(OutputIdentifier(texture->GetSubstanceTextureUID()));
                changed = true;
            }
        }
    }
    std::map<uint32_t, ProceduralTexture*>& outputs = system->GetOutputMap();
    outputs.clear();
    std::vector<uint32_t> requested;
    for (ProceduralTexture* texture : m_PTextures)
    {
        if (texture == nullptr)
        {
            continue;
        }
        const uint32_t identifier = OutputIdentifier(texture->GetSubstanceTextureUID());
        if (altered.count(identifier) != 0 && cached.count(identifier) == 0)
        {
            const auto output = uint32_t(texture->GetSubstanceTextureUID());
            outputs[output] = texture;
            requested.push_back(output);
        }
    }
    if (requested.empty())
    {
        altered.clear();
        changed = false;
        return;
    }
    if (kit->handlePushOutputs(handle, hint ? kOutputsHint : kSubstancePushOutputsByUID, requested.data(),
                               uint32_t(requested.size()), 0) != 0)
    {
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
    }
}

// True means the job is dealt with: started, served by the cache, or given up because the material
// has failed. False means that the engine is not there or that no output needed work.
bool ProceduralMaterial::StartComputation(SubstanceJob& job)
{
    if (HasFlag(kFailed))
    {
        return true;
    }
    const SubstanceKit* kit = GetSubstanceKit();
    SubstanceSystem* system = GetSubstanceSystemInstance();
    SubstanceHandle* handle = EngineHandleOf(*this);
    if (kit == nullptr || system == nullptr || handle == nullptr)
    {
        return false;
    }
    std::set<uint32_t> cached;
    if (ReadOutputCache(*this, cached))
    {
        return true;
    }
    system->SwitchWorkingBudget(job);
    std::set<uint32_t> altered;
    bool changed = false;
    ApplyInputs(changed, false, altered);
    const bool readable = HasFlag(kReadable);
    // A readable material gets its outputs requested whether altered or not, except those found in
    // the cache, and the engine is started even if that leaves none.
    if (readable)
    {
        for (ProceduralTexture* texture : m_PTextures)
        {
            if (texture != nullptr)
            {
                altered.insert(OutputIdentifier(texture->GetSubstanceTextureUID()));
            }
        }
    }
    // The outputs go after the value pass because that pass fills altered; the hints go last
    // because they clear the input marks.
    ApplyOutputs(changed, false, altered, cached);
    ApplyInputs(changed, true, altered);
    ApplyOutputs(changed, true, altered, cached);
    if (readable || changed)
    {
        if (kit->handleStart(handle, 0) != 0)
        {
            ErrorStringObject("Failed to start substance computation", GetInstanceID());
        }
        kit->handleFlush(handle);
        WriteOutputCache(*this, job, cached);
        return true;
    }
    kit->handleFlush(handle);
    return false;
}

namespace
{
// clang-format off
constexpr char kUnsupportedFormat[] = "Failed to push Substance texture input : unsupported format %d for input %s of material %s";
constexpr char kCompressedInput[] = "ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it to RAW, then reimport the material";
constexpr char kInputNotInMemory[] = "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport";
// clang-format on
constexpr uint8_t kWide = 0x10;
// Compared after kWide is masked off: a format of 24 is 16 + 8, wide RGB, and 28 is 16 + 12, wide
// luminance and the highest accepted.
constexpr uint8_t kRGBA = 0;
constexpr uint8_t kRGB = 8;
constexpr uint8_t kLuminance = 12;
constexpr uint8_t kHighestFormat = 28;

// Copies the first bytes of the colour into each pixel, so RGB24 drops the alpha. The format must
// have at most four bytes per pixel, the size of the colour array.
void FillImage(PixelBuffer& image, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const int32_t bytes = GetBytesPerPixel(image.format);
    const uint8_t colour[4] = {r, g, b, a};
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.data + size_t(y) * size_t(image.rowBytes);
        for (int32_t x = 0; x < image.width; ++x)
        {
            std::memcpy(row + size_t(x) * size_t(bytes), colour, size_t(bytes));
        }
    }
}
} // namespace

// Finds the image slot, makes buffers that fit the request, fills an 8-bit copy and converts it if
// luminance or 16 bits are asked for. The texture record is edited as a local and written back
// once its pixel pointer is settled.
void ApplyTextureInput(ProceduralMaterial& material, uint32_t inputIndex, const SubstanceInputTextureRecord& request)
{
    const SubstanceInput* found = nullptr;
    size_t k = 0;
    for (const SubstanceInput& input : material.GetInputs())
    {
        if (input.internalIndex == inputIndex)
        {
            found = &input;
            break;
        }
        k += input.internalType == kEngineImageType ? 1 : 0;
    }
    std::vector<std::unique_ptr<SubstanceImageInput>>& images = material.GetImageInputs();
    if (found == nullptr || k >= images.size() || images[k] == nullptr)
    {
        ErrorStringObject("Failed to push Substance texture input", material.GetInstanceID());
        return;
    }
    SubstanceImageInput& image = *images[k];
    const uint8_t format = request.format;
    const bool wide = (format & kWide) != 0;
    const uint8_t base = format & ~kWide;
    int32_t channels = 0;
    if (format <= kHighestFormat)
    {
        channels = base == kRGBA ? 4 : base == kRGB ? 3 : base == kLuminance ? 1 : 0;
    }
    if (channels == 0)
    {
        ErrorStringObject(
            FormatString(kUnsupportedFormat, int(format), found->name.c_str(), material.GetName()).c_str(),
            material.GetInstanceID());
        return;
    }
    // Luminance is read as RGB24 too, because grey is averaged from three channels afterwards.
    const TextureFormat copyFormat = channels == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    const int32_t width = request.width;
    const int32_t height = request.height;
    const size_t texels = size_t(width) * size_t(height);
    SubstanceInputTextureRecord record;
    std::memcpy(&record, image.inputTexture, sizeof(record));
    // Matching buffers are reused together with the pixel pointer in the record. An 8-bit
    // luminance input does not get that far: its pixels were replaced by an Alpha8 buffer, so the
    // format differs and they are rebuilt for the next request.
    if (record.width != request.width || record.height != request.height || record.format != request.format ||
        image.pixels == nullptr || image.pixels->format != copyFormat)
    {
        record = request;
        record.channelOrder = 0;
        if (image.pixels == nullptr)
        {
            image.pixels = std::make_unique<PixelBuffer>();
        }
        image.pixels->Reformat(width, height, copyFormat, true);
        image.buffer16.reset();
        if (wide)
        {
            image.buffer16.reset(new (std::nothrow) uint16_t[texels * size_t(channels)]);
            if (image.buffer16 == nullptr)
            {
                ErrorStringObject("Could not allocate memory for textureInput.buffer (ApplyTextureInput)",
                                  material.GetInstanceID());
                return;
            }
            record.pixels = image.buffer16.get();
        }
        else
        {
            record.pixels = image.pixels->data;
        }
    }
    PixelBuffer& copy = *image.pixels;
    if (!copy.HasData())
    {
        std::memcpy(image.inputTexture, &record, sizeof(record));
        return;
    }
    if (image.source == nullptr)
    {
        FillImage(copy, 0, 0, 0, 0);
    }
    else if (!image.source->ExtractImage(copy, 0))
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", material.GetInstanceID());
        ErrorStringObject(image.source->GetPixelStore() != nullptr ? kCompressedInput : kInputNotInMemory,
                          image.source->GetInstanceID());
        FillImage(copy, 255, 0, 0, 255);
    }
    else
    {
        // Only an extracted picture needs its rows turned over; the single-colour fills look the
        // same either way.
        PixelBufferRef::FlipImageY(copy);
    }
    const int32_t copyBytes = GetBytesPerPixel(copy.format);
    auto texel = [&](size_t i)
    {
        // The copy is addressed through its row stride, whereas buffer16 is filled without gaps.
        const size_t x = i % size_t(width);
        const size_t y = i / size_t(width);
        return copy.data + y * size_t(copy.rowBytes) + x * size_t(copyBytes);
    };
    if (base == kLuminance && !wide)
    {
        auto grey = std::make_unique<PixelBuffer>(width, height, TextureFormat::Alpha8);
        for (size_t i = 0; i < texels; ++i)
        {
            const uint8_t* p = texel(i);
            grey->data[(i / size_t(width)) * size_t(grey->rowBytes) + i % size_t(width)] =
                uint8_t((p[0] + p[1] + p[2]) / 3);
        }
        // The move destroys the RGB24 buffer that copy refers to, so it has to follow the last
        // read through texel.
        image.pixels = std::move(grey);
        record.pixels = image.pixels->data;
    }
    else if (wide && image.buffer16 != nullptr)
    {
        uint16_t* out = image.buffer16.get();
        for (size_t i = 0; i < texels; ++i)
        {
            const uint8_t* p = texel(i);
            if (base == kLuminance)
            {
                // Scaling before the division keeps the fraction: 10, 20 and 41 give 71 * 256 / 3
                // = 6058. White gives 65280, which fits 16 bits.
                out[i] = uint16_t(((p[0] + p[1] + p[2]) * 256) / 3);
            }
            else
            {
                for (int32_t c = 0; c < channels; ++c)
                {
                    // Multiplying by 257 repeats the byte in both halves: 128 becomes 0x8080 and
                    // 255 becomes 65535.
                    out[i * size_t(channels) + size_t(c)] = uint16_t(p[c] * 257);
                }
            }
        }
    }
    std::memcpy(image.inputTexture, &record, sizeof(record));
    if (SubstanceSystem* system = GetSubstanceSystemInstance())
    {
        system->RegisterInputCopies(EngineHandleOf(material), material);
    }
}
