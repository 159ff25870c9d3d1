// The options screen's custom critter pictures: the folder scan, the box of previews and the choice.
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/ServiceLinks.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace Game::Scene
{
namespace
{
namespace fs = std::filesystem;
namespace N = ServiceNames;
using VorlaEngine::Object;
using VorlaEngine::Texture2D;

// Both sides of every preview; GetPreviewImage also uses it as the upper bound of what it copies
// from a picture.
constexpr int32_t kPreviewSide = 64;

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

// Only the path's characters are lowered, so the ending must be given in lower case: "CAT.PNG"
// matches ".png", while an ending of ".PNG" would match nothing. The cast to unsigned char matters
// because tolower is undefined for the negative values a plain char can hold.
bool EndsWith(const std::string& path, const char* ending)
{
    const std::string wanted(ending);
    if (path.size() < wanted.size())
    {
        return false;
    }
    for (size_t i = 0; i < wanted.size(); ++i)
    {
        const char c = path[path.size() - wanted.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != wanted[i])
        {
            return false;
        }
    }
    return true;
}

// Checks no bounds: the caller makes sure that at + count stays within the bytes. A count above 4
// would shift the first bytes out of the result. The two bytes 0x04 0x00 give 4 x 256 + 0 = 1024.
uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
    {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

// The picture's size as its header gives it, or false when the header cannot be read (the decoder
// then judges the file).
bool HeaderSize(const std::vector<uint8_t>& bytes, uint32_t& width, uint32_t& height)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t kHeader[4] = {'I', 'H', 'D', 'R'};
    // The signature fills bytes 0 to 7 and the first chunk's length 8 to 11, so the chunk's name
    // starts at 12, the width at 16 and the height at 20. 24 bytes are the least that hold both
    // sides.
    if (bytes.size() >= 24 && std::equal(kPng, kPng + 8, bytes.begin()) &&
        std::equal(kHeader, kHeader + 4, bytes.begin() + 12))
    {
        width = BigEndian(bytes, 16, 4);
        height = BigEndian(bytes, 20, 4);
        return true;
    }
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    {
        return false;
    }
    // The JPEG segments up to the first frame header, which holds the height, then the width.
    size_t at = 2;
    while (at + 4 <= bytes.size())
    {
        if (bytes[at] != 0xFF)
        {
            return false;
        }
        const uint8_t marker = bytes[at + 1];
        const size_t length = BigEndian(bytes, at + 2, 2);
        // C4, C8 and CC lie inside the range of frame markers but head other segments, so a size
        // read from them would be meaningless.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // The loop has only made sure of four bytes. The width ends at offset 9: marker 2,
            // length 2, sample precision 1, height 2, width 2.
            if (at + 9 > bytes.size())
            {
                return false;
            }
            height = BigEndian(bytes, at + 5, 2);
            width = BigEndian(bytes, at + 7, 2);
            return true;
        }
        if (length < 2)
        {
            return false;
        }
        // The length counts its own two bytes but not the marker's two, hence the extra 2: a
        // segment at 2 with length 16 puts the next marker at 20.
        at += 2 + length;
    }
    return false;
}

// The file's bytes when it may be read: a regular file (no link, device or folder) of at most the cap
// whose header gives no side above the cap. Otherwise the reason, and nothing is read past the header.
bool ReadPicture(const fs::path& path, std::vector<uint8_t>& bytes, std::string& reason, bool& hasHeader,
                 uint32_t& width, uint32_t& height)
{
    std::error_code error;
    // symlink_status looks at the entry itself; plain status would follow a link and report its
    // target as a regular file.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(status))
    {
        reason = "not a regular file";
        return false;
    }
    // The size is tested before the buffer is sized by it, so a huge file costs no memory.
    const uintmax_t size = fs::file_size(path, error);
    if (error || size > N::kCritterArtMaxBytes)
    {
        reason = "larger than 16 MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(size_t(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
    {
        reason = "unreadable";
        return false;
    }
    // A file without a readable header still returns true, with hasHeader false and the sizes
    // untouched; the scan then logs it as not loaded.
    hasHeader = HeaderSize(bytes, width, height);
    if (hasHeader && (width > uint32_t(N::kCritterArtMaxSide) || height > uint32_t(N::kCritterArtMaxSide)))
    {
        reason = "more than 16384 pixels on a side";
        return false;
    }
    return true;
}

// Needs at least one byte, since it takes the address of element 0. The scan calls it only once a
// header has been found, so the bytes are never empty there.
Managed::ArrayOf<uint8_t>* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<uint8_t>*>(
        Managed::NewArray(Managed::ClassOf<uint8_t>(), int32_t(bytes.size())));
    std::copy(bytes.begin(), bytes.end(), &(*array)[0]);
    return array;
}

Texture2D* NewTexture(int32_t width, int32_t height, VorlaEngine::TextureFormat format, bool mipmaps)
{
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, width, height, format, mipmaps);
    return texture;
}
} // namespace

std::string Options2::CritterArtFolder()
{
    return Managed::ToUtf8(VorlaEngine::Application::get_persistentDataPath()) + "/" + N::kCritterArtFolder + "/";
}

void Options2::RefreshCustomCritterArt()
{
    StartCoroutine(Managed::InternString("refreshCustomCritterArt"));
}

void Options2::ShowChosenPicture(Texture2D* picture)
{
    ServiceLinks::SetCritterTexture(CritterPrefab, picture);
}

Managed::Coroutine Options2::refreshCustomCritterArt()
{
    const std::string folder = CritterArtFolder();
    std::error_code error;
    fs::create_directories(folder, error);

    // The pictures of the scan before go, the built-in one stays.
    if (CritterArtCustom != nullptr)
    {
        // CritterArtCustom and the prefab may refer to these pictures until the new ones are set
        // further down. No co_yield lies in between, so no other coroutine gets to run against
        // destroyed pictures; keep it that way.
        for (int32_t i = 0; i < CritterArtCustom->Length(); ++i)
        {
            Texture2D* old = (*CritterArtCustom)[i];
            if (Object::op_Implicit(old) && old != CritterArtDefault)
            {
                Object::Destroy(old);
            }
        }
    }
    if (Managed::List<Managed::Object*>* previews = ServiceLinks::Values(cbCritterArt))
    {
        for (int32_t i = 0; i < previews->Count(); ++i)
        {
            Object::Destroy(reinterpret_cast<Object*>((*previews)[i]));
        }
        previews->Clear();
    }

    // The built-in picture goes in first, which makes it entry 0 and the fallback when the folder
    // offers nothing.
    std::vector<Texture2D*> pictures = {CritterArtDefault};
    // The iterator's constructor sets the error anew, so a failed create_directories matters only
    // if the folder cannot be opened either; the loop is then skipped. A failing increment ends
    // the scan with the pictures found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string path = it->path().string();
        if (!EndsWith(path, N::kCritterArtEndingPng) && !EndsWith(path, N::kCritterArtEndingJpg))
        {
            continue;
        }
        std::vector<uint8_t> bytes;
        std::string reason;
        bool hasHeader = false;
        uint32_t width = 0;
        uint32_t height = 0;
        if (!ReadPicture(it->path(), bytes, reason, hasHeader, width, height))
        {
            Log(N::kCritterArtRefusedLog + path + ": " + reason);
            continue;
        }
        Texture2D* texture = NewTexture(1024, 1024, VorlaEngine::TextureFormat::DXT5, true);
        texture->set_anisoLevel(1);
        texture->set_filterMode(VorlaEngine::FilterMode::Trilinear);
        texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
        // The folder string ends with its separator, so cutting its length off the path leaves the
        // bare file name. The search for the current choice below compares against this name.
        texture->set_name(Managed::NewString(path.substr(folder.size())));
        // The engine's loader answers true with its error picture for bytes it cannot decode, so a load
        // counts only when the picture has the size its header gives; without a header none is tried.
        const bool loaded = hasHeader && texture->LoadImage(ManagedBytes(bytes)) &&
                            uint32_t(texture->get_width()) == width && uint32_t(texture->get_height()) == height;
        Log(N::kCritterArtLoadLog + path + N::kCritterArtResultLog + (loaded ? "True" : "False"));
        if (loaded)
        {
            pictures.push_back(texture);
        }
        else
        {
            Object::Destroy(texture);
        }
    }
    auto* offered = reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<Texture2D>(), int32_t(pictures.size())));
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        (*offered)[int32_t(i)] = pictures[i];
    }
    CritterArtCustom = offered;

    // One label for each picture keeps the box's entry i and offered[i] the same picture, which
    // ChoseNewCustomCritter relies on.
    auto* labels = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), offered->Length()));
    for (int32_t i = 0; i < labels->Length(); ++i)
    {
        (*labels)[i] = Managed::NewString("");
    }
    ServiceLinks::SetEntries(cbCritterArt, labels);
    ServiceLinks::Refresh(cbCritterArt, 0);
    // Stays 0, the built-in picture, when the stored name is null or its file is gone or no longer
    // loads. With equal names the first one wins.
    int32_t chosen = 0;
    for (int32_t i = 0; i < offered->Length(); ++i)
    {
        Texture2D* picture = (*offered)[i];
        if (Object::op_Implicit(picture) && strCurrentCritterArt != nullptr &&
            Managed::StringEquals(picture->get_name(), strCurrentCritterArt))
        {
            ServiceLinks::SetIndex(cbCritterArt, i);
            chosen = i;
            break;
        }
    }
    // Done before the wait below, so the critter gets its picture even while the options canvas
    // stays hidden.
    ShowChosenPicture((*offered)[chosen]);

    while (CanvasHidden())
    {
        co_yield nullptr;
    }
    Managed::List<Managed::Object*>* previews = ServiceLinks::Values(cbCritterArt);
    ServiceLinks::Click(cbCritterArt);
    const int32_t rows = ServiceLinks::ItemCount(cbCritterArt);
    // Bounded by both counts, as the box may show fewer rows than there are pictures.
    for (int32_t t = 0; t < rows && t < offered->Length(); ++t)
    {
        Texture2D* preview = GetPreviewImage((*offered)[t]);
        ServiceLinks::ShowInItem(cbCritterArt, t, preview);
        if (previews != nullptr)
        {
            // A null preview is added too; leaving it out would shift every later preview away
            // from its entry.
            previews->Add(preview != nullptr ? preview->AsObject() : nullptr);
        }
    }
    ServiceLinks::ShowInCaption(cbCritterArt, previews != nullptr && chosen < previews->Count()
                                                  ? reinterpret_cast<VorlaEngine::Texture*>((*previews)[chosen])
                                                  : nullptr);
    ServiceLinks::SetIndex(cbCritterArt, chosen);
    ServiceLinks::Click(cbCritterArt);
}

// The index is checked against the current array, so an empty selection or a missing scan changes
// nothing. Otherwise caption, prefab and stored name change together before HasBeenUpdated marks
// the change for saving.
Managed::Coroutine Options2::ChoseNewCustomCritter()
{
    const int32_t index = ServiceLinks::CurrentIndex(cbCritterArt);
    if (CritterArtCustom != nullptr && index >= 0 && index < CritterArtCustom->Length())
    {
        Managed::List<Managed::Object*>* previews = ServiceLinks::Values(cbCritterArt);
        if (previews != nullptr && index < previews->Count())
        {
            ServiceLinks::ShowInCaption(cbCritterArt, reinterpret_cast<VorlaEngine::Texture*>((*previews)[index]));
        }
        Texture2D* picture = (*CritterArtCustom)[index];
        ShowChosenPicture(picture);
        strCurrentCritterArt = Object::op_Implicit(picture) ? picture->get_name() : Managed::NewString("");
        HasBeenUpdated();
    }
    // With no co_yield in the body, this statement is what makes the function a coroutine.
    co_return;
}

// Returns null for a missing picture. Each call makes a new texture that the caller must keep
// track of; the scan puts it in the box's values, where the next scan destroys it.
Texture2D* Options2::GetPreviewImage(Texture2D* origTex)
{
    if (!Object::op_Implicit(origTex))
    {
        return nullptr;
    }
    Texture2D* preview = NewTexture(kPreviewSide, kPreviewSide, VorlaEngine::TextureFormat::RGBA32, false);
    const int32_t width = std::min(origTex->get_width(), kPreviewSide);
    const int32_t height = std::min(origTex->get_height(), kPreviewSide);
    auto* clear = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Color>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Color>(), kPreviewSide * kPreviewSide));
    // Fills the whole block first, so the part a small picture leaves uncovered has defined
    // pixels.
    preview->SetPixels(clear);
    // The top-left block, held inside a picture smaller than the block; it keeps its place at the top.
    if (width > 0 && height > 0)
    {
        // Rows count from the bottom, so the top block starts at the picture's height minus the
        // copied height. A 200 x 100 picture is read from row 36 and written at row 0; a 40 x 30
        // one is read from row 0 and written at row 34, against the top edge.
        Managed::ArrayOf<VorlaEngine::Color>* block =
            origTex->GetPixels(0, origTex->get_height() - height, width, height);
        preview->SetPixels(0, kPreviewSide - height, width, height, block, 0);
    }
    // Must follow the last SetPixels, as pixel changes reach the drawn texture only through Apply.
    preview->Apply();
    return preview;
}
} // namespace Game::Scene
