#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>

class QLabel;
class QSlider;
class QToolButton;

namespace zeltara {

// The DICOM viewer's row under the image: previous, the slider over the series, next and the
// position "n / count". It shows what its owner hands it and reports the user's moves; a
// position it is handed reports nothing. Main thread only.
class DicomSliderRow final : public QWidget {
public:
    explicit DicomSliderRow(QWidget* parent = nullptr);

    void setPosition(int index, std::size_t count);

    // Previous (-1) or next (+1).
    std::function<void(int delta)> stepped;
    std::function<void(int index)> indexChosen;

private:
    QToolButton* previous_ = nullptr;
    QSlider* slider_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* position_ = nullptr;
    bool updating_ = false;
};

}  // namespace zeltara
