#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QBoxLayout;

namespace orvanta::catalog {

// A captioned input of the product editor. A price shows its amount as money
// under it while it reads above 0; a price or stock that is not blank and
// reads as no number shows an error under it (and stops the save).
class ProductNumberField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductNumberField)

public:
    enum class Kind { price, stock, text };

    ProductNumberField(const QString& caption, Kind kind, const QString& objectName, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    // Shows or clears the unreadable-number error; whether the text is fine.
    bool check();
    void setLocked(bool locked, const QString& note = {});

private:
    void refreshHint();

    Kind m_kind;
    QLineEdit* m_edit;
    QLabel* m_hint = nullptr;
    QLabel* m_error;
};

// Children side by side from 600 wide, else stacked.
class ResponsiveRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveRow)

public:
    explicit ResponsiveRow(QWidget* parent = nullptr);
    // Side by side, a child sits at the row's top unless told otherwise.
    void add(QWidget* child, Qt::Alignment sideBySide = Qt::AlignTop);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
};

// The framed card of one row (an attribute, a combination, a variant).
QFrame* productRowCard(QWidget* parent = nullptr);

// Takes a widget out of its parent at once (so no search finds it) and
// deletes it later (it may be the sender of the signal being handled).
void discard(QWidget* widget);

} // namespace orvanta::catalog
