#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace orvanta {
class ProgressRing;
} // namespace orvanta

namespace orvanta::catalog {

// Shown instead of the summary line while products are selected: the
// count, "صفحه" (select every loaded product) and the bulk buttons, or a
// small spinner in their place while a bulk operation runs.
class ProductSelectionBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductSelectionBar)

public:
    // Names of the buttons, in their order.
    static const QStringList& buttonNames();

    explicit ProductSelectionBar(QWidget* parent = nullptr);

    void setCount(int count);
    void setBusy(bool busy);

    QLabel* countLabel() const { return m_count; }
    QPushButton* selectPageButton() const { return m_page; }
    QWidget* buttons() const { return m_buttons; }
    QToolButton* button(const QString& name) const;
    ProgressRing* spinner() const { return m_spinner; }

signals:
    void selectPage();
    // One of buttonNames() was pressed.
    void triggered(const QString& name);

private:
    QLabel* m_count;
    QPushButton* m_page;
    ProgressRing* m_spinner;
    QWidget* m_spinnerBox;
    QWidget* m_buttons;
    // The buttons or, while busy, the spinner.
    QStackedLayout* m_place;
};

} // namespace orvanta::catalog
