/*
 * Builds the form that answers one Instagram comment and runs the coroutines behind its AI draft
 * and Send buttons. Canned replies, the AI draft and typing all end in the same text field, whose
 * change handler cuts the text to `maxLength` and updates the counter. setMode() keeps two sets of
 * mode buttons in step, and the width decides which set shows. submit() and suggestAi() take the
 * same PageActions hold and give up when it is refused. The requests themselves are left to the
 * callbacks passed in.
 */
#include "features/channels/instagram_comment_composer.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/keyword_form_parts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace orvanta::channels {

namespace {

using keyword_text::pick;

// One way of sending, offered as a button. `value` is the plain ASCII word that travels through
// setMode() to the callbacks and into the object names; `label` is what the user reads.
struct ModeChoice
{
    const char* value;
    QString label;
    const char* icon;
};

// Built anew on each call, so pick() chooses the language when a composer is made. The order here
// is the order of the buttons.
QList<ModeChoice> modeChoices()
{
    return {{"public", pick(QStringLiteral("پاسخ عمومی"), QStringLiteral("Public reply")), "public"},
            {"private", pick(QStringLiteral("ارسال دایرکت"), QStringLiteral("Send DM")), "mail"},
            {"both", pick(QStringLiteral("هر دو"), QStringLiteral("Both")), "forum"}};
}

// A button's spinner while the scope lasts; the composer may be gone when it ends.
class Spinning final
{
public:
    explicit Spinning(ui::BusyButton* button)
        : m_button(button)
    {
        button->setBusy(true);
    }
    ~Spinning()
    {
        if (m_button)
            m_button->setBusy(false);
    }
    Q_DISABLE_COPY_MOVE(Spinning)

private:
    QPointer<ui::BusyButton> m_button;
};

} // namespace

// The parts are made in a needed order: `m_actions` before the first guard(), `m_canned` and the
// row's stretch before setQuickReplies(), the mode buttons before setMode(). `inlineForm` shows
// the title row and gives a lower text field.
InstagramCommentComposer::InstagramCommentComposer(QString authorLabel, QString commentText, QList<InboxQuickReply> quickReplies,
                                                   Callbacks callbacks, bool inlineForm, QWidget* parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_actions(new PageActions(this))
{
    setObjectName(QStringLiteral("commentComposer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    // In its sheet the sheet's own header says this and closes it: one title, one close.
    auto* titleBox = new QWidget(this);
    titleBox->setObjectName(QStringLiteral("composerTitleRow"));
    // Hidden in the sheet but still built, so closeButton() has a button to return in both forms.
    titleBox->setVisible(inlineForm);
    auto* titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(ui::label(pick(QStringLiteral("پاسخ به کامنت"), QStringLiteral("Reply to comment")), ui::TextStyle::titleSmall, titleBox), 1);
    m_close = ui::iconButton(QStringLiteral("close"), pick(QStringLiteral("انصراف"), QStringLiteral("Cancel")), titleBox);
    m_close->setObjectName(QStringLiteral("composerClose"));
    m_actions->guard(m_close);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_callbacks.onCancel)
            m_callbacks.onCancel();
    });
    titleRow->addWidget(m_close);
    column->addWidget(titleBox);

    // "@name" keeps its "@" in front on a right-to-left screen, as in the list.
    const QString author = authorLabel.startsWith(QLatin1Char('@')) ? QChar(0x200E) + authorLabel : authorLabel;
    QLabel* authorLine = ui::mutedLabel(author, ui::TextStyle::bodySmall, this);
    authorLine->setObjectName(QStringLiteral("composerAuthor"));
    column->addWidget(authorLine);
    // The customer's words run in their own direction ("سایز L دارید؟" on an
    // English screen came out in the wrong order), on the screen's side.
    QLabel* context = ui::mutedLabel(commentText, ui::TextStyle::bodySmall, this);
    context->setObjectName(QStringLiteral("composerContext"));
    context->setLayoutDirection(commentText.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // Without Qt::AlignAbsolute, left and right would be mirrored under a right-to-left layout
    // direction: a Persian comment on an English screen would jump to the right edge. With it the
    // comment stays on the left.
    context->setAlignment(Qt::AlignAbsolute | Qt::AlignTop | (AppFormatters::isFa() ? Qt::AlignRight : Qt::AlignLeft));
    context->setWordWrap(true);
    // Leaves about two lines of a long comment: at a line spacing of 16 the limit is 36 pixels.
    context->setMaximumHeight(context->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(context);

    // Both forms of the mode choice; the width decides which shows.
    m_segments = new QWidget(this);
    m_segments->setObjectName(QStringLiteral("modeSegments"));
    auto* segments = new QHBoxLayout(m_segments);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("modeChips"));
    auto* chipFlow = new FlowLayout(m_chips);
    for (const ModeChoice& choice : modeChoices()) {
        const QString value = QString::fromLatin1(choice.value);
        QPushButton* segment = ui::button(choice.label, ui::ButtonKind::outlined, QString::fromLatin1(choice.icon), m_segments);
        segment->setObjectName(QStringLiteral("segment_") + value);
        segment->setCheckable(true);
        QPushButton* chip = ui::choiceChip(choice.label, false, m_chips);
        chip->setObjectName(QStringLiteral("chip_") + value);
        // Both forms go into one list and carry the mode as a property, so setMode() updates all
        // six buttons in a single pass.
        for (QPushButton* button : {segment, chip}) {
            m_actions->guard(button);
            m_modeButtons.append(button);
            button->setProperty("mode", value);
            connect(button, &QPushButton::clicked, this, [this, value] { setMode(value); });
        }
        segments->addWidget(segment, 1);
        chipFlow->addWidget(chip);
    }
    column->addWidget(m_segments);
    column->addWidget(m_chips);

    auto* replies = new QWidget;
    m_replyRow = new QHBoxLayout(replies);
    m_replyRow->setContentsMargins(0, 0, 0, 0);
    m_canned = ui::actionChip(pick(QStringLiteral("پاسخ‌های آماده"), QStringLiteral("Canned replies")), QStringLiteral("settings"), replies);
    m_canned->setObjectName(QStringLiteral("cannedReplies"));
    m_actions->guard(m_canned);
    connect(m_canned, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onEditQuickReplies)
            launch(this, m_callbacks.onEditQuickReplies());
    });
    m_replyRow->addWidget(m_canned);
    m_replyRow->addStretch(1);
    // Has to come before the scroll area is sized: its fixed height is taken from this row's size
    // hint, chips included.
    setQuickReplies(quickReplies);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(replies);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(replies->sizeHint().height() + 12);
    column->addWidget(scroll);

    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("replyField"));
    m_field->setPlaceholderText(pick(QStringLiteral("متن پاسخ…"), QStringLiteral("Reply text…")));
    m_field->setTabChangesFocus(true);
    followTypedDirection(m_field);
    // Three lines inline, four in the sheet, plus 18 pixels: at a line spacing of 16 that makes 66
    // or 82.
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * (inlineForm ? 3 : 4) + 18);
    m_actions->guard(m_field);
    column->addWidget(m_field);
    m_counter = ui::mutedLabel(lengthCounter(0, maxLength), ui::TextStyle::labelSmall, this);
    m_counter->setAlignment(Qt::AlignTrailing);
    column->addWidget(m_counter);
    // Runs for text set by code too, so a canned reply or an AI draft over the limit is cut just
    // like typed or pasted text.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_field->toPlainText();
        if (text.size() > maxLength) {
            // setPlainText() would emit textChanged again from inside its own handler; the blocker
            // prevents that, and the counter is set once, below. A paste of 2300 characters leaves
            // the first 2000, with the cursor moved to the end because setPlainText() puts it at
            // the start.
            QSignalBlocker block(m_field);
            m_field->setPlainText(text.left(maxLength));
            m_field->moveCursor(QTextCursor::End);
            text = m_field->toPlainText();
        }
        m_counter->setText(lengthCounter(text.size(), maxLength));
    });

    auto* buttons = new QHBoxLayout;
    m_ai = new ui::BusyButton(pick(QStringLiteral("پیشنهاد AI"), QStringLiteral("AI draft")), ui::ButtonKind::tonal, this);
    m_ai->setObjectName(QStringLiteral("aiDraft"));
    m_send = new ui::BusyButton(pick(QStringLiteral("ارسال"), QStringLiteral("Send")), ui::ButtonKind::filled, this);
    m_send->setObjectName(QStringLiteral("sendReply"));
    m_actions->guard(m_ai);
    m_actions->guard(m_send);
    connect(m_ai, &QPushButton::clicked, this, [this] { launch(this, suggestAi()); });
    connect(m_send, &QPushButton::clicked, this, [this] { launch(this, submit()); });
    buttons->addWidget(m_ai);
    buttons->addStretch(1);
    buttons->addWidget(m_send);
    column->addLayout(buttons);
    // Marks the starting mode, "public", in both forms. The chips then stay hidden until the first
    // resize event compares the real width.
    setMode(m_mode);
    m_chips->setVisible(false);
}

InstagramCommentComposer::~InstagramCommentComposer() = default;

// Old chips are deleted at once, not with deleteLater(), so they have left the layout before new
// ones take their positions. The canned replies chip and the stretch stay; an empty list leaves
// just those two.
void InstagramCommentComposer::setQuickReplies(const QList<InboxQuickReply>& quickReplies)
{
    for (QPushButton* chip : std::as_const(m_replyChips))
        delete chip;
    m_replyChips.clear();
    QWidget* row = m_canned->parentWidget();
    for (const InboxQuickReply& reply : quickReplies) {
        QPushButton* chip = ui::actionChip(reply.label, QStringLiteral("bolt"), row);
        chip->setObjectName(QStringLiteral("quickReplyChip"));
        m_actions->guard(chip);
        // Each chip keeps its own copy of the text, since `reply` refers to the caller's list and
        // a click comes later.
        const QString body = reply.body;
        connect(chip, &QPushButton::clicked, this, [this, body] {
            m_field->setPlainText(body);
            m_field->moveCursor(QTextCursor::End);
        });
        // After the canned replies chip and the chips before it, ahead of the stretch.
        m_replyRow->insertWidget(int(m_replyChips.size()) + 1, chip);
        // Appended after the insertion, because the count gives the position: the first chip goes
        // to 1, the second to 2, with the canned replies chip at 0.
        m_replyChips.append(chip);
    }
}

void InstagramCommentComposer::setMode(const QString& mode)
{
    m_mode = mode;
    // A click flips a checkable button before this runs, so pressing the segment already chosen
    // would leave it unchecked. Setting the state of each button, not just the changed ones, puts
    // the check back.
    for (QPushButton* button : m_modeButtons) {
        const bool on = button->property("mode").toString() == mode;
        if (button->parentWidget() == m_chips)
            ui::setChipSelected(button, on);
        else
            button->setChecked(on);
    }
}

// The limit itself counts as wide: 420 pixels gives segments, 419 gives chips.
bool InstagramCommentComposer::usesSegments() const
{
    return width() >= segmentedMinWidth;
}

void InstagramCommentComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_segments->setVisible(usesSegments());
    m_chips->setVisible(!usesSegments());
}

void InstagramCommentComposer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus();
}

void InstagramCommentComposer::tell(const QString& text)
{
    SnackBarHost::of(this)->show(text);
}

// Blank text is turned away before the hold is taken. From then on `busy` lives in the coroutine
// frame, so it covers both the dialog and the request, and is released on whichever co_return ends
// the run.
OwnedTask<> InstagramCommentComposer::submit()
{
    // Taken before the dialog opens: what goes out is the text present when Send was pressed.
    const QString text = m_field->toPlainText().trimmed();
    if (text.isEmpty()) {
        tell(pick(QStringLiteral("متن پاسخ…"), QStringLiteral("Reply text…")));
        co_return;
    }
    auto busy = m_actions->hold();
    if (!busy)
        co_return;
    // A mode other than "public" or "private" gets the question for both.
    const QString question = m_mode == QLatin1String("public")
                                 ? pick(QStringLiteral("پاسخ عمومی زیر همین کامنت در اینستاگرام ارسال شود؟"),
                                        QStringLiteral("Post a public reply under this comment on Instagram?"))
                             : m_mode == QLatin1String("private")
                                 ? pick(QStringLiteral("پیام به‌صورت دایرکت خصوصی (Private Reply) برای این کاربر ارسال شود؟"),
                                        QStringLiteral("Send a private DM (Private Reply) to this user?"))
                                 : pick(QStringLiteral("هم پاسخ عمومی زیر کامنت و هم دایرکت خصوصی ارسال شود؟"),
                                        QStringLiteral("Send both a public reply under the comment and a private DM?"));
    ScopedDialog<AppDialog> dialog(
        new AppDialog(this, QStringLiteral("confirmCommentReply"), pick(QStringLiteral("پاسخ به کامنت"), QStringLiteral("Reply to comment"))));
    dialog->addText(question);
    dialog->addConfirmActions(pick(QStringLiteral("تأیید"), QStringLiteral("Confirm")));
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // Starts after the confirmation, so a cancelled dialog shows no progress. The cast holds
    // because the constructor makes `m_send` as a ui::BusyButton, while the header keeps it as a
    // QPushButton.
    const Spinning spinning(static_cast<ui::BusyButton*>(m_send));
    // The text stays in the field: a reply that went out closes the composer, one refused is sent again from here.
    if (m_callbacks.onSend)
        co_await m_callbacks.onSend(text, m_mode);
}

// A draft replaces whatever is in the field. No draft, or a blank one, leaves the field as it was
// and shows no message.
OwnedTask<> InstagramCommentComposer::suggestAi()
{
    auto busy = m_actions->hold();
    if (!busy || !m_callbacks.onSuggestAi)
        co_return;
    std::optional<QString> draft;
    {
        // The inner scope stops the spinner once the answer is in, before the field is filled; the
        // hold lasts until the coroutine ends.
        const Spinning spinning(static_cast<ui::BusyButton*>(m_ai));
        draft = co_await m_callbacks.onSuggestAi(m_mode);
    }
    if (!draft || draft->trimmed().isEmpty())
        co_return;
    m_field->setPlainText(draft->trimmed());
    m_field->moveCursor(QTextCursor::End);
    tell(pick(QStringLiteral("پیش‌نویس در فیلد قرار گرفت؛ ویرایش کنید و ارسال کنید."), QStringLiteral("Draft placed in the field — edit and send.")));
}

} // namespace orvanta::channels
