/*
 * Evaluates the constant expressions of #if/#elif and of $evalint/$evalfloat. Evaluate and
 * DollarEvaluate read the first token and hand it to CollectAndEvaluate, which expands defines and
 * copies the tokens into a list. EvaluateTokens splits that list into linked values and operators
 * and reduces them until no operator is left. Integer and floating results are computed side by
 * side; the integer argument decides which operators are allowed and which side ?: selects. A
 * failure returns 0 with both results set to 0.
 */
#include <climits>
#include <cstring>

#include "xo/xoParser.h"

namespace vesk {

namespace {

// Punctuation identifiers of the default set that expressions use.
enum {
    // EvaluateTokens compares these numbers directly with the subtype of punctuation tokens, so
    // they must stay equal to the numbers of the punctuation table in use.
    P_LOGIC_AND = 5,
    P_LOGIC_OR = 6,
    P_LOGIC_GEQ = 7,
    P_LOGIC_LEQ = 8,
    P_LOGIC_EQ = 9,
    P_LOGIC_UNEQ = 10,
    P_INC = 16,
    P_DEC = 17,
    P_RSHIFT = 21,
    P_LSHIFT = 22,
    P_MUL = 26,
    P_DIV = 27,
    P_MOD = 28,
    P_ADD = 29,
    P_SUB = 30,
    P_BIN_AND = 32,
    P_BIN_OR = 33,
    P_BIN_XOR = 34,
    P_BIN_NOT = 35,
    P_LOGIC_NOT = 36,
    P_LOGIC_GREATER = 37,
    P_LOGIC_LESS = 38,
    P_COLON = 42,
    P_QUESTIONMARK = 43,
    P_PARENTHESESOPEN = 44,
    P_PARENTHESESCLOSE = 45,
};

// Both limits count everything an expression has used, not what is still linked: a pool slot is
// not handed out again after Remove.
constexpr int MAX_VALUES = 64;
constexpr int MAX_OPERATORS = 64;

struct value_s {
    int intValue;
    double floatValue;
    int depth;
    value_s *prev, *next;
};

struct operator_s {
    int op;
    int priority;
    int depth;
    operator_s *prev, *next;
};

// Overwrites both links of the item, so pool entries need no initialisation. The list ends are
// passed by reference because the first item changes both.
template <class T>
void Append(T *item, T *&first, T *&last) {
    item->prev = last;
    item->next = nullptr;
    if (last) last->next = item;
    else first = item;
    last = item;
}

// Only unlinks: the item stays in its pool and its contents remain readable.
template <class T>
void Remove(T *item, T *&first, T *&last) {
    if (item->prev) item->prev->next = item->next;
    else first = item->next;
    if (item->next) item->next->prev = item->prev;
    else last = item->prev;
}

// Integer arithmetic wraps in 32 bits and never traps.
int Wrap(unsigned int v) { return (int)v; }

}  // namespace

// A larger number binds tighter, and unary operators come highest, so !a == b means (!a) == b. The
// two halves of ?: share one priority, which makes the reduction take the ? before its colon.
int PC_OperatorPriority(int identifier) {
    switch (identifier) {
    case P_MUL:
    case P_DIV:
    case P_MOD: return 15;
    case P_ADD:
    case P_SUB: return 14;
    case P_LOGIC_AND: return 7;
    case P_LOGIC_OR: return 6;
    case P_LOGIC_GEQ:
    case P_LOGIC_LEQ:
    case P_LOGIC_GREATER:
    case P_LOGIC_LESS: return 12;
    case P_LOGIC_EQ:
    case P_LOGIC_UNEQ: return 11;
    case P_BIN_AND: return 10;
    case P_BIN_OR: return 8;
    case P_BIN_XOR: return 9;
    case P_BIN_NOT:
    case P_LOGIC_NOT: return 16;
    case P_RSHIFT:
    case P_LSHIFT: return 13;
    case P_QUESTIONMARK:
    case P_COLON: return 5;
    default: return 0;
    }
}

// Works in two passes. The first checks the syntax and fills the value and operator lists;
// brackets are not stored but recorded as the depth of each entry. The second repeatedly finds an
// operator that may be applied, stores its result in the left operand and unlinks what was used
// up. The token list stays the caller's to free.
int xoParser::EvaluateTokens(xoToken *tokens, int *intResult, double *floatResult, int integer) {
    value_s valueHeap[MAX_VALUES];
    operator_s operatorHeap[MAX_OPERATORS];
    int numValues = 0, numOperators = 0;
    value_s *firstValue = nullptr, *lastValue = nullptr;
    operator_s *firstOperator = nullptr, *lastOperator = nullptr;
    // afterValue tells whether an operand has just been read, which separates a binary minus from
    // a sign and catches two operands or two binary operators in a row. pendingMinus holds a sign
    // until its number arrives.
    int afterValue = 0, pendingMinus = 0, depth = 0;
    int inConditional = 0, conditionInt = 0;
    double conditionFloat = 0.0;

    if (intResult) *intResult = 0;
    if (floatResult) *floatResult = 0.0;

    for (xoToken *t = tokens; t; t = t->next) {
        switch (t->type) {
        case TOKEN_NAME: {
            if (afterValue || pendingMinus) {
                Error("syntax error in #if/#elif");
                goto fail;
            }
            // CollectAndEvaluate has already expanded ordinary defines, so the only name with a
            // meaning here is defined itself.
            if (strcmp(t->c_str(), "defined") != 0) {
                Error("undefined name '%s' in #if/#elif", t->c_str());
                goto fail;
            }
            t = t->next;
            // The brackets of defined(X) are consumed within this case and do not touch depth.
            bool brace = false;
            if (t && strcmp(t->c_str(), "(") == 0) {
                brace = true;
                t = t->next;
            }
            if (!t || t->type != TOKEN_NAME) {
                Error("defined() without name in #if/#elif");
                goto fail;
            }
            if (numValues >= MAX_VALUES) {
                Error("out of value space\n");
                goto fail;
            }
            value_s *v = &valueHeap[numValues++];
            // Only the existence of the define matters; its contents are not looked at.
            const bool defined = FindHashedDefine(defineHash, t->c_str()) != nullptr;
            v->intValue = defined ? 1 : 0;
            v->floatValue = defined ? 1.0 : 0.0;
            v->depth = depth;
            Append(v, firstValue, lastValue);
            if (brace) {
                t = t->next;
                if (!t || strcmp(t->c_str(), ")") != 0) {
                    Error("defined missing ) in #if/#elif");
                    goto fail;
                }
            }
            afterValue = 1;
            break;
        }
        case TOKEN_NUMBER: {
            if (afterValue) {
                Error("syntax error in #if/#elif");
                goto fail;
            }
            if (numValues >= MAX_VALUES) {
                Error("out of value space\n");
                goto fail;
            }
            // The numeric fields are filled in on demand, so they must not be read before this
            // check.
            if (!(t->subtype & NUMBER_VALUES_VALID)) t->NumberValue();
            value_s *v = &valueHeap[numValues++];
            v->intValue = (int)t->integerValue;
            // Goes through float first, so the operand has single precision even though the
            // arithmetic is done in double.
            v->floatValue = (double)(float)t->floatValue;
            if (pendingMinus) {
                // Negating as unsigned keeps INT_MIN well defined: it wraps back to itself.
                v->intValue = Wrap(0u - (unsigned int)v->intValue);
                v->floatValue = -v->floatValue;
            }
            v->depth = depth;
            Append(v, firstValue, lastValue);
            afterValue = 1;
            pendingMinus = 0;
            break;
        }
        case TOKEN_PUNCTUATION: {
            // A sign must be followed directly by a number, so even an opening bracket is rejected
            // here.
            if (pendingMinus) {
                Error("misplaced minus sign in #if/#elif");
                goto fail;
            }
            const int op = t->subtype;
            if (op == P_PARENTHESESOPEN) {
                // Leaves afterValue as it is, since a bracket is neither operand nor operator. In
                // (1+2)*3 the + gets depth 1 and the * depth 0.
                depth++;
                break;
            }
            if (op == P_PARENTHESESCLOSE) {
                if (--depth < 0) {
                    Error("too many ) in #if/#elsif");
                    goto fail;
                }
                break;
            }
            // Remainder, shifts and bitwise operators have no floating counterpart below, so they
            // are refused before they reach the lists.
            if (!integer) {
                switch (op) {
                case P_MOD:
                case P_BIN_NOT:
                case P_RSHIFT:
                case P_LSHIFT:
                case P_BIN_AND:
                case P_BIN_OR:
                case P_BIN_XOR:
                    Error("illigal operator '%s' on floating point operands\n", t->c_str());
                    goto fail;
                }
            }
            switch (op) {
            case P_LOGIC_NOT:
            case P_BIN_NOT:
                if (afterValue) {
                    Error("! or ~ after value in #if/#elif");
                    goto fail;
                }
                break;
            case P_INC:
            case P_DEC:
                // Nothing in an expression can be stepped; the expression fails.
                Error("++ or -- used in #if/#elif");
                goto fail;
            case P_SUB:
                // With no value before it the minus is a sign and is not stored as an operator. In
                // 3 - -5 the first minus follows a value and is stored, the second turns 5 into
                // -5, and the result is 8.
                if (!afterValue) {
                    pendingMinus = 1;
                    continue;
                }
                break;
            case P_LOGIC_AND:
            case P_LOGIC_OR:
            case P_LOGIC_GEQ:
            case P_LOGIC_LEQ:
            case P_LOGIC_EQ:
            case P_LOGIC_UNEQ:
            case P_LOGIC_GREATER:
            case P_LOGIC_LESS:
            case P_RSHIFT:
            case P_LSHIFT:
            case P_MUL:
            case P_DIV:
            case P_MOD:
            case P_ADD:
            case P_BIN_AND:
            case P_BIN_OR:
            case P_BIN_XOR:
            case P_COLON:
            case P_QUESTIONMARK:
                if (!afterValue) {
                    Error("operator '%s' after operator in #if/#elif", t->c_str());
                    goto fail;
                }
                break;
            default:
                Error("invalid operator '%s' in #if/#elif", t->c_str());
                goto fail;
            }
            if (numOperators >= MAX_OPERATORS) {
                Error("out of operator space\n");
                goto fail;
            }
            operator_s *o = &operatorHeap[numOperators++];
            o->op = op;
            o->priority = PC_OperatorPriority(op);
            o->depth = depth;
            Append(o, firstOperator, lastOperator);
            // An operand must follow now. This also holds after a unary operator, which is why !!1
            // is accepted.
            afterValue = 0;
            break;
        }
        default:
            Error("unknown '%s' in #if/#elif", t->c_str());
            goto fail;
        }
    }
    // An empty token list ends here too, because afterValue is still 0.
    if (!afterValue) {
        Error("trailing operator in #if/#elif");
        goto fail;
    }
    if (depth) {
        Error("too many ( in #if/#elif");
        goto fail;
    }

    // Each round restarts at the head of the lists and removes exactly one operator, so the loop
    // ends.
    while (firstOperator) {
        value_s *v = firstValue;
        operator_s *o = firstOperator;
        // Walks right until the next operator is neither deeper nor, at equal depth, of higher
        // priority. In 1 + 2 * 3 it passes the + and takes the *, leaving 1 + 6. Equal priority
        // stops at the earlier one, so 8 - 3 - 2 gives 3.
        for (; o->next; o = o->next) {
            if (o->depth > o->next->depth) break;
            if (o->depth == o->next->depth && o->priority >= o->next->priority) break;
            // Keeps v on the left operand of o. Passing a binary operator uses up one value;
            // passing a unary one uses none, because its operand is the same value that the next
            // operator starts from.
            if (o->op != P_LOGIC_NOT && o->op != P_BIN_NOT && v) v = v->next;
            if (!v) {
                Error("mising values in #if/#elif");
                goto fail;
            }
        }
        value_s *left = v;
        value_s *right = v ? v->next : nullptr;
        const bool unary = o->op == P_LOGIC_NOT || o->op == P_BIN_NOT;
        if (!left || (!unary && !right)) {
            Error("mising values in #if/#elif");
            goto fail;
        }
        const unsigned int l = (unsigned int)left->intValue;
        // For a unary operator the next value belongs to another operator or does not exist, so it
        // must not be read.
        const unsigned int r = unary ? 0u : (unsigned int)right->intValue;
        switch (o->op) {
        case P_LOGIC_NOT:
            left->intValue = !left->intValue;
            left->floatValue = left->floatValue == 0.0 ? 1.0 : 0.0;
            break;
        case P_BIN_NOT: left->intValue = Wrap(~l); break;
        case P_MUL:
            // The integer side is computed in unsigned, where overflow wraps instead of being
            // undefined.
            left->intValue = Wrap(l * r);
            left->floatValue *= right->floatValue;
            break;
        case P_DIV:
            if (!right->intValue || right->floatValue == 0.0) {
                Error("divide by zero in #if/#elif\n");
                goto fail;
            }
            // INT_MIN / -1 does not fit in an int and can trap, so the wrapped result is given
            // directly. Otherwise the two sides differ as usual: 7 / 2 is 3 in the integer and 3.5
            // in the floating result.
            left->intValue = (left->intValue == INT_MIN && right->intValue == -1) ? INT_MIN
                                                                                  : left->intValue / right->intValue;
            left->floatValue /= right->floatValue;
            break;
        case P_MOD:
            if (!right->intValue) {
                Error("divide by zero in #if/#elif\n");
                goto fail;
            }
            // Remainder by -1 is always 0; computing it for INT_MIN could trap like the division.
            left->intValue = right->intValue == -1 ? 0 : left->intValue % right->intValue;
            break;
        case P_ADD:
            left->intValue = Wrap(l + r);
            left->floatValue += right->floatValue;
            break;
        case P_SUB:
            left->intValue = Wrap(l - r);
            left->floatValue -= right->floatValue;
            break;
        case P_LOGIC_AND:
            // There is no short circuit: in 0 && (1 / 0) the deeper division is reduced first and
            // fails the whole expression.
            left->intValue = left->intValue && right->intValue;
            left->floatValue = (left->floatValue != 0.0 && right->floatValue != 0.0) ? 1.0 : 0.0;
            break;
        case P_LOGIC_OR:
            left->intValue = left->intValue || right->intValue;
            left->floatValue = (left->floatValue != 0.0 || right->floatValue != 0.0) ? 1.0 : 0.0;
            break;
        case P_LOGIC_GEQ:
            left->intValue = left->intValue >= right->intValue;
            left->floatValue = left->floatValue >= right->floatValue;
            break;
        case P_LOGIC_LEQ:
            left->intValue = left->intValue <= right->intValue;
            left->floatValue = left->floatValue <= right->floatValue;
            break;
        case P_LOGIC_EQ:
            left->intValue = left->intValue == right->intValue;
            left->floatValue = left->floatValue == right->floatValue;
            break;
        case P_LOGIC_UNEQ:
            left->intValue = left->intValue != right->intValue;
            left->floatValue = left->floatValue != right->floatValue;
            break;
        case P_LOGIC_GREATER:
            left->intValue = left->intValue > right->intValue;
            left->floatValue = left->floatValue > right->floatValue;
            break;
        case P_LOGIC_LESS:
            left->intValue = left->intValue < right->intValue;
            left->floatValue = left->floatValue < right->floatValue;
            break;
        case P_RSHIFT: {
            // Only the low eight bits of the count are used, so 256 shifts by nothing and -1 acts
            // as 255. Counts from 32 up are handled apart because C++ leaves such shifts
            // undefined.
            const unsigned int s = r & 255u;
            if (s >= 32) left->intValue = left->intValue < 0 ? -1 : 0;
            else left->intValue = left->intValue < 0 ? Wrap(~(~l >> s)) : Wrap(l >> s);
            break;
        }
        case P_LSHIFT: {
            const unsigned int s = r & 255u;
            left->intValue = s >= 32 ? 0 : Wrap(l << s);
            break;
        }
        case P_BIN_AND: left->intValue = Wrap(l & r); break;
        case P_BIN_OR: left->intValue = Wrap(l | r); break;
        case P_BIN_XOR: left->intValue = Wrap(l ^ r); break;
        case P_QUESTIONMARK:
            // Only one condition can be held at a time, so a second ? before the colon is an
            // error.
            if (inConditional) {
                Error("? after ? in #if/#elif");
                goto fail;
            }
            conditionInt = left->intValue;
            conditionFloat = left->floatValue;
            inConditional = 1;
            break;
        case P_COLON:
            if (!inConditional) {
                Error(": without ? in #if/#elif");
                goto fail;
            }
            if (integer) {
                // In 0 ? 10 : 20 the ? has saved 0 and removed it, so left is 10 and right is 20;
                // left takes over 20 and right is unlinked below.
                if (!conditionInt) left->intValue = right->intValue;
            } else {
                if (conditionFloat == 0.0) left->floatValue = right->floatValue;
            }
            inConditional = 0;
            break;
        default: break;
        }
        // The ? drops its condition and leaves both branches for the colon. Other binary operators
        // have their result in left and drop right; unary ones drop no value.
        if (o->op == P_QUESTIONMARK) Remove(left, firstValue, lastValue);
        else if (!unary) Remove(right, firstValue, lastValue);
        Remove(o, firstOperator, lastOperator);
    }
    if (firstValue) {
        if (intResult) *intResult = firstValue->intValue;
        if (floatResult) *floatResult = firstValue->floatValue;
    }
    return 1;

fail:
    // The results were cleared at the start, but clearing them again here keeps the failure
    // contract independent of where the jump came from.
    if (intResult) *intResult = 0;
    if (floatResult) *floatResult = 0.0;
    return 0;
}

int xoParser::Evaluate(int *intResult, double *floatResult, int integer) {
    if (intResult) *intResult = 0;
    if (floatResult) *floatResult = 0.0;
    xoToken token;
    // The first token is read here because the collecting loop handles a token before it reads the
    // next one.
    if (!ReadLine(&token)) {
        Error("no value after #if/#elif");
        return 0;
    }
    return CollectAndEvaluate(&token, false, intResult, floatResult, integer);
}

int xoParser::DollarEvaluate(int *intResult, double *floatResult, int integer) {
    if (intResult) *intResult = 0;
    if (floatResult) *floatResult = 0.0;
    xoToken token;
    if (!ReadSourceToken(&token)) {
        Error("no leading ( after $evalint/$evalfloat");
        return 0;
    }
    // The token read before stands for the opening bracket and is overwritten, so collecting
    // starts with the first token inside it.
    if (!ReadSourceToken(&token)) {
        Error("nothing to Evaluate");
        return 0;
    }
    return CollectAndEvaluate(&token, true, intResult, floatResult, integer);
}

// Copies the expression's tokens, expanding defines on the way: the rest of
// the line, or (dollar) up to the bracket that closes the opening one.
int xoParser::CollectAndEvaluate(xoToken *token, bool dollar, int *intResult, double *floatResult, int integer) {
    xoToken *first = nullptr, *last = nullptr;
    // Set by defined and cleared by the next name, so it survives the bracket in defined(X) and
    // keeps X from being expanded.
    bool afterDefined = false;
    // Counts the opening bracket that DollarEvaluate has already read.
    int depth = 1;
    int result = 0;
    auto copy = [&](const xoToken &t) {
        // A copy is needed because the same token object is filled again by each read.
        xoToken *c = new xoToken(t);
        c->next = nullptr;
        if (last) last->next = c;
        else first = c;
        last = c;
    };
    do {
        if (token->type == TOKEN_NAME) {
            if (afterDefined) {
                afterDefined = false;
                copy(*token);
            } else if (strcmp(token->c_str(), "defined") == 0) {
                afterDefined = true;
                copy(*token);
            } else if (token->flags & TOKENFLAG_NO_EXPAND) {
                copy(*token);
            } else {
                define_s *define = FindHashedDefine(defineHash, token->c_str());
                if (!define) {
                    if (dollar) Warning("can't Evaluate '%s', not defined", token->c_str());
                    else Error("can't Evaluate '%s', not defined", token->c_str());
                    goto done;
                }
                // The name itself is not copied. Reading continues with the source, so names that
                // come out of the expansion pass through the same checks.
                if (!ExpandDefineIntoSource(token, define)) goto done;
            }
        } else if (token->type == TOKEN_NUMBER || token->type == TOKEN_PUNCTUATION) {
            if (dollar && (*token)[0] == '(') {
                depth++;
            } else if (dollar && (*token)[0] == ')') {
                // Stops at the matching bracket without copying it. For ((1+2)*3) the depth runs
                // 1, 2, 1, 0 and the list holds (1+2)*3.
                if (--depth <= 0) break;
            }
            copy(*token);
        } else {
            Error("can't Evaluate '%s'", token->c_str());
            goto done;
        }
    } while (dollar ? ReadSourceToken(token) : ReadLine(token));
    result = EvaluateTokens(first, intResult, floatResult, integer);
done:
    // Reached on success and failure alike, so copies made before an error are freed too.
    FreeTokenList(first);
    return result;
}

}  // namespace vesk
