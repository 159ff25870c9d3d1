/*
 * Checks that what the command table describes can be written into a ThreadedStreamBuffer and read
 * back unchanged. The writing side looks up a table entry, hands over one pointer per field and
 * submits; the reading side takes the 32-bit id first, then the fields, and gets pointers into the
 * ring instead of copies. Two tests do both sides on one thread with a ring large enough for
 * everything, and two use a small ring with a second thread, where the reader has to release what
 * it has read so that the writer can go on. Variable tails, such as names and channel records,
 * follow the fixed fields and are read by separate calls in the same order.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The value the ring is filled with before writing. A byte the writer skips still reads as this
// afterwards, which is how unwritten holes are told from written bytes.
constexpr uint8_t kRingFill = 0xCD;

// Bytes that differ per command and per field, so a field read from the wrong place shows.
std::vector<uint8_t> PatternFor(uint32_t id, int field, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
    {
        // The sum is cut to 8 bits. With id 1, field 2 and byte 3 it gives 7 + 62 + 3 = 72; the
        // next field's byte 3 gives 103, so swapped fields do not compare equal.
        bytes[i] = uint8_t(id * 7u + uint32_t(field) * 31u + i);
        // A pattern byte equal to the fill would look like one that was never written, so that one
        // value is replaced.
        if (bytes[i] == kRingFill)
        {
            bytes[i] = 0x11;
        }
    }
    return bytes;
}

// Runs a callable on a second thread. The thread gets a pointer to this object, so the object, and
// the locals the callable captures by reference, must stay alive until the thread has been waited
// for.
struct ThreadedReader
{
    static void* Entry(void* self)
    {
        static_cast<ThreadedReader*>(self)->body();
        return nullptr;
    }

    void Run(std::function<void()> work)
    {
        // Stored before the thread starts, because Entry calls it through the pointer at once.
        body = std::move(work);
        thread.Run(&ThreadedReader::Entry, this);
    }

    std::function<void()> body;
    Thread thread;
};
} // namespace

TEST(GfxCommandTable, EveryIdIsWrittenAndReadBackFieldForField)
{
    int count = 0;
    const GfxCommandInfo* infos = GetGfxCommandInfos(&count);
    // The exact size of the table: adding or removing a command means changing this number too.
    ASSERT_EQ(count, 144);

    // Nothing is read until the last command is written, both on this thread, so the ring has to
    // hold the whole table at once.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1 << 16);
    std::memset(stream.GetBuffer(), kRingFill, 1 << 16);
    std::vector<std::vector<std::vector<uint8_t>>> written{size_t(count)};
    bool saw8 = false;
    bool saw16 = false;
    for (int c = 0; c < count; ++c)
    {
        const GfxCommandInfo& info = infos[c];
        const void* values[kMaxGfxCommandFields] = {};
        for (int f = 0; f < info.fieldCount; ++f)
        {
            written[size_t(c)].push_back(PatternFor(info.id, f, info.fields[f].size));
            // The pointer stays valid while more patterns are appended: if the outer vector grows,
            // the inner vectors are moved and keep their storage.
            values[f] = written[size_t(c)].back().data();
            saw8 |= info.fields[f].alignment == 8;
            saw16 |= info.fields[f].alignment == 16;
        }
        ASSERT_TRUE(WriteGfxCommandFields(stream, info, values)) << info.name;
    }
    EXPECT_TRUE(saw8);
    stream.SubmitWrites();

    for (int c = 0; c < count; ++c)
    {
        const GfxCommandInfo& info = infos[c];
        SCOPED_TRACE(info.name);
        ASSERT_EQ(stream.ReadValueType<uint32_t>(), info.id);
        // Comparing addresses also proves that ids are unique, since a repeated id could lead back
        // to just one of its entries.
        ASSERT_EQ(FindGfxCommandInfo(info.id), &info);
        const void* values[kMaxGfxCommandFields] = {};
        ASSERT_TRUE(ReadGfxCommandFields(stream, info, values));
        for (int f = 0; f < info.fieldCount; ++f)
        {
            const GfxCommandField& field = info.fields[f];
            const uint8_t* read = static_cast<const uint8_t*>(values[f]);
            // Alignment is measured from the start of the ring, not from the absolute address.
            EXPECT_EQ(size_t(read - stream.GetBuffer()) % field.alignment, 0u) << "field " << f;
            const std::vector<uint8_t>& expected = written[size_t(c)][size_t(f)];
            for (size_t i = 0; i < field.size; ++i)
            {
                // Hole bytes are part of a field's size but are not written. With holeOffset 4 and
                // holeSize 4, bytes 4 to 7 must still show the fill and the rest must show the
                // pattern.
                const bool hole = i >= field.holeOffset && i < size_t(field.holeOffset) + field.holeSize;
                ASSERT_EQ(read[i], hole && field.holeSize != 0 ? kRingFill : expected[i])
                    << "field " << f << " byte " << i;
            }
        }
    }
    // No command of the table asks for 16-byte placement of a fixed field; the combiner bindings
    // that do are read by their command.
    EXPECT_FALSE(saw16);
}

TEST(GfxCommandTable, IdsWithoutACommandHaveNoEntry)
{
    for (uint32_t id : {10002u, 10008u, 10103u, 10120u, 10125u, 10128u, 10136u, 10156u, 10157u, 10000u, 10165u})
    {
        EXPECT_EQ(FindGfxCommandInfo(id), nullptr) << id;
    }
    ASSERT_NE(FindGfxCommandInfo(Cmd_HandleInvalidState), nullptr);
    // One sample command for each of the three flags; the lookup itself was checked for null just
    // for the entry above.
    EXPECT_NE(FindGfxCommandInfo(Cmd_CreateGpuProgram)->flags & kGfxCommandWaits, 0u);
    EXPECT_NE(FindGfxCommandInfo(Cmd_UploadTexture2D)->flags & kGfxCommandMarksFailed, 0u);
    EXPECT_NE(FindGfxCommandInfo(Cmd_DrawBuffers)->flags & kGfxCommandPublishes, 0u);
}

TEST(GfxCommandTable, ValuesWrapToTheRingStartAndNamesTakeTheirPaddedLength)
{
    // A small ring read by a real reader thread: the 64-byte matrix cannot fit before the end and
    // both sides place it at offset 0; each name takes (L + 4) & ~3 bytes after its header.
    constexpr uint32_t kRing = 256;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRing);
    const GfxCommandInfo& viewport = *FindGfxCommandInfo(Cmd_SetViewport);
    const GfxCommandInfo& world = *FindGfxCommandInfo(Cmd_SetWorldMatrix);
    const GfxCommandInfo& name = *FindGfxCommandInfo(Cmd_SetTextureName);
    // Lengths 0, 1, 3, 4 and 13 give padded sizes 4, 4, 4, 8 and 16. Length 3 just fits with its
    // terminator, while length 4 needs a second word for it.
    const std::vector<std::string> names = {"", "a", "abc", "abcd", "vertexbuffer7"};

    std::vector<uint32_t> matrixOffsets;
    std::vector<std::string> readNames;
    std::vector<uint32_t> nameSpans;
    ThreadedReader reader;
    // The vectors are filled on the reader's thread and looked at here only after WaitForExit, so
    // they need no lock.
    reader.Run(
        [&]
        {
            for (int i = 0; i < 10; ++i)
            {
                stream.ReadValueType<uint32_t>();
                const void* v[kMaxGfxCommandFields] = {};
                ReadGfxCommandFields(stream, viewport, v);
                stream.ReleaseReadData();
            }
            stream.ReadValueType<uint32_t>();
            const void* m[kMaxGfxCommandFields] = {};
            ReadGfxCommandFields(stream, world, m);
            stream.ReleaseReadData();
            // Only the address is used after the release; the bytes behind it may already belong
            // to the writer again.
            matrixOffsets.push_back(uint32_t(static_cast<const uint8_t*>(m[0]) - stream.GetBuffer()));
            for (size_t n = 0; n < names.size(); ++n)
            {
                stream.ReadValueType<uint32_t>();
                const void* h[kMaxGfxCommandFields] = {};
                ReadGfxCommandFields(stream, name, h);
                // The count comes from the header and includes the terminator, so the length
                // passed to GetGfxCommandTextSize below is one less.
                const uint32_t countValue = uint32_t(GetGfxCommandTailSize(name, h));
                const char* text = ReadGfxCommandText(stream, countValue);
                const uint32_t after = uint32_t(static_cast<const uint8_t*>(h[0]) - stream.GetBuffer()) + 16;
                const uint32_t textAt = uint32_t(reinterpret_cast<const uint8_t*>(text) - stream.GetBuffer());
                // A span of 0 marks a text that did not start right behind its 16-byte header. It
                // can match no expected size, as the smallest is 4. Behind the matrix the five
                // names end at about offset 200 of 256, so none has to wrap.
                nameSpans.push_back(textAt == after ? GetGfxCommandTextSize(countValue - 1) : 0);
                // The string is copied out of the ring before the release lets the writer reuse
                // that space.
                readNames.emplace_back(text);
                stream.ReleaseReadData();
            }
        });

    int32_t rect[4] = {1, 2, 3, 4};
    const void* rectValues[] = {rect};
    for (int i = 0; i < 10; ++i)
    {
        WriteGfxCommandFields(stream, viewport, rectValues); // 20 bytes each: 200 in all
    }
    stream.SubmitWrites();
    float matrix[16] = {};
    matrix[0] = 2.0f;
    const void* matrixValues[] = {matrix};
    WriteGfxCommandFields(stream, world, matrixValues); // id at 200; 204 + 64 passes the end
    stream.SubmitWrites();
    for (const std::string& text : names)
    {
        uint8_t header[16] = {};
        const uint32_t countValue = uint32_t(text.size()) + 1;
        // The count sits 8 bytes into the header, where the reader's tail size lookup finds it;
        // the other header bytes stay zero.
        std::memcpy(header + 8, &countValue, 4);
        const void* headerValues[] = {header};
        WriteGfxCommandFields(stream, name, headerValues);
        WriteGfxCommandText(stream, text.c_str(), uint32_t(text.size()));
        stream.SubmitWrites();
    }
    reader.thread.WaitForExit(false);

    ASSERT_EQ(matrixOffsets.size(), 1u);
    EXPECT_EQ(matrixOffsets[0], 0u);
    ASSERT_EQ(readNames.size(), names.size());
    for (size_t n = 0; n < names.size(); ++n)
    {
        EXPECT_EQ(readNames[n], names[n]);
        EXPECT_EQ(nameSpans[n], (names[n].size() + 4) & ~size_t(3)) << names[n];
    }
}

TEST(GfxCommandTable, HundredThousandCommandsArriveInOrderThroughASmallRing)
{
    // A command is 4 bytes of id and 4 of value, so about 64 fit at a time and the run goes round
    // the ring some 1,500 times.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 512);
    const GfxCommandInfo& info = *FindGfxCommandInfo(Cmd_SetDeviceParameter);
    constexpr int32_t kCount = 100000;
    // Holds the index of the first mismatch, or -1 for none. Keeping one number avoids a flood of
    // failures from the loop on the reader's thread.
    int32_t outOfOrder = -1;
    ThreadedReader reader;
    reader.Run(
        [&]
        {
            for (int32_t i = 0; i < kCount; ++i)
            {
                const uint32_t id = stream.ReadValueType<uint32_t>();
                const void* v[kMaxGfxCommandFields] = {};
                ReadGfxCommandFields(stream, info, v);
                int32_t value = 0;
                std::memcpy(&value, v[0], 4);
                if ((id != info.id || value != i) && outOfOrder < 0)
                {
                    outOfOrder = i;
                }
                // Released after each command; without this the ring would fill up and the writer
                // could not finish its loop.
                stream.ReleaseReadData();
            }
        });
    for (int32_t i = 0; i < kCount; ++i)
    {
        const void* values[] = {&i};
        WriteGfxCommandFields(stream, info, values);
        stream.SubmitWrites();
    }
    reader.thread.WaitForExit(false);
    EXPECT_EQ(outOfOrder, -1);
}

// The channel record of an immediate batch is its masks and slots, 36 bytes; the command after it
// is read where it was written, and the pass flags stay behind on the writing side.
TEST(GfxCommandTable, ChannelRecordsCarryMasksAndSlotsInThirtySixBytes)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096);
    ShaderChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelTexCoord0, 27);
    bindings.Bind(kShaderChannelColor, -1);
    bindings.passFlags = 0;
    const int32_t word[2] = {kPrimitiveTriangles, 1};
    const void* beginValues[] = {word};
    WriteGfxCommandFields(stream, *FindGfxCommandInfo(Cmd_ImmediateBegin), beginValues);
    // The record is not one of the table's fields: each side handles it with its own call straight
    // after the begin command, and leaving out either call would shift all that follows.
    WriteChannelRecord(stream, bindings);
    // A marker behind the record. If the reader took more or fewer bytes than were written, the
    // next id and this 77 would come from the wrong place.
    const int32_t after = 77;
    const void* afterValues[] = {&after};
    WriteGfxCommandFields(stream, *FindGfxCommandInfo(Cmd_SetDeviceParameter), afterValues);
    stream.SubmitWrites();

    EXPECT_EQ(stream.ReadValueType<uint32_t>(), uint32_t(Cmd_ImmediateBegin));
    const void* v[kMaxGfxCommandFields] = {};
    ReadGfxCommandFields(stream, *FindGfxCommandInfo(Cmd_ImmediateBegin), v);
    const ShaderChannelBindings read = ReadChannelRecord(stream);
    EXPECT_EQ(read.targetMask, bindings.targetMask);
    EXPECT_EQ(read.sourceMask, bindings.sourceMask);
    EXPECT_EQ(std::memcmp(read.channels, bindings.channels, sizeof(read.channels)), 0);
    EXPECT_EQ(read.passFlags, ShaderChannelBindings().passFlags);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), uint32_t(Cmd_SetDeviceParameter));
    ReadGfxCommandFields(stream, *FindGfxCommandInfo(Cmd_SetDeviceParameter), v);
    int32_t value = 0;
    std::memcpy(&value, v[0], 4);
    EXPECT_EQ(value, after);
    stream.ReleaseReadData();
}
