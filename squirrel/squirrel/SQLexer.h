// Splits script text into tokens, tracking the line and column of each for error reports.
#pragma once

#include "squirrel/include/squirrel.h"

#include <functional>
#include <string>

enum SQToken {
    TK_EOF = 256,
    TK_IDENTIFIER,
    TK_STRING_LITERAL,
    TK_INTEGER,
    TK_FLOAT,
    // operators of more than one character
    TK_EQ,
    TK_NE,
    TK_LE,
    TK_GE,
    TK_3WAYSCMP,
    TK_AND,
    TK_OR,
    TK_PLUSPLUS,
    TK_MINUSMINUS,
    TK_PLUSEQ,
    TK_MINUSEQ,
    TK_MULEQ,
    TK_DIVEQ,
    TK_MODEQ,
    TK_NEWSLOT,
    TK_SHIFTL,
    TK_SHIFTR,
    TK_USHIFTR,
    TK_DOUBLE_COLON,
    TK_VARPARAMS,
    TK_ATTR_OPEN,
    TK_ATTR_CLOSE,
    // keywords
    TK_WHILE,
    TK_DO,
    TK_IF,
    TK_ELSE,
    TK_BREAK,
    TK_CONTINUE,
    TK_RETURN,
    TK_NULL,
    TK_FUNCTION,
    TK_LOCAL,
    TK_FOR,
    TK_FOREACH,
    TK_IN,
    TK_TYPEOF,
    TK_BASE,
    TK_DELETE,
    TK_TRY,
    TK_CATCH,
    TK_THROW,
    TK_CLONE,
    TK_YIELD,
    TK_RESUME,
    TK_SWITCH,
    TK_CASE,
    TK_DEFAULT,
    TK_THIS,
    TK_CLASS,
    TK_EXTENDS,
    TK_CONSTRUCTOR,
    TK_INSTANCEOF,
    TK_TRUE,
    TK_FALSE,
    TK_STATIC,
    TK_ENUM,
    TK_CONST,
    TK___LINE__,
    TK___FILE__
};

struct SQCompileError {
    std::string message;
    SQInteger line;
    SQInteger column;
};

class SQLexer {
public:
    // `read` returns the next character, or 0 at the end of the text.
    explicit SQLexer(std::function<SQInteger()> read);

    int next(); // reads the next token and returns it
    [[noreturn]] void error(const std::string& message) const;
    static std::string tokenText(int token);

    int token = 0;
    std::string text; // identifier or string contents
    SQInteger intValue = 0;
    SQFloat floatValue = 0;
    SQInteger line = 1; // of the current token
    SQInteger column = 1; // of the current token
    SQInteger prevLine = 1; // of the previous token
    bool newlineBefore = false; // a line break separates the current token from the previous one

private:
    void advance();
    void skipBlockComment();
    int readString(int delimiter, bool verbatim);
    int readNumber();
    int readIdentifier();

    std::function<SQInteger()> _read;
    int _ch = 0;
    SQInteger _curLine = 1;
    SQInteger _curColumn = 0;
};
