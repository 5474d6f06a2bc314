#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "Zeltara/DocumentDetail/DocumentBanner.hpp"
#include "Zeltara/Model/DocRow.hpp"

class QGridLayout;
class QLabel;
class QLineEdit;

namespace zeltara {

class AppModel;

// The tinted strip under the document header that says why the document needs attention (or,
// for an imported measurement log, what became of it), with the actions that resolve it. Built for one banner kind; the pane builds another when
// the kind changes. The password field edits the pane's password through `password`.
// Main thread only.
class StatusBanner final : public QWidget {
public:
    struct Password {
        std::function<std::string()> get;
        std::function<void(std::string)> set;
        std::function<void()> unlock;
        // The unlocked banner's text: where the last Unlock saved the password.
        std::string saved;
    };

    StatusBanner(AppModel& model, const DocRow& row, BannerKind kind, Password password, QWidget* parent = nullptr);

    // The password field of the locked banner, none for other banners.
    QLineEdit* passwordField() const { return field_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build(BannerKind kind);
    void buildLocked();
    // Wide: one row; narrow: the label above the controls.
    void arrangeLocked();

    AppModel& model_;
    DocRow row_;
    Password password_;
    BannerKind kind_;
    QLineEdit* field_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QWidget* lockLabel_ = nullptr;
    QWidget* lockControls_ = nullptr;
    bool wide_ = true;
};

}  // namespace zeltara
