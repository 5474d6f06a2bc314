/*
 * Draws the comparison between a past visit and now, and lets the user pick the visit. Two loads
 * feed one shared state: the first brings the list of visits, the second the comparison for the
 * visit that the state currently selects. Arrivals, a choice from the menu and medication changes
 * all end in refresh(), which asks the state for a view and rebuilds the card's content from it.
 * The state must change before the comparison is invalidated, because its loader takes the visit's
 * day from that state.
 */
#include "Zeltara/Dashboard/SinceVisitCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

#include "ZeltCore/util/ISO.hpp"
#include "Zeltara/Dashboard/CardLabels.hpp"
#include "Zeltara/Dashboard/DashboardCards.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/Card.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/RowButton.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"
#include "Zeltara/Views/ElidedLabel.hpp"

namespace zeltara::dashboard {
namespace {

QLabel* heading(const QString& text) {
    return styledLabel(text, LabelStyle{TextStyle::caption, SystemColor::secondaryText, 1, QFont::DemiBold, true});
}

// Digits of equal width keep a figure's size from depending on which digits it contains.
QLabel* tabular(const QString& text, Qt::Alignment alignment = {}) {
    QLabel* label = styledLabel(text, LabelStyle{TextStyle::body, std::nullopt, 1, std::nullopt, false, alignment});
    label->setFont(look::tabularDigits(label->font()));
    return label;
}

// Hands the row layout back through `row` for the caller to fill; the layout belongs to the
// button. The button is also the context of the click connection, which therefore ends when the
// button is destroyed.
RowButton* rowButton(const QString& name, std::function<void()> onClick, QHBoxLayout*& row) {
    auto* button = new RowButton(name);
    row = new QHBoxLayout(button);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(8);
    QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
    return button;
}

std::string today(zelt::Date now) {
    return zelt::ISO::day(std::chrono::time_point_cast<zelt::Instant::duration>(now));
}

}  // namespace

SinceVisitCard::SinceVisitCard(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("sinceVisitCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Card(QStringLiteral("Since your visit"), "arrow.triangle.2.circlepath", std::nullopt, {}, false, content));

    visitsLoad_ = new ScreenLoad<std::vector<VisitRow>>(
        model_, *this, {},
        [] {
            // The loader captures nothing of the card and works from the ReadContext alone.
            return [](const ReadContext& read) { return loadVisits(read.db, today(read.now), &read.failures); };
        },
        [this](std::vector<VisitRow> visits) { visitsArrived(std::move(visits)); });

    // For the visit shown when it starts; a late result lands under its own visit's day.
    computeLoad_ = new ScreenLoad<std::pair<std::string, SinceVisitComputed>>(
        model_, *this, {},
        [this]() -> ScreenLoad<std::pair<std::string, SinceVisitComputed>>::Loader {
            const auto visit = state_.visit(model_.clock().now());
            // Without a visit, or with an undated one, there is no day to compare against, so an
            // empty loader is returned.
            if (!visit || !visit->date) return {};
            // The day is copied into the loader and travels back beside the result.
            // computedArrived() can then file the result under the day it was computed for, even
            // if another visit has been chosen meanwhile. The loader holds no pointer to the card.
            return [day = *visit->date](const ReadContext& read) {
                return std::pair{day, computeSinceVisit(read.db, day, read.now, &read.failures)};
            };
        },
        [this](std::pair<std::string, SinceVisitComputed> computed) { computedArrived(std::move(computed)); });

    // Medications come from the model and not from either load, so a change needs only a redraw,
    // not a new comparison.
    model_.medications.onChange(this, [this] { refresh(); });
    // Gives the card content straight away, built from whatever the state holds before a load has
    // delivered.
    refresh();
}

// The choice is stored first, since the comparison's loader reads it from the state. The closing
// refresh shows the newly chosen visit without waiting for its comparison to arrive.
void SinceVisitCard::chooseVisit(const std::string& key) {
    state_.choose(key);
    computeLoad_->invalidate();
    refresh();
}

void SinceVisitCard::visitsArrived(std::vector<VisitRow> visits) {
    state_.setVisits(std::move(visits));
    // A new list can change which visit is selected, so the comparison is invalidated here as
    // well, after the state has taken the list.
    computeLoad_->invalidate();
    refresh();
}

void SinceVisitCard::computedArrived(std::pair<std::string, SinceVisitComputed> computed) {
    state_.accept(computed.first, std::move(computed.second));
    refresh();
}

// The view is derived anew each time from the state, the current time and the model's medications.
// Widgets from an earlier build are replaced, so pointers into the content must not be kept across
// a refresh.
void SinceVisitCard::refresh() {
    replaceLayoutContent(*body_, buildContent(state_.view(model_.clock().now(), model_.medications())));
}

QWidget* SinceVisitCard::buildContent(const SinceVisitView& view) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!view.visit) {
        column->addWidget(secondary(QStringLiteral("Appears once your documents contain a dated visit.")));
        return content;
    }

    auto* header = new QHBoxLayout;
    header->addWidget(styledLabel(QStringLiteral("Compared with")));
    auto* menuButton = new QPushButton(actionTitle(view.visit->label()));
    menuButton->setObjectName(QStringLiteral("sinceVisitMenu"));
    menuButton->setToolTip(plainToolTip(QStringLiteral("Choose the visit to compare with")));
    auto* menu = new QMenu(menuButton);
    // Each action keeps its own copy of the visit's key, because the rows belong to the state and
    // are replaced when a new list arrives.
    for (const VisitRow& visit : state_.visits())
        menu->addAction(actionTitle(visit.label()), this, [this, key = visit.key()] { chooseVisit(key); });
    menuButton->setMenu(menu);
    header->addWidget(menuButton);
    header->addStretch(1);
    column->addLayout(header);

    // The busy line appears only when there are no new medications to show. If there are some
    // while the comparison is still running, they are listed below and neither message is added.
    if (view.kind == SinceVisitView::Kind::computing && view.newMeds.empty()) {
        auto* progress = new QHBoxLayout;
        auto* bar = new QProgressBar;
        // A range of 0 to 0 makes Qt show a moving busy bar instead of a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedWidth(80);
        progress->addWidget(bar);
        progress->addWidget(secondary(QStringLiteral("Comparing with this visit\u2026")));
        progress->addStretch(1);
        column->addLayout(progress);
    } else if (view.kind == SinceVisitView::Kind::nothingNew) {
        column->addWidget(secondary(QStringLiteral("Nothing new has been recorded since this visit.")));
    }

    // Each side is added only when it has something to show. Two sides share the width equally
    // through their stretch of 1; a single one gets all of it.
    const bool left = !view.results.empty() || !view.health.empty();
    const bool right = view.newDocCount > 0 || !view.newMeds.empty();
    if (left || right) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(18);
        // Serves both the results and the health list. The click handler copies the metric,
        // because `change` belongs to a view that refresh() creates only for the duration of the
        // build. A change without a metric still gets a row, but clicking it does nothing.
        auto changeLine = [this](const Change& change, QVBoxLayout* into) {
            QHBoxLayout* row = nullptr;
            RowButton* button = rowButton(qt(change.accessibleLabel()),
                                          [this, metric = change.metric] {
                                              if (metric) model_.openMetric(*metric);
                                          },
                                          row);
            row->addWidget(oneLine(qt(change.name)), 1);
            row->addWidget(tabular(qt(change.before)));
            auto* arrow = new QLabel;
            arrow->setPixmap(symbols::tinted("arrow.right", 12, look::color(SystemColor::secondaryText)));
            row->addWidget(arrow);
            row->addWidget(tabular(qt(change.after)));
            QLabel* delta = tabular(qt(change.delta), Qt::AlignRight | Qt::AlignVCenter);
            // A fixed width with right alignment lines the differences up from row to row,
            // whatever their length.
            delta->setFixedWidth(64);
            row->addWidget(delta);
            into->addWidget(button);
        };
        if (left) {
            auto* leftColumn = new QVBoxLayout;
            leftColumn->setSpacing(2);
            if (!view.results.empty()) {
                leftColumn->addWidget(heading(QStringLiteral("Results with a newer value")));
                for (const Change& change : view.results) changeLine(change, leftColumn);
            }
            if (!view.health.empty()) {
                leftColumn->addWidget(heading(QStringLiteral("Apple Health, 30 days before the visit \u2192 last 30 days")));
                for (const Change& change : view.health) changeLine(change, leftColumn);
            }
            // Keeps the rows at the top when the other column is taller.
            leftColumn->addStretch(1);
            columns->addLayout(leftColumn, 1);
        }
        if (right) {
            auto* rightColumn = new QVBoxLayout;
            rightColumn->setSpacing(2);
            // The heading takes its number from newDocCount while the rows come from newDocs, so
            // the heading does not depend on how many rows are listed.
            if (view.newDocCount > 0) {
                rightColumn->addWidget(heading(qt(newDocumentsHeading(view.newDocCount))));
                for (const NewDocument& document : view.newDocs) {
                    QHBoxLayout* row = nullptr;
                    // The button's name joins date and title for the whole row. Its handler copies
                    // the id, and a document without one is listed but does not open.
                    RowButton* button = rowButton(qt(Fmt::date(document.docDate) + " " + document.title.value_or("")),
                                                  [this, id = document.id] {
                                                      if (id) model_.open(*id);
                                                  },
                                                  row);
                    row->addWidget(dateColumn(document.docDate, 84, Qt::AlignLeft, TextStyle::body, button));
                    row->addWidget(oneLine(qt(document.title.value_or(""))), 1);
                    rightColumn->addWidget(button);
                }
            }
            if (!view.newMeds.empty()) {
                rightColumn->addWidget(heading(QStringLiteral("Medications first taken since")));
                for (const zelt::Clinical::Medication& medication : view.newMeds) {
                    // Prefers the source of the medication being taken and falls back to its first
                    // source. The copy is captured by the click handler, which opens that document
                    // at the source's page, or does nothing when the source has no document.
                    const zelt::Clinical::Source source = medication.takenSource.value_or(medication.firstSource);
                    QHBoxLayout* row = nullptr;
                    RowButton* button = rowButton(qt(Fmt::date(medication.takenFrom) + " " + medication.name),
                                                  [this, source] {
                                                      if (source.docID) model_.open(*source.docID, source.page);
                                                  },
                                                  row);
                    // The same width of 84 as in the document rows, so names and titles start at
                    // the same position in both lists.
                    row->addWidget(dateColumn(medication.takenFrom, 84, Qt::AlignLeft, TextStyle::body, button));
                    row->addWidget(oneLine(qt(medication.name)), 1);
                    rightColumn->addWidget(button);
                }
            }
            rightColumn->addStretch(1);
            columns->addLayout(rightColumn, 1);
        }
        column->addLayout(columns);
    }
    // Added whenever a visit is shown, even while computing or when nothing is new; only the early
    // return for a missing visit skips it.
    column->addWidget(secondary(QStringLiteral("Differences between recorded values \u2014 not an assessment of whether a change matters."),
                                TextStyle::caption));
    return content;
}

}  // namespace zeltara::dashboard
