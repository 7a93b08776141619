#pragma once

#include "core/async/owned_task.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace orvanta {
class AppDialogActions;
} // namespace orvanta

namespace orvanta::orders {

// Asks for a line's unit price. Only an amount of at least 0 closes it;
// anything else is said under the field and the dialog stays.
class OrderFormPriceDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderFormPriceDialog)

public:
    explicit OrderFormPriceDialog(double current, QWidget* parent = nullptr);

    static OwnedTask<std::optional<double>> ask(QWidget* context, double current);

    QLineEdit* field() const { return m_field; }
    QLabel* errorLabel() const { return m_error; }
    AppDialogActions* actions() const { return m_actions; }

private:
    void confirm();

    QLineEdit* m_field;
    QLabel* m_error;
    AppDialogActions* m_actions;
};

} // namespace orvanta::orders
