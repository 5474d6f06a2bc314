#include "Zeltara/Model/ScreenLoadBase.hpp"

#include <QEvent>
#include <QVariant>

#include <optional>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/library/ReaderPool.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara {

ScreenLoadBase::ScreenLoadBase(AppModel& model, QObject& owner, Shown shown)
    : QObject(&owner), model_(model), owner_(owner), shown_(std::move(shown)) {
    if (!shown_) {
        shown_ = [this] {
            const QVariant visible = owner_.property("visible");
            return !visible.isValid() || visible.toBool();
        };
    }
    owner_.installEventFilter(this);
    model_.revision.onChange(this, [this] { request(); });
    // Another library: what was read belongs to the one before.
    model_.session.onChange(this, [this] { request(); });
    // An open that failed leaves nothing to wait for.
    model_.isOpening.onChange(this, [this] {
        if (waitingForOpen_ && !model_.isOpening()) request();
    });
    // Made for an owner on screen already: loads once the owner is complete.
    if (shown_())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (stale_) request();
            },
            Qt::QueuedConnection);
}

ScreenLoadBase::~ScreenLoadBase() { supersede(); }

bool ScreenLoadBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &owner_ && event->type() == QEvent::Show && stale_) request();
    return false;
}

void ScreenLoadBase::invalidate() { request(); }

void ScreenLoadBase::cancel() {
    supersede();
    ++generation_;
    stale_ = false;
    waitingForOpen_ = false;
}

void ScreenLoadBase::request() {
    // A hidden owner only remembers: a run of reloads does not make every hidden screen query.
    if (!shown_()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    start();
}

void ScreenLoadBase::supersede() {
    if (running_) running_->request_stop();
    running_.reset();
}

void ScreenLoadBase::start() {
    supersede();
    waitingForOpen_ = false;
    Source source{model_.session(), nullptr, {}, model_.clock().now()};
    if (!source.session) source.library = model_.readingLibrary();
    if (!source.session && !source.library) {
        if (model_.isOpening()) {
            waitingForOpen_ = true;  // the session's arrival starts it
            stale_ = true;
            return;
        }
        ++generation_;
        applyNothing();
        return;
    }
    running_ = std::make_shared<std::stop_source>();
    source.stop = running_->get_token();
    ++started_;
    startJob(++generation_, std::move(source));
}

bool ScreenLoadBase::read(const Source& source, const std::function<void(const ReadContext&)>& body,
                          zelt::ReadFailures& failures) {
    try {
        std::optional<zelt::ReaderPool::Lease> lease;
        zelt::Library* library = source.library.get();
        if (source.session) {
            lease.emplace(source.session->readers().lease(source.stop));
            library = &lease->library();
        }
        body(ReadContext{*library, library->db(), source.stop, failures, source.now});
    } catch (const zelt::Cancelled&) {
        return false;
    } catch (const zelt::DatabaseError& error) {
        if (error.interrupted()) return false;
        failures.emplace_back(error.what());
    } catch (const std::exception& error) {
        failures.emplace_back(error.what());
    }
    return !source.stop.stop_requested();
}

bool ScreenLoadBase::finished(std::uint64_t generation, bool completed, const zelt::ReadFailures& failures) {
    if (generation != generation_) return false;  // a newer load started, or none is wanted
    running_.reset();
    if (!completed) return false;
    model_.logReadFailures(failures);
    // A failure that found the database damaged closed the library: nothing of it is shown.
    return generation == generation_;
}

}  // namespace zeltara
