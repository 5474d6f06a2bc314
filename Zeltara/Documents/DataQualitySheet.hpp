#pragma once

#include <QDialog>

#include <set>
#include <string>
#include <vector>

#include "ZeltCore/clinical/DataQualitySection.hpp"

class QStackedWidget;
class QVBoxLayout;

namespace zeltara {
class AppModel;
}

namespace zeltara::documents {

// The data-quality review: a summary of chips and one card per section whose findings open
// the document page or the measurement they concern. The review runs in the background on a
// read-only library each time the sheet opens (ScreenLoad); the sheet changes no data. Main
// thread only.
class DataQualitySheet final : public QDialog {
    Q_OBJECT
public:
    DataQualitySheet(AppModel& model, QWidget* parent = nullptr);

    bool loading() const { return loading_; }
    const std::set<std::string>& expanded() const { return expanded_; }
    // The review arrived (the background task and tests call this).
    void showReview(std::vector<zelt::DataQuality::Section> sections);
    void toggle(const std::string& sectionID);
    void choose(const zelt::DataQuality::Finding& finding);

private:
    void rebuild();
    QWidget* sectionCard(const zelt::DataQuality::Section& section, QWidget* parent);

    AppModel& model_;
    std::vector<zelt::DataQuality::Section> sections_;
    std::set<std::string> expanded_;
    bool loading_ = true;
    QStackedWidget* body_ = nullptr;
    QWidget* review_ = nullptr;
    QVBoxLayout* reviewColumn_ = nullptr;
};

}  // namespace zeltara::documents
