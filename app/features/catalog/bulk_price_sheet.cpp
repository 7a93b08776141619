/*
 * Asks how to change the prices of the selected products and returns the choice; the prices
 * themselves are not changed here. The chips set m_mode and m_target, and refresh carries these
 * and the error into the widgets. On submit, readBulkPriceValue turns the typed text into a number
 * or an error: an error keeps the sheet open, a valid value closes it with a
 * BulkPriceDialogResult. showBulkPriceDialog opens the sheet, can restore an earlier input with
 * its error, and hands the result to its caller.
 */
#include "features/catalog/bulk_price_sheet.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/ui.h"
#include "features/catalog/catalog_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::catalog {

namespace {

// The chips are created in the order of these two lists, and refresh finds a chip's mode or target
// by its index, so both must be walked unchanged.
const QList<BulkPriceMode> modes{BulkPriceMode::set, BulkPriceMode::adjustAmount, BulkPriceMode::adjustPercent};
const QList<BulkPriceTarget> targets{BulkPriceTarget::price, BulkPriceTarget::compareAt, BulkPriceTarget::both};

// The switch has no default, so a compiler can warn when an enumerator is added without a label. A
// value outside the enum gives an empty text.
QString modeLabel(BulkPriceMode mode)
{
    switch (mode) {
    case BulkPriceMode::set:
        return QStringLiteral("مبلغ جدید");
    case BulkPriceMode::adjustAmount:
        return QStringLiteral("± مبلغ");
    case BulkPriceMode::adjustPercent:
        return QStringLiteral("± درصد");
    }
    return {};
}

QString targetLabel(BulkPriceTarget target)
{
    switch (target) {
    case BulkPriceTarget::price:
        return QStringLiteral("قیمت فروش");
    case BulkPriceTarget::compareAt:
        return QStringLiteral("قبل تخفیف");
    case BulkPriceTarget::both:
        return QStringLiteral("هر دو");
    }
    return {};
}

// The target matters only for a new amount: for the compare-at price alone, the label says that an
// empty field removes the discount, which readBulkPriceValue accepts in just that case.
QString fieldLabel(BulkPriceMode mode, BulkPriceTarget target)
{
    switch (mode) {
    case BulkPriceMode::adjustPercent:
        return QStringLiteral("درصد تغییر (+ افزایش / − کاهش)");
    case BulkPriceMode::adjustAmount:
        return QStringLiteral("مبلغ تغییر (+ افزایش / − کاهش)");
    case BulkPriceMode::set:
        return target == BulkPriceTarget::compareAt ? QStringLiteral("مبلغ جدید (خالی = حذف تخفیف)")
                                                    : QStringLiteral("مبلغ جدید (تومان)");
    }
    return {};
}

} // namespace

// Fixed keys, kept apart from the translated labels so that a change of wording does not alter
// them.
QString bulkPriceModeValue(BulkPriceMode mode)
{
    switch (mode) {
    case BulkPriceMode::set:
        return QStringLiteral("set");
    case BulkPriceMode::adjustAmount:
        return QStringLiteral("adjust_amount");
    case BulkPriceMode::adjustPercent:
        return QStringLiteral("adjust_percent");
    }
    return {};
}

QString bulkPriceTargetValue(BulkPriceTarget target)
{
    switch (target) {
    case BulkPriceTarget::price:
        return QStringLiteral("price");
    case BulkPriceTarget::compareAt:
        return QStringLiteral("compare_at_price");
    case BulkPriceTarget::both:
        return QStringLiteral("both");
    }
    return {};
}

// Cleans the text first, then checks it against the mode. Persian digits, grouping commas and
// spaces may be typed: ۱,۲۵۰,۰۰۰ becomes 1250000, and 12 500 becomes 12500. On failure the result
// holds an error text and no value.
BulkPriceValue readBulkPriceValue(const QString& typed, BulkPriceMode mode, BulkPriceTarget target)
{
    QString text = AppFormatters::toEnDigits(typed.trimmed());
    // The hint writes its minus as U+2212; a user copying it means a minus.
    text.replace(QChar(0x2212), QLatin1Char('-'));
    text.remove(QLatin1Char(','));
    text.remove(QChar(0x060C));
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    if (text.isEmpty()) {
        // Neither value nor error: here the empty field is an answer of its own, the removal of
        // the compare-at price. With the target set to both it is an error.
        if (mode == BulkPriceMode::set && target == BulkPriceTarget::compareAt)
            return {std::nullopt, {}};
        return {std::nullopt, QStringLiteral("مقدار را وارد کنید.")};
    }
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    bool parsed = false;
    const double value = decimal.match(text).hasMatch() ? text.toDouble(&parsed) : 0.0;
    // A value past a double's range reads as infinity: no price.
    if (!parsed || !std::isfinite(value))
        return {std::nullopt, QStringLiteral("عدد نامعتبر است.")};
    if (mode == BulkPriceMode::set && value < 0)
        return {std::nullopt, QStringLiteral("قیمت نمی\u200cتواند منفی باشد.")};
    // A cut of 100 percent would bring a price to 0 and a larger one below it, so -99.5 passes and
    // -100 does not. An amount has no such limit here, as the present prices are not known.
    if (mode == BulkPriceMode::adjustPercent && value <= -100)
        return {std::nullopt, QStringLiteral("کاهش باید کمتر از ۱۰۰٪ باشد.")};
    return {value, {}};
}

BulkPriceSheet::BulkPriceSheet(int selectedCount, bool hasWordpressProducts, bool pushPricesEnabled,
                               std::optional<Restore> restore, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bulkPriceSheet"));
    const AppColors& colors = AppContext::of(parent).colors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new PageScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(10);

    QLabel* title = ui::label(QStringLiteral("تغییر قیمت سریع"), ui::TextStyle::titleLarge, body);
    title->setObjectName(QStringLiteral("sheetTitle"));
    column->addWidget(title);
    QLabel* subtitle = ui::mutedLabel(AppFormatters::integer(selectedCount)
                                          + QStringLiteral(" محصول انتخاب\u200cشده — روی همه وریانت\u200cهای فعال اعمال می\u200cشود."),
                                      ui::TextStyle::bodyMedium, body);
    subtitle->setObjectName(QStringLiteral("sheetSubtitle"));
    column->addWidget(subtitle);
    // The warning appears only when both hold: a WordPress product is selected and the sending of
    // prices is off.
    if (hasWordpressProducts && !pushPricesEnabled) {
        m_notice = catalog_ui::noticeBox(
            QStringLiteral("در انتخاب\u200cها محصول وردپرسی هست. «اعمال قیمت به ووکامرس» خاموش است؛ تغییر فقط در هاب "
                           "ذخیره می\u200cشود و همگام\u200cسازی بعدی ممکن است بازنویسی کند. از منوی وردپرس می\u200cتوانید این "
                           "تنظیم را روشن کنید."),
            colors.tertiaryContainer, colors.tertiaryContainer, colors.onTertiaryContainer, body);
        m_notice->setObjectName(QStringLiteral("wordpressNotice"));
        column->addWidget(m_notice);
    }

    column->addWidget(catalog_ui::sectionHeading(QStringLiteral("نوع تغییر"), body));
    auto* modeRow = new QWidget(body);
    auto* modeFlow = new FlowLayout(modeRow, 8, 8);
    for (BulkPriceMode mode : modes) {
        QPushButton* chip = ui::choiceChip(modeLabel(mode), false, modeRow);
        chip->setObjectName(QStringLiteral("modeChip"));
        connect(chip, &QPushButton::clicked, this, [this, mode] { chooseMode(mode); });
        modeFlow->addWidget(chip);
        m_modeChips << chip;
    }
    column->addWidget(modeRow);

    column->addWidget(catalog_ui::sectionHeading(QStringLiteral("اعمال روی"), body));
    auto* targetRow = new QWidget(body);
    auto* targetFlow = new FlowLayout(targetRow, 8, 8);
    for (BulkPriceTarget target : targets) {
        QPushButton* chip = ui::choiceChip(targetLabel(target), false, targetRow);
        chip->setObjectName(QStringLiteral("targetChip"));
        connect(chip, &QPushButton::clicked, this, [this, target] { chooseTarget(target); });
        targetFlow->addWidget(chip);
        m_targetChips << chip;
    }
    column->addWidget(targetRow);

    m_valueLabel = ui::fieldLabel({}, body);
    m_valueLabel->setObjectName(QStringLiteral("valueLabel"));
    column->addWidget(m_valueLabel);
    m_value = new QLineEdit(body);
    m_value->setObjectName(QStringLiteral("valueField"));
    m_value->setMaxLength(40);
    m_value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited comes from the user's typing and not from setText, so filling the field with a
    // restored text does not clear the restored error.
    connect(m_value, &QLineEdit::textEdited, this, [this] { setError({}); });
    connect(m_value, &QLineEdit::returnPressed, this, &BulkPriceSheet::submit);
    column->addWidget(m_value);
    m_hint = ui::mutedLabel(QStringLiteral("مثال: ۱۰ برای ۱۰٪ افزایش، −۵ برای ۵٪ کاهش"), ui::TextStyle::bodySmall, body);
    m_hint->setObjectName(QStringLiteral("valueHint"));
    column->addWidget(m_hint);
    m_errorLabel = ui::errorLabel({}, body);
    m_errorLabel->setObjectName(QStringLiteral("valueError"));
    column->addWidget(m_errorLabel);

    m_submit = ui::button(QStringLiteral("اعمال تغییر قیمت"), ui::ButtonKind::filled, {}, body);
    m_submit->setObjectName(QStringLiteral("applyButton"));
    connect(m_submit, &QPushButton::clicked, this, &BulkPriceSheet::submit);
    column->addWidget(m_submit);
    QPushButton* cancel = ui::button(QStringLiteral("انصراف"), ui::ButtonKind::text, {}, body);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheet(this); });
    column->addWidget(cancel);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    // The fields are set directly because chooseMode and chooseTarget clear the error, which has
    // to stay visible when the sheet is opened again.
    if (restore) {
        m_mode = restore->input.mode;
        m_target = restore->input.target;
        m_value->setText(restore->input.typed);
        m_error = restore->error;
    }
    refresh();
}

// The old error is dropped because the rules depend on the mode: -5 is refused as a new price but
// is valid as a percentage.
void BulkPriceSheet::chooseMode(BulkPriceMode mode)
{
    m_mode = mode;
    m_error.clear();
    refresh();
}

void BulkPriceSheet::chooseTarget(BulkPriceTarget target)
{
    m_target = target;
    m_error.clear();
    refresh();
}

// Runs at each keystroke, so it returns early when the error is unchanged and the widgets need no
// update.
void BulkPriceSheet::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    refresh();
}

void BulkPriceSheet::refresh()
{
    for (int i = 0; i < m_modeChips.size(); ++i)
        ui::setChipSelected(m_modeChips.at(i), modes.at(i) == m_mode);
    for (int i = 0; i < m_targetChips.size(); ++i)
        ui::setChipSelected(m_targetChips.at(i), targets.at(i) == m_target);
    m_valueLabel->setText(fieldLabel(m_mode, m_target));
    m_hint->setVisible(m_mode == BulkPriceMode::adjustPercent);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
}

// Reached by the button and by the Enter key. The result carries the typed text beside the number,
// so a caller can pass the user's own wording back as a Restore.
void BulkPriceSheet::submit()
{
    const BulkPriceValue read = readBulkPriceValue(m_value->text(), m_mode, m_target);
    if (!read.ok()) {
        setError(read.error);
        return;
    }
    closeSheet(this, QVariant::fromValue(BulkPriceDialogResult{m_mode, m_target, read.value, m_value->text()}));
}

// No result means the sheet was closed without applying. A result without a value is something
// else: the user asked to remove the compare-at price, so callers must tell the two apart.
QCoro::Task<std::optional<BulkPriceDialogResult>> showBulkPriceDialog(QWidget* context, bool hasWordpressProducts,
                                                                      int selectedCount, bool pushPricesEnabled,
                                                                      std::optional<BulkPriceSheet::Restore> restore)
{
    auto* sheet = new BulkPriceSheet(selectedCount, hasWordpressProducts, pushPricesEnabled, std::move(restore), context);
    BottomSheet::Options options;
    options.dragHandle = true;
    options.maxHeightFactor = 0.92;
    const QVariant result = co_await showBottomSheet(context, sheet, options);
    // The cancel button closes the sheet without a value, so the variant's type is tested first;
    // value() alone would turn that into a default-constructed result.
    if (result.metaType() != QMetaType::fromType<BulkPriceDialogResult>())
        co_return std::nullopt;
    co_return result.value<BulkPriceDialogResult>();
}

} // namespace orvanta::catalog
