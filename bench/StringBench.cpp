// Copying and building the program's string against the standard library's string, and Format
// against a plain snprintf into a stack buffer. Each row's label says what it measures. A copy of
// the program's string shares the text (one reference counted), while std::string copies it, so
// the two plain copy rows are not one operation: the row that copies and then writes to the copy
// is the program string's deep copy. Format runs once within the small-string size of std::string
// and once beyond it, where both sides allocate.
#include "vorn/core/Format.h"
#include "vorn/core/String.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const char kPath[] = "Locations\\Library\\Objects\\bookshelf_left.obj.xml";

void NstdStringCopy(benchmark::State& state)
{
    state.SetLabel("copy-on-write copy: shares the text");
    nstd::string source(kPath);
    for (auto _ : state) {
        nstd::string copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(NstdStringCopy);

void NstdStringCopyThenWrite(benchmark::State& state)
{
    state.SetLabel("deep copy: the copy's first write makes the text its own");
    nstd::string source(kPath);
    for (auto _ : state) {
        nstd::string copy = source;
        *copy.At(0) = 'l';
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(NstdStringCopyThenWrite);

void StdStringCopy(benchmark::State& state)
{
    state.SetLabel("deep copy of 48 characters");
    std::string source(kPath);
    for (auto _ : state) {
        std::string copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(StdStringCopy);

void NstdStringConcat(benchmark::State& state)
{
    state.SetLabel("folder + two pieces: a new 48-character text");
    nstd::string folder("Locations\\Library\\");
    for (auto _ : state) {
        nstd::string joined = folder + "Objects\\" + "bookshelf_left.obj.xml";
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(NstdStringConcat);

void StdStringConcat(benchmark::State& state)
{
    state.SetLabel("folder + two pieces: a new 48-character text");
    std::string folder("Locations\\Library\\");
    for (auto _ : state) {
        std::string joined = folder + "Objects\\" + "bookshelf_left.obj.xml";
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(StdStringConcat);

// Format and snprintf of the same pattern and arguments into a string of the program's or the
// standard library's kind.
template <class... Args> void VornFormat(benchmark::State& state, const char* pattern, Args... args)
{
    for (auto _ : state) {
        nstd::string text = vorn::Format(pattern, args...);
        benchmark::DoNotOptimize(text);
    }
}

template <class... Args> void SnprintfToStdString(benchmark::State& state, const char* pattern, Args... args)
{
    for (auto _ : state) {
        char buffer[256];
        int n = std::snprintf(buffer, sizeof(buffer), pattern, args...);
        std::string text(buffer, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(text);
    }
}

// 12 characters: within std::string's small-string buffer, so its side never allocates.
constexpr const char* kShortPattern = "%s_%d.png";
// 66 characters: both sides allocate.
constexpr const char* kLongPattern = "%s\\%s\\%s_%04d.png";
constexpr const char* kFolder = "Locations\\Library_Of_The_Old_House";
constexpr const char* kKind = "Objects";
constexpr const char* kName = "bookshelf_left";

BENCHMARK_CAPTURE(VornFormat, short_12_chars, kShortPattern, "frame", 42);
BENCHMARK_CAPTURE(SnprintfToStdString, short_12_chars, kShortPattern, "frame", 42);
BENCHMARK_CAPTURE(VornFormat, long_66_chars, kLongPattern, kFolder, kKind, kName, 42);
BENCHMARK_CAPTURE(SnprintfToStdString, long_66_chars, kLongPattern, kFolder, kKind, kName, 42);

} // namespace
