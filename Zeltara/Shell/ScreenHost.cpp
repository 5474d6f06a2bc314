/*
 * Stacks screen views in one widget and swaps which one is visible. Changes to the model's
 * selection or mounted set lead to apply(), which builds what is lacking through the factory and
 * then brings the target forward. Views built for later are shown behind it until a timer hides
 * them in backgroundStep().
 */
#include "Zeltara/Shell/ScreenHost.hpp"

#include <QTimer>

#include "Zeltara/Model/AppModel.hpp"

namespace zeltara {
namespace {

// Dynamic property that apply() puts on each view it builds; screenOf() reads it back to tell a
// screen's view from the widgets inside it.
constexpr const char* screenProperty = "zeltScreen";

}  // namespace

ScreenHost::ScreenHost(AppModel& model, ScreenFactory factory, QWidget* parent)
    : QWidget(parent), model_(model), factory_(std::move(factory)) {
    model_.selection.onChange(this, [this] { apply(); });
    model_.mounted.onChange(this, [this] { apply(); });
    apply();
}

QWidget* ScreenHost::screenView(SidebarItem screen) const {
    const auto found = hosts_.find(screen);
    return found == hosts_.end() ? nullptr : found->second.data();
}

std::optional<SidebarItem> ScreenHost::screenOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(screenProperty);
        if (value.isValid()) return static_cast<SidebarItem>(value.toInt());
    }
    return std::nullopt;
}

void ScreenHost::apply() {
    // No selection counts as the dashboard.
    const SidebarItem target = model_.selection().value_or(SidebarItem::dashboard);
    std::set<SidebarItem> wanted = model_.mounted();
    wanted.insert(target);
    for (const SidebarItem screen : wanted) {
        if (hosts_.count(screen)) continue;
        QWidget* view = factory_(screen, model_);
        view->setParent(this);
        view->setProperty(screenProperty, static_cast<int>(screen));
        view->setAutoFillBackground(true);
        view->setGeometry(rect());
        hosts_[screen] = view;
        if (screen == target) {
            // The new view stays hidden until the others have been hidden below, so two screens
            // are not shown on top of each other during the switch.
            view->hide();
            view->raise();
        } else {
            // Built behind the screen in front and visible for one layout pass.
            view->lower();
            view->show();
            QTimer::singleShot(backgroundStepMs, this, [this, screen] { backgroundStep(screen); });
        }
    }
    // A change of the mounted set alone ends here, as the front screen stays the same.
    if (shown_ == target) return;
    QWidget* front = screenView(target);
    if (!front) return;
    for (const auto& [screen, view] : hosts_) {
        if (view && view != front && !view->isHidden()) view->hide();
    }
    front->setGeometry(rect());
    front->show();
    shown_ = target;
}

void ScreenHost::backgroundStep(SidebarItem screen) {
    QWidget* view = screenView(screen);
    // If the user selected this screen before the timer fired, it is now in front and must stay
    // visible.
    if (!view || shown_ == screen) return;
    // Hiding a widget that holds the focus moves the focus on; the window keeps none of it.
    QWidget* focus = window()->focusWidget();
    const bool hadFocus = focus && view->isAncestorOf(focus);
    view->hide();
    if (hadFocus) window()->setFocus();
}

void ScreenHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const auto& [screen, view] : hosts_) {
        // No layout manages the views, so hidden ones are resized here too.
        if (view) view->setGeometry(rect());
    }
}

}  // namespace zeltara
