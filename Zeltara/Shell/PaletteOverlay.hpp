#pragma once

#include <QWidget>

namespace zeltara {

class AppModel;
class CommandPalette;

// Dims the screens under the command palette; a click on the dimmed area closes the palette.
class PaletteOverlay final : public QWidget {
    Q_OBJECT
public:
    PaletteOverlay(AppModel& model, QWidget* parent);

    CommandPalette& palette() const { return *palette_; }
    // Follows the model's `showPalette`.
    void update();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    AppModel& model_;
    CommandPalette* palette_ = nullptr;
};

}  // namespace zeltara
