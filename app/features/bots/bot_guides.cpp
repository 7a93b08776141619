/*
 * Builds the two static cards that walk a store owner through making a bot, one for Telegram and
 * one for Bale. Each public function fills a list of steps and hands it to guideCard, which stacks
 * a heading, an optional intro, a row for each step and an optional note. A row holds the number
 * badge, the texts and, where the step has a command, a chip that copies it. Nothing is kept
 * between calls: the chip's click handler carries its own copy of the command.
 */
#include "features/bots/bot_guides.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

struct GuideStep
{
    // Kept as a number, not as text, so that guideCard can choose which digits the whole card
    // shows.
    int number;
    QString title;
    QString body;
    QString command; // empty: none
};

// The step's number in a small circle.
QLabel* numberBadge(const QString& number, QWidget* parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    auto* badge = new QLabel(number, parent);
    badge->setObjectName(QStringLiteral("stepNumber"));
    badge->setAlignment(Qt::AlignCenter);
    // The 13px radius below is half of this 26px side, which makes the square a circle; change the
    // two together.
    badge->setFixedSize(26, 26);
    badge->setStyleSheet(QStringLiteral("QLabel#stepNumber { background-color: %1; color: %2; border-radius: 13px; }")
                             .arg(colors.primaryContainer.name(), colors.onPrimaryContainer.name()));
    return badge;
}

// The button shows the command wrapped for left-to-right display, but the clipboard gets the plain
// string, so nothing added for display is pasted into the messenger.
QWidget* commandChip(const QString& command, QWidget* parent)
{
    // The slash stays before the word in a right-to-left window.
    QPushButton* chip = ui::button(AppFormatters::leftToRight(command), ui::ButtonKind::tonal, {}, parent);
    chip->setObjectName(QStringLiteral("commandChip"));
    chip->setProperty("chip", true);
    chip->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    chip->setLayoutDirection(Qt::LeftToRight);
    chip->setToolTip(QStringLiteral("کپی"));
    // The chip is also the connection's context, so the handler ends with the button it points to.
    // The command is captured by value because the caller's reference is only good while the card
    // is being built.
    QObject::connect(chip, &QPushButton::clicked, chip, [chip, command] {
        QGuiApplication::clipboard()->setText(command);
        // Looked up at the click, when the chip sits in its window. Without a host the copy has
        // still been made; only the message is left out.
        if (SnackBarHost* host = SnackBarHost::of(chip))
            host->show(QStringLiteral("دستور ") + AppFormatters::leftToRight(command) + QStringLiteral(" کپی شد"));
    });
    return chip;
}

QWidget* stepRow(const GuideStep& step, const QString& number, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("guideStep"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Aligned to the top, so the badge stays beside the title when a long body wraps over several
    // lines.
    layout->addWidget(numberBadge(number, row), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(ui::label(step.title, ui::TextStyle::titleSmall, row));
    text->addWidget(ui::mutedLabel(step.body, ui::TextStyle::bodyMedium, row));
    if (!step.command.isEmpty()) {
        auto* chipRow = new QHBoxLayout;
        chipRow->addWidget(commandChip(step.command, row));
        // The stretch takes the spare width, so the chip stays as wide as its text.
        chipRow->addStretch(1);
        text->addLayout(chipRow);
    }
    layout->addLayout(text, 1);
    return row;
}

// An empty intro or note adds no widget at all, so the column spends no spacing on a blank line.
// With asciiNumbers a step's number comes from QString::number (1, 2, 3), otherwise from
// AppFormatters::integer.
QWidget* guideCard(const QString& name, const QString& heading, const QString& intro, const QList<GuideStep>& steps,
                   bool asciiNumbers, const QString& note, QWidget* parent)
{
    RoundedPanel* card = RoundedPanel::outlined(name, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(ui::label(heading, ui::TextStyle::titleMedium, card));
    if (!intro.isEmpty())
        column->addWidget(ui::mutedLabel(intro, ui::TextStyle::bodyMedium, card));
    for (const GuideStep& step : steps)
        column->addWidget(stepRow(step, asciiNumbers ? QString::number(step.number) : AppFormatters::integer(step.number), card));
    if (!note.isEmpty()) {
        const AppColors& colors = AppContext::of(parent).colors();
        auto* box = new RoundedPanel(RoundedPanel::Look{.fill = colors.tertiaryContainer, .border = {}, .borderWidth = 0, .radius = 10},
                                     card);
        box->setObjectName(QStringLiteral("guideNote"));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 10, 12, 10);
        QLabel* text = ui::label(note, ui::TextStyle::bodyMedium, box);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onTertiaryContainer.name()));
        boxLayout->addWidget(text);
        column->addWidget(box);
    }
    return card;
}

} // namespace

// The intro states the number of steps in its text, so adding or removing a step means changing
// that sentence too. Only the second step carries a command and gets a chip.
QWidget* telegramBotGuide(QWidget* parent)
{
    const QList<GuideStep> steps{
        {1, QStringLiteral("ورود به BotFather"),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("در تلگرام حساب @BotFather را باز کنید (ربات رسمی تلگرام برای ساخت بات).")), {}},
        {2, QStringLiteral("ساخت ربات جدید"),
         AppFormatters::isolateLeftToRightRuns(QStringLiteral("دستور /newbot را بفرستید و نام نمایشی فروشگاه را بنویسید (مثلاً پوشاک آریا).")),
         QStringLiteral("/newbot")},
        {3, QStringLiteral("انتخاب نام کاربری (آیدی)"),
         QStringLiteral("یک آیدی انگلیسی که آخر آن bot باشد بفرستید (مثال: aria_shop_bot)."), {}},
        {4, QStringLiteral("کپی توکن و چسباندن"),
         QStringLiteral("توکنی که BotFather پیام می\u200Cدهد را کپی کرده و در کادر زیر دکمه چسباندن را بزنید."), {}},
    };
    return guideCard(QStringLiteral("botFatherGuide"), QStringLiteral("ساخت ربات در ۲ دقیقه (بدون نیاز به کدنویسی)"),
                     QStringLiteral("اگر هنوز ربات تلگرام نساخته\u200Cاید، این ۴ مرحله کوتاه را انجام دهید:"), steps, false,
                     AppFormatters::isolateLeftToRightRuns(QStringLiteral("نکته: توکن را مثل رمز عبور نگه دارید و با کسی به اشتراک نگذارید. اگر توکن لو رفت، در "
                                                                          "BotFather با /revoke یک توکن جدید بگیرید.")),
                     parent);
}

// Passes true for asciiNumbers, and an empty intro and note, which guideCard skips.
QWidget* baleBotGuide(QWidget* parent)
{
    const QList<GuideStep> steps{
        {1, QStringLiteral("باز کردن ربات\u200Cساز"), QStringLiteral("در اپ بله، ربات\u200Cساز را باز کنید (یا لینک زیر را بزنید)."), {}},
        {2, QStringLiteral("ساخت بات فروشگاه"), QStringLiteral("یک ربات جدید بسازید و نام نمایشی فروشگاه را بگذارید."), {}},
        {3, QStringLiteral("کپی توکن"),
         QStringLiteral("توکن بات را کپی کنید و در کادر پایین بچسبانید؛ اروانتا وب\u200Cهوک را خودکار تنظیم می\u200Cکند."), {}},
    };
    return guideCard(QStringLiteral("baleBotGuide"), QStringLiteral("راهنمای ساخت ربات بله"), {}, steps, true, {}, parent);
}

} // namespace orvanta::bots
