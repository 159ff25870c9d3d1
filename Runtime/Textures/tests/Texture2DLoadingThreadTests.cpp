// Textures read on the preload manager's loading thread reach the device from the main thread's
// integration step, never from the loading thread.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Reads each texture's record from the file on the loading thread, as the persistent manager does.
class TextureReadOnLoadingThread final : public PreloadManagerOperation
{
public:
    TextureReadOnLoadingThread(SerializedFile& file, std::vector<Texture2D*> textures)
        : m_File(file)
        , m_Textures(std::move(textures))
    {
    }

    void Perform() override
    {
        m_Thread = std::this_thread::get_id();
        for (size_t i = 0; i < m_Textures.size(); ++i)
        {
            m_File.ReadObject(int64_t(i + 1), true, nullptr, nullptr, *m_Textures[i]);
            m_Textures[i]->AfterRead();
        }
    }

    std::thread::id m_Thread;

private:
    ~TextureReadOnLoadingThread() override = default;

    SerializedFile& m_File;
    std::vector<Texture2D*> m_Textures;
};

// The threads the upload drains ran on; the observer runs once per drain, on the drain's thread.
std::vector<std::thread::id> g_DrainThreads;

void NoteDrainThread(bool)
{
    g_DrainThreads.push_back(std::this_thread::get_id());
}

class Texture2DLoadingThreadTest : public TextureDeviceTest
{
protected:
    ~Texture2DLoadingThreadTest() override
    {
        SetPendingUploadObserver(nullptr);
        g_DrainThreads.clear();
    }
};

TEST_F(Texture2DLoadingThreadTest, TexturesReadOnTheLoadingThreadUploadFromTheIntegrationStep)
{
    SerializedFileWriter writer(true);
    std::vector<Texture2D*> written;
    for (int32_t i = 0; i < 3; ++i)
    {
        written.push_back(
            MakeFilledTexture(8 << i, 4, int32_t(TextureFormat::RGBA32), Texture2D::kMipMapFlag, uint8_t(i + 1)));
        ASSERT_TRUE(writer.AddObject(i + 1, *written.back()));
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    SerializedFilePtr file(new SerializedFile());
    ASSERT_TRUE(
        file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), 256, "level.assets"), nullptr, 0));

    std::vector<Texture2D*> read;
    for (int32_t i = 0; i < 3; ++i)
    {
        read.push_back(MakeTexture());
    }
    auto* operation = new TextureReadOnLoadingThread(*file, read);
    Device().ClearCallLog();
    SetPendingUploadObserver(&NoteDrainThread);
    {
        PreloadManager manager;
        manager.AddToQueue(operation);
        manager.WaitForAllOperations();
        manager.Stop();
    }
    EXPECT_NE(operation->m_Thread, std::this_thread::get_id());
    ASSERT_FALSE(g_DrainThreads.empty());
    for (const std::thread::id& thread : g_DrainThreads)
    {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(GetPendingTextureUploadCount(), 0u);
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 3u);
    for (size_t i = 0; i < read.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(read[i]->IsUploaded());
        EXPECT_EQ(uploads[i].rfind("UploadTexture2D " + std::to_string(read[i]->GetTextureID()) + " ", 0), 0u);
        EXPECT_EQ(read[i]->GetDataWidth(), 8 << i);
        read[i]->SetPersistentBit(false);
        Destroy(read[i]);
        Destroy(written[i]);
    }
    operation->Release();
}

// The persistent manager's side of a texture the loading thread finished but that waits for
// integration: the loading thread queues it under the integration mutex, and the main thread's
// lookup of it takes that mutex too.
class Texture2DThreadLoadedHooks final : public PersistentManagerHooks
{
public:
    Object* FindThreadLoadedObject(InstanceID id) override
    {
        ScopedMutexLock lock(m_Integration);
        return m_Texture != nullptr && m_Texture->GetInstanceID() == id ? m_Texture : nullptr;
    }

    Mutex m_Integration;
    Texture2D* m_Texture = nullptr;
};

// A batch large enough to hold the upload gate, queued the way the loading thread does and drained
// on the main thread: both must take the integration mutex and the gate in one order (the thread
// sanitizer reports an inversion from the order alone, without the timing of a deadlock).
TEST_F(Texture2DLoadingThreadTest, DrainingTexturesAwaitingIntegrationKeepsTheLockOrderOfTheLoadingThread)
{
    Texture2DThreadLoadedHooks hooks;
    SetPersistentManagerHooks(&hooks);
    auto* texture = static_cast<Texture2D*>(
        CreateObjectByClassID(Texture2D::kClassID, 0x7ff0002, kMemTexture, kCreateWithoutRegistering));
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->InitTexture(512, 512, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    hooks.m_Texture = texture;
    Device().ClearCallLog();
    // One after the other, so a wrong order shows as a report rather than a hang.
    std::thread loading(
        [&]
        {
            ScopedMutexLock integration(hooks.m_Integration);
            texture->AfterRead();
        });
    loading.join();
    ProcessPendingTextureUploads();
    EXPECT_EQ(CallsNamed("UploadTexture2D").size(), 1u);
    EXPECT_EQ(GetPendingTextureUploadCount(), 0u);
    SetPersistentManagerHooks(nullptr);
    DeleteUnregisteredObject(texture);
}
} // namespace
