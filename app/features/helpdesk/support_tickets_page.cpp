/*
 * Shows the ticket list with a search field and chips for assignee, status and channel. The
 * filters live in m_assignee, m_status, m_channel and m_applied; a handler changes one of them,
 * redraws the chips if a chip was used, and reloads. load turns all four into one query, and its
 * answer replaces the records of m_list. render then shows the list, its empty text or a failure
 * with a retry. Activating a row opens that ticket's detail page.
 */
#include "features/helpdesk/support_tickets_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/search_field.h"
#include "core/widgets/ui.h"
#include "features/helpdesk/helpdesk_labels.h"
#include "features/helpdesk/support_ticket_detail_page.h"
#include "features/helpdesk/ticket_card_delegate.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::helpdesk {

namespace {

// "data" as a list; missing or null cannot be read (it is not "no tickets").
Json ticketList(const Json& answer)
{
    return answer::dataList(answer);
}

// Puts a row of chips into a strip of fixed height that scrolls sideways, so chips that do not fit
// stay on one line and can still be reached.
QScrollArea* chipScroller(QWidget* row)
{
    auto* scroll = new PageScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(48);
    scroll->setWidget(row);
    return scroll;
}

} // namespace

// Builds the search, the chips and the list, and loads last, because load reads the filters and
// writes its answer into m_list.
SupportTicketsPage::SupportTicketsPage(SessionState& session, bool, QWidget* parent)
    : AppPage(QStringLiteral("تیکت‌های پشتیبانی"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("supportTicketsPage"));
    // The search and the chips stay on screen while the list loads or failed.
    setStatesInContent(true);
    auto* body = new QWidget;
    ui::rightToLeft(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);

    m_search = new SearchField(QStringLiteral("جستجو در تیکت‌ها (شماره، موضوع، نام مشتری، تلفن)..."), body);
    m_search->setObjectName(QStringLiteral("ticketSearch"));
    // Typing alone does not search; the text counts only once Return is pressed, which saves a
    // request for each letter.
    connect(m_search, &QLineEdit::returnPressed, this, &SupportTicketsPage::submitSearch);
    connect(m_search, &SearchField::clearRequested, this, &SupportTicketsPage::clearSearch);
    column->addWidget(m_search);
    column->addWidget(buildChipRows());

    m_list = new RecordListView(body);
    m_list->setObjectName(QStringLiteral("ticketList"));
    m_list->setRowDelegate(new TicketCardDelegate);
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        // A row without an id has no ticket to open, so activating it does nothing.
        if (const auto id = m_list->records()->idAt(row))
            launch(this, openTicket(*id));
    });
    column->addWidget(m_list, 1);
    setContent(new AppContentFrame(body, 1280));

    reload(LoadMode::loud);
}

QAction* SupportTicketsPage::clearAction() const
{
    return m_search->clearAction();
}

SupportTicketsPage::~SupportTicketsPage() = default;

// Makes one chip per entry of the helpdesk lists and stores it at the same position as its entry.
// refreshChips finds the key of a chip by that position alone, so neither side may be filtered or
// sorted by itself.
QWidget* SupportTicketsPage::buildChipRows()
{
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* assignees = new QWidget;
    auto* assigneeLayout = new QHBoxLayout(assignees);
    assigneeLayout->setContentsMargins(0, 0, 0, 0);
    assigneeLayout->setSpacing(8);
    for (const helpdesk::Choice& choice : helpdesk::assigneeFilters()) {
        QPushButton* chip = ui::choiceChip(choice.label, false, assignees);
        chip->setObjectName(QStringLiteral("assigneeChip_") + choice.key);
        // The handler keeps its own copy of the key, since it runs after the loop has ended.
        connect(chip, &QPushButton::clicked, this, [this, key = choice.key] { chooseAssignee(key); });
        assigneeLayout->addWidget(chip);
        m_assigneeChips << chip;
    }
    assigneeLayout->addStretch(1);
    column->addWidget(chipScroller(assignees));

    auto* filters = new QWidget;
    auto* filterLayout = new QHBoxLayout(filters);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(8);
    for (const helpdesk::Choice& choice : helpdesk::statusFilters()) {
        QPushButton* chip = ui::choiceChip(choice.label, false, filters);
        chip->setObjectName(QStringLiteral("statusChip_") + choice.key);
        connect(chip, &QPushButton::clicked, this, [this, key = choice.key] { chooseStatus(key); });
        filterLayout->addWidget(chip);
        m_statusChips << chip;
    }
    filterLayout->addSpacing(16);
    for (const helpdesk::Choice& choice : helpdesk::channels()) {
        QPushButton* chip = ui::choiceChip(choice.label, false, filters);
        chip->setIcon(AppAssets::icon(choice.icon));
        chip->setObjectName(QStringLiteral("channelChip_") + choice.key);
        connect(chip, &QPushButton::clicked, this, [this, key = choice.key] { toggleChannel(key); });
        filterLayout->addWidget(chip);
        m_channelChips << chip;
    }
    filterLayout->addStretch(1);
    column->addWidget(chipScroller(filters));
    // All chips were made unselected; this marks the ones that match the starting filters.
    refreshChips();
    return rows;
}

// Redraws the chips from the filter members, which alone decide what is selected. It sends no
// request, so a handler that changes a filter must also call reload.
void SupportTicketsPage::refreshChips()
{
    const auto& assignees = helpdesk::assigneeFilters();
    for (int i = 0; i < m_assigneeChips.size(); ++i)
        ui::setChipSelected(m_assigneeChips.at(i), assignees.at(i).key == m_assignee);
    const auto& statuses = helpdesk::statusFilters();
    for (int i = 0; i < m_statusChips.size(); ++i) {
        QPushButton* chip = m_statusChips.at(i);
        const bool selected = statuses.at(i).key == m_status;
        ui::setChipSelected(chip, selected);
        // The chosen status is tinted with its colour.
        QColor tint = helpdesk::statusColor(statuses.at(i).key);
        // A fifth of full strength, so the chip's label stays readable on the status colour.
        tint.setAlphaF(0.2);
        // "all" stands for no particular status and gets no tint even when chosen; the invalid
        // colour stands for none, so a chip that was chosen before loses its tint.
        ui::setChipTint(chip, selected && statuses.at(i).key != QLatin1String("all") ? tint : QColor());
    }
    const auto& channels = helpdesk::channels();
    for (int i = 0; i < m_channelChips.size(); ++i) {
        const bool selected = channels.at(i).key == m_channel;
        ui::setChipSelected(m_channelChips.at(i), selected);
        // Unselected, a channel chip shows its channel's icon.
        if (!selected) {
            QPushButton* chip = m_channelChips.at(i);
            chip->setIcon(AppAssets::icon(channels.at(i).icon));
            // Measured after the icon is set, so the width has room for the icon as well as the
            // label.
            chip->setMinimumWidth(chip->sizeHint().width());
        }
    }
}

void SupportTicketsPage::chooseAssignee(const QString& key)
{
    // The chosen chip again changes nothing.
    if (key == m_assignee) {
        // The click may have changed how the chip looks, so it is drawn again from m_assignee, but
        // the list is not loaded a second time.
        refreshChips();
        return;
    }
    m_assignee = key;
    refreshChips();
    reload(LoadMode::loud);
}

void SupportTicketsPage::chooseStatus(const QString& key)
{
    // Also the chosen one: it loads again.
    m_status = key;
    refreshChips();
    reload(LoadMode::loud);
}

void SupportTicketsPage::toggleChannel(const QString& key)
{
    // With "instagram" chosen, clicking it again gives "all", while clicking another channel
    // switches straight to that one.
    m_channel = key == m_channel ? QStringLiteral("all") : key;
    refreshChips();
    reload(LoadMode::loud);
}

// Copies the text into m_applied, which is what load sends. Text typed but not submitted therefore
// has no effect when a chip reloads the list.
void SupportTicketsPage::submitSearch()
{
    m_applied = m_search->text();
    reload(LoadMode::loud);
}

// Empties both the field and the applied text: clearing the field does not press Return, so
// without the second step the old search would still be sent.
void SupportTicketsPage::clearSearch()
{
    m_search->clear();
    m_applied.clear();
    reload(LoadMode::loud);
}

// Refers to the model's own records, so the content changes when a later load sets new ones.
const Json& SupportTicketsPage::tickets() const
{
    return m_list->records()->records();
}

// Reads the four filters when it starts and gives the request its own copy of the options, so a
// chip clicked meanwhile affects only the next load.
OwnedTask<> SupportTicketsPage::load(LoadMode mode)
{
    GetOptions options;
    const Query query = helpdesk::ticketQuery(m_status, m_channel, m_assignee, m_applied);
    // With no filter to send, the options stay as they were made and the request carries no query.
    if (!query.isEmpty())
        options.query = query;
    // Only the latest request's answer is shown, whichever arrives last.
    co_await state().load(
        mode, [session = &m_session, options] { return session->api().get(QStringLiteral("/support/tickets"), options); }, ticketList,
        [this](Json&& tickets) { m_list->records()->setRecords(std::move(tickets)); });
}

// Hands the list the current state, the retry step and the text for an empty result. The records
// are not touched here; load has already set them.
void SupportTicketsPage::render()
{
    m_list->showState(state(), [this] { reload(LoadMode::loud); },
                      {QStringLiteral("تیکتی با این فیلترها یافت نشد"), QStringLiteral("confirmation_number"), QStringLiteral("ticketsEmpty")});
}

// The detail page is built inside the lambda, so it exists only once openFromList asks for it, and
// it shares this page's session.
OwnedTask<> SupportTicketsPage::openTicket(qint64 id)
{
    // Back from the ticket, with the filters as they were.
    return openFromList(m_list, id, [this, id] { return new SupportTicketDetailPage(m_session, id); });
}

} // namespace orvanta::helpdesk
