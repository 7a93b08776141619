/*
 * Shows a paged, illustrated guide to connecting an Instagram account, with a row of step buttons
 * above and previous, next and connect buttons below. The pages are built once in the constructor
 * and lie side by side on a strip that is wider than the viewport; moving the strip brings a page
 * into view. A navigation click goes through goToStep(), which slides or jumps the strip, then
 * setStep(), which records the step, refreshes the controls and emits stepChanged(). During a
 * slide m_target holds the destination while m_step still holds the last step reached. The helper
 * functions return widgets without a parent, which the layout or scroll area they are put into
 * takes over.
 */
#include "features/channels/widgets/instagram_connect_walkthrough.h"

#include "core/widgets/app_context.h"
#include "core/timings.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/ui.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// The viewport has this height whatever the step holds; a longer page scrolls inside its own
// scroll area, so the navigation buttons do not jump between steps.
constexpr int pageHeight = 520;

const QColor blue(0x19, 0x76, 0xd2);
const QColor green(0x2e, 0x7d, 0x32);
const QColor darkGreen(0x1b, 0x5e, 0x20);
const QColor orange(0xe6, 0x51, 0x00);
const QColor teal(0x00, 0x79, 0x6b);

// Gives a style sheet colour whose alpha replaces any alpha the colour had, so tint(blue, 0.08)
// becomes a faint blue. The numbers are written with a plain placeholder, not a localised one, so
// the decimal point stays a dot in a Persian locale too.
QString tint(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

// Wrapping matters here because the step pages have no horizontal scroll bar: a long line that
// could not wrap would be cut at the page edge.
QLabel* plain(const QString& text, ui::TextStyle style, QWidget* parent)
{
    QLabel* label = ui::label(text, style, parent);
    label->setWordWrap(true);
    return label;
}

// The row has no parent until frame() adds it to its layout, and the icon is taken over by the
// row's own layout in the same way.
QWidget* mockupHeader(const QString& icon, const QString& title, const QColor& color)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppIconView(icon, 20, color));
    QLabel* text = ui::label(title, ui::TextStyle::titleSmall, row);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}

// One instruction of a mock-up: a number, the English menu text, its Persian form and what to do.
// The highlighted row is the one to tap; it takes a fixed blue instead of the theme's outline
// colour and gains a tag at the end. The number is passed as text so that it can be a Persian
// digit.
QWidget* bilingualRow(const QString& instruction, const QString& english, const QString& persian, bool highlighted, const QString& number,
                      const AppColors& colors)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("walkthroughRow"));
    const QColor accent = highlighted ? blue : colors.outline;
    row->setStyleSheet(QStringLiteral("QFrame#walkthroughRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(highlighted ? tint(blue, 0.08) : tint(colors.onSurface, 0.03), highlighted ? tint(blue, 0.6) : tint(colors.outline, 0.4)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    QLabel* badge = ui::label(number, ui::TextStyle::labelMedium, row);
    // A fixed square of 24 with a corner radius of 12 draws as a circle; change the two together.
    badge->setFixedSize(24, 24);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px; border: none;").arg(accent.name()));
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* en = plain(english, ui::TextStyle::labelLarge, row);
    // The font is copied, altered and set back, since font() returns a const reference. Starting
    // from the label's own font keeps the size given by its text style.
    QFont bold = en->font();
    bold.setBold(true);
    en->setFont(bold);
    en->setStyleSheet(QStringLiteral("border: none;"));
    QLabel* fa = plain(persian, ui::TextStyle::bodyMedium, row);
    fa->setStyleSheet(QStringLiteral("border: none;"));
    QLabel* how = plain(instruction, ui::TextStyle::bodySmall, row);
    how->setStyleSheet(QStringLiteral("border: none; color: %1;").arg(colors.onSurfaceVariant.name()));
    texts->addWidget(en);
    texts->addWidget(fa);
    texts->addWidget(how);
    layout->addLayout(texts, 1);
    if (highlighted) {
        QLabel* tag = ui::label(QStringLiteral("کلیک کنید"), ui::TextStyle::labelSmall, row);
        tag->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 2px 6px; border: none;").arg(blue.name()));
        layout->addWidget(tag, 0, Qt::AlignVCenter);
    }
    return row;
}

// Green marks an account type that works, red one that does not. The chip has no parent, so the
// caller must add it to a layout.
QLabel* chipBadge(const QString& text, bool positive)
{
    const QColor color = positive ? green : QColor(0xc6, 0x28, 0x28);
    QLabel* chip = ui::label(text, ui::TextStyle::labelMedium);
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 2px 8px;")
                            .arg(tint(color, 0.1), color.name(), tint(color, 0.5)));
    return chip;
}

// One colour drives the whole note: a background at 8% alpha, a border at 50%, and the icon and
// text at full strength.
QWidget* infoBox(const QColor& color, const QString& icon, const QString& text)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("walkthroughNote"));
    box->setStyleSheet(QStringLiteral("QFrame#walkthroughNote { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(tint(color, 0.08), tint(color, 0.5)));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(new AppIconView(icon, 20, color), 0, Qt::AlignTop);
    QLabel* label = plain(text, ui::TextStyle::bodySmall, box);
    label->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(color.name()));
    layout->addWidget(label, 1);
    return box;
}

// A mock-up frame: a header, a divider, then its lines.
QFrame* frame(const QString& icon, const QString& title, const QColor& border, QList<QWidget*> lines)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("walkthroughFrame"));
    box->setStyleSheet(QStringLiteral("QFrame#walkthroughFrame { border: 1px solid %1; border-radius: 12px; }").arg(border.name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(mockupHeader(icon, title, border));
    layout->addWidget(ui::divider(box));
    // Adding a line to the box's layout makes the box its parent, so a widget passed here must not
    // be placed or deleted elsewhere.
    for (QWidget* line : lines)
        layout->addWidget(line);
    return box;
}

// Plain data for one bilingualRow(), filled by brace initialisation, so the field order matters.
// The char pointers are expected to hold UTF-8 literals, as rows() decodes them with fromUtf8();
// the Persian digits would be garbled otherwise. Leaving out the last value gives a row that is
// not highlighted.
struct Row
{
    const char* number;
    const char* english;
    QString persian;
    QString instruction;
    bool highlighted = false;
};

// Creates new widgets on every call and hands them over without a parent. The caller has to pass
// the list to frame(), possibly after appending more widgets, or they leak.
QList<QWidget*> rows(const QList<Row>& list, const AppColors& colors)
{
    QList<QWidget*> out;
    for (const Row& r : list)
        out << bilingualRow(r.instruction, QString::fromUtf8(r.english), r.persian, r.highlighted, QString::fromUtf8(r.number), colors);
    return out;
}

// One step: its title, its introduction, then the frames and notes.
QWidget* stepPage(const QString& icon, const QColor& iconColor, const QString& title, const QString& intro, QList<QWidget*> parts,
                  const AppColors& colors)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addWidget(new AppIconView(icon, 24, iconColor));
    QLabel* heading = plain(title, ui::TextStyle::titleMedium, content);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    head->addWidget(heading, 1);
    // The icon was added while this header layout still belonged to no widget. Joining the column,
    // which is installed on the content widget, is what gives the icon its parent.
    column->addLayout(head);
    QLabel* lead = plain(intro, ui::TextStyle::bodyMedium, content);
    lead->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onSurfaceVariant.name()));
    column->addWidget(lead);
    for (QWidget* part : parts)
        column->addWidget(part);
    // Takes up the spare height, so a short step stays packed at the top instead of spreading over
    // the 520 px page.
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("walkthroughStep"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the width of the scroll area. Without it the content would keep its
    // own size and the wrapping labels would not adapt to a narrow window.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content here, so the caller has to look after just
    // the returned widget.
    scroll->setWidget(content);
    return scroll;
}

// Step 1: into Instagram's settings.
QWidget* settingsStep(const AppColors& colors)
{
    return stepPage(QStringLiteral("smartphone"), colors.primary, QStringLiteral("مرحله ۱: باز کردن اینستاگرام و ورود به تنظیمات"),
                        QStringLiteral("ابتدا باید وارد تنظیمات پیج فروشگاه خود در اپلیکیشن اینستاگرام شوید:"),
                        {frame(QStringLiteral("person"), QStringLiteral("صفحه پروفایل اینستاگرام (Instagram Profile)"), colors.outline,
                               rows({{"۱", "Profile tab (bottom-right)", QStringLiteral("تب پروفایل (آیکون پایین سمت راست)"),
                                      QStringLiteral("وارد اپ اینستاگرام شده و به صفحه پروفایل خود بروید")},
                                     {"۲", "Menu icon (☰ top-right)", QStringLiteral("منوی سه\u200Cخط (☰ گوشه بالای صفحه)"),
                                      QStringLiteral("روی سه خط افقی بالای صفحه پروفایل کلیک کنید")},
                                     {"۳", "Settings and activity", QStringLiteral("تنظیمات و فعالیت (یا تنظیمات)"),
                                      QStringLiteral("اولین گزینه در منوی باز شده را انتخاب کنید"), true}},
                                    colors)),
                         infoBox(colors.primary, QStringLiteral("lightbulb"),
                                 QStringLiteral("نکته مهم: اگر در اینستاگرام چند اکانت دارید، حتماً مطمئن شوید که اکانت فروشگاه فعال است و وارد "
                                                "تنظیمات پیج فروشگاه شده\u200Cاید."))},
                        colors);
}

// Step 2: a professional account.
QWidget* professionalStep(const AppColors& colors)
{
    // A flow layout is used so the three chips can move on to another line in a narrow window.
    auto* chips = new QWidget;
    auto* chipFlow = new FlowLayout(chips);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    chipFlow->addWidget(chipBadge(QStringLiteral("✓ Creator (سازنده)"), true));
    chipFlow->addWidget(chipBadge(QStringLiteral("✓ Business (کسب\u200Cوکار)"), true));
    chipFlow->addWidget(chipBadge(QStringLiteral("Personal (شخصی - پشتیبانی نمی\u200Cشود)"), false));
    QList<QWidget*> twoRows = rows({{"۱", "Account type and tools", QStringLiteral("نوع حساب و ابزارها"),
                                     QStringLiteral("در تنظیمات اسکرول کنید و این گزینه را بزنید")},
                                    {"۲", "Switch to professional account", QStringLiteral("جابه\u200Cجایی به حساب حرفه\u200Cای"),
                                     QStringLiteral("این گزینه را بزنید و دکمه\u200Cهای ادامه را طی کنید"), true}},
                                   colors);
    // Appending the chips to the rows puts them inside the same mock-up frame, below the second
    // instruction.
    twoRows << chips;
    return stepPage(QStringLiteral("storefront"), colors.primary, QStringLiteral("مرحله ۲: تبدیل پیج به حساب حرفه\u200Cای (Professional)"),
                        QStringLiteral("اینستاگرام فقط به حساب\u200Cهای تجاری (Business) یا سازنده (Creator) اجازه پاسخ خودکار دایرکت و اتصال را می\u200Cدهد:"),
                        {frame(QStringLiteral("settings"), QStringLiteral("مسیر در تنظیمات اینستاگرام (Settings)"), colors.outline, twoRows),
                         infoBox(darkGreen, QStringLiteral("check_circle"),
                                 QStringLiteral("آیا از قبل پیج شما حرفه\u200Cای است؟ اگر دکمه Professional dashboard (داشبورد حرفه\u200Cای) را روی صفحه "
                                                "پروفایل خود می\u200Cبینید، این مرحله از قبل انجام شده است و می\u200Cتوانید به مرحله بعد بروید."))},
                        colors);
}

// Step 3: access to messages and story replies.
QWidget* messagesStep(const AppColors& colors)
{
    // A picture of the switch as it should look in Instagram. It is built from frames and labels,
    // so clicking it does nothing.
    auto* toggle = new QFrame;
    toggle->setObjectName(QStringLiteral("walkthroughToggle"));
    toggle->setStyleSheet(QStringLiteral("QFrame#walkthroughToggle { background: %1; border: 1px solid %2; border-radius: 10px; }")
                              .arg(tint(green, 0.08), tint(green, 0.5)));
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->addWidget(new AppIconView(QStringLiteral("toggle_on"), 28, green));
    auto* toggleTexts = new QVBoxLayout;
    QLabel* allow = plain(QStringLiteral("Allow access to messages"), ui::TextStyle::labelLarge, toggle);
    QFont allowFont = allow->font();
    allowFont.setBold(true);
    allow->setFont(allowFont);
    allow->setStyleSheet(QStringLiteral("border: none;"));
    QLabel* allowFa = plain(QStringLiteral("(اجازه دسترسی به پیام\u200Cها) - کلید را روشن کنید"), ui::TextStyle::bodySmall, toggle);
    allowFa->setStyleSheet(QStringLiteral("border: none;"));
    toggleTexts->addWidget(allow);
    toggleTexts->addWidget(allowFa);
    toggleRow->addLayout(toggleTexts, 1);
    QLabel* on = ui::label(QStringLiteral("ON روشن"), ui::TextStyle::labelMedium, toggle);
    on->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 2px 8px; border: none;").arg(green.name()));
    toggleRow->addWidget(on);
    QList<QWidget*> first = rows({{"۱", "Messages and story replies", QStringLiteral("پیام\u200Cها و پاسخ\u200Cهای استوری"),
                                   QStringLiteral("در تنظیمات وارد این بخش شوید")},
                                  {"۲", "Message requests / controls", QStringLiteral("درخواست\u200Cهای پیام (یا کنترل\u200Cهای پیام)"),
                                   QStringLiteral("روی این گزینه کلیک کنید"), true}},
                                 colors);
    // The switch follows row 2 because it is what the reader finds after tapping that row.
    first << toggle;
    // Sits between the two frames as its own part, telling the reader to go back one level before
    // the second section. The row numbers run on across the gap: 1 and 2 in the first frame, 3 and
    // 4 in the second.
    auto* back = new QFrame;
    back->setObjectName(QStringLiteral("walkthroughBack"));
    back->setStyleSheet(QStringLiteral("QFrame#walkthroughBack { background: %1; border-radius: 8px; }").arg(tint(colors.primary, 0.08)));
    auto* backRow = new QHBoxLayout(back);
    backRow->addWidget(new AppIconView(QStringLiteral("arrow_upward"), 18, colors.primary));
    QLabel* backText = plain(QStringLiteral("سپس با دکمه فلش بالا یک مرحله به عقب برگردید و بخش دوم را تنظیم کنید:"), ui::TextStyle::bodyMedium, back);
    QFont backFont = backText->font();
    backFont.setBold(true);
    backText->setFont(backFont);
    backRow->addWidget(backText, 1);
    return stepPage(QStringLiteral("mark_chat_read"), orange, QStringLiteral("مرحله ۳: دسترسی به دایرکت و پاسخ استوری"),
                        QStringLiteral("در تنظیمات اینستاگرام وارد «Messages and story replies» شوید و این دو بخش را تنظیم کنید:"),
                        {frame(QStringLiteral("chat"), QStringLiteral("بخش اول: دسترسی به دایرکت (Allow access to messages)"), orange, first), back,
                         frame(QStringLiteral("auto_stories"), QStringLiteral("بخش دوم: پاسخ به استوری\u200Cها (Story replies)"), colors.primary,
                               rows({{"۳", "Story replies", QStringLiteral("پاسخ\u200Cهای استوری"), QStringLiteral("روی این گزینه کلیک کنید")},
                                     {"۴", "Allow story replies from everybody", QStringLiteral("اجازه پاسخ به استوری از طرف همه (Everyone)"),
                                      QStringLiteral("این گزینه را انتخاب و تیک بزنید"), true}},
                                    colors)),
                         infoBox(colors.primary, QStringLiteral("lightbulb"),
                                 QStringLiteral("تنظیم Story replies برای ارسال خودکار ویترین، کاتالوگ و کوپن به کسانی که استوری شما را ریپلای "
                                                "می\u200Cکنند یا پیج شما را منشن می\u200Cکنند الزامی است."))},
                        colors);
}

// Step 4: back here, to the connect button.
QWidget* connectButtonStep(const AppColors& colors)
{
    // Drawn to resemble the connect button, but it is a QFrame with no click handler. The buttons
    // that run the callback are made in the constructor.
    auto* picture = new QFrame;
    picture->setObjectName(QStringLiteral("walkthroughConnectPicture"));
    picture->setStyleSheet(QStringLiteral("QFrame#walkthroughConnectPicture { background: %1; border-radius: 10px; }").arg(colors.primary.name()));
    auto* pictureRow = new QHBoxLayout(picture);
    pictureRow->addStretch(1);
    pictureRow->addWidget(new AppIconView(QStringLiteral("link"), 20, colors.onPrimary));
    QLabel* pictureText = ui::label(QStringLiteral("اتصال اینستاگرام (روی این دکمه بزنید)"), ui::TextStyle::labelLarge, picture);
    QFont pictureFont = pictureText->font();
    pictureFont.setBold(true);
    pictureText->setFont(pictureFont);
    pictureText->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onPrimary.name()));
    pictureRow->addWidget(pictureText);
    pictureRow->addStretch(1);
    // These two lines are built ahead of the frame because they need a font or colour of their
    // own, which the list passed to frame() has no room to set.
    QLabel* line2 = plain(QStringLiteral("۲. روی دکمه آبی\u200Cرنگ «اتصال اینستاگرام» کلیک کنید."), ui::TextStyle::bodyMedium, nullptr);
    QFont line2Font = line2->font();
    line2Font.setBold(true);
    line2->setFont(line2Font);
    QLabel* line3 = plain(QStringLiteral("۳. با زدن این دکمه، پنجره مرورگر باز می\u200Cشود که صفحهٔ ورود رسمی خود اینستاگرام (Meta) است."),
                          ui::TextStyle::bodySmall, nullptr);
    line3->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(colors.onSurfaceVariant.name()));
    // The order of the list is the reading order: return to the app, press the button, the picture
    // of it, then what opens next.
    return stepPage(QStringLiteral("touch_app"), colors.primary, QStringLiteral("مرحله ۴: بازگشت به اروانتا و زدن دکمه اتصال"),
                        QStringLiteral("کار در اپلیکیشن اینستاگرام تمام شد! حالا به اروانتا برگردید تا فرآیند اتصال را آغاز کنید:"),
                        {frame(QStringLiteral("apps"), QStringLiteral("در اپلیکیشن اروانتا (Orvanta App)"), colors.primary,
                               {plain(QStringLiteral("۱. از اینستاگرام خارج شده و به همین صفحه در اروانتا برگردید."), ui::TextStyle::bodyMedium, nullptr),
                                line2, picture, line3}),
                         infoBox(teal, QStringLiteral("shield"),
                                 QStringLiteral("امنیت ۱۰۰٪ تضمین\u200Cشده: شما رمز عبور پیج را در اروانتا وارد نمی\u200Cکنید. لاگین در سایت رسمی متا (Meta) "
                                                "انجام می\u200Cشود و اروانتا دسترسی به رمز شما ندارد."))},
                        colors);
}

} // namespace

// The callback may be empty; the guide then works without any button that starts the connection.
// The order of construction matters near the end: the pages, buttons and animation have to exist
// before refresh() is called.
InstagramConnectWalkthrough::InstagramConnectWalkthrough(std::function<void()> onConnect, QWidget* parent)
    : QWidget(parent)
    , m_onConnect(std::move(onConnect))
{
    setObjectName(QStringLiteral("instagramConnectWalkthrough"));
    const AppColors& colors = AppContext::of(this).colors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("walkthroughCard"));
    card->setStyleSheet(QStringLiteral("QFrame#walkthroughCard { border: 1px solid %1; border-radius: 16px; }").arg(colors.primary.name()));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(new AppIconView(QStringLiteral("help"), 28, colors.primary));
    auto* titles = new QVBoxLayout;
    titles->addWidget(plain(QStringLiteral("راهنمای تصویری و مرحله\u200Cبه\u200Cمرحله اتصال"), ui::TextStyle::titleMedium, card));
    QLabel* subtitle = plain(QStringLiteral("مراحل در اینستاگرام و سپس تایید در اروانتا (فارسی و انگلیسی)"), ui::TextStyle::bodySmall, card);
    subtitle->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(colors.onSurfaceVariant.name()));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    // Left without text here, as refresh() fills it in at the end of the constructor and after
    // each change of step.
    m_pill = ui::label({}, ui::TextStyle::labelMedium, card);
    m_pill->setObjectName(QStringLiteral("walkthroughStepPill"));
    m_pill->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px; border: none;")
                              .arg(colors.primaryContainer.name(), colors.onPrimaryContainer.name()));
    header->addWidget(m_pill, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    // Must hold at least stepCount entries, since the loop below indexes it by step, and in the
    // same order as the pages.
    const QStringList labels{QStringLiteral("۱. ورود به تنظیمات"), QStringLiteral("۲. اکانت حرفه\u200Cای"), QStringLiteral("۳. پیام\u200Cها و استوری"),
                             QStringLiteral("۴. کلیک دکمه اتصال"), QStringLiteral("۵. تایید مجوز و پایان")};
    for (int i = 0; i < stepCount; ++i) {
        auto* segment = new QPushButton(labels[i], card);
        segment->setObjectName(QStringLiteral("walkthroughSegment"));
        segment->setFlat(true);
        segment->setMinimumWidth(0);
        // Ignoring the size hint, with no minimum width and equal stretch, gives the segments
        // equal shares of the bar. Long labels then cannot widen the window, and swapping in a
        // shortened label does not change the share.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        segment->setCursor(Qt::PointingHandCursor);
        // Keeps the uncut label, because the event filter replaces the visible text with a
        // shortened one. The tooltip and accessible name keep the full wording for the same
        // reason.
        segment->setProperty("fullText", labels[i]);
        segment->setToolTip(labels[i]);
        segment->setAccessibleName(labels[i]);
        segment->installEventFilter(this);
        // The index is captured by value; the loop variable is gone by the time a click arrives.
        connect(segment, &QPushButton::clicked, this, [this, i] { goToStep(i); });
        m_segments << segment;
        bar->addWidget(segment, 1);
    }
    column->addLayout(bar);

    m_viewport = new QWidget(card);
    m_viewport->setObjectName(QStringLiteral("walkthroughPages"));
    m_viewport->setFixedHeight(pageHeight);
    // The strip has no layout: placeStrip() sets its size and goToStep() moves it, and a layout
    // would fight with both. Being a child of the viewport, it is clipped to one page's width.
    m_strip = new QWidget(m_viewport);
    m_viewport->installEventFilter(this);

    // The five steps; the last one may start the connection itself.
    m_pages << settingsStep(colors) << professionalStep(colors) << messagesStep(colors) << connectButtonStep(colors);

    QList<QWidget*> last{frame(QStringLiteral("lock"), QStringLiteral("درگاه رسمی اینستاگرام (Instagram Login by Meta)"), green,
                               rows({{"۱", "Log in with Username & Password", QStringLiteral("ورود با نام\u200Cکاربری و رمز پیج فروشگاه"),
                                      QStringLiteral("مشخصات پیج را در صفحه رسمی اینستاگرام وارد کنید")},
                                     {"۲", "Click Allow / Continue as ...", QStringLiteral("زدن دکمه اجازه دادن (Allow) یا ادامه"),
                                      QStringLiteral("دسترسی پیام\u200Cها و کامنت\u200Cها را تایید نمایید"), true},
                                     {"۳", "Automatically returns to Orvanta", QStringLiteral("بازگشت خودکار به اروانتا و وضعیت «متصل»"),
                                      QStringLiteral("پیج با تیک سبز فعال شده و آماده پاسخ خودکار است")}},
                                    colors)),
                         infoBox(darkGreen, QStringLiteral("check_circle"),
                                 QStringLiteral("تبریک! پس از تایید، به اروانتا برمی\u200Cگردید و وضعیت اتصال با نام آیدی پیج (@...) سبز می\u200Cشود. اکنون "
                                                "تمام دایرکت\u200Cها، کامنت\u200Cها و سفارش\u200Cهای هوشمند فعال هستند."))};
    // The button is made only when there is a callback, which is why its handler can call
    // m_onConnect without testing it. It is appended to the list before stepPage() builds the
    // page, so it ends up below the closing note.
    if (m_onConnect) {
        m_stepConnect = ui::button(QStringLiteral("شروع اتصال اینستاگرام"), ui::ButtonKind::filled, QStringLiteral("link"));
        m_stepConnect->setObjectName(QStringLiteral("walkthroughStepConnect"));
        connect(m_stepConnect, &QPushButton::clicked, this, [this] { m_onConnect(); });
        last << m_stepConnect;
    }
    m_pages << stepPage(QStringLiteral("verified"), green, QStringLiteral("مرحله ۵: ورود به پیج و تأیید مجوزها (Allow)"),
                        QStringLiteral("در پنجره مرورگر رسمی متا، مشخصات پیج را وارد کرده و دسترسی\u200Cها را تأیید کنید:"), last, colors);
    // Pages are placed by hand on the strip. Their index in m_pages is the step number, so the
    // order of the appends above must follow the labels.
    for (QWidget* page : m_pages)
        page->setParent(m_strip);
    column->addWidget(m_viewport);

    auto* nav = new QHBoxLayout;
    // The arrow names suit a right-to-left layout, where the following step lies to the left and
    // the preceding one to the right.
    m_previous = ui::button(QStringLiteral("مرحله قبل"), ui::ButtonKind::outlined, QStringLiteral("arrow_forward"), card);
    m_previous->setObjectName(QStringLiteral("walkthroughPrevious"));
    m_next = ui::button(QStringLiteral("مرحله بعد"), ui::ButtonKind::filled, QStringLiteral("arrow_back"), card);
    m_next->setObjectName(QStringLiteral("walkthroughNext"));
    m_connect = ui::button(QStringLiteral("شروع اتصال اینستاگرام"), ui::ButtonKind::filled, QStringLiteral("link"), card);
    m_connect->setObjectName(QStringLiteral("walkthroughConnect"));
    nav->addWidget(m_previous);
    nav->addStretch(1);
    nav->addWidget(m_next);
    nav->addWidget(m_connect);
    column->addLayout(nav);
    // m_step changes when a slide ends, not when it starts, so a press during a slide counts from
    // the step last reached. From step 1, two quick presses on next both aim at step 2. Stepping
    // past either end is caught in goToStep().
    connect(m_previous, &QPushButton::clicked, this, [this] { goToStep(m_step - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { goToStep(m_step + 1); });
    connect(m_connect, &QPushButton::clicked, this, [this] {
        if (m_onConnect)
            m_onConnect();
    });

    // Animates the strip's position. finished fires when a slide runs to its end, not when stop()
    // interrupts it, so an abandoned slide does not report its step.
    m_slide = new QPropertyAnimation(m_strip, "pos", this);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QPropertyAnimation::finished, this, [this] { setStep(m_target); });
    // Comes last because it uses the pill, the segments and the buttons, and ends in placeStrip(),
    // which needs the pages and asks the animation for its state.
    refresh();
}

// Brings a step into view, sliding when possible. An index outside 0 to stepCount - 1 is ignored,
// and the strip, the target and any running slide are left as they are.
void InstagramConnectWalkthrough::goToStep(int index)
{
    if (index < 0 || index >= stepCount)
        return;
    // Set before the animation starts, as the finished handler reads it to learn which step was
    // reached.
    m_target = index;
    const int width = m_viewport->width();
    // Right to left, the next step lies to the left.
    const int x = layoutDirection() == Qt::RightToLeft ? -(stepCount - 1 - index) * width : -index * width;
    const std::chrono::milliseconds duration = AppTimings::current().walkthroughSlide;
    // Stops a slide still under way before its values are replaced. The strip stays where it was
    // at that moment.
    m_slide->stop();
    // A zero duration or a hidden widget leaves nothing to animate. The step then changes at once,
    // and stepChanged() is emitted before this call returns.
    if (duration.count() <= 0 || !isVisible()) {
        m_strip->move(x, 0);
        setStep(index);
        return;
    }
    m_slide->setDuration(int(duration.count()));
    // Starts from the current position rather than from the old step's place, so a click in the
    // middle of a slide continues smoothly.
    m_slide->setStartValue(m_strip->pos());
    m_slide->setEndValue(QPoint(x, 0));
    m_slide->start();
}

// Repeating the current step does nothing and emits no signal. Otherwise m_step is stored before
// refresh(), which reads it, and the signal goes out last, so listeners find the controls already
// up to date.
void InstagramConnectWalkthrough::setStep(int step)
{
    if (step == m_step)
        return;
    m_step = step;
    refresh();
    emit stepChanged(step);
}

// Lays the pages out for the viewport's present size and puts the strip at the current step. It
// can be called at any time after construction and gives the same result when nothing has changed.
void InstagramConnectWalkthrough::placeStrip()
{
    const int width = m_viewport->width();
    const int height = m_viewport->height();
    m_strip->resize(width * stepCount, height);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_pages.size(); ++i) {
        // Right to left the pages are laid in reverse: of five, page 0 takes slot 4 at the right
        // end and page 4 takes slot 0.
        const int slot = rtl ? stepCount - 1 - i : i;
        m_pages[i]->setGeometry(slot * width, 0, width, height);
    }
    // A running slide owns the strip's position, and moving the strip here would make it jerk. Its
    // end point was worked out from the width at its start; on reaching a new step, refresh()
    // calls this again with the slide stopped and corrects the position.
    if (m_slide->state() != QAbstractAnimation::Running)
        m_strip->move(rtl ? -(stepCount - 1 - m_step) * width : -m_step * width, 0);
}

void InstagramConnectWalkthrough::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeStrip();
}

// Watches the viewport and the segments and passes every event on, so neither loses its normal
// handling.
bool InstagramConnectWalkthrough::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport gets its width from the card's layout, which can change it after this widget's
    // own resizeEvent() has run. Reacting here makes the pages take the final width.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        placeStrip();
    // A narrow bar cuts a step's label with an ellipsis, never mid-letter.
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The list check matters as well as the cast, since the label shortening relies on the
        // fullText property set on the segments.
        if (auto* segment = qobject_cast<QPushButton*>(watched); segment && m_segments.contains(segment)) {
            // Read from the property, not from text(), which may already be cut; otherwise a label
            // could not grow back when the bar widens. StyleChange counts too, because refresh()
            // switches the current segment to bold, which needs more room.
            const QString full = segment->property("fullText").toString();
            // The 12 px cover the 4 px of padding on either side from the style sheet, with 4 px
            // to spare: a segment 112 px wide has 100 px for text. The maximum keeps the width
            // from going negative.
            const QString shown = segment->fontMetrics().elidedText(full, Qt::ElideRight, qMax(0, segment->width() - 12));
            // Setting the text only on a difference avoids a needless repaint and layout request
            // on each resize.
            if (segment->text() != shown)
                segment->setText(shown);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds everything that depends on m_step: the pill, the segment colours, the visible buttons
// and the strip's position. The theme colours are read afresh here, unlike those of the pages,
// which are fixed when they are built.
void InstagramConnectWalkthrough::refresh()
{
    const AppColors& colors = AppContext::of(this).colors();
    // ASCII digits in either language.
    m_pill->setText(QStringLiteral("گام ") + QString::number(m_step + 1) + QStringLiteral(" از ") + QString::number(stepCount));
    for (int i = 0; i < m_segments.size(); ++i) {
        QColor fill = colors.surfaceContainerHighest;
        QColor ink = colors.onSurfaceVariant;
        QString weight = QStringLiteral("500");
        // Three looks: the current step is solid and bold, those already passed carry the same
        // colour at a quarter of its strength, and those ahead stay neutral. At step 2, segments 0
        // and 1 are passed and 3 onwards lie ahead.
        if (i == m_step) {
            fill = colors.primary;
            ink = colors.onPrimary;
            weight = QStringLiteral("bold");
        } else if (i < m_step) {
            fill = colors.primary;
            fill.setAlphaF(0.25f);
            ink = colors.primary;
        }
        // The fill goes through tint() because name() without a format would lose the alpha, and
        // passed steps would look as strong as the current one. The new style sheet also triggers
        // the StyleChange that shortens the label again.
        m_segments[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: %3; border-radius: 6px; padding: 6px 4px; }")
                                         .arg(tint(fill, fill.alphaF()), ink.name(), weight));
    }
    m_previous->setVisible(m_step >= 1);
    m_next->setVisible(m_step < stepCount - 1);
    // Takes the place of the next button on the last step. Without a callback neither is shown
    // there, leaving just the previous button.
    m_connect->setVisible(m_step == stepCount - 1 && m_onConnect);
    placeStrip();
}

} // namespace orvanta::channels
