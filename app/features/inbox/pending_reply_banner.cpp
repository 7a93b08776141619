/*
 * Shows a drafted reply in an editable field with buttons to reject, edit and send, or send it,
 * and stays hidden until setReply is given an object. Clicks only go out as signals; replyId and
 * text supply what is needed to act on them. m_reply keeps the last reply set, and setReply
 * compares the field with it to tell typed edits from the stored draft. Every text change runs
 * fitHeight, which resizes the field.
 */
#include "features/inbox/pending_reply_banner.h"

#include "core/widgets/app_context.h"
#include "core/theme/app_theme.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::inbox {

PendingReplyBanner::PendingReplyBanner(QWidget* parent)
    : QFrame(parent)
{
    // Must match the selector in the style sheet below. The text field is a QFrame too, so a
    // selector without the name would colour it as well.
    setObjectName(QStringLiteral("pendingReplyBanner"));
    const AppContext& context = AppContext::of(this);
    const AppColors& colors = context.colors();
    const AppLocalizations& l10n = context.l10n();
    setStyleSheet(QStringLiteral("QFrame#pendingReplyBanner { background: %1; }").arg(colors.tertiaryContainer.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);
    m_title = ui::label(l10n.pick(QStringLiteral("پاسخ پیشنهادی دستیار در انتظار تأیید"), QStringLiteral("Assistant draft awaiting approval")),
                        ui::TextStyle::titleSmall, this);
    m_title->setObjectName(QStringLiteral("pendingReplyTitle"));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onTertiaryContainer.name()));
    column->addWidget(m_title);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("pendingReplyField"));
    m_field->setTabChangesFocus(true);
    followTypedDirection(m_field);
    // As tall as its text, two to four lines, then it scrolls.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
    // The signal has not fired yet, so the empty field gets its first height here.
    fitHeight();
    column->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_reject = ui::button(l10n.pick(QStringLiteral("رد"), QStringLiteral("Reject")), ui::ButtonKind::text, {}, this);
    m_reject->setObjectName(QStringLiteral("rejectPendingReply"));
    // The doubled ampersand shows as one; a single one would be taken as a shortcut mark.
    m_editSend = ui::button(l10n.pick(QStringLiteral("ویرایش و ارسال"), QStringLiteral("Edit && send")), ui::ButtonKind::tonal, {}, this);
    m_editSend->setObjectName(QStringLiteral("editSendPendingReply"));
    m_send = ui::button(l10n.pick(QStringLiteral("ارسال"), QStringLiteral("Send")), ui::ButtonKind::filled, {}, this);
    m_send->setObjectName(QStringLiteral("sendPendingReply"));
    connect(m_reject, &QPushButton::clicked, this, &PendingReplyBanner::rejectRequested);
    connect(m_editSend, &QPushButton::clicked, this, &PendingReplyBanner::editSendRequested);
    connect(m_send, &QPushButton::clicked, this, &PendingReplyBanner::sendRequested);
    row->addStretch(1);
    row->addWidget(m_reject);
    row->addWidget(m_editSend);
    row->addWidget(m_send);
    column->addLayout(row);
    hide();
}

void PendingReplyBanner::fitHeight()
{
    // The document of a plain text edit reports its height in lines, not pixels, so it is clamped
    // directly: 1 gives 2, 3 stays 3, 9 gives 4.
    const int lines = qBound(2, int(m_field->document()->size().height()), 4);
    // Padding and document margin count twice, for top and bottom; the margin is rounded up so
    // that a fraction does not clip the text.
    const int frame = 2 * AppTheme::fieldPadding + 2 * int(std::ceil(m_field->document()->documentMargin()));
    m_field->setFixedHeight(lines * m_field->fontMetrics().lineSpacing() + frame + 4);
    // Below four lines the whole text fits, so a scroll bar is allowed only at the cap.
    m_field->setVerticalScrollBarPolicy(lines < 4 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

std::optional<qint64> PendingReplyBanner::replyId() const
{
    return json::readId(json::field(m_reply, "id"));
}

QString PendingReplyBanner::text() const
{
    return m_field->toPlainText();
}

void PendingReplyBanner::setReply(const Json& reply)
{
    const std::optional<qint64> id = json::readId(json::field(reply, "id"));
    // What staff typed over the same reply stays when it is loaded again.
    const bool edited = id && id == replyId() && m_field->toPlainText() != json::text(m_reply, "draft_text");
    // Replaced only after the edit test, which needs the previous id and draft. Anything but an
    // object clears the reply and hides the banner.
    m_reply = reply.is_object() ? reply : Json();
    setVisible(m_reply.is_object());
    // A reply with another id overwrites whatever was typed; the same id with an untouched field
    // picks up the new draft.
    if (!edited)
        m_field->setPlainText(json::text(m_reply, "draft_text"));
}

// Locks the field along with the buttons, so the text cannot be edited while an action runs.
// setReply does not unlock them, so each call with true needs a later one with false.
void PendingReplyBanner::setBusy(bool busy)
{
    m_field->setEnabled(!busy);
    m_reject->setEnabled(!busy);
    m_editSend->setEnabled(!busy);
    m_send->setEnabled(!busy);
}

} // namespace orvanta::inbox
