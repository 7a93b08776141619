#include "core/widgets/inbox_quick_replies_sheet.h"

#include "core/api/api_client.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

QString pick(const QString& fa, const QString& en)
{
    return AppFormatters::isFa() ? fa : en;
}

struct ReplyRow
{
    QString id;
    QPointer<QWidget> row;
    QLineEdit* label = nullptr;
    QPlainTextEdit* body = nullptr;
};

} // namespace

QList<InboxQuickReply> keptQuickReplies(const QList<InboxQuickReply>& replies)
{
    QList<InboxQuickReply> kept;
    for (const InboxQuickReply& reply : replies) {
        const InboxQuickReply trimmed{reply.id, reply.label.trimmed(), reply.body.trimmed()};
        if (!trimmed.label.isEmpty() && !trimmed.body.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

OwnedTask<std::optional<QList<InboxQuickReply>>> showInboxQuickRepliesSheet(QWidget* context, QList<InboxQuickReply> replies,
                                                                             SessionState& session)
{
    ScopedDialog<AppDialog> dialog(new AppDialog(context, QStringLiteral("quickRepliesDialog"), pick(QStringLiteral("پاسخ‌های آماده"), QStringLiteral("Canned replies"))));
    dialog->setMinimumWidth(420);
    auto* rowsHost = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rowsHost);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(dialog.get());
    scroll->setWidget(rowsHost);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(260);
    dialog->body()->addWidget(scroll);
    auto rows = std::make_shared<QList<ReplyRow>>();
    const auto addRow = [rowsLayout, rows](const InboxQuickReply& reply) {
        auto* row = new QWidget;
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* top = new QHBoxLayout;
        auto* label = new QLineEdit(reply.label, row);
        label->setObjectName(QStringLiteral("quickReplyLabel"));
        label->setPlaceholderText(pick(QStringLiteral("عنوان"), QStringLiteral("Label")));
        QToolButton* remove = ui::iconButton(QStringLiteral("delete"), pick(QStringLiteral("حذف"), QStringLiteral("Delete")), row);
        top->addWidget(label, 1);
        top->addWidget(remove);
        layout->addLayout(top);
        auto* body = new QPlainTextEdit(reply.body, row);
        body->setObjectName(QStringLiteral("quickReplyBody"));
        body->setPlaceholderText(pick(QStringLiteral("متن پاسخ"), QStringLiteral("Reply text")));
        body->setFixedHeight(body->fontMetrics().lineSpacing() * 3 + 18);
        layout->addWidget(body);
        rowsLayout->addWidget(row);
        rows->append({reply.id, row, label, body});
        QObject::connect(remove, &QToolButton::clicked, row, [rows, row] {
            for (qsizetype i = 0; i < rows->size(); ++i) {
                if ((*rows)[i].row == row)
                    rows->removeAt(i);
            }
            row->deleteLater();
        });
    };
    for (const InboxQuickReply& reply : replies)
        addRow(reply);
    QPushButton* add = ui::button(pick(QStringLiteral("پاسخ جدید"), QStringLiteral("New reply")), ui::ButtonKind::text, QStringLiteral("add"), dialog.get());
    add->setObjectName(QStringLiteral("addQuickReply"));
    QObject::connect(add, &QPushButton::clicked, add, [addRow] { addRow({}); });
    dialog->body()->addWidget(add, 0, Qt::AlignLeading);
    auto saved = std::make_shared<QList<InboxQuickReply>>();
    dialog->setSubmit([rows, saved, &session](AppDialog*) -> OwnedTask<bool> {
        QList<InboxQuickReply> entries;
        for (const ReplyRow& row : *rows)
            entries.append({row.id, row.label->text(), row.body->toPlainText()});
        const QList<InboxQuickReply> kept = keptQuickReplies(entries);
        Json list = Json::array();
        for (const InboxQuickReply& reply : kept)
            list.push_back(reply.toJson());
        co_await session.api().put(QStringLiteral("/channels/instagram/inbox-settings"), Json{{"quick_replies", list}});
        *saved = kept;
        co_return true;
    });
    dialog->addConfirmActions(pick(QStringLiteral("ذخیره"), QStringLiteral("Save")));
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return std::nullopt;
    co_return *saved;
}

} // namespace orvanta
