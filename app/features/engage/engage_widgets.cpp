/*
 * Builds the small widgets that the engage pages are assembled from: labels, cards, a folding
 * section, a preview strip and the story action editor. Cards, rows and fields are created under
 * the parent passed in, and the caller places them in a layout. RecordCard turns a click or a key
 * press into activated(), and addRowButton() fills its trailing button row. StoryActionEditor
 * works as a loop: a user's change updates its copy of the action and goes out through edited(),
 * and the owner calls show() to refresh the values and which controls are visible.
 */
#include "features/engage/engage_widgets.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/card_clicks.h"
#include "core/widgets/plain_tool_tip.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "core/l10n/instagram_copy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::engage {

QString tr2(const char16_t* fa, const char16_t* en)
{
    // Both texts must end in a null character, since no length is passed. The language is read at
    // the time of the call, so a text already set on a widget does not follow a later switch.
    return QString::fromUtf16(AppFormatters::isFa() ? fa : en);
}

// Returns the label it was given, so the call can sit inline inside addWidget().
QLabel* wrapped(QLabel* label)
{
    label->setWordWrap(true);
    return label;
}

QLabel* unsavedBanner(QWidget* parent)
{
    auto* banner = ui::errorLabel(InstagramCopy::saveLater(), parent);
    banner->setObjectName(QStringLiteral("unsavedBanner"));
    banner->setWordWrap(true);
    // An explicit hide keeps the banner hidden when its parent is shown; the caller has to make it
    // visible.
    banner->setVisible(false);
    return banner;
}

QPlainTextEdit* twoLineField(const QString& placeholder, QWidget* parent, const char* name)
{
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(placeholder);
    // The height is fixed in pixels, so longer text scrolls inside the field and the form below
    // does not move.
    field->setFixedHeight(60);
    followTypedDirection(field);
    return field;
}

// Returns the checkbox, not the row around it. Callers must lay out and hide its parentWidget();
// adding the checkbox itself to a layout elsewhere would pull it out of the row and leave the
// subtitle behind. StoryActionEditor shows the intended use.
QCheckBox* switchRow(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto* toggle = new QCheckBox(title, row);
    column->addWidget(toggle);
    if (!subtitle.isEmpty())
        column->addWidget(wrapped(ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, row)));
    return toggle;
}

QFrame* howToCard(const QString& title, const QString& body, QWidget* parent)
{
    auto* card = ui::card(parent);
    card->setObjectName(QStringLiteral("howToCard"));
    auto* column = new QVBoxLayout(card);
    column->addWidget(ui::label(QStringLiteral("💡 ") + title, ui::TextStyle::titleSmall, card));
    column->addWidget(wrapped(ui::label(body, ui::TextStyle::bodySmall, card)));
    return card;
}

// Takes over `body`, which becomes a child of the card and is destroyed with it. The checked state
// of the header button is the only record of open or closed, so checking the button from code also
// opens the section.
QFrame* expandableSection(const QString& title, const QString& subtitle, QWidget* body, const char* toggleName, QWidget* parent)
{
    auto* card = ui::card(parent);
    // A `toggleName` of "faq" names the button "faq" and the card "faqSection".
    card->setObjectName(QString::fromLatin1(toggleName) + QStringLiteral("Section"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    auto* header = new QToolButton(card);
    header->setObjectName(QString::fromLatin1(toggleName));
    header->setText(title);
    header->setCheckable(true);
    header->setAutoRaise(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setCursor(Qt::PointingHandCursor);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // Captures only the header pointer, so the copy kept by the toggled connection stays usable
    // after this function returns.
    auto showOpen = [header](bool open) {
        header->setIcon(AppAssets::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
        header->setAccessibleDescription(open ? tr2(u"باز", u"Expanded") : tr2(u"بسته", u"Collapsed"));
    };
    // The button starts unchecked and toggled() fires only on a change, so the closed icon and
    // description have to be set by hand here.
    showOpen(false);
    column->addWidget(header);
    if (!subtitle.isEmpty()) {
        QLabel* note = wrapped(ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, card));
        note->setContentsMargins(8, 0, 8, 4);
        column->addWidget(note);
    }
    body->setParent(card);
    // Hidden explicitly, or showing the card would show the body too while the button still says
    // closed.
    body->setVisible(false);
    column->addWidget(body);
    QObject::connect(header, &QToolButton::toggled, card, [body, showOpen](bool open) {
        body->setVisible(open);
        showOpen(open);
    });
    return card;
}

namespace {

// One card of fixed size; the order and view texts at its bottom are a plain label and react to
// nothing. The 175 px height is also used by packPreviewStrip() to size its scroll area.
QWidget* previewCard(const PackRow& row, QWidget* parent)
{
    constexpr int cardWidth = 135;
    constexpr int imageHeight = 90;
    auto* card = ui::card(parent);
    card->setObjectName(QStringLiteral("packPreviewCard"));
    card->setFixedSize(cardWidth, 175);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(4);
    // A factory, not a widget: each call builds a new one without a parent. It serves three cases:
    // a row with no image address, an image still loading and an image that failed.
    const auto placeholder = [] {
        auto* ground = new QFrame;
        ground->setProperty("card", true);
        auto* centre = new QVBoxLayout(ground);
        centre->addWidget(new AppIconView(QStringLiteral("inventory_2"), 32), 0, Qt::AlignCenter);
        return static_cast<QWidget*>(ground);
    };
    QWidget* image = nullptr;
    if (row.imageUrl.isEmpty()) {
        image = placeholder();
    } else {
        CachedImageOptions options;
        options.fit = ImageFit::Cover;
        options.width = cardWidth;
        options.height = imageHeight;
        options.placeholder = placeholder;
        options.errorView = placeholder;
        image = new AppCachedImage(row.imageUrl, options);
    }
    // The placeholder is built without a parent, so both kinds of image get the card as parent
    // here.
    image->setParent(card);
    image->setFixedHeight(imageHeight);
    column->addWidget(image);
    auto* name = ui::label({}, ui::TextStyle::labelLarge, card);
    name->setObjectName(QStringLiteral("previewName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // Measured with the bold font, which is wider than the label's default. The 16 px are the
    // label's left and right margins of 8, so a name gets 135 - 16 = 119 px before it is cut with
    // an ellipsis; the tooltip keeps it whole.
    name->setText(QFontMetrics(bold).elidedText(row.name, Qt::ElideRight, cardWidth - 16));
    name->setToolTip(row.name);
    name->setContentsMargins(8, 0, 8, 0);
    column->addWidget(name);
    // Tests whether a price is present, not its value: a price of 0 still gets its line.
    if (row.minPrice) {
        auto* price = ui::mutedLabel(AppFormatters::money(*row.minPrice), ui::TextStyle::bodySmall, card);
        price->setContentsMargins(8, 0, 8, 0);
        column->addWidget(price);
    }
    column->addStretch(1);
    auto* divider = new QFrame(card);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto* buttons = ui::mutedLabel(QStringLiteral("سفارش · مشاهده"), ui::TextStyle::labelSmall, card);
    buttons->setAlignment(Qt::AlignCenter);
    column->addWidget(buttons);
    return card;
}

} // namespace

QWidget* packPreviewStrip(const QList<PackRow>& rows, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("packPreview"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::fieldLabel(QStringLiteral("پیش‌نمایش کارت‌ها در دایرکت اینستاگرام:"), box));
    // Created without a parent because setWidget() below hands it to the scroll area.
    auto* strip = new QWidget;
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (const PackRow& row : rows)
        line->addWidget(previewCard(row, strip));
    // Takes the spare width, so a few cards stay together at the leading edge instead of spreading
    // out.
    line->addStretch(1);
    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("packPreviewStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(strip);
    // The card height of previewCard(), plus room for the horizontal bar even while it is not
    // shown, plus 4 px. With a bar 16 px high this gives 175 + 16 + 4 = 195, so the bar never
    // covers the cards' bottom line.
    scroll->setFixedHeight(175 + scroll->horizontalScrollBar()->sizeHint().height() + 4);
    column->addWidget(scroll);
    return box;
}

void clearLayout(QLayout* layout)
{
    // takeAt() returns null once the layout is empty, which ends the loop, and passes ownership of
    // the item to the caller, hence the delete below.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // deleteLater() allows clearing from a signal of one of these widgets. Until the event
        // loop deletes them they still exist as children, so they are hidden at once and marked
        // "removed" to tell them from their replacements.
        if (QWidget* widget = item->widget())
            widget->setProperty("removed", true), widget->hide(), widget->deleteLater();
        delete item;
    }
}

void fillNamedCombo(QComboBox* box, const QList<NamedId>& items, const QString& current)
{
    // Clearing and refilling change the current index; blocked, listeners do not take that for a
    // choice.
    const QSignalBlocker quiet(box);
    box->clear();
    int chosen = -1;
    for (const NamedId& item : items) {
        // The count before the item is added is the index it will get: a match on the second item
        // is found at count 1. If several items share the id, the last one wins.
        if (item.id == current)
            chosen = box->count();
        box->addItem(item.name, item.id);
    }
    // Set even when nothing matched: -1 leaves the box without a selection, where adding items may
    // have selected the first one.
    box->setCurrentIndex(chosen);
}

RecordCard::RecordCard(const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent)
{
    setProperty("card", true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    ui::takeClicksAnywhere(this);
    auto* row = new QHBoxLayout(this);
    auto* texts = new QVBoxLayout;
    auto* titleLabel = ui::label(title, ui::TextStyle::titleSmall, this);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* sub = ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, this);
        sub->setObjectName(QStringLiteral("cardSubtitle"));
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    // The stretch of 1 gives the texts the free width and keeps the buttons at the trailing edge.
    row->addLayout(texts, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(0);
    row->addLayout(m_buttons);
}

void RecordCard::setSelected(bool selected)
{
    // A style sheet does not look at a changed dynamic property by itself, so the card is
    // repolished to take on its new look.
    setProperty("selected", selected);
    ui::repolish(this);
}

void RecordCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Activates on release, and only if the pointer is still over the card, so a press can be
    // cancelled by dragging off it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated();
}

void RecordCard::keyPressEvent(QKeyEvent* event)
{
    // Handles both Enter keys and Space, like a button. These keys stop here; others go on to the
    // base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit activated();
        return;
    }
    QFrame::keyPressEvent(event);
}

RecordCard* recordCard(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* card = new RecordCard(title, subtitle, parent);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

QToolButton* addRowButton(RecordCard* card, const QString& icon, const QString& tooltip, std::function<void()> onClick)
{
    auto* button = ui::iconButton(icon, tooltip, card);
    // An icon "delete" gives the object name "deleteButton", so two buttons with the same icon on
    // one card share a name.
    button->setObjectName(icon + QStringLiteral("Button"));
    // With the card as context the connection ends when the card is destroyed, and the callback
    // with it. What `onClick` captures must live at least that long.
    QObject::connect(button, &QToolButton::clicked, card, [onClick = std::move(onClick)] { onClick(); });
    card->buttons()->addWidget(button);
    return button;
}

// ---- Story action editor.

StoryActionEditor::StoryActionEditor(bool isReply, QWidget* parent)
    : QWidget(parent)
    , m_isReply(isReply)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::fieldLabel(tr2(u"عمل", u"Action"), this));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("storyType"));
    // The item data is the value stored in StoryAction::type. show() compares against the same
    // strings, so a type added here needs its own visibility rule there.
    m_type->addItem(tr2(u"هیچ", u"None"), QStringLiteral("none"));
    m_type->addItem(tr2(u"متن ثابت", u"Fixed text"), QStringLiteral("text"));
    m_type->addItem(tr2(u"ارسال ویترین", u"Send showcase"), QStringLiteral("vitrine"));
    m_type->addItem(tr2(u"شروع فرم", u"Start form"), QStringLiteral("form"));
    column->addWidget(m_type);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("storyText"));
    m_text->setPlaceholderText(tr2(u"متن پاسخ", u"Reply text"));
    column->addWidget(m_text);
    m_pack = new QComboBox(this);
    m_pack->setObjectName(QStringLiteral("storyPack"));
    m_pack->setPlaceholderText(tr2(u"ویترین", u"Showcase"));
    column->addWidget(m_pack);
    m_form = new QComboBox(this);
    m_form->setObjectName(QStringLiteral("storyForm"));
    m_form->setPlaceholderText(tr2(u"فرم", u"Form"));
    column->addWidget(m_form);

    m_keywordsBox = new QWidget(this);
    auto* keywordsColumn = new QVBoxLayout(m_keywordsBox);
    keywordsColumn->setContentsMargins(0, 8, 0, 0);
    keywordsColumn->addWidget(ui::fieldLabel(QStringLiteral("کلیدواژه‌های تحریک (اختیاری)"), m_keywordsBox));
    m_keywords = new QLineEdit(m_keywordsBox);
    m_keywords->setObjectName(QStringLiteral("storyKeywords"));
    m_keywords->setPlaceholderText(QStringLiteral("تخفیف، استوری، یلدا"));
    keywordsColumn->addWidget(m_keywords);
    keywordsColumn->addWidget(wrapped(ui::mutedLabel(
        QStringLiteral("اگر خالی باشد به تمام ریپلای‌ها پاسخ می‌دهد؛ در غیر این صورت فقط با ارسال این کلمات فعال می‌شود."), ui::TextStyle::bodySmall,
        m_keywordsBox)));
    column->addWidget(m_keywordsBox);
    m_follow = switchRow(QStringLiteral("الزام به دنبال کردن پیج (Follow Gate)"),
                         QStringLiteral("اگر مشتری پیج را فالو نکرده باشد، ابتدا دکمه «دنبال کردم» نمایش داده می‌شود"), this);
    m_follow->setObjectName(QStringLiteral("storyFollow"));
    column->addWidget(m_follow->parentWidget());
    // The row created by switchRow(), kept so that show() can hide the checkbox and its subtitle
    // together.
    m_followBox = m_follow->parentWidget();
    m_followText = new QLineEdit(this);
    m_followText->setObjectName(QStringLiteral("storyFollowText"));
    m_followText->setPlaceholderText(QStringLiteral("لطفاً برای دریافت این مورد، ابتدا پیج ما را دنبال کنید 🙏"));
    m_followText->setToolTip(QStringLiteral("متن پیام درخواست فالو (اختیاری)"));
    column->addWidget(m_followText);

    // activated, textEdited and clicked report the user's input and not values set from code, so
    // show() can fill the controls without sending edits back. Each handler changes one field of
    // m_action and leaves the others, so a text survives a change of type.
    connect(m_type, &QComboBox::activated, this, [this] {
        m_action.type = m_type->currentData().toString();
        emitEdited();
    });
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_action.text = text;
        emitEdited();
    });
    connect(m_pack, &QComboBox::activated, this, [this] {
        m_action.vitrineId = m_pack->currentData().toString();
        emitEdited();
    });
    connect(m_form, &QComboBox::activated, this, [this] {
        m_action.formId = m_form->currentData().toString();
        emitEdited();
    });
    connect(m_keywords, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The action holds the parsed list, not the typed line; show() joins it again for display.
        m_action.keywords = splitKeywords(text);
        emitEdited();
    });
    connect(m_follow, &QCheckBox::clicked, this, [this](bool on) {
        m_action.requireFollow = on;
        emitEdited();
    });
    connect(m_followText, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_action.followRequiredText = text.trimmed();
        emitEdited();
    });
}

void StoryActionEditor::emitEdited()
{
    // Controls are not shown or hidden here; after a change of type or of the follow switch, that
    // waits for the owner to call show() with the new action.
    emit edited(m_action);
}

// Replaces the held action and refreshes each control from it. It can run after each keystroke, as
// the owner's answer to edited(), so it must not disturb the field being typed in.
void StoryActionEditor::show(const StoryAction& action, const QList<NamedId>& packs, const QList<NamedId>& forms)
{
    m_action = action;
    {
        const QSignalBlocker quiet(m_type);
        m_type->setCurrentIndex(std::max(0, m_type->findData(action.type)));
        // findData() gives -1 for a type that is not in the list. The box then ends up blank
        // rather than claiming "none", while m_action keeps the unknown type.
        if (m_type->findData(action.type) < 0)
            m_type->setCurrentIndex(-1);
    }
    const QString type = action.type;
    // True for a listed type other than "none": "form" at index 3 passes, "none" at 0 and an
    // unknown type at -1 do not. It controls the keyword and follow rows.
    const bool any = type != u"none" && m_type->currentIndex() >= 0;
    m_text->setVisible(type == u"text");
    // A focused field is left alone, since setText() would move the cursor to the end in the
    // middle of typing.
    if (!m_text->hasFocus())
        m_text->setText(action.text.value_or(QString()));
    m_pack->setVisible(type == u"vitrine");
    fillNamedCombo(m_pack, packs, action.vitrineId.value_or(QString()));
    m_form->setVisible(type == u"form");
    fillNamedCombo(m_form, forms, action.formId.value_or(QString()));
    // Keywords are offered only when the editor was built for replies.
    m_keywordsBox->setVisible(any && m_isReply);
    // Also protects unfinished input: rewriting the field from the parsed keywords could drop a
    // separator just typed.
    if (!m_keywords->hasFocus())
        m_keywords->setText(joinKeywords(action.keywords));
    m_followBox->setVisible(any);
    {
        const QSignalBlocker quiet(m_follow);
        m_follow->setChecked(action.requireFollow);
    }
    m_followText->setVisible(any && action.requireFollow);
    // The stored text is trimmed, so without the focus check a space typed at the end would vanish
    // before the next word.
    if (!m_followText->hasFocus())
        m_followText->setText(action.followRequiredText.value_or(QString()));
}

} // namespace orvanta::engage
