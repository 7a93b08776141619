// The three tabs of the loyalty club page. Built once after the settings
// loaded; switches show and hide their sections, and a hidden control keeps
// its value.
#include "features/customers/loyalty_settings_page.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/ui.h"
#include "features/customers/customer_record.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::customers {

namespace {

// Every tab goes through here, so all three hand scrollingBody the same 1280 and differ only in
// the widget they pass in.
QWidget* scrolled(QWidget* inner, QWidget* parent)
{
    return scrollingBody(inner, 1280, parent);
}

QWidget* infoCard(const QString& icon, const QString& text, const QColor& background, const QColor& foreground, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("infoCard"));
    // The background rule names the frame's own object name, so it colours this card and no frame
    // nested in it, while the QLabel rule reaches both the icon label and the text. QColor::name()
    // writes #rrggbb, which drops any alpha the theme colour carries.
    card->setStyleSheet(QStringLiteral("QFrame#infoCard { background-color: %1; border-radius: 12px; } QLabel { color: %2; }")
                            .arg(background.name(), foreground.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    auto* iconLabel = new QLabel(card);
    iconLabel->setPixmap(AppAssets::icon(icon, AppAssets::IconStyle::Outlined, foreground).pixmap(22, 22));
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    QLabel* label = ui::label(text, ui::TextStyle::bodyMedium, card);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return card;
}

// Out of the page at once (nothing finds it any more), deleted later since
// the click that changed it may still be on its way out.
void dropLater(QWidget* widget)
{
    // Hidden first because a widget without a parent counts as a window of its own. Once
    // setParent(nullptr) has cut it loose, the old parent no longer deletes it, so deleteLater()
    // is what frees it.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Chosen by the tier's zero-based place in the list, not by its name or spending limit: positions
// 0 and 1 have their own colours, and 2, 3 and beyond share the last. Moving a tier in the list
// therefore changes its badge.
QColor tierBadgeColor(int position)
{
    if (position == 0)
        return QColor(0x8D, 0x5B, 0x3A); // bronze
    if (position == 1)
        return QColor(0x9E, 0x9E, 0x9E); // silver
    return QColor(0xFF, 0xB3, 0x00);     // gold, and every later tier
}

} // namespace

// Ties one checkbox to one bool for as long as the box lives. The lambda keeps the raw pointer, so
// value must outlive the box; the callers pass members of m_settings, which belongs to the page.
// The key names the box for findChild and is also its entry in m_switches.
QWidget* LoyaltySettingsPage::switchTile(const QString& key, const QString& title, const QString& subtitle, bool* value,
                                         QWidget* parent)
{
    auto* tile = new QWidget(parent);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* titleLabel = ui::label(title, ui::TextStyle::bodyLarge, tile);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    QLabel* sub = ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, tile);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto* box = new QCheckBox(tile);
    box->setObjectName(QStringLiteral("switch_") + key);
    // Set before the signal is connected, so showing the stored value neither writes it back nor
    // runs refreshVisibility() while the tab is still being put together.
    box->setChecked(*value);
    box->setAccessibleName(title);
    // toggled also fires when code calls setChecked(), unlike clicked, so the setting and the
    // visible sections follow the box however it is changed.
    connect(box, &QCheckBox::toggled, this, [this, value](bool on) {
        *value = on;
        refreshVisibility();
    });
    row->addWidget(box);
    m_switches.insert(key, box);
    actions().guard(box);
    return tile;
}

// Ties a line edit to a string in m_settings under the same lifetime rule as switchTile. The text
// is stored exactly as typed, with no parsing or range check here, so a half-typed or empty number
// is a normal value for the setting. The range in the helper text is only a hint to the reader.
QWidget* LoyaltySettingsPage::numberTile(const QString& key, const QString& label, const QString& helper, const QString& suffix,
                                         QString* value, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    column->addWidget(ui::fieldLabel(label, tile));
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(*value, tile);
    edit->setObjectName(QStringLiteral("field_") + key);
    // The page's text is Persian, so the field is fixed left to right to keep the number's digits
    // and cursor in their usual order.
    edit->setLayoutDirection(Qt::LeftToRight);
    // The edit already got its text in the constructor, so this runs for later changes only.
    // Typing hides the old error at once, since it spoke of the previous text.
    connect(edit, &QLineEdit::textChanged, this, [this, value, key](const QString& text) {
        *value = text;
        // Looked up by key when the text changes, because the label is only created further down.
        // value() gives a null pointer for an unknown key, which the test covers.
        if (QLabel* error = m_errors.value(key))
            error->setVisible(false);
    });
    row->addWidget(edit, 1);
    if (!suffix.isEmpty())
        row->addWidget(ui::mutedLabel(suffix, ui::TextStyle::bodyMedium, tile));
    column->addLayout(row);
    // Created empty and hidden, and put in m_errors under the field's key, so that an error for
    // that key can be shown right below its field.
    QLabel* error = ui::errorLabel({}, tile);
    error->setObjectName(QStringLiteral("error_") + key);
    error->setVisible(false);
    column->addWidget(error);
    if (!helper.isEmpty())
        column->addWidget(ui::mutedLabel(helper, ui::TextStyle::bodySmall, tile));
    m_fields.insert(key, edit);
    m_errors.insert(key, error);
    actions().guard(edit);
    return tile;
}

// Called once by the cashback tab and once by the referral tab. Both buttons start the same save()
// for the page, not one for their own tab, and both carry the same object name, so a search by
// that name can find two. m_footerSaves keeps them together.
QWidget* LoyaltySettingsPage::saveFooter(QWidget* parent)
{
    auto* button = new ui::BusyButton(QStringLiteral("ذخیره تنظیمات"), ui::ButtonKind::filled, parent);
    button->setObjectName(QStringLiteral("saveSettingsButton"));
    button->setIcon(AppAssets::icon(QStringLiteral("save")));
    connect(button, &QPushButton::clicked, this, [this] { launch(this, save()); });
    m_footerSaves.append(button);
    return button;
}

// Creates the three tabs from the current m_settings and then fills in the parts that change. The
// widgets copy their start values while being built, so m_settings has to be loaded before this is
// called. A second call replaces the old tabs completely.
void LoyaltySettingsPage::buildTabs()
{
    if (m_tabs) {
        // removeWidget() only takes the page out of the stack and does not delete it, which is why
        // deleteLater() follows.
        m_stack->removeWidget(m_tabs);
        m_tabs->deleteLater();
        // These containers hold plain pointers to widgets inside the old tabs, so they are emptied
        // before the builders below fill them again. The maps would be overwritten key by key, but
        // m_footerSaves is a list: without clear() a second build would leave four entries, two of
        // them for buttons about to be deleted.
        m_fields.clear();
        m_errors.clear();
        m_switches.clear();
        m_footerSaves.clear();
        m_sections.clear();
    }
    m_tabs = new QTabWidget(m_stack);
    m_tabs->setObjectName(QStringLiteral("loyaltyTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(cashbackTab(), AppAssets::icon(QStringLiteral("star")), QStringLiteral("کش\u200Cبک و سطوح"));
    m_tabs->addTab(referralTab(), AppAssets::icon(QStringLiteral("group_add")), QStringLiteral("معرفی دوستان"));
    m_tabs->addTab(analyticsTab(), AppAssets::icon(QStringLiteral("analytics")), QStringLiteral("آمار و گزارش"));
    m_stack->addWidget(m_tabs);
    // The refreshes wait until all the tabs exist: the tier rows need m_tierList from the first,
    // the visibility pass needs sections from the first and second, and the figures need
    // m_analyticsColumn from the third.
    refreshTiers();
    refreshVisibility();
    refreshAnalytics();
    refreshSaveState();
}

// The sections are nested: "club" holds "tiers" and "expiry", and "expiry" holds "notify". Each
// switch sits just outside the section it controls, so it stays in reach to turn that section back
// on. The wallet switch has no section and hides nothing.
QWidget* LoyaltySettingsPage::cashbackTab()
{
    const AppColors& c = AppContext::of(this).colors();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(AppContext::of(this).pagePadding(this));
    column->setSpacing(8);
    column->addWidget(infoCard(QStringLiteral("all_inclusive"),
                               QStringLiteral("پوشش یکپارچه همه کانال\u200Cها: سفارش\u200Cهای سایت (ووکامرس)، تلگرام، بله و دایرکت اینستاگرام شامل کش\u200Cبک می\u200Cشوند."),
                               c.primaryContainer, c.onPrimaryContainer, inner));
    column->addWidget(switchTile(QStringLiteral("wallet_enabled"), QStringLiteral("فعال\u200Cسازی کیف پول مشتریان"),
                                 QStringLiteral("امکان شارژ، پرداخت فاکتور و مشاهده مانده اعتبار مشترک"), &m_settings.walletEnabled, inner));
    column->addWidget(switchTile(QStringLiteral("loyalty_enabled"), QStringLiteral("کش\u200Cبک خودکار بعد از پرداخت"),
                                 QStringLiteral("محاسبه روی مبلغ خالص کالاها (بدون هزینه ارسال و مالیات)"), &m_settings.loyaltyEnabled, inner));

    auto* club = new QWidget(inner);
    // This name must match the one in refreshVisibility(). A section registered under another name
    // would not be found there and would stay visible whatever its switch says.
    m_sections.insert(QStringLiteral("club"), club);
    auto* clubColumn = new QVBoxLayout(club);
    clubColumn->setContentsMargins(0, 0, 0, 0);
    clubColumn->addWidget(numberTile(QStringLiteral("loyalty_cashback_percent"), QStringLiteral("درصد پیش\u200Cفرض کش\u200Cبک"),
                                     QStringLiteral("مثلاً ۳ برای ۳ درصد مبلغ خرید"), QStringLiteral("درصد"), &m_settings.percent, club));
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(numberTile(QStringLiteral("loyalty_min_order_amount"), QStringLiteral("حداقل مبلغ سفارش"),
                                  QStringLiteral("۰ یعنی بدون شرط"), QStringLiteral("تومان"), &m_settings.minOrder, club));
    amounts->addWidget(numberTile(QStringLiteral("loyalty_max_cashback_per_order"), QStringLiteral("سقف کش\u200Cبک هر سفارش"),
                                  QStringLiteral("۰ یعنی نامحدود"), QStringLiteral("تومان"), &m_settings.maxCashback, club));
    clubColumn->addLayout(amounts);
    clubColumn->addWidget(switchTile(QStringLiteral("loyalty_exclude_discounted"), QStringLiteral("عدم اعطای کش\u200Cبک به سفارش\u200Cهای تخفیف\u200Cدار"),
                                     QStringLiteral("اگر سفارش دارای کوپن یا کد تخفیف باشد، کش\u200Cبک دریافت نمی\u200Cکند"),
                                     &m_settings.excludeDiscounted, club));
    clubColumn->addWidget(switchTile(QStringLiteral("loyalty_tiers_enabled"), QStringLiteral("سطوح وفاداری مشتریان (Tiers)"),
                                     QStringLiteral("تعیین درصد کش\u200Cبک متغیر بر اساس سابقه خرید مشتری (برنزی، نقره\u200Cای، طلایی)"),
                                     &m_settings.tiersEnabled, club));
    auto* tiers = new QWidget(club);
    m_sections.insert(QStringLiteral("tiers"), tiers);
    auto* tiersColumn = new QVBoxLayout(tiers);
    tiersColumn->setContentsMargins(0, 0, 0, 0);
    // Only the empty container is made here; refreshTiers() puts in the rows. It casts this
    // widget's layout to QVBoxLayout, so the layout type must not change without changing the cast
    // too.
    m_tierList = new QWidget(tiers);
    m_tierList->setObjectName(QStringLiteral("tierList"));
    auto* tierRows = new QVBoxLayout(m_tierList);
    tierRows->setContentsMargins(0, 0, 0, 0);
    tiersColumn->addWidget(m_tierList);
    QPushButton* add = ui::button(QStringLiteral("افزودن سطح وفاداری جدید"), ui::ButtonKind::outlined, QStringLiteral("add"), tiers);
    add->setObjectName(QStringLiteral("addTierButton"));
    // Called without an index, which makes the dialog add a tier; the edit button in each row
    // passes its position instead.
    connect(add, &QPushButton::clicked, this, [this] { launch(this, showTierDialog()); });
    actions().guard(add);
    tiersColumn->addWidget(add);
    clubColumn->addWidget(tiers);
    clubColumn->addWidget(switchTile(QStringLiteral("loyalty_cashback_expiry_enabled"), QStringLiteral("انقضای زمانی اعتبار کش\u200Cبک"),
                                     QStringLiteral("ماندهٔ استفاده\u200Cنشده بعد از مهلت مقرر از کیف پول کسر می\u200Cشود"),
                                     &m_settings.expiryEnabled, club));
    auto* expiry = new QWidget(club);
    m_sections.insert(QStringLiteral("expiry"), expiry);
    auto* expiryColumn = new QVBoxLayout(expiry);
    expiryColumn->setContentsMargins(0, 0, 0, 0);
    expiryColumn->addWidget(numberTile(QStringLiteral("loyalty_cashback_expiry_days"), QStringLiteral("مهلت استفاده از اعتبار"),
                                       QStringLiteral("۱ تا ۳۶۵ روز از زمان واریز کش\u200Cبک"), QStringLiteral("روز"), &m_settings.expiryDays, expiry));
    expiryColumn->addWidget(switchTile(QStringLiteral("loyalty_cashback_expiry_notify_enabled"), QStringLiteral("اعلان یادآوری قبل از انقضا"),
                                       QStringLiteral("ارسال پیام هوشمند (ربات، سفیر بله یا پیامک) قبل از سوختن اعتبار"),
                                       &m_settings.expiryNotifyEnabled, expiry));
    // Placed inside the expiry section, so switching expiry off also hides the reminder fields,
    // even while the reminder's own switch is on.
    auto* notify = new QWidget(expiry);
    m_sections.insert(QStringLiteral("notify"), notify);
    auto* notifyColumn = new QVBoxLayout(notify);
    notifyColumn->setContentsMargins(0, 0, 0, 0);
    notifyColumn->addWidget(numberTile(QStringLiteral("loyalty_cashback_expiry_notify_days_before"),
                                       QStringLiteral("چند روز قبل از انقضا هشدار داده شود؟"), QStringLiteral("۱ تا ۳۰ روز"),
                                       QStringLiteral("روز قبل"), &m_settings.notifyDaysBefore, notify));
    notifyColumn->addWidget(ui::fieldLabel(QStringLiteral("متن دلخواه هشدار انقضا (اختیاری)"), notify));
    auto* notifyText = new QPlainTextEdit(m_settings.notifyText, notify);
    notifyText->setObjectName(QStringLiteral("field_loyalty_cashback_expiry_notify_text"));
    notifyText->setFixedHeight(64);
    // QPlainTextEdit's textChanged carries no text, so the lambda reads it back from the editor.
    // The editor is not a QLineEdit and so is not in m_fields or m_errors; it can be found by its
    // object name.
    connect(notifyText, &QPlainTextEdit::textChanged, this, [this, notifyText] { m_settings.notifyText = notifyText->toPlainText(); });
    actions().guard(notifyText);
    notifyColumn->addWidget(notifyText);
    // The names in braces are shown as they stand, for the user to copy into the text above;
    // nothing on this page replaces them.
    notifyColumn->addWidget(ui::mutedLabel(QStringLiteral("متغیرها: {amount} {expires_at} {order_id}"), ui::TextStyle::bodySmall, notify));
    expiryColumn->addWidget(notify);
    clubColumn->addWidget(expiry);
    column->addWidget(club);
    column->addSpacing(8);
    // Added to the outer column and not to the club section. Otherwise turning the club off would
    // hide the very button needed to save that change.
    column->addWidget(saveFooter(inner));
    // Takes up the spare height, so the remaining controls stay at the top when sections are
    // hidden.
    column->addStretch(1);
    return scrolled(inner, this);
}

// Built like the cashback tab, with one section under one switch. The fields write to the same
// m_settings, so changes made on both tabs are held together until a save.
QWidget* LoyaltySettingsPage::referralTab()
{
    const AppColors& c = AppContext::of(this).colors();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(AppContext::of(this).pagePadding(this));
    column->setSpacing(8);
    column->addWidget(infoCard(QStringLiteral("share"),
                               QStringLiteral("مشتریان با لینک اختصاصی خود دوستانشان را به بات یا فروشگاه دعوت می\u200Cکنند؛ پس از اولین خرید موفق هر دو پاداش می\u200Cگیرند."),
                               c.secondaryContainer, c.onSecondaryContainer, inner));
    column->addWidget(switchTile(QStringLiteral("referral_enabled"), QStringLiteral("فعال\u200Cسازی سیستم معرفی دوستان (Referral)"),
                                 QStringLiteral("تولید لینک و کد معرف اختصاصی برای هر مشتری"), &m_settings.referralEnabled, inner));
    auto* referral = new QWidget(inner);
    m_sections.insert(QStringLiteral("referral"), referral);
    auto* col = new QVBoxLayout(referral);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(numberTile(QStringLiteral("referral_reward_referrer"), QStringLiteral("پاداش معرف (تومان)"),
                              QStringLiteral("اعتباری که پس از اولین خرید دوست به کیف پول معرف واریز می\u200Cشود"), QStringLiteral("تومان"),
                              &m_settings.rewardReferrer, referral));
    col->addWidget(numberTile(QStringLiteral("referral_reward_friend"), QStringLiteral("پاداش دوست جدید (تومان)"),
                              QStringLiteral("اعتبار هدیه خوش\u200Cآمدگویی برای خریدار دعوت\u200Cشده"), QStringLiteral("تومان"),
                              &m_settings.rewardFriend, referral));
    col->addWidget(ui::fieldLabel(QStringLiteral("متن پیش\u200Cفرض دعوت به اشتراک\u200Cگذاری"), referral));
    auto* invite = new QPlainTextEdit(m_settings.inviteText, referral);
    invite->setObjectName(QStringLiteral("field_referral_invite_text"));
    invite->setFixedHeight(84);
    // Connected after the editor received its text, so building the tab does not write the setting
    // back.
    connect(invite, &QPlainTextEdit::textChanged, this, [this, invite] { m_settings.inviteText = invite->toPlainText(); });
    actions().guard(invite);
    col->addWidget(invite);
    col->addWidget(ui::mutedLabel(QStringLiteral("متنی که همراه لینک معرفی در ربات نمایش داده می\u200Cشود"), ui::TextStyle::bodySmall, referral));
    // Sits in the referral section although its key begins with "loyalty", so it disappears with
    // the referral switch and is not affected by the club's.
    col->addWidget(switchTile(QStringLiteral("loyalty_sms_notify_enabled"), QStringLiteral("اطلاع\u200Cرسانی پیامکی پاداش معرفی"),
                              QStringLiteral("ارسال پیامک تبریک و واریز پاداش به معرف و دوست در صورت در دسترس نبودن بات"),
                              &m_settings.smsNotifyEnabled, referral));
    column->addWidget(referral);
    column->addSpacing(8);
    column->addWidget(saveFooter(inner));
    column->addStretch(1);
    return scrolled(inner, this);
}

// Leaves the column empty on purpose: refreshAnalytics() clears and refills it each time, and
// buildTabs() calls that once the tab exists. There is nothing to edit here, so the tab gets no
// save button.
QWidget* LoyaltySettingsPage::analyticsTab()
{
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("loyaltyAnalytics"));
    m_analyticsColumn = new QVBoxLayout(inner);
    m_analyticsColumn->setContentsMargins(AppContext::of(this).pagePadding(this));
    m_analyticsColumn->setSpacing(12);
    return scrolled(inner, this);
}

// Brings every section in line with its setting in one pass, so it can be called after any switch
// and in any order. It only touches visibility and no setting. With expiryEnabled off and
// expiryNotifyEnabled on, "notify" is marked visible but stays unseen inside the hidden "expiry",
// and returns by itself when expiry is turned on.
void LoyaltySettingsPage::refreshVisibility()
{
    const std::pair<const char*, bool> shown[] = {
        {"club", m_settings.loyaltyEnabled},
        {"tiers", m_settings.tiersEnabled},
        {"expiry", m_settings.expiryEnabled},
        {"notify", m_settings.expiryNotifyEnabled},
        {"referral", m_settings.referralEnabled},
    };
    for (const auto& [key, on] : shown) {
        // A name that is not registered gives a null pointer and is skipped, so a missing section
        // does no harm to the others.
        if (QWidget* section = m_sections.value(QLatin1String(key)))
            section->setVisible(on);
    }
}

// Throws away all the rows and makes them again from m_settings.tiers. Each row's buttons remember
// a position in that list, so this must run after every change to it; otherwise a button could
// edit or delete the wrong tier.
void LoyaltySettingsPage::refreshTiers()
{
    // No list exists until the cashback tab has been built.
    if (!m_tierList)
        return;
    auto* rows = static_cast<QVBoxLayout*>(m_tierList->layout());
    // takeAt() hands over the layout item, and deleting the item does not delete its widget. The
    // widget is therefore dropped separately, and before the item that points to it is gone.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            dropLater(widget);
        delete item;
    }
    const AppColors& c = AppContext::of(this).colors();
    int position = 0;
    for (const Json& tier : m_settings.tiers) {
        auto* card = new QFrame(m_tierList);
        card->setObjectName(QStringLiteral("tierCard"));
        card->setProperty("card", true);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 12, 8);
        QLabel* badge = new QLabel(QString::number(position + 1), card);
        badge->setObjectName(QStringLiteral("tierBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(32, 32);
        // The same colour as in the style sheet, kept as plain text such as "#8d5b3a" for the
        // first tier, so it can be read without taking the style sheet apart.
        badge->setProperty("badgeColor", tierBadgeColor(position).name());
        badge->setStyleSheet(QStringLiteral("background-color: %1; color: white; border-radius: 16px; font-weight: 700;")
                                 .arg(tierBadgeColor(position).name()));
        row->addWidget(badge);
        auto* texts = new QVBoxLayout;
        QLabel* name = ui::label(json::text(tier, "name"), ui::TextStyle::titleSmall, card);
        name->setObjectName(QStringLiteral("tierName"));
        texts->addWidget(name);
        texts->addWidget(ui::mutedLabel(QStringLiteral("خرید بالای ") + AppFormatters::money(customer_record::number(json::field(tier, "min_spend"))),
                                        ui::TextStyle::bodySmall, card));
        row->addLayout(texts, 1);
        row->addWidget(ui::pill(loyalty::numberText(json::field(tier, "percent")) + QStringLiteral("% کش\u200Cبک"), c.primaryContainer,
                                c.onPrimaryContainer, card));
        QToolButton* edit = ui::iconButton(QStringLiteral("edit"), QStringLiteral("ویرایش سطح"), card);
        edit->setObjectName(QStringLiteral("editTierButton"));
        // position is captured by value, so each button keeps the index its own row had, not the
        // final count of the loop.
        connect(edit, &QToolButton::clicked, this, [this, position] { launch(this, showTierDialog(position)); });
        QToolButton* remove = ui::iconButton(QStringLiteral("delete"), QStringLiteral("حذف سطح"), card);
        remove->setObjectName(QStringLiteral("deleteTierButton"));
        // Deleting a tier calls for new rows, and this button sits in one of the old ones. The
        // zero timer puts deleteTier() off until control is back in the event loop and the click
        // is finished. With the page as its context, the timer does nothing if the page is gone by
        // then.
        connect(remove, &QToolButton::clicked, this, [this, position] { QTimer::singleShot(0, this, [this, position] { deleteTier(position); }); });
        row->addWidget(edit);
        row->addWidget(remove);
        actions().guard(edit);
        actions().guard(remove);
        rows->addWidget(card);
        ++position;
    }
    // Done here as well, so a change to the tiers also updates the save state without the caller
    // having to ask.
    refreshSaveState();
}

// Draws the tab from m_analytics and m_analyticsState in one of two forms: a progress ring during
// the first load, or the cards and the list of referrers. It loads nothing itself, so it has to be
// called again when either of them changes.
void LoyaltySettingsPage::refreshAnalytics()
{
    if (!m_analyticsColumn)
        return;
    while (QLayoutItem* item = m_analyticsColumn->takeAt(0)) {
        if (QWidget* widget = item->widget())
            dropLater(widget);
        else if (QLayout* layout = item->layout()) {
            // The four figure cards sit in a grid layout but are children of the tab's widget, so
            // deleting the grid alone would leave them on the page. The loop goes one level down,
            // which is as deep as this method nests layouts directly in the column.
            while (QLayoutItem* inner = layout->takeAt(0)) {
                if (QWidget* widget = inner->widget())
                    dropLater(widget);
                delete inner;
            }
        }
        delete item;
    }
    QWidget* parent = m_analyticsColumn->parentWidget();
    // The ring appears only while there is nothing to show yet. When figures are fetched again,
    // the earlier ones stay on the page until this method runs with new ones.
    if (m_analyticsState->isFetching() && !m_analytics) {
        m_analyticsColumn->addWidget(new ProgressRing(36, 4, parent), 0, Qt::AlignCenter);
        m_analyticsColumn->addStretch(1);
        return;
    }
    // With no figures and no load running, an empty object stands in, so the code below needs no
    // second path and ends at the "no referrers" text. The copy must live to the end of the
    // method, since referrers below may refer into it.
    const Json data = m_analytics.value_or(Json::object());
    auto figure = [&](const char* key) { return customer_record::count(json::field(data, key)); };
    auto stat = [&](const QColor& color, const QString& icon, const QString& label, const QString& value) {
        // Given the tab's widget as parent, because the grid is not a widget and cannot own the
        // card.
        auto* card = new QFrame(parent);
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("statCard"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(12, 12, 12, 12);
        auto* iconLabel = new QLabel(card);
        iconLabel->setPixmap(AppAssets::icon(icon, AppAssets::IconStyle::Outlined, color).pixmap(24, 24));
        column->addWidget(iconLabel);
        column->addWidget(ui::mutedLabel(label, ui::TextStyle::bodySmall, card));
        QLabel* text = ui::label(value, ui::TextStyle::titleMedium, card);
        text->setObjectName(QStringLiteral("statValue"));
        text->setStyleSheet(QStringLiteral("font-weight: 700;"));
        column->addWidget(text);
        return card;
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // The first three figures are amounts and go through money(); the fourth counts people, so it
    // is formatted as an integer with its own unit.
    grid->addWidget(stat(QColor(0x2E7D32), QStringLiteral("payments"), QStringLiteral("کل کش\u200Cبک\u200Cهای اعطایی"), AppFormatters::money(figure("cashback_awarded"))), 0, 0);
    grid->addWidget(stat(QColor(0x1565C0), QStringLiteral("shopping_bag"), QStringLiteral("کش\u200Cبک مصرف\u200Cشده در خرید"), AppFormatters::money(figure("cashback_redeemed"))), 0, 1);
    grid->addWidget(stat(QColor(0xEF6C00), QStringLiteral("timer_off"), QStringLiteral("اعتبار منقضی\u200Cشده"), AppFormatters::money(figure("cashback_expired"))), 1, 0);
    grid->addWidget(stat(QColor(0x6A1B9A), QStringLiteral("group"), QStringLiteral("دعوت\u200Cهای موفق"), AppFormatters::integer(figure("total_referrals")) + QStringLiteral(" نفر")), 1, 1);
    m_analyticsColumn->addLayout(grid);

    auto* members = new QFrame(parent);
    members->setProperty("card", true);
    auto* membersRow = new QHBoxLayout(members);
    membersRow->setContentsMargins(12, 12, 12, 12);
    auto* walletIcon = new QLabel(members);
    walletIcon->setPixmap(AppAssets::icon(QStringLiteral("account_balance_wallet")).pixmap(22, 22));
    membersRow->addWidget(walletIcon);
    membersRow->addWidget(ui::label(QStringLiteral("مشتریان دارای مانده اعتبار فعال"), ui::TextStyle::bodyLarge, members), 1);
    QLabel* memberCount = ui::label(AppFormatters::integer(figure("active_club_members")) + QStringLiteral(" کاربر"), ui::TextStyle::titleSmall, members);
    memberCount->setObjectName(QStringLiteral("activeMembers"));
    membersRow->addWidget(memberCount);
    m_analyticsColumn->addWidget(members);

    m_analyticsColumn->addWidget(ui::label(QStringLiteral("برترین معرف\u200Cهای فروشگاه (Top Champions)"), ui::TextStyle::titleSmall, parent));
    const Json& referrers = json::field(data, "top_referrers");
    // Counts the cards drawn, not the entries received. A list such as [null, "x"] has two entries
    // but no object among them, so shown stays 0 and the empty text appears, just as it does for a
    // missing list.
    int shown = 0;
    if (referrers.is_array()) {
        for (const Json& r : referrers) {
            if (!r.is_object())
                continue;
            auto* card = new QFrame(parent);
            card->setProperty("card", true);
            card->setObjectName(QStringLiteral("referrerCard"));
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(12, 8, 12, 8);
            auto* avatar = new QLabel(card);
            avatar->setPixmap(AppAssets::icon(QStringLiteral("account_circle")).pixmap(28, 28));
            row->addWidget(avatar);
            auto* texts = new QVBoxLayout;
            texts->addWidget(ui::label(json::text(r, "name"), ui::TextStyle::titleSmall, card));
            texts->addWidget(ui::mutedLabel(AppFormatters::joined({QStringLiteral("کد معرف: ") + AppFormatters::leftToRight(json::text(r, "referral_code")), AppFormatters::phoneDisplay(json::text(r, "phone"))}),
                                            ui::TextStyle::bodySmall, card));
            row->addLayout(texts, 1);
            row->addWidget(ui::pill(json::text(r, "referrals_count") + QStringLiteral(" دعوت"), AppContext::of(this).colors().secondaryContainer,
                                    AppContext::of(this).colors().onSecondaryContainer, card));
            m_analyticsColumn->addWidget(card);
            ++shown;
        }
    }
    if (shown == 0) {
        QLabel* none = ui::mutedLabel(QStringLiteral("هنوز دعوتی ثبت نشده است"), ui::TextStyle::bodyMedium, parent);
        none->setObjectName(QStringLiteral("noReferrers"));
        none->setAlignment(Qt::AlignCenter);
        m_analyticsColumn->addWidget(none);
    }
    m_analyticsColumn->addStretch(1);
}

} // namespace orvanta::customers
