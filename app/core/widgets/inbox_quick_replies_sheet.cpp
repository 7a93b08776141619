/*
 * Edits a list of quick replies as cards in a dialog and puts the whole list into the Instagram
 * inbox settings. showInboxQuickRepliesSheet() opens the dialog, whose constructor turns each
 * reply into a Draft through addCard(). m_drafts holds the cards in the same order as the m_cards
 * layout, and renumber() must follow each change to it. On submit, save() asks kept() for the
 * filled cards, sends them and leaves them in m_saved, which the caller reads only after the
 * dialog was accepted.
 */
#include "core/widgets/inbox_quick_replies_sheet.h"

#include "core/api/api_client.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>

namespace orvanta {

QString newQuickReplyId()
{
    return QStringLiteral("qr_") + QString::number(QDateTime::currentMSecsSinceEpoch());
}

QuickRepliesDialog::QuickRepliesDialog(SessionState& session, const QList<InboxQuickReply>& replies, QWidget* parent)
    : AppDialog(parent, QStringLiteral("quickRepliesDialog"), AppLocalizations::current().pick(QStringLiteral("پاسخ\u200Cهای آماده"), QStringLiteral("Canned replies")))
    , m_session(session)
    , m_cards(new QVBoxLayout)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    QLabel* note = ui::mutedLabel(l10n.pick(QStringLiteral("این متن\u200Cها به\u200Cصورت دکمه سریع بالای کادر نوشتن نمایش داده می\u200Cشوند."),
                                            QStringLiteral("These texts appear as quick buttons above the composer.")),
                                  ui::TextStyle::bodySmall, this);
    note->setWordWrap(true);
    body()->addWidget(note);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(16);
    // The cards have a layout of their own above the stretch, so addCard() can simply append and
    // the cards still gather at the top.
    column->addLayout(m_cards);
    column->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("quickRepliesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    body()->addWidget(scroll, 1);
    // Has to exist before the first addCard() below, because that ends in renumber(), which sets
    // this button's enabled state.
    m_add = ui::button(l10n.pick(QStringLiteral("افزودن"), QStringLiteral("Add")), ui::ButtonKind::tonal, QStringLiteral("add"), this);
    m_add->setObjectName(QStringLiteral("quickReplyAdd"));
    body()->addWidget(m_add, 0, Qt::AlignLeading);
    connect(m_add, &QPushButton::clicked, this, [this] { addCard(); });
    for (const InboxQuickReply& reply : replies)
        addCard(reply);
    // The editor opens with a blank card rather than an empty area; removeCard() likewise leaves
    // the last card in place.
    if (replies.isEmpty())
        addCard();
    addConfirmActions(l10n.pick(QStringLiteral("ذخیره"), QStringLiteral("Save")));
    setSubmit([this](AppDialog*) { return save(); });
    // The whole list as typed: put twice, it is stored once.
    setRepeatable(true);
    const QScreen* screen = parent && parent->screen() ? parent->screen() : nullptr;
    // 72 percent of the usable screen height, so 1000 pixels give 720; 560 stands in when there is
    // no screen to ask.
    const int height = screen ? int(screen->availableGeometry().height() * 0.72) : 560;
    // Never wider than a narrow window.
    const int windowWidth = parent ? AppBreakpoints::widthOf(parent) : 520;
    // A 400 pixel window gives a width of 368 and a 1000 pixel one stops at 520, while the
    // dialog's own minimum width wins over both. The height does not go below 360.
    resize(qMax(minimumWidth(), qMin(520, windowWidth - 32)), qMax(360, height));
}

// Builds the card, wires it up and only then appends it to the layout and m_drafts together. The
// lambdas capture the card pointer instead of an index, since indexes shift when an earlier card
// is removed.
void QuickRepliesDialog::addCard(const InboxQuickReply& reply)
{
    if (m_drafts.size() >= maxCards)
        return;
    const AppLocalizations& l10n = AppLocalizations::current();
    // Three null strings mark a blank card asked for by the default argument, and only that gets a
    // new id. The test is for null, not empty, so a reply whose strings are empty but not null
    // still counts as an existing one.
    Draft draft;
    // Existing replies keep the id they came with, an empty one too.
    draft.id = reply.id.isNull() && reply.label.isNull() && reply.body.isNull() ? newQuickReplyId() : reply.id;
    draft.card = ui::card();
    draft.card->setObjectName(QStringLiteral("quickReplyCard"));
    auto* column = new QVBoxLayout(draft.card);
    column->setContentsMargins(12, 8, 12, 12);
    auto* header = new QHBoxLayout;
    draft.number = ui::label({}, ui::TextStyle::titleSmall, draft.card);
    draft.remove = ui::button({}, ui::ButtonKind::text, QStringLiteral("delete"), draft.card);
    draft.remove->setObjectName(QStringLiteral("quickReplyRemove"));
    draft.remove->setToolTip(l10n.pick(QStringLiteral("حذف"), QStringLiteral("Delete")));
    header->addWidget(draft.number, 1);
    header->addWidget(draft.remove);
    column->addLayout(header);
    column->addWidget(ui::fieldLabel(l10n.pick(QStringLiteral("برچسب دکمه"), QStringLiteral("Button label")), draft.card));
    draft.label = new QLineEdit(reply.label, draft.card);
    draft.label->setObjectName(QStringLiteral("quickReplyLabel"));
    draft.label->setPlaceholderText(l10n.pick(QStringLiteral("مثلاً قیمت"), QStringLiteral("e.g. Price")));
    column->addWidget(draft.label);
    column->addWidget(ui::fieldLabel(l10n.pick(QStringLiteral("متن پیام"), QStringLiteral("Message text")), draft.card));
    draft.body = new QPlainTextEdit(reply.body, draft.card);
    draft.body->setObjectName(QStringLiteral("quickReplyBody"));
    draft.body->setPlaceholderText(l10n.pick(QStringLiteral("متن پاسخ"), QStringLiteral("Reply text")));
    const int line = draft.body->fontMetrics().lineSpacing();
    // Room for two lines of text at least and four at most: a line spacing of 20 gives 56 to 96
    // pixels, after which the field scrolls.
    draft.body->setMinimumHeight(2 * line + 16);
    draft.body->setMaximumHeight(4 * line + 16);
    // Tab leads on to the next field instead of typing a tab character into the reply.
    draft.body->setTabChangesFocus(true);
    followTypedDirection(draft.label);
    followTypedDirection(draft.body);
    column->addWidget(draft.body);
    draft.error = ui::errorLabel({}, draft.card);
    draft.error->setObjectName(QStringLiteral("quickReplyError"));
    draft.error->hide();
    column->addWidget(draft.error);
    connect(draft.label, &QLineEdit::returnPressed, draft.body, [body = draft.body] { body->setFocus(); });
    QWidget* card = draft.card;
    // Hides the error as soon as either field changes; kept() sets it again on the next save if
    // the card is still half filled.
    const auto clearMark = [this, card] {
        for (Draft& d : m_drafts) {
            if (d.card == card)
                d.error->hide();
        }
    };
    connect(draft.label, &QLineEdit::textEdited, this, clearMark);
    connect(draft.body, &QPlainTextEdit::textChanged, this, clearMark);
    // The index is looked up at the click. With three cards, the last one was added as index 2 but
    // sits at 1 once the first is gone.
    connect(draft.remove, &QPushButton::clicked, this, [this, card] {
        for (int i = 0; i < m_drafts.size(); ++i) {
            if (m_drafts[i].card == card) {
                removeCard(i);
                return;
            }
        }
    });
    m_cards->addWidget(draft.card);
    m_drafts.append(draft);
    renumber();
}

// Refuses the last remaining card and any index out of range, so m_drafts does not become empty
// this way.
void QuickRepliesDialog::removeCard(int index)
{
    if (m_drafts.size() <= 1 || index < 0 || index >= m_drafts.size())
        return;
    // Leaves m_drafts first, so neither renumber() nor kept() meets a card that is going. Deletion
    // is deferred because the call may come from the click of a button inside that very card.
    Draft draft = m_drafts.takeAt(index);
    draft.card->hide();
    draft.card->deleteLater();
    renumber();
}

void QuickRepliesDialog::reject()
{
    if (isSubmitting())
        return;
    AppDialog::reject();
}

// Numbers follow the position: when the second of three cards goes, the third one becomes 2. A
// lone card cannot be removed, and adding stops at maxCards.
void QuickRepliesDialog::renumber()
{
    for (int i = 0; i < m_drafts.size(); ++i) {
        // Persian digits on a Persian screen.
        m_drafts[i].number->setText(AppFormatters::integer(i + 1));
        m_drafts[i].remove->setEnabled(m_drafts.size() > 1);
    }
    m_add->setEnabled(m_drafts.size() < maxCards);
}

// An empty list and none are different answers: all cards blank gives an empty list, which save()
// sends, while none stops the save. Text of spaces alone counts as blank.
std::optional<QList<InboxQuickReply>> QuickRepliesDialog::kept()
{
    QList<InboxQuickReply> replies;
    bool half = false;
    for (Draft& draft : m_drafts) {
        const QString label = draft.label->text().trimmed();
        const QString text = draft.body->toPlainText().trimmed();
        if (label.isEmpty() && text.isEmpty())
            continue;
        // The message names the missing side: a label "Price" without text asks for the message
        // text. The loop goes on afterwards, so one attempt marks every half filled card.
        if (label.isEmpty() || text.isEmpty()) {
            draft.error->setText(AppLocalizations::current().pick(label.isEmpty() ? QStringLiteral("برچسب دکمه را بنویسید یا متن را پاک کنید.")
                                                                                   : QStringLiteral("متن پیام را بنویسید یا برچسب را پاک کنید."),
                                                                  label.isEmpty() ? QStringLiteral("Write a button label or clear the text.")
                                                                                  : QStringLiteral("Write the message text or clear the label.")));
            draft.error->show();
            half = true;
            continue;
        }
        replies.append(InboxQuickReply{draft.id, label, text});
    }
    if (half)
        return std::nullopt;
    return replies;
}

// Answers false before any request when a card is half filled. A failed request leaves by
// exception, past the line that sets m_saved, so that list holds only what was really sent.
OwnedTask<bool> QuickRepliesDialog::save()
{
    const std::optional<QList<InboxQuickReply>> replies = kept();
    if (!replies)
        co_return false;
    Json list = Json::array();
    for (const InboxQuickReply& reply : *replies)
        list.push_back(reply.toJson());
    QPushButton* cancel = confirmActions()->cancelButton();
    cancel->setEnabled(false);
    // Turns the cancel button on again however the coroutine ends, by return or by exception. The
    // QPointer covers a button that was destroyed while the request ran.
    struct Restore
    {
        QPointer<QPushButton> button;
        ~Restore()
        {
            if (button)
                button->setEnabled(true);
        }
    } restore{cancel};
    // The body carries the full list, so a removed reply is expressed only by its absence.
    co_await m_session.api().put(QStringLiteral("/channels/instagram/inbox-settings"), Json{{"quick_replies", list}});
    m_saved = *replies;
    co_return true;
}

// Takes the list by value, so the coroutine has its own copy across the wait. The session is held
// by reference and must outlive the dialog.
OwnedTask<std::optional<QList<InboxQuickReply>>> showInboxQuickRepliesSheet(QWidget* context, QList<InboxQuickReply> quickReplies,
                                                                             SessionState& session)
{
    ScopedDialog<QuickRepliesDialog> dialog(new QuickRepliesDialog(session, quickReplies, context));
    // The dialog can be destroyed while it is awaited, so the handle is tested before saved() is
    // read.
    if (co_await dialog.exec() != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->saved();
}

} // namespace orvanta
