/*
 * Holds the one shared set of controls, created on first use.
 */
#include "Zeltara/Shell/ConversationControls.hpp"

namespace zeltara {

ConversationControls& conversationControls() {
    static ConversationControls controls;
    return controls;
}

}  // namespace zeltara
