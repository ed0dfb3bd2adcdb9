#pragma once

// What a decoder warned of while it read one file. Every warning is counted, but only the first
// few are logged, naming the file, and then how many more came: a damaged file can warn once a
// block, and a hundred thousand lines of it would fill the run's log and say nothing more.
//
// Decoders that leave by long jumps hold this in the frame they jump to, so it holds only plain
// values.

namespace ImageLib {

struct DecoderWarnings {
    // How many of a file's warnings are logged.
    static constexpr int kLogged = 3;

    // decoder names the library in the log ("libjpeg warning"); file is the file's name. A quiet
    // tally counts and logs nothing (the same bytes decoded again warn again).
    static DecoderWarnings For(const char* decoder, const char* file, bool quiet);

    // Counts the warning and logs its text when it is among the first few.
    void Warn(const char* text);
    // Logs how many warnings were left out of the log, if any.
    void LogUnlisted() const;

    const char* decoder;
    const char* file;
    int count;
    bool quiet;
};

} // namespace ImageLib
