#pragma once

// The program's command line as a list of words: at most 15, all kept in one 512-byte buffer. A
// double quote is never part of a word: an opening quote lets blanks into the word, a closing one
// ends it. A word that the buffer cannot hold whole is dropped, and so is everything after it.

#include <cstddef>
#include <string>

struct CommandLine {
    static constexpr int kMaxWords = 15;
    static constexpr std::size_t kBufferSize = 512;

    // Splits a whole command line (the program path first).
    explicit CommandLine(const char* line);

    char buffer[kBufferSize] = {};
    // The words, then a null entry.
    char* words[kMaxWords + 1] = {};
    int count = 0;
};

// The line a process is started with, made from the system's argument vector: every word quoted.
std::string JoinArguments(int argc, const char* const* argv);
