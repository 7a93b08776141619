/*
 * Shows a small sheet with one amount field and hands the typed number back to an awaiting caller.
 * ask() builds the widget and awaits the sheet; Enter and the confirm button both run confirm(),
 * which either shows the error label or closes the sheet with the parsed value. That value travels
 * as a QVariant, and an invalid one, meaning no amount was confirmed, becomes nullopt.
 */
#include "features/orders/order_form_price_dialog.h"

#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/sheet_dialog.h"
#include "core/widgets/ui.h"
#include "features/orders/order_form_totals.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta::orders {

OrderFormPriceDialog::OrderFormPriceDialog(double current, QWidget* parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_error(ui::errorLabel(QStringLiteral("یک مبلغ معتبر (صفر یا بیشتر) وارد کنید."), this))
    , m_actions(new AppDialogActions(QStringLiteral("ثبت"), [this] { confirm(); }, QStringLiteral("انصراف"), {}, this))
{
    setObjectName(QStringLiteral("orderFormPriceDialog"));
    setWindowTitle(QStringLiteral("تغییر قیمت واحد"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(8);

    layout->addWidget(ui::label(QStringLiteral("تغییر قیمت واحد"), ui::TextStyle::headlineSmall, this));
    layout->addSpacing(8);

    layout->addWidget(ui::fieldLabel(QStringLiteral("قیمت واحد (تومان)"), this));
    m_field->setObjectName(QStringLiteral("unitPriceField"));
    m_field->setPlaceholderText(QStringLiteral("مبلغ مورد نظر را وارد کنید"));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setText(OrderFormTotals::amountText(current));
    connect(m_field, &QLineEdit::returnPressed, this, [this] { confirm(); });
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_error->hide(); });
    layout->addWidget(m_field);

    m_error->setObjectName(QStringLiteral("unitPriceError"));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addSpacing(12);
    layout->addWidget(m_actions);

    // Deferred to the event loop because the widget is not on screen while it is being
    // constructed. The field is the timer's context, so nothing runs if it is destroyed first.
    // With everything selected, the first key replaces the current price.
    QTimer::singleShot(0, m_field, [field = m_field] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

void OrderFormPriceDialog::confirm()
{
    const std::optional<double> value = OrderFormTotals::parseAmount(m_field->text());
    // Text that does not parse and negative amounts stop here; 0 passes. The emptiness test must
    // come first, since an empty optional may not be dereferenced.
    if (!value || *value < 0) {
        m_error->show();
        return;
    }
    closeSheet(this, *value);
}

OwnedTask<std::optional<double>> OrderFormPriceDialog::ask(QWidget* context, double current)
{
    auto* content = new OrderFormPriceDialog(current);
    const QVariant result = co_await showSheetDialog(context, content, QSize(420, 320), SheetDialog::Sizing::Fit);
    // Validity, not the number, marks a cancel: a confirmed price of 0 is a valid QVariant and is
    // returned as 0.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toDouble();
}

} // namespace orvanta::orders
