#include "Classes/Vorla/ApplicationServices.h"
#include "Classes/Vorla/CVTextureCache.h"
#include "Classes/VorlaAppControllerRendering.h"
#include "Runtime/Core/Files/PlatformFolders.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShellServices, FoldersFontsAndGyroscope)
{
    EXPECT_STREQ(VorlaGetCachesPath(), GetUserCachesPath().c_str());
    EXPECT_EQ(VorlaGetCachesPath(), VorlaGetCachesPath()); // read once, kept
    EXPECT_STREQ(VorlaGetDocumentsPath(), GetUserDocumentsPath().c_str());
    const char* const* fonts = VorlaSystemFontFolders();
    int count = 0;
    while (fonts[count] != nullptr)
    {
        ++count;
    }
    EXPECT_EQ(count, 4);
    EXPECT_STREQ(fonts[3], "/System/Library/Fonts/Extra");
    gyroscopeEnabled = true;
    VorlaDisableGyroscope();
    EXPECT_FALSE(gyroscopeEnabled);
}

TEST(ShellServices, TextureCachesAnswerAsAPlatformWithoutTheKit)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateCVTextureCache(), nullptr);
    EXPECT_EQ(CreateTextureFromCVTextureCache(nullptr, nullptr, 4, 4), nullptr);
    void* pixelBuffer = &pixelBuffer;
    EXPECT_EQ(CreateReadableRTFromCVTextureCache(nullptr, 4, 4, &pixelBuffer), nullptr);
    EXPECT_EQ(pixelBuffer, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error at CVOpenGLESTextureCacheCreate: "), std::string::npos);
    EXPECT_NE(printed.find("Error at CVOpenGLESTextureCacheCreateTextureFromImage: "), std::string::npos);
    SetSelectedRenderingAPI(apiOpenGLES3);
    EXPECT_EQ(GetTextureFromCVTextureCache(nullptr), 0u);
    EXPECT_FALSE(IsCVTextureFlipped(nullptr));
    SetSelectedRenderingAPI(apiNone);
}
