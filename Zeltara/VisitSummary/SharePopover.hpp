#pragma once

// The share choices: one check box per cited document, all ticked when opened, the count of
// the ticked ones and "Create Package…". A popup under the Share Package button. Main thread.

#include <QFrame>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Zeltara/VisitSummary/SharePackage.hpp"

class QLabel;
class QVBoxLayout;

namespace zeltara::visitsummary {

class SharePopover final : public QFrame {
public:
    // `popup` false lays it over the parent as a child instead (for pictures of the sheet).
    SharePopover(std::vector<ShareDocument> cited, std::set<std::string>& chosen, std::function<void()> create,
                 bool popup, QWidget* parent);

    QString countText() const;

private:
    void refreshCount();

    std::vector<ShareDocument> cited_;
    std::set<std::string>& chosen_;
    QLabel* count_ = nullptr;
};

}  // namespace zeltara::visitsummary
