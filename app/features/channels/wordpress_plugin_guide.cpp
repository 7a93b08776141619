/*
 * Lays out a fixed help card: a heading, an introduction, numbered steps and a box with two
 * addresses from AppConfig. The constructor builds all of it, with stepRow() turning each entry of
 * a local table into a row. Only the hub address label is kept in a member, for hubUrlLabel().
 */
#include "features/channels/wordpress_plugin_guide.h"

#include "config/app_config.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// One entry of the guide's table. It holds no number, because the number follows from the entry's
// place in the table.
struct Step
{
    QString title;
    QString text;
};

// Builds one row with its number in a round badge. The row belongs to the parent and its labels to
// the row, but the caller still has to add the row to a layout.
QWidget* stepRow(int number, const Step& step, QWidget* parent)
{
    const AppColors& c = AppContext::of(parent).colors();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    QLabel* badge = ui::label(AppFormatters::integer(number), ui::TextStyle::labelLarge, row);
    badge->setObjectName(QStringLiteral("guideStepNumber"));
    badge->setWordWrap(false);
    badge->setAlignment(Qt::AlignCenter);
    // The badge is a circle because its radius of 14 is half of its fixed size of 28; change the
    // two together.
    badge->setFixedSize(28, 28);
    badge->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 14px; }")
                             .arg(c.primary.name(), c.onPrimary.name()));
    // Aligned to the top, the badge stays beside the title when the text wraps over several lines.
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::label(step.title, ui::TextStyle::titleSmall, row));
    texts->addWidget(ui::mutedLabel(step.text, ui::TextStyle::bodyMedium, row));
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

WordpressPluginGuide::WordpressPluginGuide(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("wordpressPluginGuide"));
    setProperty("card", true);
    const AppColors& c = AppContext::of(parent).colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new AppIconView(QStringLiteral("school"), 24, c.primary, AppAssets::IconStyle::Outlined, this));
    heading->addWidget(ui::label(QStringLiteral("راهنمای اتصال وردپرس"), ui::TextStyle::titleMedium, this), 1);
    column->addLayout(heading);
    column->addWidget(ui::mutedLabel(QStringLiteral("محصولات و سفارش\u200Cهای ووکامرس با پلاگین اروانتا به هاب همگام می\u200Cشوند. "
                                                    "تغییر وضعیت و کد رهگیری از اپ به ووکامرس برمی\u200Cگردد."),
                                     ui::TextStyle::bodyMedium, this));
    // The order matters: the key is made in the third step because the fourth asks for it. A step
    // inserted here renumbers those after it.
    const Step steps[] = {
        {QStringLiteral("دانلود پلاگین"),
         QStringLiteral("پلاگین رسمی اروانتا را از دکمه دانلود همین صفحه بگیرید (فایل orvanta-wp.zip).")},
        {QStringLiteral("نصب روی وردپرس"),
         QStringLiteral("در پیشخوان وردپرس: افزونه\u200Cها → افزودن → بارگذاری افزونه، فایل را آپلود و فعال کنید. ووکامرس هم "
                        "باید فعال باشد.")},
        {QStringLiteral("ساخت API Key"),
         QStringLiteral("در همین صفحه یک کلید API بسازید و آن را کپی کنید (فقط یک\u200Cبار نمایش داده می\u200Cشود).")},
        {QStringLiteral("تنظیم پلاگین"),
         QStringLiteral("در وردپرس به منوی اروانتا بروید، Hub URL و API Key را وارد کنید، سپس «تست اتصال»، «همگام\u200Cسازی "
                        "محصولات» و در صورت نیاز «همگام\u200Cسازی سفارش\u200Cها» را بزنید.")},
    };
    int number = 1;
    for (const Step& step : steps)
        column->addWidget(stepRow(number++, step, this));

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("hubUrlBox"));
    // The selector names this one frame. QLabel derives from QFrame, so a bare QFrame rule would
    // also paint the labels inside the box.
    box->setStyleSheet(QStringLiteral("QFrame#hubUrlBox { background-color: %1; border-radius: 10px; }")
                           .arg(c.secondaryContainer.name()));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 10, 12, 10);
    boxColumn->setSpacing(4);
    boxColumn->addWidget(ui::label(ui::rtlSentence(QStringLiteral("Hub URL پیشنهادی برای پلاگین:")), ui::TextStyle::labelLarge, box));
    m_hubUrl = ui::label(AppConfig::hubBaseUrl(), ui::TextStyle::bodyMedium, box);
    m_hubUrl->setObjectName(QStringLiteral("guideHubUrl"));
    m_hubUrl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The address reads left to right even on a right-to-left page. AlignAbsolute below keeps Qt
    // from mirroring the left alignment.
    m_hubUrl->setLayoutDirection(Qt::LeftToRight);
    m_hubUrl->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    boxColumn->addWidget(m_hubUrl);
    // The address is isolated so that its left-to-right characters do not mix with the order of
    // the Persian text before it.
    QLabel* download = ui::label(QStringLiteral("دانلود پلاگین: ") + ui::ltrIsolate(AppConfig::wordpressPluginDownloadUrl()),
                                 ui::TextStyle::bodySmall, box);
    download->setObjectName(QStringLiteral("guideDownloadUrl"));
    download->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxColumn->addWidget(download);
    column->addWidget(box);
}

} // namespace orvanta::channels
