#include "features/onboarding/quick_setup/quick_setup_views.h"

#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/plain_text_label.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/workspace_mode_cards.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::quick_setup {

namespace {

const AppColors& colors()
{
    return AppContext::of(nullptr).colors();
}

// "@BotFather" inside Persian text would show its "@" on the wrong side: a
// left-to-right mark ties the sign to the name that follows it.
QString forDisplay(QString text)
{
    for (qsizetype i = text.indexOf(QLatin1Char('@')); i >= 0; i = text.indexOf(QLatin1Char('@'), i + 2)) {
        if (i + 1 < text.size() && text.at(i + 1).isLetterOrNumber() && text.at(i + 1).unicode() < 0x80)
            text.insert(i, QChar(0x200E));
        else
            --i;
    }
    return text;
}

QLabel* label(const QString& text, const char* style, bool muted = false)
{
    QLabel* l = plainTextLabel(forDisplay(text), style);
    if (muted)
        l->setProperty("muted", true);
    return l;
}

QLabel* errorLabel(const QString& text)
{
    QLabel* l = label(text, "bodyMedium");
    l->setObjectName(QStringLiteral("stepError"));
    l->setProperty("error", true);
    return l;
}

// A button that keeps its icon beside its text, centred, on either side in
// either direction (the style sheet's own label drifts apart in a stretched
// button whose direction differs from the application's).
class IconTextButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString text = option.text;
        const QIcon icon = option.icon;
        option.text.clear();
        option.icon = QIcon();
        QStylePainter painter(this);
        painter.drawControl(QStyle::CE_PushButton, option);

        const QSize iconSize = this->iconSize();
        const int gap = icon.isNull() ? 0 : 8;
        const int textWidth = fontMetrics().horizontalAdvance(text);
        const int iconWidth = icon.isNull() ? 0 : iconSize.width();
        const int total = iconWidth + gap + textWidth;
        const QRect area = rect();
        int x = area.center().x() - total / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect iconRect(rtl ? x + textWidth + gap : x, area.center().y() - iconSize.height() / 2 + 1, iconWidth,
                             iconSize.height());
        const QRect textRect(rtl ? x : x + iconWidth + gap, area.top(), textWidth + 1, area.height());
        if (!icon.isNull())
            icon.paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
};

QPushButton* button(const QString& text, const char* variant, const Action& onPressed, const QString& iconName = {})
{
    QPushButton* b = iconName.isEmpty() ? new QPushButton(text) : new IconTextButton(text);
    b->setProperty("variant", QString::fromLatin1(variant));
    if (!iconName.isEmpty()) {
        const bool filled = qstrcmp(variant, "filled") == 0;
        b->setIcon(AppAssets::icon(iconName, AppAssets::IconStyle::Outlined, filled ? colors().onPrimary : colors().primary));
        b->setIconSize(QSize(18, 18));
    }
    if (onPressed)
        QObject::connect(b, &QPushButton::clicked, b, onPressed);
    return b;
}

// A step's frame: title, text, then its own content.
QWidget* stepFrame(const QString& title, const QString& text, QVBoxLayout** content)
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* titleLabel = label(title, "titleLarge");
    titleLabel->setObjectName(QStringLiteral("stepTitle"));
    layout->addWidget(titleLabel);
    if (!text.isEmpty()) {
        QLabel* textLabel = label(text, "bodyMedium", true);
        textLabel->setObjectName(QStringLiteral("stepText"));
        layout->addWidget(textLabel);
    }
    layout->addSpacing(8);
    *content = layout;
    return view;
}

// A labelled text field; the field is the page's and outlives the view.
void addField(QVBoxLayout* layout, const QString& caption, QLineEdit* field, bool busy, const QString& supporting = {})
{
    auto* block = new QVBoxLayout;
    block->setSpacing(6);
    QLabel* captionLabel = label(caption, "labelLarge");
    captionLabel->setBuddy(field);
    block->addWidget(captionLabel);
    block->addWidget(field);
    field->setEnabled(!busy);
    field->show();
    if (!supporting.isEmpty())
        block->addWidget(label(supporting, "bodySmall", true));
    layout->addLayout(block);
}

// A linear progress bar, 6 px high, filled from the start edge.
class LinearProgress final : public QWidget
{
public:
    explicit LinearProgress(qreal value)
        : m_value(std::clamp(value, 0.0, 1.0))
    {
        setObjectName(QStringLiteral("stepProgress"));
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    qreal value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const qreal radius = track.height() / 2;
        painter.setBrush(colors().surfaceContainerHighest);
        painter.drawRoundedRect(track, radius, radius);
        QRectF fill = track;
        fill.setWidth(track.width() * m_value);
        if (layoutDirection() == Qt::RightToLeft)
            fill.moveRight(track.right());
        painter.setBrush(colors().primary);
        painter.drawRoundedRect(fill, radius, radius);
    }

private:
    qreal m_value;
};

// A card that reacts to a click or to Space/Enter.
class ChoiceCard final : public QFrame
{
public:
    ChoiceCard(bool selected, Action onTap)
        : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("choiceCard"));
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        const AppColors& c = colors();
        const QColor background = selected ? c.primaryContainer : c.surfaceContainerLow;
        const QColor border = selected ? c.primary : c.outlineVariant;
        setStyleSheet(QStringLiteral("QFrame#choiceCard { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                                     "QFrame#choiceCard:focus { border: 2px solid %3; }"
                                     "QFrame#choiceCard QLabel { background: transparent; border: none; }")
                          .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb), c.primary.name(QColor::HexArgb)));
    }

    void tap()
    {
        if (m_onTap)
            m_onTap();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            tap();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    Action m_onTap;
};

QWidget* choiceCard(const QString& iconName, const QString& title, const QStringList& lines, bool selected,
                    Action onTap, const QString& choice)
{
    auto* card = new ChoiceCard(selected, std::move(onTap));
    card->setProperty("choice", choice);
    card->setAccessibleName(title);
    const AppColors& c = colors();
    const QColor foreground = selected ? c.onPrimaryContainer : c.primary;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(new AppIconView(iconName, 28, foreground), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(label(title, "titleMedium"));
    for (const QString& line : lines)
        column->addWidget(label(line, "bodySmall", true));
    row->addLayout(column, 1);
    if (selected)
        row->addWidget(new AppIconView(QStringLiteral("check_circle"), 24, c.primary, AppAssets::IconStyle::Filled),
                       0, Qt::AlignVCenter);
    return card;
}

QWidget* statusRow(const QString& title, bool done)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("statusRow"));
    row->setProperty("done", done);
    row->setAccessibleName(title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    const AppColors& c = colors();
    layout->addWidget(done ? new AppIconView(QStringLiteral("check_circle"), 24, c.primary, AppAssets::IconStyle::Filled)
                           : new AppIconView(QStringLiteral("radio_button_unchecked"), 24, c.outline));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(label(title, "bodyLarge"));
    column->addWidget(label(done ? QStringLiteral("انجام شده") : QStringLiteral("باقی\u200Cمانده"), "bodySmall", true));
    layout->addLayout(column, 1);
    return row;
}

QWidget* statusBadge(bool connected)
{
    auto* badge = new QWidget;
    badge->setObjectName(QStringLiteral("connectBadge"));
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(6);
    const QColor dot = connected ? QColor(0x2E, 0x7D, 0x32) : colors().error;
    auto* dotView = new QLabel;
    dotView->setFixedSize(10, 10);
    dotView->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 5px;").arg(dot.name()));
    layout->addWidget(dotView);
    layout->addWidget(label(connected ? QStringLiteral("وضعیت: متصل") : QStringLiteral("وضعیت: قطع اتصال"), "labelMedium"));
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setStyleSheet(QStringLiteral("QWidget#connectBadge { background-color: %1; border-radius: 12px; }")
                             .arg(colors().surfaceContainerHigh.name()));
    return badge;
}

} // namespace

QString channelLabel(QuickSetupChannel channel)
{
    switch (channel) {
    case QuickSetupChannel::telegram:
        return QStringLiteral("تلگرام");
    case QuickSetupChannel::bale:
        return QStringLiteral("بله");
    case QuickSetupChannel::instagram:
        return QStringLiteral("اینستاگرام");
    case QuickSetupChannel::wordpress:
        return QStringLiteral("وردپرس");
    }
    return {};
}

QString channelDescription(QuickSetupChannel channel)
{
    switch (channel) {
    case QuickSetupChannel::telegram:
        return QStringLiteral("فروش و پشتیبانی مستقیم در چت تلگرام با ربات فروشگاه.");
    case QuickSetupChannel::bale:
        return QStringLiteral("همان تجربه فروش رباتی برای مشتریانی که در بله هستند.");
    case QuickSetupChannel::instagram:
        return QStringLiteral("اینباکس دایرکت و اتوماسیون کامنت متصل به کاتالوگ.");
    case QuickSetupChannel::wordpress:
        return QStringLiteral("همگام\u200Cسازی محصولات و سفارش\u200Cهای ووکامرس با هاب.");
    }
    return {};
}

QString channelPrerequisite(QuickSetupChannel channel)
{
    switch (channel) {
    case QuickSetupChannel::telegram:
        return QStringLiteral("توکن بات از @BotFather");
    case QuickSetupChannel::bale:
        return QStringLiteral("توکن بات از ربات\u200Cساز بله");
    case QuickSetupChannel::instagram:
        return QStringLiteral("حساب Professional (Business/Creator)");
    case QuickSetupChannel::wordpress:
        return QStringLiteral("سایت ووکامرس و نصب پلاگین اروانتا");
    }
    return {};
}

QString channelIcon(QuickSetupChannel channel)
{
    switch (channel) {
    case QuickSetupChannel::telegram:
        return QStringLiteral("send");
    case QuickSetupChannel::bale:
        return QStringLiteral("chat_bubble");
    case QuickSetupChannel::instagram:
        return QStringLiteral("photo_camera");
    case QuickSetupChannel::wordpress:
        return QStringLiteral("public");
    }
    return {};
}

QPushButton* busyButton(const QString& text, const char* variant, bool busy, const QString& iconName)
{
    QPushButton* b = button(text, variant, {}, iconName);
    b->setEnabled(!busy);
    if (!busy)
        return b;
    const bool filled = qstrcmp(variant, "filled") == 0;
    auto* ring = new ProgressRing(b->iconSize().width(), 2.5, b);
    ring->setColor(filled ? colors().onSurfaceVariant : colors().primary);
    auto* layout = new QHBoxLayout(b);
    layout->setContentsMargins(16, 0, 16, 0);
    if (iconName.isEmpty()) {
        // Keeps the button's width while the text gives way to the spinner.
        b->setMinimumWidth(b->sizeHint().width());
        b->setText(QString());
        layout->addStretch(1);
        layout->addWidget(ring);
        layout->addStretch(1);
    } else {
        // The spinner takes the icon's place: a blank icon keeps the text where it was.
        QPixmap blank(b->iconSize());
        blank.fill(Qt::transparent);
        b->setIcon(QIcon(blank));
        layout->setSpacing(0);
        layout->addStretch(1);
        layout->addWidget(ring);
        layout->addSpacing(b->fontMetrics().horizontalAdvance(text) + 8);
        layout->addStretch(1);
    }
    b->setProperty("busy", true);
    return b;
}

QWidget* stepHeader(QuickSetupStep step, const QList<QuickSetupStep>& steps)
{
    const qsizetype position = steps.indexOf(step);
    const qint64 n = position < 0 ? 1 : position + 1;
    const qint64 total = steps.isEmpty() ? 1 : steps.size();
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("stepHeader"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* counter = label(QStringLiteral("گام ") + AppFormatters::integer(n) + QStringLiteral(" از ")
                                + AppFormatters::integer(total),
                            "labelLarge", true);
    counter->setObjectName(QStringLiteral("stepCounter"));
    layout->addWidget(counter);
    layout->addWidget(new LinearProgress(qreal(n) / qreal(total)));
    return header;
}

QWidget* welcomeStep(const WelcomeView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("فروشگاه را آماده کنید"),
                              QStringLiteral("نوع فروشگاه، نام شما، ساخت فروشگاه و اتصال کانال را قدم\u200Cبه\u200Cقدم انجام می\u200Cدهید. "
                                             "بعضی مراحل را می\u200Cتوانید رد کنید."),
                              &layout);
    layout->addWidget(button(QStringLiteral("شروع راه\u200Cاندازی"), "filled", view.onStart, QStringLiteral("rocket_launch")));
    if (view.canLeave)
        layout->addWidget(button(QStringLiteral("فعلاً رد کن"), "text", view.onDismiss), 0, Qt::AlignHCenter);
    return step;
}

QWidget* profileStep(const ProfileView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("نام شما"), QStringLiteral("این نام در تیم فروشگاه و پشتیبانی نمایش داده می\u200Cشود."),
                              &layout);
    addField(layout, QStringLiteral("نام و نام خانوادگی"), view.name, view.busy);
    layout->addSpacing(4);
    QPushButton* save = busyButton(QStringLiteral("ادامه"), "filled", view.busy);
    if (view.onSave)
        QObject::connect(save, &QPushButton::clicked, save, view.onSave);
    layout->addWidget(save);
    if (!view.error.isEmpty())
        layout->addWidget(errorLabel(view.error));
    return step;
}

QWidget* chooseWorkspaceStep(const ChooseWorkspaceView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("چطور می\u200Cخواهید شروع کنید؟"),
                              QStringLiteral("بعداً می\u200Cتوانید از منو بین حالت فقط اینستاگرام و همه امکانات جابه\u200Cجا شوید. دادهٔ "
                                             "فروشگاه پاک نمی\u200Cشود."),
                              &layout);
    auto* cards = new WorkspaceModeCards(view.selected.value_or(WorkspaceMode::full), view.onSelect);
    // Nothing chosen yet: neither card is marked.
    if (!view.selected) {
        cards->card(WorkspaceMode::instagramDm)->setSelected(false);
        cards->card(WorkspaceMode::full)->setSelected(false);
    }
    layout->addWidget(cards);
    return step;
}

QWidget* storeStep(const StoreView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("ساخت فروشگاه"),
                              QStringLiteral("یک نام برای فروشگاه خود انتخاب کنید. بعداً می\u200Cتوانید فروشگاه\u200Cهای بیشتری بسازید."),
                              &layout);
    addField(layout, QStringLiteral("نام فروشگاه"), view.storeName, view.busy);
    addField(layout, QStringLiteral("کد دعوت (اختیاری)"), view.inviteCode, view.busy,
             QStringLiteral("اگر کسی شما را دعوت کرده، کد او را اینجا بزنید"));
    layout->addSpacing(4);
    QPushButton* create = busyButton(QStringLiteral("ایجاد فروشگاه"), "filled", view.busy);
    if (view.onCreate)
        QObject::connect(create, &QPushButton::clicked, create, view.onCreate);
    layout->addWidget(create);
    if (!view.error.isEmpty())
        layout->addWidget(errorLabel(view.error));
    return step;
}

QWidget* productStep(const ProductView& view)
{
    QString text;
    if (view.hasProduct)
        text = QStringLiteral("می\u200Cتوانید محصول دیگری اضافه کنید یا ادامه دهید.");
    else if (view.instagramDm)
        text = QStringLiteral("یک محصول برای اتصال به دایرکت و خرید خودکار کافی است. می\u200Cتوانید بعداً هم اضافه کنید.");
    else
        text = QStringLiteral("یک محصول کافی است تا فروش شروع شود. می\u200Cتوانید با یک کلیک محصولات تستی بسازید یا از "
                              "دیجی\u200Cکالا/ترب کپی کنید.");
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(view.hasProduct ? QStringLiteral("محصول ثبت شد") : QStringLiteral("اولین محصول"), text, &layout);

    const auto addAction = [&](QPushButton* b, const Action& action, bool centred = false) {
        if (action)
            QObject::connect(b, &QPushButton::clicked, b, action);
        b->setEnabled(b->isEnabled() && !view.busy);
        if (centred)
            layout->addWidget(b, 0, Qt::AlignHCenter);
        else
            layout->addWidget(b);
    };

    if (view.hasProduct) {
        auto* done = new QWidget;
        auto* row = new QHBoxLayout(done);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new AppIconView(QStringLiteral("check_circle"), 22, colors().primary, AppAssets::IconStyle::Filled));
        row->addWidget(label(QStringLiteral("حداقل یک محصول ثبت شده است"), "bodyLarge"), 1);
        layout->addWidget(done);
        addAction(button(QStringLiteral("ادامه"), "filled", {}), view.onContinue);
        if (view.onQuickImport)
            addAction(button(QStringLiteral("افزودن سریع محصول دیگر"), "outlined", {}, QStringLiteral("bolt")), view.onQuickImport);
        if (view.onProductForm)
            addAction(button(QStringLiteral("ورود دستی محصول دیگر"), "text", {}), view.onProductForm, true);
    } else {
        addAction(busyButton(QStringLiteral("ایجاد ۳ محصول نمونه تستی (سریع\u200Cترین راه)"), "filled", view.busy,
                             QStringLiteral("auto_awesome")),
                  view.onSeed);
        QLabel* note = label(QStringLiteral("محصولات نمونه با عکس و قیمت آماده اضافه می\u200Cشوند تا ربات را فوراً تست کنید"),
                             "bodySmall", true);
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note);
        if (view.onQuickImport)
            addAction(button(QStringLiteral("کپی سریع از دیجی\u200Cکالا یا ترب"), "outlined", {}, QStringLiteral("bolt")),
                      view.onQuickImport);
        if (view.onProductForm)
            addAction(button(QStringLiteral("ورود دستی محصول"), "outlined", {}, QStringLiteral("edit")), view.onProductForm);
        addAction(button(QStringLiteral("رد کردن (سایت ووکامرس دارم یا بعداً وارد می\u200Cکنم)"), "text", {}), view.onSkip, true);
    }
    if (!view.error.isEmpty())
        layout->addWidget(errorLabel(view.error));
    return step;
}

QWidget* chooseChannelStep(const ChooseChannelView& view)
{
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(QStringLiteral("کانال اصلی فروش"),
                              QStringLiteral("یک کانال را انتخاب کنید. بعداً می\u200Cتوانید کانال\u200Cهای دیگر را هم وصل کنید."), &layout);
    for (const QuickSetupChannel channel : view.channels) {
        const bool selected = view.selected && QuickSetupChannel::Value(*view.selected) == QuickSetupChannel::Value(channel);
        const auto onSelect = view.onSelect;
        layout->addWidget(choiceCard(channelIcon(channel), channelLabel(channel),
                                     {channelDescription(channel), QStringLiteral("پیش\u200Cنیاز: ") + channelPrerequisite(channel)},
                                     selected,
                                     [onSelect, channel] {
                                         if (onSelect)
                                             onSelect(channel);
                                     },
                                     channel.name()));
    }
    layout->addWidget(button(QStringLiteral("فعلاً کانال وصل نمی\u200Cکنم"), "text", view.onSkip), 0, Qt::AlignHCenter);
    return step;
}

QWidget* connectStep(const ConnectView& view)
{
    const QString title = QStringLiteral("اتصال ") + (view.channel ? channelLabel(*view.channel) : QStringLiteral("کانال"));
    const QString text = view.channel ? QStringLiteral("حالا ") + channelLabel(*view.channel) + QStringLiteral(" را وصل کنید. ")
            + channelPrerequisite(*view.channel) + QStringLiteral(".")
                                      : QStringLiteral("ابتدا یک کانال انتخاب کنید.");
    auto* step = new QWidget;
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    QLabel* titleLabel = label(title, "titleLarge");
    titleLabel->setObjectName(QStringLiteral("stepTitle"));
    titleRow->addWidget(titleLabel, 1);
    titleRow->addWidget(statusBadge(view.connected), 0, Qt::AlignVCenter);
    layout->addLayout(titleRow);
    QLabel* textLabel = label(text, "bodyMedium", true);
    textLabel->setObjectName(QStringLiteral("stepText"));
    layout->addWidget(textLabel);
    layout->addSpacing(8);

    if (view.channel && view.onOpenConnect) {
        if (view.connected)
            layout->addWidget(button(QStringLiteral("مدیریت اتصال"), "filled", view.onOpenConnect, QStringLiteral("settings")));
        else
            layout->addWidget(button(QStringLiteral("اتصال ") + channelLabel(*view.channel), "filled", view.onOpenConnect,
                                     QStringLiteral("link")));
    }
    if (view.connected) {
        layout->addWidget(button(QStringLiteral("ادامه"), "tonal", view.onContinue));
    } else {
        if (view.mayChange)
            layout->addWidget(button(QStringLiteral("تغییر کانال"), "text", view.onChange), 0, Qt::AlignHCenter);
        layout->addWidget(button(QStringLiteral("رد کردن این مرحله"), "text", view.onSkip), 0, Qt::AlignHCenter);
    }
    return step;
}

QWidget* finishStep(const FinishView& view)
{
    const QuickSetupStatus& status = view.status;
    const bool dm = status.isInstagramDm();
    QString title;
    if (status.isActivated())
        title = QStringLiteral("فروشگاه آماده است");
    else if (status.hasProduct || status.anyChannelReady())
        title = QStringLiteral("چند کار تا اولین فروش مانده");
    else
        title = QStringLiteral("هر وقت آماده بودید ادامه دهید");
    QString text;
    if (status.isActivated())
        text = dm ? QStringLiteral("محصول و اینستاگرام آماده\u200Cاند. از خانه، پرداخت و خرید در دایرکت را هم چک کنید.")
                  : QStringLiteral("محصول و حداقل یک کانال آماده است. از داشبورد می\u200Cتوانید فروش را دنبال کنید.");
    else
        text = dm ? QStringLiteral("برای آماده\u200Cشدن فروشگاه، حداقل یک محصول و اتصال اینستاگرام لازم است. جزئیات صف یا OAuth "
                                   "در صفحه اتصال است.")
                  : QStringLiteral("وضعیت فعلی را در داشبورد می\u200Cبینید و هر زمان خواستید راه\u200Cاندازی را ادامه می\u200Cدهید.");
    QVBoxLayout* layout = nullptr;
    QWidget* step = stepFrame(title, text, &layout);
    layout->addWidget(statusRow(QStringLiteral("نام شما"), !status.needsProfile));
    layout->addWidget(statusRow(QStringLiteral("فروشگاه"), status.hasStore));
    layout->addWidget(statusRow(QStringLiteral("محصول"), status.hasProduct));
    if (dm)
        layout->addWidget(statusRow(QStringLiteral("اتصال اینستاگرام"), status.instagramActive));
    else
        layout->addWidget(statusRow(QStringLiteral("کانال فروش"), status.anyChannelReady()));
    layout->addSpacing(8);
    layout->addWidget(button(dm ? QStringLiteral("ورود به خانه") : QStringLiteral("ورود به داشبورد"), "filled", view.onLeave));
    if (!status.isActivated())
        layout->addWidget(button(QStringLiteral("ادامه راه\u200Cاندازی"), "text", view.onContinue), 0, Qt::AlignHCenter);
    return step;
}

} // namespace orvanta::quick_setup
