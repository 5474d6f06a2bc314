#pragma once

// A segmented picker: a row of joined buttons of which exactly one is chosen, drawn in the
// accent colour with white text so that the choice reads in light and dark. Its options are
// raw values with titles; the host stores the value. Main thread only.

#include <QWidget>

#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;

namespace zeltara {

class SegmentedControl final : public QWidget {
    Q_OBJECT
public:
    struct Option {
        std::string value;
        QString title;
    };

    // `label` names the control for assistive technologies (the label itself is not shown).
    SegmentedControl(const QString& label, std::vector<Option> options, QWidget* parent = nullptr);

    const std::string& value() const { return value_; }
    // Chooses the segment of `value` without a signal; a value without a segment chooses none.
    void setValue(const std::string& value);
    // The segment of a value, or none.
    QAbstractButton* segment(const std::string& value) const;

signals:
    // The user chose another segment.
    void valueChanged(const std::string& value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    std::vector<Option> options_;
    std::vector<QAbstractButton*> buttons_;
    QButtonGroup* group_;
    std::string value_;
    bool restyling_ = false;
};

}  // namespace zeltara
