#include "Runtime/Text/SystemFonts.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Text/FontGlobals.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <new>
#include <set>

namespace TextRenderingPrivate
{
namespace
{
std::vector<std::string>& FolderSetting()
{
    static std::vector<std::string> folders = {"/usr/share/fonts/truetype/dejavu",
                                               "/usr/share/fonts/truetype/liberation2"};
    return folders;
}

constexpr const char* kFallbackNames[] = {
    "Arial",
    "Arial Unicode MS",
    "Microsoft Sans Serif",
    "Microsoft YaHei",
    "Gulim",
    "MS Gothic",
    "Hiragino Kaku Gothic ProN",
    "Heiti TC",
    "AppleGothic",
    ".LastResort",
    "LastResort",
};

// The style names that win a family's key over another file's face of the same style.
constexpr const char* kCanonicalStyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};

void ToLowerAscii(EngineString& text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = char(c + ('a' - 'A'));
        }
    }
}

FontVector<SystemFontPreset>& Presets()
{
    FontVector<SystemFontPreset>* presets = GetFontGlobals().systemFontPresets;
    static FontVector<SystemFontPreset>* const none = new FontVector<SystemFontPreset>();
    if (presets == nullptr)
    {
        return *none;
    }
    if (presets->empty())
    {
        FillPlatformFontPresets(*presets);
    }
    return *presets;
}
} // namespace

uint32_t StyleBitsFromFreeTypeFlags(uint32_t flags)
{
    return ((flags & FT_STYLE_FLAG_BOLD) != 0 ? uint32_t(kStyleBold) : 0u) |
           ((flags & FT_STYLE_FLAG_ITALIC) != 0 ? uint32_t(kStyleItalic) : 0u);
}

const std::vector<std::string>& GetSystemFontFolders()
{
    return FolderSetting();
}

void SetSystemFontFolders(std::vector<std::string> folders)
{
    FolderSetting() = std::move(folders);
}

void FillPlatformFontPresets(FontVector<SystemFontPreset>& presets)
{
    struct Entry
    {
        const char* file;
        const char* style;
        uint32_t styleFlags;
    };

    const Entry entries[] = {
        {"LiberationSans-Regular", "Regular", 0},
        {"LiberationSans-Bold", "Bold", FT_STYLE_FLAG_BOLD},
        {"LiberationSans-Italic", "Italic", FT_STYLE_FLAG_ITALIC},
        {"LiberationSans-BoldItalic", "Bold Italic", FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC},
    };
    for (const Entry& entry : entries)
    {
        SystemFontPreset preset;
        preset.file = entry.file;
        preset.faceIndex = 0;
        preset.family = "Arial";
        preset.style = entry.style;
        preset.styleFlags = entry.styleFlags;
        preset.faceFlags = FT_FACE_FLAG_SCALABLE;
        presets.push_back(preset);
    }
}

FontVector<FontString> ScanOSFontFiles()
{
    FontVector<FontString> result;
    FontVector<FontString>* folders = GetFontGlobals().systemFontFolders;
    if (folders != nullptr)
    {
        folders->clear();
        for (const std::string& folder : GetSystemFontFolders())
        {
            folders->emplace_back(folder.c_str());
        }
    }
    for (const std::string& folder : GetSystemFontFolders())
    {
        std::set<FileString> contents;
        GetDirectoryContents(folder.c_str(), contents);
        for (const FileString& path : contents)
        {
            EngineString extension = GetPathNameExtension(std::string_view(path.data(), path.size()));
            ToLowerAscii(extension);
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
            {
                result.emplace_back(path.c_str());
            }
        }
    }
    return result;
}

const SystemFontPreset* LookupSystemFontPreset(const char* fileName, int32_t faceIndex, int32_t& faceCount)
{
    const SystemFontPreset* match = nullptr;
    int32_t largest = -1;
    for (const SystemFontPreset& preset : Presets())
    {
        if (preset.file != fileName)
        {
            continue;
        }
        largest = std::max(largest, preset.faceIndex);
        if (preset.faceIndex == faceIndex && match == nullptr)
        {
            match = &preset;
        }
    }
    if (largest >= 0)
    {
        faceCount = largest + 1;
    }
    return match;
}

void GetOSFontFileInfo(const char* path, int32_t faceIndex, OSFontFileInfo& info)
{
    info.found = false;
    const EngineString name = DeletePathNameExtension(GetLastPathNameComponent(path));
    int32_t presetFaces = -1;
    const SystemFontPreset* preset = LookupSystemFontPreset(name.c_str(), faceIndex, presetFaces);
    if (presetFaces > 0)
    {
        info.faceCount = presetFaces;
        info.found = preset != nullptr;
        if (preset != nullptr)
        {
            info.family = preset->family;
            info.style = preset->style;
            info.styleFlags = preset->styleFlags;
            info.scalable = (preset->faceFlags & FT_FACE_FLAG_SCALABLE) != 0;
        }
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(GetFontGlobals().library, path, faceIndex, &face) != 0 || face == nullptr)
    {
        return;
    }
    info.faceCount = int32_t(face->num_faces);
    if (face->family_name != nullptr)
    {
        info.found = true;
        info.family = face->family_name;
        info.style = face->style_name != nullptr ? face->style_name : "";
        info.styleFlags = uint32_t(face->style_flags);
        info.scalable = (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
    }
    FT_Done_Face(face);
}

OSFontTable* BuildOSFontTable()
{
    auto* table = new (MemAllocLabelled(sizeof(OSFontTable), kMemFont, 16, "", __LINE__)) OSFontTable();
    for (const FontString& path : ScanOSFontFiles())
    {
        OSFontFileInfo info;
        info.faceCount = 1;
        for (int32_t faceIndex = 0; faceIndex < info.faceCount; ++faceIndex)
        {
            GetOSFontFileInfo(path.c_str(), faceIndex, info);
            if (!info.found || !info.scalable)
            {
                continue;
            }
            FontRef key{info.family, StyleBitsFromFreeTypeFlags(info.styleFlags)};
            OSFontLocation location{path, faceIndex};
            auto [it, inserted] = table->entries.emplace(key, location);
            if (!inserted && !(it->second == location) && info.style == kCanonicalStyleNames[key.style & 3])
            {
                it->second = location;
            }
        }
    }
    return table;
}

OSFontTable& GetOSFontTable()
{
    FontGlobals& globals = GetFontGlobals();
    if (globals.osFontTable == nullptr)
    {
        globals.osFontTable = BuildOSFontTable();
    }
    return *globals.osFontTable;
}

const FontVector<FontString>& GetFallbackFontNames()
{
    FontVector<FontString>* names = GetFontGlobals().fallbackFontNames;
    // Outside the class hooks' lifetime a list of its own serves, never freed.
    static FontVector<FontString>* const unused = new FontVector<FontString>();
    FontVector<FontString>& list = names != nullptr ? *names : *unused;
    if (list.empty())
    {
        for (const char* name : kFallbackNames)
        {
            list.emplace_back(name);
        }
    }
    return list;
}

void DestroyOSFontTable(OSFontTable* table)
{
    if (table != nullptr)
    {
        table->~OSFontTable();
        MemFreeLabelled(table, kMemFont);
    }
}
} // namespace TextRenderingPrivate
