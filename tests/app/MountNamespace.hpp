#pragma once

// A mount namespace of the program's own, for the tests that let the program see a folder
// otherwise than the test does (read-only, a small disk in its place).

#include <QStringList>

#include <optional>

namespace zeltara::test {

// How `unshare` gives a child a mount namespace here: plainly when privileged, else inside a
// user namespace in which the child is root; none when the system lets a test do neither.
std::optional<QStringList> mountNamespace();

}  // namespace zeltara::test
