#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Imaging/ExportInfo.hpp"
#include "Zeltara/Views/ImageCanvas.hpp"

class QComboBox;
class QLabel;
class QToolButton;

namespace zeltara {

struct RadiographState;

// One pane of the radiograph viewer: a header (title and position, or while comparing the
// pane's letter and a picture picker), the metadata line and the mirror switch, over the
// picture's canvas. Main thread only.
class RadiographPane final : public QWidget {
public:
    struct Actions {
        std::function<void(int position)> choose;  // the header's picker
        std::function<void(bool)> mirror;
    };

    RadiographPane(int index, const std::vector<std::string>& titles, Actions actions, ImageDecoder* decoder,
                   QWidget* parent = nullptr);

    // Shows the state; `file` is the pane's picture (none without a library).
    void show(const RadiographState& state, const std::optional<std::filesystem::path>& file,
              const exportinfo::Entries& info);
    ImageCanvas& canvas() { return *canvas_; }
    QString metadataShown() const;
    QString metadataToolTip() const;
    bool mirroredWarningShown() const;

    bool outlined() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitMetadata();

    int index_;
    std::vector<std::string> titles_;
    Actions actions_;
    std::string metadata_;
    bool updating_ = false;

    QLabel* letter_;
    QComboBox* picker_;
    QLabel* title_;
    QLabel* position_;
    QLabel* metadataLabel_;
    QToolButton* mirror_;
    ImageCanvas* canvas_;
    QWidget* mirroredBadge_;
    QWidget* outline_;
};

}  // namespace zeltara
