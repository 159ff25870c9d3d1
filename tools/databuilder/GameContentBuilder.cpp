#include "tools/databuilder/GameContentBuilder.h"

#include "Game/SpriteBatch/ContentNames.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <cctype>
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
} // namespace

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
                            const std::vector<BundleAssetEntry>& extra)
{
    const char* file = bundle == Game::GameAssetBundle::Main ? Game::ContentNames::kMainBundleFile
                                                             : Game::ContentNames::kInitialBundleFile;
    AssetBundleBuild build;
    build.name = InternalName(file);
    std::vector<std::unique_ptr<Object, DeleteMade>> made;
    int64_t localID = 2;
    for (const Game::GameAssetEntry& entry : Game::kGameAssets)
    {
        // Clips and text assets join the table with their own issues; only textures are made here.
        if (entry.bundle != bundle || entry.kind != Game::GameAssetKind::Texture)
        {
            continue;
        }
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
    for (const BundleAssetEntry& entry : extra)
    {
        build.objects.push_back(StoredObject{localID++, entry.asset, 0});
        build.assets.push_back(BundleAssetEntry{LowerCase(entry.path), entry.asset, entry.preload});
    }
    return BuildAssetBundle(build, {}, container);
}

bool WriteGameContent(const std::string& dataFolder)
{
    const std::filesystem::path raw = std::filesystem::path(dataFolder) / "Raw";
    std::error_code error;
    std::filesystem::create_directories(raw, error);
    if (error)
    {
        return false;
    }
    for (Game::GameAssetBundle bundle : {Game::GameAssetBundle::Initial, Game::GameAssetBundle::Main})
    {
        std::vector<uint8_t> container;
        const char* file = bundle == Game::GameAssetBundle::Main ? Game::ContentNames::kMainBundleFile
                                                                 : Game::ContentNames::kInitialBundleFile;
        if (!BuildGameContentBundle(bundle, container) || !WriteFile(raw / file, container))
        {
            return false;
        }
    }
    return true;
}
