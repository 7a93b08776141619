#pragma once

#include "core/async/owned_task.h"
#include "core/catalog/barcode_lookup_result.h"
#include "core/widgets/app_page.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::inventory {

// What the result panel shows of a hit.
struct BarcodeHitValues
{
    QString name;
    double price = 0;
    QString barcode;
    QString sku;
    qint64 stock = 0;
    QString attributes;
};
BarcodeHitValues barcodeHitValues(const BarcodeLookupResult& result);
// An amount in Toman with ASCII digits grouped by ",", the fraction dropped.
QString formatCurrency(double amount);
// The one label line the print button sends, as the label route takes it.
Json barcodePrintLine(const BarcodeLookupResult& result);

// Finds a variant by a code that a keyboard-wedge reader (or the user) types
// and Enter ends. Each Enter empties the field at once, so the next scan
// starts clean; a code that comes while a lookup runs waits its turn.
class BarcodeScannerDialog final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarcodeScannerDialog)

public:
    static QString defaultTitle();

    BarcodeScannerDialog(SessionState& session, const QString& title = defaultTitle(), QWidget* parent = nullptr);
    ~BarcodeScannerDialog() override;

    // Pushes the page on the context's navigator; the chosen hit, or none
    // when the page was closed.
    static QCoro::Task<std::optional<BarcodeLookupResult>> show(QWidget* context, SessionState& session,
                                                                const QString& title = defaultTitle());

    // Enter in the field (and the search button): the field's code, trimmed.
    void submit();
    // Clears the result and the error; the field takes the focus.
    void resetScanner();
    void choose();
    OwnedTask<> editProduct();
    OwnedTask<> printLabel();

    QLineEdit* codeField() const { return m_field; }
    QToolButton* searchButton() const { return m_search; }
    QWidget* errorBanner() const { return m_errorBanner; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* resultPanel() const { return m_resultPanel; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* attributesLabel() const { return m_attributes; }
    QLabel* priceLabel() const { return m_priceLine; }
    QLabel* barcodeLabel() const { return m_barcodeLine; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* retryButton() const { return m_retry; }
    bool isLooking() const;
    const std::optional<BarcodeLookupResult>& result() const { return m_result; }
    const QStringList& waiting() const { return m_waiting; }

    // Over its own window, back (the button, Escape, Alt+Left) closes it
    // with nothing chosen.
    bool goBack() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    OwnedTask<> lookUp(QString code);
    void refresh();

    SessionState& m_session;
    QLineEdit* m_field;
    QToolButton* m_search;
    QWidget* m_ready;
    QWidget* m_errorBanner;
    QLabel* m_error;
    QPushButton* m_retry;
    QWidget* m_resultPanel;
    QLabel* m_name;
    QLabel* m_attributes;
    QLabel* m_priceLine;
    QLabel* m_barcodeLine;
    QPushButton* m_choose;
    QPushButton* m_edit;
    QToolButton* m_print;
    QToolButton* m_next;
    std::optional<BarcodeLookupResult> m_result;
    std::optional<QString> m_errorText;
    // Codes that came while a lookup ran, looked up in turn.
    QStringList m_waiting;
    // One lookup at a time.
    PageState* m_lookup = nullptr;
    bool m_focused = false;
};

} // namespace orvanta::inventory
