#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "tools/databuilder/AssetBundleBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class AssetBundle;
class Object;
class TextAsset;
class WebStream;

// Builds bundles from objects it makes, feeds them through memory web streams and, when the test
// ends, unloads every bundle still registered and releases the streams and objects it made.
class BundleTest : public testing::Test
{
public:
    void TearDown() override;

    // A registered text asset; deleted at the end of the test unless a build stored it.
    TextAsset& MakeText(const char* name, const char* text);
    Object& MakeObject(int32_t classID, const char* name);

    // The container unpacked into memory by a web stream that the fixture holds.
    WebStream& StreamOf(const std::vector<uint8_t>& container);
    WebStream& StreamOf(const AssetBundleBuild& build, const WebStreamBuildOptions& options = {});
    // A bundle whose objects are the made ones, removed from memory first so that the bundle reads
    // them back; null (after the extraction's report) when refused.
    AssetBundle* Load(const AssetBundleBuild& build, bool check = true, const WebStreamBuildOptions& options = {});
    // Deletes the made objects now (they were written); later look-ups read them from the files.
    void ForgetMadeObjects();

    // An "AssetBundleBuild" of text assets, one per path, each its own container entry.
    AssetBundleBuild TextBundle(const std::string& name, const std::vector<std::string>& paths);

    std::vector<WebStream*> m_Streams;
    std::vector<InstanceID> m_Made;
};

// The instance id a file path and local id have in the persistent manager.
InstanceID IDInFile(const std::string& path, int64_t localID);
bool IsOpenInPersistentManager(const std::string& path);
