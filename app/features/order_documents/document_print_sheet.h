#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "features/order_documents/print_sheet_kind.h"

#include <QCoroTask>
#include <QIcon>
#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvanta {
class AppFormSheet;
class ProgressRing;
class PageActions;
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::order_documents {

// The print sheet of one order or a batch: the recipient (one order only)
// and the party details the backend prints in place of its own, then the
// backend's PDF printed or shared. Fixed Persian texts, laid out right to
// left in both languages.
class DocumentPrintSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentPrintSheet)

public:
    DocumentPrintSheet(SessionState& session, const PrintSheetKind& kind, QList<qint64> ids,
                       std::optional<Json> order = std::nullopt, QWidget* parent = nullptr);

    // Opens the sheet over the context; completes when it has closed.
    static QCoro::Task<> show(QWidget* context, const PrintSheetKind& kind, QList<qint64> ids, SessionState& session,
                              std::optional<Json> order = std::nullopt);

    bool isSingle() const { return m_ids.size() == 1; }
    bool isLoading() const;
    bool isBusy() const;
    QString errorText() const;

    // The field sent under a body key (tests and snapshots fill it).
    QWidget* field(const char* key) const;
    QString fieldText(const char* key) const;
    void setFieldText(const char* key, const QString& text);

    AppFormSheet* form() const { return m_form; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* shareButton() const { return m_share; }
    QCheckBox* saveSwitch() const { return m_save; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field
    {
        const PrintField* field;
        QWidget* edit;
    };

    QWidget* buildBody();
    QWidget* buildFooter();
    void addFields(QWidget* parent, const QList<PrintField>& fields, QList<Field>& into);
    QStringList texts(const QList<Field>& fields) const;
    void close();
    void setError(const QString& text);
    void refresh();
    void placePrintRing();

    OwnedTask<> loadSettings();
    OwnedTask<> run(bool print);
    OwnedTask<QByteArray> fetchPdf();

    SessionState& m_session;
    const PrintSheetKind& m_kind;
    QList<qint64> m_ids;
    Json m_order;
    QList<Field> m_recipient;
    QList<Field> m_party;
    // The sender's defaults load once; the document is made one at a time.
    PageState* m_settings;
    PageActions* m_actions;
    AppFormSheet* m_form = nullptr;
    QLabel* m_error = nullptr;
    QCheckBox* m_save = nullptr;
    QPushButton* m_share = nullptr;
    QPushButton* m_print = nullptr;
    ProgressRing* m_printRing = nullptr;
    QIcon m_printIcon;
};

// The two sheets the order screens open.
struct OrderInvoicePrintSheet final
{
    static QCoro::Task<> show(QWidget* context, QList<qint64> ids, SessionState& session,
                              std::optional<Json> initialOrder = std::nullopt);
};

struct ShippingLabelPrintSheet final
{
    static QCoro::Task<> show(QWidget* context, QList<qint64> ids, SessionState& session,
                              std::optional<Json> initialOrder = std::nullopt);
};

} // namespace orvanta::order_documents
