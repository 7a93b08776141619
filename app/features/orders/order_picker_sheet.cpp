/*
 * Runs one search from the typed text to the rows on screen. search() launches load(), which sends
 * the configured query plus the typed text through PageState; the answer goes through
 * pickerListOf() into m_items. Each change of PageState triggers refresh(), which throws away what
 * the results area shows and builds it again from the state and m_items. A subclass calls start()
 * as the last step of its constructor, because rows come from the pure virtual buildRow(), which
 * must not be reached while the base is still being constructed.
 */
#include "features/orders/order_picker_sheet.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/ui.h"
#include "features/orders/order_form_tile.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::orders {

QList<Json> pickerListOf(const Json& answer)
{
    // Stays null unless an array is found, so an answer of another shape gives an empty list and
    // ends in the empty state, not in an error.
    Json list;
    // The key is checked first because operator[] on a const Json needs the key to exist.
    if (answer.is_object() && answer.contains("data")) {
        const Json& data = answer["data"];
        if (data.is_array())
            list = data;
        else if (data.is_object() && data.contains("data") && data["data"].is_array())
            list = data["data"];
    }
    QList<Json> items;
    if (list.is_array()) {
        for (const Json& item : list) {
            // buildRow() can count on an object, since null and scalar entries are dropped here.
            if (item.is_object())
                items.append(item);
        }
    }
    return items;
}

OrderPickerSheet::OrderPickerSheet(SessionState& session, Config config, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_config(std::move(config))
    , m_search(new QLineEdit)
    , m_searchRow(new QHBoxLayout)
    , m_results(new QWidget)
    , m_resultsLayout(new QVBoxLayout(m_results))
    , m_state(new PageState(this))
{
    // The name comes from m_config because the parameter was moved from in the initializer list.
    setObjectName(m_config.name + QStringLiteral("PickerSheet"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);

    m_search->setObjectName(m_config.name + QStringLiteral("SearchField"));
    m_search->setPlaceholderText(m_config.searchPlaceholder);
    connect(m_search, &QLineEdit::returnPressed, this, &OrderPickerSheet::search);
    QToolButton* button = iconButton(m_config.name + QStringLiteral("SearchButton"), QStringLiteral("search"), QStringLiteral("جستجو"));
    connect(button, &QToolButton::clicked, this, &OrderPickerSheet::search);
    m_searchRow->setSpacing(4);
    // The stretch gives the field all the spare width, while the buttons keep their own size.
    m_searchRow->addWidget(m_search, 1);
    m_searchRow->addWidget(button);
    layout->addLayout(m_searchRow);

    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(2);
    layout->addWidget(m_results, 1);

    auto* sheet = new AppFormSheet(m_config.title, body, nullptr, {}, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet);
    connect(m_state, &PageState::changed, this, &OrderPickerSheet::refresh);
}

QToolButton* OrderPickerSheet::iconButton(const QString& objectName, const QString& icon, const QString& tooltip)
{
    QToolButton* button = ui::iconButton(icon, tooltip);
    button->setObjectName(objectName);
    button->setIconSize(QSize(24, 24));
    return button;
}

bool OrderPickerSheet::isLoading() const
{
    return m_state->isLoading();
}

QString OrderPickerSheet::error() const
{
    return m_state->hasError() ? m_state->errorMessage() : QString();
}

void OrderPickerSheet::addSearchRowButton(QToolButton* button)
{
    // The search button is last in the row, so count() - 1 is the place just before it. With the
    // field and that button the count is 2 and the new one goes in at 1; the next goes in at 2, so
    // buttons keep the order they were added in.
    m_searchRow->insertWidget(m_searchRow->count() - 1, button);
}

void OrderPickerSheet::search()
{
    launch(this, load(), {.context = QStringLiteral("search ") + m_config.path});
}

void OrderPickerSheet::start()
{
    search();
    // The zero delay puts the focus off until control is back in the event loop, after the
    // constructors have finished. With m_search as the context object, the call is dropped if the
    // field is destroyed first.
    QTimer::singleShot(0, m_search, [field = m_search] { field->setFocus(Qt::OtherFocusReason); });
}

QList<QWidget*> OrderPickerSheet::rows() const
{
    // The search is recursive and goes by object name, so a widget inside a row must not carry the
    // row's name or it would be counted as a row too.
    return m_results->findChildren<QWidget*>(m_config.name + QStringLiteral("Row"));
}

OwnedTask<> OrderPickerSheet::load()
{
    // A copy, so that the "q" of one search does not pile up in the configured query for the next.
    Query query = m_config.query;
    // Typed digits go out in ASCII, as everywhere.
    const QString q = AppFormatters::toEnDigits(m_search->text()).trimmed();
    // A blank field sends no "q" at all: the configured query alone decides what is listed.
    if (!q.isEmpty())
        query.append({QStringLiteral("q"), q});
    GetOptions options;
    options.query = query;
    // The request function holds its own copy of the options and does not depend on this
    // coroutine's local. The last function replaces the whole list rather than adding to it.
    co_await m_state->load(
        LoadMode::loud, [this, options] { return m_session.api().get(m_config.path, options); }, &pickerListOf,
        [this](QList<Json>&& items) { m_items = std::move(items); });
}

void OrderPickerSheet::refresh()
{
    OrderFormTile::clearLayout(m_resultsLayout);
    // Loading and error are tested before m_items, which may still hold the rows of an earlier
    // search; testing it first would show those as the answer to the new one.
    if (m_state->isLoading()) {
        auto* ring = new ProgressRing(36, 4, m_results);
        ring->setColor(AppContext::of(this).colors().primary);
        m_resultsLayout->addSpacing(32);
        m_resultsLayout->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    if (m_state->hasError()) {
        // Retry goes through search(), so it sends what the field holds at that moment, even if
        // the text has changed since the failed request.
        m_resultsLayout->addWidget(new AppErrorState(m_state->errorMessage(), [this] { search(); }, m_results));
        return;
    }
    if (m_items.isEmpty()) {
        m_resultsLayout->addWidget(new AppEmptyState(m_config.emptyText, m_config.emptyIcon, {}, {}, m_results));
        return;
    }
    for (const Json& item : m_items) {
        QWidget* row = buildRow(item, m_results);
        // Set after buildRow(), so it replaces any name given there; rows() finds the rows by it.
        row->setObjectName(m_config.name + QStringLiteral("Row"));
        m_resultsLayout->addWidget(row);
    }
}

} // namespace orvanta::orders
