#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta::catalog {

// How the new prices are reached; the backend does the arithmetic.
enum class BulkPriceMode { set, adjustAmount, adjustPercent };
// Which price of each active variant changes.
enum class BulkPriceTarget { price, compareAt, both };

QString bulkPriceModeValue(BulkPriceMode mode);
QString bulkPriceTargetValue(BulkPriceTarget target);

struct BulkPriceDialogResult
{
    BulkPriceMode mode = BulkPriceMode::adjustPercent;
    BulkPriceTarget target = BulkPriceTarget::price;
    // None only to remove the compare-at prices (a new amount, compare-at
    // target, nothing typed).
    std::optional<double> value;
    // What was typed, to put back when the change is refused.
    QString typed;
};

// The typed value as the sheet reads it: digits of any script, "," "،" and
// spaces dropped, the sign of the sheet's own hint ("−") read as a minus;
// a finite decimal number. Either a value (none in the removal case) or the
// message shown under the field.
struct BulkPriceValue
{
    std::optional<double> value;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
BulkPriceValue readBulkPriceValue(const QString& typed, BulkPriceMode mode, BulkPriceTarget target);

// The sheet of the bulk price change: mode and target chips, the value and
// its checks. Closes with a result only when the value reads.
class BulkPriceSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BulkPriceSheet)

public:
    // Opens with what a refused change had typed and the backend's message.
    struct Restore
    {
        BulkPriceDialogResult input;
        QString error;
    };

    BulkPriceSheet(int selectedCount, bool hasWordpressProducts, bool pushPricesEnabled,
                   std::optional<Restore> restore = std::nullopt, QWidget* parent = nullptr);

    void chooseMode(BulkPriceMode mode);
    void chooseTarget(BulkPriceTarget target);
    // Validates; closes the sheet with the result when the value reads.
    void submit();

    BulkPriceMode mode() const { return m_mode; }
    BulkPriceTarget target() const { return m_target; }
    QString error() const { return m_error; }
    QLineEdit* valueField() const { return m_value; }
    QLabel* valueLabel() const { return m_valueLabel; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QWidget* wordpressNotice() const { return m_notice; }
    QPushButton* submitButton() const { return m_submit; }
    QList<QPushButton*> modeChips() const { return m_modeChips; }
    QList<QPushButton*> targetChips() const { return m_targetChips; }

private:
    void refresh();
    void setError(const QString& error);

    BulkPriceMode m_mode = BulkPriceMode::adjustPercent;
    BulkPriceTarget m_target = BulkPriceTarget::price;
    QString m_error;
    QLineEdit* m_value;
    QLabel* m_valueLabel;
    QLabel* m_hint;
    QLabel* m_errorLabel;
    QWidget* m_notice = nullptr;
    QPushButton* m_submit;
    QList<QPushButton*> m_modeChips;
    QList<QPushButton*> m_targetChips;
};

// Opens the sheet as a bottom sheet with a drag handle; completes with the
// result, or none when it is closed otherwise.
QCoro::Task<std::optional<BulkPriceDialogResult>> showBulkPriceDialog(QWidget* context, bool hasWordpressProducts,
                                                                      int selectedCount, bool pushPricesEnabled,
                                                                      std::optional<BulkPriceSheet::Restore> restore = std::nullopt);

} // namespace orvanta::catalog

Q_DECLARE_METATYPE(orvanta::catalog::BulkPriceDialogResult)
