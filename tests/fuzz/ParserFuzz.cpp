// Preprocesses an input under flags taken from its first two bytes and reads
// it through a mix of the token reading operations chosen by the third; reading
// goes on after failures, as a caller that wants everything would. Every
// read must end: a hang or a crash is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Util/Log.h"
#include "xo/xoParser.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetLogEnabled(false);
    if (size < 3) return 0;
    const int flags = (data[0] | data[1] << 8) & 0x3fff;
    const int mix = data[2];
    const std::string text(reinterpret_cast<const char *>(data + 3), size - 3);
    xoParser parser(flags);
    if (mix & 0x80) {
        parser.AddGlobalDefine("GLOBAL(a, b) a##b + #a");
    }
    if (!parser.LoadMemory(text.c_str(), (int)text.size(), "fuzz")) std::abort();
    if (mix & 0x40) parser.AddBuiltinDefines();
    if (mix & 0x20) parser.AddDefine("ADDED(x) (x * 2)");

    xoToken token;
    xoStr out;
    float m[8];
    for (int step = 0; step < 20000; step++) {
        int got;
        switch ((step + mix) % 10) {
        case 0: got = parser.ExpectAnyToken(&token); break;
        case 1: got = parser.CheckTokenType(TOKEN_NUMBER, NUMBER_INTEGER, &token); break;
        case 2: got = parser.PeekTokenString("{"); break;
        case 3: parser.ParseInt(); got = 1; break;
        case 4: parser.ParseFloat(); got = 1; break;
        case 5: got = parser.SkipBracedSection(false); break;
        case 6: parser.ParseBracedSection(out, mix & 1 ? 0 : -1); got = 1; break;
        case 7: got = parser.Parse2DMatrix(2, 2, m); break;
        case 8: parser.ParseRestOfLine(out); got = 1; break;
        default: got = parser.ReadTokenOnLine(&token); break;
        }
        if (got) continue;
        // Nothing left in any source or pushed back: the input is done.
        if (!parser.ReadSourceToken(&token)) break;
        parser.UnreadSourceToken(&token);
    }
    if (mix & 0x10) parser.GetStringFromMarker(out, true);
    xoParser::RemoveAllGlobalDefines();
    return 0;
}
