#pragma once

#include <QAbstractButton>
#include <QImage>

#include <filesystem>
#include <optional>
#include <string>

namespace zeltara {

// One picture of the radiograph viewer's gallery: its thumbnail on black, outlined while it is
// selected and badged with its pane's letter while comparing, and its title below. Main thread only.
class GalleryItem final : public QAbstractButton {
public:
    GalleryItem(std::optional<std::filesystem::path> path, const QString& title, QWidget* parent = nullptr);

    // Small while comparing.
    void setCompact(bool compact);
    void setSelection(bool selected, const std::string& badge);
    bool selected() const { return selected_; }
    const std::string& badge() const { return badge_; }
    // Null until the picture is decoded, and for a file that is no picture.
    const QImage& thumbnail() const { return thumbnail_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int side() const { return compact_ ? 64 : 104; }
    int titleWidth() const { return compact_ ? 68 : 104; }
    QFont titleFont() const;
    QRect titleRect() const;

    std::optional<std::filesystem::path> path_;
    QImage thumbnail_;
    bool compact_ = false;
    bool selected_ = false;
    std::string badge_;
};

}  // namespace zeltara
