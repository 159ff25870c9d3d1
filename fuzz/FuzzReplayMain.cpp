// Replays kept inputs through a fuzz target without libFuzzer, so the ordinary test suite runs every
// input that once made a target fail. Arguments are files or folders of files; a folder's files run
// in name order. The target's own checks abort on a fault, which fails the test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
bool ReplayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An exact-size copy, so a read past the input is caught as libFuzzer would catch it.
    std::vector<uint8_t> input(bytes.begin(), bytes.end());
    input.shrink_to_fit();
    std::printf("replaying %s (%zu bytes)\n", path.c_str(), input.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
    {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i)
    {
        // A flag a target added for libFuzzer in LLVMFuzzerInitialize names no input.
        if (argv[i][0] == '-')
        {
            continue;
        }
        std::vector<std::filesystem::path> files;
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg))
        {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
            {
                if (entry.is_regular_file())
                {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
        }
        else
        {
            files.push_back(arg);
        }
        for (const std::filesystem::path& file : files)
        {
            if (!ReplayFile(file))
            {
                return 1;
            }
            ++replayed;
        }
    }
    std::printf("%zu inputs replayed clean\n", replayed);
    return replayed == 0 ? 1 : 0;
}
