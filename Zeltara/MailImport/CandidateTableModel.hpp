#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ZeltCore/mail/MailImportMessage.hpp"

namespace zeltara::mailimport {

// The review's table: one row per message that can be imported, with its tick, date, sender,
// subject, attachments and the medical words that made it a candidate. Main thread only.
class CandidateTableModel final : public QAbstractTableModel {
public:
    enum Column { tick, date, from, subject, files, why, columnCount_ };

    explicit CandidateTableModel(QObject* parent = nullptr);

    // The rows and their ticks; `messages` must stay valid until the next call.
    void setRows(std::vector<const zelt::MailImport::Message*> messages, const std::set<std::string>& chosen);
    // The ticks alone changed.
    void setChosen(const std::set<std::string>& chosen);
    // Called when the user turns a row's tick on or off.
    void setOnTick(std::function<void(const std::string& id, bool on)> onTick) { onTick_ = std::move(onTick); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<const zelt::MailImport::Message*> rows_;
    std::set<std::string> chosen_;
    std::function<void(const std::string&, bool)> onTick_;
};

}  // namespace zeltara::mailimport
