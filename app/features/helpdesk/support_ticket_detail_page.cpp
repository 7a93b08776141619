/*
 * Builds the page of one ticket once, then redraws it from m_ticket as often as the ticket is read
 * again. The constructor makes the header, thread, reply area and app bar empty and starts a load;
 * load stores the ticket and render copies it into the widgets. Clicks launch the coroutines of
 * support_ticket_detail_actions.cpp, which work through actions() or m_draft. Signals of both lead
 * to refreshSending, so the send button follows what is running. The mode flag m_internal is
 * shared: refreshMode shows it and sendReply puts it in the request.
 */
#include "features/helpdesk/support_ticket_detail_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/theme/app_theme.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/menu_in_window.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/text_direction.h"
#include "features/helpdesk/helpdesk_labels.h"
#include "features/helpdesk/ticket_sheets.h"
#include "features/helpdesk/ticket_thread_delegate.h"
#include "features/helpdesk/ticket_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::helpdesk {

namespace {

// Both mark note mode: this one fills the send button, the pale one the whole reply area, so a
// note is not mistaken for a reply to the customer.
const QColor amber(0xFF, 0xB3, 0x00);
const QColor paleAmber(0xFF, 0xF8, 0xE1);

// The ticket of an answer; an answer without one is "not found".
Json ticketOf(const Json& answer)
{
    const Json& data = json::field(answer, "data");
    // Both {"data": null} and {"data": {}} end here as a 404, so the page never shows a blank
    // ticket as if it had been found.
    if (answer.is_object() && (data.is_null() || (data.is_object() && data.empty())))
        throw ApiException(QStringLiteral("یافت نشد"), 404);
    // An answer that is no object, or whose "data" is something else such as a list, skips the
    // check above and is left to dataObject.
    return answer::dataObject(answer);
}

} // namespace

// The order of the steps matters: the draft binds m_reply and the app bar step guards m_faq, and
// both are made by buildReplyArea. The load comes last because render writes to all the parts
// built before it.
SupportTicketDetailPage::SupportTicketDetailPage(SessionState& session, qint64 ticketId, QWidget* parent)
    : AppPage(QStringLiteral("تیکت پشتیبانی"), parent)
    , m_session(session)
    , m_id(ticketId)
{
    setObjectName(QStringLiteral("supportTicketDetailPage"));
    // The real sheets are the defaults; a test replaces them after construction and before it
    // calls assign or insertFaqAnswer.
    assigneePicker = [](QWidget* context, Json members) { return pickAssignee(context, std::move(members)); };
    faqPicker = [](QWidget* context, Json categories) { return pickFaqAnswer(context, std::move(categories)); };

    auto* body = new QWidget;
    ui::rightToLeft(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    m_thread = new RecordListView(body);
    m_thread->setObjectName(QStringLiteral("ticketThread"));
    // Kept in a member because render has to hand it each newly loaded ticket.
    m_bubbles = new TicketThreadDelegate;
    m_thread->setRowDelegate(m_bubbles);
    // Answers "no id" for each message, whatever it holds; the thread, unlike the ticket list,
    // opens nothing by id.
    m_thread->records()->setIdReader([](const Json&) -> std::optional<qint64> { return std::nullopt; });
    column->addWidget(m_thread, 1);
    setContent(body);

    m_replyArea = buildReplyArea();
    scaffold()->setBottomBar(m_replyArea);
    // Hidden until the first render, so nothing can be written before a ticket is there to answer.
    m_replyArea->hide();
    buildAppBarActions();
    m_draft = new EditSession(this);
    m_draft->bind(QStringLiteral("body"), m_reply);
    // The empty text is the baseline the draft is compared with, so an untouched field does not
    // count as a change. sendReply sets the same baseline again after a successful send.
    m_draft->setLoaded({{"body", ""}});
    connect(m_draft, &EditSession::changed, this, [this] { refreshSending(); });
    // The send button depends on actions() and the ring on the draft, so a signal from either one
    // has to redraw both.
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshSending(); });
    refreshMode();
    refreshSending();
    reload();
}

SupportTicketDetailPage::~SupportTicketDetailPage() = default;

// Makes the header's widgets without any ticket data; render fills them and hides those the ticket
// has nothing for. The panel has no parent here and gets one when the constructor adds it to its
// column.
QWidget* SupportTicketDetailPage::buildHeader()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("ticketHeader"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_subject = ui::faLabel({}, ui::TextStyle::titleMedium, panel);
    m_subject->setObjectName(QStringLiteral("ticketSubject"));
    column->addWidget(m_subject);

    // Channel, customer, phone and assignee; on a narrow window they wrap.
    auto* facts = new QWidget(panel);
    auto* row = new FlowLayout(facts, 8, 6);
    row->setContentsMargins(0, 0, 0, 0);
    // Returns the frame and sets m_channel to the text label inside it, so render can change the
    // text without searching; the icon beside it is found by its object name.
    m_channelTag = helpdesk::iconTag(QStringLiteral("send"), &m_channel, facts);
    m_channel->setObjectName(QStringLiteral("ticketChannel"));
    row->addWidget(m_channelTag);
    m_customerBox = new QWidget(facts);
    auto* customer = new QHBoxLayout(m_customerBox);
    customer->setContentsMargins(0, 0, 0, 0);
    customer->setSpacing(4);
    customer->addWidget(helpdesk::glyph(QStringLiteral("person"), m_customerBox));
    m_customer = ui::faLabel({}, ui::TextStyle::bodyMedium, m_customerBox);
    m_customer->setObjectName(QStringLiteral("ticketCustomer"));
    // The name keeps to one line, so when space is short the flow layout moves the whole box
    // instead of breaking the name.
    m_customer->setWordWrap(false);
    customer->addWidget(m_customer);
    row->addWidget(m_customerBox);
    // A tag like the others, that calls.
    m_phone = new QPushButton(facts);
    m_phone->setObjectName(QStringLiteral("ticketPhone"));
    m_phone->setIcon(AppAssets::icon(QStringLiteral("call"), AppAssets::IconStyle::Outlined, AppContext::of(this).colors().primary));
    m_phone->setIconSize(QSize(16, 16));
    m_phone->setFont(AppContext::of(this).theme().text.labelMedium.font);
    m_phone->setCursor(Qt::PointingHandCursor);
    // The zero minimums let the button be as small as its text and padding need, so it lines up
    // with the tags beside it.
    m_phone->setStyleSheet(QStringLiteral("QPushButton { %1 min-width: 0px; min-height: 0px; padding: 2px 8px; }").arg(helpdesk::tagBorder));
    connect(m_phone, &QPushButton::clicked, this, [this] { launch(this, callCustomer()); });
    row->addWidget(m_phone);
    m_assignee = helpdesk::tag({}, facts);
    m_assignee->setObjectName(QStringLiteral("ticketAssignee"));
    row->addWidget(m_assignee);
    column->addWidget(facts);

    m_taskRow = new QWidget;
    m_tasks = new QHBoxLayout(m_taskRow);
    m_tasks->setContentsMargins(0, 0, 0, 0);
    m_tasks->setSpacing(6);
    auto* icon = new QLabel(m_taskRow);
    icon->setPixmap(AppAssets::icon(QStringLiteral("checklist")).pixmap(18, 18));
    m_tasks->addWidget(icon);
    // The stretch must stay the last item: render inserts the task chips just before it, which
    // packs them against the icon.
    m_tasks->addStretch(1);
    auto* scroll = new PageScrollArea;
    scroll->setObjectName(QStringLiteral("ticketTasks"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(36);
    // The scroll area puts the row inside its viewport, so the scroll area is the row's
    // grandparent; render counts on exactly these two levels when it hides the strip.
    scroll->setWidget(m_taskRow);
    column->addWidget(scroll);
    return panel;
}

// Makes the mode chips, the text field and the send controls. It must run before anything calls
// refreshMode or refreshSending, since both use the field, the button and the ring without a null
// check.
QWidget* SupportTicketDetailPage::buildReplyArea()
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("replyArea"));
    // Lets a plain widget paint the background that refreshMode gives it through a style sheet.
    area->setAttribute(Qt::WA_StyledBackground);
    ui::rightToLeft(area);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(8);

    auto* modeChips = new QWidget(area);
    auto* modes = new QHBoxLayout(modeChips);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(8);
    m_replyMode = ui::choiceChip(QStringLiteral("پاسخ به مشتری"), true, area);
    m_replyMode->setObjectName(QStringLiteral("replyModeChip"));
    m_replyMode->setIcon(AppAssets::icon(QStringLiteral("send")));
    connect(m_replyMode, &QPushButton::clicked, this, [this] { setInternal(false); });
    m_noteMode = ui::choiceChip(QStringLiteral("یادداشت داخلی همکاران"), false, area);
    m_noteMode->setObjectName(QStringLiteral("noteModeChip"));
    m_noteMode->setIcon(AppAssets::icon(QStringLiteral("lock")));
    // This chip toggles: clicked in note mode it goes back to replying, while the reply chip picks
    // replying each time.
    connect(m_noteMode, &QPushButton::clicked, this, [this] { setInternal(!m_internal); });
    m_faq = ui::button(QStringLiteral("پاسخ‌های آماده (FAQ)"), ui::ButtonKind::text, QStringLiteral("quickreply"), area);
    m_faq->setObjectName(QStringLiteral("faqButton"));
    connect(m_faq, &QPushButton::clicked, this, [this] { launch(this, insertFaqAnswer()); });
    modes->addWidget(m_replyMode);
    modes->addWidget(m_noteMode);
    column->addWidget(new helpdesk::ModeRow(modeChips, m_faq, area));

    auto* reply = new QHBoxLayout;
    reply->setSpacing(8);
    m_reply = new QPlainTextEdit(area);
    m_reply->setObjectName(QStringLiteral("replyField"));
    // Tab moves on to the next control instead of typing a tab into the message.
    m_reply->setTabChangesFocus(true);
    followTypedDirection(m_reply);
    connect(m_reply, &QPlainTextEdit::textChanged, this, [this] { fitReplyHeight(); });
    m_options = ui::iconButton(QStringLiteral("more_vert"), QStringLiteral("گزینه‌های ارسال"), area);
    m_options->setObjectName(QStringLiteral("sendOptions"));
    auto* menu = new QMenu(m_options);
    QAction* close = menu->addAction(AppAssets::icon(QStringLiteral("check_circle"), AppAssets::IconStyle::Outlined, QColor(0x2E, 0x7D, 0x32)),
                                     QStringLiteral("ارسال پاسخ و بستن تیکت"));
    close->setObjectName(QStringLiteral("sendAndClose"));
    // The status travels in the same request as the text, so there is no second call that could
    // fail alone. The mode still counts: in note mode this sends a note and closes the ticket.
    connect(close, &QAction::triggered, this, [this] { launch(this, sendReply(QStringLiteral("closed"))); });
    // The bar sits at the window's bottom: the menu opens over the button.
    connect(m_options, &QToolButton::clicked, menu, [this, menu] { ui::popupInWindow(menu, m_options); });
    m_send = ui::squareButton(ui::ButtonKind::filled, QStringLiteral("send"), 48, area);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_ring = new ProgressRing(18, 2, m_send);
    m_ring->setColor(AppContext::of(this).colors().onPrimary);
    // Centres the ring by hand, as it is in no layout: (48 - 18) / 2 puts it 15 pixels from each
    // edge. A new button size must be changed here, in the call above and in refreshMode.
    m_ring->move((48 - 18) / 2, (48 - 18) / 2);
    m_ring->hide();
    connect(m_send, &QPushButton::clicked, this, [this] { launch(this, sendReply()); });
    reply->addWidget(m_reply, 1);
    reply->addWidget(m_options, 0, Qt::AlignBottom);
    reply->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(reply);
    // An empty field has not sent textChanged yet, so the first height is set by hand.
    fitReplyHeight();
    return area;
}

// Runs after buildReplyArea because it also guards the FAQ button, which sits down there but
// belongs to the same group of actions.
void SupportTicketDetailPage::buildAppBarActions()
{
    AppBar* bar = appBar();
    m_claim = ui::iconButton(QStringLiteral("handshake"), QStringLiteral("برعهده‌گرفتن تیکت"));
    m_claim->setObjectName(QStringLiteral("claimButton"));
    connect(m_claim, &QToolButton::clicked, this, [this] { launch(this, claim()); });
    m_assign = ui::iconButton(QStringLiteral("person"), QStringLiteral("تغییر مسئول"));
    m_assign->setObjectName(QStringLiteral("assignButton"));
    connect(m_assign, &QToolButton::clicked, this, [this] { launch(this, assign()); });
    m_statusButton = new helpdesk::StatusPill;
    m_statusButton->setObjectName(QStringLiteral("statusButton"));
    m_statusButton->setToolTip(QStringLiteral("تغییر وضعیت تیکت"));
    m_statusButton->setPopupMode(QToolButton::InstantPopup);
    m_statusButton->setCursor(Qt::PointingHandCursor);
    m_statusMenu = new QMenu(m_statusButton);
    for (const helpdesk::Choice& status : helpdesk::statusFilters()) {
        // "all" only makes sense as a filter of the ticket list; it is not a status a ticket can
        // be given.
        if (status.key == QLatin1String("all"))
            continue;
        QAction* item = m_statusMenu->addAction(helpdesk::statusDot(helpdesk::statusColor(status.key)), status.label);
        item->setObjectName(QStringLiteral("status_") + status.key);
        // The key is copied into the handler, which runs long after the loop variable is gone.
        connect(item, &QAction::triggered, this, [this, key = status.key] { launch(this, setStatus(key)); });
    }
    m_statusButton->setMenu(m_statusMenu);
    m_todo = ui::iconButton(QStringLiteral("checklist"), QStringLiteral("ایجاد کار مرتبط"));
    m_todo->setObjectName(QStringLiteral("todoButton"));
    connect(m_todo, &QToolButton::clicked, this, [this] { launch(this, createTodo()); });
    for (QWidget* action : {static_cast<QWidget*>(m_claim), static_cast<QWidget*>(m_assign), static_cast<QWidget*>(m_statusButton),
                            static_cast<QWidget*>(m_todo)}) {
        // One ticket action at a time.
        actions().guard(action);
        if (bar)
            bar->addActionWidget(action);
    }
    // Fetching the FAQ holds actions() too, so its button is guarded like those above. The send
    // button is not guarded here; refreshSending switches it.
    actions().guard(m_faq);
}

// The address of this ticket with an optional tail: id 42 and "/messages" give
// "/support/tickets/42/messages". Without a suffix it is the ticket itself, as load and setStatus
// use it.
QString SupportTicketDetailPage::path(const QString& suffix) const
{
    return QStringLiteral("/support/tickets/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(m_id))) + suffix;
}

// The request captures the session pointer and a ready path instead of the page. ticketOf then
// unwraps the answer or throws, and only the last step touches the page, replacing m_ticket as a
// whole.
OwnedTask<> SupportTicketDetailPage::load(LoadMode mode)
{
    co_await state().load(
        mode, [session = &m_session, path = path()] { return session->api().get(path); }, ticketOf,
        [this](Json&& ticket) { m_ticket = std::move(ticket); });
}

// Sets each part from m_ticket anew, including hiding what the ticket lacks, since an earlier
// ticket state may have shown it. The text in the reply field is left alone, so a draft survives a
// reload made after another action.
void SupportTicketDetailPage::render()
{
    setTitle(QStringLiteral("تیکت #") + helpdesk::shownNumber(m_ticket));
    const QString status = helpdesk::detailStatus(m_ticket);
    const QColor color = helpdesk::statusColor(status);
    // The member is declared as a plain tool button, but buildAppBarActions makes it a StatusPill;
    // the cast depends on that.
    static_cast<helpdesk::StatusPill*>(m_statusButton)->setStatus(helpdesk::statusLabel(Json(json::toStd(status))), color);

    m_subject->setText(helpdesk::subjectText(m_ticket));
    const QString channel = json::text(m_ticket, "channel");
    const bool instagram = channel == QLatin1String("instagram");
    const bool bale = channel == QLatin1String("bale");
    m_channel->setText(instagram ? QStringLiteral("اینستاگرام") : bale ? QStringLiteral("بله") : QStringLiteral("تلگرام"));
    // The channel's own icon, as the ticket list shows it (an unknown channel reads as Telegram).
    const QString icon = helpdesk::channelIcon(Json(instagram ? "instagram" : bale ? "bale" : "telegram"));
    // Looks up the icon label by the name "glyph" and uses it without a null check, so that name
    // must stay the same in iconTag.
    m_channelTag->findChild<QLabel*>(QStringLiteral("glyph"))->setPixmap(AppAssets::icon(icon).pixmap(16, 16));
    m_channelTag->setProperty("icon", icon);
    const QString name = helpdesk::customerName(m_ticket);
    m_customer->setText(name);
    m_customerBox->setVisible(!name.isEmpty());
    const QString phone = helpdesk::customerPhone(m_ticket);
    // Only the shown text gets Persian digits and a left-to-right order; the link for calling is
    // built from the phone as stored.
    m_phone->setText(AppFormatters::leftToRight(AppFormatters::toFaDigits(phone)));
    // Only a phone with digits can be called.
    m_phone->setVisible(helpdesk::telUrl(phone).has_value());
    const QString assignee = json::text(m_ticket, "assignee_name");
    m_assignee->setText(QStringLiteral("مسئول: ") + assignee);
    m_assignee->setVisible(!assignee.isEmpty());

    // deleteLater keeps the old chips in the layout until control is back in the event loop, so
    // for a moment old and new ones are both there.
    for (QLabel* chip : m_taskChips)
        chip->deleteLater();
    m_taskChips.clear();
    const Json& todos = json::field(m_ticket, "todos");
    for (const Json& todo : todos.is_array() ? todos : Json::array()) {
        QLabel* chip = helpdesk::tag(json::text(todo, "title"), m_taskRow);
        chip->setObjectName(QStringLiteral("taskChip"));
        // Counting from the end keeps the stretch last. With only the icon and the stretch the
        // count is 2 and the first chip goes to 1; the next sees a count of 3 and goes to 2.
        m_tasks->insertWidget(m_tasks->count() - 1, chip);
        m_taskChips << chip;
    }
    // Climbs from the row over the viewport to the scroll area: hiding the row alone would leave
    // an empty strip 36 pixels high.
    m_taskRow->parentWidget()->parentWidget()->setVisible(!m_taskChips.isEmpty());

    // The delegate gets the ticket before the model gets the messages, so new rows are not drawn
    // with the previous ticket.
    m_bubbles->setTicket(m_ticket);
    const Json& messages = json::field(m_ticket, "messages");
    Json list = Json::array();
    for (const Json& message : messages.is_array() ? messages : Json::array()) {
        // Entries that are no objects are dropped: [{...}, null] gives one row. A "messages" that
        // is missing or no list gives an empty thread.
        if (message.is_object())
            list.push_back(message);
    }
    m_thread->records()->setRecords(std::move(list));
    m_replyArea->show();
    refreshMode();
    refreshSending();
}

// Switches the mode and keeps the typed text. sendReply comes back here with false after a
// successful send, so the next message is a reply again unless note mode is chosen anew.
void SupportTicketDetailPage::setInternal(bool internal)
{
    m_internal = internal;
    refreshMode();
}

void SupportTicketDetailPage::refreshMode()
{
    ui::setChipSelected(m_replyMode, !m_internal);
    ui::setChipSelected(m_noteMode, m_internal);
    m_reply->setPlaceholderText(m_internal ? QStringLiteral("ثبت یادداشت خصوصی برای همکاران (به مشتری ارسال نمی‌شود)...")
                                           : QStringLiteral("ارسال پاسخ به مشتری..."));
    // The rule names the area by its id, so the tint stays off the field and buttons inside it.
    m_replyArea->setStyleSheet(m_internal ? QStringLiteral("QWidget#replyArea { background-color: %1; }").arg(paleAmber.name()) : QString());
    const QString tip = m_internal ? QStringLiteral("ثبت یادداشت") : QStringLiteral("ارسال پاسخ");
    m_send->setToolTip(tip);
    m_send->setAccessibleName(tip);
    // Setting a style sheet replaces the old one whole, so the square button's rules are repeated
    // and the amber one is added after them, where it wins.
    m_send->setStyleSheet(ui::squareButtonSheet(48)
                          + (m_internal ? QStringLiteral(" QPushButton { background-color: %1; }").arg(amber.name()) : QString()));
    refreshSending();
}

// The draft is null until the constructor makes it, which is after the reply area and app bar are
// built; until then nothing is being sent.
bool SupportTicketDetailPage::isSending() const
{
    return m_draft && m_draft->isSaving();
}

// Keeps two states apart: while the draft is saved the field is locked and the ring turns, but
// during another action, such as taking over the ticket, only the send button is off and typing
// can go on.
void SupportTicketDetailPage::refreshSending()
{
    const bool sending = isSending();
    m_reply->setEnabled(!sending);
    m_send->setEnabled(!actions().isBusy());
    const QString icon = m_internal ? QStringLiteral("sticky_note_2") : QStringLiteral("send");
    // The icon is taken away while the ring shows, since both sit in the middle of the button.
    m_send->setIcon(sending ? QIcon() : ui::buttonGlyph(icon, AppContext::of(this).colors().onPrimary, m_send->layoutDirection()));
    m_ring->setVisible(sending);
}

void SupportTicketDetailPage::fitReplyHeight()
{
    // One to four lines, growing with the text.
    const int line = m_reply->fontMetrics().lineSpacing();
    // For a plain text edit the document's height is counted in lines, not pixels, and includes
    // wrapped ones. A height of 6 is held at 4, and an empty text still gets 1.
    const int lines = qBound(1, int(m_reply->document()->size().height()), 4);
    // Padding and document margin count twice, for top and bottom; the margin is rounded up so
    // that no part of a line is cut off.
    const int frame = 2 * AppTheme::fieldPadding + 2 * int(std::ceil(m_reply->document()->documentMargin()));
    // With a line spacing of 20, three lines take 60 pixels plus the frame and 4 spare ones.
    m_reply->setFixedHeight(lines * line + frame + 4);
    // Below four lines the whole text fits and a scroll bar would only take width; from four on
    // there may be more text than room.
    m_reply->setVerticalScrollBarPolicy(lines < 4 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// Reads the phone at the moment of the click, so it follows the latest load. A phone that gives no
// link ends the call without doing anything.
OwnedTask<> SupportTicketDetailPage::callCustomer()
{
    if (const std::optional<QUrl> url = helpdesk::telUrl(helpdesk::customerPhone(m_ticket)))
        co_await openExternalUrl(*url);
}

} // namespace orvanta::helpdesk
