#pragma once

// The unattended export: with the launch argument "exportSummary" FILE, once a library is
// open, waits a moment, builds the summary off the GUI thread, writes its checked one-page
// PDF to FILE and logs "Wrote visit summary to " FILE or "Visit summary export failed: " and
// the reason, which also goes to standard error. A run whose library cannot be opened (or
// that has none chosen) fails the same way. A summary from an index the run had to make anew
// from the record files names on standard error what that index could not bring back (each
// measurement log and Apple Health export, to import again), and from an index whose scan in
// this run passed over files or folders (a name that is not UTF-8, a folder that cannot be
// listed, a file that cannot be read) names each of those. SIGTERM or SIGINT, from the run's
// first moment, ends it without a file: "stopped by SIGTERM; no summary was written." Then
// the application ends: with exit status 0 once the file is complete in its place, 3 when it
// is in place but lacks what could not be brought back or was passed over, 1 after a failure
// or a stop. Main thread; the work lives as long as `context`.

#include <chrono>

class QObject;

namespace zeltara {
class AppModel;
}

namespace zeltara::visitsummary {

void exportSummaryIfAsked(AppModel& model, QObject& context,
                          std::chrono::milliseconds wait = std::chrono::seconds(1));

}  // namespace zeltara::visitsummary
