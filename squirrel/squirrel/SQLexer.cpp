/*
 * Turns a stream of characters into tokens, one per call to next(). A single character of
 * lookahead sits in _ch, and next() branches on it, either matching an operator as far as it goes
 * or handing over to readNumber, readString or readIdentifier, which leave their result in
 * intValue, floatValue or text. Each reader starts with _ch on the first character of its token
 * and ends with _ch on the first one after it, so nothing is ever pushed back. Bad input leaves
 * through error(), which throws instead of returning a token.
 */
#include "squirrel/squirrel/SQLexer.h"

#include <cstdlib>
#include <unordered_map>

namespace {

// Built on the first call and shared by both directions: readIdentifier looks a word up by its
// text, tokenText searches for a token's number. The match is exact, so "While" is an ordinary
// identifier.
const std::unordered_map<std::string, int>& keywords()
{
    static const std::unordered_map<std::string, int> table = {
        { "while", TK_WHILE },
        { "do", TK_DO },
        { "if", TK_IF },
        { "else", TK_ELSE },
        { "break", TK_BREAK },
        { "continue", TK_CONTINUE },
        { "return", TK_RETURN },
        { "null", TK_NULL },
        { "function", TK_FUNCTION },
        { "local", TK_LOCAL },
        { "for", TK_FOR },
        { "foreach", TK_FOREACH },
        { "in", TK_IN },
        { "typeof", TK_TYPEOF },
        { "base", TK_BASE },
        { "delete", TK_DELETE },
        { "try", TK_TRY },
        { "catch", TK_CATCH },
        { "throw", TK_THROW },
        { "clone", TK_CLONE },
        { "yield", TK_YIELD },
        { "resume", TK_RESUME },
        { "switch", TK_SWITCH },
        { "case", TK_CASE },
        { "default", TK_DEFAULT },
        { "this", TK_THIS },
        { "class", TK_CLASS },
        { "extends", TK_EXTENDS },
        { "constructor", TK_CONSTRUCTOR },
        { "instanceof", TK_INSTANCEOF },
        { "true", TK_TRUE },
        { "false", TK_FALSE },
        { "static", TK_STATIC },
        { "enum", TK_ENUM },
        { "const", TK_CONST },
        { "__LINE__", TK___LINE__ },
        { "__FILE__", TK___FILE__ },
    };
    return table;
}

// Explicit ASCII ranges keep the answer independent of the C locale. Bytes from 128 up fail here,
// and so does the 0 that marks the end, which is what stops the loop in readIdentifier.
bool isIdentStart(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Reads the first character at once, because next() looks at _ch before it advances. So `read` is
// already called during construction and must be ready by then.
SQLexer::SQLexer(std::function<SQInteger()> read)
    : _read(std::move(read))
{
    advance();
}

// A newline is counted when it is left, not when it is read, so it still belongs to the line it
// ends. For "a\nb" the positions are 1:1 for a, 1:2 for the newline and 2:1 for b.
void SQLexer::advance()
{
    if (_ch == '\n') {
        ++_curLine;
        _curColumn = 0;
    }
    SQInteger c = _read();
    // Zero and negative values both become 0, the end mark. Everything else is cut to a byte,
    // which keeps single-character tokens below 256, where the named tokens start.
    _ch = c > 0 ? int(static_cast<unsigned char>(c)) : 0;
    ++_curColumn;
}

void SQLexer::error(const std::string& message) const
{
    throw SQCompileError { message, line, column };
}

// Gives a token number back as text for messages. Values below 256 are the character itself, then
// come the keywords, then the operators and the tokens whose text varies, which are named by kind.
std::string SQLexer::tokenText(int token)
{
    if (token < 256)
        return std::string(1, char(token));
    // The table is keyed by text, so finding a number means a scan. No two keywords share a
    // number, so the map's unspecified order does not affect the answer.
    for (const auto& [name, tk] : keywords()) {
        if (tk == token)
            return name;
    }
    switch (token) {
    case TK_EOF:
        return "end of script";
    case TK_IDENTIFIER:
        return "IDENTIFIER";
    case TK_STRING_LITERAL:
        return "STRING_LITERAL";
    case TK_INTEGER:
        return "INTEGER";
    case TK_FLOAT:
        return "FLOAT";
    case TK_EQ:
        return "==";
    case TK_NE:
        return "!=";
    case TK_LE:
        return "<=";
    case TK_GE:
        return ">=";
    case TK_3WAYSCMP:
        return "<=>";
    case TK_AND:
        return "&&";
    case TK_OR:
        return "||";
    case TK_PLUSPLUS:
        return "++";
    case TK_MINUSMINUS:
        return "--";
    case TK_PLUSEQ:
        return "+=";
    case TK_MINUSEQ:
        return "-=";
    case TK_MULEQ:
        return "*=";
    case TK_DIVEQ:
        return "/=";
    case TK_MODEQ:
        return "%=";
    case TK_NEWSLOT:
        return "<-";
    case TK_SHIFTL:
        return "<<";
    case TK_SHIFTR:
        return ">>";
    case TK_USHIFTR:
        return ">>>";
    case TK_DOUBLE_COLON:
        return "::";
    case TK_VARPARAMS:
        return "...";
    case TK_ATTR_OPEN:
        return "</";
    case TK_ATTR_CLOSE:
        return "/>";
    default:
        return "?";
    }
}

void SQLexer::skipBlockComment()
{
    for (;;) {
        if (_ch == 0)
            error("missing \"*/\" in comment");
        if (_ch == '*') {
            advance();
            if (_ch == '/') {
                advance();
                return;
            }
            continue;
        }
        advance();
    }
}

int SQLexer::next()
{
    // `line` still holds the start of the previous token here and is overwritten in the loop
    // below, so it has to be saved first.
    prevLine = line;
    newlineBefore = false;
    for (;;) {
        // Taken again on each turn, so that blanks and comments skipped on the way do not count
        // and the position is that of the token's own first character.
        line = _curLine;
        column = _curColumn;
        switch (_ch) {
        case 0:
            // Nothing is consumed at the end, so further calls keep answering TK_EOF without
            // asking _read for more.
            return token = TK_EOF;
        case '\n':
            newlineBefore = true;
            advance();
            continue;
        case ' ':
        case '\t':
        case '\r':
        case '\f':
        case '\v':
            advance();
            continue;
        case '#':
            // Stops on the newline without taking it, so the '\n' case above still sees it and
            // sets newlineBefore. The "//" comment below does the same.
            while (_ch != '\n' && _ch != 0)
                advance();
            continue;
        case '/':
            advance();
            if (_ch == '*') {
                advance();
                skipBlockComment();
                continue;
            }
            if (_ch == '/') {
                while (_ch != '\n' && _ch != 0)
                    advance();
                continue;
            }
            if (_ch == '=') {
                advance();
                return token = TK_DIVEQ;
            }
            if (_ch == '>') {
                advance();
                return token = TK_ATTR_CLOSE;
            }
            return token = '/';
        case '=':
            advance();
            if (_ch == '=') {
                advance();
                return token = TK_EQ;
            }
            return token = '=';
        case '<':
            // The longest operator wins, with no regard to spacing or meaning: "a<-1" gives a,
            // TK_NEWSLOT and 1, not a comparison with a negative number.
            advance();
            if (_ch == '=') {
                advance();
                if (_ch == '>') {
                    advance();
                    return token = TK_3WAYSCMP;
                }
                return token = TK_LE;
            }
            if (_ch == '-') {
                advance();
                return token = TK_NEWSLOT;
            }
            if (_ch == '<') {
                advance();
                return token = TK_SHIFTL;
            }
            if (_ch == '/') {
                advance();
                return token = TK_ATTR_OPEN;
            }
            return token = '<';
        case '>':
            advance();
            if (_ch == '=') {
                advance();
                return token = TK_GE;
            }
            // There is no token for ">>=", which comes out as TK_SHIFTR followed by '='.
            if (_ch == '>') {
                advance();
                if (_ch == '>') {
                    advance();
                    return token = TK_USHIFTR;
                }
                return token = TK_SHIFTR;
            }
            return token = '>';
        case '!':
            advance();
            if (_ch == '=') {
                advance();
                return token = TK_NE;
            }
            return token = '!';
        case '@':
            advance();
            // Only a double quote directly after the '@' starts a verbatim string; otherwise '@'
            // is a token of its own.
            if (_ch == '"')
                return readString('"', true);
            return token = '@';
        case '"':
        case '\'':
            // The opening quote is passed as the delimiter, so the other kind of quote may stand
            // unescaped inside the literal.
            return readString(_ch, false);
        case '&':
            advance();
            if (_ch == '&') {
                advance();
                return token = TK_AND;
            }
            return token = '&';
        case '|':
            advance();
            if (_ch == '|') {
                advance();
                return token = TK_OR;
            }
            return token = '|';
        case ':':
            advance();
            if (_ch == ':') {
                advance();
                return token = TK_DOUBLE_COLON;
            }
            return token = ':';
        case '*':
            advance();
            if (_ch == '=') {
                advance();
                return token = TK_MULEQ;
            }
            return token = '*';
        case '%':
            advance();
            if (_ch == '=') {
                advance();
                return token = TK_MODEQ;
            }
            return token = '%';
        case '-':
            advance();
            if (_ch == '=') {
                advance();
                return token = TK_MINUSEQ;
            }
            if (_ch == '-') {
                advance();
                return token = TK_MINUSMINUS;
            }
            return token = '-';
        case '+':
            advance();
            if (_ch == '=') {
                advance();
                return token = TK_PLUSEQ;
            }
            if (_ch == '+') {
                advance();
                return token = TK_PLUSPLUS;
            }
            return token = '+';
        case '.':
            advance();
            // Two dots have no meaning of their own, so a third is required. A number cannot start
            // with a dot either: ".5" becomes '.' and the integer 5.
            if (_ch == '.') {
                advance();
                if (_ch != '.')
                    error("invalid token '..'");
                advance();
                return token = TK_VARPARAMS;
            }
            return token = '.';
        case '{':
        case '}':
        case '(':
        case ')':
        case '[':
        case ']':
        case ';':
        case ',':
        case '?':
        case '^':
        case '~': {
            // Copied first, because advance() replaces _ch with the character after the token.
            int c = _ch;
            advance();
            return token = c;
        }
        default:
            if (isDigit(_ch))
                return readNumber();
            if (isIdentStart(_ch))
                return readIdentifier();
            error(std::string("unexpected character '") + char(_ch) + "'");
        }
    }
}

// `text` is filled for keywords as well as identifiers, and the next identifier or string
// overwrites it, so a caller that needs it longer must copy it before calling next() again.
int SQLexer::readIdentifier()
{
    text.clear();
    while (isIdentStart(_ch) || isDigit(_ch)) {
        text += char(_ch);
        advance();
    }
    auto it = keywords().find(text);
    return token = it != keywords().end() ? it->second : TK_IDENTIFIER;
}

// Decides the base from the prefix: "0x" is hexadecimal, a zero followed by another digit is
// octal, the rest is decimal and may turn into a float. A sign is never part of the number, as '-'
// and '+' are tokens of their own.
int SQLexer::readNumber()
{
    std::string digits;
    if (_ch == '0') {
        advance();
        if (_ch == 'x' || _ch == 'X') {
            advance();
            SQUnsignedInteger v = 0;
            int n = 0;
            while (isDigit(_ch) || (_ch >= 'a' && _ch <= 'f') || (_ch >= 'A' && _ch <= 'F')) {
                // Setting bit 0x20 turns an upper-case letter into lower case, so one formula
                // serves both. For "0x1F" v goes from 1 to 1 * 16 + 15 = 31.
                int d = isDigit(_ch) ? _ch - '0' : (_ch | 0x20) - 'a' + 10;
                v = v * 16 + SQUnsignedInteger(d);
                ++n;
                advance();
            }
            if (n == 0)
                error("expected hex digits after '0x'");
            // Digits are counted, not the value, so leading zeros use up the limit too:
            // "0x000000001" is refused.
            if (n > 8)
                error("too many digits for an Hex number");
            intValue = SQInteger(v);
            return token = TK_INTEGER;
        }
        if (isDigit(_ch)) {
            SQUnsignedInteger v = 0;
            while (_ch >= '0' && _ch <= '7') {
                v = v * 8 + SQUnsignedInteger(_ch - '0');
                advance();
            }
            // The loop stops at the first 8 or 9, which makes "08" an error instead of the two
            // numbers 0 and 8. "017" passes and gives 1 * 8 + 7 = 15.
            if (isDigit(_ch))
                error("invalid octal number");
            intValue = SQInteger(v);
            return token = TK_INTEGER;
        }
        // The zero was consumed while looking for a prefix, so it is put back into the text to be
        // converted.
        digits.push_back('0');
    }
    bool isFloat = false;
    while (isDigit(_ch)) {
        digits += char(_ch);
        advance();
    }
    // No digit is required after the dot, so "1." is the float 1.
    if (_ch == '.') {
        isFloat = true;
        digits += '.';
        advance();
        while (isDigit(_ch)) {
            digits += char(_ch);
            advance();
        }
    }
    if (_ch == 'e' || _ch == 'E') {
        isFloat = true;
        digits += 'e';
        advance();
        if (_ch == '+' || _ch == '-') {
            digits += char(_ch);
            advance();
        }
        // strtod would stop before an exponent without digits and quietly accept the rest, so the
        // check has to be made here.
        if (!isDigit(_ch))
            error("exponent expected");
        while (isDigit(_ch)) {
            digits += char(_ch);
            advance();
        }
    }
    if (isFloat) {
        floatValue = SQFloat(strtod(digits.c_str(), nullptr));
        return token = TK_FLOAT;
    }
    intValue = SQInteger(SQUnsignedInteger(strtoull(digits.c_str(), nullptr, 10)));
    return token = TK_INTEGER;
}

// Reads all three quoted forms, starting on the opening quote. `text` receives the contents after
// escapes are resolved and may contain zero bytes, so its length is text.size().
int SQLexer::readString(int delimiter, bool verbatim)
{
    text.clear();
    advance();
    for (;;) {
        if (_ch == 0)
            error("unfinished string");
        // Only verbatim strings may run over several lines.
        if (_ch == '\n' && !verbatim)
            error("newline in a constant");
        if (_ch == delimiter) {
            advance();
            // The quote must be consumed before it is known whether it closes the string. In a
            // verbatim one a doubled quote stands for a single one: @"a""b" holds a"b.
            if (verbatim && _ch == delimiter) {
                text += char(delimiter);
                advance();
                continue;
            }
            break;
        }
        if (_ch == '\\' && !verbatim) {
            advance();
            switch (_ch) {
            case 't':
                text += '\t';
                break;
            case 'a':
                text += '\a';
                break;
            case 'b':
                text += '\b';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 'v':
                text += '\v';
                break;
            case 'f':
                text += '\f';
                break;
            case '0':
                text += '\0';
                break;
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case '\'':
                text += '\'';
                break;
            case 'x': {
                advance();
                int v = 0, n = 0;
                // Takes at most two digits, so v stays within 0 to 255: "\x414" is the byte 65
                // followed by the character 4.
                while (n < 2 && (isDigit(_ch) || ((_ch | 0x20) >= 'a' && (_ch | 0x20) <= 'f'))) {
                    v = v * 16 + (isDigit(_ch) ? _ch - '0' : (_ch | 0x20) - 'a' + 10);
                    ++n;
                    advance();
                }
                if (n == 0)
                    error("hexadecimal number expected");
                text += char(v);
                // The digits are already behind _ch, so the advance() after the switch must be
                // skipped, or it would swallow the next character.
                continue;
            }
            default:
                error("unrecognised escaper char");
            }
            advance();
            continue;
        }
        text += char(_ch);
        advance();
    }
    if (delimiter == '\'') {
        // A single-quoted literal is an integer and must come to exactly one byte after escapes:
        // 'A' gives 65, while '' and 'ab' are refused. The cast below makes '\xff' 255 and not a
        // negative number.
        if (text.size() != 1)
            error("invalid character");
        intValue = SQInteger(static_cast<unsigned char>(text[0]));
        return token = TK_INTEGER;
    }
    return token = TK_STRING_LITERAL;
}
