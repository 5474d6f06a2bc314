#pragma once

#include <QWidget>

#include <vector>

#include "Zeltara/Model/DocRow.hpp"

class QHBoxLayout;
class QLineEdit;

namespace zeltara {
class AppModel;
}

namespace zeltara::documents {

// The one-line editor of the tags of one or more documents: removable chips, an add field and
// up to eight suggestions. Every change goes to the open library, then the model reloads; the
// host passes the new rows with `setDocuments`. Main thread only.
class TagEditor final : public QWidget {
    Q_OBJECT
public:
    TagEditor(AppModel& model, std::vector<DocRow> docs, QWidget* parent = nullptr);

    void setDocuments(std::vector<DocRow> docs);
    QLineEdit* addField() const { return field_; }

    // The actions of the controls, also used by tests.
    void removeTag(const std::string& tag);
    void addTyped();
    void addTag(const std::string& tag);

private:
    void rebuild();
    std::vector<std::string> ids() const;

    AppModel& model_;
    std::vector<DocRow> docs_;
    QHBoxLayout* row_ = nullptr;
    QLineEdit* field_ = nullptr;
    std::vector<QWidget*> built_;
};

}  // namespace zeltara::documents
