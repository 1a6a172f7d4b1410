/*
 * Compiles a pattern into a byte program, runs it over zero-terminated text by backtracking, and
 * builds string editing on top. regcomp sends the same Compiler over the pattern twice, first to
 * count bytes, then to write them behind the regexp in one block. regexec picks start positions
 * and hands each to a Matcher, which follows the node links and leaves the match in the slots of
 * the regexp. regsub reads those slots, which point into the searched text, so it must run after a
 * successful regexec and before that text changes.
 */
#include "mylib/common/regex.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mylib/common/output.h"

namespace mylib
{

namespace
{

// The program is a list of nodes: an opcode byte, a two-byte offset to the next node (0 for none)
// and, for EXACTLY, ANYOF and ANYBUT, a zero-terminated operand. BACK points backwards.
enum : unsigned char {
    END = 0,
    BOL = 1,
    EOL = 2,
    ANY = 3,
    ANYOF = 4,
    ANYBUT = 5,
    BRANCH = 6,
    BACK = 7,
    EXACTLY = 8,
    NOTHING = 9,
    STAR = 10,
    PLUS = 11,
    // The group number is added to the opcode: groups 1 to 9 use 21 to 29 here and 31 to 39 for
    // CLOSE. A tenth group would get 30, the value of CLOSE itself.
    OPEN = 20,
    CLOSE = 30,
};

constexpr unsigned char kMagic = 0234;
constexpr long kMaxProgram = 32767;
constexpr std::size_t kReplaceScratch = 1024;

// What a compiled piece is known to do.
enum : int {
    WORST = 0,
    // The piece cannot match the empty string; * and + are refused without it.
    HASWIDTH = 01,
    SIMPLE = 02,
    // The piece begins with a * or ? repeat, which leaves the first character open.
    SPSTART = 04,
};

const char kMeta[] = "^$.[()|?+*\\";

bool isMult(char c)
{
    return c == '*' || c == '+' || c == '?';
}

unsigned char op(const unsigned char* p)
{
    return p[0];
}
unsigned next(const unsigned char* p)
{
    return unsigned(p[1]) << 8 | p[2];
}
unsigned char* operand(unsigned char* p)
{
    return p + 3;
}
const char* operandText(const unsigned char* p)
{
    return reinterpret_cast<const char*>(p + 3);
}

// Offsets are relative to the node itself, so insert can move a stretch of program as a whole and
// its inner links still hold.
unsigned char* nextNode(unsigned char* p)
{
    unsigned offset = next(p);
    if (offset == 0)
        return nullptr;
    return op(p) == BACK ? p - offset : p + offset;
}

// State of one compilation. With emitting off, only the program size is counted.
struct Compiler {
    const char* parse = nullptr;
    int npar = 1;
    bool emitting = false;
    unsigned char* code = nullptr;
    long size = 0;
    const char* error = nullptr;

    unsigned char* fail(const char* message)
    {
        if (!error)
            error = message;
        return nullptr;
    }

    // While sizing, nodes have no place; this stands for "some node" so that callers can go on.
    unsigned char dummy[3] = { 0, 0, 0 };

    unsigned char* node(unsigned char opcode)
    {
        if (!emitting) {
            size += 3;
            return dummy;
        }
        unsigned char* ret = code;
        code[0] = opcode;
        code[1] = 0;
        code[2] = 0;
        code += 3;
        return ret;
    }

    void emit(unsigned char b)
    {
        if (!emitting) {
            ++size;
            return;
        }
        *code++ = b;
    }

    // Moves the operand at `at` up and puts a node there.
    void insert(unsigned char opcode, unsigned char* at)
    {
        if (!emitting) {
            size += 3;
            return;
        }
        std::memmove(at + 3, at, std::size_t(code - at));
        code += 3;
        at[0] = opcode;
        at[1] = 0;
        at[2] = 0;
    }

    // Walks the chain from p to the node whose link is still 0 and stores the distance to val
    // there, high byte first: 300 is stored as 1 and 44. For BACK the distance is counted
    // downwards, since nextNode subtracts it.
    void tail(unsigned char* p, unsigned char* val)
    {
        if (!emitting || p == dummy)
            return;
        unsigned char* scan = p;
        for (unsigned char* n = nextNode(scan); n; n = nextNode(scan))
            scan = n;
        long offset = op(scan) == BACK ? scan - val : val - scan;
        scan[1] = static_cast<unsigned char>((offset >> 8) & 0377);
        scan[2] = static_cast<unsigned char>(offset & 0377);
    }

    // tail on the operand of a branch; nothing for other nodes.
    void opTail(unsigned char* p, unsigned char* val)
    {
        if (!emitting || !p || p == dummy || op(p) != BRANCH)
            return;
        tail(operand(p), val);
    }

    unsigned char* reg(bool paren, int* flags);
    unsigned char* branch(int* flags);
    unsigned char* piece(int* flags);
    unsigned char* atom(int* flags);
};

// Parses alternatives separated by |, for the whole pattern or one group, into a chain: "(a|b)"
// gives OPEN+1, BRANCH a, BRANCH b, CLOSE+1. Width is promised only if each alternative has it, so
// "(a|b*)" counts as possibly empty, while a single alternative with SPSTART is enough to set that
// flag.
unsigned char* Compiler::reg(bool paren, int* flags)
{
    *flags = HASWIDTH;
    unsigned char* ret = nullptr;
    int parno = 0;
    if (paren) {
        if (npar >= NSUBEXP)
            return fail("too many ()");
        parno = npar++;
        ret = node(static_cast<unsigned char>(OPEN + parno));
    }

    int branchFlags = 0;
    unsigned char* br = branch(&branchFlags);
    if (!br)
        return nullptr;
    if (ret)
        tail(ret, br);
    else
        ret = br;
    if (!(branchFlags & HASWIDTH))
        *flags &= ~HASWIDTH;
    *flags |= branchFlags & SPSTART;
    while (*parse == '|') {
        ++parse;
        br = branch(&branchFlags);
        if (!br)
            return nullptr;
        tail(ret, br);
        if (!(branchFlags & HASWIDTH))
            *flags &= ~HASWIDTH;
        *flags |= branchFlags & SPSTART;
    }

    unsigned char* ender = node(static_cast<unsigned char>(paren ? CLOSE + parno : END));
    tail(ret, ender);
    if (emitting) {
        // The end of each alternative is joined to the closing node, so that after matching one
        // alternative the matcher goes on behind the others.
        for (unsigned char* b = ret; b; b = nextNode(b))
            opTail(b, ender);
    }

    if (paren) {
        if (*parse != ')')
            return fail("unterminated ()");
        ++parse;
    } else if (*parse != '\0') {
        return fail(*parse == ')' ? "unmatched ()" : "internal error: junk on end");
    }
    return ret;
}

unsigned char* Compiler::branch(int* flags)
{
    *flags = WORST;
    unsigned char* ret = node(BRANCH);
    unsigned char* chain = nullptr;
    while (*parse != '\0' && *parse != '|' && *parse != ')') {
        int pieceFlags = 0;
        unsigned char* latest = piece(&pieceFlags);
        if (!latest)
            return nullptr;
        *flags |= pieceFlags & HASWIDTH;
        if (!chain)
            *flags |= pieceFlags & SPSTART;
        else
            tail(chain, latest);
        chain = latest;
    }
    // An empty alternative, as after the bar in "a|", still needs an operand; NOTHING matches
    // without taking a character.
    if (!chain)
        node(NOTHING);
    return ret;
}

unsigned char* Compiler::piece(int* flags)
{
    int atomFlags = 0;
    unsigned char* ret = atom(&atomFlags);
    if (!ret)
        return nullptr;
    char c = *parse;
    if (!isMult(c)) {
        *flags = atomFlags;
        return ret;
    }
    // Repeating an operand that may be empty could go round without moving through the text.
    // "(a*)*" is refused here; "(a*)?" passes, because ? tries its operand only once.
    if (!(atomFlags & HASWIDTH) && c != '?')
        return fail("*+ operand could be empty");
    *flags = c != '+' ? (WORST | SPSTART) : (WORST | HASWIDTH);

    if (c == '*' && (atomFlags & SIMPLE)) {
        insert(STAR, ret);
    } else if (c == '*') {
        // x* becomes a loop: a branch over x that jumps back, or a branch over nothing.
        insert(BRANCH, ret);
        // The layout is BRANCH, x, BACK, BRANCH, NOTHING. The order of calls matters, since each
        // adds to the current end of a chain: x leads to BACK, BACK to the first BRANCH, that one
        // to the second, and the last link to NOTHING, where the next piece is attached.
        opTail(ret, node(BACK));
        opTail(ret, ret);
        tail(ret, node(BRANCH));
        tail(ret, node(NOTHING));
    } else if (c == '+' && (atomFlags & SIMPLE)) {
        insert(PLUS, ret);
    } else if (c == '+') {
        // x+ becomes x followed by a branch that loops back or goes on.
        unsigned char* loop = node(BRANCH);
        // x is passed once before the loop is reached, which gives the minimum of one. The operand
        // of loop is the BACK node, which returns to x; the second BRANCH leads out.
        tail(ret, loop);
        tail(node(BACK), ret);
        tail(loop, node(BRANCH));
        tail(ret, node(NOTHING));
    } else {
        // x? becomes a branch over x or over nothing.
        insert(BRANCH, ret);
        // Both ways out must meet: the second BRANCH and the end of x are linked to the same
        // NOTHING, so the next piece is attached in one place.
        tail(ret, node(BRANCH));
        unsigned char* empty = node(NOTHING);
        tail(ret, empty);
        opTail(ret, empty);
    }
    ++parse;
    if (isMult(*parse))
        return fail("nested *?+");
    return ret;
}

unsigned char* Compiler::atom(int* flags)
{
    *flags = WORST;
    unsigned char* ret = nullptr;
    char c = *parse++;
    switch (c) {
    case '^':
        ret = node(BOL);
        break;
    case '$':
        ret = node(EOL);
        break;
    case '.':
        ret = node(ANY);
        *flags |= HASWIDTH | SIMPLE;
        break;
    case '[': {
        if (*parse == '^') {
            ret = node(ANYBUT);
            ++parse;
        } else {
            ret = node(ANYOF);
        }
        if (*parse == ']' || *parse == '-')
            emit(static_cast<unsigned char>(*parse++));
        while (*parse != '\0' && *parse != ']') {
            if (*parse != '-') {
                emit(static_cast<unsigned char>(*parse++));
                continue;
            }
            ++parse;
            if (*parse == ']' || *parse == '\0') {
                emit('-');
                continue;
            }
            // parse stands on the end of the range and parse[-2] is its start, which has already
            // been emitted. The loop therefore begins one higher: "[a-d]" adds b, c and d here.
            // Using int lets a range end at 255 without wrapping.
            int from = static_cast<unsigned char>(parse[-2]) + 1;
            int to = static_cast<unsigned char>(parse[0]);
            // True only when the start lies above the end. "[a-a]" gives from 98 and to 97, which
            // passes and adds nothing.
            if (from > to + 1)
                return fail("invalid [] range");
            for (; from <= to; ++from)
                emit(static_cast<unsigned char>(from));
            ++parse;
        }
        emit('\0');
        if (*parse != ']')
            return fail("unmatched []");
        ++parse;
        *flags |= HASWIDTH | SIMPLE;
        break;
    }
    case '(': {
        int groupFlags = 0;
        // SIMPLE is not taken over from a group, so a repeated group goes through the branch loop,
        // where its slots get set.
        ret = reg(true, &groupFlags);
        if (!ret)
            return nullptr;
        *flags |= groupFlags & (HASWIDTH | SPSTART);
        break;
    }
    case '\0':
    case '|':
    case ')':
        return fail("internal error: \\0|) unexpected");
    case '?':
    case '+':
    case '*':
        return fail("?+* follows nothing");
    case '\\':
        if (*parse == '\0')
            return fail("trailing \\");
        ret = node(EXACTLY);
        emit(static_cast<unsigned char>(*parse++));
        emit('\0');
        *flags |= HASWIDTH | SIMPLE;
        break;
    default: {
        // Gives back the character taken above so that the run is counted from its start. In
        // "abc*" the run is 3 long and len drops to 2: this atom becomes "ab", and the next call
        // parses "c", which can sit under STAR.
        --parse;
        std::size_t len = std::strcspn(parse, kMeta);
        if (len == 0)
            return fail("internal error: strcspn 0");
        // A repeat after a literal run applies to its last character only.
        if (len > 1 && isMult(parse[len]))
            --len;
        *flags |= HASWIDTH;
        if (len == 1)
            *flags |= SIMPLE;
        ret = node(EXACTLY);
        for (; len > 0; --len)
            emit(static_cast<unsigned char>(*parse++));
        emit('\0');
        break;
    }
    }
    return ret;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// The steps a search may take beyond kMatchBaseSteps: (text length + 1) x (program size).
std::uint64_t GrowingSteps(std::size_t textLength, std::size_t programSize)
{
    const std::uint64_t cells = std::uint64_t(textLength) + 1;
    // Tests by division, because the product could overflow before it was compared. 999 bytes of
    // text and a 50-byte program give 50,000.
    if (programSize != 0 && cells > UINT64_MAX / programSize)
        return UINT64_MAX;
    return cells * programSize;
}

// A null slot means the group took no part. Matcher writes a group's slot only while it is null,
// so slots left from an earlier attempt would block the new ones.
void ClearSlots(regexp* prog)
{
    for (int i = 0; i < NSUBEXP; ++i) {
        prog->startp[i] = nullptr;
        prog->endp[i] = nullptr;
    }
}

// State of one match; kept per call so that expressions never share it. Every node visited and
// every character a repeat takes costs one step; running out of steps or nesting too deep ends the
// whole search with `failure` set.
struct Matcher {
    // Also receives the result: the slots are written into it, so one compiled expression can
    // serve only one regexec at a time.
    regexp* prog;
    const char* input;
    const char* bol;
    std::uint64_t stepsLeft = kMatchBaseSteps;
    // The share that grows with the text is granted when the fixed one runs out, so that most
    // searches never measure their text.
    std::size_t programSize = 0;
    bool granted = false;
    int depth = 0;
    const char* failure = nullptr;

    int match(unsigned char* scan);
    int matchNodes(unsigned char* scan);
    std::size_t repeat(unsigned char* p);
    int attempt(const char* at);

    // Takes steps off the allowance or sets failure. Once failure is set each later call refuses
    // too, which unwinds the recursion instead of trying more alternatives.
    bool spend(std::uint64_t steps)
    {
        if (failure)
            return false;
        if (steps > stepsLeft && !granted) {
            granted = true;
            stepsLeft = SaturatingAdd(stepsLeft, GrowingSteps(std::strlen(bol), programSize));
        }
        if (steps > stepsLeft) {
            failure = "match gave up: too many steps";
            return false;
        }
        stepsLeft -= steps;
        return true;
    }
};

// Tries one start position; program + 1 skips the marker byte. No level puts input back on
// success, so it then stands at the end of the match.
int Matcher::attempt(const char* at)
{
    input = at;
    ClearSlots(prog);
    if (match(prog->program + 1)) {
        prog->startp[0] = at;
        prog->endp[0] = input;
        return 1;
    }
    return 0;
}

// One level of backtracking: every point that may have to be tried again recurses.
int Matcher::match(unsigned char* scan)
{
    if (failure)
        return 0;
    if (depth >= kMaxMatchDepth) {
        failure = "match gave up: backtracking too deep";
        return 0;
    }
    ++depth;
    int result = matchNodes(scan);
    --depth;
    return failure ? 0 : result;
}

// Follows the chain in a loop and calls match only where a choice or a slot depends on how the
// rest turns out. Such a call runs up to END, not merely over one piece, so 1 means the whole
// remaining pattern has matched.
int Matcher::matchNodes(unsigned char* scan)
{
    while (scan) {
        if (!spend(1))
            return 0;
        unsigned char* nxt = nextNode(scan);
        unsigned char code = op(scan);
        switch (code) {
        case BOL:
            if (input != bol)
                return 0;
            break;
        case EOL:
            if (*input != '\0')
                return 0;
            break;
        case ANY:
            if (*input == '\0')
                return 0;
            ++input;
            break;
        case EXACTLY: {
            const char* text = operandText(scan);
            if (*text != *input)
                return 0;
            std::size_t len = std::strlen(text);
            if (len > 1 && std::strncmp(text, input, len) != 0)
                return 0;
            input += len;
            break;
        }
        case ANYOF:
            // The end byte is tested first because strchr also finds the terminator of the set;
            // otherwise the match could run past the end of the text.
            if (*input == '\0' || !std::strchr(operandText(scan), *input))
                return 0;
            ++input;
            break;
        case ANYBUT:
            if (*input == '\0' || std::strchr(operandText(scan), *input))
                return 0;
            ++input;
            break;
        case NOTHING:
        case BACK:
            break;
        case BRANCH: {
            if (op(nxt) != BRANCH) {
                // A single choice needs no backtracking point.
                nxt = operand(scan);
                break;
            }
            // Alternatives are tried in written order, and the first that lets the rest match
            // wins, even if a later one is longer: "a|ab" on "ab" matches only "a".
            do {
                const char* save = input;
                if (match(operand(scan)))
                    return 1;
                input = save;
                scan = nextNode(scan);
            } while (scan && op(scan) == BRANCH);
            return 0;
        }
        case STAR:
        case PLUS: {
            // Greedy: take as many as possible, then give back one at a time.
            char nextChar = op(nxt) == EXACTLY ? *operandText(nxt) : '\0';
            std::size_t min = code == STAR ? 0 : 1;
            const char* save = input;
            std::size_t count = repeat(operand(scan));
            // Each turn tries the rest of the pattern after count repeats; if a literal follows,
            // only where its first character stands. For "a*ab" on "aaab", repeat takes 3; b is
            // not the a wanted, so count drops to 2, where "ab" matches.
            while (count >= min) {
                if (!spend(1))
                    return 0;
                if (nextChar == '\0' || *input == nextChar) {
                    if (match(nxt))
                        return 1;
                }
                // count is unsigned, so lowering it below 0 would wrap and keep the loop going.
                if (count == 0)
                    break;
                --count;
                input = save + count;
            }
            return 0;
        }
        case END:
            return 1;
        default:
            if (code > OPEN && code < OPEN + NSUBEXP) {
                // The slot is written on the way back, once the rest has matched, so a failed try
                // leaves no trace. The deepest call returns first: for "(a|b)*" on "ab" the second
                // pass sets slot 1 to the b.
                int no = code - OPEN;
                const char* save = input;
                if (!match(nxt))
                    return 0;
                // A later pass through the same group has already set it.
                if (!prog->startp[no])
                    prog->startp[no] = save;
                return 1;
            }
            if (code > CLOSE && code < CLOSE + NSUBEXP) {
                int no = code - CLOSE;
                const char* save = input;
                if (!match(nxt))
                    return 0;
                if (!prog->endp[no])
                    prog->endp[no] = save;
                return 1;
            }
            regerror("regexp corruption");
            return 0;
        }
        scan = nxt;
    }
    regerror("corrupted pointers");
    return 0;
}

std::size_t Matcher::repeat(unsigned char* p)
{
    const char* scan = input;
    const char* text = operandText(p);
    switch (op(p)) {
    case ANY:
        scan += std::strlen(scan);
        break;
    case EXACTLY:
        // Needs no test for the end of the text: the operand's character is not the zero byte, so
        // the comparison fails there.
        while (*text == *scan)
            ++scan;
        break;
    case ANYOF:
        while (*scan != '\0' && std::strchr(text, *scan))
            ++scan;
        break;
    case ANYBUT:
        while (*scan != '\0' && !std::strchr(text, *scan))
            ++scan;
        break;
    default:
        regerror("internal error: bad call of regrepeat");
        return 0;
    }
    std::size_t count = std::size_t(scan - input);
    input = scan;
    if (!spend(count))
        return 0;
    return count;
}

// The leftmost start position that matches; stops at the first failure of the matcher.
int Search(Matcher& m, const char* text)
{
    regexp* prog = m.prog;
    if (prog->reganch)
        return m.attempt(text);
    const char* s = text;
    if (prog->regstart != '\0') {
        while ((s = std::strchr(s, prog->regstart)) != nullptr && !m.failure) {
            if (m.attempt(s))
                return 1;
            ++s;
        }
        return 0;
    }
    // Also tries the position of the end byte, so that a pattern able to match nothing, such as
    // "x*", succeeds on an empty text.
    do {
        if (m.attempt(s))
            return 1;
    } while (!m.failure && *s++ != '\0');
    return 0;
}

} // namespace

void regerror(const char* message)
{
    std::fprintf(stderr, "regexp(3): %s\n", message);
}

// The sizing pass finds syntax errors and the exact length, so a single malloc holds the regexp
// and its program and one free releases both. The emitting pass must make the same calls in the
// same order, or it would write past the counted size. Null means the reason has been printed.
regexp* regcomp(const char* pattern)
{
    if (!pattern) {
        regerror("NULL argument to regcomp");
        return nullptr;
    }

    Compiler sizing;
    sizing.parse = pattern;
    sizing.emit(kMagic);
    int flags = 0;
    if (!sizing.reg(false, &flags) || sizing.error) {
        regerror(sizing.error ? sizing.error : "internal error: junk on end");
        return nullptr;
    }
    // Offsets between nodes are 16 bits wide.
    if (sizing.size >= kMaxProgram) {
        regerror("regexp too big");
        return nullptr;
    }

    void* block = std::malloc(sizeof(regexp) + std::size_t(sizing.size));
    if (!block) {
        regerror("out of space");
        return nullptr;
    }
    regexp* r = static_cast<regexp*>(block);
    r->program = reinterpret_cast<unsigned char*>(r + 1);

    Compiler emitter;
    emitter.parse = pattern;
    emitter.emitting = true;
    emitter.code = r->program;
    emitter.emit(kMagic);
    if (!emitter.reg(false, &flags) || emitter.error) {
        regerror(emitter.error ? emitter.error : "internal error: junk on end");
        std::free(r);
        return nullptr;
    }

    ClearSlots(r);
    r->regstart = '\0';
    r->reganch = 0;
    r->regmust = nullptr;
    r->regmlen = 0;
    r->regsize = int(sizing.size);
    unsigned char* scan = r->program + 1;
    // The first BRANCH links straight to END only if there is no | at top level; with several
    // alternatives the hints stay empty.
    if (op(nextNode(scan)) == END) {
        // One top-level branch: its first node may fix the first character or the anchor.
        scan = operand(scan);
        if (op(scan) == EXACTLY)
            r->regstart = *operandText(scan);
        else if (op(scan) == BOL)
            r->reganch = 1;
        // Worth it only when a repeat starts the match, since otherwise regstart already filters.
        if (flags & SPSTART) {
            const char* longest = nullptr;
            std::size_t len = 0;
            // The next links visit top-level nodes only and pass over the inside of a BRANCH or
            // STAR, so a literal found here has to occur in each match. For "x*foo" that is "foo";
            // among equals the last wins.
            for (; scan; scan = nextNode(scan)) {
                if (op(scan) == EXACTLY && std::strlen(operandText(scan)) >= len) {
                    longest = operandText(scan);
                    len = std::strlen(longest);
                }
            }
            r->regmust = longest;
            r->regmlen = int(len);
        }
    }
    return r;
}

// Returns 0 both for no match and for an error, so the result alone does not tell them apart. The
// slots are worth reading only after a 1.
int regexec(regexp* prog, const char* text)
{
    if (!prog || !text) {
        regerror("NULL argument to regexec");
        return 0;
    }
    if (!prog->program || prog->program[0] != kMagic) {
        regerror("corrupted regexp");
        return 0;
    }
    // The required literal is a whole operand, so it ends with its zero byte.
    if (prog->regmust && !std::strstr(text, prog->regmust))
        return 0;

    Matcher m { prog, text, text };
    m.programSize = prog->regsize > 0 ? std::size_t(prog->regsize) : 0;
    int found = Search(m, text);
    if (m.failure) {
        ClearSlots(prog);
        regerror(m.failure);
        OutputString(OUTPUT_ERROR, 12, "regexp: %s", m.failure);
        return 0;
    }
    return found;
}

// With "ab" matched, the template "<&>" gives "<ab>" and "<\&>" gives "<&>". A backslash before
// anything but a digit, & or another backslash is copied as it is. A group that took no part adds
// nothing.
bool regsub(const regexp* prog, const char* source, char* dest, std::size_t destSize)
{
    if (!prog || !source || !dest || destSize == 0) {
        regerror("NULL parameter to regsub");
        return false;
    }
    if (!prog->program || prog->program[0] != kMagic) {
        regerror("damaged regexp");
        dest[0] = '\0';
        return false;
    }
    std::size_t used = 0;
    const std::size_t room = destSize - 1;
    bool fits = true;
    auto put = [&](const char* bytes, std::size_t count) {
        std::size_t n = count <= room - used ? count : room - used;
        std::memcpy(dest + used, bytes, n);
        used += n;
        if (n < count)
            fits = false;
    };

    const char* src = source;
    char c;
    while (fits && (c = *src++) != '\0') {
        int no = -1;
        if (c == '&')
            no = 0;
        else if (c == '\\' && *src >= '0' && *src <= '9')
            no = *src++ - '0';
        if (no < 0) {
            if (c == '\\' && (*src == '\\' || *src == '&'))
                c = *src++;
            put(&c, 1);
            continue;
        }
        const char* start = prog->startp[no];
        const char* end = prog->endp[no];
        if (!start || !end || end < start)
            continue;
        std::size_t len = std::size_t(end - start);
        // Nodes never take the zero byte, so one inside a slot shows that the text changed after
        // the match.
        if (std::memchr(start, '\0', len)) {
            dest[used] = '\0';
            regerror("damaged match string");
            return false;
        }
        put(start, len);
    }
    dest[used] = '\0';
    if (!fits)
        regerror("regsub: output buffer too small");
    return fits;
}

// After a match slot 0 is set, so the loop stops at its first turn with the whole match: "b+" in
// "abbc" gives offset 1 and length 2. Without a match pos and len are left alone.
int RegexFind(const char* text, const char* pattern, int* pos, int* len)
{
    regexp* r = regcomp(pattern);
    if (!r)
        return 0;
    int found = 0;
    if (regexec(r, text)) {
        for (int i = 0; i < NSUBEXP; ++i) {
            if (r->startp[i] && r->endp[i]) {
                if (pos)
                    *pos = int(r->startp[i] - text);
                if (len)
                    *len = int(r->endp[i] - r->startp[i]);
                found = 1;
                break;
            }
        }
    }
    std::free(r);
    return found;
}

// Expands the replacement into scratch first, because the slots point into the buffer about to be
// changed. With "cat sat", "sat" and "[&]", at is 4, matched 3 and added 5, so 7 bytes become 9
// and capacity must be at least 10. An expansion over 1,023 bytes is refused.
int RegexReplace(char* buffer, std::size_t capacity, const char* pattern, const char* replacement, int* pos, int* len)
{
    MYLIB_CHECK_RETURN(buffer != nullptr && replacement != nullptr, 0);
    regexp* r = regcomp(pattern);
    if (!r)
        return 0;
    char scratch[kReplaceScratch];
    if (!regexec(r, buffer) || !r->startp[0] || !r->endp[0] || !regsub(r, replacement, scratch, sizeof(scratch))) {
        std::free(r);
        return 0;
    }
    // Offsets are taken before free, since the slots are part of r.
    std::size_t at = std::size_t(r->startp[0] - buffer);
    std::size_t matched = std::size_t(r->endp[0] - r->startp[0]);
    std::free(r);

    std::size_t total = std::strlen(buffer);
    std::size_t added = std::strlen(scratch);
    std::size_t result = total - matched + added;
    MYLIB_CHECK_RETURN(result < capacity, 0);

    // The tail moves once, straight to its final place.
    std::memmove(buffer + at + added, buffer + at + matched, total - at - matched + 1);
    std::memcpy(buffer + at, scratch, added);
    if (added == 0)
        return 0;
    if (pos)
        *pos = int(at);
    if (len)
        *len = int(added);
    return 1;
}

// insert must not point into *text, whose tail, and with grow the whole block, may move before
// insert is copied. With grow, *text must come from malloc, and other pointers into it become
// stale.
int StrInsert(char** text, const char* insert, int pos, int grow, std::size_t capacity)
{
    if (!text || !*text || !insert)
        return -1;
    std::size_t added = std::strlen(insert);
    if (added == 0)
        return 0;
    std::size_t total = std::strlen(*text);
    if (pos < 0 || std::size_t(pos) > total)
        return -1;
    std::size_t result = total + added;
    char* buffer = *text;
    if (grow) {
        buffer = static_cast<char*>(std::realloc(*text, result + 1));
        if (!buffer)
            return -1;
        *text = buffer;
    } else {
        MYLIB_CHECK_RETURN(result < capacity, -1);
    }
    std::memmove(buffer + pos + added, buffer + pos, total - std::size_t(pos) + 1);
    std::memcpy(buffer + pos, insert, added);
    return 0;
}

// Unlike StrInsert it refuses a pos equal to the length, but a count of 0 succeeds before pos is
// looked at. A count past the end is cut: "hello" with pos 3 and count 10 becomes "hel".
int StrDelete(char** text, int pos, int count, int grow)
{
    if (!text || !*text)
        return -1;
    if (count == 0)
        return 0;
    std::size_t total = std::strlen(*text);
    if (pos < 0 || std::size_t(pos) >= total || count < 0)
        return -1;
    std::size_t removed = std::size_t(count);
    if (removed > total - std::size_t(pos))
        removed = total - std::size_t(pos);
    char* buffer = *text;
    std::memmove(buffer + pos, buffer + pos + removed, total - std::size_t(pos) - removed + 1);
    if (grow) {
        // A failed shrink leaves the old, larger block, which still holds the result.
        char* smaller = static_cast<char*>(std::realloc(buffer, total - removed + 1));
        if (smaller)
            *text = smaller;
    }
    return 0;
}

// "hello" with start 3 and length 10 gives "lo". A start at or past the end gives null, so an
// empty string is never returned.
char* ExtractString(const char* text, int start, int length)
{
    if (!text || start < 0 || length <= 0)
        return nullptr;
    std::size_t total = std::strlen(text);
    if (std::size_t(start) >= total)
        return nullptr;
    std::size_t n = total - std::size_t(start);
    if (n > std::size_t(length))
        n = std::size_t(length);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text + start, n);
    copy[n] = '\0';
    return copy;
}

// A count of 0 is an insertion and may also be at the end; a positive count needs a byte at pos
// and is cut at the end of the text.
int ReplaceString(char* buffer, int pos, int count, const char* newText, std::size_t capacity)
{
    if (!buffer || !newText || pos < 0 || count < 0)
        return 0;
    std::size_t total = std::strlen(buffer);
    std::size_t at = std::size_t(pos);
    std::size_t removed = 0;
    if (count > 0) {
        if (at >= total)
            return 0;
        removed = std::size_t(count);
        if (removed > total - at)
            removed = total - at;
    } else if (at > total) {
        return 0;
    }
    std::size_t added = std::strlen(newText);
    std::size_t result = total - removed + added;
    // Checked before anything moves, so that a refusal leaves the buffer as it was.
    MYLIB_CHECK_RETURN(result < capacity, 0);
    std::memmove(buffer + at + added, buffer + at + removed, total - at - removed + 1);
    std::memcpy(buffer + at, newText, added);
    return 1;
}

// The zero byte is never found, unlike with strchr, because the loop stops before comparing the
// terminator.
bool IsAnyOf(char c, const char* set)
{
    if (!set)
        return false;
    for (; *set != '\0'; ++set) {
        if (*set == c)
            return true;
    }
    return false;
}

// "*.c?" becomes ".*\.c.". Neither ^ nor $ is added, so the pattern may match in the middle of a
// text.
char* WildCharToRegex(const char* wild)
{
    if (!wild || *wild == '\0')
        return nullptr;
    std::size_t total = std::strlen(wild);
    // Each character turns into two at most, and one byte is added for the end.
    char* pattern = static_cast<char*>(std::malloc(total * 2 + 1));
    if (!pattern)
        return nullptr;
    char* out = pattern;
    for (const char* s = wild; *s != '\0'; ++s) {
        switch (*s) {
        case '$':
        case '(':
        case ')':
        case '+':
        case '.':
        case '[':
        case '^':
        case '{':
        case '|':
            *out++ = '\\';
            *out++ = *s;
            break;
        case '*':
            *out++ = '.';
            *out++ = '*';
            break;
        case '?':
            *out++ = '.';
            break;
        default:
            *out++ = *s;
            break;
        }
    }
    *out = '\0';
    return pattern;
}

// Finds the wildcard anywhere in the text: "b?" in "abcd" gives offset 1 and length 2. A null or
// empty wildcard finds nothing.
int WildCharFind(const char* text, const char* wild, int* pos, int* len)
{
    char* pattern = WildCharToRegex(wild);
    if (!pattern)
        return 0;
    int found = RegexFind(text, pattern, pos, len);
    std::free(pattern);
    return found;
}

} // namespace mylib
