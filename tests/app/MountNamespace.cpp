/*
 * Finds by trial which `unshare` arguments work here: each way runs a shell that exits at once,
 * and the first to succeed is returned.
 */
#include "tests/app/MountNamespace.hpp"

#include <QProcess>

#include "tests/support/Patience.hpp"

namespace zeltara::test {

std::optional<QStringList> mountNamespace() {
    for (const QStringList& way : {QStringList{"--mount", "--propagation", "private"},
                                   QStringList{"--user", "--map-root-user", "--mount", "--propagation", "private"}}) {
        QProcess probe;
        probe.start("unshare", way + QStringList{"sh", "-c", "exit 0"});
        // Also false when `unshare` could not be started, so the next way is tried.
        if (probe.waitForFinished(static_cast<int>(zelt::test::patience.count())) &&
            probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return way;
    }
    return std::nullopt;
}

}  // namespace zeltara::test
