/*
 * Decompresses an LZMA web file piece by piece while it arrives and hands each block of output on
 * to be written into the file's entries. The first call of ProcessData must bring the whole
 * header, from which ReadLzmaHeader sets up the decoder; later calls carry on from the state kept
 * in the decoder. Finish checks the entries and the checksum before it commits, and Abort turns
 * further calls into no-ops. The decoder takes its memory through a pair of functions that can
 * lend it one block shared by the process. The memory and disk cache variants supply the folder
 * and, for the cache, the commit.
 */
#include "Runtime/Web/CompressedFileStream.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Web/WebStreamHeader.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t kSharedDictionarySize = 8 * 1024 * 1024;
// The decoder needs a little over its dictionary; anything far past the size limit is refused.
constexpr uint64_t kDecoderSlack = 1024 * 1024;

// The decoder's allocations: an 8 MiB request (the usual dictionary) is served from one block
// kept for the process and lent to one stream at a time; everything else is an ordinary "File"
// allocation.
struct SharedDictionaryBlock
{
    Mutex mutex;
    void* block = nullptr;
    bool lent = false;
};

SharedDictionaryBlock& GetSharedDictionary()
{
    static SharedDictionaryBlock shared;
    return shared;
}

// Returns null, which liblzma reports as a memory error, when the request is refused. The division
// guards the product against wrapping round, and the limit keeps a header from asking for a huge
// dictionary.
void* LzmaAlloc(void*, size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        return nullptr;
    }
    const size_t bytes = count * size;
    if (bytes > GetWebStreamSizeLimit() + kDecoderSlack)
    {
        return nullptr;
    }
    if (bytes == kSharedDictionarySize)
    {
        SharedDictionaryBlock& shared = GetSharedDictionary();
        ScopedMutexLock lock(shared.mutex);
        // While the block is lent, a second stream asking for the same size falls through to an
        // ordinary allocation, as it does if the block cannot be allocated.
        if (!shared.lent)
        {
            if (shared.block == nullptr)
            {
                shared.block = MemAllocLabelledWithOptions(kSharedDictionarySize, 16, kMemFile,
                                                           kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
            }
            if (shared.block != nullptr)
            {
                shared.lent = true;
                return shared.block;
            }
        }
    }
    // A request for zero bytes still gets one, so null keeps its single meaning of failure.
    return MemAllocLabelledWithOptions(bytes == 0 ? 1 : bytes, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, "",
                                       __LINE__);
}

void LzmaFree(void*, void* pointer)
{
    if (pointer == nullptr)
    {
        return;
    }
    SharedDictionaryBlock& shared = GetSharedDictionary();
    {
        ScopedMutexLock lock(shared.mutex);
        // The address alone tells where the memory came from. The shared block is just marked as
        // free again and stays allocated for the next stream.
        if (pointer == shared.block)
        {
            shared.lent = false;
            return;
        }
    }
    VORLA_FREE(kMemFile, pointer);
}

const lzma_allocator g_LzmaAllocator = {&LzmaAlloc, &LzmaFree, nullptr};

void FreeSharedDictionary()
{
    SharedDictionaryBlock& shared = GetSharedDictionary();
    ScopedMutexLock lock(shared.mutex);
    // A block still lent is left alone, because a decoder may be working in it.
    if (shared.block != nullptr && !shared.lent)
    {
        VORLA_FREE(kMemFile, shared.block);
        shared.block = nullptr;
    }
}

const RegisterInitCallbacksOnLoad g_LzmaCleanup(nullptr, &FreeSharedDictionary, 0);

// clang-format off
constexpr const char* kLzmaHeaderDecodeError = "Invalid Vorla Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)";

// clang-format on

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}
} // namespace

// Ends its stream when it goes, also after a failed decoder set-up.
struct LzmaDecoderState
{
    // Not copyable, since two copies would both end the same stream.
    LzmaDecoderState() = default;
    LzmaDecoderState(const LzmaDecoderState&) = delete;
    LzmaDecoderState& operator=(const LzmaDecoderState&) = delete;

    ~LzmaDecoderState() { lzma_end(&stream); }

    // This initial value is what allows lzma_end to run on a stream that never got a decoder.
    lzma_stream stream = LZMA_STREAM_INIT;
};

void EnsureMemoryFileSystemMounted()
{
    FileSystem::Get().MountMemoryFileSystem();
}

CompressedFileStream::CompressedFileStream() = default;

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

// Ending the decoder also returns the shared dictionary through LzmaFree. Can be called
// repeatedly, which matters because the destructor runs it after Finish or Abort may have done so.
void CompressedFileStream::ReleaseDecoder()
{
    m_Decoder.reset();
    if (m_Output != nullptr)
    {
        VORLA_FREE(kMemFile, m_Output);
        m_Output = nullptr;
    }
    m_DecoderReady = false;
}

// Sets up a raw decoder from the five property bytes and the size that follows them. The
// dictionary is cut down to the output size: a header asking for 8 MiB for a 1 MiB file gets 1
// MiB.
bool CompressedFileStream::ReadLzmaHeader(const uint8_t* bytes, size_t length)
{
    if (length < kLzmaAloneHeaderSize)
    {
        SetError(FormatString("Invalid Vorla Web File (LZMA header to short, got %d, needed %d).", int(length),
                              int(kLzmaAloneHeaderSize)));
        return false;
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret result = lzma_properties_decode(&filters[0], &g_LzmaAllocator, bytes, 5);
    if (result != LZMA_OK)
    {
        SetError(FormatString(kLzmaHeaderDecodeError, int(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
        return false;
    }
    lzma_options_lzma options = *static_cast<lzma_options_lzma*>(filters[0].options);
    // The options were allocated by the decode call. With the copy made, they are freed at once,
    // so none of the returns below has to do it.
    LzmaFree(nullptr, filters[0].options);

    // Only the low half of the eight-byte size counts.
    const uint64_t total = ReadLittleEndian32(bytes + 5);
    if (total > GetWebStreamSizeLimit())
    {
        SetError(FormatWebStreamSizeLimitError("uncompressed size", total));
        return false;
    }
    // A dictionary larger than the whole output decodes the same; never reserve more than needed.
    options.dict_size = std::max<uint32_t>(
        LZMA_DICT_SIZE_MIN, std::min<uint64_t>(options.dict_size, std::max<uint64_t>(total, LZMA_DICT_SIZE_MIN)));
    // Accepts an end marker in the data even though the size is known in advance.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, total);
    filters[0].options = &options;

    m_Decoder = std::make_unique<LzmaDecoderState>();
    m_Decoder->stream.allocator = &g_LzmaAllocator;
    result = lzma_raw_decoder(&m_Decoder->stream, filters);
    if (result != LZMA_OK)
    {
        SetError(FormatString(kLzmaHeaderDecodeError, int(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
        ReleaseDecoder();
        return false;
    }
    m_UncompressedTotal.store(total, std::memory_order_release);
    return true;
}

// Takes the next piece of the download. Input left over from a full output buffer is decoded in
// further rounds, so the whole piece is normally used up before returning.
void CompressedFileStream::ProcessData(const uint8_t* bytes, size_t length)
{
    if (m_Aborted.load(std::memory_order_acquire) || HasError())
    {
        return;
    }
    if (!m_DecoderReady)
    {
        if (!ReadLzmaHeader(bytes, length))
        {
            return;
        }
        m_Output = static_cast<uint8_t*>(MemAllocLabelledWithOptions(
            kOutputBufferSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
        if (m_Output == nullptr)
        {
            return;
        }
        // Set once both the decoder and the buffer exist; from then on no piece is taken for a
        // header.
        m_DecoderReady = true;
        bytes += kLzmaAloneHeaderSize;
        length -= kLzmaAloneHeaderSize;
    }
    lzma_stream& stream = m_Decoder->stream;
    const uint64_t total = m_UncompressedTotal.load(std::memory_order_relaxed);
    while (true)
    {
        const uint64_t processed = m_Processed.load(std::memory_order_relaxed);
        const uint64_t remaining = total - processed;
        if (remaining == 0)
        {
            return;
        }
        // Never offers more room than the output still to come, so the decoder cannot run past the
        // announced total.
        const size_t space = size_t(std::min<uint64_t>(kOutputBufferSize, remaining));
        stream.next_in = bytes;
        stream.avail_in = length;
        stream.next_out = m_Output;
        stream.avail_out = space;
        lzma_ret result = lzma_code(&stream, LZMA_RUN);
        if (result != LZMA_OK && result != LZMA_STREAM_END)
        {
            SetError("Invalid Vorla Web File (Decompression Failure).");
            return;
        }
        const size_t produced = space - stream.avail_out;
        const size_t consumed = length - stream.avail_in;
        bytes += consumed;
        length -= consumed;
        // No output means that the input is used up. The decoder remembers where it was, and the
        // next piece continues from there.
        if (produced == 0)
        {
            return;
        }
        // Must come before m_Processed is raised, because BlockReady uses the old count as the
        // offset of this block.
        BlockReady(produced);
        m_Processed.store(processed + produced, std::memory_order_release);
        if (HasError() || result == LZMA_STREAM_END)
        {
            return;
        }
    }
}

void CompressedFileStream::BlockReady(size_t length)
{
    const uint64_t processed = m_Processed.load(std::memory_order_relaxed);
    const uint64_t left = GetTotalSize() - processed;
    WriteEntryData(m_Output, size_t(std::min<uint64_t>(length, left)), processed);
}

void CompressedFileStream::Finish()
{
    if (m_Aborted.load(std::memory_order_acquire) || HasError())
    {
        return;
    }
    // The order matters: nothing is committed unless the entries are complete and the checksum has
    // been checked.
    if (!CheckEntriesComplete() || !CheckChecksum())
    {
        return;
    }
    if (Commit())
    {
        ReleaseDecoder();
    }
}

void CompressedFileStream::Abort()
{
    // The flag is needed besides the release: ReleaseDecoder clears m_DecoderReady, so without it
    // the next piece would be read as a new header.
    m_Aborted.store(true, std::memory_order_release);
    ReleaseDecoder();
}

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    // The files in memory last no longer than the stream that wrote them.
    RemoveWrittenFiles();
}

bool CompressedFileStreamMemory::PrepareFolder()
{
    // The folder lies in the memory file system, so that has to be mounted first.
    EnsureMemoryFileSystemMounted();
    return PrepareFolderBelow(kStreamMemoryRoot);
}

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const EngineString& url, const Hash128& hash)
    : m_URL(url)
    , m_Hash(hash)
{
}

bool CompressedFileStreamDiskCache::Commit()
{
    // Uses the same URL and hash as PrepareFolder, so that the commit refers to the folder
    // prepared there.
    return CommitToDiskCache(m_URL, m_Hash);
}

bool CompressedFileStreamDiskCache::PrepareFolder()
{
    return PrepareDiskCacheFolder(m_URL, m_Hash);
}
