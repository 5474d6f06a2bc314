#pragma once

#include <QWidget>

#include <string_view>

namespace zeltara {

// The text of one page: prose as plain text and pipe tables as aligned grids, stacked
// 10 points apart. Nothing else in the text is interpreted. Main thread only.
class PageTextView final : public QWidget {
public:
    explicit PageTextView(std::string_view text, QWidget* parent = nullptr);
};

}  // namespace zeltara
