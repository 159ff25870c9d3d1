#pragma once

#include <cstddef>
#include <cstdint>

// The procedural engine and linker as the procedural texture system sees them: plain C calls that
// answer 0 on success and a non-zero code otherwise. Which implementation serves them is chosen at
// start-up through SetSubstanceKit; nothing else of the engine is relied on.

using SubstanceResult = uint32_t;
constexpr SubstanceResult kSubstanceOK = 0;

struct SubstanceContext;
struct SubstanceHandle;
struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;

constexpr uint32_t kSubstanceEngineVersion = 0x10004;
constexpr uint32_t kSubstanceLinkerVersion = 0x10001;
constexpr uint32_t kSubstanceLinkerTarget = 19;

// Callback kinds.
enum SubstanceCallbackKind : uint32_t
{
    kSubstanceCallbackOutputCompleted = 2,
    kSubstanceCallbackBudgetExceeded = 3,
    kSubstanceCallbackUIDChanged = 4,
    kSubstanceCallbackMalloc = 5,
    kSubstanceCallbackFree = 6,
    kSubstanceCallbackInputImageLock = 9,
    kSubstanceCallbackInputImageUnlock = 10,
};

// Output format codes of the linker.
constexpr uint32_t kSubstanceFormatRGBA32 = 0;
constexpr uint32_t kSubstanceFormatPVRTC4 = 7;

// Flags of the push calls.
constexpr uint32_t kSubstancePushOutputsByUID = 2;
constexpr uint32_t kSubstancePushHint = 0x800;

// One rendered output as the engine hands it over.
struct SubstanceOutputRecord
{
    void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t format;
    uint8_t channelOrder;
    // 0 is the full chain.
    uint8_t mipCount;
    uint8_t spare;
};

static_assert(sizeof(SubstanceOutputRecord) == 16);

// An image input's pixels as the engine reads them; bytes 16..25 describe an image request.
struct SubstanceInputTextureRecord
{
    void* pixels;
    uint8_t reserved[8];
    uint16_t width;
    uint16_t height;
    uint8_t format;
    uint8_t channelOrder;
    uint8_t mipCount;
    uint8_t reserved2[3];
    uint8_t spare[6];
};

static_assert(sizeof(SubstanceInputTextureRecord) == 32);
static_assert(offsetof(SubstanceInputTextureRecord, width) == 16);

// One channel of a shuffled output: which output and which of its channels (0 red .. 3 alpha) it
// takes, and its levels.
struct SubstanceShuffleChannel
{
    uint32_t sourceUID;
    uint32_t sourceChannel;
    float levelLow;
    float levelHigh;
};

// A new output made from up to four channels of existing outputs, in destination order red, green,
// blue, alpha. Flag 1: the levels apply, out = low + v * (high - low); (0, 1) keeps a channel and
// (1, 0) inverts it.
struct SubstanceShuffleRecord
{
    SubstanceShuffleChannel channels[4];
    uint32_t flags;
};

static_assert(sizeof(SubstanceShuffleRecord) == 68);

// Processor use and memory budget of a handle.
struct SubstanceResourceRecord
{
    uint8_t reserved0[4];
    // 9 uses the processor, 1 leaves it alone.
    uint8_t processors[32];
    uint8_t reserved1[36];
    uint64_t memoryBudget;
    uint8_t reserved2[32];
};

static_assert(sizeof(SubstanceResourceRecord) == 112);
static_assert(offsetof(SubstanceResourceRecord, processors) == 4);
static_assert(offsetof(SubstanceResourceRecord, memoryBudget) == 72);

struct SubstanceOutputDescription
{
    uint32_t uid;
    uint32_t format;
};

struct SubstanceInputDescription
{
    uint32_t uid;
    uint32_t type;
    const void* value;
};

struct SubstanceKit
{
    SubstanceResult (*contextInit)(SubstanceContext** context, void* platformData, uint32_t version, uint32_t);
    SubstanceResult (*contextSetCallback)(SubstanceContext* context, uint32_t kind, void* function);
    SubstanceResult (*contextRelease)(SubstanceContext* context);
    SubstanceResult (*handleInit)(SubstanceHandle** handle, SubstanceContext* context, const void* linkedData,
                                  size_t size, void*);
    SubstanceResult (*handleRelease)(SubstanceHandle* handle);
    SubstanceResult (*handlePushOutputs)(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                                         size_t);
    SubstanceResult (*handlePushSetInput)(SubstanceHandle* handle, uint32_t flags, uint32_t inputIndex,
                                          uint32_t inputType, const void* value, size_t);
    SubstanceResult (*handleSwitchHard)(SubstanceHandle* handle, uint32_t, const SubstanceResourceRecord* resources,
                                        void*, size_t);
    SubstanceResult (*handleStart)(SubstanceHandle* handle, uint32_t);
    SubstanceResult (*handleFlush)(SubstanceHandle* handle);
    SubstanceResult (*handleGetOutputs)(SubstanceHandle* handle, uint32_t flags, uint32_t uid, uint32_t count,
                                        SubstanceOutputRecord* destination);
    SubstanceResult (*handleGetOutputDesc)(SubstanceHandle* handle, uint32_t index,
                                           SubstanceOutputDescription* description);
    SubstanceResult (*handleGetInputDesc)(SubstanceHandle* handle, uint32_t index,
                                          SubstanceInputDescription* description);
    // The platform argument the context was made with.
    void* (*handleGetPlatformData)(SubstanceHandle* handle);

    SubstanceResult (*linkerContextInit)(SubstanceLinkerContext** context, uint32_t version, uint32_t target);
    SubstanceResult (*linkerContextSetCallback)(SubstanceLinkerContext* context, uint32_t kind, void* function);
    SubstanceResult (*linkerContextRelease)(SubstanceLinkerContext* context);
    SubstanceResult (*linkerHandleInit)(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
    SubstanceResult (*linkerHandleRelease)(SubstanceLinkerHandle* handle);
    SubstanceResult (*linkerPushPackage)(SubstanceLinkerHandle* handle, const void* package, size_t size);
    // Format code 0 renders RGBA32, 7 PVRTC at 4 bits per texel; mipmaps 0 renders level 0 alone.
    SubstanceResult (*linkerPushShuffle)(SubstanceLinkerHandle* handle, uint32_t* newUID, uint32_t formatCode,
                                         uint32_t mipmaps, uint32_t, const SubstanceShuffleRecord* shuffle);
    SubstanceResult (*linkerSetConstantInput)(SubstanceLinkerHandle* handle, uint32_t uid, const void* value);
    SubstanceResult (*linkerSelectOutputs)(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t uid);
    SubstanceResult (*linkerLink)(SubstanceLinkerHandle* handle, const void** linkedData, size_t* size);
};

// Callback signatures.
using SubstanceOutputCompletedCallback = void (*)(SubstanceHandle* handle, uint32_t outputIndex, size_t);
using SubstanceBudgetExceededCallback = void (*)(SubstanceHandle* handle, size_t);
using SubstanceMallocCallback = void* (*)(size_t bytes, size_t alignment);
using SubstanceFreeCallback = void (*)(void* block);
using SubstanceInputImageLockCallback = void (*)(SubstanceHandle* handle, size_t, uint32_t inputIndex,
                                                 SubstanceInputTextureRecord** record,
                                                 const SubstanceInputTextureRecord* request);
using SubstanceInputImageUnlockCallback = void (*)(SubstanceHandle* handle, size_t, uint32_t inputIndex,
                                                   SubstanceInputTextureRecord* record);
// Kind 4: 0 for outputs, 1 for inputs.
using SubstanceUIDChangedCallback = void (*)(SubstanceLinkerHandle* handle, uint32_t kind, uint32_t previousUID,
                                             uint32_t newUID);

// Null until one is installed.
const SubstanceKit* GetSubstanceKit();
// Answers the one installed before.
const SubstanceKit* SetSubstanceKit(const SubstanceKit* kit);
