/*
 * Builds parsing steps on top of a reader's token stream. The Expect methods consume a token and
 * report an error when it does not fit, the Check methods put an unfitting token back silently,
 * and the Peek methods put it back in either case. The skipping and line-based methods find line
 * ends through linesCrossed of the token that follows. The number and matrix parsers combine these
 * steps and take their values through Values, which computes them once per token.
 */
#pragma once
// Operations that read tokens and expect, check, skip or parse what they hold,
// shared by the lexer and the parser. The reader provides ReadToken,
// PutBackToken (the token is read again next), Error, Warning and
// ReadingPunctuationFromId.
#include "xo/xoToken.h"

namespace vesk {

// Reader must itself derive from xoTokenReader<Reader>; Self relies on this to reach the reader's
// own methods without virtual calls.
template <class Reader>
class xoTokenReader {
public:
    int ExpectAnyToken(xoToken *token) {
        if (!Self().ReadToken(token)) {
            Self().Error("couldn't read expected token");
            return 0;
        }
        return 1;
    }

    // Only the text is compared, not the token type. An unfitting token stays consumed.
    int ExpectTokenString(const char *text) {
        xoToken token;
        if (!Self().ReadToken(&token)) {
            Self().Error("couldn't find expected '%s'", text);
            return 0;
        }
        if (xoStr::Cmp(token.c_str(), text) != 0) {
            Self().Error("expected '%s' but found '%s'", text, token.c_str());
            return 0;
        }
        return 1;
    }

    // What subtype means depends on type: for a number, bits that must all be set; for
    // punctuation, the exact id; for other types it is ignored. The caller's token is filled even
    // when the check fails, and ParseInt and ReadFloatValue look at its type afterwards.
    int ExpectTokenType(int type, int subtype, xoToken *token) {
        if (!Self().ReadToken(token)) {
            Self().Error("couldn't read expected token");
            return 0;
        }
        if (token->type != type) {
            Self().Error("expected a %s but found '%s'", TypeWord(type), token->c_str());
            return 0;
        }
        if (type == TOKEN_NUMBER && (token->subtype & subtype) != subtype) {
            xoStr wanted;
            // The number bases replace each other, while the words below are appended, so decimal
            // and integer bits together give "decimal integer" once the last blank is stripped.
            if (subtype & NUMBER_DECIMAL) wanted = "decimal ";
            if (subtype & NUMBER_HEX) wanted = "hex ";
            if (subtype & NUMBER_OCTAL) wanted = "octal ";
            if (subtype & NUMBER_BINARY) wanted = "binary ";
            if (subtype & NUMBER_UNSIGNED) wanted += "unsigned ";
            if (subtype & NUMBER_LONG) wanted += "long ";
            if (subtype & NUMBER_FLOAT) wanted += "float ";
            if (subtype & NUMBER_INTEGER) wanted += "integer ";
            wanted.StripTrailing(' ');
            Self().Error("expected %s but found '%s'", wanted.c_str(), token->c_str());
            return 0;
        }
        if (type == TOKEN_PUNCTUATION) {
            if (subtype < 0) {
                Self().Error("BUG: wrong punctuation subtype");
                return 0;
            }
            if (token->subtype != subtype) {
                Self().Error("expected '%s' but found '%s'", Self().ReadingPunctuationFromId(subtype), token->c_str());
                return 0;
            }
        }
        return 1;
    }

    int CheckTokenString(const char *text) {
        xoToken token;
        if (!Self().ReadToken(&token)) return 0;
        if (xoStr::Cmp(token.c_str(), text) == 0) return 1;
        Self().PutBackToken(&token);
        return 0;
    }

    int CheckTokenType(int type, int subtype, xoToken *token) {
        // Read into a local token, so that the caller's token stays untouched unless it matches.
        xoToken read;
        if (!Self().ReadToken(&read)) return 0;
        if (Matches(read, type, subtype)) {
            *token = read;
            return 1;
        }
        Self().PutBackToken(&read);
        return 0;
    }

    int PeekTokenString(const char *text) {
        xoToken token;
        if (!Self().ReadToken(&token)) return 0;
        Self().PutBackToken(&token);
        return xoStr::Cmp(token.c_str(), text) == 0;
    }

    int PeekTokenType(int type, int subtype, xoToken *token) {
        xoToken read;
        if (!Self().ReadToken(&read)) return 0;
        // Put back before the match is tested, so the next read gives the same token whatever the
        // outcome.
        Self().PutBackToken(&read);
        if (!Matches(read, type, subtype)) return 0;
        *token = read;
        return 1;
    }

    // The matching token is consumed too, so reading goes on behind it. A result of 0 means the
    // tokens ran out.
    int SkipUntilString(const char *text) {
        xoToken token;
        while (Self().ReadToken(&token))
            if (xoStr::Cmp(token.c_str(), text) == 0) return 1;
        return 0;
    }

    int SkipRestOfLine() {
        xoToken token;
        while (Self().ReadToken(&token)) {
            // A token that crossed a line is the first one of a later line, so it goes back for
            // the next read. If the very next token is already on a new line, nothing is skipped.
            if (token.linesCrossed > 0) {
                Self().PutBackToken(&token);
                return 1;
            }
        }
        return 0;
    }

    int SkipBracedSection(bool parseFirstBrace = true) {
        xoToken token;
        // Pass false when the caller has already read the opening brace; the count then starts
        // inside the section. For "{ a { b } }" with true, depth runs 1, 2, 1, 0.
        int depth = parseFirstBrace ? 0 : 1;
        do {
            if (!Self().ReadToken(&token)) return 0;
            // Testing the type keeps a quoted "}" from closing the section.
            if (token.type == TOKEN_PUNCTUATION) {
                if (xoStr::Cmp(token.c_str(), "{") == 0) depth++;
                else if (xoStr::Cmp(token.c_str(), "}") == 0) depth--;
            }
        } while (depth);
        return 1;
    }

    // Tokens are joined by single blanks, so the original spacing is lost and strings appear
    // without quotes. The returned pointer belongs to out and holds only until out changes.
    const char *ParseRestOfLine(xoStr &out) {
        xoToken token;
        out.Clear();
        int room = 0;
        while (Self().ReadToken(&token)) {
            if (token.linesCrossed > 0) {
                Self().PutBackToken(&token);
                break;
            }
            // The extra byte is for the blank between tokens; GrowText adds the terminator itself.
            GrowText(out, token.Length() + 1, room);
            if (out.Length()) out += " ";
            out += token;
        }
        return out.c_str();
    }

    int ParseInt() {
        xoToken token;
        if (!Self().ReadToken(&token)) {
            Self().Error("couldn't read expected integer");
            return 0;
        }
        // A minus sign arrives as a token of its own, so the number has to be read after it.
        if (token.type == TOKEN_PUNCTUATION && xoStr::Cmp(token.c_str(), "-") == 0) {
            ExpectTokenType(TOKEN_NUMBER, NUMBER_INTEGER, &token);
            if (token.type != TOKEN_NUMBER) return 0;
            // Negated in unsigned arithmetic: the lowest integer stays itself.
            return (int)(0u - Values(token).integerValue);
        }
        if (token.type != TOKEN_NUMBER || (token.subtype & NUMBER_FLOAT)) {
            // A float is reported but still converted, its fraction dropped: 2.7 gives 2. Only a
            // token that is no number gives 0.
            Self().Error("expected integer value, found '%s'", token.c_str());
            if (token.type != TOKEN_NUMBER) return 0;
        }
        // Values above the int range come out negative: 4294967295 gives -1.
        return (int)Values(token).integerValue;
    }

    // Accepts numbers only, not words such as "true". The integer value decides, so 0.5 counts as
    // false. A token of the wrong type is reported twice, by ExpectTokenType and here.
    bool ParseBool() {
        xoToken token;
        if (!ExpectTokenType(TOKEN_NUMBER, 0, &token)) {
            Self().Error("couldn't read expected boolean");
            return false;
        }
        return Values(token).integerValue != 0;
    }

    // Reads "( 1 0 0 )" without commas; m must have room for x floats. A bad element is reported
    // and stored as a number while the loop goes on, so only the parentheses decide the result. On
    // failure m may be partly written.
    int Parse1DMatrix(int x, float *m) {
        if (!ExpectTokenString("(")) return 0;
        for (int i = 0; i < x; i++) m[i] = ReadFloatValue(nullptr);
        if (!ExpectTokenString(")")) return 0;
        return 1;
    }

    // Each row has its own parentheses inside the outer pair, and rows follow one another in m,
    // which needs y * x floats.
    int Parse2DMatrix(int y, int x, float *m) {
        if (!ExpectTokenString("(")) return 0;
        for (int i = 0; i < y; i++)
            if (!Parse1DMatrix(x, m + i * x)) return 0;
        if (!ExpectTokenString(")")) return 0;
        return 1;
    }

    // Blocks of y * x floats lie one after another. With z 2, y 3 and x 4, element [1][2][3] is at
    // 12 + 8 + 3 = 23, the last of 24.
    int Parse3DMatrix(int z, int y, int x, float *m) {
        if (!ExpectTokenString("(")) return 0;
        for (int i = 0; i < z; i++)
            if (!Parse2DMatrix(y, x, m + i * x * y)) return 0;
        if (!ExpectTokenString(")")) return 0;
        return 1;
    }

protected:
    // Extra bits in the token do no harm, and with subtype 0 the type alone decides.
    static bool Matches(const xoToken &token, int type, int subtype) {
        return token.type == type && (token.subtype & subtype) == subtype;
    }

    // Computes the values on first use and returns the same token, so the call can be chained.
    static xoToken &Values(xoToken &token) {
        if (!(token.subtype & NUMBER_VALUES_VALID)) token.NumberValue();
        return token;
    }

    static const char *TypeWord(int type) {
        switch (type) {
        case TOKEN_STRING: return "string";
        case TOKEN_LITERAL: return "literal";
        case TOKEN_NUMBER: return "number";
        case TOKEN_NAME: return "name";
        case TOKEN_PUNCTUATION: return "punctuation";
        default: return "unknown type";
        }
    }

    // A float; with errorFlag the two complaints are warnings and set it.
    float ReadFloatValue(bool *errorFlag) {
        xoToken token;
        // Cleared first, so the flag speaks for this call alone.
        if (errorFlag) *errorFlag = false;
        if (!Self().ReadToken(&token)) {
            if (errorFlag) {
                Self().Warning("couldn't read expected floating point number");
                *errorFlag = true;
            } else {
                Self().Error("couldn't read expected floating point number");
            }
            return 0.0f;
        }
        if (token.type == TOKEN_PUNCTUATION && xoStr::Cmp(token.c_str(), "-") == 0) {
            ExpectTokenType(TOKEN_NUMBER, 0, &token);
            if (token.type != TOKEN_NUMBER) return -0.0f;
            return -(float)Values(token).floatValue;
        }
        if (token.type != TOKEN_NUMBER) {
            if (errorFlag) {
                Self().Warning("expected float value, found '%s'", token.c_str());
                *errorFlag = true;
            } else {
                Self().Error("expected float value, found '%s'", token.c_str());
            }
            return 0.0f;
        }
        return (float)Values(token).floatValue;
    }

    // The section re-spaced from its tokens; indented when tabs is 0 or more.
    const char *ReadBracedSection(xoStr &out, int tabs) {
        xoToken token;
        out.Clear();
        // Without an opening brace the caller gets an empty text, as out is already cleared.
        if (!ExpectTokenString("{")) return out.c_str();
        out = "{";
        // Settled once at the start, because tabs itself drops below 0 at the last closing brace
        // when it began at 0.
        const bool indent = tabs >= 0;
        int depth = 1;
        int room = 0;
        do {
            if (!Self().ReadToken(&token)) {
                Self().Error("missing closing brace");
                // When the input ends early, the part gathered so far is returned.
                return out.c_str();
            }
            // Counts two bytes for each line break, the tabs, the token, and three more for a pair
            // of quotes and the blank behind it.
            GrowText(out, 2 * token.linesCrossed + (indent && tabs > 0 ? tabs : 0) + token.Length() + 3, room);
            for (int i = 0; i < token.linesCrossed; i++) out += "\r\n";
            const bool opens = token.type == TOKEN_PUNCTUATION && token[0] == '{';
            const bool closes = token.type == TOKEN_PUNCTUATION && token[0] == '}';
            if (indent && token.linesCrossed > 0) {
                int n = tabs;
                // A closing brace stands one tab left of the lines it closes: with tabs 1, the
                // contents get one tab and the brace none.
                if (token[0] == '}' && n > 0) n--;
                for (int i = 0; i < n; i++) out += '\t';
            }
            if (opens) {
                depth++;
                if (indent) tabs++;
            } else if (closes) {
                depth--;
                if (indent) tabs--;
            }
            // Strings get quotes around them, so they stay distinct from names in the result.
            if (token.type == TOKEN_STRING) {
                out += '"';
                out += token;
                out += '"';
            } else {
                out += token;
            }
            // A blank follows each token but not the first brace, so "{ a b }" on one line becomes
            // "{a b } ".
            out += ' ';
        } while (depth);
        return out.c_str();
    }

private:
    Reader &Self() { return static_cast<Reader &>(*this); }
};

}  // namespace vesk
