#pragma once

// The vaccinations tab: every vaccination the documents record, given or planned, in one box
// per vaccine family, latest family first, with a notice about unread protected certificates.
// It reads its own list off the GUI thread when shown and after every reload. Main thread only.

#include <QWidget>

#include "Zeltara/Clinical/VaccinationRules.hpp"

class QLabel;
class QVBoxLayout;

namespace zeltara {
class AppModel;
class ScreenLoadBase;
}  // namespace zeltara

namespace zeltara::clinical {

class VaccinationsView final : public QWidget {
    Q_OBJECT
public:
    explicit VaccinationsView(AppModel& model, QWidget* parent = nullptr);

    const VaccinationsData& data() const { return data_; }
    bool loaded() const { return loaded_; }
    ScreenLoadBase* load() const { return load_; }
    // Shows what a load brought (tests hand it data directly).
    void setData(VaccinationsData data);

private:
    void rebuild();

    AppModel& model_;
    VaccinationsData data_;
    bool loaded_ = false;
    QLabel* counts_;
    QVBoxLayout* body_;
    ScreenLoadBase* load_;
};

}  // namespace zeltara::clinical
