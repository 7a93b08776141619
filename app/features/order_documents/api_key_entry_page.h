#pragma once

#include "core/widgets/app_page.h"

class QLineEdit;
class QPushButton;

namespace orvanta::order_documents {

// Where the user pastes or types the Shetab key on the desktop (there is no
// camera scanner here). Pushed as a route; its result is the trimmed key.
class ApiKeyEntryPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiKeyEntryPage)

public:
    explicit ApiKeyEntryPage(QWidget* parent = nullptr);

    QLineEdit* keyField() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }

    // Closes the page with the trimmed text, once; blank text does nothing.
    void onKeyDetected(const QString& text);

private:
    QLineEdit* m_field;
    QPushButton* m_confirm;
    bool m_closed = false;
};

} // namespace orvanta::order_documents
