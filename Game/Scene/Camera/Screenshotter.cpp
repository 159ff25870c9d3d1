#include "Game/Scene/Camera/Screenshotter.h"

#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/ScreenshotFiles.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/FileOperations.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Texture2D;

namespace
{
void Log(const std::string& text)
{
    VorlaEngine::Debug::Log(reinterpret_cast<Managed::Object*>(Managed::NewString(text.c_str())));
}

std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}
} // namespace

bool WriteScreenshotFile(const std::string& confined, const uint8_t* bytes, size_t size)
{
    const std::string temporary = ScreenshotTemporaryPath(confined);
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
        {
            out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
            out.flush();
            written = bool(out);
        }
    }
    if (written)
    {
        try
        {
            Managed::FileReplaceByRename(Managed::NewString(temporary.c_str()), Managed::NewString(confined.c_str()));
            return true;
        }
        catch (...)
        {
            // The rename's failure is reported as the capture's own below.
        }
    }
    std::remove(temporary.c_str());
    return false;
}

void Screenshotter::Construct(Screenshotter* self)
{
    self->Path = Managed::NewString("");
}

void Screenshotter::TakeScreenshot(Managed::String* path, int32_t pixelsWide)
{
    if (!Object::op_Implicit(Camera))
    {
        Camera = GetComponent<VorlaEngine::Camera>();
    }
    Path = path;
    PixelsWide = pixelsWide;
    const float aspect = Object::op_Implicit(Camera) ? Camera->get_aspect() : 1.0f;
    PixelsHigh = aspect > 0.0f ? int32_t(float(pixelsWide) / aspect) : 0;
    set_enabled(true);
}

void Screenshotter::OnRenderImage(RenderTexture* source, RenderTexture*)
{
    std::string confined;
    const bool sized = PixelsWide > 0 && PixelsHigh > 0 && PixelsWide <= kMaxPixelsWide && PixelsHigh <= kMaxPixelsWide;
    if (!sized ||
        !ConfineScreenshotPath(Utf8(VorlaEngine::Application::get_persistentDataPath()), Utf8(Path), confined))
    {
        // Nothing is drawn or written for a picture that may not be made.
        Log(CameraNames::kScreenshotFailedLog);
        set_enabled(false);
        return;
    }
    rt = RenderTexture::GetTemporary(PixelsWide, PixelsHigh);
    VorlaEngine::Graphics::Blit(source, rt);
    if (Object::op_Implicit(ScreenshotTex))
    {
        Object::DestroyImmediate(ScreenshotTex);
    }
    ScreenshotTex = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(ScreenshotTex, PixelsWide, PixelsHigh);
    RenderTexture::set_active(rt);
    ScreenshotTex->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, float(PixelsWide), float(PixelsHigh)), 0, 0);
    ScreenshotTex->Apply();
    RenderTexture::set_active(nullptr);
    Managed::ArrayOf<uint8_t>* png = ScreenshotTex->EncodeToPNG();
    const bool written = png != nullptr && WriteScreenshotFile(confined, png->Elements(), size_t(png->Length()));
    if (written)
    {
        Log(std::string(CameraNames::kScreenshotWrittenLog) + std::to_string(VorlaEngine::Time::get_time()));
    }
    else
    {
        Log(CameraNames::kScreenshotFailedLog);
    }
    RenderTexture::ReleaseTemporary(rt);
    rt = nullptr;
    set_enabled(false);
}

namespace
{
using S = Screenshotter;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_Screenshotter = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "Screenshotter")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&S::Camera>("Camera", kPrivate)
                                            .Field<&S::Path>("Path", kPrivate)
                                            .Field<&S::PixelsWide>("PixelsWide", kPrivate)
                                            .Field<&S::PixelsHigh>("PixelsHigh", kPrivate)
                                            .Field<&S::rt>("rt", kPrivate)
                                            .Field<&S::ScreenshotTex>("ScreenshotTex")
                                            .Method<&S::Start>("Start")
                                            .Method<&S::Update>("Update")
                                            .Method<&S::TakeScreenshot>("TakeScreenshot")
                                            .Method<&S::OnRenderImage>("OnRenderImage")
                                            .Constructor<&S::Construct>()
                                            .Register();
} // namespace
} // namespace Game::Scene
