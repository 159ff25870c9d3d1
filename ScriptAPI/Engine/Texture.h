#pragma once

#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// The script-side textures: VorlaEngine.Texture with Texture2D (pixels, PNG and JPEG coding, screen
// read-back), Texture3D and RenderTexture (the temporary pool and the active target), the enumerations
// they take and the render-buffer value that names one surface of a target.
namespace VorlaEngine
{
// The codes of the engine's texture formats; 5 is ARGB32.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RGB565 = 7,
    DXT1 = 10,
    DXT5 = 12,
    RGBA4444 = 13,
    BGRA32 = 14,
    PVRTC_RGB2 = 30,
    PVRTC_RGBA2 = 31,
    PVRTC_RGB4 = 32,
    PVRTC_RGBA4 = 33,
    ETC_RGB4 = 34,
};

enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};

enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
};

class Texture : public Object
{
public:
    virtual int32_t get_width();
    virtual void set_width(int32_t value);
    virtual int32_t get_height();
    virtual void set_height(int32_t value);
    void set_filterMode(FilterMode value);
    void set_anisoLevel(int32_t value);
    void set_wrapMode(TextureWrapMode value);
    Vector2 get_texelSize();

    // Internal calls.
    static int32_t Internal_GetWidth(Texture* texture);
    static int32_t Internal_GetHeight(Texture* texture);
};

class Texture2D : public Texture
{
public:
    // Format 5 with mip maps in gamma colour space.
    static void Construct(Texture2D* self, int32_t width, int32_t height);
    static void Construct(Texture2D* self, int32_t width, int32_t height, TextureFormat format, bool mipmap);
    static void Construct(Texture2D* self, int32_t width, int32_t height, TextureFormat format, bool mipmap,
                          bool linear);

    TextureFormat get_format();
    static Texture2D* get_whiteTexture();
    void SetPixel(int32_t x, int32_t y, const Color& color);
    Color GetPixel(int32_t x, int32_t y);
    Color GetPixelBilinear(float u, float v);
    void SetPixels(Managed::ArrayOf<Color>* colors);
    void SetPixels(Managed::ArrayOf<Color>* colors, int32_t miplevel);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Managed::ArrayOf<Color>* colors,
                   int32_t miplevel);
    bool LoadImage(Managed::ArrayOf<uint8_t>* data);
    Managed::ArrayOf<Color>* GetPixels();
    Managed::ArrayOf<Color>* GetPixels(int32_t miplevel);
    Managed::ArrayOf<Color>* GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight);
    Managed::ArrayOf<Color>* GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t miplevel);
    void Apply();
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool Resize(int32_t width, int32_t height);
    void ReadPixels(const Rect& source, int32_t destX, int32_t destY, bool recalculateMipMaps);
    void ReadPixels(const Rect& source, int32_t destX, int32_t destY);
    Managed::ArrayOf<uint8_t>* EncodeToPNG();
    // The quality is clamped to 0..100 by the engine.
    Managed::ArrayOf<uint8_t>* EncodeToJPG(int32_t quality);
    Managed::ArrayOf<uint8_t>* EncodeToJPG();

    // Internal calls.
    static void Internal_Create(Texture2D* texture, int32_t width, int32_t height, TextureFormat format, bool mipmap,
                                bool linear, void* nativeTex);
    static void INTERNAL_CALL_SetPixel(Texture2D* self, int32_t x, int32_t y, Color* color);
    static void INTERNAL_CALL_ReadPixels(Texture2D* self, Rect* source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps);
    bool Internal_ResizeWH(int32_t width, int32_t height);
};

class Texture3D : public Texture
{
public:
    static void Construct(Texture3D* self, int32_t width, int32_t height, int32_t depth, TextureFormat format,
                          bool mipmap);
    void SetPixels(Managed::ArrayOf<Color>* colors, int32_t miplevel);
    void SetPixels(Managed::ArrayOf<Color>* colors);
    void Apply(bool updateMipmaps);
    void Apply();

    // Internal call.
    static void Internal_Create(Texture3D* texture, int32_t width, int32_t height, int32_t depth, TextureFormat format,
                                bool mipmap);
};

struct RenderBuffer;

class RenderTexture : public Texture
{
public:
    // Creates the texture, sets width, height (through the virtual setters), depth and format, then
    // takes sRGB reads and writes from the active colour space.
    static void Construct(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                          RenderTextureFormat format);
    static void Construct(RenderTexture* self, int32_t width, int32_t height, int32_t depth);

    int32_t get_width() override;
    void set_width(int32_t value) override;
    int32_t get_height() override;
    void set_height(int32_t value) override;
    void set_depth(int32_t value);
    RenderTextureFormat get_format();
    void set_format(RenderTextureFormat value);
    void DiscardContents();
    void MarkRestoreExpected();
    // Both fields 0 for a destroyed texture.
    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();

    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format,
                                       RenderTextureReadWrite readWrite, int32_t antiAliasing);
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format);
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer);
    static RenderTexture* GetTemporary(int32_t width, int32_t height);
    static void ReleaseTemporary(RenderTexture* temp);
    // Null or destroyed makes the back buffer current.
    static void set_active(RenderTexture* value);
    bool Create();
    void Release();

    // Internal calls.
    static bool INTERNAL_CALL_Create(RenderTexture* self);
    static void INTERNAL_CALL_Release(RenderTexture* self);
    static void Internal_CreateRenderTexture(RenderTexture* rt);
    static int32_t Internal_GetWidth(RenderTexture* texture);
    static int32_t Internal_GetHeight(RenderTexture* texture);
    static void Internal_SetWidth(RenderTexture* texture, int32_t width);
    static void Internal_SetHeight(RenderTexture* texture, int32_t width);
    static void Internal_SetSRGBReadWrite(RenderTexture* texture, bool sRGB);
    static void INTERNAL_CALL_DiscardContents(RenderTexture* self);
    static void INTERNAL_CALL_MarkRestoreExpected(RenderTexture* self);
    void GetColorBuffer(RenderBuffer* res);
    void GetDepthBuffer(RenderBuffer* res);
};

// The colour space script code sees: 1 linear, 0 gamma.
struct QualitySettings
{
    static int32_t get_activeColorSpace();
};

// VorlaEngine.RenderBuffer: the render texture it belongs to (0 for a display's buffer) and the
// native surface.
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    void* m_BufferPtr = nullptr;
};
} // namespace VorlaEngine
