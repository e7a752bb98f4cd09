// Reads every token of an input under flags taken from its first two bytes,
// computing number values and touching each token's white space; the
// sanitizers report any byte read outside the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Util/Log.h"
#include "xo/xoLexer.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetLogEnabled(false);
    if (size < 2) return 0;
    const int flags = (data[0] | data[1] << 8) & 0x3fff;
    const std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
    xoLexer lexer(text.c_str(), (int)text.size(), "fuzz", flags);
    xoToken token;
    xoStr space;
    size_t count = 0;
    while (lexer.ReadToken(&token)) {
        if (++count > text.size() + 1) std::abort();  // every token takes at least one byte
        if (token.type == TOKEN_NUMBER) token.NumberValue();
        if (lexer.GetLastWhiteSpace(space) < 0) std::abort();
        if (token.line < 1 || token.linesCrossed < 0) std::abort();
        if (lexer.GetFileOffset() > (int)text.size()) std::abort();
        if (count % 7 == 0) lexer.UnreadToken(&token), lexer.ReadToken(&token);
    }
    return 0;
}
