/*
 * Shows one ticket as a thread of bubbles with a reply box beneath, and keeps it current. Loads
 * and polls both put the ticket into m_ticket, and render() draws the title, chip, messages and
 * bottom bar from it alone. A reply goes through the draft's EditSession, which carries the
 * request, a reload and a lookup for a lost answer. Polls run beside loads, so a poll's answer is
 * checked for staleness before it may replace the ticket.
 */
#include "features/support/platform_ticket_detail_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_poll.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/ui.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/text_direction.h"
#include "features/support/message_bubble_delegate.h"
#include "features/support/platform_ticket_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <vector>

namespace orvanta::support {

namespace {

// The ticket of an answer; one without "data" is an empty ticket.
Json ticketOf(const Json& answer)
{
    // A null "data" is treated like a missing one. An answer that is no object at all is left to
    // dataObject to judge.
    if (answer.is_object() && json::field(answer, "data").is_null())
        return Json::object();
    return answer::dataObject(answer);
}

// A reply whose answer was lost, in the thread read again: among the
// messages added after those the page showed, one of the shop's side with
// this text. When several could be it, the one named as the signed-in
// member's.
QCoro::Task<std::optional<Json>> findReply(ApiClient& api, QString path, QString text, Json known, QString me)
{
    const Json ticket = ticketOf(co_await api.get(path));
    // Messages are matched by side and text, not by id, to line up the known thread with the one
    // just read.
    const auto same = [](const Json& a, const Json& b) {
        return json::text(a, "author_type") == json::text(b, "author_type") && json::text(a, "body") == json::text(b, "body");
    };
    const std::optional<std::vector<Json>> added = answer::appendedAfter(json::field(ticket, "messages"), known, same);
    // No value means the new thread could not be read as the known one with messages added. The
    // call must not return, as the list is dereferenced below.
    if (!added)
        answer::cannotTell();
    std::vector<Json> candidates;
    for (const Json& message : *added) {
        // The text sent was trimmed, so the stored body is trimmed too before comparing. Any
        // author type other than "platform" counts as the shop's side.
        if (json::text(message, "author_type") != QLatin1String("platform") && json::text(message, "body").trimmed() == text)
            candidates.push_back(message);
    }
    co_return answer::sighting(candidates, [me](const Json& message) {
        const Json& user = json::field(message, "user");
        const QString name = user.is_object() ? json::text(user, "name").trimmed() : QString();
        // With either name missing the message can be neither claimed nor ruled out, so it is
        // reported as unnamed rather than as another member's.
        if (name.isEmpty() || me.isEmpty())
            return answer::Author::unnamed;
        return name == me ? answer::Author::ours : answer::Author::other;
    }).answer();
}

// Asks for its text on one line and wraps only when the row is narrower: a
// wrapped QLabel otherwise asks for a narrow block, and a row that gave it
// that width laid it out one line high, cutting both lines.
class ChipLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        // A text 200 wide with margins of 12 on both sides asks for 226, the last 2 being slack
        // against an early wrap. The height is then worked out for that same width.
        const int width = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2;
        return {width, heightForWidth(width)};
    }
};

} // namespace

// Builds the thread and the bottom bar, then the draft, then the poll, and loads last. The order
// matters: render() uses the widgets without checking them, and poll() uses m_poll.
PlatformTicketDetailPage::PlatformTicketDetailPage(SessionState& session, qint64 ticketId, QWidget* parent)
    : AppPage(QStringLiteral("تیکت"), parent)
    , m_session(session)
    , m_id(ticketId)
{
    setObjectName(QStringLiteral("platformTicketDetailPage"));
    auto* body = new QWidget;
    ui::rightToLeft(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);
    m_chip = new ChipLabel(body);
    // Plain text, so that a subject holding markup is shown as it was typed.
    m_chip->setTextFormat(Qt::PlainText);
    m_chip->setProperty("textStyle", QStringLiteral("labelLarge"));
    // AlignAbsolute is needed because Qt otherwise mirrors AlignRight in a right-to-left layout,
    // which would put the text on the left.
    m_chip->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_chip->setObjectName(QStringLiteral("ticketChip"));
    const AppColors& colors = AppContext::of(this).colors();
    m_chip->setStyleSheet(QStringLiteral("QLabel#ticketChip { background-color: %1; color: %2; border-radius: 8px; }")
                              .arg(colors.secondaryContainer.name(), colors.onSecondaryContainer.name()));
    // A long subject wraps inside the chip instead of being cut; margins,
    // unlike a style sheet's padding, count in the wrapped height.
    m_chip->setContentsMargins(12, 6, 12, 6);
    m_chip->setWordWrap(true);
    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(m_chip);
    // The stretch takes the spare width, so the chip stays as wide as its text asks.
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    m_messages = new RecordListView(body);
    m_messages->setObjectName(QStringLiteral("ticketMessages"));
    m_bubbles = new MessageBubbleDelegate;
    m_messages->setRowDelegate(m_bubbles);
    m_messages->records()->setIdReader([](const Json&) -> std::optional<qint64> { return std::nullopt; });
    column->addWidget(m_messages, 1);
    setContent(new AppContentFrame(body, 1280));

    m_bottom = new QWidget;
    ui::rightToLeft(m_bottom);
    auto* bottom = new QVBoxLayout(m_bottom);
    bottom->setContentsMargins(16, 8, 16, 12);
    m_closed = ui::faMutedLabel(QStringLiteral("این تیکت بسته شده است."), ui::TextStyle::bodyMedium, m_bottom);
    m_closed->setObjectName(QStringLiteral("closedNote"));
    bottom->addWidget(m_closed);
    m_replyBar = new QWidget(m_bottom);
    m_replyBar->setObjectName(QStringLiteral("replyBar"));
    auto* reply = new QHBoxLayout(m_replyBar);
    reply->setContentsMargins(0, 0, 0, 0);
    reply->setSpacing(8);
    m_reply = new QPlainTextEdit(m_replyBar);
    m_reply->setObjectName(QStringLiteral("replyField"));
    m_reply->setPlaceholderText(QStringLiteral("پیام به پشتیبانی…"));
    m_reply->setTabChangesFocus(true);
    followTypedDirection(m_reply);
    connect(m_reply, &QPlainTextEdit::textChanged, this, [this] { fitReplyHeight(); });
    m_send = ui::squareButton(ui::ButtonKind::filled, QStringLiteral("send"), 48, m_replyBar);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setToolTip(QStringLiteral("ارسال"));
    m_send->setAccessibleName(QStringLiteral("ارسال"));
    m_ring = new ProgressRing(18, 2, m_send);
    m_ring->setColor(colors.onPrimary);
    // The ring is a child of the button and in no layout, so it is centred by hand: (48 - 18) / 2
    // leaves 15 pixels on each side.
    m_ring->move((48 - 18) / 2, (48 - 18) / 2);
    m_ring->hide();
    connect(m_send, &QPushButton::clicked, this, [this] { launch(this, sendReply()); });
    reply->addWidget(m_reply, 1);
    reply->addWidget(m_send, 0, Qt::AlignBottom);
    bottom->addWidget(m_replyBar);
    scaffold()->setBottomBar(m_bottom);
    // Hidden until render() knows the status; before that neither the reply box nor the closed
    // note would be right to show.
    m_bottom->hide();
    // Sets the first height, as textChanged has not fired yet for the empty field.
    fitReplyHeight();
    m_draft = new EditSession(this);
    m_draft->bind(QStringLiteral("body"), m_reply);
    // The empty text is the baseline: a draft differs from it as soon as something is typed.
    m_draft->setLoaded({{"body", ""}});
    actions().guard(m_reply);
    actions().guard(m_send);
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) { refreshSending(busy); });

    // Support answers while the ticket is open: asked for now and then, or at once from here (or F5).
    auto* refresh = ui::iconButton(QStringLiteral("refresh"), QStringLiteral("تازه\u200Cسازی"));
    refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(refresh, &QToolButton::clicked, this, [this] { reload(LoadMode::quiet); });
    appBar()->addActionWidget(refresh);
    // The mark given to each poll comes back in isStale(), which tells whether its answer may
    // still be used.
    m_poll = new PagePoll(this, &AppTimings::ticketPoll, [this](quint64 mark) { return poll(mark); });
    m_poll->start();
    reload();
}

// Reads the ticket again in the background and redraws only on a difference. Failures end it
// quietly and leave the thread on show untouched.
OwnedTask<> PlatformTicketDetailPage::poll(quint64 mark)
{
    Json answer;
    try {
        answer = co_await m_session.api().get(path());
    } catch (const ApiException&) {
        // A poll that fails says nothing: the next one, or a reload, will.
        co_return;
    }
    // Checked after the wait, since the page may have moved on meanwhile. Without content on show
    // there is nothing for a poll to update, and the first display is left to load().
    if (m_poll->isStale(mark) || !state().hasContent())
        co_return;
    Json ticket;
    try {
        // Read into a local first: if the answer has the wrong shape, m_ticket keeps its old
        // value.
        ticket = ticketOf(answer);
    } catch (const ApiException&) {
        co_return;
    }
    // The whole ticket is compared, so a changed status or subject redraws the page even when no
    // message was added.
    if (ticket == m_ticket)
        co_return;
    m_ticket = std::move(ticket);
    render();
}

bool PlatformTicketDetailPage::isSending() const
{
    // The draft's save spans the whole sending, so its state serves as the page's.
    return m_draft->isSaving();
}

PlatformTicketDetailPage::~PlatformTicketDetailPage() = default;

QString PlatformTicketDetailPage::path(const QString& suffix) const
{
    // Ticket 42 with the suffix "/messages" gives "/platform/tickets/42/messages".
    return QStringLiteral("/platform/tickets/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(m_id))) + suffix;
}

bool PlatformTicketDetailPage::isClosed() const
{
    // Any other status, or none, leaves the reply box open.
    return json::field(m_ticket, "status") == Json("closed");
}

OwnedTask<> PlatformTicketDetailPage::load(LoadMode mode)
{
    // The request captures the session's address and a finished path. ticketOf turns the answer
    // into a ticket, and the last step stores it in m_ticket.
    co_await state().load(
        mode, [session = &m_session, path = path()] { return session->api().get(path); }, ticketOf,
        [this](Json&& ticket) { m_ticket = std::move(ticket); });
}

// Draws everything from m_ticket and can run repeatedly, after a load as after a poll.
void PlatformTicketDetailPage::render()
{
    setTitle(QStringLiteral("تیکت #") + ticketNumberText(json::field(m_ticket, "number")));
    m_chip->setText(AppFormatters::joined({json::text(m_ticket, "subject"), ticketDetailStatusLabel(json::field(m_ticket, "status"))}));
    const Json& messages = json::field(m_ticket, "messages");
    Json list = Json::array();
    if (messages.is_array()) {
        for (const Json& message : messages) {
            // Entries that are no objects are dropped, since the bubbles read their fields by key.
            if (message.is_object())
                list.push_back(message);
        }
    }
    // Counted before setRecords() replaces the rows and takes the list away. Going from 5 rows to
    // 6 scrolls to the newest message; a change of status alone leaves the reader's place as it
    // was.
    const bool grew = m_messages->records()->rowCount() != int(list.size());
    m_messages->records()->setRecords(std::move(list));
    if (grew)
        m_messages->scrollToBottom();
    m_bottom->show();
    m_closed->setVisible(isClosed());
    // The note and the reply box exclude each other. A ticket closed while the page is open loses
    // its box at the next render.
    m_replyBar->setVisible(!isClosed());
}

// Sends the trimmed text and clears the field once that has succeeded. The messages known to the
// lookup are copied before the request starts, so a poll that arrives during sending cannot make
// the new reply look like an old one. The member's name is copied along with them, to tell equal
// texts apart.
OwnedTask<> PlatformTicketDetailPage::sendReply()
{
    const QString text = m_reply->toPlainText().trimmed();
    // The busy test turns away a second call while an action is still running.
    if (text.isEmpty() || actions().isBusy())
        co_return;
    // What was typed stays for another try when it is refused. One whose
    // answer was lost is looked for in the thread, never sent twice.
    const bool sent = co_await m_draft->save(
        {.request = [this, text](const Json&) { return m_session.api().post(path(QStringLiteral("/messages")), Json{{"body", json::toStd(text)}}); },
         .quiet = true,
         .reload = true,
         .lookup = [api = &m_session.api(), path = path(), text, known = json::field(m_ticket, "messages"),
                    me = json::text(m_session.user(), "name").trimmed()] { return findReply(*api, path, text, known, me); }});
    if (!sent)
        co_return;
    // Reached only after success; on the way out above, the typed text stays in the field.
    m_reply->clear();
    // Sets the baseline to empty again, so the cleared field does not count as an unsaved draft.
    m_draft->setLoaded({{"body", ""}});
}

void PlatformTicketDetailPage::refreshSending(bool sending)
{
    // The icon gives way while sending because the ring is drawn over the middle of the same
    // button.
    m_send->setIcon(sending ? QIcon() : AppAssets::icon(QStringLiteral("send"), AppAssets::IconStyle::Outlined,
                                                       AppContext::of(this).colors().onPrimary));
    m_ring->setVisible(sending);
}

void PlatformTicketDetailPage::fitReplyHeight()
{
    // One to four lines, growing with the text.
    const int line = m_reply->fontMetrics().lineSpacing();
    // A QPlainTextEdit's document gives its height in lines, not pixels, wrapped lines included.
    // Empty text counts as 1, and 7 lines are held to 4.
    const int lines = qBound(1, int(m_reply->document()->size().height()), 4);
    // Padding and document margin count twice, for top and bottom. The margin is rounded up so
    // that a fraction cannot cut the text.
    const int frame = 2 * AppTheme::fieldPadding + 2 * int(std::ceil(m_reply->document()->documentMargin()));
    // A few pixels to spare: the shaped text may stand taller than its line spacing.
    m_reply->setFixedHeight(lines * line + frame + 4);
    // Below four lines the field has grown to fit its text and needs no bar; at the limit further
    // text has to scroll.
    m_reply->setVerticalScrollBarPolicy(lines < 4 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

} // namespace orvanta::support
