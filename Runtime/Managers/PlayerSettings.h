/*
 * Holds the player settings as plain public fields and defines the order and names under which
 * they are stored. The small structs ahead of the class describe compound fields: each gives a
 * type name for the stored data and a Transfer of its own, which applies when the class's Transfer
 * passes such a field. One templated body serves the object transfers, so reading and writing
 * share a single field list. Some stored values are converted right after their field, while range
 * checks and the colour-space update are separate steps.
 */
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Managers/ManagerTransfers.h"

#include <cstdint>
#include <vector>

// A stored object reference: the file index and the object's local id in that file.
template <class Tag>
struct StoredReference
{
    // Just two numbers: transferring a reference neither loads nor looks up the object it points
    // to.
    int32_t fileID = 0;
    int64_t pathID = 0;

    // The tag supplies nothing but this name, so references to different classes share one layout
    // yet stay distinct C++ types.
    static const char* GetTypeString() { return Tag::kTypeName; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

struct Texture2DReferenceTag
{
    static constexpr const char* kTypeName = "PPtr<Texture2D>";
};

struct ObjectReferenceTag
{
    static constexpr const char* kTypeName = "PPtr<Object>";
};

using TextureReference = StoredReference<Texture2DReferenceTag>;
using ObjectReference = StoredReference<ObjectReferenceTag>;

struct Vector2Field
{
    float x = 0.0f;
    float y = 0.0f;

    // The reported type name differs from the C++ name, so renaming the struct does not alter the
    // type description.
    static const char* GetTypeString() { return "Vector2f"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// Kept with "Others" first in memory; stored in the fixed ratio order.
struct AspectRatios
{
    // The order here counts for memory only; Transfer names the fields one by one.
    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The member others is declared first but passed last, so a block copy of the struct would
        // not match the stored order.
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        // Closes the five flags, so the field after this struct in the enclosing object starts
        // aligned.
        transfer.Align();
    }
};

// The settings chosen for the built player. Written by the build, only read at run time. Its
// colour space feeds the active colour-space query while it is the manager of its slot.
class PlayerSettings final : public GlobalGameManager
{
public:
    // The implementation is registered under this id too, and the manager table matches the
    // settings by it.
    static constexpr int32_t kClassID = 129;
    // Passed along with cursorHotspot; the other fields go without it.
    static constexpr int32_t kVectorNodeMetaFlag = 0x200000;

    explicit PlayerSettings(MemLabelIdentifier label);

    // The exact class id, by which RebuildManagerTable groups the loaded managers.
    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    // Rendering path into 0..3, colour space into 0..1.
    void CheckConsistency() override;

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The old field names of earlier files.
    static void InitializeClass();

    // Index 0..3: portrait, upside down, landscape right, landscape left; else an error and false.
    bool GetAutorotationAllowed(int32_t index) const;
    // The stored colour space when the device reads and writes sRGB, else gamma.
    int32_t GetEffectiveColorSpace() const;

    // Returned as stored, unlike the colour space, which GetEffectiveColorSpace adapts to the
    // device.
    int32_t GetMobileRenderingPath() const { return mobileRenderingPath; }

    bool GetSubmitAnalytics() const { return submitAnalytics; }

    // The initialisers from here on are the values of a freshly constructed object. The stored
    // order is set by Transfer, not by these declarations.
    bool androidProfiler = false;
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    // The default -1 also replaces a stored 0 during transfer.
    int32_t targetGlesGraphics = -1;
    int32_t targetIOSGraphics = -1;
    int32_t targetResolution = 0;
    int32_t accelerometerFrequency = 60;
    EngineString companyName{};
    EngineString productName{};
    EngineString cloudProjectId{};
    TextureReference defaultCursor{};
    Vector2Field cursorHotspot{};
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    // Earlier files name this defaultWebScreenWidth, and the height below likewise;
    // InitializeClass registers the old names.
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t renderingPath = 1;
    int32_t mobileRenderingPath = 1;
    // After changing this directly, call UpdateActiveColorSpace; otherwise the colour-space query
    // keeps the value published before.
    int32_t activeColorSpace = 0;
    bool mTRendering = true;
    bool mobileMTRendering = false;
    bool useDX11 = true;
    bool stereoscopic3D = false;
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t iosAppInBackgroundBehavior = 0;
    int32_t displayResolutionDialog = 1;
    // GetAutorotationAllowed selects these four flags by index, 0 to 3 in this order.
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    // Earlier files store this as enableHWStatistics.
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int32_t macFullscreenMode = 2;
    int32_t d3d9FullscreenMode = 1;
    int32_t d3d11FullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int32_t xboxOneResolution = 0;
    TextureReference ps3SplashScreen{};
    int32_t videoMemoryForVertexBuffers = 0;
    int32_t psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    AspectRatios supportedAspectRatios{};
    // Earlier files carry this and the version below under names beginning with iPhone.
    EngineString bundleIdentifier = EngineString("com.Company.ProductName");
    EngineString bundleVersion = EngineString("1.0");
    // Holds file and local ids, not pointers, so the list by itself does not keep the assets
    // loaded.
    std::vector<ObjectReference> preloadedAssets{};
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
    bool xboxOneDisableKinectGpuReservation = false;

protected:
    // Protected, so code outside the hierarchy can neither delete the settings directly nor place
    // them on the stack. The manager table deletes through DeleteObjectNow.
    ~PlayerSettings() override;
};

// Null while the slot is empty or holds an object of another class, so callers have to check the
// result.
PlayerSettings* GetPlayerSettings();

// Whether the graphics device reads and writes sRGB; set by the graphics start-up.
void SetGraphicsDeviceSupportsSRGB(bool supported);
// Publishes the player settings' effective colour space (or none) to the colour-space query.
void UpdateActiveColorSpace();

// The order of the calls is the stored order: a plain stream has no names to go by, so moving,
// adding or dropping a field or an Align shifts what follows. The name strings belong to the
// format as well, and several differ from the members, such as m_RenderingPath for renderingPath.
// The body stands in the header so that it is visible wherever the template is instantiated.
template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // Declared ahead of the first field. No branch below asks for the stored version; older data
    // is handled by converting values and by the registered old names.
    transfer.DeclareVersion(6);
    transfer.Transfer(androidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    // Tested after the field was passed, so on reading it sees the stored value: 0 becomes -1, and
    // other values stay.
    if (targetGlesGraphics == 0)
    {
        targetGlesGraphics = -1;
    }
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    // Only exactly 9000 is converted; it becomes 4.
    if (targetIOSGraphics == 9000)
    {
        targetIOSGraphics = 4;
    }
    transfer.Transfer(targetResolution, "targetResolution");
    // A 2 becomes 0 and a 1 becomes 6. Neither result is matched by these tests, so running the
    // transfer again leaves a converted value alone.
    if (targetResolution == 2)
    {
        targetResolution = 0;
    }
    else if (targetResolution == 1)
    {
        targetResolution = 6;
    }
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(defaultCursor, "defaultCursor");
    // Goes through Vector2Field's own Transfer, as x and then y.
    transfer.Transfer(cursorHotspot, "cursorHotspot", kVectorNodeMetaFlag);
    transfer.Align();
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(renderingPath, "m_RenderingPath");
    transfer.Transfer(mobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(activeColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(mTRendering, "m_MTRendering");
    transfer.Transfer(mobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(useDX11, "m_UseDX11");
    transfer.Transfer(stereoscopic3D, "m_Stereoscopic3D");
    // Closes the group of four flags before the integers that follow.
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    // Closes a run of seven flags. The next run consists of flags too but starts aligned, so
    // joining the two would move the flags after this point.
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This stored name and the next contain spaces and capitals, unlike the members; they have to
    // stay spelled this way to match existing data.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    // Closes a run of eighteen flags ahead of the integers.
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Align();
    transfer.Transfer(ps3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    // AspectRatios ends its own Transfer with an Align, so none is needed here before the strings.
    transfer.Transfer(supportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    // Passed as a whole vector; an element is stored as m_FileID followed by m_PathID.
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    // Pads after the last three flags, so the fields of this class end aligned.
    transfer.Align();
}
