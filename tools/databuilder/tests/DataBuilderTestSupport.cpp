/*
 * Two kinds of helpers serve the data builder's tests. Some work inside the test process: they
 * open built bytes, read stored objects, load a built scene and unpack a captured picture. The
 * others run the built tools through a shell, where RunGamePlayer prepares the arguments and
 * environment and hands over to RunTool, whose result carries the exit status and the joined
 * output that NoisyLines can filter. The loading helpers act on the process-wide persistent
 * manager, so DeleteObjectsLoadedFrom needs one that LoadBuiltFirstScene or the test has created,
 * and tearing it down is left to the caller.
 */
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/PersistentLoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureImageDecoding.h"
#include "tools/databuilder/DataBuilder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

namespace
{
#if defined(VORLA_TSAN)
// The limits fit the address-sanitized tools; under ThreadSanitizer the builder and the player run
// about four times slower.
constexpr int kToolTimeoutScale = 4;
#else
// RunTool multiplies its limit by this: the default of 300 seconds stays 300 here and becomes 1200
// with a scale of 4.
constexpr int kToolTimeoutScale = 1;
#endif
} // namespace

SerializedFilePtr OpenBytes(const std::vector<uint8_t>& bytes)
{
    SerializedFilePtr file(new SerializedFile());
    if (!file->InitWithReader(std::make_unique<MemoryCacherRead>(bytes, 256, "built"), nullptr, 0))
    {
        // A refused file is reported only by the null pointer, not as a test failure, so the
        // caller must check it before use.
        return nullptr;
    }
    return file;
}

void ReadStored(Object& object, const std::vector<uint8_t>& bytes, const TypeTree* tree, ReadKind kind)
{
    // The copy serves as the cacher's single block and ends in eight zero bytes, while the stream
    // length passed on stays that of the data: 12 stored bytes give a 20-byte block of which 12
    // count. The padding also gives an empty input a real block to point at.
    std::vector<uint8_t> padded = bytes;
    padded.resize(bytes.size() + 8, 0);
    uint8_t* blocks[] = {padded.data()};
    MemoryCacherReadBlocks cacher(blocks, int32_t(bytes.size()), padded.size());
    // The binary read never looks at `tree`, so callers may pass null for it. The checked read
    // below dereferences it and needs the tree stored for this very object.
    if (kind == ReadKind::kBinary)
    {
        BinaryReadTransfer transfer(kFileTransferFlags, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        object.Transfer_BinaryRead(transfer);
        transfer.GetCachedReader().End();
        return;
    }
    SafeReadTransfer transfer;
    // A failed assertion here returns from this helper only. The caller carries on with an object
    // that was not read, so its own comparisons must be able to notice that.
    ASSERT_TRUE(transfer.Init(tree->Root(), 0, bytes.size(), kFileTransferFlags, kMemTempAlloc));
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    object.Transfer_SafeRead(transfer);
    transfer.GetCachedReader().End();
}

CommandResult RunTool(const char* variable, const std::string& arguments)
{
    return RunTool(variable, arguments, {});
}

// The pieces are joined into one shell command: `timeout` limits the run, `env` sets the variables
// for the tool alone, and the tool's path is quoted. `arguments` goes in as it stands, so a caller
// has to quote paths in it. Setting variables through `env` leaves the test process's own
// environment as it was.
CommandResult RunTool(const char* variable, const std::string& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment, int timeoutSeconds)
{
    CommandResult result;
    const char* tool = std::getenv(variable);
    if (tool == nullptr)
    {
        ADD_FAILURE() << variable << " is not set";
        return result;
    }
    std::string settings;
    for (const auto& [name, value] : environment)
    {
        // The quotes enclose name and value together, so a value with spaces stays one word for
        // the shell. With a name given twice, `env` applies both in order and the later one holds.
        settings += "'" + name + "=" + value + "' ";
    }
    const std::string command = "timeout " + std::to_string(timeoutSeconds * kToolTimeoutScale) + " env " + settings +
                                "'" + tool + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "cannot run " << command;
        return result;
    }
    char buffer[4096];
    size_t read = 0;
    // The output is drained until the tool closes its end. Waiting for the exit first could block
    // both sides once the pipe is full. Appending by length also keeps zero bytes.
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    {
        result.output.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    // An exit code comes through as it is, and `timeout` itself exits with 124 when the limit is
    // reached. An end that was no normal exit gives -1, the same value as a run that could not
    // start.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CommandResult RunGamePlayer(const std::string& arguments, const std::filesystem::path& dataHome, int timeoutSeconds,
                            const std::vector<std::pair<std::string, std::string>>& extra)
{
    // The player's exit is checked for leaks; only Mesa's and the collector's own are let pass. The
    // sanitizer's record of the dynamic TLS of libraries loaded at run time (the GL driver's) can go
    // stale once one is unloaded, and reading it crashed the leak check's tracer at exit; those
    // blocks hold none of our heap's roots (our code's TLS is the executable's own), so they are not
    // tracked.
    const char* saved = std::getenv("ASAN_OPTIONS");
    // Options already in the environment stay in front, joined by a colon: "a=1" becomes
    // "a=1:detect_leaks=1:intercept_tls_get_addr=0". Unset and empty both give no prefix, so no
    // stray colon leads the list.
    const std::string options = saved != nullptr && *saved != '\0' ? std::string(saved) + ":" : std::string();
    std::vector<std::pair<std::string, std::string>> environment = {
        {"ASAN_OPTIONS", options + "detect_leaks=1:intercept_tls_get_addr=0"},
        {"LSAN_OPTIONS", std::string("suppressions=") + VORLA_PLAYER_LEAK_SUPPRESSIONS + ":print_suppressions=0"}};
    // Without a data home the player inherits the variables of the test process. HOME is set along
    // with XDG_DATA_HOME so that a fallback to the home folder ends up below the same place.
    if (!dataHome.empty())
    {
        environment.emplace_back("XDG_DATA_HOME", dataHome.string());
        environment.emplace_back("HOME", dataHome.string());
    }
    // The caller's variables come last so that they override those set above.
    environment.insert(environment.end(), extra.begin(), extra.end());
    // This is a plain text search over the whole argument string. The default level is put in
    // front of the arguments, which leaves a data folder at their end in its place.
    const bool namesQuality = arguments.find("--quality ") != std::string::npos;
    return RunTool("VORLA_PLAYER", namesQuality ? arguments : "--quality 3 " + arguments, environment, timeoutSeconds);
}

namespace
{
std::string Lowered(std::string text)
{
    for (char& c : text)
    {
        // The cast matters for bytes above 127: passing a negative char to tolower is undefined.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// `word` starts a word of `text`: the driver's extension list names "GL_KHR_no_error", no error.
bool HasWord(const std::string& text, const std::string& word)
{
    // A hit inside a longer word does not end the search, since a later one may stand alone. Only
    // the character before the hit counts: "errors" matches "error", while "terror" and "no_error"
    // do not. A hit at position 0 is treated as if a space came before it.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    {
        const unsigned char before = at == 0 ? ' ' : static_cast<unsigned char>(text[at - 1]);
        if (!std::isalnum(before) && before != '_')
        {
            return true;
        }
    }
    return false;
}

// A report's tail, "(Filename: NAME Line: N)" or "(Error: E Filename: NAME Line: N)", names a file
// that exists as given or under the source tree.
bool NamesAMissingFile(const std::string& line)
{
    const std::string head = "Filename: ";
    const size_t at = line.find(head);
    // For "(Filename: a.cpp Line: 12)" the name is what lies between the two marks, "a.cpp". The
    // last " Line: " is taken, so a name may contain that text itself. The check on `end` keeps
    // the length below from wrapping round when the marks overlap or come in the other order.
    const size_t end = line.rfind(" Line: ");
    if (at == std::string::npos || end == std::string::npos || end < at + head.size())
    {
        return false;
    }
    const std::filesystem::path named = line.substr(at + head.size(), end - at - head.size());
    std::error_code error;
    // The overloads with an error code turn a failed lookup into "does not exist" instead of an
    // exception. Joining an absolute name to the source folder gives the absolute name again, so
    // only relative names gain a second place to be found.
    return named.empty() || !(std::filesystem::exists(named, error) ||
                              std::filesystem::exists(std::filesystem::path(VORLA_SOURCE_DIR) / named, error));
}
} // namespace

std::string NoisyLines(const std::string& output)
{
    // Words of the engine's and the game's error and warning reports; the game's own log lines use none.
    static const char* const kReportWords[] = {
        "error",  "warning",     "missing", "unable to", "could not",           "can't",
        "cannot", "unsupported", "failed",  "not found", "does not lie inside", "only custom filters",
    };
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    std::string noisy;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const std::string lowered = Lowered(line);
        // The tail is checked on the original line, as file names can depend on case, while the
        // words are searched in the lowered copy. A line with several hits is still added once, in
        // its original spelling.
        bool reported = NamesAMissingFile(line);
        for (const char* word : kReportWords)
        {
            reported = reported || HasWord(lowered, word);
        }
        if (reported)
        {
            noisy += line + "\n";
        }
    }
    return noisy;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open is at its end at once, so an unreadable file and an empty one
    // both give an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void DeleteObjectsLoadedFrom(std::initializer_list<const char*> paths)
{
    // Ids are gathered first and looked up again one at a time, because deleting one object may
    // take another with it; a kept pointer could then dangle. The set also merges ids listed more
    // than once.
    std::set<InstanceID> ids;
    for (const char* path : paths)
    {
        GetPersistentManager().ListLoadedIDsOfFile(path, ids);
    }
    for (InstanceID id : ids)
    {
        if (Object* object = FindLoadedObject(id))
        {
            DeleteObjectNow(object);
        }
    }
}

void LoadBuiltFirstScene(const std::filesystem::path& folder)
{
    // The order matters: the managers exist before the remaps are set, and remaps and backend are
    // in place before the scene is asked for. The persistent manager, the async reads and the
    // backend stay up for the caller to remove; only the preload manager is gone on return.
    AsyncReadManager::Create();
    InitPersistentManager();
    for (const char* name : {kMainDataFileName, kFirstSharedAssetsFileName})
    {
        GetPersistentManager().SetPathRemap(name, (folder / name).c_str());
    }
    InstallPersistentLoadingBackend();
    PlayerLoadFirstScene();
    DestroyPreloadManager();
}

std::vector<uint32_t> ReadCapture(const std::filesystem::path& png)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(png);
    std::vector<uint32_t> pixels;
    if (bytes.empty())
    {
        return pixels;
    }
    auto* image = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    uint8_t* unused = nullptr;
    if (image != nullptr && DecodePNG(*image, bytes.data(), bytes.size(), false, unused))
    {
        const int width = image->GetDataWidth();
        const int height = image->GetDataHeight();
        // Row 0 of the texture is the bottom of the picture, so walking down from the last row
        // gives the top row first.
        for (int y = height - 1; y >= 0; --y)
        {
            for (int x = 0; x < width; ++x)
            {
                // Channels are rounded to the nearest byte and alpha is dropped: (1, 0.5, 0) gives
                // 255, 128 and 0, packed as 0xFF8000.
                const ColorRGBAf c = image->GetPixel(0, x, y);
                pixels.push_back(uint32_t(std::lround(c.r * 255.0f)) << 16 | uint32_t(std::lround(c.g * 255.0f)) << 8 |
                                 uint32_t(std::lround(c.b * 255.0f)));
            }
        }
    }
    // The texture is deleted after a failed decode too, since it is registered with the engine and
    // would otherwise outlast this call.
    if (image != nullptr)
    {
        DeleteObjectNow(image);
    }
    return pixels;
}
