#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/qnamespace.h>

#include "Zeltara/Model/AppModel.hpp"

class QDialog;
class QWidget;

namespace zeltara {

// One window-modal sheet of the main window (or a window of its own beside it): the model fields
// that ask for it, and how it is made and ended. The sheet table (SheetTable.cpp) lists the
// rows; SheetPresenter shows them.
struct SheetRow {
    // The sheet's name, as controls ask for it in the model's `availableSheets`.
    std::string name;
    // The model fields the request is read from; the presenter looks again when one changes.
    std::function<std::vector<const FieldSignal*>(const AppModel&)> watches;
    // The request the fields make now: an id that names it, or none while the sheet is not
    // asked for. Another id while the sheet is open replaces the sheet.
    std::function<std::optional<std::string>(const AppModel&)> request;
    // A fresh sheet for the current request, with `window` as its parent; none when it
    // cannot be shown (the request is then ended).
    std::function<QDialog*(AppModel&, QWidget& window)> make;
    // Ends the request: the user closed its sheet.
    std::function<void(AppModel&)> dismiss;
    // A sheet holds the main window until it closes; a window of its own (NonModal, such as
    // Settings) leaves the main window and its commands usable beside it.
    Qt::WindowModality modality = Qt::WindowModal;
};

// A sheet shown while a flag of the model is set; closing the sheet clears the flag.
inline SheetRow flagSheet(std::string name, Field<bool> AppModel::*flag,
                          std::function<QDialog*(AppModel&, QWidget& window)> make) {
    return {std::move(name),
            [flag](const AppModel& model) { return std::vector<const FieldSignal*>{(model.*flag).signal()}; },
            [flag](const AppModel& model) {
                return (model.*flag)() ? std::optional<std::string>("shown") : std::nullopt;
            },
            std::move(make), [flag](AppModel& model) { model.*flag = false; }};
}

// A sheet shown while an optional field of the model holds a value, named by `id`; closing
// the sheet clears the field.
template <class T>
SheetRow valueSheet(std::string name, Field<std::optional<T>> AppModel::*field, std::string (*id)(const T&),
                    std::function<QDialog*(AppModel&, const T&, QWidget& window)> make) {
    return {std::move(name),
            [field](const AppModel& model) { return std::vector<const FieldSignal*>{(model.*field).signal()}; },
            [field, id](const AppModel& model) -> std::optional<std::string> {
                const std::optional<T>& value = (model.*field)();
                if (!value) return std::nullopt;
                return id(*value);
            },
            [field, make = std::move(make)](AppModel& model, QWidget& window) -> QDialog* {
                const std::optional<T>& value = (model.*field)();
                return value ? make(model, *value, window) : nullptr;
            },
            [field](AppModel& model) { model.*field = std::nullopt; }};
}

}  // namespace zeltara
