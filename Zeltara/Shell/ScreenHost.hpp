#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

#include "Zeltara/Model/SidebarItem.hpp"
#include "Zeltara/Shell/ScreenTable.hpp"

namespace zeltara {

class AppModel;

// Keeps every screen that was built alive and shows only the selected one, so each screen keeps
// its state for the whole run. Builds the selected screen and every screen of the model's
// `mounted` set once; screens built in the background take part in one layout pass before they
// are hidden. Main thread only.
class ScreenHost final : public QWidget {
    Q_OBJECT
public:
    static constexpr int backgroundStepMs = 250;

    ScreenHost(AppModel& model, ScreenFactory factory = buildScreen, QWidget* parent = nullptr);

    // The view of a screen, or none when it has not been built.
    QWidget* screenView(SidebarItem screen) const;
    std::optional<SidebarItem> shown() const { return shown_; }

    // The screen a widget lives on, found through its ancestors; none outside the host.
    static std::optional<SidebarItem> screenOf(const QWidget* widget);

    QSize sizeHint() const override { return {1100, 700}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void backgroundStep(SidebarItem screen);

    AppModel& model_;
    ScreenFactory factory_;
    std::map<SidebarItem, QPointer<QWidget>> hosts_;
    std::optional<SidebarItem> shown_;
};

}  // namespace zeltara
