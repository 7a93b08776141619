/*
 * Lets the user write a styled message with an optional photo and hands it back as a draft. The
 * toolbar edits the text as literal tags around the selection; edits of the text and changes of
 * the photo end in refresh(), which derives the counter, the preview and the send button from the
 * field and m_photo. Link and photo picking are coroutines, so the form can change while they
 * wait. submit() stores the draft before accepting, and showCustomerMessageDialog() reads it once
 * the dialog has finished. Some child widgets are found by object name, so those names are part of
 * the code's wiring.
 */
#include "core/async/signal_or_gone.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/customer_message_dialog.h"

#include "core/async/launch.h"
#include "core/widgets/app_dialog.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/media/picked_photo_file.h"
#include "core/utils/platform_plugins.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/cover_image_view.h"
#include "core/widgets/ui.h"
#include "core/widgets/telegram_html.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace orvanta {

namespace {

// The selection of the field, clamped to its text; both ends at the end
// when the field never had a cursor.
std::pair<int, int> selectionOf(QPlainTextEdit* field, bool touched)
{
    // characterCount() includes the closing paragraph separator, so an empty document counts 1.
    // Less one, it is the last position a cursor can take.
    const int length = field->document()->characterCount() - 1;
    if (!touched)
        return {length, length};
    const QTextCursor cursor = field->textCursor();
    return {qBound(0, cursor.selectionStart(), length), qBound(0, cursor.selectionEnd(), length)};
}

} // namespace

// Asks for the text and address of one link. The selected text of the composer is offered as the
// link's text, with a stock word in its place when nothing was selected.
TelegramLinkDialog::TelegramLinkDialog(const QString& initialText, QWidget* parent)
    : QDialog(parent)
    , m_text(new QLineEdit(this))
    , m_address(new QLineEdit(this))
    , m_error(ui::label({}, ui::TextStyle::bodySmall, this))
    , m_insert(ui::button(QStringLiteral("درج"), ui::ButtonKind::filled, {}, this))
    , m_cancel(ui::button(QStringLiteral("انصراف"), ui::ButtonKind::text, {}, this))
{
    setObjectName(QStringLiteral("telegramLinkDialog"));
    setWindowTitle(QStringLiteral("درج لینک"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    m_text->setText(initialText.isEmpty() ? QStringLiteral("لینک") : initialText);
    m_address->setText(QStringLiteral("https://"));
    // Addresses read left to right, so this field is turned back from the direction the dialog
    // sets for its children.
    m_address->setLayoutDirection(Qt::LeftToRight);
    m_error->setProperty("error", true);
    m_error->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(ui::label(QStringLiteral("درج لینک"), ui::TextStyle::titleLarge, this));
    layout->addWidget(ui::fieldLabel(QStringLiteral("متن"), this));
    layout->addWidget(m_text);
    layout->addWidget(ui::fieldLabel(QStringLiteral("آدرس"), this));
    layout->addWidget(m_address);
    layout->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_insert);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    m_insert->setDefault(true);
    connect(m_insert, &QPushButton::clicked, this, &TelegramLinkDialog::tryInsert);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The error is about the address as it stood, so it goes as soon as that changes.
    connect(m_address, &QLineEdit::textChanged, m_error, &QWidget::hide);
}

// Ends the dialog in one of two ways, or keeps it open with an error when the address is of a kind
// not allowed, so that the user can correct it.
void TelegramLinkDialog::tryInsert()
{
    const QString text = m_text->text().trimmed();
    QString address = m_address->text().trimmed();
    // A double quote would end a quoted HTML attribute early, so it is dropped before the address
    // is checked and put into the link.
    address.remove(QLatin1Char('"'));
    if (text.isEmpty() || address.isEmpty()) {
        // Nothing to insert: the same as closing the dialog.
        reject();
        return;
    }
    if (!isAllowedTelegramLink(address)) {
        m_error->setText(QStringLiteral("آدرس باید با http:// یا https:// یا tg:// شروع شود."));
        m_error->show();
        return;
    }
    // The only place that sets m_link. After a cancel it is still empty, which insertLink() takes
    // as nothing to insert.
    m_link = telegramLink(address, text);
    accept();
}

// Builds the form from top to bottom, then connects it. The closing refresh() looks up the error
// label's neighbours, the two photo boxes, by name, so these must already be inside the dialog by
// then.
CustomerMessageDialog::CustomerMessageDialog(QWidget* parent)
    : QDialog(parent)
    , m_field(new QPlainTextEdit(this))
    , m_counter(ui::label({}, ui::TextStyle::bodySmall, this))
    , m_previewEmpty(ui::mutedLabel(QStringLiteral("پیش\u200Cنمایش اینجا دیده می\u200Cشود…"), ui::TextStyle::bodySmall, this))
    , m_preview(new TelegramTextView({}, this))
    , m_send(ui::button(QStringLiteral("ارسال"), ui::ButtonKind::filled, QStringLiteral("send"), this))
    , m_cancel(ui::button(QStringLiteral("انصراف"), ui::ButtonKind::text, {}, this))
{
    setObjectName(QStringLiteral("customerMessageDialog"));
    setWindowTitle(QStringLiteral("پیام به مشتری"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    const AppContext& context = AppContext::of(parent);

    const int windowWidth = AppBreakpoints::widthOf(parent);
    // A window of 560 or more, or one whose width is not known (zero or less), gets the full 520.
    // A narrower one keeps 32 free: 400 gives 368.
    const int contentWidth = windowWidth >= 560 || windowWidth <= 0 ? 520 : windowWidth - 32;

    // Made without a parent. The scroll area below takes it over, and only from then on can
    // findChild() on the dialog reach the named widgets in it.
    auto* content = new QWidget;
    content->setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(ui::mutedLabel(
        QStringLiteral("متن را استایل دهید، در صورت نیاز تصویر پیوست کنید و پیش\u200Cنمایش را ببینید؛ سپس ارسال کنید."), ui::TextStyle::bodySmall, content));

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(4);
    m_bold = toolButton(QStringLiteral("format_bold"), QStringLiteral("پررنگ"));
    m_italic = toolButton(QStringLiteral("format_italic"), QStringLiteral("کج"));
    m_underline = toolButton(QStringLiteral("format_underlined"), QStringLiteral("زیرخط"));
    m_strike = toolButton(QStringLiteral("format_strikethrough"), QStringLiteral("خط\u200Cخورده"));
    m_code = toolButton(QStringLiteral("code"), QStringLiteral("کد"));
    m_link = toolButton(QStringLiteral("link"), QStringLiteral("لینک"));
    m_photoButton = toolButton(QStringLiteral("add_photo_alternate"), QStringLiteral("پیوست تصویر"));
    m_removePhoto = toolButton(QStringLiteral("hide_image"), QStringLiteral("حذف تصویر"));
    for (QToolButton* b : {m_bold, m_italic, m_underline, m_strike, m_code, m_link})
        toolbar->addWidget(b);
    toolbar->addSpacing(12);
    toolbar->addWidget(m_photoButton);
    toolbar->addWidget(m_removePhoto);
    toolbar->addStretch(1);
    column->addLayout(toolbar);
    // Why a picked photo was not attached (too large, no picture).
    QLabel* photoError = ui::errorLabel({}, content);
    photoError->setObjectName(QStringLiteral("photoError"));
    photoError->setWordWrap(true);
    photoError->hide();
    column->addWidget(photoError);

    connect(m_bold, &QToolButton::clicked, this, [this] { wrap(QStringLiteral("<b>"), QStringLiteral("</b>")); });
    connect(m_italic, &QToolButton::clicked, this, [this] { wrap(QStringLiteral("<i>"), QStringLiteral("</i>")); });
    connect(m_underline, &QToolButton::clicked, this, [this] { wrap(QStringLiteral("<u>"), QStringLiteral("</u>")); });
    connect(m_strike, &QToolButton::clicked, this, [this] { wrap(QStringLiteral("<s>"), QStringLiteral("</s>")); });
    connect(m_code, &QToolButton::clicked, this, [this] { wrap(QStringLiteral("<code>"), QStringLiteral("</code>")); });
    connect(m_link, &QToolButton::clicked, this, [this] { launch(this, insertLink(), {.context = QStringLiteral("insert a link")}); });
    connect(m_photoButton, &QToolButton::clicked, this, [this] { launch(this, pickImage(), {.context = QStringLiteral("attach a photo")}); });
    connect(m_removePhoto, &QToolButton::clicked, this, [this] { setPhoto(std::nullopt); });

    m_field->setObjectName(QStringLiteral("messageField"));
    // Tab moves on to the next widget instead of typing a tab character into the message.
    m_field->setTabChangesFocus(true);
    followTypedDirection(m_field);
    const int lineHeight = m_field->fontMetrics().lineSpacing();
    // Room for six lines of the current font, with the padding above and below. The height is
    // fixed, so a longer text scrolls inside the field.
    m_field->setFixedHeight(lineHeight * 6 + 2 * AppTheme::fieldPadding + 4);
    column->addWidget(m_field);
    m_counter->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(m_counter);

    // Needs no parent here, because the AspectBox on the next lines adopts it.
    auto* photoImage = new CoverImageView({}, 12);
    photoImage->setObjectName(QStringLiteral("attachedPhoto"));
    auto* photoBox = new AspectBox(photoImage, 16.0 / 9.0, content);
    photoBox->setObjectName(QStringLiteral("attachedPhotoBox"));
    column->addWidget(photoBox);

    column->addWidget(ui::fieldLabel(QStringLiteral("پیش\u200Cنمایش"), content));
    auto* previewBox = new QFrame(content);
    previewBox->setObjectName(QStringLiteral("telegramPreview"));
    // The selector names this frame, so that the border and background are not inherited by other
    // frames inside the preview.
    previewBox->setStyleSheet(QStringLiteral("QFrame#telegramPreview { background-color: %1; border: 1px solid %2; border-radius: 12px; }")
                                  .arg(context.colors().surfaceContainerHighest.name(), context.colors().outlineVariant.name()));
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(12, 12, 12, 12);
    previewLayout->setSpacing(8);
    auto* previewImage = new CoverImageView({}, 8);
    previewImage->setObjectName(QStringLiteral("previewPhoto"));
    auto* previewPhotoBox = new AspectBox(previewImage, 16.0 / 9.0, previewBox);
    previewPhotoBox->setObjectName(QStringLiteral("previewPhotoBox"));
    previewLayout->addWidget(previewPhotoBox);
    // The placeholder and the preview text were created as children of the dialog and move into
    // the box here. Reparenting hides a widget; refresh() decides afterwards which of them is
    // shown.
    m_previewEmpty->setParent(previewBox);
    previewLayout->addWidget(m_previewEmpty);
    m_preview->setParent(previewBox);
    previewLayout->addWidget(m_preview);
    column->addWidget(previewBox);
    // The dialog is sized to the window, taller than the form: the room left
    // goes below the preview, not between a label and its field.
    column->addStretch(1);

    auto* scroll = new PageScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // With the horizontal scroll bar switched off, content wider than the view would be cut, so
    // the view may not get narrower than the content and a margin of 16.
    scroll->setMinimumWidth(contentWidth + 16);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(12);
    layout->addWidget(ui::label(QStringLiteral("پیام به مشتری"), ui::TextStyle::titleLarge, this));
    layout->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_send);
    layout->addLayout(actions);

    connect(m_field, &QPlainTextEdit::textChanged, this, &CustomerMessageDialog::refresh);
    // Until the user puts the cursor somewhere, tags go to the end of the text.
    connect(m_field, &QPlainTextEdit::cursorPositionChanged, this, [this] { m_field->setProperty("touched", true); });
    connect(m_send, &QPushButton::clicked, this, &CustomerMessageDialog::submit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The 56 is the 16 added to the scroll area's width plus the two side margins of 20. The
    // height leaves 48 of the window free but stays between 480 and 720: a window 600 high gives
    // 552.
    if (const QWidget* window = parent ? parent->window() : nullptr)
        resize(contentWidth + 56, qMin(720, qMax(480, window->height() - 48)));
    // No signal has fired for the empty form yet, so its first state (send button off, photo boxes
    // hidden) is set by hand.
    refresh();
}

QToolButton* CustomerMessageDialog::toolButton(const QString& icon, const QString& tooltip)
{
    QToolButton* b = ui::iconButton(icon, tooltip, this);
    b->setIconSize(QSize(20, 20));
    b->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border-radius: 8px; padding: 6px; }")
                         .arg(AppContext::of(this).colors().secondaryContainer.name()));
    return b;
}

// Replaces the selection with itself between the tags and leaves the cursor just before the
// closing tag. With "world" selected in "hello world" (6 to 11), "<b>" gives "hello <b>world</b>"
// and the cursor at 6 + 3 + 5 = 14. With nothing selected the tags go in empty and typing
// continues between them.
void CustomerMessageDialog::wrap(const QString& open, const QString& close)
{
    const auto [start, end] = selectionOf(m_field, m_field->property("touched").toBool());
    QTextCursor cursor(m_field->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // selectedText() gives line breaks as paragraph separators, which must become newlines again.
    // It is one character for one, so the cursor sum below still holds.
    const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    cursor.insertText(open + selected + close);
    cursor.setPosition(start + int(open.size() + selected.size()));
    m_field->setTextCursor(cursor);
    m_field->setProperty("touched", true);
    m_field->setFocus();
}

// Takes the selection before the dialog opens and keeps it as plain positions, because the link
// has to replace that range after the wait, wherever the cursor is by then.
OwnedTask<> CustomerMessageDialog::insertLink()
{
    const auto [start, end] = selectionOf(m_field, m_field->property("touched").toBool());
    QTextCursor selection(m_field->document());
    selection.setPosition(start);
    selection.setPosition(end, QTextCursor::KeepAnchor);
    const QString selected = selection.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));

    const ScopedDialog<TelegramLinkDialog> dialog(new TelegramLinkDialog(selected, this));
    co_await dialog.exec();
    // The dialog can be gone when the wait ends, so it is tested before its link is read.
    if (!dialog)
        co_return;
    const QString link = dialog->link();
    if (link.isEmpty())
        co_return;
    QTextCursor cursor(m_field->document());
    // The text may have become shorter during the wait, and a cursor refuses a position past the
    // end. The length is therefore read anew and both ends are held to it: a range of 4 to 9 in a
    // text now 6 long becomes 4 to 6.
    const int length = m_field->document()->characterCount() - 1;
    cursor.setPosition(qMin(start, length));
    cursor.setPosition(qMin(end, length), QTextCursor::KeepAnchor);
    cursor.insertText(link);
    m_field->setTextCursor(cursor);
    m_field->setProperty("touched", true);
    m_field->setFocus();
}

// Runs one pick at a time: m_picking turns a second call away and, through refresh(), disables the
// photo button until the first is over.
OwnedTask<> CustomerMessageDialog::pickImage()
{
    if (m_picking)
        co_return;
    m_picking = true;
    refresh();
    auto* photoError = findChild<QLabel*>(QStringLiteral("photoError"));
    photoError->hide();
    // Stays empty when the user chooses nothing, when the platform is not available or when a step
    // throws. The photo attached before is then left alone.
    std::optional<QByteArray> prepared;
    // Standard exceptions end in the handlers below instead of leaving the coroutine, so the line
    // that clears m_picking is still reached. Without that the photo button would stay disabled.
    try {
        if (platformAvailable()) {
            const QVariant picked = co_await callPlugin(QStringLiteral("orvanta/file_selector"), QStringLiteral("pickImage"), QVariantMap{});
            const QString path = picked.toString();
            if (!path.isEmpty())
                prepared = co_await preparePickedPhoto(path, 85);
        }
    } catch (const PickedPhotoError& e) {
        // The photo attached before, if any, stays; the reason is told.
        photoError->setText(e.message());
        photoError->show();
    } catch (const std::exception&) {
        // A picker that failed leaves the dialog as it was.
    }
    // Cleared before either branch, since both end in refresh(), which enables the button from
    // this flag.
    m_picking = false;
    if (prepared)
        setPhoto(prepared);
    else
        refresh();
}

// Attaches a photo, or removes it when given nothing. In that case the image stays null and both
// views paint nothing. m_photo has to be set before refresh(), which takes the length limit and
// the visibility of the photo boxes from it.
void CustomerMessageDialog::setPhoto(std::optional<QByteArray> bytes)
{
    findChild<QLabel*>(QStringLiteral("photoError"))->hide();
    m_photo = std::move(bytes);
    QImage image;
    if (m_photo)
        image.loadFromData(*m_photo);
    findChild<CoverImageView*>(QStringLiteral("attachedPhoto"))->setImage(image);
    findChild<CoverImageView*>(QStringLiteral("previewPhoto"))->setImage(image);
    refresh();
}

Json CustomerMessageDraft::sentValues() const
{
    Json values{{"body", body.toStdString()}};
    if (photoBytes) {
        // The hash stands for the photo's bytes, so two drafts can be compared without carrying
        // the whole image. Without a photo both keys are left out.
        values["photo"] = QCryptographicHash::hash(*photoBytes, QCryptographicHash::Sha1).toHex().toStdString();
        values["photo_name"] = photoName.value_or(QString()).toStdString();
    }
    return values;
}

// Setting the text already triggers a refresh, against the limit of the photo held until then.
// Setting the photo second refreshes again, with both parts in place. The draft's photo name is
// not kept; submit() gives a new one.
void CustomerMessageDialog::setDraft(const CustomerMessageDraft& draft)
{
    m_field->setPlainText(draft.body);
    setPhoto(draft.photoBytes);
}

// The counter, the limit check and the draft share this form of the text, so the length shown is
// the length of what is handed back, not of what was typed.
QString CustomerMessageDialog::finalBody() const
{
    return normalizeTelegramHtml(m_field->toPlainText().trimmed());
}

// Recomputes the whole state of the form from the field, m_photo and m_picking. Code that changes
// one of the last two must call it; the field does so through its textChanged signal.
void CustomerMessageDialog::refresh()
{
    const QString text = m_field->toPlainText();
    const bool hasText = !text.trimmed().isEmpty();
    const bool hasPhoto = m_photo.has_value();
    const int length = int(finalBody().size());
    // The limit depends on the photo: a body of 1500 fits the 3500 of a plain message but not the
    // 1024 of a caption, so attaching a photo can switch the send button off without any typing.
    const bool tooLong = length > limit();

    m_photoButton->setEnabled(!m_picking);
    m_photoButton->setIcon(AppAssets::icon(hasPhoto ? QStringLiteral("image") : QStringLiteral("add_photo_alternate")));
    m_photoButton->setToolTip(hasPhoto ? QStringLiteral("تغییر تصویر") : QStringLiteral("پیوست تصویر"));
    m_removePhoto->setVisible(hasPhoto);
    m_field->setPlaceholderText(hasPhoto ? QStringLiteral("کپشن تصویر (اختیاری)…") : QStringLiteral("متن پیام…"));

    const QString count = AppFormatters::integer(length) + QStringLiteral(" / ") + AppFormatters::integer(limit());
    m_counter->setText(tooLong ? count + QStringLiteral(" — متن از حد مجاز بلندتر است") : count);
    m_counter->setProperty("error", tooLong);
    m_counter->setProperty("muted", !tooLong);
    // A style sheet does not look at a changed property by itself; without the repolish the old
    // colours would stay.
    ui::repolish(m_counter);
    m_field->setProperty("error", tooLong);
    ui::repolish(m_field);

    findChild<QWidget*>(QStringLiteral("attachedPhotoBox"))->setVisible(hasPhoto);
    findChild<QWidget*>(QStringLiteral("previewPhotoBox"))->setVisible(hasPhoto);
    // The placeholder stands only for an entirely empty message. With a photo and no text, both it
    // and the text preview are hidden and the picture is shown alone.
    m_previewEmpty->setVisible(!hasText && !hasPhoto);
    m_preview->setVisible(hasText);
    if (hasText)
        m_preview->setHtml(text);

    // Text or a photo is enough by itself, but a body over the limit blocks either.
    m_send->setEnabled((hasText || hasPhoto) && !tooLong);
}

void CustomerMessageDialog::submit()
{
    // Being public, this can be called without a click on the button, so it asks the button's
    // state, where refresh() left its verdict.
    if (!m_send->isEnabled())
        return;
    CustomerMessageDraft draft;
    draft.body = finalBody();
    draft.photoBytes = m_photo;
    if (m_photo)
        draft.photoName = QStringLiteral("message.jpg");
    // refresh() looked for content in the raw text; here it is the normalized body that must not
    // be empty, unless there is a photo.
    if (!draft.hasContent() || int(draft.body.size()) > limit())
        return;
    // Stored before accept(), because finishing the dialog wakes the coroutine that reads it. A
    // cancelled dialog leaves it empty.
    m_draft = std::move(draft);
    accept();
}

// Opens the composer without blocking and waits for it to finish. Cancelling and losing the dialog
// during the wait both give an empty result, so a caller cannot tell them apart.
QCoro::Task<std::optional<CustomerMessageDraft>> showCustomerMessageDialog(QWidget* context, std::optional<CustomerMessageDraft> initial)
{
    auto* dialog = new CustomerMessageDialog(context);
    if (initial)
        dialog->setDraft(*initial);
    // Turns null if the dialog is destroyed while this waits, for example together with its
    // parent. After the wait the dialog is reached only through it.
    const QPointer<CustomerMessageDialog> guard(dialog);
    dialog->open();
    co_await signalOrGone(dialog, &QDialog::finished);
    if (!guard)
        co_return std::nullopt;
    // Copied out first, since the draft lives in the dialog that the next line gives up for
    // deletion.
    std::optional<CustomerMessageDraft> draft = guard->draft();
    guard->deleteLater();
    co_return draft;
}

} // namespace orvanta
