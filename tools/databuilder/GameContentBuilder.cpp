#include "tools/databuilder/GameContentBuilder.h"

#include "Game/SpriteBatch/ContentNames.h"
#include "Game/SpriteBatch/SpriteBatchScene.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/AudioClipBuilder.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
std::string LowerCase(std::string text)
{
    for (char& c : text)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// FNV-1a: stable across runs and platforms, so a name keeps its colour.
uint32_t NameHash(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
    {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

struct DeleteMade
{
    void operator()(Object* object) const { DeleteObjectNow(object); }
};

// A bundle's internal name: its file name without the extension, as the bundle reader splits names at dots.
std::string InternalName(const char* fileName)
{
    return std::filesystem::path(fileName).stem().string();
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Written beside the target and renamed into place, so a failed write keeps the previous file.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
        {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// A mono 16-bit WAV of a short quiet tone whose pitch comes from the name's hash, so clips can be
// told apart by ear as textures are by eye.
std::vector<uint8_t> PlaceholderWav(const std::string& name)
{
    const uint32_t rate = kPlaceholderClipRate;
    const uint32_t frames = kPlaceholderClipFrames;
    const float pitch = 220.0f + float(NameHash(name) % 660u);
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
        {
            bytes.push_back(uint8_t(value >> (8 * i)));
        }
    };
    const uint32_t dataSize = frames * 2;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataSize, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float sample = 0.25f * std::sin(6.2831853f * pitch * float(i) / float(rate));
        put(uint16_t(int16_t(sample * 32767.0f)), 2);
    }
    return bytes;
}
} // namespace

std::string PlaceholderClipBankPath(const std::string& name)
{
    return std::string("Raw/") + kPlaceholderClipFolder + "/" + LowerCase(name) + ".bank";
}

bool PaintPlaceholderTexture(Texture2D& texture, const std::string& name, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || !texture.InitTexture(width, height, int32_t(TextureFormat::RGBA32), 0, 1, 0))
    {
        return false;
    }
    const uint32_t hash = NameHash(name);
    // Kept in the upper half of each channel, so the dark lines always show.
    const ColorRGBAf flat(0.5f + float(hash & 0x7F) / 255.0f, 0.5f + float((hash >> 8) & 0x7F) / 255.0f,
                          0.5f + float((hash >> 16) & 0x7F) / 255.0f, 1.0f);
    const ColorRGBAf dark(0.1f, 0.1f, 0.1f, 1.0f);
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const bool diagonal = int64_t(x) * height / width == y;
            texture.SetPixel(0, x, y, border || diagonal ? dark : flat);
        }
    }
    texture.SetName(LowerCase(name).c_str());
    return true;
}

bool BuildGameContentBundle(Game::GameAssetBundle bundle, std::vector<uint8_t>& container,
                            const std::vector<BundleAssetEntry>& extra, const std::string& dataFolder)
{
    const char* file = bundle == Game::GameAssetBundle::Main ? Game::ContentNames::kMainBundleFile
                                                             : Game::ContentNames::kInitialBundleFile;
    AssetBundleBuild build;
    build.name = InternalName(file);
    std::vector<std::unique_ptr<Object, DeleteMade>> made;
    int64_t localID = 2;
    for (const Game::GameAssetEntry& entry : Game::kGameAssets)
    {
        if (entry.bundle != bundle)
        {
            continue;
        }
        if (entry.kind == Game::GameAssetKind::Texture)
        {
            auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
            if (texture == nullptr)
            {
                return false;
            }
            made.emplace_back(texture);
            if (!PaintPlaceholderTexture(*texture, entry.name, entry.width, entry.height))
            {
                return false;
            }
            build.objects.push_back(StoredObject{localID++, texture, 0});
            build.assets.push_back(BundleAssetEntry{LowerCase(entry.name), texture, {}});
        }
        else if (entry.kind == Game::GameAssetKind::Clip && !dataFolder.empty())
        {
            // A clip's sound lives in a bank file of its own beside the bundles; the bundle holds its record.
            auto* clip = dynamic_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
            if (clip == nullptr)
            {
                return false;
            }
            made.emplace_back(clip);
            const std::string bankPath = PlaceholderClipBankPath(entry.name);
            std::vector<uint8_t> bank;
            const std::vector<uint8_t> wav = PlaceholderWav(entry.name);
            if (!BuildAudioClip(wav, bankPath.c_str(), *clip, bank, nullptr) ||
                !WriteFile(std::filesystem::path(dataFolder) / bankPath, bank))
            {
                return false;
            }
            clip->SetName(LowerCase(entry.name).c_str());
            build.objects.push_back(StoredObject{localID++, clip, 0});
            build.assets.push_back(BundleAssetEntry{LowerCase(entry.name), clip, {}});
        }
    }
    for (const BundleAssetEntry& entry : extra)
    {
        build.objects.push_back(StoredObject{localID++, entry.asset, 0});
        build.assets.push_back(BundleAssetEntry{LowerCase(entry.path), entry.asset, entry.preload});
    }
    return BuildAssetBundle(build, {}, container);
}

namespace
{
// Debian's fonts-dejavu-core, which tools/install-deps installs.
constexpr const char* kSystemGameFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
} // namespace

bool WriteGameBootstrap(const std::string& dataFolder)
{
    const std::filesystem::path folder(dataFolder);
    const std::filesystem::path font = folder / Game::kGameFontFile;
    std::error_code error;
    std::filesystem::create_directories(font.parent_path(), error);
    std::filesystem::copy_file(kSystemGameFont, font, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
    {
        ErrorString(("Data builder: the game's font could not be copied from " + std::string(kSystemGameFont) + ": " +
                     error.message())
                        .c_str());
        return false;
    }
    static const char kMarker[] = "bootstrap\n";
    return WriteFile(folder / Game::kBootstrapSceneMarkerFile,
                     std::vector<uint8_t>(kMarker, kMarker + sizeof(kMarker) - 1));
}

bool WriteGameContent(const std::string& dataFolder)
{
    const std::filesystem::path raw = std::filesystem::path(dataFolder) / "Raw";
    std::error_code error;
    std::filesystem::create_directories(raw / kPlaceholderClipFolder, error);
    if (error)
    {
        return false;
    }
    for (Game::GameAssetBundle bundle : {Game::GameAssetBundle::Initial, Game::GameAssetBundle::Main})
    {
        std::vector<uint8_t> container;
        const char* file = bundle == Game::GameAssetBundle::Main ? Game::ContentNames::kMainBundleFile
                                                                 : Game::ContentNames::kInitialBundleFile;
        if (!BuildGameContentBundle(bundle, container, {}, dataFolder) || !WriteFile(raw / file, container))
        {
            return false;
        }
    }
    return true;
}
