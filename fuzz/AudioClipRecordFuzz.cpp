// The audio clip's record from arbitrary bytes through the binary, byte-swapped and type-tree-checked
// reads, then the sound it makes in the kit's pull mode; and the download file callbacks over
// arbitrary byte counts, progress values and positions.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order; bit 2: exercise the download callbacks instead), then the
// bytes. A download read never reaches past the downloaded bytes: the download's bytes are copied
// into an allocation of exactly their size, so that ASan sees any read beyond it.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Web/WWW.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

class FuzzDownload final : public WWW
{
public:
    FuzzDownload()
        : WWW(false, Hash128(), 0)
    {
    }

    const uint8_t* GetData() override { return bytes.get(); }

    const uint8_t* GetPartialData() override { return bytes.get(); }

    size_t GetSize() override { return size; }

    size_t GetPartialSize() override { return size; }

    double GetETA() override { return 0.0; }

    void LockPartialData() override {}

    void UnlockPartialData() override {}

    void Cancel() override {}

    float GetProgress() override { return progress; }

    float GetUploadProgress() override { return 1.0f; }

    const char* GetURL() override { return "file:///fuzz.wav"; }

    const char* GetResponseHeaders() override { return ""; }

    bool IsDone() const override { return true; }

    void WaitForWebStream() override {}

    int GetType() const override { return 1; }

    bool IsDownloadingDone() const override { return true; }

    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    float progress = 0.0f;
};

uint32_t ReadWord(const uint8_t*& data, size_t& size)
{
    uint32_t value = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

void FuzzDownloadCallbacks(const uint8_t* data, size_t size)
{
    static const float kProgress[] = {0.0f,  1e-30f, std::numeric_limits<float>::quiet_NaN(), 1.0f,
                                      0.25f, -1.0f,  std::numeric_limits<float>::infinity(),  0.5f};
    FuzzDownload download;
    const uint32_t byteCount = ReadWord(data, size) % 4096;
    download.progress = kProgress[ReadWord(data, size) % 8];
    download.size = byteCount;
    download.bytes.reset(new uint8_t[byteCount == 0 ? 1 : byteCount]);
    for (uint32_t i = 0; i < byteCount; ++i)
    {
        download.bytes[i] = uint8_t(i);
    }
    unsigned int fileSize = 0;
    void* handle = nullptr;
    void* user = nullptr;
    const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(&download));
    if (WWWFileOpen(name, 0, &fileSize, &handle, &user) != VORLAMIX_OK)
    {
        return;
    }
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[8192]);
    while (size > 0)
    {
        const uint32_t word = ReadWord(data, size);
        if ((word & 1) != 0)
        {
            WWWFileSeek(handle, word >> 1, user);
        }
        else
        {
            unsigned int read = 0;
            const unsigned int want = (word >> 1) % 8192;
            WWWFileRead(handle, buffer.get(), want, &read, user);
            Require(read <= want);
        }
    }
    WWWFileClose(handle, user);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    // The kit opens a clip's resource through the engine's file system, as at start-up.
    FileSystem::Create();
    VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
    GenerateFuzzRecordTree<AudioClip>("AudioClip", kMemBaseObject);
    auto* manager = NewFuzzRecordObject<AudioManager>(kMemBaseObject);
    SetManagerBySlot(kAudioManagerSlot, manager);
    manager->AfterLoad(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    if ((mode & 4) != 0)
    {
        FuzzDownloadCallbacks(data + 1, size - 1);
        return 0;
    }
    FuzzRecordStream stream(data + 1, size - 1);
    auto* clip = NewFuzzRecordObject<AudioClip>(kMemBaseObject);
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(FuzzRecordTree<AudioClip>(), FuzzCheckedReadFlags(mode), stream);
        clip->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*clip, mode, FuzzRecordTree<AudioClip>(), "AudioClip", stream);
    }
    clip->CheckConsistency();
    clip->ReloadSound();
    clip->GetLength();
    clip->GetFrequency();
    if (SoundManager* sounds = GetSoundManager())
    {
        sounds->Update();
    }
    DeleteObjectNow(clip);
    if (SoundManager* sounds = GetSoundManager())
    {
        sounds->FlushDisposedSounds();
    }
    return 0;
}
