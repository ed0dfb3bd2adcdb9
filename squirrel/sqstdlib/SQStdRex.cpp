// The regular expression engine of the string library. A pattern compiles into a small program that a
// backtracking matcher runs; the matcher marks every (instruction, position) pair it has tried, which
// keeps its time linear in the text and ends loops over parts that match nothing. A pair that failed
// once fails again from any later start, since success never depends on where the search began, so the
// marks are kept across the start positions of one search. The marks are laid out position by position
// and made and cleared only as far as the search gets, so a search that ends early in a long text costs
// little. A search counts its steps, pays for them as it goes when given a payer, may be given a limit
// on them, and refuses to hold more marks or pending paths than a fixed amount of memory: a long pattern
// over a long text is refused, not run.
#include "SQStdRex.h"

#include "squirrel/squirrel/SQWork.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

enum class Op : std::uint8_t {
    Char,
    Any,
    Class,
    Bol,
    Eol,
    WordBoundary,
    NotWordBoundary,
    Split,
    Jump,
    Save,
    Match
};

// Jump targets are relative, so that a compiled fragment can be copied when a repetition needs it again.
struct Inst {
    Op op;
    unsigned char c = 0;
    int x = 0; // Split: preferred target; Jump: target; Class: class index; Save: capture slot
    int y = 0; // Split: the other target
};

using Fragment = std::vector<Inst>;

constexpr size_t kMaxProgram = 20000;
constexpr int kMaxRepeat = 1000;
// Groups are compiled recursively; a script's pattern must not be able to exhaust the native stack.
constexpr int kMaxNesting = 200;
// What one search may hold: its marks (a bit for each instruction at each position it reaches) and its
// pending paths.
constexpr size_t kMaxMarkWords = (size_t(32) << 20) / sizeof(std::uint64_t);
constexpr size_t kMaxJobs = size_t(2) << 20;
// Characters that the search for a possible first one passes for the price of one step.
constexpr SQInteger kSkipsPerStep = 16;

bool isWordChar(unsigned char c)
{
    return std::isalnum(c) || c == '_';
}

class Compiler {
public:
    Compiler(const char* pattern, std::vector<std::bitset<256>>& classes)
        : mP(pattern)
        , mClasses(classes)
    {
    }

    bool compile(Fragment& out, int& groups)
    {
        Fragment body;
        if (!alternation(body))
            return false;
        if (*mP) {
            mError = *mP == ')' ? "unexpected ')'" : "unexpected character";
            return false;
        }
        out.push_back({ Op::Save, 0, 0, 0 });
        append(out, body);
        out.push_back({ Op::Save, 0, 1, 0 });
        out.push_back({ Op::Match });
        groups = mGroups;
        return true;
    }

    const char* error() const { return mError; }

private:
    static void append(Fragment& to, const Fragment& from) { to.insert(to.end(), from.begin(), from.end()); }

    bool tooBig(size_t size)
    {
        if (size <= kMaxProgram)
            return false;
        mError = "expression too big";
        return true;
    }

    // Read branch by branch, not recursively: a pattern of many branches must not exhaust the native
    // stack either.
    bool alternation(Fragment& out)
    {
        std::vector<Fragment> branches(1);
        if (!sequence(branches.back()))
            return false;
        size_t total = branches.back().size();
        while (*mP == '|') {
            ++mP;
            branches.emplace_back();
            if (!sequence(branches.back()))
                return false;
            total += branches.back().size() + 2;
            if (tooBig(total))
                return false;
        }
        // each branch but the last: split to it or on; it ends with a jump to the end of all of them
        out.reserve(total);
        for (size_t i = 0; i + 1 < branches.size(); ++i) {
            out.push_back({ Op::Split, 0, 1, int(branches[i].size()) + 2 });
            append(out, branches[i]);
            out.push_back({ Op::Jump, 0, int(total - out.size()), 0 });
        }
        append(out, branches.back());
        return true;
    }

    bool sequence(Fragment& out)
    {
        while (*mP && *mP != '|' && *mP != ')') {
            Fragment atomCode;
            if (!atom(atomCode) || !quantified(atomCode, out))
                return false;
            if (tooBig(out.size()))
                return false;
        }
        return true;
    }

    bool number(int& n)
    {
        if (!std::isdigit((unsigned char)*mP)) {
            mError = "number expected";
            return false;
        }
        n = 0;
        while (std::isdigit((unsigned char)*mP)) {
            n = n * 10 + (*mP++ - '0');
            if (n > kMaxRepeat) {
                mError = "repetition count too big";
                return false;
            }
        }
        return true;
    }

    bool quantified(const Fragment& a, Fragment& out)
    {
        int min = 1, max = 1; // max -1: unbounded
        switch (*mP) {
        case '*':
            min = 0, max = -1, ++mP;
            break;
        case '+':
            min = 1, max = -1, ++mP;
            break;
        case '?':
            min = 0, max = 1, ++mP;
            break;
        case '{':
            ++mP;
            if (!number(min))
                return false;
            max = min;
            if (*mP == ',') {
                ++mP;
                max = -1;
                if (*mP != '}' && !number(max))
                    return false;
            }
            if (*mP != '}') {
                mError = "expected '}'";
                return false;
            }
            ++mP;
            if (max != -1 && max < min) {
                mError = "invalid repetition range";
                return false;
            }
            break;
        default:
            append(out, a);
            return true;
        }
        if (tooBig(out.size() + a.size() * size_t(min + (max < 0 ? 1 : max - min)) + 4))
            return false;
        for (int i = 0; i < min; ++i)
            append(out, a);
        int n = int(a.size());
        if (max < 0) {
            // loop: split body, end; body; jump loop
            out.push_back({ Op::Split, 0, 1, n + 2 });
            append(out, a);
            out.push_back({ Op::Jump, 0, -(n + 1), 0 });
            return true;
        }
        // each optional copy may be skipped to the end of all of them
        int optional = max - min;
        for (int i = 0; i < optional; ++i) {
            int remaining = (optional - i) * (n + 1);
            out.push_back({ Op::Split, 0, 1, remaining });
            append(out, a);
        }
        return true;
    }

    // The character classes behind the escapes \a \w \s \d \x \c \p \l \u and their upper-case negations.
    static bool predefined(char e, std::bitset<256>& set)
    {
        int (*test)(int) = nullptr;
        bool word = false;
        switch (std::tolower((unsigned char)e)) {
        case 'a':
            test = std::isalpha;
            break;
        case 'w':
            word = true;
            break;
        case 's':
            test = std::isspace;
            break;
        case 'd':
            test = std::isdigit;
            break;
        case 'x':
            test = std::isxdigit;
            break;
        case 'c':
            test = std::iscntrl;
            break;
        case 'p':
            test = std::ispunct;
            break;
        case 'l':
            if (e == 'L')
                return false;
            test = std::islower;
            break;
        case 'u':
            if (e == 'U')
                return false;
            test = std::isupper;
            break;
        default:
            return false;
        }
        bool negate = std::isupper((unsigned char)e) && e != 'U';
        set.reset();
        for (int c = 0; c < 256; ++c) {
            bool in = word ? isWordChar((unsigned char)c) : test(c) != 0;
            set[size_t(c)] = in != negate;
        }
        return true;
    }

    static unsigned char escaped(char e)
    {
        switch (e) {
        case 't':
            return '\t';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 'f':
            return '\f';
        case 'v':
            return '\v';
        default:
            return (unsigned char)e;
        }
    }

    int addClass(const std::bitset<256>& set)
    {
        mClasses.push_back(set);
        return int(mClasses.size()) - 1;
    }

    bool charClass(Fragment& out)
    {
        bool negate = false;
        if (*mP == '^') {
            negate = true;
            ++mP;
        }
        std::bitset<256> set;
        if (*mP == ']') {
            mError = "empty class";
            return false;
        }
        while (*mP != ']') {
            if (!*mP) {
                mError = "expected ']'";
                return false;
            }
            unsigned char first;
            if (*mP == '\\') {
                ++mP;
                if (!*mP) {
                    mError = "expected ']'";
                    return false;
                }
                std::bitset<256> pre;
                if (predefined(*mP, pre)) {
                    set |= pre;
                    ++mP;
                    continue;
                }
                first = escaped(*mP++);
            } else {
                first = (unsigned char)*mP++;
            }
            if (*mP == '-' && mP[1] && mP[1] != ']') {
                ++mP;
                unsigned char last = *mP == '\\' && mP[1] ? escaped(*++mP) : (unsigned char)*mP;
                ++mP;
                if (last < first) {
                    mError = "invalid range";
                    return false;
                }
                for (int c = first; c <= last; ++c)
                    set[size_t(c)] = true;
            } else {
                set[first] = true;
            }
        }
        ++mP;
        if (negate)
            set.flip();
        out.push_back({ Op::Class, 0, addClass(set), 0 });
        return true;
    }

    bool atom(Fragment& out)
    {
        char c = *mP++;
        switch (c) {
        case '(': {
            bool capture = true;
            if (mP[0] == '?' && mP[1] == ':') {
                capture = false;
                mP += 2;
            }
            if (mDepth == kMaxNesting) {
                mError = "expression nested too deeply";
                return false;
            }
            int slot = capture ? 2 * ++mGroups : 0;
            Fragment body;
            ++mDepth;
            bool ok = alternation(body);
            --mDepth;
            if (!ok)
                return false;
            if (*mP != ')') {
                mError = "expected ')'";
                return false;
            }
            ++mP;
            if (capture)
                out.push_back({ Op::Save, 0, slot, 0 });
            append(out, body);
            if (capture)
                out.push_back({ Op::Save, 0, slot + 1, 0 });
            return true;
        }
        case '[':
            return charClass(out);
        case '.':
            out.push_back({ Op::Any });
            return true;
        case '^':
            out.push_back({ Op::Bol });
            return true;
        case '$':
            out.push_back({ Op::Eol });
            return true;
        case '*':
        case '+':
        case '?':
        case '{':
            mError = "nothing to repeat";
            return false;
        case '\\': {
            char e = *mP;
            if (!e) {
                mError = "unfinished escape";
                return false;
            }
            ++mP;
            if (e == 'b' || e == 'B') {
                out.push_back({ e == 'b' ? Op::WordBoundary : Op::NotWordBoundary });
                return true;
            }
            std::bitset<256> set;
            if (predefined(e, set)) {
                out.push_back({ Op::Class, 0, addClass(set), 0 });
                return true;
            }
            out.push_back({ Op::Char, escaped(e) });
            return true;
        }
        default:
            out.push_back({ Op::Char, (unsigned char)c });
            return true;
        }
    }

    const char* mP;
    std::vector<std::bitset<256>>& mClasses;
    const char* mError = nullptr;
    int mGroups = 0;
    int mDepth = 0;
};

} // namespace

struct SQRex {
    Fragment program;
    std::vector<std::bitset<256>> classes;
    int groups = 0;
    std::vector<const SQChar*> captures; // two per sub-expression: begin and end
    std::vector<std::uint64_t> tried;
    size_t clearedWords = 0;

    SQWork stepLimit = 0; // 0: none
    SQWork steps = 0; // of the last search
    SQWork paid = 0; // of those, handed to the payer
    SQRexPayer payer = nullptr;
    void* payerContext = nullptr;
    bool stopped = false;
    const SQChar* error = nullptr; // why the last search was refused

    // Counts steps, paying for them every piece; false once the search must stop.
    bool count(SQWork n)
    {
        steps += n;
        if (stepLimit > 0 && steps > stepLimit)
            return refuse("the expression took too many steps");
        return steps - paid < kWorkPieceElements || payRest();
    }
    bool payRest()
    {
        const SQWork owed = steps - paid;
        paid = steps;
        if (!payer || owed == 0 || payer(payerContext, owed))
            return true;
        stopped = true;
        return refuse("the search was stopped");
    }

    enum class Outcome { NoMatch, Match, Refused };
    enum class Mark { New, Seen, Refused };
    // Marks the pair, counting the step; Refused past the step limit or the memory bound.
    Mark mark(size_t bit);
    bool refuse(const SQChar* why)
    {
        error = why;
        return false;
    }

    // Where a match can start: a set of first characters, when every match begins with one.
    bool hasFirstSet = false;
    std::bitset<256> firstSet;
    void findFirstSet();

    // A pending path, or a capture to put back, in eight bytes: a long search holds very many.
    struct Job {
        uint32_t at; // a path's position in the text; a capture's old position + 1, 0 for none
        int32_t pc; // >= 0: a path to try from there; < 0: capture slot -pc - 1 to put back
    };
    std::vector<Job> jobs; // kept between runs to save allocations
    bool push(const Job& job)
    {
        if (jobs.size() == kMaxJobs)
            return refuse("the expression needs too much memory for this text");
        jobs.push_back(job);
        return true;
    }

    Outcome run(const SQChar* textBegin, const SQChar* from, const SQChar* textEnd, bool whole);
};

// Captures take no characters, and no jump leads back to the first instruction that does.
void SQRex::findFirstSet()
{
    size_t pc = 0;
    while (pc < program.size() && program[pc].op == Op::Save)
        ++pc;
    if (pc == program.size())
        return;
    const Inst& first = program[pc];
    if (first.op == Op::Char) {
        firstSet.reset();
        firstSet[first.c] = true;
        hasFirstSet = true;
    } else if (first.op == Op::Class) {
        firstSet = classes[size_t(first.x)];
        hasFirstSet = true;
    }
}

SQRex::Outcome SQRex::run(const SQChar* textBegin, const SQChar* from, const SQChar* textEnd, bool whole)
{
    const size_t programSize = program.size();
    jobs.clear();
    jobs.push_back({ uint32_t(from - textBegin), 0 });
    while (!jobs.empty()) {
        Job job = jobs.back();
        jobs.pop_back();
        if (job.pc < 0) {
            captures[size_t(-job.pc - 1)] = job.at ? textBegin + job.at - 1 : nullptr;
            continue;
        }
        int pc = job.pc;
        const SQChar* p = textBegin + job.at;
        for (;;) {
            Mark m = mark(size_t(p - textBegin) * programSize + size_t(pc));
            if (m == Mark::Refused)
                return Outcome::Refused;
            if (m == Mark::Seen)
                break;
            const Inst& in = program[size_t(pc)];
            bool ok = true;
            switch (in.op) {
            case Op::Char:
                ok = p < textEnd && (unsigned char)*p == in.c;
                ++p, ++pc;
                break;
            case Op::Any:
                ok = p < textEnd;
                ++p, ++pc;
                break;
            case Op::Class:
                ok = p < textEnd && classes[size_t(in.x)][(unsigned char)*p];
                ++p, ++pc;
                break;
            case Op::Bol:
                ok = p == textBegin;
                ++pc;
                break;
            case Op::Eol:
                ok = p == textEnd;
                ++pc;
                break;
            case Op::WordBoundary:
            case Op::NotWordBoundary: {
                bool before = p > textBegin && isWordChar((unsigned char)p[-1]);
                bool after = p < textEnd && isWordChar((unsigned char)*p);
                ok = (before != after) == (in.op == Op::WordBoundary);
                ++pc;
                break;
            }
            case Op::Split:
                if (!push({ uint32_t(p - textBegin), pc + in.y }))
                    return Outcome::Refused;
                pc += in.x;
                break;
            case Op::Jump:
                pc += in.x;
                break;
            case Op::Save: {
                const SQChar* old = captures[size_t(in.x)];
                if (!push({ old ? uint32_t(old - textBegin + 1) : 0, -in.x - 1 }))
                    return Outcome::Refused;
                captures[size_t(in.x)] = p;
                ++pc;
                break;
            }
            case Op::Match:
                if (!whole || p == textEnd)
                    return Outcome::Match;
                ok = false;
                break;
            }
            if (!ok)
                break;
        }
    }
    return Outcome::NoMatch;
}

SQRex::Mark SQRex::mark(size_t bit)
{
    if (!count(1))
        return Mark::Refused;
    size_t word = bit >> 6;
    if (word >= clearedWords) {
        if (word >= kMaxMarkWords) {
            refuse("the expression needs too much memory for this text");
            return Mark::Refused;
        }
        size_t upTo = std::min(kMaxMarkWords, std::max(word + 1, clearedWords * 2 + 64));
        size_t reused = std::min(upTo, tried.size());
        if (reused > clearedWords)
            std::memset(tried.data() + clearedWords, 0, (reused - clearedWords) * sizeof(std::uint64_t));
        if (upTo > tried.size())
            tried.resize(upTo);
        clearedWords = upTo;
    }
    std::uint64_t bitMask = std::uint64_t(1) << (bit & 63);
    if (tried[word] & bitMask)
        return Mark::Seen;
    tried[word] |= bitMask;
    return Mark::New;
}

namespace {

bool search(SQRex* exp, const SQChar* begin, const SQChar* end, bool whole, bool anywhere)
{
    for (const SQChar* from = begin;; ++from) {
        if (anywhere && exp->hasFirstSet) {
            // a piece at a time, so that a long skip is paid for as it goes
            for (;;) {
                const SQChar* skipped = from;
                const SQChar* stop = from + std::min<SQWork>(end - from, kWorkPieceBytes);
                while (from < stop && !exp->firstSet[(unsigned char)*from])
                    ++from;
                if (!exp->count((from - skipped) / kSkipsPerStep))
                    return false;
                if (from < stop || from == end)
                    break;
            }
            if (from == end)
                return false;
        }
        SQRex::Outcome outcome = exp->run(begin, from, end, whole);
        if (outcome != SQRex::Outcome::NoMatch)
            return outcome == SQRex::Outcome::Match;
        if (!anywhere || from == end)
            return false;
    }
}

bool execute(SQRex* exp, const SQChar* begin, const SQChar* end, bool whole, bool anywhere)
{
    exp->clearedWords = 0;
    exp->steps = 0;
    exp->paid = 0;
    exp->stopped = false;
    exp->error = nullptr;
    exp->captures.assign(size_t(exp->groups + 1) * 2, nullptr);
    const bool found = search(exp, begin, end, whole, anywhere);
    // a search refused already paid what it could
    return exp->error ? false : exp->payRest() && found;
}

} // namespace

SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error)
{
    SQRex* exp = new SQRex;
    Compiler compiler(pattern, exp->classes);
    if (!compiler.compile(exp->program, exp->groups)) {
        if (error)
            *error = compiler.error();
        delete exp;
        return nullptr;
    }
    exp->findFirstSet();
    return exp;
}

void sqstd_rex_free(SQRex* exp)
{
    delete exp;
}

SQBool sqstd_rex_match(SQRex* exp, const SQChar* text)
{
    return execute(exp, text, text + strlen(text), true, false) ? SQTrue : SQFalse;
}

SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
    const SQChar** out_begin, const SQChar** out_end)
{
    if (!execute(exp, text_begin, text_end, false, true))
        return SQFalse;
    if (out_begin)
        *out_begin = exp->captures[0];
    if (out_end)
        *out_end = exp->captures[1];
    return SQTrue;
}

SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin, const SQChar** out_end)
{
    return sqstd_rex_searchrange(exp, text, text + strlen(text), out_begin, out_end);
}

void sqstd_rex_setsteplimit(SQRex* exp, SQInteger steps)
{
    exp->stepLimit = steps > 0 ? steps : 0;
}

SQInteger sqstd_rex_getsteps(SQRex* exp)
{
    return SQInteger(std::min<SQWork>(exp->steps, std::numeric_limits<SQInteger>::max()));
}

void sqstdRexSetPayer(SQRex* exp, SQRexPayer payer, void* context)
{
    exp->payer = payer;
    exp->payerContext = context;
}

bool sqstdRexStopped(SQRex* exp)
{
    return exp->stopped;
}

const SQChar* sqstd_rex_geterror(SQRex* exp)
{
    return exp->error;
}

SQInteger sqstd_rex_getsubexpcount(SQRex* exp)
{
    return exp->groups + 1;
}

SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp)
{
    if (n < 0 || n > exp->groups || exp->captures.empty())
        return SQFalse;
    const SQChar* b = exp->captures[size_t(n) * 2];
    const SQChar* e = exp->captures[size_t(n) * 2 + 1];
    if (!b || !e) {
        subexp->begin = nullptr;
        subexp->len = -1;
        return SQTrue;
    }
    subexp->begin = b;
    subexp->len = SQInteger(e - b);
    return SQTrue;
}
