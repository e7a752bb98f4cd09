/*
** Pattern matching for script states, adapted from the Lua 5.1.5 string
** library (lstrlib.c) with a step count and a recursion bound added.
**
** Copyright (C) 1994-2012 Lua.org, PUC-Rio.  All rights reserved.
**
** Permission is hereby granted, free of charge, to any person obtaining
** a copy of this software and associated documentation files (the
** "Software"), to deal in the Software without restriction, including
** without limitation the rights to use, copy, modify, merge, publish,
** distribute, sublicense, and/or sell copies of the Software, and to
** permit persons to whom the Software is furnished to do so, subject to
** the following conditions:
**
** The above copyright notice and this permission notice shall be
** included in all copies or substantial portions of the Software.
**
** THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
** EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
** MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
** IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
** CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
** TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
** SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
*/

#include "Engine/LuaPattern.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>

// Errors leave these functions by longjmp through the interpreter, so nothing
// here may own a resource with a destructor.

namespace {

constexpr int kCapUnfinished = -1;
constexpr int kCapPosition = -2;
constexpr char kEsc = '%';
constexpr const char *kSpecials = "^$*+?.([%-";
// Nested matcher calls one pattern may make; each quantifier or capture takes
// one, so only a pattern built to overflow the C stack comes near it.
constexpr int kMaxMatchDepth = 200;
// Steps gathered before the budget is asked.
constexpr long kChargeChunk = 4096;

inline unsigned char Uchar(char c) { return static_cast<unsigned char>(c); }

struct MatchState {
    const char *srcInit;  // start of the subject
    const char *srcEnd;   // its end (the '\0')
    lua_State *L;
    int level;  // captures, finished or not
    int depth;  // matcher calls still allowed to nest
    long pending;  // steps not charged yet
    const PatternBudget *budget;
    struct {
        const char *init;
        ptrdiff_t len;
    } capture[LUA_MAXCAPTURES];
};

void Settle(MatchState *ms) {
    const long steps = ms->pending;
    ms->pending = 0;
    if (steps > 0 && !ms->budget->charge(ms->L, steps)) luaL_error(ms->L, "script call ran too long");
}

inline void Step(MatchState *ms, long steps) {
    ms->pending += steps;
    if (ms->pending >= kChargeChunk) Settle(ms);
}

void Prepare(MatchState *ms, lua_State *L, const PatternBudget *budget, const char *s, size_t length) {
    ms->L = L;
    ms->srcInit = s;
    ms->srcEnd = s + length;
    ms->level = 0;
    ms->depth = kMaxMatchDepth;
    ms->pending = 0;
    ms->budget = budget;
}

const PatternBudget *BudgetOf(lua_State *L, int index) {
    return static_cast<const PatternBudget *>(lua_touserdata(L, lua_upvalueindex(index)));
}

ptrdiff_t PosRelat(ptrdiff_t pos, size_t len) {
    // Negative counts back from the end.
    if (pos < 0) pos += ptrdiff_t(len) + 1;
    return pos >= 0 ? pos : 0;
}

int CheckCapture(MatchState *ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

int CaptureToClose(MatchState *ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

const char *ClassEnd(MatchState *ms, const char *p) {
    switch (*p++) {
    case kEsc:
        if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with " LUA_QL("%%") ")");
        return p + 1;
    case '[':
        if (*p == '^') p++;
        do {  // look for the ']'
            if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing " LUA_QL("]") ")");
            if (*(p++) == kEsc && *p != '\0') p++;  // skip escapes such as "%]"
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

int MatchClass(int c, int cl) {
    int res;
    switch (tolower(cl)) {
    case 'a': res = isalpha(c); break;
    case 'c': res = iscntrl(c); break;
    case 'd': res = isdigit(c); break;
    case 'l': res = islower(c); break;
    case 'p': res = ispunct(c); break;
    case 's': res = isspace(c); break;
    case 'u': res = isupper(c); break;
    case 'w': res = isalnum(c); break;
    case 'x': res = isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return cl == c;
    }
    return islower(cl) ? res : !res;
}

int MatchBracketClass(int c, const char *p, const char *ec) {
    int sig = 1;
    if (*(p + 1) == '^') {
        sig = 0;
        p++;  // skip the '^'
    }
    while (++p < ec) {
        if (*p == kEsc) {
            p++;
            if (MatchClass(c, Uchar(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (Uchar(*(p - 2)) <= c && c <= Uchar(*p)) return sig;
        } else if (Uchar(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

int SingleMatch(int c, const char *p, const char *ep) {
    switch (*p) {
    case '.': return 1;
    case kEsc: return MatchClass(c, Uchar(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return Uchar(*p) == c;
    }
}

// What one look at a single item costs: a long set costs its length.
inline long ItemCost(const char *p, const char *ep) { return 1 + (ep - p) / 8; }

const char *Match(MatchState *ms, const char *s, const char *p);

const char *MatchBalance(MatchState *ms, const char *s, const char *p) {
    if (*p == 0 || *(p + 1) == 0) luaL_error(ms->L, "unbalanced pattern");
    if (*s != *p) return nullptr;
    const int b = *p;
    const int e = *(p + 1);
    int cont = 1;
    const char *const start = s;
    while (++s < ms->srcEnd) {
        if (*s == e) {
            if (--cont == 0) {
                Step(ms, s - start);
                return s + 1;
            }
        } else if (*s == b) {
            cont++;
        }
    }
    Step(ms, s - start);
    return nullptr;  // the subject ends out of balance
}

const char *MaxExpand(MatchState *ms, const char *s, const char *p, const char *ep) {
    const long cost = ItemCost(p, ep);
    ptrdiff_t i = 0;  // the most repetitions the item allows
    while (s + i < ms->srcEnd && SingleMatch(Uchar(*(s + i)), p, ep)) {
        Step(ms, cost);
        i++;
    }
    // Try the rest with the most repetitions first.
    while (i >= 0) {
        const char *res = Match(ms, s + i, ep + 1);
        if (res) return res;
        i--;
    }
    return nullptr;
}

const char *MinExpand(MatchState *ms, const char *s, const char *p, const char *ep) {
    const long cost = ItemCost(p, ep);
    for (;;) {
        const char *res = Match(ms, s, ep + 1);
        if (res != nullptr) return res;
        Step(ms, cost);
        if (s < ms->srcEnd && SingleMatch(Uchar(*s), p, ep))
            s++;  // one more repetition
        else
            return nullptr;
    }
}

const char *StartCapture(MatchState *ms, const char *s, const char *p, int what) {
    const int level = ms->level;
    if (level >= LUA_MAXCAPTURES) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char *res = Match(ms, s, p);
    if (res == nullptr) ms->level--;  // undo the capture
    return res;
}

const char *EndCapture(MatchState *ms, const char *s, const char *p) {
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;  // close it
    const char *res = Match(ms, s, p);
    if (res == nullptr) ms->capture[l].len = kCapUnfinished;  // undo
    return res;
}

const char *MatchCapture(MatchState *ms, const char *s, int l) {
    l = CheckCapture(ms, l);
    const size_t len = size_t(ms->capture[l].len);
    Step(ms, long(len / 16));
    if (size_t(ms->srcEnd - s) >= len && memcmp(ms->capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

const char *DoMatch(MatchState *ms, const char *s, const char *p) {
init:  // tail calls loop back here
    Step(ms, 1);
    switch (*p) {
    case '(':
        if (*(p + 1) == ')') return StartCapture(ms, s, p + 2, kCapPosition);
        return StartCapture(ms, s, p + 1, kCapUnfinished);
    case ')':
        return EndCapture(ms, s, p + 1);
    case kEsc:
        switch (*(p + 1)) {
        case 'b':  // balanced string
            s = MatchBalance(ms, s, p + 2);
            if (s == nullptr) return nullptr;
            p += 4;
            goto init;
        case 'f': {  // frontier
            p += 2;
            if (*p != '[') luaL_error(ms->L, "missing " LUA_QL("[") " after " LUA_QL("%%f") " in pattern");
            const char *ep = ClassEnd(ms, p);
            Step(ms, 2 * ItemCost(p, ep));
            const char previous = (s == ms->srcInit) ? '\0' : *(s - 1);
            if (MatchBracketClass(Uchar(previous), p, ep - 1) || !MatchBracketClass(Uchar(*s), p, ep - 1))
                return nullptr;
            p = ep;
            goto init;
        }
        default:
            if (isdigit(Uchar(*(p + 1)))) {  // a capture's text again (%1-%9)
                s = MatchCapture(ms, s, Uchar(*(p + 1)));
                if (s == nullptr) return nullptr;
                p += 2;
                goto init;
            }
            goto dflt;
        }
    case '\0':  // end of the pattern
        return s;
    case '$':
        if (*(p + 1) == '\0') return (s == ms->srcEnd) ? s : nullptr;
        goto dflt;
    default:
    dflt: {  // a single item, maybe quantified
        const char *ep = ClassEnd(ms, p);
        Step(ms, ItemCost(p, ep));
        const int m = s < ms->srcEnd && SingleMatch(Uchar(*s), p, ep);
        switch (*ep) {
        case '?': {
            const char *res;
            if (m && (res = Match(ms, s + 1, ep + 1)) != nullptr) return res;
            p = ep + 1;
            goto init;
        }
        case '*':
            return MaxExpand(ms, s, p, ep);
        case '+':
            return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return MinExpand(ms, s, p, ep);
        default:
            if (!m) return nullptr;
            s++;
            p = ep;
            goto init;
        }
    }
    }
}

const char *Match(MatchState *ms, const char *s, const char *p) {
    if (ms->depth-- == 0) luaL_error(ms->L, "pattern too complex");
    const char *res = DoMatch(ms, s, p);
    ms->depth++;
    return res;
}

const char *MemFind(MatchState *ms, const char *s1, size_t l1, const char *s2, size_t l2) {
    if (l2 == 0) return s1;  // the empty string is everywhere
    if (l2 > l1) return nullptr;
    l2--;  // memchr checks the first character
    l1 = l1 - l2;  // s2 cannot start after that
    const long cost = 1 + long(l2 / 16);
    const char *init;
    while (l1 > 0 && (init = static_cast<const char *>(memchr(s1, *s2, l1))) != nullptr) {
        Step(ms, cost);
        init++;
        if (memcmp(init, s2 + 1, l2) == 0) return init - 1;
        l1 -= init - s1;
        s1 = init;
    }
    return nullptr;
}

void PushOneCapture(MatchState *ms, int i, const char *s, const char *e) {
    if (i >= ms->level) {
        if (i == 0)  // no captures: the whole match
            lua_pushlstring(ms->L, s, e - s);
        else
            luaL_error(ms->L, "invalid capture index");
    } else {
        const ptrdiff_t l = ms->capture[i].len;
        if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
        if (l == kCapPosition)
            lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
        else
            lua_pushlstring(ms->L, ms->capture[i].init, l);
    }
}

int PushCaptures(MatchState *ms, const char *s, const char *e) {
    const int levels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++) PushOneCapture(ms, i, s, e);
    return levels;
}

int FindAux(lua_State *L, bool find) {
    size_t l1, l2;
    const char *s = luaL_checklstring(L, 1, &l1);
    const char *p = luaL_checklstring(L, 2, &l2);
    ptrdiff_t init = PosRelat(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (size_t(init) > l1)
        init = ptrdiff_t(l1);
    MatchState ms;
    Prepare(&ms, L, BudgetOf(L, 1), s, l1);
    if (find && (lua_toboolean(L, 4) || strpbrk(p, kSpecials) == nullptr)) {
        // A plain search: asked for, or nothing special in the pattern.
        const char *s2 = MemFind(&ms, s + init, l1 - init, p, l2);
        Settle(&ms);
        if (s2) {
            lua_pushinteger(L, s2 - s + 1);
            lua_pushinteger(L, s2 - s + l2);
            return 2;
        }
    } else {
        const bool anchor = *p == '^';
        if (anchor) p++;
        const char *s1 = s + init;
        do {
            ms.level = 0;
            const char *res = Match(&ms, s1, p);
            if (res != nullptr) {
                Settle(&ms);
                if (find) {
                    lua_pushinteger(L, s1 - s + 1);  // start
                    lua_pushinteger(L, res - s);  // end
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
        Settle(&ms);
    }
    lua_pushnil(L);  // not found
    return 1;
}

int StrFind(lua_State *L) { return FindAux(L, true); }

int StrMatch(lua_State *L) { return FindAux(L, false); }

int GmatchAux(lua_State *L) {
    size_t ls;
    const char *s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char *p = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms;
    Prepare(&ms, L, BudgetOf(L, 4), s, ls);
    for (const char *src = s + size_t(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.srcEnd; src++) {
        ms.level = 0;
        const char *e = Match(&ms, src, p);
        if (e != nullptr) {
            Settle(&ms);
            lua_Integer newStart = e - s;
            if (e == src) newStart++;  // an empty match moves on by one
            lua_pushinteger(L, newStart);
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(&ms, src, e);
        }
    }
    Settle(&ms);
    return 0;  // no more
}

int Gmatch(lua_State *L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, GmatchAux, 4);
    return 1;
}

void AddString(MatchState *ms, luaL_Buffer *b, const char *s, const char *e) {
    size_t l;
    const char *news = lua_tolstring(ms->L, 3, &l);
    for (size_t i = 0; i < l; i++) {
        if (news[i] != kEsc) {
            luaL_addchar(b, news[i]);
        } else {
            i++;  // skip the escape
            if (!isdigit(Uchar(news[i]))) {
                luaL_addchar(b, news[i]);
            } else if (news[i] == '0') {
                luaL_addlstring(b, s, e - s);
            } else {
                PushOneCapture(ms, news[i] - '1', s, e);
                luaL_addvalue(b);
            }
        }
    }
}

void AddValue(MatchState *ms, luaL_Buffer *b, const char *s, const char *e) {
    lua_State *L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddString(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = PushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        PushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false keeps the text
        lua_pop(L, 1);
        lua_pushlstring(L, s, e - s);
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int StrGsub(lua_State *L) {
    size_t srcl;
    const char *src = luaL_checklstring(L, 1, &srcl);
    const char *p = luaL_checkstring(L, 2);
    const int tr = lua_type(L, 3);
    const int maxS = luaL_optint(L, 4, int(srcl + 1));
    const bool anchor = *p == '^';
    if (anchor) p++;
    int n = 0;
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    MatchState ms;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    Prepare(&ms, L, BudgetOf(L, 1), src, srcl);
    while (n < maxS) {
        ms.level = 0;
        const char *e = Match(&ms, src, p);
        if (e) {
            n++;
            // A replacement function runs under the interpreter's own count.
            Settle(&ms);
            AddValue(&ms, &b, src, e);
        }
        if (e && e > src)  // a match that is not empty is skipped
            src = e;
        else if (src < ms.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor) break;
    }
    Settle(&ms);
    luaL_addlstring(&b, src, ms.srcEnd - src);
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

void SetBounded(lua_State *L, const PatternBudget *budget, const char *name, lua_CFunction f) {
    lua_pushlightuserdata(L, const_cast<PatternBudget *>(budget));
    lua_pushcclosure(L, f, 1);
    lua_setfield(L, -2, name);
}

}  // namespace

void OpenBoundedPatterns(lua_State *L, const PatternBudget *budget) {
    lua_getglobal(L, LUA_STRLIBNAME);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    SetBounded(L, budget, "find", StrFind);
    SetBounded(L, budget, "match", StrMatch);
    SetBounded(L, budget, "gmatch", Gmatch);
    SetBounded(L, budget, "gsub", StrGsub);
    // The old name, where the library still has it, is no way around the count.
    lua_getfield(L, -1, "gfind");
    const bool hasOldName = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (hasOldName) {
        lua_getfield(L, -1, "gmatch");
        lua_setfield(L, -2, "gfind");
    }
    lua_pop(L, 1);
}
