/*
 * Lays out the reply box and turns its clicks and the Enter key into signals; it sends, picks and
 * drafts nothing itself. The signals carry no data, so the text is read through text(). The owner
 * reports state back through the setters: setPendingMedia fills or hides the strip, setControls
 * enables the buttons, and the three spinner setters swap a button's icon for its ring. Every text
 * change runs fitHeight, which sizes the field to its lines.
 */
#include "features/inbox/chat_composer.h"

#include "core/widgets/app_context.h"
#include "core/media/instagram_media_item.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::inbox {

namespace {

constexpr int sendSide = 44;
constexpr int thumbSide = 56;
constexpr int ringSize = 18;
constexpr int maxLines = 5;

// Centres a hidden ring on a square button: on the 44 px send button it sits at (44 - 18) / 2 = 13
// in both directions. The side is passed in because the button has not been laid out yet, and the
// position is set just this once.
ProgressRing* ringOn(QWidget* button, int side, const QColor& color)
{
    auto* ring = new ProgressRing(ringSize, 2, button);
    ring->setColor(color);
    ring->move((side - ringSize) / 2, (side - ringSize) / 2);
    ring->hide();
    return ring;
}

} // namespace

// Any type other than the three tested, an empty one included, counts as a photo; setPendingMedia
// makes the same split when it chooses the thumbnail.
QString ChatComposer::readyText(const QString& type)
{
    const AppLocalizations& l10n = AppLocalizations::current();
    if (type == QLatin1String("video"))
        return l10n.pick(QStringLiteral("ویدئو آماده ارسال"), QStringLiteral("Video ready to send"));
    if (type == QLatin1String("audio"))
        return l10n.pick(QStringLiteral("صدا آماده ارسال"), QStringLiteral("Audio ready to send"));
    if (type == QLatin1String("file"))
        return l10n.pick(QStringLiteral("فایل آماده ارسال"), QStringLiteral("File ready to send"));
    return l10n.pick(QStringLiteral("تصویر آماده ارسال"), QStringLiteral("Photo ready to send"));
}

ChatComposer::ChatComposer(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chatComposer"));
    const AppContext& context = AppContext::of(this);
    const AppColors& colors = context.colors();
    const AppLocalizations& l10n = context.l10n();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);

    m_strip = new QFrame(this);
    m_strip->setObjectName(QStringLiteral("pendingMediaStrip"));
    // Selected by object name because the labels inside are QFrames too and would otherwise take
    // this background and radius.
    m_strip->setStyleSheet(QStringLiteral("QFrame#pendingMediaStrip { background: %1; border-radius: 12px; }").arg(colors.secondaryContainer.name()));
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(8, 8, 8, 8);
    strip->setSpacing(12);
    m_thumbnail = new QLabel(m_strip);
    m_thumbnail->setObjectName(QStringLiteral("pendingMediaThumbnail"));
    m_thumbnail->setFixedSize(thumbSide, thumbSide);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_thumbnail->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(colors.surfaceContainerHighest.name()));
    m_stripText = ui::label({}, ui::TextStyle::bodyMedium, m_strip);
    m_stripText->setObjectName(QStringLiteral("pendingMediaText"));
    m_clearMedia = ui::iconButton(QStringLiteral("close"), l10n.pick(QStringLiteral("حذف"), QStringLiteral("Delete")), m_strip);
    m_clearMedia->setObjectName(QStringLiteral("clearPendingMedia"));
    connect(m_clearMedia, &QToolButton::clicked, this, &ChatComposer::clearMediaRequested);
    strip->addWidget(m_thumbnail);
    strip->addWidget(m_stripText, 1);
    strip->addWidget(m_clearMedia);
    m_strip->hide();
    column->addWidget(m_strip);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    m_attach = ui::iconButton(QStringLiteral("attach_file"),
                              l10n.pick(QStringLiteral("پیوست تصویر، ویدئو، ویس یا فایل"), QStringLiteral("Attach photo, video, voice, or file")),
                              this);
    m_attach->setObjectName(QStringLiteral("attachButton"));
    m_attachRing = ringOn(m_attach, m_attach->sizeHint().width(), colors.primary);
    connect(m_attach, &QToolButton::clicked, this, &ChatComposer::attachRequested);
    m_draft = ui::iconButton(QStringLiteral("auto_awesome"),
                             l10n.pick(QStringLiteral("پیش\u200cنویس با دستیار هوشمند (قبل از ارسال ویرایش کنید)"),
                                       QStringLiteral("Draft with smart assistant (edit before sending)")),
                             this);
    m_draft->setObjectName(QStringLiteral("draftButton"));
    m_draftRing = ringOn(m_draft, m_draft->sizeHint().width(), colors.primary);
    connect(m_draft, &QToolButton::clicked, this, &ChatComposer::draftRequested);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("replyField"));
    m_field->setTabChangesFocus(true);
    // Lets eventFilter see key presses before the field turns Enter into a new line.
    m_field->installEventFilter(this);
    followTypedDirection(m_field);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
    m_send = ui::squareButton(ui::ButtonKind::filled, QStringLiteral("send"), sendSide, this);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setToolTip(l10n.pick(QStringLiteral("ارسال"), QStringLiteral("Send")));
    m_send->setAccessibleName(m_send->toolTip());
    m_sendRing = ringOn(m_send, sendSide, colors.onPrimary);
    connect(m_send, &QPushButton::clicked, this, &ChatComposer::sendRequested);
    row->addWidget(m_attach, 0, Qt::AlignBottom);
    row->addWidget(m_draft, 0, Qt::AlignBottom);
    row->addWidget(m_field, 1);
    row->addSpacing(4);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(row);
    // Both read m_field, so they run once it exists. Nothing has changed the text yet, so the
    // first height has to be set by hand.
    placeholder();
    fitHeight();
}

QString ChatComposer::text() const
{
    return m_field->toPlainText();
}

void ChatComposer::setText(const QString& text)
{
    // setPlainText also resets the undo history, so the user cannot step back past this text;
    // replaceText is the undoable way.
    m_field->setPlainText(text);
    m_field->moveCursor(QTextCursor::End);
}

void ChatComposer::clearText()
{
    m_field->clear();
}

void ChatComposer::replaceText(const QString& text)
{
    // textCursor() returns a copy. Inserting over the full selection removes the old text and adds
    // the new as one edit, which a single undo reverts; the cursor is then handed back to the
    // field.
    QTextCursor cursor = m_field->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    m_field->setTextCursor(cursor);
    m_field->moveCursor(QTextCursor::End);
}

void ChatComposer::setPendingMedia(const std::optional<PickedInstagramMedia>& media)
{
    // Set before placeholder(), which chooses between the caption and the reply hint by this flag.
    m_hasMedia = media.has_value();
    m_strip->setVisible(m_hasMedia);
    placeholder();
    // Without media the strip is already hidden, so its old text and thumbnail may stay until the
    // next pick overwrites them.
    if (!media)
        return;
    m_stripText->setText(readyText(media->type));
    QPixmap thumb;
    if (media->type != QLatin1String("video") && media->type != QLatin1String("audio") && media->type != QLatin1String("file")) {
        QImage image;
        // The image is scaled until it covers the square, then cut from its top left corner: 200 x
        // 100 becomes 112 x 56, of which the left 56 x 56 is kept. Bytes that cannot be decoded
        // leave the thumbnail null.
        if (image.loadFromData(media->bytes))
            thumb = QPixmap::fromImage(image.scaled(thumbSide, thumbSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                           .copy(0, 0, thumbSide, thumbSide));
    }
    // Reached by videos, audio and files, which are not decoded above, and by images that failed
    // to load; all show an icon of their type.
    if (thumb.isNull())
        thumb = AppAssets::icon(instagram_media::iconName(media->type), AppAssets::IconStyle::Outlined, AppContext::of(this).colors().onSurfaceVariant)
                    .pixmap(28, 28);
    m_thumbnail->setPixmap(thumb);
}

// The send button's state set here also decides whether Enter sends, since eventFilter asks the
// button.
void ChatComposer::setControls(bool canReply, bool busy)
{
    const bool open = canReply && !busy;
    m_attach->setEnabled(open);
    m_draft->setEnabled(open);
    m_field->setEnabled(open);
    m_send->setEnabled(open);
    // Media picked before the window closed can still be dropped.
    m_clearMedia->setEnabled(!busy);
}

// Changes only the look: the icon is emptied so that it does not show behind the ring. Blocking a
// second press is the job of setControls, so the two are called separately.
void ChatComposer::setSending(bool sending)
{
    m_sendRing->setVisible(sending);
    m_send->setIcon(sending ? QIcon()
                            : ui::buttonGlyph(QStringLiteral("send"), AppContext::of(this).colors().onPrimary, m_send->layoutDirection()));
}

void ChatComposer::setPicking(bool picking)
{
    m_attachRing->setVisible(picking);
    m_attach->setIcon(picking ? QIcon() : AppAssets::icon(QStringLiteral("attach_file")));
}

void ChatComposer::setDrafting(bool drafting)
{
    m_draftRing->setVisible(drafting);
    m_draft->setIcon(drafting ? QIcon() : AppAssets::icon(QStringLiteral("auto_awesome")));
}

void ChatComposer::placeholder()
{
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    m_field->setPlaceholderText(m_hasMedia ? l10n.pick(QStringLiteral("کپشن (اختیاری)…"), QStringLiteral("Caption (optional)…"))
                                           : l10n.pick(QStringLiteral("پاسخ…"), QStringLiteral("Reply…")));
}

bool ChatComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the keypad's key. Only Shift is tested, so Enter with Ctrl or Alt sends as
        // well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (m_send->isEnabled())
                emit sendRequested();
            // Swallowed even when the send button is disabled, otherwise Enter would add a line
            // break; Shift+Enter falls through to the field.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatComposer::fitHeight()
{
    // One to five lines, growing with the text, then it scrolls.
    const int line = m_field->fontMetrics().lineSpacing();
    // A QPlainTextEdit document reports its height in lines, not pixels, and wrapped lines count
    // too. Seven lines are held at 5, and an empty field still gets 1.
    const int lines = qBound(1, int(m_field->document()->size().height()), maxLines);
    const int frame = 2 * AppTheme::fieldPadding + 2 * int(std::ceil(m_field->document()->documentMargin()));
    // With 20 px lines and a document margin of 4, three lines take 60 + 8 + 4 px plus the field's
    // padding twice. The scroll bar stays off below five lines, as the field then shows all its
    // text.
    m_field->setFixedHeight(lines * line + frame + 4);
    m_field->setVerticalScrollBarPolicy(lines < maxLines ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

} // namespace orvanta::inbox
