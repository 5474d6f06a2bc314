#pragma once

class QLayout;

namespace zeltara::documents {

// Removes every item of a layout; its widgets are deleted once control returns to the event
// loop, so a button may clear the layout that holds it.
void clearLayout(QLayout& layout);

}  // namespace zeltara::documents
