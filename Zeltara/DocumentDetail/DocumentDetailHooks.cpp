/*
 * Keeps the program's single set of document-pane hooks, empty at first.
 */
#include "Zeltara/DocumentDetail/DocumentDetailHooks.hpp"

namespace zeltara {

DocumentDetailHooks& documentDetailHooks() {
    static DocumentDetailHooks hooks;
    return hooks;
}

}  // namespace zeltara
