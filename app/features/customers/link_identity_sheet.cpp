/*
 * Lets the user pick a channel, search that channel's customers and choose one to link. Nothing is
 * fetched until a channel is chosen; after that a chip, a typed search or the end of the list asks
 * PageState for rows. Signals from the state, the search field and the selection lead to
 * refresh(), which sets the widgets anew from the current channel, state and selection. The sheet
 * makes no link itself: it closes with the chosen id, and showLinkIdentitySheet() hands that to
 * its caller.
 */
#include "features/customers/link_identity_sheet.h"

#include "core/page/page_state.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/record_row_delegate.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/search_field.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/customers/customer_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::customers {

namespace {

constexpr int identitySearchDebounceMs = 350;

// Names only the first of the record's channels. Phone and external id are left out when blank,
// while the channel label and the order count are there for each row, so the line is not empty.
QString rowSubtitle(const Json& row)
{
    const QStringList channels = customer_record::channels(row);
    QStringList parts{AppLabels::orderChannel(channels.isEmpty() ? Json() : Json(channels.first().toStdString()))};
    const QString phone = json::text(row, "phone").trimmed();
    if (!phone.isEmpty())
        parts << AppFormatters::phoneDisplay(phone);
    const QString external = json::text(row, "external_id").trimmed();
    if (!external.isEmpty())
        parts << external;
    parts << AppFormatters::integer(customer_record::count(json::field(row, "orders_count"))) + QStringLiteral(" سفارش");
    return AppFormatters::joined(parts);
}

// A row: the radio mark, the name and the facts under it.
class IdentityRowDelegate final : public RecordRowDelegate
{
public:
    using RecordRowDelegate::RecordRowDelegate;

    // paintRow takes 6 pixels off the top and the bottom, which leaves 48: two text lines of 24
    // each. A larger font needs this number raised too.
    int rowHeight(const Json&, int) const override { return 60; }
    QString accessibleText(const Json& record) const override
    {
        return customer_record::displayName(record) + QStringLiteral("، ") + rowSubtitle(record);
    }
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override
    {
        const AppColors& c = AppContext::of(view).colors();
        // Selection wins over hover, so the chosen row keeps its colour under the mouse.
        if (state.selected || state.hovered)
            painter->fillRect(rect, state.selected ? c.primaryContainer : c.surfaceContainerHigh);
        const AppTextStyles& text = AppContext::of(view).theme().text;
        row_paint::RowLine line(rect.adjusted(12, 6, -12, -6), state.rightToLeft);
        row_paint::drawIcon(painter, line.takeStart(22, 22),
                            state.selected ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"), 22,
                            state.selected ? c.primary : c.onSurfaceVariant);
        line.skipStart(12);
        const QRect rest = line.rest();
        const int half = rest.height() / 2;
        row_paint::text(painter, QRect(rest.left(), rest.top(), rest.width(), half), customer_record::displayName(record),
                        text.titleSmall.font, c.text);
        // The lower line takes the remainder, not a second half, so an odd height loses no pixel:
        // 49 splits into 24 and 25.
        row_paint::text(painter, QRect(rest.left(), rest.top() + half, rest.width(), rest.height() - half), rowSubtitle(record),
                        text.bodySmall.font, c.onSurfaceVariant);
    }
};

} // namespace

// refresh() touches the chips, the search field, the hint, the list and the link button, so the
// constructor calls it only at the end, when they all exist.
LinkIdentitySheet::LinkIdentitySheet(SessionState& session, qint64 customerId, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_customerId(customerId)
    , m_state(new PageState(this))
{
    setObjectName(QStringLiteral("linkIdentitySheet"));
    connect(m_state, &PageState::changed, this, [this] { refresh(); });
    connect(m_state, &PageState::notice, this, [this](const QString& message) {
        if (SnackBarHost* host = AppContext::of(this).snackBars())
            host->show(message);
    });
    setMinimumHeight(520);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(identitySearchDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // load() needs a channel, so without one the timer passes with no request.
        if (m_channel)
            launch(this, load());
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(ui::mutedLabel(QStringLiteral("کانال را انتخاب کنید، مشتری را جستجو کنید و وصل بزنید."), ui::TextStyle::bodySmall, this));

    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const QString& code : customer_record::channelCodes()) {
        auto* chip = new QPushButton(AppLabels::orderChannel(code), chips);
        // refresh() finds the active chip by the end of this name, so the code must stay last,
        // after an underscore.
        chip->setObjectName(QStringLiteral("identityChannel_") + code);
        chip->setCheckable(true);
        chip->setProperty("variant", QStringLiteral("outlined"));
        // clicked is used because it comes only from the user. refresh() calls setChecked, which
        // emits toggled, and a handler on that signal would run again from there.
        connect(chip, &QPushButton::clicked, this, [this, code] { selectChannel(code); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(chips);

    m_search = new SearchField(QStringLiteral("جستجوی نام، تلفن یا شناسه"), this);
    m_search->setObjectName(QStringLiteral("identitySearch"));
    column->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_debounce.start();
        refresh();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Enter loads at once; the waiting timer would send the same search again.
        m_debounce.stop();
        if (m_channel)
            launch(this, load());
    });
    connect(m_search, &SearchField::clearRequested, this, &LinkIdentitySheet::clearSearch);

    m_hint = ui::mutedLabel(QStringLiteral("ابتدا یک کانال را انتخاب کنید."), ui::TextStyle::bodyMedium, this);
    m_hint->setObjectName(QStringLiteral("identityHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_hint, 1);

    m_list = new RecordListView(this);
    m_list->setObjectName(QStringLiteral("identityList"));
    auto* delegate = new IdentityRowDelegate(m_list);
    m_list->setRowDelegate(delegate);
    m_list->setSelectionKind(RecordListView::Selection::Single);
    m_list->setLoadMoreThreshold(240);
    connect(m_list, &RecordListView::loadMoreRequested, this, [this] { launch(this, loadMore()); });
    // Choosing a row is what enables the link button, through refresh().
    connect(m_list->records(), &RecordListModel::selectionChanged, this, [this] { refresh(); });
    column->addWidget(m_list, 1);

    m_actions = new AppDialogActions(QStringLiteral("وصل"), [this] {
        // The id is stored as a qint64 because showLinkIdentitySheet() reads that type back.
        // Without a selection the sheet stays open.
        if (const auto id = selectedId())
            closeSheet(this, QVariant::fromValue<qint64>(*id));
    }, {}, {}, this);
    column->addWidget(m_actions);
    refresh();
}

LinkIdentitySheet::~LinkIdentitySheet() = default;

std::optional<qint64> LinkIdentitySheet::selectedId() const
{
    const QSet<qint64>& ids = m_list->records()->selectedIds();
    if (ids.isEmpty())
        return std::nullopt;
    // The list is in single selection, so the set holds one id at most and its first is the chosen
    // one.
    return *ids.begin();
}

const Json& LinkIdentitySheet::rows() const
{
    return m_list->records()->records();
}

QPushButton* LinkIdentitySheet::linkButton() const
{
    return m_actions->confirmButton();
}

QList<std::pair<QString, QString>> LinkIdentitySheet::query(int page) const
{
    // The customer being linked is excluded, so it is not offered as its own match. The channel is
    // sent even if unset, as empty text, but load() and loadMore() return before that can happen.
    QList<std::pair<QString, QString>> q{{QStringLiteral("page"), QString::number(page)},
                                         {QStringLiteral("per_page"), QStringLiteral("20")},
                                         {QStringLiteral("channel"), m_channel.value_or(QString())},
                                         {QStringLiteral("exclude_customer_id"), QString::number(m_customerId)}};
    const QString search = AppFormatters::toEnDigits(m_search->text().trimmed());
    if (!search.isEmpty())
        q.append({QStringLiteral("q"), search});
    return q;
}

void LinkIdentitySheet::selectChannel(const QString& code)
{
    // A click on the active chip has already unchecked it, since the chips are checkable.
    // refresh() checks it again, and the rows stay as they are.
    if (m_channel == code) {
        refresh();
        return;
    }
    m_channel = code;
    // The choice and the rows belong to the channel just left. Clearing both before the load keeps
    // an id of the old channel from being linked while the new rows are on their way.
    m_list->records()->clearSelection();
    m_list->records()->setRecords(Json::array());
    launch(this, load());
}

void LinkIdentitySheet::clearSearch()
{
    // clear() starts the debounce through textChanged, so the timer is stopped after it and the
    // load below is the only one.
    m_search->clear();
    m_debounce.stop();
    if (m_channel)
        launch(this, load());
}

int LinkIdentitySheet::page() const
{
    return m_state->page();
}

int LinkIdentitySheet::lastPage() const
{
    // Gives 1 until an answer names a last page, and never less than 1.
    return qMax(1, m_state->lastPage().value_or(1));
}

OwnedTask<> LinkIdentitySheet::load()
{
    if (!m_channel)
        co_return;
    // The selection stays only when the new rows still hold it.
    co_await m_state->loadList(
        LoadMode::loud, [this](int page) { return m_session.api().get(QStringLiteral("/customers"), {.query = query(page)}); },
        [this](answer::ListPage&& page) { m_list->records()->setRecords(std::move(page.items)); });
}

OwnedTask<> LinkIdentitySheet::loadMore()
{
    if (!m_channel)
        co_return;
    // The query is built when the page is asked for, so it follows the channel and text of that
    // moment; new rows go after those already shown.
    co_await m_state->loadMore([this](int page) { return m_session.api().get(QStringLiteral("/customers"), {.query = query(page)}); },
                               [this](answer::ListPage&& page) { m_list->records()->appendRecords(std::move(page.items)); });
}

void LinkIdentitySheet::refresh()
{
    for (QPushButton* chip : m_chips) {
        // "identityChannel_telegram" ends with "_telegram". Matching the underscore too keeps a
        // code from matching a longer one that merely ends the same way.
        const bool on = m_channel && chip->objectName().endsWith(QLatin1Char('_') + *m_channel);
        chip->setChecked(on);
        chip->setProperty("variant", on ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        // Qt does not restyle a widget when a dynamic property changes, so the new variant would
        // not show without this.
        ui::repolish(chip);
    }
    // Search and list open up only with a channel; until then the hint takes their place, and the
    // empty state set below stays hidden with the list.
    m_search->setEnabled(m_channel.has_value());
    m_hint->setVisible(!m_channel);
    m_list->setVisible(m_channel.has_value());
    m_list->setCanLoadMore(m_state->canLoadMore());
    m_list->setLoadingMore(m_state->isLoadingMore());
    // Loading is tested before the error and the row count, so a retry hides the old error and the
    // rows just cleared by selectChannel() do not read as "none found".
    if (m_channel && m_state->isLoading())
        m_list->showLoading();
    else if (m_state->hasError())
        m_list->showError(m_state->errorMessage(), [this] { launch(this, load()); });
    else if (m_list->records()->rowCount() == 0)
        m_list->showEmpty(new AppEmptyState(QStringLiteral("مشتری\u200Cای در این کانال پیدا نشد."), QStringLiteral("person_search")));
    else
        m_list->showContent();
    // Runs on each refresh, so the button turns off again as soon as the selection is gone.
    linkButton()->setEnabled(selectedId().has_value());
}

QCoro::Task<std::optional<qint64>> showLinkIdentitySheet(QWidget* context, qint64 customerId, SessionState& session)
{
    auto* sheet = new LinkIdentitySheet(session, customerId);
    const QVariant result = co_await showAppFormSheet(context, new AppFormSheet(QStringLiteral("وصل هویت کانال"), sheet));
    // An invalid result means the sheet closed without a choice. It has to be told apart here,
    // because value<qint64>() would turn it into 0, which looks like an id.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.value<qint64>();
}

} // namespace orvanta::customers
