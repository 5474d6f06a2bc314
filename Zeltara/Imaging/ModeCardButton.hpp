#pragma once

#include <QAbstractButton>

#include <filesystem>
#include <optional>

#include "Zeltara/Imaging/ModeCard.hpp"

namespace zeltara {

// One mode card of the study detail: a 50 × 40 picture (the card's thumbnail, else its icon on
// a grey field) with a "3D" badge for a 3D viewer, the title over the subtitle, on a rounded
// tint that turns to the accent colour while the card is checked. `thumbnail` is the full path
// of the card's picture, none without one (or without an open library). Main thread only.
class ModeCardButton final : public QAbstractButton {
public:
    ModeCardButton(ModeCard card, std::optional<std::filesystem::path> thumbnail, QWidget* parent = nullptr);

    const ModeCard& card() const { return card_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ModeCard card_;
    std::optional<std::filesystem::path> thumbnail_;
    bool requested_ = false;
};

}  // namespace zeltara
