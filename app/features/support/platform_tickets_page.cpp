/*
 * Shows the store's support tickets as a filterable list and leads to writing a new one or reading
 * an old one. Fresh data comes through load(), which builds its request from m_filter and puts the
 * answer into the list's record model; tickets() and createTicket() read the records back from
 * there. The constructor and setFilter() ask for a loud reload, while createTicket() awaits a
 * quiet load so the list is current before the new ticket opens.
 */
#include "features/support/platform_tickets_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "features/support/new_ticket_dialog.h"
#include "features/support/platform_ticket_detail_page.h"
#include "features/support/platform_ticket_labels.h"
#include "features/support/ticket_row_delegate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace orvanta::support {

namespace {

const QString newTicket = QStringLiteral("تیکت جدید");

// "data" as a list of tickets; an answer without it cannot be read (it is
// not "no tickets").
Json ticketList(const Json& answer)
{
    return answer::dataList(answer);
}

} // namespace

PlatformTicketsPage::PlatformTicketsPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("پشتیبانی اروانتا"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("platformTicketsPage"));
    // The chips stay on screen while the list loads or failed.
    setStatesInContent(true);
    m_add = ui::iconButton(QStringLiteral("add"), newTicket);
    m_add->setObjectName(QStringLiteral("addTicketButton"));
    connect(m_add, &QToolButton::clicked, this, [this] { launch(this, createTicket()); });
    appBar()->addActionWidget(m_add);

    auto* body = new QWidget;
    ui::rightToLeft(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildChips());
    m_list = new RecordListView(body);
    m_list->setObjectName(QStringLiteral("ticketList"));
    m_list->setRowDelegate(new TicketRowDelegate);
    // Room under the last ticket for the floating button.
    m_list->setEndPadding(88);
    // A row without an id opens nothing.
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        if (const auto id = m_list->records()->idAt(row))
            launch(this, openTicket(*id));
    });
    column->addWidget(m_list, 1);
    setContent(new AppContentFrame(body, 1280));

    m_fab = ui::button(newTicket, ui::ButtonKind::filled, QStringLiteral("add"));
    m_fab->setObjectName(QStringLiteral("newTicketFab"));
    connect(m_fab, &QPushButton::clicked, this, [this] { launch(this, createTicket()); });
    scaffold()->setFloatingActionButton(m_fab);

    // Comes last because load() and render() both use m_list, which has to exist by then.
    reload(LoadMode::loud);
}

PlatformTicketsPage::~PlatformTicketsPage() = default;

// Builds one chip per status in table order and stores it in m_chips in that same order.
// setFilter() relies on this when it matches chip i with status i, so nothing else may be put into
// m_chips.
QWidget* PlatformTicketsPage::buildChips()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(8);
    for (const TicketStatus& status : ticketStatuses()) {
        QPushButton* chip = ui::choiceChip(status.label, status.value == m_filter, row);
        chip->setObjectName(QStringLiteral("statusChip_") + status.value);
        // The value is copied into the closure, so the click does not depend on the loop variable.
        connect(chip, &QPushButton::clicked, this, [this, value = status.value] { setFilter(value); });
        layout->addWidget(chip);
        m_chips << chip;
    }
    layout->addStretch(1);
    // The row scrolls sideways when the chips are wider than the page; its height is fixed, so the
    // list below does not move.
    auto* scroll = new PageScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(48);
    scroll->setWidget(row);
    return scroll;
}

void PlatformTicketsPage::setFilter(const QString& status)
{
    // Stored before the reload, because load() reads m_filter to build its query.
    m_filter = status;
    const QList<TicketStatus>& statuses = ticketStatuses();
    for (int i = 0; i < m_chips.size(); ++i)
        ui::setChipSelected(m_chips.at(i), statuses.at(i).value == status);
    reload(LoadMode::loud);
}

const Json& PlatformTicketsPage::tickets() const
{
    return m_list->records()->records();
}

OwnedTask<> PlatformTicketsPage::load(LoadMode mode)
{
    GetOptions options;
    // "all" sends no status parameter at all, while a filter of "open" sends status=open.
    if (m_filter != QLatin1String("all"))
        options.query = Query{{QStringLiteral("status"), m_filter}};
    // Only the latest request's answer is shown, whichever comes last.
    co_await state().load(
        mode,
        [session = &m_session, options] { return session->api().get(QStringLiteral("/platform/tickets"), options); },
        ticketList, [this](Json&& tickets) { m_list->records()->setRecords(std::move(tickets)); });
}

void PlatformTicketsPage::render()
{
    m_list->showState(state(), [this] { reload(LoadMode::loud); },
                      {QStringLiteral("هنوز تیکتی ثبت نکرده\u200cاید"), QStringLiteral("support_agent"), QStringLiteral("ticketsEmpty"),
                       {newTicket, [this] { launch(this, createTicket()); }}});
}

OwnedTask<> PlatformTicketsPage::createTicket()
{
    // Only the whole list tells which tickets are new.
    const Json known = m_filter == QStringLiteral("all") && state().hasContent() ? m_list->records()->records() : Json();
    // Under another filter, or before the list has content, `known` is null rather than an empty
    // array: it says the earlier tickets are not known, not that there were none. It is a copy, so
    // a reload does not alter it while the dialog is open.
    ScopedDialog<NewTicketDialog> dialog(new NewTicketDialog(this, m_session, &actions(), known));
    if (co_await dialog.exec() != QDialog::Accepted) {
        // The ticket may have been made: the list shows whether.
        if (dialog->outcomeUnknown())
            co_await load(LoadMode::quiet);
        co_return;
    }
    // The ticket is opened by its id and not by its row, so it opens even when the current filter
    // leaves it out of the reloaded list.
    const std::optional<qint64> id = dialog->createdId();
    co_await load(LoadMode::quiet);
    if (id)
        co_await openTicket(*id);
}

OwnedTask<> PlatformTicketsPage::openTicket(qint64 id)
{
    return openFromList(m_list, id, [this, id] { return new PlatformTicketDetailPage(m_session, id); });
}

} // namespace orvanta::support
