#include "features/orders/customer_picker_sheet.h"

#include "core/api/api_exception.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/progress_ring.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/order_line_draft.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

QList<Json> pickerListOf(const Json& answer)
{
    Json list;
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
            if (item.is_object())
                items.append(item);
        }
    }
    return items;
}

CustomerPickerSheet::CustomerPickerSheet(SessionState& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_search(new QLineEdit)
    , m_results(new QWidget)
    , m_resultsLayout(new QVBoxLayout(m_results))
{
    setObjectName(QStringLiteral("customerPickerSheet"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);

    m_search->setObjectName(QStringLiteral("customerSearchField"));
    m_search->setPlaceholderText(QStringLiteral("جستجو"));
    connect(m_search, &QLineEdit::returnPressed, this, [this] { load(); });
    auto* searchButton = new QToolButton;
    searchButton->setObjectName(QStringLiteral("customerSearchButton"));
    searchButton->setAutoRaise(true);
    searchButton->setIcon(AppAssets::icon(QStringLiteral("search")));
    searchButton->setIconSize(QSize(24, 24));
    searchButton->setToolTip(QStringLiteral("جستجو"));
    connect(searchButton, &QToolButton::clicked, this, [this] { load(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(searchButton);
    layout->addLayout(searchRow);

    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(2);
    layout->addWidget(m_results, 1);

    auto* sheet = new AppFormSheet(QStringLiteral("انتخاب مشتری"), body, nullptr, {}, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet);

    refresh();
    load();
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<Json>> CustomerPickerSheet::pick(QWidget* context, SessionState& session)
{
    auto* sheet = new CustomerPickerSheet(session);
    const QVariant result = co_await showAppFormSheet(context, sheet);
    if (!result.canConvert<PickedCustomer>())
        co_return std::nullopt;
    co_return result.value<PickedCustomer>().record;
}

QList<QWidget*> CustomerPickerSheet::rows() const
{
    return m_results->findChildren<QWidget*>(QStringLiteral("customerRow"));
}

QCoro::Task<> CustomerPickerSheet::load()
{
    const quint64 generation = ++m_generation;
    const QPointer<CustomerPickerSheet> self(this);
    m_loading = true;
    m_error.clear();
    refresh();

    Query query{{QStringLiteral("per_page"), QStringLiteral("30")}};
    // Typed digits go out in ASCII, as everywhere.
    const QString q = AppFormatters::toEnDigits(m_search->text()).trimmed();
    if (!q.isEmpty())
        query.append({QStringLiteral("q"), q});
    GetOptions options; // a local: g++ 12 destroys temporaries of an awaited call twice
    options.query = query;
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/customers"), options);
        if (!self || generation != m_generation)
            co_return;
        m_items = pickerListOf(answer);
    } catch (const ApiException& e) {
        if (!self || generation != m_generation)
            co_return;
        m_error = e.message();
    }
    m_loading = false;
    refresh();
}

void CustomerPickerSheet::refresh()
{
    OrderFormTile::clearLayout(m_resultsLayout);
    if (m_loading) {
        auto* ring = new ProgressRing(36, 4, m_results);
        ring->setColor(AppContext::of(this).colors().primary);
        m_resultsLayout->addSpacing(32);
        m_resultsLayout->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    if (!m_error.isEmpty()) {
        m_resultsLayout->addWidget(new AppErrorState(m_error, [this] { load(); }, m_results));
        return;
    }
    if (m_items.isEmpty()) {
        m_resultsLayout->addWidget(new AppEmptyState(QStringLiteral("مشتری‌ای یافت نشد"), QStringLiteral("person_search"),
                                                     {}, {}, m_results));
        return;
    }
    for (const Json& customer : m_items) {
        const QString name = json::text(customer, "name").trimmed();
        QString subtitle = AppLabels::orderChannel(customer.value("channel", Json()));
        const QString phone = json::text(customer, "phone").trimmed();
        if (!phone.isEmpty())
            subtitle += QStringLiteral(" · ") + phone;
        auto* row = new OrderFormTile(name.isEmpty() ? QStringLiteral("بدون نام") : name, subtitle, nullptr, nullptr, m_results);
        row->setObjectName(QStringLiteral("customerRow"));
        connect(row, &OrderFormTile::clicked, this,
                [this, customer] { closeSheet(this, QVariant::fromValue(PickedCustomer{customer})); });
        m_resultsLayout->addWidget(row);
    }
}

} // namespace orvanta
