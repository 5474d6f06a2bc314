/*
 * Builds a row of joined tool buttons, one for each option, and keeps the chosen raw value beside
 * their checked states. Clicks and the host's calls both go through setValue(), which brings the
 * buttons into line with the value; a click also emits valueChanged when the value differs. One
 * style sheet on the control colours all segments and is rebuilt when the palette changes.
 */
#include "Zeltara/Views/SegmentedControl.hpp"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include "Zeltara/Views/Look.hpp"

namespace zeltara {

SegmentedControl::SegmentedControl(const QString& label, std::vector<Option> options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), group_(new QButtonGroup(this)) {
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Exclusivity comes from setValue() instead, which checks the matching segment and unchecks
    // the rest.
    group_->setExclusive(false);  // setValue may leave every segment off
    for (std::size_t i = 0; i < options_.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(options_[i].title);
        button->setAccessibleName(options_[i].title);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        // The style sheet selects on this property to round the outer corners, so its words must
        // match those in restyle().
        button->setProperty("segment", QString::fromLatin1(i == 0 ? "first" : i + 1 == options_.size() ? "last" : "middle"));
        group_->addButton(button);
        row->addWidget(button);
        // Kept in the order of options_: setValue() and segment() use one index for both.
        buttons_.push_back(button);
        connect(button, &QToolButton::clicked, this, [this, value = options_[i].value] {
            // Compared before setValue() overwrites value_. Qt has already toggled the button by
            // now, so a click on the chosen segment has switched it off; setValue() switches it on
            // again and no signal follows.
            const bool changed = value != value_;
            setValue(value);
            if (changed) emit valueChanged(value);
        });
    }
    restyle();
}

void SegmentedControl::setValue(const std::string& value) {
    value_ = value;
    for (std::size_t i = 0; i < options_.size(); ++i) buttons_[i]->setChecked(options_[i].value == value);
}

QAbstractButton* SegmentedControl::segment(const std::string& value) const {
    for (std::size_t i = 0; i < options_.size(); ++i) {
        if (options_[i].value == value) return buttons_[i];
    }
    return nullptr;
}

void SegmentedControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Setting a style sheet can itself bring a palette change; the flag keeps that from starting
    // another restyle.
    if (event->type() == QEvent::PaletteChange && !restyling_) restyle();
}

// The colours are written into the sheet as fixed text, so they stay as they are until this runs
// again.
void SegmentedControl::restyle() {
    restyling_ = true;
    const QString border = look::color(SystemColor::separator).name();
    const QString background = look::color(SystemColor::controlBackground).name();
    const QString text = look::color(SystemColor::text).name();
    const QString accent = look::color(SystemColor::accent).name();
    // Segments have no left border except the first, so that two neighbours share one line instead
    // of showing a double one.
    setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; background: %2; color: %3; padding: 3px 10px; "
                                 "border-left-width: 0px; }"
                                 "QToolButton[segment=\"first\"] { border-left-width: 1px; border-top-left-radius: 5px; "
                                 "border-bottom-left-radius: 5px; }"
                                 "QToolButton[segment=\"last\"] { border-top-right-radius: 5px; "
                                 "border-bottom-right-radius: 5px; }"
                                 "QToolButton:checked { background: %4; color: white; border-color: %4; }")
                      .arg(border, background, text, accent));
    restyling_ = false;
}

}  // namespace zeltara
