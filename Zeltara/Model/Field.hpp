#pragma once

#include <QObject>

#include <concepts>
#include <utility>

namespace zeltara {

// The change signal of one observable field (moc does not handle templates, so the signal
// lives in this small non-template object).
class FieldSignal final : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// One observable field of the application model: its value and its change signal. Assigning a
// value equal to the current one notifies nobody when the type has equality; a type without
// equality notifies on every assignment. Main thread only, like the model that owns it.
template <class T>
class Field final {
public:
    Field() = default;
    explicit Field(T initial) : value_(std::move(initial)) {}
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const T& operator()() const { return value_; }
    const T& get() const { return value_; }

    void set(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (value == value_) return;
        }
        value_ = std::move(value);
        emit signal_.changed();
    }
    Field& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // Changes the value in place (an insertion into a set); notifies when it changed.
    template <class Change>
    void modify(Change&& change) {
        T next = value_;
        std::forward<Change>(change)(next);
        set(std::move(next));
    }

    // Changes the value in place and notifies, without a copy to compare (a growing log).
    template <class Change>
    void update(Change&& change) {
        std::forward<Change>(change)(value_);
        emit signal_.changed();
    }

    // Calls `receiver` after every change, for as long as `context` lives.
    template <class Receiver>
    QMetaObject::Connection onChange(const QObject* context, Receiver&& receiver) const {
        return QObject::connect(&signal_, &FieldSignal::changed, context, std::forward<Receiver>(receiver));
    }
    const FieldSignal* signal() const { return &signal_; }

private:
    T value_{};
    mutable FieldSignal signal_;
};

}  // namespace zeltara
