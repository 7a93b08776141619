/*
 * Shows the replies awaiting approval and lets the user edit, approve or reject each one. load()
 * fetches them into m_replies, and render() picks a progress, error or empty view, or passes them
 * to showRecords() for the list. Edited texts live apart in m_edited and take precedence through
 * draftText(), which feeds both the list and the approval. Row buttons arrive in onButton(), which
 * starts a coroutine unless an action is running. A settled reply is dropped locally by
 * removeReply(), which also informs the owner.
 */
#include "features/engage/pending_replies_sheet.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/inbox/smart_assistant_requests.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_buttons.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/engage/pending_reply_delegate.h"

#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::engage {

namespace {

QString idSegment(qint64 id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
}

QString pendingPath(qint64 id, const char* verb)
{
    // For id 42 and "approve" the path ends in "/pending-replies/42/approve".
    return QStringLiteral("/channels/instagram/smart-assistant/pending-replies/") + idSegment(id) + QLatin1Char('/') + QLatin1String(verb);
}

qint64 idOf(const Json& reply)
{
    // A missing id, or one that is not a whole number, reads as 0.
    return json::wholePart(json::field(reply, "id")).value_or(0);
}

// The object items of the list, in the backend's order.
Json readReplies(const Json& answer)
{
    Json kept = Json::array();
    for (const Json& reply : answer::dataList(answer))
        if (reply.is_object())
            kept.push_back(reply);
    return kept;
}

} // namespace

PendingRepliesSheet::PendingRepliesSheet(SessionState& session, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_onChanged(std::move(onChanged))
    , m_state(new PageState(this))
    , m_actions(new PageActions(this))
    , m_delegate(new PendingReplyDelegate)
{
    setObjectName(QStringLiteral("pendingReplies"));
    // Its texts are Persian in both languages, and so is what customers wrote.
    setLayoutDirection(Qt::RightToLeft);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 8, 0, 0);
    m_list = embeddedRecordList(m_delegate, this);
    m_list->setObjectName(QStringLiteral("pendingList"));
    m_list->records()->setIdReader([](const Json& reply) -> std::optional<qint64> { return idOf(reply); });
    m_list->records()->setAccessibleText([this](const Json& reply) { return m_delegate->accessibleText(reply); });
    // The delegate works out the button areas from the record, the row's rectangle and the reading
    // direction, so the clickable areas follow the same class that the list uses for its rows.
    m_buttons = new RowButtons(m_list, [this](int row, const QRect& rect) {
        return m_delegate->buttons(m_list->records()->record(row), rect, m_list->isRightToLeft());
    });
    connect(m_buttons, &RowButtons::clicked, this, &PendingRepliesSheet::onButton);
    // Enter on a card edits its draft, as a click on the draft does.
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        if (const std::optional<qint64> id = m_list->records()->idAt(row); id && !m_actions->isBusy())
            launch(this, editDraft(*id));
    });
    m_column->addWidget(m_list);
    m_column->addStretch(1);
    m_actions->setReload([this]() -> OwnedTask<> { co_await load(); });
    connect(m_actions, &PageActions::busyChanged, this, [this](bool busy) {
        // The buttons belong to the delegate and are not widgets, so the viewport must be
        // repainted for their enabled state to show.
        m_delegate->setActionsEnabled(!busy);
        m_list->viewport()->update();
    });
    connect(m_state, &PageState::changed, this, &PendingRepliesSheet::render);
    render();
}

PendingRepliesSheet::~PendingRepliesSheet() = default;

OwnedTask<> PendingRepliesSheet::load()
{
    // The three callables are the request, the conversion of its answer and the store into
    // m_replies. m_edited is not touched, which is why edits outlast a reload.
    co_await m_state->load(
        LoadMode::loud, [this] { return m_session.api().get(QStringLiteral("/channels/instagram/smart-assistant/pending-replies")); },
        &readReplies, [this](Json&& replies) { m_replies = std::move(replies); });
    // render() also runs on PageState::changed; this last call makes sure the view reflects the
    // m_replies that the load has stored.
    render();
}

Json PendingRepliesSheet::replies() const
{
    return m_replies;
}

QString PendingRepliesSheet::draftText(qint64 id) const
{
    // Looks for the presence of an edit, not for text: a draft the user emptied stays empty and
    // does not fall back to the assistant's text. An id found nowhere gives an empty string.
    if (const auto edited = m_edited.constFind(id); edited != m_edited.cend())
        return *edited;
    for (const Json& reply : m_replies)
        if (idOf(reply) == id)
            return json::text(reply, "draft_text");
    return {};
}

void PendingRepliesSheet::setDraft(qint64 id, const QString& text)
{
    // Stored before the row is looked up, so an edit to a reply that is not listed now is kept,
    // and showRecords() picks it up later.
    m_edited.insert(id, text);
    const int row = m_list->records()->rowOf(id);
    if (row < 0)
        return;
    Json record = m_list->records()->record(row);
    // The same "draft" key that showRecords() writes. Only this row is replaced, and the rows are
    // fitted again because the new text may need another height.
    record["draft"] = text.toStdString();
    m_list->records()->setRecord(row, std::move(record));
    fitRows(m_list);
}

OwnedTask<> PendingRepliesSheet::editDraft(qint64 id)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("draftDialog"), QStringLiteral("ویرایش پیش‌نویس پاسخ")));
    auto* field = new QPlainTextEdit(draftText(id), dialog.get());
    followTypedDirection(field);
    field->setObjectName(QStringLiteral("draftField"));
    field->setMinimumHeight(140);
    dialog->body()->addWidget(field);
    dialog->addConfirmActions(QStringLiteral("تأیید"));
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    // The dialog may be gone once the wait ends. The field is its child, so the text below may be
    // read only while the dialog still exists.
    if (co_await dialog.exec() != QDialog::Accepted || !dialog)
        co_return;
    setDraft(id, field->toPlainText());
}

namespace {

// An approval whose answer was lost: still pending, it did not arrive; gone,
// it went or someone else settled it, which the list cannot tell apart.
QCoro::Task<std::optional<Json>> findApproval(ApiClient& api, qint64 id)
{
    // Asks the server again because m_replies cannot answer this: it still holds the reply until
    // an approval is known to have succeeded.
    const Json pending = smart_assistant::pendingRepliesOf(co_await api.get(QStringLiteral("/channels/instagram/smart-assistant/pending-replies")));
    for (const Json& reply : pending) {
        if (json::readId(json::field(reply, "id")) == id)
            co_return std::nullopt;
    }
    answer::cannotTell();
}

} // namespace

// Sends the trimmed draft and removes the reply on success. The text is copied into the request,
// so an edit made later does not alter what is sent.
OwnedTask<> PendingRepliesSheet::approve(qint64 id)
{
    const QString text = draftText(id).trimmed();
    // Catches a draft of only spaces as well, since the text was trimmed first; nothing is sent.
    if (text.isEmpty()) {
        m_actions->tell(QStringLiteral("متن پاسخ نمی‌تواند خالی باشد."));
        co_return;
    }
    co_await m_actions->run({.request = [this, id, text] { return m_session.api().post(pendingPath(id, "approve"), Json{{"text", text.toStdString()}}); },
                             .successText = QStringLiteral("پاسخ با موفقیت تأیید و ارسال شد."),
                             .onSuccess = [this, id](const Json&) { removeReply(id); },
                             .reload = false,
                             // The reply goes to the customer: once.
                             .lookup = [api = &m_session.api(), id] { return findApproval(*api, id); },
                             .writeKey = QStringLiteral("approve ") + QString::number(id),
                             .sent = Json{{"text", text.toStdString()}}});
}

OwnedTask<> PendingRepliesSheet::reject(qint64 id)
{
    // Sends no text, so an edited draft plays no part. Unlike approve() it gives no lookup for a
    // lost answer, as nothing goes to the customer.
    co_await m_actions->run({.request = [this, id] { return m_session.api().post(pendingPath(id, "reject")); },
                             .successText = QStringLiteral("پاسخ رد شد."),
                             .onSuccess = [this, id](const Json&) { removeReply(id); },
                             .reload = false});
}

// Stands in for a reload after success: both actions set reload to false and rely on this to drop
// the reply. Removing the last one brings up the empty view.
void PendingRepliesSheet::removeReply(qint64 id)
{
    Json kept = Json::array();
    for (const Json& reply : m_replies)
        if (idOf(reply) != id)
            kept.push_back(reply);
    m_replies = std::move(kept);
    render();
    // The callback may be unset, and calling an empty std::function throws.
    if (m_onChanged)
        m_onChanged();
}

void PendingRepliesSheet::onButton(int row, const QString& button)
{
    const std::optional<qint64> id = m_list->records()->idAt(row);
    // No id means that the row no longer exists. Clicks during a running action are dropped, not
    // queued.
    if (!id || m_actions->isBusy())
        return;
    if (button == PendingReplyDelegate::approveButton)
        launch(this, approve(*id));
    else if (button == PendingReplyDelegate::rejectButton)
        launch(this, reject(*id));
    else if (button == PendingReplyDelegate::draftButton)
        launch(this, editDraft(*id));
}

void PendingRepliesSheet::showRecords()
{
    Json records = Json::array();
    for (const Json& reply : m_replies) {
        const qint64 id = idOf(reply);
        // Flattens each reply to the fields the list works with. "draft" comes from draftText(),
        // so a rebuilt list shows the user's edits instead of the original texts.
        records.push_back(Json{{"id", id},
                               {"inbound_text", json::text(reply, "inbound_text").toStdString()},
                               {"persona_id", json::text(reply, "persona_id").toStdString()},
                               {"draft", draftText(id).toStdString()}});
    }
    m_list->records()->setRecords(std::move(records));
    fitRows(m_list);
}

void PendingRepliesSheet::render()
{
    // Stays null when there are replies to show; the list then stands alone.
    QWidget* view = nullptr;
    switch (m_state->status()) {
    case PageState::Status::loading: {
        view = new QWidget;
        auto* column = new QVBoxLayout(view);
        column->addWidget(new ProgressRing(36, 4, view), 0, Qt::AlignCenter);
        break;
    }
    case PageState::Status::error:
        view = new AppErrorState(m_state->errorMessage(), [this] { launch(this, load()); });
        view->setObjectName(QStringLiteral("pendingError"));
        break;
    case PageState::Status::content:
        if (m_replies.empty()) {
            view = new AppEmptyState(QStringLiteral("هیچ پاسخی در انتظار تأیید نیست."), QStringLiteral("check_circle"));
            view->setObjectName(QStringLiteral("pendingEmpty"));
        }
        break;
    }
    // The old view may be the error view whose retry button led here, so it is hidden now and
    // deleted later, not in the middle of its own click.
    if (m_stateView) {
        m_stateView->hide();
        m_stateView->deleteLater();
    }
    // Overwritten even with null, so the next render() does not touch a view already given up for
    // deletion.
    m_stateView = view;
    if (view)
        m_column->insertWidget(0, view);
    // Needs both loaded content and at least one reply; otherwise the model is emptied, so no old
    // rows remain behind the hidden list.
    const bool rows = m_state->hasContent() && !m_replies.empty();
    if (rows)
        showRecords();
    else
        m_list->records()->setRecords(Json::array());
    m_list->setVisible(rows);
}

QCoro::Task<> showPendingReplies(QWidget* context, SessionState& session, std::function<void()> onChanged)
{
    auto* sheet = new PendingRepliesSheet(session, std::move(onChanged));
    auto* frame = new AppFormSheet(QStringLiteral("پاسخ‌های در انتظار تأیید"), sheet);
    frame->setObjectName(QStringLiteral("pendingSheet"));
    // Started but not awaited, so the sheet can open while the replies are still loading.
    launch(sheet, sheet->load());
    co_await showAppFormSheet(context, frame);
}

} // namespace orvanta::engage
