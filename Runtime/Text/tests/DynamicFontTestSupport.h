#pragma once

// Dynamic fonts over Debian's DejaVu faces, a folder standing in for the system font folders, and
// the recording device with a chosen font-texture path.
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontGlobals.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Textures/Texture2D.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace DynamicFontTest
{
inline const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

inline std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string DejaVu(const char* file)
{
    return std::string(kDejaVuFolder) + "/" + file;
}

// A temporary folder that stands in for the system font folders while it lives; the system table
// is rebuilt from it on next need and dropped again at the end.
class SystemFontFolder
{
public:
    SystemFontFolder()
        : m_Saved(TextRenderingPrivate::GetSystemFontFolders())
    {
        char pattern[] = "/tmp/vorla-fonts-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
        {
            // Thrown before the folders are swapped, so nothing needs restoring; the test fails with it.
            throw std::system_error(errno, std::generic_category(), "mkdtemp could not make the font folder");
        }
        m_Path = made;
        TextRenderingPrivate::SetSystemFontFolders({m_Path});
        DropTable();
    }

    ~SystemFontFolder()
    {
        TextRenderingPrivate::SetSystemFontFolders(m_Saved);
        DropTable();
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }

    SystemFontFolder(const SystemFontFolder&) = delete;
    SystemFontFolder& operator=(const SystemFontFolder&) = delete;

    const std::string& Path() const { return m_Path; }

    // Copies a file in under a name of its own.
    void Add(const std::string& source, const std::string& name)
    {
        std::filesystem::copy_file(source, m_Path + "/" + name);
        DropTable();
    }

    void AddEmpty(const std::string& name)
    {
        std::ofstream(m_Path + "/" + name).put('\0');
        DropTable();
    }

    static void DropTable()
    {
        TextRenderingPrivate::FontGlobals& globals = TextRenderingPrivate::GetFontGlobals();
        TextRenderingPrivate::DestroyOSFontTable(globals.osFontTable);
        globals.osFontTable = nullptr;
    }

private:
    std::vector<std::string> m_Saved;
    std::string m_Path;
};

// A dynamic font of the given file's bytes (or names alone) with a texture of its own, after-loaded.
struct DynamicFont
{
    explicit DynamicFont(const std::vector<char>& data, int32_t fontSize = 16,
                         std::vector<std::string> names = {"Arial"})
        : font(MakeObject<TextRenderingPrivate::Font>())
        , texture(MakeObject<Texture2D>())
    {
        TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
        fields.m_ConvertCase = -2;
        fields.m_FontSize = fontSize;
        fields.m_FontData.assign(data.begin(), data.end());
        for (const std::string& name : names)
        {
            fields.m_FontNames.emplace_back(name.c_str());
        }
        fields.m_Texture = PPtr<Texture>(texture->GetInstanceID());
    }

    void Load() { font->AfterLoad(0); }

    ObjectPtr<TextRenderingPrivate::Font> font;
    ObjectPtr<Texture2D> texture;
};
} // namespace DynamicFontTest
