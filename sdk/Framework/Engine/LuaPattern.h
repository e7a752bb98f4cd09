#pragma once

struct lua_State;

// What the bounded pattern functions charge their work to. `charge` is handed
// the steps done since its last call and answers false once the running call
// has used up its budget; the function then fails with "script call ran too
// long".
struct PatternBudget {
    bool (*charge)(lua_State *L, long steps);
};

// Replaces find, match, gmatch (and its old name gfind) and gsub in the
// string table, and so the string methods too, with functions that answer as
// the library's own but count every step of their matcher against `budget`
// (which must outlive the state) and bound its recursion.
void OpenBoundedPatterns(lua_State *L, const PatternBudget *budget);
