#pragma once

// Faulty game content is reported in one way wherever it is met: logged, and given to the
// application's error report (its error list and box), which any thread may call. Without an
// application (tools, some tests) the log alone keeps it.

#include "vorn/core/String.h"

namespace Quodle {

void ReportContentError(const nstd::string& text);

// The same for a fault that is met again each time its file is asked for (a picture refused for
// its size, a font descriptor that does not load): the application hears of each once a run, the
// log of every meeting.
void ReportContentErrorOnce(const nstd::string& text);

// A content check run without an application hears every report, also one met again, on the
// thread that makes it. Null stops the hearing. Returns the listener it replaces.
using ContentErrorListener = void (*)(const nstd::string& text);
ContentErrorListener SetContentErrorListener(ContentErrorListener listener);

} // namespace Quodle
