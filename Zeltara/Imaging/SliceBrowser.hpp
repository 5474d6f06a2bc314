#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/imaging/ImageStack.hpp"
#include "Zeltara/Views/DecodedImage.hpp"

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace zeltara {

class AppModel;
class ImageDecoder;
class SliceArea;

// Pages through an exported slice series: a series picker, previous/next, a counter, the
// slice on black, a slider. Slices are decoded off the main thread through the shared decoder;
// the two neighbours of the shown slice are decoded ahead. A decode that has not begun by the
// time its slice is no longer the shown one (or a neighbour) is dropped, so paging fast through
// a long series queues no work. Main thread only, apart
// from the ahead-decodes, which share only `Position` (behind its mutex) with it.
class SliceBrowser final : public QWidget {
public:
    SliceBrowser(AppModel& model, std::vector<zelt::ImageStack> stacks, QWidget* parent = nullptr,
                 ImageDecoder* decoder = nullptr);

    const std::string& stackID() const { return stackID_; }
    int index() const { return index_; }
    // The chosen stack, or none.
    const zelt::ImageStack* stack() const;
    SliceArea& area() { return *area_; }

    void chooseStack(const std::string& id);
    void step(int delta);
    void setIndex(int index);
    // Hands the shown slice to the desktop's image viewer.
    void openSlice() const;
    // Ahead-decodes started so far, and decodes (shown or ahead) dropped because their slice
    // was no longer wanted when they began.
    int aheadDecodesStarted() const { return aheadStarted_; }
    int decodesDropped() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Position {
        mutable std::mutex mutex;
        std::string stack;
        int index = 0;
        int dropped = 0;
    };

    std::optional<std::filesystem::path> sliceFile(int index) const;
    void load();
    void shown(int index, const std::string& id, const DecodeOutcome& decoded);
    void preDecode(int index);
    void refresh();

    AppModel& model_;
    std::vector<zelt::ImageStack> stacks_;
    ImageDecoder& decoder_;
    std::string stackID_;
    int index_ = 0;
    std::shared_ptr<Position> position_ = std::make_shared<Position>();
    int aheadStarted_ = 0;
    bool refreshing_ = false;

    QComboBox* picker_;
    QToolButton* previous_;
    QLabel* counter_;
    QToolButton* next_;
    QToolButton* open_;
    SliceArea* area_;
    QSlider* slider_;
};

}  // namespace zeltara
