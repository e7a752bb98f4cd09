#pragma once
// One lexical element of a text source: its text (the string part), its kind,
// where it stood and, for a number, its values, computed on first demand.
#include "xo/xoStr.h"

namespace vesk {

// Token types.
constexpr int TOKEN_STRING = 1;
constexpr int TOKEN_LITERAL = 2;
constexpr int TOKEN_NUMBER = 3;
constexpr int TOKEN_NAME = 4;
constexpr int TOKEN_PUNCTUATION = 5;

// Number subtype bits.
constexpr int NUMBER_INTEGER = 0x1;
constexpr int NUMBER_DECIMAL = 0x2;
constexpr int NUMBER_HEX = 0x4;
constexpr int NUMBER_OCTAL = 0x8;
constexpr int NUMBER_BINARY = 0x10;
constexpr int NUMBER_LONG = 0x20;
constexpr int NUMBER_UNSIGNED = 0x40;
constexpr int NUMBER_FLOAT = 0x80;
constexpr int NUMBER_SINGLE = 0x100;
constexpr int NUMBER_DOUBLE = 0x200;
constexpr int NUMBER_EXTENDED = 0x400;
constexpr int NUMBER_INFINITE = 0x800;
constexpr int NUMBER_INDEFINITE = 0x1000;
constexpr int NUMBER_NAN = 0x2000;
constexpr int NUMBER_IP_ADDRESS = 0x4000;
constexpr int NUMBER_IP_PORT = 0x8000;
constexpr int NUMBER_VALUES_VALID = 0x10000;

inline int GrownRoom(int amount, int room);

class xoToken : public xoStr {
public:
    xoToken()
        : type(0), subtype(0), line(0), linesCrossed(0), flags(0), integerValue(0), floatValue(0.0),
          whiteSpaceStart(nullptr), whiteSpaceEnd(nullptr), next(nullptr) {}
    xoToken(const xoToken &) = default;
    xoToken &operator=(const xoToken &) = default;
    using xoStr::operator=;

    // A token grows a character at a time while it is read: its room
    // doubles, so that a long token costs time in proportion to its length.
    xoToken &operator+=(char c) {
        Reserve(length + 2);
        xoStr::operator+=(c);
        return *this;
    }
    xoToken &operator+=(const char *t) {
        if (t) Reserve(length + (int)strlen(t) + 1);
        xoStr::operator+=(t);
        return *this;
    }
    xoToken &operator+=(const xoStr &s) {
        Reserve(length + s.Length() + 1);
        xoStr::operator+=(s);
        return *this;
    }

    // Computes both values from the text and the number bits; numbers only.
    void NumberValue();
    void ClearTokenWhiteSpace() {
        whiteSpaceStart = nullptr;
        whiteSpaceEnd = nullptr;
        linesCrossed = 0;
    }

    int type;
    int subtype;
    int line;
    int linesCrossed;
    int flags;
    unsigned int integerValue;
    double floatValue;
    const char *whiteSpaceStart;
    const char *whiteSpaceEnd;
    xoToken *next;

private:
    void Reserve(int amount) {
        if (amount > capacity) EnsureCapacity(GrownRoom(amount, capacity), true);
    }
};

// Room for a text that needs `amount` bytes and had `room`: twice as much,
// or what it needs when that is more.
inline int GrownRoom(int amount, int room) {
    const long long doubled = 2LL * room;
    return doubled > amount && doubled < (1LL << 30) ? (int)doubled : amount;
}

// Makes room for `extra` more bytes in a text built piece by piece; `room`
// is the caller's note of the room made so far.
inline void GrowText(xoStr &text, int extra, int &room) {
    const int amount = text.Length() + extra + 1;
    if (amount <= room) return;
    room = GrownRoom(amount, room);
    text.EnsureCapacity(room, true);
}

}  // namespace vesk
