// Copying and building the program's string against the standard library's string, and Format
// against a plain snprintf into a stack buffer.
#include "vorn/core/Format.h"
#include "vorn/core/String.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const char kPath[] = "Locations\\Library\\Objects\\bookshelf_left.obj.xml";

void NstdStringCopy(benchmark::State& state)
{
    nstd::string source(kPath);
    for (auto _ : state) {
        nstd::string copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(NstdStringCopy);

void StdStringCopy(benchmark::State& state)
{
    std::string source(kPath);
    for (auto _ : state) {
        std::string copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(StdStringCopy);

void NstdStringConcat(benchmark::State& state)
{
    nstd::string folder("Locations\\Library\\");
    for (auto _ : state) {
        nstd::string joined = folder + "Objects\\" + "bookshelf_left.obj.xml";
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(NstdStringConcat);

void StdStringConcat(benchmark::State& state)
{
    std::string folder("Locations\\Library\\");
    for (auto _ : state) {
        std::string joined = folder + "Objects\\" + "bookshelf_left.obj.xml";
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(StdStringConcat);

void VornFormat(benchmark::State& state)
{
    for (auto _ : state) {
        nstd::string text = vorn::Format("%s_%d.png", "frame", 42);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(VornFormat);

void SnprintfToStdString(benchmark::State& state)
{
    for (auto _ : state) {
        char buffer[64];
        int n = std::snprintf(buffer, sizeof(buffer), "%s_%d.png", "frame", 42);
        std::string text(buffer, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(SnprintfToStdString);

} // namespace
