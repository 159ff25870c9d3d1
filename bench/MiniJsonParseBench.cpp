// Reading a 1 MiB search response (100 statuses with their users and links, written from a fixed
// seed) with the game's JSON reader into its tree of managed values, against nlohmann-json parsing
// the same text into its own tree, alternately in one run.
#include "Game/Scene/Services/MiniJSON.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kStatuses = 100;
constexpr size_t kTargetBytes = 1 << 20;

// One generator supplies all the random values, so the text follows from the seed and the sequence
// of draws. An added or removed draw changes what comes after it, and with it the text both
// readers are timed on.
class Writer
{
public:
    explicit Writer(uint32_t seed)
        : m_Random(seed)
    {
    }

    // Joins the words with single spaces; a count of 0 gives an empty string. The result goes
    // between JSON quotes unchanged, so each word in the table must already be escaped for JSON.
    std::string Words(int32_t count)
    {
        static const char* const kWords[] = {"level", "critter", "saw",   "bomb", "editor",         "new",
                                             "play",  "world",   "fling", "win",  "stage",          "\\u00e9t\\u00e9",
                                             "the",   "map",     "#game", "@us",  "\\\"quoted\\\"", "a/b"};
        std::string text;
        for (int32_t i = 0; i < count; ++i)
        {
            text += (i > 0 ? " " : "");
            text += kWords[m_Random() % (sizeof(kWords) / sizeof(kWords[0]))];
        }
        return text;
    }

    // The cast comes before the multiplication, so it is done in 64 bits. The largest result is
    // 4294967295 * 1000 + 999 = 4294967295999, which makes ids too wide for a 32-bit integer.
    int64_t Number() { return int64_t(m_Random()) * 1000 + m_Random() % 1000; }

    // Draws 0 to 99999, giving -50.0 to 49.999, so the readers also meet negative and fractional
    // numbers.
    double Fraction() { return double(m_Random() % 100000) / 1000.0 - 50.0; }

    // Builds the user and the links first and then the status around them. Padding lengthens only
    // the user's description, and the status's id is repeated as a number, as a string and in the
    // picture's address.
    std::string Status(int32_t index, int32_t padding)
    {
        const std::string id = std::to_string(Number());
        std::string user = R"({"id":)" + std::to_string(Number()) + R"(,"name":")" + Words(2) +
                           R"(","screen_name":"player)" + std::to_string(index) + R"(","location":")" + Words(2) +
                           R"(","description":")" + Words(30 + padding) + R"(","followers_count":)" +
                           std::to_string(m_Random() % 100000) +
                           R"(,"verified":false,"profile_image_url":)"
                           R"("https://images.example/p/)" +
                           id + R"(.png","lang":null})";
        std::string urls = "[";
        for (int32_t i = 0; i < 3; ++i)
        {
            urls += (i > 0 ? "," : "");
            // The index pairs are 0 and 19, 20 and 39, 40 and 59 for the three links.
            urls += R"({"url":"https://t.example/)" + std::to_string(m_Random()) + R"(","indices":[)" +
                    std::to_string(i * 20) + "," + std::to_string(i * 20 + 19) +
                    R"(],"expanded_url":)"
                    R"("https://levels.example/custom/)" +
                    std::to_string(m_Random()) + R"("})";
        }
        urls += "]";
        return R"({"created_at":"Thu Mar 05 12:34:56 +0000 2015","id":)" + id + R"(,"id_str":")" + id +
               R"(","text":")" + Words(24) + R"( https://t.example/x","retweet_count":)" +
               std::to_string(m_Random() % 500) + R"(,"favorite_count":)" + std::to_string(m_Random() % 900) +
               R"(,"coordinates":[)" + std::to_string(Fraction()) + "," + std::to_string(Fraction()) +
               R"(],"retweeted":true,"entities":{"hashtags":[],"urls":)" + urls + R"(},"user":)" + user +
               R"(,"metadata":{"result_type":"recent","iso_language_code":"en"}})";
    }

private:
    std::mt19937 m_Random;
};

// The response, its user descriptions lengthened until it holds 1 MiB.
std::string ResponseText()
{
    for (int32_t padding = 0;; padding += 2)
    {
        // Made anew for each padding, so every attempt draws from the same start and the result
        // does not depend on how many attempts came before.
        Writer writer(20150305);
        std::string text = R"({"statuses":[)";
        for (int32_t i = 0; i < kStatuses; ++i)
        {
            // The comma goes before every status but the first, since JSON allows none after the
            // last element.
            text += (i > 0 ? "," : "");
            text += writer.Status(i, padding);
        }
        text += R"(],"search_metadata":{"max_id":1,"count":100,"query":"level"}})";
        if (text.size() >= kTargetBytes)
        {
            return text;
        }
    }
}

// Built on the first call and then shared. Both benchmarks call it before their timed loop, so
// writing the text is never measured.
const std::string& Text()
{
    static const std::string text = ResponseText();
    return text;
}

void BM_GameReaderParsesTheResponse(benchmark::State& state)
{
    const std::string& text = Text();
    // Converted once outside the loop, so only the parsing is timed.
    Managed::String* managed = Managed::NewString(text);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Game::Scene::MiniJSON::Json::Deserialize(managed));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["text_bytes"] = double(text.size());
}

BENCHMARK(BM_GameReaderParsesTheResponse)->Unit(benchmark::kMillisecond);

void BM_NlohmannParsesTheResponse(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state)
    {
        // The returned tree is a temporary, so destroying it falls within the timed iteration too.
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_NlohmannParsesTheResponse)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Must precede the benchmarks, since one of them creates a managed string.
    Managed::InitializeRuntime();
    // The two readers take turns, so a change of machine load falls on both.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=6";
    // Placed after the program name and before the caller's own arguments, so a flag given on the
    // command line is read later and takes precedence.
    arguments.insert(arguments.begin() + 1, {interleave, repetitions});
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
