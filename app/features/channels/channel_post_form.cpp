/*
 * Builds the channel post composer as a column of cards and keeps the widgets in members for
 * whoever drives the form. The constructor runs the build steps in the order the cards appear on
 * screen, and each step adds its part to the shared column. Alternatives, such as the free and
 * linked product rows or the three picture boxes, are all created up front and none is hidden
 * here, so the user of the form has to choose which are visible. The one interaction handled here
 * is the picture box, whose click or key press eventFilter turns into pickPhotoRequested.
 */
#include "features/channels/channel_post_form.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/cover_image_view.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/ui.h"
#include "features/channels/channel_post_draft.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// Makes a named line edit with a placeholder. leftToRight is meant for ids and links, which would
// be hard to read and edit in the direction of the Persian form around them.
QLineEdit* lineField(const QString& name, const QString& hint, QWidget* parent, bool leftToRight = false)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    if (leftToRight)
        field->setLayoutDirection(Qt::LeftToRight);
    return field;
}

} // namespace

// The order of the calls is the order on screen, so moving a call moves its card. Once it has run,
// the members assigned by the build steps are set, and callers can use them without null checks.
ChannelPostForm::ChannelPostForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("channelPostForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    buildProduct(column);
    buildPicture(column);
    buildText(column);
    // Telegram and Bale share one card, so it is created here and its layout is passed to
    // buildTarget twice. section has to run first, as it is what fills this pointer.
    QVBoxLayout* targets = nullptr;
    column->addWidget(section(QStringLiteral("کانال\u200Cهای مقصد"), &targets));
    telegram = buildTarget(targets, false);
    targets->addWidget(ui::divider(this));
    bale = buildTarget(targets, true);
    buildButton(column);
    buildTime(column);
    // The first label says the post is sent at once, which matches the draft's default of
    // publishing now. A scheduled post needs another text set from outside.
    save = new ui::BusyButton(QStringLiteral("ارسال فوری به کانال\u200Cها"), ui::ButtonKind::filled, this);
    save->setObjectName(QStringLiteral("formSaveButton"));
    column->addWidget(save);
    // Takes up spare height below the button, so the cards keep their natural size at the top.
    column->addStretch(1);
}

// Creates a titled card and returns it for the outer column, while the layout for its contents
// comes back through content. The pointer is written unconditionally, so it must not be null.
QWidget* ChannelPostForm::section(const QString& heading, QVBoxLayout** content)
{
    auto* card = new ui::SectionCard(heading, this);
    *content = card->content();
    return card;
}

// Builds both forms of the product area: a note that the post is free of any product, and a row
// for a linked product with its text templates.
void ChannelPostForm::buildProduct(QVBoxLayout* column)
{
    const AppColors& c = AppContext::of(this).colors();
    freeProductRow = new QWidget(this);
    freeProductRow->setObjectName(QStringLiteral("freeProductRow"));
    auto* free = new QHBoxLayout(freeProductRow);
    free->setContentsMargins(12, 10, 12, 10);
    free->setSpacing(12);
    free->addWidget(new AppIconView(QStringLiteral("info"), 22, c.primary, AppAssets::IconStyle::Outlined, freeProductRow));
    auto* texts = new QVBoxLayout;
    texts->addWidget(ui::label(QStringLiteral("پست متصل به محصول"), ui::TextStyle::titleSmall, freeProductRow));
    texts->addWidget(ui::mutedLabel(QStringLiteral("می\u200Cتوانید پست را آزاد بنویسید یا به یک کالا وصل کنید"),
                                    ui::TextStyle::bodySmall, freeProductRow));
    free->addLayout(texts, 1);
    // The selector names this one widget, so the background and rounded corners do not spread to
    // the icon and labels inside. The colour is copied into the text when the form is built.
    freeProductRow->setStyleSheet(QStringLiteral("QWidget#freeProductRow { background-color: %1; border-radius: 10px; }")
                                      .arg(c.surfaceContainerHigh.name()));
    // Has the plain QWidget paint the background given by its style sheet.
    freeProductRow->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(freeProductRow);

    productRow = new QFrame(this);
    productRow->setObjectName(QStringLiteral("productRow"));
    productRow->setProperty("card", true);
    auto* product = new QVBoxLayout(productRow);
    product->setContentsMargins(12, 10, 12, 12);
    product->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    // Only a fixed 44 by 44 frame with an empty layout. The thumbnail is put in later, and the
    // fixed size keeps the names beside it from shifting when it changes.
    productThumbBox = new QWidget(productRow);
    productThumbBox->setFixedSize(44, 44);
    (new QVBoxLayout(productThumbBox))->setContentsMargins(0, 0, 0, 0);
    head->addWidget(productThumbBox);
    auto* names = new QVBoxLayout;
    // Starts empty; the name comes from the linked product.
    productName = ui::label({}, ui::TextStyle::titleSmall, productRow);
    productName->setObjectName(QStringLiteral("productName"));
    names->addWidget(productName);
    names->addWidget(ui::mutedLabel(QStringLiteral("قالب\u200Cهای متن خودکار با ۱ کلیک 👇"), ui::TextStyle::bodySmall, productRow));
    head->addLayout(names, 1);
    product->addLayout(head);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    templates = new QButtonGroup(this);
    // At most one template is checked at a time, and clicking the checked chip again does not
    // clear it.
    templates->setExclusive(true);
    int index = 0;
    // Each chip's group id is its position in ChannelPostDraft::templates, so an id leads back to
    // the wire value: id 2 is "restock". Code that handles a click should look the value up in
    // that list rather than hold its own order.
    for (const ChannelPostChoice& choice : ChannelPostDraft::templates()) {
        QPushButton* chip = ui::button(choice.label, ui::ButtonKind::outlined, {}, productRow);
        chip->setObjectName(QStringLiteral("template_") + choice.value);
        chip->setCheckable(true);
        // A minimum width of zero lets a chip shrink to its text plus 12 pixels on each side, so
        // the four chips and the ring can share one row.
        chip->setStyleSheet(QStringLiteral("QPushButton { min-height: 32px; min-width: 0px; padding: 0px 12px; }"));
        templates->addButton(chip, index++);
        chips->addWidget(chip);
    }
    // Sits in the same row as the chips, so progress shows next to the template that was pressed.
    generating = new ProgressRing(20, 2.5, productRow);
    generating->setObjectName(QStringLiteral("generatingRing"));
    chips->addWidget(generating);
    chips->addStretch(1);
    product->addLayout(chips);
    column->addWidget(productRow);
}

// Builds three boxes in one card: a photo picked on this device, a picture known by its address,
// and the area for picking one. The first two have their own remove buttons, as they clear
// different things.
void ChannelPostForm::buildPicture(QVBoxLayout* column)
{
    QVBoxLayout* content = nullptr;
    column->addWidget(section(QStringLiteral("تصویر پست"), &content));
    const AppColors& c = AppContext::of(this).colors();

    photoBox = new QWidget(this);
    auto* picked = new QVBoxLayout(photoBox);
    picked->setContentsMargins(0, 0, 0, 0);
    // Created without an image; the fixed height keeps the card from jumping when one is set.
    photo = new CoverImageView({}, 12, photoBox);
    photo->setObjectName(QStringLiteral("pickedPhoto"));
    photo->setFixedHeight(180);
    picked->addWidget(photo);
    removePhoto = ui::button(QStringLiteral("حذف عکس"), ui::ButtonKind::text, QStringLiteral("delete"), photoBox);
    removePhoto->setObjectName(QStringLiteral("removePhotoButton"));
    picked->addWidget(removePhoto, 0, Qt::AlignLeading);
    content->addWidget(photoBox);

    remoteBox = new QWidget(this);
    auto* remote = new QVBoxLayout(remoteBox);
    remote->setContentsMargins(0, 0, 0, 0);
    // Left empty on purpose of layout order: whatever is added to it later appears above the
    // remove button, which is added to the outer layout after it.
    remoteHolder = new QVBoxLayout;
    remote->addLayout(remoteHolder);
    removeUrl = ui::button(QStringLiteral("حذف عکس"), ui::ButtonKind::text, QStringLiteral("delete"), remoteBox);
    removeUrl->setObjectName(QStringLiteral("removeImageUrlButton"));
    remote->addWidget(removeUrl, 0, Qt::AlignLeading);
    content->addWidget(remoteBox);

    pickBox = new QFrame(this);
    pickBox->setObjectName(QStringLiteral("pickPhotoBox"));
    pickBox->setFixedHeight(110);
    pickBox->setCursor(Qt::PointingHandCursor);
    // A QFrame takes no keyboard focus by default. Without this, Tab would skip the box and the
    // key handling in eventFilter would never run.
    pickBox->setFocusPolicy(Qt::StrongFocus);
    // The frame has no text of its own, so a screen reader needs this name to announce it.
    pickBox->setAccessibleName(QStringLiteral("انتخاب عکس از گالری دستگاه"));
    pickBox->setStyleSheet(QStringLiteral("QFrame#pickPhotoBox { border: 1px dashed %1; border-radius: 12px; background-color: %2; }")
                               .arg(c.outline.name(), c.surfaceContainerLow.name()));
    auto* box = new QVBoxLayout(pickBox);
    box->setAlignment(Qt::AlignCenter);
    box->addWidget(new AppIconView(QStringLiteral("add_a_photo"), 32, c.primary, AppAssets::IconStyle::Outlined, pickBox), 0,
                   Qt::AlignHCenter);
    QLabel* hint = ui::mutedLabel(QStringLiteral("انتخاب عکس از گالری دستگاه"), ui::TextStyle::bodyMedium, pickBox);
    hint->setAlignment(Qt::AlignCenter);
    // Lets the mouse pass through the label to pickBox, the only object the event filter watches.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(hint);
    // Spares a QFrame subclass just for clicks and keys; eventFilter handles both.
    pickBox->installEventFilter(this);
    content->addWidget(pickBox);
}

void ChannelPostForm::buildText(QVBoxLayout* column)
{
    QVBoxLayout* content = nullptr;
    column->addWidget(section(QStringLiteral("متن پست"), &content));
    content->addWidget(ui::fieldLabel(QStringLiteral("عنوان پست (اختیاری)"), this));
    title = lineField(QStringLiteral("postTitleField"), QStringLiteral("مثال: معرفی ست تابستانه"), this);
    content->addWidget(title);
    content->addWidget(ui::fieldLabel(QStringLiteral("متن و کپشن پست *"), this));
    body = new QPlainTextEdit(this);
    body->setObjectName(QStringLiteral("postBodyField"));
    body->setPlaceholderText(QStringLiteral("متن کامل پست همراه با مشخصات و قیمت..."));
    // Sizes the editor in lines of its own font, plus 32 pixels for the frame and padding. With a
    // line spacing of 20 it ranges from 92 to 192 pixels, and longer text scrolls. The limits are
    // computed once, so a later font change does not move them.
    const int line = QFontMetrics(body->font()).lineSpacing();
    body->setMinimumHeight(3 * line + 32);
    body->setMaximumHeight(8 * line + 32);
    content->addWidget(body);
}

// Builds the controls for one destination and returns them as a Target. The picker of known
// channels and the field for a typed id are both created, as two ways to name the same channel;
// which one applies is decided outside.
ChannelPostForm::Target ChannelPostForm::buildTarget(QVBoxLayout* column, bool isBale)
{
    Target t;
    // Prefixes the object names so the two sets stay distinct: telegramChatField and
    // baleChatField, for example. Lookups by object name depend on these strings.
    const QString prefix = isBale ? QStringLiteral("bale") : QStringLiteral("telegram");
    t.tick = new QCheckBox(isBale ? QStringLiteral("ارسال به کانال بله") : QStringLiteral("ارسال به کانال تلگرام"), this);
    t.tick->setObjectName(prefix + QStringLiteral("Target"));
    column->addWidget(t.tick);

    t.pickerBox = new QWidget(this);
    auto* picker = new QVBoxLayout(t.pickerBox);
    picker->setContentsMargins(0, 0, 0, 0);
    picker->setSpacing(4);
    picker->addWidget(ui::fieldLabel(isBale ? QStringLiteral("انتخاب کانال بله *") : QStringLiteral("انتخاب کانال تلگرام *"),
                                     t.pickerBox));
    // Has no entries yet; they depend on which channels the bot belongs to.
    t.picker = new QComboBox(t.pickerBox);
    t.picker->setObjectName(prefix + QStringLiteral("ChannelPicker"));
    picker->addWidget(t.picker);
    picker->addWidget(ui::mutedLabel(isBale ? QStringLiteral("کانال\u200Cهایی که ربات بله در آن\u200Cها عضو است")
                                            : QStringLiteral("کانال\u200Cهایی که ربات در آن\u200Cها ادمین/عضو است"),
                                     ui::TextStyle::bodySmall, t.pickerBox));
    column->addWidget(t.pickerBox);

    t.fieldBox = new QWidget(this);
    auto* field = new QVBoxLayout(t.fieldBox);
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(4);
    field->addWidget(ui::fieldLabel(isBale ? QStringLiteral("آیدی یا شناسه کانال بله *")
                                           : QStringLiteral("آیدی یا شناسه کانال تلگرام *"),
                                    t.fieldBox));
    // Left to right, so the leading "@" or minus sign of an id stays at its start.
    t.field = lineField(prefix + QStringLiteral("ChatField"),
                        isBale ? QStringLiteral("@myshop_bale یا -100...") : QStringLiteral("@myshop_channel یا -100..."),
                        t.fieldBox, true);
    field->addWidget(t.field);
    field->addWidget(ui::mutedLabel(isBale ? QStringLiteral("ربات بله باید ادمین با دسترسی ارسال پست باشد.")
                                           : QStringLiteral("ربات فروشگاه باید در این کانال دسترسی ارسال پیام داشته باشد."),
                                    ui::TextStyle::bodySmall, t.fieldBox));
    column->addWidget(t.fieldBox);

    // Belongs to neither box, so hiding the picker or the field does not hide this button.
    t.add = ui::button(QStringLiteral("افزودن و استعلام کانال جدید"), ui::ButtonKind::text, QStringLiteral("add"), this);
    t.add->setObjectName(prefix + QStringLiteral("AddChannel"));
    column->addWidget(t.add, 0, Qt::AlignLeading);
    return t;
}

void ChannelPostForm::buildButton(QVBoxLayout* column)
{
    QVBoxLayout* content = nullptr;
    column->addWidget(section(QStringLiteral("دکمه شیشه\u200Cای زیر پست (Call To Action)"), &content));
    // Left without entries, because ChannelPostDraft::buttonTypes returns a different list with
    // and without a linked product.
    buttonType = new QComboBox(this);
    buttonType->setObjectName(QStringLiteral("buttonTypePicker"));
    content->addWidget(buttonType);
    // Groups the text and link fields, which matter only for the "custom" type, so they can be
    // shown or hidden together.
    customBox = new QWidget(this);
    auto* custom = new QVBoxLayout(customBox);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->addWidget(ui::fieldLabel(QStringLiteral("متن دکمه (مثال: مشاوره خرید)"), customBox));
    buttonText = lineField(QStringLiteral("buttonTextField"), {}, customBox);
    custom->addWidget(buttonText);
    custom->addWidget(ui::fieldLabel(QStringLiteral("لینک اینترنتی (https://...)"), customBox));
    buttonLink = lineField(QStringLiteral("buttonLinkField"), QStringLiteral("https://"), customBox, true);
    custom->addWidget(buttonLink);
    content->addWidget(customBox);
}

void ChannelPostForm::buildTime(QVBoxLayout* column)
{
    QVBoxLayout* content = nullptr;
    column->addWidget(section(QStringLiteral("زمان ارسال پست"), &content));
    // Neither option is checked here. The two exclude each other because radio buttons with the
    // same parent do so by default; placing one in another container would need a QButtonGroup.
    sendNow = new QRadioButton(QStringLiteral("ارسال فوری (همین حالا)"), this);
    sendNow->setObjectName(QStringLiteral("sendNowOption"));
    schedule = new QRadioButton(QStringLiteral("زمان\u200Cبندی هوشمند"), this);
    schedule->setObjectName(QStringLiteral("scheduleOption"));
    content->addWidget(sendNow);
    content->addWidget(schedule);
    // Starts empty, as no time has been chosen yet.
    scheduleText = ui::mutedLabel({}, ui::TextStyle::bodyMedium, this);
    scheduleText->setObjectName(QStringLiteral("scheduleText"));
    content->addWidget(scheduleText);
    pickTime = ui::button(QStringLiteral("تنظیم تاریخ و ساعت"), ui::ButtonKind::outlined, QStringLiteral("event"), this);
    pickTime->setObjectName(QStringLiteral("pickTimeButton"));
    content->addWidget(pickTime, 0, Qt::AlignLeading);
}

// Makes the picture box act like a button: releasing the left mouse button, or pressing Space or
// Return while it has focus, asks for a photo.
bool ChannelPostForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pickBox) {
        // The type is tested before each cast, since the event is a QMouseEvent or QKeyEvent only
        // for those types.
        const bool click = event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space
                || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return);
        if (click || key) {
            emit pickPhotoRequested();
            // Marks the event as handled, so it goes no further to the box or its parents.
            // Everything else takes the default path below.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvanta::channels
