// The class library's byte and text sources: memory and file streams, the string reader, and the XML
// serializer reading and writing through them.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Streams.h"
#include "Platform/Managed/XmlSerializer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using namespace Managed;

// Copies the text byte by byte into a new managed array. The length comes from the string, so zero
// bytes inside it would be copied too.
ArrayOf<uint8_t>* Bytes(const std::string& text)
{
    auto* bytes = reinterpret_cast<ArrayOf<uint8_t>*>(NewArray(GetCorlib().byte, int32_t(text.size())));
    for (size_t i = 0; i < text.size(); ++i)
    {
        (*bytes)[int32_t(i)] = uint8_t(text[i]);
    }
    return bytes;
}

// Takes the first count bytes without a range check; count must not exceed the array's length.
std::string Text(ArrayOf<uint8_t>* bytes, int32_t count)
{
    return std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(count));
}

std::string TemporaryPath()
{
    // mkstemp overwrites the six X characters with the name it picked, so this has to be a
    // writable array and not a pointer to a literal.
    char name[] = "/tmp/vorla-stream-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    // The descriptor is closed but the empty file stays, which keeps the name reserved. Tests that
    // need a path where nothing exists remove it themselves.
    close(fd);
    return name;
}

TEST(MemoryStream, GrowsReadsBackFromItsPositionAndRefusesOnceClosed)
{
    MemoryStream* stream = MemoryStream::New();
    // 1000 filler bytes plus "end" make 1003, large enough to need growth, with a tail that can be
    // recognised when read back.
    std::string big(1000, 'x');
    big += "end";
    stream->Write(Bytes(big), 0, int32_t(big.size()));
    EXPECT_EQ(stream->get_Length(), 1003);
    EXPECT_EQ(stream->get_Position(), 1003);
    // Writing left the position at the end, so it has to be moved back before anything can be
    // read.
    stream->set_Position(1000);
    ArrayOf<uint8_t>* buffer = Bytes("......");
    // Five bytes are asked for but three remain after position 1000, so the read is short. They
    // land at offset 1, and the dots around ".end.." show that nothing else was touched.
    EXPECT_EQ(stream->Read(buffer, 1, 5), 3);
    EXPECT_EQ(Text(buffer, 6), ".end..");
    // At the end a read returns 0; it doesn't raise.
    EXPECT_EQ(stream->Read(buffer, 0, 6), 0);
    EXPECT_EQ(stream->ToArray()->Length(), 1003);
    // A copy: changing the source afterwards does not reach the stream.
    ArrayOf<uint8_t>* source = Bytes("abc");
    MemoryStream* over = MemoryStream::New(source);
    (*source)[0] = 'z';
    EXPECT_EQ(over->ReadToEnd(16), "abc");

    // Offset 4 plus count 3 is 7, past the buffer's 6 bytes. The stream is at its end, so the
    // range is checked even when there is nothing left to copy.
    EXPECT_THROW(stream->Read(buffer, 4, 3), ManagedException);
    EXPECT_THROW(stream->Read(nullptr, 0, 1), ManagedException);
    stream->Close();
    // A second Close is allowed and does nothing visible; reading or writing after it raises.
    stream->Close();
    EXPECT_THROW(stream->Read(buffer, 0, 1), ManagedException);
    EXPECT_THROW(stream->WriteBytes("a", 1), ManagedException);
}

TEST(FileStream, WritesAFileAndReadsItBack)
{
    const std::string path = TemporaryPath();
    // The path already exists as an empty file, so Create has to accept an existing file.
    FileStream* out = FileStream::New(NewString(path), FileMode::Create);
    out->WriteBytes("hello file", 10);
    // Closed before the file is opened again, so the bytes written are there for the reader.
    out->Dispose();
    FileStream* in = FileStream::New(NewString(path), FileMode::Open);
    EXPECT_EQ(in->get_Length(), 10);
    EXPECT_EQ(in->ReadToEnd(4), "hello");
    in->Close();
    std::remove(path.c_str());
    EXPECT_THROW(FileStream::New(NewString(path), FileMode::Open), ManagedException);
    EXPECT_THROW(FileStream::New(NewString(path), FileMode::Append), ManagedException);
}

// A missing file or folder raises the class library's own types, which callers catch by name.
TEST(FileStream, AMissingFileOrFolderRaisesItsNotFoundException)
{
    // The name is freed again, so nothing exists at this path. It stands for a missing folder once
    // "/level.dat" is appended to it.
    const std::string folder = TemporaryPath();
    std::remove(folder.c_str());

    struct Case
    {
        const char* what;
        std::string path;
        FileMode mode;
        const char* exception;
        std::string message;
    };

    // Here the folder itself exists and just the file is gone, which must give a different
    // exception from a missing folder.
    const std::string missingFile = TemporaryPath();
    std::remove(missingFile.c_str());
    const Case cases[] = {
        {"missing file", missingFile, FileMode::Open, "FileNotFoundException",
         "Could not find file '" + missingFile + "'."},
        {"file in a missing folder", folder + "/level.dat", FileMode::Open, "DirectoryNotFoundException",
         "Could not find a part of the path '" + folder + "/level.dat'."},
        {"new file in a missing folder", folder + "/level.dat", FileMode::Create, "DirectoryNotFoundException",
         "Could not find a part of the path '" + folder + "/level.dat'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            FileStream::New(NewString(c.path), c.mode);
            // Reached when New returned normally. Without this the case would pass silently, since
            // the checks sit in the catch block.
            ADD_FAILURE() << "no exception";
        }
        catch (const ManagedException& raised)
        {
            auto* exception = static_cast<ExceptionObject*>(raised.GetObject());
            // Compares the name of the object's exact class, so a base class such as a general I/O
            // exception would not pass.
            EXPECT_EQ(std::string(GetObjectClass(exception)->name), c.exception);
            EXPECT_EQ(ToUtf8(exception->m_Message), c.message);
        }
    }
}

TEST(StringReader, PeeksReadsAndTakesTheRest)
{
    // The accented letter takes two bytes in UTF-8 but is a single unit in the managed string.
    StringReader* reader = StringReader::New(NewString("ab\u00e9"));
    // Peek leaves the position alone, so the Read after it returns the same 'a'. ReadToEnd then
    // takes what is left, and a further Read gives -1.
    EXPECT_EQ(reader->Peek(), 'a');
    EXPECT_EQ(reader->Read(), 'a');
    EXPECT_EQ(ToUtf8(reader->ReadToEnd()), "b\u00e9");
    EXPECT_EQ(reader->Read(), -1);
    reader->Dispose();
    EXPECT_THROW(reader->Peek(), ManagedException);
}

TEST(XmlSerializerStreams, ARecordGoesThroughAFileAndAStringReader)
{
    Class* words = GetGenericInstance(GetCorlib().list, {GetCorlib().string});
    auto* list = reinterpret_cast<List<String*>*>(NewObject(words));
    list->Add(NewString("saw"));
    list->Add(NewString("spring"));
    XmlSerializer* serializer = XmlSerializer::New(words);
    const std::string path = TemporaryPath();
    FileStream* out = FileStream::New(NewString(path), FileMode::Create);
    serializer->Serialize(out, list);
    // The stream belongs to the caller: the test closes it after Serialize and again after
    // Deserialize, before the file is removed.
    out->Close();

    FileStream* in = FileStream::New(NewString(path), FileMode::Open);
    auto* back = reinterpret_cast<List<String*>*>(serializer->Deserialize(in));
    in->Close();
    std::remove(path.c_str());
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(ToUtf8((*back)[1]), "spring");

    const std::string text = serializer->SerializeToText(list);
    EXPECT_NE(text.find("<ArrayOfString"), std::string::npos) << text;
    // Deserialize takes a text reader as well as a byte stream; both ways must give the same list.
    auto* again = reinterpret_cast<List<String*>*>(serializer->Deserialize(StringReader::New(NewString(text))));
    ASSERT_EQ(again->Count(), 2);
    EXPECT_EQ(ToUtf8((*again)[0]), "saw");
    // The root element is never closed, so the document is malformed and raises instead of giving
    // an empty list.
    EXPECT_THROW(serializer->Deserialize(StringReader::New(NewString("<ArrayOfString>"))), ManagedException);
}
} // namespace
