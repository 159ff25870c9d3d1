#include "Runtime/Web/WebStreamHeader.h"
#include "Runtime/Web/tests/WebTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A header written field by field, so single fields can be left out or changed.
struct HeaderFields
{
    std::string signature = "VorlaRaw";
    uint32_t version = 3;
    uint32_t headerSize = 0; // 0: the real size
    uint32_t levelsBefore = 1;
    std::vector<uint32_t> levelEnds = {100, 200};
    uint32_t completeSize = 1000;
    size_t cut = SIZE_MAX; // keep only this many bytes
};

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        out.push_back(uint8_t(value >> shift));
    }
}

std::vector<uint8_t> WriteHeader(const HeaderFields& fields)
{
    std::vector<uint8_t> out(fields.signature.begin(), fields.signature.end());
    out.push_back(0);
    PutWord(out, fields.version);
    for (const char* text : {"3", "5.0.4f1"})
    {
        out.insert(out.end(), text, text + std::strlen(text));
        out.push_back(0);
    }
    PutWord(out, 0);
    const size_t sizeAt = out.size();
    PutWord(out, 0);
    PutWord(out, fields.levelsBefore);
    PutWord(out, uint32_t(fields.levelEnds.size()));
    for (uint32_t end : fields.levelEnds)
    {
        PutWord(out, 7);
        PutWord(out, end);
    }
    if (fields.version >= 2)
    {
        PutWord(out, fields.completeSize);
    }
    if (fields.version >= 3)
    {
        PutWord(out, 0xDEADBEEF);
    }
    uint32_t size = fields.headerSize != 0 ? fields.headerSize : uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
    {
        out[sizeAt + size_t(i)] = uint8_t(size >> (24 - 8 * i));
    }
    if (fields.cut < out.size())
    {
        out.resize(fields.cut);
    }
    return out;
}
} // namespace

TEST(WebStreamHeader, ParseResults)
{
    struct Case
    {
        const char* what;
        HeaderFields fields;
        int expected;
    };

    HeaderFields html;
    html.signature = "<html><body>Not found";
    HeaderFields beyond;
    beyond.headerSize = 4096;
    HeaderFields equal;
    equal.levelsBefore = 2;
    HeaderFields oneMore;
    oneMore.levelsBefore = 3;
    HeaderFields version1;
    version1.version = 1;
    HeaderFields version2;
    version2.version = 2;
    HeaderFields version4;
    version4.version = 4;
    HeaderFields noNul;
    noNul.cut = 5;
    HeaderFields cutInLevels;
    cutInLevels.headerSize = 40; // the size word says the cut bytes are all
    cutInLevels.cut = 40;
    HeaderFields noLevels;
    noLevels.levelEnds = {};
    noLevels.levelsBefore = 0;

    const Case cases[] = {
        {"an HTML page", html, 2},
        {"header size beyond the bytes received", beyond, 1},
        {"levels before streaming equal to the count", equal, 0},
        {"levels before streaming one more than the count", oneMore, 2},
        {"format version 1", version1, 0},
        {"format version 2", version2, 0},
        {"format version 4", version4, 0},
        {"signature without its NUL", noNul, 1},
        {"level records cut short", cutInLevels, 1},
        {"no levels", noLevels, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = WriteHeader(c.fields);
        WebStreamHeader header;
        // A copy of exactly the bytes, so a read past them is caught by the address checker.
        std::vector<uint8_t> exact(bytes);
        EXPECT_EQ(ParseWebStreamHeader(header, exact.data(), exact.data() + exact.size()), c.expected);
        EXPECT_EQ(header.parsed, c.expected == 0);
    }
}

TEST(WebStreamHeader, FieldsByFormatVersion)
{
    for (uint32_t version : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(version);
        HeaderFields fields;
        fields.version = version;
        std::vector<uint8_t> bytes = WriteHeader(fields);
        // One payload byte after the header: each version must stop exactly at its own end.
        bytes.push_back(0xAB);
        WebStreamHeader header;
        ASSERT_EQ(ParseWebStreamHeader(header, bytes.data(), bytes.data() + bytes.size()), 0);
        EXPECT_EQ(header.headerSize, bytes.size() - 1);
        EXPECT_EQ(header.completeFileSize, version >= 2 ? 1000u : 0u);
        ASSERT_EQ(header.levels.size(), 2u);
        EXPECT_EQ(header.levels[1].second, 200u);
        EXPECT_EQ(header.levelsBeforeStreaming, 1u);
        EXPECT_EQ(header.secondVersionText, "5.0.4f1");
        EXPECT_FALSE(header.compressed);
    }
}

TEST(WebStreamHeader, EveryPrefixOfABuiltHeaderNeedsMoreOrParses)
{
    WebStreamBuildOptions options;
    options.levelEnds = {10, 20, 30};
    std::vector<uint8_t> container = BuildContainer({{"CAB-1/a", {1, 2, 3}}}, options);
    const size_t headerSize = WebStreamHeaderSize(options);
    for (size_t n = 0; n <= headerSize; ++n)
    {
        std::vector<uint8_t> prefix(container.begin(), container.begin() + long(n));
        WebStreamHeader header;
        EXPECT_EQ(ParseWebStreamHeader(header, prefix.data(), prefix.data() + prefix.size()), n < headerSize ? 1 : 0)
            << n;
    }
}
