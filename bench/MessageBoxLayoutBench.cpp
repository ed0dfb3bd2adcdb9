// Laying out a message box's text of 256 K characters that has no space in it (a runaway report:
// a dump, a path repeated) against the peer of the same length in words, which wraps at spaces.
// Both are laid out for a 1024 x 768 screen in a font of 6-pixel cells, as the X server's usual
// one; the row of a sixteenth of the run shows that the time grows with the length, not its
// square. The target is under 50 ms for the 256 K run.
#include "compat/win32/MessageBoxLayout.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kLength = 256 * 1024;

const compat::MessageBoxFont kFont { [](std::string_view text) {
                                        int cells = 0;
                                        for (char byte : text)
                                            cells += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
                                        return cells * 6;
                                    },
    15 };
const std::vector<std::string> kOk { "OK" };

void LayOut(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        compat::MessageBoxLayout box = compat::LayOutMessageBox(text, kOk, kFont, 1024, 768);
        benchmark::DoNotOptimize(box);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void UnbrokenRun(benchmark::State& state)
{
    state.SetLabel("one word, with a carriage return and a tab before it");
    LayOut(state, "Report:\r\n\t" + std::string(static_cast<std::size_t>(state.range(0)), 'w'));
}
BENCHMARK(UnbrokenRun)->Arg(kLength / 16)->Arg(kLength)->Unit(benchmark::kMillisecond);

void WordsPeer(benchmark::State& state)
{
    state.SetLabel("peer: words of 1 to 9 characters, wrapped at spaces");
    std::string text;
    for (std::size_t n = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++n)
        text += std::string(1 + n % 9, 'w') + ' ';
    LayOut(state, text);
}
BENCHMARK(WordsPeer)->Arg(kLength)->Unit(benchmark::kMillisecond);

} // namespace
