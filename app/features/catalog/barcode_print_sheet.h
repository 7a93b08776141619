#pragma once

#include "core/async/owned_task.h"
#include "features/catalog/barcode_print_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvanta {
class PageActions;
class ProgressRing;
struct AppColors;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::catalog {

// The label sheet: the variants to label with their copies, the label
// format and what the labels show; the backend renders the PDF, which is
// printed (or shared when printing is not possible) or shared. Works on its
// own copies of the items; closing it drops them and its choices.
class BarcodePrintSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarcodePrintSheet)

public:
    BarcodePrintSheet(SessionState& session, QList<BarcodePrintItem> items, QWidget* parent = nullptr);
    ~BarcodePrintSheet() override;

    // Opens the sheet (a bottom sheet on compact windows, else a dialog);
    // completes when it is closed.
    static QCoro::Task<> show(QWidget* context, QList<BarcodePrintItem> items, SessionState& session);

    // The PDF of the current choices, or none after a failure (shown in the sheet).
    OwnedTask<std::optional<QByteArray>> fetchPdf();
    OwnedTask<> handlePrint();
    OwnedTask<> handleShare();
    OwnedTask<> editItemCopies(int line);
    void setAllToOne();
    void setToStockCount();
    void addCopy(int line, int delta);
    qint64 totalCopies() const;
    QString fileName() const;

    const QList<BarcodePrintItem>& items() const { return m_items; }
    QString preset() const { return m_preset; }
    void setPreset(const QString& preset);
    void setShowPrice(bool on);
    void setShowStoreName(bool on);
    void setShowSku(bool on);
    bool showsPrice() const { return m_showPrice; }
    bool showsStoreName() const { return m_showStoreName; }
    bool showsSku() const { return m_showSku; }
    bool isBusy() const;
    QString error() const { return m_error; }

    QWidget* footer() const { return m_footer; }
    QLabel* itemsHeading() const { return m_heading; }
    QWidget* errorBox() const { return m_errorBox; }
    QLabel* errorText() const { return m_errorText; }
    QComboBox* presetBox() const { return m_presetBox; }
    QList<QPushButton*> contentChips() const { return m_chips; }
    QToolButton* quickSettingsButton() const { return m_quick; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* shareButton() const { return m_share; }
    RecordListView* lines() const { return m_lines; }

private:
    QWidget* buildHeadingRow();
    QWidget* buildLines(const AppColors& colors);
    void buildFooter(const AppColors& colors);
    void refresh();
    void refreshLines();
    void setError(const QString& error);
    void showSnack(const QString& text, int milliseconds = 4000);

    SessionState& m_session;
    QList<BarcodePrintItem> m_items;
    QString m_preset = QStringLiteral("50x30");
    bool m_showPrice = true;
    bool m_showStoreName = true;
    bool m_showSku = false;
    // One PDF at a time: print and share wait while it is made.
    PageActions* m_actions;
    QString m_error;

    QWidget* m_errorBox;
    QLabel* m_errorText;
    QComboBox* m_presetBox;
    QList<QPushButton*> m_chips;
    QLabel* m_heading;
    QToolButton* m_quick;
    RecordListView* m_lines;
    QPointer<QWidget> m_footer;
    QPushButton* m_print;
    QPushButton* m_share;
    ProgressRing* m_printRing;
    QIcon m_printIcon;
};

} // namespace orvanta::catalog
