#include "CommandLine.h"

namespace {

// White space of the byte taken as a signed character: bytes above 127 never are.
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

CommandLine::CommandLine(const char* line)
{
    const char* p = line ? line : "";
    std::size_t used = 0;
    while (count < kMaxWords) {
        while (IsBlank(*p))
            ++p;
        if (!*p)
            break;
        const std::size_t start = used;
        bool quoted = false;
        bool ended = false;
        // The last byte of the buffer is kept for the terminating zero.
        while (used < kBufferSize - 1) {
            const char c = *p;
            if (!c) {
                ended = true;
                break;
            }
            ++p;
            if (c == '"') {
                if (quoted) {
                    ended = true;
                    break;
                }
                quoted = true;
                continue;
            }
            if (!quoted && IsBlank(c)) {
                ended = true;
                break;
            }
            buffer[used++] = c;
        }
        if (!ended && *p && !(IsBlank(*p) && !quoted) && !(*p == '"' && quoted))
            break;
        if (used > start) {
            buffer[used++] = '\0';
            words[count++] = buffer + start;
        }
        if (used >= kBufferSize - 1)
            break;
    }
    words[count] = nullptr;
}

std::string JoinArguments(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line += ' ';
        line += '"';
        // A quote cannot be carried inside a word of this command line.
        for (const char* c = argv[i]; *c; ++c) {
            if (*c != '"')
                line += *c;
        }
        line += '"';
    }
    return line;
}
