#pragma once

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "Zeltara/Background/NewestJob.hpp"

namespace zeltara {

// A small picture of an image file on black, or a "photo" placeholder while there is none.
// A decode that finishes after the view was given another file is dropped. Main thread only.
class Thumbnail final : public QWidget {
public:
    Thumbnail(std::optional<std::filesystem::path> path, int maxPixel, QWidget* parent = nullptr);

    void setPath(std::optional<std::filesystem::path> path);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    std::optional<std::filesystem::path> path_;
    int maxPixel_;
    QImage image_;
    NewestJob job_{this, JobPriority::visible};
};

}  // namespace zeltara
