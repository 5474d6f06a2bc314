#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "ZeltCore/imaging/ImagingStudy.hpp"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zeltara {

class AppModel;
class FlowLayout;
class ModeCardButton;
class ViewerHost;

// One imaging study: the header (title, "Show in File Manager", facts, document links, mode
// cards), a divider and the chosen mode's content: pictures, slices, the DICOM viewer, the
// information pane or a 3D viewer. The mode is chosen when the detail first comes on screen,
// from the model's pending mode request or the study's first card, and again whenever a new
// request arrives; a request is used once. The 3D viewer, once shown, stays (hidden) while
// other modes show, and shows every 3D mode of the study. Main thread only.
class StudyDetail final : public QWidget {
public:
    StudyDetail(AppModel& model, zelt::ImagingStudy study, QWidget* parent = nullptr);

    const zelt::ImagingStudy& study() const { return study_; }
    // A reload that kept the study: new header and cards, the mode and its viewer kept unless
    // the data it shows changed.
    void setStudy(zelt::ImagingStudy study);
    const std::string& mode() const { return mode_; }
    void setMode(const std::string& mode);
    // The content of the chosen mode (none before the first request has run).
    QWidget* content() const { return content_; }
    std::vector<ModeCardButton*> cardButtons() const { return cardButtons_; }
    // The header's document link buttons.
    std::vector<QWidget*> documentLinks() const { return links_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyRequest(bool initial);
    void buildHeader();
    void showContent();
    QWidget* makeContent();
    bool is3DMode() const;
    std::string contentKey() const;

    AppModel& model_;
    zelt::ImagingStudy study_;
    std::string mode_;
    std::string shownKey_;
    bool started_ = false;
    QVBoxLayout* header_ = nullptr;
    QWidget* headerHost_ = nullptr;
    QStackedWidget* contentHost_ = nullptr;
    QWidget* content_ = nullptr;
    ViewerHost* viewer_ = nullptr;  // in contentHost_ once made
    std::vector<ModeCardButton*> cardButtons_;
    std::vector<QWidget*> links_;
};

}  // namespace zeltara
