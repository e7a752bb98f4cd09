// Long tokens through the lexer and the preprocessing parser: a name, a
// quoted string and a braced section of a megabyte each. Every one should
// take time in proportion to its length.
#include <benchmark/benchmark.h>

#include <string>

#include "Util/Log.h"
#include "xo/xoParser.h"

using namespace vesk;

namespace {

// Feeds xoLexer and xoParser synthetic text that is built once per benchmark run, then read
// through a fresh object in each iteration, so no reading position carries over. Logging is
// switched off first. The bytes-per-second figure comes from the size argument: if the cost grows
// linearly, the shorter and longer name runs show similar rates.
void LexLongName(benchmark::State &state) {
    SetLogEnabled(false);
    const std::string text(size_t(state.range(0)), 'a');
    for (auto _ : state) {
        xoLexer lexer(text.c_str(), (int)text.size(), "bench", 0);
        xoToken token;
        if (!lexer.ReadToken(&token) || token.Length() != (int)text.size()) state.SkipWithError("not one name");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(LexLongName)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void LexLongString(benchmark::State &state) {
    SetLogEnabled(false);
    // The quotes come on top of the requested length: the lexer gets 1,048,578 bytes while the
    // rate below counts 1,048,576.
    const std::string text = "\"" + std::string(size_t(state.range(0)), 's') + "\"";
    for (auto _ : state) {
        xoLexer lexer(text.c_str(), (int)text.size(), "bench", 0);
        xoToken token;
        if (!lexer.ReadToken(&token)) state.SkipWithError("no string");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(LexLongString)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void ParseLongBracedSection(benchmark::State &state) {
    SetLogEnabled(false);
    // For 1,048,576 the loop appends 349,525 three-byte pieces, which with this brace make exactly
    // that size; the closing brace adds one more.
    std::string text = "{";
    while (text.size() < size_t(state.range(0))) text += " x\n";
    text += "}";
    for (auto _ : state) {
        xoParser parser(text.c_str(), (int)text.size(), "bench", 0);
        xoStr out;
        parser.ParseBracedSection(out, 0);
        benchmark::DoNotOptimize(out.Length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(ParseLongBracedSection)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
