#pragma once

#include <QLineEdit>

class QAction;

namespace orvanta {

// The search field of a list or a sheet: the search icon before the text and
// a clear action after it while there is text. Enter is returnPressed; the
// clear action emits clearRequested and leaves the field to the page, which
// also drops the search it applied.
class SearchField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)

public:
    explicit SearchField(const QString& placeholder, QWidget* parent = nullptr);

    QAction* clearAction() const { return m_clear; }
    // Sets the text without textChanged (a scanned code, a cleared search).
    void setTextSilently(const QString& text);

signals:
    void clearRequested();

private:
    QAction* m_clear;
};

} // namespace orvanta
