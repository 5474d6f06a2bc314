#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>

namespace zeltara::quicklook {

// A picture scaled to fit the widget, never beyond its own size. The file is decoded once on
// the thread pool through the shared ImageDecoder, already reduced to at most `bound` pixels on its longer side and turned as
// its orientation tag says; a resize scales that reduced copy, never the file. Main thread only.
class FittedImage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int bound = 2560;

    // `failed` is called when the file cannot be decoded, with the words of the refusal of a
    // picture cut short or corrupt (empty for any other failure).
    FittedImage(const std::filesystem::path& file, std::function<void(const QString& damage)> failed,
                QWidget* parent = nullptr);

    bool isLoaded() const { return !image_.isNull(); }
    // The decoded (reduced) picture's size.
    QSize decodedSize() const { return image_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QPixmap scaled_;  // for the size last painted
};

}  // namespace zeltara::quicklook
