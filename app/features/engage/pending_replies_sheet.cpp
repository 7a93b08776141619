#include "features/engage/pending_replies_sheet.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/session/session_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/engage/engage_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::engage {

namespace {

QString idSegment(qint64 id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
}

} // namespace

PendingRepliesSheet::PendingRepliesSheet(SessionState& session, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("pendingReplies"));
    m_list = new QVBoxLayout(this);
    m_list->setSpacing(16);
    render();
}

void PendingRepliesSheet::snack(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text);
}

OwnedTask<> PendingRepliesSheet::load()
{
    m_loading = true;
    m_error.clear();
    render();
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/channels/instagram/smart-assistant/pending-replies"));
        Json list = answer::dataList(answer);
        for (const Json& reply : list) {
            const qint64 id = json::wholePart(json::field(reply, "id")).value_or(0);
            if (!m_drafts.contains(id)) {
                auto* draft = new QPlainTextEdit(json::text(reply, "draft_text"), this);
                draft->setObjectName(QStringLiteral("draft_") + QString::number(id));
                draft->setMaximumHeight(100);
                draft->hide();
                m_drafts.insert(id, draft);
            }
        }
        m_replies = std::move(list);
    } catch (const ApiException& failure) {
        m_error = failure.message();
    }
    m_loading = false;
    render();
}

OwnedTask<> PendingRepliesSheet::approve(qint64 id)
{
    const QString text = m_drafts.contains(id) ? m_drafts[id]->toPlainText().trimmed() : QString();
    if (text.isEmpty()) {
        snack(QStringLiteral("متن پاسخ نمی‌تواند خالی باشد."));
        co_return;
    }
    m_sending.insert(id);
    render();
    try {
        co_await m_session.api().post(QStringLiteral("/channels/instagram/smart-assistant/pending-replies/") + idSegment(id) + QStringLiteral("/approve"),
                                      Json{{"text", text.toStdString()}});
        snack(QStringLiteral("پاسخ با موفقیت تأیید و ارسال شد."));
        Json kept = Json::array();
        for (const Json& reply : m_replies)
            if (json::wholePart(json::field(reply, "id")).value_or(0) != id)
                kept.push_back(reply);
        m_replies = std::move(kept);
        m_sending.remove(id);
        render();
        if (m_onChanged)
            m_onChanged();
    } catch (const ApiException& failure) {
        m_sending.remove(id);
        render();
        snack(failure.message());
        // An approve whose outcome is unknown may have gone out: read the list again.
        if (failure.outcomeUnknown())
            launch(this, load());
    }
}

OwnedTask<> PendingRepliesSheet::reject(qint64 id)
{
    m_sending.insert(id);
    render();
    try {
        co_await m_session.api().post(QStringLiteral("/channels/instagram/smart-assistant/pending-replies/") + idSegment(id) + QStringLiteral("/reject"));
        snack(QStringLiteral("پاسخ رد شد."));
        Json kept = Json::array();
        for (const Json& reply : m_replies)
            if (json::wholePart(json::field(reply, "id")).value_or(0) != id)
                kept.push_back(reply);
        m_replies = std::move(kept);
        m_sending.remove(id);
        render();
        if (m_onChanged)
            m_onChanged();
    } catch (const ApiException& failure) {
        m_sending.remove(id);
        render();
        snack(failure.message());
        if (failure.outcomeUnknown())
            launch(this, load());
    }
}

void PendingRepliesSheet::render()
{
    // Drafts live on; only the cards around them are made again.
    for (QPlainTextEdit* draft : std::as_const(m_drafts)) {
        draft->hide();
        draft->setParent(this);
    }
    clearLayout(m_list);
    if (m_loading) {
        m_list->addWidget(ui::mutedLabel(tr2(u"در حال بارگذاری…", u"Loading…")), 0, Qt::AlignCenter);
        return;
    }
    if (!m_error.isEmpty()) {
        auto* error = ui::errorLabel(m_error, this);
        error->setObjectName(QStringLiteral("pendingError"));
        m_list->addWidget(error);
        auto* retry = ui::button(QStringLiteral("تلاش مجدد"), ui::ButtonKind::outlined, {}, this);
        retry->setObjectName(QStringLiteral("pendingRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { launch(this, load()); });
        m_list->addWidget(retry, 0, Qt::AlignLeading);
        m_list->addStretch(1);
        return;
    }
    if (m_replies.empty()) {
        auto* empty = ui::label(QStringLiteral("✔\nهیچ پاسخی در انتظار تأیید نیست."), ui::TextStyle::bodyLarge, this);
        empty->setObjectName(QStringLiteral("pendingEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_list->addWidget(empty);
        m_list->addStretch(1);
        return;
    }
    for (const Json& reply : m_replies) {
        const qint64 id = json::wholePart(json::field(reply, "id")).value_or(0);
        const bool sending = m_sending.contains(id);
        auto* card = ui::card(this);
        card->setObjectName(QStringLiteral("pendingCard"));
        auto* column = new QVBoxLayout(card);
        const QString inbound = json::text(reply, "inbound_text");
        if (!inbound.isEmpty()) {
            column->addWidget(ui::label(QStringLiteral("پیام مشتری:"), ui::TextStyle::labelMedium, card));
            auto* message = ui::label(inbound, ui::TextStyle::bodyMedium, card);
            message->setObjectName(QStringLiteral("inboundText"));
            message->setWordWrap(true);
            column->addWidget(message);
        }
        column->addWidget(ui::label(QStringLiteral("پیش‌نویس پاسخ دستیار (قابل ویرایش):"), ui::TextStyle::labelMedium, card));
        if (QPlainTextEdit* draft = m_drafts.value(id)) {
            draft->setParent(card);
            draft->setEnabled(!sending);
            draft->show();
            column->addWidget(draft);
        }
        auto* row = new QHBoxLayout;
        const QString persona = json::text(reply, "persona_id");
        if (!persona.isEmpty()) {
            auto* chip = ui::mutedLabel(QStringLiteral("شخصیت: ") + persona, ui::TextStyle::bodySmall, card);
            chip->setObjectName(QStringLiteral("personaChip"));
            row->addWidget(chip);
        }
        row->addStretch(1);
        auto* rejectButton = ui::button(QStringLiteral("رد"), ui::ButtonKind::outlined, {}, card);
        rejectButton->setObjectName(QStringLiteral("reject"));
        rejectButton->setEnabled(!sending);
        connect(rejectButton, &QPushButton::clicked, this, [this, id] { launch(this, reject(id)); });
        auto* approveButton = new ui::BusyButton(QStringLiteral("تأیید و ارسال"), ui::ButtonKind::filled, card);
        approveButton->setObjectName(QStringLiteral("approve"));
        approveButton->setEnabled(!sending);
        approveButton->setBusy(sending);
        connect(approveButton, &QPushButton::clicked, this, [this, id] { launch(this, approve(id)); });
        row->addWidget(rejectButton);
        row->addWidget(approveButton);
        column->addLayout(row);
        m_list->addWidget(card);
    }
    m_list->addStretch(1);
}

QCoro::Task<> showPendingReplies(QWidget* context, SessionState& session, std::function<void()> onChanged)
{
    auto* sheet = new PendingRepliesSheet(session, std::move(onChanged));
    auto* frame = new AppFormSheet(QStringLiteral("پاسخ‌های در انتظار تأیید"), sheet);
    frame->setObjectName(QStringLiteral("pendingSheet"));
    launch(sheet, sheet->load());
    co_await showAppFormSheet(context, frame);
}

} // namespace orvanta::engage
